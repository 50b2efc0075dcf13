/*
 * Turns a scroll view's offset changes into history loads, one at a time. The spinner doubles as
 * the "load under way" flag: observeValueForKeyPath starts it, the completion in endRefresh stops
 * it, and pulls in between are ignored. Nothing here ends a load by itself, so a block that never
 * leads to endRefresh leaves the header busy and the inset open. The scroll view is held weakly
 * and may go first.
 */
#include "JQIMRefreshHeaderView.h"

#include <utility>

#include "graphics/Text.h"

namespace {
constexpr const char* kJqimHeaderKeyPath = "contentOffset";
}  // namespace

JQIMRefreshHeaderView::JQIMRefreshHeaderView() = default;

std::shared_ptr<JQIMRefreshHeaderView> JQIMRefreshHeaderView::initWithScrollView(
    const std::shared_ptr<ui::ScrollView>& scrollView, BeginLoadMoreBlock beginLoadMoreBlock) {
  auto h = std::make_shared<JQIMRefreshHeaderView>();
  double w = scrollView ? scrollView->frame().width() : 0;
  h->setFrame(cg::Rect(0, -kHeight, w, kHeight));
  h->scrollView_ = scrollView;
  h->beginLoadMoreBlock_ = std::move(beginLoadMoreBlock);
  h->haveMoreHistoryData_ = true;
  h->setBackgroundColor(cg::Color::clear());
  h->indicatorView();
  h->tipLabel();
  if (scrollView) {
    scrollView->addSubview(h);
    std::weak_ptr<JQIMRefreshHeaderView> weak = h;
    // The scroll view keeps this closure, so it holds the header weakly; a strong capture would
    // keep the header alive and its destructor, which removes the observer, would not run.
    h->observerToken_ = scrollView->addContentOffsetObserver([weak](ui::ScrollView& s, cg::Point o, cg::Point n) {
      if (auto self = weak.lock()) self->observeValueForKeyPath(kJqimHeaderKeyPath, s, o, n);
    });
  }
  return h;
}

JQIMRefreshHeaderView::~JQIMRefreshHeaderView() {
  // A token of 0 means that no observer was registered, as when the header was made without a
  // scroll view.
  if (auto s = scrollView_.lock(); s && observerToken_) s->removeContentOffsetObserver(observerToken_);
}

const std::shared_ptr<ui::ActivityIndicatorView>& JQIMRefreshHeaderView::indicatorView() {
  if (!indicatorView_) {
    indicatorView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    addSubview(indicatorView_);
  }
  return indicatorView_;
}

const std::shared_ptr<ui::Label>& JQIMRefreshHeaderView::tipLabel() {
  if (!tipLabel_) {
    tipLabel_ = std::make_shared<ui::Label>();
    tipLabel_->setTextAlignment(cg::TextAlignment::Left);
    tipLabel_->setTextColor(cg::Color::gray());
    tipLabel_->setFont(cg::Font::systemFont(13));
    tipLabel_->setText("数据加载中...");
    addSubview(tipLabel_);
  }
  return tipLabel_;
}

const std::shared_ptr<ui::Label>& JQIMRefreshHeaderView::noDataLabel() {
  if (!noDataLabel_) {
    noDataLabel_ = std::make_shared<ui::Label>();
    noDataLabel_->setTextAlignment(cg::TextAlignment::Center);
    noDataLabel_->setTextColor(cg::Color::gray());
    noDataLabel_->setFont(cg::Font::systemFont(13));
    noDataLabel_->setText("无更多历史数据");
    addSubview(noDataLabel_);
  }
  return noDataLabel_;
}

void JQIMRefreshHeaderView::observeValueForKeyPath(const std::string& keyPath, ui::ScrollView& s, cg::Point,
                                                   cg::Point newOffset) {
  if (keyPath != kJqimHeaderKeyPath) return;
  if (newOffset.y >= 0) return;
  // A load under way, a bounce or a scroll by code starts nothing.
  if (indicatorView()->isAnimating() || !s.isDragging()) return;
  if (haveMoreHistoryData_) {
    // The spinner starts before the inset changes, so an offset change that comes back in here
    // during the next lines is turned away by the isAnimating check.
    indicatorView()->startAnimating();
    tipLabel()->setText("加载中...");
    s.setContentInset(cg::EdgeInsets{kHeight, 0, 0, 0});
    // The block may drop the last outside reference to the header, and the label is still touched
    // after it.
    auto keep = std::static_pointer_cast<JQIMRefreshHeaderView>(shared_from_this());
    if (beginLoadMoreBlock_) beginLoadMoreBlock_(*this);
    noDataLabel()->setHidden(true);
  } else {
    noDataLabel()->setHidden(false);
  }
}

void JQIMRefreshHeaderView::endRefresh() {
  std::weak_ptr<JQIMRefreshHeaderView> weak = std::static_pointer_cast<JQIMRefreshHeaderView>(shared_from_this());
  // The spinner stops only once the inset has closed, so a pull during the slide starts no second
  // load. Both closures hold the header weakly because it may go in mid-animation.
  ui::View::animate(
      kEndDuration,
      [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto s = self->scrollView()) s->setContentInset(cg::EdgeInsets{0, 0, 0, 0});
      },
      [weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        self->indicatorView()->stopAnimating();
        self->tipLabel()->setText("");
        self->noDataLabel()->setHidden(false);
      });
}

// Centres spinner and tip as a pair: in a strip 375 wide and 40 high, a tip 80 wide starts at
// 147.5 + 20 = 167.5 and the spinner at 127.5, so together they span 127.5 to 247.5 around the
// middle, 187.5.
void JQIMRefreshHeaderView::layoutSubviews() {
  ui::View::layoutSubviews();
  cg::Rect b = bounds();
  auto& tip = tipLabel();
  double w = cg::sizeWithFont(tip->text(), tip->font()).width;
  double x = (b.width() - w) / 2 + 20;
  tip->setFrame(cg::Rect(x, 0, w, b.height()));
  indicatorView()->setFrame(cg::Rect(x - 40, 0, b.height(), b.height()));
  noDataLabel()->setFrame(b);
}
