/*
 * Answers five information-server functions from two in-memory tables and one scripted failure.
 * The constructor fills the tables before it installs the handlers, so a request through them does
 * not meet a half-filled table. Every installed handler ends in answer(), which tests may also
 * call directly. answer() and the setters share one mutex, so the script can change while requests
 * are being answered.
 */
#include "SimAppServices.h"

#include "SimBodyCodec.h"
#include "SimLevel2.h"

namespace kvxsim {
// With installNow false nothing is registered with the server; install() can follow later. The
// tables are filled here without the mutex, as nothing else can reach the object yet.
AppServices::AppServices(Server& server, bool installNow) : server_(server) {
  // The demo details: a quote notice, a trade notice, a stock and a page.
  details_[{"S24", "1"}] = ns::Dictionary{{"MSGTYPE", "24"}, {"stockcode", "600000"}};
  details_[{"S22", "1"}] = ns::Dictionary{{"MSGTYPE", "22"}};
  details_[{"S23", "1"}] = ns::Dictionary{{"MSGTYPE", "23"}};
  details_[{"S9", "1"}] = ns::Dictionary{{"MSGTYPE", "9"}};
  // A followed trader's order: the follow-trade card.
  details_[{"S2", "1"}] = ns::Dictionary{{"MSGTYPE", "2"},
                                         {"menuid", "205"},
                                         {"SUMMARY", "稳健加仓|2017-03-22 10:31|600001 海岳银行|10.50"},
                                         {"stockcode", "600001|1"}};
  const std::string pdf = "%PDF-1.1\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n";
  documents_["demo"] = Bytes(pdf.begin(), pdf.end());
  if (installNow) install();
}

void AppServices::install() {
  // One lambda serves all five numbers; answer() tells them apart by req.action, so a new function
  // needs an entry here and a case there.
  for (int action : {44804, 44800, 41047, 41048, kSimDocumentFunction})
    handlers_.add(action, [this](const Request& r) { return answer(r); });
}

// An entry under the same pair is replaced, the demo ones included.
void AppServices::setDetail(const std::string& socid, const std::string& type, ns::Dictionary fields) {
  std::lock_guard<std::mutex> l(mu_);
  details_[{socid, type}] = std::move(fields);
}

void AppServices::setInboxClearFailure(std::optional<std::pair<int, std::string>> failure) {
  std::lock_guard<std::mutex> l(mu_);
  inboxFailure_ = std::move(failure);
}

void AppServices::setDocument(const std::string& docid, Bytes bytes) {
  std::lock_guard<std::mutex> l(mu_);
  documents_[docid] = std::move(bytes);
}

Answer AppServices::answer(const Request& req) {
  std::lock_guard<std::mutex> l(mu_);
  switch (req.action) {
    case 44804:
      if (req.exactField("uniqueid").empty() || req.exactField("devicetoken").empty())
        return Answer::error(-1, "no device");
      return Answer::reply({});
    case 44800: {
      const std::string account = req.exactField("account");
      if (account.empty()) return Answer::error(-1, "no account");
      // Beside the PID, the level-2 right of the account (the level-2 login names the mobile).
      ns::Dictionary f = level2RightFields(account);
      f.set("PID", "PID" + account);
      f.set("ErrorNo", "1");
      return Answer::reply(std::move(f));
    }
    case 41047:
      // The scripted failure is tested before the id, so even "!" gets it.
      if (inboxFailure_) return Answer::error(inboxFailure_->first, inboxFailure_->second);
      if (req.exactField("id") != "!") return Answer::error(-41047, "没有可清空的消息");
      return Answer::reply({});
    case 41048: {
      auto it = details_.find({req.exactField("socid"), req.exactField("type")});
      if (it == details_.end()) return Answer::error(-1, "no such message");
      return Answer::reply(it->second);
    }
    case kSimDocumentFunction: {
      std::string id = req.exactField("docid");
      // An absent or empty docid means the demo document; only a given id that is not in the table
      // is an error.
      if (id.empty()) id = "demo";
      auto it = documents_.find(id);
      if (it == documents_.end()) return Answer::error(-1, "no such document");
      return Answer::reply({{"FILEDATA", base64Text(it->second)}});
    }
    default:
      return Answer::error(-1, "no answer");
  }
}

}  // namespace kvxsim
