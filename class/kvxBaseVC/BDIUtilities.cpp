#include "BDIUtilities.h"

#include "dispatch/TestReset.h"
#include "kvxUIViewControllerPrivate.h"
#include "ui/View.h"
#include "ui/ViewController.h"

namespace {
[[maybe_unused]] const bool kBDIUtilitiesReset =
    gcd::registerTestReset("BDIUtilities", [] { BDIUtilities::shareInstance() = BDIUtilities(); });
}

BDIUtilities& BDIUtilities::shareInstance() {
  static BDIUtilities shared;
  return shared;
}

void BDIUtilities::report(Report r) {
  if (open_ && agent_) agent_(r);
}

void BDIUtilities::sendBDIEvent(const std::string& event, const ns::Dictionary& params) {
  report({Report::Kind::Event, event, ns::Value(params)});
}

void BDIUtilities::jsWithWebView(const ui::View& page, const std::string& url) {
  report({Report::Kind::WebPage, page.className(), ns::Value(url)});
}

void BDIUtilities::tabBarSelectedIndex(int64_t index) { report({Report::Kind::TabSelected, "", ns::Value(index)}); }

void BDIUtilities::viewBDIAppear(const ui::ViewController& vc, int32_t appearType) {
  auto name = getKvxVcTraceName(vc);
  report({Report::Kind::PageAppear, name ? *name : vc.className(), ns::Value(static_cast<int64_t>(appearType))});
}

void BDIUtilities::applicationState(bool withApplication, int32_t applicationType) {
  report({Report::Kind::AppState, withApplication ? "application" : "", ns::Value(static_cast<int64_t>(applicationType))});
}
