#pragma once
// The base library's interface utilities: colours from hexadecimal texts, fitting sizes,
// dragging a view inside its parent, and the shared look of navigation bars and segmented
// controls (kept here as the platform's look records, which the bar and control drawing
// reads).
// Threads: the looks are kept under a lock, so the setters may be called from any thread;
// read the looks, move views and style a control on the main thread.
// Example:
//   cg::Color red = JQUIHelper::colorWithHexString("#E63232");
//   JQUIHelper::setUINavigationBarAppearance(red, 17);
//   cg::Size fit = JQUIHelper::fitSouceSize(cg::Size(400, 300), cg::Size(200, 200));
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "graphics/Color.h"
#include "graphics/Geometry.h"
#include "graphics/Image.h"
#include "graphics/Text.h"

namespace ui {
class View;
class SegmentedControl;
}

struct JQNavigationBarLook {
  cg::ImagePtr background;          // default metrics
  cg::TextAttributes titleText;
  cg::ImagePtr itemBackground;      // bar button items, normal state
  cg::ImagePtr backButtonBackground;
  cg::Point backButtonTitleOffset;
  cg::TextAttributes itemTitleText;  // normal state
};

struct JQSegmentLook {
  cg::ImagePtr selectedBackground, normalBackground, divider;
  std::optional<cg::TextAttributes> normalTitle, selectedTitle;
};

class JQUIHelper {
 public:
  // Six hexadecimal digits after an optional "0X" and "#" (any case, blanks around);
  // anything else is the clear colour.
  static cg::Color colorWithHexString(const std::string& text);
  static cg::Color colorWithRed(double red, double green, double blue);
  static cg::Size fitSouceSize(cg::Size source, cg::Size target);
  // Moves the centre by the drag, kept inside the parent's bounds.
  static void moveView(ui::View& view, cg::Point from, cg::Point to);

  static void setUINavigationBarAppearance(const cg::Color& color, double fontSize);
  static void setAllUISegmentControlAppearance(const cg::Color& selected, const cg::Color& normal,
                                               const cg::Color& selectedText, const cg::Color& normalText);
  static void setUISegmentControlAppearance(ui::SegmentedControl& control, const cg::Color& selected,
                                            const cg::Color& normal, const cg::Color& selectedText,
                                            const cg::Color& normalText);
  static void resetAllUISegmentControlAppearance();

  // The looks as set.
  static const JQNavigationBarLook& navigationBarLook();
  static const JQSegmentLook& segmentControlLook();
  static std::optional<JQSegmentLook> segmentControlLook(const ui::SegmentedControl& control);
  static void resetLooksForTesting();
};
