// The brokerage home tab against the simulator: every shipped section filled, the pictures
// at the top and scrolled, the requests of each appearance, the loader's codes, the quote
// refresh window, and every tap; the row and section heights on the screen sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "KVXUIBaseVCMsg.h"
#include "PLWAFinacingGGLDCell.h"
#include "PLWAFinacingItemsEditViewController.h"
#include "PLWAFinacingLCCell.h"
#include "PLWAFinacingViewController.h"
#include "PLWAFuncGrid.h"
#include "PLWAGGLDDetailViewController.h"
#include "PLWAHomeTestSupport_test.h"
#include "PLWAKeyedArchiver.h"
#include "PLWATheme.h"
#include "PLWAUtils.h"
#include "ZHomeDetailsController.h"
#include "foundation/Date.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxHTTPData.h"
#include "kvxStockInfo.h"
#include "kvxWebViewController.h"
#include "ui/Window.h"
#include "kvx_test_queues.h"
#include "net/HttpClient.h"
#include "net/TestServers.h"
#include "ui/TestDriver.h"

namespace {

using namespace std::chrono_literals;
using plwatest::until;

inline const bool kHomeScreenReset = kvx::testing::registerReset("plwa home screen", [] {
  kvxSetCurrentNavController(nullptr);
  ui::Application::shared().setApplicationIconBadgeNumber(0);
});

// 2017-03-22 in Beijing, seconds since 1970.
constexpr double kHomeAt1031 = 1490149860;
constexpr double kHomeAt0858 = kHomeAt1031 - 93 * 60;
constexpr double kHomeAt1505 = kHomeAt1031 + (4 * 60 + 34) * 60;

// The news module's root, as it registers by name: the tab it was told to show.
class PLWAFakeNewsRoot : public ui::ViewController {
 public:
  std::string className() const override { return "ZRLNews"; }
  int64_t selected = -1;
  bool loadedBeforeSelecting = false;
};

struct HomeScreenTest : plwahome::HomeSim {
  std::unique_ptr<plwatest::Screen> screen;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<PLWAFinacingViewController> home;

  void SetUp() override {
    plwahome::HomeSim::SetUp();
    ns::setDeviceTimeZone("Asia/Shanghai");
    for (const char* file : {"homeConfig.json", "funcItem.json"})
      bundle.write(file, plwahome::readSource(std::string("resources/") + file));
    for (const auto& entry : std::filesystem::directory_iterator(kvx::testing::sourceDir() / "resources/image"))
      bundle.write("image/" + entry.path().filename().string(),
                   plwahome::readSource("resources/image/" + entry.path().filename().string()));
    plwatest::Bundle::refresh();
    const std::string base = "http://" + sim.address();
    for (const char* key : {kPLWAConfigServiceURL, kPLWAInfoServiceURL, kPLWAStockInfoServiceURL, kPLWAWealthSiteURL})
      PLWASettings::setValue(key, ns::Value(base));
    // A newcomer: no news user, so the house's picks.
    brokerage.setNewcomerTopics({"101", "102"});
    kvxRegisterClassSelector("kvxlocalHTTPServer", "getLocalHttpUrl:", [](const ns::Array& a) {
      std::string path = a.empty() ? std::string() : a[0].description();
      if (path.empty() || path[0] != '/') path = "/" + path;
      return ns::Value("http://127.0.0.1:8089" + path);
    });
    kvxRegisterClass("ZRLNews", "UIViewController", [] { return std::make_shared<PLWAFakeNewsRoot>(); });
    kvxRegisterSelector("ZRLNews", "setSelectedIndex:", [](ns::Object& self, const ns::Array& a) {
      auto& root = static_cast<PLWAFakeNewsRoot&>(self);
      root.selected = a.empty() ? -1 : a[0].integerValue();
      root.loadedBeforeSelecting = root.isViewLoaded();
      return ns::Value();
    });
  }
  void TearDown() override {
    home.reset();
    nav.reset();
    screen.reset();
    plwahome::HomeSim::TearDown();
  }

  void open(double at = kHomeAt1031) {
    screen = std::make_unique<plwatest::Screen>();
    screen->clock->setNow(at);
    home = std::make_shared<PLWAFinacingViewController>();
    nav = std::make_shared<ui::NavigationController>(home);
    nav->setNavigationBarHidden(true, false);
    ui::setRootViewController(*screen->window, nav);
    kvxSetCurrentNavController(nav);
    screen->driver.settle();
  }
  // Until every section has its rows and the radar its quotes.
  ::testing::AssertionResult filled() {
    auto missing = [&] {
      const auto& m = *home->homeViewModel();
      std::string out;
      if (!m.isBannerRequestFinish()) out += " banner";
      if (!m.isNewsRequestFinish()) out += " news";
      if (!m.isRXLCRequestFinish()) out += " products";
      if (!m.InfomationRespond() || m.InfomationRespond()->size() != 2) out += " information";
      if (!m.ggldRespond() || m.ggldRespond()->empty()) out += " topics";
      if (home->myStockDataArray().empty()) out += " radar quotes";
      // the news rows show once their prices came
      if (home->myTableView()->numberOfRowsInSection(sectionOf(14)) != 3) out += " news rows";
      return out;
    };
    if (until([&] { return missing().empty(); })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not in:" << missing();
  }
  int64_t sectionOf(int64_t kind) const {
    for (int64_t s = 0; s < home->homeViewModel()->getNumberSection(); ++s)
      if (home->kindOfSection(s) == kind) return s;
    return -1;
  }
  ui::TableViewCellPtr cellAt(int64_t kind, int64_t row) {
    ui::IndexPath ip{sectionOf(kind), row};
    home->myTableView()->scrollToRowAtIndexPath(ip, ui::TableViewScrollPosition::Middle, false);
    screen->driver.settle();
    return home->myTableView()->cellForRowAtIndexPath(ip);
  }
  // The customisable grid's button of that function number; nullptr when the row is no
  // grid or has none.
  PLWAButton* gridButton(int64_t funcId) {
    auto grid = std::dynamic_pointer_cast<PLWAFinacingSubFlatCell>(cellAt(13, 0));
    PLWAButton* found = nullptr;
    if (grid)
      screen->driver.forEachView(grid.get(), [&](ui::View* v) {
        if (auto* b = dynamic_cast<PLWAButton*>(v); b && !found && b->tag() == funcId) found = b;
      });
    return found;
  }
  // Pages slide in and out: past the slide.
  void finishSlide() {
    screen->driver.settle();
    screen->driver.advance(0.5);
    screen->driver.settle();
  }
  void select(int64_t kind, int64_t row) {
    home->didSelectRowAtIndexPath(*home->myTableView(), ui::IndexPath{sectionOf(kind), row});
    finishSlide();
  }
  void back() {
    nav->popViewControllerAnimated(false);
    finishSlide();
  }
  std::vector<std::string> paths() {
    std::vector<std::string> out;
    for (const auto& r : sim.httpRoutes().requests(""))
      out.push_back(r.path == kvxsim::kSimServletPath ? r.path + "?" + r.value("funcNo") : r.path);
    return out;
  }
  size_t count(const std::string& path, const std::string& funcNo = "") {
    size_t n = 0;
    for (const auto& p : paths()) n += p == (funcNo.empty() ? path : path + "?" + funcNo) ? 1 : 0;
    return n;
  }
  void png(const std::string& name) { screen->png(name); }
};

// Whether some pixel of the rectangle is near the colour.
bool plwaHomeHasColour(const cg::BitmapContext& bmp, const cg::Rect& r, const cg::Color& c) {
  const int red = int(c.r * 255 + 0.5), green = int(c.g * 255 + 0.5), blue = int(c.b * 255 + 0.5);
  for (double y = r.origin.y; y < r.maxY(); y += 1)
    for (double x = r.origin.x; x < r.maxX(); x += 1) {
      cg::Pixel p = bmp.pixelAtPoint(x + 0.5, y + 0.5);
      if (std::abs(p.r - red) < 24 && std::abs(p.g - green) < 24 && std::abs(p.b - blue) < 24) return true;
    }
  return false;
}

// --- filled from the simulator -------------------------------------------------------------

TEST_F(HomeScreenTest, EverySectionFilledAndTheBarsFadeAsTheTableScrolls) {
  connectQuoteChannel();
  watch({{"600001", "4353"}, {"000001", "4609"}});
  open();
  ASSERT_TRUE(filled());
  screen->driver.settle();
  EXPECT_EQ(home->titlename(), "首页");
  const auto& table = *home->myTableView();
  // The shipped configuration, one section per item; five products show three.
  const std::vector<int64_t> kinds{10, 11, 12, 13, 14, 15, 16, 17};
  ASSERT_EQ(table.numberOfSections(), 8);
  std::vector<int64_t> rows;
  for (int64_t s = 0; s < 8; ++s) {
    EXPECT_EQ(home->kindOfSection(s), kinds[static_cast<size_t>(s)]);
    rows.push_back(table.numberOfRowsInSection(s));
  }
  EXPECT_EQ(rows, (std::vector<int64_t>{1, 1, 1, 1, 3, 3, 4, 1}));

  // Texts of the sections.
  EXPECT_EQ(home->voiceCell()->titleLb()->text(), "晨会纪要：稳增长政策加码，关注基建与消费龙头");
  auto grid = std::dynamic_pointer_cast<PLWAFinacingSubFlatCell>(cellAt(13, 0));
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->items().back()->title().stringValue(), "定制");
  EXPECT_EQ(grid->items().size(), 9u);
  for (const auto& [kind, title] : std::vector<std::pair<int64_t, std::string>>{{14, "我的资讯"}, {15, "个股雷达"}, {16, "热销理财"}}) {
    auto header = std::dynamic_pointer_cast<PLWAFinacingHeaderCell>(cellAt(kind, 0));
    ASSERT_TRUE(header) << title;
    EXPECT_EQ(header->titleLb()->text(), title);
    EXPECT_EQ(header->accessoryType, ui::TableViewCellAccessoryType::DisclosureIndicator);
  }
  auto news = std::dynamic_pointer_cast<MyNewsCell>(cellAt(14, 1));
  ASSERT_TRUE(news);
  EXPECT_EQ(news->title()->text(), home->homeViewModel()->InfomationRespond()->front()->title().value_or("?"));
  auto radar = std::dynamic_pointer_cast<PLWAFinacingGGLDCell>(cellAt(15, 1));
  ASSERT_TRUE(radar);
  EXPECT_EQ(radar->nameBtn()->titleForState(ui::ControlStateNormal).value_or(""), "海岳银行");  // the quote of the row's stock came
  EXPECT_NE(radar->zdfLabel()->text().find('%'), std::string::npos);
  auto product = std::dynamic_pointer_cast<PLWAFinacingLCCell>(cellAt(16, 3));
  ASSERT_TRUE(product);
  EXPECT_EQ(product->productNameLabel()->text(), "示范收益凭证1号");
  EXPECT_EQ(product->incomValueLabel()->attributedText()->string(), "5.67%");
  EXPECT_EQ(product->riskLabel()->text(), "中等风险");
  EXPECT_TRUE(std::dynamic_pointer_cast<PLWAFinacingActivityCell>(cellAt(17, 0)));

  // At the top: the strip and the header are clear over the banner.
  home->myTableView()->setContentOffset(cg::Point(0, 0), false);
  screen->driver.settle();
  EXPECT_EQ(home->statusView()->alpha(), 0);
  EXPECT_EQ(home->navBarView()->backgroundView()->alpha(), 0);
  png("plwa_home_top");
  // Scrolled 80 points: half of the banner's 160; then past it, fully coloured.
  home->myTableView()->setContentOffset(cg::Point(0, 80), false);
  screen->driver.settle();
  EXPECT_DOUBLE_EQ(home->statusView()->alpha(), 0.5);
  EXPECT_DOUBLE_EQ(home->navBarView()->backgroundView()->alpha(), 0.5);
  EXPECT_EQ(home->navBarView()->backgroundView()->backgroundColor(), PLWAThemeColorOfType(PLWAColorTypeHeaderColor));
  png("plwa_home_scrolled_half");
  home->myTableView()->setContentOffset(cg::Point(0, 560), false);
  screen->driver.settle();
  auto scrolled = screen->driver.renderScreen(1);
  EXPECT_TRUE(plwaHomeHasColour(*scrolled, cg::Rect(150, 25, 80, 30), PLWAThemeColorOfType(PLWAColorTypeHeaderColor)));
  png("plwa_home_scrolled");
  home->myTableView()->setContentOffset(
      cg::Point(0, home->myTableView()->contentSize().height - home->myTableView()->bounds().size.height), false);
  screen->driver.settle();
  png("plwa_home_bottom");
}

TEST_F(HomeScreenTest, AppearancesAskForTheOnceOnlyPartsUntilTheySucceed) {
  // The first morning-meeting answer fails: asked again on the next appearance.
  brokerage.scriptOnce(kvxsim::kSimServletPath, 200, R"({"error_no":"-3","error_info":"系统繁忙"})");
  open();
  ASSERT_TRUE(until([&] {
    const auto& m = *home->homeViewModel();
    return m.isBannerRequestFinish() && m.isRXLCRequestFinish() && m.ggldRespond();
  }));
  settleAWhile();
  // Load: 8880001 (refused), news, 6000000; appearance: news, radar, banner, 8880001, 6000000.
  EXPECT_EQ(count(kvxsim::kSimServletPath, "8880001"), 2u);
  EXPECT_EQ(count(kvxsim::kSimServletPath, "6000000"), 2u);
  EXPECT_EQ(count(kvxsim::kSimBannerPath), 1u);
  EXPECT_EQ(count(kvxsim::kSimRadarListPath), 1u);
  EXPECT_EQ(count(kvxsim::kSimTopicNewsPath), 2u);
  auto radar = sim.httpRoutes().requests(kvxsim::kSimRadarListPath);
  EXPECT_EQ(radar[0].value("page"), "0");
  EXPECT_EQ(radar[0].value("size"), "2");
  EXPECT_TRUE(home->homeViewModel()->isNewsRequestFinish());  // the appearance's try came through

  // Away and back: only the news and the radar again; the timer stopped while away.
  for (auto& a : ui::AlertView::visibleAlerts()) a->dismissWithClickedButtonIndex(0, false);
  nav->pushViewController(std::make_shared<ui::ViewController>(), false);
  screen->driver.settle();
  EXPECT_FALSE(home->isRefreshTimerRunning());
  back();
  ASSERT_TRUE(until([&] { return count(kvxsim::kSimRadarListPath) == 2 && count(kvxsim::kSimTopicNewsPath) >= 3; }));
  settleAWhile();
  EXPECT_EQ(count(kvxsim::kSimServletPath, "8880001"), 2u);
  EXPECT_EQ(count(kvxsim::kSimServletPath, "6000000"), 2u);
  EXPECT_EQ(count(kvxsim::kSimBannerPath), 1u);
  EXPECT_TRUE(home->isRefreshTimerRunning());  // the radar came again
}

TEST_F(HomeScreenTest, TheLoadersCodes) {
  open();
  ASSERT_TRUE(until([&] { return home->homeViewModel()->isBannerRequestFinish(); }));
  screen->driver.settle();
  // Code 0: a new carousel of the rows, the old one off its row.
  auto before = home->bannerView();
  ASSERT_TRUE(before);
  EXPECT_EQ(before->bannerItems().size(), 3u);
  home->homeViewModel()->setBannerRespond(ns::Array{ns::Value(ns::Dictionary{{"imageName", ns::Value("plwa_banner_news")}})});
  home->homeViewModel()->finacingRespond()(PLWAFinacingChangeBanner);
  screen->driver.settle();
  EXPECT_NE(home->bannerView(), before);
  EXPECT_FALSE(before->superview());
  EXPECT_EQ(home->bannerView()->bannerItems().size(), 1u);
  EXPECT_TRUE(home->bannerView()->superview());
  // Code 4: the distinct stocks, in row order, to function 60; the timer starts.
  home->startRefreshTimer(false);
  auto row = [](const char* code) { return ns::Value(ns::Dictionary{{"stockcode", ns::Value(code)}, {"id", ns::Value("x")}}); };
  home->homeViewModel()->setGgldRespond(ns::Array{row("600001"), row("000001"), row("600001"), row("600002")});
  home->homeViewModel()->finacingRespond()(PLWAFinacingChangeStockRadar);
  EXPECT_EQ(home->ggldCodeArray(), (std::vector<std::string>{"600001", "000001", "600002"}));
  EXPECT_EQ(home->myViewModel()->codeArray(), (std::vector<std::string>{"600001", "000001", "600002"}));
  EXPECT_TRUE(home->isRefreshTimerRunning());
  EXPECT_EQ(home->myTableView()->numberOfRowsInSection(sectionOf(15)), 5);
}

TEST_F(HomeScreenTest, TheQuoteRefreshRunsOnlyInsideTheTradingWindow) {
  open();
  ASSERT_TRUE(until([&] { return home->homeViewModel()->ggldRespond() && home->isRefreshTimerRunning(); }));
  settleAWhile();
  home->startRefreshTimer(false);
  const size_t radarBefore = count(kvxsim::kSimRadarListPath);
  struct Case {
    double at;
    bool refreshes;
  } cases[] = {{kHomeAt0858, false}, {kHomeAt1505, false}, {kHomeAt0858 + 1, true}, {kHomeAt1505 - 1, true},
               {kHomeAt0858 - 3600, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    screen->clock->setNow(c.at);
    const uint16_t req = home->myViewModel()->nkvxHqReq();
    const double times = home->newsRefreshTimes();
    home->refreshHQ_Info();
    EXPECT_EQ(home->myViewModel()->nkvxHqReq() != req, c.refreshes);
    EXPECT_EQ(home->newsRefreshTimes(), c.refreshes ? times + 3 : times);
  }
  // Every 60th tick in the window reloads the news and the radar.
  screen->clock->setNow(kHomeAt1031);
  home->setNewsRefreshTimes(0);
  for (int i = 0; i < 59; ++i) home->refreshHQ_Info();
  EXPECT_EQ(home->newsRefreshTimes(), 177);
  settleAWhile();
  EXPECT_EQ(count(kvxsim::kSimRadarListPath), radarBefore);
  home->refreshHQ_Info();
  EXPECT_EQ(home->newsRefreshTimes(), 0);
  ASSERT_TRUE(until([&] { return count(kvxsim::kSimRadarListPath) == radarBefore + 1; }));
  auto radar = sim.httpRoutes().requests(kvxsim::kSimRadarListPath).back();
  EXPECT_EQ(radar.value("page") + "/" + radar.value("size"), "0/2");
}

// Without its servers the home says so until one answers; a pull or a tap on the note asks
// again.
TEST_F(HomeScreenTest, NoServerIsToldUntilOneAnswers) {
  auto refusing = std::make_unique<net::testing::RefusingPort>();
  auto servicesAt = [&](const std::string& address) {
    for (const char* key : {kPLWAConfigServiceURL, kPLWAInfoServiceURL, kPLWAStockInfoServiceURL})
      PLWASettings::setValue(key, ns::Value("http://" + address));
    ZNetworkSettings news = ZNetwork::settings();
    news.baseURL = "http://" + address + "/";
    ZNetwork::setSettings(news);
  };
  servicesAt(refusing->address());
  open();
  auto shown = [&] { return home->noServerStrip() && !home->noServerStrip()->isHidden(); };
  ASSERT_TRUE(until(shown));
  EXPECT_EQ(home->noServerStrip()->titleForState(ui::ControlStateNormal).value_or(""),
            PLWAFinacingViewController::kNoServerText);
  EXPECT_EQ(
      screen->window->hitTest(home->noServerStrip()->convertPointToView({187, 16}, screen->window.get()), nullptr),
      home->noServerStrip().get());
  // The pull: the header refreshes, asks again, stops; the note stays.
  auto header = ui::RefreshHeader::of(*home->myTableView());
  ASSERT_TRUE(header);
  home->noServerStrip()->setHidden(true);
  screen->driver.pan(home->myTableView().get(), {0, 200}, 0.5);
  ASSERT_TRUE(until([&] { return !header->isRefreshing() && shown(); }));
  EXPECT_TRUE(shown());
  // The servers back: a tap on the note loads the home and the note goes.
  servicesAt(sim.address());
  screen->driver.tap(home->noServerStrip().get());
  ASSERT_TRUE(until([&] { return home->homeViewModel()->isRXLCRequestFinish() && !shown(); }));
}

// --- taps ----------------------------------------------------------------------------------

// A framework screen's back shows the platform's bar for a screen it does not know: the
// home's own clear header with its two buttons stays on top all the same.
TEST_F(HomeScreenTest, HeaderStaysAfterBackFromAFrameworkScreen) {
  connectQuoteChannel();
  open();
  ASSERT_TRUE(filled());
  ASSERT_TRUE(nav->isNavigationBarHidden());
  auto page = std::make_shared<kvxWebViewController>();
  page->setTitle("晨会音频");
  nav->pushViewController(page, true);
  finishSlide();
  ASSERT_EQ(nav->topViewController(), page);
  page->OnReturnBack();
  finishSlide();
  ASSERT_EQ(nav->topViewController(), home);
  EXPECT_TRUE(nav->isNavigationBarHidden());
  EXPECT_EQ(home->navBarView()->backgroundView()->alpha(), 0);
  for (const auto& button : {home->navBarView()->leftButton(), home->navBarView()->rightButton()}) {
    EXPECT_FALSE(button->isHidden());
    EXPECT_TRUE(button->imageForState(ui::ControlStateNormal));
  }
  // A tap where the search icon is reaches the header's button, no bar in front of it.
  auto* hit = screen->window->hitTest(
      home->navBarView()->rightButton()->convertPointToView({22, 22}, screen->window.get()), nullptr);
  EXPECT_EQ(hit, home->navBarView()->rightButton().get());
}

TEST_F(HomeScreenTest, RowTapsOpenTheirPages) {
  connectQuoteChannel();
  open();
  ASSERT_TRUE(filled());
  screen->driver.settle();
  // The audio row: the page screen of 10061 with the entry's ids.
  select(12, 0);
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 10061);
  EXPECT_EQ(routed[0].w.stringValue(), "fullscreen=1&&secondtype=9&&url=/plwa/discover/audio.html?id=3001&catalog_id=88001");
  // The products' header: the list page through 8805.
  select(16, 0);
  ASSERT_EQ(routed.size(), 2u);
  EXPECT_EQ(routed[1].msg, 8805);
  EXPECT_EQ(routed[1].w.stringValue(),
            "fullscreen=1&&secondtype=9&&pull_up_action=oGetData&&pull_up_more=1&&url=/mall/project/views/lct/cjgy/"
            "productList.html?pgtype=bk");
  // The products by kind: their pages, escaped.
  struct Product {
    int64_t row;
    std::string url, title;
  } products[] = {
      {1, "http://127.0.0.1:8089/mall/project/views/lct/cjgy/detail.html?productId=P10001&productStatus=1&tacode=98&productNm=" +
              ns::percentEncode("示范稳健增利1号", ""), "示范稳健增利1号"},
      {2, "http://" + sim.address() + "/financial/index.html#/fundmarket/detail?secucode=F20001", "示范成长精选混合"},
      {3, "http://127.0.0.1:8089/mall/project/views/lct/cjgy/detailBk.html?productId=B30001&productStatus=1&tacode=BK&productNm=" +
              ns::percentEncode("示范收益凭证1号", ""), "示范收益凭证1号"},
  };
  for (const auto& p : products) {
    SCOPED_TRACE(p.title);
    home->didSelectRowAtIndexPath(*home->myTableView(), ui::IndexPath{sectionOf(16), p.row});
    auto page = std::dynamic_pointer_cast<kvxWebViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    // The title the home gives, read before a loaded page's own title can replace it.
    EXPECT_EQ(page->nsTitle(), p.title);
    finishSlide();
    EXPECT_EQ(page->nsURL, p.url);
    EXPECT_EQ(page->nMsgType(), 65537);
    EXPECT_EQ(page->nHasToolbar, 0);
    EXPECT_TRUE(page->hidesBottomBarWhenPushed);
    back();
  }
  // The product pages read the rows the cards show, with the cards' texts and each page.
  auto shown = ns::parseJson(
      kvxHTTPData::getShareInstance()->getlocalValue(PLWAFinacingViewController::kPageProducts).value_or(""));
  ASSERT_TRUE(shown && shown.value->isArray());
  ASSERT_EQ(shown.value->array().size(), home->homeViewModel()->rxlcRespond()->size());
  const ns::Value& fund = shown.value->array()[1];
  EXPECT_EQ(fund["product_id"].stringValue(), "F20001");
  EXPECT_EQ(fund["card_yield"].stringValue(), "12.40%");
  EXPECT_EQ(fund["card_min"].stringValue(), "100元起购");
  EXPECT_EQ(fund["card_risk"].stringValue(), "中高风险");
  EXPECT_EQ(fund["page_url"].stringValue(), products[1].url);
  // Another kind has no page: nothing opens.
  ns::Array list = *home->homeViewModel()->rxlcRespond();
  ns::Dictionary other = list[0].dictionary();
  other.set("product_type_home", ns::Value("4"));
  list[0] = ns::Value(other);
  home->homeViewModel()->setRxlcRespond(list);
  select(16, 1);
  EXPECT_EQ(nav->topViewController(), home);
  EXPECT_EQ(PLWAFinacingViewController::productPageURL(other), "");

  // The news rows: the root, and a news item's detail.
  select(14, 0);
  auto root = std::dynamic_pointer_cast<PLWAFakeNewsRoot>(nav->topViewController());
  ASSERT_TRUE(root);
  EXPECT_EQ(root->selected, -1);
  EXPECT_TRUE(root->hidesBottomBarWhenPushed);
  back();
  select(14, 1);
  auto detail = std::dynamic_pointer_cast<ZHomeDetailsController>(nav->topViewController());
  ASSERT_TRUE(detail);
  const auto& item = home->homeViewModel()->InfomationRespond()->front();
  EXPECT_EQ(detail->ID(), item->ID().value_or("?"));
  EXPECT_EQ(detail->bannerType(), ns::Value(item->infoType().value_or("")).integerValue());
  EXPECT_EQ(detail->TitleStr(), "我的资讯");
  back();
  // The radar: the root's radar tab, and an item's page.
  select(15, 0);
  root = std::dynamic_pointer_cast<PLWAFakeNewsRoot>(nav->topViewController());
  ASSERT_TRUE(root);
  EXPECT_EQ(root->selected, 1);
  EXPECT_TRUE(root->loadedBeforeSelecting);
  back();
  select(15, 2);
  EXPECT_EQ(nav->topViewController()->className(), "PLWAGGLDDetailViewController");
  back();
  // The activity row: its campaign page through 10061.
  size_t before = routed.size();
  select(17, 0);
  ASSERT_EQ(routed.size(), before + 1);
  EXPECT_EQ(routed.back().msg, 10061);
  EXPECT_EQ(routed.back().w.stringValue(), "fullscreen=1&&secondtype=9&&url=/plwa/discover/activity.html");
  // Rows past their lists and the other kinds open nothing.
  before = routed.size();
  for (auto [kind, row] : std::vector<std::pair<int64_t, int64_t>>{{12, 1}, {10, 0}, {11, 0}, {13, 0}}) select(kind, row);
  EXPECT_EQ(routed.size(), before);
  EXPECT_EQ(nav->topViewController(), home);
}

TEST_F(HomeScreenTest, StockChipsTopicsAndTheNewsModulesCalls) {
  open();
  ASSERT_TRUE(until([&] { return home->homeViewModel()->isMyInfoRequestFinish(); }));
  screen->driver.settle();
  // A news item about 000001.SZ.
  auto item = std::make_shared<ZNewsModel>();
  item->setID(std::string("N1"));
  item->setTitle(std::string("南粤银行公告"));
  item->setInfoType(std::string("1"));
  item->setTag(std::string("银行"));
  item->setTagID(std::string("117"));
  item->setTagContent(std::string("39"));
  item->setArr(std::make_shared<ZNewsModelArray>());
  auto stock = std::make_shared<ZNewsModel>();
  stock->setStockName(std::string("南粤银行"));
  stock->setStockWindCode(std::string("000001.SZ"));
  item->Arr()->push_back(stock);
  MyNewsCell::SetCellHeight(item);
  home->homeViewModel()->setInfomationRespond(std::make_shared<ZNewsModelArray>(ZNewsModelArray{item}));
  home->myTableView()->reloadData();
  auto cell = std::dynamic_pointer_cast<MyNewsCell>(cellAt(14, 1));
  ASSERT_TRUE(cell);
  home->MyNewsCellDelegate_StockClick(*cell, 0);
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 12051);
  auto record = routed[0].w.objectAs<kvxStockInfo>();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->stockCode(), "000001");
  EXPECT_EQ(record->stockName(), "南粤银行");
  EXPECT_EQ(record->stockType(), 4609);
  EXPECT_TRUE(routed[0].l.isNull());
  home->MyNewsCellDelegate_StockClick(*cell, 1);  // past the stocks
  EXPECT_EQ(routed.size(), 1u);
  // The topic line: the topic's detail.
  home->MyNewsCellDelegate_TopicClick(*cell);
  screen->driver.settle();
  auto detail = std::dynamic_pointer_cast<ZHomeDetailsController>(nav->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->ID(), "117");
  EXPECT_EQ(detail->bannerType(), 39);
  back();

  // The module asks: a list with its index gives the paging list.
  ns::Array stocks{ns::Value(ns::Dictionary{{"Code", ns::Value("600001")}, {"Name", ns::Value("海岳银行")}, {"StockType", ns::Value("SH")}}),
                   ns::Value(ns::Dictionary{{"Code", ns::Value("000001")}, {"Name", ns::Value("南粤银行")}, {"StockType", ns::Value("SZ")}})};
  EXPECT_TRUE(home->ZRLDelegate_OperateType(1, ns::Dictionary{{"stockData", ns::Value(stocks)}, {"index", ns::Value("1")}}).empty());
  ASSERT_EQ(routed.size(), 2u);
  record = routed[1].w.objectAs<kvxStockInfo>();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->stockCode(), "000001");
  EXPECT_EQ(record->stockType(), 4609);
  ASSERT_TRUE(routed[1].l.isArray());
  ASSERT_EQ(routed[1].l.array().size(), 2u);
  EXPECT_EQ(routed[1].l.array()[0]["Code"]["value"].stringValue(), "600001");
  EXPECT_EQ(routed[1].l.array()[0]["Name"]["value"].stringValue(), "海岳银行");
  EXPECT_EQ(routed[1].l.array()[0]["StockType"].stringValue(), "4353");
  EXPECT_TRUE(home->ZRLDelegate_OperateType(1, ns::Dictionary{{"stockData", ns::Value(stocks)}, {"index", ns::Value("5")}}).empty());
  EXPECT_EQ(routed.size(), 2u);
  EXPECT_EQ(home->ZRLDelegate_OperateType(2, ns::Dictionary{{"ID", ns::Value("1")}}).get("pushType").stringValue(), "1");
  EXPECT_TRUE(home->ZRLDelegate_OperateType(7, {}).empty());
  // Wind codes of three characters or fewer stand whole for both.
  EXPECT_EQ(PLWAFinacingViewController::stockInfoOfWindCode("x", "SZ").get("Code").stringValue(), "SZ");
  EXPECT_EQ(PLWAFinacingViewController::stockInfoOfWindCode("x", "600001.SH").get("StockType").stringValue(), "SH");
}

TEST_F(HomeScreenTest, TheGridTheHeaderButtonsAndTheBadge) {
  // The radar's quotes come over the quote channel, which this case connects itself rather
  // than finding it left open by another.
  connectQuoteChannel();
  open();
  // Every section in first: a late answer reloads the table and makes its cells anew.
  ASSERT_TRUE(filled());
  screen->driver.settle();
  // The customise item opens the editor and nothing else; the others their links.
  PLWAButton* customise = gridButton(99999);
  PLWAButton* buy = gridButton(10201);
  ASSERT_TRUE(customise && buy);
  screen->driver.tap(buy);
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 12310);
  screen->driver.tap(customise);
  finishSlide();
  EXPECT_EQ(routed.size(), 1u);
  auto editor = std::dynamic_pointer_cast<PLWAFinacingItemsEditViewController>(nav->topViewController());
  ASSERT_TRUE(editor);
  // Saved there, shown here on return.
  std::vector<PLWAConfigItemDetailPtr> mine;
  for (const auto& item : editor->viewModel()->getAllItems())
    if (item->funcId().stringValue() == "10206" || item->funcId().stringValue() == "10201") mine.push_back(item);
  editor->viewModel()->getMyItems() = mine;
  editor->clickedHeaderWithButton(*editor->navBarView()->rightButton());
  editor->clickedHeaderWithButton(*editor->navBarView()->leftButton());
  finishSlide();
  EXPECT_EQ(nav->topViewController(), home);
  auto grid = std::dynamic_pointer_cast<PLWAFinacingSubFlatCell>(cellAt(13, 0));
  ASSERT_TRUE(grid);
  std::vector<std::string> ids;
  for (const auto& item : grid->items()) ids.push_back(item->funcId().stringValue());
  EXPECT_EQ(ids, (std::vector<std::string>{"10201", "10206", "99999"}));
  EXPECT_EQ(*home->heightForRowAtIndexPath(*home->myTableView(), ui::IndexPath{3, 0}), 90);

  // The header's buttons.
  screen->driver.tap(home->navBarView()->leftButton().get());
  screen->driver.tap(home->navBarView()->rightButton().get());
  ASSERT_EQ(routed.size(), 3u);
  EXPECT_EQ(routed[1].msg, 5813);
  EXPECT_EQ(routed[2].msg, 12057);

  // The badge follows the icon's number.
  EXPECT_FALSE(home->navBarView()->leftButton()->subviews().back()->className() == "UIButton" &&
               !home->navBarView()->leftButton()->subviews().back()->isHidden());
  ui::Application::shared().setApplicationIconBadgeNumber(3);
  ns::NotificationCenter::defaultCenter().postNotificationName(PLWAFinacingViewController::kRefreshMessageNumber);
  screen->driver.settle();
  auto dot = home->redDotBut();
  EXPECT_EQ(dot->superview().get(), home->navBarView()->leftButton().get());
  EXPECT_FALSE(dot->isHidden());
  EXPECT_EQ(dot->currentTitle(), "3");
  EXPECT_EQ(dot->backgroundColor(), cg::Color::red());
  auto shot = screen->driver.renderScreen(1);
  EXPECT_TRUE(plwaHomeHasColour(*shot, dot->convertRectToView(dot->bounds(), screen->window.get()), cg::Color::red()));
  ui::Application::shared().setApplicationIconBadgeNumber(0);
  ns::NotificationCenter::defaultCenter().postNotificationName(PLWAFinacingViewController::kRefreshMessageNumber);
  EXPECT_TRUE(dot->isHidden());
  // Up again, seen on the next appearance.
  ui::Application::shared().setApplicationIconBadgeNumber(12);
  nav->pushViewController(std::make_shared<ui::ViewController>(), false);
  screen->driver.settle();
  back();
  EXPECT_FALSE(dot->isHidden());
  EXPECT_EQ(dot->currentTitle(), "12");
}

// A finger is down on a grid tile when a late answer reloads the table, which lays every
// row out again: the tap still opens the tile's page.
TEST_F(HomeScreenTest, ATapUnderWayWhenAnAnswerReloadsTheTableLands) {
  connectQuoteChannel();
  open();
  ASSERT_TRUE(filled());
  screen->driver.settle();
  PLWAButton* buy = gridButton(10201);
  ASSERT_TRUE(buy);
  auto touch = screen->driver.touchDown(ui::TestDriver::screenCenter(buy));
  const std::string radar = "/stkinfoservice/stockInfo/getAstock";
  const size_t before = count(radar);
  home->homeViewModel()->requestGGLDDataWithPage(0, 2);
  ASSERT_TRUE(until([&] { return count(radar) > before && net::HttpClient::shared().runningCount() == 0; }));
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  EXPECT_TRUE(routed.empty());
  screen->driver.touchUp(touch);
  screen->driver.settle();
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 12310);
}

// --- sizes ---------------------------------------------------------------------------------

TEST_F(HomeScreenTest, RowAndSectionHeightsOnTheScreenSizes) {
  struct Case {
    plwatest::ScreenSize size;
    double banner, main, audio, grid10, header, newsFallback, radar, product, activity, gap;
  } cases[] = {
      {{320, 568, "568"}, 136, 109, 42, 152, 37, 178, 119, 93, 59, 8},
      {{375, 667, "667"}, 160, 128, 50, 180, 44, 210, 140, 110, 70, 10},
      {{375, 812, "812"}, 194, 155, 60, 218, 53, 255, 170, 133, 85, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size.name);
    plwatest::useScreenSize(c.size);
    open();
    auto& m = *home->homeViewModel();
    // Ten grid items (nine chosen and "定制") are two lines of 76 (90).
    std::vector<PLWAConfigItemDetailPtr> nine;
    for (int i = 0; i < 9; ++i) {
      auto item = std::make_shared<PLWAConfigItemDetail>();
      item->setFuncId(ns::Value(std::to_string(10201 + i)));
      nine.push_back(item);
    }
    ASSERT_TRUE(m.writeToDocumentWithDict(nine));
    m.setRxlcRespond(ns::Array(5, ns::Value(ns::Dictionary{{"product_type_home", ns::Value("1")}})));
    m.setInfomationRespond(std::make_shared<ZNewsModelArray>());
    auto& table = *home->myTableView();
    auto h = [&](int64_t section, int64_t row) { return *home->heightForRowAtIndexPath(table, ui::IndexPath{section, row}); };
    EXPECT_EQ(h(0, 0), c.banner);
    EXPECT_EQ(h(1, 0), c.main);
    EXPECT_EQ(h(2, 0), c.audio);
    EXPECT_EQ(h(3, 0), c.grid10);
    EXPECT_EQ(h(4, 0), c.header);
    EXPECT_EQ(h(4, 1), c.newsFallback);  // no such entry
    EXPECT_EQ(h(5, 1), c.radar);
    EXPECT_EQ(h(6, 0), c.header);
    EXPECT_EQ(h(6, 1), c.product);
    EXPECT_EQ(h(7, 0), c.activity);
    EXPECT_EQ(home->numberOfRowsInSection(table, 6), 4);  // five products: the header and three
    for (int64_t s = 0; s < 8; ++s) {
      const double header = *home->heightForHeaderInSection(table, s);
      EXPECT_EQ(header, s == 0 || s == 1 || s == 5 ? 0.001 : c.gap) << s;
      EXPECT_EQ(*home->heightForFooterInSection(table, s), s == 7 ? c.gap : 0.001) << s;
    }
    // The table under the clear bars, down to the tab bar.
    EXPECT_EQ(home->contentView()->frame().size.height, c.size.height - (c.size.height == 812 ? 83 : 49));
    EXPECT_EQ(table.frame().origin.y, 0);
    m.setRxlcRespond(ns::Array(2, ns::Value(ns::Dictionary{})));
    EXPECT_EQ(home->numberOfRowsInSection(table, 6), 3);
    TearDown();
    SetUp();
  }
}

}  // namespace
