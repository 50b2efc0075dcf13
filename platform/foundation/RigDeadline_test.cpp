#include "foundation/RigDeadline.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

constexpr const char* kVar = "KVX_TEST_RIG_DEADLINE";

struct Reading {
  const char* value;  // nullptr: unset
  double seconds;
  bool told;  // a line on stderr names the variable and its value
};

TEST(RigDeadline, TheVariableGivesSecondsOnlyWhenItIsANumberOfThemAndSaysWhenItIsNot) {
  const Reading cases[] = {
      {nullptr, 0, false}, {"", 0, false},   {"4", 4, false},   {"0.5", 0.5, false}, {"3599", 3599, false},
      {"0", 0, true},      {"-2", 0, true},  {"3600", 0, true}, {"4s", 0, true},     {"four", 0, true},
      {"nan", 0, true},    {"inf", 0, true}, {"4 ", 0, true},
  };
  for (const Reading& c : cases) {
    SCOPED_TRACE(c.value ? std::string("\"") + c.value + "\"" : std::string("unset"));
    c.value ? ::setenv(kVar, c.value, 1) : ::unsetenv(kVar);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ns::rigSeconds(kVar), c.seconds);
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::string told = c.told ? std::string("kvxapp: ") + kVar + "=" + c.value +
                                          " is not a number of seconds; the deadline is the app's own\n"
                                    : "";
    EXPECT_EQ(said, told);
  }
  ::unsetenv(kVar);
}

TEST(RigDeadline, ARigOnlyShortensADeadlineTheAppHas) {
  struct Case {
    double rig, own, kept;
  };
  const Case cases[] = {
      {0, 10, 10},   // no rig
      {3, 10, 3},    // shorter
      {10, 10, 10},  // the same
      {30, 10, 10},  // longer: the app's own
      {3, 0, 0},     // the app has no deadline: none
      {3, -1, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ns::rigDeadline(c.rig, c.own), c.kept) << c.rig << " over " << c.own;
}

}  // namespace
