/*
 * Builds the one shared settings object and moves its values to and from a stored dictionary. The
 * instance starts with factory parameter sets and fixed defaults, lays the stored values over
 * them, then repairs values that cannot be used and derives the font and its measured text size.
 * The plain setters change memory only, so a change lasts beyond this run only after SaveData.
 * Indicator numbers become decimal text keys, and loading, lookup and the moving-average edit must
 * build those keys the same way.
 */
#include "kvxTechSetting.h"
#include "kvxTechDefaults.h"
#include "kvxTechIds.h"

#include "dispatch/TestReset.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxPrivate.h"
#include "kvxResourcePath.h"
#include "kvxSize.h"
#include "kvxThemeFont.h"
#include "kvxUIBaseViewDelegate.h"
#include "ui/Window.h"

std::atomic<int32_t> kvxAutoPushSwitch{0};

namespace {
std::shared_ptr<kvxTechSetting> g_techSettingShared;
// The variable exists only so that the registration runs during static initialization.
[[maybe_unused]] const bool kTechSettingReset =
    gcd::registerTestReset("kvxTechSetting", [] { kvxTechSetting::resetForTests(); });
constexpr const char* kTechSettingFile = "kvxCustomSetting";

kvxtechParamSetPtr techSettingSet(std::string kind, int32_t lines, std::vector<std::string> names,
                                  std::vector<int64_t> params, std::vector<int64_t> defaults = {}) {
  auto s = std::make_shared<kvxtechParamSet>();
  s->kindName = std::move(kind);
  s->valueNums = lines;
  s->ayNames = std::move(names);
  // Must come before params is moved from below. Without separate defaults, the restore values are
  // a copy of the starting parameters.
  s->ayDefaultParams = defaults.empty() ? params : std::move(defaults);
  s->ayParams = std::move(params);
  return s;
}

// The text of a stored scalar, looked up without regard to case; "" when missing.
std::string techSettingText(const ns::Dictionary& d, const char* key) {
  const ns::Value* v = kvxObjectForKey(d, key);
  if (!v || v->isNull()) return "";
  return v->stringValue();
}
}  // namespace

kvxTechSetting::ParamTable kvxTechSetting::factoryParamSets(bool tablet) {
  ParamTable t;
  for (const kvxTechDefaults& row : kvxTechDefaultsTable()) {
    if (!row.factorySet) continue;
    // A row with no tablet line count of its own uses the common kind and lines on a tablet too.
    // Names, parameters and restore values are the same for both.
    const bool own = tablet && row.tabletLines > 0;
    t[std::to_string(row.number)] = techSettingSet(own ? row.tabletKind : row.kind, own ? row.tabletLines : row.lines,
                                                   row.names, row.params, row.restore);
  }
  return t;
}

std::shared_ptr<kvxTechSetting> kvxTechSetting::getInstance() {
  if (!g_techSettingShared) {
    // The pointer is set before init runs, so a getInstance call made during init would get this
    // object and not start a second one.
    g_techSettingShared = std::make_shared<kvxTechSetting>();
    g_techSettingShared->init();
    // The theme's order-book font falls back to the chart font (read at each call, so a
    // later size change is seen).
    kvxSetChartTextFontProvider([] { return kvxTechSetting::getInstance()->drawTxtFont(); });
  }
  return g_techSettingShared;
}

// Drops only this reference. The next getInstance builds a new object and reads the stored
// dictionary again.
void kvxTechSetting::resetForTests() { g_techSettingShared.reset(); }

// The order matters: defaults first, because ReadData leaves a field alone when its key is
// missing, then the repairs, which have to see the stored values. The two custom cycle counts get
// no default here, so a missing key and a stored 0 both end as 2 days and 3 minutes.
void kvxTechSetting::init() {
  bool tablet = kvxIsTablet();
  techParamSetting_ = factoryParamSets(tablet);
  cg::Size screen = ui::Screen::mainScreen().bounds().size;
  bool larger = (screen.width == 375 && screen.height == 667) || (screen.width == 414 && screen.height == 736);
  drawTxtSize_ = tablet ? 15 : larger ? 12.5 : 11;
  nRequestTimer_ = 3;
  nKLineChuQuan_ = 0;
  nAutoUseFastServer_ = 1;
  nAutoTestServer_ = 1;
  nDateMargin_ = 6;
  nMenuType_ = 0;
  ReadData();
  if (nTechCustomDay_ == 0) nTechCustomDay_ = 2;
  if (nTechCustomMin_ == 0) nTechCustomMin_ = 3;
  // A missing margin keeps the 6 set above, while a stored 0 or negative one becomes 30.
  if (nDateMargin_ < 1) nDateMargin_ = 30;
  // Makes the font and the measured size follow the size chosen above; until this call they hold
  // their declared values.
  setDrawTxtSize(drawTxtSize_);
}

void kvxTechSetting::ReadData() {
  auto d = kvxLoadDictionaryPlist(kTechSettingFile);
  if (!d || d->empty()) return;
  auto readInt = [&](const char* key, auto& field) {
    std::string text = techSettingText(*d, key);
    // An empty text counts as a missing key, so the field keeps what it had.
    if (text.empty()) return;
    using F = std::remove_reference_t<decltype(field)>;
    field = static_cast<F>(ns::textIntegerValue(text));
  };
  readInt("RequestTimer", nRequestTimer_);
  readInt("DateMargin", nDateMargin_);
  readInt("MenuType", nMenuType_);
  readInt("AutoUseFastServer", nAutoUseFastServer_);
  readInt("AutoTestServer", nAutoTestServer_);
  // Counts and modes are unsigned; a negative stored text would wrap to a huge count, so it
  // reads as 0 (the repairs then give the defaults).
  auto readCount = [&](const char* key, uint64_t& field) {
    std::string text = techSettingText(*d, key);
    if (text.empty()) return;
    int64_t v = ns::textIntegerValue(text);
    // A stored "-3" gives 0. The repairs are in init, so a ReadData call made later on its own
    // leaves that 0 in place.
    field = v > 0 ? static_cast<uint64_t>(v) : 0;
  };
  readCount("KLineChuQuan", nKLineChuQuan_);
  readCount("TechCustomDay", nTechCustomDay_);
  readCount("TechCustomMin", nTechCustomMin_);
  // Runs even when no interval was stored, so the global then takes the field's current value, 3
  // on first load.
  g_nRequestTimer.store(nRequestTimer_);

  const ns::Value* sets = d->find("TechParamSetting");
  if (!sets || !sets->isDictionary()) return;
  for (const auto& [key, value] : sets->dictionary()) {
    const ns::Dictionary* form = value.ifDictionary();
    if (!form || form->empty()) continue;
    auto s = std::make_shared<kvxtechParamSet>();
    s->setJsonData(*form);
    int64_t number = ns::textIntegerValue(key);
    // A stored set the calculation cannot use (too few parameters or lines, a period below
    // 1 that it divides by) keeps the factory set.
    if (!kvxTechParamSetUsable(number, *s)) continue;
    // The key is rebuilt from the parsed number to match what techParamSettingFor looks up. This
    // puts a new object in the table: whoever holds the earlier set keeps the old one and does not
    // see later edits made through the table.
    techParamSetting_[std::to_string(number)] = std::move(s);
  }
}

bool kvxTechSetting::SaveData() const {
  ns::Dictionary d;
  // Scalars are written as text, the form the two readers in ReadData parse.
  d.set("RequestTimer", std::to_string(nRequestTimer_));
  d.set("AutoTestServer", std::to_string(nAutoTestServer_));
  d.set("AutoUseFastServer", std::to_string(nAutoUseFastServer_));
  d.set("DateMargin", std::to_string(nDateMargin_));
  d.set("MenuType", std::to_string(nMenuType_));
  d.set("KLineChuQuan", std::to_string(nKLineChuQuan_));
  d.set("TechCustomDay", std::to_string(nTechCustomDay_));
  d.set("TechCustomMin", std::to_string(nTechCustomMin_));
  ns::Dictionary sets;
  for (const auto& [key, set] : techParamSetting_)
    if (set) sets.set(key, set->GetJsonData());
  d.set("TechParamSetting", std::move(sets));
  bool ok = kvxSaveDictionaryPlist(d, kTechSettingFile);
  if (!ok) ns::logIf(kvxLogBitErrorRecord, "kvxCustomSetting: the settings file could not be written");
  return ok;
}

kvxtechParamSetPtr kvxTechSetting::techParamSettingFor(int64_t number) const {
  auto it = techParamSetting_.find(std::to_string(number));
  return it == techParamSetting_.end() ? nullptr : it->second;
}

int32_t kvxTechSetting::getTechParamSettingMAnum() const {
  auto s = techParamSettingFor(kvxTechIdPriceMA);
  if (!s) return 3;
  if (s->bHiddenParam) return 0;
  return s->valueNums;
}

void kvxTechSetting::setTechParamSettingMAnum(int64_t n) {
  if (n < 0 || n > 5) return;
  auto s = techParamSettingFor(kvxTechIdPriceMA);
  if (!s) return;
  s->valueNums = static_cast<int32_t>(n);
  // With n = 3 the loop adds two more places and gives "MA(%d,%d,%d)"; 0 and 1 both give "MA(%d)".
  // Parameters and names are left as they are.
  std::string kind = "MA(%d";
  for (int64_t i = 1; i < n; ++i) kind += ",%d";
  s->kindName = kind + ")";
  techParamSetting_[std::to_string(kvxTechIdPriceMA)] = s;
}

void kvxTechSetting::setDrawTxtSize(double size) {
  drawTxtSize_ = size;
  drawTxtFont_ = cg::Font("HelveticaNeue", size > 0 ? size : 15);
  // Measured with the font just made, so it has to follow that assignment. drawTxtSize_ keeps the
  // number passed in even when the font falls back to 15.
  chinaTxtSize_ = kvxSizeWithFont("新", drawTxtFont_);
}

bool kvxTechSetting::setValueForKeyPath(const ns::Value& value, const std::string& keyPath) {
  if (keyPath != "_nRequestTimer") return false;
  nRequestTimer_ = static_cast<int32_t>(value.isText() ? ns::textIntValue(value.text()) : value.integerValue());
  // The observers: every quote channel restarts its refresh timer.
  kvxSetRefreshSetting(nRequestTimer_);
  return true;
}
