#pragma once
// The process-wide level-2 rights switch that decides whether quotes are requested with
// level-2 data. The stock detail screen's rights manager drives it (requests, the rights
// file, single-login kick-out); this holds only the value and its change notice.
// Main thread only.
//
//   kvxLevel2RightObj::kvxChangeLevel2Rights("1");  // posts "kvxLevel2RightsChanged" with "1"
//   if (kvxLevel2RightObj::kvxLevel2HaveRights()) ...  // ask for level-2 fields
#include <cstdint>
#include <string_view>

#include "foundation/Value.h"

inline constexpr const char* kvxLevel2RightsChanged = "kvxLevel2RightsChanged";

class kvxLevel2RightObj : public ns::Object {
 public:
  std::string className() const override { return "kvxLevel2RightObj"; }

  // The rights value; 0 without rights (also at start-up and after logging out of level 2).
  static int32_t kvxIsLevel2Right();
  static bool kvxLevel2HaveRights() { return kvxIsLevel2Right() != 0; }
  // Sets the value from the decimal text (lenient integer reading) and posts
  // "kvxLevel2RightsChanged" with the text as its object.
  static void kvxChangeLevel2Rights(std::string_view text);
  // Sets the value without a notice (the rights manager: a cleared or re-read right).
  static void setLevel2RightValue(int32_t value);
  // Back to 0 without a notice (tests).
  static void resetForTests();
};
