// The public-address lookup against tools/imsim/imhttp.py (plain HTTP on 127.0.0.1).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>

#include "JQIMHelper.h"
#include "JQIMSDKConfig.h"
#include "JQIMScreenBaseTestSupport_test.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "foundation/Text.h"
#include "kvx_test_process.h"

namespace {

// One server for the whole program; port 0 when it did not start.
class JlServer {
 public:
  static JlServer& shared() {
    static JlServer server;
    return server;
  }
  uint16_t port() const { return port_; }
  std::string url(const std::string& answerCase) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/cityjson?ie=utf-8&case=" + answerCase;
  }

 private:
  JlServer() {
    std::string py = kvx::testing::sourceDir().string() + "/tools/imsim/imhttp.py";
    child_ = std::make_unique<kvx::testing::ChildProcess>(std::vector<std::string>{"python3", py});
    std::istringstream ports(child_->firstLine());
    int p = 0;
    ports >> p;
    port_ = static_cast<uint16_t>(p);
  }
  std::unique_ptr<kvx::testing::ChildProcess> child_;
  uint16_t port_ = 0;
};

// What a lookup answered and where its completion ran.
struct JlAnswer {
  bool came = false;
  bool onMain = false;
  std::optional<std::string> value;
};

class JQIMHelperLookup : public ::testing::Test {
 protected:
  // The engine configuration, with the lookup address when one is given.
  void configure(const std::optional<std::string>& lookupUrl) {
    std::string item = lookupUrl ? "<item key='ipLookupUrl' value='" + ns::replaceOccurrences(*lookupUrl, "&", "&amp;") + "'/>" : "";
    bundle.putRoot("JQIMSDKConfiguration.xml", "<?xml version='1.0'?><config><item key='appkey' value='k'/>" + item +
                                                   "</config>");
    JQIMSDKConfig::resetForTests();
  }
  static JlAnswer ask(void (*lookup)(JQIMHelper::LookupCompletion)) {
    auto got = std::make_shared<JlAnswer>();
    lookup([got](std::optional<std::string> v) {
      got->came = true;
      got->onMain = gcd::isMainThread();
      got->value = std::move(v);
    });
    EXPECT_FALSE(got->came) << "the completion runs later, not inside the call";
    EXPECT_TRUE(gcd::runMainLoopUntil([&] { return got->came; }, std::chrono::seconds(15)));
    EXPECT_TRUE(got->onMain);
    return *got;
  }
  void TearDown() override { JQIMSDKConfig::resetForTests(); }

  gcd::TestClockScope clock;
  jqimsb::Bundle bundle{jqimsb::Assets{}};
};

TEST_F(JQIMHelperLookup, NoAddressWithoutTheSetting) {
  configure(std::nullopt);
  EXPECT_EQ(ask(&JQIMHelper::getIpAddress).value, std::nullopt);
  EXPECT_EQ(ask(&JQIMHelper::getAddress).value, std::nullopt);
}

TEST_F(JQIMHelperLookup, OnlyHttpsOrALoopbackHost) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://lookup.example.com/cityjson?ie=utf-8", true},
      {"HTTPS://lookup.example.com/", true},
      {"http://127.0.0.1:8080/cityjson", true},
      {"http://127.9.8.7/", true},
      {"http://localhost/", true},
      {"http://[::1]:8080/", true},
      {"http://lookup.example.com/cityjson", false},
      {"http://128.0.0.1/", false},
      {"http://127.0.0.1.example.com/", false},
      {"http://[::2]/", false},
      {"ftp://127.0.0.1/", false},
      {"file:///etc/hostname", false},
      {"https://", false},
      {"", false},
      {"not an address", false},
  };
  for (const auto& c : cases) EXPECT_EQ(JQIMHelper::isAllowedLookupURL(c.url), c.allowed) << c.url;
  // Addresses it may not ask give no answer (and no request).
  for (const char* url : {"http://lookup.example.com/cityjson", "ftp://127.0.0.1/", "file:///etc/hostname"}) {
    SCOPED_TRACE(url);
    configure(std::string(url));
    EXPECT_EQ(ask(&JQIMHelper::getIpAddress).value, std::nullopt);
  }
}

TEST_F(JQIMHelperLookup, TheFieldFromTheFirstObjectOfTheAnswer) {
  struct Case {
    const char* answer;
    const char* field;
    std::optional<std::string> value;
  };
  const std::string longValue(JQIMHelper::kMaxLookupValueBytes + 1, '1');
  const std::string edgeValue(JQIMHelper::kMaxLookupValueBytes, '1');
  const std::string longAnswer = "{\"cip\": \"" + longValue + "\"}";
  const std::string edgeAnswer = "{\"cip\": \"" + edgeValue + "\"}";
  const std::string bigAnswer = std::string(JQIMHelper::kMaxLookupAnswerBytes, ' ') + "{\"cip\": \"1\"}";
  const Case cases[] = {
      {R"(var returnCitySN = {"cip": "203.0.113.7", "cid": "110000", "cname": "北京市"};)", "cip", "203.0.113.7"},
      {R"(var returnCitySN = {"cip": "203.0.113.7", "cid": "110000", "cname": "北京市"};)", "cname", "北京市"},
      {R"({"cip": "1.2.3.4"} and then } more)", "cip", "1.2.3.4"},
      {R"({"cip": "1.2.3.4"}{"cip": "5.6.7.8"})", "cip", "1.2.3.4"},
      {R"(} before {"cip": "1.2.3.4")", "cip", std::nullopt},  // no "}" after the "{"
      {R"({"cip": {"nested": "1"}})", "cip", std::nullopt},     // cut at the first "}"
      {"var returnCitySN = null;", "cip", std::nullopt},
      {"<html><body>busy</body></html>", "cip", std::nullopt},
      {R"({"cip": 12})", "cip", std::nullopt},
      {R"({"cip": ""})", "cip", std::nullopt},
      {R"({"other": "1"})", "cip", std::nullopt},
      {"{\"cip\": \"\xff\xfe\"}", "cip", std::nullopt},
      {"", "cip", std::nullopt},
      {edgeAnswer.c_str(), "cip", edgeValue},
      {longAnswer.c_str(), "cip", std::nullopt},
      {bigAnswer.c_str(), "cip", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JQIMHelper::lookupField(c.answer, c.field), c.value) << std::string(c.answer).substr(0, 80);
}

TEST_F(JQIMHelperLookup, AnswersOfTheServer) {
  if (!JlServer::shared().port()) GTEST_SKIP() << "the HTTP test server did not start";
  struct Case {
    const char* answerCase;
    std::optional<std::string> ip, city;
  };
  const Case cases[] = {
      {"good", "203.0.113.7", "北京市"},
      {"nobrace", std::nullopt, std::nullopt},
      {"html", std::nullopt, std::nullopt},
      {"status500", std::nullopt, std::nullopt},  // the body would do; the status does not
      {"reversed", std::nullopt, std::nullopt},
      {"nofield", std::nullopt, std::nullopt},
      {"long", std::nullopt, std::nullopt},
      {"big", std::nullopt, std::nullopt},
      {"redirect", std::nullopt, std::nullopt},  // not followed
      {"missing", std::nullopt, std::nullopt},   // 404
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answerCase);
    configure(JlServer::shared().url(c.answerCase));
    EXPECT_EQ(ask(&JQIMHelper::getIpAddress).value, c.ip);
    EXPECT_EQ(ask(&JQIMHelper::getAddress).value, c.city);
  }
  // "localhost" is loopback too.
  configure("http://localhost:" + std::to_string(JlServer::shared().port()) + "/cityjson?case=good");
  EXPECT_EQ(ask(&JQIMHelper::getIpAddress).value, std::optional<std::string>("203.0.113.7"));
}

TEST_F(JQIMHelperLookup, ANullCompletionIsHarmless) {
  if (!JlServer::shared().port()) GTEST_SKIP() << "the HTTP test server did not start";
  configure(JlServer::shared().url("good"));
  JQIMHelper::getIpAddress(nullptr);
  auto after = ask(&JQIMHelper::getAddress);  // the second lookup's answer comes after the first one's
  EXPECT_EQ(after.value, std::optional<std::string>("北京市"));
}

}  // namespace
