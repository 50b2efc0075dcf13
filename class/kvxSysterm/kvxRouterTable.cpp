/*
 * Keeps two tables of rows, one walked for messages and one for start numbers, and runs the
 * handlers found there. Registration cuts each range by account kind, appends the rows and sorts
 * both tables again; lookups then scan in sorted order, so that order decides which gate or
 * handler is asked first. Lookups hand out pointers into the tables, which the next registration
 * can invalidate, so the code that runs handlers copies what it needs beforehand.
 */
#include "kvxRouterTable.h"

#include <algorithm>

#include "KVXUIBaseVCMsg.h"
#include "kvxRouterParts.h"
#include "kvxUIBaseVCOtherMsg.h"

namespace {

std::vector<kvxRoute>& routeTable() {
  static std::vector<kvxRoute> routes;
  return routes;
}
std::vector<kvxRoute>& startTable() {
  static std::vector<kvxRoute> routes;
  return routes;
}

// Shared by both tables and only ever counted up, so a later registration sorts behind earlier
// rows of the same order.
size_t g_routeSeq = 0;
bool g_routeBuiltins = false;

// The router's own parts, once, before anything looks a number up.
void routeEnsureBuiltins() {
  if (g_routeBuiltins) return;
  // Set before the call, because the parts register through kvxRegisterRoutes, which comes back
  // here; setting it afterwards would recurse without end.
  g_routeBuiltins = true;
  kvxRegisterRouterParts();
}

// YES when the login took the message (a login page is open instead).
bool routeLoginTook(kvxRouteLogin login, int64_t n, const ns::Value& w, const ns::Value& l) {
  // The checks answer in opposite senses: SystermLogin returns true when it took the message, the
  // others return true when the walk may go on, hence the negations. Own asks nothing here and
  // leaves the login to the handler.
  switch (login) {
    case kvxRouteLogin::None:
    case kvxRouteLogin::Own: return false;
    case kvxRouteLogin::Mobile: return KVXUIBaseVCMsg::SystermLogin(n, w, l);
    case kvxRouteLogin::Both: return !kvxUIBaseVCOtherMsg::CheckSysAndTradeLogin(n, w, l);
    case kvxRouteLogin::Trade: return !KVXUIBaseVCMsg::kvxTradeLogin(n, w, l, 0);
    case kvxRouteLogin::Margin: return !KVXUIBaseVCMsg::kvxTradeLogin(n, w, l, 1);
    case kvxRouteLogin::Option: return !KVXUIBaseVCMsg::kvxTradeLogin(n, w, l, 8);
  }
  return false;
}

bool routeWalk(const std::vector<const kvxRoute*>& found, int64_t n, const ns::Value& w, const ns::Value& l) {
  // Copied first: a handler may register further entries, which moves the table.
  std::vector<std::pair<kvxRouteLogin, kvxRouteHandler>> steps;
  steps.reserve(found.size());
  for (const kvxRoute* r : found) steps.emplace_back(r->login, r->run);
  for (const auto& [login, run] : steps) {
    // Each row's login is asked just before its own handler, so a gate row with no handler still
    // stops the rows behind it.
    if (routeLoginTook(login, n, w, l)) return true;
    if (run && run(n, w, l)) return true;
  }
  return false;
}

}  // namespace

kvxRouteNumbers kvxRouteNumbersOfKind(kvxAccountKind kind, const std::function<bool(int64_t)>& holds) {
  kvxRouteNumbers out;
  for (const kvxAccountKindRange& r : kvxAccountKindRanges()) {
    if (r.kind != kind) continue;
    for (const kvxRouteRange& part :
         kvxRouteNumbersWhere(r.first, r.last, [&](int64_t n) { return !holds || holds(n); }))
      out.push_back(part);
  }
  return out;
}

void kvxRegisterRoutes(std::vector<kvxRouteEntry> entries, std::source_location at) {
  // The router's own rows come first in every part, so that a screen folder's rows follow the
  // gates of their numbers.
  routeEnsureBuiltins();
  // The default argument is evaluated at the call, so this names the registering file unless an
  // entry brings its own where.
  const std::string called = kvxRouteSourceFile(at.file_name());
  auto add = [&](const kvxRouteEntry& entry, int64_t first, int64_t last, kvxAccountKind kind) {
    auto& routes = entry.order == kvxRouteOrder::Start ? startTable() : routeTable();
    routes.push_back(kvxRoute{first, last, kind, entry.order, entry.login, entry.part, entry.handler, entry.run,
                              g_routeSeq++, entry.opens, entry.settings, entry.where.empty() ? called : entry.where,
                              entry.outside});
  };
  for (auto& entry : entries)
    for (const kvxRouteRange& range : entry.numbers) {
      // Cut at the edges of the kinds' ranges, so that a row is of one kind.
      int64_t from = range.first;
      // Example: registering 100-500 with a kind at 200-300 adds 100-199 as ordinary, 200-300 as
      // that kind, and 301-500 as ordinary after the loop. from is the first number not yet
      // covered, so the kinds' ranges have to be ascending and must not overlap.
      for (const kvxAccountKindRange& k : kvxAccountKindRanges()) {
        if (k.last < from || k.first > range.last) continue;
        if (k.first > from) add(entry, from, k.first - 1, kvxAccountKind::Ordinary);
        const int64_t to = std::min(k.last, range.last);
        add(entry, std::max(from, k.first), to, k.kind);
        from = to + 1;
        if (from > range.last) break;
      }
      if (from <= range.last) add(entry, from, range.last, kvxAccountKind::Ordinary);
    }
  // Runs on every registration, so a gate registered late still lands ahead of rows with a higher
  // order.
  std::stable_sort(routeTable().begin(), routeTable().end(), [](const kvxRoute& a, const kvxRoute& b) {
    return a.order != b.order ? a.order < b.order : a.seq < b.seq;
  });
  // Rows with the same first number keep their registration order, and kvxStartRouteFor returns
  // the earlier one.
  std::stable_sort(startTable().begin(), startTable().end(),
                   [](const kvxRoute& a, const kvxRoute& b) { return a.first < b.first; });
}

const std::vector<kvxRoute>& kvxRegisteredRoutes() {
  routeEnsureBuiltins();
  return routeTable();
}

std::vector<const kvxRoute*> kvxRoutesFor(int64_t n) {
  routeEnsureBuiltins();
  std::vector<const kvxRoute*> out;
  for (const kvxRoute& r : routeTable())
    if (n >= r.first && n <= r.last) out.push_back(&r);
  return out;
}

bool kvxRouteKnows(int64_t n) {
  // A pure login gate that says nothing for outside callers does not make a number known.
  for (const kvxRoute* r : kvxRoutesFor(n))
    if ((r->run || r->outside != kvxOutsideAccess::Dropped) && r->part != "app") return true;
  return false;
}

const kvxRoute* kvxRouteOfPart(const std::string& part, int64_t n) {
  for (const kvxRoute* r : kvxRoutesFor(n))
    if (r->part == part) return r;
  return nullptr;
}

const std::vector<kvxRoute>& kvxRegisteredStartRoutes() {
  routeEnsureBuiltins();
  return startTable();
}

const kvxRoute* kvxStartRouteFor(int64_t start) {
  for (const kvxRoute& r : kvxRegisteredStartRoutes())
    if (start >= r.first && start <= r.last) return &r;
  return nullptr;
}

bool kvxRouteRunStart(int64_t start, const ns::Value& app) {
  const kvxRoute* r = kvxStartRouteFor(start);
  if (!r) return false;
  // Copied: the handler may register further rows.
  const kvxRouteHandler run = r->run;
  // A row without a handler still counts as found, so the result is true although nothing ran.
  if (run) run(start, ns::Value(), app);
  return true;
}

bool kvxRouteRunPart(const std::string& part, int64_t n, const ns::Value& w, const ns::Value& l) {
  std::vector<const kvxRoute*> routes = kvxRoutesFor(n);
  // Filtering keeps the table's order, so the part's gates still come before its handlers; with no
  // rows left the walk returns false.
  std::erase_if(routes, [&](const kvxRoute* r) { return r->part != part; });
  return routeWalk(routes, n, w, l);
}

bool kvxRouteRun(int64_t n, const ns::Value& w, const ns::Value& l) {
  std::vector<const kvxRoute*> routes = kvxRoutesFor(n);
  // The hook's own entries are reached through the hook, which is asked by name.
  std::erase_if(routes, [](const kvxRoute* r) { return r->part == kvxRouteHookPart; });
  return routeWalk(routes, n, w, l);
}
