/*
 * Checks the shared viewer in two ways. The speech tests drive it directly, either moving the
 * synthesiser by hand or letting a test clock pace it, and compare the rates a recording delegate
 * collects. The road tests build a screen on a simulated server and let a request travel through
 * the local server and the application object until the viewer shows the saved file. Since the
 * viewer is shared by the whole process, the fixture and the clock test reset it before use so
 * that no path, page or synthesiser is carried in.
 */
#include "kvxUIDocumentViewController.h"

#include <gtest/gtest.h>

#include "net/HttpClient.h"
#include "kvxlocalHTTPServer.h"

#include <algorithm>

#include "kvxSelector.h"
#include "KVXAppObj.h"
#include "KVXUIBaseTitleView.h"
#include "SimPageSite.h"
#include "foundation/AppHome.h"
#include "foundation/FileManager.h"
#include "kvxHttpPrivate.h"
#include "kvxUINavigationController.h"
#include "kvxWebViewController.h"
#include "kvxWebScreenSimSupport_test.h"
#include "dispatch/Clock.h"
#include "foundation/URL.h"

namespace {

// Keeps each reported rate in order, so a test can look at the latest one.
struct DocumentProgress : kvxUIDocumentViewControllerSpeechProgressDelegate {
  std::vector<float> seen;
  void kvxUIDocumentViewControllerSpeechProgress(float p) override { seen.push_back(p); }
};

TEST(kvxUIDocumentViewControllerSpeech, PauseResumeStopAndProgressInHundredths) {
  auto doc = kvxUIDocumentViewController::getShareInstance();
  EXPECT_EQ(doc, kvxUIDocumentViewController::getShareInstance());
  // The viewer holds its delegate weakly; this local pointer is what keeps the recorder alive for
  // the test.
  auto progress = std::make_shared<DocumentProgress>();
  doc->setDelegate(progress);
  // Status 1 returns at once without a synthesiser and does not create one.
  doc->setSpeechInfoStatus(1);  // nothing to pause yet
  EXPECT_FALSE(doc->isSpeech());
  doc->setSpeechInfoContent("一二三四五六七");
  auto synth = doc->speechSynthesizer();
  ASSERT_TRUE(synth);
  EXPECT_TRUE(doc->isSpeech());
  EXPECT_EQ(synth->utterances().back().second, "zh-CN");
  doc->setSpeechInfoStatus(1);
  EXPECT_TRUE(synth->isPaused());
  doc->setSpeechInfoStatus(1);
  EXPECT_FALSE(synth->isPaused());
  doc->setSpeechInfoStatus(1);
  doc->setSpeechInfoStatus(0);  // a paused reading resumes instead of starting again
  EXPECT_FALSE(synth->isPaused());
  // Still one utterance after two resumes: continuing must not queue the text again.
  EXPECT_EQ(synth->utterances().size(), 1u);
  synth->advanceForTesting(3);  // 3/7 = 0.428... → 0.42
  EXPECT_FLOAT_EQ(doc->speechRate(), 0.42f);
  EXPECT_FLOAT_EQ(progress->seen.back(), 0.42f);
  // Falls into the default branch, so the reading goes on.
  doc->setSpeechInfoStatus(7);  // unknown: nothing
  EXPECT_TRUE(doc->isSpeech());
  doc->setSpeechInfoStatus(2);
  EXPECT_FALSE(doc->isSpeech());
}

TEST(kvxUIDocumentViewControllerSpeech, AnEmptyTextOnlyClearsAndANewOneStartsAfresh) {
  auto doc = kvxUIDocumentViewController::getShareInstance();
  doc->setSpeechInfoContent("甲乙");
  // Held here so that the old synthesiser can still be asked whether it stopped after the viewer
  // has let go of it.
  auto first = doc->speechSynthesizer();
  doc->setSpeechInfoContent("");
  EXPECT_EQ(doc->nsSpeechContent(), "");
  EXPECT_TRUE(first->isSpeaking());  // not stopped by an empty text
  doc->setSpeechInfoContent("丙丁");
  EXPECT_FALSE(first->isSpeaking());
  EXPECT_NE(doc->speechSynthesizer(), first);
  EXPECT_EQ(doc->speechSynthesizer()->utterances().back().first, "丙丁");
}

TEST(kvxUIDocumentViewControllerSpeech, KnownByNameAsTheSharedViewer) {
  kvxRegistryScope scope;
  kvxUIDocumentViewController::registerByName();
  auto made = kvxCreateObject("kvxUIDocumentViewController");
  EXPECT_EQ(made, kvxUIDocumentViewController::getShareInstance());
  // Goes through the registered selector, which takes its text from the first argument.
  kvxperformSelector(made, ns::Value("setSpeechInfoContent:"), ns::Value("戊"));
  EXPECT_EQ(kvxperformSelector(made, ns::Value("isSpeech")), ns::Value(true));
}

}  // namespace

// The document road end to end: a page of the local server asks for the simulator's demo
// document (20106), the server saves it and names it, the application object pushes the
// shared viewer, which shows the file under its busy ring and deletes it on back.
namespace {

// Sets up the whole road for each test, with an ordinary web screen as the one the viewer is
// pushed over and returns to.
struct DocumentRoadTest : kvxwebtest::ScreenOnSimTest {
  std::shared_ptr<kvxWebViewController> opener;

  void SetUp() override {
    ScreenOnSimTest::SetUp();
    sim.onFunction(20106, kvxsim::documentHandler());
    // The old viewer is dropped and the class registered before the application object appears,
    // since that object makes the viewer by name.
    kvxUIDocumentViewController::resetForTests();
    kvxUIDocumentViewController::registerByName();
    KVXAppObj::getShareInstance();
    opener = std::make_shared<kvxWebViewController>();
    opener->nHasToolbar = 0;
    showScreen(opener);
  }
  void TearDown() override {
    // The application object goes before the viewer is reset, and the base takes its screen down
    // last, after the opener is released.
    KVXAppObj::freeShareInstance();
    kvxUIDocumentViewController::resetForTests();
    kvxUIProgressView::resetForTests();
    opener.reset();
    ScreenOnSimTest::TearDown();
  }
  // The page's script asks the local server for the document (no view loads a route).
  void ask(const std::string& name) {
    net::HttpClientRequest r;
    r.url = base + "/reqxml?Action=20106&FILENAME=" + name;
    // The request carries the local server's page secret, as a page's own request would.
    r.headers.set(kvxPageSecretHeader, kvxLocalPageSecret());
    // No callbacks are given; the tests watch the viewer and not the answer.
    net::HttpClient::shared().start(std::move(r), net::HttpCallbacks{});
  }
};

TEST_F(DocumentRoadTest, APageDocumentOpensInTheSharedViewerAndIsDeletedOnBack) {
  ask("first.pdf");
  auto doc = kvxUIDocumentViewController::getShareInstance();
  // Waits for the push and for the end of the load. The page is tested for null first, because the
  // viewer may be on top before it has one.
  ASSERT_TRUE(until([&] { return nav->topViewController() == doc && doc->pWebView() && !doc->pWebView()->isLoading(); }));
  const std::string first = kvxHttpfilepath("/查看资讯/first.pdf");
  EXPECT_EQ(doc->nsFilePath(), first);
  EXPECT_EQ(*ns::readFileText(first), kvxsim::kSimDocument);
  EXPECT_EQ(doc->pWebView()->URL(), ns::URL::fileURLWithPath(first).absoluteString());
  EXPECT_EQ(doc->kvxTitleView()->nsTitle(), "详情");
  EXPECT_EQ(doc->pWebView()->frame().origin.y, doc->kvxTitleView()->frame().maxY());
  png("document_viewer_first");

  // A second document replaces the first in the same viewer.
  auto page = doc->pWebView();
  ask("second.pdf");
  const std::string second = kvxHttpfilepath("/查看资讯/second.pdf");
  ASSERT_TRUE(until([&] { return doc->nsFilePath() == second && !doc->pWebView()->isLoading(); }));
  // OpenDocument reuses its page view and only loads another address into it.
  EXPECT_EQ(doc->pWebView(), page);
  // The second document must not put the same viewer on the stack twice.
  EXPECT_EQ(std::count(nav->viewControllers().begin(), nav->viewControllers().end(), doc), 1);
  // Back deletes the file shown, only that one.
  doc->OnReturnBack();
  // Gives the pop time to finish before the top screen is checked.
  screen.driver.advance(1);
  EXPECT_FALSE(std::filesystem::exists(second));
  // The first file stays, because the viewer remembers only the latest path.
  EXPECT_TRUE(std::filesystem::exists(first));
  EXPECT_EQ(nav->topViewController(), opener);
}

TEST_F(DocumentRoadTest, TheBusyRingShowsWhileTheFileOpens) {
  auto doc = kvxUIDocumentViewController::getShareInstance();
  nav->pushViewController(doc, false);
  screen.driver.settle();
  // Called by hand, so the ring does not depend on how long a real load takes.
  doc->webViewDidStartLoad(*doc->pWebView());
  screen.driver.settle();
  auto ring = kvxUIProgressView::sharedOverlay();
  ASSERT_TRUE(ring);
  EXPECT_EQ(ring->nsShowMsg, "正在打开文件...");
  png("document_viewer_ring");
  // A failed load has to take the ring down just as a finished one does.
  doc->didFailLoadWithError(*doc->pWebView(), web::WebError{-1, "no", ""});
  screen.driver.settle();
  // The overlay may be gone, hidden or out of the view tree; each counts as not shown.
  EXPECT_TRUE(!kvxUIProgressView::sharedOverlay() || kvxUIProgressView::sharedOverlay()->isHidden() ||
              !kvxUIProgressView::sharedOverlay()->superview());
}

TEST_F(DocumentRoadTest, OnlyFilesOfThePageStoreAreDeletedAndOtherNotificationsAreIgnored) {
  const std::string outside = ns::temporaryDirectory() + "/keep.pdf";
  ASSERT_TRUE(ns::writeFile(outside, std::string_view("x"), true));
  const std::string inside = kvxHttpfilepath("/查看资讯/gone.pdf");
  // The folder may not exist yet, and the write below needs it.
  std::filesystem::create_directories(std::filesystem::path(inside).parent_path());
  ASSERT_TRUE(ns::writeFile(inside, std::string_view("x"), true));
  // Four refusals: a file elsewhere, a path that climbs out through "..", the store's root itself
  // and an empty path.
  for (const std::string& bad : {outside, kvxHttpRootFolder() + "/../keep.pdf", kvxHttpRootFolder(), std::string()})
    EXPECT_FALSE(kvxUIDocumentViewController::DeleteSavedFile(bad)) << bad;
  EXPECT_TRUE(std::filesystem::exists(outside));
  EXPECT_TRUE(kvxUIDocumentViewController::DeleteSavedFile(inside));
  EXPECT_FALSE(kvxUIDocumentViewController::DeleteSavedFile(inside));  // missing: ignored

  auto doc = kvxUIDocumentViewController::getShareInstance();
  nav->pushViewController(doc, false);
  screen.driver.settle();
  // The name is checked before the path is stored, so nothing is left for back to delete.
  doc->OpenDocument(ns::Notification{"Other", ns::Value(outside), {}});
  EXPECT_EQ(doc->nsFilePath(), "");
  // With the right name the outside path is accepted for showing, yet back must still leave the
  // file in place.
  doc->OpenDocument(ns::Notification{"KVXNotifi_OpenDocument", ns::Value(outside), {}});
  doc->OnReturnBack();
  screen.driver.advance(1);
  EXPECT_TRUE(std::filesystem::exists(outside));
  doc->setDocumentTitle("");
  EXPECT_EQ(doc->kvxTitleView()->nsTitle(), "详情");
  doc->setDocumentTitle("年报");
  EXPECT_EQ(doc->kvxTitleView()->nsTitle(), "年报");
}

// The text is 101 letters, a space and 98 letters, 200 units in all, so its second word begins at
// 102. The clock steps one word each 200 ms: 0 of 200 gives 0, then 102 of 200 gives 0.51.
TEST(kvxUIDocumentViewControllerSpeech, OnTheClockAWordAt101Of200ReportsAHalfAndNewTextRestarts) {
  gcd::TestClockScope clock;
  kvxUIDocumentViewController::resetForTests();
  auto doc = kvxUIDocumentViewController::getShareInstance();
  auto progress = std::make_shared<DocumentProgress>();
  doc->setDelegate(progress);
  doc->setSpeechInfoContent(std::string(101, 'a') + " " + std::string(98, 'b'));  // 200, a word at 102
  clock.advance(std::chrono::milliseconds(200));
  EXPECT_FLOAT_EQ(progress->seen.back(), 0.0f);
  clock.advance(std::chrono::milliseconds(200));
  EXPECT_FLOAT_EQ(progress->seen.back(), 0.51f);
  // Exactly at 101 of 200.
  doc->speechSynthesizer()->advanceForTesting(101);
  // 101 of 200 is 50.5 hundredths, cut to 50.
  EXPECT_FLOAT_EQ(doc->speechRate(), 0.5f);
  // Finished: the last progress again.
  clock.advance(std::chrono::milliseconds(200));
  EXPECT_FALSE(doc->isSpeech());
  // New content restarts from its beginning.
  doc->setSpeechInfoContent("一二三四");
  clock.advance(std::chrono::milliseconds(200));
  EXPECT_FLOAT_EQ(progress->seen.back(), 0.0f);
  doc->setSpeechInfoStatus(1);
  // Paused, so three seconds bring no new progress.
  clock.advance(std::chrono::seconds(3));
  EXPECT_FLOAT_EQ(progress->seen.back(), 0.0f);
  doc->setSpeechInfoStatus(1);
  clock.advance(std::chrono::milliseconds(200));
  // The second of four characters starts at 1, and 1 of 4 is 0.25.
  EXPECT_FLOAT_EQ(progress->seen.back(), 0.25f);
}

}  // namespace
