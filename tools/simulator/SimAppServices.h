#pragma once
// The information server's device and push functions, and a document function (the
// unique id, 44802, is a start-up function of the server itself):
//   44804  the device report: an empty success when "uniqueid" and "devicetoken" are given;
//   44800  the account report: "PID" of the account ("PID" + the account), an error
//          without an account;
//   41048  the push details of a "socid" and "type": "MSGTYPE", "menuid", "stockcode" and
//          "SUMMARY" of the scripted detail (setDetail), else of the demo table (a quote
//          notice "S24", trade notices "S22"/"S23", a page "S9", a followed trader's
//          order "S2": "MSGTYPE" 2, "menuid" 205);
//   41047  clearing the inbox: an empty success for "id" "!" (every message), an error
//          text for any other id or while a failure is scripted (setInboxClearFailure);
//   41095  a document: its bytes base64 in "FILEDATA" (the demo PDF unless one is set),
//          an error for an unknown "docid".
// The server's record of requests tells what the client sent. Thread-safe.
//
//   kvxsim::Server sim;
//   kvxsim::AppServices services(sim);        // installs the four functions
//   services.setDetail("S1", "2", {{"MSGTYPE", "24"}, {"stockcode", "600000"}});
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "SimServer.h"

namespace kvxsim {

inline constexpr int kSimDocumentFunction = 41095;

class AppServices {
 public:
  explicit AppServices(Server& server, bool install = true);
  void install();

  // The details answer of a "socid" and "type".
  void setDetail(const std::string& socid, const std::string& type, ns::Dictionary fields);
  // The bytes of a document id.
  void setDocument(const std::string& docid, Bytes bytes);
  // 41047 answers this error until cleared (nullopt).
  void setInboxClearFailure(std::optional<std::pair<int, std::string>> failure);
  Answer answer(const Request& req);

 private:
  Server& server_;
  mutable std::mutex mu_;
  std::optional<std::pair<int, std::string>> inboxFailure_;
  std::map<std::pair<std::string, std::string>, ns::Dictionary> details_;
  std::map<std::string, Bytes> documents_;
  HandlerSet handlers_{server_};  // last: removed before the rest goes
};

}  // namespace kvxsim
