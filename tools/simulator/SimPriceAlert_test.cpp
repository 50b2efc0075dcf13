#include "SimPriceAlert.h"
#include "SimTestRequest.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "foundation/Plist.h"

namespace {

kvxsim::Answer simAlertAsk(kvxsim::PriceAlerts& alerts, ns::Dictionary fields) {
  return alerts.answer(kvxsim::simRequest(kvxsim::kSimPriceAlert, std::move(fields)));
}

TEST(SimPriceAlert, AnswersTheMarketsQuoteAndKeepsWhatIsSaved) {
  kvxsim::Server sim;
  kvxsim::Market market;
  market.setTime({20170322, 10, 30});
  kvxsim::PriceAlerts alerts(sim, market);
  const kvxsim::Instrument* bank = market.find("600001");
  ASSERT_NE(bank, nullptr);
  kvxsim::Quote q = market.quote(*bank);
  char last[32];
  std::snprintf(last, sizeof last, "%.2f", q.last / 1000.0);

  auto a = simAlertAsk(alerts, {{"code", "600001"}});
  EXPECT_EQ(kvxsim::simField(a, "ErrorNo"), "");
  EXPECT_EQ(kvxsim::simField(a, "Name"), "海岳银行");
  EXPECT_EQ(kvxsim::simField(a, "NewPrice"), last);
  EXPECT_EQ(kvxsim::simField(a, "PreClose"), "10.00");
  EXPECT_EQ(kvxsim::simField(a, "Saved"), "0");
  EXPECT_EQ(kvxsim::simField(a, "Up"), "");

  a = simAlertAsk(alerts, {{"code", "600001"}, {"op", "save"}, {"up", "11.50"}, {"down", "9.2"}, {"rise", "5"}});
  EXPECT_EQ(kvxsim::simField(a, "Saved"), "1");
  EXPECT_EQ(kvxsim::simField(a, "Up"), "11.50");
  EXPECT_EQ(kvxsim::simField(a, "Down"), "9.2");
  EXPECT_EQ(kvxsim::simField(a, "Rise"), "5");
  // Kept for the next visit; another code has none.
  EXPECT_EQ(kvxsim::simField(simAlertAsk(alerts, {{"code", "600001"}}), "Up"), "11.50");
  EXPECT_EQ(kvxsim::simField(simAlertAsk(alerts, {{"code", "600002"}}), "Saved"), "0");

  a = simAlertAsk(alerts, {{"code", "600001"}, {"op", "clear"}});
  EXPECT_EQ(kvxsim::simField(a, "Saved"), "0");
  EXPECT_EQ(alerts.alertOf("600001").up, "");
}

TEST(SimPriceAlert, RefusesUnknownCodesAndBadValuesAndKeepsTheAlert) {
  kvxsim::Server sim;
  kvxsim::Market market;
  kvxsim::PriceAlerts alerts(sim, market);
  for (const char* code : {"", "999999", "60000'1"})
    EXPECT_EQ(kvxsim::simField(simAlertAsk(alerts, {{"code", code}}), "ErrorNo"), "-34110") << code;
  simAlertAsk(alerts, {{"code", "600001"}, {"op", "save"}, {"up", "12.00"}});
  struct Case {
    const char* up;
    const char* down;
    const char* rise;
  } bad[] = {{"abc", "", ""},  {"-1", "", ""},   {"0", "", ""},   {"11.001", "", ""}, {"", "", "100"},
             {"", "", "1.234"}, {"10", "10", ""}, {"10", "11", ""}, {"1e3", "", ""},    {".", "", ""}};
  for (const auto& c : bad) {
    auto a = simAlertAsk(alerts, {{"code", "600001"}, {"op", "save"}, {"up", c.up}, {"down", c.down}, {"rise", c.rise}});
    EXPECT_EQ(kvxsim::simField(a, "ErrorNo"), "-34111") << c.up << "/" << c.down << "/" << c.rise;
    EXPECT_EQ(alerts.alertOf("600001").up, "12.00");
  }
  // Saving nothing clears.
  simAlertAsk(alerts, {{"code", "600001"}, {"op", "save"}});
  EXPECT_EQ(kvxsim::simField(simAlertAsk(alerts, {{"code", "600001"}}), "Saved"), "0");
}

// What the user saved is there for the next simulator on the same file; a file edited into
// values a save refuses, or of codes the market does not have, gives only what fits, and a
// damaged one is set aside.
TEST(SimPriceAlert, KeepsTheAlertsInItsFileAcrossRestarts) {
  kvxsim::Server sim;
  kvxsim::Market market;
  const std::string name = "kvxsim-alerts-" + std::to_string(::getpid()) + ".plist";
  const std::string file = (std::filesystem::path(::testing::TempDir()) / name).string();
  std::remove(file.c_str());
  {
    kvxsim::PriceAlerts alerts(sim, market);
    ASSERT_TRUE(alerts.keepIn(file));
    simAlertAsk(alerts, {{"code", "600001"}, {"op", "save"}, {"up", "10.50"}, {"down", "9.20"}});
    simAlertAsk(alerts, {{"code", "600002"}, {"op", "save"}, {"rise", "5"}});
    simAlertAsk(alerts, {{"code", "600002"}, {"op", "clear"}});
    // Refused: what was kept stays kept.
    simAlertAsk(alerts, {{"code", "600001"}, {"op", "save"}, {"up", "abc"}});
  }
  {
    kvxsim::PriceAlerts again(sim, market);
    ASSERT_TRUE(again.keepIn(file));
    auto a = simAlertAsk(again, {{"code", "600001"}});
    EXPECT_EQ(kvxsim::simField(a, "Saved"), "1");
    EXPECT_EQ(kvxsim::simField(a, "Up"), "10.50");
    EXPECT_EQ(kvxsim::simField(a, "Down"), "9.20");
    EXPECT_EQ(kvxsim::simField(simAlertAsk(again, {{"code", "600002"}}), "Saved"), "0");
  }
  ASSERT_TRUE(ns::writePlistFile(
      file, ns::Dictionary{{"600001", ns::Dictionary{{"Up", "9"}, {"Down", "10"}}},
                           {"600002", ns::Dictionary{{"Rise", "3.5"}, {"Up", ns::Value(int64_t{12})}}},
                           {"999999", ns::Dictionary{{"Up", "1"}}},
                           {"600005", "not an alert"}}));
  {
    kvxsim::PriceAlerts again(sim, market);
    ASSERT_TRUE(again.keepIn(file));
    EXPECT_EQ(kvxsim::simField(simAlertAsk(again, {{"code", "600001"}}), "Saved"), "0");
    EXPECT_EQ(again.alertOf("600002").rise, "3.5");
    EXPECT_EQ(again.alertOf("600002").up, "");
  }
  {
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs("<plist><dict><key>600001", f);
    std::fclose(f);
    kvxsim::PriceAlerts again(sim, market);
    EXPECT_FALSE(again.keepIn(file));
    EXPECT_EQ(kvxsim::simField(simAlertAsk(again, {{"code", "600001"}}), "Saved"), "0");
    EXPECT_FALSE(std::filesystem::exists(file));  // set aside
    // Saving again writes a fresh file.
    simAlertAsk(again, {{"code", "600001"}, {"op", "save"}, {"up", "11.00"}});
    EXPECT_TRUE(std::filesystem::exists(file));
  }
  for (const auto& e : std::filesystem::directory_iterator(::testing::TempDir()))
    if (e.path().filename().string().rfind(name, 0) == 0) std::filesystem::remove(e.path());
}

}  // namespace
