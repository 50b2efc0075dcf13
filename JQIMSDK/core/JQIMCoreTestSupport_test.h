#pragma once
// The messaging core's tests against prosody: a bundle whose engine configuration points
// at the test server and trusts its CA, the reachability probe on, the test clock.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "JQIMSDKConfig.h"
#include "JQTestBundle.h"
#include "ProsodyTestServer.h"
#include "XMPPStream.h"
#include "dispatch/Clock.h"

class JQIMProsodyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = xmpp::ProsodyTestServer::shared();
    if (!server->running()) server->start();  // an earlier test may have stopped it
    if (!server->running()) GTEST_SKIP() << server->lastError();
    auto ca = server->caCertificate();
    bundle.put("test-ca.pem", std::string(ca.begin(), ca.end()));
    bundle.put("JQIMSDKConfiguration.xml",
               "<?xml version='1.0'?><config><item key='xmppUrl' value='127.0.0.1:" + std::to_string(server->port()) +
                   "'/><item key='xmppDomain' value='" + server->domain() +
                   "'/><item key='xmppCACertificate' value='test-ca.pem'/><item key='isNeedDB' value='0'/></config>");
    JQIMSDKConfig::resetForTests();
    xmpp::XMPPStream::setReachabilityProbe([](const std::string&) { return std::optional<bool>(true); });
  }
  void TearDown() override { xmpp::XMPPStream::resetReachabilityProbe(); }

  static bool waitFor(const std::function<bool()>& pred) {
    return gcd::runMainLoopUntil(pred, std::chrono::seconds(15));
  }

  gcd::TestClockScope clock;
  JQTestBundle bundle;
  xmpp::ProsodyTestServer* server = nullptr;
};
