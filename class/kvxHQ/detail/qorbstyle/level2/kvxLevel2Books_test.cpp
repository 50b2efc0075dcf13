/*
 * Checks the order-book views by drawing them into recording bitmaps and examining the fills and
 * texts they leave behind. The BooksTest fixture writes a synthetic book straight into the raw
 * price records at their byte offsets, and each test hands those records to a view. Covered are
 * bar lengths, lot divisors, the ratio strip, the Hong Kong scroll pane and the collapsing
 * ten-level view. The display switches, the Hong Kong level count and the level-2 rights are
 * shared state, so they are reset around or within the tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/Context.h"
#include "kvxDetailTestSupport_test.h"
#include "kvxFuctionListObj.h"
#include "kvxJYLoginInfo.h"
#include "kvxLevel2BookSupport.h"
#include "kvxLevel2TenPriceView.h"
#include "kvxStockPriceViewNew.h"
#include "kvxStockWuDangView.h"
#include "KVXTimeTechView.h"
#include "foundation/NotificationCenter.h"
#include "kvxLevel2RightObj.h"
#include "kvxThemeColor.h"
#include "kvx_test_png.h"

namespace {

using detailtest::detailStock;

struct BooksTest : detailtest::DetailFixture {
  TNewPriceData price{};
  TNewPriceDataEx ex{};
  void SetUp() override {
    DetailFixture::SetUp();
    // The display switches live in a shared instance, so they are reset both before and after a
    // test; RatioStripAndEmptyBook turns one of them on.
    kvxFuctionListObj::resetForTests();
    std::memset(&price, 0, sizeof price);
    std::memset(&ex, 0, sizeof ex);
  }
  void TearDown() override {
    kvxFuctionListObj::resetForTests();
    kvxResetHKQuoteLevelCountForTests();
    DetailFixture::TearDown();
  }
  // Copies four raw bytes, so it also writes signed fields: a lot of -3 passes through the
  // unsigned cast unchanged.
  static void put(void* rec, size_t at, uint32_t v) { std::memcpy(static_cast<uint8_t*>(rec) + at, &v, 4); }
  // Previous close 10.000; asks 10.01.. with volumes, bids 9.99..; lot 100; 2 decimals.
  void book(std::vector<uint32_t> askVolumes, std::vector<uint32_t> bidVolumes) {
    price.lPreClosePrice = 10000;
    price.cDecimals = 2;
    put(&price, 258, 100);
    // Same offsets as the table in kvxLevel2BookSupport.cpp, with each volume 4 bytes after its
    // price.
    const size_t bidAt[5] = {56, 64, 72, 104, 112}, askAt[5] = {80, 88, 96, 120, 128};
    for (size_t k = 0; k < 10; ++k) {
      // All ten levels get a price, but levels beyond the given lists get volume 0. Level 1 is
      // 10010 for the ask and 9990 for the bid, and each further level moves 10 away from the
      // close.
      uint32_t av = k < askVolumes.size() ? askVolumes[k] : 0, bv = k < bidVolumes.size() ? bidVolumes[k] : 0;
      uint32_t ap = 10000 + 10 * static_cast<uint32_t>(k + 1), bp = 10000 - 10 * static_cast<uint32_t>(k + 1);
      if (k < 5) {
        put(&price, askAt[k], ap), put(&price, askAt[k] + 4, av);
        put(&price, bidAt[k], bp), put(&price, bidAt[k] + 4, bv);
      } else {
        put(&ex, 40 + 8 * (k - 5), ap), put(&ex, 44 + 8 * (k - 5), av);
        put(&ex, 8 * (k - 5), bp), put(&ex, 8 * (k - 5) + 4, bv);
      }
    }
  }
  static std::vector<cg::DrawRecord> fills(const cg::BitmapContext& bmp, const cg::Color& c) {
    std::vector<cg::DrawRecord> out;
    // Matches red, green and blue within 0.01 and ignores alpha. The bitmap must have had
    // setRecording(true) before drawing, or there is nothing to match.
    for (const auto& r : bmp.recordsOf("fill"))
      if (std::abs(r.color.r - c.r) < 0.01 && std::abs(r.color.g - c.g) < 0.01 && std::abs(r.color.b - c.b) < 0.01)
        out.push_back(r);
    return out;
  }
  static std::vector<std::string> texts(const cg::BitmapContext& bmp) {
    std::vector<std::string> out;
    for (const auto& r : bmp.recordsOf("text")) out.push_back(r.text);
    return out;
  }
  // Compares whole strings, so "8" isn't found inside "800".
  static bool hasText(const cg::BitmapContext& bmp, const std::string& t) {
    for (const auto& s : texts(bmp))
      if (s == t) return true;
    return false;
  }
  void writePng(cg::BitmapContext& bmp, const std::string& name) {
    if (auto pngFile = kvx::testing::pngPath(name)) bmp.writePNG(*pngFile);
  }
};

TEST_F(BooksTest, FiveLevelsBarsProportionalToRawVolumes) {
  auto v = kvxHqBaseView::create<kvxStockPriceViewNew>(cg::Rect(0, 0, 375, 180));
  v->setPStockInfo(detailStock("600001", 0x1101));
  book({100, 200, 400, 0, 800}, {300, 0, 0, 0, 0});
  v->setTPriceData(&price, sizeof price);
  v->setTPriceDataEx(&ex, sizeof ex);
  cg::BitmapContext bmp(cg::Size(375, 180), 1);
  bmp.setRecording(true);
  v->drawPrice(bmp, cg::Rect(0, 0, 375, 180));
  writePng(bmp, "level2_five_levels");
  auto up = fills(bmp, kvxThemeHQUpColor()), down = fills(bmp, kvxThemeHQDownColor());
  // Asks above the close: up-coloured bars; the longest is the 800-share level.
  ASSERT_EQ(up.size(), 5u);
  // Bars of zero volume are recorded too, with width 0, which is why one bid with volume still
  // gives five.
  ASSERT_EQ(down.size(), 5u);
  double longest = up[4].bounds.size.width;
  EXPECT_GT(longest, 0);
  // Lengths follow shares against the largest level of both sides, 800: 100 gives 1/8, 400 gives
  // 1/2, and the 300-share bid 3/8.
  EXPECT_NEAR(up[0].bounds.size.width, longest / 8, 0.6);
  EXPECT_NEAR(up[2].bounds.size.width, longest / 2, 0.6);
  EXPECT_EQ(up[3].bounds.size.width, 0);
  EXPECT_NEAR(down[0].bounds.size.width, longest * 3 / 8, 0.6);
  // Lots and titles.
  EXPECT_TRUE(hasText(bmp, "卖5"));
  EXPECT_TRUE(hasText(bmp, "买1"));
  EXPECT_TRUE(hasText(bmp, "8"));
  EXPECT_TRUE(hasText(bmp, "10.01"));
}

TEST_F(BooksTest, LotDivisorsAndLevelCounts) {
  struct Case {
    int32_t kind;
    int32_t lot;
    std::string shown;  // the 800-share ask 1
    // Lots of 0 and -3 fall back to 100, so 800 shares show as "8", while 0x1203 counts single
    // shares and shows "800". The last two kinds, a US and a Hong Kong book, are expected to draw
    // one level here, without any call to kvxSetHKQuoteLevelCount.
    size_t bars;        // up-coloured bars (ask levels drawn)
  } cases[] = {{0x1101, 100, "8", 5}, {0x1101, 0, "8", 5}, {0x1101, -3, "8", 5}, {0x1203, 100, "800", 5},
               {0x5F41, 100, "8", 1}, {0x2101, 100, "8", 1}};
  for (const auto& c : cases) {
    auto v = kvxHqBaseView::create<kvxStockPriceViewNew>(cg::Rect(0, 0, 375, 180));
    v->setPStockInfo(detailStock("X", c.kind));
    book({800, 100, 100, 100, 100, 100, 100, 100, 100, 100}, {100});
    // Must come after book(), which writes a lot of 100 to the same offset.
    put(&price, 258, static_cast<uint32_t>(c.lot));
    v->setTPriceData(&price, sizeof price);
    v->setTPriceDataEx(&ex, sizeof ex);
    cg::BitmapContext bmp(cg::Size(375, 180), 1);
    bmp.setRecording(true);
    // drawRect takes no context argument, so the bitmap is made the current one for the call and
    // popped again afterwards.
    cg::pushContext(&bmp);
    v->drawRect(cg::Rect(0, 0, 375, 180));
    cg::popContext();
    EXPECT_TRUE(hasText(bmp, c.shown)) << std::hex << c.kind;
    EXPECT_EQ(fills(bmp, kvxThemeHQUpColor()).size(), c.bars) << std::hex << c.kind;
  }
}

TEST_F(BooksTest, RatioStripAndEmptyBook) {
  kvxFuctionListObj::getShareInstance()->setBHQWuDangVolumeRate(true);
  auto v = kvxHqBaseView::create<kvxStockPriceViewNew>(cg::Rect(0, 0, 375, 180));
  v->setPStockInfo(detailStock("600001", 0x1101));
  cg::BitmapContext empty(cg::Size(375, 180), 1);
  empty.setRecording(true);
  v->drawPrice(empty, cg::Rect(0, 0, 375, 180));
  // Drawn before any price data arrives: the strip is a plain grid-coloured bar without
  // percentages, and prices show as "--".
  EXPECT_FALSE(fills(empty, kvxThemeHQGridColor()).empty());
  EXPECT_FALSE(hasText(empty, "50.00%"));
  EXPECT_TRUE(hasText(empty, "--"));
  EXPECT_TRUE(fills(empty, kvxThemeHQUpColor()).empty());
  // One third asks: 33.33% / 66.67%, the split at a third of the width.
  book({100}, {200});
  v->setTPriceData(&price, sizeof price);
  cg::BitmapContext bmp(cg::Size(375, 180), 1);
  bmp.setRecording(true);
  v->drawPrice(bmp, cg::Rect(0, 0, 375, 180));
  writePng(bmp, "level2_five_levels_strip");
  EXPECT_TRUE(hasText(bmp, "33.33%"));
  EXPECT_TRUE(hasText(bmp, "66.67%"));
  // The strip: 13 points high at the top, the ask share in the sell colour.
  std::vector<cg::DrawRecord> strip;
  for (const auto& r : fills(bmp, kvxThemeHQSellVolumeColor(-1)))
    if (r.bounds.size.height == 13) strip.push_back(r);
  ASSERT_EQ(strip.size(), 1u);
  // 375 / 3 = 125, so this view's strip spans the full width, while the one in kvxL2DrawLevelGrid
  // is 10 points narrower.
  EXPECT_NEAR(strip[0].bounds.size.width, 125, 0.6);
}

TEST_F(BooksTest, HongKongScrollPaneKeepsItsOffsetAndPadsToFiveRows) {
  kvxSetHKQuoteLevelCount(10);
  auto page = kvxHqBaseView::create<kvxStockWuDangView>(cg::Rect(0, 0, 375, 200));
  page->setFrame(cg::Rect(0, 0, 375, 200));
  page->setPStockInfo(detailStock("00700", 0x2101));
  auto chart = kvxHqBaseView::create<KVXTimeTechView>(cg::Rect(0, 0, 375, 300));
  page->UpdateData(*chart);
  EXPECT_EQ(page->scrollView->contentSize().height, 220);
  // 20 is the furthest the pane can scroll: 220 points of content in a view of 200. A second
  // update must not send it back to the top.
  page->scrollView->setContentOffset(cg::Point(0, 20));
  page->UpdateData(*chart);
  EXPECT_EQ(page->scrollView->contentOffset().y, 20);
  // Another sender changes nothing.
  auto other = std::make_shared<ui::View>(cg::Rect(0, 0, 10, 10));
  page->UpdateData(*other);
  EXPECT_EQ(page->scrollView->contentOffset().y, 20);
  // Level 3: five rows a side, two of them empty.
  kvxSetHKQuoteLevelCount(3);
  book({100, 100, 100, 100, 100}, {100, 100, 100, 100, 100});
  page->pScrollView->setTPriceData(&price, sizeof price);
  cg::BitmapContext bmp(cg::Size(375, 200), 1);
  bmp.setRecording(true);
  page->pScrollView->drawBook(bmp, cg::Rect(0, 0, 375, 200));
  EXPECT_TRUE(hasText(bmp, "卖3"));
  EXPECT_FALSE(hasText(bmp, "卖4"));
  // The book holds prices for all ten levels and volumes for five, so three bars show that the
  // level count limits the drawing, not the data.
  EXPECT_EQ(fills(bmp, kvxThemeHQUpColor()).size(), 3u);
  kvxSetHKQuoteLevelCount(10);
  cg::BitmapContext ten(cg::Size(375, 220), 1);
  page->pScrollView->drawBook(ten, cg::Rect(0, 0, 375, 220));
  writePng(ten, "level2_hk_ten_levels");
}

TEST_F(BooksTest, TenLevelBookCollapsesMovesTheTotalsAndShowsTheFloats) {
  std::vector<double> shifts;
  auto token = ns::NotificationCenter::defaultCenter().addObserver(
      this, [&](const ns::Notification& n) { shifts.push_back(n.object.doubleValue()); },
      kvxLevel2TenPriceShowOrHidden);
  auto ten = kvxHqBaseView::create<kvxLevel2TenPriceView>();
  ten->setPStockInfo(detailStock("600001", 0x1101));
  ten->setFrame(cg::Rect(0, 0, 375, 330));
  // 275 points over 11 lines, so a line is 25 high.
  const double a = (330.0 - 30 - 10 - 15) / 11;
  EXPECT_DOUBLE_EQ(ten->fLineHeight, a);
  EXPECT_EQ(ten->labelTotalBuyPrice->text(), "--");
  book({100, 100, 100, 100, 100, 100, 100, 100, 100, 100}, {100});
  float f;
  // Ask totals at 80 (volume) and 84 (average price), bid totals at 92 and 96.
  f = 12345, std::memcpy(reinterpret_cast<uint8_t*>(&ex) + 80, &f, 4);
  f = 10050, std::memcpy(reinterpret_cast<uint8_t*>(&ex) + 84, &f, 4);
  f = 678, std::memcpy(reinterpret_cast<uint8_t*>(&ex) + 92, &f, 4);
  f = 9950, std::memcpy(reinterpret_cast<uint8_t*>(&ex) + 96, &f, 4);
  ten->setTPriceData(&price, sizeof price);
  ten->setTPriceDataEx(&ex, sizeof ex);
  // The labels named Buy carry the ask totals and those named Sell the bid totals.
  EXPECT_EQ(ten->labelTotalBuyTitle->text(), "总卖");
  EXPECT_EQ(ten->labelTotalBuyPrice->text(), "10.05");
  EXPECT_EQ(ten->labelTotalBuyAmount->text(), "12345");
  EXPECT_EQ(ten->labelTotalSellPrice->text(), "9.95");
  EXPECT_EQ(ten->labelTotalSellAmount->text(), "678");
  const double y0 = ten->backView->frame().origin.y;
  screen.window->addSubview(ten);
  png("level2_ten_open");
  ten->OnHiddenTen();
  screen.window->layoutIfNeeded();
  png("level2_ten_collapsed");
  EXPECT_EQ(ten->lblHiddenTen->text(), "展开十档");
  EXPECT_FALSE(ten->shiDangView->bVerticalOpen());
  // Collapsing hides five of the ten levels on a side, so the totals move up by 5 * 25 = 125
  // points; the notification carries the same distance as a negative number.
  EXPECT_DOUBLE_EQ(ten->backView->frame().origin.y, y0 - 5 * a);
  // A layout of 200 or less keeps the depth; a taller one re-opens a level-2 book.
  ten->setFrame(cg::Rect(0, 0, 375, 200));
  EXPECT_FALSE(ten->shiDangView->bVerticalOpen());
  ten->setFrame(cg::Rect(0, 0, 375, 330));
  EXPECT_FALSE(ten->shiDangView->bVerticalOpen());  // no level-2 right: stays
  cg::BitmapContext collapsed(cg::Size(375, 330), 1);
  collapsed.setRecording(true);
  ten->shiDangView->drawBook(collapsed, cg::Rect(0, 0, 375, 200));
  EXPECT_TRUE(hasText(collapsed, "卖5"));
  EXPECT_FALSE(hasText(collapsed, "卖6"));
  ten->OnHiddenTen();
  EXPECT_TRUE(ten->shiDangView->bVerticalOpen());
  EXPECT_EQ(ten->lblHiddenTen->text(), "收缩十档");
  ASSERT_EQ(shifts.size(), 2u);
  EXPECT_DOUBLE_EQ(shifts[0], -5 * a);
  EXPECT_DOUBLE_EQ(shifts[1], 5 * a);
  // With the right granted, the next toggle collapses the book and the tall layout after it opens
  // it again, unlike the same layout above without the right.
  kvxLevel2RightObj::kvxChangeLevel2Rights("1");
  ten->OnHiddenTen();
  ten->setFrame(cg::Rect(0, 0, 375, 330));
  EXPECT_TRUE(ten->shiDangView->bVerticalOpen());
  EXPECT_EQ(ten->lblHiddenTen->text(), "收缩十档");
  kvxLevel2RightObj::resetForTests();
  // The observer's closure holds a reference to the local shifts, so it must be gone before the
  // test returns.
  ns::NotificationCenter::defaultCenter().removeObserver(token);
}

}  // namespace
