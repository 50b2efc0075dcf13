// The place, file and score bubbles and the notification tip cell on a 375-point screen,
// against the HTTP test server for the files: the place's outline, band and one event per
// tap; the file's layout, preview, fetch, tips and failure; the score card's sizes and rows by
// the session, the rating and the invitation's time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "JQIMBubbleTestSupport_test.h"
#include "JQIMFileHelper.h"
#include "JQIMFileMsgView.h"
#include "JQIMLocationMsgView.h"
#include "JQIMNotifyTipCell.h"
#include "JQIMScoreMsgView.h"
#include "dispatch/Clock.h"

namespace {

using jqimsb::rectNear;
namespace fs = std::filesystem;

// --- place ---

class JQIMLocationBubbleTest : public jqimct::BubbleScreen {
 protected:
  // All places share the same coordinates, so the bubbles differ only in address and side.
  static std::shared_ptr<JQIMLocationMessage> place(const std::string& id, const std::string& address, bool own) {
    auto m = std::make_shared<JQIMLocationMessage>();
    m->setMessageId(id);
    m->setIsSender(own);
    m->setState(JQIMMsgStateAcked);
    m->setAddress(address);
    m->setLatitude(31.2304);
    m->setLongitude(121.4737);
    return m;
  }
};

TEST_F(JQIMLocationBubbleTest, TheMapIsCutToTheBubbleWithTheAddressBand) {
  auto in = show<JQIMLocationMsgView>(place("loc-1", "上海市黄浦区中山东一路18号", false), 40, 160);
  auto out = show<JQIMLocationMsgView>(place("loc-2", "北京市西城区金融大街7号", true), 200, 160);
  auto bare = show<JQIMLocationMsgView>(place("loc-3", "", false), 360, 160);
  driver().advance(0.5);
  jqimsb::writePng(driver(), "chat_location_bubbles");
  // 24 points more than the bubble's own 116.
  EXPECT_EQ(JQIMLocationMsgView::heightForRow(*in->locationMsg()), 140);
  for (const auto& b : {in, out}) {
    // 188 points of content and 12 for the arrow's side make the 200 that the map and the band
    // then fill.
    EXPECT_EQ(b->backgroundImageView()->frame().size, cg::Size(188 + 12, 116));
    EXPECT_EQ(b->locationImageView()->frame(), cg::Rect(0, 0, 200, 116));
    // 86 + 30 = 116, so the band ends exactly at the map's foot.
    EXPECT_EQ(b->tipBand()->frame(), cg::Rect(0, 86, 200, 30));
    // The address keeps clear of the arrow's side (8) and the rounded other side (4).
    EXPECT_EQ(b->tipLabel()->frame(), b == in ? cg::Rect(8, 86, 188, 30) : cg::Rect(4, 86, 188, 30));
    // The mask covers the whole map, so the bubble's outline cuts the picture itself and not only
    // what lies behind it.
    EXPECT_EQ(b->locationImageView()->layer()->mask(), b->maskLayer());
    EXPECT_EQ(b->maskLayer()->frame(), cg::Rect(0, 0, 200, 116));
  }
  EXPECT_EQ(in->tipLabel()->text(), "上海市黄浦区中山东一路18号");
  // An address too long for the band's line is wrapped, whole, into its two lines.
  auto along = show<JQIMLocationMsgView>(place("loc-4", "广东省深圳市福田区深南大道6008号特区报业大厦东区", true), 200, 320);
  driver().settle();
  const cg::Rect tip = along->tipLabel()->frame();
  // With 1000 points to spare, sizeThatFits gives the height that the wrapped text really needs;
  // staying within the label's 30 means that no line is cut off.
  EXPECT_LE(along->tipLabel()->sizeThatFits(cg::Size(tip.width(), 1000)).height, tip.height());
  // A place without an address keeps an empty label, with no substitute text.
  EXPECT_EQ(bare->tipLabel()->text(), "");
  // The arrow is on opposite sides, so the two directions cannot share one mask picture.
  EXPECT_NE(in->maskLayer()->contents(), out->maskLayer()->contents());
  // The band darkens the map's foot; outside the outline the page shows.
  const cg::Rect r = in->locationImageView()->convertRectToView(in->locationImageView()->bounds(), nullptr);
  // 5 points above the foot lies inside the 30-point band, 40 points above it on the bare map. The
  // margin of 150 is over three channels, about 50 each, so slight differences in the map do not
  // pass for a band.
  const cg::Pixel band = jqimsb::pixelAt(driver(), r.minX() + 20, r.maxY() - 5);
  const cg::Pixel map = jqimsb::pixelAt(driver(), r.minX() + 20, r.maxY() - 40);
  EXPECT_LT(band.r + band.g + band.b, map.r + map.g + map.b - 150);
  // The two points lie in the map's rectangle but outside its outline, one at the rounded corner
  // and one on the arrow's side. Both must show the page's grey of 237.
  const cg::Pixel corner = jqimsb::pixelAt(driver(), r.maxX() - 1, r.minY() + 1);
  EXPECT_NEAR(corner.r, 237, 3);
  const cg::Pixel beside = jqimsb::pixelAt(driver(), r.minX() + 2, r.minY() + 2);
  EXPECT_NEAR(beside.g, 237, 3);
}

TEST_F(JQIMLocationBubbleTest, OneEventPerTapHoweverOftenReused) {
  auto bubble = show<JQIMLocationMsgView>(place("loc-a", "甲", false), 40, 160);
  // With the first and the last message the bubble is filled six times, changing sides on the way.
  // If each filling added another tap handler, the single tap below would be reported several
  // times.
  for (int i = 0; i < 4; ++i) bubble->setMessage(place("loc-" + std::to_string(i), "地址" + std::to_string(i), i % 2 == 0));
  auto last = place("loc-last", "最后", false);
  bubble->setMessage(last);
  driver().settle();
  driver().tap(bubble->locationImageView().get());
  driver().settle();
  // The whole list is compared, so a second event of any name fails too.
  ASSERT_EQ(host->names(), std::vector<std::string>{"JQIMLocationClickEvent"});
  // The event carries the message set last, as the same object, and not one from an earlier use of
  // the bubble.
  EXPECT_EQ(host->events[0].second.objectAs<JQIMLocationMessage>(), last);
  // A long press is the base's.
  driver().longPress(bubble->backgroundImageView().get());
  driver().settle();
  EXPECT_EQ(host->names().back(), "JQIMMsgLongPress");
}

// --- file ---

class JQIMFileBubbleTest : public jqimbt::ServedBubbleScreen {
 protected:
  // The kind and the length are part of the address and tell the server what to answer: the
  // defaults with the name "here" give /files/len/1500/here. The same length is stored as the
  // message's size, so a complete download matches what the message declares.
  std::shared_ptr<JQIMFileMessage> file(const std::string& name, bool own, const std::string& kind = "len",
                                        int64_t length = 1500, const std::string& id = "") {
    auto m = std::make_shared<JQIMFileMessage>();
    m->setMessageId("file-" + name + id);
    m->setIsSender(own);
    m->setState(JQIMMsgStateAcked);
    m->setFromUser(std::string(own ? "me" : "adviser01"));
    m->setToUser(std::string(own ? "adviser01" : "me"));
    m->setFileName(name);
    m->setSuffix(std::string("pdf"));
    // Left unset when empty, as a message with an id keeps its files in another folder than one
    // without.
    if (!id.empty()) m->setFileID(id);
    m->setRemoteUrl("/files/" + kind + "/" + std::to_string(length) + "/" + name);
    m->setFileSize(ns::Value(std::to_string(length)));
    return m;
  }
  static size_t previews() { return kits::DocumentPreviewController::presented().size(); }
  size_t fetches(const std::string& path) const { return server->count("POST", path); }
  // Also true at once when no download has started, so call it only after the tap that starts one.
  static bool fetched(const std::shared_ptr<JQIMFileMessage>& msg) {
    return waitFor([&] { return !msg->isDownloading(); });
  }
};

TEST_F(JQIMFileBubbleTest, IconNameAndSize) {
  auto in = show<JQIMFileMsgView>(file("年报2016", false, "len", 1500), 40, 96);
  // 5 bytes over 3 MB still read as 3.00MB, while 1500 / 1024 = 1.4648 gives 1.46KB: two decimals
  // in either unit.
  auto out = show<JQIMFileMsgView>(file("委托单", true, "len", 3 * 1024 * 1024 + 5), 140, 96);
  driver().advance(0.5);
  jqimsb::writePng(driver(), "chat_file_bubbles");
  EXPECT_EQ(JQIMFileMsgView::heightForRow(*in->fileMsg()), 76);
  EXPECT_EQ(in->backgroundImageView()->frame().size, cg::Size(225 + 12, 56));
  // The card of 225 leaves 12 of the 237 points: 9 on the arrow's side and 3 on the other, which
  // swap with the direction. Above and below it 3 + 50 + 3 makes 56.
  EXPECT_TRUE(rectNear(in->fileImageView()->frame(), cg::Rect(9, 3, 225, 50)));
  EXPECT_TRUE(rectNear(out->fileImageView()->frame(), cg::Rect(3, 3, 225, 50)));
  EXPECT_EQ(in->fileIcon()->frame(), cg::Rect(5, 5, 40, 40));
  EXPECT_EQ(in->fileName()->frame(), cg::Rect(53, 5, 175, 20));
  EXPECT_EQ(in->fileSzie()->frame(), cg::Rect(53, 25, 175, 20));
  EXPECT_EQ(in->fileName()->text(), "年报2016");
  EXPECT_EQ(in->fileSzie()->text(), JQIMFileHelper::sizeformat(1500));
  EXPECT_EQ(in->fileSzie()->text(), "1.46KB");
  EXPECT_EQ(out->fileSzie()->text(), "3.00MB");
  // Grey both ways, so a received name stays readable on its white bubble.
  EXPECT_EQ(in->fileName()->textColor(), cg::Color::gray());
  EXPECT_EQ(in->fileSzie()->textColor(), cg::Color::gray());
  EXPECT_EQ(out->fileName()->textColor(), cg::Color::gray());
  EXPECT_EQ(in->fileImageView()->alpha(), 0.8);
}

TEST_F(JQIMFileBubbleTest, ASentFileDoesNothingAReceivedCompleteOneIsPreviewed) {
  auto sent = file("sent", true);
  auto own = show<JQIMFileMsgView>(sent, 40, 96);
  // A tap on an own file neither opens a preview nor starts a download.
  driver().tap(own->fileImageView().get());
  driver().settle();
  EXPECT_EQ(previews(), 0u);
  EXPECT_FALSE(sent->isDownloading());
  auto here = file("here", false);
  const std::string local = here->localUrl().value_or("");
  ASSERT_FALSE(local.empty());
  // The stream below creates the file but not its folder, so the folder has to exist first.
  fs::create_directories(fs::path(local).parent_path());
  // Exactly as many bytes as the message declares, so the local copy is a complete one.
  std::ofstream(local, std::ios::binary) << std::string(1500, 'p');
  auto bubble = show<JQIMFileMsgView>(here, 140, 96);
  driver().tap(bubble->fileImageView().get());
  driver().settle();
  ASSERT_EQ(previews(), 1u);
  EXPECT_EQ(kits::DocumentPreviewController::presented().back()->path(), local);
  EXPECT_EQ(bubble->controller(), kits::DocumentPreviewController::presented().back());
  // With the file already on disk, the server is asked neither for its contents nor for its
  // headers.
  EXPECT_EQ(server->count("POST", "/files/len/1500/here") + server->count("HEAD", "/files/len/1500/here"), 0u);
  // Closing the preview lets the bubble forget it.
  kits::DocumentPreviewController::presented().back()->endPreview();
  // The bubble holds the controller only while the preview is open, so a later tap starts afresh.
  EXPECT_FALSE(bubble->controller());
  // Nothing was handed to another program.
  EXPECT_TRUE(opened().empty());
}

TEST_F(JQIMFileBubbleTest, AMissingFileIsFetchedUnderTheLayerThenPreviewedOnTheNextTap) {
  // With an id, the message keeps its files in a folder of its own.
  auto msg = file("report", false, "len", 2048, "1700000000000");
  const std::string local = msg->localUrl().value_or("");
  ASSERT_NE(local.find("/file/"), std::string::npos) << local;
  auto bubble = show<JQIMFileMsgView>(msg, 40, 96);
  // Held before the tap, so the download is sure to be running during the checks that follow.
  auto held = server->hold("report");
  driver().tap(bubble->fileImageView().get());
  // Read with no time passed since the tap: the message is marked at once, which is what lets the
  // bubble ignore a second tap.
  EXPECT_TRUE(msg->isDownloading());
  driver().advance(0.3);
  EXPECT_TRUE(showsText("文件下载中"));
  jqimsb::writePng(driver(), "chat_file_downloading");
  // A tap while it downloads does nothing.
  driver().tap(bubble->fileImageView().get());
  EXPECT_EQ(previews(), 0u);
  held.release();
  ASSERT_TRUE(fetched(msg));
  driver().advance(0.5);
  EXPECT_FALSE(showsText("文件下载中"));
  EXPECT_TRUE(showsText("下载完成"));
  EXPECT_EQ(previews(), 0u);  // it does not open by itself
  // Two taps but one request, so the tap during the download did not start another.
  EXPECT_EQ(fetches("/files/len/2048/report"), 1u);
  ASSERT_TRUE(fs::exists(local)) << local;
  EXPECT_EQ(fs::file_size(local), 2048u);
  driver().advance(3);
  driver().tap(bubble->fileImageView().get());
  driver().settle();
  ASSERT_EQ(previews(), 1u);
  EXPECT_EQ(kits::DocumentPreviewController::presented().back()->path(), local);
  // Still one request: the second preview tap used the copy on disk.
  EXPECT_EQ(fetches("/files/len/2048/report"), 1u);
}

TEST_F(JQIMFileBubbleTest, AFailedFetchTipsAndTheNextTapTriesAgain) {
  // This kind of address makes the server fail the fetch, whatever the length says.
  auto msg = file("lost", false, "status500", 800);
  auto bubble = show<JQIMFileMsgView>(msg, 40, 96);
  driver().tap(bubble->fileImageView().get());
  ASSERT_TRUE(fetched(msg));
  driver().advance(0.5);
  EXPECT_TRUE(showsText("下载失败"));
  EXPECT_FALSE(showsText("文件下载中"));
  EXPECT_EQ(previews(), 0u);
  // Kept as a baseline, because one failed fetch may take more than one request; the later check
  // asks only that the number has grown.
  const size_t first = fetches("/files/status500/800/lost");
  EXPECT_GE(first, 1u);
  driver().advance(3);
  // Without the hold the second attempt could have failed already before it is seen to be running.
  auto held = server->hold("lost");
  driver().tap(bubble->fileImageView().get());
  EXPECT_TRUE(msg->isDownloading());
  held.release();
  ASSERT_TRUE(fetched(msg));
  EXPECT_GT(fetches("/files/status500/800/lost"), first);
}

TEST_F(JQIMFileBubbleTest, ANameIsTextAndTheFileIsOnlyPreviewed) {
  // The name contains markup and shell characters. They have to stay plain characters on the label
  // and in the local path.
  auto msg = file("<b>setup</b>.exe;rm -rf", false, "len", 100);
  msg->setSuffix(std::string("exe"));
  auto bubble = show<JQIMFileMsgView>(msg, 40, 96);
  EXPECT_EQ(bubble->fileName()->text(), "<b>setup</b>.exe;rm -rf");
  // No attributed text means that the tags were not interpreted as formatting.
  EXPECT_FALSE(bubble->fileName()->attributedText());
  const std::string local = msg->localUrl().value_or("");
  ASSERT_FALSE(local.empty());
  fs::create_directories(fs::path(local).parent_path());
  std::ofstream(local, std::ios::binary) << std::string(100, 'x');
  driver().tap(bubble->fileImageView().get());
  driver().settle();
  // The suffix exe makes no difference: the file goes to the same preview as a pdf.
  ASSERT_EQ(previews(), 1u);
  EXPECT_EQ(kits::DocumentPreviewController::presented().back()->path(), local);
  EXPECT_TRUE(opened().empty());
}

// --- score ---

class JQIMScoreBubbleTest : public jqimbt::ServedBubbleScreen {
 protected:
  // The dictionary is taken by value, because the title is added to it here and the caller's own
  // stays as it was.
  static std::shared_ptr<JQIMMessage> invitation(const std::string& id, ns::Dictionary ext) {
    auto m = std::make_shared<JQIMMessage>();
    m->setMessageId(id);
    m->setType(JQIMMsgTypeScore);
    m->setIsSender(false);
    m->setState(JQIMMsgStateAcked);
    m->setText(std::string("请您对本次服务进行评价"));
    ext.set("title", ns::Value("请您对本次服务进行评价"));
    m->setExt(ext);
    return m;
  }
  // The time in whole milliseconds, as text: with a clock at 1000 s, 600 gives "1600000", and a
  // negative number gives a time gone by. The cast drops the fraction, so 0 never gives a time
  // ahead of the clock, and such an invitation already counts as ended.
  static std::string msFromNow(double seconds) {
    return std::to_string(static_cast<int64_t>((gcd::now() + seconds) * 1000));
  }
};

TEST_F(JQIMScoreBubbleTest, RowsAndAreasByTheSessionTheRatingAndTheTime) {
  struct Case {
    std::string what;
    bool session;
    ns::Dictionary ext;
    double row, area;
  };
  // A card can be rated only with a session, no rating yet and a time that has not run out; it
  // then gets 30 points more, 202 for 172 and 160 for 130. A time of -1 or one that cannot be read
  // sets no limit, and a number is accepted as well as text.
  const std::vector<Case> cases = {
      {"no session", false, {}, 172, 130},
      {"no session, rated", false, {{"scoreStatus", "1"}, {"scoreLevel", "4"}}, 172, 130},
      {"open", true, {}, 202, 160},
      {"status 0", true, {{"scoreStatus", "0"}}, 202, 160},
      {"rated", true, {{"scoreStatus", "1"}, {"scoreLevel", "5"}}, 172, 130},
      {"no limit", true, {{"scoreTime", "-1"}}, 202, 160},
      {"unreadable time", true, {{"scoreTime", "tomorrow"}}, 202, 160},
      {"ends later", true, {{"scoreTime", msFromNow(600)}}, 202, 160},
      {"ended", true, {{"scoreTime", msFromNow(-600)}}, 172, 130},
      {"ends now", true, {{"scoreTime", msFromNow(0)}}, 172, 130},
      {"ended, as a number", true, {{"scoreTime", static_cast<int64_t>((gcd::now() - 1) * 1000)}}, 172, 130},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the session of the case before; without this a case with no session would inherit an
    // open one.
    JQIMInterfaceHelper::resetForTests();
    if (c.session) openKeFuSession();
    auto msg = invitation("score-" + c.what, c.ext);
    // The row's height is computed from the message alone, before a bubble exists, and must agree
    // with the area that the bubble then lays out.
    EXPECT_EQ(JQIMScoreMsgView::heightForRow(*msg), c.row);
    auto bubble = show<JQIMScoreMsgView>(msg, 20, c.row + 20);
    EXPECT_EQ(bubble->evaluateView()->frame().size, cg::Size(200, c.area));
    // The card's send button shows exactly when the row leaves it room.
    EXPECT_EQ(!bubble->evaluateView()->sendEvaluateBtn()->isHidden(), c.row == 202);
    // Nothing reaches past the row.
    EXPECT_LE(bubble->frame().height(), c.row + 20);
    // The cases share one screen and one position, so each bubble goes before the next comes.
    bubble->removeFromSuperview();
  }
}

TEST_F(JQIMScoreBubbleTest, OpenAndRatedCardsOnScreen) {
  openKeFuSession();
  // No time limit, so the card stays open however long the test runs.
  auto open = show<JQIMScoreMsgView>(invitation("score-open", {{"scoreTime", "-1"}}), 10, 222);
  auto rated = show<JQIMScoreMsgView>(invitation("score-rated", {{"scoreStatus", "1"}, {"scoreLevel", "4"}}), 240, 192);
  driver().advance(0.5);
  jqimsb::writePng(driver(), "chat_score_open_and_rated");
  // The line under the stars asks for a rating while the card is open, and puts the given level
  // into words once it is rated.
  EXPECT_EQ(open->evaluateView()->subtitleLab()->text(), "轻点星型来评分");
  EXPECT_EQ(rated->evaluateView()->subtitleLab()->text(), "很满意");
  EXPECT_TRUE(rated->evaluateView()->sendEvaluateBtn()->isHidden());
  // Four full stars on the rated card, none on the open one.
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(rated->evaluateView()->img(i)->image(), cg::Image::named(i <= 4 ? "score_img1" : "score_img")) << i;
    EXPECT_EQ(open->evaluateView()->img(i)->image(), cg::Image::named("score_img")) << i;
  }
  // On screen: the fourth star is orange, the fifth grey.
  auto centre = [&](const std::shared_ptr<ui::ImageView>& v) {
    const cg::Rect r = v->convertRectToView(v->bounds(), nullptr);
    return jqimsb::pixelAt(driver(), r.midX(), r.midY() + 2);
  };
  const cg::Pixel full = centre(rated->evaluateView()->img(4)), empty = centre(rated->evaluateView()->img(5));
  // Blue tells the two apart: orange has little of it, while the empty star's grey has much.
  EXPECT_GT(full.r, 220);
  EXPECT_LT(full.b, 120);
  EXPECT_GT(empty.b, 200);
  // A long press on the bubble is the base's.
  driver().longPress(open->backgroundImageView().get(), 1.0);
  driver().settle();
  // The whole list again: the long press must not also count as a tap on a star or on the card.
  EXPECT_EQ(host->names(), std::vector<std::string>{"JQIMMsgLongPress"});
}

// --- the notification tip cell ---

TEST(JQIMNotifyTipCellTest, TheDotAtTheRightEndCentred) {
  jqimsb::Bundle bundle;
  uitest::Screen screen;
  auto cell = std::make_shared<JQIMNotifyTipCell>(ui::TableViewCellStyle::Default, "notify");
  cell->setFrame(cg::Rect(0, 0, 375, 60));
  // Asked for before any layout, so the dot still has its provisional y of 20.
  auto& dot = cell->redDot();
  EXPECT_TRUE(dot->isHidden());
  EXPECT_EQ(dot->frame(), cg::Rect(335, 20, 12, 12));
  EXPECT_EQ(dot->layer()->cornerRadius(), 6);
  EXPECT_EQ(dot->backgroundColor(), cg::Color::red());
  EXPECT_EQ(dot->superviewPtr(), cell->contentView());
  cell->textLabel()->setText("新的朋友");
  cell->layoutIfNeeded();
  // Layout has centred it: (60 - 12) / 2 = 24. The x stays at 375 - 40 = 335.
  EXPECT_EQ(dot->frame(), cg::Rect(335, 24, 12, 12));
  // Above the text label.
  const auto& subs = cell->contentView()->subviews();
  // Later subviews are drawn over earlier ones, so a higher index puts the dot on top.
  size_t dotAt = 0, textAt = 0;
  for (size_t i = 0; i < subs.size(); ++i) {
    if (subs[i] == dot) dotAt = i;
    if (subs[i].get() == cell->textLabel()) textAt = i;
  }
  EXPECT_GT(dotAt, textAt);
  // Shown on a row of the list.
  auto root = std::make_shared<ui::ViewController>();
  ui::setRootViewController(*screen.window, root);
  root->view()->setBackgroundColor(cg::Color::white());
  cell->setFrame(cg::Rect(0, 100, 375, 60));
  root->view()->addSubview(cell);
  dot->setHidden(false);
  screen.driver.settle();
  jqimsb::writePng(screen.driver, "chat_notify_tip_cell");
  // The row begins at y = 100 and the dot covers 335 to 347 across and 124 to 136 down, so this is
  // its centre.
  const cg::Pixel p = jqimsb::pixelAt(screen.driver, 341, 130);
  EXPECT_GT(p.r, 230);
  EXPECT_LT(p.g, 40);
  // A lower row moves the dot up: (44 - 12) / 2 = 16. Its place follows the current height and is
  // not fixed at the first layout.
  cell->setFrame(cg::Rect(0, 100, 375, 44));
  cell->layoutIfNeeded();
  EXPECT_EQ(dot->frame(), cg::Rect(335, 16, 12, 12));
}

}  // namespace
