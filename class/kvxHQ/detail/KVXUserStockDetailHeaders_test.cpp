// The detail screen takes the configuration's header for the kind: the newer header for a
// stock (its A/H strip from the simulator's quote), the older one for an index.
#include "KVXUserStockDetailViewController.h"

#include "KVXAppObj.h"
#include "KVXCSystermConfig.h"
#include "KVXUIBaseVCMsg.h"
#include "SimKLine.h"
#include "SimTrend.h"
#include "kvxAutoPushObj.h"
#include "kvxResourcePath.h"
#include "kvxDetailTestSupport_test.h"
#include "kvxQuoteRoutes.h"
#include "kvxUINavigationController.h"
#include "kvxUIViewControllerPrivate.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

// The stock's newer header (four fields, eight full-width ones) and the index's older one.
std::string headerScreenConfig() {
  // Builds one plist dict from a name and a keyname. The two texts go into the XML unescaped, so
  // they must not contain characters such as "&" or "<".
  auto f = [](const char* name, const char* key) {
    return std::string("<dict><key>name</key><string>") + name + "</string><key>keyname</key><string>" + key +
           "</string></dict>";
  };
  // The order matters to the tests: the industry entry is the third key, and the first test reads
  // it back as button 2, counting from zero.
  std::string keys = f("最高", "Stock_MaxPrice") + f("最低", "Stock_MinPrice") +
                     f("Stock_IndustryName", "Stock_IndustryPriceRange") + f("换手", "Stock_HuanShou");
  std::string ex;
  for (const auto& [n, k] : {std::pair{"今开", "Stock_StartPrice"}, std::pair{"昨收", "Stock_YesTodayPrice"},
                             std::pair{"成交量", "Stock_TradingVolume"}, std::pair{"成交额", "Stock_TransactionAmount"},
                             std::pair{"量比", "Stock_VolumeRatio"}, std::pair{"市盈率", "Stock_PE"},
                             std::pair{"流通市值", "Stock_LiuTongPanMoney"}, std::pair{"总市值", "Stock_ZongGuBenMoney"}})
    ex += f(n, k);
  // Type 2 under HSTrend and type 1 under HSIndexTrend are what the tests read back as
  // nHeaderType. The heights 90 and 110 are the bases of their frame sums, so a change here means
  // new expected numbers there.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
         "<key>HSTrend</key><dict><key>Quotes</key><dict><key>type</key><string>2</string><key>height</key>"
         "<string>90</string><key>userstock</key><string>1</string><key>keys</key><array>" +
         keys + "</array><key>exchangekeys</key><array>" + ex +
         "</array></dict></dict>"
         "<key>HSIndexTrend</key><dict><key>Quotes</key><dict><key>type</key><string>1</string><key>height</key>"
         "<string>110</string></dict></dict></dict></plist>";
}

// Keep market declared ahead of trend and kline: members are initialised in declaration order, and
// both of them take it in their initialisers.
struct DetailHeaderScreenTest : detailtest::DetailFixture {
  std::shared_ptr<ui::TabBarController> tabs = std::make_shared<ui::TabBarController>();
  kvxUINavigationControllerPtr quoteNav;
  kvxsim::Market market;
  kvxsim::Trend trend{sim, market};
  kvxsim::KLine kline{sim, market};

  void SetUp() override {
    // A fixed time during a Wednesday morning session, so quotes don't depend on when the tests
    // are run. The weekend test replaces this clock.
    market.setTime({20170322, 10, 31});
    kvxAutoPushObj::resetForTests();
    DetailFixture::SetUp();
    // The plist has to be in the bundle before the caches are reset, so that the next lookup reads
    // this configuration instead of one cached earlier.
    bundle.write("kvx.bundle/plist/kvxTrendDetailConfigNew.plist", headerScreenConfig());
    kvxResetResourceCachesForTests();
    kvxRegisterStockDetailScreens();
    // The detail's numbers are rows of the quote home's folder.
    kvxRegisterQuoteScreenRoutes();
    // Messages are recorded and still handled by the router itself.
    kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "OnMsg:wParam:lParam:", [this](const ns::Array& a) {
      // A message may come with fewer than three arguments; the absent ones are recorded as null
      // values so that each entry in routed has the same shape.
      routed.push_back({a.at(0).integerValue(), a.size() > 1 ? a[1] : ns::Value(), a.size() > 2 ? a[2] : ns::Value()});
      return ns::Value(int64_t(0));
    });
    auto root = std::make_shared<KVXUIBaseViewController>();
    setVcShowKind(*root, kvxPageQuote);
    quoteNav = kvxUINavigationController::make(root);
    quoteNav->setNPageID(kvxPageQuote);
    quoteNav->setNavigationBarHidden(true, false);
    tabs->setViewControllers({quoteNav});
    ui::setRootViewController(*screen.window, tabs);
    KVXAppObj::getShareInstance()->setRootTabBarController(tabs);
    // openPage looks for the new screen on top of quoteNav, so this stack has to be the current
    // one before message 12051 is sent.
    kvxSetCurrentNavController(quoteNav);
    KVXCSystermConfig::getShareClass()->setPDict(ns::Dictionary{{"FenShiShowType", ns::Value("2")}});
    screen.driver.settle();
  }
  // Opens the screen through message 12051, the one a tapped list row sends, and not by building
  // the controller directly. The result is null when the top controller is not the detail screen,
  // so tests assert it before use.
  std::shared_ptr<KVXUserStockDetailTableView> openPage(const kvxStockInfoPtr& stock) {
    KVXUIBaseVCMsg::OnMsg(12051, ns::Value(std::static_pointer_cast<ns::Object>(stock)), ns::Value());
    screen.driver.advance(1);
    auto vc = std::dynamic_pointer_cast<KVXUserStockDetailViewController>(quoteNav->topViewController());
    return vc ? vc->currentPage() : nullptr;
  }
};

TEST_F(DetailHeaderScreenTest, AStockGetsTheNewerHeaderWithItsAHStrip) {
  auto page = openPage(detailtest::detailStock("600001", 0x1101, "海岳银行"));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->nHeaderType, 2);
  ASSERT_TRUE(page->pHeaderViewNew);
  EXPECT_TRUE(page->pHeaderView->isHidden());
  EXPECT_FALSE(page->pHeaderViewNew->isHidden());
  auto& h = *page->pHeaderViewNew;
  // The price and the A/H flag may not arrive together, so the wait needs both; "--" is the text
  // before a quote has come.
  ASSERT_TRUE(until([&] { return h.PriceView->lbPrice->text() != "--" && h.bIsAHStock; }));
  screen.driver.settle();
  ASSERT_TRUE(h.pAHView);
  EXPECT_FALSE(h.pAHView->isHidden());
  EXPECT_EQ(h.pAHView->pLabelType->text(), "H股");
  EXPECT_EQ(h.pAHView->nsAHCode, "01601");
  // Beside the H price its own change of the day (what the H share's screen shows), then the
  // premium of the A price over the H price at the strip's exchange rate.
  const kvxsim::Quote a = market.quote(*market.find("600001")), hq = market.quote(*market.find("01601"));
  ASSERT_TRUE(a.trading && hq.trading);
  char change[32], premium[48];
  // The change is widened to 64 bits before the multiplication, and the integer division cuts off
  // instead of rounding: a change of 7 on a close of 900 gives 70000 / 900 = 77, shown as 0.77%.
  std::snprintf(change, sizeof change, "%.2f%%", static_cast<double>(int64_t{hq.change()} * 10000 / hq.instrument->prevClose) / 100);
  const double hkInYuan = hq.last * 0.88;
  // Unlike the change above, the premium is rounded. With both prices at 5000 the H price is 4400
  // in yuan, and 600 * 10000 / 4400 = 1363.6 becomes 1364, shown as 13.64%.
  std::snprintf(premium, sizeof premium, "溢价(A/H):%.2f%%", std::lround((a.last - hkInYuan) * 10000 / hkInYuan) / 100.0);
  EXPECT_EQ(h.pAHView->pLabelRatio->text(), change);
  EXPECT_EQ(h.pAHView->pLabelValue->text(), premium);
  // The price area of the configuration, eight fields in two rows and the strip.
  EXPECT_DOUBLE_EQ(h.frame().size.height, 90 + 80 + 29);
  // The chart begins where the header ends, at 199, so the strip pushes it down and does not cover
  // it.
  EXPECT_DOUBLE_EQ(page->pTimeTechView->frame().origin.y, h.frame().size.height);
  // The configured name of this field is the placeholder Stock_IndustryName; the button must show
  // the stock's own industry in its place.
  EXPECT_EQ(h.QuoteView->titleButton(2)->currentTitle(), "银行");
  png("detail_screen_new_header");
}

TEST_F(DetailHeaderScreenTest, TheSuspendedSecurityShowsItsStatusAndPreviousClose) {
  auto page = openPage(detailtest::detailStock("501001", 0x1104, "示例LOF"));
  ASSERT_TRUE(page && page->pHeaderViewNew);
  auto& pv = *page->pHeaderViewNew->PriceView;
  // The status label becoming visible is the sign that the quote has arrived; the price text can't
  // serve, since it is what the test checks next.
  ASSERT_TRUE(until([&] { return !pv.lbStatus->isHidden(); }));
  EXPECT_EQ(pv.lbStatus->text(), "停牌");
  // With no trade today the price label falls back to the previous close, here with three
  // decimals, and the change is hidden because there is nothing to compare.
  EXPECT_EQ(pv.lbPrice->text(), "1.105");
  EXPECT_TRUE(pv.lbRatio->isHidden());
  png("detail_screen_suspended");
}

TEST_F(DetailHeaderScreenTest, AnIndexGetsTheOlderHeaderThatExpands) {
  auto page = openPage(detailtest::detailStock("1A0001", 0x1100, "上证指数"));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->nHeaderType, 1);
  ASSERT_TRUE(page->pHeaderViewOld);
  auto& h = *page->pHeaderViewOld;
  ASSERT_TRUE(until([&] { return h.rateView->btnPrice->currentTitle() != "--"; }));
  EXPECT_DOUBLE_EQ(h.frame().size.height, 110);
  EXPECT_FALSE(h.pImageView->isHidden());  // eight index fields, four a row
  // Tapping the background opens the further fields: the header grows by 40, from 110 to 150, and
  // the chart below must move by the same amount.
  screen.driver.tap(h.pBackView.get());
  screen.driver.settle();
  EXPECT_TRUE(h.bExpand);
  EXPECT_DOUBLE_EQ(h.frame().size.height, 150);
  EXPECT_DOUBLE_EQ(page->pTimeTechView->frame().origin.y, 150);
  png("detail_screen_old_header_expanded");
}

TEST_F(DetailHeaderScreenTest, OnAWeekendAnIndexShowsTheLastSessionsClose) {
  // The demo server on the wall clock of a Saturday night in Beijing (17:55 UTC): the index
  // reads Friday's close and its move, not its previous close with "--" and 0.00%.
  using namespace std::chrono;
  // 18 December 2026 is a Friday in UTC; eight hours ahead, 17:55 becomes 01:55 on Saturday in
  // Beijing.
  const auto saturday = sys_days{year{2026} / December / 18} + hours(17) + minutes(55);
  // The clock is replaced before a quote is taken, so the expected values and those on the page
  // come from the same moment.
  market.followClock([saturday] { return saturday; });
  const auto& index = *market.find("1A0001");
  const kvxsim::Quote q = market.quote(index);
  ASSERT_TRUE(q.trading);
  // The move must not be zero, or "0.00%" would be a correct reading and the check on lbRange
  // below would prove nothing.
  ASSERT_NE(q.change(), 0);
  auto page = openPage(detailtest::detailStock("1A0001", 0x1100, "上证指数"));
  ASSERT_TRUE(page && page->pHeaderViewOld);
  auto& rate = *page->pHeaderViewOld->rateView;
  ASSERT_TRUE(until([&] { return rate.btnPrice->currentTitle() != "--"; }));
  char price[32], change[32];
  // Index values are held in thousandths: 3245670 is shown as 3245.67.
  std::snprintf(price, sizeof price, "%.2f", q.last / 1000.0);
  std::snprintf(change, sizeof change, "%.2f", q.change() / 1000.0);
  EXPECT_EQ(rate.btnPrice->currentTitle(), price);
  // In this header lbRatio holds the move in points and lbRange holds the percentage.
  EXPECT_EQ(rate.lbRatio->text(), change);
  EXPECT_NE(rate.lbRange->text(), "0.00%");
  EXPECT_NE(rate.lbRange->text(), "--");
  png("detail_index_weekend");
}

}  // namespace
