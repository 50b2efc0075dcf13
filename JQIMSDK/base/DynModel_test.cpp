#include "DynModel.h"

#include <gtest/gtest.h>

#include "JQCacheVo.h"
#include "JQKeyedArchiver.h"
#include "foundation/Plist.h"

namespace {

TEST(DynModel, SetDictionaryReplacesButEmptyKeepsAndNullsDrop) {
  DynModel m;
  m.setString("x", "a");
  m.setDictionary(ns::Dictionary{});
  EXPECT_EQ(m.count(), 1u);
  m.setDictionary(nullptr);
  EXPECT_EQ(m.count(), 1u);
  m.setDictionary(ns::Dictionary{{"b", 1}, {"n", ns::Value()}});
  EXPECT_EQ(m.allKeys(), (std::vector<std::string>{"b"}));
  m.clearAll();
  EXPECT_EQ(m.count(), 0u);
}

TEST(DynModel, CopyKeepsClassAndDropsNulls) {
  JQCacheVo vo;
  vo.setCacheTime(60);
  vo.setObject(ns::Value(), "k");
  auto copy = vo.copy();
  EXPECT_EQ(copy->className(), "JQCacheVo");
  ASSERT_NE(std::dynamic_pointer_cast<JQCacheVo>(copy), nullptr);
  EXPECT_EQ(copy->getIntegerWithKey("cacheTime"), 60);
  EXPECT_EQ(copy->getObjectWithKey("k"), nullptr);
  // Shallow but independent dictionaries.
  copy->setInt(5, "cacheTime");
  EXPECT_EQ(vo.cacheTime(), 60);
}

TEST(DynModel, DictionaryIsLive) {
  DynModel m;
  m.dictionary()->set("a", 1);
  EXPECT_EQ(m.count(), 1u);
  EXPECT_EQ(m.getIntWithKey("a"), 1);
  EXPECT_EQ(m.allValues().size(), 1u);
}

TEST(DynModel, ArchiveRoundTripKeepsNullsAndClass) {
  JQCacheVo::registerArchiveClass();
  auto vo = std::make_shared<JQCacheVo>();
  vo->setData(ns::Dictionary{{"inner", ns::Dictionary{{"$null", 1}}}, {"nil", ns::Value()}});
  vo->setObject(ns::Value(), "k");
  vo->setString("15 apples", "s");
  auto bytes = JQKeyedArchiver::archivedDataWithRootObject(ns::Value(vo));
  ASSERT_TRUE(bytes);
  auto back = JQKeyedArchiver::unarchiveObjectWithData(*bytes);
  ASSERT_TRUE(back);
  auto restored = back->objectAs<JQCacheVo>();
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(*restored->dictionary(), *vo->dictionary());
  EXPECT_EQ(restored->getIntWithKey("s"), 15);
  ASSERT_NE(restored->getObjectWithKey("k"), nullptr);
  EXPECT_TRUE(restored->getObjectWithKey("k")->isNull());
}

TEST(DynModel, RestoredWithoutInnerMapHoldsNothing) {
  DynModel m;
  m.initWithCoder(ns::Dictionary{});
  EXPECT_EQ(m.getStringWithKey("a"), std::nullopt);
  EXPECT_EQ(m.count(), 0u);
  m.setInt(1, "a");
  EXPECT_EQ(m.count(), 0u);
  EXPECT_EQ(m.dictionary(), nullptr);
}

TEST(JQKeyedArchiver, RefusesWhatItCannotRead) {
  EXPECT_FALSE(JQKeyedArchiver::unarchiveObjectWithData(ns::Data{'h', 'i'}));
  ns::Dictionary unknown{{"$class", "Nope"}, {"$fields", ns::Dictionary{{"$dict", ns::Dictionary{}}}}};
  auto unknownBytes = ns::plistToBinary(
      ns::Value(ns::Dictionary{{"$archiver", "JQKeyedArchiver"}, {"$version", 1}, {"$top", unknown}}));
  ASSERT_TRUE(unknownBytes);
  EXPECT_FALSE(JQKeyedArchiver::unarchiveObjectWithData(*unknownBytes));
  auto foreign = JQKeyedArchiver::archivedDataWithRootObject(ns::Value(5));
  ASSERT_TRUE(foreign);
  EXPECT_EQ(JQKeyedArchiver::unarchiveObjectWithData(*foreign), ns::Value(5));
  struct Plain : ns::Object {};
  EXPECT_FALSE(JQKeyedArchiver::archivedDataWithRootObject(ns::Value(std::make_shared<Plain>())));
}

}  // namespace
