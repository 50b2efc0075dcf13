#include "ZRLWinnersScreens.h"

#include "WinnersDetailsController.h"
#include "ZRLWinnersHomeController.h"
#include "ZRLWinnersSupport.h"
#include "kvxSelector.h"

namespace {

std::string zwsText(const ns::Array& a, size_t i) {
  return i < a.size() && a[i].isText() ? a[i].stringValue() : std::string();
}

}  // namespace

void ZRLWinnersRegisterScreens() {
  kvxRegisterClass("ZRLWinnersHomeController", "UIViewController", [] {
    auto vc = std::make_shared<ZRLWinnersHomeController>();
    vc->hidesBottomBarWhenPushed = true;
    return std::static_pointer_cast<ns::Object>(vc);
  });
  kvxRegisterClassSelector("ZRLWinnersHomeController", "shareVCWithZRLDelegate:UserID:", [](const ns::Array& a) {
    auto vc = ZRLWinnersHomeController::shareVCWithZRLDelegate(ZRLWinnersDelegateFrom(a.empty() ? ns::Value() : a[0]),
                                                               zwsText(a, 1));
    return ns::Value(std::static_pointer_cast<ns::Object>(vc));
  });

  kvxRegisterClass("WinnersDetailsController", "UIViewController", [] {
    auto vc = std::make_shared<WinnersDetailsController>();
    vc->hidesBottomBarWhenPushed = true;
    return std::static_pointer_cast<ns::Object>(vc);
  });
  kvxRegisterClassSelector("WinnersDetailsController", "shareVCWithZRLDelegate:", [](const ns::Array& a) {
    auto vc = WinnersDetailsController::shareVCWithZRLDelegate(ZRLWinnersDelegateFrom(a.empty() ? ns::Value() : a[0]));
    return ns::Value(std::static_pointer_cast<ns::Object>(vc));
  });
  auto details = [](ns::Object& o) -> WinnersDetailsController& { return static_cast<WinnersDetailsController&>(o); };
  kvxRegisterSelector("WinnersDetailsController", "setStockName:", [details](ns::Object& o, const ns::Array& a) {
    details(o).setStockName(zwsText(a, 0));
    return ns::Value();
  });
  kvxRegisterSelector("WinnersDetailsController", "setStockWinCode:", [details](ns::Object& o, const ns::Array& a) {
    details(o).setStockWinCode(zwsText(a, 0));
    return ns::Value();
  });
  kvxRegisterSelector("WinnersDetailsController", "setDateStr:", [details](ns::Object& o, const ns::Array& a) {
    details(o).setDateStr(zwsText(a, 0));
    return ns::Value();
  });
}
