#include "kvxFuctionListObj.h"

#include <gtest/gtest.h>

#include "kvxResourcePath.h"

TEST(kvxFuctionListObj, DefaultsWithoutAFile) {
  auto f = kvxFuctionListObj::getShareInstance();
  EXPECT_TRUE(f->bShowFiveTrend());
  EXPECT_FALSE(f->bTechDrawLine());
  EXPECT_EQ(f->nWuDangPosition(), 0);
  EXPECT_TRUE(f->bShowSuitable());
  EXPECT_FALSE(f->bShowHKCASVCM());
}

TEST(kvxFuctionListObj, AStoredFileReplacesEveryDefault) {
  ASSERT_TRUE(kvxSaveDictionaryPlist(ns::Dictionary{{"ShowAH", false}}, "kvxShowStyleList.plist"));
  auto f = kvxFuctionListObj::getShareInstance();
  EXPECT_FALSE(f->bShowAH());
  EXPECT_FALSE(f->bShowCountryFlag());
  EXPECT_FALSE(f->bShowFiveTrend());
  EXPECT_EQ(f->nQuoteShowStyle(), 0);
}

TEST(kvxFuctionListObj, SaveRoundTripsAndKeepsUnstoredValuesOut) {
  auto f = kvxFuctionListObj::getShareInstance();
  f->setNQuoteShowStyle(2);
  f->setNWuDangPosition(1);
  f->setBTechDrawLine(true);
  f->setBShowAH(false);
  f->setBShowVersion3(true);
  f->setNsTrendConfigName("x");
  ASSERT_TRUE(f->Save());
  auto stored = kvxLoadDictionaryPlist("kvxShowStyleList.plist");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->size(), 30u);
  EXPECT_TRUE(kvxDocumentsPath("kvxShowStyleList.plist.plist", false));
  kvxFuctionListObj::resetForTests();
  auto g = kvxFuctionListObj::getShareInstance();
  EXPECT_EQ(g->nQuoteShowStyle(), 2);
  EXPECT_EQ(g->nWuDangPosition(), 1);
  EXPECT_TRUE(g->bTechDrawLine());
  EXPECT_FALSE(g->bShowAH());
  EXPECT_TRUE(g->bShowFiveTrend());
  EXPECT_FALSE(g->bShowVersion3());
  EXPECT_FALSE(g->nsTrendConfigName());
}
