/*
 * Drives the push-time screen against the simulated server, from the router's number to the fields
 * of the requests that arrive. Each test opens the screen, waits for the form to show the query's
 * answer where its times matter, then acts and checks the form, the message box or the recorded
 * requests. The answers come asynchronously, so the checks that depend on them wait on a condition
 * first.
 */
#include "kvxTZKDSettingView.h"

#include "kvxNewReqno.h"
#include "kvxSettingTestSupport_test.h"

namespace {

using namespace std::chrono_literals;

using settest::SettingFixture;

struct PushTimeTest : SettingFixture {
  // Opens the screen by its number, as the app does. The result is null if another kind of screen
  // ended up on top.
  std::shared_ptr<kvxTZKDSettingViewController> open() {
    send(10413);
    settle();
    return top<kvxTZKDSettingViewController>();
  }
  std::shared_ptr<kvxUIVCBaseView> formOf(const std::shared_ptr<kvxTZKDSettingViewController>& vc) {
    return vc && vc->pSetView() ? vc->pSetView()->pVCBaseView() : nullptr;
  }
};

TEST_F(PushTimeTest, TheWindowIsReadWhenTheScreenOpens) {
  // The start lacks its leading zero and the end is empty, so one answer covers both the
  // formatting and the default end.
  simSettings->setWindow("", "930", "");
  auto vc = open();
  ASSERT_TRUE(vc);
  EXPECT_EQ(vc->nsTitle(), "推送设置");
  EXPECT_EQ(vc->nMsgType(), 10413);
  EXPECT_TRUE(vc->hidesBottomBarWhenPushed);
  auto form = formOf(vc);
  ASSERT_TRUE(form);
  ASSERT_TRUE(until([&] { return form->getComBoxText(2000) == "09:30"; }));
  EXPECT_EQ(form->getComBoxText(2001), "20:00");
  EXPECT_EQ(form->GetLabelText(5000).value_or(""), KVXServerListDeal::getShareClass()->GetAddressInfo(4));
  // Exactly one query shows that loading the screen asks once, however often it is laid out.
  ASSERT_EQ(sim.requests(41037).size(), 1u);
  png("settings_push_time");
}

TEST_F(PushTimeTest, NotANumberShowsMidnight) {
  // The end differs from the default 20:00, so seeing 21:00 proves the answer was handled before
  // the start is checked.
  simSettings->setWindow("", "abc", "2100");
  auto form = formOf(open());
  ASSERT_TRUE(form);
  ASSERT_TRUE(until([&] { return form->getComBoxText(2001) == "21:00"; }));
  EXPECT_EQ(form->getComBoxText(2000), "00:00");
}

TEST_F(PushTimeTest, SavingSendsFourDigitsAndShowsTheServersMessage) {
  // A window unlike the form's defaults, so the wait below ends only once the query's answer
  // has been shown and can no longer overwrite the times set next.
  simSettings->setWindow("", "0700", "2200");
  auto vc = open();
  auto form = formOf(vc);
  ASSERT_TRUE(form);
  ASSERT_TRUE(until([&] { return form->getComBoxText(2000) == "07:00" && form->getComBoxText(2001) == "22:00"; }));
  form->setComBoxText("09:30", 2000);
  form->setComBoxText("21:00", 2001);
  auto save = form->getViewWithTag(6000);
  ASSERT_TRUE(save);
  // The tap covers the way through the button's code; the later saves call SetPushTime directly.
  screen.driver.tap(save.get());
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 41034));
  auto sent = sim.requests(41034)[0];
  EXPECT_EQ(sent.field("begindate"), "0930");
  EXPECT_EQ(sent.field("enddate"), "2100");
  ASSERT_TRUE(until([&] { return lastBoxText() == "推送时间设置成功"; }));

  // Four characters or fewer (and no colon) send the defaults; the server's refusal is shown.
  form->setComBoxText("9:30", 2000);
  form->setComBoxText("2130", 2001);
  vc->pSetView()->SetPushTime();
  ASSERT_TRUE(sim.waitForRequests(2, 10s, 41034));
  EXPECT_EQ(sim.requests(41034)[1].field("begindate"), "0800");
  EXPECT_EQ(sim.requests(41034)[1].field("enddate"), "2000");
  // The view does not compare start and end. It sends 21:00 to 09:00 as it stands, and the refusal
  // comes from the server.
  form->setComBoxText("21:00", 2000);
  form->setComBoxText("09:00", 2001);
  vc->pSetView()->SetPushTime();
  ASSERT_TRUE(until([&] { return lastBoxText() == "开始时间须早于结束时间"; }));
}

TEST_F(PushTimeTest, ALateQueryAnswerAfterASaveIsIgnored) {
  auto vc = open();
  auto form = formOf(vc);
  ASSERT_TRUE(form);
  ASSERT_TRUE(until([&] { return form->getComBoxText(2000) == "08:00"; }));
  // A query goes out, then a save before its answer is handled.
  simSettings->setWindow("", "0600", "2300");
  // The opening query took number 1, so this one is 2 and the save below is 3. Only the answer to
  // 3 may be acted on.
  vc->pSetView()->RequestPushTime();
  form->setComBoxText("10:00", 2000);
  form->setComBoxText("18:00", 2001);
  vc->pSetView()->SetPushTime();
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 41034));
  // The box shows that the save's answer was handled; settling then gives a late query answer its
  // chance to overwrite the times.
  ASSERT_TRUE(until([&] { return !lastBoxText().empty(); }));
  settle();
  EXPECT_EQ(form->getComBoxText(2000), "10:00");
  EXPECT_EQ(form->getComBoxText(2001), "18:00");
  EXPECT_EQ(sim.requests(41037).size(), 2u);
}

TEST_F(PushTimeTest, BackLeavesWithoutSaving) {
  auto vc = open();
  auto form = formOf(vc);
  ASSERT_TRUE(form);
  auto back = form->getViewWithTag(6001);
  ASSERT_TRUE(back);
  screen.driver.tap(back.get());
  settle();
  EXPECT_NE(top().get(), vc.get());
  // The request list is read after settling, so a save triggered by leaving would have had time to
  // show up.
  EXPECT_TRUE(sim.requests(41034).empty());
}

}  // namespace
