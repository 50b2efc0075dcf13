// The display-options screen on the test clock: its rows from the option object, the
// controls' places, and each change saved at once (read back with Python's plistlib).
#include "kvxFuctionViewController.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "kvxFuctionListObj.h"
#include "kvxResourcePath.h"
#include "kvxSystermTestSupport_test.h"

namespace {

using namespace systest;

// Evaluates a Python expression on the saved file, where d is the loaded dictionary, and returns
// what it prints. The expression is placed inside a double-quoted shell argument, so it must use
// single quotes for its keys. With no saved file the result is "(none)".
std::string fuctionPlistlib(const std::string& expr) {
  auto path = kvxDocumentsPlistPath("kvxShowStyleList.plist", false);
  if (!path) return "(none)";
  std::string cmd = "python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); print(" + expr +
                    ")\" '" + *path + "'";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// The option object is reset before the screen is made, because viewDidLoad reads the values into
// the rows.
struct FuctionScreenTest : RouterFixture {
  std::shared_ptr<kvxFuctionViewController> vc;
  void SetUp() override {
    RouterFixture::SetUp();
    kvxFuctionListObj::resetForTests();
    vc = std::make_shared<kvxFuctionViewController>();
    SetHidesBottomBarWhenPushed(*vc, true);
    home->pushViewController(vc, false);
    settle();
  }
  // Scrolls the row into view and lets the layout run, since the cell creates its control only
  // there. The result is null if the row has no such cell; it is not owned, so it is good only
  // while the table keeps the cell.
  kvxFuctionTableCell* cellAt(int64_t row) {
    vc->tableView()->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Middle, false);
    settle(0.2);
    auto cell = vc->tableView()->cellForRowAtIndexPath({0, row});
    return dynamic_cast<kvxFuctionTableCell*>(cell.get());
  }
};

TEST_F(FuctionScreenTest, RowsControlsAndSaving) {
  ASSERT_EQ(vc->ayData().size(), 22u);
  EXPECT_EQ(vc->nsTitle(), "功能列表");
  EXPECT_EQ(vc->ayData()[14]["kvxTitle"], ns::Value("多帐户"));
  EXPECT_EQ(vc->ayData()[14]["kvxCellTypeContent"], ns::Value("0"));
  EXPECT_EQ(vc->ayData()[0]["kvxCellTypeContent"], ns::Value("1"));
  EXPECT_EQ(vc->ayData()[3]["kvxCellTypeContent"]["index"], ns::Value("0"));
  png("display_options");
  // Nothing is saved before a control changes.
  EXPECT_FALSE(kvxDocumentsPlistPath("kvxShowStyleList.plist", false));

  auto* first = cellAt(0);
  ASSERT_TRUE(first);
  // The tag is the way to the control, which is a private member of the cell.
  auto* sw = first->viewWithTagAs<ui::Switch>(kvxFuctionSwitchTag);
  ASSERT_TRUE(sw);
  cg::Rect b = first->bounds();
  EXPECT_EQ(sw->frame(), cg::Rect(b.size.width - 65, b.origin.y + (b.size.height - 40) * 0.5, 60, 40));
  EXPECT_TRUE(sw->isOn());
  EXPECT_FALSE(first->viewWithTag(kvxFuctionSegmentTag));
  screen.driver.tap(sw);
  settle(0.5);
  EXPECT_FALSE(kvxFuctionListObj::getShareInstance()->bShowCountryFlag());
  // Reading the file back shows that the tap alone saved the change, with no further call.
  EXPECT_EQ(fuctionPlistlib("d['ShowCountryFlag']"), "False");

  auto* wudang = cellAt(3);
  ASSERT_TRUE(wudang);
  auto* seg = wudang->viewWithTagAs<ui::SegmentedControl>(kvxFuctionSegmentTag);
  ASSERT_TRUE(seg);
  b = wudang->bounds();
  EXPECT_EQ(seg->frame(), cg::Rect(b.size.width - 125, b.origin.y + (b.size.height - 30) * 0.5, 120, 30));
  EXPECT_EQ(seg->numberOfSegments(), 2u);
  // "下方": the right half of the control.
  screen.driver.tapAt(seg->convertPointToView(cg::Point(90, 15), nullptr));
  settle(0.5);
  // The tap at 90 of 120 points falls into the second of two halves 60 wide, which is index 1.
  EXPECT_EQ(kvxFuctionListObj::getShareInstance()->nWuDangPosition(), 1);
  EXPECT_EQ(fuctionPlistlib("d['WuDangPosition']"), "1");

  auto* multi = cellAt(14);
  ASSERT_TRUE(multi);
  screen.driver.tap(multi->viewWithTag(kvxFuctionSwitchTag));
  settle(0.5);
  EXPECT_TRUE(kvxFuctionListObj::getShareInstance()->bShowMultiAccount());
  // The three values are separate arguments of Python's print, hence the spaces between them. The
  // earlier two changes must survive the third save.
  EXPECT_EQ(fuctionPlistlib("d['ShowCountryFlag'], d['WuDangPosition'], d['ShowMultiAccount']"), "False 1 True");
}

}  // namespace
