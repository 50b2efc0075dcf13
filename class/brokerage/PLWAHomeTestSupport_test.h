#pragma once
// Shared by the home data and stock radar tests: the simulator with the brokerage services,
// the news data service and the quote functions on loopback, the client's services pointed
// at it, the shipped settings, theme colours and radar card in the test's bundle, the
// router's application hook recording what reaches it, and watch-list helpers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KVXCSystermConfig.h"
#include "PLWAAppConfigManager.h"
#include "PLWASettings.h"
#include "PLWATestSupport_test.h"
#include "SimBrokerageData.h"
#include "SimMarket.h"
#include "SimNewsData.h"
#include "SimServer.h"
#include "ZNetwork.h"
#include "ZRLModel.h"
#include "dispatch/Queue.h"
#include "foundation/UserDefaults.h"
#include "kvxGCDDataSocket.h"
#include "kvxMoblieStockComm.h"
#include "kvxResourcePath.h"
#include "kvxSelector.h"
#include "kvxUserData.h"
#include "kvxUserStock.h"
#include "kvx_testing.h"
#include "net/HttpClient.h"

namespace plwahome {

using namespace std::chrono_literals;

inline const bool kReset = kvx::testing::registerReset("plwa home", [] {
  ZNetwork::setSettings(std::nullopt);
  ZRLModel::resetForTests();
  kvxUserStock::resetForTests();
  kvxUserData::resetForTests();
  KVXCSystermConfig::resetForTests();
  PLWAAppConfigManager::resetForTests();
  net::HttpClient::resetForTesting();
});

inline std::string readSource(const std::string& relative) {
  std::ifstream in(kvx::testing::sourceDir() / relative, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Routed {
  int64_t msg;
  ns::Value w, l;
};

// Counts the quote channel's connections.
struct ConnectProbe : ns::Object, kvxSocketDataDelegate {
  int connects = 0;
  std::optional<uint64_t> OnRecvMessage_andSession(int64_t event, const ns::Data&, int64_t) override {
    if (event == 2) ++connects;
    return 1;
  }
};

class HomeSim : public ::testing::Test {
 protected:
  void SetUp() override {
    market.setTime({20170322, 10, 31});
    brokerage.setPictureFolder((kvx::testing::sourceDir() / "resources/kvx.bundle/site/banner").string());
    ASSERT_TRUE(sim.start()) << sim.lastError();
    for (const char* file : {"PLWASettings.plist", "PLWAWhiteColor.strings", "PLWABlackColor.strings",
                             "PLWAWhiteImage.strings", "PLWABlackImage.strings"})
      bundle.write(file, readSource(std::string("resources/") + file));
    bundle.write("image/hp_yy_bg@2x.png", readSource("resources/image/hp_yy_bg@2x.png"));
    bundle.table("kvxappserver", "\"kvxserver_maxnum\" = \"6\";\n\"kvxserver_3\" = \"0\";\n\"kvxserver_list\" = \"" +
                                     sim.address() + "\";\n\"kvxver\" = \"1.01.001\";\n");
    plwatest::Bundle::refresh();
    kvxResetResourceCachesForTests();
    const std::string base = "http://" + sim.address();
    for (const char* key : {kPLWAConfigServiceURL, kPLWAInfoServiceURL, kPLWAStockInfoServiceURL})
      PLWASettings::setValue(key, ns::Value(base));
    ZNetworkSettings s;
    s.baseURL = base + "/";
    s.user = kvxsim::kSimNewsUser;
    s.key = kvxsim::kSimNewsKey;
    s.timeoutSeconds = 10;
    ZNetwork::setSettings(s);
    kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "OnMsg:wParam:lParam:", [this](const ns::Array& a) {
      routed.push_back({a.at(0).integerValue(), a.size() > 1 ? a[1] : ns::Value(), a.size() > 2 ? a[2] : ns::Value()});
      return ns::Value(int64_t(1));
    });
  }
  // The server thread answers from the members below until it stops.
  void TearDown() override { sim.stop(); }

  // Opens the quote channel on the simulator and waits until its receivers were told.
  void connectQuoteChannel() {
    g_nConnectMode.store(1);
    auto ch = kvxMoblieStockComm::getSharehqInstance();
    auto probe = std::make_shared<ConnectProbe>();
    ch->addObj(probe);
    ch->onInitGCDDataSocket();
    EXPECT_TRUE(plwatest::until([&] { return probe->connects > 0; }));
    ch->removeObj(probe);
  }
  static void watch(const std::vector<std::pair<std::string, std::string>>& entries) {
    ns::Array list;
    for (const auto& [code, kind] : entries)
      list.push_back(ns::Value(ns::Dictionary{{"Code", ns::Value(code)}, {"Name", ns::Value(code)},
                                              {"StockType", ns::Value(kind)}}));
    ASSERT_TRUE(kvxUserStock::SaveUserStockArray(list));
  }
  std::vector<kvxsim::HttpRequest> requests(const std::string& path) {
    return sim.httpRoutes().requests(path);
  }
  // The main loop served a moment longer, so late deliveries would be seen.
  static void settleAWhile() { gcd::runMainLoopFor(150ms); }

  kvxRegistryScope registry;
  plwatest::Bundle bundle;
  kvxsim::Market market;
  kvxsim::Server sim;
  // In the demo server's order: the brokerage data's topic news (newcomer topics included)
  // takes the path over from the news data's.
  kvxsim::NewsData news{sim, market};
  kvxsim::BrokerageData brokerage{sim, market};
  std::vector<Routed> routed;
};

}  // namespace plwahome
