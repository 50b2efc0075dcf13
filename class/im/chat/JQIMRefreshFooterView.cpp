/*
 * Keeps a footer below a scroll view's content and asks for more data when the user drags past the
 * end. Two observers drive it: content size moves the footer, and content offset starts a load.
 * The spinner's animation doubles as the loading flag, so a load lasts until endRefresh has
 * finished, and the owner has to call that after each load.
 */
#include "JQIMRefreshFooterView.h"

#include <algorithm>
#include <utility>

#include "graphics/Text.h"

namespace {

std::shared_ptr<ui::Label> footerLabel() {
  auto l = std::make_shared<ui::Label>();
  l->setTextAlignment(cg::TextAlignment::Center);
  l->setTextColor(cg::Color::gray());
  l->setFont(cg::Font::systemFont(13));
  return l;
}

}  // namespace

std::shared_ptr<JQIMRefreshFooterView> JQIMRefreshFooterView::initWithScrollView(
    const std::shared_ptr<ui::ScrollView>& scrollView, BeginLoadMoreBlock beginLoadMoreBlock) {
  auto f = std::make_shared<JQIMRefreshFooterView>();
  f->setFrame(cg::Rect(0, 0, scrollView ? scrollView->frame().width() : 0, kHeight));
  f->scrollView_ = scrollView;
  f->beginLoadMoreBlock_ = std::move(beginLoadMoreBlock);
  f->setBackgroundColor(cg::Color::clear());
  f->indicatorView();
  f->tipLabel();
  f->textLabel();
  // Without a scroll view the footer is still returned, but nothing observes or triggers it.
  if (scrollView) {
    scrollView->addSubview(f);
    std::weak_ptr<JQIMRefreshFooterView> weak = f;
    // The callbacks hold the footer weakly, so the observers don't keep it alive.
    f->sizeToken_ = scrollView->addContentSizeObserver([weak](ui::ScrollView&, cg::Size, cg::Size now) {
      if (auto self = weak.lock()) self->contentSizeChanged(now);
    });
    f->offsetToken_ = scrollView->addContentOffsetObserver([weak](ui::ScrollView& s, cg::Point, cg::Point now) {
      if (auto self = weak.lock()) self->contentOffsetChanged(s, now);
    });
    // Places the footer under content that is already there, without waiting for the next change.
    f->contentSizeChanged(scrollView->contentSize());
  }
  return f;
}

JQIMRefreshFooterView::~JQIMRefreshFooterView() {
  if (auto s = scrollView_.lock()) {
    if (offsetToken_) s->removeContentOffsetObserver(offsetToken_);
    if (sizeToken_) s->removeContentSizeObserver(sizeToken_);
  }
}

std::shared_ptr<ui::ActivityIndicatorView> JQIMRefreshFooterView::indicatorView() {
  // The subview tree owns the spinner and this class only watches it; once it is gone, the next
  // call makes a new one.
  auto v = indicatorView_.lock();
  if (!v) {
    v = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    addSubview(v);
    indicatorView_ = v;
  }
  return v;
}

std::shared_ptr<ui::Label> JQIMRefreshFooterView::tipLabel() {
  auto l = tipLabel_.lock();
  if (!l) {
    l = footerLabel();
    // Sized once, to the loading text.
    tipWidth_ = std::ceil(cg::sizeWithFont("正在加载...", l->font()).width);
    addSubview(l);
    tipLabel_ = l;
  }
  return l;
}

std::shared_ptr<ui::Label> JQIMRefreshFooterView::textLabel() {
  auto l = textLabel_.lock();
  if (!l) {
    l = footerLabel();
    addSubview(l);
    textLabel_ = l;
  }
  return l;
}

void JQIMRefreshFooterView::contentSizeChanged(cg::Size size) {
  cg::Rect f = frame();
  f.origin.y = size.height;
  setFrame(f);
}

void JQIMRefreshFooterView::contentOffsetChanged(ui::ScrollView& s, cg::Point offset) {
  if (!s.isDragging()) return;
  const double contentHeight = s.contentSize().height;
  // Content shorter than the view counts with its own height, so it too can trigger a load. With
  // content 1000 and a view 600 high, offset 400 does nothing and 401 loads.
  const double visible = std::min(s.bounds().height(), contentHeight);
  if (!(offset.y + visible > contentHeight)) return;
  auto spinner = indicatorView();
  if (spinner->isAnimating() || !haveMoreData_) return;
  // Started before the block runs, so an offset change caused by the block finds the footer busy.
  spinner->startAnimating();
  auto keep = std::static_pointer_cast<JQIMRefreshFooterView>(shared_from_this());
  if (beginLoadMoreBlock_) beginLoadMoreBlock_(*this);
  tipLabel()->setText("正在加载...");
  textLabel()->setText("");
  // The extra bottom inset lets the footer stay in view while loading.
  s.setContentInset(cg::EdgeInsets{0, 0, kHeight, 0});
}

// The spinner stops only after the inset has closed, so no second load starts during the
// animation. haveMoreData_ is read at that point too and must be set by then.
void JQIMRefreshFooterView::endRefresh() {
  std::weak_ptr<JQIMRefreshFooterView> weak = std::static_pointer_cast<JQIMRefreshFooterView>(shared_from_this());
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
        self->textLabel()->setText(self->haveMoreData_ ? "" : "无更多数据");
      });
}

void JQIMRefreshFooterView::layoutSubviews() {
  ui::View::layoutSubviews();
  const cg::Rect b = bounds();
  // Called first for its side effect: making the label sets tipWidth_, which the next line needs.
  tipLabel();
  // The shift of 20 makes room for the spinner. With a width of 320 and a text 80 wide, the text
  // starts at 140 and the spinner at 100.
  const double x = (b.width() - tipWidth_) / 2 + 20;
  tipLabel()->setFrame(cg::Rect(x, 0, tipWidth_, b.height()));
  indicatorView()->setFrame(cg::Rect(x - 40, 0, b.height(), b.height()));
  textLabel()->setFrame(b);
}
