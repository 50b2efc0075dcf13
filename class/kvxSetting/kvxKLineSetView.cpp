/*
 * Shows the K-line settings in a form and stores back only what differs from the texts it showed.
 * Loading fills the controls and keeps a snapshot of them in loaded_; storeChanges compares the
 * controls with that snapshot, not with the settings, because some settings are shown in a reduced
 * form. On a phone onReadWriteSettingValue(false) leads there, on a tablet only the save button
 * does.
 */
#include "kvxKLineSetView.h"

#include <algorithm>
#include <vector>

#include "KVXUIMessageBox.h"
#include "device/Device.h"
#include "kvxHQSetView.h"
#include "kvxMoblieStockComm.h"
#include "kvxTechSetting.h"
#include "kvxUIButton.h"

namespace {
// These tags must match the control tags in the form "kvxUIHQKLineSetting".
constexpr int64_t kKLineRightsTag = 7000;
constexpr int64_t kKLineDayTag = 2000;
constexpr int64_t kKLineMinuteTag = 2001;
constexpr int64_t kKLineLinesTag = 2002;
constexpr int64_t kKLineMarginTag = 2005;
constexpr int64_t kKLineIntervalTag = 3000;
constexpr int64_t kKLineSaveTag = 5000;
// Must be the same text as the first entry of kvxRefreshIntervalTitles, since storeChanges
// recognises a choice of off by it.
constexpr const char* kKLineOff = "关闭";
}  // namespace

void kvxKLineSetView::setFrame(const cg::Rect& frame) {
  if (frame.isNull() || frame.isEmpty()) return;
  kvxUIBaseSetView::setFrame(frame);
  onSetTableConfig("kvxUIHQKLineSetting");
}

// Needs a built form, as kvxTableView() is dereferenced unchecked; onReadWriteSettingValue checks
// hasForm first. A missing field reads as empty text.
kvxKLineSetView::Shown kvxKLineSetView::currentTexts() {
  auto& form = *kvxTableView();
  Shown s;
  s.rights = form.getCheckBoxValue(kKLineRightsTag);
  s.day = form.GetEidtorText(kKLineDayTag).value_or("");
  s.minute = form.GetEidtorText(kKLineMinuteTag).value_or("");
  s.lines = form.GetEidtorText(kKLineLinesTag).value_or("");
  s.margin = form.GetEidtorText(kKLineMarginTag).value_or("");
  s.interval = form.getComBoxText(kKLineIntervalTag);
  return s;
}

void kvxKLineSetView::onReadWriteSettingValue(bool read) {
  if (!hasForm() || tableConfig().empty()) return;
  if (!read) {
    // A tablet stores by its save button only.
    if (dev::facts().idiom != dev::InterfaceIdiom::Pad) storeChanges();
    return;
  }
  auto& form = *kvxTableView();
  auto tech = kvxTechSetting::getInstance();
  // The box has two states but the setting more: 1 and 2 both show as ticked.
  form.setCheckBoxValue(tech->nKLineChuQuan() != 0, kKLineRightsTag);
  form.setEditorText(std::to_string(tech->nTechCustomDay()), std::nullopt, kKLineDayTag);
  form.setEditorText(std::to_string(tech->nTechCustomMin()), std::nullopt, kKLineMinuteTag);
  form.setEditorText(std::to_string(tech->getTechParamSettingMAnum()), std::nullopt, kKLineLinesTag);
  form.setEditorText(std::to_string(tech->nDateMargin()), std::nullopt, kKLineMarginTag);
  const int32_t interval = tech->nRequestTimer();
  const std::string text = interval < 1 ? kKLineOff : std::to_string(interval);
  // The fixed list: an interval it does not offer shows "关闭".
  const auto& choices = kvxRefreshIntervalTitles();
  // 7 is not found and selects index 0. The snapshot then holds "关闭" too, so an untouched list is
  // no change and 7 is kept.
  auto at = std::find(choices.begin(), choices.end(), text);
  form.setComBoxData(choices, choices, at == choices.end() ? 0 : at - choices.begin(), kKLineIntervalTag);
  // Taken from the controls after they are filled, so the comparison is between texts read in the
  // same way.
  loaded_ = currentTexts();
}

void kvxKLineSetView::storeChanges() {
  if (!loaded_) return;  // nothing was shown, so nothing was changed
  const Shown now = currentTexts();
  // A reference into loaded_, so loaded_ may be replaced only after the last comparison.
  const Shown& was = *loaded_;
  auto tech = kvxTechSetting::getInstance();
  bool changed = false;

  // An empty text means the list shows nothing, which is not a choice of off.
  if (now.interval != was.interval && !now.interval.empty()) {
    const int32_t seconds = now.interval == kKLineOff ? 0 : static_cast<int32_t>(ns::textIntegerValue(now.interval));
    // The choice can differ from the snapshot and still equal the setting, for instance when the
    // interval was changed elsewhere meanwhile; then no timer needs a restart.
    if (seconds != tech->nRequestTimer()) {
      g_nRequestTimer.store(seconds);
      tech->setNRequestTimer(seconds);
      // The channels observe this key and restart (or stop) their refresh timers.
      tech->setValueForKeyPath(ns::Value(now.interval), "_nRequestTimer");
      changed = true;
    }
  }
  if (now.rights != was.rights) {
    // Ticking asks for the forward adjustment; a backward one is kept while the box stays ticked.
    tech->setNKLineChuQuan(now.rights ? 1 : 0);
    changed = true;
  }
  auto count = [](const std::string& text) { return ns::textIntegerValue(text); };
  // "0" or an empty field is refused and the old count stays. The check also keeps a negative
  // number from reaching the unsigned cast.
  if (now.day != was.day && count(now.day) >= 1) {
    tech->setNTechCustomDay(static_cast<uint64_t>(count(now.day)));
    changed = true;
  }
  if (now.minute != was.minute && count(now.minute) >= 1) {
    tech->setNTechCustomMin(static_cast<uint64_t>(count(now.minute)));
    changed = true;
  }
  if (now.margin != was.margin) {
    tech->setNDateMargin(static_cast<int32_t>(count(now.margin)));
    changed = true;
  }
  if (now.lines != was.lines) {
    // 0 to 5; the setting ignores others.
    tech->setTechParamSettingMAnum(count(now.lines));
    changed = true;
  }
  // One save covers whatever changed; an untouched form writes no file.
  if (changed) tech->SaveData();
  // The snapshot moves on even for refused texts, so the next store compares with what is on
  // screen now.
  loaded_ = now;
}

void kvxKLineSetView::OnButtonClick(kvxUIButton& button) {
  // A button without a tag code gives "", which does not match the save tag.
  if (ns::textIntegerValue(button.kvxtagcode().value_or("")) != kKLineSaveTag) return;
  storeChanges();
  showMessageBox(*this, "行情设置成功！", 0, 0);
}
