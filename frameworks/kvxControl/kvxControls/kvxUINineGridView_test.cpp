#include "kvxUINineGridView.h"

#include <gtest/gtest.h>

#include "kvxControlsTestSupport.h"
#include "kvxControlsTestSupport_test.h"

namespace {
using kvxtest::readSource;

struct IconBundle : kvxtest::Bundle {
  IconBundle() { write("kvx.bundle/image/Icon.png", readSource("resources/kvx.bundle/image/Icon.png")); }
};

class Owner : public ns::Object, public kvxNineGridViewDelegate {
 public:
  std::vector<std::pair<kvxUINineGridView*, int64_t>> clicks;
  void kvxNineGridView_clickCellData(kvxUINineGridView* g, const kvxNineCellDataPtr& d) override {
    clicks.push_back({g, d->cmdid});
  }
};

std::vector<std::string> items(int n, int firstFunction = 12300) {
  const char* titles[] = {"买入", "卖出", "撤单", "持仓", "成交", "委托", "资金", "转账", "新股", "国债", "融资", "更多"};
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i)
    out.push_back("Icon.png|" + std::string(titles[i % 12]) + "|" + std::to_string(firstFunction + i) + "|x");
  return out;
}

std::vector<kvxNineCellView*> shownCells(kvxUINineGridView& g) {
  std::vector<kvxNineCellView*> out;
  for (auto& c : g.aycell)
    if (!c->isHidden()) out.push_back(c.get());
  return out;
}

void post(ns::Dictionary rule) {
  ns::NotificationCenter::defaultCenter().postNotificationName(KVXNotifi_CheckTradeGrid, ns::Value(std::move(rule)));
}
}  // namespace

TEST(NineCellData, ItemTextFields) {
  auto d = kvxNineCellData::init();
  EXPECT_EQ(d->image, "Icon.png");
  d->setCellData("buy.png|买入");  // fewer than three fields: ignored
  EXPECT_EQ(d->image, "Icon.png");
  EXPECT_EQ(d->text, "");
  EXPECT_EQ(d->cmdid, 0);
  d->setCellData("buy.png|买入|12310|a=1");
  EXPECT_EQ(d->image, "buy.png");
  EXPECT_EQ(d->highimage, "buy.png");
  EXPECT_EQ(d->text, "买入");
  EXPECT_EQ(d->cmdid, 12310);
  EXPECT_EQ(d->cmdparam, "buy.png|买入|12310|a=1");
  auto bare = kvxNineCellData::initwithCellData("");
  EXPECT_EQ(bare->image, "");  // no defaults on this path
}

TEST(NineGrid, NineItemsMakeAThreeByThreeGrid) {
  uitest::Screen s;
  IconBundle b;
  auto g = kvxUINineGridView::initWithFrame(cg::Rect(0, 100, 375, 300));
  s.window->addSubview(g);
  g->setAyCellData(items(9));
  s.driver.settle();
  auto cells = shownCells(*g);
  ASSERT_EQ(cells.size(), 9u);
  EXPECT_EQ(g->pageControl, nullptr);
  for (size_t k = 0; k < 9; ++k) {
    auto* c = dynamic_cast<kvxNineCellView*>(g->pScrollView->viewWithTag(kvxNineCellTagBase + static_cast<int64_t>(k)));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->frame(), cg::Rect(125.0 * static_cast<double>(k % 3), 90.0 * static_cast<double>(k / 3), 125, 90));
  }
  // Fewer items later: the extra views stay, hidden.
  g->setAyCellData(items(4));
  EXPECT_EQ(shownCells(*g).size(), 4u);
  EXPECT_EQ(g->aycell.size(), 9u);
}

TEST(NineGrid, MoreColumnsThanFitScrollUnderAPageControl) {
  uitest::Screen s;
  IconBundle b;
  auto g = kvxUINineGridView::initWithFrame(cg::Rect(0, 100, 320, 180));
  s.window->addSubview(g);
  g->colCount = 8;
  g->nFixCol = 4;
  g->rowCount = 2;
  g->setAyCellData(items(12));
  ASSERT_TRUE(g->pageControl);
  EXPECT_EQ(g->pScrollView->contentSize().width, 640);
  EXPECT_EQ(g->pageControl->numberOfPages(), 2);
  EXPECT_EQ(g->pageControl->frame(), cg::Rect(105, 170, 110, 10));
  // A partly scrolled page counts as the next one.
  g->pScrollView->setContentOffset(cg::Point(1.2 * 320, 0));
  g->scrollViewDidEndDecelerating(*g->pScrollView);
  EXPECT_EQ(g->pageControl->currentPage(), 1);  // clamped to the last of two pages
  g->colCount = 12;
  g->setAyCellData(items(12));
  g->pageControl->setNumberOfPages(3);
  g->pScrollView->setContentOffset(cg::Point(1.2 * 320, 0));
  g->scrollViewDidEndDragging(*g->pScrollView, false);
  EXPECT_EQ(g->pageControl->currentPage(), 2);
  g->pScrollView->setContentOffset(cg::Point(320, 0));
  g->scrollViewWillBeginDecelerating(*g->pScrollView);
  EXPECT_EQ(g->pageControl->currentPage(), 1);
}

TEST(NineGrid, TwoFieldItemStillMakesACell) {
  uitest::Screen s;
  auto g = kvxUINineGridView::initWithFrame(cg::Rect(0, 0, 300, 270));
  g->setAyCellData({"only|two", ""});
  ASSERT_EQ(g->aycelldata.size(), 1u);
  EXPECT_EQ(g->aycelldata[0]->image, "Icon.png");
  EXPECT_EQ(g->aycelldata[0]->text, "");
  EXPECT_EQ(g->aycelldata[0]->cmdid, 0);
}

TEST(NineGrid, HideRulesFromTheTradeSession) {
  uitest::Screen s;
  auto g = kvxUINineGridView::initWithFrame(cg::Rect(0, 0, 300, 270));
  auto all = items(4, 12309);  // functions 12309 .. 12312
  g->setAyCellDataAll(all);
  g->setAyCellData(all);
  post({{"FunctionID", 12310}, {"Show", 0}, {"ShowAll", 0}});
  auto ids = [&] {
    std::vector<int64_t> v;
    for (auto& d : g->aycelldata) v.push_back(d->cmdid);
    return v;
  };
  EXPECT_EQ(ids(), (std::vector<int64_t>{12309, 12311, 12312}));
  EXPECT_EQ(shownCells(*g).size(), 3u);
  g->setAyCellData(all);
  EXPECT_EQ(ids(), (std::vector<int64_t>{12309, 12311, 12312}));
  // Only the arriving rule applies to the immediate rebuild.
  post({{"FunctionID", 12311}, {"Show", 0}});
  EXPECT_EQ(ids(), (std::vector<int64_t>{12309, 12310, 12312}));
  g->setAyCellData(all);
  EXPECT_EQ(ids(), (std::vector<int64_t>{12309, 12312}));
  post({{"ShowAll", 1}});
  EXPECT_EQ(ids().size(), 4u);
  EXPECT_EQ(kvxUINineGridView::hideRules().size(), 0u);
  g->setAyCellData(all);
  EXPECT_EQ(ids().size(), 4u);
  // Not a rule: ignored.
  ns::NotificationCenter::defaultCenter().postNotificationName(KVXNotifi_CheckTradeGrid, ns::Value("x"));
  EXPECT_EQ(ids().size(), 4u);
}

TEST(NineGrid, TapHandsTheCellDataToTheOwner) {
  uitest::Screen s;
  IconBundle b;
  auto owner = std::make_shared<Owner>();
  auto g = kvxUINineGridView::initWithFrame(cg::Rect(0, 100, 375, 270));
  g->kvxdelegate = owner;
  s.window->addSubview(g);
  g->setAyCellData(items(9));
  s.driver.settle();
  auto* c = dynamic_cast<kvxNineCellView*>(g->pScrollView->viewWithTag(kvxNineCellTagBase + 4));
  ASSERT_NE(c, nullptr);
  s.driver.tap(c->button.get());
  ASSERT_EQ(owner->clicks.size(), 1u);
  EXPECT_EQ(owner->clicks[0].first, g.get());
  EXPECT_EQ(owner->clicks[0].second, 12304);
}

TEST(NineGridPicture, IconMenu) {
  uitest::Screen s;
  IconBundle b;
  auto g = kvxUINineGridView::initWithFrame(cg::Rect(0, 80, 375, 270));
  g->bgColor = cg::Color::rgb255(40, 44, 52);
  g->fBorderWidth = 0.5;
  g->clBorder = cg::Color::rgb255(90, 90, 90);
  s.window->addSubview(g);
  g->setAyCellData(items(9));
  s.driver.settle();
  auto bmp = s.driver.renderScreen(1);
  ASSERT_TRUE(bmp);
  ASSERT_TRUE(bmp->writePNG((kvx::testing::appHome() / "nine_grid.png").string()));
  if (const char* keep = std::getenv("KVX_PICTURE_DIR")) bmp->writePNG(std::string(keep) + "/nine_grid.png");
  // Each cell: the icon's orange in its middle, the dark background at its corner.
  for (int k = 0; k < 9; ++k) {
    auto* c = dynamic_cast<kvxNineCellView*>(g->pScrollView->viewWithTag(kvxNineCellTagBase + k));
    ASSERT_NE(c, nullptr);
    cg::Rect icon = c->button->convertRectToView(c->button->bounds(), nullptr);
    cg::Pixel p = bmp->pixelAtPoint(icon.origin.x + icon.size.width / 2 - 10, icon.origin.y + icon.size.height / 2 - 10);
    EXPECT_GT(p.r, 200) << k;
    EXPECT_LT(p.b, 100) << k;
    cg::Rect cell = c->convertRectToView(c->bounds(), nullptr);
    p = bmp->pixelAtPoint(cell.origin.x + 3, cell.origin.y + 3);
    EXPECT_LT(p.r, 60) << k;
    EXPECT_FALSE(c->label->isHidden());
  }
}
