/*
 * Drives the share panel as a user and a page would, and checks the requests that reach the
 * WeChat, QQ and Weibo kits. Most tests go through share(), which hands one info dictionary to
 * KVXShareObject, settles and returns the shared panel; the last two send the router's 10055
 * message. The kits record what they are given, so a test reads the newest record right after the
 * share. Shares with an "img_url" finish later, on the main queue, and the tests wait for them
 * with runMainLoopUntil. The panel outlives a single share, so a second share within a test meets
 * the same object with new info.
 */
#include "KVXShareObject.h"

#include <cmath>
#include <future>

#include "KVXShareView.h"
#include "ChatKit.h"
#include "graphics/Context.h"
#include "kvxBase64.h"
#include "kvxShareTestSupport_test.h"
#include "net/TestServers.h"
#include "ui/Alert.h"
#include "ui/Layer.h"
#include "ui/Window.h"

namespace {

using namespace std::chrono_literals;
using sharetest::ShareFixture;

// A 320 x 568 reference view, as on the smallest phone.
struct SharePanelTest : ShareFixture {
  // Holds the panel's two views once a share has been asked; its 320 x 568 size is the base of the
  // frame numbers in the tests below.
  std::shared_ptr<ui::View> refer;
  void SetUp() override {
    ShareFixture::SetUp();
    refer = ui::View::make(cg::Rect(0, 0, 320, 568));
    screen.window->addSubview(refer);
  }
  // Passes an empty delegate value. The result is null when no panel has been made, so a test that
  // needs one asserts it first.
  std::shared_ptr<KVXShareView> share(const ns::Dictionary& info) {
    KVXShareObject::addShareViewin(refer, ns::Value(), info);
    settle();
    return KVXShareObject::sharedShareView();
  }
  // Values are stored as text, so a type is written "1" and not 1. An absent key and an empty text
  // read the same in the panel, since its text() gives an empty string for both.
  static ns::Dictionary info(std::initializer_list<std::pair<const char*, std::string>> kv) {
    ns::Dictionary d;
    for (const auto& [k, v] : kv) d.set(k, ns::Value(v));
    return d;
  }
  // Needs at least one recorded request. The reference points into the kit's own record, so use it
  // before the next share adds to that record.
  static const kits::SendMessageToWXReq& lastWX() { return kits::WXApi::sentRequests().back(); }
};

TEST_F(SharePanelTest, WithoutATypeThePanelShowsItsFourButtonsAndIsReused) {
  auto panel = share(info({{"title", "上证指数"}, {"url", "https://a.example/x"}}));
  ASSERT_TRUE(panel);
  // The value for an info without "sharetype": the four buttons are laid out instead of one target
  // being called.
  EXPECT_EQ(panel->nShareType(), 99);
  EXPECT_EQ(panel->title(), "分享到");
  ASSERT_EQ(panel->btnArray().size(), 4u);
  const char* texts[] = {"微信朋友圈", "微信好友", "QQ空间", "QQ好友"};
  // These numbers are the cases of KVXShareButton::clickBtn, not the "sharetype" values of the
  // info: 5 here is the WeChat timeline, while "sharetype" "5" goes to Weibo.
  const int32_t types[] = {5, 4, 3, 6};
  for (size_t i = 0; i < 4; ++i) {
    const auto& b = panel->btnArray()[i];
    EXPECT_EQ(b->text(), texts[i]);
    EXPECT_EQ(b->kvxShareType(), types[i]);
    // The step is (320 - 200 - 56) / 3 + 50 = 71.33, so the buttons start at 28, 99.33, 170.67 and
    // 242. The last one ends at 292, which leaves the same 28 on the right as on the left.
    EXPECT_NEAR(b->frame().origin.x, 28 + 71.333333 * static_cast<double>(i), 0.01);
    EXPECT_EQ(b->frame().origin.y, 15);
    // The panel's layout sets 50 x 50 over the 50 x 65 of the button's own set-up, so the caption
    // begins right at the lower edge of the frame.
    EXPECT_EQ(b->frame().size, cg::Size(50, 50));
    EXPECT_EQ(b->labelTitle()->frame(), cg::Rect(0, 50, 50, 15));
    EXPECT_TRUE(b->imgView()->image()) << texts[i];
    EXPECT_EQ(b->superviewPtr(), panel->shareWhiteView());
  }
  // The white part takes the bottom 169 points, from y 399 to 568, and the dimming button covers
  // the 399 above it without overlap.
  EXPECT_EQ(panel->shareWhiteView()->frame(), cg::Rect(0, 568 - 169, 320, 169));
  EXPECT_EQ(panel->blackBtn()->frame(), cg::Rect(0, 0, 320, 568 - 169));
  EXPECT_EQ(panel->shareWhiteView()->viewWithTag(KVXShareView::kSeparatorTag)->frame(), cg::Rect(0, 108, 320, 1));
  EXPECT_EQ(panel->cancelBtn()->frame(), cg::Rect(0, 109, 320, 60));
  EXPECT_EQ(panel->cancelBtn()->currentTitle(), "取消");
  EXPECT_TRUE(panel->titleLabel()->isHidden());
  // The app registered with WeChat under the id of its URL types; QQ under its own.
  EXPECT_EQ(kits::ChatKit::shared(kits::ChatKit::Which::WeChat).registeredAppId(), "wx5f3a9c1e2b7d4a60");
  // The panel has already made the authorisation object while it was set up, so "other" has no
  // effect and the id from the URL types remains.
  ASSERT_TRUE(KVXShareObject::tencentOAuthWithAppID("other", {}));
  EXPECT_EQ(KVXShareObject::tencentOAuthWithAppID("other", {})->appId(), "1105123456");

  // A copy of the list, so that the comparison after the second share is between button objects
  // and shows they were not made anew.
  const auto first = panel->btnArray();
  auto again = share(info({{"title", "深证成指"}}));
  EXPECT_EQ(again, panel);
  EXPECT_EQ(again->btnArray(), first);
  EXPECT_EQ(again->pDictInfo().find("title")->stringValue(), "深证成指");
  // setShareInfo starts from an empty dictionary. If it merged instead, the address of the first
  // share would go out with the second one's title.
  EXPECT_EQ(again->pDictInfo().find("url"), nullptr);
  // A second layout adds nothing: title, separator and cancel are guarded by titleLabel_, and
  // adding a button again to the view it is in does not double it.
  EXPECT_EQ(panel->shareWhiteView()->subviews().size(), 7u);  // title, separator, cancel, four buttons
}

TEST_F(SharePanelTest, TypeOneAfterThePanelDropsItsButtonsAndSharesStraightToTheTimeline) {
  auto panel = share(info({{"title", "t"}}));
  // The copy keeps the buttons alive after the panel has dropped them, so their missing superview
  // can still be checked.
  const auto buttons = panel->btnArray();
  // Brings the white part back below the reference view; the check of y 568 further down then
  // shows that the direct share did not raise it.
  panel->disappear();
  settle();
  auto same = share(info({{"sharetype", "1"}, {"title", "t"}, {"message", "d"}, {"url", "https://a.example/x"}}));
  EXPECT_EQ(same, panel);
  EXPECT_TRUE(panel->btnArray().empty());
  for (const auto& b : buttons) EXPECT_EQ(b->superviewPtr(), nullptr);
  EXPECT_EQ(panel->nShareType(), 1);
  ASSERT_EQ(kits::WXApi::sentRequests().size(), 1u);
  EXPECT_EQ(lastWX().scene, kits::WXSceneTimeline);
  // A media message and not a plain text one; the link travels in the media object.
  EXPECT_FALSE(lastWX().bText);
  EXPECT_EQ(std::get<kits::WXWebpageObject>(lastWX().message.mediaObject).webpageUrl, "https://a.example/x");
  // Not shown: the panel stays below the reference view.
  EXPECT_EQ(panel->shareWhiteView()->frame().origin.y, 568);
  // An unknown type does nothing.
  share(info({{"sharetype", "42"}}));
  // Still the one request from before, so the unknown type reached neither WeChat nor, by the next
  // line, QQ.
  EXPECT_EQ(kits::WXApi::sentRequests().size(), 1u);
  EXPECT_TRUE(kits::QQApiInterface::sentRequests().empty());
}

TEST_F(SharePanelTest, ShowingAndHidingRunOnTheirOwnDurationsAndTheDimmingTapCloses) {
  // Called directly and not through share(), whose settle() would let the animations run on before
  // the first look at them.
  KVXShareObject::addShareViewin(refer, ns::Value(), info({{"title", "t"}}));
  auto panel = KVXShareObject::sharedShareView();
  auto* dim = panel->blackBtn();
  auto* white = panel->shareWhiteView();
  // 0.3 s is past the 0.25 s slide but inside the 0.7 s dimming, so one moment shows the first
  // finished and the second still running.
  screen.driver.advance(0.3);
  EXPECT_DOUBLE_EQ(white->layer()->presentationDouble("opacity"), 1);
  EXPECT_NEAR(white->layer()->presentationFrame().origin.y, 568 - 169, 0.01);
  const double dimAtThird = dim->layer()->presentationDouble("opacity");
  // Wide bounds leave the timing curve open. A linear fade would stand at 0.2 * 0.3 / 0.7, about
  // 0.086.
  EXPECT_GT(dimAtThird, 0.02);
  EXPECT_LT(dimAtThird, 0.19);  // the dimming takes 0.7 s
  // 0.8 s in total, past the end of the dimming as well.
  screen.driver.advance(0.5);
  EXPECT_DOUBLE_EQ(dim->layer()->presentationDouble("opacity"), 0.2);
  png("share_panel");

  // The point lies on the dimming button, which reaches from y 0 to 399, and well above the white
  // part.
  screen.driver.tapAt({160, 100});
  // Chosen between the two closing times: 0.12 s is after the 0.1 s fade and before the 0.25 s
  // slide ends.
  screen.driver.advance(0.12);
  EXPECT_DOUBLE_EQ(dim->layer()->presentationDouble("opacity"), 0);  // 0.1 s
  EXPECT_LT(white->layer()->presentationFrame().origin.y, 568);      // still on its way (0.25 s)
  screen.driver.advance(0.2);
  // 0.32 s after the tap both animations are over. The white part keeps its size and sits just
  // below the 568 points of the view, ready to slide up again.
  EXPECT_EQ(white->frame(), cg::Rect(0, 568, 320, 169));
  // Closing leaves the alpha at 0.3, not 0; showShareView has to bring it back to 1.
  EXPECT_DOUBLE_EQ(white->alpha(), 0.3);
  EXPECT_EQ(white->superviewPtr(), refer.get());  // both stay in the reference view
}

TEST_F(SharePanelTest, TheButtonsSendToTheirTargetsOnTheNextTurn) {
  auto panel = share(info({{"title", "t"}, {"message", "d"}, {"url", "https://a.example/x"}, {"zttype", "wd"}}));
  // The search finds the caption by its text; the tap on it has to arrive at the button that owns
  // it.
  auto* qqFriend = screen.driver.findByText("QQ好友");
  ASSERT_TRUE(qqFriend);
  screen.driver.tap(qqFriend);  // the button, by its caption
  ASSERT_EQ(kits::QQApiInterface::sentRequests().size(), 1u);
  const auto& qq = kits::QQApiInterface::sentRequests()[0];
  EXPECT_EQ(qq.target, kits::QQTarget::Friend);
  // The panel's QQ friend button sends a link, not a chat.
  const auto& news = std::get<kits::QQApiNewsObject>(qq.req.message);
  EXPECT_EQ(news.url, "https://a.example/x");
  // The info carries no picture, so this is the app's icon, which the QQ link message takes as its
  // preview.
  EXPECT_FALSE(news.previewImageData.empty());
  EXPECT_EQ(sharetest::ShareFixture::lastAlertText(), "未安装手Q");
  // The alert has to go before the next step, because it would take the tap meant for the panel.
  tapAlertButton("取消");
  ASSERT_TRUE(ui::AlertView::visibleAlerts().empty());

  screen.driver.tap(screen.driver.findByText("微信好友"));
  settle();
  ASSERT_EQ(kits::WXApi::sentRequests().size(), 1u);
  EXPECT_EQ(lastWX().scene, kits::WXSceneSession);
  // "zttype" "wd" is set for this share too, yet the title stays "t" as the scene is a chat.
  EXPECT_EQ(lastWX().message.title, "t");  // the bracketed title is the timeline's only
  // No WeChat here: the kit refuses and the user is told so.
  EXPECT_EQ(sharetest::ShareFixture::lastAlertText(), "尚未安装微信");
  tapAlertButton("确定");
  ASSERT_TRUE(ui::AlertView::visibleAlerts().empty());
  kits::WXApi::setAnswerForTesting(true);  // an installed app takes it without a word
  // Counted before the accepted share, so an unchanged count at the end proves that no further
  // alert was shown.
  const size_t alerts = kvxShareShownAlerts().size();
  // The WeChat share closed the panel, so it is raised again before the next tap. The info is
  // still that of the first share, which is why "t" and "d" come back below.
  panel->showShareView();
  settle();
  screen.driver.tap(screen.driver.findByText("微信朋友圈"));
  settle();
  EXPECT_EQ(lastWX().scene, kits::WXSceneTimeline);
  // The form is title【message】, so "t" and "d" give "t【d】"; the description still goes out on its
  // own.
  EXPECT_EQ(lastWX().message.title, "t【d】");
  EXPECT_EQ(lastWX().message.description, "d");
  EXPECT_EQ(kvxShareShownAlerts().size(), alerts);
}

TEST_F(SharePanelTest, WeChatLinkWithoutAnyPictureHasNoThumbnailAndDefaultsToTheMainTitle) {
  share(info({{"sharetype", "0"}, {"url", "https://a.example/x"}}));
  // With no "title" in the info the app's main title steps in, while a missing "message" simply
  // stays empty.
  EXPECT_EQ(lastWX().message.title, "KVX证券");
  EXPECT_EQ(lastWX().message.description, "");
  EXPECT_TRUE(lastWX().message.thumbData.empty());
  // Neither a link nor a picture: no media object.
  share(info({{"sharetype", "0"}, {"title", "x"}}));
  // monostate is what the variant holds before anything is assigned: with "url" and "img_url" both
  // absent, sendWeixinLink assigns nothing.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(lastWX().message.mediaObject));
}

// Draws blocks of 2 x 2 pixels. With noise their colours vary from block to block and the JPEG
// stays large; without it they share the colour (0.5, 0.5, 0.2) and the JPEG is small.
ns::Data sharePictureJPEG(int w, int h, bool noise) {
  cg::BitmapContext ctx(cg::Size(w, h), 1, true);
  uint32_t seed = 12345;
  for (int y = 0; y < h; y += 2)
    for (int x = 0; x < w; x += 2) {
      // The fixed start value and the wrapping unsigned arithmetic give the same blocks on each
      // run, so the size checks don't vary by chance.
      seed = seed * 1103515245u + 12345u;
      const double v = noise ? static_cast<double>((seed >> 16) & 0xFF) / 255.0 : 0.5;
      ctx.setFillColor(cg::Color(v, 1 - v, noise ? static_cast<double>((seed >> 8) & 0xFF) / 255.0 : 0.2));
      ctx.fillRect(cg::Rect(x, y, 2, 2));
    }
  return ctx.jpegData(0.9);
}

TEST_F(SharePanelTest, APictureShareMakesItsThumbnailFromASmallerDrawingWhenTheCheapOneIsTooBig) {
  const ns::Data big = sharePictureJPEG(1600, 1600, true);
  // Guards the premise: if even quality 0.01 fitted into 32768 bytes, the thumbnail would never
  // take the smaller drawing this test is about.
  ASSERT_GT(cg::Image::fromData(big)->jpegData(0.01).size(), 32768u);
  // The WeChat path reads "contentType" with a capital T; the QQ paths read "contenttype", as the
  // QQ zone test does.
  share(info({{"sharetype", "1"}, {"contentType", "1"}, {"image", kvxbase64EncodedString(big)}}));
  auto thumb = cg::Image::fromData(lastWX().message.thumbData);
  ASSERT_TRUE(thumb);
  // 1600 * 0.4 = 640: the thumbnail was redrawn and not merely compressed harder.
  EXPECT_EQ(thumb->pixelWidth(), 640);
  const auto& picture = std::get<kits::WXImageObject>(lastWX().message.mediaObject);
  // The picture itself keeps its full width; only the thumbnail shrinks.
  EXPECT_EQ(cg::Image::fromData(picture.imageData)->pixelWidth(), 1600);

  const ns::Data small = sharePictureJPEG(200, 100, false);
  share(info({{"sharetype", "1"}, {"contentType", "1"}, {"image", kvxbase64EncodedString(small)}}));
  thumb = cg::Image::fromData(lastWX().message.thumbData);
  ASSERT_TRUE(thumb);
  // The plain picture fits at the first attempt, so its thumbnail keeps the 200 pixels.
  EXPECT_EQ(thumb->pixelWidth(), 200);
  // An undecodable picture: nothing to attach, and nothing fails.
  share(info({{"sharetype", "1"}, {"contentType", "1"}, {"image", "not base64!"}}));
  // The failed decoding gives empty data, which passes through the thumbnail step as empty; the
  // request is sent all the same.
  EXPECT_TRUE(lastWX().message.thumbData.empty());
}

// An HTTP server on loopback that answers every request with the body.
struct SharePictureServer {
  // These fields stand before the server on purpose: members are made in order and destroyed in
  // reverse, so the handler that reads them never outlives them. Set them before the share that
  // fetches.
  ns::Data body;
  int status = 200;
  // When set, answers wait for it: a test can look at the screen while a fetch is surely running.
  std::shared_future<void> answerWhen;
  net::testing::LoopbackServer server{[this](int fd) {
    // A default shared_future has no state and must not be waited on, hence valid(). The ten
    // seconds keep a test that fails before it gives the answer from blocking the handler for
    // good.
    if (answerWhen.valid()) answerWhen.wait_for(std::chrono::seconds(10));
    std::string req;
    char buf[4096];
    // The request may arrive in pieces, so reading goes on to the blank line that ends the
    // headers. A silence of 3 s, a closed connection or an error ends it too, and the answer is
    // then sent anyway.
    while (req.find("\r\n\r\n") == std::string::npos && net::testing::waitReadable(fd, 3000)) {
      ssize_t k = ::recv(fd, buf, sizeof buf, 0);
      if (k <= 0) break;
      req.append(buf, static_cast<size_t>(k));
    }
    // The length tells the client where the body ends, and "Connection: close" announces that the
    // connection serves just this one answer.
    std::string head = "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    net::testing::sendAll(fd, head);
    net::testing::sendAll(fd, body.data(), body.size());
  }};
  // The path has no influence on the answer; a test picks the outcome through status and body.
  std::string url(const std::string& path = "/p.jpg") const {
    return "http://127.0.0.1:" + std::to_string(server.port()) + path;
  }
};

TEST_F(SharePanelTest, APictureAddressIsFetchedOffTheMainThreadAndBecomesAPictureMessage) {
  SharePictureServer pictures;
  pictures.body = sharePictureJPEG(120, 80, false);
  // Left unanswered until the check below, so the empty list of requests can't be a matter of a
  // slow or fast server.
  std::promise<void> answer;
  pictures.answerWhen = answer.get_future().share();
  auto panel = share(info({{"sharetype", "0"}, {"img_url", pictures.url()}}));
  EXPECT_TRUE(kits::WXApi::sentRequests().empty());  // the fetch is under way; the screen goes on
  answer.set_value();
  // The completion comes through the main queue, so the main loop has to run for the request to
  // appear.
  ASSERT_TRUE(gcd::runMainLoopUntil([] { return !kits::WXApi::sentRequests().empty(); }, 10s));
  const auto& picture = std::get<kits::WXImageObject>(lastWX().message.mediaObject);
  // Byte for byte what the server sent: a fetched picture is attached without being encoded again,
  // unlike one given as base64 in "image".
  EXPECT_EQ(picture.imageData, pictures.body);
  ASSERT_TRUE(cg::Image::fromData(lastWX().message.thumbData));
  // With a link, the picture is the thumbnail of a link message.
  share(info({{"sharetype", "0"}, {"img_url", pictures.url()}, {"url", "https://a.example/x"}}));
  // The promise is already fulfilled, so the server answers this second fetch without waiting.
  ASSERT_TRUE(gcd::runMainLoopUntil([] { return kits::WXApi::sentRequests().size() == 2; }, 10s));
  // A link takes precedence over the picture as the media object.
  EXPECT_TRUE(std::holds_alternative<kits::WXWebpageObject>(lastWX().message.mediaObject));
  EXPECT_FALSE(lastWX().message.thumbData.empty());
}

TEST_F(SharePanelTest, ARefusedOrFailedPictureFetchSharesWithoutThumbnail) {
  SharePictureServer pictures;
  pictures.body = ns::Data(5000, 0xAB);
  // 5000 bytes of body against a limit of 4096 make the first case fail by size alone, with status
  // 200.
  setting("kvxShareImageMaxBytes", ns::Value(int64_t{4096}));
  struct Case {
    std::string address;
    int status;
  };
  const Case cases[] = {
      {pictures.url(), 200},               // over the size limit
      {pictures.url("/missing"), 404},     // not found
      {"file:///etc/passwd", 200},         // not http(s): never fetched
      {"http://127.0.0.1:1/p.jpg", 200},   // nobody listens
  };
  // Counts the requests expected so far. Each case must add exactly one, because a failed picture
  // may not swallow the share.
  size_t n = 0;
  for (const auto& c : cases) {
    // The status decides the answer, so it is set before the share starts its fetch.
    pictures.status = c.status;
    share(info({{"sharetype", "0"}, {"img_url", c.address}, {"url", "https://a.example/x"}}));
    ++n;
    // 15 s is longer than the default fetch timeout of 10 s, so a slow failure still arrives. The
    // refused file address needs the wait as well, since its completion is queued rather than
    // called at once.
    ASSERT_TRUE(gcd::runMainLoopUntil([n] { return kits::WXApi::sentRequests().size() == n; }, 15s)) << c.address;
    EXPECT_TRUE(lastWX().message.thumbData.empty()) << c.address;
    EXPECT_TRUE(std::holds_alternative<kits::WXWebpageObject>(lastWX().message.mediaObject)) << c.address;
    // The completion resets the task before it sends, so once the request is recorded no fetch
    // counts as running.
    EXPECT_FALSE(KVXShareObject::sharedShareView()->fetchingPicture());
  }
}

TEST_F(SharePanelTest, QQAndWeiboTextsAreCutOnlyPastTheirLimits) {
  // The lengths lie around the two rules: QQ cuts to 500 when over 512, Weibo to 130 when over
  // 140. So 510 and 140 must survive whole although they exceed what a cut would leave.
  const std::string c600(600, 'a'), c510(510, 'b'), c150(150, 'c'), c140(140, 'd');
  share(info({{"sharetype", "2"}, {"message", c600}, {"url", "https://a.example/x"}}));
  EXPECT_EQ(std::get<kits::QQApiNewsObject>(kits::QQApiInterface::sentRequests().back().req.message).description,
            std::string(500, 'a'));
  share(info({{"sharetype", "2"}, {"message", c510}}));
  EXPECT_EQ(std::get<kits::QQApiNewsObject>(kits::QQApiInterface::sentRequests().back().req.message).description, c510);
  // Characters, not bytes.
  std::string han;
  // One such character is three bytes in UTF-8 but one UTF-16 unit: 600 of them count as 600, not
  // 1800, and are cut to 500.
  for (int i = 0; i < 600; ++i) han += "字";
  share(info({{"sharetype", "2"}, {"message", han}}));
  EXPECT_EQ(ns::utf16Length(std::get<kits::QQApiNewsObject>(kits::QQApiInterface::sentRequests().back().req.message).description),
            500u);

  share(info({{"sharetype", "5"}, {"message", c150}}));
  ASSERT_EQ(kits::WeiboSDK::sentRequests().size(), 1u);
  // 150 is over 140, so 130 remain.
  EXPECT_EQ(kits::WeiboSDK::sentRequests().back().message.text, std::string(130, 'c'));
  share(info({{"sharetype", "5"}, {"message", c140}}));
  EXPECT_EQ(kits::WeiboSDK::sentRequests().back().message.text, c140);
  share(info({{"sharetype", "5"}}));
  // An empty message falls back to the main title.
  EXPECT_EQ(kits::WeiboSDK::sentRequests().back().message.text, "KVX证券");
  const auto& user = kits::WeiboSDK::sentRequests().back().userInfo;
  EXPECT_EQ(user.find("ShareMessageFrom")->stringValue(), "SendMessageToWeiboViewController");
  EXPECT_EQ(user.find("Other_Info_1")->integerValue(), 123);
  EXPECT_EQ(user.find("Other_Info_2")->array().size(), 2u);
  EXPECT_EQ(user.find("Other_Info_3")->dictionary().find("key2")->stringValue(), "obj2");
  // The app's icon, attached though the info names no picture.
  EXPECT_FALSE(kits::WeiboSDK::sentRequests().back().message.imageData.empty());
}

TEST_F(SharePanelTest, QQZoneEscapesItsAddressAndQQChatTalksToTheNumber) {
  share(info({{"sharetype", "3"}, {"url", "https://a.example/新闻 1?id=7"}}));
  const auto& zone = kits::QQApiInterface::sentRequests().back();
  EXPECT_EQ(zone.target, kits::QQTarget::QZone);
  // The Chinese characters and the space are escaped as UTF-8 bytes, while "?" and "=" keep their
  // meaning and stay as they are.
  EXPECT_EQ(std::get<kits::QQApiNewsObject>(zone.req.message).url, "https://a.example/%E6%96%B0%E9%97%BB%201?id=7");
  share(info({{"sharetype", "2"}, {"url", "https://a.example/新闻"}}));
  EXPECT_EQ(std::get<kits::QQApiNewsObject>(kits::QQApiInterface::sentRequests().back().req.message).url,
            "https://a.example/新闻");  // QQ friend: not escaped

  // For this type "url" carries a QQ number and no address. The panel's button numbered 6 is a
  // different thing: it sends a link.
  share(info({{"sharetype", "6"}, {"url", "10001"}}));
  const auto& chat = kits::QQApiInterface::sentRequests().back();
  EXPECT_EQ(std::get<kits::QQApiWPAObject>(chat.req.message).uin, "10001");
  EXPECT_EQ(chat.req.title, "");  // as given: no main title for a chat
  EXPECT_EQ(chat.req.text, "");

  const ns::Data small = sharePictureJPEG(60, 40, false);
  share(info({{"sharetype", "3"}, {"contenttype", "1"}, {"image", kvxbase64EncodedString(small)}}));
  const auto& images = std::get<kits::QQApiImageArrayForQZoneObject>(kits::QQApiInterface::sentRequests().back().req.message);
  // The zone takes a list of pictures; the panel puts its one picture into it.
  ASSERT_EQ(images.imageDataArray.size(), 1u);
  EXPECT_TRUE(cg::Image::fromData(images.imageDataArray[0]));
}

TEST_F(SharePanelTest, ADroppedPanelTakesItsViewsOffTheReferenceView) {
  share(info({{"title", "t"}}));
  // The dimming and the white part, both added directly to the reference view.
  EXPECT_EQ(refer->subviews().size(), 2u);
  // The pointer returned by share() was not kept. A test that held on to it would keep the panel
  // alive, and its destructor could not take the views away.
  KVXShareObject::resetForTests();
  EXPECT_TRUE(refer->subviews().empty());  // no tap can reach a panel that is gone
}

TEST_F(SharePanelTest, TheRoutersShareMessageOpensThePanel) {
  // The pairs are joined by "&&" and the values are percent-encoded, so the address can carry its
  // own ":" and "/".
  send(10055, ns::Value("title=%E4%B8%8A%E8%AF%81&&url=https%3A%2F%2Fa.example%2Fx"));
  settle();
  auto panel = KVXShareObject::sharedShareView();
  ASSERT_TRUE(panel);
  // The message names no view, so the panel goes into the app's window.
  EXPECT_EQ(panel->referView().get(), screen.window.get());
  EXPECT_EQ(panel->pDictInfo().find("title")->stringValue(), "上证");
  EXPECT_EQ(panel->pDictInfo().find("url")->stringValue(), "https://a.example/x");
  EXPECT_EQ(panel->btnArray().size(), 4u);
  EXPECT_EQ(panel->shareWhiteView()->frame().origin.y, screen.window->bounds().size.height - 169);
}

TEST_F(SharePanelTest, AShareAskedUnderAnOpenAlertLiesUnderItInTheAppsWindow) {
  // The first start's disclaimer is up (its window the key one) when a page asks to share.
  auto alert = std::make_shared<ui::AlertView>("免责条款", "条款", std::weak_ptr<ui::AlertViewDelegate>{}, std::nullopt,
                                               std::vector<std::string>{"确定"});
  alert->show();
  settle();
  // Guards the premise: if the app's window were still the key one, the test could not tell the
  // two windows apart.
  ASSERT_NE(ui::Application::shared().keyWindow(), screen.window.get());
  send(10055, ns::Value("title=%E4%B8%8A%E8%AF%81"));
  settle();
  auto panel = KVXShareObject::sharedShareView();
  ASSERT_TRUE(panel);
  // A panel placed in the key window would have landed in the alert's and gone with it.
  EXPECT_EQ(panel->referView().get(), screen.window.get());
  // The alert's button takes the tap; the panel stays for the user once it has gone.
  auto* ok = screen.driver.findByText("确定");
  ASSERT_NE(ok, nullptr);
  screen.driver.tap(ok);
  settle();
  EXPECT_FALSE(alert->isVisible());
  EXPECT_EQ(KVXShareObject::sharedShareView(), panel);
  // Closing the alert left the white part in its view.
  EXPECT_TRUE(panel->shareWhiteView()->superview());
  png("share_panel_after_the_disclaimer");
}

}  // namespace
