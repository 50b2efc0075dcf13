#pragma once
// A cloud of impression tags: one rounded, randomly bordered button per tag in wrapping rows
// (30 high, the caption's width plus 30 wide, the gaps given). With numbers a tag counted
// more than once reads "word(n)". Clickable clouds flip a tapped tag's selection, restyle
// it (blue with a tick at its corner) and tell the block. Rebuilt whole by every
// settingLabel. Main thread.
//
//   auto cloud = std::make_shared<JQIMPersonImperssView>(cg::Rect(0, 0, 365, 0));
//   cloud->setHorizontalSpace(10); cloud->setVerticalSpace(10);
//   double h = cloud->settingLabel(card->labels, true);
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JQIMScreenRecords.h"
#include "ui/Controls.h"

class JQIMPersonImperssView : public ui::View {
 public:
  using Item = std::shared_ptr<JQIMPersonaImperssItem>;
  using ClickBlock = std::function<void(ui::Button& button, const Item& item)>;
  // The tick of a selected tag.
  static constexpr int64_t kSelectedMarkTag = 9999;

  explicit JQIMPersonImperssView(const cg::Rect& frame = cg::Rect()) : ui::View(frame) {}
  std::string className() const override { return "JQIMPersonImperssView"; }

  // Replaces every button by one per tag; the height the rows take (0 for none).
  double settingLabel(const std::vector<Item>& tags, bool hasNumber);
  // The caption a tag gets.
  static std::string caption(const JQIMPersonaImperssItem& item, bool hasNumber);

  static void btnSelectedStyle(ui::Button& button);
  static void btnUnselectStyle(ui::Button& button);
  void btnClick(ui::Button& button);

  const std::vector<Item>& personImperssData() const { return data_; }
  bool isPersonImerssButtonNeedClick() const { return clickable_; }
  void setIsPersonImerssButtonNeedClick(bool c) { clickable_ = c; }
  double horizontalSpace() const { return hSpace_; }
  void setHorizontalSpace(double s) { hSpace_ = s; }
  double verticalSpace() const { return vSpace_; }
  void setVerticalSpace(double s) { vSpace_ = s; }
  const ClickBlock& personImperssButtonClickBlock() const { return block_; }
  void setPersonImperssButtonClickBlock(ClickBlock b) { block_ = std::move(b); }

 private:
  std::vector<Item> data_;
  bool clickable_ = false;
  double hSpace_ = 0, vSpace_ = 0;
  ClickBlock block_;
};
