// The shipped trade pages in the web engine, against the demo server's trade accounts over
// loopback (an ordinary and a credit login at the server, their sessions handed to the app
// as the login form does): the strips under the order forms list the holdings and open
// orders, a tapped holding goes back to its form, a withdraw is confirmed in the page and
// withdraws at the server; the whole pages open their rows, their forms and their withdraw;
// every function the pages ask is answered. Needs a display (ctest runs the program under
// xvfb-run); skips without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>

#include "SimMarket.h"
#include "SimTestRequest.h"
#include "SimTradeAccounts.h"
#include "SimTradeBank.h"
#include "SimTradeHK.h"
#include "SimTradeQueries.h"
#include "foundation/FileManager.h"
#include "foundation/Text.h"
#include "graphics/Image.h"
#include "kvxHTTPDataExten.h"
#include "kvxLocalService.h"
#include "kvxUserData.h"
#include "kvxWebViewTestSupport_test.h"

namespace {

namespace fs = std::filesystem;

fs::path tradePagesSite() { return kvx::testing::sourceDir() / "resources/kvx.bundle/site"; }

// "site_trade_pt_chicang_1" for "/trade/pt/chicang.html?type=1".
std::string tradePagesPngName(const std::string& page) {
  std::string name = ns::replaceOccurrences(page.substr(std::string("/trade/").size()), ".html", "");
  name = ns::replaceOccurrences(ns::replaceOccurrences(name, "?type=", "_"), "/", "_");
  if (!name.empty() && name.back() == '_') name += "tab";
  return "site_trade_" + name;
}

class TradePagesEngine : public kvxwebtest::BrowserTest {
 protected:
  bool headless() const override { return false; }
  void SetUp() override {
    if (!web::WebView::engineAvailable()) GTEST_SKIP() << "no display: the engine does not run";
    BrowserTest::SetUp();
    sim.onFunction(255, kvxsim::pageSiteHandler(tradePagesSite().string()));
    accounts = std::make_unique<kvxsim::TradeAccounts>(sim);
    queries = std::make_unique<kvxsim::TradeQueries>(sim, *accounts);
    bank = std::make_unique<kvxsim::TradeBank>(sim, *accounts);
    hk = std::make_unique<kvxsim::TradeHK>(sim, *accounts, market);
    kvxsim::TradeQueries::seedOpenOrders(*accounts, kvxsim::simOrderSession());
    kvxsim::TradeQueries::seedCreditHoldings(*accounts);
    kvxsim::TradeBank::seedCreditOrders(*accounts, kvxsim::simOrderSession());
    kvxsim::TradeHK::seedHoldings(*accounts);
    kvxHTTPDataExten::registerHooks();
    kvxRegisterLocalService();
    ptToken = logIn(kvxsim::kSimPtAccount, 100, "ZJACCOUNT", 0);
    creditToken = logIn(kvxsim::kSimCreditAccount, 104, "RZRQZJACCOUNT", 1);
  }
  void TearDown() override {
    hk.reset();
    bank.reset();
    queries.reset();
    accounts.reset();
    BrowserTest::TearDown();
  }
  // A login at the server whose answer the app takes as the login form does; its token.
  std::string logIn(const char* fund, int function, const char* type, int64_t loginType) {
    auto answer = accounts->answer(kvxsim::simRequest(
        function, {{"account", fund}, {"password", kvxsim::kSimTradePassword}, {"accounttype", type}}));
    std::string token = kvxsim::simField(answer, "Token");
    EXPECT_FALSE(token.empty()) << fund;
    auto parse = std::make_shared<kvxNewMSParse>();
    parse->setDictvalue(answer.fields);
    kvxZJAccountInfo account;
    account.setNsAccount(fund);
    account.setNsAccountType(type);
    EXPECT_TRUE(kvxJYLoginInfo::SetLoginInAccount(*parse, kvxsim::kSimTradePassword, &account, loginType));
    // The session's token in the login's slot, where the channel keeps an answer's token
    // (an answer made here holds text, which the login does not take as the token).
    if (auto login = kvxJYLoginInfo::GetCurJYLoginInfo(loginType))
      kvxUserData::getShareClass()->setAccountToken(token, uint64_t(loginType), uint64_t(login->GetTokenIndex()));
    return token;
  }
  bool open(const std::string& path) {
    make();
    size_t before = owner->finishes.size();
    web->setWebURL(base + path);
    return web::WebView::waitFor([&] { return owner->finishes.size() > before && top() && !top()->isLoading(); }, 20);
  }
  std::string js(const std::string& script) { return top()->stringByEvaluatingJavaScriptFromString(script); }
  std::string state(const std::string& id) {
    return js("(document.getElementById('" + id + "')||{getAttribute(){return 'none'}}).getAttribute('data-state')");
  }
  // Waits until the script's element says it is done (anything but empty or busy).
  bool settled(const std::string& id, const std::string& want = "filled") {
    return web::WebView::waitFor([&] { return state(id) == want; }, 20);
  }
  std::string texts(const std::string& selector, const std::string& attribute = "") {
    std::string read = attribute.empty() ? "e.textContent" : "e.getAttribute('" + attribute + "')";
    return js("Array.prototype.map.call(document.querySelectorAll('" + selector + "'),function(e){return " + read +
              "}).join(',')");
  }
  cg::Rect box(const std::string& selector) {
    std::string r = js("(function(){var e=document.querySelector('" + selector +
                       "');if(!e)return '';var b=e.getBoundingClientRect();return [b.left,b.top,b.width,b.height].join(',');})()");
    auto v = ns::componentsSeparatedByString(r, ",");
    if (v.size() != 4) return cg::Rect();
    return cg::Rect(std::stod(v[0]), std::stod(v[1]), std::stod(v[2]), std::stod(v[3]));
  }
  // A tap on the middle of an element, through the window (the browser's frame starts at y 64).
  void tapOn(const std::string& selector) {
    cg::Rect b = box(selector);
    ASSERT_GT(b.width(), 0) << selector;
    screen.driver.tapAt({b.midX(), 64 + b.midY()});
  }
  // A snapshot taken after the page's last change.
  void freshSnapshot() {
    const uint64_t shots = top()->snapshotCount();
    top()->takeSnapshot();
    EXPECT_TRUE(web::WebView::waitFor([&] { return top()->snapshotCount() > shots; }));
    screen.driver.settle();
  }
  void freshPng(const std::string& name) {
    freshSnapshot();
    png(name);
  }
  // Light text on the dark pages: a snapshot with enough bright pixels inside the box.
  int brightPixels(const cg::Rect& r) {
    freshSnapshot();
    int bright = 0;
    web::WebView::waitFor([&] {
      top()->takeSnapshot();
      auto img = top()->pageSnapshot();
      if (!img || img->size().width <= 0) return false;
      const double s = img->pixelWidth() / img->size().width;
      bright = 0;
      for (int y = int(r.minY() * s); y < int(r.maxY() * s) && y < img->pixelHeight(); ++y)
        for (int x = int(r.minX() * s); x < int(r.maxX() * s) && x < img->pixelWidth(); ++x)
          if (y >= 0 && x >= 0 && img->pixelAt(x, y).g > 150) ++bright;
      return bright > 20;
    });
    return bright;
  }
  // The router's record from now on: each tap is one request.
  bool routedOnce(const std::string& want) {
    bool got = web::WebView::waitFor([&] { return !routed.empty(); }, 10);
    screen.driver.advance(0.3);
    bool once = got && routed == std::vector<std::string>{want};
    if (!once) {
      std::string all;
      for (const auto& r : routed) all += r + " | ";
      ADD_FAILURE() << "routed: " << all << "want " << want;
    }
    routed.clear();
    return once;
  }
  kvxsim::SimCustomer customer(const char* fund) { return *accounts->customer(fund); }
  std::string orderStatus(const char* fund, const std::string& id) {
    for (const auto& o : customer(fund).orders)
      if (o.id == id) return o.status;
    return "";
  }

  kvxsim::Market market;
  std::unique_ptr<kvxsim::TradeAccounts> accounts;
  std::unique_ptr<kvxsim::TradeQueries> queries;
  std::unique_ptr<kvxsim::TradeBank> bank;
  std::unique_ptr<kvxsim::TradeHK> hk;
  std::string ptToken, creditToken;
};

TEST_F(TradePagesEngine, PositionStripsListTheHoldingsAndATapGoesBackToTheForm) {
  struct Case {
    const char* page;
    const char* fund;
    std::string codes;
    std::string routed;  // the first holding tapped
    std::string count;   // the strip's count: the kind's holdings by market, the account's when more
  } cases[] = {
      {"/trade/pt/chicang.html?type=0", kvxsim::kSimPtAccount, "600001,000002,300001", "3102:12310/?stockcode=600001",
       "沪深 3 只(共5)"},
      {"/trade/pt/chicang.html?type=1", kvxsim::kSimPtAccount, "600001,000002,300001", "3102:12311/?stockcode=600001",
       "沪深 3 只(共5)"},
      // A kind the page does not know sends no number of its own: the sell form.
      {"/trade/pt/chicang.html?type=99999", kvxsim::kSimPtAccount, "600001,000002,300001",
       "3102:12311/?stockcode=600001", "沪深 3 只(共5)"},
      {"/trade/fjjj/chicang.html?type=0", kvxsim::kSimPtAccount, "600001,000002,300001", "3102:12770/?stockcode=600001",
       "沪深 3 只(共5)"},
      {"/trade/xy/chicang.html?type=15012", kvxsim::kSimCreditAccount, "600001,000002", "3102:15012/?stockcode=600001",
       "沪深 2 只"},
      {"/trade/xy/chicang.html?type=3924", kvxsim::kSimCreditAccount, "600001,000002", "3100:3924/?stockcode=600001",
       "沪深 2 只"},
      {"/trade/hk/chicang.html?type=16010", kvxsim::kSimPtAccount, "00801,00802", "3102:16010/?stockcode=00801",
       "港股通 2 只"},
      // The connect trade home's tab: no form under it.
      {"/trade/hk/chicang.html?type=", kvxsim::kSimPtAccount, "00801,00802", "3102:16011/?stockcode=00801",
       "港股通 2 只"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    ASSERT_TRUE(open(c.page));
    ASSERT_TRUE(settled("tr-list")) << state("tr-list");
    EXPECT_EQ(texts("#tr-list tr", "data-code"), c.codes);
    const std::string sum = js("document.getElementById('tr-sum').textContent");
    EXPECT_EQ(sum.substr(0, c.count.size()), c.count) << sum;
    // The first row's quantities are the server's.
    std::string first = ns::componentsSeparatedByString(c.codes, ",")[0];
    const auto held = customer(c.fund).holdings;
    auto h = std::find_if(held.begin(), held.end(), [&](const auto& x) { return x.code == first; });
    ASSERT_NE(h, held.end());
    EXPECT_EQ(js("document.querySelector('#tr-list tr td:nth-child(2) b').textContent"), std::to_string(h->quantity));
    EXPECT_GT(brightPixels(box("#tr-list tr")), 20);
    freshPng(tradePagesPngName(c.page));
    routed.clear();
    tapOn("#tr-list tr");
    routedOnce(c.routed);
    EXPECT_NE(js("document.querySelector('#tr-list tr').className").find("tr-picked"), std::string::npos);
    // Shown again: read afresh, the tapped holding still marked.
    const size_t asked = sim.requests(std::string(c.page).find("/hk/") != std::string::npos ? 5106 : 117).size() +
                         sim.requests(403).size();
    js("GoBackOnLoad()");
    ASSERT_TRUE(web::WebView::waitFor([&] {
      return sim.requests(std::string(c.page).find("/hk/") != std::string::npos ? 5106 : 117).size() +
                 sim.requests(403).size() > asked;
    }));
    ASSERT_TRUE(settled("tr-list"));
    EXPECT_NE(js("document.querySelector('#tr-list tr').className").find("tr-picked"), std::string::npos);
  }
  // The ordinary strip's figures: the server's profit and its column of the cost and price.
  ASSERT_TRUE(open("/trade/pt/chicang.html?type=1"));
  ASSERT_TRUE(settled("tr-list"));
  EXPECT_EQ(js("document.querySelector('#tr-list tr td:nth-child(3) b').textContent"), "9.85");
  EXPECT_EQ(js("document.querySelector('#tr-list tr td:nth-child(3) i').textContent"), "10.20");
  EXPECT_EQ(js("document.querySelector('#tr-list tr td:nth-child(4) b').textContent"), "+350.00");
  EXPECT_EQ(js("document.querySelector('#tr-list tr td:nth-child(4) b').className"), "tr-up");
  // Only the Shanghai and Shenzhen holdings: the connect and transfer-system ones have forms of their own.
  EXPECT_EQ(texts("#tr-list tr", "data-code").find("00801"), std::string::npos);
}

TEST_F(TradePagesEngine, WithdrawStripsWithdrawAtTheServerOnceConfirmed) {
  // An open connect buy, placed at the server.
  const double before = customer(kvxsim::kSimPtAccount).available;
  auto placed = hk->answer(kvxsim::simRequest(5102, {{"Token", ptToken},
                                                      {"StockCode", "00801"},
                                                      {"WTAccountType", "HKACCOUNT"},
                                                      {"WTACCOUNT", "H880001003"},
                                                      {"price", "230"},
                                                      {"Volume", "100"},
                                                      {"Direction", "B"}}));
  const std::string hkOrder = kvxsim::simField(placed, "answerno");
  ASSERT_FALSE(hkOrder.empty());
  struct Case {
    const char* page;
    const char* fund;
    std::string ids;  // the open orders shown
    std::string id;   // the one withdrawn
    int function;
    std::string account;
  } cases[] = {
      {"/trade/pt/withdraw.html", kvxsim::kSimPtAccount, "901,902", "901", 120, "A880001001"},
      {"/trade/fjjj/withdraw.html", kvxsim::kSimPtAccount, "902", "902", 120, "0880001002"},
      {"/trade/xy/withdraw.html", kvxsim::kSimCreditAccount, "C901", "C901", 401, "E880101001"},
      {"/trade/hk/withdraw.html", kvxsim::kSimPtAccount, hkOrder, hkOrder, 120, "H880001003"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    sim.clearRecord();
    ASSERT_TRUE(open(c.page));
    ASSERT_TRUE(settled("tr-list")) << js("document.body.innerText");
    EXPECT_EQ(texts("#tr-list tr", "data-id"), c.ids);
    const std::string row = "#tr-list tr[data-id=\"" + c.id + "\"]";
    EXPECT_GT(brightPixels(box(row)), 20);
    // Cancelled in the page's box: nothing is sent.
    tapOn(row + " .tr-w");
    ASSERT_TRUE(web::WebView::waitFor([&] { return js("String(document.getElementById('tr-sheet').hidden)") == "false"; }));
    EXPECT_NE(js("document.getElementById('tr-sheet-text').textContent").find("合同号 " + c.id), std::string::npos);
    freshPng(tradePagesPngName(c.page) + "_box");
    tapOn("#tr-sheet-no");
    ASSERT_TRUE(web::WebView::waitFor([&] { return js("String(document.getElementById('tr-sheet').hidden)") == "true"; }));
    screen.driver.advance(0.3);
    EXPECT_EQ(sim.requestCount(c.function), 0u);
    EXPECT_EQ(orderStatus(c.fund, c.id), "已报");
    // Confirmed: one withdraw of that order at the server, and the list without it.
    tapOn(row + " .tr-w");
    ASSERT_TRUE(web::WebView::waitFor([&] { return js("String(document.getElementById('tr-sheet').hidden)") == "false"; }));
    tapOn("#tr-sheet-ok");
    ASSERT_TRUE(web::WebView::waitFor([&] { return state("tr-msg") == "done" || state("tr-msg") == "error"; }, 20));
    EXPECT_EQ(js("document.getElementById('tr-msg').textContent"), "撤单成功,合同号:" + c.id);
    ASSERT_EQ(sim.requests(c.function).size(), 1u);
    EXPECT_EQ(sim.requests(c.function)[0].field("CommBatchEntrustInfo"), "," + c.account + "," + c.id + ";");
    EXPECT_EQ(orderStatus(c.fund, c.id), "已撤");
    ASSERT_TRUE(web::WebView::waitFor([&] { return texts("#tr-list tr", "data-id").find(c.id) == std::string::npos; }));
    freshPng(tradePagesPngName(c.page) + "_withdrawn");
    // Shown again (a tab, the form's strip), the page lists anew without that answer over it.
    js("GoBackOnLoad()");
    ASSERT_TRUE(settled("tr-list", texts("#tr-list tr", "data-id").empty() ? "empty" : "filled"));
    EXPECT_EQ(js("document.getElementById('tr-msg').textContent"), "");
    EXPECT_EQ(state("tr-msg"), "");
  }
  // What the buys held back came back: the seeded 100 at 9.80 and the whole connect buy.
  EXPECT_NEAR(customer(kvxsim::kSimPtAccount).available, before + 980, 0.005);
  // With nothing left to withdraw the strip says so.
  ASSERT_TRUE(open("/trade/pt/withdraw.html"));
  ASSERT_TRUE(settled("tr-list", "empty"));
  EXPECT_EQ(js("document.querySelector('#tr-list td').textContent"), "暂无可撤委托");
}

TEST_F(TradePagesEngine, WholePagesOpenARowAndReachTheFormsAndTheWithdraw) {
  // The ordinary positions: the funds card and a card a holding.
  ASSERT_TRUE(open("/trade/pt/chicang_detail.html"));
  ASSERT_TRUE(settled("tr-list"));
  ASSERT_TRUE(settled("tr-funds"));
  EXPECT_EQ(texts("#tr-list > li", "data-code"), "600001,000002,300001");
  EXPECT_NE(js("document.getElementById('tr-funds').textContent").find("可用资金149,020.00"), std::string::npos)
      << js("document.getElementById('tr-funds').textContent");
  EXPECT_EQ(js("document.querySelector('#tr-list > li .tr-more-info').offsetHeight"), "0");
  tapOn("#tr-list > li");
  ASSERT_TRUE(web::WebView::waitFor([&] { return js("document.querySelector('#tr-list > li').className") == "tr-open"; }));
  EXPECT_EQ(js("document.querySelector('#tr-list > li .tr-more-info .tr-grid b').textContent"), "A880001001");
  EXPECT_GT(brightPixels(box("#tr-list > li")), 20);
  freshPng("site_trade_pt_chicang_detail");
  routed.clear();
  tapOn("#tr-list > li .tr-sell");
  routedOnce("3102:12311/?stockcode=600001");
  tapOn("#tr-list > li .tr-buy");
  routedOnce("3102:12310/?stockcode=600001");
  EXPECT_EQ(js("document.querySelector('#tr-list > li').className"), "tr-open");  // the buttons keep it open
  tapOn("#tr-list > li .tr-head");
  ASSERT_TRUE(web::WebView::waitFor([&] { return js("document.querySelector('#tr-list > li').className") == ""; }));
  // Named in the address: that holding starts open.
  ASSERT_TRUE(open("/trade/pt/chicang_detail.html?code=000002"));
  ASSERT_TRUE(settled("tr-list"));
  EXPECT_EQ(texts("#tr-list > li.tr-open", "data-code"), "000002");

  // The credit positions: its debts in the card, its own forms.
  ASSERT_TRUE(open("/trade/xy/chicang_detail.html"));
  ASSERT_TRUE(settled("tr-list"));
  ASSERT_TRUE(settled("tr-funds"));
  EXPECT_EQ(texts("#tr-list > li", "data-code"), "600001,000002");
  EXPECT_NE(js("document.getElementById('tr-funds').textContent").find("融资负债"), std::string::npos);
  freshPng("site_trade_xy_chicang_detail");
  tapOn("#tr-list > li");
  ASSERT_TRUE(web::WebView::waitFor([&] { return js("document.querySelector('#tr-list > li').className") == "tr-open"; }));
  routed.clear();
  tapOn("#tr-list > li .tr-sell");
  routedOnce("3102:15011/?stockcode=600001");

  // Today's orders: each opens; an open one withdraws once confirmed.
  ASSERT_TRUE(open("/trade/pt/withdraw_detail.html"));
  ASSERT_TRUE(settled("tr-list"));
  EXPECT_EQ(texts("#tr-list > li", "data-id"), "901,902");
  EXPECT_EQ(js("document.getElementById('tr-sum').textContent"), "当日委托 2 笔，可撤 2 笔");
  const std::string card = "#tr-list > li[data-id=\"902\"]";
  tapOn(card);
  ASSERT_TRUE(web::WebView::waitFor([&] { return js("document.querySelector('" + card + "').className") == "tr-open"; }));
  freshPng("site_trade_pt_withdraw_detail");
  sim.clearRecord();
  tapOn(card + " .tr-cancel");
  ASSERT_TRUE(web::WebView::waitFor([&] { return js("String(document.getElementById('tr-sheet').hidden)") == "false"; }));
  tapOn("#tr-sheet-ok");
  ASSERT_TRUE(web::WebView::waitFor([&] { return state("tr-msg") == "done"; }, 20)) << state("tr-msg");
  EXPECT_EQ(sim.requests(120).size(), 1u);
  EXPECT_EQ(orderStatus(kvxsim::kSimPtAccount, "902"), "已撤");
  // Today's orders keep it, withdrawn.
  ASSERT_TRUE(web::WebView::waitFor(
      [&] { return js("document.getElementById('tr-sum').textContent") == "当日委托 2 笔，可撤 1 笔"; }));
  EXPECT_EQ(texts("#tr-list > li", "data-id"), "901,902");

  // The credit orders list the filled ones too; only the open one can be withdrawn.
  auto c = customer(kvxsim::kSimCreditAccount);
  c.orders.push_back({"C902", "600001", "S", "10.20", "200", "已成", "E880101001"});
  accounts->setCustomer(c);
  ASSERT_TRUE(open("/trade/xy/withdraw_detail.html"));
  ASSERT_TRUE(settled("tr-list"));
  EXPECT_EQ(texts("#tr-list > li", "data-id"), "C901,C902");
  EXPECT_EQ(js("document.querySelectorAll('#tr-list .tr-cancel').length"), "1");
  EXPECT_EQ(js("document.querySelector('#tr-list .tr-cancel').closest('li').getAttribute('data-id')"), "C901");
}

TEST_F(TradePagesEngine, TheStripsLeadToTheirWholePages) {
  struct Case {
    const char* page;
    std::string routed;
  } cases[] = {
      {"/trade/pt/chicang.html?type=0", "3100:10061/?fullscreen=1&&secondtype=9&&url=/trade/pt/chicang_detail.html"},
      {"/trade/pt/withdraw.html", "3102:12341/?url=/trade/pt/withdraw_detail.html"},
      {"/trade/fjjj/chicang.html?type=0", "3100:10061/?fullscreen=1&&secondtype=9&&url=/trade/pt/chicang_detail.html"},
      {"/trade/fjjj/withdraw.html", "3102:12341/?url=/trade/pt/withdraw_detail.html"},
      {"/trade/xy/chicang.html?type=15010", "3100:10061/?fullscreen=1&&secondtype=9&&url=/trade/xy/chicang_detail.html"},
      {"/trade/xy/withdraw.html", "3102:15121/?url=/trade/xy/withdraw_detail.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    ASSERT_TRUE(open(c.page));
    ASSERT_TRUE(settled("tr-list"));
    routed.clear();
    tapOn(".tr-more");
    routedOnce(c.routed);
    // The strip stays: the entry is no link the view would open as a page.
    EXPECT_EQ(web->GetAyWebViews().size(), 1u);
  }
  // The connect strips are tabs of their trade home too: no way further.
  for (const char* page : {"/trade/hk/chicang.html?type=16010", "/trade/hk/withdraw.html"}) {
    ASSERT_TRUE(open(page));
    EXPECT_EQ(js("String(document.querySelectorAll('.tr-more').length)"), "0") << page;
  }
}

TEST_F(TradePagesEngine, WithoutASessionThePagesSaySo) {
  accounts->endSessions();
  struct Case {
    const char* page;
    const char* list;
  } cases[] = {{"/trade/pt/chicang.html?type=0", "#tr-list td"},
               {"/trade/xy/withdraw.html", "#tr-list td"},
               {"/trade/pt/chicang_detail.html", "#tr-list li"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    ASSERT_TRUE(open(c.page));
    ASSERT_TRUE(settled("tr-list", "error")) << js("document.body.innerText");
    EXPECT_EQ(js("document.querySelector('" + std::string(c.list) + "').textContent"), "交易会话已失效，请重新登录");
  }
  freshPng("site_trade_no_session");
}

TEST_F(TradePagesEngine, EveryFunctionThePagesAskIsAnswered) {
  std::string script = ns::readFileText((tradePagesSite() / "trade/trade.js").string()).value_or("");
  static const std::regex route(R"re("(/reqxml\?Action=(\d+)&tokentype=\d+)")re");
  std::set<std::pair<std::string, int>> asked;
  for (std::sregex_iterator it(script.begin(), script.end(), route), end; it != end; ++it)
    asked.insert({(*it)[1].str(), std::stoi((*it)[2].str())});
  ASSERT_GE(asked.size(), 10u);
  ASSERT_TRUE(open("/trade/pt/tszl_sh.html"));
  for (const auto& [path, function] : asked) {
    SCOPED_TRACE(path);
    sim.clearRecord();
    // The withdraws change the account: the pages POST them, as the server asks.
    const bool change = function == 120 || function == 401;
    js("window.got=null;kvxFetch('" + path + "&StartPos=0&MaxCount=10'" +
       (change ? ",{method:'POST',credentials:'same-origin',body:''}" : "") +
       ").then(function(r){return r.json()}).then(function(d){window.got=d},"
       "function(e){window.got={FAILED:String(e)}})");
    ASSERT_TRUE(web::WebView::waitFor([&] { return js("String(window.got!==null)") == "true"; }, 20));
    EXPECT_EQ(js("String(window.got.FAILED)"), "undefined");
    EXPECT_EQ(js("String(window.got.ERRORMESSAGE||'').indexOf('no answer for function')"), "-1")
        << js("JSON.stringify(window.got)");
    EXPECT_EQ(sim.requests(function).size(), 1u);
  }
}

TEST_F(TradePagesEngine, TheDelistingNoticeLaysOutInsideTheView) {
  ASSERT_TRUE(open("/trade/pt/tszl_sh.html"));
  EXPECT_EQ(owner->titles.back(), "退市整理股票风险揭示");
  cg::Rect h1 = box("h1");
  EXPECT_GE(h1.minY(), 0);
  EXPECT_LE(h1.maxX(), 375);
  EXPECT_EQ(js("String(document.documentElement.scrollWidth <= 375)"), "true");
  EXPECT_GT(brightPixels(h1), 20);
  freshPng("site_trade_tszl_sh");
}

}  // namespace
