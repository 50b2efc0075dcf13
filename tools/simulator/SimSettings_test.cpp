/*
 * Exercises the settings answers by calling answer() directly on objects built without installing
 * handlers, so no request passes through the server.
 */
#include "SimSettings.h"
#include "SimTestRequest.h"

#include <gtest/gtest.h>

namespace {

TEST(SimSettings, TheWindowIsKeptPerDevice) {
  kvxsim::Server sim;
  kvxsim::Settings settings(sim, false);
  auto a = settings.answer(kvxsim::simRequest(41037, {{"IMEI", "D1"}}));
  EXPECT_EQ(a.fields.get("begindate").stringValue(), "0800");
  EXPECT_EQ(a.fields.get("enddate").stringValue(), "2000");
  struct Case {
    ns::Dictionary fields;
    std::string errorNo;
  } cases[] = {
      {{{"IMEI", "D1"}, {"begindate", "0930"}, {"enddate", "2100"}}, "0"},
      {{{"IMEI", "D1"}, {"begindate", "930"}, {"enddate", "2100"}}, "-1"},
      {{{"IMEI", "D1"}, {"begindate", "2100"}, {"enddate", "0930"}}, "-1"},
      {{{"IMEI", "D1"}, {"begindate", "0960"}, {"enddate", "2100"}}, "-1"},
  };
  // The order matters: the first case saves 0930 to 2100, and the three refused ones must leave it
  // alone, which the check of D1 after the loop relies on. They fail in turn on length ("930"), on
  // order (2100 before 0930) and on minutes ("0960").
  for (const auto& c : cases) {
    auto r = settings.answer(kvxsim::simRequest(41034, c.fields));
    EXPECT_EQ(r.fields.get("ErrorNo").stringValue(), c.errorNo) << c.fields.get("begindate").stringValue();
    EXPECT_FALSE(r.fields.get("ErrorMessage").stringValue().empty());
  }
  EXPECT_EQ(settings.window("D1"), (std::pair<std::string, std::string>{"0930", "2100"}));
  // D2 never saved a window, so the default here shows that D1's save stayed with D1.
  EXPECT_EQ(settings.window("D2"), (std::pair<std::string, std::string>{"0800", "2000"}));
  auto d1 = settings.answer(kvxsim::simRequest(41037, {{"IMEI", "D1"}}));
  EXPECT_EQ(d1.fields.get("begindate").stringValue(), "0930");
}

TEST(SimSettings, RecommendRecordsTheNumber) {
  kvxsim::Server sim;
  kvxsim::Settings settings(sim, false);
  auto ok = settings.answer(kvxsim::simRequest(48, {{"StockCode", "13800000000"}}));
  EXPECT_EQ(ok.fields.get("ErrorMessage").stringValue(), kvxsim::kSimRecommendSent);
  // Changes the outcome for later answers only; the first request has already been answered with
  // the default message.
  settings.setRecommendAnswer(-5, "号码无效");
  auto bad = settings.answer(kvxsim::simRequest(48, {{"StockCode", "1"}}));
  EXPECT_EQ(bad.fields.get("ErrorNo").stringValue(), "-5");
  EXPECT_EQ(bad.fields.get("ErrorMessage").stringValue(), "号码无效");
  // The number answered with -5 is expected as well, in order of arrival.
  EXPECT_EQ(settings.recommendedNumbers(), (std::vector<std::string>{"13800000000", "1"}));
}

}  // namespace
