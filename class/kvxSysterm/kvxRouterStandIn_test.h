#pragma once
// Test support: the router's rows of the screen folders above it, stood in.
#include "kvxRouterTable.h"

namespace systest {

// What the screen folders above the router say of their numbers for outside callers (the
// quote, trade, settings, page and messaging screens), stood in for tests that cannot register
// those folders' rows: rows without a handler or login, after every other part, so that a
// number's walk and a real row's word are the program's own. Once per program. The whole
// table's test (app/kvxMobileApp/kvxScreenRoutes_test.cpp) checks the real rows.
inline void registerScreenFoldersOutsideStandIn() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  using A = kvxOutsideAccess;
  auto row = [](kvxRouteNumbers numbers, A access) {
    return kvxRouteOpenTo({std::move(numbers), kvxRouteOrder::Added, kvxRouteLogin::None, "stand-in",
                           "a screen folder's row, stood in for outside callers", nullptr},
                          access);
  };
  kvxRegisterRoutes({
      // The quote and trade screens.
      row({{3200, 3600}, {12000, 12200}, {3800, 4800}, {12250, 20099}, 10075, 10100, 10110, 10111, 10112,  10113,
           10114,        10115,          10120,        10319,          10414, 10415, 10416, 10601, 100001, 1193046},
          A::Screen),
      row({10063, 10103, 10104, 10105}, A::PageFunction),
      // The settings screens.
      row({5802, 5803, 5807, 5810, 5812, 5815, 5818, 10311, 10312, 10313, 10413}, A::Screen),
      // The page screens and the messaging root.
      row({3701, 3702, 5805, 5806, 5813, 8805, 10048, 10060, 10061, 10315, 10317, 10322, 10419}, A::Screen),
      row({8809, 10062, 10081}, A::PageFunction),
  });
}

}  // namespace systest
