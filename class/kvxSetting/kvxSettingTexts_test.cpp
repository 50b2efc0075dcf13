// The settings views' readings of outside text: the server's push times, the typed and
// listed phone numbers.
#include <gtest/gtest.h>

#include "kvxSendToFriendView.h"
#include "kvxTZKDSettingView.h"

namespace {

// "930" reads as 930, so 930 / 100 gives 9 and 930 % 100 gives 30, shown as "09:30". "-5" is below
// zero and shows midnight.
TEST(PushTimeTexts, ServerTimesAndSavedTimes) {
  struct Shown {
    const char* server;
    const char* shown;
  } shown[] = {{"930", "09:30"}, {"0800", "08:00"}, {"2100", "21:00"}, {"abc", "00:00"}, {"", "00:00"}, {"-5", "00:00"}};
  for (const auto& c : shown) EXPECT_EQ(kvxPushTimeShown(c.server), c.shown) << c.server;
  // The fallback is reached in different ways: "9:30" is too short, "09300" has no colon, and
  // "25:00" has the right shape but no such hour. "0930:" gets as far as the range check, where
  // its hour reads as 930.
  struct Wire {
    const char* shown;
    const char* fallback;
    const char* wire;
  } wire[] = {{"09:30", "08:00", "0930"}, {"21:00", "20:00", "2100"}, {"9:30", "08:00", "0800"},
              {"", "20:00", "2000"},      {"09300", "08:00", "0800"}, {"0930:", "08:00", "0800"},
              {"25:00", "20:00", "2000"}};
  for (const auto& c : wire) EXPECT_EQ(kvxPushTimeWire(c.shown, c.fallback), c.wire) << c.shown;
}

// Brackets, blanks and hyphens go, but a leading plus stays.
TEST(RecommendNumbers, BareNumbersAndMobileNumbers) {
  EXPECT_EQ(kvxBarePhoneNumber("(010) 6123-4567"), "01061234567");
  EXPECT_EQ(kvxBarePhoneNumber("+86 138-0013-8000"), "+8613800138000");
  struct Case {
    const char* text;
    bool mobile;
  } cases[] = {{"13800138000", true}, {"23800138000", false}, {"1380013800", false},
               {"138001380001", false}, {"1380013800a", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(kvxIsMobileNumber(c.text), c.mobile) << c.text;
}

}  // namespace
