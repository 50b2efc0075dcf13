/*
 * Runs the view theme against a small bundle with two themes, checking what a view looks like
 * after it gets a class, after a theme change and after removal. Each theme joins a common style
 * sheet with one of its own, so a test can tell shared rules from overriding ones. A theme change
 * is followed by a drain of the main queue before anything is expected.
 */
#include "JQViewTheme.h"

#include <gtest/gtest.h>

#include "JQTestBundle.h"
#include "JQUIHelper.h"
#include "dispatch/Queue.h"
#include "graphics/Image.h"
#include "ui/Controls.h"

namespace {

// The starting theme is theme1. Files in a value are separated by "|", and the later sheet
// overrides the earlier one: ".IMListSubTitle" is #999999 from the common sheet and #8C8C8C once
// css/two.css follows it.
const char* kJvtConfig = R"(<config>
  <catalog name="system"><item name="theme" value="theme1"/></catalog>
  <catalog name="theme">
    <item name="theme1" value="css/common.css|css/one.css"/>
    <item name="theme2" value="css/common.css|css/two.css"/>
  </catalog>
</config>)";

class JQViewThemeTest : public ::testing::Test {
 protected:
  JQTestBundle bundle{{{"Info.plist", jqInfoPlist("1.0")},
                       {"Configuration.xml", kJvtConfig},
                       {"css/common.css", ".IMListSubTitle { color: #999999; font-size: 13; }\n"
                                          ".IMIconGroup { image: im_icon_group; corner-radius: 4; }\n"
                                          ".Odd { color: red; font-size: big; background-color: 12; }"},
                       {"css/one.css", ".IMBground { background-color: #F5F5F5; }\nUILabel { background-color: #FFFFFF; }"},
                       {"css/two.css", ".IMBground { background-color: #1E1E1E; }\n.IMListSubTitle { color: #8C8C8C; }"}}};
  void SetUp() override {
    std::filesystem::create_directories(bundle.dir / "Assets.bundle");
    // A picture cannot be given as text in the bundle's file list, so a solid blue one is written
    // here, before any test asks for it by name.
    cg::Image::withColor(cg::Color(0, 0, 1), {2, 2})->writePNG((bundle.dir / "Assets.bundle/im_icon_group.png").string());
  }
};

cg::Color jvtColor(const std::string& hex) { return JQUIHelper::colorWithHexString(hex); }

}  // namespace

TEST_F(JQViewThemeTest, ClassesStyleAtOnceAndOnEveryThemeChangeUntilRemoved) {
  auto label = std::make_shared<ui::Label>();
  addCssClass(label, ".IMListSubTitle");
  EXPECT_EQ(label->textColor(), jvtColor("#999999"));
  EXPECT_DOUBLE_EQ(label->font().pointSize(), 13);
  EXPECT_EQ(label->backgroundColor(), jvtColor("#FFFFFF"));  // its kind's rule too
  auto screen = std::make_shared<ui::View>();
  addCssClass(screen, ".IMBground");
  EXPECT_EQ(screen->backgroundColor(), jvtColor("#F5F5F5"));
  EXPECT_EQ(cssClassesOf(screen), std::vector<std::string>{".IMBground"});

  JQThemeManager::shareInstance()->setTheme("theme2");
  // Work that the theme change put on the main queue runs here; the expectations below rely on it
  // having finished.
  gcd::drainMainQueue();
  EXPECT_EQ(label->textColor(), jvtColor("#8C8C8C"));
  EXPECT_EQ(screen->backgroundColor(), jvtColor("#1E1E1E"));

  removeCss(screen);
  EXPECT_TRUE(cssClassesOf(screen).empty());
  JQThemeManager::shareInstance()->setTheme("theme1");
  gcd::drainMainQueue();
  // Removal does not undo a style: the view keeps the theme2 colour it had when its class was
  // taken away, while the label, still styled, goes back to theme1.
  EXPECT_EQ(screen->backgroundColor(), jvtColor("#1E1E1E"));
  EXPECT_EQ(label->textColor(), jvtColor("#999999"));
}

TEST_F(JQViewThemeTest, PicturesRadiiAndValuesThatDoNotParse) {
  auto icon = std::make_shared<ui::ImageView>();
  addCssClass(icon, ".IMIconGroup");
  ASSERT_TRUE(icon->image());
  // The picture written in SetUp is pure blue, so a high blue value shows that the named file was
  // the one loaded.
  EXPECT_GT(icon->image()->pixelAt(0, 0).b, 250);
  EXPECT_DOUBLE_EQ(icon->layer()->cornerRadius(), 4);

  auto odd = std::make_shared<ui::Label>();
  // A colour that neither the rule nor the control's default would give, so an unwanted change
  // would show.
  odd->setTextColor(cg::Color(0, 1, 0));
  addCssClass(odd, ".Odd");
  EXPECT_EQ(odd->textColor(), cg::Color(0, 1, 0));
  EXPECT_DOUBLE_EQ(odd->font().pointSize(), 17);
  // The unreadable "12" in ".Odd" does not displace the white that theme1's "UILabel" rule gives.
  EXPECT_EQ(odd->backgroundColor(), jvtColor("#FFFFFF"));
  // A class the theme lacks, an empty class and no view change nothing.
  auto plain = std::make_shared<ui::View>();
  addCssClass(plain, ".Missing");
  addCssClass(plain, "");
  addCssClass(std::shared_ptr<ui::View>(), ".IMBground");
  EXPECT_FALSE(plain->backgroundColor());
}

TEST_F(JQViewThemeTest, AViewThatGoesLeavesTheRegistry) {
  std::weak_ptr<ui::View> weak;
  {
    auto gone = std::make_shared<ui::View>();
    weak = gone;
    addCssClass(gone, ".IMBground");
  }
  // Shows that neither the styler nor the registry keeps the view alive.
  EXPECT_TRUE(weak.expired());
  JQThemeManager::shareInstance()->setTheme("theme2");
  gcd::drainMainQueue();
  // A new view may be given the address of the one that went; it must not inherit that view's
  // classes.
  auto next = std::make_shared<ui::View>();
  EXPECT_TRUE(cssClassesOf(next).empty());
}
