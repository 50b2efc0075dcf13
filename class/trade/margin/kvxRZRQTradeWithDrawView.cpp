/*
 * Withdraws credit orders and transfers, gives the credit query and transfer screens their titles
 * and buttons by message number, and registers all of them by class name. A withdrawal takes two
 * steps: tool tag 6807 copies contract and account from the selected row into pending_ and opens a
 * box, then the box's button 0 sends that copy as one request. The row is read by column positions
 * taken from the list's answer. The query controllers offer a tool button to their hosted list and
 * pass it to the base controller only if the list declines it.
 */
#include "kvxRZRQTradeWithDrawView.h"

#include "kvxRZRQBuySellReturnView.h"
#include "kvxRZRQCrashRetuen.h"
#include "kvxStockBuySellViewNewRZRQ.h"

#include <algorithm>
#include <initializer_list>

#include "KVXCSystermConfig.h"
#include "KVXUIBaseTitleView.h"
#include "foundation/Text.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxRZRQChangePWView.h"
#include "kvxSelector.h"

namespace {

bool marginOneOf(int64_t t, std::initializer_list<int64_t> list) {
  return std::find(list.begin(), list.end(), t) != list.end();
}

// A title from kvxFunctionTitle wins unless it is missing, empty or just the placeholder, which is
// compared letter for letter. For 3932, "Fuction:3932" is rejected and the built-in text is
// returned.
std::string marginTitle(int64_t msg, const std::string& builtIn) {
  if (auto t = kvxFunctionTitle(msg); t && !t->empty() && *t != "Fuction:" + std::to_string(msg)) return *t;
  return builtIn;
}

}  // namespace

// --- the withdraw list ---------------------------------------------------------------------

std::shared_ptr<kvxRZRQTradeWithDrawView> kvxRZRQTradeWithDrawView::make() {
  // The constructor is protected, so std::make_shared cannot reach it. Register takes the shared
  // pointer and therefore follows its creation.
  auto list = std::shared_ptr<kvxRZRQTradeWithDrawView>(new kvxRZRQTradeWithDrawView());
  Register(list);
  return list;
}

std::string kvxRZRQTradeWithDrawView::WithdrawFunctionOf(int64_t msg) {
  // Any number outside these four falls to 431, so a further order list must be added here to be
  // withdrawn with 401.
  return marginOneOf(msg, {3934, 3972, 15120, 15121}) ? "401" : "431";
}

void kvxRZRQTradeWithDrawView::DealIndexData(kvxNewMSParse& answer) {
  auto v = answer.GetByName("ContactIndex");
  // Column 0 is a valid position, so a missing or empty "ContactIndex" is marked by -1 instead.
  nContactIDIndex = v && !v->empty() ? static_cast<int32_t>(ns::textIntegerValue(*v)) : -1;
}

std::string kvxRZRQTradeWithDrawView::UnknownOperationText() const {
  // A withdrawal cannot be assumed to have failed when its answer is lost, hence the wording
  // against sending it twice.
  return "撤单结果未知：网络中断前撤单可能已经提交，请勿重复撤单，连接恢复后将重新查询。";
}

bool kvxRZRQTradeWithDrawView::OnToolbarMenuClick(int64_t tag) {
  if (tag != 6807) return kvxRZRQSearchView::OnToolbarMenuClick(tag);
  KVXGridRow row = SelectedRow();
  // Returning true here uses up the tap: without a usable row there is nothing to ask and the
  // controller must not handle the tag further.
  if (row.empty() || !InRow(nContactIDIndex, row)) return true;
  std::string contact = CellText(row, nContactIDIndex);
  if (contact.empty()) return kvxRZRQSearchView::OnToolbarMenuClick(tag);
  // While an earlier operation is unanswered no second box opens; OnWithDraw tests this again
  // because the state can change before the user confirms.
  if (OperationOutstanding()) return true;
  // What is withdrawn is fixed now: the list may refresh while the box is open.
  pending_ = Pending{contact, InRow(nAccountIndex, row) ? CellText(row, nAccountIndex) : std::string()};
  auto self = std::dynamic_pointer_cast<kvxRZRQTradeWithDrawView>(shared_from_this());
  showMessageBox(*this, WithdrawQuestion(row, nContactIDIndex), 3, static_cast<int32_t>(kWithdrawBoxTag), self,
                 "撤单提示", "", "", true);
  return true;
}

void kvxRZRQTradeWithDrawView::KVXUIMessageBox_clickedButtonAtIndex(KVXUIMessageBox& box, int64_t index) {
  if (box.tag() != kWithdrawBoxTag) return;
  // OnWithDraw must run before the reset, since it reads pending_. Any other button only drops the
  // stored row.
  if (index == 0) OnWithDraw();
  pending_.reset();
}

void kvxRZRQTradeWithDrawView::OnWithDraw() {
  if (!pending_ || pending_->contact.empty() || nAccountIndex < 0 || OperationOutstanding()) return;
  // Copying and clearing before the send means a repeated confirmation finds pending_ empty and
  // returns at the guard above.
  Pending p = *pending_;
  pending_.reset();
  // The same order is given twice, as single fields and as a batch of one. Account E880101001 with
  // contract C901 becomes ",E880101001,C901;".
  ns::Dictionary d{{"wtaccount", p.account},
                   {"contactid", p.contact},
                   {"StartPos", "0"},
                   {"count", "1"},
                   {"CommBatchEntrustInfo", "," + p.account + "," + p.contact + ";"},
                   {"tokentype", "1"}};
  SendOperation(WithdrawFunctionOf(nMsgType), std::move(d));
}

// --- the query screen ----------------------------------------------------------------------

std::string kvxUIRZRQSearchViewController::TitleOf(int64_t msg) {
  // Several numbers may share one title, as 3940 and 15300 do; each number needs its own entry.
  static const std::pair<int64_t, const char*> table[] = {
      {3931, "撤单查询"}, {3932, "查询资金"}, {15200, "查询资金"}, {3933, "查询股票"}, {15122, "查询股票"},
      {3934, "当日委托"}, {15121, "当日委托"}, {3935, "当日成交"}, {15201, "当日成交"}, {3936, "信用负债"},
      {15210, "信用负债"}, {15261, "信用负债"}, {3937, "融资负债"}, {15208, "融资负债"}, {3938, "融券负债"},
      {15209, "融券负债"}, {3939, "资金流水"}, {15219, "资金流水"}, {3940, "查询交割"}, {15300, "查询交割"},
      {3941, "划转流水"}, {15124, "划转流水"}, {3942, "查询担保品"}, {15205, "查询担保品"},
      {3943, "可融资买入标的"}, {15215, "可融资买入标的"}, {15262, "可融资买入标的"}, {3944, "可融券卖出标的"},
      {15216, "可融券卖出标的"}, {15263, "可融券卖出标的"}, {3945, "融资明细"}, {15211, "融资明细"},
      {3946, "融券明细"}, {15212, "融券明细"}, {3947, "负债变动流水"}, {15303, "负债变动流水"},
      {3948, "非交易过户委托"}, {15125, "非交易过户委托"}, {3949, "行权"}, {3952, "转账流水"}, {15202, "转账流水"},
      {3957, "合同查询"}, {3958, "保证金查询"}, {3959, "查询标的券"}, {15206, "查询标的券"}, {3960, "当日资金流水"},
      {15203, "当日资金流水"}, {3961, "当日负债流"}, {3962, "历史成交"}, {15302, "历史成交"}, {3963, "对账单"},
      {15301, "对账单"}, {3965, "历史委托"}, {15305, "历史委托"}, {3966, "信用资产"}, {15260, "信用资产"},
      {3967, "信用股份"}, {3968, "信用上限"}, {15218, "信用上限"}, {3969, "股东列表"}, {3970, "已平仓"},
      {15221, "已平仓"}, {3971, "未平仓"}, {3972, "委托撤单"}, {3973, "担保品比率"}, {3974, "资金流水历史"},
      {15304, "资金流水历史"}, {3975, "划转撤单"}, {15033, "委托查询"}, {15220, "新股额度查询"},
      {15306, "已偿还融资负债"}, {15307, "已偿还融券负债"}, {15308, "历史非交易过户委托"}, {15309, "新股配号查询"},
      {15310, "新股中签查询"}};
  for (const auto& [n, title] : table)
    if (n == msg) return marginTitle(msg, title);
  // An unlisted number can still get a title from kvxFunctionTitle; otherwise the result is empty.
  return marginTitle(msg, "");
}

// Each entry is a caption, a bar and the button's tag, so "股票|3933" makes a button whose tap
// arrives as 3933. A missing configuration counts as bGPAndZJ being off.
std::vector<std::string> kvxUIRZRQSearchViewController::ToolEntriesOf(int64_t msg) {
  auto config = KVXCSystermConfig::currentShareClass();
  bool gpAndZJ = config && config->bGPAndZJ();
  if (msg == 3932 || msg == 15200) {
    std::vector<std::string> out{"详细|6808", "刷新|6802"};
    if (gpAndZJ) out.push_back("股票|3933");
    return out;
  }
  if (msg == 3933 || msg == 15122) {
    std::vector<std::string> out{"详细|6808", "刷新|6802"};
    if (gpAndZJ) out.push_back("资金|3932");
    out.push_back("卖出|3923");
    return out;
  }
  if (msg == 3941 || msg == 15124) return {"详细|6808", "撤单|6807", "刷新|6802"};
  if (msg == 15444 || msg == 15445) {
    // The product whose confirmation screens these are is named by a setting of its own.
    std::string product = KVXCSystermConfig::getStringWithKey("kvxRZRQConfirmMainTitle").value_or("");
    if (config && !product.empty() && config->strMainTitle() == product) return {"确定|6808", "取消|3599"};
  }
  // Also reached by 15444 and 15445 when the configured product title is empty or differs from the
  // main title.
  return {"详细|6808", "刷新|6802"};
}

void kvxUIRZRQSearchViewController::OnToolbarMenuClick(ui::Button& button) {
  int64_t tag = button.tag();
  if (tag == 3932 || tag == 3933) {
    // The number is changed before the layout is loaded because ToolEntries and ScreenTitle are
    // computed from it. The list is fetched again afterwards and asked for its data.
    setNMsgType(tag);
    LoadLayoutView();
    if (hostedList()) hostedList()->OnRequestData();
    onSetKvxTitleView(nsTitle(), 257);
    onSetKvxTitleView(std::string(tag == 3932 ? "查询资金" : "查询股票"), 257);
    return;
  }
  if (hostedList() && hostedList()->OnToolbarMenuClick(tag)) return;
  KVXUIBaseViewController::OnToolbarMenuClick(button);
}

std::vector<std::string> kvxUIRZRQWithDrawViewController::ToolEntries() const {
  return {"详细|6808", "刷新|6802", "撤单|6807"};
}

std::shared_ptr<kvxRZRQTradeWithDrawView> kvxUIRZRQWithDrawViewController::pWithDrawView() const {
  // Null when no list is hosted or the hosted one is of another type.
  return std::dynamic_pointer_cast<kvxRZRQTradeWithDrawView>(hostedList());
}

void kvxUIRZRQWithDrawViewController::OnToolbarMenuClick(ui::Button& button) {
  const int64_t tag = button.tag();
  // Holds the button through the whole call: the list's handler runs first, and the base
  // controller may still need the reference afterwards.
  auto keep = button.weak_from_this().lock();
  if (hostedList() && hostedList()->OnToolbarMenuClick(tag)) return;
  KVXUIBaseViewController::OnToolbarMenuClick(button);
}

// --- the credit transfer screen ------------------------------------------------------------

std::shared_ptr<kvxRZRQBankDealerView> kvxRZRQBankDealerView::make() {
  auto form = std::shared_ptr<kvxRZRQBankDealerView>(new kvxRZRQBankDealerView());
  Register(form);
  return form;
}

std::string kvxUIRZRQBankDealerViewController::DefaultTitleOf(int64_t msg) {
  // The numbers are grouped by transfer direction, so 3808 and 3950 give the same title; an
  // unknown number gives an empty one.
  if (marginOneOf(msg, {3808, 3847, 3950, 15100})) return "银行转证券";
  if (marginOneOf(msg, {3809, 3848, 3951, 15101})) return "证券转银行";
  if (marginOneOf(msg, {3811, 3850, 3953, 15102})) return "银行余额";
  return "";
}

std::vector<std::string> kvxUIRZRQBankDealerViewController::ToolEntries() const {
  auto config = KVXCSystermConfig::currentShareClass();
  // Without a configuration the form gets no bottom buttons, just as when they are switched off.
  if (!config || !config->bShowbottomTool()) return {};
  return {"确定|6801", "取消|3599"};
}

// --- registration --------------------------------------------------------------------------

void kvxRegisterTradeMarginScreens() {
  kvxRegisterCreditOrderForms();
  kvxRegisterCreditReturnScreens();
  kvxRegisterCreditSideScreens();
  kvxRegisterClass("kvxRZRQTradeWithDrawView", "kvxRZRQSearchView", [] { return kvxRZRQTradeWithDrawView::make(); });
  kvxRegisterTradeQueryViewSelectors("kvxRZRQTradeWithDrawView");
  kvxRegisterClass("kvxRZRQBankDealerView", "kvxBankDealerView", [] { return kvxRZRQBankDealerView::make(); });
  kvxRegisterBankDealerViewSelectors("kvxRZRQBankDealerView");
  kvxRegisterClass("kvxUIRZRQSearchViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxUIRZRQSearchViewController>(); });
  kvxRegisterClass("kvxUIRZRQWithDrawViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxUIRZRQWithDrawViewController>(); });
  kvxRegisterClass("kvxUIRZRQBankDealerViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxUIRZRQBankDealerViewController>(); });
  kvxRegisterClass("kvxUIRZRQChangePWViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxUIRZRQChangePWViewController>(); });
  for (const char* cls : {"kvxUIRZRQSearchViewController", "kvxUIRZRQWithDrawViewController"})
    kvxRegisterSelector(cls, "LoadLayoutView", [](ns::Object& o, const ns::Array&) {
      // The unchecked cast holds for both names because the withdraw controller derives from the
      // search controller.
      static_cast<kvxUIRZRQSearchViewController&>(o).LoadLayoutView();
      return ns::Value();
    });
}
