// The brokerage's rows through the router, with a recording fake of the share card: 8821's
// picture sent on as 10055's payload.
#include "PLWABrokerageRoutes.h"

#include <gtest/gtest.h>

#include "kvxOwnTableTestSupport_test.h"

namespace {

using namespace systest;

struct BrokerageRoutesTest : owntest::OwnTableTest {
  void SetUp() override {
    OwnTableTest::SetUp();
    kvxRegisterBrokerageScreenRoutes();
  }
};

TEST_F(BrokerageRoutesTest, PictureCardIsSharedAsAPayload) {
  std::vector<std::string> payloads;
  kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "OnMsg:wParam:lParam:", [&](const ns::Array& a) {
    if (a.at(0).integerValue() == 10055) payloads.push_back(a.at(1).stringValue());
    return ns::Value(0);
  });
  send(8821, ns::Value("title=a"));
  ASSERT_EQ(payloads.size(), 1u);
  EXPECT_EQ(payloads[0], "contenttype=1&&image=%2F9j%2F%2Bw%3D%3D");
  EXPECT_EQ(lastMade<FakeView>("PLWAGraphicsView")->arg("viewContent:")["title"], ns::Value("a"));
}

}  // namespace
