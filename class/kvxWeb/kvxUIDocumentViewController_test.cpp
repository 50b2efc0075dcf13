#include "kvxUIDocumentViewController.h"

#include <gtest/gtest.h>

#include "kvxSelector.h"

namespace {

struct DocumentProgress : kvxUIDocumentViewControllerSpeechProgressDelegate {
  std::vector<float> seen;
  void kvxUIDocumentViewControllerSpeechProgress(float p) override { seen.push_back(p); }
};

TEST(kvxUIDocumentViewControllerSpeech, PauseResumeStopAndProgressInHundredths) {
  auto doc = kvxUIDocumentViewController::getShareInstance();
  EXPECT_EQ(doc, kvxUIDocumentViewController::getShareInstance());
  auto progress = std::make_shared<DocumentProgress>();
  doc->setDelegate(progress);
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
  EXPECT_EQ(synth->utterances().size(), 1u);
  synth->advanceForTesting(3);  // 3/7 = 0.428... → 0.42
  EXPECT_FLOAT_EQ(doc->speechRate(), 0.42f);
  EXPECT_FLOAT_EQ(progress->seen.back(), 0.42f);
  doc->setSpeechInfoStatus(7);  // unknown: nothing
  EXPECT_TRUE(doc->isSpeech());
  doc->setSpeechInfoStatus(2);
  EXPECT_FALSE(doc->isSpeech());
}

TEST(kvxUIDocumentViewControllerSpeech, AnEmptyTextOnlyClearsAndANewOneStartsAfresh) {
  auto doc = kvxUIDocumentViewController::getShareInstance();
  doc->setSpeechInfoContent("甲乙");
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
  kvxperformSelector(made, ns::Value("setSpeechInfoContent:"), ns::Value("戊"));
  EXPECT_EQ(kvxperformSelector(made, ns::Value("isSpeech")), ns::Value(true));
}

}  // namespace
