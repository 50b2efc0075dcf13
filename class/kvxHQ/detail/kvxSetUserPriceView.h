#pragma once
// The cost-price editor: a dimmed full-screen layer on the key window with a panel holding
// the security's name, a price field, the cost-line switch and an OK button. OK stores
// {"Code", "Name", "Flag", "Value"} (the price exactly as typed) in "kvxUserSetPrice.plist"
// under "code+kind"; every close calls the completion, stored or not. The editor carries the
// tag of the application's single pop-up (30840): opening while any such view is on the key
// window only removes that view.
//
// Main thread only.
//
//   kvxSetUserPriceView::kvxSetUserPrice(stock, "10.50", [chart] { chart->setNeedsDisplay(); });
//   auto record = kvxSetUserPriceView::kvxGetUserSetPriceByStock(stock);   // nullopt: none
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "graphics/Geometry.h"
#include "kvxStockInfo.h"
#include "kvxUIBaseViewDelegate.h"
#include "ui/Controls.h"

class kvxUILabel;
class kvxUITextField;
class kvxUIVCBaseView;

inline constexpr int64_t kvxPopupViewTag = 30840;

class kvxSetUserPriceView : public ui::View, public kvxUIButtonDelegate {
 public:
  explicit kvxSetUserPriceView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxSetUserPriceView"; }

  static void kvxSetUserPrice(const kvxStockInfoPtr& stock, const std::string& price, std::function<void()> completion);
  static void kvxSetUserPrice(const kvxStockInfoPtr& stock, const std::string& price, const cg::AffineTransform& transform,
                              std::function<void()> completion);
  static std::optional<ns::Dictionary> kvxGetUserSetPriceByStock(const kvxStockInfoPtr& stock);

  void setStockInfo(const kvxStockInfoPtr& stock, const std::string& price);
  void OnButtonClick(kvxUIButton& button) override;
  void OnCloseView();
  void layoutSubviews() override;

  std::shared_ptr<kvxUIVCBaseView> pBackView;
  std::shared_ptr<kvxUILabel> lbTitle, lbNameTitle, lbNameValue, lbPriceTitle, lbSwitch, lbDes;
  ui::ButtonPtr btnClose;
  std::shared_ptr<kvxUITextField> pTextField;
  std::shared_ptr<ui::Switch> pSwitch;
  std::shared_ptr<kvxUIButton> btnOK;
  std::function<void()> blockcomple;
  kvxStockInfoPtr pStockInfo;
  std::string nsPrice;

 private:
  void buildOnce();
};
