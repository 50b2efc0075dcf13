#pragma once
// The host interface object for an app that embeds the framework: it shows screens in a
// pop-over on a tablet (replacing the one shown, without animation), restarts the
// interface on the search page for a chosen security, and relays the market-menu requests
// a host may make. One shared object, made on first use; main queue only.
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "graphics/Geometry.h"
#include "ui/ViewController.h"

class kvxStockInfo;

class kvxInterface : public ns::Object, public ui::PopoverControllerDelegate {
 public:
  std::string className() const override { return "kvxInterface"; }
  static std::shared_ptr<kvxInterface> getShareInterface();
  static void freeShareInterface();

  // Shows the screen in a pop-over from the rectangle in the top screen of the app's
  // navigation controller; nothing without a screen.
  void PopViewController(const ui::ViewControllerPtr& vc, const cg::Rect& rect);
  void popoverControllerDidDismissPopover(ui::PopoverController& p) override;
  std::shared_ptr<ui::PopoverController> PopoverVC() const { return popoverVC_; }

  static ns::Value GetChangeParams(const ns::Value& value) { return value; }
  // Restarts the interface from the launch array with the start type 3302 (the search
  // page) and the security as "code|name|type"; nothing without a host or its navigation.
  void OnSelectHQStock(const kvxStockInfo& stock);
  void kvxGetFuzzyStock(const std::string& text);
  void kvxGetWPIndex();
  void kvxSearchStockInfo_iPad(const ns::Value& value);
  void ShowStockQueryVC(const ns::Value&, const cg::Rect&) {}
  void OnDealNib(const ns::Value&, const ns::Value&) {}
  bool callbackDataDeal(const ns::Value&, const ns::Value&) { return true; }

 private:
  std::shared_ptr<ui::PopoverController> popoverVC_;
};
