#pragma once
// The display control of forms: titles, units, read-only values. Colours are kept as
// colour texts and applied again on every layout, so a theme change shows at the next one.
//
// Main thread only.
//
//   auto unit = kvxUILabel::initWithProperty("tag=unit|text=股");
//   unit->setStrTextColor("153,153,153");  // applied at the next layout
//   unit->setkvxUIBaseViewValue("手");
#include <optional>
#include <string>

#include "kvxUIBaseViewDelegate.h"
#include "ui/Controls.h"

class kvxUILabel : public ui::Label, public kvxUIBaseViewDelegate {
 public:
  kvxUILabel();
  std::string className() const override { return "kvxUILabel"; }
  static std::shared_ptr<kvxUILabel> initWithProperty(std::string_view property);
  // Cell width for "%" fields; default height three quarters of the cell height (30 without one).
  static std::shared_ptr<kvxUILabel> initWithProperty(std::string_view property, float cellWidth, float cellHeight);

  void setProperty(std::string_view property) override;
  void setUIEdgeInsets(const cg::EdgeInsets& insets) { insets_ = insets; setNeedsDisplay(); }
  const cg::EdgeInsets& insets() const { return insets_; }

  std::string getkvxUIBaseViewValue() override { return text(); }
  void setkvxUIBaseViewValue(const std::string& value) override { setText(value); }
  std::optional<std::string> kvxtagcode() const override { return tag_; }
  void setKvxtagcode(std::optional<std::string> tag) override { tag_ = std::move(tag); }

  float fCellWidth() const { return fCellWidth_; }
  float fCellHeight() const { return fCellHeight_; }
  void setFCellHeight(float h) { fCellHeight_ = h; }
  const std::string& strTextColor() const { return strTextColor_; }
  void setStrTextColor(std::string s) { strTextColor_ = std::move(s); setNeedsLayout(); }
  const std::string& strBackgroundColor() const { return strBackgroundColor_; }
  void setStrBackgroundColor(std::string s) { strBackgroundColor_ = std::move(s); setNeedsLayout(); }

  void layoutSubviews() override;
  void drawTextInRect(const cg::Rect& rect) override;

 private:
  float fCellWidth_ = 0;
  float fCellHeight_ = 0;
  cg::EdgeInsets insets_;
  std::optional<std::string> tag_;
  std::string strTextColor_, strBackgroundColor_;
};
