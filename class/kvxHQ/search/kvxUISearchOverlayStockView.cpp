/*
 * Puts a search strip and a result table over the key window and hands the picked stock to a
 * weakly held owner. Typed text goes out as request 32 on the quote channel, its answer replaces
 * pStockArray, and the table reads its rows from there. The controls are built in the first
 * setFrame with a real size, so what they depend on must be set before it. A pick and the cancel
 * button both end in OnReturnBack, which fades the view and then removes it.
 */
#include "kvxUISearchOverlayStockView.h"

#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxSearchStrip.h"
#include "kvxThemeColor.h"
#include "kvxUIImagePrivate.h"
#include "kvxUISearchStockViewEx.h"
#include "ui/Layer.h"
#include "ui/Window.h"

namespace {
constexpr double kOverlayStatus = 20, kOverlayBar = 44;
}

std::shared_ptr<kvxUISearchOverlayStockView> kvxUISearchOverlayStockView::kvxShowSearchOverlayStockView(
    const std::weak_ptr<kvxHqBaseViewDelegate>& owner, int64_t, const cg::AffineTransform& transform) {
  ui::Window* key = ui::Application::shared().keyWindow();
  if (!key) return nullptr;
  // The tag in the window is the only record of a shown overlay, so the second call acts as a
  // toggle. A nullptr result therefore means either closed or no key window.
  if (ui::View* shown = key->viewWithTag(kvxSearchOverlayTag)) {
    shown->removeFromSuperview();
    return nullptr;
  }
  auto v = kvxHqBaseView::create<kvxUISearchOverlayStockView>();
  v->setKvxdelegate(owner);
  // Must be set before setFrame below: the field is built there once and takes its keyboard from
  // this flag.
  v->bRotated = !transform.isIdentity();
  v->setTransform(transform);
  v->setTag(kvxSearchOverlayTag);
  key->addSubview(v);
  v->setFrame(ui::Screen::mainScreen().bounds());
  auto move = std::make_shared<ui::Transition>();
  move->type = ui::TransitionType::MoveIn;
  move->duration = 0.3;
  key->layer()->addAnimation(move, "movein");
  return v;
}

void kvxUISearchOverlayStockView::initdata() {
  kvxHqBaseView::initdata();
  registerOnQuoteChannel();
  nScheme = 1;
}

void kvxUISearchOverlayStockView::setFrame(const cg::Rect& f) {
  // The view is created with an empty rectangle; nothing is built or laid out until a real size
  // arrives.
  if (f.size.width <= 0 || f.size.height <= 0) return;
  kvxHqBaseView::setFrame(f);
  const double w = f.size.width, stripH = kOverlayStatus + kOverlayBar;
  // Built once; later calls only move the controls and refresh the colours. shared_from_this needs
  // an owning shared_ptr, so this could not run in the constructor.
  if (!pTitleBack) {
    pTitleBack = std::make_shared<ui::View>();
    addSubview(pTitleBack);
    pLabel = std::make_shared<ui::Label>();
    pLabel->setBackgroundColor(cg::Color::clear());
    pLabel->layer()->setCornerRadius(5);
    pTitleBack->addSubview(pLabel);
    pTextField = kvxUITextField::initWithProperty(
        bRotated ? "tag=1000|keyboardtype=numberonly|maxlen=6|placeholder=请输入股票代码/首字母|textalignment=left"
                 : "tag=1000|keyboardtype=number|maxlen=6|placeholder=请输入股票代码/首字母|textalignment=left");
    pTextField->setKvxdelegate(std::static_pointer_cast<ns::Object>(shared_from_this()));
    kvxDressSearchCodeField(*pTextField);
    pTitleBack->addSubview(pTextField);
    pBtnSearch = kvxMakeSearchCancelButton(this, [this] { OnReturnBack(); });
    pTitleBack->addSubview(pBtnSearch);
    pContentView = std::make_shared<ui::TableView>(cg::Rect(), ui::TableViewStyle::Plain);
    pContentView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    addSubview(pContentView);
    auto self = std::static_pointer_cast<kvxUISearchOverlayStockView>(shared_from_this());
    pContentView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    pContentView->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    pTextField->becomeFirstResponder();
  }
  setBackgroundColor(kvxThemeBackgroundColorHQ(nScheme));
  pTitleBack->setFrame(cg::Rect(0, 0, w, stripH));
  pTitleBack->setBackgroundColor(kvxThemeBackgroundColorTitle());
  // For a width of 375 the label and field span x 10 to 315 and the button takes 315 to 375. Below
  // 70 the width is held at 0 instead of going negative.
  pLabel->setFrame(cg::Rect(10, kOverlayStatus + 7, std::max(0.0, w - 70), kOverlayBar - 14));
  pTextField->setFrame(pLabel->frame());
  pBtnSearch->setFrame(cg::Rect(w - 60, kOverlayStatus, 60, kOverlayBar));
  pContentView->setFrame(cg::Rect(0, stripH, w, std::max(0.0, f.size.height - stripH)));
}

void kvxUISearchOverlayStockView::kvxUIBaseView_textchange(ui::View& field, const std::string& text) {
  auto* tf = dynamic_cast<kvxUITextField*>(&field);
  if (!tf) return;
  // The length is counted in UTF-16 units, not bytes, so a Chinese character of the basic plane
  // counts as one. The sixth one hides the keyboard, and the search still goes out.
  if (tf->maxlen > 0 && static_cast<int64_t>(ns::utf16Length(text)) >= tf->maxlen) tf->resignFirstResponder();
  RequestStock(text);
}

void kvxUISearchOverlayStockView::RequestStock(const std::string& text) {
  // Emptying the field sends nothing and leaves the last results on the list.
  if (text.empty()) return;
  ns::Dictionary d;
  d.set("Reqno", ns::Value(kvxMakeReqno(*this, nextRequestNumber())));
  d.set("StockCode", ns::Value(text));
  d.set("Account", ns::Value("1"));
  d.set("NewMarketNo", ns::Value("0"));
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("32", d, false);
}

std::optional<uint64_t> kvxUISearchOverlayStockView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  // Takes only this view's own answers to action 32, the one RequestStock sends; anything else
  // returns 0.
  if (!answer || !isOwnAnswer(answer) || answer->GetAction() != 32) return 0;
  refreshUI(kvxUISearchStockViewEx::StocksOfSearchAnswer(*answer, false));
  return 1;
}

void kvxUISearchOverlayStockView::refreshUI(const std::vector<kvxStockInfoPtr>& stocks) {
  // The array is replaced before the reload, since the table takes its row count and cells from
  // it.
  pStockArray = stocks;
  if (pContentView) pContentView->reloadData();
}

ui::TableViewCellPtr kvxUISearchOverlayStockView::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  const std::string id = "kvxOverlayStockCell";
  auto cell = std::dynamic_pointer_cast<kvxUISearchStockTableCellEx>(t.dequeueReusableCellWithIdentifier(id));
  if (!cell) cell = std::make_shared<kvxUISearchStockTableCellEx>(id, ip.row, nullptr, true, nScheme);
  // A row outside the list gets the cell unfilled rather than an index past the vector's end.
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= pStockArray.size()) return cell;
  cell->SetContentText(*pStockArray[static_cast<size_t>(ip.row)]);
  cg::Color back = ip.row % 2 ? kvxThemeHQReportCellColorEx(nScheme) : kvxThemeHQReportCellColor(nScheme);
  cell->setBackgroundColor(back);
  cell->contentView()->setBackgroundColor(back);
  return cell;
}

void kvxUISearchOverlayStockView::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= pStockArray.size()) return;
  // A shared copy, so the stock stays alive even if the array is replaced while the owner handles
  // the pick.
  kvxStockInfoPtr stock = pStockArray[static_cast<size_t>(ip.row)];
  if (!stock->isVaildStock()) return;
  // When the owner is already gone the pick is dropped, but the overlay still closes.
  if (auto owner = kvxdelegate()) owner->kvxhqView_setStockCode(nullptr, stock);
  OnReturnBack();
}

void kvxUISearchOverlayStockView::OnReturnBack() {
  if (pTextField) pTextField->resignFirstResponder();
  auto self = std::static_pointer_cast<kvxUISearchOverlayStockView>(shared_from_this());
  // Both closures hold the view, which keeps it alive until the 0.2 second fade has ended and
  // RemoveView has run.
  ui::View::animate(0.2, [self] { self->setAlpha(0); }, [self](bool) { self->RemoveView(); });
}

void kvxUISearchOverlayStockView::RemoveView() { removeFromSuperview(); }
