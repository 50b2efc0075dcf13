#pragma once
// Helpers shared by the account tests.
#include <memory>

#include "foundation/Text.h"
#include "foundation/Value.h"
#include "kvxNewMSParse.h"

namespace kvxtest {

// A parsed answer with these fields; the parser keeps field names upper-cased.
inline std::shared_ptr<kvxNewMSParse> answer(const ns::Dictionary& fields) {
  ns::Dictionary upper;
  for (auto& [k, v] : fields) upper.set(ns::uppercaseString(k), v);
  auto a = std::make_shared<kvxNewMSParse>();
  a->setDictvalue(std::move(upper));
  return a;
}

}  // namespace kvxtest
