#include "kvxUITableListInfo.h"

#include <gtest/gtest.h>

#include "KVXOutLineData.h"
#include "foundation/Plist.h"
#include "kvxControlsTestSupport.h"
#include "kvxResourcePath.h"
#include "kvxUITableListCellView.h"

namespace {

kvxUITableListInfoPtr node(ns::Dictionary d) {
  auto n = std::make_shared<kvxUITableListInfo>();
  n->setKvxTableDictionary(d);
  return n;
}

std::string titleAt(const kvxUITableListInfo& root, int64_t index) {
  auto hit = root.childAtIndex(&index);
  return hit ? hit->cellTitle() : "(nil)";
}

struct Sections : kvxUITableListSectionDelegate {
  std::vector<std::pair<std::string, int64_t>> calls;
  bool sectionHeaderView_sectionOpened(kvxUITableListSectionView*, int64_t s) override {
    calls.emplace_back("opened", s);
    return true;
  }
  bool sectionHeaderView_sectionClosed(kvxUITableListSectionView*, int64_t s) override {
    calls.emplace_back("closed", s);
    return true;
  }
};

}  // namespace

TEST(kvxMenuItemFields, MapsFieldsByPosition) {
  auto d = kvxMenuItemFields("icon|买入|3001|child|v|x");
  EXPECT_EQ(d.get("kvxiconname").text(), "icon");
  EXPECT_EQ(d.get("kvxicontitle").text(), "买入");
  EXPECT_EQ(d.get("kvxiconmsgtype").text(), "3001");
  EXPECT_EQ(d.get("kvxiconchild").text(), "child");
  EXPECT_EQ(d.get("kvxiconvalue").text(), "v");
  EXPECT_EQ(d.get("kvxiconinit").text(), "icon|买入|3001|child|v|x");
  EXPECT_TRUE(kvxMenuItemFields("").empty());
  EXPECT_TRUE(kvxMenuItemFields(";commented|out").empty());
}

TEST(kvxUITableListInfo, DictionaryNodesKeepOnlyVisibleChildren) {
  kvx::testing::TestBundle bundle;
  auto root = node({{"Show", "1"},
                    {"Expanded", "1"},
                    {"MenuTitle", "根"},
                    {"children", ns::Array{ns::Dictionary{{"MenuTitle", "no show"}},
                                           ns::Dictionary{{"Show", "1"}, {"MenuData", "i|隐藏|0|||f"}},
                                           ns::Dictionary{{"Show", "1"}, {"MenuTitle", "可见"}, {"Level", "2"}}}}});
  EXPECT_TRUE(root->cellShow);
  EXPECT_EQ(root->cellLevel, 0);
  ASSERT_EQ(root->cellayChild.size(), 1u);
  EXPECT_EQ(root->cellayChild[0]->cellTitle(), "可见");
  EXPECT_EQ(root->cellayChild[0]->cellLevel, 2);
}

TEST(kvxUITableListInfo, CountsAndIndexesTheVisibleTreeDepthFirst) {
  kvx::testing::TestBundle bundle;
  auto leaf = [](const char* t) { return ns::Dictionary{{"Show", "1"}, {"MenuTitle", t}}; };
  ns::Dictionary a{{"Show", "1"}, {"Expanded", "1"}, {"MenuTitle", "A"}, {"children", ns::Array{leaf("A1"), leaf("A2")}}};
  auto root = node({{"Show", "1"}, {"Expanded", "1"}, {"children", ns::Array{a, leaf("B")}}});
  EXPECT_EQ(root->getShowChildCount(0), 4);
  EXPECT_EQ(titleAt(*root, 0), "A");
  EXPECT_EQ(titleAt(*root, 1), "A1");
  EXPECT_EQ(titleAt(*root, 2), "A2");
  EXPECT_EQ(titleAt(*root, 3), "B");
  int64_t beyond = 5;
  EXPECT_EQ(root->childAtIndex(&beyond), nullptr);
  EXPECT_EQ(beyond, 1);

  auto closed = node({{"Show", "1"}, {"children", ns::Array{leaf("x"), leaf("y"), leaf("z")}}});
  EXPECT_EQ(closed->getShowChildCount(0), 0);
  EXPECT_EQ(closed->getShowChildCount(1), 1);
  EXPECT_EQ(node({{"MenuTitle", "hidden"}})->getShowChildCount(1), 0);
}

TEST(kvxUITableListInfo, TitlesComeFromTheFunctionTitlesWhenAsked) {
  kvxtest::Bundle bundle;
  bundle.table("kvxLocalizable", "\"Fuction:3001\" = \"普通买入\";\n");
  auto n = std::make_shared<kvxUITableListInfo>();
  n->setPlistfile("", "icon|买入|3001");
  EXPECT_EQ(n->cellTitle(), "普通买入");
  n->bLocalTitle = false;
  EXPECT_EQ(n->cellTitle(), "买入");
  n->setPlistfile("", "icon|卖出|3002");
  n->bLocalTitle = true;
  EXPECT_EQ(n->cellTitle(), "卖出");
  n->setPlistfile("", "");
  EXPECT_FALSE(n->cellShow);
  EXPECT_EQ(n->cellTitle(), "");
}

TEST(kvxUITableListInfo, ChildrenFromAPlistFileAndACycleIsCut) {
  kvxtest::Bundle bundle;
  bundle.plist("kvxtestmenu", ns::Dictionary{{"top", ns::Array{"a|甲|1|sub", "b|乙|2", ";skip"}},
                                             {"sub", ns::Array{"c|丙|3|deep", "d|丁|4|top"}},
                                             {"deep", ns::Array{"e|戊|5|sub", "f|己|6"}}});
  auto root = std::make_shared<kvxUITableListInfo>();
  root->bLocalTitle = false;
  root->setPlistfile("kvxtestmenu", "r|根|0|top");
  ASSERT_EQ(root->cellayChild.size(), 2u);
  auto& a = root->cellayChild[0];
  EXPECT_EQ(a->cellLevel, 2);
  // "d" leads back to "top" and "e" back to "sub": both would close a cycle.
  ASSERT_EQ(a->cellayChild.size(), 1u);
  EXPECT_EQ(a->cellayChild[0]->cellImageName, "c");
  ASSERT_EQ(a->cellayChild[0]->cellayChild.size(), 1u);
  EXPECT_EQ(a->cellayChild[0]->cellayChild[0]->cellImageName, "f");

  // A file whose list names itself, as a copy in Documents may.
  ASSERT_TRUE(kvxWriteToDocuments(ns::Dictionary{{"loop", ns::Array{"x|自己|1|loop", "y|叶|2"}}}, "kvxtestmenu.plist"));
  auto again = std::make_shared<kvxUITableListInfo>();
  again->setPlistfile("kvxtestmenu", "r|根|0|loop");
  ASSERT_EQ(again->cellayChild.size(), 1u);
  EXPECT_EQ(again->cellayChild[0]->cellImageName, "y");
}

TEST(KVXOutLineData, ReadsRowsAndItemLines) {
  kvxtest::Bundle bundle;
  bundle.plist("kvxtestoutline",
               ns::Dictionary{{"tradelist", ns::Array{ns::Dictionary{{"Image", "buy"}, {"Show", "1"}, {"Expanded", "1"},
                                                                      {"children", ns::Array{ns::Dictionary{
                                                                                       {"Image", "sell"},
                                                                                       {"Show", "1"},
                                                                                       {"Level", "1"}}}}}}},
                              {"system", ns::Array{"buy|买入||p|||KVXLabel=0^a#KVXButton=1^b|||255,0,0|1,2",
                                                   "sell|卖出|3002"}}});
  auto data = KVXOutLineData::initWithFile("kvxtestoutline");
  ASSERT_TRUE(data);
  EXPECT_EQ(data->OutlineCount(), 1);
  EXPECT_EQ(data->titleForKey("buy"), "买入");
  EXPECT_EQ(data->msgTypeForKey("buy"), 0);
  EXPECT_EQ(data->msgTypeForKey("sell"), 3002);
  EXPECT_EQ(data->nsParamForKey("buy"), "p");
  EXPECT_EQ(*data->controlTypeForKey("buy"), (std::vector<std::string>{"KVXLabel=0^a", "KVXButton=1^b"}));
  EXPECT_FALSE(data->controlTypeForKey("sell"));
  ASSERT_TRUE(data->BackColorForKey("buy"));
  EXPECT_TRUE(kvxtest::sameRGB(*data->BackColorForKey("buy"), 255, 0, 0));
  EXPECT_FALSE(data->SelectColorForKey("buy"));  // fewer than three components
  EXPECT_EQ(data->stringForKey("none", 1), "");
  EXPECT_EQ(data->objectAtIndex(1), nullptr);
  data->setObjecyForKey("sell", 1, "卖");
  EXPECT_EQ(data->titleForKey("sell"), "卖");

  auto root = std::make_shared<kvxUITableListInfo>();
  root->setMarketMenu(*data->objectAtIndex(0), *data);
  EXPECT_TRUE(root->cellExpand);
  ASSERT_EQ(root->cellayChild.size(), 1u);
  root->cellayChild[0]->bLocalTitle = false;
  EXPECT_EQ(root->cellayChild[0]->cellTitle(), "卖");
  EXPECT_EQ(root->cellayChild[0]->cellLevel, 1);

  EXPECT_EQ(KVXOutLineData::initWithFile(""), nullptr);
  auto missing = KVXOutLineData::initWithFile("kvxnomenu");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->OutlineCount(), 0);
}

TEST(KVXOutLineData, FlatListsWithButtons) {
  auto d = KVXOutLineData::initWithData({"账号", "密码", "营业部"}, {"123", "", "x"}, 100, true);
  ASSERT_EQ(d->OutlineCount(), 3);
  EXPECT_EQ(d->objectAtIndex(0)->get("Image").text(), "1024");
  EXPECT_EQ(d->objectAtIndex(2)->get("Image").text(), "1026");
  EXPECT_EQ(d->stringForKey("1024", 6), "KVXLabel=0^123^Left^15#KVXButton=0^^^^^Customer^15^0");
  EXPECT_EQ(d->stringForKey("1025", 6), "KVXLabel=0^^Left^15#KVXButton=101^^KVXBaseTextFieldClear.png^^^Customer^15^0");
  EXPECT_EQ(d->stringForKey("1026", 6), "KVXEditorSys=2000^x^^Comm^16#KVXButton=102^^KVXTradeSelectAccount.png^^^Customer^15^1");
  auto plain = KVXOutLineData::initWithData({"a", "b"}, {"1"});
  EXPECT_EQ(plain->stringForKey("1", 6), "KVXLabel=0^^Left^15");
  EXPECT_EQ(plain->objectAtIndex(1)->get("Show").text(), "1");
}

TEST(kvxUITableListCellView, LaysOutIconRightImageAndTitle) {
  uitest::Screen screen;
  kvxtest::Bundle bundle;
  cg::BitmapContext icon(cg::Size(26, 26));
  icon.setFillColor(cg::Color::red());
  icon.fillRect(cg::Rect(0, 0, 26, 26));
  auto png = icon.pngData();
  bundle.write("kvx.bundle/image/kvx_icon.png", std::string(png.begin(), png.end()));
  auto cell = std::make_shared<kvxUITableListCellView>();
  cell->setFrame(cg::Rect(0, 0, 320, 44));
  auto info = std::make_shared<kvxUITableListInfo>();
  info->cellLevel = 0;
  cell->setCellInfo("委托查询", "kvx_icon.png", std::nullopt, info);
  ASSERT_FALSE(cell->iconView()->isHidden());
  EXPECT_EQ(cell->iconView()->frame(), cg::Rect(10, 9, 26, 26));
  EXPECT_EQ(cell->rightView()->center().x, 278 + 6);
  EXPECT_EQ(cell->rightView()->bounds().size, cg::Size(12, 12));
  EXPECT_EQ(cell->titleLabel()->frame().x(), 41);
  EXPECT_EQ(cell->titleLabel()->frame().size.width, 232);
  EXPECT_EQ(cell->titleLabel()->text(), "委托查询");

  // Without an icon the title starts after the margin; an open node with children turns the arrow.
  info->cellayChild.push_back(std::make_shared<kvxUITableListInfo>());
  cell->setOpened(true);
  cell->setCellInfo(std::nullopt, "", std::nullopt, nullptr);
  EXPECT_TRUE(cell->iconView()->isHidden());
  EXPECT_EQ(cell->titleLabel()->frame().x(), 15);
  EXPECT_EQ(cell->titleLabel()->text(), "委托查询");
  EXPECT_NEAR(cell->rightView()->transform().b, 1, 1e-9);
}

TEST(kvxUITableListSectionView, ATapTogglesAndTellsTheDelegate) {
  uitest::Screen screen;
  kvx::testing::TestBundle bundle;
  auto sections = std::make_shared<Sections>();
  auto header = kvxUITableListSectionView::initWithFrame(cg::Rect(0, 100, 320, 44));
  screen.window->addSubview(header);
  auto info = node({{"Show", "1"}, {"Expanded", "1"}, {"MenuTitle", "查询"}});
  header->setListInfo(info, 3, sections);
  EXPECT_TRUE(header->opened());
  EXPECT_EQ(header->cellview()->titleLabel()->text(), "查询");
  EXPECT_EQ(header->cellview()->reuseIdentifier(), "kvxtablesection");
  screen.driver.tap(header.get());
  screen.driver.advance(1);
  screen.driver.tap(header.get());
  EXPECT_EQ(sections->calls, (std::vector<std::pair<std::string, int64_t>>{{"closed", 3}, {"opened", 3}}));
  EXPECT_TRUE(header->opened());
}
