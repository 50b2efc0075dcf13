/*
 * Drives a tree menu list through taps on real headers and rows, then compares the owner's log
 * with the exact calls expected. ListScreen ties the parts together: the owner writes down each
 * call it gets, and its answer decides whether a message counts as handled, which in turn decides
 * whether the list goes on to report a chosen cell or section. Menu lines are pieces joined by
 * bars, so a tap on "cx|查询|12320" arrives as type 12320, titled 查询, with the whole line as its
 * value. The market tests swap in an owner that also takes menu calls.
 */
#include "kvxUITableListView.h"

#include <gtest/gtest.h>

#include "kvxControlsTestSupport.h"
#include "kvxControlsTestSupport_test.h"

namespace {
class UITableListViewOwner : public ns::Object, public kvxUITableListViewDelegate {
 public:
  std::vector<std::string> log;
  std::optional<bool> answer;  // nullopt: the message operation is not implemented
  // The call is logged before the answer is given, so a refused message shows up as well. A
  // missing value is written as "nil", which tells a SetMsgType call from a tap, since a tap
  // passes the menu line.
  std::optional<bool> kvxUITableListView_withMsgType(kvxUITableListView&, int64_t type,
                                                     const std::optional<std::string>& value) override {
    log.push_back("msg:" + std::to_string(type) + ":" + value.value_or("nil"));
    return answer;
  }
  void kvxUITableListView_didSelectCell(kvxUITableListView&, const kvxUITableListInfoPtr& i) override {
    log.push_back("cell:" + i->cellTitle());
  }
  void kvxUITableListView_didSelectSection(kvxUITableListView&, const kvxUITableListInfoPtr& i) override {
    log.push_back("section:" + i->cellTitle());
  }
};

ns::Value node(const std::string& image, const std::string& line, bool expanded = false, ns::Array children = {}) {
  ns::Dictionary d{{"Show", true}, {"Expanded", expanded}, {"MenuData", line}, {"Level", 1}};
  if (!image.empty() || image == "") d.set("Image", image);
  if (!children.empty()) d.set("children", std::move(children));
  return ns::Value(std::move(d));
}

// Section 0 has two children and type 0, section 1 has no children and type 12320, so one menu
// covers both opening a section and choosing it. The flag sets only the saved open state of
// section 0.
ns::Array menu(bool firstExpanded) {
  return {node("jy", "jy|交易|0", firstExpanded,
               {node("buy", "buy|买入|12310"), node("sell", "sell|卖出|12311")}),
          node("cx", "cx|查询|12320")};
}

// Headers and rows are worked through real taps of the test driver.
struct ListScreen : uitest::Screen {
  std::shared_ptr<UITableListViewOwner> owner = std::make_shared<UITableListViewOwner>();
  std::shared_ptr<kvxUITableListView> list = kvxUITableListView::initWithFrame(cg::Rect(0, 64, 375, 500));
  ListScreen() {
    list->kvxdelegate = owner;
    window->addSubview(list);
  }
  // Settling first lets pending layout finish before the search. The result is null when no header
  // of that section is found, and tapHeader looks it up afresh for each tap, so no raw pointer is
  // kept from one tap to the next.
  kvxUITableListSectionView* header(int64_t section) {
    driver.settle();
    for (auto* v : driver.findAllByClass("kvxUITableListSectionView", list.get()))
      if (auto* h = dynamic_cast<kvxUITableListSectionView*>(v); h && h->section() == section) return h;
    return nullptr;
  }
  void tapHeader(int64_t section) {
    auto* h = header(section);
    // A failed ASSERT leaves only this helper; the calling test carries on with its own checks.
    ASSERT_NE(h, nullptr);
    driver.tap(h);
    EXPECT_EQ(gcd::drainMainQueue(), 0u);  // nothing left re-posting itself
  }
  void tapRow(int64_t section, int64_t row) {
    driver.settle();
    auto cell = list->tableview->cellForRowAtIndexPath(ui::IndexPath{section, row});
    ASSERT_NE(cell, nullptr);
    driver.tap(cell.get());
    EXPECT_EQ(gcd::drainMainQueue(), 0u);
  }
};
}  // namespace

TEST(MenuTreeList, OnAPhoneHeadersGoToTheOwnerAndSavedOpenItemsShowTheirRows) {
  ListScreen s;
  EXPECT_FALSE(s.list->bExpandALL);
  s.list->setAyListInfo(menu(true));
  ASSERT_EQ(s.list->aylist.size(), 2u);
  s.driver.settle();
  EXPECT_EQ(s.list->tableview->numberOfRowsInSection(0), 2);
  EXPECT_EQ(s.list->tableview->numberOfRowsInSection(1), 0);
  // The rounded style insets the table by 10 points on each side: 375 - 20 = 355 wide and 500 - 20
  // = 480 high.
  EXPECT_EQ(s.list->tableview->frame(), cg::Rect(10, 10, 355, 480));  // rounded style
  s.tapHeader(1);
  // With no answer set the message goes out first and the chosen section follows. The header stays
  // closed because bExpandALL is off, yet the title is still remembered.
  EXPECT_EQ(s.owner->log, (std::vector<std::string>{"msg:12320:cx|查询|12320", "section:查询"}));
  EXPECT_FALSE(s.list->aylist[1]->cellExpand);
  EXPECT_EQ(s.list->nsSelectedTitle, "查询");
}

TEST(MenuTreeList, HandledRowIsMarkedAndUnhandledGoesOnAsAChosenCell) {
  ListScreen s;
  s.list->setAyListInfo(menu(true));
  s.driver.settle();
  // An answer of false counts like no answer at all: the cell report follows and the row is not
  // marked. With true the message is the last call and the row gets the mark.
  s.owner->answer = false;
  s.tapRow(0, 1);
  EXPECT_EQ(s.owner->log, (std::vector<std::string>{"msg:12311:sell|卖出|12311", "cell:卖出"}));
  EXPECT_FALSE(s.list->aylist[0]->cellayChild[1]->bSelected);
  s.owner->log.clear();
  s.owner->answer = true;
  s.tapRow(0, 0);
  EXPECT_EQ(s.owner->log, (std::vector<std::string>{"msg:12310:buy|买入|12310"}));
  EXPECT_TRUE(s.list->aylist[0]->cellayChild[0]->bSelected);
  EXPECT_EQ(s.list->nsSelectedTitle, "买入");
  // Another handled row moves the mark.
  s.tapRow(0, 1);
  EXPECT_FALSE(s.list->aylist[0]->cellayChild[0]->bSelected);
  EXPECT_TRUE(s.list->aylist[0]->cellayChild[1]->bSelected);
}

TEST(MenuTreeList, ExpandAllOpensAndClosesItemsWithChildren) {
  ListScreen s;
  s.list->bExpandALL = true;
  s.list->setAyListInfo(menu(false));
  s.tapHeader(0);
  EXPECT_TRUE(s.list->aylist[0]->cellExpand);
  EXPECT_EQ(s.list->tableview->numberOfRowsInSection(0), 2);
  // A header that has children is opened and closed by the list itself, so the owner hears
  // nothing.
  EXPECT_TRUE(s.owner->log.empty());
  s.tapHeader(0);
  EXPECT_FALSE(s.list->aylist[0]->cellExpand);
  EXPECT_EQ(s.list->tableview->numberOfRowsInSection(0), 0);
  // A section without children goes to the owner as a chosen section, and again at every
  // tap (its header's open state flips each time: the second tap once did nothing).
  s.tapHeader(1);
  EXPECT_EQ(s.owner->log, (std::vector<std::string>{"msg:12320:cx|查询|12320", "section:查询"}));
  s.owner->answer = true;
  for (int again = 0; again < 2; ++again) {
    s.owner->log.clear();
    s.tapHeader(1);
    EXPECT_EQ(s.owner->log, (std::vector<std::string>{"msg:12320:cx|查询|12320"})) << "tap " << again + 2;
  }
}

TEST(MenuTreeList, HiddenIdsAndEmptyImageNames) {
  ListScreen s;
  ns::Array items{node("", "a|甲|1"), node("b", "b|乙|2"), node("c", "c|丙|3")};
  // This item has no Image key at all, which differs from an empty image name: it stays visible in
  // both loads below.
  ns::Dictionary noImage{{"Show", true}, {"MenuData", "d|丁|4"}};
  items.push_back(ns::Value(noImage));
  s.list->setAyListInfo(items);
  // The empty image name equals the only piece of the empty hidden list.
  ASSERT_EQ(s.list->aylist.size(), 3u);
  // Now the empty name is no longer a hidden piece, and "c" is.
  s.list->nsHiddenMenuID = "c|x";
  s.list->setAyListInfo(items);
  ASSERT_EQ(s.list->aylist.size(), 3u);
  EXPECT_EQ(s.list->aylist[0]->cellTitle(), "甲");
  EXPECT_EQ(s.list->aylist[1]->cellTitle(), "乙");
  EXPECT_EQ(s.list->aylist[2]->cellTitle(), "丁");
  // Names are compared without regard to case, so "B" hides "b".
  s.list->setAyHiddenList({"B"});
  EXPECT_TRUE(s.list->menuShouldHidden("b"));
  EXPECT_FALSE(s.list->menuShouldHidden(""));
}

TEST(MenuTreeList, SetMsgTypeMarksTheItemAndAlwaysReports) {
  ListScreen s;
  s.list->bExpandALL = true;
  s.list->setAyListInfo(menu(false));
  s.list->SetMsgType(12311);
  // This is a reference into the loaded tree, so no new menu may be loaded while the test still
  // uses it.
  auto& sell = s.list->aylist[0]->cellayChild[1];
  EXPECT_TRUE(sell->bSelected);
  EXPECT_TRUE(s.list->aylist[0]->cellExpand);  // the search opens the way to the match
  EXPECT_EQ(s.list->nsSelectedTitle, "卖出");
  // No item has this type: the old mark is cleared and the owner is told all the same.
  s.list->SetMsgType(99999);
  EXPECT_FALSE(sell->bSelected);
  EXPECT_EQ(s.owner->log, (std::vector<std::string>{"msg:12311:nil", "msg:99999:nil"}));
  s.list->SetMsgType(12311);
  s.list->CancelSelectedWithID(12311);
  EXPECT_FALSE(sell->bSelected);
}

TEST(MenuTreeList, ShownHeightAndTableProperties) {
  ListScreen s;
  EXPECT_EQ(s.list->getShowMaxHeight(), 0);
  kvxtest::Bundle b;
  b.plist("kvxTestMenu", ns::Dictionary{{"tableproperty", "SectionHeight=50|CellHeight=40|bordercolor=255,0,0"},
                                        {"trade", ns::Array{"jy|交易|0", "cx|查询|12320", "hid|隐藏|5"}}});
  // "HID" takes out the third entry, whose first piece is "hid", and leaves two of the three.
  s.list->setAyHiddenList({"HID"});
  s.list->setPlistfile("kvxTestMenu", "trade");
  ASSERT_EQ(s.list->aylist.size(), 2u);
  s.list->aylist[0]->cellShow = true;
  s.driver.settle();
  EXPECT_EQ(s.list->sectionheight, 50);
  // Two sections of 50 points each make 100; the cell height of 40 does not enter into it.
  EXPECT_EQ(s.list->getShowMaxHeight(), 100);
  EXPECT_EQ(s.list->tableview->layer()->borderColor().r, 1);
  s.list->setPlistfile("kvxNoSuchMenu", "trade");
  EXPECT_TRUE(s.list->aylist.empty());
  s.list->setMarketMenu("");  // an empty name leaves the list as it was
  EXPECT_TRUE(s.list->aylist.empty());
}

namespace {
class MarketOwner : public UITableListViewOwner {
 public:
  bool respondsToDealWithMenu() const override { return true; }
  // A null field list is logged as "-", so it can be told from an empty one, which would be logged
  // as 0.
  void DealWithMenu(int64_t type, const std::string& param, const std::vector<std::string>* fields) override {
    log.push_back("menu:" + std::to_string(type) + ":" + param + ":" + (fields ? std::to_string(fields->size()) : "-"));
  }
};
}  // namespace

TEST(MenuTreeList, MarketMenuSkipsTheOnExchangeFundsAndAppends) {
  ListScreen s;
  auto owner = std::make_shared<MarketOwner>();
  s.list->kvxdelegate = owner;
  s.list->isMarketMenu = true;
  kvxtest::Bundle bundle;
  auto top = [](const char* image) { return ns::Value(ns::Dictionary{{"Image", image}, {"Show", "1"}}); };
  // The top items carry only an image number; the title, type and parameter come from the "system"
  // line that starts with the same number.
  bundle.plist("kvxtestmarket", ns::Dictionary{{"tradelist", ns::Array{top("10"), top("11"), top("12")}},
                                               {"system", ns::Array{"10|场内基金|2000|", "11|沪深|2001|sh", "12|港股|2002|hk"}}});
  s.list->setMarketMenu("kvxtestmarket");
  ASSERT_EQ(s.list->aylist.size(), 2u);
  EXPECT_EQ(s.list->aylist[0]->cellTitle(), "沪深");
  s.list->setMarketMenu("kvxtestmarket");
  EXPECT_EQ(s.list->aylist.size(), 4u);  // appended, not replaced
  s.tapHeader(1);
  // "12|港股|2002|hk" splits into four pieces: the third is the type, the fourth the parameter, and
  // the whole set is passed as fields. A tap here sends the menu call alone, while SetMsgType
  // below sends the message first and the menu call after it.
  EXPECT_EQ(owner->log, (std::vector<std::string>{"menu:2002:hk:4"}));
  EXPECT_TRUE(s.list->aylist[1]->bSelected);
  // A type no item has: the lookups give 0, an empty parameter and no fields.
  owner->log.clear();
  s.list->SetMsgType(99);
  EXPECT_EQ(owner->log, (std::vector<std::string>{"msg:99:nil", "menu:0::-"}));
  EXPECT_FALSE(s.list->aylist[1]->bSelected);
  // In a market menu the number looked up is the first piece of the line: 11 finds
  // "11|沪深|2001|sh", whose type is 2001.
  s.list->SetMsgType(11);
  EXPECT_TRUE(s.list->aylist[0]->bSelected);
}

