#pragma once
// A thin strip of title/value pairs shown over a chart while its cross-hair moves ("价:" with
// the price, "量:" with the volume ...), laid out in rows of equal slots with a line along the
// bottom. Items are dictionaries {"kvxTitle": text (may be empty), "kvxValue": text,
// "kvxColor": kvxColorObj (optional)}. Labels are found again by tag (title 4660 + i, value
// 9320 + i) and stay on the strip until clearViews, so a shorter list leaves the old labels.
//
// Main thread only.
//
//   auto tips = std::make_shared<kvxTipsView>(cg::Rect(0, 0, 667, 40));
//   tips->setNNumberOfLines(4);
//   tips->setContent(items);      // laid out at once when in a window
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Value.h"
#include "ui/View.h"

class kvxTipsView : public ui::View {
 public:
  static constexpr int64_t kTitleTag = 4660, kValueTag = 9320;
  explicit kvxTipsView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxTipsView"; }

  void initData();
  void setContent(const ns::Array& items);
  void clearViews();
  void layoutSubviews() override;

  int64_t nNumberOfLines() const { return nNumberOfLines_; }
  void setNNumberOfLines(int64_t n) { nNumberOfLines_ = n; }

  ns::Array ayDataContent;
  std::vector<ui::ViewPtr> ayViews;
  ui::ViewPtr pLineView;

 private:
  int64_t nNumberOfLines_ = 0;
};
