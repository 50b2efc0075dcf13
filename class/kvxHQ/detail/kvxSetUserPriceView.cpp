/*
 * Shows a cost-price editor over the key window, fills it from the stored record or the caller's
 * proposal, and writes the record back on OK. The static entry creates the view, builds its
 * children, attaches the completion, fills the fields and adds the view to the window, which then
 * keeps it alive. A handled OK and the close button both end in OnCloseView, which runs the
 * completion and then takes the view off. A refused price returns earlier and leaves the editor
 * open.
 */
#include "kvxSetUserPriceView.h"

#include <algorithm>

#include "KVXUIMessageBox.h"
#include "foundation/Text.h"
#include "kvxHqBaseView.h"
#include "kvxResourcePath.h"
#include "kvxUIButton.h"
#include "kvxUIImagePrivate.h"
#include "kvxUILabel.h"
#include "kvxUITextField.h"
#include "kvxUIVCBaseView.h"
#include "kvxDetailSupport.h"
#include "ui/Window.h"

namespace {

// The type is written in decimal, so code "600001" with type 0x1101 gives "600001+4353". It keeps
// records of equal codes with different types apart.
std::string userPriceRecordKey(const kvxStockInfo& s) { return s.stockCode() + "+" + std::to_string(s.stockType()); }

}  // namespace

kvxSetUserPriceView::kvxSetUserPriceView(const cg::Rect& frame) : ui::View(frame) {}

// Needs a view already owned by a shared_ptr, because shared_from_this is called here; the
// constructor therefore cannot do this work.
void kvxSetUserPriceView::buildOnce() {
  // The panel doubles as the "already built" mark. Opening an editor reaches this method twice,
  // directly and through setStockInfo, and a second pass would add a second set of children.
  if (pBackView) return;
  pBackView = kvxUIVCBaseView::init();
  pBackView->setKvxDelegate(std::static_pointer_cast<ns::Object>(shared_from_this()));
  pBackView->setBackgroundColor(cg::Color::rgb255(246, 246, 246));
  addSubview(pBackView);
  lbTitle = kvxUILabel::initWithProperty(
      "text=设置成本价|type=custom|textalignment=center|adjustsfontsizetofitwidth=1|font=18|backgroundcolor=241,239,240|"
      "textcolor=0,0,0");
  lbNameTitle = kvxUILabel::initWithProperty(
      "text=股票名称:  |type=custom|textalignment=right|adjustsfontsizetofitwidth=1|font=15||textcolor=0,0,0");
  lbNameValue = kvxUILabel::initWithProperty(
      "text=|type=custom|textalignment=left|adjustsfontsizetofitwidth=1|font=15|textcolor=0,0,0");
  lbPriceTitle = kvxUILabel::initWithProperty(
      "text=成 本 价:  |type=custom|textalignment=right|adjustsfontsizetofitwidth=1|font=15|textcolor=0,0,0");
  pTextField = kvxUITextField::initWithProperty(
      "tag=2001|keyboardtype=number|placeholder=成本价|maxlen=9|type=noabc&isnumber|borderWidth=1|textalignment=left|"
      "backgroundcolor=255,255,255|textcolor=0,0,0|bordercolor=220,220,220");
  pTextField->setLeftView(std::make_shared<ui::View>(cg::Rect(0, 0, 10, 10)));
  lbSwitch = kvxUILabel::initWithProperty(
      "text=显示分时K线成本线:  |type=custom|textalignment=right|adjustsfontsizetofitwidth=1|font=15|textcolor=0,0,0");
  lbDes = kvxUILabel::initWithProperty(
      "text=因分时走势图的显示价格区间为涨跌停区间，若您设置的价格不在该区间则无法显示。|lines=2|type=custom|"
      "textalignment=left|adjustsfontsizetofitwidth=1|font=13|textcolor=41,41,41");
  // OnButtonClick recognises OK by this 5001, so the two must change together.
  btnOK = kvxUIButton::initWithProperty("tag=5001|type=custom|backimage=kvxButtonRed.png|title=确 定|textcolor=255,255,255");
  btnOK->setKvxdelegate(std::static_pointer_cast<ns::Object>(shared_from_this()));
  pSwitch = std::make_shared<ui::Switch>();
  pSwitch->setOn(false);
  btnClose = ui::Button::buttonWithType(ui::ButtonType::Custom);
  btnClose->setImage(imageKvxNamed("kvxQuickClose.png"), ui::ControlStateNormal);
  // Holding a shared pointer in this closure would make a cycle from view to button to closure and
  // back, and the editor would never be freed.
  btnClose->addTarget(this, [this](ui::Control&, const ui::Event*) { OnCloseView(); }, ui::ControlEventTouchUpInside);
  for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{lbTitle, btnClose, lbNameTitle, lbNameValue, lbPriceTitle,
                                                                  pTextField, lbSwitch, pSwitch, lbDes, btnOK})
    pBackView->addSubview(v);
}

void kvxSetUserPriceView::kvxSetUserPrice(const kvxStockInfoPtr& stock, const std::string& price,
                                          std::function<void()> completion) {
  kvxSetUserPrice(stock, price, cg::AffineTransform::identity(), std::move(completion));
}

void kvxSetUserPriceView::kvxSetUserPrice(const kvxStockInfoPtr& stock, const std::string& price,
                                          const cg::AffineTransform& transform, std::function<void()> completion) {
  ui::Window* window = ui::Application::shared().keyWindow();
  if (!window) return;
  // The lookup may return the window itself if it carries the tag, and that must not be removed. A
  // pop-up removed here does not pass through OnCloseView, so an editor's completion is not run.
  if (ui::View* open = window->viewWithTag(kvxPopupViewTag); open && open != window) {
    open->removeFromSuperview();
    return;
  }
  auto editor = std::make_shared<kvxSetUserPriceView>();
  editor->setTag(kvxPopupViewTag);
  editor->setBackgroundColor(cg::Color(0, 0, 0, 0.5));
  editor->setClipsToBounds(true);
  editor->setOpaque(false);
  // Built before setStockInfo, which returns early for a null stock: the panel then still appears,
  // with empty fields, and OK merely closes it.
  editor->buildOnce();
  editor->blockcomple = std::move(completion);
  editor->setStockInfo(stock, price);
  editor->setTransform(transform);
  editor->setFrame(ui::Screen::mainScreen().bounds());
  window->addSubview(editor);
  editor->setAlpha(0);
  ui::View::animate(0.2, [editor] { editor->setAlpha(1); });
}

// Gives nullopt alike for a null stock, a plist that does not load, an absent key and an entry
// that is not a dictionary, so callers need only one check.
std::optional<ns::Dictionary> kvxSetUserPriceView::kvxGetUserSetPriceByStock(const kvxStockInfoPtr& stock) {
  if (!stock) return std::nullopt;
  auto all = kvxLoadDictionaryPlist("kvxUserSetPrice");
  if (!all) return std::nullopt;
  const ns::Value* v = all->find(userPriceRecordKey(*stock));
  if (!v || !v->isDictionary()) return std::nullopt;
  return v->dictionary();
}

// The stock is kept even when null, and OnButtonClick relies on that to skip storing.
void kvxSetUserPriceView::setStockInfo(const kvxStockInfoPtr& stock, const std::string& price) {
  pStockInfo = stock;
  if (!stock) return;
  buildOnce();
  ns::Dictionary record;
  if (auto r = kvxGetUserPriceDataByStock(*stock); r && r->isDictionary()) record = r->dictionary();
  const std::string stored = record.get("Value").stringValue();
  // A stored price wins over the caller's: stored "12.50" with proposal "1" shows "12.50", while a
  // stored "" with proposal "9.99" shows "9.99".
  nsPrice = stored.empty() ? price : stored;
  pTextField->setText(nsPrice);
  lbNameValue->setText(stock->stockName() + "(" + stock->stockCode() + ")");
  // The flag is stored as the text "1" or "0". With no record the text is empty and counts as 0,
  // so the switch starts off.
  pSwitch->setOn(ns::textIntegerValue(record.get("Flag").stringValue()) > 0);
}

void kvxSetUserPriceView::OnButtonClick(kvxUIButton& button) {
  const bool ok = button.tag() == 5001 || button.kvxtagcode() == std::optional<std::string>("5001");
  // Another button, or an editor without a stock, skips storing and goes straight to closing.
  if (ok && pStockInfo) {
    const std::string typed = pTextField->text();
    // The bound itself is accepted: "0.0009" is refused, "0.001" is stored. Returning here keeps
    // the editor open for another try and leaves the record and the completion untouched.
    if (typed.empty() || ns::textDoubleValue(typed) < 0.001) {
      kvxShowMessage("请设置成本价!");
      return;
    }
    // Starts from the existing record, so entries under keys other than the four set below survive
    // the save.
    ns::Dictionary record;
    if (auto r = kvxGetUserPriceDataByStock(*pStockInfo); r && r->isDictionary()) record = r->dictionary();
    record.set("Code", pStockInfo->stockCode());
    record.set("Name", pStockInfo->stockName());
    record.set("Flag", pSwitch->isOn() ? "1" : "0");
    record.set("Value", typed);
    kvxSetUserPriceData(ns::Value(std::move(record)), *pStockInfo);
  }
  OnCloseView();
}

void kvxSetUserPriceView::OnCloseView() {
  auto keep = shared_from_this();  // the completion may drop the last outside reference
  // Runs after OK has stored the record, so the caller can read the new price. The editor is still
  // on the window at this moment, so opening another one from the completion would only remove
  // this one.
  if (blockcomple) blockcomple();
  ui::View::animate(0.5, [this] { removeFromSuperview(); });
}

void kvxSetUserPriceView::layoutSubviews() {
  ui::View::layoutSubviews();
  // A view that was constructed but not yet built has no children to place.
  if (!pBackView) return;
  const double W = bounds().size.width, H = bounds().size.height;
  // The panel is 294 high and centred: in a view 568 high its top is at (568 - 294) / 2 = 137.
  pBackView->setFrame(kvxDetailInset(cg::Rect(0, (H - 294) / 2, W, 294), 15, 0));
  pBackView->setBackgroundColor(cg::Color::rgb255(246, 246, 246));
  const cg::Rect pb = pBackView->bounds();
  const double x = pb.origin.x, y = pb.origin.y, w = pb.size.width, pw = pBackView->frame().size.width;
  lbTitle->setFrame(cg::Rect(0, y, pw, 44));
  btnClose->setFrame(cg::Rect(pw - 38, y + 7, 30, 30));
  // Two equal columns with 10 points at both sides and between them. For w = 345 and x = 0: g =
  // 325, c = 157.5, x1 = 10, x2 = 177.5, and the right column ends at 335.
  const double x1 = x + 10, g = w - 20, c = (g - 10) / 2, x2 = x1 + c + 10;
  // From the panel's top the rows start at 59, 101, 143 and 185, and the button at 237. It ends at
  // 281, leaving 13 of the 294; a change to a row's height must keep that sum within the panel.
  double row = y + 59;
  lbNameTitle->setFrame(cg::Rect(x1, row, c, 40));
  lbNameValue->setFrame(cg::Rect(x2, row, c, 40));
  row += 42;
  lbPriceTitle->setFrame(cg::Rect(x1, row, c, 40));
  pTextField->setFrame(cg::Rect(x2, row, std::min(c, 98.0), 40));
  row += 42;
  lbSwitch->setFrame(cg::Rect(x1, row, c, 40));
  // 4.5 is half of 40 - 31, which centres the switch on its label's row.
  pSwitch->setFrame(cg::Rect(x2, row + 4.5, c, 31));
  row += 42;
  lbDes->setFrame(cg::Rect(x1, row, g, 50));
  lbDes->setNumberOfLines(2);
  lbDes->setTextColor(cg::Color::rgb255(31, 31, 31));
  // A fifth of the width stays free on both sides, so the button is centred: g = 325 gives x = 75
  // and width 195.
  btnOK->setFrame(cg::Rect(x1 + 0.2 * g, row + 50 + 2, 0.6 * g, 44));
}
