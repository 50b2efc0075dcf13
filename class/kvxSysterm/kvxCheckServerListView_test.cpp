#include "kvxCheckServerListView.h"

#include <future>
#include <regex>
#include <thread>

#include "KVXServerListDeal.h"
#include "SimServer.h"
#include "kvxSystermTestSupport_test.h"
#include "kvxThemeIndex.h"
#include "net/TestServers.h"

namespace {

using namespace std::chrono_literals;

// What a peer's answer waits for besides its delay: the test opens it once the answers that
// must come first have been counted, so the order of the measured times never rests on how
// busy the machine is. A peer gives up waiting after 20 s.
class SpeedGate {
 public:
  void open() {
    if (!opened_) promise_.set_value();
    opened_ = true;
  }
  std::shared_future<void> future() const { return future_; }

 private:
  std::promise<void> promise_;
  std::shared_future<void> future_ = promise_.get_future().share();
  bool opened_ = false;
};

// A loopback peer that answers the probe with an empty frame after its own delay (and the
// gate, when given), or never (delay < 0). The delay is the peer's, on its own thread.
std::unique_ptr<net::testing::LoopbackServer> speedPeer(int delayMs, std::shared_future<void> gate = {}) {
  return std::make_unique<net::testing::LoopbackServer>([delayMs, gate](int fd) {
    char buf[16];
    size_t got = 0;
    while (got < 8 && net::testing::waitReadable(fd, 5000)) {
      ssize_t k = ::recv(fd, buf, sizeof buf, 0);
      if (k <= 0) return;
      got += static_cast<size_t>(k);
    }
    if (delayMs >= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      if (gate.valid()) gate.wait_for(std::chrono::seconds(20));
      const unsigned char empty[6] = {0xDD, 0x07, 0, 0, 0, 0};
      net::testing::sendAll(fd, empty, sizeof empty);
    }
    net::testing::readUntilClosed(fd, 20000);
  });
}

// A port where nothing listens: connecting is refused.
uint16_t refusedPort() {
  uint16_t port = 0;
  int fd = net::testing::listenLoopback(1, &port);
  ::close(fd);
  return port;
}

struct SpeedTest : systest::RouterFixture {
  std::shared_ptr<kvxCheckServerListView> view = std::make_shared<kvxCheckServerListView>();
  bool sorted = false;

  void list(const std::vector<std::string>& addresses) {
    std::string joined;
    for (const auto& a : addresses) joined += (joined.empty() ? "" : "&") + a;
    KVXServerListDeal::getShareClass()->SetServerList(joined);
  }
  void show() {
    screen.window->addSubview(view);
    view->setFrame({0, 64, 320, 400});
    view->onSorted = [this] { sorted = true; };
    settle();
  }
  std::vector<std::string> order() const {
    std::vector<std::string> out;
    for (const auto& v : KVXServerListDeal::getShareClass()->ayAddList()) out.push_back(v.stringValue());
    return out;
  }
  bool ended(const kvxCheckServerListCell& c) const {
    const std::string t = c.labelinfo()->text();
    return t == "连接中断" || std::regex_match(t, std::regex("[0-9]+\\.[0-9]{3}"));
  }
};

TEST_F(SpeedTest, TheListIsSortedFastestFirstWithSilentAndFailedLast) {
  kvxsim::Server sim;
  ASSERT_TRUE(sim.start());
  // The simulator answers first, then the 45 ms peer, then the 120 ms one.
  SpeedGate afterSim, afterFast;
  auto slow = speedPeer(120, afterFast.future()), fast = speedPeer(45, afterSim.future()), silent = speedPeer(-1);
  const std::string refused = "127.0.0.1:" + std::to_string(refusedPort());
  const std::string a120 = "127.0.0.1:" + std::to_string(slow->port()), a45 = "127.0.0.1:" + std::to_string(fast->port());
  const std::string aSilent = "127.0.0.1:" + std::to_string(silent->port());
  list({refused, a120, aSilent, a45, sim.address()});
  show();
  ASSERT_EQ(view->ayLabel().size(), 5u);
  for (const auto& c : view->ayLabel()) EXPECT_EQ(c->labelinfo()->text(), "待检测");
  png("speedtest_waiting");
  view->OnButtonClick(*view->btnTest());
  const auto& rows = view->ayLabel();
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return ended(*rows[0]) && ended(*rows[4]); }, 10s));
  EXPECT_FALSE(ended(*rows[3]));
  afterSim.open();
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return ended(*rows[3]); }, 10s));
  EXPECT_FALSE(ended(*rows[1]));
  afterFast.open();
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return ended(*rows[1]); }, 10s));
  EXPECT_FALSE(sorted);  // the silent row holds the run until its time-out
  EXPECT_EQ(rows[2]->labelinfo()->text(), "发送检测包");
  settle(kvxCheckServerListCell::kProbeTimeoutSeconds + 0.1);
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return sorted; }, 5s));
  EXPECT_EQ(rows[0]->labelinfo()->text(), "连接中断");
  EXPECT_EQ(rows[0]->getDateCount(), "100.000");
  EXPECT_EQ(rows[2]->labelinfo()->text(), "连接中断");
  EXPECT_EQ(rows[2]->getDateCount(), "100.000");
  EXPECT_GE(rows[1]->theDateCount(), 0.120);
  EXPECT_GE(rows[3]->theDateCount(), 0.045);
  EXPECT_LT(rows[3]->theDateCount(), rows[1]->theDateCount());
  EXPECT_EQ(rows[1]->labelinfo()->text(), rows[1]->getDateCount());
  EXPECT_EQ(order(), (std::vector<std::string>{sim.address(), a45, a120, refused, aSilent}));
  EXPECT_EQ(sim.requests(46).size(), 1u);
  png("speedtest_sorted");
}

TEST_F(SpeedTest, OneAddressIsTestedAndLeftAlone) {
  auto fast = speedPeer(0);
  const std::string a = "127.0.0.1:" + std::to_string(fast->port());
  list({a});
  show();
  view->OnButtonClick(*view->btnTest());
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return sorted; }, 10s));
  EXPECT_LT(view->ayLabel()[0]->theDateCount(), 100);
  EXPECT_EQ(order(), std::vector<std::string>{a});
}

TEST_F(SpeedTest, RowsShowTheTradePortWhileTheTestUsesTheAddresssOwn) {
  auto fast = speedPeer(0);
  const std::string a = "127.0.0.1:" + std::to_string(fast->port());
  list({a, "127.0.0.1"});
  show();
  const int32_t port = KVXServerListDeal::getShareClass()->GetPortInfo(2);
  EXPECT_EQ(view->ayLabel()[0]->labelname()->text(), a + ":" + std::to_string(port));
  EXPECT_EQ(view->ayLabel()[0]->labelindex()->text(), "1.");
  EXPECT_EQ(view->ayLabel()[1]->labelindex()->text(), "2.");
  view->OnButtonClick(*view->btnTest());
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return ended(*view->ayLabel()[0]); }, 10s));
  EXPECT_NE(view->ayLabel()[0]->labelinfo()->text(), "连接中断");
}

TEST_F(SpeedTest, Layout) {
  list({"127.0.0.1:1", "127.0.0.1:2", "127.0.0.1:3"});
  show();
  EXPECT_TRUE(view->kvxTableView()->isHidden());
  EXPECT_EQ(view->btnTest()->frame(), cg::Rect(300 - 90, 5, 80, 30));
  const cg::Rect box = view->scrollView()->frame();
  EXPECT_EQ(box.origin.y, 40);
  EXPECT_EQ(box.size.height, 120);  // three rows, shorter than the view: no scrolling
  EXPECT_EQ(view->scrollView()->layer()->cornerRadius(), 10);
  EXPECT_EQ(view->ayLabel()[1]->frame(), cg::Rect(0, 40, box.size.width, 40));
  EXPECT_EQ(view->ayLabel()[1]->labelinfo()->frame(), cg::Rect(200, 5, box.size.width - 210, 30));
  // Many rows: the container keeps its frame and scrolls.
  std::vector<std::string> many;
  for (int i = 1; i <= 14; ++i) many.push_back("127.0.0.1:" + std::to_string(i));
  list(many);
  view->setFrame({0, 64, 320, 400});
  EXPECT_EQ(view->scrollView()->frame().size.height, 400 - 10 - 10 - 40);
  EXPECT_EQ(view->scrollView()->contentSize().height, 14 * 40);
}

TEST_F(SpeedTest, TheWhiteSchemeAndTheRegisteredName) {
  kvxSetCurrentThemeIndex(1);
  list({"127.0.0.1:1", "127.0.0.1:2"});
  show();
  EXPECT_EQ(view->scrollView()->backgroundColor().value_or(cg::Color::black()), cg::Color::rgb255(255, 255, 255));
  EXPECT_EQ(view->ayLabel()[0]->gridLine()->backgroundColor().value_or(cg::Color::black()),
            cg::Color::rgb255(200, 200, 200));
  png("speedtest_white");
  kvxSetCurrentThemeIndex(0);
  kvxRegisterCheckServerListView();
  EXPECT_TRUE(kvxCreateObjectAs<kvxCheckServerListView>("kvxCheckServerListView"));
}

}  // namespace
