/*
 * Checks which settings registration accepts, and that each report lands in the list in call order
 * with its arguments. Both tests use the shared kit and compare exact counts, so each needs the
 * list to be empty when it starts.
 */
#include "AnalyticsKit.h"

#include <gtest/gtest.h>

#include "ui/View.h"

namespace {

// Complete settings in which only the bypass text varies, so a refusal can be traced to that text
// or to a key the test removes.
ns::Dictionary analyticsSettings(const std::string& bypass) {
  return {{"appkey", "0123456789abcdef0123456789abcdef"}, {"host", "bdi.example"}, {"port", "9090"},
          {"scheme", "https"}, {"tls_cert_bypass", bypass}};
}

TEST(KitsAnalytics, RegistrationKeepsTheCertificateCheck) {
  auto& kit = kits::AnalyticsKit::shared();
  // The refused attempts come first, because a success would leave the kit registered and the
  // check below would fail.
  EXPECT_FALSE(kit.bdiInit(analyticsSettings("YES")));
  EXPECT_FALSE(kit.registered());
  ns::Dictionary noKey = analyticsSettings("NO");
  noKey.remove("appkey");
  EXPECT_FALSE(kit.bdiInit(noKey));
  EXPECT_TRUE(kit.bdiInit(analyticsSettings("NO")));
  EXPECT_TRUE(kit.registered());
  EXPECT_EQ(kit.settings().get("port").text(), "9090");
  // Two refusals and one success: every attempt is recorded, whatever its outcome.
  EXPECT_EQ(kit.callsNamed("bdiInit").size(), 3u);
  EXPECT_FALSE(kit.serviceAvailable());
}

TEST(KitsAnalytics, EveryCallIsRecordedInOrder) {
  auto& kit = kits::AnalyticsKit::shared();
  ui::View web;
  kit.appDidBecomeActive();
  kit.appWillEnterForeground(true);
  // One call without a view and one with, to see a null first argument in the one and the class
  // name in the other.
  kit.viewDidAppear(nullptr, "行情");
  kit.viewDidDisappear(&web, "");
  EXPECT_TRUE(kit.userAction("MEvent", {{"id", "visit"}}));
  kit.jsControlForIOSBFDEventWithWebView(web);
  auto calls = kit.calls();
  // An assertion that ends the test, since the checks below index into the list.
  ASSERT_EQ(calls.size(), 6u);
  std::vector<std::string> names;
  for (const auto& c : calls) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"appDidBecomeActive", "appWillEnterForeground", "viewDidAppear",
                                             "viewDidDisappear", "userAction", "jsControlForIOSBFDEventWithWebView"}));
  EXPECT_TRUE(calls[1].args.at(0).boolValue());
  EXPECT_TRUE(calls[2].args.at(0).isNull());
  EXPECT_EQ(calls[2].args.at(1).text(), "行情");
  EXPECT_EQ(calls[3].args.at(0).text(), "UIView");
  EXPECT_EQ(calls[4].args.at(1).dictionary().get("id").text(), "visit");
  kit.clearCalls();
  EXPECT_TRUE(kit.calls().empty());
}

}  // namespace
