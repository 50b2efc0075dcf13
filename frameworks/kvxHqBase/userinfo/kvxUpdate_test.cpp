#include "kvxUpdate.h"

#include <gtest/gtest.h>

#include "foundation/NotificationCenter.h"
#include "kvxUserinfoEnv.h"

namespace {
struct UpdateTest : ::testing::Test {
  void SetUp() override {
    kvxUpdate::setAllowedHosts({"update.example.com"});
    ns::NotificationCenter::defaultCenter().addObserver(this, [this](const ns::Notification& n) {
      posted.push_back(n.object.dictionary());
    }, KVXNotifi_UpdateInfo);
    kvxUserinfoEnvironment().showMessage = [this](const std::string& t) { hints.push_back(t); };
    kvxUpdate::setServerDictSource([this] { return server; });
  }
  void TearDown() override { ns::NotificationCenter::defaultCenter().removeObserver(this); }
  void notice(ns::Dictionary d) {
    kvxUpdate::getShareInstance();
    ns::NotificationCenter::defaultCenter().postNotificationName(kvxUpdate_notification, ns::Value(std::move(d)));
  }
  std::vector<ns::Dictionary> posted;
  std::vector<std::string> hints;
  ns::Dictionary server;
};
}  // namespace

TEST_F(UpdateTest, DefaultTextsBySign) {
  notice({{"UpDateURL", "https://update.example.com/app"}, {"UpDateSign", "1"}});
  kvxUpdate::getShareInstance()->CheckUpdate();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].get("kvxUpdateSign").text(), "1");
  EXPECT_EQ(posted[0].get("kvxUpdateTips").text(), "软件有更新，建议升级!按“确定“升级，按“取消”继续使用!");
  kvxUpdate::resetForTests();
  kvxUpdate::setAllowedHosts({"update.example.com"});
  notice({{"UpDateURL", "https://update.example.com/app"}, {"UpDateSign", "2"}});
  kvxUpdate::getShareInstance()->CheckUpdate();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[1].get("kvxUpdateTips").text(), "软件有更新，需要强制升级! 请按”确定“升级!");
}

TEST_F(UpdateTest, ServerTextPassesThrough) {
  notice({{"UpDateURL", "https://UPDATE.example.com/x"}, {"UpDateSign", "3"}, {"UpDateTips", "新版本"}});
  kvxUpdate::getShareInstance()->CheckUpdate();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].get("kvxUpdateTips").text(), "新版本");
}

TEST_F(UpdateTest, AddressesOutsideTheConfiguredHostsAreIgnored) {
  for (const char* url : {"http://update.example.com/app", "https://evil.example.net/app",
                          "https://update.example.com.evil.net/", "https://user:pw@update.example.com/", "",
                          "javascript:alert(1)"}) {
    notice({{"UpDateURL", url}, {"UpDateSign", "2"}});
    EXPECT_EQ(kvxUpdate::getShareInstance()->nUpdateSin(), 0) << url;
  }
  server = ns::Dictionary{{"HInt", "系统维护"}, {"HintType", "1"}};
  kvxUpdate::getShareInstance()->CheckUpdate();
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(hints, std::vector<std::string>{"系统维护"});
  server.set("HintType", "27");
  kvxUpdate::getShareInstance()->CheckUpdate();
  EXPECT_EQ(hints.size(), 1u);
}

TEST_F(UpdateTest, HostsFromTheSystemSetting) {
  kvxUpdate::resetForTests();
  kvxUserinfoEnvironment().systemSetting = [](std::string_view k) -> std::optional<std::string> {
    return k == "kvxUpdateHosts" ? std::optional<std::string>("a.example.com, b.example.com") : std::nullopt;
  };
  EXPECT_TRUE(kvxUpdate::isAllowedUpdateURL("https://b.example.com/app.deb"));
  EXPECT_FALSE(kvxUpdate::isAllowedUpdateURL("https://c.example.com/app.deb"));
}
