// The picture and voice bubbles on a 375-point screen against the HTTP test server: picture
// sizes and rows, each side's outline, the thumbnail loaded then cut to it, a failed load and
// its retry, the file-server rule, the viewer's address; voice widths and rows, the file
// fetched once (again after a failure), taps while fetching, play and stop with a player, and
// the animation following the message through reuse.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "JQIMAudioMsgView.h"
#include "JQIMBubbleTestSupport_test.h"
#include "JQIMImageBrowserView.h"
#include "JQIMImageMsgView.h"
#include "kits/Audio.h"

namespace {

using jqimsb::rectNear;
namespace fs = std::filesystem;

class JQIMImageBubbleTest : public jqimbt::ServedBubbleScreen {
 protected:
  // The address tells the test server what to answer: the kind, the size and the name are parts of
  // the path, as in /files/picture/240x120/red.png. The same size is announced in the message, and
  // the secret is derived from the name so a test can search for it.
  std::shared_ptr<JQIMImageMessage> picture(const std::string& name, bool own, double w = 240, double h = 120,
                                            const std::string& kind = "picture") {
    auto m = std::make_shared<JQIMImageMessage>();
    // The side is part of the id, so a sent and a received picture of the same name stay two
    // different messages.
    m->setMessageId("img-" + name + (own ? "-own" : ""));
    m->setIsSender(own);
    m->setState(JQIMMsgStateAcked);
    m->setFromUser(std::string(own ? "me" : "adviser01"));
    m->setToUser(std::string(own ? "adviser01" : "me"));
    m->setImageSize(w, h);
    m->setRemoteThumbUrl("/files/" + kind + "/" + std::to_string(static_cast<int>(w)) + "x" +
                         std::to_string(static_cast<int>(h)) + "/" + name);
    m->setThumbSecret("ps-" + name);
    return m;
  }
  // The whole picture of a colour, w x h pixels at scale 1.
  static cg::ImagePtr plain(const cg::Color& c, int w, int h) {
    cg::BitmapContext ctx(cg::Size(w, h), 1, true);
    ctx.setFillColor(c);
    ctx.fillRect(cg::Rect(0, 0, w, h));
    return ctx.makeImage();
  }
  // Until the picture view waits for nothing.
  bool loaded(const JQIMImageMsgView& bubble) {
    // This is true as soon as no address is pending, which includes a failed load, so callers
    // check the picture separately. The const_cast is there because the view's accessor is not a
    // const method.
    return waitFor([&] { return kits::WebImage::pendingURL(*const_cast<JQIMImageMsgView&>(bubble).thumbImageView()).empty(); });
  }
  size_t gets(const std::string& path) const { return server->count("GET", path); }
};

// The rows of the table follow three sums on the 375-point screen. The width is limited to 0.4 of
// it, 150, with the height scaled along: 1000 by 500 becomes 150 by 75. The bubble adds 12 to the
// width and 6 to the height, giving 162 by 81. The row is the shown height plus 30, giving 105.
TEST_F(JQIMImageBubbleTest, ShownSizesAndRows) {
  // The last two cases expect the placeholder's size, so it is pinned down before they rely on it.
  const cg::Size placeholder = JQIMSourceHelper::getImage("im_icon_imageDefault")->size();
  ASSERT_EQ(placeholder, cg::Size(60, 60));
  struct Case {
    double w, h;
    cg::Size shown, bubble;
    double row;
  };
  const std::vector<Case> cases = {
      {1000, 500, {150, 75}, {162, 81}, 105},   // narrowed to 0.4 of the screen
      {100, 100, {100, 100}, {112, 106}, 130},  // kept, never enlarged
      {150, 300, {150, 300}, {162, 306}, 330},  // as wide as allowed
      {120, 1000, {120, 1000}, {132, 1006}, 1030},
      {0, 0, {60, 60}, {72, 66}, 90},     // the placeholder's size
      {500, 0, {60, 60}, {72, 66}, 90},   // no height: the placeholder's whole size
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    auto msg = picture("red-size.png", false, c.w, c.h);
    // A thumbnail at hand gives the message its size: the announced size again after it.
    msg->setThumbImage(plain(cg::Color::red(), 40, 20));
    msg->setImageSize(c.w, c.h);
    EXPECT_EQ(JQIMImageMsgView::displaySize(*msg), c.shown);
    EXPECT_DOUBLE_EQ(JQIMImageMsgView::heightForRow(*msg), c.row);
    auto bubble = show<JQIMImageMsgView>(msg, 20, c.row + 20);
    EXPECT_EQ(bubble->backgroundImageView()->frame().size, c.bubble);
    // The picture fills the whole bubble, the arrow's strip included, and not just the shown size;
    // the mask cuts the outline out of it.
    EXPECT_EQ(bubble->thumbImageView()->frame(), cg::Rect(cg::Point(0, 0), c.bubble));
    // Taken away so the next case's bubble does not lie over this one.
    bubble->removeFromSuperview();
  }
}

// The pictures are set by hand, so nothing is loaded and the outline can be checked at once. Plain
// colours make it clear at each sampled point whether the picture or the page behind it is seen.
TEST_F(JQIMImageBubbleTest, EachSideKeepsItsOutline) {
  auto received = picture("red-in.png", false, 1000, 500);
  // This sets the message's size to 200 by 100, which is narrowed to 150 by 75; with the bubble's
  // margins that gives the 162 by 81 expected of the mask.
  received->setThumbImage(plain(cg::Color::red(), 200, 100));
  auto sent = picture("blue-out.png", true, 1000, 500);
  sent->setThumbImage(plain(cg::Color::blue(), 200, 100));
  auto in = show<JQIMImageMsgView>(received, 40, 125);
  auto out = show<JQIMImageMsgView>(sent, 180, 125);
  driver().advance(0.5);
  jqimsb::writePng(driver(), "chat_image_bubbles");
  for (const auto& b : {in, out}) {
    EXPECT_EQ(b->thumbImageView()->layer()->mask(), b->maskLayer());
    EXPECT_EQ(b->maskLayer()->frame(), cg::Rect(0, 0, 162, 81));
    EXPECT_EQ(b->thumbImageView()->contentMode(), ui::ContentMode::ScaleToFill);
  }
  // Same size, different outline: a mask shared by both sides would pass the frame check but fail
  // here.
  EXPECT_NE(in->maskLayer()->contents(), out->maskLayer()->contents());
  // Converted to window coordinates, because the pixels are read from the rendered screen.
  const cg::Rect r = in->thumbImageView()->convertRectToView(in->thumbImageView()->bounds(), nullptr);
  const cg::Rect s = out->thumbImageView()->convertRectToView(out->thumbImageView()->bounds(), nullptr);
  auto px = [&](double x, double y) { return jqimsb::pixelAt(driver(), x, y); };
  // The limits leave room for blending at the edges, so a slightly mixed pixel still counts as red
  // or blue.
  auto red = [&](double x, double y) { const cg::Pixel p = px(x, y); return p.r > 200 && p.g < 100; };
  auto blue = [&](double x, double y) { const cg::Pixel p = px(x, y); return p.b > 200 && p.r < 100; };
  // The grey page shows through outside the outline.
  auto page = [&](double x, double y) { const cg::Pixel p = px(x, y); return p.r > 200 && p.g > 200 && p.b > 200; };
  // Received: the tail at the left near the top, rounded corners; the middle is the picture.
  EXPECT_TRUE(red(r.midX(), r.midY()));
  // Read together with the next line: near the same left edge the picture shows 16 points down but
  // not 2 points down, which an uncut rectangle could not give.
  EXPECT_TRUE(red(r.minX() + 3, r.minY() + 16));  // the tail
  EXPECT_TRUE(page(r.minX() + 2, r.minY() + 2));   // beside the tail
  EXPECT_TRUE(page(r.minX() + 2, r.maxY() - 3));
  EXPECT_TRUE(page(r.maxX() - 1, r.minY() + 1));   // a rounded corner
  EXPECT_TRUE(red(r.maxX() - 2, r.midY()));        // the straight right side
  // Sent: the mirror.
  EXPECT_TRUE(blue(s.midX(), s.midY()));
  EXPECT_TRUE(blue(s.maxX() - 3, s.minY() + 16));
  EXPECT_TRUE(page(s.maxX() - 2, s.minY() + 2));
  EXPECT_TRUE(page(s.maxX() - 2, s.maxY() - 3));
  EXPECT_TRUE(page(s.minX() + 1, s.minY() + 1));
  EXPECT_TRUE(blue(s.minX() + 2, s.midY()));
}

// The load goes through the message: the picture ends up in thumbImage, and a bubble made later
// takes it from there.
TEST_F(JQIMImageBubbleTest, TheThumbnailIsLoadedKeptAndCut) {
  auto msg = picture("green-thumb.png", false, 300, 150);
  // The hold comes before the bubble because showing it starts the request; a quick answer could
  // otherwise replace the placeholder before it is checked.
  auto held = server->hold("green-thumb.png");
  auto bubble = show<JQIMImageMsgView>(msg, 40, 125);
  // The placeholder in the middle meanwhile, without the outline.
  EXPECT_EQ(bubble->thumbImageView()->contentMode(), ui::ContentMode::Center);
  EXPECT_FALSE(bubble->thumbImageView()->layer()->mask());
  EXPECT_EQ(bubble->thumbImageView()->image(), JQIMSourceHelper::getImage("im_icon_imageDefault"));
  jqimsb::writePng(driver(), "chat_image_loading");
  held.release();
  // The wait is on the message and not on the view, since the message is what later displays draw
  // from.
  ASSERT_TRUE(waitFor([&] { return msg->thumbImage() != nullptr; }));
  driver().settle();
  EXPECT_EQ(bubble->thumbImageView()->image(), msg->thumbImage());
  EXPECT_EQ(bubble->thumbImageView()->contentMode(), ui::ContentMode::ScaleToFill);
  EXPECT_EQ(bubble->thumbImageView()->layer()->mask(), bubble->maskLayer());
  EXPECT_EQ(gets("/files/picture/300x150/green-thumb.png"), 1u);
  // Shown again: the kept picture, nothing fetched.
  auto again = show<JQIMImageMsgView>(msg, 200, 125);
  // A second bubble for the same message shows the same image object, and the request count below
  // stays at 1.
  EXPECT_EQ(again->thumbImageView()->image(), msg->thumbImage());
  EXPECT_EQ(gets("/files/picture/300x150/green-thumb.png"), 1u);
  driver().advance(0.5);
  jqimsb::writePng(driver(), "chat_image_loaded");
}

// A 404 must leave the bubble in its waiting look: the placeholder, centred and without a mask.
// The message keeps no picture, which is why the next display asks again.
TEST_F(JQIMImageBubbleTest, AFailedLoadLeavesThePlaceholderAndTriesAgainNextTime) {
  auto msg = picture("nothing.png", true, 300, 150);
  msg->setRemoteThumbUrl(std::string("/files/missing/1/nothing.png"));  // answered 404
  auto bubble = show<JQIMImageMsgView>(msg, 40, 125);
  ASSERT_TRUE(loaded(*bubble));
  driver().settle();
  EXPECT_FALSE(msg->thumbImage());
  EXPECT_EQ(bubble->thumbImageView()->image(), JQIMSourceHelper::getImage("im_icon_imageDefault"));
  EXPECT_EQ(bubble->thumbImageView()->contentMode(), ui::ContentMode::Center);
  EXPECT_FALSE(bubble->thumbImageView()->layer()->mask());
  EXPECT_EQ(gets("/files/missing/1/nothing.png"), 1u);
  // The image library has marked this address as failed; the second display below has to get past
  // that mark to reach a count of 2.
  EXPECT_TRUE(kits::WebImage::isFailedURL(msg->realThumbUrl()));
  // Shown again: asked again, although the address failed before.
  bubble->setMessage(msg);
  ASSERT_TRUE(loaded(*bubble));
  EXPECT_EQ(gets("/files/missing/1/nothing.png"), 2u);
  EXPECT_FALSE(msg->thumbImage());
}

// The address names a host other than the file server's, so the bubble has to refuse it, keep the
// placeholder and log the refusal without the secret.
TEST_F(JQIMImageBubbleTest, OnlyTheFileServersPicturesLoad) {
  // Collecting starts before the bubble is shown, because the refusal is logged during display.
  jqimct::LogLines log;
  auto msg = picture("red-away.png", false, 300, 150);
  // The leading @ matters: put straight after a host name, it makes URL parsing read that name as
  // user info and take what follows the @ as the host.
  msg->setRemoteThumbUrl(std::string("@127.0.0.2:1/files/picture/300x150/red-away.png"));
  auto bubble = show<JQIMImageMsgView>(msg, 40, 125);
  // Checked right after display, with no waiting: the request must not have been started at all.
  EXPECT_TRUE(kits::WebImage::pendingURL(*bubble->thumbImageView()).empty());
  EXPECT_EQ(bubble->thumbImageView()->image(), JQIMSourceHelper::getImage("im_icon_imageDefault"));
  EXPECT_EQ(log.count("thumbnail not from the file server"), 1);
  EXPECT_EQ(log.count("ps-red-away.png"), 0);  // the secret stays out of the log
  // The masked form appears once, so the secret was replaced in the line and not merely absent
  // from it.
  EXPECT_EQ(log.count("******"), 1);
}

// The viewer gets two addresses: the one to show, which is the full picture's if the message has
// one and otherwise the thumbnail's, and the thumbnail's own.
TEST_F(JQIMImageBubbleTest, ATapOpensTheViewerWithTheFullOrTheThumbnailsAddress) {
  struct Case {
    bool full;
  };
  for (const Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.full ? "with a full picture" : "thumbnail only");
    auto msg = picture(c.full ? "red-full.png" : "red-thumb.png", false, 300, 150);
    if (c.full) {
      // Both addresses end in the same name and differ in the size part, 300x150 against 600x300,
      // so a mix-up of the two shows in the comparison below.
      msg->setRemoteUrl(std::string("/files/picture/600x300/red-full.png"));
      msg->setSecret(std::string("ps-red-full.png"));
    }
    auto held = server->hold(c.full ? "red-full.png" : "red-thumb.png");
    auto bubble = show<JQIMImageMsgView>(msg, 40, 125);
    // Tapped while the thumbnail still loads: the viewer grows from the placeholder.
    driver().tap(bubble->thumbImageView().get());
    auto* viewer = dynamic_cast<JQIMImageBrowserView*>(driver().findByClass("JQIMImageBrowserView"));
    ASSERT_TRUE(viewer);
    // The viewer lies on the key window and not inside the bubble, so it can cover the whole
    // screen.
    EXPECT_EQ(viewer->superviewPtr(), ui::Application::shared().keyWindow());
    EXPECT_EQ(viewer->orgImagUrl(), c.full ? msg->realOriginUrl() : msg->realThumbUrl());
    EXPECT_EQ(viewer->thubImageUrl(), msg->realThumbUrl());
    // The bubble opens the viewer itself; unlike a voice's tap, this one sends nothing up the
    // responder chain.
    EXPECT_TRUE(host->events.empty());  // no named event
    held.release();
    ASSERT_TRUE(waitFor([&] { return !viewer->isLoading(); }));
    driver().advance(1);
    viewer->hide();
    // Time for the viewer to go, so that the next case's search by class finds its own viewer and
    // not this one.
    driver().advance(1);
    driver().settle();
    bubble->removeFromSuperview();
  }
}

// --- voice ---

class JQIMAudioBubbleTest : public jqimbt::ServedBubbleScreen {
 protected:
  // The length is both a part of the address and the size announced in the message. With the kind
  // "len" the file fetched in these tests has exactly that many bytes, so it counts as complete.
  std::shared_ptr<JQIMAudioMessage> voice(const std::string& name, double seconds, bool own,
                                          const std::string& kind = "len", int64_t length = 3000) {
    auto m = std::make_shared<JQIMAudioMessage>();
    m->setMessageId("voice-" + name);
    m->setIsSender(own);
    m->setState(JQIMMsgStateAcked);
    m->setFromUser(std::string(own ? "me" : "adviser01"));
    m->setToUser(std::string(own ? "adviser01" : "me"));
    m->setAudioDuration(seconds);
    m->setRemoteUrl("/files/" + kind + "/" + std::to_string(length) + "/" + name);
    m->setFileName(name);
    m->setFileSize(ns::Value(length));
    return m;
  }
  // A voice whose file is on the phone at its full size.
  std::shared_ptr<JQIMAudioMessage> kept(const std::string& name, double seconds, bool own) {
    // The file gets 3000 bytes to match the length that voice() announces by default; with another
    // size it would not pass for a complete one. Its content is only filler.
    auto m = voice(name, seconds, own);
    const fs::path file = fs::path(kvx::testing::appHome()) / "voices" / name;
    fs::create_directories(file.parent_path());
    // The temporary stream is closed at the end of this statement, so the file has its full size
    // before a bubble looks at it.
    std::ofstream(file, std::ios::binary) << std::string(3000, 'v');
    m->setLocalUrl(file.string());
    return m;
  }
  // Voices are fetched with POST, pictures with GET, hence a counter of its own.
  size_t fetches(const std::string& path) const { return server->count("POST", path); }
  // This tells only that the download mark has been cleared, which happens after a failure too;
  // the callers check the outcome themselves.
  static bool fetched(const std::shared_ptr<JQIMAudioMessage>& msg) {
    return waitFor([&] { return !msg->isDownloading(); });
  }
};

TEST_F(JQIMAudioBubbleTest, WidthsLengthsAndRows) {
  struct Case {
    double seconds;
    double width;
    std::string label;
  };
  // The widths fit 70 points plus 3 for each whole second, limited to 0.7 of the 375-point screen.
  // 10.5 seconds count as 10 and give 100; 64.1 give 70 + 192 = 262; 70 would give 280 and stop at
  // 262.5. The bubble rounds up before adding 12, so the widest is 263 + 12 = 275. The label drops
  // the fraction as well: 0.9 reads 0''.
  const std::vector<Case> cases = {
      {0.9, 70, "0''"}, {10.5, 100, "10''"}, {60, 250, "60''"}, {64.1, 262, "64''"}, {70, 262.5, "70''"}, {0, 70, "0''"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    auto msg = kept("w.amr", c.seconds, false);
    EXPECT_DOUBLE_EQ(JQIMAudioMsgView::contentWidth(c.seconds), c.width);
    EXPECT_EQ(JQIMAudioMsgView::heightForRow(*msg), 65);
    auto bubble = show<JQIMAudioMsgView>(msg, 20, 85);
    EXPECT_EQ(bubble->timeLabel()->text(), c.label);
    // The bubble is 12 wider than the whole points of its content.
    EXPECT_EQ(bubble->backgroundImageView()->frame().size, cg::Size(std::ceil(c.width) + 12, 41));
    bubble->removeFromSuperview();
  }
}

// Both voices last 10 seconds, so the two bubbles have the same size and differ only in where the
// speaker and the length stand.
TEST_F(JQIMAudioBubbleTest, EachSidesLayout) {
  auto in = show<JQIMAudioMsgView>(kept("in.amr", 10, false), 40, 85);
  auto out = show<JQIMAudioMsgView>(kept("out.amr", 10, true), 120, 85);
  const cg::Size b = in->backgroundImageView()->frame().size;
  // 70 + 3 x 10 = 100 for the content, and 12 more for the bubble.
  ASSERT_EQ(b, cg::Size(112, 41));
  // Received: the speaker at the left, the length at the right.
  EXPECT_EQ(in->audioImageView()->frame(), cg::Rect(6 + 3 + 5, 10.5, 20, 20));
  // The label's 45 points end at the bubble's right edge: 112 - 45 = 67.
  EXPECT_EQ(in->timeLabel()->frame(), cg::Rect(112 - 45, 3, 45, 35));
  EXPECT_EQ(in->audioImageView()->image(), JQIMSourceHelper::getImage("im_voice_p6"));
  // Sent: the length at the content's origin, the speaker 40 in from the right.
  EXPECT_EQ(out->timeLabel()->frame(), cg::Rect(3, 3, 45, 35));
  // The speaker is centred in the height: (41 - 20) / 2 = 10.5.
  EXPECT_EQ(out->audioImageView()->frame(), cg::Rect(112 - 40, 10.5, 20, 20));
  EXPECT_EQ(out->audioImageView()->image(), JQIMSourceHelper::getImage("im_voice_p3"));
  EXPECT_EQ(out->audioImageView()->animationImages.size(), 3u);
  // At rest a bubble shows the last picture of its set, p3 for a sent voice and p6 for a received
  // one, while the animation starts from the first, p1 or p4.
  EXPECT_EQ(out->audioImageView()->animationImages[0], JQIMSourceHelper::getImage("im_voice_p1"));
  EXPECT_EQ(in->audioImageView()->animationImages[0], JQIMSourceHelper::getImage("im_voice_p4"));
  EXPECT_EQ(in->audioImageView()->animationDuration, 1);
}

// The download mark sits on the message, not on the bubble, so two bubbles showing one message
// share it and only the first starts a fetch.
TEST_F(JQIMAudioBubbleTest, AMissingFileIsFetchedOnceAndACompleteOneNever) {
  auto msg = voice("once.amr", 5, false);
  // Holding the answer keeps the message in its downloading state while the second bubble and the
  // tap are tried.
  auto held = server->hold("once.amr");
  auto bubble = show<JQIMAudioMsgView>(msg, 40, 85);
  EXPECT_TRUE(msg->isDownloading());
  // Shown again while it is fetched: no second fetch; a tap does nothing.
  auto second = show<JQIMAudioMsgView>(msg, 120, 85);
  // With the file still on its way there is nothing to play, so the tap must neither raise an
  // event nor set the playing mark.
  driver().tap(second->backgroundImageView().get());
  EXPECT_TRUE(host->events.empty());
  EXPECT_FALSE(msg->isPlaying());
  held.release();
  ASSERT_TRUE(fetched(msg));
  EXPECT_EQ(fetches("/files/len/3000/once.amr"), 1u);
  ASSERT_TRUE(fs::exists(msg->localUrl().value_or("")));
  // The size equals the announced one, which is what spares the later displays a fetch.
  EXPECT_EQ(fs::file_size(msg->localUrl().value_or("")), 3000u);
  // On the phone now: shown again, nothing fetched.
  show<JQIMAudioMsgView>(msg, 200, 85);
  second->setMessage(msg);
  EXPECT_FALSE(msg->isDownloading());
  auto whole = kept("whole.amr", 5, true);
  show<JQIMAudioMsgView>(whole, 280, 85);
  EXPECT_FALSE(whole->isDownloading());
  driver().settle();
  EXPECT_EQ(fetches("/files/len/3000/once.amr"), 1u);
  // HEAD and POST are both counted: a complete file must not even cause a question about its size.
  EXPECT_EQ(server->count("HEAD", "/files/len/3000/whole.amr") + fetches("/files/len/3000/whole.amr"), 0u);
}

// The mark has to be cleared after a failure as after a success; if it stayed, the message would
// look busy for good and neither a display nor a tap would start another fetch.
TEST_F(JQIMAudioBubbleTest, AFailedFetchClearsTheMarkAndTheNextDisplayOrTapTriesAgain) {
  auto msg = voice("broken.amr", 5, false, "status500", 400);
  auto held = server->hold("broken.amr");
  auto bubble = show<JQIMAudioMsgView>(msg, 40, 85);
  ASSERT_TRUE(msg->isDownloading());
  held.release();
  ASSERT_TRUE(fetched(msg));
  EXPECT_FALSE(msg->isDownloading());
  // One failed display makes one request: nothing is retried until the bubble is shown or tapped
  // again.
  const size_t first = fetches("/files/status500/400/broken.amr");
  EXPECT_EQ(first, 1u);
  // The next display asks again.
  held = server->hold("broken.amr");
  // The hold is renewed before each new attempt so the mark can be seen set before the next
  // failure clears it.
  bubble->setMessage(msg);
  EXPECT_TRUE(msg->isDownloading());
  held.release();
  ASSERT_TRUE(fetched(msg));
  EXPECT_EQ(fetches("/files/status500/400/broken.amr"), 2u);
  // So does a tap, which plays nothing.
  held = server->hold("broken.amr");
  // Without a file the tap starts a fetch in place of playing, so no event reaches the host.
  driver().tap(bubble->backgroundImageView().get());
  EXPECT_TRUE(msg->isDownloading());
  EXPECT_TRUE(host->events.empty());
  held.release();
  ASSERT_TRUE(fetched(msg));
  EXPECT_EQ(fetches("/files/status500/400/broken.amr"), 3u);
}

// The chat list's part: one player, the bubble that plays, stopped when another starts or
// the player ends.
class VoiceList : public jqimct::EventHost, public kits::AudioPlayerDelegate {
 public:
  // The base class records the event for the tests; its answer is ignored, and true is returned
  // only for the voice event, which this list handles.
  bool routerEventWithName(const std::string& name, const ns::Value& info) override {
    jqimct::EventHost::routerEventWithName(name, info);
    if (name != "JQIMAudioEvent") return false;
    const ns::Dictionary& d = info.dictionary();
    // The old sound stops for "play" and for "stop" alike, before a new player takes the place of
    // this one.
    if (player) player->stop();
    if (d.get("state").stringValue() == "play") {
      // The earlier bubble is stopped before the pointer to it is overwritten. The pointer is
      // weak, so a bubble that has since been destroyed is simply passed over.
      if (auto before = playing.lock()) before->stopPlaying();
      playing = d.get("msgView").objectAs<JQIMAudioMsgView>();
      auto msg = d.get("msg").objectAs<JQIMAudioMessage>();
      // create can return null, and then nothing sounds; the check below guards the calls on the
      // player.
      player = kits::AudioPlayer::create(msg->localUrl().value_or(""), nullptr);
      if (player) {
        player->setDelegate(std::static_pointer_cast<VoiceList>(shared_from_this()));
        player->play();
      }
    } else {
      playing.reset();
    }
    return true;
  }
  // The end of a sound reaches the player's delegate and not the bubble, so the list passes it on;
  // otherwise the animation would run on after the sound.
  void audioPlayerDidFinishPlaying(kits::AudioPlayer&, bool) override {
    if (auto p = playing.lock()) p->stopPlaying();
    playing.reset();
  }
  void audioPlayerDecodeErrorDidOccur(kits::AudioPlayer&, const std::string&) override {}
  std::shared_ptr<kits::AudioPlayer> player;
  // Weak, so remembering the bubble that plays does not keep it alive after it leaves the list.
  std::weak_ptr<JQIMAudioMsgView> playing;
};

TEST_F(JQIMAudioBubbleTest, PlayAndStopThroughTheList) {
  // The bubbles are put into the list and the list into the host, so an event going up the
  // responder chain meets the list first.
  auto list = std::make_shared<VoiceList>();
  list->setFrame(ui::Screen::mainScreen().bounds());
  host->addSubview(list);
  auto first = kept("one.amr", 8, false), second = kept("two.amr", 20, true);
  auto a = JQIMBaseMsgView::create<JQIMAudioMsgView>(cg::Rect(0, 60, 375, 65), first);
  auto b = JQIMBaseMsgView::create<JQIMAudioMsgView>(cg::Rect(0, 160, 375, 65), second);
  list->addSubview(a);
  list->addSubview(b);
  driver().settle();
  driver().tap(a->backgroundImageView().get());
  ASSERT_EQ(list->names(), std::vector<std::string>{"JQIMAudioEvent"});
  // This refers to data inside the recorded events, which may move when another is added; it is
  // used only before the next tap.
  const ns::Dictionary& play = list->events[0].second.dictionary();
  EXPECT_EQ(play.get("state").stringValue(), "play");
  EXPECT_EQ(play.get("msg").objectAs<JQIMAudioMessage>(), first);
  EXPECT_EQ(play.get("msgView").objectAs<JQIMAudioMsgView>(), a);
  // The bubble has set the message's mark and started its animation by the time the tap returns,
  // while the list has started the player.
  EXPECT_TRUE(first->isPlaying());
  EXPECT_TRUE(a->audioImageView()->isAnimating());
  ASSERT_TRUE(list->player);
  EXPECT_EQ(list->player->path(), first->localUrl().value_or(""));
  EXPECT_TRUE(list->player->isPlaying());
  // A second voice stops the first bubble.
  driver().tap(b->backgroundImageView().get());
  // The second tap sends "play" for another message, and the list answers by stopping the first
  // bubble; the bubbles do not know of each other.
  EXPECT_FALSE(first->isPlaying());
  EXPECT_FALSE(a->audioImageView()->isAnimating());
  EXPECT_TRUE(b->audioImageView()->isAnimating());
  EXPECT_EQ(list->player->path(), second->localUrl().value_or(""));
  driver().advance(0.4);
  jqimsb::writePng(driver(), "chat_voice_playing");
  // A tap on the playing one stops it.
  driver().tap(b->backgroundImageView().get());
  // The same bubble tapped while it plays sends "stop", so the state in the event is the one asked
  // for and not the one before the tap.
  EXPECT_EQ(list->events.back().second.dictionary().get("state").stringValue(), "stop");
  EXPECT_FALSE(second->isPlaying());
  EXPECT_FALSE(b->audioImageView()->isAnimating());
  // Played to the end: the list stops the bubble.
  driver().tap(a->backgroundImageView().get());
  ASSERT_TRUE(a->audioImageView()->isAnimating());
  // Ends the sound as if played through, which calls the list's delegate method; no tap and no
  // event take part.
  list->player->finishForTesting(true);
  driver().settle();
  EXPECT_FALSE(first->isPlaying());
  EXPECT_FALSE(a->audioImageView()->isAnimating());
}

// Whether the speaker moves depends on the message's mark alone: a bubble given a quiet message
// stops, and one given a playing message starts, with no tap in between.
TEST_F(JQIMAudioBubbleTest, TheAnimationFollowsTheMessageThroughReuse) {
  auto playing = kept("p.amr", 3, false), quiet = kept("q.amr", 4, false);
  // Marked before the bubble exists, as when a row scrolls back into view while its voice still
  // plays.
  playing->setIsPlaying(true);
  auto bubble = show<JQIMAudioMsgView>(playing, 40, 85);
  EXPECT_TRUE(bubble->audioImageView()->isAnimating());
  bubble->setMessage(quiet);
  EXPECT_FALSE(bubble->audioImageView()->isAnimating());
  bubble->setMessage(playing);
  EXPECT_TRUE(bubble->audioImageView()->isAnimating());
  // The animation moves on the dispatch clock through the three pictures.
  const auto frame0 = bubble->audioImageView()->displayedImage();
  // Three pictures share 1 second, so each stays for about 0.333; after 0.34 the next one must be
  // showing.
  driver().advance(0.34);
  EXPECT_NE(bubble->audioImageView()->displayedImage(), frame0);
  // This clears the mark on the message as well as the animation; with the mark left set, the next
  // display of the message would start the animation again.
  bubble->stopPlaying();
  EXPECT_FALSE(playing->isPlaying());
  EXPECT_FALSE(bubble->audioImageView()->isAnimating());
  // stopPlaying on a quiet message does nothing.
  bubble->setMessage(quiet);
  // The list may call this on a bubble that has been given another message meanwhile, so it has to
  // be harmless when nothing plays.
  bubble->stopPlaying();
  EXPECT_FALSE(quiet->isPlaying());
}

}  // namespace
