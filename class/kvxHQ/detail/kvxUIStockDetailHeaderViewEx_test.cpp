// The field-grid price header: band, block row and its route, watch-list button, price
// plate and the strips by kind and feature switch.
#include "kvxUIStockDetailHeaderViewEx.h"

#include "kvxDetailTestSupport_test.h"
#include "kvxThemeIndex.h"
#include "kvxUserStock.h"

namespace {

using namespace detailtest;

// Passed in as the quote's own colour for price and change, then looked for on the labels, on the
// plate and in the rendered picture.
const cg::Color kUpRed = cg::Color::rgb255(255, 0, 0);

// The header sits in the test window, so taps and rendering reach it as they would on screen. It
// gets its keys before any security: no fields for the first list and three for the rate grid.
struct HeaderTest : DetailFixture {
  std::shared_ptr<kvxUIStockDetailHeaderViewEx> header;
  void SetUp() override {
    DetailFixture::SetUp();
    // Both button pictures are written before the header is created, so they are in the bundle
    // whenever it first looks for them.
    qvtest::writeBundleImage(bundle, "kvxHeaderAddUserStock.png", cg::Color::rgb255(0, 0, 255), 20);
    qvtest::writeBundleImage(bundle, "kvxHeaderDelUserStock.png", cg::Color::rgb255(255, 128, 0), 20);
    header = kvxHqBaseView::create<kvxUIStockDetailHeaderViewEx>();
    screen.window->addSubview(header);
    header->setShowKeys(std::vector<std::string>{}, {"Stock_MaxPrice", "Stock_MinPrice", "Stock_HuanShou"}, "HSTrend");
  }
  // Security first, frame second, the order the header is meant to be used in. The width stays
  // 375; only the height varies between tests.
  void open(const kvxStockInfoPtr& s, double height = 200) {
    header->setStockInfo(s, true);
    header->setFrame(cg::Rect(0, 64, 375, height));
  }
  // Fills the shared dictionary and then has the header read it. Stock_Code decides whether the
  // header takes the quote at all, so a code other than the opened one serves as a foreign quote.
  // The change texts stay "+0.50" and "+5.00%" whatever price is passed, and an empty industry
  // stands for a quote that lacks the block code.
  void stockQuote(const std::string& code, const std::string& price, const std::string& close,
                  const std::string& industry = "BK0475") {
    setQuote({{"Stock_Code", code},
              {"Stock_NewPrice", price},
              {"Stock_YesTodayPrice", close},
              {"Stock_UpDown", "+0.50"},
              {"Stock_PriceRange", "+5.00%"},
              {"Stock_MaxPrice", "10.60"},
              {"Stock_IndustryCode", industry},
              {"Stock_IndustryName", "银行"},
              {"Stock_IndustryPriceRange", "+1.20%"}},
             {{"Stock_NewPrice", kUpRed}, {"Stock_UpDown", kUpRed}});
    header->updateContent();
  }
};

TEST_F(HeaderTest, BandHeightAndBlockRowByKind) {
  // Height 200 gives a band of 80 and a price block of (375 - 80) / 2 = 147.5. Opening the same
  // security again at height 100 must bring the band down to 55, so a new height alone has to redo
  // the layout.
  open(detailStock("600001", 0x1101, "海岳银行"), 200);
  EXPECT_DOUBLE_EQ(header->PriceView->frame().size.height, 80);
  EXPECT_DOUBLE_EQ(header->PriceView->frame().size.width, (375 - 80) / 2.0);
  open(detailStock("600001", 0x1101, "海岳银行"), 100);
  EXPECT_DOUBLE_EQ(header->PriceView->frame().size.height, 55);

  open(detailStock("600001", 0x1101, "海岳银行"), 200);
  EXPECT_TRUE(header->lbBlockInfo->isHidden());  // no block code yet
  stockQuote("600001", "10.50", "10.00");
  EXPECT_FALSE(header->lbBlockInfo->isHidden());
  EXPECT_EQ(header->lbBlockInfo->text(), "银行  +1.20%  ");
  EXPECT_EQ(header->lbBlockInfo->backgroundColor(), cg::Color::rgb255(18, 18, 18));
  // A quote without an industry code keeps the row.
  stockQuote("600001", "10.50", "10.00", "");
  // The text is unchanged and the code is still the one from the quote before, so an empty code
  // does not overwrite a known one.
  EXPECT_EQ(header->lbBlockInfo->text(), "银行  +1.20%  ");
  EXPECT_EQ(header->nsBlockCode, "BK0475");
  // The plate takes the new theme's grey with the next update. The index is not held by the
  // header, so it is put back afterwards; a failed EXPECT does not leave the test, so the reset is
  // reached either way.
  kvxSetCurrentThemeIndex(1);
  stockQuote("600001", "10.50", "10.00");
  EXPECT_EQ(header->lbBlockInfo->backgroundColor(), cg::Color::rgb255(150, 150, 150));
  kvxSetCurrentThemeIndex(0);

  // A Hong Kong stock: no plate, button or arrow, and the texts become four blanks.
  open(detailStock("00700", 0x2101, "腾讯"), 200);
  // The casts give the braced list one element type; a label, a button and an image view pointer
  // would not deduce to a common one.
  for (ui::View* v : {static_cast<ui::View*>(header->lbBlockInfo.get()), static_cast<ui::View*>(header->pBtnBlock.get()),
                      static_cast<ui::View*>(header->imgArrow.get())})
    EXPECT_TRUE(v->isHidden());
  // This quote still carries the default industry BK0475, yet the code ends up empty: the kind of
  // security decides about the block row, not the presence of the field. The code kept from 600001
  // is gone as well.
  stockQuote("00700", "350.0", "349.0");
  EXPECT_EQ(header->lbBlockInfo->text(), "    ");
  EXPECT_EQ(header->nsBlockCode, "");
}

TEST_F(HeaderTest, BlockTapRoutesTheMemberList) {
  open(detailStock("600001", 0x1101), 200);
  // The handler is called directly here, so its own check of the code is what has to stop the
  // route. Both the empty code and the "--" placeholder must send nothing.
  header->OnBtnBlock();  // no block code
  for (const char* code : {"--"}) {
    header->nsBlockCode = code;
    header->OnBtnBlock();
  }
  EXPECT_TRUE(routed.empty());
  stockQuote("600001", "10.50", "10.00");
  // A real tap this time, which also proves that the button is visible, reachable and connected to
  // the handler.
  screen.driver.tap(header->pBtnBlock.get());
  // ASSERT rather than EXPECT, because routed[0] is read next.
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 1193046);
  auto block = routed[0].w.objectAs<kvxStockInfo>();
  ASSERT_TRUE(block);
  EXPECT_EQ(block->stockCode(), "BK0475");
  EXPECT_EQ(block->stockName(), "银行");
  EXPECT_EQ(routed[0].l, ns::Value(ns::Dictionary{{"Action", "20199"}}));
}

TEST_F(HeaderTest, WatchListToggleForStocksAndOptions) {
  auto s = detailStock("600001", 0x1101, "海岳银行");
  open(s);
  EXPECT_EQ(header->lbText->text(), "加自选");
  // The tap must change the stored list and the caption together. An index of 0 or more means
  // found, a negative one means absent.
  screen.driver.tap(header->btnUserStock.get());
  EXPECT_GE(kvxUserStock::IndexUserStock(s->GetStockDict()), 0);
  EXPECT_EQ(header->lbText->text(), "删自选");
  kvxUserStock::DelUserStock(s->GetStockDict());  // from elsewhere: the notice tells the header
  EXPECT_EQ(header->lbText->text(), "加自选");

  auto option = detailStock("10000001", 0x6101, "50ETF购3月");
  // Added before the option is opened, so the caption has to be read from the list when the
  // security is set and cannot rely on a later notice.
  kvxUserStock::AddGGQQUserStock(option->GetStockDict());
  open(option);
  EXPECT_EQ(header->lbText->text(), "删自选");
  // The option is absent from the ordinary list, so "删自选" can only have come from the separate
  // option list.
  EXPECT_LT(kvxUserStock::IndexUserStock(option->GetStockDict()), 0);
  screen.driver.tap(header->btnUserStock.get());
  EXPECT_LT(kvxUserStock::IndexGGQQUserStock(option->GetStockDict()), 0);
  EXPECT_EQ(header->lbText->text(), "加自选");
  kvxUserStock::AddGGQQUserStock(option->GetStockDict());
  EXPECT_EQ(header->lbText->text(), "删自选");
}

TEST_F(HeaderTest, ChangePlateColour) {
  open(detailStock("600001", 0x1101));
  stockQuote("600001", "10.50", "10.00");
  EXPECT_EQ(header->PriceView->lbPrice->text(), "10.50");
  EXPECT_EQ(header->PriceView->lbPrice->textColor(), kUpRed);
  EXPECT_EQ(header->PriceView->viewBackColor->backgroundColor(), kUpRed);
  EXPECT_EQ(header->PriceView->lbRatio->textColor(), cg::Color::white());
  // Only the price differs from the quote before; the change text and the red colours are the
  // same. The grey plate therefore follows from the price equalling the previous close of 10.00.
  stockQuote("600001", "10.00", "10.00");
  EXPECT_EQ(header->PriceView->viewBackColor->backgroundColor(), cg::Color::rgb255(170, 170, 170));
  // Another security's quote is ignored; a new security starts from "--".
  stockQuote("000002", "1.00", "2.00");
  EXPECT_EQ(header->PriceView->lbPrice->text(), "10.00");
  open(detailStock("000002", 0x1201));
  EXPECT_EQ(header->PriceView->lbPrice->text(), "--");
  EXPECT_EQ(header->PriceView->viewBackColor->backgroundColor(), kvxThemeHQBalanceColor());
}

TEST_F(HeaderTest, StripsByKindAndSwitch) {
  auto& sw = *kvxFuctionListObj::getShareInstance();
  // A/H: shown once the quote says the stock has a pair.
  open(detailStock("600001", 0x1101));
  // The strip exists before any quote arrives and is merely hidden; the quote's Stock_AH turns it
  // visible.
  ASSERT_TRUE(header->pAHView);
  EXPECT_TRUE(header->pAHView->isHidden());
  setQuote({{"Stock_Code", "600001"}, {"Stock_AH", "1"}, {"Stock_AHValue", "12.5%"}});
  header->updateContent();
  EXPECT_TRUE(header->bIsAHStock);
  EXPECT_FALSE(header->pAHView->isHidden());
  EXPECT_EQ(header->pAHView->pLabelValue->text(), "溢价(A/H):12.5%");
  EXPECT_TRUE(header->pSBStockView->isHidden());
  EXPECT_TRUE(header->pBDStockView->isHidden());

  // No quote is set for this security, so the kind alone must bring up the third-board strip.
  open(detailStock("830001", 0x1005));
  EXPECT_FALSE(header->pSBStockView->isHidden());
  // Without a quote there is no block code and the plate may still be hidden, so it is enough that
  // the plate or its button shows.
  EXPECT_FALSE(header->lbBlockInfo->isHidden() && header->pBtnBlock->isHidden());  // a third-board stock is an exchange stock

  // An option: the underlying strip shows and asks for the contract's underlying.
  open(detailStock("10000001", 0x6101));
  EXPECT_FALSE(header->pBDStockView->isHidden());
  EXPECT_EQ(header->pBDStockView->optionContactCode(), "10000001");
  EXPECT_TRUE(header->pBtnBlock->isHidden());

  // Switches off: the strips are never made.
  sw.setBShowAH(false);
  sw.setBShowGZ(false);
  sw.setBShowGGQQBDStock(false);
  // A new header is needed, because the fixture's one already made its strips while the switches
  // were on.
  auto bare = kvxHqBaseView::create<kvxUIStockDetailHeaderViewEx>();
  bare->setStockInfo(detailStock("830001", 0x1005), true);
  bare->setFrame(cg::Rect(0, 0, 375, 200));
  EXPECT_FALSE(bare->pAHView || bare->pSBStockView || bare->pBDStockView);
}

TEST_F(HeaderTest, HeldStockWithAnExtraStripKeepsThemApartAndRenders) {
  // The login with a holding comes before open(), so the first layout already sees 600001 as held.
  logIn({holding("600001", "1000", "10", "500.00")});
  open(detailStock("600001", 0x1101, "海岳银行"), 200);
  // The flag is set by hand and the layout run directly, which checks the positions without
  // depending on a quote.
  header->bIsAHStock = true;
  header->initViews();
  // A = 200 - 25 - 23: the holding at A - 5, the A/H strip below it rather than over it.
  const double A = 200 - 25 - 23;
  EXPECT_FALSE(header->pUserTradeStockView->isHidden());
  // With A = 152 the holding starts at 147 and the A/H strip at 152 - 10 + 25 + 5 = 172, which
  // leaves the holding 25 points. The last comparison uses its real height.
  EXPECT_DOUBLE_EQ(header->pUserTradeStockView->frame().origin.y, A - 5);
  EXPECT_DOUBLE_EQ(header->pAHView->frame().origin.y, A - 10 + 25 + 5);
  EXPECT_GE(header->pAHView->frame().origin.y,
            header->pUserTradeStockView->frame().origin.y + header->pUserTradeStockView->frame().size.height);

  setQuote({{"Stock_Code", "600001"},
            {"Stock_NewPrice", "10.50"},
            {"Stock_YesTodayPrice", "10.00"},
            {"Stock_UpDown", "+0.50"},
            {"Stock_PriceRange", "+5.00%"},
            {"Stock_MaxPrice", "10.60"},
            {"Stock_MinPrice", "9.90"},
            {"Stock_HuanShou", "1.20%"},
            {"Stock_AH", "1"},
            {"Stock_AHPrice", "11.20"},
            {"Stock_AHRatio", "+1.2%"},
            {"Stock_AHValue", "12.5%"},
            {"Stock_IndustryCode", "BK0475"},
            {"Stock_IndustryName", "银行"},
            {"Stock_IndustryPriceRange", "+1.20%"}},
           {{"Stock_NewPrice", kUpRed}, {"Stock_UpDown", kUpRed}});
  header->updateContent();
  // The quote has no such figure; 500.00 comes from the holding passed to logIn().
  EXPECT_EQ(header->pUserTradeStockView->lbYKValue->text(), "500.00元");
  qvtest::writePng(screen.driver, "detail_header_strips");
  auto bmp = render();
  // The picture is searched in window coordinates, while each view's bounds are its own, so they
  // are converted first.
  auto inWindow = [&](ui::View& v) { return v.convertRectToView(v.bounds(), screen.window.get()); };
  EXPECT_TRUE(qvtest::hasColour(*bmp, inWindow(*header->PriceView->lbPrice), kUpRed));
  EXPECT_TRUE(qvtest::hasColour(*bmp, inWindow(*header->PriceView->viewBackColor), kUpRed));
  EXPECT_TRUE(qvtest::hasColour(*bmp, inWindow(*header->lbBlockInfo), cg::Color::rgb255(18, 18, 18)));
  for (const char* text : {"10.50", "+0.50", "+5.00%", "加自选", "1000股", "10元", "溢价(A/H):12.5%"})
    EXPECT_TRUE(screen.driver.findByText(text)) << text;
}

}  // namespace

namespace {

using namespace detailtest;

TEST_F(HeaderTest, AnOptionShownFirstAsksForItsUnderlying) {
  kvxMoblieStockComm::getSharehqInstance()->onInitGCDDataSocket();
  auto fresh = kvxHqBaseView::create<kvxUIStockDetailHeaderViewEx>();
  screen.window->addSubview(fresh);
  fresh->setStockInfo(detailStock("10000001", 0x6101), true);
  fresh->setFrame(cg::Rect(0, 64, 375, 200));
  ASSERT_TRUE(fresh->pBDStockView);
  EXPECT_FALSE(fresh->pBDStockView->isHidden());
  // The request goes out asynchronously, so the count is waited for. ASSERT guards the at(0) that
  // follows.
  ASSERT_TRUE(until([&] { return sim.requestCount(20413) == 1; }));
  EXPECT_EQ(sim.requests(20413).at(0).fields.get("StockCode").stringValue(), "10000001");
  // The same contract again asks nothing more; the underlying, once known, goes to the owner.
  fresh->setStockInfo(detailStock("10000001", 0x6101), true);
  auto underlying = detailStock("510050", 0x1104, "50ETF");
  fresh->pBDStockView->setUnderlying(underlying);
  EXPECT_EQ(fresh->pBDStockView->pStockInfo, underlying);
  // The name comes with the underlying's quote.
  EXPECT_EQ(fresh->pBDStockView->pLabelTxt->text(), "标的物:");
  // Pending work is run to its end before counting again; otherwise a second request could still
  // be on its way and go unnoticed.
  screen.driver.settle();
  EXPECT_EQ(sim.requestCount(20413), 1u);
}

}  // namespace
