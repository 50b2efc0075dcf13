// The user search results against the scripted server of tools/imsim, which answers the
// search service's form (prosody has no such service): the form goes out on the search
// button only, and the found accounts are listed by id.
#include "JQIMFriendSearchViewController.h"

#include <gtest/gtest.h>

#include "JQIMCoreTestSupport_test.h"
#include "JQIMFriendAddViewController.h"
#include "JQIMScreens.h"
#include "JQTestBundle.h"
#include "XMPPStream.h"
#include "kvx_test_process.h"
#include "ui/TestSupport_test.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace {

// Counts the search forms the client sent.
class SearchFormCounter : public xmpp::XMPPStreamDelegate {
 public:
  // Matches on the serialized text of the stanza, so any IQ carrying the search namespace counts,
  // whatever its type or child layout. A null stanza is skipped.
  void xmppStreamDidSendIQ(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& iq) override {
    if (iq && iq->XMLString().find("jabber:iq:search") != std::string::npos) ++forms;
  }
  int forms = 0;
};

// Each test calls start() first, which brings up the scripted server and logs alice in; everything
// before that works on an unset manager.
class FriendSearchImsimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every host is reported reachable, so the login does not depend on what the machine's real
    // network says.
    xmpp::XMPPStream::setReachabilityProbe([](const std::string&) { return std::optional<bool>(true); });
  }
  void TearDown() override {
    // The order matters: the logout needs the manager and its stream alive, so it is waited for
    // before the reference is dropped and the shared instances are reset for the next test.
    jqimLogOutAndWait(im);
    im = nullptr;
    JQIMManager::resetForTests();
    xmpp::XMPPStream::resetReachabilityProbe();
    JQIMSDKConfig::resetForTests();
  }
  bool waitFor(const std::function<bool()>& pred) {
    // The screen is settled before each look at the predicate, so it sees finished layout. The 15
    // seconds outlast the 10 of kSearchTimeoutSeconds, so a search without an answer has already
    // stopped when the wait gives up.
    return gcd::runMainLoopUntil(
        [&] {
          screen.driver.settle();
          return pred();
        },
        std::chrono::seconds(15));
  }
  void start(const std::string& items) {
    // An empty `items` still gives a well-formed result form, which is how a search without
    // matches is played. The reply has to carry the id of its request, hence the {id} in the
    // template.
    sim = jqimStartScriptedImsim(bundle, {},
                                 {{"search.im.kvx.test",
                                   "<iq type='result' id='{id}' from='search.im.kvx.test'>"
                                   "<query xmlns='jabber:iq:search'><x xmlns='jabber:x:data' type='result'>" +
                                       items + "</x></query></iq>"}});
    auto result = jqimLoginAlice(im, listener);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->errorNo, 0) << result->errorInfo.value_or("");
  }
  static std::string item(const std::string& user) {
    return "<item><field var='Name'><value>" + user +
           "</value></field><field var='Email'><value/></field><field var='Username'><value>" + user +
           "</value></field><field var='jid'><value>" + user + "@im.kvx.test</value></field></item>";
  }

  uitest::Screen screen;
  JQTestBundle bundle;
  std::unique_ptr<kvx::testing::ChildProcess> sim;
  std::shared_ptr<JQIMManager> im;
  std::shared_ptr<JQIMManagerDelegate> listener = std::make_shared<JQIMManagerDelegate>();
};

TEST_F(FriendSearchImsimTest, TheFormGoesOutOnTheButtonAndTheAccountsAreListed) {
  start(item("dan") + item("dana"));
  auto nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
  ui::setRootViewController(*screen.window, nav);
  auto vc = std::make_shared<JQIMFriendAddViewController>();
  nav->pushViewController(vc, false);
  screen.driver.advance(1);
  auto results = vc->searchViewResultCtl();
  auto bar = vc->searchBar();
  results->searchBarShouldBeginEditing(*bar);
  auto sent = std::make_shared<SearchFormCounter>();
  // Added before anything is typed, so a form sent by textDidChange would be counted as well.
  im->xmppStream()->addDelegate(sent, gcd::mainQueue());
  bar->setText("da");
  results->textDidChange(*bar, "da");
  EXPECT_TRUE(results->resultSource().empty());
  results->searchBarSearchButtonClicked(*bar);
  // Checked before the main loop runs again, so the answer cannot have been handled yet.
  EXPECT_TRUE(results->layerUtils()->isShowing());
  ASSERT_TRUE(waitFor([&] { return results->resultSource().size() == 2; }));
  EXPECT_FALSE(results->layerUtils()->isShowing());
  // Typing asked nothing: the button's form was the only one.
  ASSERT_TRUE(waitFor([&] { return sent->forms >= 1; }));
  // The wait above accepts one or more; only this exact check would catch a second form.
  EXPECT_EQ(sent->forms, 1);
  im->xmppStream()->removeDelegate(sent.get());
  auto first = std::dynamic_pointer_cast<JQIMUser>(results->resultSource()[0]);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->userID(), "dan");
  EXPECT_NE(screen.driver.findByText("dana"), nullptr);
}

TEST_F(FriendSearchImsimTest, NoMatchSaysSo) {
  start("");
  auto bar = std::make_shared<JQIMSearchBar>(cg::Rect(0, 0, 375, 44));
  auto results = JQIMFriendSearchViewController::initWithFrame(cg::Rect(0, 44, 375, 500), bar);
  screen.window->addSubview(bar);
  im->registerDelegate(results);
  results->searchBarShouldBeginEditing(*bar);
  bar->setText("zz");
  results->searchBarSearchButtonClicked(*bar);
  // A time-out shows kSearchTimeoutTip instead, so this text proves that the empty answer itself
  // was handled.
  ASSERT_TRUE(waitFor([&] { return results->tipLabel()->text() == "无搜索结果"; }));
  EXPECT_TRUE(results->resultSource().empty());
  im->unRegisterDelegate(results.get());
}

}  // namespace
