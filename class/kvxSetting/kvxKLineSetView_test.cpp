/*
 * Opens the K-line settings screen through its number and checks what the form shows, what a store
 * writes and, above all, what it leaves alone. Stores are set off in three ways: by leaving the
 * screen with pop(), by calling onReadWriteSettingValue(false) directly, and by tapping button
 * 5000. Several tests set the refresh setting to the sentinel 77, which a notification through the
 * key path would replace. Settings are put in place before openForm, since the form takes its
 * values when it loads.
 */
#include "kvxKLineSetView.h"

#include <atomic>

#include "device/Device.h"
#include "kvxBaseSetViewController.h"
#include "kvxSettingTestSupport_test.h"
#include "kvxUIButton.h"
#include "kvxUITextField.h"
#include "ui/Alert.h"

namespace {

using namespace std::chrono_literals;

struct KLineSetTest : settest::SettingFixture {
  std::shared_ptr<kvxBaseSetViewController> host;
  // Keeps the host in the fixture, so a test can call the view's methods while the screen is open.
  // Returns null after a recorded failure, which callers check before using the form.
  std::shared_ptr<kvxUIVCBaseView> openForm() {
    send(5803, ns::Value());
    settle();
    host = top<kvxBaseSetViewController>();
    EXPECT_TRUE(host && host->kvxSetView());
    return host && host->kvxSetView() ? host->kvxSetView()->kvxTableView() : nullptr;
  }
  std::shared_ptr<kvxTechSetting> tech = kvxTechSetting::getInstance();
};

TEST_F(KLineSetTest, TheRouterHostsTheFormWithItsControls) {
  tech->setNRequestTimer(3);
  tech->setNKLineChuQuan(1);
  tech->setNTechCustomDay(45);
  tech->setNTechCustomMin(7);
  tech->setNDateMargin(6);
  auto form = openForm();
  ASSERT_TRUE(form);
  EXPECT_EQ(host->kvxSetView()->className(), "kvxKLineSetView");
  EXPECT_EQ(host->nsTitle(), "K线设置");
  EXPECT_TRUE(form->getCheckBoxValue(7000));
  EXPECT_EQ(form->GetEidtorText(2000).value_or(""), "45");
  EXPECT_EQ(form->GetEidtorText(2001).value_or(""), "7");
  // The test sets no number of averages; 3 is the count the settings already hold.
  EXPECT_EQ(form->GetEidtorText(2002).value_or(""), "3");
  EXPECT_EQ(form->GetEidtorText(2005).value_or(""), "6");
  EXPECT_EQ(form->getComBoxText(3000), "3");
  auto list = std::dynamic_pointer_cast<kvxUIDroplistView>(form->getViewWithTag(3000));
  ASSERT_TRUE(list && list->ayData());
  EXPECT_EQ(*list->ayData(), (std::vector<std::string>{"关闭", "3", "5", "10", "15", "20", "25", "30"}));
  EXPECT_TRUE(form->getViewWithTag(5000));
  // The counts take whole numbers from the number keypad, not the security-code keypad.
  for (int64_t tag : {2000, 2001, 2002, 2005}) {
    auto field = std::dynamic_pointer_cast<kvxUITextField>(form->getViewWithTag(tag));
    ASSERT_TRUE(field) << tag;
    EXPECT_EQ(field->kvxKeyboardType, kvxKeyboardIsNumber | kvxKeyboardNoAbc | kvxKeyboardNoDot) << tag;
  }
  png("settings_kline");
}

// The interval 0 is off itself, -4 counts as off, and 7 is a valid interval the fixed list lacks.
// The three look the same in the form, so only the comparison with the loaded text can keep -4 and
// 7 from becoming 0.
TEST_F(KLineSetTest, AnIntervalThatIsNoChoiceShowsOff) {
  for (int32_t interval : {0, -4, 7}) {
    tech->setNRequestTimer(interval);
    auto form = openForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->getComBoxText(3000), "关闭") << interval;
    // On a phone leaving runs the store, which is the step that could overwrite the interval.
    pop();
    // Left untouched, the interval stays what it was.
    EXPECT_EQ(tech->nRequestTimer(), interval);
  }
}

// Each value set here is shown in a form that cannot be turned back into it: 2 as a ticked box, 7
// as "关闭", hidden averages as 0. Writing the shown values back would lose them.
TEST_F(KLineSetTest, LeavingUntouchedKeepsBackwardRightsHiddenLinesAndWritesNothing) {
  tech->setNKLineChuQuan(2);
  tech->setNRequestTimer(7);
  tech->techParamSettingFor(1900)->bHiddenParam = true;
  kvxSetRefreshSetting(77);
  auto form = openForm();
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->getCheckBoxValue(7000));
  EXPECT_EQ(form->GetEidtorText(2002).value_or(""), "0");
  pop();
  EXPECT_EQ(tech->nKLineChuQuan(), 2u);
  EXPECT_EQ(tech->nRequestTimer(), 7);
  EXPECT_TRUE(tech->techParamSettingFor(1900)->bHiddenParam);
  // Hiding does not clear the count: the form showed 0 while the 3 averages remained in the
  // setting.
  EXPECT_EQ(tech->techParamSettingFor(1900)->valueNums, 3);
  EXPECT_EQ(kvxRefreshSetting(), 77);
  // No file at all, so SaveData was not called.
  EXPECT_FALSE(kvxLoadDictionaryPlist("kvxCustomSetting"));
}

TEST_F(KLineSetTest, ChangedControlsAreStoredAndBadCountsRefused) {
  tech->setNKLineChuQuan(2);
  tech->setNTechCustomDay(45);
  tech->setNTechCustomMin(7);
  auto form = openForm();
  ASSERT_TRUE(form);
  form->setCheckBoxValue(false, 7000);
  form->setEditorText("", std::nullopt, 2000);   // empty: refused
  form->setEditorText("0", std::nullopt, 2001);  // below 1: refused
  form->setEditorText("5", std::nullopt, 2002);
  form->setEditorText("9", std::nullopt, 2005);
  // Stores without leaving, so the same form can be changed and stored a second time below.
  host->kvxSetView()->onReadWriteSettingValue(false);
  EXPECT_EQ(tech->nKLineChuQuan(), 0u);
  // The two refused counts keep 45 and 7, although the other controls in the same store are
  // accepted.
  EXPECT_EQ(tech->nTechCustomDay(), 45u);
  EXPECT_EQ(tech->nTechCustomMin(), 7u);
  EXPECT_EQ(tech->getTechParamSettingMAnum(), 5);
  EXPECT_EQ(tech->nDateMargin(), 9);
  ASSERT_TRUE(kvxLoadDictionaryPlist("kvxCustomSetting"));

  // Ticking again asks for forward rights; a count outside 0 to 5 leaves the lines; 0 hides them.
  form->setCheckBoxValue(true, 7000);
  form->setEditorText("12", std::nullopt, 2000);
  form->setEditorText("8", std::nullopt, 2002);
  // Compared with the texts of the first store, not with those first loaded. The box went from
  // unticked to ticked, so it counts as a change.
  host->kvxSetView()->onReadWriteSettingValue(false);
  // The setting began as 2, but unticking stored 0, so ticking now gives 1 and not the earlier 2.
  EXPECT_EQ(tech->nKLineChuQuan(), 1u);
  EXPECT_EQ(tech->nTechCustomDay(), 12u);
  // The 8 is ignored by the setting, so the 5 from the first store remains.
  EXPECT_EQ(tech->getTechParamSettingMAnum(), 5);
  form->setEditorText("0", std::nullopt, 2002);
  host->kvxSetView()->onReadWriteSettingValue(false);
  EXPECT_EQ(tech->getTechParamSettingMAnum(), 0);
}

// The first half picks the value already set and expects silence; the second picks off and expects
// the running timer to stop.
TEST_F(KLineSetTest, OffStopsTheChannelsRefreshAndTheSameValueNotifiesNobody) {
  g_nRequestTimer.store(3);
  tech->setNRequestTimer(3);
  kvxSetRefreshSetting(3);
  auto hq = kvxMoblieStockComm::getShareInstance(1);
  auto ticks = std::make_shared<settest::RefreshTicks>();
  hq->addObj(ticks);
  hq->onInitGCDDataSocket();
  ASSERT_TRUE(until([&] { return ticks->connected.load() > 0; }));

  // The same value again: nobody hears of it.
  auto form = openForm();
  ASSERT_TRUE(form);
  pick(*form, 3000, 1);  // "3"
  // Set after the form has loaded and just before leaving, so only the store in pop() could
  // replace it.
  kvxSetRefreshSetting(77);
  pop();
  EXPECT_EQ(kvxRefreshSetting(), 77);
  // Puts back the real interval in place of the sentinel, so the second half starts from 3 again.
  kvxSetRefreshSetting(3);

  form = openForm();
  ASSERT_TRUE(form);
  pick(*form, 3000, 0);  // "关闭"
  pop();
  EXPECT_EQ(tech->nRequestTimer(), 0);
  EXPECT_EQ(g_nRequestTimer.load(), 0);
  auto saved = kvxLoadDictionaryPlist("kvxCustomSetting");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->get("RequestTimer").stringValue(), "0");
  // Counted after the pop, when off has already been stored.
  const int before = ticks->refreshes.load();
  // 40 s would hold 13 ticks of the old 3 s timer, so one still running would be noticed.
  screen.clock.advance(40s);
  EXPECT_FALSE(until([&] { return ticks->refreshes.load() > before; }, 50ms));
  // The channel is a shared instance, so the observer is taken off again at the end.
  hq->removeObj(ticks);
}

TEST_F(KLineSetTest, ATabletStoresOnlyByItsSaveButton) {
  // Set before the form opens, as both the store and the message box depend on the device kind.
  dev::modifyFacts([](dev::DeviceFacts& f) { f.idiom = dev::InterfaceIdiom::Pad; });
  tech->setNDateMargin(6);
  auto form = openForm();
  ASSERT_TRUE(form);
  form->setEditorText("11", std::nullopt, 2005);
  // The call made when a screen goes; on a tablet it must leave the margin at 6 although the field
  // says 11.
  host->kvxSetView()->onReadWriteSettingValue(false);
  EXPECT_EQ(tech->nDateMargin(), 6);
  auto save = std::dynamic_pointer_cast<kvxUIButton>(form->getViewWithTag(5000));
  ASSERT_TRUE(save);
  screen.driver.tap(save.get());
  settle();
  // A tablet shows the box as the platform's alert.
  auto alerts = ui::AlertView::visibleAlerts();
  ASSERT_FALSE(alerts.empty());
  EXPECT_EQ(alerts.back()->message, "行情设置成功！");
  // The typed 11 was still waiting as a change, as the earlier call did not touch the snapshot.
  EXPECT_EQ(tech->nDateMargin(), 11);
  png("settings_kline_tablet");
}

}  // namespace
