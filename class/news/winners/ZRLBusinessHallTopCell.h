#pragma once
// The card at the top of a branch's profile (ZRLBusinessHallTopModel): an icon, the display
// name ("--" without one) and "代表人物:" with the traders as red outlined tags; the figures
// "资金规模", "操作频率", "常见手法", "擅长买入形态" ("--" for a missing one), a question mark at
// the top right, "热衷题材:" with yellow theme tags and "经典战役:" with its paragraph ("无"
// without one); a strip "协同营业部: %d个" ... "查看详情" >; a grey gap under it. A missing
// tag row shows its caption with "  --".
//
// The views are built once; every model laid out rebuilds both tag rows from scratch. The
// layout reads the model's frames, which its cellHeight computes (the table asks for the row
// height first; setting a model asks too). A tap anywhere on the strip and a tap on the
// question mark reach the delegate, which is not owned. Main thread.
//
//   auto cell = std::dynamic_pointer_cast<ZRLBusinessHallTopCell>(
//       table.dequeueReusableCellWithIdentifier("ZRLBusinessHallTopCellID", ip));
//   cell->setDelegate(self);
//   cell->setBusinessHallTopModel(model);
#include <memory>
#include <string>
#include <vector>

#include "ZRLBusinessHallTopModel.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"
#include "ui/TableView.h"

class ZRLBusinessHallTopCell;

class ZRLBusinessHallTopCellDelegate {
 public:
  virtual ~ZRLBusinessHallTopCellDelegate() = default;
  virtual void BusinessHallTopCellLookDetailBtnDidClickWithView(ZRLBusinessHallTopCell& cell) = 0;
  virtual void BusinessHallTopCellLookQuestionBtnDidClickWithView(ZRLBusinessHallTopCell& cell) = 0;
};

class ZRLBusinessHallTopCell : public ui::TableViewCell {
 public:
  ZRLBusinessHallTopCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  std::string className() const override { return "ZRLBusinessHallTopCell"; }

  const std::shared_ptr<ZRLBusinessHallTopModel>& businessHallTopModel() const { return model_; }
  // No model: an empty one is kept and the card stays as it was.
  void setBusinessHallTopModel(std::shared_ptr<ZRLBusinessHallTopModel> model);
  std::shared_ptr<ZRLBusinessHallTopCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ZRLBusinessHallTopCellDelegate> d) { delegate_ = std::move(d); }

  void lookDetailBtnClick(ui::GestureRecognizer& g);
  void lookDetailImgClick(ui::GestureRecognizer& g);

  // The views, for the profile screen's tests.
  ui::View* contentV() const { return contentV_.get(); }
  ui::View* topV() const { return topV_.get(); }
  ui::View* middleV() const { return middleV_.get(); }
  ui::View* bottomV() const { return bottomV_.get(); }
  ui::View* fgLine3() const { return fgLine3_.get(); }
  ui::Label* titleL() const { return titleL_.get(); }
  ui::Label* presentPersonL() const { return presentPersonL_.get(); }
  ui::View* presentPersonV() const { return presentPersonV_.get(); }
  ui::Label* fundL() const { return fundL_.get(); }
  ui::Label* operateTimesL() const { return operateTimesL_.get(); }
  ui::Label* commonWayL() const { return commonWayL_.get(); }
  ui::Label* buyStatusL() const { return buyStatusL_.get(); }
  ui::ImageView* questionImg() const { return questionImg_.get(); }
  ui::Label* hotThemeTipL() const { return hotThemeTipL_.get(); }
  ui::View* hotThemeContentV() const { return hotThemeContentV_.get(); }
  ui::Label* classicalEventTipL() const { return classicalEventTipL_.get(); }
  ui::Label* classicalEventL() const { return classicalEventL_.get(); }
  ui::Label* salesL() const { return salesL_.get(); }
  ui::Label* lookDeatilL() const { return lookDeatilL_.get(); }
  ui::ImageView* lookDetailImg() const { return lookDetailImg_.get(); }

 private:
  void setupViews();
  void layoutCard(ZRLBusinessHallTopModel& m);

  std::shared_ptr<ZRLBusinessHallTopModel> model_;
  std::weak_ptr<ZRLBusinessHallTopCellDelegate> delegate_;
  std::shared_ptr<ui::View> contentV_, topV_, middleV_, bottomV_, fgLine1_, fgLine2_, fgLine3_;
  std::shared_ptr<ui::ImageView> tipImg_, questionImg_, lookDetailImg_;
  std::shared_ptr<ui::Label> titleL_, presentPersonL_;
  std::shared_ptr<ui::View> presentPersonV_, hotThemeContentV_;
  std::shared_ptr<ui::Label> fundTipL_, fundL_, operateTimesTipL_, operateTimesL_, commonWayTipL_, commonWayL_,
      buyStatusTipL_, buyStatusL_;
  std::shared_ptr<ui::Label> hotThemeTipL_, classicalEventTipL_, classicalEventL_;
  std::shared_ptr<ui::Label> salesL_, lookDeatilL_;
};
