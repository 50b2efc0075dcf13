// The queue wait screen: its title, warning and status lines where the layout puts them, the
// texts a call sends, a nil text keeping the line, the front camera's picture in its preview
// area, and "取消排队" asking only what its delegate answers. The PNG with a queue position is
// in the call screen's tests (the screen as a customer meets it).
#include "UQChatWaitCtl.h"

#include <gtest/gtest.h>

#include "kvxWitnessTestSupport_test.h"

namespace {

struct WaitTest : ::testing::Test {
  camtest::Bundle bundle;
  std::unique_ptr<camtest::Screen> screen;
  std::shared_ptr<UQChatWaitCtl> wait = std::make_shared<UQChatWaitCtl>();
  void SetUp() override {
    camtest::useScreenSize(375, 667);
    kits::CaptureDevice::setCamerasForTesting(kits::CameraSet::BackAndFront);
    kits::CaptureDevice::setScenesForTesting({kvxIDCardDemo::scene(false)});
    screen = std::make_unique<camtest::Screen>();
  }
  void TearDown() override { UQGLRecord::closeCamera(); }
  void show() {
    screen->root->view()->addSubview(wait->view());
    screen->driver.settle();
  }
};

struct Answers : ns::Object, UQChatWaitDelegate {
  bool answers = true;
  std::vector<std::string> calls;
  bool endRequest() override {
    if (answers) calls.push_back("endRequest");
    return answers;
  }
  bool endConn() override {
    if (answers) calls.push_back("endConn");
    return answers;
  }
};

TEST_F(WaitTest, TitleLinesAndTheCameraPreview) {
  show();
  ASSERT_TRUE(screen->driver.findByText("视频认证"));
  EXPECT_EQ(wait->notiLab->text(), "排队和见证过程请不要切换程序，否则需要重新排队见证.");
  EXPECT_EQ(wait->notiLab->textColor(), cg::Color::red());
  EXPECT_EQ(wait->queueLab->text(), "你已取消排队");
  // Centred in the content area under the 44-point bar.
  EXPECT_EQ(wait->notiLab->center(), cg::Point(187.5, 623 * 0.5 - 40));
  EXPECT_EQ(wait->queueLab->center(), cg::Point(187.5, 623 * 0.5 - 20));
  EXPECT_EQ(wait->connBut->frame(), cg::Rect(20, 667 - 124, 335, 54));
  EXPECT_EQ(wait->connBut->currentTitle(), "取消排队");
  EXPECT_EQ(wait->previewView->frame(), cg::Rect(60, 667 * 0.5 + 25, 255, 667 * 0.5 - 115));

  // The shared recorder shows the front camera in the preview area.
  auto rec = UQGLRecord::currentShared();
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->m_preview, wait->previewView);
  EXPECT_EQ(rec->outDelegate.get(), static_cast<UQGLRecordDelegate*>(wait.get()));
  ASSERT_TRUE(rec->m_captureSession);
  EXPECT_TRUE(rec->m_captureSession->isRunning());
  EXPECT_EQ(rec->m_captureDevice->position(), kits::CaptureDevicePosition::Front);
  bool layer = false;
  for (const auto& l : wait->previewView->layer()->sublayers())
    layer = layer || std::dynamic_pointer_cast<kits::CaptureVideoPreviewLayer>(l) != nullptr;
  EXPECT_TRUE(layer);
  // The background picture is the bundle's.
  auto picture = screen->driver.find<ui::ImageView>(wait->view().get());
  ASSERT_TRUE(picture);
  EXPECT_TRUE(picture->image());
}

TEST_F(WaitTest, StatusTextsPositionsAndANilText) {
  show();
  for (const char* t : {"正在连接服务器...", "当前无坐席服务，您可稍后进行视频见证或选择继续等待", "等待坐席同意，请稍后...",
                        "正在连接视频...", "正在登陆视频服务...", "正在进入房间...", "进入房间...", "开始视频见证..."}) {
    wait->updateNoticeStr(std::string(t));
    EXPECT_EQ(wait->queueLab->text(), t);
  }
  wait->updateNoticeStr(std::nullopt);
  EXPECT_EQ(wait->queueLab->text(), "开始视频见证...");
  wait->updateNotice(ns::Value(3));
  EXPECT_EQ(wait->queueLab->text(), "您当前排在第3位");
  wait->updateNotice(ns::Value(0));
  EXPECT_EQ(wait->queueLab->text(), "您当前排在第0位");

  // Leaving: the capture stops and the recorder lets the screen go.
  wait->viewWillDisappear(false);
  auto rec = UQGLRecord::currentShared();
  EXPECT_FALSE(rec->m_captureSession);
  EXPECT_FALSE(rec->outDelegate);
}

TEST_F(WaitTest, CancelAsksOnlyWhatTheDelegateAnswers) {
  show();
  auto answers = std::make_shared<Answers>();
  wait->setDelegate(answers);
  screen->driver.tap(wait->connBut.get());
  EXPECT_EQ(answers->calls, (std::vector<std::string>{"endRequest", "endConn"}));
  answers->calls.clear();
  answers->answers = false;
  screen->driver.tap(wait->connBut.get());
  wait->doConn();
  EXPECT_TRUE(answers->calls.empty());
  answers.reset();
  screen->driver.tap(wait->connBut.get());  // a delegate gone: nothing
}

}  // namespace
