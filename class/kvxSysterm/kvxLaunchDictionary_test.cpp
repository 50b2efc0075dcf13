/*
 * Checks that the kept dictionary reads back equal to the one given while adding no owner to the
 * objects in "APP". Use counts and weak pointers show the ownership; comparisons show the
 * contents.
 */
#include "kvxLaunchDictionary.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/Value.h"

namespace {

// An object that names itself in its own launch dictionary, as the host does.
struct LaunchHolder : ns::Object {
  kvxLaunchDictionary launch;
};

TEST(LaunchDictionary, KeepsEveryEntryAndTheObjectsWhileTheyLive) {
  auto window = std::make_shared<ns::Object>();
  ns::Dictionary d;
  d.set("APP", ns::Value(ns::Array{ns::Value(window), ns::Value("x"), ns::Value("3400")}));
  d.set("BlackTitle", ns::Value(ns::Array{ns::Value("1")}));
  kvxLaunchDictionary kept(d);
  EXPECT_EQ(kept.dictionary(), d);
  EXPECT_EQ(kept.dictionary().keys(), d.keys());
  EXPECT_EQ(kept.entries().get("BlackTitle"), d.get("BlackTitle"));
  EXPECT_TRUE(kept.entries().get("APP").array()[0].isNull());
  EXPECT_EQ(window.use_count(), 2);  // the test's and the dictionary d's, none of its own
  // The test's dictionary also owns the window, so it is emptied first; the reset below then drops
  // the last owner and the slot must read null.
  d = ns::Dictionary();
  window.reset();
  const ns::Dictionary after = kept.dictionary();
  ASSERT_EQ(after.get("APP").array().size(), 3u);
  EXPECT_TRUE(after.get("APP").array()[0].isNull());
  EXPECT_EQ(after.get("APP").array()[2], ns::Value("3400"));
}

TEST(LaunchDictionary, AHolderNamedInItsOwnDictionaryIsFreed) {
  auto holder = std::make_shared<LaunchHolder>();
  std::weak_ptr<LaunchHolder> weak = holder;
  // The temporary dictionary dies with this statement, leaving holder as the one strong owner. A
  // strong copy inside launch would keep the object alive past the reset.
  holder->launch.assign(ns::Dictionary{{"APP", ns::Value(ns::Array{ns::Value(holder)})}});
  EXPECT_EQ(holder->launch.dictionary().get("APP").array()[0].object(), holder);
  holder.reset();
  EXPECT_TRUE(weak.expired());
}

TEST(LaunchDictionary, WithoutAnArrayTheValueIsKeptAsItIs) {
  auto o = std::make_shared<ns::Object>();
  // An object under another key is kept as an ordinary value, and a text under "APP" passes
  // through untouched.
  ns::Dictionary d{{"APP", ns::Value("text")}, {"menuBarView", ns::Value(ns::Array{ns::Value(o)})}};
  kvxLaunchDictionary kept(d);
  EXPECT_EQ(kept.dictionary(), d);
  kept.clear();
  EXPECT_TRUE(kept.empty());
}

}  // namespace
