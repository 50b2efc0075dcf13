#include "kvxUISearchStockCodeVCEx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "BDIUtilities.h"
#include "KVXCSystermConfig.h"
#include "KVXInitReportMarketMenu.h"
#include "kvxResourcePath.h"
#include "kvxRouterSupport.h"
#include "kvxSearchTestSupport_test.h"
#include "kvxSelector.h"
#include "kvxUIImagePrivate.h"
#include "kvxKeyChain.h"
#include "kvxMoblieStockComm.h"
#include "kvxUISearchOverlayStockView.h"
#include "kvxUserStock.h"
#include "ui/Pasteboard.h"
#include "ui/Window.h"

namespace {

using namespace srtest;
using namespace std::chrono_literals;

struct SearchScreenTest : SearchFixture {
  std::shared_ptr<ui::NavigationController> nav;
  std::vector<BDIUtilities::Report> events;
  void SetUp() override {
    SearchFixture::SetUp();
    BDIUtilities::shareInstance().setOpenBDI(true);
    BDIUtilities::shareInstance().setAgent([this](const BDIUtilities::Report& r) { events.push_back(r); });
  }
  void TearDown() override {
    BDIUtilities::shareInstance().setAgent(nullptr);
    SearchFixture::TearDown();
  }
  void withTabs(int on) {
    auto config = KVXCSystermConfig::getShareClass();
    ns::Dictionary d = config->pDict() ? *config->pDict() : ns::Dictionary();
    d.set("HQSearchWithButton", ns::Value(std::to_string(on)));
    config->setPDict(d);
  }
  std::shared_ptr<kvxUISearchStockCodeVCEx> open(int64_t type) {
    kvxRegisterStockSearchScreens();
    auto vc = std::dynamic_pointer_cast<kvxUISearchStockCodeVCEx>(kvxMakeScreen("kvxUISearchStockCodeVCEx"));
    EXPECT_TRUE(vc);
    kvxSetScreenMsgType(vc, type);
    auto root = std::make_shared<ui::ViewController>();
    nav = std::make_shared<ui::NavigationController>(root);
    ui::setRootViewController(*screen.window, nav);
    nav->pushViewController(vc, false);
    screen.window->layoutIfNeeded();
    screen.driver.settle();
    return vc;
  }
  std::vector<std::string> shownCodes(const kvxUISearchStockViewEx& v) {
    std::vector<std::string> out;
    for (const auto& s : v.pStockArray) out.push_back(s->stockCode());
    return out;
  }
  void type(kvxUISearchStockCodeVCEx& vc, const std::string& text) { screen.driver.type(vc.pTextField.get(), text); }
};

TEST_F(SearchScreenTest, TypingSearchesEveryChangeAndDropsLateAnswers) {
  connect();
  withTabs(1);
  auto vc = open(12057);
  auto v = vc->pSearchStockView;
  ASSERT_TRUE(v);
  // No history yet: the hot tab and the server's hot list.
  ASSERT_TRUE(until([&] { return v->pStockArray.size() == 10; }));
  EXPECT_TRUE(v->pBtnHotSearch->checked);
  EXPECT_EQ(sim.requests(20191).back().field("StockCode"), "1101,1201,1206,120B");
  EXPECT_EQ(v->pStockArray[0]->stockName(), "海岳银行");
  png("search_hot_list");

  // Three quick changes: three requests; only the last one's answer is shown. The first two
  // are answered after it.
  auto late = sim.hold("late searches");
  sim.onFunction(32, [](const kvxsim::Request& r) {
    auto a = kvxsim::Answer::reply({{"BinData", r.field("StockCode") + "|名" + r.field("StockCode")}, {"NewMarketNo", "4353"}});
    return r.field("StockCode") == "600" ? std::move(a) : std::move(a).heldBy("late searches");
  });
  type(*vc, "6");
  type(*vc, "0");
  type(*vc, "0");
  ASSERT_TRUE(sim.waitForRequests(3, 5s, 32));
  auto sent = sim.requests(32);
  EXPECT_EQ(sent[0].field("StockCode"), "6");
  EXPECT_EQ(sent[2].field("StockCode"), "600");
  for (const auto& r : sent) {
    EXPECT_EQ(r.field("Account"), "1");
    EXPECT_EQ(r.field("NewMarketNo"), "0");
  }
  ASSERT_TRUE(until([&] { return shownCodes(*v) == std::vector<std::string>{"600"}; }));
  late.release();
  ASSERT_TRUE(apptest::channelCaughtUp(kvxMoblieStockComm::getSharehqInstance()));
  screen.driver.settle();
  EXPECT_EQ(shownCodes(*v), std::vector<std::string>{"600"});
  EXPECT_TRUE(v->bHidenSwitch);
  sim.removeFunction(32);
  search = std::make_unique<kvxsim::StockSearch>(sim);  // the demo search again
}

TEST_F(SearchScreenTest, CodeNameAndInitialsFindADemoStockAndAPickIsRecorded) {
  // The shipped add and remove pictures, to see them drawn on the rows.
  std::filesystem::create_directories(bundle.root() / "kvx.bundle/image");
  for (const char* name : {"KVXNavAddStock.png", "KVXNavAddStock@2x.png", "KVXNavDelStock.png", "KVXNavDelStock@2x.png"})
    std::filesystem::copy_file(kvx::testing::sourceDir() / "resources/kvx.bundle/image" / name,
                               bundle.root() / "kvx.bundle/image" / name, std::filesystem::copy_options::overwrite_existing);
  cg::Image::resetCache();
  connect();
  auto vc = open(12057);
  auto v = vc->pSearchStockView;
  // 海岳银行 by its usual reading (银行 háng) and by the other one of 行 (xíng) too.
  for (const char* text : {"600001", "海岳", "HYY", "hyy", "hyyh", "HYYX"}) {
    SCOPED_TRACE(text);
    vc->pTextField->setText("");
    type(*vc, text);
    ASSERT_TRUE(until([&] { return !v->pStockArray.empty() && v->pStockArray[0]->stockCode() == "600001"; }));
    EXPECT_EQ(v->pStockArray[0]->stockType(), 0x1101);
  }
  // The results shown, the field keeps the keys: one more narrows the search.
  vc->pTextField->setText("");
  type(*vc, "hyy");
  ASSERT_TRUE(until([&] { return !v->pStockArray.empty(); }));
  screen.driver.settle();
  EXPECT_TRUE(vc->pTextField->isFirstResponder());
  type(*vc, "h");
  EXPECT_EQ(vc->pTextField->text(), "hyyh");
  ASSERT_TRUE(until([&] { return !v->pStockArray.empty() && v->pStockArray[0]->stockCode() == "600001"; }));
  EXPECT_TRUE(vc->pTextField->isFirstResponder());
  png("search_results");
  // The add image turns to remove at once, the watch list and the event follow.
  cg::Rect row0 = v->pContentView->convertRectToView(v->pContentView->rectForRowAtIndexPath({0, 0}), screen.window.get());
  auto cell = std::dynamic_pointer_cast<kvxUISearchStockTableCellEx>(v->pContentView->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell && cell->addButton);
  EXPECT_FALSE(cell->bOnList);
  {
    // The ⊕ stands out from its row: ink far from the row's own colour.
    auto bmp = screen.driver.renderScreen(2);
    cg::Rect b = cell->addButton->convertRectToView(cell->addButton->bounds(), nullptr);
    cg::Pixel ground = bmp->pixelAt(static_cast<int>((row0.minX() + 60) * 2), static_cast<int>((row0.minY() + 3) * 2));
    int ink = 0;
    double left = 1e9, right = -1, top = 1e9, bottom = -1;
    for (double y = b.minY(); y < b.maxY(); y += 0.5)
      for (double x = b.minX(); x < std::min(b.maxX(), 375.0); x += 0.5) {
        cg::Pixel p = bmp->pixelAt(static_cast<int>(x * 2), static_cast<int>(y * 2));
        if (std::abs(int(p.r) - int(ground.r)) + std::abs(int(p.g) - int(ground.g)) +
                std::abs(int(p.b) - int(ground.b)) <=
            150)
          continue;
        ++ink;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    EXPECT_GT(ink, 60) << "the add picture is drawn on its row";
    // Whole inside the row (its slot reaches past the edge) and round, not stretched.
    EXPECT_LT(right, 373.5);
    EXPECT_NEAR(right - left, bottom - top, 2);
  }
  screen.driver.tap(cell->addButton.get());
  screen.driver.advance(0.01);
  ASSERT_TRUE(until([&] { return kvxUserStock::IndexUserStock(v->pStockArray[0]->GetStockDict()) != -1; }));
  cell = std::dynamic_pointer_cast<kvxUISearchStockTableCellEx>(v->pContentView->cellForRowAtIndexPath({0, 0}));
  EXPECT_TRUE(cell->bOnList);
  EXPECT_EQ(cell->addButton->image(), cell->colours->delImage);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().name, "MEvent");
  EXPECT_EQ(events.back().params.dictionary().get("id").text(), "join_optional");
  EXPECT_EQ(events.back().params.dictionary().get("params").dictionary().get("iid").text(), "600001");
  v->OnBtnAddOrDelStock(kvxSearchAddBtnTagBase);
  EXPECT_EQ(kvxUserStock::IndexUserStock(v->pStockArray[0]->GetStockDict()), -1);
  EXPECT_EQ(events.back().params.dictionary().get("id").text(), "cancel_optional");
  v->OnBtnAddOrDelStock(kvxSearchAddBtnTagBase - 1);  // ignored
  v->OnBtnAddOrDelStock(kvxSearchAddBtnTagBase + 99);

  // The pick: no page asked, so the quote screen (3300); the history keeps it first.
  screen.driver.tapAt(cg::Point(row0.origin.x + 60, row0.midY()));
  ASSERT_TRUE(until([&] { return !routed.empty(); }));
  EXPECT_EQ(routed.back().msg, 3300);
  EXPECT_EQ(routed.back().w.objectAs<kvxStockInfo>()->stockCode(), "600001");
  ASSERT_TRUE(until([&] { return kvxLoadArrayPlist(kvxHisStockPlist).value_or(ns::Array{}).size() == 1; }));
}

// The pick closes the screen and its view goes before the history is written: the record
// outlives them, and the next search (the shipped settings: no tabs) lists it.
TEST_F(SearchScreenTest, APickThatClosesTheScreenIsInTheNextSearchsHistory) {
  connect();
  auto vc = open(12057);
  type(*vc, "600001");
  ASSERT_TRUE(until([&] {
    return !vc->pSearchStockView->pStockArray.empty() && vc->pSearchStockView->pStockArray[0]->stockCode() == "600001";
  }));
  std::weak_ptr<kvxUISearchStockViewEx> view = vc->pSearchStockView;
  std::weak_ptr<kvxUISearchStockCodeVCEx> closed = vc;
  {
    auto v = vc->pSearchStockView;
    v->didSelectRowAtIndexPath(*v->pContentView, {0, 0});
  }
  vc.reset();
  EXPECT_EQ(nav->topViewController(), nav->viewControllers().front());
  ASSERT_TRUE(closed.expired());
  ASSERT_TRUE(view.expired());
  ASSERT_TRUE(until([&] { return !kvxLoadArrayPlist(kvxHisStockPlist).value_or(ns::Array{}).empty(); }));
  ASSERT_FALSE(routed.empty());
  EXPECT_EQ(routed.back().msg, 3300);

  auto again = open(12057);
  EXPECT_EQ(shownCodes(*again->pSearchStockView), (std::vector<std::string>{"600001", kvxRecentClearCode}));
  EXPECT_TRUE(screen.driver.findByText("海岳银行"));
  EXPECT_TRUE(screen.driver.findByText("清除搜索历史"));
  png("search_history_after_pick");
}

TEST_F(SearchScreenTest, ASearchWithoutResultSaysSo) {
  connect();
  auto vc = open(12057);
  auto v = vc->pSearchStockView;
  ASSERT_TRUE(v && v->pNoResultLabel);
  EXPECT_TRUE(v->pNoResultLabel->isHidden());  // nothing searched yet
  struct Case {
    const char* text;
    bool found;
  } cases[] = {{"999999", false}, {"600001", true}, {"QQQZZ", false}, {"海岳", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    size_t asked = sim.requests(32).size();
    vc->pTextField->setText("");
    type(*vc, c.text);
    ASSERT_TRUE(sim.waitForRequests(asked + 1, 5s, 32));
    // What the simulator's demo search answers for the text decides the screen.
    ASSERT_TRUE(until([&] { return v->pNoResultLabel->isHidden() == c.found && v->pStockArray.empty() != c.found; }));
    if (!c.found) {
      EXPECT_EQ(v->pNoResultLabel->text(), "无匹配结果");
      png("search_no_result");
    }
  }
  // Emptying the text shows the lists again without the words.
  v->RequestStock("");
  EXPECT_TRUE(v->pNoResultLabel->isHidden());
}

// Each result names its board by the kind the demo server gives it: the growth board and the
// ETFs are not taken for the B shares and the small and medium board.
TEST_F(SearchScreenTest, EachResultNamesItsBoard) {
  connect();
  // The names by kind, as the start-up's menu step leaves them before a menu is loaded.
  KVXInitReportMarketMenu::initShareInstance();
  struct Case {
    int64_t screen;  // 12035: the options' search
    const char* code;
    const char* board;
  } cases[] = {{12057, "600001", "A股"}, {12057, "000001", "A股"},  {12057, "300001", "创业板"},
               {12057, "200011", "B股"}, {12057, "900901", "B股"},  {12057, "510001", "ETF"},
               {12057, "159001", "ETF"}, {12057, "501001", "基金"}, {12035, "10000873", "期权"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    auto vc = open(c.screen);
    auto v = vc->pSearchStockView;
    type(*vc, c.code);
    ASSERT_TRUE(until([&] { return !v->pStockArray.empty() && v->pStockArray[0]->stockCode() == c.code; }));
    screen.driver.settle();
    auto cell = std::dynamic_pointer_cast<kvxUISearchStockTableCellEx>(v->pContentView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell && cell->marketLabel);
    EXPECT_EQ(cell->marketLabel->text(), c.board);
    if (std::string(c.code) == "300001") png("search_growth_board");
  }
  KVXInitReportMarketMenu::freeShareInstance();
}

// A server that cannot be reached: the search is not written or waits on the connect being
// made (whichever the channel's first connect has come to), the connect fails, and the
// list says there is no match within a few seconds of the test clock instead of staying blank
// (the channel's time-out would be half a minute).
TEST_F(SearchScreenTest, ADeadServerSaysNoMatch) {
  sim.stop();
  auto vc = open(12057);
  auto v = vc->pSearchStockView;
  ASSERT_TRUE(v && v->pNoResultLabel);
  type(*vc, "600001");
  auto toldWithin = [&](double seconds) {
    for (double t = 0; t < seconds; t += 0.25) {
      if (until([&] { return !v->pNoResultLabel->isHidden(); }, 200ms)) return true;
      screen.driver.advance(0.25);
    }
    return false;
  };
  ASSERT_TRUE(toldWithin(5));
  EXPECT_EQ(v->pNoResultLabel->text(), "无匹配结果");
  EXPECT_TRUE(v->pStockArray.empty());
  png("search_server_unreachable");
  // A new text goes out again and, the server still gone, says the same.
  vc->pTextField->setText("");
  v->RequestStock("");
  EXPECT_TRUE(v->pNoResultLabel->isHidden());
  type(*vc, "海岳");
  ASSERT_TRUE(toldWithin(5));
}

// A search asked while the channel's first connect is still being made (the screen's opening
// starts it, nothing waits for it) goes out once: written onto the connection being made, the
// connect that is made sends it, and no second copy follows.
TEST_F(SearchScreenTest, ASearchAskedWhileTheChannelConnectsGoesOnce) {
  kvxRegisterStockSearchScreens();
  auto vc = std::dynamic_pointer_cast<kvxUISearchStockCodeVCEx>(kvxMakeScreen("kvxUISearchStockCodeVCEx"));
  ASSERT_TRUE(vc);
  kvxSetScreenMsgType(vc, 12057);
  nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
  ui::setRootViewController(*screen.window, nav);
  nav->pushViewController(vc, false);
  screen.window->layoutIfNeeded();
  auto v = vc->pSearchStockView;
  ASSERT_TRUE(v);
  vc->pTextField->setText("600001");
  v->RequestStock("600001");
  ASSERT_TRUE(until([&] { return !v->pStockArray.empty() && v->pStockArray[0]->stockCode() == "600001"; }));
  ASSERT_TRUE(apptest::channelCaughtUp(kvxMoblieStockComm::getSharehqInstance()));
  screen.driver.settle();
  size_t asked = 0;
  for (const auto& r : sim.requests(32)) asked += r.field("StockCode") == "600001";
  EXPECT_EQ(asked, 1u);
  EXPECT_TRUE(v->pNoResultLabel->isHidden());
}

TEST_F(SearchScreenTest, HistoryIsNewestFirstUniqueAndAtMostTwenty) {
  auto v = kvxHqBaseView::create<kvxUISearchStockViewEx>(cg::Rect(0, 0, 375, 600));
  auto stock = [](const std::string& code, int type = 4353) {
    auto s = std::make_shared<kvxStockInfo>();
    s->setStockCode(code);
    s->setStockName("名" + code);
    s->setStockType(type);
    return s;
  };
  for (int i = 0; i < 25; ++i) v->RecordHistory(*stock(std::to_string(100 + i)));
  auto list = kvxLoadArrayPlist(kvxHisStockPlist).value();
  ASSERT_EQ(list.size(), 20u);
  EXPECT_EQ(list[0].dictionary().get("Code").text(), "124");
  EXPECT_EQ(list[19].dictionary().get("Code").text(), "105");
  v->RecordHistory(*stock("110"));
  list = kvxLoadArrayPlist(kvxHisStockPlist).value();
  EXPECT_EQ(list.size(), 20u);
  EXPECT_EQ(list[0].dictionary().get("Code").text(), "110");
  EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const ns::Value& e) { return e.dictionary().get("Code").text() == "110"; }), 1);
  EXPECT_EQ(v->IndexUserStock(*stock("110")), 0);
  EXPECT_EQ(v->IndexUserStock(*stock("999")), -1);
  // The option search keeps its own file.
  v->nMsgType = 12035;
  EXPECT_EQ(v->IndexUserStock(*stock("110")), -1);
}

TEST_F(SearchScreenTest, HistoryTabAndClearingIt) {
  connect();
  withTabs(1);
  auto first = std::make_shared<kvxStockInfo>();
  first->setStockDict(ns::Dictionary{{"Code", ns::Value("000001")}, {"Name", ns::Value("南粤银行")}, {"StockType", ns::Value("4609")}});
  kvxSaveArrayPlist(ns::Array{ns::Value(first->GetStockDict())}, kvxHisStockPlist);
  auto vc = open(12057);
  auto v = vc->pSearchStockView;
  EXPECT_TRUE(v->pBtnHisSearch->checked);
  ASSERT_EQ(v->pStockArray.size(), 2u);
  EXPECT_EQ(v->pStockArray[1]->stockCode(), kvxRecentClearCode);
  screen.window->layoutIfNeeded();
  png("search_history");
  EXPECT_TRUE(screen.driver.findByText("清除搜索历史"));
  // A search hides the tabs; emptying the text brings them and the history back.
  type(*vc, "000001");
  ASSERT_TRUE(until([&] { return v->bHidenSwitch; }));
  vc->pTextField->OnClearText();
  EXPECT_FALSE(v->bHidenSwitch);
  ASSERT_EQ(v->pStockArray.size(), 2u);
  // The clear row asks first; OK empties the history and the clear row goes.
  v->didSelectRowAtIndexPath(*v->pContentView, {0, 1});
  auto* box = screen.driver.findByText("是否清空历史搜索记录?");
  ASSERT_TRUE(box);
  auto* ok = screen.driver.findByText("确定");
  ASSERT_TRUE(ok);
  screen.driver.tap(ok);
  screen.driver.settle();
  EXPECT_TRUE(v->pStockArray.empty());
  EXPECT_TRUE(kvxLoadArrayPlist(kvxHisStockPlist).value_or(ns::Array{}).empty());
}

TEST_F(SearchScreenTest, OptionSearchHasNoTabsEightCharactersAndTheOptionMarket) {
  connect();
  withTabs(1);
  auto vc = open(12035);
  auto v = vc->pSearchStockView;
  EXPECT_TRUE(v->pBtnHotSearch->isHidden());
  EXPECT_EQ(v->pContentView->frame().origin.y, 0);
  EXPECT_EQ(vc->pTextField->maxlen, 8);
  type(*vc, "10000873");
  ASSERT_TRUE(sim.waitForRequests(8, 5s, 32));
  EXPECT_EQ(sim.requests(32).back().field("NewMarketNo"), "24832");
  EXPECT_EQ(sim.requests(32).back().field("StockCode"), "10000873");
  EXPECT_FALSE(vc->pTextField->isFirstResponder());
  ASSERT_TRUE(until([&] { return v->pStockArray.size() == 1; }));
  v->OnBtnAddOrDelStock(kvxSearchAddBtnTagBase);
  EXPECT_NE(kvxUserStock::IndexGGQQUserStock(v->pStockArray[0]->GetStockDict()), -1);
  EXPECT_EQ(kvxUserStock::IndexUserStock(v->pStockArray[0]->GetStockDict()), -1);
}

TEST_F(SearchScreenTest, ServiceCodesInAnyCase) {
  connect();
  withTabs(0);
  struct Case {
    const char* text;
    int64_t msg;  // routed, 0: none
  } cases[] = {{".PwOmQ", 5812}, {"..YEBR", 3101}, {".vomst", 0}};
  kvxKeyChain::save("com.kvx.logmobile", ns::Value("13800000000"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    routed.clear();
    auto vc = open(12057);
    type(*vc, c.text);
    if (c.msg) {
      ASSERT_EQ(numbers(), std::vector<int64_t>{c.msg});
      EXPECT_EQ(vc->pTextField->text(), "");
    } else {
      EXPECT_TRUE(routed.empty());
    }
  }
  EXPECT_EQ(kvxKeyChain::load("com.kvx.logmobile").stringValue(), "");
  // A theme code switches the theme and still searches the typed text.
  auto vc = open(12057);
  size_t before = sim.requestCount(32);
  type(*vc, "WEMBO1");
  EXPECT_EQ(vc->pTextField->text(), "");
  EXPECT_TRUE(until([&] { return sim.requestCount(32) >= before + 6 && sim.requests(32).back().field("StockCode") == "WEMBO1"; }))
      << sim.requestCount(32) << " " << before << " " << sim.requests(32).back().field("StockCode");
}

struct FakePage : ns::Object {
  std::string className() const override { return "kvxBaseUIWebView"; }
  std::vector<std::string> scripts;
};

TEST_F(SearchScreenTest, APagesPickRunsItsScriptWithLiterals) {
  kvxRegisterClass("kvxBaseUIWebView", "", [] { return std::make_shared<FakePage>(); });
  kvxRegisterSelector("kvxBaseUIWebView", "kvxStringByEvaluatingJavaScriptFromString:", [](ns::Object& self, const ns::Array& a) {
    static_cast<FakePage&>(self).scripts.push_back(a.at(0).stringValue());
    return ns::Value();
  });
  auto page = std::make_shared<FakePage>();
  auto stock = std::make_shared<kvxStockInfo>();
  stock->setStockCode(std::string("600001"));
  stock->setStockName(std::string("海'岳\"</script>"));
  struct Case {
    std::string script, expected;
  } cases[] = {
      {"pick('($stockcode)','($stockname)')", "pick(\"600001\",\"海'岳\\\"</script>\")"},
      {"pick(($stockcode))", "pick(\"600001\")"},
      {"pick(\"($stockcode)\")", "pick(\"600001\")"},
  };
  for (const auto& c : cases) {
    auto vc = open(12057);
    vc->nsURL = "JsFuncName=" + c.script;
    vc->lParam = ns::Value(std::static_pointer_cast<ns::Object>(page));
    vc->kvxhqView_setStockCode(nullptr, stock);
    ASSERT_FALSE(page->scripts.empty());
    EXPECT_EQ(page->scripts.back(), c.expected);
  }
  EXPECT_TRUE(routed.empty());
  // Without a name the placeholder stays.
  stock->setStockName(std::string());
  EXPECT_EQ(kvxUISearchStockCodeVCEx::ScriptForPick("f('($stockcode)','($stockname)')", *stock), "f(\"600001\",'($stockname)')");
  // Another sender gets the quote screen.
  auto vc = open(12057);
  vc->nsURL = "JsFuncName=f(($stockcode))";
  vc->lParam = ns::Value(std::make_shared<ns::Object>());
  vc->kvxhqView_setStockCode(nullptr, stock);
  EXPECT_EQ(numbers(), std::vector<int64_t>{3300});
}

TEST_F(SearchScreenTest, ScannedTextsOpenOnlyAsWebAddresses) {
  ui::URLOpener::resetForTests();
  ui::URLOpener::shared().registerScheme("https");
  kvxUISearchStockCodeVCEx::OpenScannedText("HTTPS://example.com/a");
  kvxUISearchStockCodeVCEx::OpenScannedText("javascript:alert(1)");
  kvxUISearchStockCodeVCEx::OpenScannedText("file:///etc/passwd");
  EXPECT_EQ(ui::URLOpener::shared().openedURLs(), std::vector<std::string>{"HTTPS://example.com/a"});
}

struct OverlayOwner : kvxHqBaseViewDelegate {
  std::vector<std::string> picks;
  std::optional<bool> kvxhqView_setStockCode(ui::View*, const kvxStockInfoPtr& s) override {
    picks.push_back(s->stockCode());
    return true;
  }
};

TEST_F(SearchScreenTest, OverlayOpensClosesSearchesAndHandsThePickBack) {
  connect();
  auto owner = std::make_shared<OverlayOwner>();
  auto o = kvxUISearchOverlayStockView::kvxShowSearchOverlayStockView(owner, 0, cg::AffineTransform{});
  ASSERT_TRUE(o);
  EXPECT_EQ(screen.window->viewWithTag(kvxSearchOverlayTag), o.get());
  EXPECT_TRUE(screen.window->layer()->animationForKey("movein"));
  EXPECT_TRUE(o->pTextField->isFirstResponder());
  const auto plainKeyboard = std::make_pair(o->pTextField->keyboardType, o->pTextField->kvxKeyboardType);
  // A second call closes it.
  EXPECT_FALSE(kvxUISearchOverlayStockView::kvxShowSearchOverlayStockView(owner, 0, cg::AffineTransform{}));
  EXPECT_FALSE(screen.window->viewWithTag(kvxSearchOverlayTag));
  // Rotated: the numeric-only keyboard.
  auto rotated = kvxUISearchOverlayStockView::kvxShowSearchOverlayStockView(owner, 0, cg::AffineTransform::rotation(1.5707963));
  ASSERT_TRUE(rotated);
  EXPECT_NE(std::make_pair(rotated->pTextField->keyboardType, rotated->pTextField->kvxKeyboardType), plainKeyboard);
  kvxUISearchOverlayStockView::kvxShowSearchOverlayStockView(owner, 0, cg::AffineTransform{});

  o = kvxUISearchOverlayStockView::kvxShowSearchOverlayStockView(owner, 0, cg::AffineTransform{});
  screen.driver.type(o->pTextField.get(), "60000");
  EXPECT_TRUE(o->pTextField->isFirstResponder());
  screen.driver.type(o->pTextField.get(), "1");
  EXPECT_FALSE(o->pTextField->isFirstResponder());  // the sixth character
  ASSERT_TRUE(sim.waitForRequests(6, 5s, 32));
  EXPECT_EQ(sim.requests(32).back().field("StockCode"), "600001");
  ASSERT_TRUE(until([&] { return o->pStockArray.size() == 1; }));
  // Emptying keeps the results.
  o->RequestStock("");
  EXPECT_EQ(o->pStockArray.size(), 1u);
  o->didSelectRowAtIndexPath(*o->pContentView, {0, 0});
  EXPECT_EQ(owner->picks, std::vector<std::string>{"600001"});
  screen.driver.advance(0.3);
  screen.driver.settle();
  EXPECT_FALSE(screen.window->viewWithTag(kvxSearchOverlayTag));
}

}  // namespace
