/*
 * Checks both account masks against tables of input and expected text, with the star count of the
 * first one coming from a settings plist written for each case.
 */
#include "NSString_kvxExtern.h"

#include <gtest/gtest.h>

#include "KVXCSystermConfig.h"
#include "kvxControlsTestSupport.h"

TEST(kvxSecuretext, BySecLength) {
  struct Case {
    int secLength;
    std::optional<std::string> text;
    std::string masked;
  } cases[] = {
      {4, std::nullopt, ""},
      {4, "12345", "12345"},
      {4, "1234567890", "123****890"},
      {4, "12345678901", "123****901"},  // odd remainder: one character shorter
      {1, "1234567", "123*567"},
      {0, "1234567890", "1234567**0"},
      {9, "1234567890", "1234567**0"},  // length not above n + 1
  };
  for (const auto& c : cases) {
    // The shared configuration outlives a loop pass, so it is dropped before the next SecLength is
    // loaded.
    KVXCSystermConfig::resetForTests();
    kvxtest::Bundle bundle;
    bundle.plist("kvxSystermSetting", ns::Dictionary{{"SecLength", c.secLength}});
    KVXCSystermConfig::initShareClass();
    EXPECT_EQ(kvxSecuretext(c.text), c.masked) << c.secLength << " " << c.text.value_or("nil");
  }
}

TEST(kvxSecuretext, WithoutSettings) {
  EXPECT_EQ(kvxSecuretext(std::string("1234567890")), "1234567**0");
}

TEST(kvxSecuretextEx, FixedPattern) {
  struct Case {
    std::optional<std::string> text;
    std::string masked;
  } cases[] = {{std::nullopt, ""},
               {"", ""},
               {"1234", "1234"},
               {"12345", "12*45"},
               {"880001", "88**01"},
               {"1234567", "123*567"},
               {"12345678", "123**678"},
               {"123456789012345678", "123**678"},
               {"账户号码一二三四", "账户号**二三四"},
               {"账户号码一二", "账户**一二"}};
  for (const auto& c : cases) EXPECT_EQ(kvxSecuretextEx(c.text), c.masked);
}
