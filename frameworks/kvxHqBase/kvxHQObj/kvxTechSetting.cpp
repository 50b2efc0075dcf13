#include "kvxTechSetting.h"

#include "dispatch/TestReset.h"
#include "foundation/Text.h"
#include "kvxMoblieStockComm.h"
#include "kvxResourcePath.h"
#include "kvxThemeFont.h"
#include "kvxUIBaseViewDelegate.h"
#include "ui/Window.h"

std::atomic<int32_t> kvxAutoPushSwitch{0};

namespace {
std::shared_ptr<kvxTechSetting> g_tech;
[[maybe_unused]] const bool kTechSettingReset = gcd::registerTestReset("kvxTechSetting", [] { kvxTechSetting::resetForTests(); });
constexpr const char* kFile = "kvxCustomSetting";

int64_t intOf(const ns::Dictionary& d, const char* key, int64_t fallback) {
  const ns::Value* v = d.find(key);
  if (!v || v->isNull()) return fallback;
  if (v->isText()) return ns::textIntValue(v->stringValue());
  return v->integerValue();
}
}  // namespace

std::shared_ptr<kvxTechSetting> kvxTechSetting::getInstance() {
  if (!g_tech) {
    g_tech = std::make_shared<kvxTechSetting>();
    cg::Size screen = ui::Screen::mainScreen().bounds().size;
    bool larger = (screen.width == 375 && screen.height == 667) || (screen.width == 414 && screen.height == 736);
    double size = kvxIsTablet() ? 15 : larger ? 12.5 : 11;
    g_tech->load();
    g_tech->setDrawTxtSize(size);
    // The theme's order-book font falls back to the chart font (read at each call, so a
    // later size change is seen).
    kvxSetChartTextFontProvider([] { return kvxTechSetting::getInstance()->drawTxtFont(); });
  }
  return g_tech;
}

void kvxTechSetting::resetForTests() { g_tech.reset(); }

void kvxTechSetting::load() {
  auto d = kvxLoadDictionaryPlist(kFile);
  if (!d) return;
  nRequestTimer_ = static_cast<int32_t>(intOf(*d, "RequestTimer", nRequestTimer_));
  bAutoTestServer_ = intOf(*d, "AutoTestServer", 0) != 0;
  bAutoUseFastServer_ = intOf(*d, "AutoUseFastServer", 0) != 0;
  nDateMargin_ = static_cast<int32_t>(intOf(*d, "DateMargin", nDateMargin_));
  if (nDateMargin_ < 1) nDateMargin_ = 30;
  nMenuType_ = static_cast<int32_t>(intOf(*d, "MenuType", 0));
  nKLineChuQuan_ = static_cast<int32_t>(intOf(*d, "KLineChuQuan", 0));
  // A stored 0 means the default.
  if (int64_t day = intOf(*d, "TechCustomDay", 0); day > 0) nTechCustomDay_ = static_cast<uint32_t>(day);
  if (int64_t min = intOf(*d, "TechCustomMin", 0); min > 0) nTechCustomMin_ = static_cast<uint32_t>(min);
  if (const ns::Value* p = d->find("TechParamSetting")) techParamSetting_ = *p;
}

void kvxTechSetting::setDrawTxtSize(double size) {
  drawTxtSize_ = size;
  drawTxtFont_ = cg::Font("HelveticaNeue", size > 0 ? size : 15);
}

void kvxTechSetting::setNRequestTimer(int32_t seconds) { nRequestTimer_ = seconds; }

bool kvxTechSetting::setValueForKeyPath(const ns::Value& value, const std::string& keyPath) {
  if (keyPath != "_nRequestTimer") return false;
  nRequestTimer_ = static_cast<int32_t>(value.isText() ? ns::textIntValue(value.stringValue()) : value.integerValue());
  // The channels restart their refresh timers on this change.
  kvxSetRefreshSetting(nRequestTimer_);
  return true;
}

bool kvxTechSetting::SaveData() const {
  ns::Dictionary d;
  d.set("RequestTimer", std::to_string(nRequestTimer_));
  d.set("AutoTestServer", bAutoTestServer_ ? "1" : "0");
  d.set("AutoUseFastServer", bAutoUseFastServer_ ? "1" : "0");
  d.set("DateMargin", std::to_string(nDateMargin_));
  d.set("MenuType", std::to_string(nMenuType_));
  d.set("KLineChuQuan", std::to_string(nKLineChuQuan_));
  d.set("TechCustomDay", std::to_string(nTechCustomDay_));
  d.set("TechCustomMin", std::to_string(nTechCustomMin_));
  if (!techParamSetting_.isNull()) d.set("TechParamSetting", techParamSetting_);
  return kvxSaveDictionaryPlist(d, kFile);
}
