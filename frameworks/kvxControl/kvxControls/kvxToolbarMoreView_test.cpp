/*
 * Checks the layout, the choice of an entry and the closing of the more panel in its grid and list
 * forms. The fixture puts a panel of 375 by 600 into a test window, lets the opening run out and
 * then taps through the screen driver. Results are read from two places: the choices that the
 * owner collects as delegate, and a counter raised by the hide notification.
 */
#include "kvxToolbarMoreView.h"

#include <gtest/gtest.h>

#include "KVXUIToolBarView.h"
#include "kvxControlsTestSupport.h"

namespace {

// Records each reported choice. gridGiven tells the two forms apart, since a tap in the grid
// passes the grid view and a tap in the list passes null.
struct ToolbarMoreViewOwner : KVXUIBaseViewDelegate, kvxNineGridViewDelegate {
  std::vector<kvxNineCellDataPtr> chosen;
  bool gridGiven = false;
  void kvxNineGridView_clickCellData(kvxUINineGridView* grid, const kvxNineCellDataPtr& d) override {
    gridGiven = grid != nullptr;
    chosen.push_back(d);
  }
};

struct MoreTest : ::testing::Test {
  uitest::Screen screen;
  std::shared_ptr<ToolbarMoreViewOwner> owner = std::make_shared<ToolbarMoreViewOwner>();
  std::shared_ptr<kvxToolbarMoreView> panel;
  int hidden = 0;
  MoreTest() {
    ns::NotificationCenter::defaultCenter().addObserver(this, [this](const ns::Notification&) { ++hidden; },
                                                        KVXNotifi_HiddenMoreView);
  }
  // The observer block captures this, so it has to be taken off before the fixture is gone.
  ~MoreTest() override { ns::NotificationCenter::defaultCenter().removeObserver(this); }
  // set runs after the entries are given but before the panel joins the window, so sizes and
  // positions are in place for the first layout. The half second at the end lets timed work finish
  // before frames are read.
  void make(int64_t type, std::vector<std::string> toolbarMoreViewEntries, const std::function<void(kvxToolbarMoreView&)>& set = nullptr) {
    panel = std::make_shared<kvxToolbarMoreView>(cg::Rect(0, 0, 375, 600), type);
    panel->setPDelegate(std::static_pointer_cast<KVXUIBaseViewDelegate>(owner));
    panel->SetAyGridCell(toolbarMoreViewEntries);
    if (set) set(*panel);
    screen.window->addSubview(panel);
    screen.driver.settle();
    screen.driver.advance(0.5);
  }
  ui::View* row(int64_t r) { return panel->pTableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(r, 0)).get(); }
};

// Entry i has the text F followed by i and the command 100 + i, so F4 stands for command 104.
std::vector<std::string> toolbarMoreViewEntries(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back("i.png|F" + std::to_string(i) + "|" + std::to_string(100 + i));
  return out;
}

TEST_F(MoreTest, GridDefaultsToThreeColumnsAndTheRowsItNeeds) {
  make(kvxToolbarMoreView::kGrid, toolbarMoreViewEntries(7));
  ASSERT_TRUE(panel->pNineGridView());
  EXPECT_EQ(panel->nColCount, 3);
  EXPECT_EQ(panel->nRowCount, 3);
  // Seven entries in three columns need three rows of 64, which makes 192.
  EXPECT_EQ(panel->pNineGridView()->frame(), cg::Rect(0, 0, 375, 3 * 64));
  auto* cell = screen.driver.findByText("F4", panel.get());
  ASSERT_TRUE(cell);
  screen.driver.tap(cell);
  ASSERT_EQ(owner->chosen.size(), 1u);
  EXPECT_EQ(owner->chosen[0]->cmdid, 104);
  EXPECT_TRUE(owner->gridGiven);
  EXPECT_EQ(hidden, 1);
}

TEST_F(MoreTest, ListHeightIsCappedAtFiveRows) {
  struct Case {
    int n;
    // With rows of 30, eight entries stop at 5 * 30 = 150 and three need just 90, so the lists
    // begin at y 450 and 510.
    double height;
  } cases[] = {{8, 150}, {3, 90}};
  for (const auto& c : cases) {
    make(kvxToolbarMoreView::kList, toolbarMoreViewEntries(c.n), [](kvxToolbarMoreView& p) {
      p.fCellHeight = 30;
      p.nPosition = 1;
    });
    ASSERT_TRUE(panel->pTableView());
    // Anchored at the bottom.
    EXPECT_EQ(panel->pTableView()->frame(), cg::Rect(0, 600 - c.height, 375, c.height)) << c.n;
    panel->removeFromSuperview();
  }
}

TEST_F(MoreTest, RightAlignedBelowTheTopAndGrowingDownward) {
  panel = std::make_shared<kvxToolbarMoreView>(cg::Rect(0, 0, 375, 600), kvxToolbarMoreView::kList);
  panel->SetAyGridCell(toolbarMoreViewEntries(3));
  panel->nPosition = 10;
  panel->fMenuWidth = 120;
  panel->szOffset = cg::Size(0, 0.1);
  screen.window->addSubview(panel);
  screen.driver.settle();
  screen.driver.advance(0.5);
  cg::Rect f = panel->pTableView()->frame();
  // 375 - 120 = 255 puts the menu's right edge on the panel's.
  EXPECT_EQ(f.origin.x, 255);
  EXPECT_NEAR(f.origin.y, 0.1, 1e-9);
  EXPECT_EQ(f.size, cg::Size(120, 3 * 64));
}

TEST_F(MoreTest, TitleTakesTwentyPointsOfTheContent) {
  make(kvxToolbarMoreView::kList, toolbarMoreViewEntries(2), [](kvxToolbarMoreView& p) {
    p.nsTitle = "More";
    p.fCellHeight = 40;
  });
  ASSERT_TRUE(panel->titleLabel());
  EXPECT_EQ(panel->titleLabel()->frame(), cg::Rect(0, 0, 375, 20));
  // Two rows of 40 make 80 in all. The title comes out of that height, so the table keeps 60.
  EXPECT_EQ(panel->pTableView()->frame(), cg::Rect(0, 20, 375, 60));
}

TEST_F(MoreTest, ChoosingARowTellsTheDelegateAndCloses) {
  make(kvxToolbarMoreView::kList, {"x|Quotes|12100", "y|Short"});
  screen.driver.tap(row(0));
  ASSERT_EQ(owner->chosen.size(), 1u);
  EXPECT_EQ(owner->chosen[0]->cmdid, 12100);
  EXPECT_EQ(owner->chosen[0]->text, "Quotes");
  EXPECT_EQ(owner->chosen[0]->cmdparam, "x|Quotes|12100");
  EXPECT_FALSE(owner->gridGiven);
  EXPECT_EQ(hidden, 1);
  screen.driver.advance(0.5);
  EXPECT_FALSE(panel->superview());

  owner->chosen.clear();
  make(kvxToolbarMoreView::kList, {"x|Quotes|12100", "y|Short"});
  // The second entry has no third field and so no command: the tap still closes the panel, taking
  // hidden from 1 to 2, but reports no choice.
  screen.driver.tap(row(1));
  EXPECT_TRUE(owner->chosen.empty());
  EXPECT_EQ(hidden, 2);
  screen.driver.advance(0.5);
  EXPECT_FALSE(panel->superview());
}

TEST_F(MoreTest, OnlyTheCurrentChoiceIsChecked) {
  make(kvxToolbarMoreView::kList, {"x|A|12000", "x|B|12100", "-4660|Log out|1"}, [](kvxToolbarMoreView& p) {
    p.bHasSelected = true;
    // The current choice is matched by the command field, not by the text, so row B gets the
    // visible check mark.
    p.selectedCellText = "12100";
  });
  auto check = [&](int64_t r) { return row(r)->viewWithTag(kvxToolbarMoreView::kTagCheck); };
  ASSERT_TRUE(check(0) && check(1));
  EXPECT_TRUE(check(0)->isHidden());
  EXPECT_FALSE(check(1)->isHidden());
  auto* button = row(2)->viewWithTagAs<ui::Label>(kvxToolbarMoreView::kButtonRow);
  ASSERT_TRUE(button);
  EXPECT_EQ(button->text(), "Log out");
  EXPECT_FALSE(check(2));
}

TEST_F(MoreTest, TouchOutsideTheContentHides) {
  make(kvxToolbarMoreView::kGrid, toolbarMoreViewEntries(3));
  // Three entries fill a single grid row, from y 0 to 64, so a tap at y 400 lands outside it.
  screen.driver.tapAt(cg::Point(100, 400));
  EXPECT_EQ(hidden, 1);
  EXPECT_TRUE(owner->chosen.empty());
}

}  // namespace
