/*
 * Shows the server address book in a form and writes the choices back only on apply.
 * onReadWriteSettingValue fills each channel's list through loadChannel, with titles for the eye
 * and plain addresses as values; chosenAddress later takes the value, so a shown name never
 * reaches the book. The global test flag selects the test book or the normal one, and is read anew
 * on both loading and applying. The forced flag lives in a platform switch when the form has the
 * row for it, else in the check box.
 */
#include "kvxServerSettingView.h"

#include "KVXServerListDeal.h"
#include "KVXUIMessageBox.h"
#include "KVXUserInfoDeal.h"
#include "kvxGCDDataSocket.h"
#include "kvxHttpStringExt.h"
#include "kvxJYLoginInfo.h"
#include "kvxUIBaseControlsView.h"
#include "kvxUIDroplistView.h"

namespace {
constexpr int64_t kForceTag = 7000;
constexpr uint64_t kEveryTradeLogin = 0x9006F;

bool serverSettingTestMode() { return g_bTestServerMode.load(); }

// "name(address)" when the book names the address on that channel, else the address.
std::string serverSettingShown(KVXServerListDeal& book, int32_t bit, const std::string& address, bool bare) {
  // With bare set, the name is not even looked up; otherwise an absent or empty name also falls
  // back to the address alone.
  if (bare) return address;
  auto name = book.GetAddressInfoName(bit, address);
  return name && !name->empty() ? *name + "(" + address + ")" : address;
}
// The port the channel connects to: the address's own when it names one (the channel uses
// it then, not the port list's).
std::string serverSettingPort(KVXServerListDeal& book, int32_t bit) {
  const std::string address = serverSettingTestMode() ? book.GetTestServer(bit) : book.GetAddressInfo(bit);
  const int32_t own = kvxHostPort(address);
  return std::to_string(own > 0 ? own : book.GetPortInfo(bit));
}
}  // namespace

void kvxServerSettingView::setFrame(const cg::Rect& frame) {
  if (frame.isNull() || frame.isEmpty()) return;
  kvxUIBaseSetView::setFrame(frame);
  onSetTableConfig("kvxUIServerSetting");
  auto& form = *kvxTableView();
  auto* row = form.getCellWithFlag("KVXForce");
  auto check = form.getViewWithTag(kForceTag);
  // Without the row or the box no switch is made, and applyServers then reads the check box value.
  if (!row || !check) return;
  const cg::Rect c = check->frame();
  // A box at x 10 with width 100 puts the switch at 10 + 100 - 49 = 61, 80 wide and as high as the
  // box.
  const cg::Rect r{c.origin.x + c.size.width - 49, c.origin.y, 80, c.size.height};
  if (!pSwitch_) {
    pSwitch_ = std::make_shared<ui::Switch>(r);
    pSwitch_->setBackgroundColor(backgroundColor());
    pSwitch_->setOn(KVXServerListDeal::getShareClass()->bForce());
    row->addSubview(pSwitch_);
    // The switch stands for the check box on screen; the box keeps the value for a form
    // without the row.
    check->setHidden(true);
  } else {
    // Later layouts only move the existing switch, so it is not added to the row twice.
    pSwitch_->setFrame(r);
  }
}

void kvxServerSettingView::loadChannel(int32_t bit, int64_t tag, bool bareInTestMode) {
  auto book = KVXServerListDeal::getShareClass();
  const bool test = serverSettingTestMode();
  const ns::Array list = test ? book->GetTestServerList(bit) : book->GetAddressList(bit);
  std::vector<std::string> shown, values;
  for (const auto& v : list) {
    // Skipped entries go into neither vector, which keeps titles and values at equal indexes.
    if (!v.isText()) continue;
    values.push_back(v.text());
    shown.push_back(serverSettingShown(*book, bit, v.text(), test && bareInTestMode));
  }
  const std::string current = test ? book->GetTestServer(bit) : book->GetAddressInfo(bit);
  // Stays -1 when the current address is not in the list; if it is listed twice, the later row is
  // chosen.
  int64_t index = -1;
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i] == current) index = static_cast<int64_t>(i);
  auto& form = *kvxTableView();
  form.setComBoxData(shown, values, index, tag);
  // Set after the data, so the current address is shown even when no row matches it.
  form.setComBoxText(serverSettingShown(*book, bit, current, false), tag);
}

void kvxServerSettingView::onReadWriteSettingValue(bool read) {
  // Changes take effect only through the apply button.
  if (!read || !hasForm() || tableConfig().empty()) return;
  auto book = KVXServerListDeal::getShareClass();
  auto& form = *kvxTableView();
  form.setCheckBoxValue(book->bForce(), kForceTag);
  // The switch exists only once setFrame has found its row, so a read before that updates the
  // check box alone.
  if (pSwitch_) pSwitch_->setOn(book->bForce());
  std::vector<std::string> ports;
  for (const auto& p : book->ayPortList()) ports.push_back(p.stringValue());
  loadChannel(2, 3000, true);
  // Row 0 is merely a start value; the text set next shows the port the channel really uses.
  form.setComBoxData(ports, ports, 0, 3001);
  form.setComBoxText(serverSettingPort(*book, 2), 3001);
  loadChannel(1, 3002, false);
  form.setComBoxData(ports, ports, 0, 3003);
  form.setComBoxText(serverSettingPort(*book, 1), 3003);
  loadChannel(4, 3012, false);
}

// Returns the address behind the selected row, as the visible text may be "name(address)". No
// selection gives an empty string; a control that is no drop list gives its text.
std::string kvxServerSettingView::chosenAddress(int64_t tag) {
  auto& form = *kvxTableView();
  auto list = std::dynamic_pointer_cast<kvxUIDroplistView>(form.getComBoxViewWith(tag));
  if (!list) return form.getComBoxText(tag);
  const int64_t index = form.getComBoxSelctedIndex(tag);
  const auto& values = list->ayData();
  if (index < 0 || !values || static_cast<size_t>(index) >= values->size()) return "";
  return (*values)[static_cast<size_t>(index)];
}

void kvxServerSettingView::OnButtonClick(kvxUIButton&) { applyServers(); }

void kvxServerSettingView::applyServers() {
  if (!hasForm()) return;
  auto book = KVXServerListDeal::getShareClass();
  auto& form = *kvxTableView();
  // Stored before the address check, so the forced flag changes even when no trade address is
  // chosen and the rest is skipped.
  book->setBForce(pSwitch_ ? pSwitch_->isOn() : form.getCheckBoxValue(kForceTag));
  const std::string trade = chosenAddress(3000);
  if (trade.empty()) return;
  std::string quote = chosenAddress(3002), info = chosenAddress(3012);
  // A missing quote or information choice follows the trade address, so no channel is set to an
  // empty one.
  if (quote.empty()) quote = trade;
  if (info.empty()) info = trade;
  const bool test = serverSettingTestMode();
  auto set = [&](int32_t bit, const std::string& address) {
    if (test) book->SetTestAddressInfo(bit, address);
    else book->SetAddressInfo(bit, address);
  };
  set(2, trade);
  set(1, quote);
  set(4, info);
  set(16, quote);
  KVXUserInfoDeal::SetTradeLogState(0, kEveryTradeLogin);
  if (test) book->SaveLoadTestServerInfo(true);
  else book->SaveAndLoadServerList(true);
  kvxJYLoginInfo::SetLoginAllOut();
  if (test) book->SetTestServerOK(62);
  else book->SetServerOK(62);
  showMessageBox(*this, "服务器地址设置成功！", 0, 0);
}
