#pragma once
// Per-state titles, title colours and images of a button set in one call each and
// remembered (the button category "Setting"): what was last set for the normal, selected
// and highlighted title colours, the normal and selected titles and images can be read
// back. The values live beside the button, for as long as the button lives.
//
// Promises: main queue only; nothing keeps a button alive.
//
//   PLWAButtonSetting::setNormalTitleColor(*tab, PLWAThemeColorOfType(PLWAColorTypeTabBarNormalColor));
//   PLWAButtonSetting::setSelectedImage(*tab, selected);
//   auto colour = PLWAButtonSetting::normalTitleColor(*tab);   // the colour set above
#include <memory>
#include <optional>
#include <string>

#include "graphics/Color.h"
#include "graphics/Geometry.h"
#include "graphics/Image.h"
#include "ui/Controls.h"

class PLWAButtonSetting {
 public:
  static void setNormalTitleColor(ui::Button& button, const cg::Color& color);
  static void setSelectedTitleColor(ui::Button& button, const cg::Color& color);
  static void setHighlightTitleColor(ui::Button& button, const cg::Color& color);
  static void setNormalTitle(ui::Button& button, const std::string& title);
  static void setSelectedTitle(ui::Button& button, const std::string& title);
  static void setNormalImage(ui::Button& button, cg::ImagePtr image);
  static void setSelectedImage(ui::Button& button, cg::ImagePtr image);

  // The value last remembered; empty before any set.
  static std::optional<cg::Color> normalTitleColor(const ui::Button& button);
  static std::optional<cg::Color> selectedTitleColor(const ui::Button& button);
  static std::optional<cg::Color> highlightTitleColor(const ui::Button& button);
  static std::optional<std::string> normalTitle(const ui::Button& button);
  static std::optional<std::string> selectedTitle(const ui::Button& button);
  static cg::ImagePtr normalImage(const ui::Button& button);
  static cg::ImagePtr selectedImage(const ui::Button& button);

  static std::shared_ptr<ui::Button> buttonWithType(ui::ButtonType type, const cg::Rect& frame);
  // Both for the state, not remembered.
  static void normalStateTitle(ui::Button& button, const std::string& title, cg::ImagePtr image);
  static void selectedStateTitle(ui::Button& button, const std::string& title, cg::ImagePtr image);
};
