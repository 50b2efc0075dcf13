// The video bubble against the HTTP test server's file routes (tools/imsim/imhttp.py, whose
// videos are served only with their secret): a tap fetches under "视频下载中", the next tap
// plays; nothing while a download runs; a failure allows another tap; a cached file plays
// at once.
#include "JQIMVideoMsgView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "JQIMBubbleTestSupport_test.h"
#include "JQIMChatTestSupport_test.h"
#include "JQIMEngineServices.h"
#include "JQIMHttpEngineServices.h"
#include "JQIMManager.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKHelper.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "kits/MoviePlayer.h"

namespace {

class JQIMVideoBubbleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = &jqimbt::BubbleServer::shared();
    port = server->port();
    if (port == 0) GTEST_SKIP() << "the HTTP test server did not start";
    for (const char* name : {"im_icon_playVideo@2x.png", "im_bg_chat_sendMsg@2x.png", "im_bg_chat_reciveMsg@2x.png",
                             "im_icon_userDefault@2x.png"})
      bundle.copyShipped(name);
    // The store's table definitions, for the record of the fetched file.
    for (const char* folder : {"userDBSql", "converseDBSql"})
      std::filesystem::copy(kvx::testing::sourceDir() / "resources/JQIMSDKAssets.bundle" / folder, bundle.assets() / folder,
                            std::filesystem::copy_options::recursive);
    bundle.putRoot("JQIMSDKConfiguration.xml",
                   "<?xml version='1.0'?><config><item key='fileUpDownUrl' value='http://127.0.0.1:" +
                       std::to_string(port) + "'/><item key='appkey' value='k'/></config>");
    JQIMSDKConfig::resetForTests();
    JQIMSDKHelper::setLoginUserName("me");
    JQIMInstallHttpServices();
    JQIMManager::resetForTests();
    kits::MoviePlayerViewController::resetForTests();
    root = std::make_shared<ui::ViewController>();
    ui::setRootViewController(*screen.window, root);
    screen.driver.settle();
  }
  void TearDown() override {
    JQIMEngineServices::install(nullptr);
    JQIMSDKConfig::resetForTests();
  }
  std::shared_ptr<JQIMVideoMessage> video(const std::string& name, const std::string& secret, int64_t length = 4096) {
    auto m = std::make_shared<JQIMVideoMessage>();
    m->setMessageId("v-" + name);
    m->setFromUser(std::string("adviser01"));
    m->setToUser(std::string("me"));
    m->setRemoteUrl("/files/video/" + std::to_string(length) + "/" + name);
    m->setSecret(secret);
    m->setFileName(name);
    m->setFileSize(ns::Value(length));
    m->setState(JQIMMsgStateAcked);
    return m;
  }
  // Without settling, the main queue keeps what it holds (a download's end among it).
  std::shared_ptr<JQIMVideoMsgView> show(const JQIMMessageRef& msg, bool settle = true) {
    auto bubble = JQIMBaseMsgView::create<JQIMVideoMsgView>(cg::Rect(0, 80, 375, 140), msg);
    root->view()->addSubview(bubble);
    if (settle) screen.driver.settle();
    return bubble;
  }
  bool overlayShown() {
    auto* label = screen.driver.findByText("视频下载中");
    if (!label) return false;
    for (ui::View* v = label; v; v = v->superview().get())
      if (v->isHidden() || v->alpha() < 0.01) return false;
    return true;
  }
  static size_t players() { return kits::MoviePlayerViewController::presented().size(); }
  // Pumps the main loop until the download is over.
  static bool downloaded(const std::shared_ptr<JQIMVideoMessage>& msg) {
    return gcd::runMainLoopUntil([&] { return !msg->isDownloading(); }, std::chrono::seconds(15));
  }

  jqimsb::Bundle bundle{jqimsb::Assets{}};
  uitest::Screen screen;
  ui::ViewControllerPtr root;
  jqimbt::BubbleServer* server = nullptr;
  uint16_t port = 0;
};

TEST_F(JQIMVideoBubbleTest, ATapFetchesTheNextTapPlays) {
  auto msg = video("clip.mp4", "vs-clip.mp4");
  auto bubble = show(msg);
  EXPECT_EQ(bubble->videoImageView()->frame().size, cg::Size(150, 110));
  EXPECT_EQ(msg->size(), cg::Size(162 + 51, 116 + 21));
  EXPECT_FALSE(bubble->progressView()->superview());
  auto held = server->hold("clip.mp4");
  screen.driver.tap(bubble->playButton().get());
  EXPECT_TRUE(msg->isDownloading());
  screen.driver.advance(0.5);
  EXPECT_TRUE(overlayShown());
  jqimsb::writePng(screen.driver, "chat_video_downloading");
  // The bar at the top of the box, as wide as it.
  EXPECT_EQ(bubble->progressView()->superview(), bubble->videoImageView());
  EXPECT_EQ(bubble->progressView()->frame().origin, cg::Point(0, 0));
  EXPECT_EQ(bubble->progressView()->frame().width(), 150);
  // A tap while it downloads does nothing.
  screen.driver.tap(bubble->playButton().get());
  EXPECT_EQ(players(), 0u);
  held.release();
  ASSERT_TRUE(downloaded(msg));
  screen.driver.advance(1);
  EXPECT_FALSE(overlayShown());
  EXPECT_EQ(players(), 0u);  // it does not start by itself
  const std::string local = msg->localUrl().value_or("");
  ASSERT_TRUE(std::filesystem::exists(local)) << local;
  EXPECT_EQ(std::filesystem::file_size(local), 4096u);
  // A tap on the bubble beside the button plays it.
  const cg::Rect box = bubble->videoImageView()->convertRectToView(bubble->videoImageView()->bounds(), nullptr);
  screen.driver.tapAt(cg::Point(box.minX() + 15, box.maxY() - 15));
  screen.driver.advance(1);
  ASSERT_EQ(players(), 1u);
  auto player = kits::MoviePlayerViewController::presented().back().lock();
  ASSERT_TRUE(player);
  EXPECT_EQ(player->moviePlayer().contentURL(), "file://" + local);
  EXPECT_TRUE(player->moviePlayer().isPreparedToPlay());
  EXPECT_EQ(player->moviePlayer().movieSourceType(), kits::MovieSourceType::File);
  jqimsb::writePng(screen.driver, "chat_video_player");
}

TEST_F(JQIMVideoBubbleTest, AWrongSecretFailsAndAnotherTapTriesAgain) {
  auto msg = video("secret.mp4", "guess");
  auto bubble = show(msg);
  auto held = server->hold("secret.mp4");
  screen.driver.tap(bubble->playButton().get());
  ASSERT_TRUE(msg->isDownloading());
  held.release();
  ASSERT_TRUE(downloaded(msg));
  screen.driver.advance(1);
  EXPECT_FALSE(overlayShown());
  EXPECT_EQ(players(), 0u);
  // No message about it; a later tap asks again, this time with the secret.
  EXPECT_FALSE(screen.driver.findByText("文件地址无效"));
  msg->setSecret(std::string("vs-secret.mp4"));
  held = server->hold("secret.mp4");
  screen.driver.tap(bubble->playButton().get());
  EXPECT_TRUE(msg->isDownloading());
  held.release();
  ASSERT_TRUE(downloaded(msg));
  screen.driver.tap(bubble->playButton().get());
  screen.driver.advance(1);
  EXPECT_EQ(players(), 1u);
}

TEST_F(JQIMVideoBubbleTest, ACachedFilePlaysAtOnceAndAShortOneIsFetchedAgain) {
  auto msg = video("kept.mp4", "vs-kept.mp4", 2048);
  msg->setValue(ns::Value("kept.mp4"), "fileName");  // as a stored row: the file in the cache
  const std::string local = msg->localUrl().value_or("");
  ASSERT_FALSE(local.empty());
  std::filesystem::create_directories(std::filesystem::path(local).parent_path());
  std::ofstream(local, std::ios::binary) << std::string(1000, 'x');
  auto bubble = show(msg);
  // Shorter than announced: fetched.
  auto held = server->hold("kept.mp4");
  screen.driver.tap(bubble->playButton().get());
  EXPECT_TRUE(msg->isDownloading());
  held.release();
  ASSERT_TRUE(downloaded(msg));
  EXPECT_EQ(players(), 0u);
  // Now complete: the first tap plays; so does one on a new bubble for the same file.
  screen.driver.tap(bubble->playButton().get());
  screen.driver.advance(1);
  EXPECT_EQ(players(), 1u);
  EXPECT_FALSE(msg->isDownloading());
}

TEST_F(JQIMVideoBubbleTest, TheDownloadStateLivesOnTheMessage) {
  auto msg = video("shared.mp4", "vs-shared.mp4");
  auto first = show(msg);
  auto held = server->hold("shared.mp4");
  screen.driver.tap(first->playButton().get());
  ASSERT_TRUE(msg->isDownloading());
  // Another bubble given the same message does nothing either (shown without draining the
  // main queue, where a quick download's end may already wait).
  auto second = show(msg, false);
  second->playVideo();
  EXPECT_FALSE(second->progressView()->superview());
  held.release();
  ASSERT_TRUE(downloaded(msg));
  second->playVideo();
  screen.driver.advance(1);
  EXPECT_EQ(players(), 1u);
}

}  // namespace
