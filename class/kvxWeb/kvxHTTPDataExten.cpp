#include "kvxHTTPDataExten.h"

#include <sys/stat.h>

#include <ctime>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "KVXAppObj.h"
#include "KVXCSystermConfig.h"
#include "KVXUserInfoDeal.h"
#include "NSString_kvxExtern.h"
#include "device/Device.h"
#include "dispatch/Queue.h"
#include "foundation/AppHome.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "kvxAppRoutes.h"
#include "kvxBase64.h"
#include "kvxChannelNumber.h"
#include "kvxGCDDataSocket.h"
#include "kvxHTTPData.h"
#include "kvxHttpPrivate.h"
#include "kvxKeyChain.h"
#include "kvxLocalService.h"
#include "kvxMobileInitParams.h"
#include "kvxNSLocation.h"
#include "kvxPrivate.h"
#include "kvxResourcePath.h"
#include "kvxSelector.h"
#include "kvxSkinNumber.h"
#include "kvxUIDevicePrivate.h"
#include "kvxUINavigationController.h"
#include "kvxUIViewControllerPrivate.h"
#include "kvxUserData.h"
#include "kvxUserStock.h"
#include "kvxZJAccountInfo.h"
#include "security/SecRandom.h"
#include "ui/Window.h"

namespace {

// What the lookups read of the main thread's state. The main thread reads it live; a
// lookup on a connection queue reads the copy the main thread last made (g_snapshot).
struct State {
  uint64_t loginMask = 0;
  int64_t creditFund = 0;
  bool zrtRight = false;
  int64_t badge = 0;
  int64_t reachability = 0;
  std::string mainTitle, sysFrom;
};

// A private copy of a login (a copy never gives the login's token slot back).
std::shared_ptr<kvxJYLoginInfo> copyLogin(const kvxJYLoginInfo& login) { return std::make_shared<kvxJYLoginInfo>(login); }

struct Snapshot {
  State state;
  std::array<std::shared_ptr<const kvxJYLoginInfo>, kvxJYLoginInfo::kLoginTypeCount> logins;
};

std::mutex g_hTTPDataExtenMutex;  // the snapshot, the "kvxIMEI" creation
std::shared_ptr<const Snapshot> g_snapshot;
std::atomic<bool> g_refreshPosted{false};
std::atomic<bool> g_registered{false};
const int g_observerOwner = 0;

State liveState() {
  State s;
  s.loginMask = KVXUserInfoDeal::loginMask();
  s.creditFund = kvxJYLoginInfo::getcreditfund();
  s.zrtRight = kvxJYLoginInfo::getZRTRight();
  s.badge = ui::Application::shared().applicationIconBadgeNumber();
  auto reach = kvxReachabilityMonitor();
  s.reachability = reach ? reach->currentReachabilityStatus() : 0;
  if (auto config = KVXCSystermConfig::currentShareClass()) {
    s.mainTitle = config->strMainTitle();
    s.sysFrom = config->strSysFrom();
  }
  return s;
}

std::shared_ptr<const Snapshot> takeSnapshot() {
  auto s = std::make_shared<Snapshot>();
  s->state = liveState();
  // Type 10 without a current login is made from the customer file.
  for (int64_t t = 0; t < kvxJYLoginInfo::kLoginTypeCount; ++t)
    if (auto l = kvxJYLoginInfo::GetCurJYLoginInfo(t)) s->logins[size_t(t)] = copyLogin(*l);
  return s;
}

// The copy for a lookup off the main thread; asks the main thread to catch up with
// whatever it did since the last copy.
std::shared_ptr<const Snapshot> snapshot() {
  if (!g_refreshPosted.exchange(true)) {
    gcd::async(gcd::mainQueue(), [] {
      g_refreshPosted = false;
      kvxHTTPDataExten::refreshSnapshot();
    });
  }
  std::lock_guard<std::mutex> lock(g_hTTPDataExtenMutex);
  if (!g_snapshot) return std::make_shared<const Snapshot>();
  return g_snapshot;
}

// The snapshot a substitution on this thread took with its login: the names it fills then
// come from one moment, never half before and half after a login.
struct Pin {
  std::shared_ptr<const Snapshot> snap;
  const kvxJYLoginInfo* login = nullptr;
  std::chrono::steady_clock::time_point at;
};
thread_local Pin t_pin;

State currentState(const kvxJYLoginInfo* login) {
  if (gcd::isMainThread()) return liveState();
  if (t_pin.snap && t_pin.login == login && std::chrono::steady_clock::now() - t_pin.at < std::chrono::seconds(1))
    return t_pin.snap->state;
  return snapshot()->state;
}

// The text of the login flag file (a property list holding the text, or the bare text an
// older version wrote). Every request of a page without a trade login asks for
// it: the file is read again only when its size or modification time changed.
std::string loginFlagText() {
  static std::mutex mutex;
  static std::string cachedPath, text;
  static struct timespec mtime{};
  static off_t size = -1;
  static std::string cachedHome;
  // The folders' path only: the file is looked up, not made (an empty file would be no
  // property list), so its folders need not be there, nor a stat of each a request.
  std::string home = ns::homeDirectoryPath();
  std::lock_guard<std::mutex> lock(mutex);
  if (home != cachedHome) {
    cachedPath = home.empty()
                     ? std::string()
                     : ns::appendingPathComponent(ns::appendingPathComponent(home, "Documents"), "kvxLoginFlag.plist");
    cachedHome = home;
    size = -1;
  }
  const std::string& path = cachedPath;
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::string();
  // The file system stamps times by a coarse clock: two writes of one size a few
  // milliseconds apart may carry one time. A file changed that recently is read again.
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const double age =
      static_cast<double>(now.tv_sec - st.st_mtim.tv_sec) + static_cast<double>(now.tv_nsec - st.st_mtim.tv_nsec) / 1e9;
  if (age < 0.05 || st.st_size != size || st.st_mtim.tv_sec != mtime.tv_sec || st.st_mtim.tv_nsec != mtime.tv_nsec) {
    text = kvxReadTextPlist(path).value_or("");
    size = st.st_size;
    mtime = st.st_mtim;
  }
  return text;
}

// Runs fn on the main thread, the caller waiting for it.
void onMain(const std::function<void()>& fn) {
  if (gcd::isMainThread())
    fn();
  else
    gcd::sync(gcd::mainQueue(), fn);
}

std::optional<std::string> nonEmpty(const std::string& s) {
  if (s.empty()) return std::nullopt;
  return s;
}

std::optional<std::string> keychainText(std::string_view key, bool file, bool plainLoad = false) {
  ns::Value v = plainLoad ? kvxKeyChain::load(key) : kvxKeyChain::loadEx(key, file);
  if (v.isNull()) return std::nullopt;
  return v.stringValue();
}

std::string userDataOrZero(std::string_view key) {
  auto v = kvxUserSaveDataObj::getShareInstance()->getUserDataValueForKey(key);
  return v && !v->empty() ? *v : std::string("0");
}

std::string defaultsOrZero(std::string_view key) {
  auto v = ns::UserDefaults::standardUserDefaults()->stringForKey(key);
  return v && !v->empty() ? *v : std::string("0");
}

// "%@=%@;%@|" of every saved customer account with a number.
std::string customerAccountList() {
  std::vector<std::shared_ptr<kvxZJAccountInfo>> list;
  kvxZJAccountInfo::ReadAccountInfo("kvxCustomerFile", list);
  std::string out;
  for (const auto& a : list) {
    if (!a || a->nsAccount().empty()) continue;
    out += a->nsAccount() + "=" + a->nsAccountName() + ";" + std::to_string(a->nAutoLogin()) + "|";
  }
  return out;
}

std::string imei() {
  std::lock_guard<std::mutex> lock(g_hTTPDataExtenMutex);
  auto held = keychainText("kvxIMEI", false);
  if (held && !held->empty()) return *held;
  std::string made = sec::uuidString().value_or("");
  if (!made.empty()) kvxKeyChain::saveEx("kvxIMEI", ns::Value(made), false);
  return made;
}

struct Ctx {
  const kvxJYLoginInfo* login;
  const State& snap;
  std::optional<std::string> loginField(const std::string& (kvxJYLoginInfo::*field)() const) const {
    if (!login) return std::nullopt;
    return nonEmpty((login->*field)());
  }
  std::optional<std::string> accountField(const std::string& (kvxZJAccountInfo::*field)() const) const {
    if (!login || login->ZjAccountInfo().nsAccount().empty()) return std::nullopt;
    return nonEmpty((login->ZjAccountInfo().*field)());
  }
};

using Row = std::function<std::optional<std::string>(const Ctx&)>;

const std::unordered_map<std::string, Row>& nameTable() {
  static const std::unordered_map<std::string, Row> table = [] {
    std::unordered_map<std::string, Row> t;
    t["mobilecode"] = [](const Ctx&) { return keychainText("com.kvx.logmobile", false, true); };
    t["kvxstocktradesetting"] = [](const Ctx&) { return userDataOrZero("kvxstocktradesetting"); };
    t["imei"] = [](const Ctx&) { return std::optional<std::string>(imei()); };
    t["kvxajaxversion"] = [](const Ctx&) {
      kvxSetPagesUseInterfaceVersion2(true);
      return std::optional<std::string>("2");
    };
    t["kvxuniqueid"] = [](const Ctx&) { return keychainText("com.kvx.uniqueid", false); };
    t["jyloginflag"] = [](const Ctx& c) { return std::optional<std::string>((c.snap.loginMask & 1) ? "2" : "0"); };
    t["kvxrzrqloginflag"] = [](const Ctx& c) {
      return std::optional<std::string>((c.snap.loginMask & 8) ? "1" : "0");
    };
    t["kvxnettype"] = [](const Ctx& c) {
      if (c.snap.reachability == 1) return std::optional<std::string>("wifi");
      return std::optional<std::string>(g_nConnectMode.load() == 2 ? "wap" : "net");
    };
    t["surfmethod"] = [](const Ctx& c) {
      return std::optional<std::string>(c.snap.reachability == 1 ? "wifi" : c.snap.reachability == 2 ? "3g" : "unknown");
    };
    t["kvxskintype"] = [](const Ctx&) { return std::optional<std::string>(std::to_string(kvxCurrentSkinNumber())); };
    t["localversion"] = [](const Ctx&) { return std::optional<std::string>("20161208[001]"); };
    t["phoneve"] = [](const Ctx&) { return std::optional<std::string>(dev::systemVersion()); };
    t["softversion"] = [](const Ctx&) -> std::optional<std::string> {
      ns::Value v = ns::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleShortVersionString");
      if (v.isNull()) return std::nullopt;
      return v.stringValue();
    };
    t["appname"] = [](const Ctx& c) { return nonEmpty(c.snap.mainTitle); };
    t["stockcode"] = [](const Ctx&) { return std::optional<std::string>("600000"); };
    t["stockname"] = [](const Ctx&) { return std::optional<std::string>("浦发银行"); };
    t["checkkey"] = [](const Ctx&) { return std::optional<std::string>(kvxUserData::getShareClass()->nsCheckKEY()); };
    t["cfrom"] = t["from"] = [](const Ctx& c) { return nonEmpty(c.snap.sysFrom); };
    t["tfrom"] = [](const Ctx&) { return std::optional<std::string>("iphone"); };
    t["upversion"] = [](const Ctx&) {
      return std::optional<std::string>(kvxMobileInitParams::getShareInstance()->g_nsUpVersion());
    };
    t["selfstocklist"] = [](const Ctx&) { return std::optional<std::string>(kvxUserStock::GetNSUserStock()); };
    t["jyaccountlist"] = t["kvxjyaccountlist"] = [](const Ctx&) {
      return std::optional<std::string>(kvxZJAccountInfo::GetWebAccountList());
    };
    t["kvxgpsx"] = t["kvxgpsy"] = [](const Ctx&) -> std::optional<std::string> {
      return std::nullopt;  // answered by the store's base lookup
    };
    t["kvxpid"] = [](const Ctx& c) -> std::optional<std::string> {
      auto account = c.accountField(&kvxZJAccountInfo::nsAccount);
      if (!account) return std::nullopt;
      return keychainText("com.kvx.pid-" + *account, false, true);
    };
    t["account"] = [](const Ctx& c) { return c.accountField(&kvxZJAccountInfo::nsAccount); };
    t["kvxcurlcaccount"] = [](const Ctx& c) -> std::optional<std::string> {
      if (!(c.snap.loginMask & 1)) return std::nullopt;
      return c.accountField(&kvxZJAccountInfo::nsAccount);
    };
    t["accounttype"] = [](const Ctx& c) { return c.accountField(&kvxZJAccountInfo::nsAccountType); };
    t["yybcode"] = t["cellindex"] = t["yyb"] = [](const Ctx& c) {
      return c.accountField(&kvxZJAccountInfo::nsCellIndex);
    };
    t["password"] = [](const Ctx& c) { return c.loginField(&kvxJYLoginInfo::nsPassword); };
    t["fund_account"] = [](const Ctx& c) { return c.loginField(&kvxJYLoginInfo::nsFundAccount); };
    // The fund account as every screen shows it: pages mask by the app's one rule.
    t["kvxmaskedfundaccount"] = [](const Ctx& c) -> std::optional<std::string> {
      auto account = c.loginField(&kvxJYLoginInfo::nsFundAccount);
      if (!account) return std::nullopt;
      return kvxSecuretextEx(*account);
    };
    t["token"] = [](const Ctx& c) -> std::optional<std::string> {
      if (!c.login || c.login->tokenType() < 0 || c.login->tokenIndex() < 0) return std::nullopt;
      return kvxUserData::getShareClass()->getAccountTokenOfKind(uint64_t(c.login->tokenType()),
                                                                uint64_t(c.login->tokenIndex()));
    };
    t["usercode"] = [](const Ctx& c) { return c.loginField(&kvxJYLoginInfo::nsUserCode); };
    t["khbranch"] = [](const Ctx& c) { return c.loginField(&kvxJYLoginInfo::nsKHBranch); };
    t["oskey"] = [](const Ctx& c) { return c.loginField(&kvxJYLoginInfo::nsOsKey); };
    t["username"] = [](const Ctx& c) { return c.loginField(&kvxJYLoginInfo::nsUserName); };
    t["lastnetaddr"] = [](const Ctx& c) { return c.loginField(&kvxJYLoginInfo::nsLastAddr); };
    t["devicemodel"] = [](const Ctx&) -> std::optional<std::string> {
      ns::Dictionary info = kvxDeviceInfo();
      const ns::Value* v = info.find("devicemodel");
      if (!v) return std::nullopt;
      return v->stringValue();
    };
    t["kvxudid"] = [](const Ctx&) { return keychainText("kvxIMEI", false); };
    t["kvxlcaccountlist"] = [](const Ctx&) { return std::optional<std::string>(customerAccountList()); };
    t["kvxtraderights"] = [](const Ctx& c) { return c.loginField(&kvxJYLoginInfo::nsRights); };
    t["kvxrzrqright"] = [](const Ctx& c) {
      return std::optional<std::string>(c.snap.creditFund != 1 ? "0" : c.snap.zrtRight ? "2" : "1");
    };
    t["kvxsysnodeid"] = [](const Ctx& c) { return c.loginField(&kvxJYLoginInfo::nsSysNodeID); };
    t["kvxbadgenumber"] = [](const Ctx& c) { return std::optional<std::string>(std::to_string(c.snap.badge)); };
    t["kvxuserstocksyn"] = [](const Ctx&) { return std::optional<std::string>(defaultsOrZero("kvxuserstocksyn")); };
    t["kvxtradestockshow"] = [](const Ctx&) {
      return std::optional<std::string>(defaultsOrZero("kvxtradestockshow"));
    };
    t["kvxcachesize"] = [](const Ctx&) {
      char text[64];
      std::snprintf(text, sizeof text, "%.2f", getHTTPRootFloderSize());
      return std::optional<std::string>(text);
    };
    return t;
  }();
  return table;
}

// Asked of every field of every request, most of which are no filter key: only the keys
// of the name's length are compared.
bool isFilterKey(std::string_view name) {
  static constexpr std::string_view kKeys[] = {"KVXREQUESTPARAM", "KVXREQUESTURL", "KVXREQUESTCRC", "kvxIphoneReSend",
                                               "MOBILECODE",      "FROM",          "CFROM",         "TFROM",
                                               "REQNO",           "ZLIB",          "TOKEN"};
  constexpr size_t kLongest = 15;
  static constexpr uint32_t kLengths = [] {
    uint32_t bits = 0;
    for (std::string_view k : kKeys) bits |= 1u << k.size();
    return bits;
  }();
  static_assert(kLongest < 32);
  if (name.size() > kLongest || !(kLengths & (1u << name.size()))) return false;
  for (std::string_view k : kKeys)
    if (kvxEqualsIgnoringCase(name, k)) return true;
  return false;
}

std::shared_ptr<kvxHTTPData> store() { return kvxHTTPData::getShareInstance(); }

std::shared_ptr<ui::NavigationController> navOf(const ui::ViewController& vc) {
  ui::NavigationController* nav = vc.navigationController();
  if (!nav) return nullptr;
  return std::dynamic_pointer_cast<ui::NavigationController>(nav->shared_from_this());
}

ns::Value navValue(const std::shared_ptr<ui::NavigationController>& nav) {
  return nav ? ns::Value(ns::ObjectRef(nav)) : ns::Value();
}

void registerAll() {
  const char* cls = "kvxHTTPData";
  kvxRegisterSelector(cls, "getHTTPJYLoginInfo:", [](ns::Object&, const ns::Array& a) {
    auto l = kvxHTTPDataExten::getHTTPJYLoginInfo(a.at(0).integerValue());
    return l ? ns::Value(ns::ObjectRef(l)) : ns::Value();
  });
  kvxRegisterSelector(cls, "getlocalValueExten:withJyLoginInfo:", [](ns::Object&, const ns::Array& a) {
    auto login = a.at(1).objectAs<kvxJYLoginInfo>();
    // A text name (every placeholder's) is looked up where it lies.
    const std::string* text = a.at(0).ifText();
    auto v = text ? kvxHTTPDataExten::getlocalValueExten(*text, login.get())
                  : kvxHTTPDataExten::getlocalValueExten(a.at(0).stringValue(), login.get());
    return v ? ns::Value(*v) : ns::Value();
  });
  // Asked of every field of every request: a text key is tested where it lies.
  kvxRegisterSelector(cls, "isHttpFilterKeyReturnString:", [](ns::Object&, const ns::Array& a) {
    const ns::Value& k = a.at(0);
    const bool filtered = k.isText() ? k.text().empty() || isFilterKey(k.text())
                                     : kvxHTTPDataExten::isHttpFilterKey(
                                           k.isNull() ? std::nullopt : std::optional<std::string>(k.stringValue()));
    return ns::Value(filtered ? "1" : "0");
  });
  kvxRegisterSelector(cls, "isHttpFilterKey:", [](ns::Object&, const ns::Array& a) {
    const ns::Value& k = a.at(0);
    if (k.isText()) return ns::Value(k.text().empty() || isFilterKey(k.text()));
    return ns::Value(
        kvxHTTPDataExten::isHttpFilterKey(k.isNull() ? std::nullopt : std::optional<std::string>(k.stringValue())));
  });
  kvxRegisterSelector(cls, "setlocalValueExten:", [](ns::Object&, const ns::Array& a) {
    return ns::Value(kvxHTTPDataExten::setlocalValueExten(a.at(0).dictionary()));
  });
  kvxRegisterSelector(cls, "kvxReplaceData:", [](ns::Object&, const ns::Array& a) {
    if (auto fields = a.at(0).objectAs<kvxHTTPMutableFields>()) kvxHTTPDataExten::kvxReplaceData(fields->fields);
    return ns::Value();
  });
  kvxRegisterSelector(cls, "kvxPopViewControllerAnimated:", [](ns::Object&, const ns::Array& a) {
    return navValue(kvxHTTPDataExten::kvxPopViewControllerAnimated(a.at(0).objectAs<ui::NavigationController>()));
  });
  kvxRegisterSelector(cls, "kvxPushViewController:nav:", [](ns::Object&, const ns::Array& a) {
    return navValue(kvxHTTPDataExten::kvxPushViewController(a.at(0).objectAs<ui::ViewController>(),
                                                           a.at(1).objectAs<ui::NavigationController>()));
  });
}

const char* const kHookNames[] = {"getHTTPJYLoginInfo:", "getlocalValueExten:withJyLoginInfo:",
                                  "isHttpFilterKeyReturnString:", "isHttpFilterKey:", "setlocalValueExten:",
                                  "kvxReplaceData:", "kvxPopViewControllerAnimated:", "kvxPushViewController:nav:"};

}  // namespace

void kvxHTTPDataExten::registerHooks() {
  registerAll();
  // The local server's "/reqaction" reaches the native actions by name.
  kvxRegisterLocalService();
  if (g_registered.exchange(true)) return;
  kvxUINavigationController::setPageHookTarget([] { return ns::ObjectRef(kvxHTTPData::getShareInstance()); });
  // A login posts before its mask changes, a logout after: refresh once the post is over.
  ns::NotificationCenter::defaultCenter().addObserver(
      &g_observerOwner,
      [](const ns::Notification&) {
        gcd::async(gcd::mainQueue(), [] { kvxHTTPDataExten::refreshSnapshot(); });
      },
      KVXNotifi_ChangeLoginState);
  if (gcd::isMainThread()) refreshSnapshot();
}

void kvxHTTPDataExten::resetForTests() {
  for (const char* name : kHookNames) kvxUnregisterSelector("kvxHTTPData", name);
  ns::NotificationCenter::defaultCenter().removeObserver(&g_observerOwner);
  g_registered = false;
  kvxSetPagesUseInterfaceVersion2(false);
  std::lock_guard<std::mutex> lock(g_hTTPDataExtenMutex);
  g_snapshot.reset();
}

void kvxHTTPDataExten::refreshSnapshot() {
  auto fresh = takeSnapshot();
  std::lock_guard<std::mutex> lock(g_hTTPDataExtenMutex);
  g_snapshot = std::move(fresh);
}

std::shared_ptr<kvxJYLoginInfo> kvxHTTPDataExten::getHTTPJYLoginInfo(int64_t loginType) {
  const bool onMainThread = gcd::isMainThread();
  std::shared_ptr<const Snapshot> snap = onMainThread ? nullptr : snapshot();
  // A private copy either way: the caller may keep it while the main thread logs out.
  auto copyOf = [&](int64_t type) -> std::shared_ptr<kvxJYLoginInfo> {
    if (type < 0 || type >= kvxJYLoginInfo::kLoginTypeCount) return nullptr;
    if (onMainThread) {
      auto l = kvxJYLoginInfo::GetCurJYLoginInfo(type);
      return l ? copyLogin(*l) : nullptr;
    }
    const auto& l = snap->logins[size_t(type)];
    return l ? copyLogin(*l) : nullptr;
  };
  auto found = copyOf(loginType);
  if (!found) {
    // Without that login: the common login, when the login flag file says the user has one.
    std::string flag = loginFlagText();
    if (!flag.empty() && ns::textIntValue(flag) >= 1) found = copyOf(10);
  }
  if (!onMainThread) t_pin = Pin{snap, found.get(), std::chrono::steady_clock::now()};
  return found;
}

std::optional<std::string> kvxHTTPDataExten::getlocalValueExten(std::string_view name, const kvxJYLoginInfo* login) {
  // Asked for every placeholder of every request: the registry's answer is kept a thread
  // until a registration changes it, and the shared store (a lock to reach it) is asked
  // for only to look it up or call it.
  thread_local uint64_t seen = 0;
  thread_local kvxSelectorFunction found;
  std::shared_ptr<kvxHTTPData> self;
  if (const uint64_t now = kvxSelectorGeneration(); now != seen) {
    self = store();
    found = kvxFindSelector(self.get(), "getlocalOtherValue:withJyLoginInfo:");
    seen = now;
  }
  if (const kvxSelectorFunction& other = found) {
    if (!self) self = store();
    ns::Value loginValue = login ? ns::Value(ns::ObjectRef(copyLogin(*login))) : ns::Value();
    ns::Value v = other(*self, {ns::Value(name), loginValue});
    if (!v.isNull()) return v.stringValue();
  }
  std::string lower = kvxLowercaseASCII(name);
  const auto& table = nameTable();
  auto it = table.find(lower);
  if (it != table.end()) {
    State state = currentState(login);
    return it->second(Ctx{login, state});
  }
  if (!login) return std::nullopt;
  const ns::Value* v = kvxFindIgnoringCaseKey(login->dictLoginInfo(), name);
  if (!v || v->isNull()) return std::nullopt;
  return v->isText() ? v->text() : v->description();
}

std::string kvxHTTPDataExten::isHttpFilterKeyReturnString(const std::optional<std::string>& name) {
  return isHttpFilterKey(name) ? "1" : "0";
}

bool kvxHTTPDataExten::isHttpFilterKey(const std::optional<std::string>& name) {
  return !name || name->empty() || isFilterKey(*name);
}

bool kvxHTTPDataExten::setlocalValueExten(const ns::Dictionary& fields) {
  for (const auto& [name, value] : fields) {
    if (name.empty()) continue;
    std::string lower = kvxLowercaseASCII(name);
    std::string text = value.isNull() ? std::string() : value.stringValue();
    if (lower == "savesharesetting") {
      if (text.empty()) continue;
      auto data = kvxUserSaveDataObj::getShareInstance();
      if (ns::textIntValue(text) == 2)
        data->setUserDataValue(std::string("1"), "kvxisChaogenRegist");
      else
        data->setUserDataValue(text, "kvxIsOpenChaogenShare");
    } else if (lower == "kvxdeletejyaccount") {
      onMain([&] {
        kvxZJAccountInfo().DeLAccount(text);
        refreshSnapshot();
      });
    } else if (lower == "kvxtraderight" || lower == "kvxtraderights") {
      // The live login belongs to the main thread; the change is made there.
      onMain([&] {
        auto login = kvxJYLoginInfo::GetCurJYLoginInfo(0);
        if (login && !login->nsRights().empty()) login->setNsRights(text);
        refreshSnapshot();
      });
    } else if (lower == "kvxdeljyaccount") {
      onMain([&] {
        kvxZJAccountInfo().DeLAccount(text);
        refreshSnapshot();
        kvxRouterOnMsg(10302, ns::Value(text), ns::Value(0));
      });
    } else if (lower == "kvxdellcaccount") {
      onMain([&] {
        kvxZJAccountInfo().DeLAccount(text, "kvxCustomerFile");
        refreshSnapshot();
        kvxRouterOnMsg(10302, ns::Value(0), ns::Value(0));
      });
    } else if (lower == "kvxuserstocksyn" || lower == "kvxtradestockshow" || lower == "kvxcachesize") {
      kvxUserSaveDataObj::getShareInstance()->setUserDataValue(text, name);
    } else if (lower == "kvxstocktradesetting") {
      if (!value.isNull()) kvxUserSaveDataObj::getShareInstance()->setUserDataValue(text, "kvxstocktradesetting");
    }
  }
  return true;
}

void kvxHTTPDataExten::kvxReplaceData(ns::Dictionary& request) {
  // Every request passes here; few carry a file.
  if (std::none_of(request.begin(), request.end(),
                   [](const auto& entry) { return kvxEqualsIgnoringCase(entry.first, "kvxfiledata"); }))
    return;
  std::vector<std::string> keys = request.keys();
  for (const std::string& key : keys) {
    if (kvxLowercaseASCII(key) != "kvxfiledata") continue;
    const ns::Value* v = request.find(key);
    if (!v) continue;
    std::vector<std::string> parts = kvxSeparatedByString(v->stringValue(), "|");
    if (parts.empty()) break;
    if (parts.size() < 2) continue;
    // Pages name the file; it must stay inside the information channel's page folder.
    auto path = kvxHttpSitePath(parts[1], kvxSessionKey(4));
    if (!path) continue;
    auto bytes = ns::FileManager::contentsAtPath(*path);
    if (!bytes || ns::FileManager::isDirectory(*path)) continue;
    std::string encoded = kvxbase64EncodedString(*bytes);
    if (encoded.empty() && !bytes->empty()) continue;
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, bytes->data(), static_cast<uInt>(bytes->size()));
    std::string size = std::to_string(bytes->size());
    request.set(parts[0], encoded);
    request.remove(key);
    request.set("ContactID", std::to_string(static_cast<unsigned long>(crc)));
    request.set("Volume", size);
    request.set("StartPos", "1");
    request.set("MaxCount", size);
  }
}

std::shared_ptr<ui::NavigationController> kvxHTTPDataExten::kvxPopViewControllerAnimated(
    const std::shared_ptr<ui::NavigationController>& nav) {
  kvxSidePanelState panel = kvxSidePanel();
  ui::ViewControllerPtr side = panel.open == 2 ? panel.leftVC : panel.open == 4 ? panel.rightVC : nullptr;
  if (side && side->navigationController()) {
    auto sideNav = navOf(*side);
    return sideNav == nav ? nullptr : sideNav;
  }
  dev::Size screen = dev::facts().screenSize;
  if (nav && screen.width == 375 && screen.height == 812) {
    if (auto* tabs = nav->tabBarController()) {
      if (auto* bar = tabs->tabBar(); bar && bar->frame().size.height > 49) {
        auto frame = bar->frame();
        frame.origin.y = screen.height - frame.size.height;
        bar->setFrame(frame);
      }
    }
  }
  return nullptr;
}

std::shared_ptr<ui::NavigationController> kvxHTTPDataExten::kvxPushViewController(
    const ui::ViewControllerPtr& vc, const std::shared_ptr<ui::NavigationController>& nav) {
  if (!vc) return nullptr;
  int32_t kind = getVcShowKind(*vc);
  bool tabPage = kind == 0x10001 || kind == 0x10002 || kind == 0x10003 || kind == 0x10004 || kind == 0x10007;
  if (tabPage && ns::textIntValue(getVcShowType(*vc).value_or("")) != -3) SetHidesBottomBarWhenPushed(*vc, true);
  if (nav && nav->topViewController() && nav->topViewController()->hidesBottomBarWhenPushed)
    SetHidesBottomBarWhenPushed(*vc, true);
  kvxSidePanelState panel = kvxSidePanel();
  ui::ViewControllerPtr side = panel.open == 2 ? panel.leftVC : panel.open == 4 ? panel.rightVC : nullptr;
  if (!side || !side->navigationController()) return nullptr;
  SetHidesBottomBarWhenPushed(*vc, true);
  if (auto menu = KVXAppObj::getShareInstance()->sideMenuContainer()) menu->closeSide(true);
  auto sideNav = navOf(*side);
  if (!sideNav || sideNav == nav) return nullptr;
  sideNav->pushViewController(vc, true);
  return sideNav;
}
