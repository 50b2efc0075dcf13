// The service-account information and search screens, alice logged in on the test prosody
// and the engine's HTTP side on the HTTP test server of tools/imsim: following (1003007),
// unfollowing (1003008) and the receive switch (1003010) with their refusals, the pinned
// flag stored locally, the sheets, entering the account; the search's pages of 15 (1003005)
// and its reply rules, held and failing pages included.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "JQIMAccountTestSupport_test.h"
#include "chat/JQIMChatViewController.h"
#include "JQIMDBManager.h"
#include "JQIMFounctionCell.h"
#include "JQIMOfficalInfoViewController.h"
#include "JQIMOfficalListViewController.h"
#include "JQIMOfficalSearchCell.h"
#include "JQIMOfficalSearchController.h"
#include "JQIMOfficialAccountImpl.h"
#include "kvxSelector.h"
#include "ui/Alert.h"

namespace {

using jqimat::AccountScreenTest;


// Builds an account from a row with the same keys as a search reply, so the tests use the row
// parser as well. The follow flag is then cleared explicitly, and a test that needs a followed
// account sets it afterwards.
JQIMUserRef account(const std::string& id, const std::string& name, const std::string& description = "每日资讯") {
  auto u = JQIMOfficialAccountImpl::accountOfRow(
      ns::Dictionary{{"username", id}, {"name", name}, {"description", description}, {"thumbpic", ""}});
  u->setIsAttention(false);
  return u;
}

// Fixture for the information screen: it stores accounts, opens the screen by name and drives its
// switches and sheets. Tests log in first, then store, then open, because the screen takes its
// flags from the stored record.
class JQIMOfficalInfoTest : public AccountScreenTest {
 protected:
  // The account stored as followed.
  JQIMUserRef storeFollowed(const std::string& id, const std::string& name) {
    auto u = account(id, name);
    u->setIsAttention(true);
    // Receiving starts switched on, so the first flip of the switch in a test asks for off.
    u->setIsAcceptPush(true);
    bool stored = false;
    // The insert reports back through the callback. Waiting for it guarantees that a screen opened
    // next finds the record.
    JQIMDBManager::shareInstance()->insertUser(u, [&] { stored = true; });
    EXPECT_TRUE(waitFor([&] { return stored; }));
    return u;
  }
  // Creates the screen by class name and sets it up through selectors, so a wrong name or a
  // missing selector fails here too. A failed creation gives null, which the tests assert on
  // before going further.
  std::shared_ptr<JQIMOfficalInfoViewController> open(const JQIMUserRef& u, bool flag = false) {
    auto info = std::dynamic_pointer_cast<JQIMOfficalInfoViewController>(
        kvxCreateObjectAs<ui::ViewController>("JQIMOfficalInfoViewController"));
    if (!info) return nullptr;
    kvxperformSelectorWithArguments(info.get(), "setUser:", {ns::Value(std::static_pointer_cast<ns::Object>(u))});
    // The flag travels as the integer 1 although setFlag takes a bool; the selector call has to
    // bridge the two.
    if (flag) kvxperformSelectorWithArguments(info.get(), "setFlag:", {ns::Value(int64_t{1})});
    return push(info);
  }
  ui::TableView& table(JQIMOfficalInfoViewController& info) { return *info.officalInfoView()->tableView(); }
  // The switches sit in section 1, row 0 for receiving and row 1 for pinning. That section exists
  // just for a followed account. The cell is asked for anew on each call, so the result reflects
  // the state of the moment; a cell of another type gives null.
  std::shared_ptr<ui::Switch> switchOf(JQIMOfficalInfoViewController& info, int64_t row) {
    auto cell = std::dynamic_pointer_cast<JQIMFounctionCell>(table(info).cellForRowAtIndexPath(ui::IndexPath::forRow(row, 1)));
    return cell ? cell->cSwitch() : nullptr;
  }
  // Null when nothing is presented or when the presented screen is not an alert, which lets the
  // tests also check that a sheet has gone.
  std::shared_ptr<ui::AlertController> sheet() {
    return std::dynamic_pointer_cast<ui::AlertController>(nav->presentedViewController());
  }
  std::vector<std::string> sheetTitles() {
    std::vector<std::string> out;
    if (auto s = sheet())
      for (auto& a : s->actions()) out.push_back(a->title);
    return out;
  }
  // Presses the action with this title on the sheet shown now. The sheet is looked up on each
  // call, so two calls with the same title can answer a sheet and then the confirmation that
  // replaces it.
  void press(const std::string& title) {
    auto s = sheet();
    ASSERT_TRUE(s);
    for (size_t i = 0; i < s->actions().size(); ++i)
      if (s->actions()[i]->title == title) {
        s->pressAction(i);
        // Gives the sheet time to leave and a following one time to appear before the caller looks
        // again.
        driver().advance(1);
        return;
      }
    FAIL() << "no " << title;
  }
  // Toggles the switch by a tap, as the user does.
  void flip(const std::shared_ptr<ui::Switch>& s) {
    ASSERT_TRUE(s);
    driver().tap(s.get());
    driver().settle();
  }
};

// Follows an account from its own screen and checks that the same screen changes: a second
// section, another button title, the bar button and the stored record.
TEST_F(JQIMOfficalInfoTest, FollowingSwitchesTheScreenInPlaceAndStoresTheAccount) {
  login();
  auto u = account("kvxnews", "财富资讯", "每日市场资讯与公告");
  auto info = open(u);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->navigationItem()->title, "财富资讯");
  // One section is the sign of an account that isn't followed; the switches' section is absent.
  EXPECT_EQ(table(*info).numberOfSections(), 1);
  EXPECT_EQ(info->officalInfoView()->attentionButton()->currentTitle(), "关注");
  EXPECT_EQ(info->navigationItem()->rightBarButtonItem(), nullptr) << "no ●●● before following";
  EXPECT_TRUE(showsText("服务简介"));
  EXPECT_TRUE(showsText("公众号:kvxnews"));
  writePng("offical-info-not-followed");

  // The script maps a function number to its answer. A single object, as here, serves a test with
  // one request; a list is given out in order, one answer per request.
  sim->script("{\"1003007\": " + jqimHttpReply() + "}");
  driver().tap(info->officalInfoView()->attentionButton().get());
  // The section count changes after the server's answer, so it serves as the sign that the follow
  // has gone through. The checks below would be too early right after the tap.
  ASSERT_TRUE(waitFor([&] { return table(*info).numberOfSections() == 2; }));
  driver().advance(1);
  EXPECT_EQ(info->officalInfoView()->attentionButton()->currentTitle(), "进入公众号");
  ASSERT_TRUE(info->navigationItem()->rightBarButtonItem());
  EXPECT_EQ(info->navigationItem()->rightBarButtonItem()->title, "●●●");
  EXPECT_TRUE(switchOf(*info, 0)->isOn()) << "a new follow receives messages";
  EXPECT_FALSE(switchOf(*info, 1)->isOn());
  // The tag is 100 plus the row, which tells the two switches apart.
  EXPECT_EQ(switchOf(*info, 0)->tag(), 100);
  EXPECT_EQ(switchOf(*info, 1)->tag(), 101);
  auto sent = calls("1003007");
  ASSERT_EQ(sent.size(), 1u);
  // The request names both sides: subname is the logged-in user, pubname the account being
  // followed.
  EXPECT_EQ(sent[0].fields()["subname"], "alice");
  EXPECT_EQ(sent[0].fields()["pubname"], "kvxnews");
  auto stored = im->userImpl()->queryAHisUserByUserId("kvxnews");
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->isAttention());
  writePng("offical-info-followed");
}

TEST_F(JQIMOfficalInfoTest, ARefusedFollowShowsItsTextAndTheNextTapTriesAgain) {
  login();
  auto info = open(account("kvxnews", "财富资讯"));
  ASSERT_TRUE(info);
  // The first tap gets the refusal, the second the success.
  sim->script("{\"1003007\": [" + jqimHttpRefusal("公众号不存在", "-5") + ", " + jqimHttpReply() + "]}");
  driver().tap(info->officalInfoView()->attentionButton().get());
  ASSERT_TRUE(waitFor([&] { return showsText("公众号不存在"); }));
  EXPECT_EQ(table(*info).numberOfSections(), 1);
  EXPECT_EQ(info->officalInfoView()->attentionButton()->currentTitle(), "关注");
  EXPECT_EQ(info->navigationItem()->rightBarButtonItem(), nullptr);
  // No record at all may be left by a refused follow, not even one with the flag off.
  EXPECT_EQ(im->userImpl()->queryAHisUserByUserId("kvxnews"), nullptr);
  // Moves the clock on so the second tap comes well after the refusal's text appeared.
  driver().advance(3);
  driver().tap(info->officalInfoView()->attentionButton().get());
  ASSERT_TRUE(waitFor([&] { return table(*info).numberOfSections() == 2; }));
  EXPECT_EQ(calls("1003007").size(), 2u);
}

TEST_F(JQIMOfficalInfoTest, TheSheetsOfAFollowedAndOfAnotherAccount) {
  login();
  auto other = open(account("other", "其他号"));
  ASSERT_TRUE(other);
  // Called directly, since an account that isn't followed has no bar button to press. The sheet
  // then lacks the unfollow entry.
  other->officalSetting();
  driver().advance(1);
  EXPECT_EQ(sheetTitles(), (std::vector<std::string>{"清空内容", "取消"}));
  press("取消");

  // Takes the first screen off the stack so the root is again the single screen under the next
  // one; the count at the end relies on that.
  nav->popToRootViewControllerAnimated(false);
  driver().advance(1);
  auto info = open(storeFollowed("kvxnews", "财富资讯"));
  ASSERT_TRUE(info);
  ASSERT_TRUE(info->navigationItem()->rightBarButtonItem());
  info->navigationItem()->rightBarButtonItem()->press();
  driver().advance(1);
  EXPECT_EQ(sheetTitles(), (std::vector<std::string>{"清空内容", "不再关注", "取消"}));
  press("不再关注");
  ASSERT_TRUE(sheet()) << "asked once more";
  EXPECT_EQ(sheet()->title(), "取消关注“财富资讯”后将不再收到其下发消息");
  EXPECT_EQ(sheetTitles(), (std::vector<std::string>{"不再关注", "取消"}));
  EXPECT_TRUE(calls("1003008").empty()) << "nothing sent before the second answer";

  // A refusal says why and stays.
  sim->script("{\"1003008\": [" + jqimHttpRefusal("请稍后再试", "-5") + ", " + jqimHttpReply() + "]}");
  // This answers the confirmation, so the request goes out now. The refusal scripted first must
  // leave the screen on top.
  press("不再关注");
  ASSERT_TRUE(waitFor([&] { return showsText("请稍后再试"); }));
  EXPECT_EQ(nav->topViewController(), info);
  driver().advance(3);

  info->officalSetting();
  driver().advance(1);
  // The first press answers the sheet, the second the confirmation, which carries the same title.
  // A refused attempt leaves no shortcut: both questions are asked again.
  press("不再关注");
  press("不再关注");
  // One controller left means the root, so the screen has closed itself.
  ASSERT_TRUE(waitFor([&] { return nav->viewControllers().size() == 1; }));
  EXPECT_EQ(calls("1003008").size(), 2u);
  EXPECT_EQ(calls("1003008").back().fields()["pubname"], "kvxnews");
  auto stored = im->userImpl()->queryAHisUserByUserId("kvxnews");
  // Both outcomes count as unfollowed: the record removed, or kept with its flag off.
  EXPECT_TRUE(!stored || !stored->isAttention());
}

TEST_F(JQIMOfficalInfoTest, TheReceiveSwitchAsksTheServerAndARefusalPutsItBack) {
  login();
  auto info = open(storeFollowed("kvxnews", "财富资讯"));
  ASSERT_TRUE(info);
  // Each answer is kept back until the screen has been checked while the request is out.
  auto held = sim->hold("receive");
  // Both answers wait on the same name, the first a success and the second a refusal with its own
  // text.
  sim->script("{\"1003010\": [{\"hold\": \"receive\", \"json\": {\"error_no\": \"0\", \"error_info\": \"\", \"results\": []}}, "
              "{\"hold\": \"receive\", \"json\": {\"error_no\": \"-5\", \"error_info\": \"设置失败\", \"results\": []}}]}");
  flip(switchOf(*info, 0));
  EXPECT_TRUE(info->layerUtils()->isShowing());
  EXPECT_EQ(info->layerUtils()->hud()->labelText(), "正在设置...");
  held.release();
  ASSERT_TRUE(waitFor([&] { return !info->layerUtils()->isShowing(); }));
  ASSERT_EQ(calls("1003010").size(), 1u);
  // The stored flag was on, so the flip sends 0; the second flip, from off, sends 1.
  EXPECT_EQ(calls("1003010")[0].fields()["accept"], "0");
  // The store writes on its own queue.
  EXPECT_TRUE(waitFor([&] { return !im->userImpl()->queryAHisUserByUserId("kvxnews")->isAcceptPush(); }));
  EXPECT_FALSE(switchOf(*info, 0)->isOn());

  // Refused: the switch shows the stored flag again.
  held = sim->hold("receive");
  flip(switchOf(*info, 0));
  // The control moves with the tap, ahead of the answer. Just after the refusal does it return to
  // the stored value, which is off since the first flip.
  EXPECT_TRUE(switchOf(*info, 0)->isOn());
  held.release();
  ASSERT_TRUE(waitFor([&] { return showsText("设置失败"); }));
  EXPECT_EQ(calls("1003010").back().fields()["accept"], "1");
  driver().advance(1);
  EXPECT_FALSE(switchOf(*info, 0)->isOn());
  // The store is checked besides the switch: a refused change must not have been written.
  EXPECT_FALSE(im->userImpl()->queryAHisUserByUserId("kvxnews")->isAcceptPush());
}

TEST_F(JQIMOfficalInfoTest, PinningIsStoredWithoutARequestAndReadAgainOnAppearance) {
  login();
  auto info = open(storeFollowed("kvxnews", "财富资讯"));
  ASSERT_TRUE(info);
  flip(switchOf(*info, 1));
  // No progress display, because pinning doesn't wait for a server.
  EXPECT_FALSE(info->layerUtils()->isShowing());
  ASSERT_TRUE(waitFor([&] {
    auto u = im->userImpl()->queryAHisUserByUserId("kvxnews");
    return u && u->isToTop();
  }));
  // Checked after the write has been seen in the store, when a request made by the flip would
  // already have been sent.
  EXPECT_TRUE(calls("1003010").empty());

  // Changed elsewhere while covered: shown on return.
  push(std::make_shared<ui::ViewController>());
  auto changed = im->userImpl()->queryAHisUserByUserId("kvxnews");
  changed->setIsToTop(false);
  // Written straight to the store, behind the covered screen's back. The wait that follows makes
  // sure the pop finds the new value.
  im->userImpl()->setUserIsToTop(changed);
  ASSERT_TRUE(waitFor([&] { return !im->userImpl()->queryAHisUserByUserId("kvxnews")->isToTop(); }));
  // Popping makes the screen appear again, and that is when it reads the record. Without the
  // reading the switch would still show the pin set above.
  nav->popViewControllerAnimated(false);
  driver().advance(1);
  EXPECT_FALSE(switchOf(*info, 1)->isOn());

  // Unfollowed elsewhere: one section, "关注", no "●●●".
  push(std::make_shared<ui::ViewController>());
  changed->setIsAttention(false);
  // The same path for the follow flag, which changes more than a switch: the section, the button
  // title and the bar button all have to follow it.
  JQIMDBManager::shareInstance()->updateUserIsAttention(changed);
  ASSERT_TRUE(waitFor([&] { return !im->userImpl()->queryAHisUserByUserId("kvxnews")->isAttention(); }));
  nav->popViewControllerAnimated(false);
  driver().advance(1);
  EXPECT_EQ(table(*info).numberOfSections(), 1);
  EXPECT_EQ(info->officalInfoView()->attentionButton()->currentTitle(), "关注");
  EXPECT_EQ(info->navigationItem()->rightBarButtonItem(), nullptr);
}

// Covers both meanings of the enter button. With the flag set the screen closes to what lies under
// it; without the flag it pushes a chat.
TEST_F(JQIMOfficalInfoTest, EnteringReturnsToTheOpeningChatOrPushesOne) {
  login();
  auto followed = storeFollowed("kvxnews", "财富资讯");
  auto fromChat = open(followed, true);
  ASSERT_TRUE(fromChat);
  EXPECT_TRUE(fromChat->flag());
  driver().tap(fromChat->officalInfoView()->attentionButton().get());
  driver().advance(1);
  // The stack held the root and this screen, so 2 less 1 leaves 1. The root takes the place of the
  // opening chat here.
  EXPECT_EQ(nav->viewControllers().size(), 1u) << "back to the screen under it";

  auto fromSearch = open(followed);
  driver().tap(fromSearch->officalInfoView()->attentionButton().get());
  driver().advance(1);
  auto chat = std::dynamic_pointer_cast<JQIMChatViewController>(nav->topViewController());
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->user()->userID(), "kvxnews");
  // The chat goes while the engine it listens to is still there.
  // Its history request answered first: a request still pending at the end holds its caller.
  ASSERT_TRUE(waitFor([&] { return !calls("1003041").empty(); }));
  ASSERT_TRUE(waitForAnswers());
  nav->popToRootViewControllerAnimated(false);
  driver().advance(1);
}

TEST_F(JQIMOfficalInfoTest, ClearingDeletesTheChatsHistory) {
  login();
  auto info = open(storeFollowed("kvxnews", "财富资讯"));
  ASSERT_TRUE(info);
  // An incoming message, from the account to the logged-in user. The account is also the target,
  // so the query by the account's id finds it.
  auto msg = std::make_shared<JQIMMessage>();
  msg->setMessageId("m1");
  msg->setFromUser(std::string("kvxnews"));
  msg->setToUser(std::string("alice"));
  msg->setTargetId(std::string("kvxnews"));
  msg->setText(std::string("公告"));
  msg->setRefId(std::string("1"));
  msg->setTime(std::string("2026-12-17T09:00:00.000+0800"));
  JQIMDBManager::shareInstance()->insertMsg(msg);
  // Proves the message is there before clearing. Otherwise the final check for an empty history
  // would pass even if clearing did nothing.
  ASSERT_TRUE(waitFor([&] { return !im->queryUserHisMessageByUserId("kvxnews").empty(); }));
  info->officalSetting();
  driver().advance(1);
  press("清空内容");
  ASSERT_TRUE(waitFor([&] { return im->queryUserHisMessageByUserId("kvxnews").empty(); }));
  EXPECT_FALSE(sheet());
}

TEST_F(JQIMOfficalInfoTest, ALongDescriptionMakesTheFirstRowAsHighAsItsLines) {
  login();
  std::string longText;
  // Twelve copies of a 17-character sentence make 204 characters, enough to wrap over several
  // lines.
  for (int i = 0; i < 12; ++i) longText += "专业投资顾问团队为您提供市场分析。";
  auto info = open(account("kvxlong", "长简介", longText));
  ASSERT_TRUE(info);
  const double h = info->officalInfoView()->desTextSize().height;
  EXPECT_GT(h, 40);
  // The row is the measured text plus 55 points for the rest of its content, so a text 80 high
  // needs a row of 135. The tolerance just absorbs floating-point error.
  EXPECT_NEAR(table(*info).rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).height(), h + 55, 1e-6);
}

// --- search -----------------------------------------------------------------------------

ns::Array page(int from, int n) {
  // Builds one page of search results with consecutive ids: page(16, 15) runs from off16 to off30,
  // and page(0, 0) has no rows. The numbers in the ids let a test tell which page a row came from.
  ns::Array rows;
  for (int i = from; i < from + n; ++i)
    rows.push_back(ns::Dictionary{{"username", "off" + std::to_string(i)},
                                  {"name", "公众号" + std::to_string(i)},
                                  {"description", "第" + std::to_string(i) + "号的简介"},
                                  {"thumbpic", ""}});
  // The rows lie one level down, under "data" in the single entry of the results.
  return ns::Array{ns::Dictionary{{"data", rows}}};
}

// Fixture for the server search: opens the screen by name, enters a keyword and pulls for the next
// page.
class JQIMOfficalSearchTest : public AccountScreenTest {
 protected:
  std::shared_ptr<JQIMOfficalSearchController> open() {
    auto s = std::dynamic_pointer_cast<JQIMOfficalSearchController>(
        kvxCreateObjectAs<ui::ViewController>("JQIMOfficalSearchController"));
    return s ? push(s) : nullptr;
  }
  void search(JQIMOfficalSearchController& s, const std::string& keyword) {
    auto bar = s.searchBar();
    // The tap puts the bar into editing as a user would; the keyword and the search button are
    // then given directly, without a keyboard.
    driver().tap(bar.get());
    bar->setText(keyword);
    s.searchBarSearchButtonClicked(*bar);
  }
  // A drag up past the end of the rows.
  void pullUp(JQIMOfficalSearchController& s) {
    auto t = s.resultTableView();
    auto finger = driver().touchDown(cg::Point(180, 400));
    // Five moves of 6 points take the finger from 400 to 370, which makes this a drag under way
    // and not a tap. It is too short to pass the end of the rows, so the offset is set by hand
    // below.
    for (int i = 1; i <= 5; ++i) driver().touchMove(finger, cg::Point(180, 400 - 6 * i));
    // The offset at which the last row touches the bottom, or 0 when the rows don't fill the
    // table. With 900 points of rows in a table 500 high it is 400, and the drag is let go at 441.
    const double end = std::max(0.0, t->contentSize().height - t->bounds().height());
    t->setContentOffset(cg::Point(0, end + 41));
    // Lifting the finger while the table stands past its end is what asks for the next page, so
    // the offset must be set before this.
    driver().touchUp(finger);
    driver().settle();
  }
};

// A full page leaves more to ask for, and an empty one ends the paging.
TEST_F(JQIMOfficalSearchTest, PagesOfFifteenUntilAnEmptyPage) {
  login();
  auto s = open();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->navigationItem()->title, "查找公众号");
  EXPECT_EQ(s->refreshFooter()->textLabel()->text(), "关注公众号，获得更多服务和资讯");
  EXPECT_EQ(s->searchBar()->placeholder(), "搜索");
  sim->script("{\"1003005\": [" + jqimHttpReply(page(1, 15)) + ", " + jqimHttpReply(page(0, 0)) + "]}");
  // An empty keyword is a valid search and is sent as it is.
  search(*s, "");
  ASSERT_TRUE(waitFor([&] { return s->dataSource().size() == 15; }));
  auto first = calls("1003005");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].fields()["keyword"], "");
  EXPECT_EQ(first[0].fields()["type"], "2");
  EXPECT_EQ(first[0].fields()["pageNo"], "1");
  EXPECT_EQ(first[0].fields()["pageSize"], "15");
  EXPECT_TRUE(s->refreshFooter()->haveMoreData());
  auto cell = std::dynamic_pointer_cast<JQIMOfficalSearchCell>(
      s->resultTableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->nameLabel()->text(), "公众号1");
  EXPECT_EQ(cell->desLabel()->text(), "第1号的简介");
  writePng("offical-search");

  pullUp(*s);
  // Waits for the footer as well as the request: the count rises when the request arrives, before
  // its answer has been applied.
  ASSERT_TRUE(waitFor([&] { return calls("1003005").size() == 2 && !s->refreshFooter()->haveMoreData(); }));
  EXPECT_EQ(calls("1003005")[1].fields()["pageNo"], "2");
  // An empty page still counts as read, so the number stays at 2, unlike after a refusal. The 15
  // rows already shown are kept.
  EXPECT_EQ(s->page(), 2);
  EXPECT_EQ(s->dataSource().size(), 15u);
}

TEST_F(JQIMOfficalSearchTest, ReplyRules) {
  login();
  auto s = open();
  ASSERT_TRUE(s);
  // Pages 1 and 2 full, page 3 refused then given.
  sim->script("{\"1003005\": [" + jqimHttpReply(page(1, 15)) + ", " + jqimHttpReply(page(16, 15)) + ", " +
              jqimHttpRefusal("网络繁忙", "-5") + ", " + jqimHttpReply(page(31, 3)) + "]}");
  search(*s, "财富");
  ASSERT_TRUE(waitFor([&] { return s->dataSource().size() == 15; }));
  pullUp(*s);
  ASSERT_TRUE(waitFor([&] { return s->dataSource().size() == 30; }));
  pullUp(*s);
  ASSERT_TRUE(waitFor([&] { return showsText("网络繁忙"); }));
  // The pull raised the page to 3 and the refusal took it back to 2. Without the step back the
  // next pull would ask for page 4 and rows 31 to 33 would be missed.
  EXPECT_EQ(s->page(), 2) << "rolled back";
  EXPECT_EQ(s->dataSource().size(), 30u);
  EXPECT_TRUE(s->refreshFooter()->haveMoreData());
  driver().advance(3);
  pullUp(*s);
  // The 30 rows kept through the refusal plus the 3 of the short page.
  ASSERT_TRUE(waitFor([&] { return s->dataSource().size() == 33; }));
  auto sent = calls("1003005");
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[2].fields()["pageNo"], "3");
  EXPECT_EQ(sent[3].fields()["pageNo"], "3") << "asked again";
  EXPECT_EQ(sent[3].fields()["keyword"], "财富");
}

// A page answer belongs to the search that asked for it. Here page 2 of the first keyword is
// overtaken by a second search.
TEST_F(JQIMOfficalSearchTest, ALatePageAfterANewSearchIsDropped) {
  login();
  auto s = open();
  ASSERT_TRUE(s);
  auto held = sim->hold("page2");
  sim->script("{\"1003005\": [" + jqimHttpReply(page(1, 15)) + ", " + jqimHttpHeld("page2", jqimHttpReply(page(16, 15))) +
              ", " + jqimHttpReply(page(100, 2)) + "]}");
  search(*s, "a");
  ASSERT_TRUE(waitFor([&] { return s->dataSource().size() == 15; }));
  pullUp(*s);
  // The second search must start while page 2 is out, so the test waits until the server has
  // received that request.
  ASSERT_TRUE(waitFor([&] { return calls("1003005").size() == 2; }));
  search(*s, "b");
  ASSERT_TRUE(waitFor([&] { return s->dataSource().size() == 2; }));
  // The held page 2 comes after the new first page and is dropped.
  held.release();
  // The late answer has to have arrived before the checks, or they would pass merely because it
  // was still on its way.
  ASSERT_TRUE(waitForAnswers());
  driver().settle();
  // Appending the late page would give 2 + 15 = 17 rows. The first id and the page number show
  // that the second search's state is untouched.
  EXPECT_EQ(s->dataSource().size(), 2u);
  EXPECT_EQ(s->dataSource()[0]->userID(), "off100");
  EXPECT_EQ(s->page(), 1);
}

TEST_F(JQIMOfficalSearchTest, CancelEmptiesAndSendsNothing) {
  login();
  auto s = open();
  ASSERT_TRUE(s);
  sim->script("{\"1003005\": " + jqimHttpReply(page(1, 3)) + "}");
  search(*s, "x");
  ASSERT_TRUE(waitFor([&] { return s->dataSource().size() == 3; }));
  // Counted before cancelling, so the comparison at the end concerns requests caused by the cancel
  // itself.
  const size_t before = calls("1003005").size();
  s->searchBarCancelButtonClicked(*s->searchBar());
  driver().settle();
  EXPECT_TRUE(s->dataSource().empty());
  // The table is asked too, since emptying the data without a reload would leave old rows on
  // screen.
  EXPECT_EQ(s->resultTableView()->numberOfRowsInSection(0), 0);
  EXPECT_EQ(s->searchBar()->text(), "");
  EXPECT_FALSE(s->refreshFooter()->haveMoreData());
  EXPECT_EQ(s->refreshFooter()->textLabel()->text(), "关注公众号，获得更多服务和资讯");
  // Leaves time for a delayed request to show up before the count is compared.
  driver().advance(1);
  EXPECT_EQ(calls("1003005").size(), before);
}

TEST_F(JQIMOfficalSearchTest, ARowOpensTheInformationWithTheStoredFlags) {
  login();
  // Has the same id as the second row of page(1, 3), the one result that is already stored as
  // followed.
  auto followed = account("off2", "公众号2");
  followed->setIsAttention(true);
  bool stored = false;
  JQIMDBManager::shareInstance()->insertUser(followed, [&] { stored = true; });
  ASSERT_TRUE(waitFor([&] { return stored; }));
  auto s = open();
  sim->script("{\"1003005\": " + jqimHttpReply(page(1, 3)) + "}");
  search(*s, "公众号");
  ASSERT_TRUE(waitFor([&] { return s->dataSource().size() == 3; }));
  EXPECT_FALSE(s->dataSource()[0]->isAttention());
  // The reply carries no follow flag; it comes from the stored record with the same id. Row 0 has
  // no record and stays unfollowed.
  EXPECT_TRUE(s->dataSource()[1]->isAttention());
  s->didSelectRowAtIndexPath(*s->resultTableView(), ui::IndexPath::forRow(1, 0));
  driver().advance(1);
  auto info = std::dynamic_pointer_cast<JQIMOfficalInfoViewController>(nav->topViewController());
  ASSERT_TRUE(info);
  // The button title shows that the opened screen got the flag along with the account.
  EXPECT_EQ(info->officalInfoView()->attentionButton()->currentTitle(), "进入公众号");
}

// --- followed list ------------------------------------------------------------------------

class JQIMOfficalListTest : public AccountScreenTest {
 protected:
  // Stores one followed account and waits for the write, since the list reads the store just once,
  // when it loads. Accounts stored after opening would not appear.
  void store(const std::string& id, const std::string& name) {
    auto u = account(id, name);
    u->setIsAttention(true);
    bool stored = false;
    JQIMDBManager::shareInstance()->insertUser(u, [&] { stored = true; });
    ASSERT_TRUE(waitFor([&] { return stored; }));
  }
  std::shared_ptr<JQIMOfficalListViewController> open() {
    auto list = std::dynamic_pointer_cast<JQIMOfficalListViewController>(
        kvxCreateObjectAs<ui::ViewController>("JQIMOfficalListViewController"));
    return list ? push(list) : nullptr;
  }
};

TEST_F(JQIMOfficalListTest, NoAccountShowsTheEmptyLabel) {
  login();
  auto list = open();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->navigationItem()->title, "公众号");
  driver().advance(1);
  EXPECT_EQ(list->officalView()->footLabel()->text(), "");
  EXPECT_TRUE(showsText("暂无公众号"));
}

TEST_F(JQIMOfficalListTest, StoredAccountsByLetterAndATapOpensTheChat) {
  login();
  // The names give three different groups, and they are stored out of order: 财 is read "cai" and
  // goes under C, ABC under A, and a leading digit under "#".
  store("kvxnews", "财富资讯");
  store("abc", "ABC研究");
  store("num", "1号服务");
  auto list = open();
  ASSERT_TRUE(list);
  auto& view = *list->officalView();
  ASSERT_TRUE(waitFor([&] { return view.dataList().size() == 3; }));
  EXPECT_EQ(view.footLabel()->text(), "3个公众号");
  EXPECT_FALSE(showsText("暂无公众号"));
  EXPECT_EQ(view.dataList()[0][0]->userID(), "abc");
  EXPECT_EQ(view.dataList()[1][0]->userID(), "kvxnews");
  EXPECT_EQ(view.dataList()[2][0]->userID(), "num") << "a digit goes last";
  EXPECT_EQ(view.sectionTitle().back(), "#");
  // Section 0 of the table has no rows, so the accounts begin at section 1 and a group's section
  // is its index in dataList plus 1.
  EXPECT_EQ(view.tableView()->numberOfRowsInSection(0), 0);
  driver().advance(1);
  writePng("offical-list");

  // Section 2 is therefore dataList()[1], the account under C.
  view.didSelectRowAtIndexPath(*view.tableView(), ui::IndexPath::forRow(0, 2));
  driver().advance(1);
  auto chat = std::dynamic_pointer_cast<JQIMChatViewController>(nav->topViewController());
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->user()->userID(), "kvxnews");
  EXPECT_EQ(view.selectUser()->userID(), "kvxnews");
  // Its history request answered first: a request still pending at the end holds its caller.
  ASSERT_TRUE(waitFor([&] { return !calls("1003041").empty(); }));
  ASSERT_TRUE(waitForAnswers());
  nav->popToRootViewControllerAnimated(false);
  driver().advance(1);
}

TEST_F(JQIMOfficalListTest, SearchInTheStoreAndPlusOpensTheServersSearch) {
  login();
  store("kvxnews", "财富资讯");
  store("abc", "ABC研究");
  auto list = open();
  ASSERT_TRUE(list);
  // The search returns its matches to the caller, here by part of a name; one of the two stored
  // accounts contains the text.
  auto found = list->textDidChange("财富");
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ((*found)[0]->userID(), "kvxnews");
  // Hands the match over the way a tapped result would be, through the delegate method.
  list->toChat((*found)[0]);
  driver().advance(1);
  ASSERT_TRUE(std::dynamic_pointer_cast<JQIMChatViewController>(nav->topViewController()));
  // Its history request answered first: a request still pending at the end holds its caller.
  ASSERT_TRUE(waitFor([&] { return !calls("1003041").empty(); }));
  ASSERT_TRUE(waitForAnswers());
  // Pops one level, not to the root, because the list's own bar button is needed next.
  nav->popViewControllerAnimated(false);
  driver().advance(1);
  ASSERT_TRUE(list->navigationItem()->rightBarButtonItem());
  list->navigationItem()->rightBarButtonItem()->press();
  driver().advance(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<JQIMOfficalSearchController>(nav->topViewController()));
}

}  // namespace
