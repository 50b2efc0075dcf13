#pragma once
// The news module's host protocol: the module never opens the app's quote screens itself,
// it asks the screen that hosts it. Type 1 opens a stock's quote page, with one stock
// {"Code" (without its exchange suffix), "Name", "StockType" (the two-letter suffix)} or a
// list {"stockData": [stocks], "index": position as text}; the answer is ignored. Type 2
// tells of a topic or news detail {"ID", "name", "type"}; an answer whose "pushType" is "1"
// makes the module open its detail screen itself. Main thread.
//
//   struct Host : ZRLDelegate {
//     ns::Dictionary ZRLDelegate_OperateType(int32_t type, const ns::Dictionary& info) override {
//       if (type == 2) return ns::Dictionary{{"pushType", "1"}};
//       if (type == 1) openQuote(info);
//       return {};
//     }
//   };
#include <cstdint>

#include "foundation/Value.h"

class ZRLDelegate {
 public:
  virtual ~ZRLDelegate() = default;
  virtual ns::Dictionary ZRLDelegate_OperateType(int32_t type, const ns::Dictionary& info) = 0;
};
