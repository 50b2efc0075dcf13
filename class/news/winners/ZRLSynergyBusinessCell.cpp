/*
 * Measures and draws a branch row whose stock panel folds open. The model works out the row height
 * and the panel's frame together and keeps both; the cell reads that frame when a model is set,
 * then rebuilds the name block and the panel's labels. ZRLSynergyStockFlow serves both sides, so
 * the measured panel and the drawn labels agree. Taps pass through weak references to the cell and
 * on to its delegate, and the cell changes no model state for them beyond what the delegate does.
 */
#include "ZRLSynergyBusinessCell.h"

#include "KDWString.h"
#include "KORDWEN.h"
#include "ZCommon.h"
#include "ZFontSize.h"
#include "ZRLWinnersSupport.h"

namespace {

double sbS(double n) { return ZRLWinnersS(n); }
double sbF(double n) { return ZFontSize::shareZFontSize()->getFontSize(static_cast<float>(n)); }
double sbWc() { return ZRLWinnersScreenW() - 2 * sbS(15); }

// A stock that is no dictionary, a missing key and a value that is neither text nor number all
// give "".
std::string sbText(const ns::Value& stock, const char* key) {
  if (!stock.isDictionary()) return {};
  const ns::Value* v = stock.dictionary().find(key);
  if (!v) return {};
  return ZRLRecordTextOf(*v).value_or("");
}

// The service writes "(null)" and "<null>" for a name it lacks: those are missing too.
bool sbMissing(const std::optional<std::string>& t) { return !isEffective(t); }

// The closure holds the cell weakly because the cell owns the views, and they own their
// recognizers: a strong pointer would close a cycle and keep the cell alive.
template <class F>
std::shared_ptr<ui::TapGestureRecognizer> sbTap(std::weak_ptr<ZRLSynergyBusinessCell> weak, F action) {
  return std::make_shared<ui::TapGestureRecognizer>([weak, action](ui::GestureRecognizer& g) {
    if (g.state() != ui::GestureRecognized) return;
    if (auto s = weak.lock()) ((*s).*action)(g);
  });
}

}  // namespace

const ZRLRecordTable<ZRLSynergyBusinessModel>& ZRLSynergyBusinessModel::recordTable() {
  using M = ZRLSynergyBusinessModel;
  static const ZRLRecordTable<M> table{{ZRLRecordText<M>("name", &M::setName),
                                        ZRLRecordText<M>("showName", &M::setShowName),
                                        ZRLRecordText<M>("times", &M::setTimes),
                                        ZRLRecordText<M>("leader", &M::setLeader),
                                        ZRLRecordArray<M>("stock", &M::setStock)}};
  return table;
}

std::string ZRLSynergyBusinessModel::stockName(size_t i) const {
  return stock_ && i < stock_->size() ? sbText((*stock_)[i], "name") : std::string();
}
std::string ZRLSynergyBusinessModel::stockWinCode(size_t i) const {
  return stock_ && i < stock_->size() ? sbText((*stock_)[i], "winCode") : std::string();
}

std::string ZRLSynergyBusinessModel::shownName() const {
  if (!sbMissing(showName_)) return *showName_;
  return name_.value_or("");
}

// Measured anew on each call. The width, font size and gap must stay the same as those
// setSynergyModel passes to GetView_Content, or the drawn block will not fit the measured height.
double ZRLSynergyBusinessModel::nameHeight() const {
  return ZCommon::GetViewHeight_Content(shownName(), leader_.value_or(""), sbWc() / 2, sbS(14), sbS(3));
}

std::vector<cg::Rect> ZRLSynergyStockFlow(size_t count) {
  const double W = ZRLWinnersScreenW(), w = sbWc() / 4;
  std::vector<cg::Rect> out;
  double x = sbS(15), y = sbS(9);
  for (size_t i = 0; i < count; ++i) {
    out.emplace_back(x, y, w, sbS(23));
    // Wraps when the space right of this label is narrower than another label. With W 375 and a
    // margin of 15, w is 86.25: after the third label 101.25 is left, so a fourth fits; after that
    // only 15 is left, so the fifth starts a new line.
    if (W - (x + w) < w && i + 1 < count) {
      x = sbS(15);
      y += sbS(23) + sbS(9);
    } else {
      x += w;
    }
  }
  return out;
}

double ZRLSynergyBusinessModel::cellHeight() {
  // 0 stands for "not computed yet". Changing the fold state or the stocks alone leaves the old
  // height and panel frame in place until the height is set back to 0.
  if (cellHeight_ != 0) return cellHeight_;
  const double W = ZRLWinnersScreenW();
  double h = 0;
  // Without a name to show, both the top margin and the text height drop out and the row starts at
  // 0.
  if (!shownName().empty()) h = sbS(15) + nameHeight();
  const double y0 = h;
  stocksTF_ = cg::Rect(0, y0, W, sbS(9) + sbS(23));
  const size_t n = stockCount();
  if (n <= 1) {
    h += sbS(10);
  } else if (!unFold_) {
    h += sbS(5);
    stocksTF_ = cg::Rect(0, y0, W, 0);
  } else {
    const auto flow = ZRLSynergyStockFlow(n);
    // P counts from the panel's own top and already includes the gap above the first line. At a
    // scale of 1, five stocks take two lines at y 9 and 41, so P is 64, the panel is 73 high and
    // the row grows by 83. The flow has at least two frames here, so back() is valid.
    const double P = flow.back().maxY();
    stocksTF_ = cg::Rect(0, y0 + sbS(9), W, P + sbS(9));
    h += P + sbS(10) + sbS(9);
  }
  cellHeight_ = h;
  return h;
}

ZRLSynergyBusinessCell::ZRLSynergyBusinessCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  setupViews();
}

void ZRLSynergyBusinessCell::setupViews() {
  const double W = ZRLWinnersScreenW(), Wc = sbWc();
  contentV_ = KORDWEN::GetUIView_X(0, 0, W, sbS(50), cg::Color::white(), 0);
  addSubview(contentV_);
  synergyView_ = KORDWEN::GetUIView_X(sbS(15), sbS(15), Wc / 2, sbS(20), cg::Color::clear(), 0);
  contentV_->addSubview(synergyView_);
  // Placed from synergyView_'s right edge, so that view has to be created first.
  timesL_ = KORDWEN::GetUILabel_X(synergyView_->frame().maxX(), sbS(15), Wc / 4, sbS(16), sbF(16),
                                  ZRLWinnersHex("#e2666d"), 1, cg::Color::clear(), 0, 1);
  contentV_->addSubview(timesL_);
  stocksL_ = KORDWEN::GetUILabel_X(W - sbS(90), sbS(15), sbS(90), sbS(16), sbF(16), ZRLWinnersHex("#4694f4"), 0,
                                   cg::Color::clear(), 0, 1);
  contentV_->addSubview(stocksL_);
  downImgV_ = KORDWEN::GetUIImageView_X(0, 0, 0, 0, 0);
  downImgV_->setContentMode(ui::ContentMode::Center);
  contentV_->addSubview(downImgV_);
  stocksContentV_ = KORDWEN::GetUIView_X(0, 0, 0, 0, ZRLWinnersHex("#f2f2f2"), 0);
  contentV_->addSubview(stocksContentV_);
}

void ZRLSynergyBusinessCell::setSynergyModel(std::shared_ptr<ZRLSynergyBusinessModel> model) {
  model_ = std::move(model);
  if (!model_) return;
  ZRLSynergyBusinessModel& m = *model_;
  // Called for its side effect: it fills stocksTF, which is read below. A model never measured
  // before would otherwise give an empty panel frame.
  m.cellHeight();
  const double W = ZRLWinnersScreenW(), Wc = sbWc();
  const double B = m.nameHeight();
  // shared_from_this needs a cell already held by a shared_ptr, which is not so during
  // construction, so the taps cannot be attached in setupViews.
  std::weak_ptr<ZRLSynergyBusinessCell> weak = std::static_pointer_cast<ZRLSynergyBusinessCell>(shared_from_this());

  synergyView_->setFrame(cg::Rect(sbS(15), sbS(15), Wc / 2, B + sbS(20)));
  // Walks a copy of the list, since removing a view changes the original.
  for (const auto& v : std::vector<ui::ViewPtr>(synergyView_->subviews())) v->removeFromSuperview();
  synergyView_->addSubview(ZCommon::GetView_Content(m.shownName(), m.leader().value_or(""), Wc / 2, sbS(14), sbS(3),
                                                    ZRLWinnersHex("3b3a3e"), ZRLWinnersHex("#e2666d")));
  synergyView_->setUserInteractionEnabled(true);
  // A reused cell comes through here for each model; without this check recognizers would pile up
  // and one tap would reach the delegate several times.
  if (synergyView_->gestureRecognizers().empty())
    synergyView_->addGestureRecognizer(sbTap(weak, &ZRLSynergyBusinessCell::synergyClick));

  timesL_->setFrame(cg::Rect(synergyView_->frame().maxX(), sbS(15), Wc / 4, sbS(16)));
  timesL_->setText(m.times().value_or("") + "次");

  const size_t n = m.stockCount();
  stocksL_->setFrame(n ? cg::Rect(W - sbS(90), sbS(15), sbS(90), sbS(16)) : cg::Rect());
  stocksL_->setText(n ? m.stockName(0) : std::string());
  stocksL_->setUserInteractionEnabled(true);
  if (stocksL_->gestureRecognizers().empty()) stocksL_->addGestureRecognizer(sbTap(weak, &ZRLSynergyBusinessCell::stocksLClick));

  // The arrow and the panel need two stocks; with fewer, empty frames and no image clear what an
  // earlier model left in the cell.
  downImgV_->setFrame(n >= 2 ? cg::Rect(W - sbS(40), sbS(13), sbS(40), sbS(20)) : cg::Rect());
  downImgV_->setImage(n >= 2 ? KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle",
                                                                  m.isUnFold() ? "downFold2" : "downFold")
                             : nullptr);
  downImgV_->setUserInteractionEnabled(true);
  if (downImgV_->gestureRecognizers().empty())
    downImgV_->addGestureRecognizer(sbTap(weak, &ZRLSynergyBusinessCell::downImgVClick));

  stocksContentV_->setFrame(n >= 2 ? m.stocksTF() : cg::Rect());
  for (const auto& v : std::vector<ui::ViewPtr>(stocksContentV_->subviews())) v->removeFromSuperview();
  if (n >= 2 && m.isUnFold()) {
    const auto flow = ZRLSynergyStockFlow(n);
    for (size_t i = 0; i < n; ++i) {
      auto l = KORDWEN::GetUILabel_X(flow[i].minX(), flow[i].minY(), flow[i].width(), flow[i].height(), sbF(14),
                                     ZRLWinnersHex("#4694f4"), 0, cg::Color::clear(), 0, 1);
      l->setText(m.stockName(i));
      l->setTag(static_cast<int64_t>(i));
      l->setUserInteractionEnabled(true);
      // These labels are new on each pass, so unlike the fixed views they need no check for an
      // existing recognizer.
      l->addGestureRecognizer(sbTap(weak, &ZRLSynergyBusinessCell::oneStocksLClick));
      stocksContentV_->addSubview(l);
    }
  }
  // Reads the panel's height, so it has to follow the setFrame above; a folded panel counts as 0.
  const double h = n >= 2 ? sbS(15) + B + sbS(5) + stocksContentV_->frame().height() + sbS(5) : sbS(15) + B;
  contentV_->setFrame(cg::Rect(0, 0, W, h));
}

void ZRLSynergyBusinessCell::synergyClick(ui::GestureRecognizer&) {
  if (auto d = delegate_.lock()) d->SynergyBusinessCellSynergyLDidClickWithView(*this);
}
void ZRLSynergyBusinessCell::stocksLClick(ui::GestureRecognizer&) {
  if (auto d = delegate_.lock()) d->SynergyBusinessCellStockDidClickWithView(*this);
}
// Only reports the tap. Switching the fold state, clearing the kept height and setting the model
// again to redraw are left to the delegate.
void ZRLSynergyBusinessCell::downImgVClick(ui::GestureRecognizer&) {
  if (auto d = delegate_.lock()) d->SynergyBusinessCellDownFoldDidClickWithView(*this);
}
void ZRLSynergyBusinessCell::oneStocksLClick(ui::GestureRecognizer& g) {
  // The tapped label is passed along because its tag tells the delegate which stock was meant; a
  // view that is no label is ignored.
  auto* label = dynamic_cast<ui::Label*>(g.view());
  if (!label) return;
  if (auto d = delegate_.lock()) d->SynergyBusinessCellSingelStockDidClickWithView(*this, *label);
}
