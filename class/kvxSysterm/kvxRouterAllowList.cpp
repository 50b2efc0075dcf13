#include "kvxRouterAllowList.h"

#include <algorithm>
#include <cctype>

#include "KVXUIBaseVCMsg.h"
#include "foundation/Text.h"
#include "kvxLogFile.h"
#include "kvxRouterSupport.h"
#include "kvxRouterTable.h"
#include "kvxlocalHTTPServer.h"

namespace {

using A = kvxOutsideAccess;

// The first row of the number, in the walk's order, that says what outside callers may do.
const kvxRoute* saying(int64_t n) {
  for (const kvxRoute* r : kvxRoutesFor(n))
    if (r->outside != A::Dropped) return r;
  return nullptr;
}

A lookup(int64_t n) {
  const kvxRoute* r = saying(n);
  return r ? r->outside : A::Dropped;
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
  // The row's own words for its box.
  if (const kvxRoute* r = saying(kvxPageLinkTarget(number).value_or(number)))
    if (const ns::Value* text = r->settings.find("confirm"); text && text->isText() && !text->text().empty())
      return text->text();
  return "页面请求执行此操作，确定继续？";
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
