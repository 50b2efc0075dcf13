/*
 * Checks the typed accessors against the shared store: values round-trip, null and removal bring
 * back defaults, and empty keys leave no trace.
 */
#include "JQIMCacheHelper.h"

#include <gtest/gtest.h>

#include "foundation/UserDefaults.h"

namespace {

TEST(JQIMCacheHelper, TypedValuesSurviveANewReader) {
  JQIMCacheHelper::setValue("alice", kJQIMUserNameKey);
  JQIMCacheHelper::setInteger(7, "JQIMSDK_GUJIAYUJING_MSGCOUNT");
  JQIMCacheHelper::setDouble(1.5, "kLASTSENDINITMSG_TIME");
  JQIMCacheHelper::setFloat(2.5f, "f");
  JQIMCacheHelper::setBool(true, "JQIMLoginFlag");
  JQIMCacheHelper::setURL(std::string("https://h/x"), "u");
  // A second reader on the same suite shows that the values reached the store itself and not just
  // the instance that wrote them.
  ns::UserDefaults fresh(ns::UserDefaults::standardUserDefaults()->suiteName());
  EXPECT_EQ(fresh.objectForKey(kJQIMUserNameKey), ns::Value("alice"));
  EXPECT_EQ(fresh.integerForKey("JQIMSDK_GUJIAYUJING_MSGCOUNT"), 7);
  EXPECT_EQ(JQIMCacheHelper::doubleForKey("kLASTSENDINITMSG_TIME"), 1.5);
  EXPECT_EQ(JQIMCacheHelper::floatForKey("f"), 2.5f);
  EXPECT_TRUE(JQIMCacheHelper::boolForKey("JQIMLoginFlag"));
  EXPECT_EQ(JQIMCacheHelper::URLForKey("u"), "https://h/x");
}

TEST(JQIMCacheHelper, NullClearsAndRemovalGivesDefaults) {
  JQIMCacheHelper::setInteger(3, "n");
  JQIMCacheHelper::setValue("x", "v");
  // Writing null must erase the "x" stored just before, not keep a null entry.
  JQIMCacheHelper::setValue(ns::Value(), "v");
  EXPECT_TRUE(JQIMCacheHelper::valueForKey("v").isNull());
  JQIMCacheHelper::removeObjectForKey("n");
  // The removed integer is read as three types, each giving its own default: 0, false and absent.
  EXPECT_EQ(JQIMCacheHelper::integerForKey("n"), 0);
  EXPECT_FALSE(JQIMCacheHelper::boolForKey("n"));
  EXPECT_EQ(JQIMCacheHelper::URLForKey("n"), std::nullopt);
}

TEST(JQIMCacheHelper, EmptyKeysDoNothing) {
  JQIMCacheHelper::setValue("x", "");
  JQIMCacheHelper::setBool(true, "");
  EXPECT_TRUE(JQIMCacheHelper::valueForKey("").isNull());
  EXPECT_FALSE(JQIMCacheHelper::boolForKey(""));
  EXPECT_EQ(JQIMCacheHelper::doubleForKey(""), 0);
  // Looks at the whole store, so it holds only if no entries remain from earlier tests.
  EXPECT_TRUE(ns::UserDefaults::standardUserDefaults()->dictionaryRepresentation().empty());
}

}  // namespace
