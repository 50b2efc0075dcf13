// The people-finding screens against the test prosody (alice, and bob on a stream of his
// own who sees the subscriptions) and the HTTP test server: the add-friend screen with its
// QR card, the scanner, the user search results, the phone contacts, the own QR code and
// the invitations.
#include "JQIMFriendAddViewController.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "JQIMAccountTestSupport_test.h"
#include "JQIMAddContactCell.h"
#include "JQIMAddContactViewController.h"
#include "JQIMContactSearchViewController.h"
#include "JQIMFriendRequest.h"
#include "JQUIHelper.h"
#include "JQIMInviteFriendViewController.h"
#include "JQIMQRScanViewController.h"
#include "JQIMQRViewController.h"
#include "chat/JQIMRoomChatViewController.h"
#include "JQIMRoomImpl.h"
#include "JQIMUserImpl.h"
#include "chat/UIImageJQIMQRCode.h"
#include "kits/AddressBook.h"
#include "kvxSelector.h"

namespace {

using jqimat::AccountScreenTest;

// bob: a plain stream that logs in and keeps the presences that reach him.
class PresencePeer : public xmpp::XMPPStreamDelegate {
 public:
  // Created idle: connectBob sets the address, host, port and security policy before it connects.
  xmpp::XMPPStreamPtr stream = xmpp::XMPPStream::create();
  bool authenticated = false;
  std::vector<xmpp::XMLElementRef> presences, messages;
  void xmppStreamDidReceiveMessage(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& m) override {
    messages.push_back(m);
  }
  // The password must match the one connectBob registers with the server.
  void xmppStreamDidConnect(const xmpp::XMPPStreamPtr& s) override { s->authenticateWithPassword("bobpw"); }
  void xmppStreamDidAuthenticate(const xmpp::XMPPStreamPtr& s) override {
    authenticated = true;
    // A server passes subscription requests on to resources that have announced themselves, so
    // without this presence bob would see none.
    s->sendElement(xmpp::XMLElement::elementWithName("presence"));
  }
  void xmppStreamDidReceivePresence(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& p) override {
    presences.push_back(p);
  }
  // The first request in order of arrival, or null while none has come, which lets waitFor poll
  // it.
  xmpp::XMLElementRef subscription() const {
    for (const auto& p : presences)
      if (p->attributeStringValue("type") == "subscribe") return p;
    return nullptr;
  }
  // The newest request that carries a greeting.
  xmpp::XMLElementRef greeting() const {
    // Walked from the back, and a request without a status is passed over, so a plain subscribe
    // that arrives beside the one with the text does not hide it.
    for (auto it = presences.rbegin(); it != presences.rend(); ++it)
      if ((*it)->attributeStringValue("type") == "subscribe" && (*it)->elementForName("status")) return *it;
    return nullptr;
  }
};

// Adds to the account fixture a second user on his own stream and a clean address book and camera
// for each test. Both of those are process-wide, so they are reset before and after; otherwise one
// test's contacts or camera frame would show up in the next.
class FriendAddTest : public AccountScreenTest {
 protected:
  void SetUp() override {
    AccountScreenTest::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be asked for here
    // before going on.
    if (IsSkipped()) return;
    kits::AddressBook::resetForTests();
    kits::CaptureDevice::resetForTesting();
  }
  void TearDown() override {
    // The screens go first: a chat screen that goes later would make the engine again.
    if (nav) {
      nav->popToRootViewControllerAnimated(false);
      // Gives the work that the pop leaves behind time to run while the engine and the server are
      // still there.
      driver().advance(1);
    }
    if (bob) bob->stream->disconnect();
    kits::AddressBook::resetForTests();
    kits::CaptureDevice::resetForTesting();
    AccountScreenTest::TearDown();
    // The engine and its room module go with the test, not at exit after the configuration.
    im = nullptr;
    JQIMManager::resetForTests();
  }
  // The ASSERTs leave only this helper, not the calling test. The peer stays in the member bob
  // whatever name is given, such as dave or erin.
  void connectBob(const std::string& name = "bob") {
    ASSERT_TRUE(server->registerUser(name, "bobpw"));
    bob = std::make_shared<PresencePeer>();
    // Callbacks come on the main queue, the same one the tests wait on, so the flags and lists
    // need no lock.
    bob->stream->addDelegate(bob, gcd::mainQueue());
    bob->stream->setMyJID(*xmpp::XMPPJID::jidWithString(name + "@" + server->domain() + "/peer"));
    bob->stream->setHostName("127.0.0.1");
    bob->stream->setHostPort(server->port());
    xmpp::XMPPSecurityPolicy policy;
    // The server's certificate comes from its own test authority, so that authority must be named
    // as an anchor for the TLS check to pass.
    policy.anchorCertificates = {server->caCertificate()};
    bob->stream->setSecurityPolicy(policy);
    ASSERT_TRUE(bob->stream->connectWithTimeout(10.0));
    // Connecting only starts the work; the login is finished when the delegate has set the flag.
    ASSERT_TRUE(waitFor([&] { return bob->authenticated; }));
  }
  std::shared_ptr<ui::AlertView> lastAlert() {
    auto alerts = ui::AlertView::visibleAlerts();
    // The newest alert is the last in the list; null when none is showing, which tests use both as
    // a wait condition and as a check.
    return alerts.empty() ? nullptr : alerts.back();
  }
  // What zbarimg reads in the PNG, without its trailing newline.
  static std::string decoded(const std::string& png) {
    // The quotes keep a path with spaces as one argument, and messages on the error stream are
    // dropped so that only the decoded text is compared.
    std::string out = jqimat::programOutput("zbarimg --raw -q '" + png + "' 2>/dev/null");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
  // The code on a white ground with a quiet zone, as a printed card shows it.
  std::string cardPng(const cg::ImagePtr& code, const std::string& name) {
    // A 200 wide code becomes a 280 wide picture, with 40 of white on each side; readers need such
    // a border to find the code.
    const double side = code->size().width, margin = 40;
    cg::BitmapContext ctx(cg::Size(side + 2 * margin, side + 2 * margin), 1, true);
    ctx.setFillColor(cg::Color::white());
    ctx.fillRect(cg::Rect(0, 0, side + 2 * margin, side + 2 * margin));
    ctx.drawImage(*code, cg::Rect(margin, margin, side, side));
    const std::string path = tmpPng(name);
    ctx.writePNG(path);
    return path;
  }
  std::string tmpPng(const std::string& name) { return (fixture.assets().parent_path() / (name + ".png")).string(); }
  std::shared_ptr<PresencePeer> bob;
};

// Follows the card through its whole life: faded in, drawn with the default logo, redrawn with the
// downloaded head, then removed by a tap. Holding the picture back makes the two drawings separate
// steps.
TEST_F(FriendAddTest, TheQRCardShowsTheLoginNameFadesAndHidesOnATap) {
  // The head's picture is kept back until the card without it has been seen.
  auto held = sim->hold("head");
  login("小艾", jqimat::pictureURL("head"));
  auto vc = push(std::make_shared<JQIMFriendAddViewController>());
  EXPECT_EQ(vc->navigationItem()->title, "添加好友");
  EXPECT_EQ(vc->searchBar()->placeholder(), "输入要查找的好友");
  ASSERT_NE(driver().findByText("手机联系人"), nullptr);
  ASSERT_NE(driver().findByText("扫一扫"), nullptr);
  ASSERT_NE(driver().findByText("我的二维码"), nullptr);
  vc->showQRCode();
  // Just past the 0.25 s fade, so the alpha has reached its end value.
  driver().advance(0.3);
  EXPECT_NEAR(vc->qrview()->alpha(), 1, 1e-6);
  const cg::Rect code = vc->qrImageView()->frame();
  // The place follows from the 250 card: 125 - 100 = 25 across and 125 - 105 = 20 down.
  EXPECT_EQ(code.width(), 200);
  EXPECT_EQ(code.x(), 25);
  EXPECT_EQ(code.y(), 20);
  ASSERT_TRUE(showsText("扫一扫上面的二维码图案，加我好友"));
  // The downloaded head becomes the logo.
  auto first = vc->qrImageView()->image();
  // The image pointer was taken before this release, so a different pointer afterwards proves that
  // the code was drawn again.
  held.release();
  ASSERT_TRUE(waitFor([&] { return vc->qrImageView()->image() != first; }));
  writePng("im-friend-add-qr-card");
  const std::string png = cardPng(vc->qrImageView()->image(), "card");
  // The decoding is checked only where the zbarimg tool is installed; elsewhere the rest of the
  // test still counts.
  if (!jqimat::programOutput("command -v zbarimg").empty()) {
    EXPECT_EQ(decoded(png), "alice");
  }
  // The layer is taken out in the completion of the fade, so the superview is gone only once the
  // animation has run.
  driver().tap(vc->qrview().get());
  driver().advance(0.3);
  EXPECT_FALSE(vc->qrview()->superview());
}

// Covers the pairing of viewWillAppear and viewDidDisappear through a push over the screen and a
// pop back to it.
TEST_F(FriendAddTest, TheSearchOverlayListensOnlyWhileTheScreenShows) {
  login();
  auto vc = push(std::make_shared<JQIMFriendAddViewController>());
  auto listens = [&] {
    std::shared_ptr<JQIMManagerDelegate> overlay = vc->searchViewResultCtl();
    const auto all = im->delegates();
    // Counted, not just looked for, so that a double registration would fail the test as well.
    return std::count(all.begin(), all.end(), overlay);
  };
  EXPECT_EQ(listens(), 1);
  push(std::make_shared<ui::ViewController>());
  EXPECT_EQ(listens(), 0);
  nav->popViewControllerAnimated(false);
  driver().advance(1);
  EXPECT_EQ(listens(), 1);  // once, however often it appears
}

TEST_F(FriendAddTest, PhoneContactsRefusedStaysOnTheScreen) {
  login();
  auto vc = push(std::make_shared<JQIMFriendAddViewController>());
  kits::AddressBook::setAuthorizationStatusForTesting(kits::AddressBookAuthorization::Denied);
  vc->didSelectRowAtIndexPath(*vc->tableView(), ui::IndexPath{0, 0});
  // The result is not checked: an alert may or may not show, and what matters is that the contacts
  // screen is not pushed. If one does show, it is closed at the end.
  waitFor([&] { return lastAlert() != nullptr; }, 2);
  driver().advance(1);
  EXPECT_EQ(nav->topViewController(), vc);
  if (auto a = lastAlert()) a->pressButtonAtIndex(0);
}

// Goes from the camera setup and the geometry of the frame to the handling of reports: three that
// must be refused, then bob's name, which must send one request and leave the scanner.
TEST_F(FriendAddTest, TheScannerSendsAValidAccountOnlyAndMeasuresItsFrame) {
  login();
  connectBob();
  kits::CaptureDevice::setCameraForTesting(true);
  // What the camera sees: bob's card.
  {
    cg::BitmapContext seen(cg::Size(375, 603), 1, true);
    seen.setFillColor(cg::Color(0.85, 0.82, 0.76));
    seen.fillRect(cg::Rect(0, 0, 375, 603));
    seen.setFillColor(cg::Color::white());
    // A 220 white card around a 180 code leaves a border of 20 on each side, hence 77 + 20 = 97
    // and 191 + 20 = 211.
    seen.fillRect(cg::Rect(77, 191, 220, 220));
    seen.drawImage(*qrImageWithContent("bob", 180), cg::Rect(97, 211, 180, 180));
    kits::CaptureDevice::setFrameForTesting(seen.makeImage());
  }
  auto vc = push(std::make_shared<JQIMQRScanViewController>());
  // The session is started asynchronously, so it must be running before its device and output are
  // looked at.
  ASSERT_TRUE(waitFor([&] { return vc->session() && vc->session()->isRunning(); }));
  auto device = kits::CaptureDevice::defaultDeviceWithMediaType(kits::kMediaTypeVideo);
  EXPECT_EQ(device->flashMode(), kits::CaptureFlashMode::Auto);
  EXPECT_EQ(device->torchMode(), kits::CaptureTorchMode::Auto);
  const cg::Rect b = vc->view()->bounds();
  const double W = b.width(), H = b.height();
  const cg::Rect area = vc->scanRect();
  EXPECT_EQ(area, cg::Rect(W / 2 - 125, H / 2 - 125, 250, 250));
  // The area of interest is given in fractions and with the axes swapped: the first value comes
  // from the height, the second from the width. With H = 603 the first is 176.5 / 603, about
  // 0.293.
  EXPECT_EQ(vc->output()->rectOfInterest(), cg::Rect((H - 250) / 2 / H, (W - 250) / 2 / W, 250 / H, 250 / W));
  ASSERT_EQ(vc->overViews().size(), 4u);
  // Of the four shades around the frame, the first covers the full width above it and the last
  // fills the strip to its right.
  EXPECT_EQ(vc->overViews()[0]->frame(), cg::Rect(0, 0, W, area.y()));
  EXPECT_EQ(vc->overViews()[3]->frame(), cg::Rect(area.maxX(), area.y(), W - area.maxX(), 250));
  EXPECT_EQ(vc->output()->metadataObjectTypes(),
            (std::vector<std::string>{kits::kMetadataObjectTypeQRCode, kits::kMetadataObjectTypeEAN13Code,
                                      kits::kMetadataObjectTypeEAN8Code, kits::kMetadataObjectTypeCode128Code}));
  // The line sweeps the frame from its top edge to its bottom edge.
  ASSERT_TRUE(vc->lineView());
  EXPECT_EQ(vc->lineView()->frame().width(), 250);
  EXPECT_EQ(vc->lineView()->frame().height(), 2);
  writePng("im-qr-scanner");

  // No code, and a text that is no account, are both "no code"; the session runs again.
  for (const auto& report :
       std::vector<std::vector<kits::MetadataObject>>{{},
                                                      {{kits::kMetadataObjectTypeQRCode, "x@evil.example/"}},
                                                      {{kits::kMetadataObjectTypeQRCode, "https://evil.example/"}}}) {
    // An empty report needs its own call, as it carries no codes; the two others go in as QR codes
    // with a text.
    ASSERT_EQ(report.empty() ? kits::CaptureSession::deliverEmptyReportForTesting()
                             : kits::CaptureSession::deliverCodesForTesting(report),
              1u);
    ASSERT_TRUE(waitFor([&] { return showsText("无法识别图片中的二维码"); }));
    EXPECT_TRUE(vc->session()->isRunning());
    // Lets the tip go before the next report, so the next wait cannot be met by the old one.
    driver().advance(3);
  }
  ASSERT_EQ(kits::CaptureSession::deliverQRCodesForTesting({"bob"}), 1u);
  ASSERT_TRUE(waitFor([&] { return bob->subscription() != nullptr; }));
  // The sender's address starts with the login name; six characters cover "alice@" and leave out
  // the domain.
  EXPECT_EQ(bob->subscription()->attributeStringValue("from").value_or("").substr(0, 6), "alice@");
  EXPECT_TRUE(waitFor([&] { return showsText("好友请求已发送"); }, 3));
  driver().advance(1);
  EXPECT_NE(nav->topViewController(), vc);
  // Nothing but bob's request went out.
  size_t subscribes = 0;
  // Other presences reach bob too, so only those of type subscribe are added up; each comparison
  // counts as 0 or 1.
  for (const auto& p : bob->presences) subscribes += p->attributeStringValue("type") == "subscribe";
  EXPECT_EQ(subscribes, 1u);
}

// Logs out while the camera still runs, so a readable code meets an engine that is not connected:
// the tip shows and the scanner stays on top.
TEST_F(FriendAddTest, AnEAN13CodeIsReadAndAScanWhileNotConnectedSendsNothing) {
  login();
  kits::CaptureDevice::setCameraForTesting(true);
  auto vc = push(std::make_shared<JQIMQRScanViewController>());
  ASSERT_TRUE(waitFor([&] { return vc->session() && vc->session()->isRunning(); }));
  im->loginOut();
  ASSERT_TRUE(waitFor([&] { return !im->isAuthenticate(); }));
  ASSERT_EQ(kits::CaptureSession::deliverCodesForTesting({{kits::kMetadataObjectTypeEAN13Code, "6901234567892"}}), 1u);
  ASSERT_TRUE(waitFor([&] { return showsText(kJQIMNotConnectedTip); }));
  EXPECT_EQ(nav->topViewController(), vc);
  im = nullptr;
}

TEST_F(FriendAddTest, WithoutACameraTheScannerRunsWithoutInput) {
  login();
  auto vc = push(std::make_shared<JQIMQRScanViewController>());
  // A session is made even without a camera. It has no input, so the code delivered below is taken
  // by 0 sessions.
  ASSERT_TRUE(waitFor([&] { return vc->session() != nullptr; }));
  EXPECT_FALSE(vc->session()->hasInput());
  EXPECT_EQ(kits::CaptureSession::deliverQRCodesForTesting({"bob"}), 0u);
}

// Checks the rule apart from the camera. Lower-case names and digits pass, while an address, a
// link, an empty text, 1024 letters, a space or a capital letter give no account.
TEST_F(FriendAddTest, TheScannedTextMustBeAnAccountName) {
  const struct {
    std::string text;
    bool account;
  } cases[] = {{"bob", true},
               {"138001380000", true},
               {"x@evil.example/", false},
               {"https://a.b/c", false},
               {"", false},
               {std::string(1024, 'a'), false},
               {"a b", false},
               {"Bob", false}};
  // The text is printed on failure, so the case that broke can be told from the others in the
  // loop.
  for (const auto& c : cases) EXPECT_EQ(JQIMAccountOfScannedText(c.text).has_value(), c.account) << c.text;
}

// The test plays the search service by calling the overlay's delegate method itself, but the
// friend request really travels through the server to dave's stream.
TEST_F(FriendAddTest, SearchResultsAddAUserWithAGreeting) {
  login();
  connectBob("dave");
  auto vc = push(std::make_shared<JQIMFriendAddViewController>());
  auto results = vc->searchViewResultCtl();
  auto bar = vc->searchBar();
  // Typing searches nothing; the button does.
  driver().tap(bar.get());
  bar->setText("bo");
  results->textDidChange(*bar, "bo");
  // The spinner is the sign of a search: it stays off after typing and comes on with the button.
  EXPECT_FALSE(results->layerUtils()->isShowing());
  results->searchBarSearchButtonClicked(*bar);
  EXPECT_TRUE(results->layerUtils()->isShowing());
  // The search service's answer (prosody has none): two accounts, then none.
  auto user = [](const std::string& id) {
    auto u = std::make_shared<JQIMUser>();
    u->setUserID(id);
    return u;
  };
  results->didReceiveUserSearchList({});
  EXPECT_EQ(results->tipLabel()->text(), "无搜索结果");
  // The order matters below: dave is row 0 and has a live stream, bobby is row 1 and is used for
  // the offline case.
  results->didReceiveUserSearchList({user("dave"), user("bobby")});
  EXPECT_FALSE(results->layerUtils()->isShowing());
  EXPECT_EQ(results->tipLabel()->text(), "");
  driver().settle();
  ASSERT_NE(driver().findByText("bobby"), nullptr);
  writePng("im-friend-search-results");

  results->addUser(0);
  auto alert = lastAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "说点啥");
  // Cancel must leave the list as it was, so the same row can be asked for again.
  alert->pressButtonAtIndex(alert->cancelButtonIndex());
  EXPECT_EQ(results->resultSource().size(), 2u);
  results->addUser(0);
  alert = lastAlert();
  ASSERT_TRUE(alert);
  alert->textFieldAtIndex(0)->setText("我是艾");
  // Button 1 sends, with the text typed into the alert's field as the greeting.
  alert->pressButtonAtIndex(1);
  // The row stays, its button 已申请 (the results do not turn into 无搜索结果).
  ASSERT_EQ(results->resultSource().size(), 2u);
  driver().settle();
  EXPECT_NE(driver().findByText("已申请"), nullptr);
  EXPECT_TRUE(waitFor([&] { return showsText("申请发送成功"); }, 3));
  // Waits for a request with a status, because a subscribe without one would not show whether the
  // text arrived.
  ASSERT_TRUE(waitFor([&] { return bob->greeting() != nullptr; }));
  auto status = bob->greeting()->elementForName("status");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->stringValue(), "我是艾");

  // Not connected: the row stays and the tip says so.
  im->loginOut();
  ASSERT_TRUE(waitFor([&] { return !im->isAuthenticate(); }));
  results->addUser(1);
  alert = lastAlert();
  ASSERT_TRUE(alert);
  // Sends while logged out; the count of two shows that the failure does not drop the row.
  alert->pressButtonAtIndex(1);
  EXPECT_EQ(results->resultSource().size(), 2u);
  EXPECT_TRUE(waitFor([&] { return showsText(kJQIMNotConnectedTip); }, 3));
  im = nullptr;
}

// A search the server never answers (prosody has no search service) stops after its time
// and says so; a later answer of it changes nothing. A search while not connected says so
// at once and shows no spinner.
TEST_F(FriendAddTest, AnUnansweredSearchTimesOutAndOneWhileOfflineSaysSo) {
  login();
  auto vc = push(std::make_shared<JQIMFriendAddViewController>());
  auto results = vc->searchViewResultCtl();
  auto bar = vc->searchBar();
  // The bar keeps its grey behind the blue 取消 (not the screen's blue): the light skin's.
  ASSERT_TRUE(bar->barBackgroundColor());
  EXPECT_EQ(*bar->barBackgroundColor(), JQUIHelper::colorWithHexString("#EFEFF4"));
  driver().tap(bar.get());
  bar->setText("nobody");
  results->searchBarSearchButtonClicked(*bar);
  EXPECT_TRUE(results->layerUtils()->isShowing());
  // Stops one second short of the limit, then moves 1.5 s on to half a second past it, so a limit
  // that is too short fails as well as one that is too long.
  driver().advance(JQIMFriendSearchViewController::kSearchTimeoutSeconds - 1);
  EXPECT_TRUE(results->layerUtils()->isShowing());
  driver().advance(1.5);
  EXPECT_FALSE(results->layerUtils()->isShowing());
  EXPECT_TRUE(waitFor([&] { return showsText(JQIMFriendSearchViewController::kSearchTimeoutTip); }, 3));
  writePng("im-friend-search-timeout");
  // A second search shows the spinner again and its own answer ends it.
  results->searchBarSearchButtonClicked(*bar);
  EXPECT_TRUE(results->layerUtils()->isShowing());
  results->didReceiveUserSearchList({});
  EXPECT_FALSE(results->layerUtils()->isShowing());
  EXPECT_EQ(results->tipLabel()->text(), "无搜索结果");

  im->loginOut();
  ASSERT_TRUE(waitFor([&] { return !im->isAuthenticate(); }));
  driver().advance(3);  // the tips before go
  results->searchBarSearchButtonClicked(*bar);
  EXPECT_FALSE(results->layerUtils()->isShowing());
  EXPECT_TRUE(waitFor([&] { return showsText(kJQIMNotConnectedTip); }, 3));
  im = nullptr;
}

// Keeps the phones in the order given, which matters for a person with several numbers.
kits::AddressBookPerson contactPerson(const std::string& name, std::vector<std::string> phones) {
  kits::AddressBookPerson p;
  p.compositeName = name;
  p.phones = std::move(phones);
  return p;
}

// Runs the contacts screen from the address book through the server's answer to the list, the
// search and the request. The people cover a prefix, a landline beside a mobile, the login user, a
// shared number and a number the server does not know.
TEST_F(FriendAddTest, PhoneContactsAreMatchedByTheServerAndSearchable) {
  login();
  kits::AddressBook::setAuthorizationStatusForTesting(kits::AddressBookAuthorization::Authorized);
  kits::AddressBook::setPeopleForTesting({
      contactPerson("王五", {"86-139-1234-0002"}),
      contactPerson("张三", {"010-1234", "138-1234-0001"}),
      contactPerson("自己", {"13912340000"}),
      contactPerson("李四", {"+8613712340003"}),
      contactPerson("张三丰", {"13812340001"}),
      contactPerson("陌生", {"13612340009"}),
  });
  const std::string rows =
      "[{\"username\":\"13912340002\",\"role\":1},{\"username\":\"13812340001\",\"role\":2},"
      "{\"username\":\"13912340000\",\"role\":2},{\"username\":\"13500000000\",\"role\":2}]";
  // The scripted answer also holds two numbers that are not in the request, 13912340000 and
  // 13500000000; neither may become a row.
  sim->script("{\"1003020\": {\"json\": {\"error_no\": \"0\", \"error_info\": \"\", \"results\": " + rows + "}}}");
  // The login user's own number.
  auto me = JQIMSDKHelper::getLoginUserName();
  ASSERT_TRUE(me);
  auto vc = std::make_shared<JQIMAddContactViewController>();
  // alice's account stands for her number here.
  kits::AddressBook::setPeopleForTesting({
      contactPerson("王五", {"86-139-1234-0002"}),
      contactPerson("张三", {"010-1234", "138-1234-0001"}),
      contactPerson("自己", {"alice"}),
      contactPerson("李四", {"+8613712340003"}),
      contactPerson("张三丰", {"13812340001"}),
      contactPerson("陌生", {"13612340009"}),
  });
  // The people are replaced before this push, so the screen reads the second list, where the login
  // user is entered as alice.
  push(vc);
  ASSERT_TRUE(waitFor([&] { return !calls("1003020").empty() && !vc->layerUtils()->isShowing(); }));
  auto call = calls("1003020")[0];
  // Dashes and the leading 86 are gone, the landline 010-1234 and alice are left out, and so is
  // the entry written +8613712340003. The order is that of the address book, and the number shared
  // by 张三 and 张三丰 appears twice.
  EXPECT_EQ(call.fields()["contacts"], "13912340002,13812340001,13812340001,13612340009");
  EXPECT_EQ(call.fields()["username"], "alice");
  // Four rows came back, but just two match a number that was sent; 13612340009 was sent and has
  // no row in the answer.
  ASSERT_EQ(vc->contacts().size(), 2u);
  EXPECT_EQ(vc->contacts()[0]->name, "王五");
  EXPECT_EQ(vc->contacts()[0]->role, 1);
  EXPECT_EQ(vc->contacts()[1]->name, "张三");  // the first of the number only
  ASSERT_EQ(vc->contactsGroup().size(), 2u);
  // Groups go by the first letter of the pinyin, so 王五 falls under W; 张三 makes the second group.
  EXPECT_EQ(vc->contactsGroup()[0]->groupLetter, "W");
  EXPECT_TRUE(vc->contactView()->tipLabel()->isHidden());
  driver().settle();
  // 王五 came back with role 1 and cannot be added again, so his button is dead; 张三 has role 2 and a
  // live one.
  auto done = dynamic_cast<ui::Button*>(driver().findByText("已添加"));
  ASSERT_NE(done, nullptr);
  EXPECT_FALSE(done->isUserInteractionEnabled());
  auto add = dynamic_cast<ui::Button*>(driver().findByText("添加"));
  ASSERT_NE(add, nullptr);
  EXPECT_TRUE(add->isUserInteractionEnabled());
  writePng("im-phone-contacts");

  // Search by Chinese and by pinyin; cover and cancel.
  auto bar = vc->searchBar();
  vc->searchBarShouldBeginEditing(*bar);
  ASSERT_TRUE(vc->coverView());
  // Both spellings must find the one contact: the character itself, and its pinyin.
  for (const std::string& text : {std::string("张"), std::string("zhang")}) {
    bar->setText(text);
    vc->textDidChange(*bar, text);
    ASSERT_TRUE(vc->contactSearchController());
    ASSERT_EQ(vc->contactSearchController()->contacts().size(), 1u) << text;
    EXPECT_EQ(vc->contactSearchController()->contacts()[0]->name, "张三");
  }
  driver().settle();
  writePng("im-phone-contacts-search");
  // Emptying the field takes away the results but keeps the cover, since the search is still open;
  // cancel then ends it and removes the cover.
  vc->textDidChange(*bar, "");
  EXPECT_FALSE(vc->contactSearchController());
  EXPECT_TRUE(vc->coverView());
  vc->searchBarCancelButtonClicked(*bar);
  EXPECT_FALSE(vc->coverView());

  // "添加" asks for a greeting and sends the request to the number.
  add->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  auto alert = lastAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "说点啥");
  alert->pressButtonAtIndex(1);
  EXPECT_TRUE(waitFor([&] { return showsText("申请发送成功"); }, 3));
}

TEST_F(FriendAddTest, NoMobileNumberSendsNoRequest) {
  login();
  kits::AddressBook::setAuthorizationStatusForTesting(kits::AddressBookAuthorization::Authorized);
  // A person with a landline only and one with no number at all: neither gives a number to ask the
  // server about.
  kits::AddressBook::setPeopleForTesting({contactPerson("座机", {"010-12345678"}), contactPerson("空", {})});
  auto vc = push(std::make_shared<JQIMAddContactViewController>());
  ASSERT_TRUE(waitFor([&] { return !vc->layerUtils()->isShowing(); }));
  // Extra time in which a late request would still turn up before the list of calls is checked to
  // be empty.
  driver().advance(1);
  EXPECT_TRUE(calls("1003020").empty());
  EXPECT_FALSE(vc->contactView()->tipLabel()->isHidden());
  EXPECT_TRUE(waitFor([&] { return showsText("暂无可添加的手机联系人"); }, 3));
}

TEST_F(FriendAddTest, TheOwnQRCodeIsCentredAndClosesOnATap) {
  login("小艾", jqimat::pictureURL("me"));
  auto host = push(std::make_shared<ui::ViewController>());
  auto qr = std::make_shared<JQIMQRViewController>();
  // Presented on a host, so that the closing tap has a screen to go back to and the host can be
  // asked whether anything is still shown.
  host->presentViewController(qr, false);
  driver().advance(1);
  ASSERT_TRUE(waitFor([&] { return qr->codeView() != nullptr; }));
  const cg::Rect b = qr->view()->bounds();
  // A 300 square around the middle of the view, hence half the width and half the height less 150.
  EXPECT_EQ(qr->codeView()->frame(), cg::Rect(b.width() / 2 - 150, b.height() / 2 - 150, 300, 300));
  writePng("im-own-qr-code");
  const std::string png = cardPng(qr->codeView()->image(), "own");
  if (!jqimat::programOutput("command -v zbarimg").empty()) {
    EXPECT_EQ(decoded(png), "alice");
  }
  driver().tap(qr->view().get());
  driver().advance(1);
  EXPECT_FALSE(host->presentedViewController());
}

// The ticks belong to the friends and keep the order in which they were set, while the cells are
// reused as the table scrolls. The end shows that without a joined room the invitation is refused.
TEST_F(FriendAddTest, InvitationsTickInOrderAcrossReuse) {
  login();
  auto store = JQIMDBManager::shareInstance();
  for (int i = 0; i < 20; ++i) {
    auto u = std::make_shared<JQIMUser>();
    // Numbers from 100 to 119 give ids of equal length.
    u->setUserID("friend" + std::to_string(100 + i));
    u->setUserType(JQIMUserImpl::defaultUserType());
    u->setIsAttention(true);
    store->insertUser(u);
  }
  auto vc = kvxCreateObjectAs<JQIMInviteFriendViewController>("JQIMInviteFriendViewController");
  ASSERT_TRUE(vc);
  ASSERT_EQ(vc->friendsArray().size(), 20u);
  push(vc);
  EXPECT_EQ(vc->navigationItem()->title, "选择好友");
  // Nothing is ticked yet, so a tip comes in place of the greeting alert.
  vc->invite();
  EXPECT_TRUE(waitFor([&] { return showsText("请选择好友"); }, 3));
  EXPECT_FALSE(lastAlert());
  auto table = vc->tableView();
  // Ticks rows 2 and 0, then row 5 twice: the second tap takes the tick off again. The selection
  // is therefore friends 2 and 0, in the order of the taps and not of the rows.
  vc->didSelectRowAtIndexPath(*table, ui::IndexPath{0, 2});
  vc->didSelectRowAtIndexPath(*table, ui::IndexPath{0, 0});
  vc->didSelectRowAtIndexPath(*table, ui::IndexPath{0, 5});
  vc->didSelectRowAtIndexPath(*table, ui::IndexPath{0, 5});
  ASSERT_EQ(vc->selectArray().size(), 2u);
  EXPECT_EQ(vc->selectArray()[0], vc->friendsArray()[2]);
  EXPECT_EQ(vc->selectArray()[1], vc->friendsArray()[0]);
  driver().settle();
  writePng("im-invite-friends");
  // Out of view and back: the marks follow the friends, not the cells.
  table->setContentOffset(cg::Point(0, 55 * 12), false);
  driver().settle();
  for (const auto& cell : table->visibleCells()) EXPECT_EQ(cell->accessoryType, ui::TableViewCellAccessoryType::None);
  table->setContentOffset(cg::Point(0, 0), false);
  driver().settle();
  // Back at the top, the mark must be on row 2 again and not on its neighbour, row 1.
  EXPECT_EQ(table->cellForRowAtIndexPath(ui::IndexPath{0, 2})->accessoryType,
            ui::TableViewCellAccessoryType::Checkmark);
  EXPECT_EQ(table->cellForRowAtIndexPath(ui::IndexPath{0, 1})->accessoryType, ui::TableViewCellAccessoryType::None);
  // Without a joined room nothing is sent and the screen stays.
  vc->invite();
  auto alert = lastAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "说些什么吧");
  alert->pressButtonAtIndex(1);
  EXPECT_TRUE(waitFor([&] { return showsText(kJQIMNotConnectedTip); }, 3));
  EXPECT_EQ(nav->topViewController(), vc);
}

// The counterpart with a room that is really joined: the room goes from the chat to the invite
// screen, the invitation goes through the server to erin's stream, and the chat comes back on top.
TEST_F(FriendAddTest, TheRoomChatHandsItsRoomAndTheTickedFriendsAreInvited) {
  login();
  connectBob("erin");
  auto store = JQIMDBManager::shareInstance();
  auto erin = std::make_shared<JQIMUser>();
  erin->setUserID("erin");
  erin->setUserType(JQIMUserImpl::defaultUserType());
  erin->setIsAttention(true);
  store->insertUser(erin);
  auto room = std::make_shared<JQIMRoom>();
  room->setRoomId(std::string("lounge"));
  room->setRoomName("大厅");
  room->setRoomType(3);
  JQIMResultVoRef joined;
  im->roomImpl()->joinChatRoom(room, "alice", [&](const JQIMResultVoRef& r) { joined = r; });
  // The invitation needs a current room in the engine, so the test waits for that and not just for
  // the call to return.
  ASSERT_TRUE(waitFor([&] { return im->roomImpl()->currentChatRoom() != nullptr; }));
  auto chat = std::make_shared<JQIMRoomChatViewController>();
  chat->setRoom(room);
  push(chat);
  chat->invite();
  driver().advance(1);
  auto vc = std::dynamic_pointer_cast<JQIMInviteFriendViewController>(nav->topViewController());
  ASSERT_TRUE(vc);
  // The same room object is handed over, not an equal one.
  EXPECT_EQ(vc->room(), room);
  ASSERT_EQ(vc->friendsArray().size(), 1u);
  vc->didSelectRowAtIndexPath(*vc->tableView(), ui::IndexPath{0, 0});
  vc->invite();
  auto alert = lastAlert();
  ASSERT_TRUE(alert);
  alert->textFieldAtIndex(0)->setText("来聊聊");
  alert->pressButtonAtIndex(1);
  // An invitation through a room arrives as a message whose x element, in the muc#user namespace,
  // has an invite child. All messages are searched, as others may come before it.
  ASSERT_TRUE(waitFor([&] {
    for (const auto& m : bob->messages)
      if (auto x = m->elementForName("x", "http://jabber.org/protocol/muc#user"); x && x->elementForName("invite"))
        return true;
    return false;
  }));
  EXPECT_TRUE(waitFor([&] { return showsText("邀请已经发送"); }, 3));
  // Lets the return to the chat finish before the top screen is compared.
  driver().advance(1);
  EXPECT_EQ(nav->topViewController(), chat);
}

// Needs no login and no server: the results controller gets its contacts directly and is asked for
// a cell, as the table would do.
TEST_F(FriendAddTest, ContactResultsAreAddContactRows) {
  auto results = std::make_shared<JQIMContactSearchViewController>();
  // The view is in no window here, so it gets its size by hand.
  results->view()->setFrame(cg::Rect(0, 0, 375, 500));
  results->setContacts({});
  EXPECT_EQ(results->tableView()->numberOfRowsInSection(0), 0);
  auto c = std::make_shared<JQIMContact>();
  c->name = "张三";
  c->nickname = "阿三";
  c->role = 2;
  results->setContacts({c});
  auto cell = std::dynamic_pointer_cast<JQIMAddContactCell>(
      results->cellForRowAtIndexPath(*results->tableView(), ui::IndexPath{0, 0}));
  ASSERT_TRUE(cell);
  // A nickname follows the name in brackets, and role 2 gives the button its 添加 title, as in the
  // full contact list.
  EXPECT_EQ(cell->nameLabel()->text(), "张三(阿三)");
  EXPECT_EQ(cell->addButton()->titleForState(ui::ControlStateNormal).value_or(""), "添加");
}

}  // namespace
