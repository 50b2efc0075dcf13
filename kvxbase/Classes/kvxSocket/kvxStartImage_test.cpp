// The start-image exchange (44203, then 255) against the simulator.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

#include "SimServer.h"
#include "foundation/AppHome.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "kvxBase64.h"
#include "kvxChannelActions.h"
#include "kvxGCDDataSocket.h"
#include "kvxMobileInitParams.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxResourcePath.h"
#include "kvxTestBundle.h"
#include "kvx_testing.h"

using namespace std::chrono_literals;

namespace {

const bool kStartImageReset = kvx::testing::registerReset("kvxStartImage_test", [] {
  g_nConnectMode.store(0);
  kvxMobileInitParams::resetForTests();
});

bool startImageUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = 10000ms) {
  return gcd::runMainLoopUntil(pred, limit);
}

struct View : kvxInitImageView {
  std::vector<ns::Data> shown;
  void showImageData(const ns::Data& d) override { shown.push_back(d); }
};

const ns::Data kPng = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3, 4};

// The one-shot requests of the exchange, counted on the main queue: each announces itself
// with "KVXNotifi_OnFinishLoad" "ShowIndicator=1" when sent, and with the bare notice when its
// answer arrives, just before its owner handles it. An answer counts as handled once the
// blocks its handling put on the main queue have run as well.
struct Exchange {
  struct Counts {
    int sent = 0;
    int handled = 0;
  };
  std::shared_ptr<Counts> counts = std::make_shared<Counts>();
  ns::ObserverToken token;
  Exchange() {
    token = ns::NotificationCenter::defaultCenter().addObserverForName(
        "KVXNotifi_OnFinishLoad", ns::Value(), {}, [c = counts](const ns::Notification& n) {
          if (n.object.isText()) {
            if (n.object.text() == "ShowIndicator=1") ++c->sent;
            return;
          }
          gcd::async(gcd::mainQueue(), [c] { gcd::async(gcd::mainQueue(), [c] { ++c->handled; }); });
        });
  }
  ~Exchange() { ns::NotificationCenter::defaultCenter().removeObserver(token); }
  int sent() const { return counts->sent; }
  int handled() const { return counts->handled; }
};

class StartImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.start());
    bundle.table("kvxappserver", "\"kvxserver_list\" = \"" + sim.address() + "\";\n");
    kvxResetResourceCachesForTests();
    g_nConnectMode.store(1);
    folder = std::filesystem::path(bundle.root()).parent_path() / "served";
    std::filesystem::create_directories(folder / "img");
    sim.setFileFolder(folder.string());
    params = kvxMobileInitParams::getShareInstance();
    params->setG_InitImageView(view);
  }
  void serve(const std::string& version, const ns::Data& bytes) {
    std::ofstream(folder / "img/start.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    sim.setStartImage({"http://cdn/start.png", "/img/start.png", "3", version, "http://click"});
  }
  // Downloads asked for: each goes out on a channel of its own (a request the channel writes
  // again after its connect step is the same download).
  size_t downloads() {
    std::set<uint64_t> connections;
    for (const auto& r : sim.requests(255)) connections.insert(r.connection);
    return connections.size();
  }
  std::optional<ns::Array> record() {
    return ns::UserDefaults::standardUserDefaults()->arrayForKey("launch/start.png");
  }

  kvx::testing::TestBundle bundle;
  kvxsim::Server sim;
  std::filesystem::path folder;
  std::shared_ptr<kvxMobileInitParams> params;
  std::shared_ptr<View> view = std::make_shared<View>();
  Exchange exchange;
};

TEST_F(StartImageTest, NewerImageIsDownloadedStoredAndShown) {
  serve("2", kPng);
  ASSERT_NE(params->sendStartImageRequest("launch/start.png"), 0u);
  ASSERT_TRUE(startImageUntil([&] { return !view->shown.empty() && record().has_value() && exchange.handled() == 2; }));
  EXPECT_EQ(exchange.sent(), 2);  // the description, then the download
  EXPECT_EQ(view->shown[0], kPng);
  auto rec = *record();
  ASSERT_EQ(rec.size(), 5u);
  EXPECT_EQ(rec[0].integerValue(), 2);
  EXPECT_EQ(rec[3].text(), "3");
  std::ifstream in(rec[1].text(), std::ios::binary);
  ns::Data stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(stored, kPng);
  EXPECT_EQ(sim.requests(255)[0].fields.get("filename").text(), "img/start.png");
  ASSERT_EQ(downloads(), 1u);

  // The same version again: once its answer is handled, nothing more was sent.
  ASSERT_NE(params->sendStartImageRequest("launch/start.png"), 0u);
  ASSERT_TRUE(startImageUntil([&] { return exchange.handled() == 3; }));
  EXPECT_EQ(exchange.sent(), 3);
  EXPECT_EQ(downloads(), 1u);
  EXPECT_EQ(view->shown.size(), 1u);
}

TEST_F(StartImageTest, NoImageAddressOrNoImageBytesStoresNothing) {
  sim.setStartImage({"", "/img/start.png", "3", "5", ""});
  params->sendStartImageRequest("launch/start.png");
  ASSERT_TRUE(startImageUntil([&] { return exchange.handled() == 1; }));
  EXPECT_EQ(exchange.sent(), 1);
  EXPECT_EQ(downloads(), 0u);

  serve("6", ns::Data{'n', 'o', 't', ' ', 'p', 'n', 'g'});
  params->sendStartImageRequest("launch/start.png");
  // The download is sent from the main queue, which the wait must serve.
  ASSERT_TRUE(startImageUntil([&] { return exchange.handled() == 3; }));
  EXPECT_EQ(exchange.sent(), 3);
  EXPECT_EQ(downloads(), 1u);
  EXPECT_TRUE(view->shown.empty());
  EXPECT_FALSE(record().has_value());
}

TEST_F(StartImageTest, AnswersNamingPathsWeDidNotAskForAreRefused) {
  auto answer = [&](const std::string& action, const std::string& key) {
    auto a = std::make_shared<kvxNewMSParse>();
    auto bytes = [](const std::string& s) { return ns::Data(s.begin(), s.end()); };
    std::string reqno = kvxMakeReqnoFull(params->kvxReceiverKey(), 0, 0, 0, 0, "x%7C2%7C%7C3%7Cimg", key, 2, 2);
    a->setDictvalue(ns::Dictionary{{"ACTION", bytes(action)},
                                   {"REQNO", bytes(reqno)},
                                   {"BINDATA", bytes(kvxbase64EncodedString(kPng))}});
    return a;
  };
  for (const std::string key : {"../../etc/evil", "/tmp/evil.png", "never/asked.png"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(params->OnCommNotify(answer(kvxActionFile, key), 4), 0u);
    EXPECT_EQ(params->OnCommNotify(answer("44203", key), 4), 0u);
  }
  // The answers were handled right here; what they would show is on the main queue now.
  gcd::drainMainQueue();
  EXPECT_TRUE(view->shown.empty());
  EXPECT_FALSE(std::filesystem::exists("/tmp/evil.png"));
  EXPECT_FALSE(kvxMobileInitParams::kvxIsSafeFileKey(std::string("a\0b", 3)));
  EXPECT_EQ(params->sendStartImageRequest("../up.png"), 0u);
  // Another caller's answer is not this object's business.
  auto other = answer(kvxActionFile, "launch/start.png");
  other->setDictvalue(ns::Dictionary{{"ACTION", ns::Data{'2', '5', '5'}}});
  EXPECT_EQ(params->OnCommNotify(other, 4), 1u);
}

}  // namespace
