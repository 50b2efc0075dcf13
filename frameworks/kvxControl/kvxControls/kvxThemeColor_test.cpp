/*
 * Checks the theme colour and font getters against small theme files, and at the end against the
 * shipped themes on a rendered screen. Most tests build a kvxtest::Bundle, write a plist for the
 * Black or White scheme, then call getters with an explicit scheme or let them use the current
 * index. The index and the colour cache are shared by the whole process, so loops that vary the
 * theme file or the index reset the shared manager before each case.
 */
#include "kvxThemeColor.h"

#include <gtest/gtest.h>

#include "device/Device.h"
#include "foundation/NotificationCenter.h"
#include "kvxColorFontManager.h"
#include "kvxControlsTestSupport.h"
#include "kvxThemeFont.h"

using kvxtest::sameRGB;

// Index 2 resolves to the same up colour as index 1, while 3, which is neither white value, gets
// the dark theme's 255,0,0.
TEST(kvxThemeColor, DefaultsWithoutThemeFilesFollowSchemeAndIndex) {
  kvxtest::Bundle bundle;
  EXPECT_TRUE(sameRGB(kvxThemeHQUpColor(0), 255, 0, 0));
  EXPECT_TRUE(sameRGB(kvxThemeHQUpColor(1), 255, 54, 49));
  struct Case {
    int index;
    int r, g, b;
  } cases[] = {{0, 255, 0, 0}, {1, 255, 54, 49}, {2, 255, 54, 49}, {3, 255, 0, 0}};
  for (const auto& c : cases) {
    // A fresh manager per case makes each index resolve its colour anew instead of reading one
    // cached by the case before.
    kvxColorFontManager::resetShareInstanceForTests();
    kvxSetCurrentThemeIndex(c.index);
    EXPECT_TRUE(sameRGB(kvxThemeHQUpColor(), c.r, c.g, c.b)) << "index " << c.index;
  }
}

// The Black file answers scheme 0, so each getter here passes 0 and does not depend on the current
// index.
TEST(kvxThemeColor, ThemeValueForms) {
  kvxtest::Bundle bundle;
  bundle.write("kvx.bundle/image/kvxTile.png", "");  // an unreadable picture
  bundle.plist("kvxColorFontFileBlack", ns::Dictionary{{"kvxBackgroundColor", "30,30,30,0.5"},
                                                      {"kvxBackgroundColorHQ", "30"},
                                                      {"kvxBackgroundColorJY", "-1,-1,-1,1"},
                                                      {"kvxBackgroundColorZX", "kvxTile.png"},
                                                      {"kvxBorderColor", ""}});
  EXPECT_TRUE(sameRGB(kvxThemeBackgroundColor(0), 30, 30, 30, 0.5));
  // Parts left out of the text count as 255: "30" sets only red and gives 30,255,255.
  EXPECT_TRUE(sameRGB(kvxThemeBackgroundColorHQ(0), 30, 255, 255));
  // Negative parts mean the clear colour, although the fourth part asks for full alpha.
  EXPECT_EQ(kvxThemeBackgroundColorJY(0), cg::Color::clear());
  // A picture that does not load gives the default colour.
  EXPECT_TRUE(sameRGB(kvxThemeBackgroundColorZX(0), 48, 48, 48));
  // An empty value counts as missing.
  EXPECT_TRUE(sameRGB(kvxThemeBorderColor(0), 48, 48, 48));
}

TEST(kvxThemeColor, PngValueIsTiledPicture) {
  kvxtest::Bundle bundle;
  // A real 2x2 red picture is encoded so that the value can be loaded; the pattern's first pixel
  // then proves that this picture was used.
  auto img = cg::Image::withColor(cg::Color::red(), {2, 2});
  auto png = img->pngData();
  bundle.write("kvx.bundle/image/kvxTile.png", std::string(png.begin(), png.end()));
  bundle.plist("kvxColorFontFileWhite", ns::Dictionary{{"kvxBackgroundColor", "kvxTile.png"}});
  cg::Color c = kvxThemeBackgroundColor(1);
  // This must be an ASSERT, because the next check dereferences the pattern.
  ASSERT_TRUE(c.isPattern());
  EXPECT_EQ(c.pattern->pixelAt(0, 0), (cg::Pixel{255, 0, 0, 255}));
}

TEST(kvxThemeColor, CachePerSchemeSurvivesIndexChange) {
  kvxtest::Bundle bundle;
  bundle.plist("kvxColorFontFileBlack", ns::Dictionary{{"kvxTextColorNormal", "1,2,3"}});
  bundle.plist("kvxColorFontFileWhite", ns::Dictionary{{"kvxTextColorNormal", "4,5,6"}});
  kvxSetCurrentThemeIndex(0);
  EXPECT_TRUE(sameRGB(kvxThemeTextColorNormal(), 1, 2, 3));
  kvxSetCurrentThemeIndex(1);
  EXPECT_TRUE(sameRGB(kvxThemeTextColorNormal(), 4, 5, 6));
  // Scheme 0 is asked for while the current index is 1: the switch must have left the dark entry
  // 1,2,3 in place beside the white one.
  auto dark = kvxColorFontManager::colorForKey("kvxTextColorNormal", 0);
  ASSERT_TRUE(dark);
  EXPECT_TRUE(sameRGB(*dark, 1, 2, 3));
  // Nothing clears a cache: a later colour stored by hand wins over the file.
  kvxColorFontManager::setColor(cg::Color::black(), "kvxTextColorNormal", 1);
  EXPECT_EQ(kvxThemeTextColorNormal(), cg::Color::black());
}

TEST(kvxThemeColor, EmptyKeyIsNeverCached) {
  kvxtest::Bundle bundle;
  EXPECT_TRUE(sameRGB(kvxThemePopMenuListTextColorSelected(0), 0, 171, 242));
  // Red is stored between two getter calls that both expect 0,171,242, so a stored colour that
  // leaked into the getter would show in the second call.
  kvxColorFontManager::setColor(cg::Color::red(), "", 0);
  EXPECT_FALSE(kvxColorFontManager::colorForKey("", 0));
  EXPECT_TRUE(kvxColorFontManager::kvxValueForKey("").isNull());
  EXPECT_TRUE(sameRGB(kvxThemePopMenuListTextColorSelected(1), 0, 171, 242));
  // The empty colour text: red 0, green and blue 255.
  EXPECT_TRUE(sameRGB(kvxThemeHQDetailHeaderBorderColor(1), 0, 255, 255));
}

TEST(kvxThemeColor, SpecialGetters) {
  kvxtest::Bundle bundle;
  bundle.plist("kvxColorFontFileBlack", ns::Dictionary{{"kvxHQTItleDownColor", "9,8,7"},
                                                      {"kvxHQSellVolumeColor", "1,1,1"},
                                                      {"kvxGridColor", "10,10,10"},
                                                      {"kvxViewBGColorToolbarTrend", "5,5,5"}});
  // The title colours have no default: the getter returns an empty optional when the theme does
  // not supply one, so callers must test it before use, as the down colour is tested below.
  EXPECT_FALSE(kvxThemeHQTitleUpColor(0));
  ASSERT_TRUE(kvxThemeHQTitleDownColor(0));
  EXPECT_TRUE(sameRGB(*kvxThemeHQTitleDownColor(0), 9, 8, 7));
  EXPECT_TRUE(sameRGB(kvxThemeHQSellVolumeColor(0), 1, 1, 1));
  EXPECT_TRUE(sameRGB(kvxThemeHQBuyVolumeColor(0), 255, 0, 0));  // the current up colour
  EXPECT_EQ(kvxThemeGridColorString(0), "10,10,10");
  // Only the Black file was written, so scheme 1 answers with its default text.
  EXPECT_EQ(kvxThemeGridColorString(1), "242,242,242");
  EXPECT_EQ(kvxHQFundFlowZLInColor(1), "255,49,47");
  EXPECT_FALSE(kvxStringWithThemeSubFix("x"));
  // The title-trend colour falls back to the title colour of the same scheme.
  EXPECT_TRUE(sameRGB(kvxThemeBackgroundColorTitleTrend(1), 35, 38, 52));
  EXPECT_TRUE(sameRGB(kvxThemeBackgroundColorToolBarTrend(0), 5, 5, 5));
  // Only the sign decides the colour: above zero is red, below is green, and exactly zero is grey.
  EXPECT_TRUE(sameRGB(kvxColorForYingKuiLv(0.5f), 255, 0, 0));
  EXPECT_TRUE(sameRGB(kvxColorForYingKuiLv(-0.5f), 0, 255, 0));
  EXPECT_TRUE(sameRGB(kvxColorForYingKuiLv(0), 170, 170, 170));
  // The argument of these is ignored: the current theme (dark) answers.
  EXPECT_TRUE(sameRGB(kvxHQTextColorOfTitle(1), 207, 207, 207));
}

TEST(kvxThemeColor, ParamColors) {
  {
    // The inner block ends this bundle's life before the second one is built, so the seven default
    // colours are checked with no theme file in the way.
    kvxtest::Bundle bundle;
    auto colors = kvxThemeHQParamColors();
    ASSERT_EQ(colors.size(), 7u);
    EXPECT_TRUE(sameRGB(colors[0], 255, 255, 255));
    EXPECT_TRUE(sameRGB(colors[5], 255, 132, 0));
    EXPECT_TRUE(sameRGB(colors[6], 0, 230, 0));
  }
  kvxColorFontManager::resetShareInstanceForTests();
  kvxtest::Bundle bundle;
  // A list in the theme replaces the default list as a whole: two entries give two colours, not
  // two followed by the remaining five defaults.
  bundle.plist("kvxColorFontFileWhite", ns::Dictionary{{"kvxHQParamsColors", ns::Array{"1,2,3", "4,5,6"}}});
  auto colors = kvxThemeHQParamColors(1);
  ASSERT_EQ(colors.size(), 2u);
  EXPECT_TRUE(sameRGB(colors[1], 4, 5, 6));
}

TEST(kvxThemeColor, CornerSize) {
  // A size needs exactly two parts. One part that is too small zeroes both, as "0.1,4" gives 0 by
  // 0 and not 0 by 4; the smallest accepted part lies somewhere above 0.1 and at or below 2.5.
  struct Case {
    const char* value;
    double w, h;
  } cases[] = {{"4,4", 4, 4}, {"0.1,4", 0, 0}, {"4", 0, 0}, {"4,4,4", 0, 0}, {"2.5,3", 2.5, 3}, {"", 0, 0}};
  for (const auto& c : cases) {
    // All cases write the same key, so the manager is reset before the new bundle supplies the
    // next value.
    kvxColorFontManager::resetShareInstanceForTests();
    kvxtest::Bundle bundle;
    bundle.plist("kvxColorFontFileBlack", ns::Dictionary{{"kvxViewCornerSize", c.value}});
    cg::Size s = kvxViewCornerSize();
    EXPECT_EQ(s.width, c.w) << c.value;
    EXPECT_EQ(s.height, c.h) << c.value;
  }
}

TEST(kvxThemeFont, SizesFromTheme) {
  {
    kvxtest::Bundle bundle;
    EXPECT_EQ(kvxThemeReportContentFont(false).pointSize(), 20);
    EXPECT_EQ(kvxThemeReportCodeFont().pointSize(), 13);
    EXPECT_EQ(kvxThemeReportTitleFont().fontName(), "HelveticaNeue");
    EXPECT_EQ(kvxThemeHQLeftFont(true).fontName(), "HelveticaNeue-Bold");
    EXPECT_EQ(kvxThemeHQLeftFont(false).pointSize(), 18);
    // No theme size exists in this bundle, so the size reads as below 1 and the provider's 11
    // points are used unchanged.
    kvxSetChartTextFontProvider([] { return cg::Font("HelveticaNeue", 11); });
    EXPECT_EQ(kvxThemeHQWudangFont().pointSize(), 11);
  }
  // Text "15" and number 15 must give the same size, while 0 is below 1 and falls back to 20.
  struct Case {
    ns::Value content;
    double size;
  } cases[] = {{0, 20}, {"15", 15}, {15, 15}};
  for (const auto& c : cases) {
    kvxColorFontManager::resetShareInstanceForTests();
    kvxtest::Bundle bundle;
    bundle.plist("kvxColorFontFileBlack", ns::Dictionary{{"kvxReportContentFont", c.content}});
    EXPECT_EQ(kvxThemeReportContentFont(true).pointSize(), c.size);
    EXPECT_EQ(kvxThemeReportContentFont(true).fontName(), "HelveticaNeue-Bold");
  }
}

TEST(kvxThemeFont, WudangGrowsOnTwoScreenSizes) {
  kvxtest::Bundle bundle;
  bundle.plist("kvxColorFontFileBlack", ns::Dictionary{{"kvxHQWuDangFont", "12"}});
  struct Case {
    double w, h, size;
  } cases[] = {{375, 667, 13}, {414, 736, 13}, {320, 568, 12}};
  // The theme file stays the same through the loop, so no reset is needed: the getter reads the
  // screen size on each call and turns 12 into 13 for the first two sizes only.
  for (const auto& c : cases) {
    dev::modifyFacts([&](dev::DeviceFacts& f) { f.screenSize = {c.w, c.h}; });
    EXPECT_EQ(kvxThemeHQWudangFont().pointSize(), c.size) << c.w;
  }
  // The changed screen size would otherwise carry over into later tests.
  dev::resetForTests();
}

TEST(kvxThemeColor, ShippedThemesAndSwitchRecoloursScreen) {
  // The repository's own theme files.
  ns::Bundle::resetForTests();
  // Values cached from an earlier test's bundle must not answer for the shipped files.
  kvxResetResourceCachesForTests();
  uitest::Screen screen;
  kvxSetCurrentThemeIndex(0);
  auto view = ui::View::make(cg::Rect(0, 0, 375, 667));
  view->setBackgroundColor(kvxThemeBackgroundColor());
  screen.window->addSubview(view);
  int posts = 0;
  ns::NotificationCenter::defaultCenter().addObserver(
      view.get(),
      [&](const ns::Notification&) {
        ++posts;
        view->setBackgroundColor(kvxThemeBackgroundColor());
      },
      KVXNotifi_ChangeTheme);
  // The sampled point lies inside the 375x667 view, so the pixel shows the view's background as it
  // is after the latest recolouring.
  auto probe = [&] {
    auto bmp = screen.driver.renderScreen(1);
    return bmp->pixelAt(100, 300);
  };
  EXPECT_EQ(probe(), (cg::Pixel{48, 48, 48, 255}));
  kvxChangeTheme(1);
  // The count is checked straight after the switch: the observer has to run inside kvxChangeTheme,
  // and after the index is set, or it would fetch the old colour.
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(probe(), (cg::Pixel{249, 249, 249, 255}));
  // The shipped white theme has its own values, not only the defaults.
  EXPECT_TRUE(sameRGB(kvxThemeBackgroundColorHQ(), 255, 255, 255));
  kvxChangeTheme(0);
  EXPECT_TRUE(sameRGB(kvxThemeBackgroundColorHQ(), 30, 30, 30));
  // The observer captures posts and view by reference, so it has to go before these locals do.
  ns::NotificationCenter::defaultCenter().removeObserver(view.get());
}
