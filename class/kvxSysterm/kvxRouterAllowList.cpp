#include "kvxRouterAllowList.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "KVXUIBaseVCMsg.h"
#include "foundation/Text.h"
#include "kvxLogFile.h"
#include "kvxRouterSupport.h"
#include "kvxlocalHTTPServer.h"

namespace {

using A = kvxOutsideAccess;

struct Row {
  int64_t from, to;
  A access;
};

// Later rows win over earlier ones, so a wide range comes first and its exceptions after it.
const std::vector<Row>& table() {
  static const std::vector<Row> rows = {
      // Quote side: menus, lists, pages, detail, search, history.
      {3200, 3600, A::Screen},
      {12000, 12200, A::Screen},
      {10414, 10416, A::Screen},
      {10319, 10319, A::Screen},
      {3217, 3217, A::PageFunction},  // dials (a sheet asks first)
      {3304, 3306, A::PageFunction},  // watch-list upload, download, merge
      {3413, 3413, A::PageFunction},  // back
      {3599, 3599, A::PageFunction},  // back
      // Trade side, behind the trade logins.
      {3800, 4800, A::Screen},
      {12250, 20099, A::Screen},
      {10110, 10115, A::Screen},
      {10120, 10120, A::Screen},
      {3802, 3802, A::PageFunction},   // trade logout and a follow-up page
      {3999, 3999, A::PageFunction},   // margin logout
      {15499, 15499, A::PageFunction},
      {10401, 10401, A::Screen},
      {10402, 10402, A::PageFunction},
      {10403, 10405, A::Screen},
      {10407, 10407, A::PageFunction},
      // Hub page, prices, simulated trading, settings, version, disclaimer, contact.
      {3101, 3101, A::Screen},
      {3230, 3230, A::Screen},
      {3701, 3702, A::Screen},
      {5801, 5808, A::Screen},
      {5810, 5810, A::Screen},
      {5811, 5811, A::Confirm},  // logs the mobile number out
      {5812, 5813, A::Screen},
      {5815, 5815, A::Screen},
      {5818, 5818, A::Screen},
      {10301, 10301, A::Screen},
      {10310, 10322, A::Screen},
      {10314, 10314, A::Confirm},
      {10302, 10302, A::PageFunction},  // logout: asks itself
      {10327, 10327, A::Screen},
      {10330, 10330, A::PageFunction},  // the system browser
      {10413, 10413, A::Screen},
      {10419, 10420, A::Screen},
      {10430, 10431, A::Screen},
      // Home, back, pages and page functions.
      {10001, 10001, A::Screen},
      {10002, 10002, A::PageFunction},
      {10020, 10020, A::PageFunction},  // a text message (the composer asks)
      {10048, 10048, A::Screen},
      {10049, 10049, A::PageFunction},
      {10050, 10051, A::PageFunction},  // video witness, photo capture
      {10054, 10055, A::PageFunction},  // download, share
      {10060, 10061, A::Screen},
      {10062, 10063, A::PageFunction},  // position, stock search for the page
      {10071, 10071, A::PageFunction},
      {10073, 10074, A::Confirm},       // other applications, clearing files
      {10075, 10075, A::Screen},
      {10079, 10079, A::PageFunction},
      {10081, 10081, A::PageFunction},
      {10083, 10083, A::PageFunction},
      {10084, 10084, A::Screen},
      {10090, 10090, A::PageFunction},  // confirmed when it logs trading out first
      {10100, 10100, A::Screen},
      {10103, 10105, A::PageFunction},
      {10601, 10601, A::Screen},
      {100001, 100001, A::Screen},
      {1193046, 1193046, A::Screen},
      {1901, 1901, A::Confirm},  // the tab bar state
      {8801, 8801, A::PageFunction},
      {8805, 8805, A::Screen},
      {8808, 8808, A::Confirm},  // register again: clears the trade logins
      {8809, 8809, A::PageFunction},
      {8810, 8810, A::Screen},
      {8821, 8821, A::PageFunction},
  };
  return rows;
}

A lookup(int64_t n) {
  A out = A::Dropped;
  for (const Row& r : table())
    if (n >= r.from && n <= r.to) out = r.access;
  return out;
}

kvxMsgOrigin g_origin = kvxMsgOrigin::Internal;

std::string routerAllowListLower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

kvxOutsideAccess kvxOutsideAccessOf(int64_t number) {
  // Old page numbers lead where their translation leads.
  if (auto target = kvxPageLinkTarget(number); target && *target != number) return lookup(*target);
  return lookup(number);
}

bool kvxOutsideMayRun(kvxMsgOrigin origin, int64_t number) {
  if (origin == kvxMsgOrigin::Internal) return true;
  A a = kvxOutsideAccessOf(number);
  bool ok = a == A::Screen || (origin == kvxMsgOrigin::Page && (a == A::PageFunction || a == A::Confirm));
  // Only the number and the origin are logged: parameters may hold sessions or accounts.
  if (!ok && number != 0)
    kvxLogIf(kvxLogBitDump, std::string("router: dropped ") + std::to_string(number) + " from " +
                                kvxMsgOriginName(origin));
  return ok;
}

bool kvxOutsideNeedsConfirm(int64_t number, const std::string& params) {
  if (kvxOutsideAccessOf(number) == A::Confirm) return true;
  if (number != 10090) return false;
  auto d = GetDictFromParam(params);
  if (!d) return false;
  return ns::textIntValue(kvxTextOf(d->get("quittrade"))) > 0;
}

std::string kvxOutsideConfirmText(int64_t number) {
  auto target = kvxPageLinkTarget(number).value_or(number);
  switch (target) {
    case 10074:
      return "页面请求清除本机保存的文件，确定继续？";
    case 5811:
    case 10314:
      return "页面请求退出手机号登录，确定继续？";
    case 8808:
      return "页面请求重新注册登录，确定继续？";
    case 1901:
      return "页面请求修改底部菜单，确定继续？";
    case 10073:
      return "页面请求打开其他应用，确定继续？";
    case 10090:
      return "页面请求退出当前交易账号，确定继续？";
    default:
      return "页面请求执行此操作，确定继续？";
  }
}

kvxMsgOrigin kvxCurrentMsgOrigin() { return g_origin; }

kvxMsgOriginScope::kvxMsgOriginScope(kvxMsgOrigin origin) : previous_(g_origin) { g_origin = origin; }
kvxMsgOriginScope::~kvxMsgOriginScope() { g_origin = previous_; }

bool kvxIsWebAddress(std::string_view address) {
  std::string l = routerAllowListLower(address.substr(0, 8));
  return l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0;
}

bool kvxRouterMayLoad(std::string_view address) {
  // A route of the app's servers is no page: whatever names one (a page's router message,
  // an app link, a push, the app itself), the app does not load it in a view of its own.
  const std::string full =
      kvxIsWebAddress(address) || address.empty() ? std::string(address) : kvxLocalHttpUrl(address);
  if (!full.empty() && kvxIsLocalRouteURL(full)) {
    kvxLogIf(kvxLogBitDump, std::string("router: a route of the app's servers from ") +
                                kvxMsgOriginName(kvxCurrentMsgOrigin()) + " not loaded as a page");
    return false;
  }
  kvxMsgOrigin o = kvxCurrentMsgOrigin();
  if (kvxOriginLoadsNoWebAddress(o) && kvxIsWebAddress(address)) {
    kvxLogIf(kvxLogBitDump, std::string("router: a web address from ") + kvxMsgOriginName(o) + " not loaded");
    return false;
  }
  return true;
}

const char* kvxMsgOriginName(kvxMsgOrigin origin) {
  switch (origin) {
    case kvxMsgOrigin::Page:
      return "a page";
    case kvxMsgOrigin::AppLink:
      return "an app link";
    case kvxMsgOrigin::Push:
      return "a push";
    case kvxMsgOrigin::Message: return "a chat message";
    default:
      return "the app";
  }
}

bool kvxOriginLoadsNoWebAddress(kvxMsgOrigin origin) {
  return origin == kvxMsgOrigin::AppLink || origin == kvxMsgOrigin::Push || origin == kvxMsgOrigin::Message;
}
