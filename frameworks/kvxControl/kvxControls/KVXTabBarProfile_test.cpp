/*
 * Checks how the profile is read from property lists, how entries are parsed and found, and how
 * the tab bar lays out, selects and draws its items. Profile tests write lists into a test bundle,
 * load the shared profile and compare its fields. Bar tests create the shared profile first,
 * because items and bar read their settings from it, then ask for slot positions, tap on a test
 * screen or inspect rendered pixels.
 */
#include "KVXTabBarProfile.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "KVXCSystermConfig.h"
#include "KVXUITabBar.h"
#include "foundation/Plist.h"
#include "kvxControlsTestSupport.h"
#include "kvxThemeIndex.h"
#include "kvxUIImagePrivate.h"
#include "kvx_test_png.h"

namespace {

struct ProfileTest : ::testing::Test {
  kvxtest::Bundle bundle;
  void SetUp() override {
    // LoadTabBarItem returns early without the system settings, so each fixture test needs them in
    // place before it loads.
    bundle.plist("kvxSystermSetting", ns::Dictionary{{"MainTitle", "t"}});
    KVXCSystermConfig::initShareClass();
  }
  // Builds a profile list: each string becomes one toolbar entry, and extra supplies the layout
  // keys beside them.
  static ns::Dictionary profile(std::vector<std::string> entries, ns::Dictionary extra = {}) {
    ns::Array tabs;
    for (auto& e : entries) tabs.push_back(ns::Dictionary{{"kvxToolbarItem", e}});
    extra.set("kvxToolbar", tabs);
    return extra;
  }
};

TEST_F(ProfileTest, EntriesAndLayoutKeysOfTheThemesFile) {
  // The first entry leaves both image fields empty, which must not shift the name out of the
  // fourth field.
  bundle.plist("kvxTabBarProfile", profile({"10001|||Home", "10005|a.png|b.png|More"}, {{"DrawName", 1}, {"MarginHead", 4}}));
  bundle.plist("kvxTabBarProfileForWhite", profile({"10002"}));
  auto p = KVXTabBarProfile::shareInstance();
  p->LoadTabBarItem();
  ASSERT_EQ(p->ayTabBarItem.size(), 2u);
  EXPECT_EQ(p->ayTabBarItem[1]->nPageID, 0x10005u);
  EXPECT_EQ(p->ayTabBarItem[1]->nsImgNormal, "a.png");
  EXPECT_EQ(p->ayTabBarItem[1]->nsPageName, "More");
  EXPECT_EQ(p->nDrawName, 1);
  EXPECT_EQ(p->nMarginHead, 4);
  EXPECT_EQ(p->nMaxDisplay, 0);  // missing key reads 0 once entries loaded
  // Reloading the same object under another theme must replace the two entries, not add to them.
  kvxSetCurrentThemeIndex(1);
  p->LoadTabBarItem();
  ASSERT_EQ(p->ayTabBarItem.size(), 1u);
  EXPECT_EQ(p->ayTabBarItem[0]->nPageID, 0x10002u);
  // No list belongs to theme 5, so the load has to end empty and not keep the white theme's tab.
  kvxSetCurrentThemeIndex(5);
  p->LoadTabBarItem();
  EXPECT_FALSE(p->HaveTabBarItem());
}

TEST_F(ProfileTest, WithoutEntriesTheLayoutKeepsItsDefaults) {
  // The keys are present but the entry list is empty, so neither 3 nor 5 may reach the profile.
  bundle.plist("kvxTabBarProfile", profile({}, {{"MaxDisplay", 3}, {"DrawNameColor", 5}}));
  auto p = KVXTabBarProfile::shareInstance();
  p->LoadTabBarItem();
  EXPECT_EQ(p->nMaxDisplay, -1);
  EXPECT_EQ(p->nDrawNameColor, -1);
  EXPECT_EQ(p->nDrawNameColorSel, -1);
}

TEST_F(ProfileTest, NothingLoadsBeforeTheSettings) {
  // Undoes the fixture's setup: the list exists, but the settings it depends on are gone.
  KVXCSystermConfig::freeShareClass();
  bundle.plist("kvxTabBarProfile", profile({"10001"}));
  auto p = KVXTabBarProfile::shareInstance();
  p->LoadTabBarItem();
  EXPECT_FALSE(p->HaveTabBarItem());
}

TEST_F(ProfileTest, StatusesByPositionCountedFromOne) {
  // The middle element has no entry string and is skipped, which separates list position from
  // index in ayTabBarItem.
  bundle.plist("kvxTabBarProfile", ns::Dictionary{{"kvxToolbar", ns::Array{ns::Dictionary{{"kvxToolbarItem", "10001"}},
                                                                         ns::Dictionary{{"other", "x"}},
                                                                         ns::Dictionary{{"kvxToolbarItem", "10003"}}}}});
  auto path = kvxTabbarStatusFilePath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The 7 belongs to the skipped position and must reach no tab. The string "4" checks that a
  // status stored as text is read as a number.
  ASSERT_TRUE(ns::writePlistFile(path, ns::Dictionary{{"tab1", 2}, {"tab2", 7}, {"tab3", "4"}}));
  auto p = KVXTabBarProfile::shareInstance();
  p->LoadTabBarItem();
  ASSERT_EQ(p->ayTabBarItem.size(), 2u);
  EXPECT_EQ(p->ayTabBarItem[0]->nStatus, 2);
  EXPECT_EQ(p->ayTabBarItem[1]->nStatus, 4);  // keeps its own position's key
}

TEST(KVXPageInfoItem, ParsesEntryStrings) {
  kvxtest::Bundle bundle;
  EXPECT_EQ(KVXPageInfoItem::CreateByString(""), nullptr);
  auto only = KVXPageInfoItem::CreateByString("10001");
  ASSERT_TRUE(only);
  EXPECT_EQ(only->nPageID, 0x10001u);
  EXPECT_TRUE(only->nsPageName.empty());
  EXPECT_FALSE(only->ImgNormal);
  // The lower-case hex digit and the two empty image fields are accepted, and later fields keep
  // their places.
  auto full = KVXPageInfoItem::CreateByString("1000a|||Name|r1|bg.png|2.5");
  EXPECT_EQ(full->nPageID, 0x1000Au);
  EXPECT_EQ(full->pRev1, "r1");
  EXPECT_EQ(full->pRev2, "bg.png");
  EXPECT_DOUBLE_EQ(full->fYOffset, 2.5);
  EXPECT_EQ(KVXPageInfoItem::CreateByString("1|||||bg")->pRev2, "bg");
}

TEST(KVXTabBarProfileLookup, ByNameIgnoringCaseAndByIdEvenWithoutName) {
  // A local profile is enough here, since the lookups read only its own entries.
  KVXTabBarProfile p;
  p.ayTabBarItem = {KVXPageInfoItem::CreateByString("10001"), KVXPageInfoItem::CreateByString("10002|||Quotes")};
  EXPECT_EQ(p.GetTabItemIndexByName("QUOTES"), 1);
  EXPECT_EQ(p.GetTabItemIndexByName(""), -1);
  EXPECT_EQ(p.GetTabItemIndexByID(0x10002), 1);
  EXPECT_EQ(p.GetTabItemIndexByID(0x10001), 0);  // an entry without a page name is still found
  EXPECT_EQ(p.GetTabItemIndexByID(0x10009), -1);
}

TEST(KVXUITabBarItem, WidthRules) {
  // GetWidth reads the shared profile, so it must exist for the fixed width to have an effect.
  auto p = KVXTabBarProfile::shareInstance();
  KVXUITabBarItem item("", nullptr);
  // The boundary value: 10 does not count as a fixed width, and defaultWidth is still 0, so 64 is
  // used.
  p->nFixedIconWidth = 10;
  EXPECT_EQ(item.GetWidth(), 64);
  item.defaultWidth = 12;
  EXPECT_EQ(item.GetWidth(), 12);
  p->nFixedIconWidth = 30;
  EXPECT_EQ(item.GetWidth(), 30);
}

TEST(KVXUITabBar, SlotsShareTheFreeWidthAndStayOnTheBar) {
  KVXTabBarProfile::shareInstance();
  KVXUITabBar bar(cg::Rect(0, 0, 320, 49));
  std::vector<std::shared_ptr<KVXUITabBarItem>> items;
  for (int i = 0; i < 4; ++i) items.push_back(std::make_shared<KVXUITabBarItem>("", nullptr));
  bar.SetItemList(items);
  int64_t s = 0, w = 0;
  cg::Rect first = bar.InitDrawRect(&s, &w);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(s, 12);  // (320 - 256) / 5
  EXPECT_EQ(first.origin.x, 12);
  double lastEnd = first.origin.x + 3 * static_cast<double>(w + s) + static_cast<double>(w);
  EXPECT_LE(lastEnd, 320);
  struct Case {
    double x;
    // Slots repeat every 64 + 12 = 76 points and cover 12 to 76, 88 to 152, 164 to 228 and 240 to
    // 304. So 0 falls in the first gap, 100 in slot 1, 250 in slot 3 and 319 past the last slot.
    int64_t index;
  } cases[] = {{0, -1}, {13, 0}, {100, 1}, {250, 3}, {319, -1}};
  for (auto c : cases) EXPECT_EQ(bar.GetPointAtIndex(cg::Point(c.x, 10)), c.index) << c.x;
  KVXTabBarProfile::shareInstance()->nFixedIconWidth = 10;
  bar.InitDrawRect(&s, &w);
  // The bar takes a fixed width of 10 as it is, while an item's GetWidth only accepts values above
  // 10.
  EXPECT_EQ(w, 10);
}

struct Clicks : KVXUITabBarDelegate {
  int count = 0;
  void tabBarItemClicked(KVXUITabBarItem&) override { ++count; }
};

TEST(KVXUITabBar, TapSelectsTellsAndBounces) {
  uitest::Screen screen;
  KVXTabBarProfile::shareInstance();
  auto bar = std::make_shared<KVXUITabBar>(cg::Rect(0, 600, 375, 49));
  bar->SetItemList({std::make_shared<KVXUITabBarItem>("", nullptr), std::make_shared<KVXUITabBarItem>("", nullptr)});
  auto clicks = std::make_shared<Clicks>();
  bar->setDelegate(clicks);
  screen.window->addSubview(bar);
  screen.driver.tapAt(cg::Point(300, 620));
  EXPECT_EQ(bar->selectIndex, 1);
  EXPECT_EQ(bar->preSelIndex, 0);
  EXPECT_EQ(clicks->count, 1);
  EXPECT_TRUE(bar->isMovieTimerRunning());
  // Three seconds of test time let the bounce run out; the timer must then have stopped with the
  // offset back at 0.
  screen.driver.advance(0.05 * 60);
  EXPECT_FALSE(bar->isMovieTimerRunning());
  EXPECT_EQ(bar->moveOffset, 0);
  // Goes back to the index held before the tap.
  bar->UndoSelect();
  EXPECT_EQ(bar->selectIndex, 0);
}

// With nHandleMove set, a tap marks the bar as dragged and the delegate hears nothing.
TEST(KVXUITabBar, HandleMoveOnlyMarksDragging) {
  uitest::Screen screen;
  KVXTabBarProfile::shareInstance()->nHandleMove = 1;
  auto bar = std::make_shared<KVXUITabBar>(cg::Rect(0, 600, 375, 49));
  bar->SetItemList({std::make_shared<KVXUITabBarItem>("", nullptr)});
  auto clicks = std::make_shared<Clicks>();
  bar->setDelegate(clicks);
  screen.window->addSubview(bar);
  screen.driver.tapAt(cg::Point(180, 620));
  EXPECT_TRUE(bar->bDragged);
  EXPECT_EQ(clicks->count, 0);
}

TEST_F(ProfileTest, DrawnNamesSitUnderTheirIcons) {
  uitest::Screen screen;
  // Loaded before the items are made, because their constructor copies drawText. White names also
  // keep the letters from counting as red later.
  bundle.plist("kvxTabBarProfile", profile({"10001|||Home"}, {{"DrawName", 1}, {"DrawNameColor", 0xFFFFFF}}));
  KVXTabBarProfile::shareInstance()->LoadTabBarItem();
  auto icon = cg::Image::withColor(cg::Color::red(), {30, 30});
  std::vector<std::shared_ptr<KVXUITabBarItem>> items;
  for (const char* name : {"首页", "行情", "交易"}) {
    auto item = std::make_shared<KVXUITabBarItem>(name, icon);
    // The constructor fills only the unselected image; without this a selected item would have no
    // icon to draw.
    item->selectedImage = icon;
    ASSERT_TRUE(item->drawText);
    items.push_back(item);
  }
  auto bar = std::make_shared<KVXUITabBar>(cg::Rect(0, 667 - 49, 375, 49));
  bar->setBackgroundColor(cg::Color::black());
  bar->SetItemList(items);
  screen.window->addSubview(bar);
  // Rendering comes before drawRect is read, as the items start with a default one.
  auto bitmap = screen.driver.renderScreen(1);
  ASSERT_TRUE(bitmap);
  if (auto pngFile = kvx::testing::pngPath("tab_bar")) bitmap->writePNG(*pngFile);
  // Centred in the 35 points above the 14-point name band.
  const cg::Rect slot = items[0]->drawRect;
  const cg::Rect at = items[0]->IconRect(0, slot, true);
  // (35 - 30) / 2 = 2.5, so the icon ends at 32.5, above the band that starts at 35.
  EXPECT_EQ(at.origin.y, (49 - 14 - 30) / 2.0);
  EXPECT_LE(at.maxY(), slot.maxY() - 14);
  // Without a drawn name the icon keeps the whole slot.
  items[1]->drawText = false;
  // With the full 49 points free the same icon starts at 9.5.
  EXPECT_EQ(items[1]->IconRect(0, slot, false).origin.y, (49 - 30) / 2.0);
  items[1]->drawText = true;
  // The icon's colour fills its middle; the name band under it holds no icon red.
  cg::Pixel mid = bitmap->pixelAtPoint(static_cast<int>(at.midX()), static_cast<int>(667 - 49 + at.midY()));
  EXPECT_GT(mid.r, 200);
  EXPECT_LT(mid.g, 60);
  // Scans the 14 rows of the name band across the icon's width. One strong red pixel there would
  // mean that icon and name overlap.
  int redInBand = 0;
  for (int y = 667 - 14; y < 667; ++y)
    for (int x = static_cast<int>(at.origin.x); x < static_cast<int>(at.maxX()); ++x) {
      cg::Pixel p = bitmap->pixelAtPoint(x, y);
      if (p.r > 200 && p.g < 60 && p.b < 60) ++redInBand;
    }
  EXPECT_EQ(redInBand, 0);
}

}  // namespace
