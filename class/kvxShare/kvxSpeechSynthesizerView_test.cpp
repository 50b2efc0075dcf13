/*
 * Drives the shared bar in a test window by taps, against test synthesisers that advance to a
 * given point on request. The fixture gives the bar its text and records each reported state, so
 * the tests can compare the order of states as well as titles and engine calls. Delays run on the
 * test clock: settle moves it just short of a delay or just past it to show when a change takes
 * place.
 */
#include "kvxSpeechSynthesizerView.h"

#include "kvxShareTestSupport_test.h"
#include "ui/Layer.h"

namespace {

using sharetest::ShareFixture;

struct SpeechBarTest : ShareFixture {
  std::shared_ptr<kvxSpeechSynthesizerView> bar;
  std::vector<int64_t> states;
  double W = 0, H = 0;
  void SetUp() override {
    ShareFixture::SetUp();
    // The base set-up has to run first, as the shared bar is built on the key window of this
    // moment.
    bar = kvxSpeechSynthesizerView::getSpeechSytheView();
    bar->initSpeechSynthesizerViewDataAndContent("上证指数今日上涨");
    bar->setSpeakState([this](int64_t s) { states.push_back(s); });
    W = screen.window->bounds().size.width;
    H = screen.window->bounds().size.height;
  }
  std::shared_ptr<kits::SpeechSynthesizer> tts() const {
    return kvxVoiceBroadcastManager::voiceBroadcastManager()->speechSynthesizer();
  }
  // Taps whatever the start button currently offers, so the same call starts, pauses or resumes.
  // The short settle stays well under the 0.3 s of a cancel's reset.
  void play() {
    screen.driver.tap(bar->startPalyBtn());
    settle(0.01);
  }
};

TEST_F(SpeechBarTest, LayoutOfTheBarAndItsSlide) {
  EXPECT_EQ(bar->speechSynthesizerView()->frame(), cg::Rect(0, H, W, 95));
  EXPECT_EQ(bar->blackBtn()->frame(), cg::Rect(0, 0, W, H - 95));
  EXPECT_DOUBLE_EQ(bar->blackBtn()->alpha(), 0);
  EXPECT_EQ(bar->onlinePlayBtn()->frame(), cg::Rect(0, 0, W / 3, 45));
  EXPECT_EQ(bar->offlinePlayBtn()->frame(), cg::Rect(W / 3, 0, W / 3, 45));
  EXPECT_EQ(bar->speechPersonBtn()->frame(), cg::Rect(2 * W / 3, 0, W / 3, 45));
  EXPECT_TRUE(bar->onlinePlayBtn()->isSelected());
  // (The platform's progress view keeps its own height.)
  EXPECT_EQ(bar->playProgressView()->frame().origin, cg::Point(0, 46));
  EXPECT_EQ(bar->playProgressView()->frame().size.width, W);
  EXPECT_NEAR(bar->startPalyBtn()->frame().origin.x, (W - 200) / 3 + 5, 1e-9);
  EXPECT_NEAR(bar->canclePlayBtn()->frame().origin.x, 2 * (W - 200) / 3 + 100, 1e-9);
  EXPECT_EQ(bar->startPalyBtn()->frame().origin.y, 56);
  EXPECT_EQ(bar->canclePlayBtn()->frame().size, cg::Size(90, 26));
  EXPECT_EQ(bar->startPalyBtn()->currentTitle(), "开始播放");
  EXPECT_EQ(bar->canclePlayBtn()->currentTitle(), "取消播放");
  EXPECT_EQ(bar->startPalyleftImeage()->frame(), cg::Rect(0, 0, 25, 25));
  ASSERT_EQ(bar->voiceNameArray().size(), 24u);
  EXPECT_EQ(bar->voiceNameArray()[0].dictionary().find("kvxPopMenuTitle")->stringValue(), "小燕-女青、中英、普通话");
  EXPECT_EQ(bar->voiceNameArray()[23].dictionary().find("voice_name")->stringValue(), "XiaoYun");
  EXPECT_TRUE(bar->voiceNameLocalArray().empty());

  bar->showSpeechSynthesizerView();
  settle(0.3);
  EXPECT_EQ(bar->speechSynthesizerView()->frame(), cg::Rect(0, H - 95, W, 95));
  // Reads the alpha on screen, after the 0.25 s fade has ended within the 0.3 s settled above.
  EXPECT_DOUBLE_EQ(bar->blackBtn()->layer()->presentationDouble("opacity"), 0.2);
  png("speech_bar");
  screen.driver.tapAt({W / 2, 100});  // the dimming closes it
  // No settle is needed: the bar is hidden as soon as the tap is handled.
  EXPECT_TRUE(bar->speechSynthesizerView()->isHidden());
  EXPECT_EQ(bar->speechSynthesizerView()->frame(), cg::Rect(0, H, W, 95));
  EXPECT_DOUBLE_EQ(bar->speechSynthesizerView()->alpha(), 0.3);
  EXPECT_DOUBLE_EQ(bar->blackBtn()->alpha(), 0);
}

TEST_F(SpeechBarTest, PlayPauseResumeAndCancelOnline) {
  bar->showSpeechSynthesizerView();
  settle();
  play();
  EXPECT_EQ(bar->startPalyBtn()->currentTitle(), "暂停播放");
  EXPECT_TRUE(bar->startPalyBtn()->isSelected());
  EXPECT_TRUE(tts()->isSpeaking());
  EXPECT_EQ(tts()->text(), "上证指数今日上涨");
  play();
  EXPECT_EQ(bar->startPalyBtn()->currentTitle(), "继续播放");
  EXPECT_TRUE(tts()->isPaused());
  play();
  EXPECT_EQ(bar->startPalyBtn()->currentTitle(), "暂停播放");
  EXPECT_FALSE(tts()->isPaused());
  EXPECT_EQ(states, (std::vector<int64_t>{1, 2, 1}));
  tts()->advanceForTesting(55);
  // 55 percent is 0.55, which rounds to 0.6.
  EXPECT_DOUBLE_EQ(bar->playProgressView()->progress(), 0.6);

  screen.driver.tap(bar->canclePlayBtn());
  EXPECT_EQ(bar->SpeakState(), 0);
  EXPECT_TRUE(tts()->isSpeaking());  // the reset comes 0.3 s later
  // Just past the 0.3 s, so the engine, the title and the progress have all been reset.
  settle(0.31);
  EXPECT_FALSE(tts()->isSpeaking());
  EXPECT_EQ(bar->startPalyBtn()->currentTitle(), "开始播放");
  EXPECT_DOUBLE_EQ(bar->playProgressView()->progress(), 0);
  EXPECT_EQ(states.back(), 0);
}

TEST_F(SpeechBarTest, APlaySoonAfterCancelIsStillResetAndTheEndReportsFinished) {
  bar->showSpeechSynthesizerView();
  play();
  screen.driver.tap(bar->canclePlayBtn());
  settle(0.1);
  // At 0.1 s the title is still 暂停播放, so the tap counts as a pause and leads to 继续播放.
  play();  // the title still says pause until the reset
  EXPECT_EQ(bar->startPalyBtn()->currentTitle(), "继续播放");
  settle(0.3);
  EXPECT_EQ(bar->startPalyBtn()->currentTitle(), "开始播放");  // the delayed reset ran anyway

  states.clear();
  play();
  tts()->advanceForTesting(100);
  EXPECT_DOUBLE_EQ(bar->playProgressView()->progress(), 1);
  // Still short of the 2 s wait that follows 100 percent, so only the start has been reported.
  settle(1.9);
  EXPECT_EQ(states, (std::vector<int64_t>{1}));
  // 2.1 s after the end: the wait is over and the first 3 is out.
  settle(0.2);
  EXPECT_EQ(states, (std::vector<int64_t>{1, 3}));
  // 2.5 s after the end, beyond the 2.3 s at which the cancel's reset runs.
  settle(0.4);
  EXPECT_EQ(states, (std::vector<int64_t>{1, 3, 3}));  // the cancel's reset reports the end again
  EXPECT_EQ(bar->startPalyBtn()->currentTitle(), "开始播放");
}

TEST_F(SpeechBarTest, ATitleOfNoneOfTheThreeReportsStoppedAndSendsNothing) {
  // Sets a title that startPlayAction does not know, so no branch is taken and the state stays at
  // 0.
  bar->startPalyBtn()->setTitle("x", ui::ControlStateNormal);
  bar->startPlayAction();
  EXPECT_EQ(states, (std::vector<int64_t>{0}));
  EXPECT_FALSE(tts()->isSpeaking());
}

TEST_F(SpeechBarTest, OfflineReadsWithTheDocumentViewerAndHasNoVoices) {
  bar->showSpeechSynthesizerView();
  settle();
  screen.driver.tap(bar->offlinePlayBtn());
  EXPECT_TRUE(bar->isNotOnlineSpeech());
  EXPECT_TRUE(bar->offlinePlayBtn()->isSelected());
  EXPECT_FALSE(bar->onlinePlayBtn()->isSelected());
  EXPECT_FALSE(bar->speechPersonBtn()->isEnabled());
  // The disabled button must not open a menu, so the weak pointer to it stays empty.
  screen.driver.tap(bar->speechPersonBtn());
  EXPECT_FALSE(bar->voiceMenu());
  png("speech_bar_offline");
  // Choosing the engine went through a cancel; its reset must be over before the next tap, or it
  // would stop the new reading.
  settle(0.4);

  play();
  auto doc = kvxUIDocumentViewController::getShareInstance();
  auto synth = doc->speechSynthesizer();
  ASSERT_TRUE(synth);
  EXPECT_EQ(synth->utterances().back(), (std::pair<std::string, std::string>{"上证指数今日上涨", "zh-CN"}));
  // The online synthesiser stays silent while the viewer reads.
  EXPECT_FALSE(tts()->isSpeaking());
  play();
  EXPECT_TRUE(synth->isPaused());
  play();
  EXPECT_FALSE(synth->isPaused());
  // The text has 8 characters, so position 4 is 0.5 and position 7 is 0.875.
  synth->advanceForTesting(4);
  EXPECT_DOUBLE_EQ(bar->playProgressView()->progress(), 0.5);
  synth->advanceForTesting(7);  // 0.87 → 0.9, still reading
  EXPECT_EQ(bar->SpeakState(), 1);
  states.clear();
  synth->advanceForTesting(8);  // the end, last at 0.87 → 0.9: not 1, nothing more
  EXPECT_TRUE(states.empty());
  // A text whose last word starts near its end rounds to 1: finished.
  play();
  doc->setSpeechInfoContent(std::string(40, 'a'));
  auto next = doc->speechSynthesizer();
  // 39 of 40 is 0.975 and rounds to 1, a value the 8-character text could not reach with its last
  // step at 7.
  next->advanceForTesting(39);
  next->advanceForTesting(40);
  EXPECT_EQ(states.back(), 3);

  screen.driver.tap(bar->onlinePlayBtn());
  EXPECT_TRUE(bar->speechPersonBtn()->isEnabled());
  EXPECT_EQ(tts()->parameterForKey(kits::kSpeechParamEngineType), kits::kSpeechTypeCloud);
}

TEST_F(SpeechBarTest, AVoiceFromTheMenuBecomesTheManagersVoice) {
  bar->showSpeechSynthesizerView();
  settle();
  screen.driver.tap(bar->speechPersonBtn());
  auto menu = bar->voiceMenu();
  ASSERT_TRUE(menu);
  // 0 marks the online list, from which the tapped row's index is looked up.
  EXPECT_EQ(bar->fromIndex(), 0);
  // The row is found by its displayed title, but the manager is given the entry's voice_name, here
  // catherine.
  auto* row = screen.driver.findByText("凯瑟琳-女青、英");
  ASSERT_TRUE(row);
  screen.driver.tap(row);
  settle();
  EXPECT_EQ(tts()->parameterForKey(kits::kSpeechParamVoiceName), "catherine");
}

}  // namespace
