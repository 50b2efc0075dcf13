// The ranking list screen over the demo market: the entry chosen from a market menu, the
// sort codes as the server receives them, the parameter cut at "#", the market bar and its
// sub-menu drop-down, row taps, the sector header filled from the sector's own row, and
// the header heights.
#include "kvxQuoteRoutes.h"
#include "kvxUIReportViewController_iphone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "KVXAppObj.h"
#include "KVXCSystermConfig.h"
#include "KVXIndexViewController.h"
#include "KVXInitReportMarketMenu.h"
#include "KVXPriceData.h"
#include "KVXUIHQINView.h"
#include "KVXUIReportGridView.h"
#include "KVXUIBaseVCMsg.h"
#include "SimMarketMenu.h"
#include "SimRanking.h"
#include "kvxAppRoutes.h"
#include "kvxGCDDataSocket.h"
#include "kvxLinkDownStrip.h"
#include "kvx_test_png.h"
#include "kvxNewReqno.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "device/Device.h"
#include "foundation/NotificationCenter.h"
#include "kvxThemeColor.h"
#include "kvxToolbarMoreView.h"
#include "kvxUINavigationController.h"
#include "kvxUIViewControllerPrivate.h"
#include "kvxUserStock.h"
#include "ui/Window.h"

namespace {

using qvtest::until;

class ReportScreenTest : public qvtest::SimTest {
 protected:
  void SetUp() override {
    qvtest::SimTest::SetUp();
    kvxRegisterQuoteHomeScreens();
    menuHandlers.add(20190, [](const kvxsim::Request& r) { return kvxsim::marketMenuAnswer(r); });
    kvxSetRouterHandler([this](int64_t m, const ns::Value& w, const ns::Value& l) { routed.push_back({m, w, l}); });
    connectQuoteChannel();
    loadMenu();
  }
  void TearDown() override {
    if (vc) ui::setRootViewController(*screen.window, nullptr);
    vc.reset();
    kvxResetAppRoutesForTests();
    KVXInitReportMarketMenu::freeShareInstance();
    KVXCSystermConfig::getShareClass()->setPDict(std::nullopt);
    qvtest::SimTest::TearDown();
  }
  // The market menu as the start-up loads it from the server.
  void loadMenu() {
    auto tree = KVXInitReportMarketMenu::initShareInstance();
    tree->RequestReportMarketMenu();
    ASSERT_TRUE(until([&] { return tree->pReportMenu().has_value(); }));
  }
  static void blockType(const char* kind) {
    KVXCSystermConfig::getShareClass()->setPDict(ns::Dictionary{{"kvxReportBlockType", ns::Value(kind)}});
  }
  void open(const std::function<void(kvxUIReportViewController_iphone&)>& setUp) {
    vc = std::make_shared<kvxUIReportViewController_iphone>();
    setUp(*vc);
    ui::setRootViewController(*screen.window, vc);
    screen.driver.settle();
  }
  kvxsim::Request lastRequest(int action) {
    EXPECT_TRUE(until([&] { return !sim.requests(action).empty(); })) << action;
    auto all = sim.requests(action);
    return all.empty() ? kvxsim::Request{} : all.back();
  }
  bool rowsShown() const { return vc && vc->pReportGrid && !vc->pReportGrid->ayStockData.empty(); }

  kvxsim::Rankings rankings{sim, market};
  kvxsim::HandlerSet menuHandlers{sim};
  std::shared_ptr<kvxUIReportViewController_iphone> vc;
  struct Routed {
    int64_t msg;
    ns::Value w, l;
  };
  std::vector<Routed> routed;
};

TEST_F(ReportScreenTest, SortCodesAsTheServerReceivesThem) {
  struct Case {
    const char* ordered;
    const char* direction;
    const char* account;
    const char* sentDirection;
  } cases[] = {{"18", "", "9", "1"}, {"0", "", "0", "1"}, {"10", "", "5", "0"},
               {"-3", "", "-1", "1"}, {"10", "1", "5", "1"}, {"18", "0", "9", "0"}};
  for (const auto& c : cases) {
    const size_t before = sim.requests(20401).size();
    open([&](kvxUIReportViewController_iphone& s) {
      s.nsReqAction = "20401";
      s.hasReqParam = true;
      s.nsOrdered = c.ordered;
      s.nsDirection = c.direction;
    });
    ASSERT_TRUE(until([&] { return sim.requests(20401).size() > before; })) << c.ordered;
    auto r = sim.requests(20401).back();
    EXPECT_EQ(r.field("AccountIndex"), c.account) << c.ordered << "/" << c.direction;
    EXPECT_EQ(r.field("Direction"), c.sentDirection) << c.ordered << "/" << c.direction;
    ui::setRootViewController(*screen.window, nullptr);
  }
}

TEST_F(ReportScreenTest, MenuEntryChoiceDefaultSortAndMarketBar) {
  // Menu "4": its first shown entry, the bar with its entries, the first page requested.
  open([](kvxUIReportViewController_iphone& s) { s.RequestDefaultMenuData("4"); });
  EXPECT_EQ(vc->nsCurrentID, "41");
  EXPECT_EQ(vc->nsReqAction, "20196");
  EXPECT_EQ(vc->nsReqParam, "18016");
  EXPECT_EQ(vc->nsTitle(), "行业涨幅");
  ASSERT_TRUE(vc->pMarketView);
  EXPECT_FALSE(vc->pMarketView->isHidden());
  auto r = lastRequest(20196);
  EXPECT_EQ(r.field("StockCode"), "18016");
  EXPECT_EQ(r.field("AccountIndex"), "9");
  ASSERT_TRUE(until([&] { return rowsShown(); }));
  screen.driver.settle();
  // The bar sits at the bottom and the list ends above it.
  EXPECT_DOUBLE_EQ(vc->pMarketView->frame().maxY(), vc->pReportGrid->frame().maxY() + kvxUIReportViewController_iphone::kMarketBarHeight +
                                                        kvxViewCornerSize().height);
  qvtest::writePng(screen.driver, "ranking_market_bar");

  // A show id picks that entry; a plain menu without a sort code takes "0".
  open([](kvxUIReportViewController_iphone& s) { s.RequestDefaultMenuData("4", "42"); });
  EXPECT_EQ(vc->nsCurrentID, "42");
  EXPECT_EQ(vc->nsOrdered, "10");
  open([](kvxUIReportViewController_iphone& s) { s.RequestDefaultMenuData("44"); });
  EXPECT_EQ(vc->nsCurrentID, "441");
  EXPECT_EQ(vc->nsOrdered, "0");
  // An unknown menu chooses nothing and sends nothing.
  open([](kvxUIReportViewController_iphone& s) { s.RequestDefaultMenuData("nosuch"); });
  EXPECT_TRUE(vc->nsReqAction.empty());
  EXPECT_TRUE(vc->pMarketView->isHidden());
}

TEST_F(ReportScreenTest, FunctionSixtyFamilyAndTheParameterBeforeHash) {
  open([](kvxUIReportViewController_iphone& s) {
    s.nsReqAction = "89";
    s.nsReqParam = "1A0001,2A01#tail";
    s.hasReqParam = true;
  });
  EXPECT_EQ(vc->nsReqAction, "60");
  auto r = lastRequest(60);
  EXPECT_EQ(r.field("Grid"), "1A0001,2A01");
  EXPECT_EQ(r.field("StockIndex"), "1");
  open([](kvxUIReportViewController_iphone& s) {
    s.nsReqAction = "20401";
    s.nsReqParam = "BK0475#x#y";
    s.hasReqParam = true;
  });
  ASSERT_TRUE(until([&] {
    auto all = sim.requests(20401);
    return !all.empty() && all.back().field("StockCode") == "BK0475";
  }));
}

TEST_F(ReportScreenTest, SubMenuEntryOpensTheDropDownWithoutARequest) {
  open([](kvxUIReportViewController_iphone& s) { s.RequestDefaultMenuData("4"); });
  lastRequest(20196);
  const size_t before = sim.requestCount();
  // "更多排行" is the fourth entry: a sub-menu ("s").
  ASSERT_GE(vc->pMarketView->buttons().size(), 4u);
  screen.driver.tap(vc->pMarketView->buttons()[3].get());
  screen.driver.settle();
  EXPECT_FALSE(vc->pMenuView->isHidden());
  EXPECT_EQ(vc->pMenuView->aylist.size(), 2u);
  EXPECT_EQ(sim.requestCount(), before);
  // A drop-down item goes to the router as 12002 with its id.
  vc->kvxUITableListView_withMsgType(*vc->pMenuView, 0, std::string("441|沪深涨幅|3201|4352#20401|0"));
  ASSERT_FALSE(routed.empty());
  EXPECT_EQ(routed.back().msg, 12002);
  EXPECT_EQ(routed.back().w.stringValue(), "441");
  // A list entry hides the drop-down and requests.
  screen.driver.tap(vc->pMarketView->buttons()[1].get());
  screen.driver.settle();
  EXPECT_TRUE(vc->pMenuView->isHidden());
  ASSERT_TRUE(until([&] {
    auto all = sim.requests(20196);
    return !all.empty() && all.back().field("Direction") == "0";
  }));
}

TEST_F(ReportScreenTest, RowTapOpensDetailWithTheListAndHeaderTapPutsTheSectorFirst) {
  open([](kvxUIReportViewController_iphone& s) {
    s.nsReqAction = "20401";
    s.hasReqParam = true;
    s.nsOrdered = "0";
  });
  ASSERT_TRUE(until([&] { return rowsShown(); }));
  auto stock = std::make_shared<kvxStockInfo>();
  stock->setStockCode("600000");
  stock->setStockName("海岳银行");
  vc->kvxhqView_setStockCode(vc->pReportGrid.get(), stock);
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 3300);
  EXPECT_EQ(routed[0].l.objectAs<kvxReportListView>(), vc->pReportGrid);
  const size_t rows = vc->pReportGrid->ayStockData.size();
  vc->kvxhqView_setStockCode(nullptr, stock);
  ASSERT_EQ(routed.size(), 2u);
  ASSERT_TRUE(routed[1].l.isArray());
  EXPECT_EQ(routed[1].l.array().size(), rows + 1);
  EXPECT_EQ(routed[1].l.array()[0].dictionary().get("Code").dictionary().get("value").stringValue(), "600000");
}

TEST_F(ReportScreenTest, SectorMembersFillTheHeaderByEachHeaderKind) {
  struct Case {
    const char* kind;
    double height;
    const char* png;
  } cases[] = {{"0", 60, "ranking_members_panel"}, {"2", 80, "ranking_members_block_header"},
               {"1", 100, "ranking_members_detail_header"}};
  for (const auto& c : cases) {
    blockType(c.kind);
    KVXPriceData::resetForTests();
    open([](kvxUIReportViewController_iphone& s) {
      auto sector = std::make_shared<kvxStockInfo>();
      sector->setStockCode("BK0475");
      sector->setStockName("银行板块");
      s.nReportType = 5;
      s.setPStockInfo(sector);
      s.nsReqAction = "20199";
      s.nsReqParam = "BK0475";
      s.hasReqParam = true;
    });
    EXPECT_DOUBLE_EQ(vc->headerHeight(), c.height) << c.kind;
    ASSERT_TRUE(until([&] { return rowsShown(); })) << c.kind;
    screen.driver.settle();
    if (std::string(c.kind) == "0") {
      ASSERT_TRUE(vc->pQuoteView);
      EXPECT_EQ(vc->pQuoteView->nsStockCode, "BK0475");
    } else {
      EXPECT_EQ(kvxQuoteValueText(KVXPriceData::stockDic(), "Stock_Code"), "BK0475") << c.kind;
      EXPECT_FALSE(kvxQuoteValueText(KVXPriceData::stockDic(), "Stock_UpStocks").empty()) << c.kind;
    }
    qvtest::writePng(screen.driver, c.png);
    ui::setRootViewController(*screen.window, nullptr);
  }
  KVXCSystermConfig::getShareClass()->setPDict(std::nullopt);
  // Other kinds have no header.
  open([](kvxUIReportViewController_iphone& s) { s.nsReqAction = "20401"; });
  EXPECT_DOUBLE_EQ(vc->headerHeight(), 0);
  // Without a parameter nothing is sent.
  EXPECT_TRUE(vc->pReportGrid->reqAction().empty());
}

TEST_F(ReportScreenTest, MalformedSectorRowsLeaveTheHeaderAlone) {
  blockType("1");
  open([](kvxUIReportViewController_iphone& s) { s.nReportType = 5; });
  KVXPriceData::resetForTests();
  auto cell = [](const char* t) { return ns::Value(std::static_pointer_cast<ns::Object>(std::make_shared<KVXGridData>(t, cg::Color::white()))); };
  EXPECT_FALSE(*vc->kvxBlockIndexInfo_updateInfo(nullptr, ns::Array{ns::Value(ns::Array{cell("最新")}), ns::Value(ns::Array{})}));
  EXPECT_FALSE(*vc->kvxBlockIndexInfo_updateInfo(
      nullptr, ns::Array{ns::Value(ns::Array{cell("最新"), cell("代码")}), ns::Value(ns::Array{cell("1.00")}), ns::Value("0")}));
  EXPECT_TRUE(KVXPriceData::stockDic().empty());
  KVXCSystermConfig::getShareClass()->setPDict(std::nullopt);
}

TEST_F(ReportScreenTest, EmptyRankingSaysSo) {
  open([](kvxUIReportViewController_iphone& s) {
    s.nsReqAction = "20610";
    s.hasReqParam = true;
  });
  // An empty watch list sends an empty code list: no rows.
  auto r = lastRequest(20610);
  EXPECT_EQ(r.field("StockCode"), "");
  screen.driver.settle();
  EXPECT_TRUE(vc->pReportGrid->ayStockData.empty());
  // An answer without a row at all: the list says so.
  auto& list = *vc->pReportGrid;
  list.OnCommNotify(qvtest::answer({{"Action", "20610"},
                                    {"Reqno", kvxMakeReqno(list.kvxReceiverKey(), list.requestNumber())},
                                    {"Grid", ""}}),
                    0);
  screen.driver.settle();
  EXPECT_NE(screen.driver.findByText("查无相应的排名数据!"), nullptr);
}

}  // namespace

namespace {

TEST_F(ReportScreenTest, ARowWithColumnsAfterItsCodeOpensThatCode) {
  open([](kvxUIReportViewController_iphone& s) {
    s.nsReqAction = "20401";
    s.hasReqParam = true;
  });
  ASSERT_TRUE(until([&] { return rowsShown(); }));
  auto& list = *vc->pReportGrid;
  list.ayStockData = ns::Array{ns::Value(ns::Dictionary{{"Name", "银行板块"}, {"Code", "BK0475"}})};
  KVXGridRow cells{std::make_shared<KVXGridData>("银行板块", cg::Color::white()),
                   std::make_shared<KVXGridData>("BK0475", cg::Color::white()),
                   std::make_shared<KVXGridData>("3.20%", cg::Color::white())};
  routed.clear();
  list.kvxGridView_didSelectRowAtIndex(list.reportView.get(), 0, 1, &cells);
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].w.objectAs<kvxStockInfo>()->stockCode(), "BK0475");
  // A row whose code the row does not hold keeps the last cell.
  list.ayStockData = ns::Array{ns::Value(ns::Dictionary{{"Code", "ELSEWHERE"}})};
  list.kvxGridView_didSelectRowAtIndex(list.reportView.get(), 0, 1, &cells);
  ASSERT_EQ(routed.size(), 2u);
  EXPECT_EQ(routed[1].w.objectAs<kvxStockInfo>()->stockCode(), "3.20%");
}

}  // namespace

namespace {

ns::Dictionary watchStock(const std::string& code) {
  return ns::Dictionary{{"Name", ns::Value(code)}, {"Code", ns::Value(code)}, {"StockType", ns::Value("4353")}};
}

TEST_F(ReportScreenTest, HiddenEntriesAreSkippedAndTheBarFollowsTheMenu) {
  // "15zx" of menu "16" is hidden ("F"): a show id naming it chooses nothing.
  open([](kvxUIReportViewController_iphone& s) { s.RequestDefaultMenuData("16", "15zx"); });
  EXPECT_TRUE(vc->nsCurrentID.empty());
  EXPECT_TRUE(vc->nsReqAction.empty());
  // A menu of one entry shows no bar and the list keeps its full height.
  open([](kvxUIReportViewController_iphone& s) { s.RequestDefaultMenuData("31"); });
  EXPECT_EQ(vc->nsCurrentID, "311");
  EXPECT_TRUE(vc->pMarketView->isHidden());
  const double full = vc->pReportGrid->frame().size.height;
  // The same screen over menu "4" loses the bar's height; with the bar on top the list
  // starts under it.
  open([](kvxUIReportViewController_iphone& s) {
    s.nMarketPosition = 1;
    s.RequestDefaultMenuData("4");
  });
  ASSERT_FALSE(vc->pMarketView->isHidden());
  EXPECT_DOUBLE_EQ(vc->pReportGrid->frame().size.height, full - kvxUIReportViewController_iphone::kMarketBarHeight);
  EXPECT_DOUBLE_EQ(vc->pMarketView->frame().minY(), vc->kvxBounds().minY() + vc->kvxTitleView()->frame().size.height);
  EXPECT_DOUBLE_EQ(vc->pReportGrid->frame().minY(), vc->pMarketView->frame().maxY());
  auto r = lastRequest(20196);
  EXPECT_EQ(r.field("StockCode"), "18016");
  ASSERT_TRUE(until([&] { return rowsShown(); }));
  screen.driver.settle();
  qvtest::writePng(screen.driver, "ranking_market_bar_top");
}

TEST_F(ReportScreenTest, WatchListKindSendsTheWatchCodesAndFollowsItsChanges) {
  kvxUserStock::SaveUserStockArray(ns::Array{ns::Value(watchStock("600000"))});
  const std::string codes = kvxUserStock::GetNSUserStock();
  ASSERT_FALSE(codes.empty());
  open([](kvxUIReportViewController_iphone& s) {
    s.SetMenuID("1");
    s.nsReqAction = "60";
    s.nsOrdered = "18";
    s.hasReqParam = true;
  });
  EXPECT_EQ(vc->nReportType, 1);
  ASSERT_TRUE(until([&] {
    auto all = sim.requests(60);
    return !all.empty() && all.back().field("Grid") == codes;
  }));
  // A change of the watch list asks again with the new codes; the recent list's does not.
  kvxUserStock::SaveUserStockArray(ns::Array{ns::Value(watchStock("600000")), ns::Value(watchStock("000001"))});
  const std::string more = kvxUserStock::GetNSUserStock();
  const size_t before = sim.requests(60).size();
  ns::NotificationCenter::defaultCenter().postNotificationName("kvxRectStock");
  screen.driver.settle();
  ns::NotificationCenter::defaultCenter().postNotificationName("kvxUserStock");
  ASSERT_TRUE(until([&] {
    auto all = sim.requests(60);
    return all.size() > before && all.back().field("Grid") == more;
  }));
  // Functions 20610 to 20613 send the watch codes too.
  open([](kvxUIReportViewController_iphone& s) {
    s.nsReqAction = "20611";
    s.nsReqParam = "ignored";
    s.hasReqParam = true;
  });
  EXPECT_EQ(lastRequest(20611).field("StockCode"), more);
  kvxUserStock::SaveUserStockArray(ns::Array{});
}

TEST_F(ReportScreenTest, MorePanelTogglesAndItsCellCarriesTheCurrentCode) {
  KVXCSystermConfig::getShareClass()->setPDict(
      ns::Dictionary{{"KVXToolbarMoreHQ", ns::Array{ns::Value("kvxMore_Set.png|设置|3900"), ns::Value("kvxMore_Warn.png|预警|10419")}},
                     {"KVXToolbarMoreUserStock", ns::Array{ns::Value("|编辑|3303")}}});
  open([](kvxUIReportViewController_iphone& s) {
    s.nsReqAction = "20401";
    s.hasReqParam = true;
  });
  ASSERT_TRUE(until([&] { return rowsShown(); }));
  // Sort code "0": column 0 (the change in percent) falling, marked in its title.
  std::string titles;
  for (const auto* rows : {&vc->pReportGrid->reportView->ayFixTitle, &vc->pReportGrid->reportView->ayGridTitle})
    if (!rows->empty())
      for (const auto& t : rows->front()) titles += t->text() + ",";
  EXPECT_NE(titles.find("幅度↓"), std::string::npos) << titles;
  auto more = ui::Button::buttonWithType(ui::ButtonType::Custom);
  more->setTag(3310);
  vc->OnToolbarMenuClick(*more);
  auto* panel = dynamic_cast<kvxToolbarMoreView*>(vc->view()->viewWithTag(kvxUIReportViewController_iphone::kMorePanelTag));
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->ayGridCell().size(), 2u);
  EXPECT_EQ(panel->nPosition, 1);
  screen.driver.settle();
  screen.driver.advance(1);  // the panel slides in
  screen.driver.settle();
  qvtest::writePng(screen.driver, "ranking_more_panel");
  vc->OnToolbarMenuClick(*more);
  EXPECT_FALSE(vc->view()->viewWithTag(kvxUIReportViewController_iphone::kMorePanelTag));
  // A cell: its function with the code of the list's current row (empty without one).
  auto cell = std::make_shared<kvxNineCellData>();
  cell->cmdid = 10419;
  routed.clear();
  vc->kvxNineGridView_clickCellData(nullptr, cell);
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 10419);
  auto row = vc->pReportGrid->kvxGetCurStock();
  const std::string expected = row && !row->empty() ? row->back()->text() : std::string();
  EXPECT_EQ(routed[0].w.objectAs<kvxStockInfo>()->stockCode(), expected);
  EXPECT_TRUE(routed[0].l.isNull());

  // The watch list reads its own entries; without entries the button does nothing.
  open([](kvxUIReportViewController_iphone& s) { s.SetMenuID("1"); });
  vc->OnToolbarMenuClick(*more);
  panel = dynamic_cast<kvxToolbarMoreView*>(vc->view()->viewWithTag(kvxUIReportViewController_iphone::kMorePanelTag));
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->ayGridCell(), std::vector<std::string>{"|编辑|3303"});
  KVXCSystermConfig::getShareClass()->setPDict(ns::Dictionary{});
  open([](kvxUIReportViewController_iphone& s) { s.nsReqAction = "20401"; });
  vc->OnToolbarMenuClick(*more);
  EXPECT_FALSE(vc->view()->viewWithTag(kvxUIReportViewController_iphone::kMorePanelTag));
}

TEST_F(ReportScreenTest, TabletToolBarTakesTheWatchListKey) {
  dev::modifyFacts([](dev::DeviceFacts& f) { f.idiom = dev::InterfaceIdiom::Pad; });
  KVXCSystermConfig::getShareClass()->setPDict(
      ns::Dictionary{{"KVXToolUserStock", ns::Array{ns::Value("编辑|3303"), ns::Value("更多|3310")}},
                     {"KVXToolbarDefault", ns::Array{ns::Value("首页|3000"), ns::Value("行情|3300"), ns::Value("自选|3600")}}});
  open([](kvxUIReportViewController_iphone& s) { s.SetMenuID("1"); });
  vc->viewDidAppear(false);
  ASSERT_TRUE(vc->toolBar());
  EXPECT_EQ(vc->toolBar()->items().size(), 2u);
  open([](kvxUIReportViewController_iphone& s) { s.nsReqAction = "20401"; });
  vc->viewDidAppear(false);
  ASSERT_TRUE(vc->toolBar());
  EXPECT_EQ(vc->toolBar()->items().size(), 3u);
  dev::modifyFacts([](dev::DeviceFacts& f) { f.idiom = dev::InterfaceIdiom::Phone; });
}

}  // namespace

namespace {

// A quote tab page to push on, as the tab bar has it.
struct ReportTabTest : ReportScreenTest {
  std::shared_ptr<ui::TabBarController> tabs = std::make_shared<ui::TabBarController>();
  kvxUINavigationControllerPtr quote;
  void SetUp() override {
    ReportScreenTest::SetUp();
    auto root = std::make_shared<KVXUIBaseViewController>();
    setVcShowKind(*root, kvxPageQuote);
    quote = kvxUINavigationController::make(root);
    quote->setNPageID(kvxPageQuote);
    quote->setNavigationBarHidden(true, false);
    tabs->setViewControllers({quote});
    ui::setRootViewController(*screen.window, tabs);
    KVXAppObj::getShareInstance()->setRootTabBarController(tabs);
    kvxSetCurrentNavController(quote);
    screen.driver.settle();
  }
  void TearDown() override {
    kvxSetCurrentNavController(nullptr);
    KVXAppObj::getShareInstance()->setRootTabBarController(nullptr);
    ui::setRootViewController(*screen.window, nullptr);
    quote.reset();
    ReportScreenTest::TearDown();
  }
};

TEST_F(ReportTabTest, SectorRowsOpenTheirMembersInANestedScreen) {
  struct Case {
    const char* list;
    const char* members;
    int64_t kind;
  } cases[] = {{"20641", "20651", 6}, {"20196", "20199", 5}, {"20643", "20653", 6}};
  for (const auto& c : cases) {
    auto lists = std::make_shared<kvxUIReportViewController_iphone>();
    lists->nsReqAction = c.list;
    lists->nsReqParam = "18016";
    lists->hasReqParam = true;
    quote->pushViewController(lists, false);
    screen.driver.advance(1);
    ASSERT_TRUE(until([&] { return !sim.requests(ns::textIntValue(c.list)).empty(); })) << c.list;
    screen.driver.settle();
    // The list as it stands when a row is tapped (an empty answer would have cleared it).
    lists->pReportGrid->setReqAction(c.list);
    auto sector = std::make_shared<kvxStockInfo>();
    sector->setStockCode("BK0475");
    sector->setStockName("银行板块");
    const size_t before = sim.requests(ns::textIntValue(c.members)).size();
    lists->kvxhqView_setStockCode(lists->pReportGrid.get(), sector);
    screen.driver.advance(1);
    auto members = std::dynamic_pointer_cast<kvxUIReportViewController_iphone>(quote->topViewController());
    ASSERT_TRUE(members && members != lists) << c.list;
    EXPECT_EQ(members->nReportType, c.kind);
    EXPECT_EQ(members->nsReqAction, c.members);
    EXPECT_EQ(members->nsTitle(), "银行板块");
    ASSERT_TRUE(until([&] { return sim.requests(ns::textIntValue(c.members)).size() > before; })) << c.members;
    EXPECT_EQ(sim.requests(ns::textIntValue(c.members)).back().field("StockCode"), "BK0475");
    quote->popToRootViewControllerAnimated(false);
    screen.driver.advance(1);
  }
}

}  // namespace

namespace {

// The home section's "• • •" as the section sends it: the whole market's risers.
TEST_F(ReportScreenTest, TheGainersMoreOpensTheWholeMarketsRankingFilled) {
  kvxRegisterQuoteScreenRoutes();
  auto root = std::make_shared<KVXUIBaseViewController>();
  auto nav = kvxUINavigationController::make(root);
  ui::setRootViewController(*screen.window, nav);
  kvxSetCurrentNavController(nav);
  screen.driver.settle();
  ns::Dictionary params{{"HQMenuID", ns::Value("7")}, {"Market", ns::Value("HS")}, {"Name", ns::Value("涨幅榜")},
                        {"Action", ns::Value("20401")}, {"AccountIndex", ns::Value("0")}, {"Direction", ns::Value("1")}};
  KVXUIBaseVCMsg::OnMsg(1193046, ns::Value(std::static_pointer_cast<ns::Object>(std::make_shared<kvxStockInfo>())),
                        ns::Value(params));
  screen.driver.advance(1);
  auto list = std::dynamic_pointer_cast<kvxUIReportViewController_iphone>(nav->topViewController());
  ASSERT_TRUE(list);
  vc = list;
  auto r = lastRequest(20401);
  EXPECT_EQ(r.field("StockCode"), "");
  EXPECT_EQ(r.field("AccountIndex"), "0");
  EXPECT_EQ(r.field("Direction"), "1");
  ASSERT_TRUE(until([&] { return rowsShown(); }));
  screen.driver.settle();
  // The rows shown are the simulator's risers in order, each at the market's price.
  auto risers = rankings.sorted(0, true);
  ASSERT_GE(risers.size(), 5u);
  ASSERT_TRUE(list->pReportGrid->reportView);
  auto& center = *list->pReportGrid->reportView->inCenterView();
  auto cells = qvtest::drawRecorded(center);
  double lastY = -1;
  for (size_t k = 0; k < 5; ++k) {
    const kvxsim::Instrument* i = risers[k];
    ui::View* name = screen.driver.findByText(i->name, list->pReportGrid.get());
    ASSERT_TRUE(name) << i->code;
    const double y = name->convertPointToView({0, name->bounds().height() / 2}, &center).y;
    EXPECT_GT(y, lastY) << i->code;
    lastY = y;
    // The price drawn on the name's row.
    char last[32];
    std::snprintf(last, sizeof last, "%.*f", i->decimals, market.quote(*i).last / static_cast<double>(i->divisor));
    const cg::DrawRecord* price = qvtest::recordedText(*cells, last);
    ASSERT_TRUE(price) << i->code << " " << last;
    EXPECT_LT(std::abs(price->bounds.midY() - y), center.cellHeight / 2) << i->code;
  }
  qvtest::writePng(screen.driver, "ranking_gainers_full");
  kvxSetCurrentNavController(nullptr);
}

}  // namespace

namespace {

// What the link states say of the channel: a failed or address-less connect and a connect
// again after a failure are down, a connection up, a first connect nothing yet.
TEST(LinkDownStrip, LinkStatesReadAsDownUpOrNothingYet) {
  using S = kvxGCDDataSocket;
  struct Case {
    int64_t flag;
    int down;
  } cases[] = {{S::kConnected, 0}, {S::kFailed, 1},      {S::kFailed | S::kReconnect, 1},
               {S::kNoAddress, 1}, {S::kConnecting, -1}, {S::kConnecting | S::kReconnect, 1},
               {S::kIdle, -1}};
  for (const auto& c : cases) EXPECT_EQ(kvxLinkDownStrip::linkDown(c.flag), c.down) << c.flag;
}

// A strip over figures that come by two channels is down while either one is, up only once
// both are connected; a third channel's state is not its own.
TEST(LinkDownStrip, OneOverTwoChannelsIsDownWhileEitherIs) {
  using S = kvxGCDDataSocket;
  auto strip = kvxLinkDownStrip::make(1 | 2);
  std::vector<bool> told;
  strip->setOnChange([&](bool down) { told.push_back(down); });
  struct Step {
    int64_t session, flag;
    bool down;
  } steps[] = {{1, S::kFailed, true},      {2, S::kFailed, true},
               {1, S::kConnected, true},   {4, S::kConnected, true},
               {2, S::kConnected, false},  {4, S::kFailed, false},
               {2, S::kConnecting, false}, {2, S::kConnecting | S::kReconnect, true},
               {2, S::kConnected, false}};
  for (const auto& st : steps) {
    ns::NotificationCenter::defaultCenter().postNotificationName(
        kvxSocketLinkstate,
        ns::Value(ns::Dictionary{{"session", ns::Value(st.session)}, {"sessionflag", ns::Value(st.flag)}}));
    gcd::drainMainQueue();
    EXPECT_EQ(strip->down(), st.down) << st.session << " " << st.flag;
    EXPECT_EQ(strip->isHidden(), !st.down);
  }
  EXPECT_EQ(told, (std::vector<bool>{true, false, true, false}));
}

// The list keeps its rows when the server goes, and says they are not current; the strip
// goes once the channel, which it asks to come back, is connected again.
TEST_F(ReportScreenTest, AListWhoseServerWentSaysItsRowsAreNotCurrent) {
  open([](kvxUIReportViewController_iphone& s) {
    s.nsReqAction = "20401";
    s.hasReqParam = true;
  });
  ASSERT_TRUE(until([&] { return rowsShown(); }));
  ASSERT_TRUE(vc->linkDownStrip());
  EXPECT_TRUE(vc->linkDownStrip()->isHidden());
  sim.stop();
  ASSERT_TRUE(until([&] { return vc->linkDownStrip()->down(); }));
  EXPECT_FALSE(vc->linkDownStrip()->isHidden());
  EXPECT_EQ(vc->linkDownStrip()->text(), "网络连接断开!行情数据未更新");
  EXPECT_TRUE(rowsShown());
  screen.driver.settle();
  if (auto pngFile = kvx::testing::pngPath("report_list_link_down")) screen.driver.writeScreenPNG(*pngFile);
  // A screen opened meanwhile says so from the start.
  auto later = kvxLinkDownStrip::make(1);
  EXPECT_TRUE(later->down());
  const size_t asked = sim.requests(20401).size();
  ASSERT_TRUE(sim.start()) << sim.lastError();
  ASSERT_TRUE(until(
      [&] {
        screen.driver.advance(1);
        return !vc->linkDownStrip()->down();
      },
      std::chrono::seconds(30)));
  EXPECT_TRUE(vc->linkDownStrip()->isHidden());
  EXPECT_FALSE(later->down());
  // The connected channel serves the list again.
  vc->pReportGrid->onRequestData(true);
  ASSERT_TRUE(until([&] { return sim.requests(20401).size() > asked; }));
}

}  // namespace
