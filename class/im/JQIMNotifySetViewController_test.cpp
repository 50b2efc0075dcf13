// The notification settings screen: one section when the system refuses notifications, the
// switches read from and written at once to "JQIMSDKUserSet.plist" (read back by Python's
// plistlib), and the push preferences (1003004) sent on every disappearance only with a
// device token; alice logged in on the test prosody, the HTTP test server recording.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "JQIMAccountTestSupport_test.h"
#include "JQIMFounctionCell.h"
#include "JQIMNotifySetViewController.h"
#include "kvxSelector.h"

namespace {

using jqimat::AccountScreenTest;

class JQIMNotifySetTest : public AccountScreenTest {
 protected:
  std::shared_ptr<JQIMNotifySetViewController> openSettings() {
    auto set = std::dynamic_pointer_cast<JQIMNotifySetViewController>(
        kvxCreateObjectAs<ui::ViewController>("JQIMNotifySetViewController"));
    if (!set) return nullptr;
    nav->pushViewController(set, false);
    driver().advance(1);
    return set;
  }
  JQIMFounctionCell* cellAt(JQIMNotifySetViewController& s, int64_t section, int64_t row) {
    return dynamic_cast<JQIMFounctionCell*>(s.tableView()->cellForRowAtIndexPath({section, row}).get());
  }
  // The three switches as the settings file holds them, "sound content night" as 0 and 1.
  std::string fileSwitches() {
    auto path = JQIMSDKUserSet::shareInstance()->settingsPath();
    if (!path) return "no file";
    return jqimat::programOutput(
        "python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
        "print(' '.join(str(int(bool(d.get(k)))) for k in ('isOpenSound','isShowNotifyContent','isOpenHarassMode')))\" '" +
        *path + "'");
  }
  // Leaves the screen and waits for what the engine sent; nullopt when nothing came.
  std::optional<std::map<std::string, std::string>> leaveAndCollect() {
    nav->popViewControllerAnimated(false);
    driver().advance(1);
    if (!waitFor([&] { return !calls("1003004").empty(); }, 3)) return std::nullopt;
    auto f = calls("1003004").back().fields();
    sim->clearLog();
    return f;
  }
};

TEST_F(JQIMNotifySetTest, WithNotificationsRefusedShowsOneSectionWithoutSwitches) {
  ui::setCurrentUserNotificationTypes(0);
  login();
  auto set = openSettings();
  ASSERT_TRUE(set);
  EXPECT_EQ(set->navigationItem()->title, "消息通知");
  ASSERT_EQ(set->tableView()->numberOfSections(), 1);
  EXPECT_EQ(set->tableView()->numberOfRowsInSection(0), 1);
  EXPECT_TRUE(showsText("新消息通知"));
  EXPECT_TRUE(showsText("未开启"));
  EXPECT_TRUE(showsText("请在iphone的“设置”-“通知”中进行修改"));
  EXPECT_FALSE(driver().findByText("声音"));
  EXPECT_EQ(set->tableView()->rectForRowAtIndexPath({0, 0}).height(), 50);
  EXPECT_EQ(set->tableView()->separatorStyle, ui::TableViewCellSeparatorStyle::None);
  EXPECT_EQ(cellAt(*set, 0, 0)->bottomLineStyle(), 1);
  writePng("notify-settings-refused");
  // A refused system sends "preferences" 0.
  auto f = leaveAndCollect();
  ASSERT_TRUE(f);
  EXPECT_EQ((*f)["preferences"], "0");
}

TEST_F(JQIMNotifySetTest, EachSwitchIsReadFromAndWrittenAtOnceToTheSettingsFile) {
  ui::setCurrentUserNotificationTypes(7);
  login();
  auto settings = JQIMSDKUserSet::shareInstance();
  settings->setIsOpenSound(true);
  settings->setIsShowNotifyContent(false);
  settings->setIsOpenHarassMode(false);
  auto set = openSettings();
  ASSERT_TRUE(set);
  ASSERT_EQ(set->tableView()->numberOfSections(), 2);
  EXPECT_EQ(cellAt(*set, 0, 0)->subTitleLabel()->text(), "已开启");
  const char* titles[] = {"声音", "通知显示消息内容", "夜间防骚扰模式"};
  for (int64_t row = 0; row < 3; ++row) EXPECT_EQ(cellAt(*set, 1, row)->titleLabel()->text(), titles[row]);
  EXPECT_TRUE(cellAt(*set, 1, 0)->cSwitch()->isOn());
  EXPECT_FALSE(cellAt(*set, 1, 1)->cSwitch()->isOn());
  EXPECT_FALSE(cellAt(*set, 1, 2)->cSwitch()->isOn());
  EXPECT_EQ(fileSwitches(), "1 0 0\n");
  struct Step {
    int64_t row;
    const char* file;
  };
  for (const Step& s : {Step{1, "1 1 0\n"}, Step{2, "1 1 1\n"}, Step{0, "0 1 1\n"}, Step{2, "0 1 0\n"}}) {
    driver().tap(cellAt(*set, 1, s.row)->cSwitch().get());
    EXPECT_EQ(fileSwitches(), s.file) << s.row;
  }
  // A reload reads them back from the settings.
  set->tableView()->reloadData();
  driver().settle();
  EXPECT_FALSE(cellAt(*set, 1, 0)->cSwitch()->isOn());
  EXPECT_TRUE(cellAt(*set, 1, 1)->cSwitch()->isOn());
  EXPECT_FALSE(cellAt(*set, 1, 2)->cSwitch()->isOn());
  driver().tap(cellAt(*set, 1, 2)->cSwitch().get());
  writePng("notify-settings-allowed");
  // Footers: 20 under the first section, 40 under the others, at most two lines at 75 %.
  EXPECT_EQ(set->tableView()->rectForFooterInSection(0).height(), 20);
  EXPECT_EQ(set->tableView()->rectForFooterInSection(1).height(), 40);
  auto* footer = set->tableView()->footerViewForSection(1);
  ASSERT_TRUE(footer);
  ui::Label* label = nullptr;
  driver().forEachView(footer, [&](ui::View* v) {
    if (!label) label = dynamic_cast<ui::Label*>(v);
  });
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "开启“夜间防骚扰模式，将自动屏蔽23:00-8:00间的任何提醒”");
  EXPECT_EQ(label->numberOfLines(), 2);
  EXPECT_EQ(label->lineBreakMode(), cg::LineBreakMode::CharWrap);
  EXPECT_NEAR(label->frame().width(), set->tableView()->bounds().width() * 0.75, 1e-6);
  EXPECT_EQ(label->frame().x(), 15);
}

TEST_F(JQIMNotifySetTest, EveryDisappearanceSendsThePreferencesOnlyWithADeviceToken) {
  ui::setCurrentUserNotificationTypes(7);
  login();
  auto settings = JQIMSDKUserSet::shareInstance();
  settings->setIsOpenSound(false);
  settings->setIsShowNotifyContent(true);
  settings->setIsOpenHarassMode(false);
  // No token yet: nothing goes.
  ASSERT_TRUE(openSettings());
  EXPECT_FALSE(leaveAndCollect());
  JQIMNotificationCenter::shareInstance()->setCacheToken("tok-9");
  struct Case {
    bool night;
    const char* preferences;
  };
  for (const Case& c : {Case{true, "2"}, Case{false, "1"}}) {
    auto set = openSettings();
    ASSERT_TRUE(set);
    if (cellAt(*set, 1, 2)->cSwitch()->isOn() != c.night) driver().tap(cellAt(*set, 1, 2)->cSwitch().get());
    auto f = leaveAndCollect();
    ASSERT_TRUE(f) << c.preferences;
    EXPECT_EQ((*f)["preferences"], c.preferences);
    EXPECT_EQ((*f)["username"], "alice");
    EXPECT_EQ((*f)["token"], "tok-9");
    EXPECT_EQ((*f)["type"], "2");
    EXPECT_EQ((*f)["detail"], "1");
    EXPECT_EQ((*f)["sound"], "0");
    EXPECT_EQ((*f)["sdkversion"], "2");
    EXPECT_FALSE((*f)["modelname"].empty());
    EXPECT_FALSE((*f)["sysversion"].empty());
  }
  // Unchanged, it still goes on leaving.
  ASSERT_TRUE(openSettings());
  EXPECT_TRUE(leaveAndCollect());
}

}  // namespace
