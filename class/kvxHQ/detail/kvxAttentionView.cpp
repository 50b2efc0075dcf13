/*
 * Lets the user follow or stop following a stock from a panel over the window and carries the
 * choice to the trade channel. kvxAttentionShowWithIsAttention copies the caller's values into
 * members and opens the entry or the result panel, whose buttons all end in btnAttenClick. Each
 * request takes a new number from nextReqno; OnCommNotify accepts just the answer with that number
 * and then writes the store and posts the notice from the members. Both hide methods and
 * OnCommNotify finish in releaseIfDone, which weighs the hidden state against awaiting_. shifted_
 * pairs each lift of the entry panel with one lowering.
 */
#include "kvxAttentionView.h"

#include <algorithm>

#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseView.h"
#include "KVXUIMessageBox.h"
#include "foundation/Date.h"
#include "foundation/DecimalNumber.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "graphics/Font.h"
#include "kvxAttentionStock.h"
#include "kvxFormatFill.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxUIImagePrivate.h"
#include "kvxUITextField.h"
#include "kvxUserData.h"
#include "kvxUtility.h"
#include "ui/Layer.h"
#include "ui/Window.h"

namespace {

constexpr const char* kAttentionZone = "Asia/Shanghai";

// A value that is not text reads as an empty string; a number is not converted.
std::string attentionText(const ns::Dictionary& d, const char* key) {
  const ns::Value& v = d.get(key);
  return v.isText() ? v.text() : std::string();
}

ui::LabelPtr attentionLabel(ui::View& parent, const cg::Rect& r, const std::string& text) {
  auto l = std::make_shared<ui::Label>(r);
  l->setFont(cg::Font::systemFont(15));
  l->setText(text);
  l->setTextColor(cg::Color::black());
  l->setBackgroundColor(cg::Color::clear());
  parent.addSubview(l);
  return l;
}

// Makes the look only: the caller adds the target. Without the background picture a blue fill
// stands in, so that the white title stays readable.
ui::ButtonPtr attentionButton(ui::View& parent, const cg::Rect& r, const std::string& title, const char* background,
                              double fontSize, int64_t tag) {
  auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
  b->setFrame(r);
  b->setTag(tag);
  if (cg::ImagePtr img = imageKvxNamed(background)) b->setBackgroundImage(img, ui::ControlStateNormal);
  else b->setBackgroundColor(cg::Color::rgb255(60, 160, 210));
  b->setTitle(title, ui::ControlStateNormal);
  b->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  b->titleLabel()->setFont(cg::Font::systemFont(fontSize));
  parent.addSubview(b);
  return b;
}

// The panel is 60 points narrower than the overlay, 315 for one of 375, and never below 0.
// Clipping keeps the children inside the rounded corners.
ui::ViewPtr attentionPanel(ui::View& overlay) {
  double W = overlay.bounds().size.width, Wp = std::max(0.0, W - 60);
  auto p = std::make_shared<ui::View>(cg::Rect(0, 0, Wp, kvxAttentionView::kPanelHeight));
  p->setBackgroundColor(cg::Color::white());
  p->layer()->setCornerRadius(5);
  p->setClipsToBounds(true);
  p->setCenter(cg::Point(overlay.bounds().midX(), overlay.bounds().midY()));
  overlay.addSubview(p);
  return p;
}

}  // namespace

kvxAttentionView::kvxAttentionView(const cg::Rect& frame) : ui::View(frame) {}

kvxAttentionView::~kvxAttentionView() = default;

// Registering needs a shared_ptr to the overlay, which does not exist inside the constructor, so
// it is done here. Without a channel registered_ stays false and the next showing tries again.
std::shared_ptr<kvxAttentionView> kvxAttentionView::make(const cg::Rect& frame) {
  auto v = std::make_shared<kvxAttentionView>(frame);
  v->setBackgroundColor(cg::Color::clear());
  if (auto trade = kvxMoblieStockComm::getShareInstance()) {
    trade->addObj(std::static_pointer_cast<kvxAttentionView>(v->shared_from_this()));
    v->registered_ = true;
  }
  return v;
}

// Runs from 1 to 0xFFFE and then starts again at 1. Zero is never handed out, so it keeps meaning
// that nothing was sent yet.
uint16_t kvxAttentionView::nextReqno() {
  nkvxReqno = nkvxReqno >= 0xFFFE ? 1 : static_cast<uint16_t>(nkvxReqno + 1);
  return nkvxReqno;
}

// The zone is fixed so that the day does not depend on the device: 20:00 UTC on 21 March is
// already the 22nd here.
std::string kvxAttentionView::StringWithNSDate(ns::Date date) { return ns::formatDate(date, "yyyy/MM/dd", kAttentionZone); }

double kvxAttentionView::navigationBottom() const { return kvxStatusBarHeight() + 44; }

// --- showing ------------------------------------------------------------------------------

void kvxAttentionView::kvxAttentionShowWithIsAttention(int64_t index, const ns::Dictionary& dict) {
  // releaseIfDone takes a closed overlay off the channel, so one that is shown again must join
  // before it can receive an answer.
  if (!registered_)
    if (auto trade = kvxMoblieStockComm::getShareInstance()) {
      trade->addObj(std::static_pointer_cast<kvxAttentionView>(shared_from_this()));
      registered_ = true;
    }
  // A missing stock keeps the earlier one, while the four texts below become empty when they are
  // missing.
  if (auto s = std::dynamic_pointer_cast<kvxStockInfo>(dict.get("stockInfo").object())) pStockInfo = s;
  nsNewPrice = attentionText(dict, "newPrice");
  oldPrice = attentionText(dict, "attenPrice");
  nsNewYingkl = attentionText(dict, "yingKuiL");
  attenDate = attentionText(dict, "date");
  if (backView) {
    backView->setHidden(false);
  } else {
    cg::Rect b = bounds();
    double top = navigationBottom();
    backView = std::make_shared<ui::View>(cg::Rect(b.origin.x, b.origin.y + top, b.size.width, b.size.height));
    backView->setBackgroundColor(cg::Color(0.5, 0.5, 0.5, 0.5));
    // With the grey layer out of the way, a touch beside the panel reaches the overlay's own
    // touchesBegan, which ends editing and puts the picker away.
    backView->setUserInteractionEnabled(false);
    insertSubview(backView, 0);
  }
  if (index < 0) {
    if (setView) {
      // Centring also undoes a lift, so shifted_ has to be cleared with it; otherwise the next
      // lowering would push the panel 65 points too far down.
      setView->setCenter(cg::Point(bounds().midX(), bounds().midY()));
      shifted_ = false;
      setView->setHidden(false);
      if (pPriceField) pPriceField->setText(nsNewPrice);
    } else {
      addAttenSetViewWithStock(pStockInfo, nsNewPrice, std::nullopt);
    }
  } else {
    std::string face = kvxAttentionStock::getAttentionImageWithYingkuilv(nsNewYingkl, false);
    std::string message = kvxAttentionStock::getAttentionStringWithYingkuilv(nsNewYingkl);
    if (!attenView) {
      addAttenViewWithImgName(face, message);
    } else {
      if (auto* l = dynamic_cast<ui::Label*>(attenView->viewWithTag(kTagMessage))) l->setText(message);
      if (auto* f = dynamic_cast<ui::ImageView*>(attenView->viewWithTag(kTagFace))) f->setImage(imageKvxNamed(face));
      attenView->setHidden(false);
    }
  }
  setHidden(false);
}

// Builds the panel from the top down, each position following from the face's height. Expects
// attenView to be empty, because an earlier panel is not taken off the overlay here.
void kvxAttentionView::addAttenViewWithImgName(const std::string& image, const std::string& message) {
  attenView = attentionPanel(*this);
  double Wp = attenView->bounds().size.width;
  auto close = ui::Button::buttonWithType(ui::ButtonType::Custom);
  close->setFrame(cg::Rect(Wp - 40, 10, 30, 30));
  close->setTag(kTagClose);
  if (cg::ImagePtr img = imageKvxNamed("KVXStockdetail_landscape_close")) close->setBackgroundImage(img, ui::ControlStateNormal);
  else close->setTitle("×", ui::ControlStateNormal), close->setTitleColor(cg::Color::gray(), ui::ControlStateNormal);
  // The handlers capture plain this: the overlay owns the panel and the panel its buttons, so a
  // shared_ptr here would close a cycle and keep the overlay alive.
  close->addTarget(this, [this](ui::Control&, const ui::Event*) { btnAttenClick(kTagClose); }, ui::ControlEventTouchUpInside);
  attenView->addSubview(close);
  cg::ImagePtr faceImage = imageKvxNamed(image);
  // Without a picture the space of a 60 point face is kept, which puts the message at 80 and the
  // buttons at 130.
  cg::Size is = faceImage ? faceImage->size() : cg::Size(60, 60);
  auto face = std::make_shared<ui::ImageView>(cg::Rect((Wp - is.width) / 2, 10, is.width, is.height));
  face->setImage(faceImage);
  face->setTag(kTagFace);
  attenView->addSubview(face);
  auto text = std::make_shared<ui::Label>(cg::Rect(12, is.height + 20, Wp - 18, 40));
  text->setTag(kTagMessage);
  text->setNumberOfLines(0);
  text->setFont(cg::Font::systemFont(14));
  text->setTextColor(cg::Color::black());
  text->setText(message);
  attenView->addSubview(text);
  // Three equal buttons with 10 points before, between and after them: a width of 315 gives E =
  // 91.67 and starts at 10, 111.67 and 213.33, ending at 305.
  double E = (Wp - 40) / 3, y = is.height + 70;
  const struct {
    const char* title;
    int64_t tag;
    double x;
  } buttons[] = {{"盈亏统计", kTagStatistics, 10}, {"关注价", kTagAttenPrice, E + 20}, {"取消关注", kTagUnfollow, 2 * E + 30}};
  for (const auto& b : buttons) {
    auto btn = attentionButton(*attenView, cg::Rect(b.x, y, E, 30), b.title, "kvxBtnSubmit", 16, b.tag);
    // The handler outlives the loop and its table, so it keeps the tag by value.
    int64_t tag = b.tag;
    btn->addTarget(this, [this, tag](ui::Control&, const ui::Event*) { btnAttenClick(tag); }, ui::ControlEventTouchUpInside);
  }
  // The face sets the panel's height: it grows to hold the buttons.
  cg::Rect f = attenView->frame();
  // A 60 point face needs 130 + 40 = 170, above the 165 of kPanelHeight; a 40 point face needs 150
  // and keeps 165.
  f.size.height = std::max(kPanelHeight, y + 40);
  attenView->setFrame(f);
  // The height grew downwards from a fixed top edge, so the panel is centred once more.
  attenView->setCenter(cg::Point(bounds().midX(), bounds().midY()));
}

// Builds a new entry panel on each call but keeps the one date picker. A null stock leaves
// pStockInfo as it was; a missing or empty date means today.
void kvxAttentionView::addAttenSetViewWithStock(const kvxStockInfoPtr& stock, const std::string& price,
                                                const std::optional<std::string>& date) {
  if (stock) pStockInfo = stock;
  if (!kvxDatePicker) {
    double H = bounds().size.height, w = bounds().size.width;
    // The picker belongs to the overlay and not to the panel, which clips its children. It takes
    // the bottom 180 points and stays hidden until the date button is tapped.
    kvxDatePicker = std::make_shared<ui::DatePicker>(cg::Rect(0, H - 180, w, 180));
    kvxDatePicker->datePickerMode = ui::DatePickerMode::Date;
    kvxDatePicker->locale = "zh_Hans_CN";
    kvxDatePicker->timeZone = kAttentionZone;
    kvxDatePicker->setBackgroundColor(cg::Color::white());
    kvxDatePicker->setDate(ns::dateNow().secondsSince1970);
    kvxDatePicker->addTarget(this, [this](ui::Control&, const ui::Event*) { shouldDatePickerChanged(); },
                             ui::ControlEventValueChanged);
    kvxDatePicker->setHidden(true);
    addSubview(kvxDatePicker);
  }
  if (setView) setView->removeFromSuperview();
  setView = attentionPanel(*this);
  shifted_ = false;
  double Wp = setView->bounds().size.width;
  attentionLabel(*setView, cg::Rect(20, 15, 80, 20), "股票代码 :");
  attentionLabel(*setView, cg::Rect(105, 15, 80, 20), pStockInfo ? pStockInfo->stockCode() : std::string());
  attentionLabel(*setView, cg::Rect(20, 45, 80, 20), "关注价格 :");
  attentionLabel(*setView, cg::Rect(20, 75, 80, 20), "关注日期 :");
  pPriceField = kvxUITextField::initWithProperty("keyboardtype=number|type=isnumber&noabc");
  pPriceField->setTag(kTagPriceField);
  pPriceField->setFrame(cg::Rect(105, 45, 130, 24));
  // "--" stands for no price, so the user starts with an empty field.
  pPriceField->setText(price == "--" ? std::string() : price);
  pPriceField->textColor = cg::Color::red();
  pPriceField->setBackgroundColor(cg::Color::clear());
  pPriceField->layer()->setBorderWidth(1);
  pPriceField->layer()->setBorderColor(cg::Color::rgb255(220, 220, 220));
  // The overlay moves the panel in the field's editing callbacks. shared_from_this requires that a
  // shared_ptr already owns the overlay.
  pPriceField->setDelegate(std::static_pointer_cast<kvxAttentionView>(shared_from_this()));
  setView->addSubview(pPriceField);
  pDateButton = ui::Button::buttonWithType(ui::ButtonType::System);
  pDateButton->setFrame(cg::Rect(105, 75, 130, 24));
  pDateButton->setTag(kTagDate);
  pDateButton->setTitleColor(cg::Color::red(), ui::ControlStateNormal);
  pDateButton->titleLabel()->setFont(cg::Font::systemFont(15));
  pDateButton->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
  pDateButton->titleEdgeInsets = cg::EdgeInsets{0, 5, 0, 0};
  if (cg::ImagePtr bg = imageKvxNamed("kvxAttentionTextBG")) pDateButton->setBackgroundImage(bg, ui::ControlStateNormal);
  // This title is where the chosen date is kept: sendFollow and OnCommNotify both read it back, so
  // its format must stay the one the request and the store expect.
  pDateButton->setTitle(date && !date->empty() ? *date : StringWithNSDate(ns::dateNow()), ui::ControlStateNormal);
  pDateButton->addTarget(this, [this](ui::Control&, const ui::Event*) { btnAttenClick(kTagDate); },
                         ui::ControlEventTouchUpInside);
  setView->addSubview(pDateButton);
  auto line = std::make_shared<ui::View>(cg::Rect(15, 109, Wp - 30, 1));
  line->setBackgroundColor(cg::Color::gray());
  setView->addSubview(line);
  // Two buttons of 100 with a gap of 20 make the 220 that is centred: at a width of 315 they start
  // at 47.5 and 167.5.
  double x = (Wp - 220) / 2;
  auto sure = attentionButton(*setView, cg::Rect(x, 119, 100, 29), "确定", "kvxBtnSubmit", 15, kTagSure);
  sure->addTarget(this, [this](ui::Control&, const ui::Event*) { btnAttenClick(kTagSure); }, ui::ControlEventTouchUpInside);
  auto cancel = attentionButton(*setView, cg::Rect(x + 120, 119, 100, 29), "取消", "kvxBtnCancel", 15, kTagCancel);
  cancel->addTarget(this, [this](ui::Control&, const ui::Event*) { btnAttenClick(kTagCancel); },
                    ui::ControlEventTouchUpInside);
  // The panel was added after the picker and would otherwise lie over it.
  if (kvxDatePicker) bringSubviewToFront(kvxDatePicker.get());
}

// --- buttons ------------------------------------------------------------------------------

void kvxAttentionView::btnAttenClick(int64_t tag) {
  switch (tag) {
    case kTagSure: {
      // The checked text is kept in attenPrice, because OnCommNotify stores that value when the
      // answer arrives and not what the field holds by then.
      attenPrice = pPriceField ? pPriceField->text() : std::string();
      auto n = ns::DecimalNumber::fromText(attenPrice);
      // Refuses text that is no number, zero and negatives. The '%' has its own test, so "5%" is
      // refused whatever the parser makes of it. The panel stays open for another try.
      if (!n || n->sign() <= 0 || attenPrice.find('%') != std::string::npos) {
        kvxShowMessage("请输入大于0的价格!");
        return;
      }
      // Send before hiding: sendFollow sets awaiting_, and without it releaseIfDone would take the
      // overlay off the channel before the answer came.
      sendFollow();
      attenSetViewHide();
      return;
    }
    case kTagCancel: attenSetViewHide(); return;
    case kTagStatistics: {
      // Without a stock or a usable link nothing is opened, but the panel still closes.
      if (pStockInfo)
        if (auto link = StatisticsLink(kvxAppHttpString("kvxurl_gsxq_yktj"), *pStockInfo))
          KVXUIBaseVCMsg::OnMsg(3100, ns::Value(*link), ns::Value());
      attenViewHide();
      return;
    }
    case kTagAttenPrice: {
      if (setView) {
        setView->setHidden(false);
        bringSubviewToFront(setView.get());
      } else {
        // Starts from the price and date already followed, not from the latest price.
        addAttenSetViewWithStock(pStockInfo, oldPrice, attenDate);
      }
      if (attenView) attenView->removeFromSuperview();
      attenView.reset();
      return;
    }
    case kTagUnfollow:
      // Sent before hiding, for the same reason as a follow.
      sendUnfollow();
      attenViewHide();
      return;
    case kTagClose: attenViewHide(); return;
    case kTagDate: {
      if (kvxDatePicker) {
        kvxDatePicker->setHidden(false);
        bringSubviewToFront(kvxDatePicker.get());
      }
      // Ending the edit may lower the panel and clear shifted_, so it comes before the overlap
      // test, which can then lift the panel for the picker.
      endEditingField();
      // In an overlay 480 high the panel ends at 322.5 and the picker starts at 300, so the panel
      // is lifted; at 667 they are 416 and 487 and it stays.
      if (setView && kvxDatePicker && !shifted_ && setView->frame().maxY() > kvxDatePicker->frame().minY())
        moveSetView(-kEditShift);
      return;
    }
    default: return;
  }
}

std::optional<std::string> kvxAttentionView::StatisticsLink(const std::string& format, const kvxStockInfo& stock) {
  // The format comes from configuration: only "%@"/"%d" placeholders count, and exactly the
  // three values fill them, each percent-encoded so that a name cannot change the link.
  size_t placeholders = 0;
  for (size_t i = 0; i + 1 < format.size(); ++i) {
    if (format[i] != '%') continue;
    // "%%" is a literal percent sign and is skipped as a pair, so "%%@" counts as no placeholder.
    if (format[i + 1] == '%') {
      ++i;
      continue;
    }
    if (format[i + 1] == '@' || format[i + 1] == 'd') ++placeholders, ++i;
  }
  if (placeholders != 3) return std::nullopt;
  // The values go in by position, whichever placeholder stands there: the second takes the code
  // even when it is "%d".
  return kvxFillPlaceholders(format, {ns::percentEncodeReserved(stock.stockName()),
                                      ns::percentEncodeReserved(stock.stockCode()),
                                      std::to_string(stock.stockType())});
}

// Without a channel or a stock nothing is sent and awaiting_ is left alone, so the hide that
// follows can still release the overlay.
void kvxAttentionView::sendFollow() {
  auto trade = kvxMoblieStockComm::getShareInstance();
  if (!trade || !pStockInfo) return;
  auto user = kvxUserData::getShareClass();
  ns::Dictionary d;
  d.set("STOCKCODE", pStockInfo->stockCode());
  d.set("STOCKNAME", pStockInfo->stockName());
  d.set("PRICE", attenPrice);
  d.set("MOBILECODE", user ? user->nsMobileCode() : std::string());
  d.set("NEWMARKETNO", std::to_string(pStockInfo->stockType()));
  d.set("ADDDATE", pDateButton ? pDateButton->currentTitle() : StringWithNSDate(ns::dateNow()));
  // Taking a new number also makes the answer to any earlier request count as stale.
  d.set("Reqno", kvxMakeReqno(*this, nextReqno()));
  // Set before the send: an answer arriving during the call clears it, and setting it afterwards
  // would leave the overlay waiting for good.
  awaiting_ = true;
  trade->onSendDataAction("41327", d, true);
}

void kvxAttentionView::sendUnfollow() {
  auto trade = kvxMoblieStockComm::getShareInstance();
  if (!trade || !pStockInfo) return;
  auto user = kvxUserData::getShareClass();
  ns::Dictionary d;
  d.set("STOCKCODE", pStockInfo->stockCode());
  d.set("MOBILECODE", user ? user->nsMobileCode() : std::string());
  d.set("NEWMARKETNO", std::to_string(pStockInfo->stockType()));
  d.set("Reqno", kvxMakeReqno(*this, nextReqno()));
  awaiting_ = true;
  trade->onSendDataAction("41328", d, true);
}

// --- answers ------------------------------------------------------------------------------

std::optional<uint64_t> kvxAttentionView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  // Another receiver's answer or a stale one leaves awaiting_ set, so the overlay goes on waiting
  // for its own.
  if (!answer || !answer->IsIphoneKey(kvxReceiverKey(), nkvxReqno)) return 0;
  awaiting_ = false;
  auto& nc = ns::NotificationCenter::defaultCenter();
  if (answer->GetErrorNo() < 0) {
    kvxShowMessage(answer->GetErrorMessage());
    releaseIfDone();
    return 0;
  }
  int32_t action = answer->GetAction();
  if (action == 41327 && pStockInfo) {
    if (!answer->GetErrorMessage().empty()) kvxShowMessage(answer->GetErrorMessage());
    // Without a latest price there is no rate: the record keeps none and the headers show
    // the rate at their next quote.
    std::string rate = kvxAttentionStock::ratioText(nsNewPrice, attenPrice);
    // 11.00 against a followed price of 10.00 stores "10%"; a latest price of "--" leaves this
    // empty, and the notice then carries no rate key.
    std::optional<std::string> stored;
    if (rate != "--") stored = rate;
    nsNewYingkl = stored.value_or(std::string());
    std::string date = pDateButton ? pDateButton->currentTitle() : StringWithNSDate(ns::dateNow());
    // The store changes before the notice goes out, so an observer that reads it finds the new
    // record.
    kvxAttentionStock::AddAttentionStock(*pStockInfo, attenPrice, date, stored);
    ns::Dictionary info{{"newAttenPrice", ns::Value(attenPrice)}};
    if (stored) info.set("newnewYKL", *stored);
    nc.postNotificationName(kvxNotifiAttentionChange, ns::Value(), info);
  } else if (action == 41328 && pStockInfo) {
    if (!answer->GetErrorMessage().empty()) kvxShowMessage(answer->GetErrorMessage());
    kvxAttentionStock::DelAttentionStock(*pStockInfo);
    nc.postNotificationName(kvxNotifiAttentionChange, ns::Value(), ns::Dictionary{{"newnewYKL", ns::Value("--")}});
  }
  releaseIfDone();
  return 1;
}

// --- editing ------------------------------------------------------------------------------

void kvxAttentionView::moveSetView(double dy) {
  if (!setView) return;
  // Set at once and not when the animation ends, so a call within those 0.3 seconds already sees
  // the new state.
  shifted_ = dy < 0;
  // The panel may be replaced while the animation is pending, so the block must not keep it alive.
  std::weak_ptr<ui::View> weak = setView;
  ui::View::animate(kEditDuration, [weak, dy] {
    if (auto v = weak.lock()) {
      cg::Rect f = v->frame();
      f.origin.y += dy;
      v->setFrame(f);
    }
  });
}

void kvxAttentionView::textFieldDidBeginEditing(ui::TextField&) {
  // Lifts only if the panel stays below the navigation bar: with that at 64, a top of 157.5 moves
  // to 92.5, but one of 117.5 would reach 52.5 and stays.
  if (setView && !shifted_ && setView->frame().minY() - kEditShift > navigationBottom()) moveSetView(-kEditShift);
  if (kvxDatePicker) kvxDatePicker->setHidden(true);
}

void kvxAttentionView::textFieldDidEndEditing(ui::TextField&) {
  if (shifted_) moveSetView(kEditShift);
}

void kvxAttentionView::touchesBegan(const ui::TouchSet&, const ui::Event&) {
  // If this ends an edit, the callback lowers the panel and clears shifted_, so the check below
  // does not lower it twice.
  endEditingField();
  if (kvxDatePicker && !kvxDatePicker->isHidden()) {
    kvxDatePicker->setHidden(true);
    if (shifted_) moveSetView(kEditShift);
  }
}

void kvxAttentionView::shouldDatePickerChanged() {
  if (!kvxDatePicker) return;
  pnewDate = ns::Date{kvxDatePicker->date()};
  if (pDateButton) pDateButton->setTitle(StringWithNSDate(*pnewDate), ui::ControlStateNormal);
}

// --- closing ------------------------------------------------------------------------------

void kvxAttentionView::attenSetViewHide() {
  if (setView) setView->setHidden(true);
  if (backView) backView->setHidden(true);
  if (kvxDatePicker) kvxDatePicker->setHidden(true);
  endEditingField();
  // A panel lifted for the picker has no edit whose end would lower it, so it is put back here,
  // without animation since it is already hidden.
  if (shifted_ && setView) {
    cg::Rect f = setView->frame();
    f.origin.y += kEditShift;
    setView->setFrame(f);
    shifted_ = false;
  }
  setHidden(true);
  releaseIfDone();
}

void kvxAttentionView::attenViewHide() {
  if (attenView) attenView->setHidden(true);
  if (backView) backView->setHidden(true);
  setHidden(true);
  releaseIfDone();
}

void kvxAttentionView::endEditingField() {
  if (pPriceField && pPriceField->isFirstResponder()) pPriceField->resignFirstResponder();
}

void kvxAttentionView::releaseIfDone() {
  // A hidden overlay with an answer still to come stays registered. Once nothing is awaited
  // the channel lets it go; one made for a single showing also leaves the window.
  if (!isHidden() || awaiting_) return;
  if (registered_)
    if (auto trade = kvxMoblieStockComm::getShareInstance())
      trade->removeObj(std::static_pointer_cast<kvxAttentionView>(shared_from_this()));
  registered_ = false;
  // The last step, because the window may hold the last reference; the callers touch no member
  // afterwards.
  if (bRemoveWhenClosed && superview()) removeFromSuperview();
}
