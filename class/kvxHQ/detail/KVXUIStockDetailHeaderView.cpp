/*
 * Builds, lays out and fills two quote headers, one for a single security and one for a block. In
 * the first, initViews() is the one layout pass: it makes the children that are missing and then
 * places them all again, so setStockInfo, setShowKeys or setFrame may come first. The header keeps
 * the stock, the expanded flag and the block-report flag itself and hands them to its children on
 * creation and on change. Taps from the gesture and from the grid's cells both end in OnTap(),
 * which acts only with a willing delegate. The block header makes its views in setFrame() and
 * fills them in updateContent(), which does nothing before a first usable frame.
 */
#include "KVXUIStockDetailHeaderView.h"

#include "KVXPriceData.h"
#include "foundation/Text.h"
#include "kvxDetailSupport.h"
#include "kvxSelector.h"
#include "kvxSize.h"
#include "kvxThemeColor.h"
#include "kvxUIImagePrivate.h"
#include "ui/Layer.h"

// --- KVXUIStockDetailHeaderView ---

void KVXUIStockDetailHeaderView::initdata() {
  kvxHqBaseView::initdata();
  // Registered under this class's name, which is what makes the static_cast in the handler valid.
  // A call without arguments passes a null stock on.
  kvxRegisterSelector(className(), "kvxSetOptionBDStock:", [](ns::Object& self, const ns::Array& a) {
    static_cast<KVXUIStockDetailHeaderView&>(self).kvxSetOptionBDStock(a.size() ? a.at(0).objectAs<kvxStockInfo>() : nullptr);
    return ns::Value();
  });
  // The grid's cells report their taps by name.
  kvxRegisterSelector(className(), "OnTap:", [](ns::Object& self, const ns::Array&) {
    static_cast<KVXUIStockDetailHeaderView&>(self).OnTap();
    return ns::Value();
  });
}

void KVXUIStockDetailHeaderView::setStockInfo(const kvxStockInfoPtr& stock, bool /*request*/) {
  // On the first call the children don't exist yet, and initViews() gives them this stock as it
  // makes them. Later calls update both children first and lay out last, because the arrow depends
  // on how many fields the grid then has.
  pStockInfo = stock;
  if (rateView) rateView->setPStockInfo(stock);
  if (reportRateDetailView) {
    reportRateDetailView->setPStockInfo(stock);
    reportRateDetailView->initViews();
    kvxperformSelector(reportRateDetailView.get(), ns::Value("setOptionBDStock:"),
                       ns::Value(std::static_pointer_cast<ns::Object>(stock)));
  }
  initViews();
}

void KVXUIStockDetailHeaderView::setShowKeys(const ns::Array& /*keys*/, const ns::Array& exchangeKeys,
                                             const std::string& stockType) {
  // An empty kind neither replaces the remembered one nor stops the keys from reaching the grid.
  // After "HSTrend", a call with "hstrend" returns here and the grid keeps its fields, so a new
  // field list needs a new kind.
  if (!stockType.empty()) {
    const bool same = !nsStockType.empty() && ns::equalsIgnoreCase(nsStockType, stockType);
    nsStockType = stockType;
    if (same) return;
  }
  if (!reportRateDetailView) initViews();
  if (reportRateDetailView) reportRateDetailView->setShowKeys(exchangeKeys, stockType);
}

void KVXUIStockDetailHeaderView::setBShowUserStock(bool show) {
  bShowUserStock = show;
  if (!rateView) return;
  // Showing the button and block mode are opposites for the strip. Setting its own frame again
  // makes it lay out for the new mode.
  rateView->setBBlockReportHeader(!show);
  rateView->setFrame(rateView->frame());
}

void KVXUIStockDetailHeaderView::setBBlockReportHeader(bool b) {
  // Only passes the flag on. The grid's height, the handle and the line follow at the next
  // initViews(), for example through setFrame().
  bBlockReportHeader = b;
  if (rateView) rateView->setBBlockReportHeader(b);
  if (reportRateDetailView) reportRateDetailView->setBBlockReportHeader(b);
}

void KVXUIStockDetailHeaderView::setBExpand(bool e) {
  // The arrow picture is not changed here; it follows at the next initViews().
  bExpand = e;
  if (reportRateDetailView) reportRateDetailView->setBExpand(e);
}

void KVXUIStockDetailHeaderView::updateContent() {
  if (rateView) rateView->updateContent();
  if (reportRateDetailView) reportRateDetailView->updateContent();
}

void KVXUIStockDetailHeaderView::setNeedsDisplay() {
  // The qualified name is needed: the plain one would call this method again without end.
  ui::View::setNeedsDisplay();
  if (rateView) rateView->ui::View::setNeedsDisplay();
  if (reportRateDetailView) reportRateDetailView->ui::View::setNeedsDisplay();
}

void KVXUIStockDetailHeaderView::onSetViewRequest(bool request) {
  kvxHqBaseView::onSetViewRequest(request);
  if (reportRateDetailView) reportRateDetailView->onSetViewRequest(request);
}

void KVXUIStockDetailHeaderView::kvxSetOptionBDStock(const kvxStockInfoPtr& underlying) {
  kvxDetailTellByName(kvxdelegate().get(), "kvxSetOptionBDStock:",
                      ns::Value(std::static_pointer_cast<ns::Object>(underlying)));
}

void KVXUIStockDetailHeaderView::setFrame(const cg::Rect& frame) {
  // An unusable rectangle keeps the last layout. Otherwise the base class takes the frame first,
  // because initViews() measures from bounds().
  if (frame.isEmpty() || frame.isNull()) return;
  kvxHqBaseView::setFrame(frame);
  initViews();
}

void KVXUIStockDetailHeaderView::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  // Asked for on each layout and given to the header and both children, so the three stay one
  // surface after a colour change.
  const cg::Color back = kvxThemeHQDetailHeaderBackgroundcolor(-1);
  setBackgroundColor(back);
  if (rateView) rateView->setBackgroundColor(back);
  if (reportRateDetailView) reportRateDetailView->setBackgroundColor(back);
}

void KVXUIStockDetailHeaderView::initViews() {
  const double W = bounds().size.width, H = bounds().size.height;
  if (!tapGesture) {
    // The view owns the recognizer, so a strong pointer in its block would form a cycle and keep
    // the header alive for good.
    std::weak_ptr<ui::View> weak = std::static_pointer_cast<ui::View>(shared_from_this());
    tapGesture = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
      if (auto v = weak.lock()) static_cast<KVXUIStockDetailHeaderView&>(*v).OnTap();
    });
    addGestureRecognizer(tapGesture);
  }
  if (!rateView) {
    rateView = kvxHqBaseView::create<KVXRateView>();
    rateView->setPStockInfo(pStockInfo);
    addSubview(rateView);
  }
  rateView->setFrame(cg::Rect(0, 0, W, 60));
  if (!reportRateDetailView) {
    reportRateDetailView = kvxHqBaseView::create<KVXReportRateDetailView>();
    reportRateDetailView->setNNumberOfRow(4);
    reportRateDetailView->setNShowType(1);
    // The header is the grid's delegate, and the current flags and stock are handed over before
    // the grid is added, so a grid made late starts in the header's state.
    reportRateDetailView->setKvxdelegate(std::dynamic_pointer_cast<kvxHqBaseViewDelegate>(selfPtr()));
    reportRateDetailView->setBBlockReportHeader(bBlockReportHeader);
    reportRateDetailView->setBExpand(bExpand);
    reportRateDetailView->setPStockInfo(pStockInfo);
    addSubview(reportRateDetailView);
  }
  // For a height of 110 the strip takes 0 to 60, the grid 60 to 100 and the handle 96 to 110,
  // overlapping the grid by 4. In block-report mode the grid is 45 high and the line moves from 96
  // to 101.
  reportRateDetailView->setFrame(cg::Rect(0, 60, W, H - 60 - 10 + (bBlockReportHeader ? 5 : 0)));
  // One check covers the handle, its arrow and the line, which are made together. The line is a
  // child of the header, not of the handle, so it stays visible when the handle is hidden.
  if (!pBackView) {
    pBackView = std::make_shared<ui::View>();
    addSubview(pBackView);
    pImageView = std::make_shared<ui::ImageView>();
    pBackView->addSubview(pImageView);
    pLine = std::make_shared<ui::View>();
    addSubview(pLine);
  }
  pBackView->setFrame(cg::Rect(0, H - 14, W, 14));
  pBackView->setBackgroundColor(kvxThemeBackgroundColorHQ());
  pBackView->setHidden(bBlockReportHeader);
  pLine->setFrame(cg::Rect(0, H - 14 + (bBlockReportHeader ? 5 : 0), W, 0.5));
  pLine->setBackgroundColor(kvxThemeHQGridColor());
  cg::ImagePtr arrow = imageKvxNamed(bExpand ? "kvxArrowUp.png" : "kvxArrowDown.png");
  pImageView->setImage(arrow);
  // Without a picture the arrow still gets a frame of fixed size.
  const cg::Size is = arrow ? arrow->size() : cg::Size(34, 6);
  pImageView->setFrame(cg::Rect(5, 0, is.width, is.height));
  const int64_t perRow = reportRateDetailView->nNumberOfRow;
  // The arrow shows only when there is more than one row to open: with 4 per row, 4 fields hide it
  // and 5 show it.
  pImageView->setHidden(perRow >= static_cast<int64_t>(reportRateDetailView->GetDataArray().size()));
  rateView->setBBlockReportHeader(bBlockReportHeader);
  reportRateDetailView->setBBlockReportHeader(bBlockReportHeader);
}

void KVXUIStockDetailHeaderView::OnTap() {
  auto owner = kvxdelegate();
  // The expand interface is separate from the base delegate, so it is looked up at run time; an
  // absent owner gives null too. Returning before the flip keeps the grid from opening in a header
  // that nobody will enlarge.
  auto* d = dynamic_cast<kvxDetailHeaderDelegate*>(owner.get());
  if (!d) return;
  bExpand = !bExpand;
  if (reportRateDetailView) reportRateDetailView->setBExpand(bExpand);
  // Told after the flip has reached the grid, so the owner can ask GetNeedHeight() for the new
  // state. The layout below then turns the arrow and uses whatever frame the owner has set.
  d->kvxDetailHeader_OnTapClicked(*this, bExpand);
  initViews();
}

// --- kvxBlockHeaderView ---

void kvxBlockHeaderView::initdata() {
  kvxHqBaseView::initdata();
  // A list that is already filled is kept, so a repeated call adds no second set of rows. An
  // entry's position is also its column and its tag offset.
  if (!ayData.empty()) return;
  for (const auto& [title, key] : {std::pair{"上涨个股:", "Stock_UpStocks"}, std::pair{"下跌个股:", "Stock_DownStocks"},
                                   std::pair{"平盘个股:", "Stock_FlatStocks"}})
    ayData.push_back(ns::Value(ns::Dictionary{{"Stock_Name", ns::Value(title)}, {"kvxValue", ns::Value(key)}}));
}

void kvxBlockHeaderView::setFrame(const cg::Rect& frame) {
  if (frame.isEmpty() || frame.isNull()) return;
  kvxHqBaseView::setFrame(frame);
  const cg::Rect box = kvxDetailInset(bounds(), 3, 5);
  if (!pBackView) {
    pBackView = std::make_shared<ui::View>();
    addSubview(pBackView);
    // Looping over the addresses of the two members gives both buttons the same set-up and the
    // same tap action; only their fonts differ.
    for (auto* b : {&labelNewPrice, &labelRange}) {
      *b = ui::Button::buttonWithType(ui::ButtonType::Custom);
      (*b)->setBackgroundColor(cg::Color::clear());
      (*b)->titleLabel()->setAdjustsFontSizeToFitWidth(true);
      (*b)->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
      (*b)->contentVerticalAlignment = ui::ContentVerticalAlignment::Bottom;
      (*b)->addTarget(this, [this](ui::Control&, const ui::Event*) { OnClick(); }, ui::ControlEventTouchUpInside);
      pBackView->addSubview(*b);
    }
    labelNewPrice->titleLabel()->setFont(kvxDetailFont(30));
    labelRange->titleLabel()->setFont(kvxDetailFont(15));
  }
  pBackView->setFrame(box);
  pBackView->layer()->setBorderWidth(1);
  pBackView->layer()->setBorderColor(kvxThemeHQGridColor());
  pBackView->layer()->setCornerRadius(5);
  pBackView->setBackgroundColor(kvxThemeHQTitleBackColor());
  // A box of 320 by 75 gives columns 100 wide and rows 20 high, with the price and change in the
  // upper 40. The counts then start at x 5, 110 and 215 and y 50, leaving 5 free at the right and
  // the bottom.
  const double colW = (box.size.width - 20) / 3, rowH = (box.size.height - 15) / 3, topH = 2 * rowH;
  const double x0 = box.origin.x + 5;
  labelNewPrice->setFrame(cg::Rect(x0, 5, colW, topH));
  labelRange->setFrame(cg::Rect(x0 + colW + 5, 5, colW, topH - 5));
  // One measured width serves all the titles, so each value starts at the same distance into its
  // column.
  const double tw = kvxSizeWithFont("上涨个股:", kvxDetailFont(13)).width;
  for (size_t i = 0; i < ayData.size(); ++i) {
    const int64_t n = static_cast<int64_t>(i);
    // Labels are found again by tag, so another setFrame() moves them and adds none. A title and
    // its value are made as a pair, so a title that exists implies its value.
    auto* title = pBackView->viewWithTagAs<ui::Label>(kTitleTag + n);
    auto* value = pBackView->viewWithTagAs<ui::Label>(kValueTag + n);
    if (!title) {
      auto t = std::make_shared<ui::Label>();
      t->setTag(kTitleTag + n);
      t->setFont(kvxDetailFont(15));
      t->setAdjustsFontSizeToFitWidth(true);
      t->setBackgroundColor(cg::Color::clear());
      pBackView->addSubview(t);
      title = t.get();
      auto v = std::make_shared<ui::Label>();
      v->setTag(kValueTag + n);
      v->setFont(kvxDetailFont(14));
      v->setTextColor(kvxThemeTextColorLabel());
      v->setAdjustsFontSizeToFitWidth(true);
      v->setBackgroundColor(cg::Color::clear());
      pBackView->addSubview(v);
      value = v.get();
    }
    const double xi = 5 + static_cast<double>(i) * (colW + 5), top = topH + 10;
    title->setFrame(cg::Rect(xi, top, tw, rowH));
    title->setTextColor(kvxThemeHQFixTextColor());
    title->setText(ayData[i].dictionary().get("Stock_Name").stringValue());
    value->setFrame(cg::Rect(xi + tw + 8, top, colW - tw, rowH));
  }
}

void kvxBlockHeaderView::updateContent() {
  const ns::Dictionary& q = KVXPriceData::stockDic();
  // Only the block's own quote: an earlier block's answer arriving late must not show here.
  if (!kvxDetailQuoteIsOf(q, pStockInfo.get()) || !labelNewPrice) return;
  labelNewPrice->setTitle(kvxQuoteValueText(q, "Stock_NewPrice"), ui::ControlStateNormal);
  // No colour from the lookup means the button keeps the one it had.
  if (auto c = kvxQuoteValueColor(q, "Stock_NewPrice")) labelNewPrice->setTitleColor(*c, ui::ControlStateNormal);
  labelRange->setTitle(kvxQuoteValueText(q, "Stock_PriceRange"), ui::ControlStateNormal);
  if (auto c = kvxQuoteValueColor(q, "Stock_PriceRange")) labelRange->setTitleColor(*c, ui::ControlStateNormal);
  for (size_t i = 0; i < ayData.size(); ++i) {
    const int64_t n = static_cast<int64_t>(i);
    const ns::Dictionary& e = ayData[i].dictionary();
    if (auto* t = pBackView->viewWithTagAs<ui::Label>(kTitleTag + n)) t->setText(e.get("Stock_Name").stringValue());
    auto* v = pBackView->viewWithTagAs<ui::Label>(kValueTag + n);
    if (!v) continue;
    const std::string key = e.get("kvxValue").stringValue();
    // Written even when the quote lacks the key, so a count from an earlier quote does not linger;
    // the text is then empty.
    v->setText(kvxQuoteValueText(q, key));
    if (auto c = kvxQuoteValueColor(q, key)) v->setTextColor(*c);
  }
}

void kvxBlockHeaderView::touchesEnded(const ui::TouchSet& touches, const ui::Event& e) {
  // Serves touches outside the two buttons, which report through OnClick(), so one tap opens the
  // chart once.
  kvxHqBaseView::touchesEnded(touches, e);
  OpenIndexTrend();
}

void kvxBlockHeaderView::OpenIndexTrend() {
  auto d = kvxdelegate();
  if (!d || !pStockInfo) return;
  // The delegate gets a fresh record with just the code, name and type, so it does not share the
  // header's own stock object. The sending view is passed as null.
  auto s = std::make_shared<kvxStockInfo>();
  s->setStockCode(pStockInfo->stockCode());
  s->setStockName(pStockInfo->stockName());
  s->setStockType(pStockInfo->stockType());
  d->kvxhqView_setStockCode(nullptr, s);
}
