// The market menu strips: buttons from a menu level, their layout, the marked entry and its
// scrolling, the owner's selection; pictures of both strips over the demo menu.
#include "kvxUIMarketView.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "KVXInitReportMarketMenu.h"
#include "SimMarketMenu.h"
#include "foundation/Text.h"
#include "kvxUISwitch.h"
#include "ui/TestSupport_test.h"
#include "kvx_test_png.h"

namespace {

// A menu entry's description string of 14 fields.
ns::Value marketEntry(const std::string& id, const std::string& title, const std::string& param,
                      const std::string& flag = "T") {
  // Position 9 is "26,26,26" and the flag is position 13, so the entry passes the more-than-nine
  // test and the flag alone decides whether it is hidden.
  return ns::Value(ns::Dictionary{
      {"MenuData", ns::Value(id + "|" + title + "|3201|" + param + "|1|||||26,26,26||||" + flag)}});
}

ns::Dictionary marketLevel(std::vector<ns::Value> entries) {
  return ns::Dictionary{{"tradelist", ns::Value(ns::Array(entries.begin(), entries.end()))}};
}

// The demo menu the simulator serves, built as the start-up builds it.
ns::Dictionary demoMarketMenu(const std::string& id) {
  KVXInitReportMarketMenu m;
  m.nParentIDIndex = 1, m.nMenuNameIndex = 2, m.nMenuType = 3, m.nMarketIndex = 4, m.nMenuPaixu = 5, m.nShowFlag = 8;
  std::vector<std::vector<std::string>> rows;
  for (const auto& r : kvxsim::marketMenuRows()) rows.push_back(ns::componentsSeparatedByString(r, "|"));
  ns::Dictionary menu = m.BuildMenu(rows, "", "", false);
  if (id.empty()) return menu;
  // An id the menu does not have gives an empty dictionary, and so a strip without buttons.
  return m.GetSubMenuById(menu, id).value_or(ns::Dictionary());
}

// Implements both interfaces because the strip takes its delegate as one of them and casts it to
// kvxUIMarketDelegate for the report.
struct StripOwner : KVXUIBaseViewDelegate, kvxUIMarketDelegate {
  std::vector<ns::Dictionary> chosen;
  std::optional<bool> kvxUIMarket_DidSelectMarket(kvxUIMarketView&, const ns::Dictionary& selection,
                                                  const ns::Dictionary&) override {
    chosen.push_back(selection);
    return true;
  }
};

struct StripTest : ::testing::Test {
  uitest::Screen screen;
  // Brings up a strip of either type in the order it needs: made and put in the window, filled,
  // then framed again so that the buttons are laid out.
  template <class T>
  std::shared_ptr<T> strip(const ns::Dictionary& menu, cg::Rect frame) {
    auto s = ui::View::make<T>(frame);
    screen.window->addSubview(s);
    s->SetMarketData(menu);
    s->setFrame(frame);
    screen.driver.settle();
    return s;
  }
  static std::vector<double> xs(const kvxUIMarketView& s) {
    std::vector<double> out;
    for (const auto& b : s.buttons()) out.push_back(b->frame().origin.x);
    return out;
  }
  void png(const std::string& name) {
    if (auto pngFile = kvx::testing::pngPath(name)) screen.driver.writeScreenPNG(*pngFile);
  }
};

// 3 * 90 = 270 is less than 320, so the step is 320 / 3 = 106 and each button is 2 narrower. The
// content, 3 * 106 + 4 = 322, ends up just wider than the strip.
TEST_F(StripTest, ThreeEntriesShareTheWidth) {
  auto s = strip<kvxUIMarketView>(marketLevel({marketEntry("a", "沪A", "1"), marketEntry("b", "深A", "2"),
                                                marketEntry("c", "创业", "3")}),
                                   cg::Rect(0, 100, 320, 40));
  EXPECT_EQ(s->stepWidth(), 106);
  EXPECT_EQ(xs(*s), (std::vector<double>{4, 110, 216}));
  EXPECT_EQ(s->buttons()[0]->frame().size.width, 104);
  EXPECT_EQ(s->buttons()[0]->frame().origin.y, 5);  // centred, 30 high
  EXPECT_EQ(s->pSrcollView()->contentSize().width, 322);
  EXPECT_FALSE(s->pSrcollView()->showsVerticalScrollIndicator);
}

TEST_F(StripTest, AWideTitleWidensItsButtonAndTheOnesAfterIt) {
  auto s = strip<kvxUIMarketView>(
      marketLevel({marketEntry("a", "A", "1"), marketEntry("b", "A very long market title indeed", "2"),
                   marketEntry("c", "C", "3")}),
      cg::Rect(0, 100, 320, 40));
  double wide = kvxUIMarketView::sizeToContent("A very long market title indeed").width;
  // The plain button is 104 wide; a title no wider than that would leave the widening untested.
  ASSERT_GT(wide, 104);
  EXPECT_EQ(s->buttons()[1]->frame().size.width, wide);
  // The step is cut to whole points, so the third button loses the fraction the second keeps.
  EXPECT_EQ(s->buttons()[2]->frame().size.width, double(int64_t(wide)));  // the widened step
  EXPECT_GT(s->buttons()[2]->frame().origin.x, 110 + 104);
}

// Of five entries, "b" is hidden by its lower-case flag and "short|x|y" by having three fields, so
// C moves up to tag 1026.
TEST_F(StripTest, HiddenEntriesLeaveNoGapInTheTags) {
  auto s = strip<kvxUIMarketView>(
      marketLevel({marketEntry("a", "A", "1"), marketEntry("b", "B", "2", "f"), marketEntry("c", "C", "3"),
                   ns::Value(ns::Dictionary{{"MenuData", ns::Value("short|x|y")}}), marketEntry("d", "D", "4")}),
      cg::Rect(0, 100, 320, 40));
  ASSERT_EQ(s->buttons().size(), 3u);
  std::vector<int64_t> tags;
  for (const auto& b : s->buttons()) tags.push_back(b->tag());
  EXPECT_EQ(tags, (std::vector<int64_t>{1025, 1026, 1027}));
  EXPECT_EQ(s->buttons()[1]->currentTitle(), "C");
  // The demo menu: "中小板" carries the hiding flag.
  auto demo = strip<kvxUIMarketView>(demoMarketMenu("16"), cg::Rect(0, 150, 320, 40));
  EXPECT_EQ(demo->buttons().size(), 4u);
}

// Six steps of 90 exceed 320, so the step stays 90. The entry at index 4 starts at 360, past the
// width, and scrolls to 360 - 160 = 200; the one at index 2 starts at 180 and scrolls to 0.
TEST_F(StripTest, MarkingScrollsToTheEntry) {
  std::vector<ns::Value> six;
  for (int i = 1; i <= 6; ++i) six.push_back(marketEntry("m" + std::to_string(i), "市" + std::to_string(i), std::to_string(i)));
  auto s = strip<kvxUIMarketView>(marketLevel(six), cg::Rect(0, 100, 320, 40));
  EXPECT_EQ(s->stepWidth(), 90);
  EXPECT_EQ(s->setSelBtIndex("5#m5"), 4);
  // The offset changes with an animation, so time has to pass before it is read.
  screen.driver.advance(1);
  EXPECT_EQ(s->pSrcollView()->contentOffset(), cg::Point(200, 0));
  EXPECT_TRUE(s->buttons()[4]->checked);
  EXPECT_EQ(s->selectedTag(), 1029);
  EXPECT_EQ(s->setSelBtIndex("3#m3"), 2);
  screen.driver.advance(1);
  EXPECT_EQ(s->pSrcollView()->contentOffset(), cg::Point(0, 0));
  EXPECT_TRUE(s->buttons()[2]->checked);
  EXPECT_FALSE(s->buttons()[4]->checked);
  EXPECT_EQ(s->currentSelection(), "3#m3");
  // Matching nothing: -1 and back to the start; an empty key: 0, the last key kept.
  s->setSelBtIndex("5#m5");
  // The strip now stands at 200, so the return to 0 after the miss is a real move.
  screen.driver.advance(1);
  EXPECT_EQ(s->setSelBtIndex("9#none"), -1);
  screen.driver.advance(1);
  EXPECT_EQ(s->pSrcollView()->contentOffset(), cg::Point(0, 0));
  EXPECT_EQ(s->setSelBtIndex(""), 0);
  EXPECT_EQ(s->currentSelection(), "9#none");
}

TEST_F(StripTest, ATapTellsTheOwner) {
  auto owner = std::make_shared<StripOwner>();
  auto s = strip<kvxUIMarketView>(demoMarketMenu("16"), cg::Rect(0, 100, 320, 40));
  s->setPDelegate(owner);
  // The tap goes through the button's own handler, OnButton and OnDefaultMenu, and the delegate is
  // looked up at that moment, so setting it after the layout is soon enough.
  screen.driver.tap(s->buttons()[1].get());
  ASSERT_EQ(owner->chosen.size(), 1u);
  const auto& sel = owner->chosen[0];
  EXPECT_EQ(sel.get("kvxTitle"), ns::Value("上证A股"));
  EXPECT_EQ(sel.get("kvxMsgType"), ns::Value("3201"));
  // The parameter holds a "#" of its own, so a key for this entry has three parts.
  EXPECT_EQ(sel.get("kvxParam"), ns::Value("4352#4353"));
  EXPECT_EQ(ns::componentsSeparatedByString(sel.get("kvxMenuData").stringValue(), "|").size(), 14u);
  EXPECT_TRUE(s->buttons()[1]->checked);  // a tap turns it on; the owner marks it
  // The four entries have indexes 0 to 3, so 17 fails the range test before any entry is read.
  s->OnDefaultMenu(17);                    // no such entry: nothing
  EXPECT_EQ(owner->chosen.size(), 1u);
}

// At 83 wide the buttons start 88 apart, and 32 - 30 puts them 2 from the top. Ten entries at 80
// need 800 of 320, so there the step stays at 80 and the content is 854 wide.
TEST_F(StripTest, NewStyleStrip) {
  auto s = strip<kvxUINewMarketView>(demoMarketMenu("16"), cg::Rect(0, 100, 360, 32));
  // Four buttons fit: (360 - 25) / 4 = 83.
  EXPECT_EQ(s->stepWidth(), 83);
  EXPECT_EQ(xs(*s), (std::vector<double>{4, 92, 180, 268}));
  EXPECT_EQ(s->buttons()[0]->frame().origin.y, 2);
  EXPECT_EQ(s->buttons()[0]->frame().size.width, 83);
  auto tall = strip<kvxUINewMarketView>(demoMarketMenu(""), cg::Rect(0, 200, 320, 44));
  EXPECT_EQ(tall->stepWidth(), 80);  // ten entries do not fit: the fixed step
  EXPECT_EQ(tall->buttons()[0]->frame().origin.y, 14);
  EXPECT_EQ(tall->pSrcollView()->contentSize().width, 85 * 10 + 4);
}

TEST_F(StripTest, PicturesOfBothStrips) {
  auto base = strip<kvxUIMarketView>(demoMarketMenu("16"), cg::Rect(0, 80, 320, 40));
  base->setSelBtIndex("4352#4353#12");
  auto restyled = strip<kvxUINewMarketView>(demoMarketMenu(""), cg::Rect(0, 140, 320, 40));
  restyled->clBackColor = cg::Color(0.1, 0.2, 0.35);
  // The colour is applied in layoutButtons, so the frame is set again for it to show. Marking
  // comes after, because that layout scrolls the strip to the start; the entry at index 4 starts
  // at 4 * 80 = 320, which reaches the width, and scrolls to 160.
  restyled->setFrame(restyled->frame());
  restyled->setSelBtIndex("18016#20196#3");
  screen.driver.settle();
  EXPECT_TRUE(base->buttons()[1]->checked);
  EXPECT_TRUE(restyled->buttons()[4]->checked);
  png("market_strips");
}

}  // namespace
