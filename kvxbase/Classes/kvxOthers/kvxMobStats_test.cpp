#include "kvxMobStats.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include "device/Device.h"
#include "dispatch/Clock.h"
#include "foundation/AppHome.h"
#include "foundation/Date.h"
#include "foundation/Text.h"
#include "kvxKeyChain.h"
#include "kvxPrivate.h"
#include "kvxResourcePath.h"
#include "kvx_testing.h"
#include "net/Telephony.h"
#include "security/Keychain.h"

namespace {

const bool kMobStatsReset = kvx::testing::registerReset("kvxMobStats", [] {
  kvxMobStats::resetForTests();
  gcd::resetForTests();
  ns::resetDatesForTests();
  net::resetTelephonyForTesting();
  dev::resetForTests();
  kvxKeyChain::resetForTests();
  sec::Keychain::resetSharedForTests();
  kvxResetResourceCachesForTests();
});

class FakeChannel : public kvxMobStatsChannel {
 public:
  struct Sent {
    double timeout;
    std::string action;
    ns::Dictionary data;
  };
  void onInitGCDDataSocket() override { ++inits; }
  uint32_t socketSendData(double timeout, const std::string& action, const ns::Dictionary& data,
                          std::weak_ptr<kvxMobStats>) override {
    std::lock_guard<std::mutex> lock(mu);
    sent.push_back({timeout, action, data});
    return refuse ? 0 : 1;
  }
  std::optional<int64_t> currentReachabilityStatus() const override { return reach; }
  void ensureReachabilityMonitor() override { ++monitors; }

  std::vector<Sent> take() {
    std::lock_guard<std::mutex> lock(mu);
    return std::exchange(sent, {});
  }

  std::mutex mu;
  std::vector<Sent> sent;
  int inits = 0;
  int monitors = 0;
  bool refuse = false;
  std::optional<int64_t> reach;
};

// The answer that the server gives to a request: its "Reqno" echoed.
class FakeAnswer : public kvxMobStatsAnswer {
 public:
  explicit FakeAnswer(ns::Dictionary f) : fields(std::move(f)) {}
  bool IsIphoneKey(int64_t key, int32_t reqno) const override {
    auto parts = ns::componentsSeparatedByString(GetByName("Reqno"), "=");
    return parts.size() >= 2 && static_cast<int64_t>(ns::textDoubleValue(parts[0])) == key &&
           ns::textIntValue(parts[1]) == reqno;
  }
  int32_t GetAction() const override { return ns::textIntValue(GetByName("Action")); }
  int32_t GetErrorNo() const override { return ns::textIntValue(GetByName("ErrorNo")); }
  std::string GetByName(std::string_view name) const override { return kvxStringForKey(fields, name); }
  ns::Dictionary fields;
};

FakeAnswer answerTo(const FakeChannel::Sent& s, ns::Dictionary extra = {}) {
  ns::Dictionary f{{"Reqno", s.data.get("Reqno")}, {"Action", s.action}, {"ErrorNo", "0"}};
  for (const auto& [k, v] : extra) f.set(k, v);
  return FakeAnswer(f);
}

class kvxMobStatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ns::setDeviceTimeZone("Asia/Shanghai");
    channel = std::make_shared<FakeChannel>();
    kvxMobStats::setChannel(channel);
  }
  std::shared_ptr<kvxMobStats> store() { return kvxMobStats::getShareInstance(); }
  kvxDataBase::Rows events() {
    return *store()->dataBase()->kvxSearchRecord("SELECT id, event_id, date_time, label, value FROM analytics_events");
  }
  void giveDeviceId() { kvxKeyChain::saveEx("com.kvx.uniqueid", "DEV42", false); }

  gcd::TestClockScope clock;  // 2024-01-01 00:00:00 UTC, 08:00:00 in Shanghai
  std::shared_ptr<FakeChannel> channel;
};

TEST_F(kvxMobStatsTest, CreationMakesTablesAndStartsTimerAndChannel) {
  auto s = store();
  EXPECT_EQ(channel->inits, 1);
  EXPECT_EQ(channel->monitors, 1);
  EXPECT_TRUE(s->isTimerRunning());
  EXPECT_EQ(s->dictParams(), (ns::Dictionary{{"kvxMobStats_RefreshTimer", "300"},
                                              {"kvxMobStats_OnlyWifiUpDate", "0"},
                                              {"kvxMobStats_TradeTimeDisable", "0"}}));
  EXPECT_FALSE(std::filesystem::exists(ns::documentsDirectory() + "/.kvxMobStats.plist.plist"));
  EXPECT_EQ(s->dataBase()->GetDataBasePath(), ns::documentsDirectory() + "/.kvxMobStats.db");
  auto tables = s->dataBase()->kvxSearchRecord("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
  ASSERT_TRUE(tables);
  std::vector<std::string> names;
  for (auto& r : *tables) names.push_back(r[0]);
  EXPECT_EQ(names, (std::vector<std::string>{"analytics_data", "analytics_events", "sqlite_sequence"}));
  EXPECT_TRUE(s->dictLocalData().contains("screen"));
}

TEST_F(kvxMobStatsTest, PageVisitsAndEventsGiveTheirRows) {
  kvxMobStats::kvxTraceBegin("home");
  kvxMobStats::kvxTraceEnd("home");
  kvxMobStats::kvxTraceEvent("buy", "ignored label", ns::Dictionary{{"a", "1"}, {"", "skip"}, {"b", 2}});
  kvxMobStats::kvxTraceEvent("plain", "", {});
  kvxMobStats::kvxTraceEvent("", "", {{"a", "1"}});
  auto rows = events();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (kvxDataBase::Row{"1", "s_pagein", "20240101080000", "s_pagein:20240101080000:=name:home", "1"}));
  EXPECT_EQ(rows[1][3], "s_pageout:20240101080000:=Name:home");
  EXPECT_EQ(rows[2][3], "buy:20240101080000:=a:1,b:2");
  EXPECT_EQ(rows[3][3], "plain:20240101080000:=");
}

TEST_F(kvxMobStatsTest, NothingToUploadOrNoDeviceIdSendsNothing) {
  store()->kvxUpdateData(false);
  EXPECT_TRUE(channel->take().empty());
  kvxMobStats::kvxTraceBegin("home");
  store()->kvxUpdateData(false);
  EXPECT_TRUE(channel->take().empty());
  EXPECT_EQ(events().size(), 1u);
}

TEST_F(kvxMobStatsTest, AcknowledgedUploadDeletesExactlyItsRows) {
  giveDeviceId();
  kvxMobStats::kvxTraceBegin("a");
  kvxMobStats::kvxTraceBegin("b");
  store()->kvxUpdateData(false);
  auto sent = channel->take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].action, "41091");
  EXPECT_EQ(sent[0].timeout, 30);
  const ns::Dictionary& d = sent[0].data;
  EXPECT_EQ(d.get("DataVersion").text(), "1.0");
  EXPECT_EQ(d.get("DateTime").text(), "20240101080000");
  EXPECT_EQ(d.get("events").text(),
            "platform=iOS\nUniqueid=DEV42\nan_id=(null)\n"
            "s_pagein:20240101080000:=name:a\ns_pagein:20240101080000:=name:b");
  EXPECT_TRUE(ns::textDoubleValue(d.get("Reqno").text()) == static_cast<double>(store()->identity()));
  EXPECT_FALSE(d.contains("screen"));
  EXPECT_EQ(store()->ayDataUpDate(), (std::vector<std::string>{"1", "2"}));

  // Recorded during the upload, and collected again by a second upload before the answer.
  kvxMobStats::kvxTraceBegin("c");
  clock.advance(std::chrono::milliseconds(5));
  store()->kvxUpdateData(false);
  auto second = channel->take();
  ASSERT_EQ(second.size(), 1u);

  FakeAnswer ack = answerTo(sent[0]);
  EXPECT_EQ(store()->OnCommNotify(&ack, 0x10), 1u);
  store()->waitForDeletionsForTests();
  auto rows = events();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][3], "s_pagein:20240101080000:=name:c");
}

TEST_F(kvxMobStatsTest, FailedOrForeignAnswersDeleteNothing) {
  giveDeviceId();
  kvxMobStats::kvxTraceBegin("a");
  store()->kvxUpdateData(false);
  auto sent = channel->take();
  ASSERT_EQ(sent.size(), 1u);
  FakeAnswer failed = answerTo(sent[0], {{"ErrorNo", "-1"}});
  EXPECT_EQ(store()->OnCommNotify(&failed, 0x10), 1u);
  FakeAnswer foreign({{"Reqno", "12345=1=0=0=0=1.000"}, {"Action", "41091"}});
  EXPECT_EQ(store()->OnCommNotify(&foreign, 0x10), 0u);
  EXPECT_EQ(store()->OnCommNotify(nullptr, 0x10), 0u);
  store()->waitForDeletionsForTests();
  EXPECT_EQ(events().size(), 1u);
  EXPECT_EQ(store()->OnRequestData(0, 0), 0u);
}

TEST_F(kvxMobStatsTest, SessionStartAsksSettingsAndUploadsWithDeviceDescription) {
  net::setSubscriberCellularProvider(net::CarrierInfo{"中国移动", "460", "00", "cn", false});
  giveDeviceId();
  kvxMobStats::kvxTraceEvent("e", "", {});
  kvxMobStats::kvxSessionStarted("AN-1", "appstore");
  auto sent = channel->take();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].action, "41090");
  EXPECT_EQ(sent[0].data.get("kvxIphoneReSend").text(), "1");
  EXPECT_TRUE(sent[0].data.contains("Reqno"));
  EXPECT_EQ(sent[1].action, "41091");
  EXPECT_NE(sent[1].data.get("events").text().find("\nan_id=AN-1\n"), std::string::npos);
  EXPECT_EQ(sent[1].data.get("provider").text(), "中国移动 - 00");
  EXPECT_TRUE(sent[1].data.contains("screen"));
  EXPECT_EQ(store()->nsAnalysticID(), "AN-1");
  kvxMobStats::kvxSessionStarted("", "x");
  EXPECT_TRUE(channel->take().empty());
}

TEST_F(kvxMobStatsTest, ServerSettingsAreSavedAndRestartTheTimer) {
  giveDeviceId();
  auto s = store();
  s->kvxGetUpDateParams();
  auto req = channel->take().at(0);
  FakeAnswer settings = answerTo(req, {{"RefreshTimer", "60"}, {"OnlyWifiUpload", "1"}});
  EXPECT_EQ(s->OnCommNotify(&settings, 0x10), 1u);
  EXPECT_EQ(s->dictParams().get("kvxMobStats_RefreshTimer").text(), "60");
  EXPECT_EQ(s->dictParams().get("kvxMobStats_OnlyWifiUpDate").text(), "1");
  EXPECT_EQ(s->dictParams().get("kvxMobStats_TradeTimeDisable").text(), "0");
  std::string file = ns::documentsDirectory() + "/.kvxMobStats.plist.plist";
  std::string cmd = "python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                    "assert d['kvxMobStats_RefreshTimer']=='60', d\" '" + file + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);

  kvxMobStats::kvxTraceBegin("p");
  clock.advance(std::chrono::seconds(59));
  EXPECT_TRUE(channel->take().empty());
  clock.advance(std::chrono::seconds(1));
  auto fired = channel->take();
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].action, "41091");

  // A new store (next launch) reads the saved settings.
  kvxMobStats::resetForTests();
  kvxMobStats::setChannel(channel);
  EXPECT_EQ(store()->dictParams().get("kvxMobStats_RefreshTimer").text(), "60");
}

TEST_F(kvxMobStatsTest, NegativeIntervalStopsRecordingAndTimer) {
  giveDeviceId();
  auto s = store();
  s->kvxGetUpDateParams();
  FakeAnswer off = answerTo(channel->take().at(0), {{"RefreshTimer", "-1"}});
  EXPECT_EQ(s->OnCommNotify(&off, 0x10), 1u);
  EXPECT_FALSE(s->isTimerRunning());
  kvxMobStats::kvxTraceBegin("home");
  EXPECT_TRUE(events().empty());
  s->kvxUpdateData(true);
  clock.advance(std::chrono::seconds(600));
  EXPECT_TRUE(channel->take().empty());
}

TEST_F(kvxMobStatsTest, ZeroIntervalStartsNoTimer) {
  auto s = store();
  s->setupsendTimerWithTime(0);
  EXPECT_FALSE(s->isTimerRunning());
  s->setupsendTimerWithTime(10);
  EXPECT_TRUE(s->isTimerRunning());
  s->endsendTimer();
  EXPECT_FALSE(s->isTimerRunning());
}

TEST_F(kvxMobStatsTest, WifiOnlyUploadsOnlyOnWifi) {
  giveDeviceId();
  auto s = store();
  s->kvxGetUpDateParams();
  FakeAnswer wifi = answerTo(channel->take().at(0), {{"OnlyWifiUpload", "1"}});
  s->OnCommNotify(&wifi, 0x10);
  kvxMobStats::kvxTraceBegin("home");
  struct Case {
    std::optional<int64_t> reach;
    size_t sends;
  };
  for (const Case& c : {Case{2, 0}, Case{5, 0}, Case{0, 0}, Case{1, 1}, Case{std::nullopt, 1}}) {
    channel->reach = c.reach;
    s->kvxUpdateData(false);
    EXPECT_EQ(channel->take().size(), c.sends) << (c.reach ? *c.reach : -1);
  }
}

TEST_F(kvxMobStatsTest, RefusedSendKeepsEvents) {
  giveDeviceId();
  channel->refuse = true;
  kvxMobStats::kvxTraceBegin("a");
  store()->kvxUpdateData(false);
  EXPECT_EQ(channel->take().size(), 1u);
  EXPECT_EQ(events().size(), 1u);
}

std::string link(std::string_view json) { return "kvxmobstats:" + ns::percentEncodeReserved(json); }

TEST_F(kvxMobStatsTest, PageBridgeRecordsThroughLinks) {
  EXPECT_TRUE(kvxMobStatsHTML::kvxExecute(link(R"({"functionName":"kvxTraceBegin","arguments":["home"]})"), nullptr));
  auto rows = events();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][3], "s_pagein:20240101080000:=name:home");

  EXPECT_TRUE(kvxMobStatsHTML::kvxExecute(link(R"({"functionName":"deleteAll","arguments":["x"]})"), nullptr));
  EXPECT_TRUE(kvxMobStatsHTML::kvxExecute(link(R"({"functionName":"kvxTraceEnd","arguments":[]})"), nullptr));
  EXPECT_TRUE(kvxMobStatsHTML::kvxExecute("kvxmobstats:%7Bbroken", nullptr));
  EXPECT_TRUE(kvxMobStatsHTML::kvxExecute("kvxmobstats:%ZZ", nullptr));
  EXPECT_TRUE(kvxMobStatsHTML::kvxExecute("kvxmobstats:", nullptr));
  EXPECT_TRUE(kvxMobStatsHTML::kvxExecute(link(R"({"functionName":"setLocation","arguments":[1,2]})"), nullptr));
  EXPECT_EQ(events().size(), 1u);

  EXPECT_TRUE(kvxMobStatsHTML::kvxExecute(
      link(R"({"functionName":"kvxTraceEvent","arguments":["ev","label",{"k":"v"}]})"), nullptr));
  EXPECT_TRUE(kvxMobStatsHTML::kvxExecute(
      link(R"({"functionName":"kvxTraceEvent","arguments":["ev2","label","notadict"]})"), nullptr));
  rows = events();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1][3], "ev:20240101080000:=k:v");
  EXPECT_EQ(rows[2][3], "ev2:20240101080000:=");

  EXPECT_FALSE(kvxMobStatsHTML::kvxExecute("https://example.com/", nullptr));
  EXPECT_FALSE(kvxMobStatsHTML::kvxExecute("nocolon", nullptr));
}

TEST(kvxMobStatsHTML, JsonToDictionary) {
  EXPECT_TRUE(kvxMobStatsHTML::jsonToDictionary(R"({"a":1})"));
  EXPECT_FALSE(kvxMobStatsHTML::jsonToDictionary("[1,2]"));
  EXPECT_FALSE(kvxMobStatsHTML::jsonToDictionary("{"));
  EXPECT_FALSE(kvxMobStatsHTML::jsonToDictionary(""));
}

TEST(kvxMobStatsDevice, DescriptionKeys) {
  net::resetTelephonyForTesting();
  dev::modifyFacts([](dev::DeviceFacts& f) {
    f.machine = "iPhone9,1";
    f.systemVersion = "12.4";
    f.screenSize = {375, 667};
    f.screenScale = 2;
  });
  ns::Dictionary d = GetDeviceInfo();
  EXPECT_EQ(d.get("provider").text(), "");
  EXPECT_EQ(d.get("device").text(), "iPhone9,1");
  EXPECT_EQ(d.get("sysver").text(), "12.4");
  EXPECT_EQ(d.get("screen").text(), "750*1334");
  EXPECT_FALSE(d.get("clientversion").text().empty());
  dev::modifyFacts([](dev::DeviceFacts& f) { f.machine.clear(); });
  EXPECT_FALSE(GetDeviceInfo().contains("device"));
}

TEST_F(kvxMobStatsTest, DefaultReqnoIsTheSixValueForm) {
  auto parts = ns::componentsSeparatedByString(channel->makeReqno(-5, 1), "=");
  ASSERT_EQ(parts.size(), 6u);
  EXPECT_EQ(parts[0], "-5");
  EXPECT_EQ(parts[1], "1");
  EXPECT_EQ(parts[3], "0");
}

TEST_F(kvxMobStatsTest, DatabaseOpensInSqlcipherCommandLine) {
  kvxMobStats::kvxTraceBegin("home");
  std::string path = store()->dataBase()->GetDataBasePath();
  store()->dataBase()->kvxCloseDataBase();
  std::string cmd = "sqlcipher -batch '" + path + "' 'SELECT event_id, label, value FROM analytics_events;'";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    std::array<char, 256> buf{};
    while (size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    ::pclose(p);
  }
  EXPECT_EQ(out, "s_pagein|s_pagein:20240101080000:=name:home|1\n");
}

}  // namespace
