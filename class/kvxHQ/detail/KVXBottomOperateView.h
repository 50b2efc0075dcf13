#pragma once
// The bar of quick actions at the foot of a detail page (buy, sell, ...), built from the
// shared configuration "kvxBottomOperateConfig". Each button carries its action number as
// its tag and reports taps to the delegate; a button shows its image, or its title while
// the image is not shipped.
//
// Item strings: "number|title|image|selected image|submenu flag|direction"; an item of
// fewer than two fields ends the bar.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "kvxStockInfo.h"
#include "ui/Controls.h"

class kvxBottomViewConfig : public ns::Object {
 public:
  std::string className() const override { return "kvxBottomViewConfig"; }
  static std::shared_ptr<kvxBottomViewConfig> getShareInstance();
  static void resetForTests();
  // Reads the file; the defaults when it is missing or empty.
  void load();
  double fFixButtonWidth = 0;
  std::vector<std::string> ayButtons, ayButtonsRZRQ;
  ns::Dictionary dictButtonWithMarket;
};

class kvxBottomOperateViewDelegate {
 public:
  virtual ~kvxBottomOperateViewDelegate() = default;
  virtual void OnBottomOperateButtonClick(ui::Button& button) = 0;
};

class KVXBottomOperateView : public ui::View {
 public:
  KVXBottomOperateView() : ui::View(cg::Rect()) {}
  std::string className() const override { return "KVXBottomOperateView"; }
  static std::shared_ptr<KVXBottomOperateView> initWithFrame(const cg::Rect& frame);
  void setPStockInfo(const kvxStockInfoPtr& stock);
  void setAyButtonData(const std::vector<std::string>& items);
  void layoutSubviews() override;
  void OnButtonClick(ui::Button& button);
  // The shown buttons' frames for a width: equal shares, or a fixed last button.
  static std::vector<cg::Rect> buttonFrames(double width, double height, size_t count, double fixedLast);
  void setKvxDelegate(std::weak_ptr<kvxBottomOperateViewDelegate> d) { kvxDelegate_ = std::move(d); }

  double fFixButtonWidth = 0;
  kvxStockInfoPtr pStockInfo;
  std::vector<std::string> ayButtonData;
  std::vector<ui::ButtonPtr> ayButtonView;

 private:
  void rebuild();
  std::weak_ptr<kvxBottomOperateViewDelegate> kvxDelegate_;
};
