// The detail title: name line, status row with its marks, the price line and the slides
// between them, the legend.
#include "KVXStockDetailTittleVeiw.h"

#include "KVXPriceData.h"
#include "KVXUIMessageBox.h"
#include "kvxFuctionListObj.h"
#include "kvxQuoteViewsTestSupport_test.h"

namespace {

using namespace qvtest;

ns::Value titleEntry(const std::string& text) { return ns::Value(ns::Dictionary{{kvxValueKey, ns::Value(text)}}); }

struct TitleTest : ::testing::Test {
  kvxtest::Bundle bundle;
  uitest::Screen screen;
  std::shared_ptr<KVXStockDetailTittleVeiw> title;
  // Mark images of distinct widths, so the order shows in the x positions.
  void SetUp() override {
    int side = 10;
    for (const char* n : {"kvxTitleRZRQ.png", "kvxTitleFXJS.png", "kvxTitleTSZL.png", "kvxTitleSBGP.png", "kvxTitleHGT.png",
                          "kvxTitleTong@2x.png", "kvxTitleSGT.png", "kvxTitleAH.png", "kvxTitleHKVCM.png",
                          "kvxTitleHKCAS.png", "kvxTitleQ.png"})
      // An "@2x" picture counts half its pixels in points.
      writeBundleImage(bundle, n, cg::Color::rgb255(255, 160, 0), std::string(n).find("@2x") != std::string::npos ? 2 * side++ : side++);
    KVXPriceData::resetForTests();
    title = std::make_shared<KVXStockDetailTittleVeiw>(cg::Rect(0, 0, 375, 64));
    screen.window->addSubview(title);
  }
  void quote(std::initializer_list<std::pair<const char*, std::string>> texts) {
    ns::Dictionary d;
    for (const auto& [k, t] : texts) d.set(k, titleEntry(t));
    KVXPriceData::setStockDic(d);
    title->updateContent();
    title->layoutIfNeeded();
  }
  // The shown marks, left to right, by image width (10 = 融 ... 20 = Q).
  std::vector<int> shownMarks() {
    std::vector<std::pair<double, int>> xs;
    for (auto* m : {title->imgView.get(), title->imgViewHGT.get(), title->imgViewSGT.get(), title->imgViewAH.get(),
                    title->imgViewVCM.get(), title->imgCAS.get(), title->imgViewQ.get()})
      if (!m->isHidden()) xs.push_back({m->frame().origin.x, static_cast<int>(m->frame().size.width)});
    std::sort(xs.begin(), xs.end());
    std::vector<int> out;
    for (auto& [x, w] : xs) out.push_back(w);
    return out;
  }
};

TEST_F(TitleTest, StatusRowNameAndCode) {
  title->setPStockInfo(stock("600001", 0x1101));
  quote({{"Stock_Code", "600001"}, {"Stock_Name", " 海岳银行 \n"}, {"Stock_NewPrice", "10.50"}, {"Stock_UpDown", "0.50"},
         {"Stock_PriceRange", "5.00%"}});
  EXPECT_EQ(title->lbStock->text(), "海岳银行");
  EXPECT_EQ(title->lbState->text(), "600001");
  EXPECT_EQ(title->lbData->text(), "10.50  0.50  5.00%");
  EXPECT_DOUBLE_EQ(title->lbData->alpha(), 0);
  // Another security's dictionary changes nothing.
  quote({{"Stock_Code", "000002"}, {"Stock_Name", "其他"}});
  EXPECT_EQ(title->lbStock->text(), "海岳银行");
  EXPECT_EQ(title->lbState->text(), "600001");
}

TEST_F(TitleTest, OptionExpiryLine) {
  title->setPStockInfo(stock("10000001", 0x6101));
  quote({{"Stock_Code", "10000001"}, {"Stock_Name", "50ETF购3月2400"}, {"Option_XQDate", "20170322"},
         {"Option_RemaindDate", "5"}});
  EXPECT_EQ(title->lbStock->text(), "50ETF购3月2400(10000001)");
  EXPECT_EQ(title->lbState->text(), "2017-03-22到期 剩余5天");
  quote({{"Stock_Code", "10000001"}});
  EXPECT_EQ(title->lbState->text(), "0000-00-00到期 剩余天");
}

TEST_F(TitleTest, MarksInOrder) {
  const struct {
    int32_t kind;
    uint64_t bits;
    bool suitable;
    std::vector<int> marks;  // by width: 10 融, 11 警, 12 退, 13 挂牌, 14 沪, 15 通, 16 深, 17 AH, 18 VCM, 19 CAS, 20 Q
  } cases[] = {
      {0x1101, 0x4 | 0x20, false, {10}},           // the exclusive mark: first match only
      {0x1101, 0x80 | 0x8000, false, {14}},        // 沪 over 通
      {0x1101, 0x8000, false, {15}},               // 通 in the same place
      {0x1101, 0x10 | 0x80 | 0x100 | 0x40, false, {11, 14, 16, 17}},
      {0x1101, 0x2000 | 0x4000, false, {}},        // VCM and CAS only for Hong Kong kinds
      {0x2101, 0x2000 | 0x4000 | 0x40, false, {17, 18, 19}},
      {110, 0x4000, false, {19}},
      {0x1101, 0x200, true, {13, 20}},
  };
  for (const auto& c : cases) {
    kvxFuctionListObj::getShareInstance()->setBShowSuitable(true);
    title->setPStockInfo(stock(std::to_string(c.kind), c.kind));
    quote({{"Stock_Code", std::to_string(c.kind)}, {"Stock_ZYHGSuitableType", c.suitable ? "1" : ""}});
    title->setStockDetailInfo(static_cast<uint64_t>(c.kind), c.bits);
    EXPECT_EQ(shownMarks(), c.marks) << std::hex << c.kind << " " << c.bits;
    // The state text follows the last mark.
    if (!c.marks.empty()) {
      double right = 0;
      for (auto* m : {title->imgView.get(), title->imgViewHGT.get(), title->imgViewSGT.get(), title->imgViewAH.get(),
                      title->imgViewVCM.get(), title->imgCAS.get(), title->imgViewQ.get()})
        if (!m->isHidden()) right = std::max(right, m->frame().origin.x + m->frame().size.width);
      EXPECT_DOUBLE_EQ(title->lbState->frame().origin.x, right + 3);
    }
  }
  // With the switch off, no Q whatever the dictionary says.
  kvxFuctionListObj::getShareInstance()->setBShowSuitable(false);
  quote({{"Stock_Code", std::to_string(0x1101)}, {"Stock_ZYHGSuitableType", "1"}});
  EXPECT_EQ(title->nSuitableType, 0);
  EXPECT_TRUE(title->imgViewQ->isHidden());
}

TEST_F(TitleTest, PriceLineColours) {
  title->setPStockInfo(stock("600001", 0x1101));
  const cg::Color green = cg::Color::rgb255(0, 200, 0), red = cg::Color::rgb255(230, 0, 0);
  const struct {
    const char* change;
    cg::Color colour;
  } cases[] = {{"-", cg::Color::white()}, {"--", cg::Color::white()}, {"-0.20", green}, {"0.20", red}};
  for (const auto& c : cases) {
    ns::Dictionary d{{"Stock_Code", titleEntry("600001")}};
    const bool down = std::string(c.change).starts_with("-");
    d.set("Stock_UpDown", ns::Value(ns::Dictionary{
                              {kvxValueKey, ns::Value(c.change)},
                              {kvxColorKey, ns::Value(std::static_pointer_cast<ns::Object>(
                                                std::make_shared<kvxColorObj>(down ? green : red)))}}));
    KVXPriceData::setStockDic(d);
    title->updateContent();
    EXPECT_EQ(title->lbData->textColor(), c.colour) << c.change;
  }
}

TEST_F(TitleTest, SlidesOnceAndResets) {
  title->setPStockInfo(stock("600001", 0x1101));
  quote({{"Stock_Code", "600001"}, {"Stock_Name", "海岳银行"}, {"Stock_NewPrice", "10.50"}, {"Stock_UpDown", "0.50"},
         {"Stock_PriceRange", "5.00%"}});
  title->setStockDetailInfo(0x1101, 0x4 | 0x80);
  writePng(screen.driver, "detail_title_status_row");
  const double dataY = title->lbData->frame().origin.y, h = title->lbData->frame().size.height;
  const double stateY = title->lbState->frame().origin.y;
  title->updateUserStockTitle(false);  // not scrolled: nothing
  EXPECT_DOUBLE_EQ(title->lbData->frame().origin.y, dataY);
  title->updateUserStockTitle(true);
  title->updateUserStockTitle(true);
  screen.driver.advance(0.5);
  EXPECT_TRUE(title->bOffset);
  EXPECT_DOUBLE_EQ(title->lbData->frame().origin.y, dataY - h);
  EXPECT_DOUBLE_EQ(title->lbState->frame().origin.y, stateY - title->lbState->frame().size.height);
  EXPECT_DOUBLE_EQ(title->lbData->alpha(), 1);
  EXPECT_DOUBLE_EQ(title->lbState->alpha(), 0);
  EXPECT_DOUBLE_EQ(title->imgView->alpha(), 0);
  // Marks are not laid out while the price line shows.
  title->setStockDetailInfo(0x1101, 0x10);
  EXPECT_EQ(title->nStatus, 0x10u);
  EXPECT_FALSE(title->imgViewHGT->isHidden());
  writePng(screen.driver, "detail_title_price_line");

  title->updateUserStockTitle(false);
  screen.driver.advance(0.5);
  EXPECT_FALSE(title->bOffset);
  EXPECT_DOUBLE_EQ(title->lbData->frame().origin.y, dataY);
  EXPECT_DOUBLE_EQ(title->lbData->alpha(), 0);
  EXPECT_DOUBLE_EQ(title->lbState->alpha(), 1);

  title->updateUserStockTitle(true);
  screen.driver.advance(0.5);
  title->SetDefaultState();
  EXPECT_FALSE(title->bOffset);
  EXPECT_DOUBLE_EQ(title->lbData->frame().origin.y, dataY);
  EXPECT_DOUBLE_EQ(title->lbData->alpha(), 0);
  EXPECT_DOUBLE_EQ(title->lbState->alpha(), 1);
}

TEST_F(TitleTest, LegendOfFourteenLines) {
  const std::string legend = KVXStockDetailTittleVeiw::legendText();
  auto lines = ns::componentsSeparatedByString(legend, "\r\n");
  ASSERT_EQ(lines.size(), 14u);
  const std::string pad21(21, ' ');
  EXPECT_EQ(lines[0], pad21 + "融:" + std::string(7, ' ') + "融资融券标的股票");
  EXPECT_EQ(lines[1], pad21 + "沪:" + std::string(7, ' ') + "沪港通标的股票");
  EXPECT_EQ(lines[4], pad21 + "AH:" + std::string(7, ' ') + "A股和港股同时上市的股票");
  EXPECT_EQ(lines[7], pad21 + "挂牌:" + std::string(5, ' ') + "挂牌公司股票");
  EXPECT_EQ(lines[11], pad21 + "VCM:" + std::string(5, ' ') + "港股波动调节标的股票");
  EXPECT_EQ(lines[13], pad21 + "Q:" + std::string(7, ' ') + "此品种为面向合格投资者的公司债券");
  EXPECT_FALSE(legend.ends_with("\r\n"));
  title->layoutIfNeeded();
  screen.driver.tap(title->btnInfo.get());
  auto boxes = KVXUIMessageBox::shownBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]->m_nsContent(), legend);
}

}  // namespace
