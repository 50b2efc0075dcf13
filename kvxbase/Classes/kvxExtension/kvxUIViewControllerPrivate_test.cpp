/*
 * Checks the marks, the matching and the bottom-bar switch on controllers made afresh inside each
 * test. Marks are written through the setters and read back through the getters, and one test also
 * queries the associated store directly to see that nothing outlives its controller.
 */
#include "kvxUIViewControllerPrivate.h"

#include <gtest/gtest.h>

#include "kvxAssociated.h"

namespace {

using ui::ViewController;

TEST(kvxUIViewControllerPrivate, MarksReadBackAndDefault) {
  auto vc = ViewController::make();
  EXPECT_EQ(getVcShowKind(*vc), 0);
  EXPECT_EQ(getKvxTradeLoginSign(*vc), 0);
  EXPECT_FALSE(getVcShowType(*vc));
  EXPECT_FALSE(getKvxVcTraceName(*vc));
  setVcShowKind(*vc, 65538);
  setKvxTradeLoginSign(*vc, 2);
  setVcShowType(*vc, ns::Value(12));
  setKvxVcTraceName(*vc, "hq_main");
  EXPECT_EQ(getVcShowKind(*vc), 65538);
  EXPECT_EQ(getKvxTradeLoginSign(*vc), 2);
  EXPECT_EQ(getVcShowType(*vc), "12");
  EXPECT_EQ(getKvxVcTraceName(*vc), "hq_main");
  // Marks belong to one controller.
  auto other = ViewController::make();
  EXPECT_EQ(getVcShowKind(*other), 0);
  setVcShowType(*vc, ns::Value());
  EXPECT_FALSE(getVcShowType(*vc));
}

TEST(kvxUIViewControllerPrivate, MarksDieWithTheirController) {
  // Kept for comparison and lookup and not dereferenced here, since the controller is gone after
  // the inner block.
  const ns::Object* address = nullptr;
  {
    auto vc = ViewController::make();
    setVcShowKind(*vc, 7);
    address = vc.get();
  }
  // A new controller at the same address (or any other) starts without marks.
  for (int i = 0; i < 4; ++i) {
    auto vc = ViewController::make();
    // Reuse of the address is up to the allocator, so the check runs only when it happens.
    if (vc.get() == address) {
      EXPECT_EQ(getVcShowKind(*vc), 0);
    }
  }
  // Asks the store itself about the old address, which covers runs where no new controller landed
  // there. The key repeats the one in the implementation and must change with it, or this check
  // would pass without testing anything.
  EXPECT_FALSE(kvxGetAssociated(address, "kvx.vc.showKind"));
}

TEST(kvxUIViewControllerPrivate, MatchingByKindAndType) {
  struct Case {
    int32_t kind;
    const char* shown;  // nullptr: no show type
    int32_t askedKind;
    const char* asked;
    bool match;
  };
  const Case cases[] = {
      {65538, nullptr, 65538, "5", true},     // no show type reads as 0
      {65538, nullptr, 65538, "-1", false},
      {65538, nullptr, 65542, "5", false},    // another kind
      {65538, "-1", 65538, "0", false},       // -1 wins over the wildcards
      {65538, "-1", 65538, "-2", false},
      {65538, "ABC", 65538, "abc", true},     // both 0
      {65538, "12X", 65538, "12x", true},     // equal ignoring case
      {65538, "05", 65538, "5", false},
      {65538, "-2", 65538, "7", true},
      {65538, "7", 65538, "-2", true},
      {65538, "7", 65538, "8", false},
      {65538, "7", 65538, "7", true},
  };
  for (const auto& c : cases) {
    // A fresh controller for each row, so no type left by an earlier row can reach a row that sets
    // none.
    auto vc = ViewController::make();
    setVcShowKind(*vc, c.kind);
    if (c.shown) setVcShowType(*vc, ns::Value(c.shown));
    EXPECT_EQ(isKindofVcKind(*vc, c.askedKind, c.asked), c.match)
        << (c.shown ? c.shown : "nil") << " asked " << c.asked;
  }
}

TEST(kvxUIViewControllerPrivate, BottomBarSwitchSetsOnlyThePlatformFlag) {
  auto vc = ViewController::make();
  SetHidesBottomBarWhenPushed(*vc, true);
  EXPECT_TRUE(vc->hidesBottomBarWhenPushed);
  SetHidesBottomBarWhenPushed(*vc, false);
  EXPECT_FALSE(vc->hidesBottomBarWhenPushed);
}

}  // namespace
