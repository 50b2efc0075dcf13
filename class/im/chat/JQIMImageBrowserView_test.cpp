// The full-screen picture viewer against the HTTP test server's picture routes: growing out
// of the tapped view, the picture at hand, the full picture under the ring, zoom, close and
// its cancelled load, saving, the file-server rule and secrets kept out of the log; the
// shared busy overlay; and the one-shot downloader's events.
#include "JQIMImageBrowserView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "JQIMFileServerURL.h"
#include "JQIMHttpRequestHelper.h"
#include "JQIMImageLayerUtil.h"
#include "JQIMMessage.h"
#include "JQIMPictureTestSupport_test.h"
#include "kvx_test_queues.h"

namespace {

using jqimpt::plainPicture;

class JQIMImageBrowserTest : public jqimpt::PictureScreen {
 protected:
  void SetUp() override {
    jqimpt::PictureScreen::SetUp();
    if (port == 0) GTEST_SKIP() << "the HTTP test server did not start";
    content = std::make_shared<ui::View>(cg::Rect(0, 0, 320, 568));
    content->setBackgroundColor(cg::Color::white());
    root->view()->addSubview(content);
    thumbView = std::make_shared<ui::ImageView>(cg::Rect(20, 100, 80, 40));
    thumbView->setImage(plainPicture(cg::Color::blue(), 80, 40));
    content->addSubview(thumbView);
    driver().settle();
  }
  std::shared_ptr<JQIMImageBrowserView> browser() { return JQIMImageBrowserView::create(content->bounds(), content); }
  // Shows it and lets the growth end.
  std::shared_ptr<JQIMImageBrowserView> open(const std::shared_ptr<JQIMImageBrowserView>& b) {
    b->show(thumbView);
    driver().advance(0.25);
    driver().settle();
    return b;
  }
  bool ringShown(JQIMImageBrowserView& b) { return b.progressView()->superviewPtr() == &b; }
  // A tap on the browser that is no double tap, with the double tap's wait over.
  void singleTap(JQIMImageBrowserView& b) {
    driver().tapAt(cg::Point(160, 450));
    driver().advance(0.5);
    driver().settle();
    (void)b;
  }

  std::shared_ptr<ui::View> content;
  std::shared_ptr<ui::ImageView> thumbView;
};

TEST_F(JQIMImageBrowserTest, ARatioTwoPictureGrowsToTheWidthInAFifthOfASecond) {
  auto b = browser();
  b->setOrgImage(plainPicture(cg::Color::red(), 400, 200));
  b->show(thumbView);
  EXPECT_EQ(b->superview(), content);
  // It starts on the tapped view and is on its way at a tenth of a second.
  EXPECT_EQ(b->layer()->presentationFrame(), cg::Rect(20, 100, 80, 40));
  driver().advance(0.1);
  const cg::Rect midway = b->layer()->presentationFrame();
  EXPECT_GT(midway.width(), 80);
  EXPECT_LT(midway.width(), 320);
  driver().advance(0.15);
  driver().settle();
  EXPECT_EQ(b->frame(), cg::Rect(0, 0, 320, 568));
  EXPECT_EQ(b->scrollView()->frame(), cg::Rect(0, 0, 320, 568));
  EXPECT_EQ(b->layerView()->frame(), cg::Rect(0, 0, 320, 568));
  EXPECT_EQ(b->imageView()->frame(), cg::Rect(0, 204, 320, 160));
  // The full picture at hand: shown at once, no ring, nothing loaded.
  EXPECT_EQ(b->imageView()->image(), b->orgImage());
  EXPECT_FALSE(ringShown(*b));
  EXPECT_FALSE(b->isLoading());
  EXPECT_EQ(jqimsb::pixelAt(driver(), 160, 100), (cg::Pixel{0, 0, 0, 255}));
  EXPECT_GT(jqimsb::pixelAt(driver(), 160, 280).r, 250);
}

TEST_F(JQIMImageBrowserTest, AViewWithoutAPictureOpensNothing) {
  auto empty = std::make_shared<ui::ImageView>(cg::Rect(0, 0, 10, 10));
  content->addSubview(empty);
  auto b = browser();
  b->setOrgImage(plainPicture(cg::Color::red(), 4, 4));
  b->show(empty);
  EXPECT_FALSE(b->superview());
}

TEST_F(JQIMImageBrowserTest, TheThumbnailShowsWhileTheFullPictureLoadsUnderTheRing) {
  auto msg = std::make_shared<JQIMImageMessage>();
  msg->setRemoteUrl("/files/slowpicture/300x300/green.png");
  msg->setSecret("ps-green.png");
  msg->setRemoteThumbUrl("/files/picture/40x20/red.png");
  jqimct::LogLines logs;
  auto b = browser();
  auto thumb = plainPicture(cg::Color::blue(), 60, 30);
  b->setThubImage(thumb);
  b->setOrgImagUrl(msg->realOriginUrl());
  b->setThubImageUrl(msg->realThumbUrl());
  // The rest of the body is kept back while the half-loaded state is checked.
  auto held = hold("green.png");
  open(b);
  EXPECT_EQ(b->loadingURL(), msg->realOriginUrl());
  EXPECT_TRUE(ringShown(*b));
  EXPECT_EQ(b->progressView()->frame(), cg::Rect(135, 259, 50, 50));
  EXPECT_EQ(b->imageView()->image(), thumb);
  EXPECT_EQ(b->imageView()->frame(), cg::Rect(0, 204, 320, 160));
  // Half the body came: the ring shows it.
  ASSERT_TRUE(waitFor([&] { return b->progressView()->progress() > 0.4; }));
  EXPECT_LT(b->progressView()->progress(), 1);
  driver().settle();
  jqimsb::writePng(driver(), "chat_image_browser_ring");
  // The ring's stroke is white on its black disc.
  const cg::Pixel disc = jqimsb::pixelAt(driver(), 160, 284);
  EXPECT_LT(disc.r, 40);
  held.release();
  ASSERT_TRUE(waitFor([&] { return !b->isLoading(); }));
  driver().settle();
  EXPECT_FALSE(ringShown(*b));
  EXPECT_EQ(b->imageView()->frame(), cg::Rect(0, 124, 320, 320));
  EXPECT_GT(jqimsb::pixelAt(driver(), 160, 284).g, 150);
  jqimsb::writePng(driver(), "chat_image_browser_loaded");
  for (const auto& line : logs.lines()) EXPECT_EQ(line.find("ps-"), std::string::npos) << line;
}

TEST_F(JQIMImageBrowserTest, TheAddressIsTheFullPicturesThenTheThumbnailsAndNullIsEmpty) {
  struct Case {
    const char* org;
    const char* thumb;
    const char* loads;
  };
  const Case cases[] = {{"green", "red", "green"}, {"null", "red", "red"}, {"", "red", "red"},
                        {"null", "null", ""},      {"", "", ""},          {"green", "", "green"}};
  int n = 0;
  for (const auto& c : cases) {
    // A name of its own each time, so no picture comes from the cache without the ring; held,
    // so the load still runs when the growth has ended.
    const std::string tag = std::to_string(++n) + ".png";
    auto pick = [&](const std::string& w) {
      return w == "green" || w == "red" ? pictureUrl("picture", "30x30", w + tag) : w;
    };
    auto heldGreen = hold("green" + tag);
    auto heldRed = hold("red" + tag);
    auto b = browser();
    b->setOrgImagUrl(pick(c.org));
    b->setThubImageUrl(pick(c.thumb));
    open(b);
    EXPECT_EQ(b->loadingURL(), pick(c.loads)) << c.org << " / " << c.thumb;
    EXPECT_EQ(ringShown(*b), std::string(c.loads) != "") << c.org << " / " << c.thumb;
    heldGreen.release();
    heldRed.release();
    ASSERT_TRUE(waitFor([&] { return !b->isLoading(); }));
    b->removeFromSuperview();
  }
}

TEST_F(JQIMImageBrowserTest, AFailedLoadLeavesThePictureAtHand) {
  auto b = browser();
  auto thumb = plainPicture(cg::Color::blue(), 60, 30);
  b->setThubImage(thumb);
  b->setOrgImagUrl(fileUrl("/files/missing/0/gone.png?secret=s"));
  open(b);
  ASSERT_TRUE(waitFor([&] { return !b->isLoading(); }));
  EXPECT_FALSE(ringShown(*b));
  EXPECT_EQ(b->imageView()->image(), thumb);
  EXPECT_EQ(b->imageView()->frame(), cg::Rect(0, 204, 320, 160));
}

TEST_F(JQIMImageBrowserTest, APeersPathThatMovesTheHostLoadsNothingAndNoSecretIsLogged) {
  auto msg = std::make_shared<JQIMImageMessage>();
  msg->setRemoteUrl("@127.0.0.2:" + std::to_string(port) + "/files/picture/30x30/green.png");
  msg->setSecret("ps-green.png");
  jqimct::LogLines logs;
  auto b = browser();
  b->setOrgImagUrl(msg->realOriginUrl());
  open(b);
  EXPECT_EQ(b->loadingURL(), "");
  EXPECT_FALSE(b->isLoading());
  EXPECT_FALSE(ringShown(*b));
  EXPECT_EQ(logs.count("not loaded"), 1);
  EXPECT_EQ(logs.count("ps-green.png"), 0);
  EXPECT_EQ(logs.count("secret=******"), 1);
}

TEST_F(JQIMImageBrowserTest, DoubleTapZoomsToTwoAroundThePointAndBack) {
  auto b = browser();
  b->setOrgImage(plainPicture(cg::Color::red(), 400, 200));
  open(b);
  // (200, 80) of the picture lies at (200, 284) on the screen.
  driver().tapAt(cg::Point(200, 284), 2);
  driver().advance(0.5);
  driver().settle();
  EXPECT_DOUBLE_EQ(b->scrollView()->zoomScale(), 2);
  EXPECT_EQ(b->superview(), content) << "a double tap never closes";
  // The tapped point is in the middle across (the height is clamped: the picture is short).
  EXPECT_NEAR(b->scrollView()->contentOffset().x + 160, 200 * 2, 1);
  // Kept in the middle while smaller than the view: 320 high of 568.
  EXPECT_NEAR(b->imageView()->center().y, 320 / 2 + (568 - 320) / 2.0, 0.5);
  driver().tapAt(cg::Point(160, 284), 2);
  driver().advance(0.5);
  driver().settle();
  EXPECT_DOUBLE_EQ(b->scrollView()->zoomScale(), 1);
  EXPECT_EQ(b->superview(), content);
}

TEST_F(JQIMImageBrowserTest, ASingleTapShrinksItBackAndTheLoadNeverArrives) {
  auto b = browser();
  auto thumb = plainPicture(cg::Color::blue(), 60, 30);
  b->setThubImage(thumb);
  b->setOrgImagUrl(pictureUrl("slowpicture", "300x300", "green.png"));
  auto held = hold("green.png");
  open(b);
  ASSERT_TRUE(b->isLoading());
  // Half the body came; the rest waits until after the close.
  ASSERT_TRUE(waitFor([&] { return b->progressView()->progress() > 0.4; }));
  driver().tapAt(cg::Point(160, 450));
  // The tap waits for the double tap to fail, then the shrink takes 0.2 s.
  driver().advance(0.4);
  EXPECT_FALSE(ringShown(*b));
  EXPECT_FALSE(b->isLoading());
  driver().advance(0.3);
  driver().settle();
  EXPECT_FALSE(b->superview());
  // Past the slow body's end: nothing reached the removed browser.
  held.release();
  ASSERT_TRUE(waitFor([&] { return held.sent(); }));
  driver().settle();
  EXPECT_EQ(b->imageView()->image(), thumb);
}

TEST_F(JQIMImageBrowserTest, SavingSaysSavedOnlyWhenTheAlbumTookIt) {
  for (bool fails : {false, true}) {
    kits::AssetsLibrary::setSaveFailureForTesting(fails ? std::optional<kits::AssetError>(kits::AssetError{-1, "no"})
                                                        : std::nullopt);
    auto b = browser();
    b->setOrgImage(plainPicture(cg::Color::red(), 400, 200));
    open(b);
    driver().longPress(b.get(), 1.1);
    driver().settle();
    auto* save = driver().findByText("保存到相册");
    ASSERT_TRUE(save);
    ASSERT_TRUE(driver().findByText("取消"));
    driver().tap(save);
    driver().settle();
    // The album answers on the main queue.
    ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
    auto alert = alertTitled("保存成功");
    EXPECT_EQ(alert != nullptr, !fails);
    EXPECT_EQ(kits::AssetsLibrary::savedCountForTesting(), 1);
    if (alert) {
      EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
      alert->pressButtonAtIndex(0);
    }
    b->removeFromSuperview();
    driver().settle();
  }
}

// ---- the busy overlay ----

TEST_F(JQIMImageBrowserTest, TheOverlayIsOneLayerThatMovesAndFades) {
  auto layer = JQIMImageLayerUtil::shareInstance();
  EXPECT_EQ(layer, JQIMImageLayerUtil::shareInstance());
  auto other = std::make_shared<ui::View>(cg::Rect(0, 0, 200, 300));
  root->view()->addSubview(other);
  layer->showLoading("图片处理中", content);
  layer->showLoading("图片处理中", content);
  EXPECT_EQ(layer->contentView()->superview(), content);
  EXPECT_EQ(layer->contentView()->frame(), content->bounds());
  EXPECT_EQ(layer->tipContentView()->frame(), cg::Rect(120, 244, 80, 80));
  EXPECT_EQ(layer->tipLabel()->text(), "图片处理中");
  driver().advance(0.3);
  driver().settle();
  EXPECT_DOUBLE_EQ(layer->contentView()->alpha(), 1);
  jqimsb::writePng(driver(), "chat_image_layer_util");
  // The tip box is opaque in the overlay's colour; the backdrop lets the white show through.
  const cg::Pixel tip = jqimsb::pixelAt(driver(), 130, 250);
  EXPECT_NEAR(tip.r, 0.16 * 255, 2);
  EXPECT_NEAR(tip.b, 0.21 * 255, 2);
  const cg::Pixel ground = jqimsb::pixelAt(driver(), 20, 20);
  EXPECT_NEAR(ground.r, (0.16 * 255 + 255) / 2, 3);
  // It takes the touches of what it covers.
  // (Off the other view, which lies above the content.)
  ui::View* hit = screen.window->hitTest(cg::Point(250, 450), nullptr);
  EXPECT_TRUE(hit && hit->isDescendantOfView(layer->contentView().get()));
  // Shown again elsewhere: moved, with the new text; still one overlay.
  layer->showLoading("请稍候", other);
  EXPECT_EQ(layer->contentView()->superview(), other);
  EXPECT_EQ(layer->tipLabel()->text(), "请稍候");
  size_t overlays = 0;
  driver().forEachView(nullptr, [&](ui::View* v) { overlays += v == layer->contentView().get(); });
  EXPECT_EQ(overlays, 1u);
  layer->hideLoading();
  driver().advance(0.1);
  EXPECT_TRUE(layer->isShown());
  driver().advance(0.2);
  driver().settle();
  EXPECT_FALSE(layer->isShown());
  layer->hideLoading();  // not shown: nothing
  // No view: the key window.
  layer->showLoading("图片处理中", nullptr);
  EXPECT_EQ(layer->contentView()->superviewPtr(), screen.window.get());
  // A show during the fade-out stays.
  layer->hideLoading();
  layer->showLoading("图片处理中", content);
  driver().advance(0.5);
  EXPECT_TRUE(layer->isShown());
}

// ---- the one-shot downloader ----

TEST_F(JQIMImageBrowserTest, TheDownloaderReportsResponseDataFinishAndFailure) {
  struct Case {
    std::string path;
    bool finishes;
    int64_t length;
    bool negative;
    bool text;
  };
  const Case cases[] = {{"/files/len/5000/a.bin", true, 5000, false, false},
                        {"/files/chunked/3000/a.bin", true, -1, true, false},
                        {"/reply/ok", true, -2, false, true},
                        {"/files/close/4000/a.bin", false, 4000, false, false}};
  for (const auto& c : cases) {
    auto h = std::make_shared<JQIMHttpRequestHelper>(fileUrl(c.path));
    std::vector<double> ratios;
    bool finished = false, failed = false;
    h->setHttpRequestDidFininshBlock([&](JQIMHttpRequestHelper&) { finished = true; }, [&](const std::string&) { failed = true; });
    h->setHttpRequestReceiveProgessBlock([&](double r) { ratios.push_back(r); });
    h->startHttpRequest();
    h->startHttpRequest();  // one request a helper
    ASSERT_TRUE(waitFor([&] { return finished || failed; })) << c.path;
    EXPECT_EQ(finished, c.finishes) << c.path;
    EXPECT_EQ(failed, !c.finishes) << c.path;
    if (c.length != -2) { EXPECT_EQ(h->allFileSize(), c.length) << c.path; }
    ASSERT_FALSE(ratios.empty()) << c.path;
    if (c.negative) { EXPECT_LT(ratios.back(), 0) << c.path; }
    if (!c.finishes) continue;
    if (!c.negative && !c.text) { EXPECT_DOUBLE_EQ(ratios.back(), 1) << c.path; }
    EXPECT_EQ(h->responseData().size(), h->downalodData().size()) << c.path;
    EXPECT_EQ(h->responseString().has_value(), c.text) << c.path;
    if (c.text) { EXPECT_NE(h->responseString()->find("error_no"), std::string::npos); }
  }
  // No address: nothing starts.
  JQIMHttpRequestHelper none;
  none.startHttpRequest();
  // A refused connection: the error callback.
  auto refused = std::make_shared<JQIMHttpRequestHelper>("http://127.0.0.1:1/x");
  std::string error;
  refused->setHttpRequestDidFininshBlock(nullptr, [&](const std::string& e) { error = e.empty() ? "?" : e; });
  refused->startHttpRequest();
  ASSERT_TRUE(waitFor([&] { return !error.empty(); }));
}

// ---- the file server rule ----

TEST(JQIMFileServerURLTest, OnlyTheFileServersSchemeHostAndPort) {
  const std::string server = "http://files.example:8080";
  struct Case {
    const char* url;
    bool ok;
  };
  const Case cases[] = {
      {"http://files.example:8080/files/a.png?secret=x", true},
      {"HTTP://FILES.EXAMPLE:8080/a", true},
      {"http://files.example:8080@evil.example/a.png", false},
      {"http://files.example:8080.evil.example/a.png", false},
      {"http://files.example:8081/a.png", false},
      {"https://files.example:8080/a.png", false},
      {"http://files.example/a.png", false},
      {"http://user:pw@files.example:8080/a.png", false},
      {"ftp://files.example:8080/a.png", false},
      {"/files/a.png", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(JQIMIsFileServerURL(c.url, server), c.ok) << c.url;
  EXPECT_TRUE(JQIMIsFileServerURL("http://files.example/a", "http://files.example:80"));
  EXPECT_TRUE(JQIMIsFileServerURL("https://files.example:443/a", "https://files.example"));
  EXPECT_FALSE(JQIMIsFileServerURL("http://files.example/a", ""));
}

TEST(JQIMFileServerURLTest, LogsSeeNoSecret) {
  EXPECT_EQ(JQIMLoggableURL("http://h/a.png?secret=abc&x=1"), "http://h/a.png?secret=******&x=1");
  EXPECT_EQ(JQIMLoggableURL("http://h/a?x=1&SECRET=abc#f"), "http://h/a?x=1&SECRET=******#f");
  EXPECT_EQ(JQIMLoggableURL("http://h/a?secret=a&secret=b"), "http://h/a?secret=******&secret=******");
  EXPECT_EQ(JQIMLoggableURL("http://h/mysecret=1"), "http://h/mysecret=1");
  EXPECT_EQ(JQIMLoggableURL("not a url ?secret=abc"), "not a url ?secret=******");
}

}  // namespace
