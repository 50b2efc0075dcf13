#include "kvxInterface.h"

#include "KVXAppObj.h"
#include "KVXInitReportMarketMenu.h"
#include "dispatch/TestReset.h"
#include "kvxFormatFill.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"

namespace {

std::shared_ptr<kvxInterface> g_shareInterface;
[[maybe_unused]] const bool kShareInterfaceReset = gcd::registerTestReset("kvxInterface", [] { kvxInterface::freeShareInterface(); });

// The launch array "APP": [window, navigation controller, host, start type]; empty
// without one.
ns::Array interfaceLaunchArray() {
  const ns::Dictionary launch = KVXAppObj::getShareInstance()->launchDictionary();
  const ns::Value& a = launch.get("APP");
  return a.isArray() ? a.array() : ns::Array();
}

std::shared_ptr<ui::NavigationController> interfaceNavigation() {
  const ns::Array a = interfaceLaunchArray();
  return a.size() > 1 ? a[1].objectAs<ui::NavigationController>() : nullptr;
}

std::shared_ptr<KVXInitReportMarketMenu> interfaceMarketMenu() {
  auto menu = KVXInitReportMarketMenu::getShareInstance();
  return menu ? menu : KVXInitReportMarketMenu::initShareInstance();
}

}  // namespace

std::shared_ptr<kvxInterface> kvxInterface::getShareInterface() {
  if (!g_shareInterface) g_shareInterface = std::make_shared<kvxInterface>();
  return g_shareInterface;
}

void kvxInterface::freeShareInterface() { g_shareInterface.reset(); }

void kvxInterface::PopViewController(const ui::ViewControllerPtr& vc, const cg::Rect& rect) {
  if (!vc) return;
  if (popoverVC_) popoverVC_->dismissPopoverAnimated(false);
  popoverVC_.reset();
  auto nav = interfaceNavigation();
  auto top = nav ? nav->topViewController() : nullptr;
  if (!top) return;
  popoverVC_ = std::make_shared<ui::PopoverController>(vc);
  popoverVC_->setDelegate(std::dynamic_pointer_cast<ui::PopoverControllerDelegate>(shared_from_this()));
  popoverVC_->presentPopoverFromRect(rect, top->view().get(), ui::PopoverArrowDirectionAny, true);
}

void kvxInterface::popoverControllerDidDismissPopover(ui::PopoverController& p) {
  if (popoverVC_.get() == &p) popoverVC_.reset();
}

void kvxInterface::OnSelectHQStock(const kvxStockInfo& stock) {
  const ns::Array a = interfaceLaunchArray();
  if (a.size() < 3 || a[2].isNull()) return;
  auto nav = interfaceNavigation();
  if (!nav) return;
  ns::Array app{a[0], ns::Value(std::static_pointer_cast<ns::Object>(nav)),
                ns::Value(kvxFillPlaceholders("%@|%@|%@", {stock.stockCode(), stock.stockName(),
                                                           std::to_string(stock.stockType())})),
                ns::Value("3302")};
  ns::Dictionary launch;
  launch.set("APP", ns::Value(app));
  KVXAppObj::getShareInstance()->InitWithApp(launch, a[2].object());
}

void kvxInterface::kvxGetFuzzyStock(const std::string& text) {
  kvxperformSelector(interfaceMarketMenu(), ns::Value("RequestStockFuzzy:"), ns::Value(text));
}

void kvxInterface::kvxGetWPIndex() { kvxperformSelector(interfaceMarketMenu(), ns::Value("RequestWPIndex")); }

void kvxInterface::kvxSearchStockInfo_iPad(const ns::Value& value) {
  kvxperformSelector(interfaceMarketMenu(), ns::Value("RequestStockInfo"), value);
}
