#include "kvxToolbarMoreView.h"

#include "device/Device.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "KVXUIToolBarView.h"
#include "kvxThemeColor.h"
#include "kvxThemeFont.h"
#include "kvxUIImagePrivate.h"
#include "kvxUIViewPrivate.h"
#include "ui/Window.h"

kvxToolbarMoreCell kvxToolbarMoreCell::fromString(const std::string& entry) {
  auto f = ns::componentsSeparatedByString(entry, "|");
  kvxToolbarMoreCell c;
  c.cmdparam = entry;
  if (!f.empty()) c.image = f[0];
  if (f.size() > 1) c.text = f[1];
  if (f.size() > 2) c.cmdid = ns::textIntegerValue(f[2]);
  return c;
}

kvxToolbarMoreView::kvxToolbarMoreView(const cg::Rect& frame) : KVXUIBaseView(frame) {
  setTag(kTag);
  setBackgroundColor(cg::Color::clear());
}

void kvxToolbarMoreView::SetAyGridCell(const std::vector<std::string>& entries) {
  entries_ = entries;
  if (grid_) {
    grid_->removeFromSuperview();
    grid_.reset();
  }
  setNeedsLayout();
}

void kvxToolbarMoreView::layoutSubviews() {
  KVXUIBaseView::layoutSubviews();
  if (removed_ || entries_.empty()) return;
  if (fCellHeight <= 10) fCellHeight = 64;
  int64_t cols = nColCount < 1 ? 3 : nColCount;
  const auto n = static_cast<int64_t>(entries_.size());
  int64_t rows = nRowCount < 1 ? (n + cols - 1) / cols : nRowCount;
  cg::Rect B = bounds();
  double h = static_cast<double>(rows) * fCellHeight;
  double y = (nPosition & 1) ? B.size.height - h - szOffset.height : B.origin.y;
  if (nPosition & 2) {
    if (szOffset.height > 0) y += szOffset.height;
    else y = 45 + (dev::systemVersionNumber() >= 7 ? dev::statusBarFrame().height : 0);
  }
  double x = (nPosition & 8) ? B.size.width - fMenuWidth : 0;
  if (szOffset.width > 0) x += szOffset.width;
  double w = fMenuWidth > 0 ? fMenuWidth : B.size.width;
  double t = 0;
  if (!nsTitle.empty()) {
    if (!titleLabel_) {
      titleLabel_ = std::make_shared<ui::Label>(cg::Rect());
      titleLabel_->setBackgroundColor(kvxThemeBackgroundColorSection());
      titleLabel_->setTextColor(cg::Color::rgb255(0xC6, 0xC6, 0xC6));
      titleLabel_->setFont(cg::Font(kvxDefaultFontName, 11));
      titleLabel_->setTextAlignment(cg::TextAlignment::Center);
      addSubview(titleLabel_);
    }
    titleLabel_->setFrame(cg::Rect(x, y, w, 20));
    titleLabel_->setText(nsTitle);
    setBackgroundColor(cg::Color(0, 0, 0, 0.3));
    t = 20;
  }
  cg::Rect R(x, y + t, w, h - t);
  if (!grid_) {
    grid_ = ui::View::make(R);
    grid_->setBackgroundColor(bgColor.value_or(cg::Color::white()));
    grid_->setAlpha(0.9);
    double cw = w / static_cast<double>(cols);
    for (int64_t i = 0; i < n && i < rows * cols; ++i) {
      auto cell = kvxToolbarMoreCell::fromString(entries_[static_cast<size_t>(i)]);
      auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
      b->setFrame(cg::Rect(static_cast<double>(i % cols) * cw, static_cast<double>(i / cols) * fCellHeight, cw, fCellHeight));
      b->setTag(cell.cmdid);
      if (auto img = imageKvxNamed(cell.image)) b->setImage(img, ui::ControlStateNormal);
      setKvxTitle(*b, cell.text);
      setKvxTitleColor(*b, cg::Color::black());
      b->addTarget(this, [this, cell](ui::Control&, const ui::Event*) { clickCell(cell); },
                   ui::ControlEventTouchUpInside);
      grid_->addSubview(b);
    }
    addSubview(grid_);
  } else {
    grid_->setFrame(R);
  }
}

void kvxToolbarMoreView::hideMoreBar() {
  if (removed_) return;
  removed_ = true;
  RemoveView();
  ns::NotificationCenter::defaultCenter().postNotificationName(KVXNotifi_HiddenMoreView);
}

void kvxToolbarMoreView::RemoveView() {
  auto keep = shared_from_this();  // the superview may hold the last reference
  removed_ = false;
  removeFromSuperview();
}

void kvxToolbarMoreView::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
  if (touches.empty()) return;
  cg::Point p = (*touches.begin())->locationInView(this);
  if (grid_ && grid_->frame().contains(p)) return;
  hideMoreBar();
}

void kvxToolbarMoreView::clickCell(const kvxToolbarMoreCell& cell) {
  auto keep = shared_from_this();
  auto grid = grid_;
  hideMoreBar();
  if (auto d = moreDelegate_.lock()) d->kvxNineGridView(*grid, cell);
}
