/*
 * Checks theme choice, sheet merging and the styling of views, first through the shared manager
 * with a small bundle, then on JQCssStyleSheet and JQCssDom directly, and last with the resources
 * folder. TestView records what it is given, so a test can tell which rules were applied from how
 * often they were applied. A theme change reaches the views when the main queue is drained, so
 * tests pump between setTheme and the checks that depend on it.
 */
#include "JQThemeManager.h"

#include <gtest/gtest.h>

#include "JQCacheHelper.h"
#include "JQTestBundle.h"
#include "dispatch/Queue.h"
#include "foundation/NotificationCenter.h"

namespace {

// theme1 and theme2 share css/a.css, theme3 names a file that is not in the bundle, and theme4
// climbs out of the resource folder.
const char* kConfig = R"(<config>
  <catalog name="system"><item name="theme" value="theme1"/></catalog>
  <catalog name="theme">
    <item name="theme1" value="css/a.css|css/b.css"/>
    <item name="theme2" value="css/a.css|css/c.css"/>
    <item name="theme3" value="css/missing.css"/>
    <item name="theme4" value="../escape.css"/>
  </catalog>
</config>)";

// Calls itself UILabel so that the UILabel type rules match. The field applied holds the last full
// rule set, not a sum of earlier ones.
struct TestView : JQStyleable {
  std::string className() const override { return "UILabel"; }
  void applyCss(const ns::Dictionary& p) override {
    applied = p;
    ++count;
  }
  ns::Dictionary applied;
  int count = 0;
};

class JQThemeManagerTest : public ::testing::Test {
 protected:
  // A member, so the bundle stands before the test body first calls shareInstance, whose
  // constructor reads it.
  JQTestBundle bundle{{{"Info.plist", jqInfoPlist("1.0")},
                       {"Configuration.xml", kConfig},
                       {"css/a.css", "/* base */ UILabel { color: red; font: 12 }\n.IMBground { background: white; }"},
                       {"css/b.css", ".IMBground { background: black } #title { color: blue }"},
                       {"css/c.css", "UILabel { color: green }"}}};
  void SetUp() override {
    token = ns::NotificationCenter::defaultCenter().addObserverForName(
        kJQThemeChangedNotification, ns::Value(), {}, [this](const ns::Notification& n) { posted.push_back(n.object.text()); });
  }
  void pump() { gcd::drainMainQueue(); }
  ns::ObserverToken token;
  std::vector<std::string> posted;
};

TEST_F(JQThemeManagerTest, FirstThemeFromConfigurationMergesSheets) {
  auto tm = JQThemeManager::shareInstance();
  EXPECT_EQ(tm->theme(), "theme1");
  EXPECT_EQ(JQCacheHelper::getItemWithKey("system_theme"), ns::Value("theme1"));
  ASSERT_TRUE(tm->hasRegistry());
  // b.css comes second in theme1, so its black replaces the white of a.css, while font 12 from
  // a.css survives.
  EXPECT_EQ(tm->getCssRulesetByCssKey(".IMBground")->get("background"), ns::Value("black"));
  EXPECT_EQ(tm->getCssRulesetByCssKey("UILabel")->get("font"), ns::Value("12"));
  auto view = std::make_shared<TestView>();
  addCss(view);
  addCssClass(view, ".IMBground");
  addCssId(view, "title");
  // The type rules give red and 12, the class adds black, and #title turns red into blue.
  EXPECT_EQ(view->applied, (ns::Dictionary{{"color", "blue"}, {"font", "12"}, {"background", "black"}}));
  pump();
  EXPECT_TRUE(posted.empty());  // the first theme of a process is not announced
}

TEST_F(JQThemeManagerTest, ChangeAppliesOnMainQueueAndAnnounces) {
  auto tm = JQThemeManager::shareInstance();
  auto view = std::make_shared<TestView>();
  addCss(view);
  tm->setTheme("theme2");
  EXPECT_EQ(view->applied.get("color"), ns::Value("red"));  // not before the main queue runs
  pump();
  EXPECT_EQ(view->applied.get("color"), ns::Value("green"));
  EXPECT_EQ(posted, (std::vector<std::string>{"theme2"}));
  // The shared file a.css was parsed per theme: theme2's merge left theme1's rules alone.
  size_t parsed = tm->sheetCache().parsedCount();
  tm->setTheme("theme1");
  pump();
  EXPECT_EQ(view->applied.get("color"), ns::Value("red"));
  // Going back to theme1 reuses its merged sheet, so nothing more is parsed.
  EXPECT_EQ(tm->sheetCache().parsedCount(), parsed);
  tm->setTheme("theme1");
  pump();
  // One post for theme2 and one for the return to theme1; naming the current theme again posts
  // nothing.
  EXPECT_EQ(posted.size(), 2u);
}

TEST_F(JQThemeManagerTest, ThemeWithoutSheetsIsStoredButChangesNothing) {
  auto tm = JQThemeManager::shareInstance();
  auto view = std::make_shared<TestView>();
  addCss(view);
  int before = view->count;
  tm->setTheme("theme3");
  tm->setTheme("theme4");  // a sheet outside the resource folder is not read
  pump();
  EXPECT_EQ(tm->theme(), "theme4");
  EXPECT_EQ(JQCacheHelper::getItemWithKey("system_theme"), ns::Value("theme4"));
  EXPECT_EQ(view->count, before);
  EXPECT_TRUE(posted.empty());
  // theme2 does have sheets, so the unchanged count below shows that the removed view is out of
  // the registry.
  removeCss(view);
  tm->setTheme("theme2");
  pump();
  EXPECT_EQ(view->count, before);
}

TEST_F(JQThemeManagerTest, StoredThemeWins) {
  // Stored before the manager exists, since its constructor reads the value; the configuration
  // alone would give theme1.
  JQCacheHelper::setItem("theme2", "system_theme");
  EXPECT_EQ(JQThemeManager::shareInstance()->theme(), "theme2");
}

TEST(JQThemeManagerBare, NoThemeNoRegistry) {
  JQTestBundle bundle({{"Info.plist", jqInfoPlist("1.0")}});
  auto tm = JQThemeManager::shareInstance();
  EXPECT_FALSE(tm->hasRegistry());
  auto view = std::make_shared<TestView>();
  addCss(view);
  addCssClass(view, ".IMBground");
  // With no sheet there is no registry, so both calls above return without touching the view.
  EXPECT_EQ(view->count, 0);
  tm->setTheme("");
  EXPECT_EQ(tm->theme(), "");
}

TEST(JQCssStyleSheet, ParsesListsAndMerges) {
  auto a = JQCssStyleSheet::parse("a, .b { x: 1; y : 2 } broken { z");
  auto b = JQCssStyleSheet::parse(".b { y: 3 } #c { w: 4 }");
  a->merge(*b);
  // Here a and .b came from one selector list, yet merging y: 3 into .b leaves a at 2, so the two
  // must not share a rule set.
  EXPECT_EQ(a->rulesetFor("a"), (ns::Dictionary{{"x", "1"}, {"y", "2"}}));
  EXPECT_EQ(a->rulesetFor(".b"), (ns::Dictionary{{"x", "1"}, {"y", "3"}}));
  EXPECT_EQ(a->rulesetFor("#c"), (ns::Dictionary{{"w", "4"}}));
  // A block that is never closed yields no rule set.
  EXPECT_FALSE(a->rulesetFor("broken"));
}

// A screen of list rows styles views by the thousand, each gone when its screen goes.
TEST(JQCssDom, ViewsGoneLeaveTheRegistryAsNewOnesCome) {
  JQCssDom dom(JQCssStyleSheet::parse(".IMBground { background: white }"));
  auto kept = std::make_shared<TestView>();
  dom.addSelector(kept, ".IMBground");
  for (int i = 0; i < 10000; ++i) {
    auto row = std::make_shared<TestView>();
    dom.addSelector(row, ".IMBground");
    ASSERT_EQ(row->count, 2);  // its type's rules, then with its class
    ASSERT_EQ(row->applied.get("background").text(), "white");
  }
  // 10001 views were added and one is alive. The bound allows some dead entries between clean-ups
  // but not growth with the number of rows.
  EXPECT_LT(dom.entryCount(), 200u);
  EXPECT_EQ(dom.viewCount(), 1u);
  EXPECT_TRUE(dom.isRegistered(kept));
  kept->count = 0;
  dom.refreshAll();
  EXPECT_EQ(kept->count, 1);
  // A full refresh clears the dead entries that were left.
  EXPECT_EQ(dom.entryCount(), 1u);
}

// A new view at the address of one gone (the registry knows views by address) is styled as
// itself: with its own type and classes, not the gone view's.
TEST(JQCssDom, ANewViewAtAGoneViewsAddressIsStyledAfresh) {
  JQCssDom dom(JQCssStyleSheet::parse("UILabel { color: red }\n.IMBground { background: white }\n.Other { font: 9 }"));
  TestView at;  // the one address; each owner below stands for one view's life there
  // The pointer aims at the same TestView while its ownership follows the int, so releasing the
  // int ends the view's life without freeing the address.
  auto viewAt = [&at](std::shared_ptr<int> life) { return std::shared_ptr<JQStyleable>(std::move(life), &at); };
  auto first = std::make_shared<int>(1);
  dom.addSelector(viewAt(first), ".Other");
  EXPECT_EQ(at.applied.get("font").text(), "9");
  first.reset();
  auto second = std::make_shared<int>(2);
  auto view = viewAt(second);
  EXPECT_FALSE(dom.isRegistered(view));
  at.applied = {};
  at.count = 0;
  dom.addSelector(view, ".IMBground");
  // Two applications, type and then class, as for a new view; font 9 from the first life must not
  // appear below.
  EXPECT_EQ(at.count, 2);
  EXPECT_EQ(at.applied, (ns::Dictionary{{"color", "red"}, {"background", "white"}}));
  EXPECT_TRUE(dom.isRegistered(view));
  // Removed, it takes no more refreshes; registered again, it starts with its type alone.
  dom.removeView(view);
  EXPECT_FALSE(dom.isRegistered(view));
  at.count = 0;
  dom.refreshAll();
  EXPECT_EQ(at.count, 0);
  dom.addView(view);
  EXPECT_EQ(at.applied, (ns::Dictionary{{"color", "red"}}));
  EXPECT_EQ(dom.viewCount(), 1u);
}

}  // namespace

namespace {

TEST(JQThemeManagerShipped, BundledConfigurationGivesBothThemes) {
  ::setenv("KVX_BUNDLE_DIR", (kvx::testing::sourceDir() / "resources").c_str(), 1);
  // Needed once the folder variable has changed, so that the manager is built from the resources
  // folder.
  ns::Bundle::resetForTests();
  auto tm = JQThemeManager::shareInstance();
  EXPECT_EQ(tm->theme(), "theme1");
  auto light = tm->getCssRulesetByCssKey(".IMBground");
  ASSERT_TRUE(light);
  EXPECT_EQ(light->get("background-color"), ns::Value("#F5F5F5"));
  tm->setTheme("theme2");
  gcd::drainMainQueue();
  EXPECT_EQ(tm->getCssRulesetByCssKey(".IMBground")->get("background-color"), ns::Value("#1E1E1E"));
  EXPECT_EQ(tm->getCssRulesetByCssKey(".IMIconGroup")->get("image"), ns::Value("im_icon_group"));
  ::unsetenv("KVX_BUNDLE_DIR");
  // Runs after the variable is cleared, so later tests do not keep this bundle.
  ns::Bundle::resetForTests();
}

}  // namespace
