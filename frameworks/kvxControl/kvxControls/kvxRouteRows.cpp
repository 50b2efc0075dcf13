#include "kvxRouteRows.h"

const char* kvxRouteLoginName(kvxRouteLogin login) {
  switch (login) {
    case kvxRouteLogin::None: return "none";
    case kvxRouteLogin::Mobile: return "mobile";
    case kvxRouteLogin::Both: return "mobile+trade";
    case kvxRouteLogin::Trade: return "trade";
    case kvxRouteLogin::Margin: return "margin";
    case kvxRouteLogin::Option: return "option";
    case kvxRouteLogin::Own: return "by parameters";
  }
  return "?";
}

const char* kvxOutsideAccessName(kvxOutsideAccess access) {
  switch (access) {
    case kvxOutsideAccess::Dropped: return "-";
    case kvxOutsideAccess::Screen: return "screen";
    case kvxOutsideAccess::PageFunction: return "page";
    case kvxOutsideAccess::Confirm: return "page, confirmed";
  }
  return "?";
}

kvxRouteEntry kvxRouteOpenTo(kvxRouteEntry entry, kvxOutsideAccess access, std::string_view confirm) {
  entry.outside = access;
  if (!confirm.empty()) entry.settings.set("confirm", ns::Value(std::string(confirm)));
  return entry;
}

kvxRouteHandler kvxRouteTaking(std::function<void(int64_t, const ns::Value&, const ns::Value&)> fn) {
  return [fn = std::move(fn)](int64_t n, const ns::Value& w, const ns::Value& l) {
    fn(n, w, l);
    return true;
  };
}

kvxRouteNumbers kvxRouteNumbersWhere(int64_t first, int64_t last, const std::function<bool(int64_t)>& holds) {
  kvxRouteNumbers out;
  for (int64_t n = first; n <= last; ++n) {
    if (!holds(n)) continue;
    if (!out.empty() && out.back().last == n - 1) out.back().last = n;
    else out.emplace_back(n, n);
  }
  return out;
}

// The path from its first top folder on.
std::string kvxRouteSourceFile(std::string_view path) {
  for (const char* top : {"/class/", "/app/", "/frameworks/", "/kvxbase/", "/platform/"})
    if (size_t at = path.rfind(top); at != std::string_view::npos) return std::string(path.substr(at + 1));
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}
