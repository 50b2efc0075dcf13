#pragma once
// The news module's category helpers on colours, labels, text views, buttons and images
// (the KDW family; the text and date helpers are KDWString.h and KDWDate.h): colours of
// six-digit hex texts, attributed label text (line and paragraph spacing, justification,
// coloured and resized ranges), fonts of design sizes scaled to the screen, and image
// scaling. Main thread, as view work is.
//
// Colours: six hex digits after trimming and dropping a leading "0X" and then "#", case
// ignored ("#f4ce46", "F4CE46", " 0Xf4ce46 "); any other text gives the clear colour, so
// short and eight-digit forms are not colours here.
//
// Design font sizes: setFont_Size scales by the screen height (ZFontSize::getFontSize),
// the ranges of SetTextMColor_BaseColor by its width (ZFontSize::autoScaleW).
//
//   title->setTextColor(ColorWithHexString("3b3a3e"));
//   SetJustified_LineSpacing(*title, 6, true);
//   SetTextMColor_BaseColor(*price, gray, 0, {ns::Value(ns::Array{0, 3})}, {ColorWithHexString("de4332")});
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"
#include "graphics/Color.h"
#include "graphics/Geometry.h"
#include "graphics/Image.h"
#include "ui/Controls.h"
#include "ui/TextInput.h"

// --- UIColor(KDW) ---
cg::Color ColorWithHexString(std::string_view hex);
cg::Color ColorWithHexString(std::string_view hex, double alpha);

// --- UILabel(KDW): each acts on the label's current text ---
// The SetJustified forms do nothing for a text that is not effective; each installs
// attributed text over the whole text (underline off) and truncates at the tail.
void SetJustified(ui::Label& label);  // line spacing 3
void SetJustified_ParagraphSpace(ui::Label& label, int64_t paragraphSpacing);
void SetJustified_LineSpacing(ui::Label& label, float lineSpacing, bool isAlignmentJustified);
void SetJustified_LineSpacing(ui::Label& label, double lineSpacing, double paragraphSpacing,
                              double paragraphSpacingBefore, double firstLineHeadIndent, double headIndent,
                              int64_t textAlignment);
// System font of the size (unscaled), text, colours, clipped corner radius, alignment and
// line count, then SetJustified_LineSpacing(lineSpacing, not justified).
void SetLabel_Text(ui::Label& label, const std::string& text, float fontSize, std::string_view textColorHex,
                   std::string_view backgroundColorHex, float cornerRadius, int64_t numberOfLines,
                   int64_t textAlignment, int64_t lineSpacing);
void setFont_Size(ui::Label& label, float designSize);
// The first `count` characters (UTF-16 units) in the colour; nothing when the text is
// shorter.
void SetPrefixTextColor(ui::Label& label, const cg::Color& color, int64_t count);
// The whole text in the base colour with the label's font and the line spacing; when the
// ranges ([location, length] pairs) are not empty and as many as the colours, range i in
// colour i. A range past the end is cut to the text. One range is {ns::Value(range)}: clang
// takes {range} for a copy of the range itself.
void SetTextMColor_BaseColor(ui::Label& label, const cg::Color& base, double lineSpacing, const ns::Array& ranges,
                             const std::vector<cg::Color>& colors);
// The same; when the three lists are not empty and equally long, range i also gets the
// system font of autoScaleW of design size i (numbers or numeric texts).
void SetTextMColor_BaseColor(ui::Label& label, const cg::Color& base, double lineSpacing, const ns::Array& ranges,
                             const std::vector<cg::Color>& colors, const ns::Array& fontSizes);
// An empty text becomes "--".
void setTextWith__(ui::Label& label);

// --- UITextView(KDW) ---
void SetJustified_LineSpacing(ui::TextView& view, float lineSpacing);

// --- UIButton(KDW) ---
void setFont_Size(ui::Button& button, float designSize);

// --- UIImage(KDW): new images at scale 1 ---
// Unchanged when it fits the size (or has no width or height); else scaled by the target
// width over its width, both ways, so the height may pass the target's.
cg::ImagePtr scaleFromImage(const cg::ImagePtr& image, cg::Size size);
cg::ImagePtr scaleToSize(const cg::ImagePtr& image, cg::Size size);
// The target filled by the image, its aspect ratio kept and the overflow cut evenly.
cg::ImagePtr imageByScalingAndCroppingForSize(const cg::ImagePtr& image, cg::Size target);
// Where imageByScalingAndCroppingForSize draws the image (its origin may be negative).
cg::Rect scaleAndCropRect(cg::Size image, cg::Size target);
cg::ImagePtr imageCompressWithImage(const cg::ImagePtr& image, double width);
// JPEG at the quality (0 to 1); empty without an image.
ns::Data DataWithImage(const cg::ImagePtr& image, float ratio);
