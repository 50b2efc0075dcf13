#pragma once
// A title bar holding a two-segment switch: two text buttons side by side in a framed area,
// each standing for a function number ("number|title"); a tap selects and restyles the
// segments and tells the delegate.
//
// Main thread only.
//
//   auto bar = std::make_shared<kvxUINewTitleView>(cg::Rect(0, 0, 375, 44));
//   bar->setSegControlItems({"1001|行情", "1002|资讯"});
//   bar->setSelectSegmentIndex(1);
//   int32_t id = bar->getFunctionIDInSegControl();  // 1002
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXUIBaseView.h"
#include "ui/Controls.h"

class kvxUINewTitleView;

class kvxUINewTitleViewDelegate {
 public:
  virtual ~kvxUINewTitleViewDelegate() = default;
  // The function number and the whole item string of the tapped segment.
  virtual void kvxNewTitleClick(kvxUINewTitleView& bar, int32_t functionId, const std::string& params) = 0;
};

class kvxUINewTitleView : public KVXUIBaseView {
 public:
  explicit kvxUINewTitleView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxUINewTitleView"; }

  // Items "number|title"; the first titles the left segment, the later ones the right.
  void setSegControlItems(const std::vector<std::string>& items);
  const std::vector<std::string>& aySegItem() const { return aySegItem_; }
  void setSelectSegmentIndex(int64_t index);
  int64_t nCurrentSelect() const { return nCurrentSelect_; }
  bool on() const { return on_; }
  // The selected item's number; -1 when the selection is outside the items or has no "|".
  int32_t getFunctionIDInSegControl() const;

  void setTextColor(const cg::Color& normal, const cg::Color& selected);
  void setSegBackgroundColor(const cg::Color& normal, const cg::Color& selected);
  void setTextFontSize(double normal, double selected);
  void setMidSepImage(cg::ImagePtr image);
  void setBackView(double borderWidth, double cornerSize, const cg::Color& borderColor);
  double fSepWidth = 0;

  void OnButtonClick(ui::Button& sender);
  void layoutSubviews() override;

  const std::shared_ptr<ui::Button>& pLeftBtn() const { return pLeftBtn_; }
  const std::shared_ptr<ui::Button>& pRightBtn() const { return pRightBtn_; }
  const std::shared_ptr<ui::ImageView>& imageSep() const { return imageSep_; }
  const std::shared_ptr<ui::View>& backView() const { return backView_; }

 private:
  void applyTitles();
  void applySelection();
  std::vector<std::string> aySegItem_;
  int64_t nCurrentSelect_ = 0;
  bool on_ = false;
  cg::Color clTextNormal_ = cg::Color::white(1, 0.6), clTextSelected_ = cg::Color::white();
  double fFontSizeNormal_ = 0, fFontSizeSelected_ = 0;
  std::optional<cg::Color> clBackNormal_, clBackSel_;
  cg::ImagePtr imgSep_;
  std::shared_ptr<ui::Button> pLeftBtn_, pRightBtn_;
  std::shared_ptr<ui::ImageView> imageSep_;
  std::shared_ptr<ui::View> backView_;
};
