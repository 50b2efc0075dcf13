/*
 * Takes a quoted repo order from code to confirmation, with its controls held in one map by tag. A
 * complete code or a refresh sends the product request; its answer fills the labels and sends the
 * balance request; OnTrade checks the input, asks the user and sends the order. Answers come back
 * through OnCommNotify, which drops those that do not match this form's current request key. The
 * controls do not exist until setFrame first gets a non-empty size, so the form needs a frame
 * before it can be filled in.
 */
#include "kvxBJHGOpenView.h"
#include "dispatch/Clock.h"
#include "kvxTradeFunctions.h"

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "KVXCSystermConfig.h"
#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseView.h"
#include "KVXUIMessageBox.h"
#include "foundation/Text.h"
#include "kvxFormatAmountUnit.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxUIButton.h"
#include "kvxUICheckButton.h"
#include "kvxUITextField.h"
#include "ui/Controls.h"
#include "kvxRepoFormCommon.h"

// Shifts the moment by eight hours and reads it as UTC, so the device's time zone plays no part:
// 1490198400 + 28800 is exactly midnight, which gives "20170323", and one second less still gives
// "20170322".
std::string kvxBJHGToday(int64_t unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds + 8 * 3600);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y%m%d", &tm);
  return buf;
}

namespace {

std::string bjhgToday() { return kvxBJHGToday(static_cast<int64_t>(gcd::now())); }

}  // namespace

std::shared_ptr<kvxBJHGOpenView> kvxBJHGOpenView::make() {
  auto form = std::shared_ptr<kvxBJHGOpenView>(new kvxBJHGOpenView());
  form->bRequest = true;
  // The form is handed over as a shared pointer, which a constructor could not do yet; that is why
  // creation goes through make().
  if (auto trade = kvxMoblieStockComm::getShareInstance()) trade->addObj(form);
  return form;
}

kvxBJHGOpenView::~kvxBJHGOpenView() = default;

// Valid only while a shared_ptr owns the form, since shared_from_this throws otherwise.
std::shared_ptr<kvxBJHGOpenView> kvxBJHGOpenView::self() {
  return std::static_pointer_cast<kvxBJHGOpenView>(shared_from_this());
}

ui::View* kvxBJHGOpenView::control(int64_t tag) const { return kvxRepoControl(controls_, tag); }
std::string kvxBJHGOpenView::textOf(int64_t tag) const { return kvxRepoTextOf(controls_, tag); }
void kvxBJHGOpenView::setTextOf(int64_t tag, const std::string& text) { kvxRepoSetTextOf(controls_, tag, text); }

bool kvxBJHGOpenView::dateWanted() const {
  auto* box = dynamic_cast<kvxUICheckButton*>(control(3000));
  return box && box->isSelected();
}

// The form's rows in the order of the layout: captions, then their controls.
void kvxBJHGOpenView::build() {
  // Runs once, from the first setFrame with a usable size. The later steps look controls up by
  // tag, so the fields, labels, box and buttons must be in controls_ before the last lines set
  // their starting state.
  auto me = self();
  kvxTableView = std::make_shared<ui::View>();
  addSubview(kvxTableView);
  auto field = [&](int64_t tag, const std::string& placeholder, const std::string& type) {
    auto f = kvxUITextField::initWithProperty("tag=" + std::to_string(tag) + "|keyboardtype=number|placeholder=" +
                                              placeholder + "|maxlen=12|type=" + type + "|textalignment=left|");
    f->setKvxdelegate(me);
    f->layer()->setBorderWidth(1);
    f->layer()->setBorderColor(kvxThemeBorderColorEditor());
    f->setBackgroundColor(cg::Color::white());
    controls_[tag] = f;
  };
  auto label = [&](int64_t tag) {
    auto l = std::make_shared<ui::Label>();
    l->setTag(tag);
    l->setFont(cg::Font::named("HelveticaNeue", 14));
    l->setTextColor(kvxThemeTextColorLabel());
    controls_[tag] = l;
  };
  field(1000, "输入产品代码", "nodot");
  label(2000);
  label(2002);
  label(2003);
  label(2004);
  label(2005);
  label(2006);
  label(2001);
  field(1001, "输入委托金额", "noabc&isnumber");
  auto box = kvxUICheckButton::initWithProperty("tag=3000|title=指定终止日期|");
  box->setKvxdelegate(me);
  controls_[3000] = box;
  field(4000, "yyyyMMdd", "nodot");
  for (auto [tag, title, colour] : {std::tuple<int64_t, const char*, cg::Color>{5000, "买入", cg::Color::rgb255(228, 57, 60)},
                                    {5001, "清空", cg::Color::rgb255(120, 120, 120)},
                                    {5002, "刷新", cg::Color::rgb255(40, 120, 220)}}) {
    auto b = kvxUIButton::initWithProperty("tag=" + std::to_string(tag) + "|type=custom|title=" + title + "|font=16|");
    b->setBackgroundColor(colour);
    b->kvxSetTitleColor(cg::Color::white(), ui::ControlStateNormal);
    b->setKvxdelegate(me);
    controls_[tag] = b;
  }
  for (auto& [tag, v] : controls_) kvxTableView->addSubview(v);
  static const std::pair<int64_t, const char*> captions[] = {
      {1000, "产品代码"}, {2000, "产品名称"}, {2002, "期限(天)"}, {2003, "年收益率(%)"}, {2004, "到期日"},
      {2005, "提前终止"}, {2006, "起购金额"}, {2001, "可用余额"}, {1001, "委托金额"}, {4000, "终止日期"}};
  for (const auto& [tag, text] : captions) {
    auto l = std::make_shared<ui::Label>();
    // A caption's tag is its control's tag plus 10000, so the end date 4000 has caption 14000;
    // setFrame finds and hides it by that number.
    l->setTag(tag + 10000);
    l->setText(text);
    l->setFont(cg::Font::named("HelveticaNeue", 14));
    l->setTextColor(kvxThemeTextColorLabel());
    kvxTableView->addSubview(l);
    titles_.push_back(l);
  }
  static_cast<kvxUICheckButton*>(control(3000))->setSelected(false);
  // The date is filled in while its field is still hidden, so ticking the box on a new form shows
  // today at once.
  setTextOf(4000, bjhgToday());
  control(4000)->setHidden(true);
}

void kvxBJHGOpenView::setFrame(const cg::Rect& f) {
  // An empty size changes nothing and does not build the controls.
  if (f.size.width <= 0 || f.size.height <= 0) return;
  kvxBaseTradeView::setFrame(f);
  if (!kvxTableView) build();
  cg::Rect b = bounds();
  kvxTableView->setFrame(cg::Rect(0, 0, b.size.width, b.size.height));
  // The rows run down from y = 8 in steps of 36: nine rows end at 332, the box takes 332 to 368,
  // the date row starts at 368 and the buttons at 412. The date row keeps its place while hidden,
  // so the buttons do not jump when the box is ticked.
  double y = 8, rowH = 36, capW = 96, x = capW + 12, w = b.size.width - x - 10;
  auto caption = [&](int64_t tag) {
    for (auto& l : titles_)
      if (l->tag() == tag + 10000) l->setFrame(cg::Rect(10, y, capW, rowH));
  };
  for (int64_t tag : {1000, 2000, 2002, 2003, 2004, 2005, 2006, 2001, 1001}) {
    caption(tag);
    control(tag)->setFrame(cg::Rect(x, y + 2, w, rowH - 4));
    y += rowH;
  }
  control(3000)->setFrame(cg::Rect(10, y, b.size.width - 20, rowH));
  y += rowH;
  caption(4000);
  control(4000)->setFrame(cg::Rect(x, y + 2, w, rowH - 4));
  for (auto& l : titles_)
    if (l->tag() == 14000) l->setHidden(control(4000)->isHidden());
  y += rowH + 8;
  double bw = (b.size.width - 40) / 3;
  for (int k = 0; k < 3; ++k) control(5000 + k)->setFrame(cg::Rect(10 + k * (bw + 10), y, bw, 40));
}

// Leaves the code field and CurStockCode alone, and goes back to an order without an end date. The
// date text becomes empty rather than today, which is why OnTrade and the box handler fill it in
// again when it is needed.
void kvxBJHGOpenView::ClearDataWithOutCode() {
  for (int64_t tag = 2000; tag <= 2006; ++tag) setTextOf(tag, "");
  setTextOf(1001, "");
  setTextOf(4000, "");
  if (auto* box = dynamic_cast<kvxUICheckButton*>(control(3000))) box->setSelected(false);
  if (auto* d = control(4000)) d->setHidden(true);
}

void kvxBJHGOpenView::ClearData() {
  setTextOf(1000, "");
  ClearDataWithOutCode();
  CurStockCode.clear();
}

void kvxBJHGOpenView::OnRefresh() {
  // Does nothing before the controls are built or while the code is shorter than six characters.
  if (!kvxTableView || ns::utf16Length(textOf(1000)) < 6) return;
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*this, nextReqNo())}, {"StockCode", textOf(1000)}};
  if (auto trade = kvxMoblieStockComm::getShareInstance())
    trade->onSendDataAction(kvxTradeFn(kvxFnQuotedRepoProduct), d, false);
}

// Sent after a product answer is accepted, not next to the product request: OnCommNotify takes the
// answer to the latest request, so two at once would cost the first one its answer.
void kvxBJHGOpenView::SendYE() {
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*this, nextReqNo())}};
  if (auto trade = kvxMoblieStockComm::getShareInstance())
    trade->onSendDataAction(kvxTradeFn(kvxFnQuotedRepoMoney), d, false);
}

// Runs twice for one order. The first pass, with false, checks the input and shows the
// confirmation; agreeing calls it again with true, which reads and checks the fields afresh before
// sending.
void kvxBJHGOpenView::OnTrade(bool confirmed) {
  std::string code = textOf(1000), amount = textOf(1001);
  if (ns::utf16Length(code) <= 5) {
    showMessageBox(*this, "证券代码输入不正确", 0, std::weak_ptr<KVXUIMessageBoxDelegate>());
    return;
  }
  // Written as a negated comparison so that NaN fails too. Text that is no number reads as 0 and
  // is refused, as is "0.009"; "0.01" is the smallest amount that passes.
  if (!(std::strtod(amount.c_str(), nullptr) >= 0.01)) {
    showMessageBox(*this, "委托金额输入不正确!", 0, std::weak_ptr<KVXUIMessageBoxDelegate>());
    return;
  }
  bool withDate = dateWanted();
  // A form cleared with the box ticked again has no date: today's stands in.
  if (withDate && textOf(4000).empty()) setTextOf(4000, bjhgToday());
  if (!confirmed) {
    std::string text = withDate ? " 证券代码:" + code + "\r\n 证券名称:" + textOf(2000) + "\r\n 委托金额:" + amount +
                                      "\r\n 终止日期:" + textOf(4000) + "\r\n 确认委托？"
                                : " 证券代码:" + code + "\r\n 证券名称:" + textOf(2000) + "\r\n 委托金额:" + amount +
                                      "\r\n 确认委托？";
    std::weak_ptr<kvxBJHGOpenView> weak = self();
    // The box may outlive the form, so the block holds it weakly. Index 0 is the answer that
    // places the order; any other leaves the input as it was.
    auto box = kvxShowMessageBox(text, "", {}, 3, [weak](int64_t index) {
      if (auto s = weak.lock(); s && index == 0) s->OnTrade(true);
    });
    if (box) box->setTag(kConfirmTag);
    return;
  }
  // The amount travels in "Volume" as typed. "Direction" tells the two kinds of order apart: "1"
  // goes with an end date, "0" with an empty one.
  ns::Dictionary d{{"StockCode", code},
                   {"Volume", amount},
                   {"WTAccount", ""},
                   {"WTAccountType", ""},
                   {"Direction", withDate ? "1" : "0"},
                   {"endDate", withDate ? textOf(4000) : ""}};
  // The quoted repo orders list names the product and the amount (no side).
  orderSend_.send(*this, {code, amount, "", "", {}}, kvxTradeFn(387), kvxTradeFn(kvxFnQuotedRepoOrder), std::move(d));
}

bool kvxBJHGOpenView::OnToolbarMenuClick(int64_t tag) {
  switch (tag) {
    // The order button is taken here: the host must not handle it a second time.
    case 6801: OnTrade(false); return true;
    case 6802: OnRefresh(); return true;
    case 6803: ClearData(); return true;
    default: return false;
  }
}

void kvxBJHGOpenView::OnButtonClick(kvxUIButton& button) {
  // A tag code set on the button takes precedence over its numeric tag.
  auto code = button.kvxtagcode();
  OnButton(code ? ns::textIntegerValue(*code) : button.tag());
}

void kvxBJHGOpenView::OnButton(int64_t tag) {
  switch (tag) {
    case 5000: OnTrade(false); return;
    case 5001: ClearData(); return;
    case 5002: OnRefresh(); return;
    default: return;
  }
}

void kvxBJHGOpenView::kvxUIBaseView_textchange(ui::View& c, const std::string& text) {
  // The amount and date fields share this delegate, so their edits are filtered out here.
  if (&c != control(1000)) return;
  kvxRepoCodeEdited(*this, CurStockCode, textOf(1000), text);
}

void kvxBJHGOpenView::kvxUIBaseView_checked(ui::View& c, bool checked) {
  if (&c != control(3000)) return;
  if (checked && textOf(4000).empty()) setTextOf(4000, bjhgToday());
  control(4000)->setHidden(!checked);
  // Lays the form out again because setFrame is what shows or hides the date's caption along with
  // its field.
  setFrame(frame());
}

// Fills the labels from one product row. The row's code must equal the typed one, ignoring case,
// so an answer for a code that has since been edited is dropped and asks for no balance. A row
// that is too short reads as empty cells.
void kvxBJHGOpenView::DealInquireStockData(const std::vector<std::string>& row) {
  auto at = [&](size_t i) { return i < row.size() ? row[i] : std::string(); };
  if (at(0).empty() || ns::uppercaseString(at(0)) != ns::uppercaseString(textOf(1000))) return;
  setTextOf(2000, at(1));
  setTextOf(2002, at(2));
  setTextOf(2003, at(3));
  setTextOf(2004, at(4));
  setTextOf(2005, at(5));
  setTextOf(2006, kvxFormatAmountUnit(at(7), 2));
  SendYE();
}

// Returns 1 for a successful answer to this form's current request. Answers for other receivers or
// older requests give 0, and so do errors, after they have been dealt with here.
std::optional<uint64_t> kvxBJHGOpenView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer || !answer->IsIphoneKey(kvxReceiverKey(), nkvxReqNo)) return 0;
  kvxNewMSParse& a = *answer;
  if (a.GetErrorNo() < 0) {
    // An error that ends the session starts the logout first; the handling below still follows.
    if (IsExitError(a.GetErrorNo())) OnNeedLoginOut();
    // A lost order answer: the order may stand; it is not sent again but looked up.
    if (a.GetAction() == kvxFnQuotedRepoOrder && orderSend_.lost(a, nMsgType)) return 0;
    showMessageBox(*this, a.GetErrorMessage(), 0, std::weak_ptr<KVXUIMessageBoxDelegate>());
    return 0;
  }
  switch (a.GetAction()) {
    case 380:
      // Row 0 of the grid is skipped and the product is read from row 1, so fewer than two rows
      // leave the labels as they are.
      if (auto rows = a.GetArrayByName("Grid"); rows && rows->size() >= 2 && !(*rows)[1].empty())
        DealInquireStockData((*rows)[1]);
      break;
    case 381: setTextOf(2001, kvxFormatAmountUnit(a.GetByName("answerno").value_or(""), 2)); break;
    // After a placed order the whole form is emptied, code included, so a second tap cannot repeat
    // it. The error path above keeps the input.
    case 382:
      showMessageBox(*this, a.GetErrorMessage(), 0, std::weak_ptr<KVXUIMessageBoxDelegate>());
      ClearData();
      break;
    default: break;
  }
  return 1;
}

void kvxRegisterQuotedRepoScreen() {
  const char* cls = "kvxBJHGOpenView";
  // Goes through make() so that a form created by name is registered for answers as well.
  kvxRegisterClass(cls, "kvxBaseTradeView", [] { return kvxBJHGOpenView::make(); });
  kvxRegisterTradeViewSelectors(cls);
}
