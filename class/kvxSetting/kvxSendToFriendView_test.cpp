/*
 * Drives the recommendation form through the settings host, with a substitute address book and a
 * simulated server. Each test opens the screen with openRecommend and then checks the list, the
 * message boxes or the requests that reached the simulator. Authorization and people are set
 * before getPhoneList runs, because that is when they are read.
 */
#include "kvxSendToFriendView.h"

#include "KVXCSystermConfig.h"
#include "kvxBaseSetViewController.h"
#include "kvxSettingTestSupport_test.h"

namespace {

using namespace std::chrono_literals;

using kits::AddressBook;
using kits::AddressBookAuthorization;
using settest::SettingFixture;

// Holds the view and its form as shared pointers, so a test about the view's lifetime has to drop
// both itself.
struct RecommendTest : SettingFixture {
  std::shared_ptr<kvxSendToFriendView> view;
  std::shared_ptr<kvxUIVCBaseView> form;
  void openRecommend() {
    send(5807);
    settle();
    auto host = top<kvxBaseSetViewController>();
    ASSERT_TRUE(host);
    view = std::dynamic_pointer_cast<kvxSendToFriendView>(host->kvxSetView());
    ASSERT_TRUE(view);
    form = view->kvxTableView();
  }
  // Gives the shown titles, not the values behind them; a missing list and a list without titles
  // both read as empty.
  std::vector<std::string> listTitles() const {
    auto d = std::dynamic_pointer_cast<kvxUIDroplistView>(form->getViewWithTag(3001));
    return d && d->ayValue() ? *d->ayValue() : std::vector<std::string>{};
  }
};

// Four contacts give 2 + 1 + 1 + 0 = 4 rows. They cover both name parts, a last name only, a first
// name only and a contact without numbers.
TEST_F(RecommendTest, ContactsBecomeOneRowPerNumber) {
  AddressBook::setAuthorizationStatusForTesting(AddressBookAuthorization::Authorized);
  AddressBook::setPeopleForTesting({
      {"三", "张", {"(138) 0013-8000", "139 0013 9000"}},
      {std::nullopt, "李", {"13700137000"}},
      {"Amy", std::nullopt, {"136-0013-6000"}},
      {"无号", "码", {}},
  });
  openRecommend();
  auto load = form->getViewWithTag(6001);
  ASSERT_TRUE(load);
  screen.driver.tap(load.get());
  settle();
  EXPECT_EQ(view->ayPhoneAy(), (std::vector<std::string>{"13800138000", "13900139000", "13700137000", "13600136000"}));
  EXPECT_EQ(listTitles(), (std::vector<std::string>{"三 张   13800138000", "三 张   13900139000", "李   13700137000",
                                                   "Amy   13600136000"}));
  EXPECT_EQ(form->getComBoxSelctedIndex(3001), -1);
  // Index 2 is the third row, the only number of "李"; the field receives the bare number without
  // the name.
  pick(*form, 3001, 2);
  EXPECT_EQ(form->GetEidtorText(3000).value_or(""), "13700137000");
  png("settings_recommend");
}

TEST_F(RecommendTest, WithoutAccessTheMessageNamesTheAppTwiceEachTime) {
  auto config = KVXCSystermConfig::getShareClass();
  openRecommend();
  const std::string title = config ? config->strMainTitle() : std::string();
  const std::string expected = "您还未开启“" + title + "”的通讯录访问权限，请到设置->隐私->通讯录中把“" + title + "”的通讯录访问开启吧";
  // The second round shows that the message comes back on each attempt while the system is asked
  // for access only once.
  for (int i = 0; i < 2; ++i) {
    view->getPhoneList();
    settle();
    EXPECT_EQ(lastBoxText(), expected) << i;
    EXPECT_EQ(lastBoxTitle(), "访问受限制");
  }
  EXPECT_EQ(AddressBook::accessRequestCount(), 1);  // asked once, while not determined
  EXPECT_TRUE(view->ayPhoneAy().empty());
}

TEST_F(RecommendTest, AnEmptyBookSaysToTypeTheNumber) {
  AddressBook::setAuthorizationStatusForTesting(AddressBookAuthorization::Authorized);
  openRecommend();
  view->getPhoneList();
  EXPECT_EQ(lastBoxText(), kvxSendToFriendView::kNoContacts);
  EXPECT_TRUE(listTitles().empty());
}

TEST_F(RecommendTest, OnlyAMobileNumberGoesToTheServer) {
  openRecommend();
  // Two fail by length, "1380013800x" has 11 characters but ends in a letter, and "23800138000"
  // has 11 digits but begins with 2.
  for (const char* typed : {"", "12345", "1380013800x", "23800138000"}) {
    form->setEditorText(typed, std::nullopt, 3000);
    view->sendTo();
    EXPECT_EQ(lastBoxText(), kvxSendToFriendView::kNotMobile) << typed;
  }
  for (const auto& box : KVXUIMessageBox::shownBoxes()) box->hide();  // a box covers the screen
  form->setEditorText("138 0013-8000", std::nullopt, 3000);
  auto sendButton = form->getViewWithTag(6000);
  ASSERT_TRUE(sendButton);
  screen.driver.tap(sendButton.get());
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 48));
  ASSERT_TRUE(until([&] { return lastBoxText() == kvxsim::kSimRecommendSent; })) << lastBoxText() << " " << KVXUIMessageBox::shownBoxCount();
  EXPECT_EQ(simSettings->recommendedNumbers(), std::vector<std::string>{"13800138000"});
  // Exactly one request also proves that the four refused texts above sent nothing.
  EXPECT_EQ(sim.requests(48).size(), 1u);
  // The server's refusal is shown the same way.
  simSettings->setRecommendAnswer(-3, "该号码已推荐过");
  // The field still holds the accepted number, so this goes out as a second request.
  view->sendTo();
  ASSERT_TRUE(until([&] { return lastBoxText() == "该号码已推荐过"; }));
}

TEST_F(RecommendTest, LeavingTakesTheViewOffTheTradeChannel) {
  openRecommend();
  // The weak pointer watches the view without owning it; the fixture's own references must go
  // before the check, or they would keep it alive.
  std::weak_ptr<kvxSendToFriendView> weak = view;
  view.reset();
  form.reset();
  pop();
  settle();
  EXPECT_TRUE(weak.expired());
}

}  // namespace
