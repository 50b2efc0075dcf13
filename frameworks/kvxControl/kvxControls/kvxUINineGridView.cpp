#include "kvxUINineGridView.h"

#include <algorithm>
#include <cmath>

#include "KVXUIBaseView.h"
#include "dispatch/TestReset.h"
#include "foundation/Text.h"
#include "graphics/Text.h"
#include "kvxThemeColor.h"
#include "kvxUIBaseViewDelegate.h"

namespace {
ns::Array& rules() {
  static ns::Array r;
  return r;
}
[[maybe_unused]] const bool kUINineGridViewReset = gcd::registerTestReset("kvxUINineGridView", [] { kvxUINineGridView::resetForTests(); });

std::vector<kvxNineCellDataPtr> records(const std::vector<std::string>& items) {
  std::vector<kvxNineCellDataPtr> out;
  for (const auto& t : items) {
    if (t.empty()) continue;
    auto d = kvxNineCellData::init();
    d->setCellData(t);
    out.push_back(d);
  }
  return out;
}
}  // namespace

// --- cell data ---------------------------------------------------------------------------

std::shared_ptr<kvxNineCellData> kvxNineCellData::init() {
  auto d = std::make_shared<kvxNineCellData>();
  d->image = d->highimage = "Icon.png";
  return d;
}

std::shared_ptr<kvxNineCellData> kvxNineCellData::initwithCellData(const std::string& text) {
  auto d = std::make_shared<kvxNineCellData>();
  d->setCellData(text);
  return d;
}

void kvxNineCellData::setCellData(const std::string& t) {
  if (t.empty()) return;
  auto f = ns::componentsSeparatedByString(t, "|");
  if (f.size() < 3) return;
  image = highimage = f[0];
  text = f[1];
  cmdid = ns::textIntegerValue(f[2]);
  cmdparam = t;
}

// --- cell view ---------------------------------------------------------------------------

kvxNineCellView::kvxNineCellView(const cg::Rect& frame) : ui::View(frame) {
  button = std::make_shared<ui::Button>(cg::Rect(), ui::ButtonType::Custom);
  button->showsTouchWhenHighlighted = true;
  button->addTarget(this, [this](ui::Control&, const ui::Event*) { onClicked(); }, ui::ControlEventTouchUpInside);
  addSubview(button);
  label = std::make_shared<ui::Label>(cg::Rect());
  label->setTextAlignment(cg::TextAlignment::Center);
  label->setFont(cg::Font::named("HelveticaNeue-Bold", 11));
  label->setBackgroundColor(cg::Color::clear());
  label->setAdjustsFontSizeToFitWidth(true);
  addSubview(label);
  setBackgroundColor(cg::Color::clear());
}

void kvxNineCellView::setFrame(const cg::Rect& frame) {
  ui::View::setFrame(frame);
  initsubframe(frame);
}

void kvxNineCellView::initsubframe(const cg::Rect& frame) {
  double w = frame.size.width, h = frame.size.height;
  if (w <= 0 || h <= 0) return;
  bool titled = cellData_ && !cellData_->text.empty();
  if (titled) {
    button->setFrame(cg::Rect(10, 2, w - 20, h - 18));
    label->setFrame(cg::Rect(10, h - 14, w - 20, 13));
  } else {
    button->setFrame(cg::Rect(10, 2, w - 20, h - 2));
  }
}

void kvxNineCellView::layoutSubviews() {
  initsubframe(frame());
  if (cellData_) {
    if (!cellData_->image.empty()) button->setImage(kvxNamedImage(cellData_->image), ui::ControlStateNormal);
    else {
      button->setTitle(cellData_->text, ui::ControlStateNormal);
      button->setTitleColor(kvxThemeTextColorButton(), ui::ControlStateNormal);
    }
  }
  label->setTextColor(clText ? *clText : kvxThemeTextColorLabel());
  placeIcon();
}

void kvxNineCellView::placeIcon() {
  if (!cellData_) return;
  cg::Rect bf = button->frame();
  double w = bf.size.width, h = bf.size.height;
  if (w <= 0 || h <= 0) return;
  if (!cellData_->image.empty()) {
    auto img = kvxNamedImage(cellData_->image);
    double s = fCellSize;
    if (s <= 0) {
      s = std::min(w, h);
      if (img) s = std::min({s, img->size().width, img->size().height});
      s = std::max(s, 46.0);
    }
    button->setFrame(cg::Rect(bf.origin.x + (w - s) / 2, bf.origin.y + (h - s) / 2, s, s));
    cg::Rect lf = label->frame();
    label->setFrame(cg::Rect(lf.origin.x, lf.origin.y - std::max(h - s, 0.0) / 2, lf.size.width, lf.size.height));
    button->setImage(img, ui::ControlStateNormal);
  } else {
    label->setHidden(true);
    button->setTitle(cellData_->text, ui::ControlStateNormal);
    cg::Size ts = cg::sizeWithFont(cellData_->text, button->titleLabel()->font(), cg::Size(w, h),
                                   cg::LineBreakMode::WordWrap);
    button->titleEdgeInsets = cg::EdgeInsets{-(h - ts.height) / 2, (w - ts.width) / 2, 0, (w - ts.width) / 2};
  }
}

void kvxNineCellView::setCellData(kvxNineCellDataPtr data) {
  cellData_ = std::move(data);
  if (!cellData_) return;
  label->setHidden(false);
  initsubframe(frame());
  auto local = kvxFunctionTitle(cellData_->cmdid);
  label->setText(local && !local->empty() ? *local : cellData_->text);
  label->setTextColor(clText ? *clText : cg::Color::white());
  placeIcon();
}

void kvxNineCellView::onClicked() {
  auto d = std::dynamic_pointer_cast<kvxNineGridViewDelegate>(kvxdelegate.lock());
  if (d && cellData_) d->kvxNineGridView_clickCellData(nullptr, cellData_);
}

// --- grid --------------------------------------------------------------------------------

kvxUINineGridView::kvxUINineGridView(const cg::Rect& frame) : ui::View(frame) {
  ns::NotificationCenter::defaultCenter().addObserver(
      this, [this](const ns::Notification& n) { OnCheckTradeGrid(n); }, KVXNotifi_CheckTradeGrid);
}

kvxUINineGridView::~kvxUINineGridView() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<kvxUINineGridView> kvxUINineGridView::initWithFrame(const cg::Rect& frame) {
  return std::make_shared<kvxUINineGridView>(frame);
}

void kvxUINineGridView::resetForTests() { rules().clear(); }
const ns::Array& kvxUINineGridView::hideRules() { return rules(); }

void kvxUINineGridView::setAyCellDataAll(const std::vector<std::string>& items) { aycelldataAll = records(items); }

void kvxUINineGridView::setAyCellData(const std::vector<std::string>& items) {
  aycelldata.clear();
  for (auto& d : records(items)) {
    bool hidden = false;
    for (const auto& r : rules())
      if (r["FunctionID"].integerValue() == d->cmdid && r["Show"].integerValue() < 1) hidden = true;
    if (!hidden) aycelldata.push_back(d);
  }
  initsubframe(frame());
}

void kvxUINineGridView::setColCount(int64_t n) {
  colCount = nFixCol = n;
  initsubframe(frame());
}

void kvxUINineGridView::setRowCount(int64_t n) {
  rowCount = n;
  initsubframe(frame());
}

void kvxUINineGridView::setFrame(const cg::Rect& f) {
  ui::View::setFrame(f);
  initsubframe(f);
}

void kvxUINineGridView::initsubframe(const cg::Rect& frame) {
  if (rowCount < 1) rowCount = 3;
  if (colCount < 1) colCount = 3;
  if (nFixCol < 1) nFixCol = colCount;
  double W = frame.size.width, H = frame.size.height;
  if (!pScrollView) {
    pScrollView = std::make_shared<ui::ScrollView>(bounds());
    pScrollView->pagingEnabled = false;
    pScrollView->showsHorizontalScrollIndicator = pScrollView->showsVerticalScrollIndicator = false;
    pScrollView->bounces = false;
    pScrollView->setContentSize(bounds().size);
    addSubview(pScrollView);
  }
  if (auto me = std::dynamic_pointer_cast<ui::ScrollViewDelegate>(shared_from_this())) pScrollView->setDelegate(me);
  pScrollView->setFrame(bounds());
  double w = W / static_cast<double>(nFixCol);
  double h = std::min(H / static_cast<double>(rowCount), 90.0);
  if (fCellSize > h && !bIsMoreView) {
    pScrollView->setContentSize(cg::Size(W, static_cast<double>(rowCount) * fCellSize));
    h = fCellSize;
  }
  if (nFixCol < colCount)
    pScrollView->setContentSize(
        cg::Size(w * static_cast<double>(colCount), std::max(pScrollView->contentSize().height, H)));
  for (auto& c : aycell) c->setHidden(true);
  auto self = shared_from_this();
  for (int64_t i = 0; i < rowCount; ++i)
    for (int64_t j = 0; j < colCount; ++j) {
      int64_t k = j + i * colCount;
      if (k >= static_cast<int64_t>(aycelldata.size())) continue;
      auto* found = dynamic_cast<kvxNineCellView*>(pScrollView->viewWithTag(kvxNineCellTagBase + k));
      std::shared_ptr<kvxNineCellView> cell;
      if (found) {
        cell = std::static_pointer_cast<kvxNineCellView>(found->shared_from_this());
      } else {
        cell = std::make_shared<kvxNineCellView>();
        cell->kvxdelegate = self;
        cell->setTag(kvxNineCellTagBase + k);
        if (fBorderWidth > 0) {
          cell->layer()->setBorderWidth(fBorderWidth);
          if (clBorder) cell->layer()->setBorderColor(*clBorder);
        }
        aycell.push_back(cell);
        pScrollView->addSubview(cell);
      }
      cell->fCellSize = fCellSize;
      cell->clText = clText ? *clText : cg::Color::white();
      cell->setHidden(false);
      cell->setFrame(cg::Rect(w * static_cast<double>(j), h * static_cast<double>(i), w, h));
      cell->setCellData(aycelldata[static_cast<size_t>(k)]);
    }
  if (!pageControl && nFixCol > 0 && nFixCol < colCount) {
    pageControl = std::make_shared<ui::PageControl>();
    pageControl->setBackgroundColor(cg::Color::clear());
    if (kvxIsTablet()) {
      pageControl->pageIndicatorTintColor = cg::Color(0.5, 0.5, 0.5, 0.5);
      pageControl->currentPageIndicatorTintColor = cg::Color(0, 0, 0, 0.5);
    }
    pageControl->setNumberOfPages((colCount + nFixCol - 1) / nFixCol);
    pageControl->setCurrentPage(0);
    addSubview(pageControl);
  }
  if (pageControl) pageControl->setFrame(cg::Rect((bounds().size.width - 110) / 2, bounds().size.height - 10, 110, 10));
}

void kvxUINineGridView::applyBackground() {
  if (!nsBackImage.empty()) {
    if (auto img = kvxNamedImage(nsBackImage)) setBackgroundColor(cg::Color::withPatternImage(img));
  } else {
    cg::Color c = bgColor ? *bgColor : kvxThemeBackgroundColorJY();
    setBackgroundColor(c);
    if (pScrollView) pScrollView->setBackgroundColor(c);
  }
}

void kvxUINineGridView::layoutSubviews() { applyBackground(); }

void kvxUINineGridView::kvxNineGridView_clickCellData(kvxUINineGridView*, const kvxNineCellDataPtr& data) {
  if (auto d = std::dynamic_pointer_cast<kvxNineGridViewDelegate>(kvxdelegate.lock()))
    d->kvxNineGridView_clickCellData(this, data);
}

void kvxUINineGridView::updatePage(ui::ScrollView& s) {
  if (!pageControl) return;
  auto x = static_cast<int64_t>(s.contentOffset().x);
  auto W = static_cast<int64_t>(frame().size.width);
  if (W <= 0) return;
  pageControl->setCurrentPage(x / W + (x % W != 0 ? 1 : 0));
}

void kvxUINineGridView::scrollViewDidEndDragging(ui::ScrollView& s, bool) { updatePage(s); }
void kvxUINineGridView::scrollViewWillBeginDecelerating(ui::ScrollView& s) { updatePage(s); }
void kvxUINineGridView::scrollViewDidEndDecelerating(ui::ScrollView& s) { updatePage(s); }

void kvxUINineGridView::OnCheckTradeGrid(const ns::Notification& n) {
  const ns::Dictionary* rule = n.object.ifDictionary();
  if (!rule) return;
  ns::Value r(*rule);
  bool all = r["ShowAll"].integerValue() != 0;
  if (all) rules().clear();
  else rules().push_back(r);
  aycelldata.clear();
  for (auto& d : aycelldataAll)
    if (all || r["Show"].integerValue() > 0 || d->cmdid != r["FunctionID"].integerValue()) aycelldata.push_back(d);
  initsubframe(frame());
}
