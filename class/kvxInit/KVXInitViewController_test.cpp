#include "KVXInitViewController.h"

#include "KVXInitReportMarketMenu.h"
#include "kvxChannelNumber.h"
#include "kvxInitTestSupport_test.h"
#include "kvxPushDataObj.h"
#include "ui/Window.h"

namespace {

using namespace inittest;

struct StepTest : StartFixture {
  std::shared_ptr<KVXInitViewController> vc;
  std::vector<std::string> socketsMade;  // channel bits, in the order their sockets were made

  void make() {
    vc = std::make_shared<KVXInitViewController>();
    ui::setRootViewController(*screen.window, vc);
    screen.driver.settle();
  }
  // The channel layer names a socket's channel by index when it makes one.
  void watchSockets() {
    ns::setLogFlags(ns::logFlags() | 0x20);
    ns::setLogSink([this](std::string_view line) {
      auto at = line.find("=info=kvxGCDDataSocket Create");
      if (at == std::string_view::npos) return;
      std::string head(line.substr(0, at));
      for (int32_t bit : {1, 2, 4, 8, 0x10, 0x20})
        // The line starts with its time stamp.
        if (head.ends_with(" 通道" + std::to_string(kvxChannelIndexOfBit(bit))) ||
            head == "通道" + std::to_string(kvxChannelIndexOfBit(bit)))
          socketsMade.push_back(std::to_string(bit));
    });
  }
};

TEST_F(StepTest, BalancesConnectsAndFinishesThenHandsOverWhenTheCountDownEnds) {
  make();
  watchSockets();
  vc->OpenInit(true);
  // Balancing is over when OpenInit returns; the channels were opened in its completion.
  EXPECT_EQ(sim.requestCount(2) + sim.requestCount(25026), 1u);
  // After the balancer's socket: account opening, information, trade, quotes.
  auto lastBalancer = std::find(socketsMade.rbegin(), socketsMade.rend(), "8");
  ASSERT_NE(lastBalancer, socketsMade.rend());
  std::vector<std::string> after(lastBalancer.base(), socketsMade.end());
  after.resize(std::min<size_t>(after.size(), 4));
  EXPECT_EQ(after, (std::vector<std::string>{"32", "4", "2", "1"}));
  EXPECT_EQ(kvxMoblieStockComm::getjhInstance(), nullptr);  // released after balancing
  png("startup_menu_step");
  EXPECT_GE(vc->nInitStep(), 3);
  ASSERT_TRUE(until([&] { return vc->nInitStep() == 8; }));
  EXPECT_EQ(sim.requestCount(20190), 1u);
  EXPECT_EQ(sim.requestCount(44802), 1u);
  EXPECT_EQ(kvxKeyChain::loadEx("com.kvx.uniqueid", false).stringValue(), kvxsim::kSimUniqueId);
  EXPECT_EQ(notices, (std::vector<std::string>{"KVXOnInitReportMarketInfo", "KVXOnInitReqUniqueId", "token:FinishInit"}));
  // The rights manager logged the new id in.
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 42020));
  EXPECT_EQ(sim.requests(42020)[0].fields.get("uniqueid").text(), kvxsim::kSimUniqueId);
  EXPECT_EQ(vc->pInitView()->tipText(), "正在初始化数据...");
  EXPECT_FALSE(vc->pInitView()->isInitTimerRunning());
  png("startup_finished");
  // The hand-over waits for the advertisement's count-down.
  EXPECT_FALSE(KVXAppObj::getShareInstance()->bInitFinished());
  screen.driver.advance(0.9);
  EXPECT_FALSE(KVXAppObj::getShareInstance()->bInitFinished());
  screen.driver.advance(0.2);  // the one-second count-down ends
  EXPECT_TRUE(KVXAppObj::getShareInstance()->bInitFinished());
  EXPECT_EQ(vc->finishCount(), 2);  // the count-down's end finishes once more
  EXPECT_EQ(count("token:FinishInit"), 2u);
}

TEST_F(StepTest, TipsOfTheStepsAndTheTimeOuts) {
  sim.onFunction(20190, [](const kvxsim::Request&) { return kvxsim::Answer::ignore(); });
  sim.onFunction(44802, [](const kvxsim::Request&) { return kvxsim::Answer::ignore(); });
  make();
  std::vector<std::string> tips;
  vc->OpenInit(true);
  tips.push_back(vc->pInitView()->tipText());
  EXPECT_EQ(vc->nInitStep(), 3);
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 20190));
  // The server heard on the quote connection (its probe answered) before the clock moves: the
  // menu's silence counts from its write, not from bytes that come in late on a busy machine.
  ASSERT_TRUE(until([] {
    auto quotes = kvxMoblieStockComm::getInstance(1);
    auto socket = quotes ? quotes->dataSocket() : nullptr;
    return socket && socket->lastReceiveTime() >= 0;
  }));
  // No menu answer: after 1 s the step is given up and the unique id asked for.
  screen.driver.advance(0.9);
  EXPECT_EQ(vc->nInitStep(), 3);
  screen.driver.advance(0.2);
  EXPECT_EQ(vc->nInitStep(), 6);
  tips.push_back(vc->pInitView()->tipText());
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 44802));
  screen.driver.advance(9.8);
  // The silent connection was ended at its answer deadline, before the id's time-out: the
  // menu's request ended then (the close runs on the socket's queue), and its notice started
  // nothing over.
  ASSERT_TRUE(until([&] { return !notices.empty(); }));
  EXPECT_EQ(notices, (std::vector<std::string>{"KVXOnInitReportMarketInfo"}));
  EXPECT_EQ(vc->nInitStep(), 6);
  screen.driver.advance(0.3);
  EXPECT_EQ(vc->nInitStep(), 8);
  EXPECT_EQ(tips, (std::vector<std::string>{"正在初始化排名列表数据...", "正在初始化数据..."}));
  EXPECT_EQ(sim.requestCount(20190), 1u);  // tried once
  EXPECT_EQ(sim.requestCount(44802), 1u);
  EXPECT_EQ(notices, (std::vector<std::string>{"KVXOnInitReportMarketInfo", "token:FinishInit"}));
}

TEST_F(StepTest, OpenInitNoSkipsBalancing) {
  make();
  vc->OpenInit(false);
  EXPECT_EQ(sim.requestCount(2) + sim.requestCount(25026), 0u);
  EXPECT_GE(vc->nInitStep(), 3);
  ASSERT_TRUE(until([&] { return vc->nInitStep() == 8; }));
}

TEST_F(StepTest, NoBalancerAddressSendsNothingAndGoesOn) {
  servers(false);
  make();
  watchSockets();
  vc->OpenInit(true);
  EXPECT_EQ(sim.requestCount(2) + sim.requestCount(25026), 0u);
  EXPECT_TRUE(socketsMade.empty() || socketsMade.front() != "8");
  EXPECT_EQ(vc->nInitStep(), 3);
}

TEST_F(StepTest, AStoredUniqueIdFinishesInsideTheStep) {
  kvxKeyChain::saveEx("com.kvx.uniqueid", ns::Value("U-7"), false);
  make();
  vc->OpenInit(true);
  ASSERT_TRUE(until([&] { return vc->nInitStep() == 8; }));
  EXPECT_EQ(sim.requestCount(44802), 0u);
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 42020));
  EXPECT_EQ(sim.requests(42020)[0].fields.get("uniqueid").text(), "U-7");
  EXPECT_FALSE(vc->pInitView()->isInitTimerRunning());
}

TEST_F(StepTest, ALateMenuNoticeAfterTheFinishRunsTheUniqueIdStepAgain) {
  kvxKeyChain::saveEx("com.kvx.uniqueid", ns::Value("U-7"), false);
  make();
  vc->OpenInit(false);
  ASSERT_TRUE(until([&] { return vc->nInitStep() == 8; }));
  notices.clear();
  ns::NotificationCenter::defaultCenter().postNotificationName(KVX_OnInitFinish, ns::Value("KVXOnInitReportMarketInfo"));
  EXPECT_EQ(vc->nInitStep(), 8);
  EXPECT_EQ(count("token:FinishInit"), 1u);
  EXPECT_EQ(vc->finishCount(), 2);
}

TEST_F(StepTest, SkipAtAnyStepHandsOverAtOnce) {
  sim.onFunction(20190, [](const kvxsim::Request&) { return kvxsim::Answer::ignore(); });
  make();
  vc->OpenInit(true);
  EXPECT_EQ(vc->nInitStep(), 3);
  ASSERT_FALSE(vc->pInitView()->jumpButton()->isHidden());
  screen.driver.tap(vc->pInitView()->jumpButton());
  EXPECT_EQ(vc->nInitStep(), 8);
  EXPECT_TRUE(KVXAppObj::getShareInstance()->bInitFinished());
  // The menu's time-out later finds the machine finished.
  screen.driver.advance(1.5);
  EXPECT_EQ(vc->finishCount(), 1);
}

TEST_F(StepTest, ASkipDuringBalancingHandsOverAndTheReturnDoesNothingMore) {
  make();
  vc->OnADTimeOut(false);  // the skip while step 0
  EXPECT_EQ(vc->nInitStep(), 8);
  EXPECT_TRUE(KVXAppObj::getShareInstance()->bInitFinished());
  vc->OnJHFinish();  // balancing comes back
  EXPECT_EQ(vc->nInitStep(), 8);
  EXPECT_EQ(vc->finishCount(), 1);
}

TEST_F(StepTest, AnAdvertisementTapHandsOverWithItsAddress) {
  sim.onFunction(20190, [](const kvxsim::Request&) { return kvxsim::Answer::ignore(); });
  make();
  vc->OnADURLClick("https://ad.example/x");  // at step 0: only marked
  EXPECT_EQ(vc->nInitStep(), 0);
  vc->OpenInit(false);
  EXPECT_EQ(vc->nInitStep(), 3);
  vc->OnADURLClick("https://ad.example/y");
  EXPECT_EQ(vc->nInitStep(), 8);
  EXPECT_EQ(KVXAppObj::getShareInstance()->nsADURL(), "https://ad.example/y");
}

TEST_F(StepTest, ASecondFinishBeforeTheAdvertisementEndsDoesNothing) {
  kvxKeyChain::saveEx("com.kvx.uniqueid", ns::Value("U-7"), false);
  make();
  vc->OpenInit(false);
  ASSERT_TRUE(until([&] { return vc->nInitStep() == 8; }));
  vc->OnFinish();
  EXPECT_EQ(vc->finishCount(), 1);
  EXPECT_FALSE(KVXAppObj::getShareInstance()->bInitFinished());
}

TEST_F(StepTest, ConnectionFailuresGiveUpTheStepExceptForTheBalancer) {
  sim.onFunction(20190, [](const kvxsim::Request&) { return kvxsim::Answer::ignore(); });
  sim.onFunction(44802, [](const kvxsim::Request&) { return kvxsim::Answer::ignore(); });
  make();
  vc->OpenInit(false);
  EXPECT_EQ(vc->nInitStep(), 3);
  auto post = [](const std::string& s) { ns::NotificationCenter::defaultCenter().postNotificationName(KVX_OnInitFinish, ns::Value(s)); };
  post("KVXSysOnConnectFail_8");
  EXPECT_EQ(vc->nInitStep(), 3);
  post("KVXSysOnConnectFail_1");
  EXPECT_EQ(vc->nInitStep(), 6);
  post("KVXSysOnConnectFail");  // no bits: 0, still a failure of a data channel
  EXPECT_EQ(vc->nInitStep(), 8);
}

TEST_F(StepTest, ATimeOutOfAnotherViewIsIgnored) {
  make();
  kvxInitView other(cg::Rect(0, 0, 10, 10));
  vc->kvxInitViewTimeOut(other);
  EXPECT_EQ(vc->pInitView()->tipText(), "");
  vc->kvxInitViewTimeOut(*vc->pInitView());  // step 0: the tip only
  EXPECT_EQ(vc->pInitView()->tipText(), "正在初始化数据...");
  EXPECT_EQ(vc->nInitStep(), 0);
}

TEST_F(StepTest, TheStartScreenShowsThePictureTipAndCountDown) {
  sim.onFunction(20190, [](const kvxsim::Request&) { return kvxsim::Answer::ignore(); });
  make();
  vc->OpenInit(true);
  screen.driver.settle();
  auto* jump = vc->pInitView()->jumpButton();
  // One second, as its text says.
  EXPECT_EQ(jump->currentTitle(), "跳过 1");
  EXPECT_FALSE(jump->isHidden());
  EXPECT_EQ(vc->pInitView()->frame(), vc->view()->bounds());
  EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
  auto bmp = screen.driver.renderScreen();
  ASSERT_TRUE(bmp);
  png("startup_screen");
}

}  // namespace
