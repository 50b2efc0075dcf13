#pragma once
// Layout blocks shared by the news list cells, each a pair: one operation builds the view,
// the other computes its height without building it, so rows are sized before they exist.
//   block 1: a text followed by one outlined author tag;
//   block 2: a coloured type tag, a text and outlined author tags;
//   block 3: the topic row "所属主题:" with one chip per topic.
// Texts that do not fit on one line break character by character: each line takes the
// longest prefix that fits its width, and at least one character. Lengths s(n) are
// ZFontSize::autoScaleW(n); widths are one-line widths in the system font.
//
// Besides: country names by key, two identifier forms, a screenshot of every window as
// PNG, the orientation fix, and rotation, pinch and pan handling for a view. Main thread.
//
//   auto block = ZCommon::GetView_SSZT_ZTArray(topics);
//   block->setFrame({15, y, block->frame().width(), block->frame().height()});
//   double rowHeight = y + ZCommon::GetHeight_SSZT_ZTArray(topics);
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ZNewsModel.h"
#include "foundation/Value.h"
#include "graphics/Color.h"
#include "graphics/Image.h"
#include "ui/Gesture.h"
#include "ui/RotationGesture.h"
#include "ui/View.h"

class ZCommon {
 public:
  ZCommon() = delete;

  // Block 1: the view is (0, 0, w, text height + s(20)); the height operation gives the
  // text height.
  static std::shared_ptr<ui::View> GetView_Content(std::string_view content, std::string_view author, double width,
                                                   double contentFontSize, double contentLineSpace,
                                                   const cg::Color& contentTextColor,
                                                   const cg::Color& authorTextColor);
  static double GetViewHeight_Content(std::string_view content, std::string_view author, double width,
                                      double contentFontSize, double contentLineSpace);

  // Block 2: the view's height and the height operation agree.
  static std::shared_ptr<ui::View> GetView_Width(double width, std::string_view xt, const cg::Color& xtBGColor,
                                                 std::string_view content, double contentFontSize,
                                                 double contentLineSpace, const cg::Color& contentTextColor,
                                                 const std::vector<std::string>& authors,
                                                 const cg::Color& authorTextColor);
  static double GetViewHeight_Width(double width, std::string_view xt, std::string_view content,
                                    double contentFontSize, double contentLineSpace,
                                    const std::vector<std::string>& authors);

  // Block 3, as wide as the screen less 2 s(15): the heading (tag 999) and the chips
  // (tags 0, 1, ...) of the topics' titles.
  static std::shared_ptr<ui::View> GetView_SSZT_ZTArray(const ZNewsModelArray& topics);
  static double GetHeight_SSZT_ZTArray(const ZNewsModelArray& topics);

  // The country of a key (exact, case-sensitive); "未知国家" for any other.
  static std::string GetCountryForKey(std::string_view key);
  // "%@?type=%@" and "%@?type=%i".
  static std::string GetID_1_ID(std::string_view identifier, std::string_view type);
  static std::string GetID_2_ID(std::string_view identifier, int32_t type);

  // Every visible window drawn into one picture of the screen (sides swapped in
  // landscape), as PNG; and the picture of those bytes.
  static ns::Data dataWithScreenshotInPNGFormat();
  static cg::ImagePtr imageWithScreenShot();
  // The picture upright; the orientation is the platform's number (up 0, down 1, left 2,
  // right 3, then the mirrored four), as images here carry none.
  static cg::ImagePtr fixOrientation(const cg::ImagePtr& image, int32_t orientation);
  // The picture the image loader keeps under that key (the address it came from) is
  // dropped, so the next load of the address fetches it again.
  static void SDImageCache_removeImageForStr(const std::string& key);

  // Rotation, pinch and pan recognisers on the view, handled by the three below: each
  // turns, scales or moves the view while its gesture has begun or changed.
  static void addGestureRecognizerToView(ui::View& view);
  static void rotateView(ui::RotationGestureRecognizer& gesture);
  static void pinchView(ui::PinchGestureRecognizer& gesture);
  static void panView(ui::PanGestureRecognizer& gesture);

  // The character-wise wrap of the blocks: [begin, end) UTF-8 byte ranges of the lines,
  // the first `firstWidth` wide, the rest `width`, measured at the font size and height.
  struct Line {
    size_t begin = 0, end = 0;
    double width = 0;  // the line's text width
  };
  static std::vector<Line> WrapLines(std::string_view text, double firstWidth, double width, float fontSize,
                                     float measureHeight);
};
