// The web view with its engine, against pages of a loopback server. Each test needs a
// display (ctest runs this program under xvfb-run when none is set) and skips without one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <optional>

#include "WebEngine.h"
#include "PeerCheckingProxy.h"
#include "WebTestPages.h"
#include "WebView.h"
#include "dispatch/Clock.h"
#include "graphics/Context.h"
#include "dispatch/Queue.h"
#include "foundation/Json.h"
#include "net/LocalHost.h"
#include "kvx_testing.h"
#include "net/TestServers.h"
#include "ui/TestDriver.h"
#include "ui/TextInput.h"
#include "ui/Window.h"
#include "kvx_test_png.h"
#include "kvx_test_queues.h"

namespace {

// One cookie store for all views, empty for each test.
const bool kWebEngineReset = kvx::testing::registerReset("web-cookies", [] { web::CookieStore::shared().deleteAllCookies(); });

struct Spy : web::WebViewDelegate, ui::ScrollViewDelegate {
  std::vector<std::string> calls;
  std::vector<std::pair<std::string, web::NavigationType>> asked;
  std::vector<web::WebError> errors;
  std::vector<std::string> refuse;  // texts refused
  int resourcesStarted = 0, resourcesEnded = 0, scrolls = 0;
  std::vector<std::string> alerts;
  std::function<void(bool)> pendingConfirm;
  std::string confirmMessage;
  std::vector<std::string> askedFrom;  // the asking frame's origin of each asked
  std::string refusePrefix;            // addresses beginning so are refused too
  bool shouldStartLoadWithRequest(web::WebView&, const web::URLRequest& r, web::NavigationType t) override {
    asked.emplace_back(r.url, t);
    askedFrom.push_back(r.frameOrigin);
    for (auto& x : refuse)
      if (r.url == x) return false;
    return refusePrefix.empty() || r.url.rfind(refusePrefix, 0) != 0;
  }
  // The asking frame's origin of the first navigation to url; nullopt until one came.
  std::optional<std::string> askedFor(const std::string& url) const {
    for (size_t i = 0; i < asked.size(); ++i)
      if (asked[i].first == url) return askedFrom[i];
    return std::nullopt;
  }
  void webViewDidStartLoad(web::WebView&) override { calls.push_back("start"); }
  void webViewDidFinishLoad(web::WebView&) override { calls.push_back("finish"); }
  void didFailLoadWithError(web::WebView&, const web::WebError& e) override {
    calls.push_back("fail");
    errors.push_back(e);
  }
  void webViewDidStartResource(web::WebView&, uint64_t, const std::string&) override { ++resourcesStarted; }
  void webViewDidFinishResource(web::WebView&, uint64_t, bool) override { ++resourcesEnded; }
  void runJavaScriptAlert(web::WebView&, const std::string& m) override { alerts.push_back(m); }
  void runJavaScriptConfirm(web::WebView&, const std::string& m, std::function<void(bool)> answer) override {
    confirmMessage = m;
    pendingConfirm = std::move(answer);
  }
  void scrollViewDidScroll(ui::ScrollView&) override { ++scrolls; }
  std::shared_ptr<web::WebView> windowView;  // where new windows load, when set
  std::optional<std::shared_ptr<web::WebView>> createWebViewWithConfiguration(web::WebView&, const web::URLRequest&,
                                                                              web::NavigationType) override {
    if (windowView) return windowView;
    return std::nullopt;
  }
  size_t finishes() const { return static_cast<size_t>(std::count(calls.begin(), calls.end(), "finish")); }
};

class WebEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!web::WebView::engineAvailable()) GTEST_SKIP() << "no display: the engine does not run";
    spy = std::make_shared<Spy>();
    window = std::make_shared<ui::Window>(cg::Rect{0, 0, 375, 667});
    window->makeKeyAndVisible();
    view = std::make_shared<web::WebView>(cg::Rect{0, 0, 375, 667});
    view->setDelegate(spy);
    window->addSubview(view);
  }
  // Loads and waits for the finish, bounded by what only a failing case meets: a first load
  // took over 10 s at load 30 with eight engine programs at once.
  void load(const std::string& url) {
    size_t before = spy->finishes();
    view->loadRequest({url});
    ASSERT_TRUE(web::WebView::waitFor([&] { return spy->finishes() > before && !view->isLoading(); }, 30))
        << "no finished load of " << url;
  }
  std::string js(const std::string& script) { return view->stringByEvaluatingJavaScriptFromString(script); }
  bool waitJs(const std::string& script, const std::string& want) {
    return web::WebView::waitFor([&] { return js(script) == want; });
  }
  void png(const std::string& name) {
    if (auto pngFile = kvx::testing::pngPath(name)) ui::TestDriver().writeScreenPNG(*pngFile);
  }

  web::testing::PageServer server;
  std::shared_ptr<Spy> spy;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<web::WebView> view;
};

const char* kInputPage = R"(<html><head><title>输入</title><style>body{margin:0}</style></head><body>
<div id="red" style="position:absolute;left:20px;top:20px;width:100px;height:100px;background:#f00"></div>
<input id="f" style="position:absolute;left:20px;top:200px;width:200px;height:40px;font-size:20px">
<div id="hit" style="position:absolute;left:20px;top:300px;width:120px;height:60px;background:#00f"
     onclick="this.style.background='#0f0'; document.title='clicked ' + event.clientX + ',' + event.clientY"></div>
</body></html>)";

TEST_F(WebEngine, PageShowsInTheLayerTouchesAndTypingReachIt) {
  server.page("/input.html", kInputPage);
  load(server.url("/input.html"));
  ASSERT_TRUE(web::WebView::waitFor([&] { return view->pageSnapshot() != nullptr; }));
  ui::TestDriver driver;
  auto shot = driver.renderScreen(1);
  ASSERT_TRUE(shot);
  auto red = shot->pixelAt(70, 70);
  EXPECT_GT(red.r, 200);
  EXPECT_LT(red.g, 50);
  auto white = shot->pixelAt(300, 100);
  EXPECT_GT(white.g, 200);
  png("web_input_loaded.png");

  // A tap is a click at the same point of the page; the page's change shows in the layer.
  uint64_t shots = view->snapshotCount();
  driver.tapAt({80, 330});
  ASSERT_TRUE(waitJs("document.title", "clicked 80,330"));
  ASSERT_TRUE(web::WebView::waitFor([&] {
    auto s = ui::TestDriver().renderScreen(1);
    return view->snapshotCount() > shots && s->pixelAt(80, 330).g > 200 && s->pixelAt(80, 330).b < 50;
  }));

  // Tapping the field focuses it; typed text (CJK too) reaches it; Return reaches the page.
  driver.tapAt({100, 220});
  ASSERT_TRUE(web::WebView::waitFor([&] { return view->pageFieldFocused(); }));
  ASSERT_NE(view->textInputProxy(), nullptr);
  EXPECT_TRUE(view->textInputProxy()->isFirstResponder());
  js("document.getElementById('f').addEventListener('keydown', e => { if (e.key === 'Enter') document.title = 'enter'; })");
  shots = view->snapshotCount();
  driver.type(view->textInputProxy(), "ab 行情");
  EXPECT_TRUE(waitJs("document.getElementById('f').value", "ab 行情"));
  EXPECT_TRUE(web::WebView::waitFor([&] { return view->snapshotCount() > shots; }));  // the text shows
  driver.typeReturn(view->textInputProxy());
  EXPECT_TRUE(waitJs("document.title", "enter"));
  png("web_input_typed.png");
}

// A picture that arrives after the change asking for it was drawn shows once it is in,
// though its load changes no node: the page is drawn again for its load, wherever the view
// was meanwhile. The change itself (a green box) shows first, with the picture held back.
TEST_F(WebEngine, APictureArrivingAfterTheChangeShowsOnceLoaded) {
  cg::BitmapContext blue(cg::Size(100, 80), 1, true);
  blue.setFillColor(cg::Color(0, 0, 1, 1));
  blue.fillRect(cg::Rect(0, 0, 100, 80));
  const auto bytes = blue.pngData();
  server.page("/pic.png", std::string(bytes.begin(), bytes.end()));
  server.page("/box.html", R"(<html><head><title>box</title><style>body{margin:0}
#box{position:absolute;left:20px;top:20px;width:200px;height:120px;background:#fff;overflow:hidden}
#box img{display:block}</style></head><body><div id="box"></div></body></html>)");
  load(server.url("/box.html"));
  struct Case {
    const char* name;
    bool covered;  // out of the window while the picture comes
  };
  for (const Case c : {Case{"on screen", false}, Case{"covered", true}}) {
    SCOPED_TRACE(c.name);
    server.holdBack("/pic.png");
    const size_t asked = server.seen().size();
    // The page's height marks the change's own report: the page is at rest once it is in
    // and drawn.
    const double height = c.covered ? 1500 : 1400;
    js("var b = document.getElementById('box'); b.innerHTML = ''; b.style.background = '#0f0'; window.picIn = false;"
       "document.body.style.height = '" +
       std::to_string(static_cast<int>(height)) +
       "px';"
       "var i = new Image(); i.onload = function () { window.picIn = true; }; i.src = '/pic.png?' + Date.now();"
       "b.appendChild(i);");
    ASSERT_TRUE(web::WebView::waitFor([&] {
      if (view->scrollView().contentSize().height != height || view->snapshotInFlight()) return false;
      auto s = ui::TestDriver().renderScreen(1);
      return s && s->pixelAt(60, 60).g > 200 && s->pixelAt(60, 60).b < 50;
    })) << "the change never showed";
    // The picture is on its way (at the server) before it may come.
    ASSERT_TRUE(web::WebView::waitFor([&] { return server.seen().size() > asked; }));
    if (c.covered) view->removeFromSuperview();
    server.release();
    ASSERT_TRUE(waitJs("String(window.picIn)", "true"));
    if (c.covered) window->addSubview(view);
    EXPECT_TRUE(web::WebView::waitFor(
        [&] {
          auto s = ui::TestDriver().renderScreen(1);
          return s && s->pixelAt(60, 60).b > 200 && s->pixelAt(60, 60).g < 50 && s->pixelAt(200, 130).g > 200;
        },
        10))
        << "the picture never showed";
  }
  png("web_picture_loaded.png");
}

// A drag over a link scrolls the page; only a tap follows it. The link's clicks are
// counted and a tap on another element, handled after whatever the drag gave the page,
// marks when to count.
TEST_F(WebEngine, ADragOverALinkIsNoClickATapIs) {
  server.page("/rows.html", R"HTML(<html><head><title>rows</title><style>body{margin:0;height:2000px}
a{display:block;height:120px;background:#ddd}</style></head><body>
<a id="row" href="#opened" onclick="window.hits=(window.hits||0)+1; return false">row</a>
<div id="mark" style="height:400px" onclick="document.title='mark ' + (window.hits||0)"></div></body></html>)HTML");
  load(server.url("/rows.html"));
  ui::TestDriver driver;
  struct Move {
    const char* name;
    cg::Point to;
    std::string hits;  // what the mark then reads
  };
  const Move moves[] = {{"down", {100, 110}, "mark 0"},            // a pull on the row, within it
                        {"up", {100, 20}, "mark 0"},               // within the row the other way
                        {"a tap's wobble", {104, 62}, "mark 1"}};  // within the slop: a tap
  for (const auto& m : moves) {
    SCOPED_TRACE(m.name);
    js("window.hits = 0; document.title = ''");
    driver.drag({100, 60}, m.to, 0.3, 10);
    // A tap on a page still moving only stops it.
    ASSERT_TRUE(web::WebView::waitFor([&] {
      driver.advance(0.1);
      return !view->scrollView().isDecelerating() && !view->scrollView().isDragging();
    }));
    driver.tapAt({100, 160});
    EXPECT_TRUE(waitJs("document.title", m.hits)) << js("document.title") << ", clicks " << js("String(window.hits)");
  }
}

// The resident pages of the engine's libraries in this process, in kB.
long engineLibrariesResidentKB() {
  std::ifstream smaps("/proc/self/smaps");
  bool engine = false;
  long kB = 0;
  for (std::string line; std::getline(smaps, line);) {
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' '))
      engine =
          line.find("/libwebkit2gtk-") != std::string::npos || line.find("/libjavascriptcoregtk-") != std::string::npos;
    else if (engine && line.rfind("Rss:", 0) == 0) kB += std::atol(line.c_str() + 4);
  }
  return kB;
}

// The engine libraries' resident pages given back while a page is up: the page goes on as
// before (scripts, taps, a new load), faulting back what it runs.
TEST_F(WebEngine, TheEngineLibrariesPagesGoBackAndThePageGoesOn) {
  server.page("/input.html", kInputPage);
  server.page("/other.html", "<html><head><title>other</title></head><body>other</body></html>");
  load(server.url("/input.html"));
  ASSERT_TRUE(web::WebView::waitFor([&] { return view->pageSnapshot() != nullptr; }));
  const long before = engineLibrariesResidentKB();
  const size_t released = web::WebView::Page::releaseLibraryPages();
  const long after = engineLibrariesResidentKB();
  EXPECT_GT(released, size_t{1} << 20);  // the engine's code alone is megabytes
  EXPECT_LT(after, before);

  EXPECT_EQ(js("String(6 * 7)"), "42");
  ui::TestDriver driver;
  driver.tapAt({80, 330});
  EXPECT_TRUE(waitJs("document.title", "clicked 80,330"));
  EXPECT_TRUE(web::WebView::waitFor([&] { return ui::TestDriver().renderScreen(1)->pixelAt(80, 330).g > 200; }));
  png("web_after_library_pages_released.png");
  const uint64_t shots = view->snapshotCount();
  load(server.url("/other.html"));
  EXPECT_EQ(view->title(), "other");
  EXPECT_TRUE(web::WebView::waitFor([&] { return view->snapshotCount() > shots; }));  // drawn
}

// An agent outside the header's grammar (a marker after the last version) is one the engine
// refuses: the page still loads, with the engine's own agent.
TEST_F(WebEngine, AnAgentTheEngineRefusesLeavesItsOwn) {
  server.page("/agent.html", "<html><head><title>agent</title></head><body>agent</body></html>");
  view->customUserAgent = web::WebView::engineUserAgent() + "/PLWA/ZEDO/2.1";
  load(server.url("/agent.html"));
  EXPECT_EQ(view->title(), "agent");
  bool seen = false;
  for (auto& r : server.seen())
    if (r.path == "/agent.html") {
      seen = true;
      EXPECT_EQ(r.userAgent.find("/PLWA/"), std::string::npos);
    }
  EXPECT_TRUE(seen);
}

TEST_F(WebEngine, NavigationAsksTheDelegateWithRawLinksAndReportsLoads) {
  server.page("/links.html", R"(<html><head><title>links</title></head><body>
<a id="tel" href="http://tel:13800000000" style="position:absolute;left:10px;top:10px;width:200px;height:30px;display:block">tel</a>
<a id="stock" href="http://stock:600000">stock</a>
<a id="open" href="http://browseropen:https://example.com/a?b=1">open</a>
<a id="act" href="HTTP://action:10061/?url=x&amp;&amp;a=1">action</a>
<a id="next" href="next.html?x=1">next</a>
<form id="form" action="next.html" method="get"><input name="q" value="行 1"></form>
<img src="missing.png"></body></html>)");
  server.page("/next.html", "<html><head><title>next</title></head><body>next</body></html>");
  server.page("/slow.html", "<html><head><title>slow</title></head><body>slow</body></html>");
  view->customUserAgent = "kvx-agent " + web::WebView::engineUserAgent();
  EXPECT_NE(web::WebView::engineUserAgent().find("AppleWebKit"), std::string::npos);
  load(server.url("/links.html"));
  EXPECT_EQ(spy->calls, (std::vector<std::string>{"start", "finish"}));
  EXPECT_EQ(view->title(), "links");
  EXPECT_EQ(view->URL(), server.url("/links.html"));
  // The page and its image: each started and ended (the image failed with 404 or not).
  EXPECT_TRUE(web::WebView::waitFor([&] { return spy->resourcesStarted >= 2 && spy->resourcesEnded == spy->resourcesStarted; }));
  for (auto& r : server.seen()) EXPECT_EQ(r.userAgent, view->customUserAgent) << r.path;

  // Links that are no URL for the engine reach the delegate as written; refused, nothing loads.
  spy->refuse = {"http://tel:13800000000", "http://stock:600000", "http://browseropen:https://example.com/a?b=1",
                 "HTTP://action:10061/?url=x&&a=1"};
  spy->asked.clear();
  ui::TestDriver().tapAt({50, 25});
  ASSERT_TRUE(web::WebView::waitFor([&] { return spy->asked.size() == 1; }));
  for (const char* id : {"stock", "open", "act"}) js(std::string("document.getElementById('") + id + "').click()");
  ASSERT_TRUE(web::WebView::waitFor([&] { return spy->asked.size() >= 4; }));
  ASSERT_EQ(spy->asked.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(spy->asked[i].first, spy->refuse[i]);
    EXPECT_EQ(spy->asked[i].second, web::NavigationType::LinkClicked);
  }
  // Each refusal was given inside its decision; what it posted has run and the page still
  // answers a script: no load began.
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  EXPECT_EQ(js("document.title"), "links");
  EXPECT_FALSE(view->isLoading());
  EXPECT_EQ(view->URL(), server.url("/links.html"));
  EXPECT_EQ(spy->finishes(), 1u);

  // A relative link is asked as the absolute URL and loads; a form as FormSubmitted.
  js("document.getElementById('next').click()");
  ASSERT_TRUE(web::WebView::waitFor([&] { return spy->finishes() == 2; }));
  EXPECT_EQ(spy->asked.back().first, server.url("/next.html?x=1"));
  EXPECT_EQ(spy->asked.back().second, web::NavigationType::LinkClicked);
  EXPECT_EQ(view->URL(), server.url("/next.html?x=1"));
  EXPECT_TRUE(view->canGoBack());
  view->goBack();
  EXPECT_EQ(spy->asked.back().second, web::NavigationType::BackForward);
  ASSERT_TRUE(web::WebView::waitFor([&] { return view->URL() == server.url("/links.html") && !view->isLoading(); }));
  EXPECT_TRUE(web::WebView::waitFor([&] { return view->canGoForward(); }));
  ASSERT_TRUE(waitJs("document.title", "links"));
  js("document.getElementById('form').requestSubmit()");
  ASSERT_TRUE(web::WebView::waitFor([&] { return view->URL().find("/next.html?q=") != std::string::npos && !view->isLoading(); }));
  EXPECT_EQ(spy->asked.back().second, web::NavigationType::FormSubmitted);
  EXPECT_EQ(spy->asked.back().first, server.url("/next.html?q=%E8%A1%8C+1"));
  // A script's navigation is asked too; refused, it stays.
  spy->refuse = {server.url("/slow.html")};
  js("location.href = '/slow.html'");
  ASSERT_TRUE(web::WebView::waitFor([&] { return spy->asked.back().first == server.url("/slow.html"); }));
  EXPECT_EQ(spy->asked.back().second, web::NavigationType::Other);

  // A load stopped, and one replaced by a newer navigation, fail with -999.
  spy->refuse.clear();
  server.holdBack("/slow.html");
  spy->errors.clear();
  view->loadRequest({server.url("/slow.html")});
  ASSERT_TRUE(web::WebView::waitFor([&] { return server.seen().back().path == "/slow.html"; }));
  view->stopLoading();
  ASSERT_TRUE(web::WebView::waitFor([&] { return !spy->errors.empty(); }));
  EXPECT_EQ(spy->errors.back().code, web::kWebErrorCancelled);
  EXPECT_FALSE(view->isLoading());
  view->loadRequest({server.url("/slow.html?2")});
  ASSERT_TRUE(web::WebView::waitFor([&] { return server.seen().back().path == "/slow.html?2"; }));
  size_t failures = spy->errors.size();
  load(server.url("/next.html"));
  ASSERT_EQ(spy->errors.size(), failures + 1);
  EXPECT_EQ(spy->errors.back().code, web::kWebErrorCancelled);
  server.release();
}

TEST_F(WebEngine, ScriptsBridgeDialogsAndPageFunctions) {
  server.page("/bridge.html", R"JS(<html><head><title>bridge</title><script>
function pageDouble(arg) { return { twice: arg.n * 2, name: arg.name }; }
async function pageLater(arg) { return arg + '!'; }
async function run() {
  const a = await MyWebView.kvxCallNativeFuctionFromWeb('reqlocal', '{"devicemodel":""}');
  const b = await onWebdataEncrypt('secret');
  const c = await MyWebView.kvxCallNativeFuctionFromWeb('tel', 'x');
  window.results = [a, b, c];
  window.webkit.messageHandlers.pageLog.postMessage({ done: true, n: 3 });
}
</script></head><body onload="run()">bridge</body></html>)JS");
  std::vector<web::ScriptCall> calls;
  view->addScriptFunction("MyWebView", "kvxCallNativeFuctionFromWeb", [&](const web::ScriptCall& c) -> std::optional<std::string> {
    calls.push_back(c);
    if (c.textArgument(0) == "reqlocal") return std::string(R"({"DEVICEMODEL":"kvx"})");
    return std::nullopt;
  });
  view->addScriptFunction("", "onWebdataEncrypt", [&](const web::ScriptCall& c) -> std::optional<std::string> {
    calls.push_back(c);
    return "enc(" + c.textArgument(0) + ")";
  });
  std::vector<ns::Value> logged;
  view->addScriptMessageHandler("pageLog", [&](const web::ScriptMessage& m) { logged.push_back(m.body); });
  load(server.url("/bridge.html"));
  ASSERT_TRUE(web::WebView::waitFor([&] { return !logged.empty(); }));
  EXPECT_EQ(js("window.results[0]"), R"({"DEVICEMODEL":"kvx"})");
  EXPECT_EQ(js("window.results[1]"), "enc(secret)");
  EXPECT_EQ(js("String(window.results[2])"), "null");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].object, "MyWebView");
  EXPECT_EQ(calls[0].textArgument(1), R"({"devicemodel":""})");
  EXPECT_EQ(calls[0].origin, server.origin());
  EXPECT_TRUE(calls[0].mainFrame);
  EXPECT_EQ(calls[1].object, "");
  ASSERT_TRUE(logged[0].isDictionary());
  EXPECT_EQ(logged[0].description().find("done = 1;") != std::string::npos, true);
  EXPECT_EQ(logged[0].description().find("n = 3;") != std::string::npos, true);

  // Answers as text; "" for undefined; the asynchronous form gives values.
  EXPECT_EQ(js("document.title"), "bridge");
  EXPECT_EQ(js("undefined"), "");
  EXPECT_EQ(js("1 + 2"), "3");
  std::optional<ns::Value> got;
  view->evaluateJavaScript("({a: [1, 'x']})", [&](auto& r, auto&) { got = r; });
  ASSERT_TRUE(web::WebView::waitFor([&] { return got.has_value(); }));
  EXPECT_EQ(got->description(), ns::Value(ns::Dictionary{{"a", ns::Array{1, "x"}}}).description());
  std::optional<std::string> error;
  view->evaluateJavaScript("throw new Error('boom')", [&](auto&, auto& e) { error = e.value_or("none"); });
  ASSERT_TRUE(web::WebView::waitFor([&] { return error.has_value(); }));
  EXPECT_NE(error->find("boom"), std::string::npos);
  // A page function by name with a JSON argument; a Promise is awaited.
  std::optional<ns::Value> doubled, later;
  view->callPageFunction("pageDouble", ns::Dictionary{{"n", 21}, {"name", "行情"}}, [&](auto& r, auto&) { doubled = r; });
  view->callPageFunction("pageLater", ns::Value("x"), [&](auto& r, auto&) { later = r; });
  ASSERT_TRUE(web::WebView::waitFor([&] { return doubled && later; }));
  EXPECT_EQ(doubled->description(), ns::Value(ns::Dictionary{{"twice", 42}, {"name", "行情"}}).description());
  EXPECT_EQ(later->stringValue(), "x!");

  // alert reaches the hook; confirm waits for the answer, also beyond the sync time-out.
  js("alert('注意')");
  ASSERT_TRUE(web::WebView::waitFor([&] { return !spy->alerts.empty(); }));
  EXPECT_EQ(spy->alerts[0], "注意");
  web::WebView::setSyncScriptTimeout(0.3);
  EXPECT_EQ(js("window.answer = confirm('确定?'); 'done'"), "");  // timed out while the box waits
  web::WebView::setSyncScriptTimeout(5);
  ASSERT_TRUE(spy->pendingConfirm);
  EXPECT_EQ(spy->confirmMessage, "确定?");
  spy->pendingConfirm(true);
  EXPECT_TRUE(waitJs("String(window.answer)", "true"));
}

// The hooks a page's detail screen answers: prompts, new windows, the commit and the
// failure before it.
struct HookSpy : Spy {
  std::vector<std::string> prompts;  // "message|default"
  std::optional<std::string> promptAnswer;
  enum class Windows { NotHandled, Nothing, Hidden } windows = Windows::NotHandled;
  std::vector<std::string> windowRequests;
  std::shared_ptr<web::WebView> hidden;
  int commits = 0;
  std::vector<web::WebError> provisional;
  void runJavaScriptTextInputPanel(web::WebView&, const std::string& m, const std::string& d,
                                   std::function<void(std::optional<std::string>)> answer) override {
    prompts.push_back(m + "|" + d);
    answer(promptAnswer);
  }
  std::optional<std::shared_ptr<web::WebView>> createWebViewWithConfiguration(web::WebView&, const web::URLRequest& r,
                                                                              web::NavigationType) override {
    windowRequests.push_back(r.url);
    if (windows == Windows::NotHandled) return std::nullopt;
    if (windows == Windows::Nothing) return std::shared_ptr<web::WebView>();
    hidden = std::make_shared<web::WebView>(cg::Rect{0, 0, 10, 10});
    return hidden;
  }
  void runJavaScriptConfirm(web::WebView&, const std::string& m, std::function<void(bool)> answer) override {
    confirmMessage = m;
    answer(true);  // at once, inside the engine's signal
  }
  void webViewDidCommitLoad(web::WebView&) override {
    ++commits;
    calls.push_back("commit");
  }
  void didFailProvisionalLoadWithError(web::WebView&, const web::WebError& e) override {
    calls.push_back("provisional");
    provisional.push_back(e);
  }
};

TEST_F(WebEngine, PromptsNewWindowsCommitAndProvisionalFailures) {
  auto hooks = std::make_shared<HookSpy>();
  view->setDelegate(hooks);
  server.page("/hooks.html", R"(<html><head><title>hooks</title></head><body>
<a id="win" href="/opened.html" target="_blank">new window</a>
<a id="self" href="/opened.html?self" target="_self">same window</a>
</body></html>)");
  server.page("/opened.html", "<html><head><title>opened</title></head><body>opened</body></html>");
  size_t before = hooks->finishes();
  view->loadRequest({server.url("/hooks.html")});
  ASSERT_TRUE(web::WebView::waitFor([&] { return hooks->finishes() > before && !view->isLoading(); }));
  EXPECT_EQ(hooks->calls, (std::vector<std::string>{"start", "commit", "finish"}));

  // A prompt gets the delegate's text, or null when it dismisses the box.
  hooks->promptAnswer = "http";
  EXPECT_EQ(js("prompt('地址?', 'x')"), "http");
  hooks->promptAnswer.reset();
  EXPECT_EQ(js("String(prompt('again'))"), "null");
  EXPECT_EQ(hooks->prompts, (std::vector<std::string>{"地址?|x", "again|"}));
  EXPECT_EQ(js("String(confirm('确定?'))"), "true");  // answered inside the signal

  // A link with a target asks for a new window: nothing opens, or the delegate's own view
  // loads it while this page stays; not handled, it opens here as before.
  auto seen = [&](const std::string& path) {
    size_t n = 0;
    for (auto& r : server.seen()) n += r.path == path;
    return n;
  };
  hooks->windows = HookSpy::Windows::Nothing;
  js("document.getElementById('win').click()");
  ASSERT_TRUE(web::WebView::waitFor([&] { return hooks->windowRequests.size() == 1; }));
  EXPECT_EQ(hooks->windowRequests[0], server.url("/opened.html"));
  // The delegate answered inside the request; what it posted has run, the page answers a
  // script, and no load began.
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  EXPECT_EQ(js("document.title"), "hooks");
  EXPECT_FALSE(view->isLoading());
  EXPECT_EQ(view->URL(), server.url("/hooks.html"));
  EXPECT_EQ(seen("/opened.html"), 0u);
  hooks->windows = HookSpy::Windows::Hidden;
  js("document.getElementById('win').click()");
  ASSERT_TRUE(web::WebView::waitFor([&] { return hooks->hidden && hooks->hidden->title() == "opened"; }));
  EXPECT_EQ(view->URL(), server.url("/hooks.html"));
  EXPECT_EQ(hooks->hidden->superviewPtr(), nullptr);
  js("document.getElementById('self').click()");  // a plain target is no new window
  ASSERT_TRUE(web::WebView::waitFor([&] { return view->URL() == server.url("/opened.html?self") && !view->isLoading(); }));
  EXPECT_EQ(hooks->windowRequests.size(), 2u);
  hooks->windows = HookSpy::Windows::NotHandled;
  before = hooks->finishes();
  view->loadRequest({server.url("/hooks.html")});
  ASSERT_TRUE(web::WebView::waitFor([&] { return hooks->finishes() > before && !view->isLoading(); }));
  js("document.getElementById('win').click()");
  ASSERT_TRUE(web::WebView::waitFor([&] { return view->URL() == server.url("/opened.html") && !view->isLoading(); }));
  EXPECT_EQ(hooks->windowRequests.size(), 3u);

  // No server: the load fails before it commits; the page shown stays.
  uint16_t port = 0;
  int fd = net::testing::listenLoopback(1, &port);
  ::close(fd);
  hooks->calls.clear();
  view->loadRequest({"http://127.0.0.1:" + std::to_string(port) + "/"});
  ASSERT_TRUE(web::WebView::waitFor([&] { return !hooks->provisional.empty(); }));
  EXPECT_EQ(hooks->calls, (std::vector<std::string>{"start", "provisional"}));
  EXPECT_FALSE(view->isLoading());
  EXPECT_EQ(js("document.title"), "opened");
}

// A server's not-found page is drawn as a browser draws it, by the engine and without it,
// and its load is then told as failed (after the commit, the status its code); a found page
// and local text then finish with theirs. A server that is not there fails before the commit.
TEST_F(WebEngine, AnErrorStatusPageIsDrawnThenToldAsFailed) {
  server.notFound("/gone.html", "<html><head><title>没有找到这篇资讯</title></head><body>没有找到这篇资讯</body></html>");
  server.page("/here.html", "<html><head><title>资讯</title></head><body>ok</body></html>");
  auto headless = std::make_shared<web::WebView>(cg::Rect{0, 0, 375, 667});
  headless->setHeadless(true);
  auto headlessSpy = std::make_shared<Spy>();
  headless->setDelegate(headlessSpy);
  struct Case {
    const char* what;
    web::WebView* view;
    Spy* spy;
  } cases[] = {{"engine", view.get(), spy.get()}, {"headless", headless.get(), headlessSpy.get()}};
  for (const auto& c : cases) {
    auto count = [&](const char* call) { return std::count(c.spy->calls.begin(), c.spy->calls.end(), call); };
    auto ended = [&](const char* call, const std::function<void()>& start) {
      const auto before = count(call);
      start();
      return web::WebView::waitFor([&] { return count(call) > before && !c.view->isLoading(); });
    };
    const auto finishes = count("finish");
    ASSERT_TRUE(ended("fail", [&] { c.view->loadRequest({server.url("/gone.html")}); })) << c.what;
    EXPECT_EQ(count("finish"), finishes) << c.what;
    ASSERT_FALSE(c.spy->errors.empty()) << c.what;
    EXPECT_EQ(c.spy->errors.back().code, 404) << c.what;
    EXPECT_EQ(c.view->httpStatus(), 404) << c.what;
    EXPECT_EQ(c.view->URL(), server.url("/gone.html")) << c.what;
    EXPECT_EQ(c.view->title(), "没有找到这篇资讯") << c.what;
    if (c.view == view.get()) {
      // The body's text is on screen.
      EXPECT_TRUE(web::WebView::waitFor([&] {
        auto shot = ui::TestDriver().renderScreen(1);
        for (int y = 0; y < 60; ++y)
          for (int x = 0; x < 200; ++x)
            if (const cg::Pixel p = shot->pixelAt(x, y); p.r + p.g + p.b < 200) return true;
        return false;
      }));
      png("web-not-found.png");
    }
    ASSERT_TRUE(ended("finish", [&] { c.view->loadRequest({server.url("/here.html")}); })) << c.what;
    EXPECT_EQ(c.view->httpStatus(), 200) << c.what;
    EXPECT_EQ(c.view->title(), "资讯") << c.what;
    ASSERT_TRUE(ended("finish", [&] { c.view->loadHTMLString("<title>本地</title>", "file:///bundle/"); })) << c.what;
    EXPECT_EQ(c.view->httpStatus(), 0) << c.what;
  }
  uint16_t port = 0;
  int fd = net::testing::listenLoopback(1, &port);
  ::close(fd);
  headlessSpy->calls.clear();
  headless->loadRequest({"http://127.0.0.1:" + std::to_string(port) + "/"});
  ASSERT_TRUE(web::WebView::waitFor([&] { return !headless->isLoading(); }));
  EXPECT_EQ(headlessSpy->calls.back(), "fail");
  EXPECT_EQ(headless->title(), "本地");
}

TEST_F(WebEngine, CookiesScrollViewSeveralViewsAndACrash) {
  std::string tall = "<html><head><title>tall</title></head><body style='margin:0'>";
  tall += "<div style='height:3000px;background:linear-gradient(#f00,#00f)'></div>";
  tall += "<script>document.cookie = 'page=1; path=/';</script></body></html>";
  server.page("/tall.html", tall);
  server.page("/other.html", "<html><head><title>other</title></head><body>other</body></html>");
  web::Cookie c;
  c.name = "user_token";
  c.value = "t1";
  c.domain = "127.0.0.1";
  c.expires = gcd::systemNow() + 3600;  // the engine's clock is the system's
  c.httpOnly = true;
  ASSERT_TRUE(web::CookieStore::shared().setCookie(c));
  auto spy2 = std::make_shared<Spy>();
  auto second = std::make_shared<web::WebView>(cg::Rect{0, 0, 200, 200});
  second->setDelegate(spy2);
  second->loadRequest({server.url("/other.html")});
  load(server.url("/tall.html"));
  ASSERT_TRUE(web::WebView::waitFor([&] { return spy2->finishes() == 1; }));
  EXPECT_EQ(second->title(), "other");
  EXPECT_EQ(view->title(), "tall");
  for (auto& r : server.seen()) EXPECT_NE(r.cookie.find("user_token=t1"), std::string::npos) << r.path;
  bool pageCookie = false, token = false;
  for (auto& k : web::CookieStore::shared().allCookies()) {
    if (k.name == "page" && k.value == "1") pageCookie = true;
    if (k.name == "user_token" && k.httpOnly && k.expires && std::abs(*k.expires - *c.expires) < 2) token = true;
  }
  EXPECT_TRUE(pageCookie);
  EXPECT_TRUE(token);
  EXPECT_EQ(js("document.cookie"), "page=1");  // HttpOnly stays from the page

  // The scroll view follows the page, and scrolls it.
  view->scrollView().setDelegate(spy);
  ASSERT_TRUE(web::WebView::waitFor([&] { return view->scrollView().contentSize().height == 3000; }));
  js("window.scrollTo(0, 500)");
  ASSERT_TRUE(web::WebView::waitFor([&] { return view->scrollView().contentOffset().y == 500; }));
  EXPECT_GT(spy->scrolls, 0);
  view->scrollView().setContentOffset({0, 1000});
  EXPECT_TRUE(waitJs("String(window.scrollY)", "1000"));
  uint64_t shots = view->snapshotCount();
  ASSERT_TRUE(web::WebView::waitFor([&] { return view->snapshotCount() > shots; }));
  png("web_tall_scrolled.png");

  // A crashed web process fails the page; a reload brings it back; the other view goes on.
  spy->errors.clear();
  view->terminateWebProcessForTesting();
  ASSERT_TRUE(web::WebView::waitFor([&] { return !spy->errors.empty(); }));
  EXPECT_NE(spy->errors[0].code, web::kWebErrorCancelled);
  EXPECT_EQ(view->URL(), server.url("/tall.html"));
  size_t before = spy->finishes();
  view->reload();
  ASSERT_TRUE(web::WebView::waitFor([&] { return spy->finishes() > before; }));
  EXPECT_EQ(js("document.title"), "tall");
  EXPECT_EQ(second->stringByEvaluatingJavaScriptFromString("document.title"), "other");
}

// With no page left the engine's network process ends as its content process does; the
// session's cookies (the server's HttpOnly one, the page's own, one set from native code
// meanwhile) go out with the next page's first request, and the page reads its own again.
TEST_F(WebEngine, TheNetworkProcessGoesWithTheLastPageTheSessionStays) {
  using web::testing::runningChildren;
  server.page("/login.html",
              "<html><head><title>login</title></head><body><script>document.cookie = 'seen=1; path=/';</script>"
              "</body></html>");
  server.setCookie("/login.html", "sid=s1; Path=/; HttpOnly");
  server.page("/after.html", "<html><head><title>after</title></head><body>after</body></html>");
  load(server.url("/login.html"));
  ASSERT_TRUE(waitJs("document.cookie", "seen=1"));
  EXPECT_GE(runningChildren("WebKitNetworkPr"), 1);
  view->removeFromSuperview();
  view.reset();
  ASSERT_TRUE(web::WebView::waitFor(
      [] { return runningChildren("WebKitNetworkPr") == 0 && runningChildren("WebKitWebProces") == 0; }, 30))
      << "the engine's processes stay with no page";

  // The cookies kept are read and changed without the engine starting anything.
  web::Cookie token;
  token.name = "token";
  token.value = "t2";
  token.domain = "127.0.0.1";
  token.expires = gcd::systemNow() + 3600;
  token.httpOnly = true;
  ASSERT_TRUE(web::CookieStore::shared().setCookie(token));
  std::map<std::string, web::Cookie> kept;
  for (auto& c : web::CookieStore::shared().allCookies()) kept[c.name] = c;
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_TRUE(kept["sid"].httpOnly);
  EXPECT_FALSE(kept["sid"].expires);
  EXPECT_EQ(kept["seen"].value, "1");
  ASSERT_TRUE(kept["token"].expires);
  EXPECT_NEAR(*kept["token"].expires, *token.expires, 2);
  EXPECT_TRUE(kept["token"].httpOnly);
  EXPECT_EQ(runningChildren("WebKitNetworkPr"), 0);

  view = std::make_shared<web::WebView>(cg::Rect{0, 0, 375, 667});
  view->setDelegate(spy);
  window->addSubview(view);
  load(server.url("/after.html"));
  EXPECT_EQ(view->title(), "after");
  EXPECT_GE(runningChildren("WebKitNetworkPr"), 1);
  const auto seen = server.seen();
  ASSERT_EQ(seen.back().path, "/after.html");
  for (const char* c : {"sid=s1", "seen=1", "token=t2"}) EXPECT_NE(seen.back().cookie.find(c), std::string::npos) << c;
  EXPECT_EQ(js("document.cookie"), "seen=1");
  EXPECT_EQ(web::CookieStore::shared().allCookies().size(), 3u);
}

// Every way a page navigates, to every spelling of this machine a URL parser and a browser
// may read apart: the engine decides on the address it loads, so none gets through. (The
// engine itself drops 0.0.0.0 in any form before it asks; the address table of
// net::namesLocalHost covers those.)
TEST_F(WebEngine, NoPageLeadsAViewToThisMachineUnlessBothAreTheAppsOwn) {
  web::testing::PageServer outside, other;
  web::testing::ConfiguredServersScope configured({outside.origin()});
  const std::string appOrigin = *net::browserOriginOf(server.origin());
  web::WebView::setAppPageRule([appOrigin](const std::string& u) {
    auto o = net::browserOriginOf(u);
    return o && *o == appOrigin;
  });
  struct RuleReset {
    ~RuleReset() { web::WebView::setAppPageRule(nullptr); }
  } ruleReset;
  auto portOf = [](const std::string& origin) { return origin.substr(origin.rfind(':') + 1); };
  const std::string p = portOf(other.origin()), a = portOf(server.origin());
  const std::vector<std::string> spellings = {
      "http://127.0.0.1:" + p + "/hop",
      "http://localhost:" + p + "/hop",
      "http://LOCALHOST.:" + p + "/hop",
      "http://127.0.0.1:" + p + "\\@outside.example/hop",
      "http://localhost:" + a + "\\@127.0.0.1:" + p + "/hop",
      "http://outside.example@127.0.0.1:" + p + "/hop",
      "http:\\\\127.0.0.1:" + p + "/hop",
      "http://127.0.0.1\t:" + p + "/h\nop",
      "http://%31%32%37.0.0.1:" + p + "/hop",
      "http://2130706433:" + p + "/hop",
      "http://0x7f.1:" + p + "/hop",
      "http://0177.0.0.1:" + p + "/hop",
      "http://127.1:" + p + "/hop",
      "http://[::1]:" + p + "/hop",
      "http://[::ffff:127.0.0.1]:" + p + "/hop",
      server.url("/app.html"),
  };
  other.page("/hop", "<html><head><title>hop</title></head><body>hop</body></html>");
  server.page("/app.html", R"(<html><head><title>app</title></head><body><a id="l" href="/app2.html">app2</a></body></html>)");
  server.page("/app2.html", "<html><head><title>app2</title></head><body>app2</body></html>");
  outside.page("/out.html", R"(<html><head><title>out</title></head><body>
<a id="l" href="#">link</a><a id="w" href="#" target="_blank">window</a>
<form id="f" method="get" action="/"><input name="q" value="1"></form></body></html>)");
  load(outside.url("/out.html"));
  const std::vector<std::pair<std::string, std::string>> ways = {
      {"link", "var l = document.getElementById('l'); l.href = U; l.click();"},
      {"new window", "var w = document.getElementById('w'); w.href = U; w.click();"},
      {"script", "location.href = U;"},
      {"form", "var f = document.getElementById('f'); f.action = U; f.requestSubmit();"},
      {"frame", "var i = document.createElement('iframe'); i.src = U; document.body.appendChild(i);"},
      {"redirect", "location.href = '/redirect' + N;"},
  };
  for (size_t n = 0; n < spellings.size(); ++n) {
    outside.redirect("/redirect" + std::to_string(n), spellings[n]);
    for (const auto& [way, script] : ways) {
      uint64_t before = view->refusedNavigations();
      std::string u = ns::toJson(ns::Value(spellings[n])).text.value_or("''");
      js("(function () { var U = " + u + ", N = " + std::to_string(n) + "; " + script + " })()");
      EXPECT_TRUE(web::WebView::waitFor([&] { return view->refusedNavigations() > before; })) << way << ": " << spellings[n];
    }
  }
  // A new window another view would load is led by the page all the same.
  auto windowView = std::make_shared<web::WebView>(cg::Rect{0, 0, 375, 667});
  spy->windowView = windowView;
  for (const std::string& s : {spellings[0], spellings[4]}) {
    uint64_t before = view->refusedNavigations();
    js("(function () { var w = document.getElementById('w'); w.href = " + ns::toJson(ns::Value(s)).text.value_or("''") +
       "; w.click(); })()");
    EXPECT_TRUE(web::WebView::waitFor([&] { return view->refusedNavigations() > before; })) << s;
  }
  spy->windowView = nullptr;
  EXPECT_EQ(windowView->URL(), "");
  EXPECT_TRUE(other.seen().empty());
  for (const auto& r : server.seen()) EXPECT_NE(r.path, "/app.html") << "an outside page reached the app's page";
  EXPECT_EQ(view->URL(), outside.url("/out.html"));
  EXPECT_EQ(js("document.title"), "out");

  // The app's own page goes on within its pages, and no further.
  load(server.url("/app.html"));
  js("document.getElementById('l').click()");
  ASSERT_TRUE(web::WebView::waitFor([&] { return view->URL() == server.url("/app2.html") && !view->isLoading(); }));
  for (const std::string& to : {spellings[0], spellings[10], outside.url("/out.html")}) {
    uint64_t before = view->refusedNavigations();
    js("location.href = " + ns::toJson(ns::Value(to)).text.value_or("''"));
    EXPECT_TRUE(web::WebView::waitFor([&] { return view->refusedNavigations() > before; })) << to;
  }
  EXPECT_TRUE(other.seen().empty());
  // An outside name.
  EXPECT_TRUE(web::WebView::waitFor(
      [&] { return web::WebView::pageMayLeadTo(outside.url("/a"), "https://www.example.com/"); }));
  EXPECT_FALSE(web::WebView::pageMayLeadTo("https://www.example.com/", "file:///etc/passwd"));
}

// The app's page script runs first in every frame of its origins, top or framed, and in no
// frame of another origin, another port of the same host among them; origins the provider
// names later count from the next load.
TEST_F(WebEngine, TheAppsPageScriptRunsOnlyInFramesOfItsOrigins) {
  web::testing::PageServer other;  // the same host, another port
  std::vector<std::string> origins = {server.origin()};
  web::WebView::setAppPageScript([&] { return web::WebView::AppPageScript{origins, "window.appMark = 'app';"}; });
  struct ScriptReset {
    ~ScriptReset() { web::WebView::setAppPageScript(nullptr); }
  } scriptReset;
  const char* framed = "<html><body><script>parent.postMessage(location.port + ' ' + typeof window.appMark, '*');</script></body></html>";
  server.page("/framed.html", framed);
  other.page("/framed.html", framed);
  other.page("/plain.html", "<html><head><title>plain</title></head><body>plain</body></html>");
  server.page("/app.html", "<html><head><title>app</title><script>window.early = typeof window.appMark; window.seen = [];"
                           "addEventListener('message', (e) => window.seen.push(e.data));</script></head><body>"
                           "<iframe src=\"" + server.url("/framed.html") + "\"></iframe><iframe src=\"" + other.url("/framed.html") +
                           "\"></iframe></body></html>");
  load(server.url("/app.html"));
  EXPECT_EQ(js("window.early"), "string");  // there before the page's first script
  ASSERT_TRUE(waitJs("window.seen.length", "2")) << js("JSON.stringify(window.seen)");
  const std::string port = server.origin().substr(server.origin().rfind(':') + 1);
  const std::string otherPort = other.origin().substr(other.origin().rfind(':') + 1);
  EXPECT_EQ(js("window.seen.slice().sort().join('|')"),
            port < otherPort ? port + " string|" + otherPort + " undefined" : otherPort + " undefined|" + port + " string");
  load(other.url("/plain.html"));
  EXPECT_EQ(js("typeof window.appMark"), "undefined");
  origins.push_back(other.origin());
  load(other.url("/plain.html"));
  EXPECT_EQ(js("window.appMark"), "app");
}

// The delegate hears which frame asked: a link of the page (its own world's reading), the
// page's script while it holds no frame of another origin; no origin (unknown) for a frame
// of another site, nor for the page's script once such a frame is in it.
TEST_F(WebEngine, TheDelegateHearsWhichFrameAskedANavigation) {
  web::testing::PageServer outside;
  spy->refusePrefix = "http://action:";
  const std::string own = *net::browserOriginOf(server.origin());
  server.page("/plain.html", R"(<html><head><title>plain</title></head><body>
<a id="a" href="http://action:10051/?type=1">a</a></body></html>)");
  outside.page("/link.html", R"(<html><body><a id="e" href="http://action:20003/?e=link">e</a><script>
document.getElementById('e').click();</script></body></html>)");
  outside.page("/script.html", "<html><body><script>location.href = 'http://action:20003/?e=script';</script></body></html>");
  server.page("/framed.html", "<html><head><title>framed</title></head><body><a id=\"a\" href=\"http://action:10051/?type=2\">a</a>"
                              "<iframe src=\"" + outside.url("/link.html") + "\"></iframe><iframe src=\"" +
                              outside.url("/script.html") + "\"></iframe></body></html>");
  auto asked = [&](const std::string& url) {
    EXPECT_TRUE(web::WebView::waitFor([&] { return spy->askedFor(url).has_value(); })) << url;
    return spy->askedFor(url).value_or("(not asked)");
  };
  load(server.url("/plain.html"));
  js("document.getElementById('a').click()");
  EXPECT_EQ(asked("http://action:10051/?type=1"), own);
  js("location.href = 'http://action:10052/?by=script'");
  EXPECT_EQ(asked("http://action:10052/?by=script"), own);
  load(server.url("/framed.html"));
  EXPECT_EQ(asked("http://action:20003/?e=link"), "");
  EXPECT_EQ(asked("http://action:20003/?e=script"), "");
  js("document.getElementById('a').click()");
  EXPECT_EQ(asked("http://action:10051/?type=2"), own);
  js("location.href = 'http://action:10052/?by=framedscript'");
  EXPECT_EQ(asked("http://action:10052/?by=framedscript"), "");
  EXPECT_EQ(view->URL(), server.url("/framed.html"));
}

}  // namespace

// The app's routes are never shown: the program's own load of one, a page's link, script
// or frame all stop before the engine asks the server (the delegate still hears of a
// link, so the app can run a page's action itself).
TEST_F(WebEngine, NoViewLoadsAnAppRoute) {
  const std::string appOrigin = *net::browserOriginOf(server.origin());
  web::WebView::setAppPageRule([appOrigin](const std::string& u) { return net::browserOriginOf(u) == appOrigin; });
  web::WebView::setAppRouteRule([appOrigin](const std::string& u) {
    return net::browserOriginOf(u) == appOrigin && u.find("/reqxml") != std::string::npos;
  });
  struct RuleReset {
    ~RuleReset() {
      web::WebView::setAppPageRule(nullptr);
      web::WebView::setAppRouteRule(nullptr);
    }
  } ruleReset;
  server.page("/app.html",
              "<html><head><title>app</title></head><body><a id='l' href='/reqxml?Action=600'>x</a></body></html>");
  server.page("/reqxml", "{\"ERRORNO\":\"1\"}");
  uint64_t before = view->refusedNavigations();
  view->loadRequest({server.url("/reqxml?Action=600&fund=1")});
  EXPECT_EQ(view->refusedNavigations(), before + 1);
  load(server.url("/app.html"));
  const std::string link = server.url("/reqxml?Action=600");
  const std::vector<std::string> ways = {
      "document.getElementById('l').click()", "location.href = '/reqxml?Action=600'",
      "var i = document.createElement('iframe'); i.src = '/reqxml?Action=600'; document.body.appendChild(i);"};
  for (const std::string& way : ways) {
    before = view->refusedNavigations();
    js(way);
    EXPECT_TRUE(web::WebView::waitFor([&] { return view->refusedNavigations() > before; })) << way;
  }
  EXPECT_TRUE(spy->askedFor(link).has_value());
  for (const auto& r : server.seen()) EXPECT_EQ(r.path.find("/reqxml"), std::string::npos) << r.path;
  EXPECT_EQ(view->URL(), server.url("/app.html"));
}

// The program's load of an app page carries its header (the page secret); the engine keeps
// it on a redirect, so a redirect that leaves the page's origin goes nowhere, and the
// outside host hears nothing.
TEST_F(WebEngine, ARedirectLeavingAnAppPagesOriginGoesNowhere) {
  web::testing::PageServer outside;
  web::testing::ConfiguredServersScope configured({outside.origin()});
  const std::string appOrigin = *net::browserOriginOf(server.origin());
  web::WebView::setAppPageRule([appOrigin](const std::string& u) { return net::browserOriginOf(u) == appOrigin; });
  struct RuleReset {
    ~RuleReset() { web::WebView::setAppPageRule(nullptr); }
  } ruleReset;
  server.redirect("/away", outside.url("/took"));
  server.redirect("/within", server.url("/there.html"));
  server.page("/there.html", "<html><head><title>there</title></head><body>there</body></html>");
  outside.page("/took", "<html><head><title>took</title></head><body>took</body></html>");
  web::URLRequest r(server.url("/within"));
  r.headers.emplace_back("X-Test-Secret", "s3");
  size_t finished = spy->finishes();
  view->loadRequest(r);
  ASSERT_TRUE(web::WebView::waitFor([&] { return spy->finishes() > finished && !view->isLoading(); }, 30));
  EXPECT_EQ(view->URL(), server.url("/there.html"));
  uint64_t before = view->refusedNavigations();
  web::URLRequest away(server.url("/away"));
  away.headers.emplace_back("X-Test-Secret", "s3");
  view->loadRequest(away);
  EXPECT_TRUE(web::WebView::waitFor([&] { return view->refusedNavigations() > before; }, 30));
  EXPECT_TRUE(outside.seen().empty());
  // An outside page's redirect within its origin is its own business.
  outside.page("/t.html", "<html><head><title>t</title></head><body>t</body></html>");
  outside.redirect("/on", outside.url("/t.html"));
  load(outside.url("/on"));
  EXPECT_EQ(view->URL(), outside.url("/t.html"));
}

// DNS rebinding: a name whose first lookup said another machine and that now resolves to
// this one. The engine's own lookup goes through the proxy that checks the address it
// connects to, so the local listener hears nothing and shows nothing.
TEST_F(WebEngine, AResponseFromAReboundAddressIsRefused) {
  const std::string name = web::testing::nameResolvedHere();
  if (name.empty()) GTEST_SKIP() << "no hosts-file name of this machine besides its own spellings";
  web::testing::PageServer local;
  local.page("/secret", "<html><head><title>secret</title></head><body>secret</body></html>");
  struct Forget {
    ~Forget() { net::forgetResolvedHosts(); }
  } forget;
  net::setResolvedHostForTesting(name, net::HostLocality::Outside);  // what the name said first
  const std::string port = local.origin().substr(local.origin().rfind(':') + 1);
  const uint64_t before = web::PeerCheckingProxy::shared().refusedCount();
  view->loadRequest({"http://" + name + ":" + port + "/secret"});
  EXPECT_TRUE(web::WebView::waitFor([&] { return web::PeerCheckingProxy::shared().refusedCount() > before; }));
  EXPECT_TRUE(web::WebView::waitFor([&] { return !view->isLoading(); }));
  EXPECT_NE(js("document.title"), "secret");
  EXPECT_TRUE(local.seen().empty());
  // The machine's own spellings go direct, as the views' rule decides them.
  load(local.url("/secret"));
  EXPECT_EQ(js("document.title"), "secret");
}

// A name the resolver maps to this machine is this machine: an outside page does not lead a
// view there, and the program's load of it (a card's or a message's address) shows only an
// app page; the view's decisions wait for the resolver's answer (asked afresh each time here).
TEST_F(WebEngine, ANameThatResolvesHereIsThisMachine) {
  const std::string name = web::testing::nameResolvedHere();
  if (name.empty()) GTEST_SKIP() << "no hosts-file name of this machine besides its own spellings";
  web::testing::NoAppPagesScope noAppPages;
  net::forgetResolvedHosts();
  web::testing::PageServer outside, local;
  web::testing::ConfiguredServersScope configured({outside.origin()});
  local.page("/hop", "<html><head><title>hop</title></head><body>hop</body></html>");
  const std::string port = local.origin().substr(local.origin().rfind(':') + 1);
  const std::string there = "http://" + name + ":" + port + "/hop";
  EXPECT_TRUE(web::WebView::waitFor([&] { return net::hostLocalityOf(there) == net::HostLocality::Local; }));
  EXPECT_FALSE(web::WebView::pageMayLeadTo(outside.url("/a"), there));
  net::forgetResolvedHosts();
  outside.page("/out.html", "<html><head><title>out</title></head><body>out</body></html>");
  load(outside.url("/out.html"));
  uint64_t before = view->refusedNavigations();
  js("location.href = " + ns::toJson(ns::Value(there)).text.value_or("''"));
  EXPECT_TRUE(web::WebView::waitFor([&] { return view->refusedNavigations() > before; }));
  before = view->refusedNavigations();
  view->loadRequest({there});
  EXPECT_TRUE(web::WebView::waitFor([&] { return view->refusedNavigations() > before; }));
  before = view->refusedNavigations();
  view->loadRequest({"http://localhost:" + port + "/hop"});
  EXPECT_EQ(view->refusedNavigations(), before + 1);
  EXPECT_TRUE(local.seen().empty());
  EXPECT_EQ(view->URL(), outside.url("/out.html"));
}
