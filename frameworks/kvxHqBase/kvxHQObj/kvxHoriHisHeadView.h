#pragma once
// The 45-point header of the landscape one-day history chart: name and code with the status
// marks, the day's price with change and ratio, six title/value pairs (高 开 量 over 低 均 时),
// the date with its weekday and a close button. It shows the day summary after each answer
// of the chart, or, in cursor mode, the values under the chart's cross-hair. The landscape
// chart title bar (KVXTimeTechTitleViewNew) derives from it and shares the layout.
//
// The owner is the kvxdelegate; the close button and the arrows reach it by name
// ("kvxTimeTechTitleView:OnCloser:" with the header and the button,
// "kvxTimteTechTitleViewChangeStock:" with NO or YES), so an owner without them is not told.
// Main thread only.
//
//   auto head = kvxHqBaseView::create<kvxHoriHisHeadView>(cg::Rect(0, 0, 659, 45));
//   head->setKvxdelegate(historyView);
//   head->setStockInfo(stock, false);
//   head->UpdateData(chart);                    // after each answer of the minute chart
//   head->setStockDetailInfo(kind, bits);       // the chart's title status
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/Color.h"
#include "kvxHqBaseView.h"
#include "ui/Controls.h"

// The landscape close button ("KVXStockdetail_landscape_close", "_down" when highlighted),
// added to the owner view; the action runs on touch-up-inside.
ui::ButtonPtr kvxLandscapeCloseButton(ui::View& owner, std::function<void()> action);

class kvxHoriHisHeadView : public kvxHqBaseView, public kvxHqBaseViewDelegate {
 public:
  explicit kvxHoriHisHeadView(const cg::Rect& frame = cg::Rect()) : kvxHqBaseView(frame) {}
  std::string className() const override { return "kvxHoriHisHeadView"; }

  void initdata() override;
  void layoutSubviews() override;
  // The day summary from a minute chart (nothing in cursor mode).
  std::optional<bool> UpdateData(ui::View& chart) override;
  void setShowCursorData(bool show) { bShowCursorData = show; }
  void UpDateContent(const ns::Dictionary& values, bool trend);
  virtual void setStockDetailInfo(int64_t kind, uint64_t status);
  void closed();
  void OnClickPreStock();
  void OnClickNextStock();
  static int CompareValue(double a, double b) { return a > b ? 1 : a < b ? -1 : 0; }
  // Returns the label unchanged when given; else a new "HelveticaNeue" label of the size and
  // alignment with the default text, added to the header.
  ui::LabelPtr CreateLabel(const ui::LabelPtr& label, double fontSize, cg::TextAlignment alignment,
                           const std::string& text);
  // The image of the exclusive status mark, first match; "" for none.
  static std::string statusMarkImage(uint64_t status);

  ui::ButtonPtr btnLeft, btnRight, btnClose;
  ui::ImageViewPtr imageView, imageVCM, imageAH, imageGGT, imageSGT, imageCAS;
  ui::LabelPtr lbName, lbCode, lbNewPrice, lbRangeRatio, lbTime;
  ui::LabelPtr lbMaxTitle, lbMaxValue, lbOpenTitle, lbOpenValue, lbVolumeTitle, lbVolumeValue;
  ui::LabelPtr lbMinTitle, lbMinValue, lbChangeTitle, lbChangeValue, lbAvgTitle, lbAvgValue;
  bool bShowCursorData = false;

 protected:
  // The cursor values' reference price, and the values after price, range, high, low, open.
  virtual std::string cursorReference(const ns::Dictionary& values, bool trend) const;
  virtual void cursorTail(const ns::Dictionary& values, bool trend, const cg::Color& avgColour);
  // The marks in the order their room is counted (the last counts its width alone) and the
  // order they are placed in.
  virtual std::vector<ui::ImageView*> marksCounted() const;
  virtual std::vector<ui::ImageView*> marksPlaced() const;
  // The titles of the last two lower pairs.
  virtual const char* changeTitle() const { return "均"; }
  virtual const char* avgTitle() const { return "时"; }
  // Whether VCM and CAS show for the security (the header: always).
  virtual bool showsHKMarks() const { return true; }
  // Sets the view's image (sized to it, shown) or empties and hides it.
  static void chooseMark(ui::ImageView& view, const std::string& image);
  // Sends an operation to the owner by name.
  void ownerPerform(const char* selector, const ns::Value& first, const ns::Value* second);
  std::string ownCode() const;

 private:
  double markRoom() const;
};
