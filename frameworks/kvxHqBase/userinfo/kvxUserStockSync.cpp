// Watch-list synchronisation with the server: upload, download, merge, single additions and
// removals, and the names-and-types lookup of a list of codes. Only the answer to the latest
// request counts.
#include "foundation/Text.h"
#include "kvxKeyChain.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxUserStock.h"
#include "kvxUserinfoEnv.h"

namespace {
// Holds the shared instance from the first getShareClass until freeShareClass, so the object and
// its request counter outlive the call that made it.
std::shared_ptr<kvxUserStock> g_userStockSyncShared;
// Marks requests about the option list. commonFields puts it into the request key and OnCommNotify
// reads it back from the answer to choose which local list to write.
constexpr int64_t kOptionListCaller = 12102;

// A null entry reads as empty text and a value of another kind is turned into text, so callers
// need only test the length.
std::string keychainText(const std::string& key) {
  ns::Value v = kvxKeyChain::load(key);
  return v.isText() ? v.text() : (v.isNull() ? std::string() : v.stringValue());
}

std::string logMobile() { return keychainText("com.kvx.logmobile"); }

void toast(const std::string& text) {
  auto& env = kvxUserinfoEnvironment();
  if (env.showToast) env.showToast(text);
}

// Cuts at the first dot only: "a.b.c" gives "b.c", and text without a dot comes back whole.
std::string afterDot(const std::string& s) {
  auto p = s.find('.');
  return p == std::string::npos ? s : s.substr(p + 1);
}

// A column outside the row, negative ones included, reads as empty text. OnCommNotify relies on
// this for short rows and for column numbers taken from the answer.
std::string col(const std::vector<std::string>& row, int64_t i) {
  return i >= 0 && i < int64_t(row.size()) ? row[size_t(i)] : std::string();
}
}  // namespace

// The setting is also read as text, because an absent one must leave the default of nTokenType_
// alone rather than replace it with a number read from nothing.
kvxUserStock::kvxUserStock() {
  int64_t t = kvxUserinfoSettingInt("kvxUserStockTokenType");
  if (!kvxUserinfoSetting("kvxUserStockTokenType").empty()) nTokenType_ = int32_t(t);
}

kvxUserStock::~kvxUserStock() = default;

std::shared_ptr<kvxUserStock> kvxUserStock::initShareClass() { return getShareClass(); }

std::shared_ptr<kvxUserStock> kvxUserStock::getShareClass() {
  if (!g_userStockSyncShared) {
    g_userStockSyncShared = std::make_shared<kvxUserStock>();
    kvxMoblieStockComm::getShareInstance(g_userStockSyncShared->nTokenType_)->addObj(g_userStockSyncShared);
    kvxMoblieStockComm::getSharehqInstance()->addObj(g_userStockSyncShared);
    g_userStockSyncShared->registered_ = true;
  }
  return g_userStockSyncShared;
}

// The global is emptied before the receiver is unregistered, so a getShareClass call from then on
// builds a new instance. Setting the number to 0 disowns answers still under way, since nextReqno
// never hands out 0.
void kvxUserStock::freeShareClass() {
  auto s = std::move(g_userStockSyncShared);
  if (!s) return;
  s->nkvxReqno_ = 0;
  if (s->registered_) {
    if (auto ch = kvxMoblieStockComm::getInstance(s->nTokenType_)) ch->removeObj(s);
    if (auto hq = kvxMoblieStockComm::gethqInstance()) hq->removeObj(s);
  }
}

void kvxUserStock::resetForTests() { g_userStockSyncShared.reset(); }

bool kvxUserStock::autoSyncOn() { return kvxUserinfoSettingInt("UserStockAutoServer") > 0; }

// Numbers run from 1 to 65534 and then start again at 1. OnCommNotify accepts only the number
// stored here, so taking a new one gives up the answer to the request before it.
int32_t kvxUserStock::nextReqno() {
  nkvxReqno_ = nkvxReqno_ >= 65534 ? 1 : nkvxReqno_ + 1;
  return nkvxReqno_;
}

// Builds the fields shared by the list requests and takes a new request number, so call it once
// per request sent. The two lists differ in ErrorNo ("4" for options, "0" for securities) and in
// the account used. An empty account is left out unless sendEmptyAccount is set, and no Price is
// looked up for it.
ns::Dictionary kvxUserStock::commonFields(bool options, bool optionsCallerNumber, bool sendEmptyAccount) {
  int32_t reqno = nextReqno();
  std::string rq = optionsCallerNumber ? kvxNewReqno::key(kvxReceiverKey(), reqno, 0, 0, int32_t(kOptionListCaller))
                                       : kvxMakeReqno(kvxReceiverKey(), reqno);
  ns::Dictionary d{{"Reqno", rq}, {"ErrorNo", options ? "4" : "0"}, {"AccountType", "10"}};
  const std::string& account = options ? nsAccountGGQQ_ : nsAccount_;
  if (!account.empty() || sendEmptyAccount) d.set("Account", account);
  if (!account.empty()) {
    std::string pid = keychainText("com.kvx.pid-" + account);
    if (!pid.empty()) d.set("Price", pid);
  }
  d.set("Title", "QBI");
  return d;
}

void kvxUserStock::send(int32_t channelBit, const std::string& action, ns::Dictionary& dict) {
  if (auto ch = kvxMoblieStockComm::getShareInstance(channelBit)) ch->onSendDataAction(action, dict);
}

// A stored mobile entry of one character counts as no user, so "1" sends nothing. The tips flag is
// left as it was.
void kvxUserStock::SendAddUserStockReq(const ns::Dictionary& stock, bool options) {
  if (logMobile().size() <= 1) return;
  auto s = getShareClass();
  ns::Dictionary d = s->commonFields(options, false, false);
  d.set("Direction", "0");
  d.set("Volume", "999");
  // The type passes through a number, so the server gets digits whatever the text held: code
  // 600000 with type "1" becomes "600000|1".
  d.set("Grid", stock.get("Code").stringValue() + "|" +
                    std::to_string(ns::textIntValue(stock.get("StockType").stringValue())));
  s->send(s->nTokenType_, "55", d);
}

void kvxUserStock::SendDelUserStockReq(const ns::Dictionary& stock) {
  if (logMobile().empty()) return;
  auto s = getShareClass();
  ns::Dictionary d = s->commonFields(false, false, false);
  d.set("Direction", "1");
  d.set("Volume", "999");
  d.set("Grid", stock.get("Code").stringValue() + "|" +
                    std::to_string(ns::textIntValue(stock.get("StockType").stringValue())));
  s->send(s->nTokenType_, "55", d);
}

// Sends the whole local list in one request. Direction "2" replaces the list on the server and "3"
// merges into it, while the single requests above use "0" to add and "1" to remove.
void kvxUserStock::sendList(bool options, const char* direction, bool merge) {
  ns::Dictionary d = commonFields(options, options, false);
  d.set("Direction", direction);
  d.set("Volume", "999");
  if (merge) d.set("MaxCount", "1000");
  d.set("Grid", options ? GetNSGGQQUserStock() : GetNSUserStock());
  send(nTokenType_, "55", d);
}

void kvxUserStock::sendDownload(bool options, bool showTips) {
  bShowTips_ = showTips;
  if (logMobile().empty()) return;
  ns::Dictionary d = commonFields(options, options, true);
  d.set("StartPos", "1");
  d.set("MaxCount", "200");
  send(nTokenType_, "56", d);
}

void kvxUserStock::Upload() {
  bShowTips_ = true;
  sendList(false, "2", false);
}

void kvxUserStock::UploadGGQQ() {
  bShowTips_ = true;
  sendList(true, "2", false);
}

void kvxUserStock::Download(bool showTips) { sendDownload(false, showTips); }
void kvxUserStock::DownloadGGQQ(bool showTips) { sendDownload(true, showTips); }

void kvxUserStock::Merger(bool showTips) {
  bShowTips_ = showTips;
  sendList(false, "3", true);
}

void kvxUserStock::MergerGGQQ(bool showTips) {
  bShowTips_ = showTips;
  sendList(true, "3", true);
}

namespace {
// The action runs only if the environment has a confirm handler and that handler calls it. The
// actions passed in fetch the shared instance when they run, so they still work if it was freed
// while the question was open.
void confirmThen(const char* title, const char* text, int tag, std::function<void()> then) {
  auto& env = kvxUserinfoEnvironment();
  if (env.confirm) env.confirm(title, text, tag, std::move(then));
}
constexpr const char* kTitle = "自选股云同步";
constexpr const char* kTitleGGQQ = "股票期权自选云同步";
}  // namespace

void kvxUserStock::UploadUserStock(bool confirm) {
  if (!confirm) {
    getShareClass()->Upload();
    return;
  }
  confirmThen(kTitle, "确定要将手机本地自选股上传至服务器，且覆盖服务器原有自选股?", 4627,
              [] { getShareClass()->Upload(); });
}

void kvxUserStock::DownloadUserStock() {
  confirmThen(kTitle, "确定将服务器中自选股下载至手机，且覆盖手机本地自选股?", 4626,
              [] { getShareClass()->Download(); });
}

void kvxUserStock::MergerUserStock() {
  confirmThen(kTitle, "确定将手机本地自选股和服务器自选股进行合并?", 4628, [] { getShareClass()->Merger(); });
}

void kvxUserStock::UploadGGQQUserStock(bool confirm) {
  if (!confirm) {
    getShareClass()->UploadGGQQ();
    return;
  }
  confirmThen(kTitleGGQQ, "确定要将手机本地股票期权自选股上传至服务器，且覆盖服务器原有股票期权自选股数据?", 0,
              [] { getShareClass()->UploadGGQQ(); });
}

// Passes false, so neither success nor a server error is shown as a toast.
void kvxUserStock::DownloadGGQQUserStock() {
  confirmThen(kTitleGGQQ, "确定要将服务器中的股票期权自选股下载至手机，且覆盖手机本地的股票期权自选股数据?", 0,
              [] { getShareClass()->DownloadGGQQ(false); });
}

void kvxUserStock::MergerGGQQUserStock() {
  confirmThen(kTitleGGQQ, "确定要将服务器中的股票期权自选股和手机本地的股票期权自选股数据进行合并?", 0,
              [] { getShareClass()->MergerGGQQ(false); });
}

// Takes a new request number, so from here on only the answer to action 60 is accepted. It goes
// out on channel 1, not on the nTokenType_ channel of the list requests.
void kvxUserStock::OnRequestUserHQData(const std::string& codes, int64_t count) {
  ns::Dictionary d{{"Reqno", kvxMakeReqno(kvxReceiverKey(), nextReqno())},
                   {"AccountIndex", "9"},
                   {"DeviceType", "0"},
                   {"Direction", "1"},
                   {"NewMarketNo", "1"},
                   {"Lead", "1"},
                   {"StartPos", "0"},
                   {"StockIndex", "1"},
                   {"MaxCount", std::to_string(count)},
                   {"Grid", codes}};
  send(1, "60", d);
}

// Returns 1 when the answer was taken and 0 when it belongs to another request, reports an error,
// has another action or could not be saved. Actions 55 and 56 carry lists; action 60 carries the
// names and types asked for by OnRequestUserHQData.
std::optional<uint64_t> kvxUserStock::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer || !answer->IsIphoneKey(kvxReceiverKey(), nkvxReqno_)) return 0;
  int32_t action = answer->GetAction();
  auto& env = kvxUserinfoEnvironment();
  if (answer->GetErrorNo() < 0) {
    if (bShowTips_ && (action == 55 || action == 56)) toast(answer->GetErrorMessage());
    return 0;
  }
  auto fieldSet = [&](const char* name) { return answer->GetByName(name).has_value(); };
  auto fieldInt = [&](const char* name, int64_t def) {
    auto v = answer->GetByName(name);
    return v && !v->empty() ? ns::textIntegerValue(*v) : def;
  };
  auto rows = answer->GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{});
  if (action == 60) {
    int64_t nameCol = fieldInt("stocknameindex", 0);
    bool hasCodeCol = fieldSet("stockcodeindex");
    // Without a named code column the last column of the first data row is used: five columns give
    // index 4. An empty row gives -1, which col reads as empty, so the row is skipped.
    int64_t codeCol = hasCodeCol ? fieldInt("stockcodeindex", 0)
                                 : (rows.size() > 1 ? int64_t(rows[1].size()) - 1 : 0);
    std::string types = answer->GetByName("NewMarketNo").value_or("");
    if (types.empty()) types = answer->GetByName("DeviceType").value_or("");
    auto typeList = ns::componentsSeparatedByString(types, "|");
    ns::Array list;
    // Row 0 is the header here, so row r pairs with type r - 1. A row without a type gets "0".
    for (size_t r = 1; r < rows.size(); ++r) {
      std::string code = col(rows[r], codeCol);
      if (code.empty()) continue;
      std::string name = afterDot(col(rows[r], nameCol));
      std::string type = r - 1 < typeList.size() && !typeList[r - 1].empty() ? typeList[r - 1] : "0";
      list.push_back(ns::Value(ns::Dictionary{{"Code", code}, {"Name", name.empty() ? code : name}, {"StockType", type}}));
    }
    if (SaveUserStockArray(list, true) && env.setUserValue) env.setUserValue("kvxNeedDownloadUserStock", "0");
    return 1;
  }
  if (action != 55 && action != 56) return 0;
  auto reqno = kvxNewReqno::reqnoWithString(answer->GetByName("Reqno"));
  bool options = reqno->getReqdefOne() == kOptionListCaller;
  // An answer to 55 without rows only acknowledges the request and must not touch the local list.
  // An answer to 56 without rows does go on, and so empties it.
  if (!(action == 55 && rows.empty())) {
    int64_t nameCol = fieldInt("stocknameindex", 0);
    bool hasCodeCol = fieldSet("stockcodeindex");
    int64_t codeCol = fieldInt("stockcodeindex", 1);
    ns::Array list;
    std::string codes;
    // No row is skipped as a header. Walking from the last row to the first turns the server's
    // order round into the stored one: rows 000001, 600000 are kept as 600000, 000001.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
      ns::Dictionary e;
      std::string name = afterDot(col(*it, nameCol));
      std::string code = col(*it, codeCol);
      std::string type = hasCodeCol ? std::string() : col(*it, 2);
      if (code.empty()) continue;  // a blank row is no security
      e.set("Name", name);
      e.set("Code", code);
      if (!type.empty()) e.set("StockType", type);
      if (!codes.empty()) codes += ",";
      codes += code;
      if (options || ns::textIntValue(type) > 0) codes += "|" + std::to_string(ns::textIntValue(type));
      list.push_back(ns::Value(std::move(e)));
    }
    // With the lookup on, nothing is saved yet; the list is written when the answer to 60 arrives.
    // Option lists skip the lookup because that answer is always saved as the securities list.
    if (!options && ns::textBoolValue(kvxUserinfoSetting("kvxUserStockNeedHQ"))) {
      OnRequestUserHQData(codes, int64_t(list.size()));
    } else {
      bool saved = options ? SaveGGQQUserStockArray(list, true) : SaveUserStockArray(list, true);
      if (saved && env.setUserValue) env.setUserValue("kvxNeedDownloadUserStock", "0");
      // After a failed save kvxNeedDownloadUserStock keeps its value, so the download still counts
      // as due.
      if (!saved) {
        if (bShowTips_) toast(lastSaveError());
        return 0;
      }
    }
  }
  if (bShowTips_) {
    std::string msg = answer->GetErrorMessage();
    toast(msg.empty() ? "操作成功" : msg);
  }
  return 1;
}
