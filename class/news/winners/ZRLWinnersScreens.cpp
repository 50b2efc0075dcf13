#include "ZRLWinnersScreens.h"

#include "ActiveController.h"
#include "TSalesController.h"
#include "WinnersDetailsController.h"
#include "ZRLBusinessHallVController.h"
#include "ZRLSynergyBusinessVController.h"
#include "ZRLWinnersHomeController.h"
#include "ZRLWinnersSupport.h"
#include "kvxSelector.h"

namespace {

std::string zwsText(const ns::Array& a, size_t i) {
  return i < a.size() && a[i].isText() ? a[i].stringValue() : std::string();
}

// A screen made with "shareVCWithZRLDelegate:" [host] alone.
template <class Screen>
void zwsRegister(const char* name) {
  kvxRegisterClass(name, "UIViewController", [] {
    auto vc = std::make_shared<Screen>();
    vc->hidesBottomBarWhenPushed = true;
    return std::static_pointer_cast<ns::Object>(vc);
  });
  kvxRegisterClassSelector(name, "shareVCWithZRLDelegate:", [](const ns::Array& a) {
    auto vc = Screen::shareVCWithZRLDelegate(ZRLWinnersDelegateFrom(a.empty() ? ns::Value() : a[0]));
    return ns::Value(std::static_pointer_cast<ns::Object>(vc));
  });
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

  kvxRegisterClass("ZRLBusinessHallVController", "UIViewController", [] {
    auto vc = std::make_shared<ZRLBusinessHallVController>();
    vc->hidesBottomBarWhenPushed = true;
    return std::static_pointer_cast<ns::Object>(vc);
  });
  kvxRegisterClassSelector("ZRLBusinessHallVController", "shareVCWithZRLDelegate:", [](const ns::Array& a) {
    auto vc =
        ZRLBusinessHallVController::shareVCWithZRLDelegate(ZRLWinnersDelegateFrom(a.empty() ? ns::Value() : a[0]));
    return ns::Value(std::static_pointer_cast<ns::Object>(vc));
  });
  auto profile = [](ns::Object& o) -> ZRLBusinessHallVController& {
    return static_cast<ZRLBusinessHallVController&>(o);
  };
  kvxRegisterSelector("ZRLBusinessHallVController", "setBusinessName:", [profile](ns::Object& o, const ns::Array& a) {
    profile(o).setBusinessName(zwsText(a, 0));
    return ns::Value();
  });
  kvxRegisterSelector("ZRLBusinessHallVController", "setBsckVC:", [profile](ns::Object& o, const ns::Array& a) {
    profile(o).setBsckVC(
        !a.empty() && a[0].isObject() ? std::dynamic_pointer_cast<WinnersDetailsController>(a[0].object()) : nullptr);
    return ns::Value();
  });

  zwsRegister<ZRLSynergyBusinessVController>("ZRLSynergyBusinessVController");
  auto synergy = [](ns::Object& o) -> ZRLSynergyBusinessVController& {
    return static_cast<ZRLSynergyBusinessVController&>(o);
  };
  kvxRegisterSelector("ZRLSynergyBusinessVController", "setBusinessName:", [synergy](ns::Object& o, const ns::Array& a) {
    synergy(o).setBusinessName(zwsText(a, 0));
    return ns::Value();
  });
  kvxRegisterSelector("ZRLSynergyBusinessVController", "setShowName:", [synergy](ns::Object& o, const ns::Array& a) {
    synergy(o).setShowName(zwsText(a, 0));
    return ns::Value();
  });
  zwsRegister<TSalesController>("TSalesController");
  zwsRegister<ActiveController>("ActiveController");
}
