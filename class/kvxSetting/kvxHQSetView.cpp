/*
 * Fills two settings forms from kvxTechSetting and stores them back. A non-empty frame builds the
 * form; onReadWriteSettingValue(true) then shows the values and onReadWriteSettingValue(false)
 * stores them. Both views share kvxLoadRefreshInterval and kvxStoreRefreshInterval for drop list
 * 3000, where the interval travels as its shown text. A changed interval goes to the global and
 * the settings first and to the observed key path last.
 */
#include "kvxHQSetView.h"

#include <algorithm>

#include "KVXUIMessageBox.h"
#include "device/Device.h"
#include "kvxMoblieStockComm.h"
#include "kvxResourcePath.h"
#include "kvxTechSetting.h"
#include "kvxUIDroplistView.h"

namespace {
constexpr int64_t kRefreshTag = 3000;
constexpr const char* kRefreshOff = "关闭";

// Intervals below 1 share the off text: 0 and -2 give "关闭", 7 gives "7".
std::string hqSetIntervalText(int32_t interval) { return interval < 1 ? kRefreshOff : std::to_string(interval); }
}  // namespace

// The off entry must stay first and the seconds ascending: kvxRefreshIntervalList searches from
// the second entry for the first larger number.
const std::vector<std::string>& kvxRefreshIntervalTitles() {
  static const std::vector<std::string> titles = {kRefreshOff, "3", "5", "10", "15", "20", "25", "30"};
  return titles;
}

std::vector<std::string> kvxRefreshIntervalList(int32_t interval) {
  std::vector<std::string> list = kvxRefreshIntervalTitles();
  const std::string text = hqSetIntervalText(interval);
  if (std::find(list.begin(), list.end(), text) != list.end()) return list;
  // The search skips "关闭", which is no number. For 7 it stops at "10", giving 5, 7, 10; for 45 it
  // finds nothing larger and inserts at the end. Off never gets here, as its text is in the list.
  auto at = std::find_if(list.begin() + 1, list.end(), [&](const std::string& t) { return ns::textIntegerValue(t) > interval; });
  list.insert(at, text);
  return list;
}

void kvxLoadRefreshInterval(kvxUIVCBaseView& form) {
  const int32_t interval = kvxTechSetting::getInstance()->nRequestTimer();
  const std::string text = hqSetIntervalText(interval);
  const auto list = kvxRefreshIntervalList(interval);
  // The drop list selects by position: for 7, inserted after "5", that is index 3.
  const auto at = std::find(list.begin(), list.end(), text);
  form.setComBoxData(list, list, at == list.end() ? 0 : at - list.begin(), kRefreshTag);
}

bool kvxStoreRefreshInterval(kvxUIVCBaseView& form, bool saveNow) {
  const std::string text = form.getComBoxText(kRefreshTag);
  // A form without the list (not built yet) shows nothing: that is no choice of "off".
  if (text.empty()) return false;
  const int32_t interval = text == kRefreshOff ? 0 : static_cast<int32_t>(ns::textIntegerValue(text));
  auto tech = kvxTechSetting::getInstance();
  // Equal intervals stop here, so that leaving an untouched screen neither writes the file nor
  // restarts the channels' timers.
  if (interval == tech->nRequestTimer()) return false;
  // The global and the settings take the new interval before the key path is set, so an observer
  // that reads either of them while restarting finds the new value.
  g_nRequestTimer.store(interval);
  tech->setNRequestTimer(interval);
  // With saveNow false the caller must call SaveData itself, or the interval is not written to the
  // file here.
  if (saveNow) tech->SaveData();
  // The channels observe this key and restart their refresh timers.
  tech->setValueForKeyPath(ns::Value(text), "_nRequestTimer");
  return true;
}

// --- kvxHQSetView ---

void kvxHQSetView::setFrame(const cg::Rect& frame) {
  if (frame.isNull() || frame.isEmpty()) return;
  kvxUIBaseSetView::setFrame(frame);
  onSetTableConfig("kvxUIHQSetting");
}

void kvxHQSetView::onReadWriteSettingValue(bool read) {
  if (!hasForm()) return;
  if (read) kvxLoadRefreshInterval(*kvxTableView());
  else kvxStoreRefreshInterval(*kvxTableView(), true);
}

void kvxHQSetView::kvxDroplistView_didSelectIndex(kvxUIDroplistView& list, int64_t) {
  // The tag code is text, so the number is compared as "3000"; a list without a code gives "" and
  // is ignored.
  if (list.kvxtagcode().value_or("") != std::to_string(kRefreshTag)) return;
  if (dev::facts().idiom == dev::InterfaceIdiom::Pad) onReadWriteSettingValue(false);
}

// --- kvxSystemSettingView ---

void kvxSystemSettingView::setFrame(const cg::Rect& frame) {
  if (frame.isNull() || frame.isEmpty()) return;
  kvxUIBaseSetView::setFrame(frame);
  onSetTableConfig("kvxUISystemSetting");
}

// Storing writes each control's value whether or not it changed, unlike kvxKLineSetView.
void kvxSystemSettingView::onReadWriteSettingValue(bool read) {
  if (!hasForm() || tableConfig().empty()) return;
  auto& form = *kvxTableView();
  auto tech = kvxTechSetting::getInstance();
  if (read) {
    form.setCheckBoxValue(tech->nKLineChuQuan() != 0, 7000);
    form.setEditorText(std::to_string(tech->nTechCustomDay()), std::nullopt, 2000);
    form.setEditorText(std::to_string(tech->nTechCustomMin()), std::nullopt, 2001);
    form.setEditorText(std::to_string(tech->getTechParamSettingMAnum()), std::nullopt, 2002);
    form.setEditorText(std::to_string(tech->nDateMargin()), std::nullopt, 2005);
    kvxLoadRefreshInterval(form);
    const std::vector<std::string> kinds = {"普通", "信用"};
    int64_t kind = 0;
    // Without the file the kind stays 0, "普通".
    if (auto kmkm = kvxLoadDictionaryPlist("KMKM")) kind = kmkm->get("KMKMNormal").boolValue() ? 1 : 0;
    form.setComBoxData(kinds, kinds, kind, 3001);
    return;
  }
  // Not saved yet: the SaveData below writes the interval together with the other fields.
  kvxStoreRefreshInterval(form, false);
  tech->setNKLineChuQuan(form.getCheckBoxValue(7000) ? 1 : 0);
  auto number = [&](int64_t tag) { return ns::textIntegerValue(form.GetEidtorText(tag).value_or("")); };
  // Negative input is raised to 0 before the cast, since -1 as an unsigned number would become a
  // huge count.
  tech->setNTechCustomDay(static_cast<uint64_t>(std::max<int64_t>(0, number(2000))));
  tech->setNTechCustomMin(static_cast<uint64_t>(std::max<int64_t>(0, number(2001))));
  tech->setNDateMargin(static_cast<int32_t>(number(2005)));
  tech->setTechParamSettingMAnum(number(2002));
  tech->SaveData();
  // The position itself is stored, so the order of kinds above must stay 0 "普通", 1 "信用". A
  // negative index, meaning no selection, is stored as 0.
  const int64_t selected = form.getComBoxSelctedIndex(3001);
  kvxSaveDictionaryPlist(ns::Dictionary{{"KMKMNormal", std::to_string(selected < 0 ? 0 : selected)}}, "KMKM");
}

// The button's tag is not looked at, so a click on whichever button reports here saves the form.
void kvxSystemSettingView::OnButtonClick(kvxUIButton&) {
  onReadWriteSettingValue(false);
  kvxShowMessage("保存成功!");
}
