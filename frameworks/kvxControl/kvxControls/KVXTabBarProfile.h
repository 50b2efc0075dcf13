#pragma once
// The tab bar profile: the bottom tabs and the layout settings of the bar, read from a
// property list of the current theme; one entry per tab page, parsed from a "|"-separated
// entry string, and the platform tab bar item each tab page carries.
//
// Main thread only: the profile is a process-wide object read by the tab bar and the router.
//
//   auto profile = KVXTabBarProfile::shareInstance();
//   profile->LoadTabBarItem();  // the current theme's file
//   int64_t i = profile->GetTabItemIndexByName(name);  // -1 when there is no such tab
//   if (i >= 0) auto item = profile->ayTabBarItem[static_cast<size_t>(i)]->CreateTabBarItem();
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/Color.h"
#include "graphics/Geometry.h"
#include "graphics/Image.h"
#include "ui/ViewController.h"

class KVXUITabBarItem;

// One tab: "pageid(hex)|normal image|selected image|page name|rev1|rev2|y offset".
class KVXPageInfoItem {
 public:
  // nullptr for an empty string.
  static std::shared_ptr<KVXPageInfoItem> CreateByString(std::string_view text);
  // The item the tab page carries: the entry's selected and background images, the
  // profile's highlight image, an empty title.
  std::shared_ptr<KVXUITabBarItem> CreateTabBarItem() const;

  uint32_t nPageID = 0;
  std::string nsImgNormal, nsImgSelected, nsPageName, pRev1, pRev2;
  cg::ImagePtr ImgNormal, ImgSelected, ImgBackground;
  double fYOffset = 0;
  // The tab's status from the tab status file; selects image variants.
  int32_t nStatus = 0;
};
using KVXPageInfoItemPtr = std::shared_ptr<KVXPageInfoItem>;

class KVXTabBarProfile {
 public:
  // The process-wide profile, made (empty) on first use; tests reset it.
  static std::shared_ptr<KVXTabBarProfile> shareInstance();
  static std::shared_ptr<KVXTabBarProfile> currentInstance();
  static void resetForTests();

  KVXTabBarProfile() { DefaultValue(); }
  // Reloads in place from "kvxTabBarProfile" (dark) or "kvxTabBarProfileForWhite" (white);
  // stays empty while the system settings are not loaded.
  void LoadTabBarItem();
  void DefaultValue();
  bool HaveTabBarItem() const { return !ayTabBarItem.empty(); }
  // Index of the first entry with that page name, ignoring case; -1 when none.
  int64_t GetTabItemIndexByName(std::string_view name) const;
  // Index of the first entry with that page id; -1 when none.
  int64_t GetTabItemIndexByID(uint32_t pageID) const;

  std::vector<KVXPageInfoItemPtr> ayTabBarItem;
  int32_t nDrawName = 0, nDrawNameColor = -1, nDrawNameColorSel = -1, nAutoLayout = 0, nMaxDisplay = -1,
          nSeperator = 0, nHandleMove = 0, nFixedIconWidth = 0, nDrawIconStyle = 0, nDrawSelectedStyle = 0,
          nDrawMiddleLine = 0, nMarginHead = 0, nMarginTail = 0, nMarginHeadEx = 0, nMarginTailEx = 0;
  uint64_t nSeperatorColor = 0;
  cg::ImagePtr imgHight;
};

// The file the page layer and the router write the tab statuses to ("tab<position>" keys).
std::string kvxTabbarStatusFilePath();

// A tab bar item that can draw itself into a slot.
class KVXUITabBarItem : public ui::TabBarItem {
 public:
  KVXUITabBarItem(std::string title, cg::ImagePtr image);
  std::string className() const override { return "KVXUITabBarItem"; }
  // The profile's fixed icon width above 10, else defaultWidth when at least 10, else 64.
  int32_t GetWidth() const;
  // Background, highlight, icon and, when drawText, the name in the bottom font-size band
  // of the slot, under the icon.
  void DrawInRect(int32_t offset, const cg::Rect& rect, bool selected);
  // Where DrawInRect puts the icon of the state; empty without one.
  cg::Rect IconRect(int32_t offset, const cg::Rect& rect, bool selected) const;
  void DrawTitle(const cg::Rect& rect, std::optional<cg::Color> color, int32_t fontSize);
  void setBadgeValue(std::optional<std::string> badge) { badgeValue = std::move(badge); }

  int32_t defaultWidth = 0;
  cg::ImagePtr hightImage, unselectedImage, backgroundImage;
  cg::Color selectedColor = cg::Color::white(), unselectedColor = cg::Color::white();
  bool drawText = false;
  int32_t selectFont = 14, unselectFont = 14;
  cg::Rect drawRect;
};
