// The command line's steps: each option's form, its errors, and the order the steps and
// their outputs run in.
#include "kvxAppSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dispatch/Queue.h"
#include "graphics/Context.h"
#include "graphics/Image.h"
#include "kvx_testing.h"
#include "net/HttpClient.h"
#include "net/TestServers.h"
#include "ui/Controls.h"
#include "ui/Layer.h"
#include "ui/Picker.h"
#include "ui/ScrollView.h"
#include "ui/TextInput.h"
#include "ui/Window.h"
#include "web/WebView.h"

namespace {

struct Parsed {
  std::vector<kvxAppStep> steps;
  std::string error;
  bool taken = false;
};

Parsed parseOne(std::vector<std::string> args) {
  args.insert(args.begin(), "kvxapp");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  Parsed p;
  int i = 1;
  p.taken = kvxParseStep(static_cast<int>(argv.size()), argv.data(), i, p.steps, p.error);
  return p;
}

// Records what a performer is asked, in order.
struct Recorder : kvxStepPerformer {
  std::vector<std::string> done;
  void tap(cg::Point p) override { done.push_back("tap " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y))); }
  void drag(cg::Point a, cg::Point b, double s) override {
    done.push_back("drag " + std::to_string(int(a.x)) + "," + std::to_string(int(b.x)) + " " + std::to_string(s));
  }
  void longPress(cg::Point, double s) override { done.push_back("long " + std::to_string(s)); }
  void press(cg::Point p) override {
    done.push_back("press " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
  }
  void move(cg::Point p, double s) override {
    done.push_back("move " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + " " + std::to_string(s));
  }
  void lift() override { done.push_back("lift"); }
  void wheel(cg::Point, double s) override { done.push_back("wheel " + std::to_string(s)); }
  void type(const std::string& t) override { done.push_back("type " + t); }
  void paste() override { done.push_back("paste"); }
  void key(kvxAppStep::Key k) override { done.push_back("key " + std::to_string(int(k))); }
  void wait(double s) override { done.push_back("wait " + std::to_string(s)); }
  // The settle after touches is asked with its bound.
  void settleScreen(double s) override { done.push_back(s == kvxStepSettleSeconds ? "settle" : "settle " + std::to_string(s)); }
  bool screenshot(const std::string& path) override {
    done.push_back("shot " + path);
    return path != "bad";
  }
};

// What the screen waits for comes on the third slice the run waits, as an answer or a load
// would; each slice serves the main queue, where a load ends.
struct ArrivingOnTheThirdWait : Recorder {
  std::function<void()> arrive;
  int waits = 0;
  void wait(double s) override {
    Recorder::wait(s);
    if (++waits == 3) arrive();
    gcd::drainMainQueue();
  }
};

// The steps of a command line after the program's name.
std::vector<kvxAppStep> parsedSteps(std::vector<std::string> args, std::string& error) {
  std::vector<kvxAppStep> steps;
  args.insert(args.begin(), "kvxapp");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  for (int i = 1; i < static_cast<int>(argv.size()); ++i) kvxParseStep(static_cast<int>(argv.size()), argv.data(), i, steps, error);
  return steps;
}

}  // namespace

TEST(kvxAppSteps, EachOptionTakesItsArgument) {
  using K = kvxAppStep::Kind;
  struct Case {
    std::vector<std::string> args;
    bool taken;
    std::string error;
    K kind;
  };
  const Case cases[] = {
      {{"--tap", "187,400"}, true, "", K::Tap},
      {{"--tap", "187.5,400.25"}, true, "", K::Tap},
      {{"--tap", "187"}, true, "--tap needs X,Y in points", K::Tap},
      {{"--tap", "187,400,3"}, true, "--tap needs X,Y in points", K::Tap},
      {{"--tap"}, true, "--tap needs an argument", K::Tap},
      {{"--drag", "300,350,100,350"}, true, "", K::Drag},
      {{"--drag", "300,350"}, true, "--drag needs X1,Y1,X2,Y2 in points", K::Drag},
      {{"--long-press", "300,145"}, true, "", K::LongPress},
      {{"--long-press", "x,y"}, true, "--long-press needs X,Y in points", K::LongPress},
      {{"--long-press", "300,145,0"}, true, "--long-press needs X,Y in points", K::LongPress},
      {{"--press", "200,340"}, true, "", K::Press},
      {{"--press", "200"}, true, "--press needs X,Y in points", K::Press},
      {{"--move", "250,340"}, true, "", K::Move},
      {{"--move", "250"}, true, "--move needs X,Y in points", K::Move},
      {{"--lift"}, true, "", K::Lift},
      {{"--wait", "2.5"}, true, "", K::Wait},
      {{"--wait", "-1"}, true, "--wait needs SECONDS", K::Wait},
      {{"--wait", "soon"}, true, "--wait needs SECONDS", K::Wait},
      {{"--type", "今天适合加仓吗"}, true, "", K::Type},
      {{"--key", "ctrl+a"}, true, "", K::Key},
      {{"--key", "ctrl+q"}, true, "--key needs ctrl+a, ctrl+c, ctrl+x, ctrl+v or delete", K::Key},
      {{"--key"}, true, "--key needs ctrl+a, ctrl+c, ctrl+x, ctrl+v or delete", K::Key},
      {{"--screenshot", "a.png"}, true, "", K::Screenshot},
      {{"--dump-text", ""}, true, "--dump-text needs a file", K::DumpText},
      {{"--wait-for", "投资顾问王明"}, true, "", K::WaitFor},
      {{"--wait-for", ""}, true, "--wait-for needs a text", K::WaitFor},
      {{"--wait-gone", "投资顾问王明"}, true, "", K::WaitGone},
      {{"--wait-gone", ""}, true, "--wait-gone needs a text", K::WaitGone},
      {{"--wait-gone", "@1001"}, true, "", K::WaitGone},
      {{"--wait-ink", "40,460,335,50"}, true, "", K::WaitInk},
      {{"--wait-ink", "40,460"}, true, "--wait-ink needs X,Y,WIDTH,HEIGHT in points", K::WaitInk},
      {{"--wait-ink", "40,460,0,50"}, true, "--wait-ink needs X,Y,WIDTH,HEIGHT in points", K::WaitInk},
      {{"--tap", "@投资顾问王明"}, true, "", K::Tap},
      {{"--long-press", "@成交放量"}, true, "", K::LongPress},
      {{"--tap", "@"}, true, "--tap needs a text after @", K::Tap},
      {{"--tap", "25,@成交放量"}, true, "", K::Tap},
      {{"--tap", "x,@成交放量"}, true, "--tap needs X,@TEXT", K::Tap},
      {{"--server", "h:1"}, false, "", K::Wait},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
    const Parsed p = parseOne(c.args);
    EXPECT_EQ(p.taken, c.taken);
    EXPECT_EQ(p.error, c.error);
    if (c.taken && c.error.empty()) {
      ASSERT_EQ(p.steps.size(), 1u);
      EXPECT_EQ(p.steps[0].kind, c.kind);
    }
  }
  const Parsed drag = parseOne({"--drag", "300,350,100,340"});
  EXPECT_EQ(drag.steps[0].at, (cg::Point{300, 350}));
  EXPECT_EQ(drag.steps[0].to, (cg::Point{100, 340}));
  EXPECT_DOUBLE_EQ(drag.steps[0].seconds, 0.3);
  EXPECT_DOUBLE_EQ(parseOne({"--long-press", "1,2"}).steps[0].seconds, 1.0);
  const Parsed held = parseOne({"--long-press", "1,2,2.5"});
  EXPECT_EQ(held.steps[0].at, (cg::Point{1, 2}));
  EXPECT_DOUBLE_EQ(held.steps[0].seconds, 2.5);
  const Parsed cell = parseOne({"--wait-gone", "@1001"});
  EXPECT_EQ(cell.steps[0].text, "1001");
  EXPECT_TRUE(cell.steps[0].wholeText);
  EXPECT_FALSE(parseOne({"--wait-gone", "1001"}).steps[0].wholeText);
}

// --within gives the waiting step before it its own bound and leaves every other step's;
// after a step that does not wait, or without a number of seconds, it is an error.
TEST(kvxAppSteps, WithinBoundsTheWaitOfTheStepBefore) {
  const std::string notAfter =
      "--within follows a step that waits (--wait-for, --wait-gone, --wait-file, --wait-ink, @TEXT)";
  struct Case {
    std::vector<std::string> args;
    std::string error;
    double lastWait;  // of the last step
  };
  const Case cases[] = {
      {{"--wait-for", ".SH", "--within", "90"}, "", 90},
      {{"--wait-gone", "@1001", "--within", "2.5"}, "", 2.5},
      {{"--wait-file", "armed", "--within", "60"}, "", 60},
      {{"--wait-ink", "40,460,335,50", "--within", "45"}, "", 45},
      {{"--tap", "@确定", "--within", "40"}, "", 40},
      {{"--wait-for", ".SH", "--tap", "1,1", "--wait-for", ".SH"}, "", kvxStepTextWaitSeconds},
      {{"--tap", "1,1", "--within", "90"}, notAfter, kvxStepTextWaitSeconds},
      {{"--within", "90"}, notAfter, -1},
      {{"--wait-for", ".SH", "--within", "0"}, "--within needs SECONDS", kvxStepTextWaitSeconds},
      {{"--wait-for", ".SH", "--within", "-5"}, "--within needs SECONDS", kvxStepTextWaitSeconds},
      {{"--wait-for", ".SH", "--within", "long"}, "--within needs SECONDS", kvxStepTextWaitSeconds},
      {{"--wait-for", ".SH", "--within", "inf"}, "--within needs SECONDS", kvxStepTextWaitSeconds},
      {{"--wait-for", ".SH", "--within"}, "--within needs SECONDS", kvxStepTextWaitSeconds},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const auto& a : c.args) trace += a + " ";
    SCOPED_TRACE(trace);
    std::string error;
    const auto steps = parsedSteps(c.args, error);
    EXPECT_EQ(error, c.error);
    if (c.lastWait < 0) {
      EXPECT_TRUE(steps.empty());
    } else {
      ASSERT_FALSE(steps.empty());
      EXPECT_DOUBLE_EQ(steps.back().textWait, c.lastWait);
    }
  }
  // Only the step before: the first wait keeps its bound.
  std::string error;
  const auto steps = parsedSteps({"--wait-for", "上榜股票", "--wait-for", ".SH", "--within", "90"}, error);
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_DOUBLE_EQ(steps[0].textWait, kvxStepTextWaitSeconds);
  EXPECT_DOUBLE_EQ(steps[1].textWait, 90);
}

TEST(kvxAppSteps, StepsRunInOrderAndOutputsLetTouchesSettleFirst) {
  const std::string texts = (kvx::testing::appHome() / "texts.txt").string();
  std::vector<kvxAppStep> steps;
  auto add = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "kvxapp");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    std::string error;
    for (int i = 1; i < static_cast<int>(argv.size()); ++i)
      ASSERT_TRUE(kvxParseStep(static_cast<int>(argv.size()), argv.data(), i, steps, error));
    ASSERT_EQ(error, "");
  };
  add({"--screenshot", "first.png", "--tap",       "10,20",        "--type",  "A",       "--wait",       "2",
       "--screenshot", "mid.png",   "--dump-text", texts,          "--drag",  "1,2,3,4", "--long-press", "5,6",
       "--paste",      "--key",     "delete",      "--screenshot", "end.png", "--press", "7,8",          "--screenshot",
       "held.png",     "--move",    "9,8",         "--lift"});
  Recorder r;
  EXPECT_TRUE(kvxRunSteps(steps, r));
  // The held finger's screenshot comes between its press and its lift.
  EXPECT_EQ(r.done, (std::vector<std::string>{"shot first.png", "tap 10,20", "type A", "wait 2.000000", "settle",
                                              "shot mid.png", "drag 1,3 0.300000", "long 1.000000", "paste", "key 4",
                                              "settle", "shot end.png", "press 7,8", "settle", "shot held.png",
                                              "move 9,8 0.300000", "lift"}));
  // Router messages before the steps count as touches; a failed output fails the run.
  Recorder m;
  std::vector<kvxAppStep> bad;
  std::string error;
  std::vector<std::string> args{"kvxapp", "--screenshot", "bad"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  int i = 1;
  kvxParseStep(3, argv.data(), i, bad, error);
  EXPECT_FALSE(kvxRunSteps(bad, m, true));
  EXPECT_EQ(m.done, (std::vector<std::string>{"settle", "shot bad"}));
  // The texts' file appears whole, in place of the last one, with nothing left aside.
  ASSERT_TRUE(std::filesystem::exists(texts));
  EXPECT_FALSE(std::filesystem::exists(texts + ".part"));
  ASSERT_TRUE(kvxWriteScreenTexts(texts));
  EXPECT_FALSE(std::filesystem::exists(texts + ".part"));
  EXPECT_FALSE(kvxWriteScreenTexts((kvx::testing::appHome() / "no-such-dir" / "t.txt").string()));
}

// The headless settle: it returns once what was started has run its course (a fade, the
// blocks it left on the main queue), and a spinner that turns for ever does not hold it.
// A pane drawn from an answer, with no text to wait for, is waited for by its ink: the run
// goes on once the area holds it, and stops when the wait is up while it stays blank (ink
// elsewhere on the screen does not count).
TEST(kvxAppSteps, AnAreaIsWaitedForUntilItHoldsInk) {
  struct Painting : Recorder {
    int blank = 2;  // pictures before the mark is drawn
    cg::Rect mark{50, 470, 20, 20};
    std::shared_ptr<cg::Image> picture() override {
      cg::BitmapContext bmp(cg::Size(375, 667), 1);
      bmp.setFillColor(cg::Color(1, 1, 1));
      bmp.fillRect(cg::Rect(0, 0, 375, 667));
      if (blank-- <= 0) {
        bmp.setFillColor(cg::Color(0, 0, 0));
        bmp.fillRect(mark);
      }
      return bmp.makeImage();
    }
  };
  std::string error;
  auto steps = parsedSteps({"--wait-ink", "40,460,335,50", "--screenshot", "pane.png"}, error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].at, (cg::Point{40, 460}));
  EXPECT_EQ(steps[0].to, (cg::Point{335, 50}));
  Painting drawn;
  EXPECT_TRUE(kvxRunSteps(steps, drawn));
  EXPECT_EQ(std::count_if(drawn.done.begin(), drawn.done.end(), [](auto& d) { return d.rfind("wait", 0) == 0; }), 2);
  EXPECT_EQ(drawn.done.back(), "shot pane.png");
  steps[0].textWait = 0.3;
  Painting elsewhere;
  elsewhere.blank = 0;
  elsewhere.mark = cg::Rect(50, 300, 20, 20);
  EXPECT_FALSE(kvxRunSteps(steps, elsewhere));
  EXPECT_EQ(std::find(elsewhere.done.begin(), elsewhere.done.end(), "shot pane.png"), elsewhere.done.end());
}

TEST(kvxAppSteps, HeadlessSettleWaitsForTheScreenToBeStill) {
  auto window = std::make_shared<ui::Window>(cg::Rect(0, 0, 375, 667));
  window->makeKeyAndVisible();
  auto fading = std::make_shared<ui::View>(cg::Rect(0, 0, 100, 100));
  auto spinner = std::make_shared<ui::View>(cg::Rect(0, 100, 20, 20));
  window->addSubview(fading);
  window->addSubview(spinner);
  kvxHeadlessPerformer headless(window, 1);
  struct Case {
    const char* what;
    bool spin;
  };
  for (const Case& c : {Case{"a fade", false}, Case{"a fade beside a spinner", true}}) {
    SCOPED_TRACE(c.what);
    spinner->layer()->removeAllAnimations();
    fading->layer()->removeAllAnimations();
    if (c.spin) {
      auto turn = std::make_shared<ui::BasicAnimation>("opacity");
      turn->duration = 0.5;
      turn->repeatCount = HUGE_VAL;
      spinner->layer()->addAnimation(turn, "spin");
    }
    auto fade = std::make_shared<ui::BasicAnimation>("opacity");
    fade->duration = 0.2;
    fading->layer()->addAnimation(fade, "fade");
    const auto live = fading->layer()->animationForKey("fade");
    ASSERT_TRUE(live);
    const double end = live->startTime + live->activeDuration();
    bool ran = false;
    gcd::async(gcd::mainQueue(), [&] { gcd::async(gcd::mainQueue(), [&] { ran = true; }); });
    // A cap far beyond the fade: only the still screen ends the settle early.
    headless.settleScreen(30);
    EXPECT_TRUE(ran);
    EXPECT_GE(ui::animationTime(), end);
    EXPECT_LT(ui::animationTime() - end, 20) << "the spinner held the settle to its cap";
  }
  window->setHidden(true);
}

// Scroll views and picker wheels move on timers of their own (the main queue is empty
// between their frames): the settle after a flick, a bounce back or a turned wheel ends
// only once the motion has come to rest, so a tap after it lands on what the user sees.
TEST(kvxAppSteps, HeadlessSettleWaitsForScrollViewsAndWheelsToRest) {
  auto window = std::make_shared<ui::Window>(cg::Rect(0, 0, 375, 667));
  window->makeKeyAndVisible();
  auto scroll = std::make_shared<ui::ScrollView>(cg::Rect(0, 0, 375, 300));
  scroll->setContentSize({375, 5000});
  auto wheel = std::make_shared<ui::DatePicker>(cg::Rect(0, 400, 375, 216));
  wheel->datePickerMode = ui::DatePickerMode::Date;
  int picked = 0;
  wheel->addTarget(
      wheel.get(), [&](ui::Control&, const ui::Event*) { ++picked; }, ui::ControlEventValueChanged);
  window->addSubview(scroll);
  window->addSubview(wheel);
  kvxHeadlessPerformer headless(window, 1);
  struct Case {
    const char* what;
    cg::Point from, to;
    bool fromTop;  // the content at its top first
    bool onWheel;  // the wheel's value changes once it rests
  };
  // 80 points are no whole number of rows: the wheel always turns on to one after the lift.
  const Case cases[] = {
      {"a flick of the scroll view", {180, 280}, {180, 40}, false, false},
      {"a pull past the top, bounced back", {180, 40}, {180, 280}, true, false},
      {"a drag of the day wheel", {312, 500}, {312, 580}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int pickedBefore = picked;
    if (c.fromTop) scroll->setContentOffset({0, 0});
    headless.drag(c.from, c.to, 0.3);
    headless.settleScreen(30);
    EXPECT_FALSE(c.onWheel ? wheel->isMoving() : scroll->isDragging() || scroll->isDecelerating());
    EXPECT_TRUE(kvxScreenStill());
    EXPECT_EQ(picked, pickedBefore + (c.onWheel ? 1 : 0));
  }
  EXPECT_EQ(scroll->contentOffset(), (cg::Point{0, 0})) << "the pull came back to the top";
  window->setHidden(true);
}

// The settle also waits for the answers the screen asked for: an HTTP transfer the server
// holds back keeps the screen unsettled until its answer has come and been handled.
TEST(kvxAppSteps, HeadlessSettleWaitsForAnAnswerAskedFor) {
  std::mutex m;
  std::condition_variable cv;
  bool released = false;
  net::testing::LoopbackServer server([&](int fd) {
    std::string got;
    char buf[4096];
    while (got.find("\r\n\r\n") == std::string::npos) {
      const ssize_t k = ::recv(fd, buf, sizeof buf, 0);
      if (k <= 0) return;
      got.append(buf, static_cast<size_t>(k));
    }
    std::unique_lock lock(m);
    if (!cv.wait_for(lock, std::chrono::seconds(30), [&] { return released; })) return;
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    net::testing::sendAll(fd, answer.data(), answer.size());
  });
  auto window = std::make_shared<ui::Window>(cg::Rect(0, 0, 375, 667));
  window->makeKeyAndVisible();
  kvxHeadlessPerformer headless(window, 1);
  bool answered = false;
  net::HttpClientRequest req;
  req.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/held";
  net::HttpCallbacks cb;
  cb.onComplete = [&](const net::HttpResult& r) { answered = r.ok(); };
  net::HttpClient::shared().start(std::move(req), std::move(cb));
  EXPECT_FALSE(kvxScreenStill());
  // Let go while the settle runs; whenever that is, the settle ends only after the answer.
  gcd::async(gcd::mainQueue(), [&] {
    std::lock_guard lock(m);
    released = true;
    cv.notify_all();
  });
  headless.settleScreen(30);
  EXPECT_TRUE(answered);
  EXPECT_TRUE(kvxScreenStill());
  window->setHidden(true);
}

// A row whose place depends on what arrived first is tapped where it is once it is shown
// (a preview quoting its name is no such row);
// a text that never comes ends the run before the steps after it (they would land on the
// wrong screen).
TEST(kvxAppSteps, ATapAtATextWaitsForItAndTapsItsMiddle) {
  auto window = std::make_shared<ui::Window>(cg::Rect(0, 0, 375, 667));
  window->makeKeyAndVisible();
  auto row = std::make_shared<ui::Label>(cg::Rect(20, 300, 200, 40));
  // Another row's preview quotes the name from the start: it is not the row asked for.
  auto preview = std::make_shared<ui::Label>(cg::Rect(20, 100, 300, 20));
  preview->setText("投资顾问王明：量能配合，短线可以关注。");
  window->addSubview(preview);
  // The row arrives on the third slice the run waits, as an answer would.
  ArrivingOnTheThirdWait r;
  r.arrive = [&] {
    row->setText("投资顾问王明");
    window->addSubview(row);
  };
  std::string error;
  auto steps = parsedSteps({"--tap", "@投资顾问王明", "--tap", "5,@投资顾问王明", "--wait-for", "量能配合", "--wait-for",
                            "不会出现", "--tap", "1,1"},
                           error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps[0].atText, "投资顾问王明");
  EXPECT_DOUBLE_EQ(steps[3].textWait, kvxStepTextWaitSeconds);
  // A part of the preview's text is found at once; the missing text needs no whole bound.
  steps[2].textWait = 0;
  steps[3].textWait = 0;
  EXPECT_FALSE(kvxRunSteps(steps, r));
  EXPECT_EQ(r.waits, 3);
  // The first tap came before any touch; the next text found lets the tap's effects settle
  // first; beside the row, level with it; the step after the missing text never runs.
  EXPECT_EQ(r.done, (std::vector<std::string>{"wait 0.050000", "wait 0.050000", "wait 0.050000", "tap 120,320",
                                              "settle", "tap 5,320", "settle"}));
  window->setHidden(true);
}

// A text waited away: the run goes on once no view shows it (the row goes on the third slice,
// as a server's answer would take it), after the touches settle; one that stays ends the run
// before the steps after it.
TEST(kvxAppSteps, AWaitGoneWaitsUntilNoViewShowsTheText) {
  auto window = std::make_shared<ui::Window>(cg::Rect(0, 0, 375, 667));
  window->makeKeyAndVisible();
  auto row = std::make_shared<ui::Label>(cg::Rect(20, 300, 200, 40));
  row->setText("我是李四，想加您为好友");
  window->addSubview(row);
  auto head = std::make_shared<ui::Label>(cg::Rect(20, 40, 200, 40));
  head->setText("申请与通知");
  window->addSubview(head);
  ArrivingOnTheThirdWait r;
  r.arrive = [&] { row->removeFromSuperview(); };
  std::string error;
  auto steps = parsedSteps(
      {"--tap", "1,1", "--wait-gone", "想加您为好友", "--tap", "2,2", "--wait-gone", "申请与通知", "--tap", "3,3"},
      error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_DOUBLE_EQ(steps[1].textWait, kvxStepTextWaitSeconds);
  steps[3].textWait = 0;
  EXPECT_FALSE(kvxRunSteps(steps, r));
  EXPECT_EQ(r.waits, 3);
  EXPECT_EQ(r.done, (std::vector<std::string>{"tap 1,1", "wait 0.050000", "wait 0.050000", "wait 0.050000", "settle",
                                              "tap 2,2"}));

  // @TEXT: a cell whose whole text it is goes while an alert quoting it stays; without the @
  // the alert holds the wait.
  auto alert = std::make_shared<ui::Label>(cg::Rect(20, 200, 300, 40));
  alert->setText("撤单成功,合同号:1001");
  auto cellText = std::make_shared<ui::Label>(cg::Rect(20, 400, 100, 40));
  cellText->setText("1001");
  window->addSubview(alert);
  window->addSubview(cellText);
  ArrivingOnTheThirdWait list;
  list.arrive = [&] { cellText->removeFromSuperview(); };
  steps = parsedSteps({"--tap", "1,1", "--wait-gone", "@1001", "--tap", "2,2", "--wait-gone", "1001"}, error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(steps.size(), 4u);
  steps[3].textWait = 0;
  EXPECT_FALSE(kvxRunSteps(steps, list));
  EXPECT_EQ(list.done, (std::vector<std::string>{"tap 1,1", "wait 0.050000", "wait 0.050000", "wait 0.050000", "settle",
                                                 "tap 2,2"}));
  window->setHidden(true);
}

// A text waited for may be one only a web view's page shows (not its title): the run goes on
// once the page shows it; a page without it ends the run.
TEST(kvxAppSteps, AWaitForSeesTheTextOfAPageOnScreen) {
  auto window = std::make_shared<ui::Window>(cg::Rect(0, 0, 375, 667));
  window->makeKeyAndVisible();
  auto page = std::make_shared<web::WebView>(cg::Rect(0, 100, 375, 500));
  page->setHeadless(true);
  window->addSubview(page);
  ArrivingOnTheThirdWait r;  // the article is loaded then
  r.arrive = [&] {
    page->loadHTMLString("<html><head><title>沪深两市</title></head><body><p>两市半日成交额较上一交易日略有放大，"
                         "北向资金净流入。</p></body></html>",
                         "");
  };
  std::string error;
  auto steps = parsedSteps({"--wait-for", "北向资金净流入", "--tap", "1,1", "--wait-for", "南向资金", "--tap", "2,2"}, error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(steps.size(), 4u);
  steps[2].textWait = 0;
  EXPECT_FALSE(kvxRunSteps(steps, r));
  EXPECT_EQ(r.waits, 3);
  EXPECT_EQ(r.done, (std::vector<std::string>{"wait 0.050000", "wait 0.050000", "wait 0.050000", "tap 1,1"}));
  window->setHidden(true);
}

// A screen pushed over another hides the lower one's texts from the dump and from @TEXT:
// only a view above with a solid background that covers a text wholly hides it.
TEST(kvxAppSteps, TextsUnderASolidScreenAboveAreNotOnScreen) {
  auto window = std::make_shared<ui::Window>(cg::Rect(0, 0, 375, 667));
  window->makeKeyAndVisible();
  auto lower = ui::View::make(cg::Rect(0, 0, 375, 667));
  lower->setBackgroundColor(cg::Color::white());
  window->addSubview(lower);
  auto label = [](ui::View& in, const std::string& text, cg::Rect at) {
    auto l = std::make_shared<ui::Label>(at);
    l->setText(text);
    in.addSubview(l);
    return l;
  };
  label(*lower, "我的资讯", cg::Rect(20, 300, 200, 40));
  label(*lower, "更多", cg::Rect(300, 300, 60, 40));
  label(*lower, "首页", cg::Rect(10, 640, 40, 20));
  auto upper = ui::View::make(cg::Rect(0, 0, 375, 620));
  upper->setBackgroundColor(cg::Color::rgb255(240, 240, 240));
  window->addSubview(upper);
  label(*upper, "网上开户", cg::Rect(100, 20, 175, 40));
  // A password field is listed as drawn.
  auto secret = std::make_shared<ui::TextField>(cg::Rect(100, 80, 175, 40));
  secret->secureTextEntry = true;
  secret->setText("111111");
  upper->addSubview(secret);
  // A translucent veil over the tab bar's text leaves it readable.
  auto veil = ui::View::make(cg::Rect(0, 630, 375, 37));
  veil->setBackgroundColor(cg::Color::black().withAlpha(0.3));
  window->addSubview(veil);

  const std::string file = (std::filesystem::temp_directory_path() / "kvxapp_steps_texts.txt").string();
  ASSERT_TRUE(kvxWriteScreenTexts(file));
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::filesystem::remove(file);
  EXPECT_EQ(lines, (std::vector<std::string>{"首页", "网上开户", "••••••"}));

  cg::Rect where;
  EXPECT_FALSE(kvxFindScreenText("111111", where, true));
  EXPECT_FALSE(kvxFindScreenText("更多", where, true));
  EXPECT_TRUE(kvxFindScreenText("网上开户", where, true));
  upper->removeFromSuperview();  // popped: the lower screen's texts are back
  EXPECT_TRUE(kvxFindScreenText("更多", where, true));
  EXPECT_EQ(where.midX(), 330);
  window->setHidden(true);
}
