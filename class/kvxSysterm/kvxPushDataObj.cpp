#include "kvxPushDataObj.h"

#include <cstdio>

#include "KVXAppObj.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseViewController.h"
#include "KVXUIMessageBox.h"
#include "SystemServices.h"
#include "device/Device.h"
#include "dispatch/TestReset.h"
#include "foundation/Bundle.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxFormatFill.h"
#include "kvxHttpStringExt.h"
#include "kvxJYLoginInfo.h"
#include "kvxKeyChain.h"
#include "kvxLinkWatch.h"
#include "kvxLogFile.h"
#include "kvxMobileInitParams.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxPrivate.h"
#include "kvxResourcePath.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxUIDevicePrivate.h"
#include "ui/ApplicationDelegate.h"
#include "ui/UserNotificationSettings.h"
#include "ui/Window.h"

namespace {
std::shared_ptr<kvxPushDataObj> g_push;
std::string g_deviceToken;
[[maybe_unused]] const bool kPushDataObjReset = gcd::registerTestReset("kvxPushDataObj", [] {
  kvxPushDataObj::freeShareInstance();
  g_deviceToken.clear();
});
constexpr int32_t kInfoChannel = 4;
constexpr const char* kUniqueIdKey = "com.kvx.uniqueid";
// The bundle identifiers of the other editions whose reports carry certificate type 4.
constexpr const char* kPushOtherEditionDefault = "pemudulx2";
constexpr const char* kPushOtherEditionSecond = "com.kvx.kvxapp.enterprise";

std::string pushUniqueId() { return kvxKeyChain::loadEx(kUniqueIdKey, false).stringValue(); }

std::string pushUpVersion() { return kvxMobileInitParams::getShareInstance()->g_nsUpVersion(); }

// The "|" fields of a text.
std::vector<std::string> pushFields(const std::string& s) { return ns::componentsSeparatedByString(s, "|"); }

// The payload's "aps" dictionary, when the payload has one.
const ns::Dictionary* pushAps(const ns::Dictionary& payload) {
  const ns::Value* aps = payload.find("aps");
  return aps ? aps->ifDictionary() : nullptr;
}

std::string pushApsText(const ns::Dictionary& payload, const char* key) {
  const ns::Dictionary* aps = pushAps(payload);
  const ns::Value* v = aps ? aps->find(key) : nullptr;
  const std::string* t = v ? v->ifText() : nullptr;
  return t ? *t : std::string();
}

// Only a whole decimal number (an optional sign and digits) counts as an integer here.
std::optional<int64_t> pushStrictInteger(const std::string& s) {
  if (s.empty() || s.size() > 18) return std::nullopt;
  size_t i = s[0] == '-' || s[0] == '+' ? 1 : 0;
  if (i == s.size()) return std::nullopt;
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return std::nullopt;
  return std::stoll(s);
}

void pushShowError(kvxNewMSParse& answer) {
  std::string text = answer.GetErrorMessage();
  if (text.empty()) text = "请求失败";
  kvxShowMessage(text);
}

}  // namespace

std::shared_ptr<kvxPushDataObj> kvxPushDataObj::getShareInstance() {
  if (!g_push) {
    g_push = std::make_shared<kvxPushDataObj>();
    if (auto comm = kvxMoblieStockComm::getShareInstance(kInfoChannel)) comm->addObj(g_push);
    g_push->observe();
  }
  return g_push;
}

void kvxPushDataObj::freeShareInstance() {
  if (!g_push) return;
  auto push = std::move(g_push);
  ns::NotificationCenter::defaultCenter().removeObserver(push.get());
  if (auto comm = kvxMoblieStockComm::getInstance(kInfoChannel)) comm->removeObj(push);
}

kvxPushDataObj::~kvxPushDataObj() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

void kvxPushDataObj::observe() {
  auto& center = ns::NotificationCenter::defaultCenter();
  center.addObserver(this, [this](const ns::Notification&) { bNotOpenPush_ = true; },
                     ui::ApplicationDidBecomeActiveNotification);
  center.addObserver(this, [](const ns::Notification&) {
    ns::NotificationCenter::defaultCenter().postNotificationName("kvxGetPushMessage");
  }, ui::ApplicationWillEnterForegroundNotification);
  center.addObserver(this, [this](const ns::Notification&) { bNotOpenPush_ = false; },
                     ui::ApplicationDidEnterBackgroundNotification);
  center.addObserver(this, [this](const ns::Notification&) { OnGetDeviceToken(); }, "KVX_OnSendDeviceToken");
}

const std::string& kvxPushDataObj::deviceTokenText() { return g_deviceToken; }
void kvxPushDataObj::setDeviceToken(const std::string& hex) { g_deviceToken = hex; }

void kvxPushDataObj::kvxRequestSignOutTrade(const std::string& account) {
  if (account.empty()) return;
  auto comm = kvxMoblieStockComm::getShareInstance(kInfoChannel);
  if (!comm) return;
  ns::Dictionary d;
  setKvxValue(d, ns::Value(kvxMakeReqno(*this, nkvxReqNo_)), "Reqno");
  setKvxValue(d, ns::Value(account), "Account");
  if (std::string id = pushUniqueId(); !id.empty()) setKvxValue(d, ns::Value(id), "uniqueid");
  if (const auto& v = pushUpVersion(); !v.empty()) setKvxValue(d, ns::Value(v), "version");
  if (auto login = kvxJYLoginInfo::GetCurJYLoginInfo(0); login && !login->nsKHBranch().empty())
    setKvxValue(d, ns::Value(login->nsKHBranch()), "khbranch");
  comm->onSendDataAction("44801", d, false);
}

void kvxPushDataObj::kvxRegistPush() {
  constexpr uint32_t types = ui::UserNotificationTypeAlert | ui::UserNotificationTypeBadge | ui::UserNotificationTypeSound;
  kits::RemoteNotifications::registerUserNotificationSettings(types);
  kits::RemoteNotifications::registerForRemoteNotifications();
}

void kvxPushDataObj::kvxRegistPushSucc(const ns::Data& token) {
  // The platform's description of the data without its angle brackets: eight hex digits
  // a group, groups separated by blanks.
  std::string text;
  char hex[3];
  for (size_t i = 0; i < token.size(); ++i) {
    if (i > 0 && i % 4 == 0) text += ' ';
    std::snprintf(hex, sizeof hex, "%02x", token[i]);
    text += hex;
  }
  g_deviceToken = text;
  ns::logIf(kvxLogBitDump, "deviceToken: " + text);
  const uint32_t types = ui::currentUserNotificationTypes();
  auto yes = [](bool b) { return std::string(b ? "Yes" : "No"); };
  ns::logIf(kvxLogBitTrace, "Badge: " + yes(types & 1) + ", Alert:" + yes(types & 4) + ", Sound: " + yes(types & 2));
  if (bIsJHFinished_) OnGetDeviceToken();
}

void kvxPushDataObj::OnGetDeviceToken() {
  bIsJHFinished_ = true;
  kvxSendUniqueIdWithDeviceToken();
}

void kvxPushDataObj::uniqueIdReady() {
  kvxperformClassSelector("kvxRightsManagerObject", "kvxLoginUniqueID");
  ns::NotificationCenter::defaultCenter().postNotificationName(KVX_OnInitFinish, ns::Value("KVXOnInitReqUniqueId"));
}

void kvxPushDataObj::kvxRequestUniqueId() {
  if (!kvxKeyChain::loadFromChain(kUniqueIdKey).stringValue().empty()) return uniqueIdReady();
  auto comm = kvxMoblieStockComm::getShareInstance(kInfoChannel);
  if (!comm) return;
  ns::Dictionary d;
  setKvxValue(d, ns::Value(kvxMakeReqno(*this, nkvxReqNo_)), "Reqno");
  setKvxValue(d, ns::Value("1"), "kvxIphoneReSend");
  // Not written, the request waits for the connection. When the connect fails the start-up
  // need not wait for an answer that cannot come; a later answer still stores the id.
  auto send = [&] { return comm->onSendDataAction("44802", d, false); };
  uniqueIdWatch_ = kvxLinkWatch::sendWatched(comm->getSession(), send, [](kvxLinkWatch::Outcome o) {
    if (o == kvxLinkWatch::Outcome::Failed)
      ns::NotificationCenter::defaultCenter().postNotificationName(KVX_OnInitFinish, ns::Value("KVXOnInitReqUniqueId"));
  });
}

std::string kvxPushDataObj::certTypeFor(bool tablet, const std::optional<std::string>& bundleIdentifier) {
  if (tablet) return "3";
  if (!bundleIdentifier) return "1";
  if (ns::equalsIgnoreCase(*bundleIdentifier, kPushOtherEditionDefault) ||
      ns::equalsIgnoreCase(*bundleIdentifier, kPushOtherEditionSecond))
    return "4";
  return "1";
}

void kvxPushDataObj::kvxSendUniqueIdWithDeviceToken() {
  if (bSendUniqueId_ || g_deviceToken.empty()) return;
  const std::string id = pushUniqueId();
  if (id.empty()) return;
  auto comm = kvxMoblieStockComm::getShareInstance(kInfoChannel);
  if (!comm) return;
  const bool tablet = dev::facts().idiom == dev::InterfaceIdiom::Pad;
  const ns::Value bundleId = ns::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleIdentifier");
  const ns::Dictionary info = kvxDeviceInfo();
  ns::Dictionary d;
  setKvxValue(d, ns::Value(kvxMakeReqno(*this, nkvxReqNo_)), "Reqno");
  setKvxValue(d, ns::Value(id), "uniqueid");
  if (const auto& v = pushUpVersion(); !v.empty()) setKvxValue(d, ns::Value(v), "version");
  setKvxValue(d, ns::Value(g_deviceToken), "devicetoken");
  setKvxValue(d, ns::Value(tablet ? "1" : "0"), "devicetype");
  setKvxValue(d, ns::Value(certTypeFor(tablet, bundleId.ifText() ? std::optional<std::string>(*bundleId.ifText())
                                                                 : std::nullopt)),
              "certtype");
  setKvxValue(d, ns::Value(info.get("devicemodel").stringValue()), "platform");
  setKvxValue(d, ns::Value(info.get("systemnameex").stringValue()), "model");
  setKvxValue(d, ns::Value(info.get("systemversion").stringValue()), "mobileversion");
  setKvxValue(d, ns::Value(info.get("screensize").stringValue()), "resolution");
  bSendUniqueId_ = true;
  comm->onSendDataAction("44804", d, false);

}

void kvxPushDataObj::kvxSendUniqueIdWithAccount(const ns::Dictionary& account) {
  auto comm = kvxMoblieStockComm::getShareInstance(kInfoChannel);
  if (!comm) return;
  ns::Dictionary d;
  setKvxValue(d, ns::Value(kvxMakeReqno(*this, nkvxReqNo_)), "Reqno");
  if (const ns::Value* a = account.find("account")) setKvxValue(d, ns::Value(a->stringValue()), "account");
  if (const ns::Value* b = account.find("khbranch")) setKvxValue(d, ns::Value(b->stringValue()), "khbranch");
  if (const auto& v = pushUpVersion(); !v.empty()) setKvxValue(d, ns::Value(v), "version");
  if (std::string id = pushUniqueId(); !id.empty()) setKvxValue(d, ns::Value(id), "uniqueid");
  comm->onSendDataAction("44800", d, false);
}

void kvxPushDataObj::kvxRequestDetailOfPushInfo(const std::string& att) {
  auto fields = pushFields(att);
  if (fields.size() < 2) return;
  auto comm = kvxMoblieStockComm::getShareInstance(kInfoChannel);
  if (!comm) return;
  strPushInfo_ = att;
  ns::Dictionary d;
  setKvxValue(d, ns::Value(kvxMakeReqno(*this, nkvxReqNo_)), "Reqno");
  if (std::string id = pushUniqueId(); !id.empty()) setKvxValue(d, ns::Value(id), "uniqueid");
  setKvxValue(d, ns::Value(fields[0]), "socid");
  setKvxValue(d, ns::Value(fields[1]), "type");
  comm->onSendDataAction("41048", d, false);
}

void kvxPushDataObj::kvxDidRecivePushData(const ns::Dictionary& payload) {
  pushInfo_ = payload;
  const ns::Dictionary* aps = pushAps(payload);
  if (aps) {
    if (const ns::Value* badge = aps->find("badge"); badge && (badge->isInteger() || badge->ifText()))
      ui::Application::shared().setApplicationIconBadgeNumber(badge->integerValue());
  }
  const std::string att = pushApsText(payload, "att");
  auto fields = pushFields(att);
  const std::string kind = fields.size() >= 2 ? fields[1] : std::string();
  bool refreshed = false;
  if (fields.size() >= 5 && !fields[4].empty()) {
    auto top = KVXAppObj::getShareInstance()->getTopViewController();
    // The red-dot argument enters the page's script only as a whole number.
    const auto dot = pushStrictInteger(fields[4]);
    if (top && dot && kvxIsKindOfClass(top.get(), "kvxWebViewController"))
      if (auto* page = dynamic_cast<KVXUIBaseViewController*>(top.get()))
        page->kvxStringByEvaluatingJavaScriptFromString("kvxsetrednot(" + std::to_string(*dot) + ")");
    if (top && dot && *dot == 22 &&
        (top->className() == "kvxWebTradeWithDrawViewController" ||
         top->className() == "kvxUIStockBuySellViewController") &&
        kvxRespondsToSelector(top.get(), "kvxRefreshData")) {
      kvxperformSelector(top, ns::Value("kvxRefreshData"));
      refreshed = true;
    }
  }
  if (bNotOpenPush_) {
    std::weak_ptr<kvxStatusBarDelegate> delegate;
    if (!refreshed) delegate = std::static_pointer_cast<kvxPushDataObj>(shared_from_this());
    kvxStatusBar::kvxShowMessageInStatusBar(pushApsText(payload, "alert"), cg::Color::rgb255(67, 148, 255),
                                           cg::Color::white(), -1, delegate, 1);
  } else {
    KVXAppObj::getShareInstance()->kvxGetPushDetailInfo(att);
  }
  ns::NotificationCenter::defaultCenter().postNotificationName("kvxGetPushMessage", ns::Value(kind));
  kits::playSystemSound(kits::kSystemSoundVibrate);
}

void kvxPushDataObj::kvxStatusBarClicked(kvxStatusBar*) {
  if (pushInfo_.empty()) return;
  KVXAppObj::getShareInstance()->kvxGetPushDetailInfo(pushApsText(pushInfo_, "att"));
}

std::optional<uint64_t> kvxPushDataObj::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer || !answer->IsIphoneKey(kvxReceiverKey(), nkvxReqNo_)) return 0;
  switch (answer->GetAction()) {
    case 44802: {
      // The start-up moves on with every answer; only an id is stored and reported.
      std::string id = answer->GetErrorNo() < 0 ? "" : answer->GetByName("uniqueid").value_or("");
      if (!id.empty()) {
        kvxKeyChain::saveEx(kUniqueIdKey, ns::Value(id), false);
        bSendUniqueId_ = false;
        kvxSendUniqueIdWithDeviceToken();
        uniqueIdReady();
      } else {
        ns::NotificationCenter::defaultCenter().postNotificationName(KVX_OnInitFinish, ns::Value("KVXOnInitReqUniqueId"));
      }
      return 1;
    }
    case 10120:
      bSendUniqueId_ = false;
      kvxSendUniqueIdWithDeviceToken();
      return 1;
    case 44800: {
      auto login = kvxJYLoginInfo::GetCurJYLoginInfo(0);
      if (!login || answer->GetErrorNo() < 0) return 1;
      const std::string& account = login->ZjAccountInfo().nsAccount();
      const std::string pid = answer->GetByName("PID").value_or("");
      if (account.empty() || pid.empty()) return 1;
      // Sealed store only; the value is never logged.
      kvxKeyChain::save("com.kvx.pid-" + account, ns::Value(pid));
      return 1;
    }
    case 41048:
      detailsAnswer(*answer);
      return 1;
    default:
      return 1;
  }
}

void kvxPushDataObj::detailsAnswer(kvxNewMSParse& answer) {
  if (answer.GetErrorNo() < 0) return pushShowError(answer);
  ui::Application::shared().setApplicationIconBadgeNumber(0);
  const auto type = pushStrictInteger(answer.GetByName("MSGTYPE").value_or(""));
  const std::string menuid = answer.GetByName("menuid").value_or("");
  const std::string stockcode = answer.GetByName("stockcode").value_or("");
  if (type && *type == 2 && menuid == "205") {
    auto summary = pushFields(answer.GetByName("SUMMARY").value_or(""));
    auto code = pushFields(stockcode);
    if (summary.size() < 4 || code.size() < 2) return;  // short lists end the handling
    auto popup = kvxCreateObjectAs<ui::View>("kvxChaogenSharePush");
    auto* window = ui::Application::shared().keyWindow();
    if (!popup || !window) return;
    kvxperformSelector(popup, ns::Value("setStrBZnr:"), ns::Value(summary[0]));
    kvxperformSelector(popup, ns::Value("setStrDate:"), ns::Value(summary[1]));
    kvxperformSelector(popup, ns::Value("setStrPrice:"), ns::Value(summary[3]));
    kvxperformSelector(popup, ns::Value("setStrCodeText:"), ns::Value(summary[2]));
    kvxperformSelector(popup, ns::Value("setBuySellType:"), ns::Value(int64_t(ns::textIntValue(code[1]))));
    kvxperformSelector(popup, ns::Value("setStrCode:"), ns::Value(code[0]));
    const cg::Rect screen = window->bounds();
    popup->setFrame(cg::Rect{20, (screen.size.height - 250) / 2, screen.size.width - 40, 250});
    window->addSubview(popup);
    return;
  }
  if (type && *type == 22) return KVXUIBaseVCMsg::OnMsgFrom(kvxMsgOrigin::Push, 12361, ns::Value(), ns::Value());
  if (type && *type == 23) return KVXUIBaseVCMsg::OnMsgFrom(kvxMsgOrigin::Push, 12363, ns::Value(), ns::Value());
  if (type && *type == 24) {
    if (stockcode.empty()) return;
    auto stock = std::make_shared<kvxStockInfo>();
    stock->setStockCode(stockcode);
    return KVXUIBaseVCMsg::OnMsgFrom(kvxMsgOrigin::Push, 12051, ns::Value(stock), ns::Value());
  }
  openPushInfoPage();
}

void kvxPushDataObj::openPushInfoPage() {
  auto fields = pushFields(strPushInfo_);
  const std::string format = kvxTableString("kvxapphttp", "kvxurl_pushinfo", "");
  if (fields.size() < 2 || format.empty()) return;
  // The pushed fields are outside text: each is encoded whole before it enters the address.
  const std::string address = kvxFillPlaceholders(format, {kvxencodeURLStringEx(fields[0]), kvxencodeURLStringEx(fields[1])});
  KVXUIBaseVCMsg::OnMsgFrom(kvxMsgOrigin::Push, 3100,
                            ns::Value("10061/?secondtype=1&&fullscreen=1&&url=" + kvxencodeURLStringEx(address)),
                            ns::Value());
}
