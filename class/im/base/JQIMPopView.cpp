/*
 * A bordered box of menu rows that slides in and out by animating the view's own vertical
 * position. Showing it sizes the box first and then builds the rows, since setSubMenus takes their
 * size from the box's frame. A tapped row ends in buttonClick, which starts the slide out,
 * deselects the menu button and raises a router event chosen by the item's type.
 */
#include "JQIMPopView.h"

#include "JQViewTheme.h"
#include "kvxRouterEvent.h"

JQIMPopView::JQIMPopView(const cg::Rect& frame) : ui::View(frame) { setBackgroundColor(cg::Color::clear()); }

const std::shared_ptr<ui::View>& JQIMPopView::subMenuView() {
  if (!subMenuView_) {
    subMenuView_ = std::make_shared<ui::View>();
    subMenuView_->layer()->setBorderWidth(0.5);
    subMenuView_->layer()->setBorderColor(cg::Color::lightGray());
    subMenuView_->layer()->setCornerRadius(5);
    subMenuView_->setClipsToBounds(true);
    addCssClass(subMenuView_, ".IMBground");
    addSubview(subMenuView_);
  }
  return subMenuView_;
}

void JQIMPopView::showSubMenuViewWithSelectedButtonFrame(const cg::Rect& b, const Items& subMenus) {
  const double n = static_cast<double>(subMenus.size());
  const double boxHeight = kRowHeight * n;
  subMenuView()->setFrame(cg::Rect(b.x() + 4, frame().height() - boxHeight - 5, b.width() - 8, boxHeight));
  cg::Rect f = frame();
  // The starting point, set outside the animation. The slide ends at -b.height(), so the view
  // moves up by exactly the box's height.
  f.origin.y = boxHeight - b.height();
  setFrame(f);
  // shared_from_this requires that a shared_ptr already owns this view.
  std::weak_ptr<ui::View> weak = std::static_pointer_cast<ui::View>(shared_from_this());
  const double top = -b.height();
  ui::View::animate(0.25, [weak, top] {
    if (auto self = weak.lock()) {
      cg::Rect r = self->frame();
      r.origin.y = top;
      self->setFrame(r);
    }
  });
  setSubMenus(subMenus);
}

void JQIMPopView::setSubMenus(const Items& subMenus) {
  subMenus_ = subMenus;
  // Also keeps the division by the row count below away from zero.
  if (subMenus_.empty()) return;
  auto box = subMenuView();
  // Walks a copy, because removing a view changes the box's own list.
  for (auto v : std::vector<ui::ViewPtr>(box->subviews())) v->removeFromSuperview();
  const double w = box->frame().width();
  const double r = box->frame().height() / static_cast<double>(subMenus_.size());
  for (size_t i = 0; i < subMenus_.size(); ++i) {
    auto row = std::make_shared<ui::Button>(cg::Rect(0, r * static_cast<double>(i), w, r - 0.5));
    row->setTitle(subMenus_[i]->menu_name, ui::ControlStateNormal);
    row->setTitleColor(cg::Color::gray(), ui::ControlStateNormal);
    row->titleLabel()->setFont(cg::Font::systemFont(13));
    // Starts at 1, so a tag of 0 becomes index -1 in buttonClick and is rejected there.
    row->setTag(static_cast<int64_t>(i) + 1);
    ui::Button* raw = row.get();
    row->addTarget(this, [this, raw](ui::Control&, const ui::Event*) { buttonClick(*raw); }, ui::ControlEventTouchUpInside);
    box->addSubview(row);
    auto line = std::make_shared<ui::View>(cg::Rect(w * 0.1, r * static_cast<double>(i + 1) - 0.5, w * 0.8, 0.5));
    line->setBackgroundColor(cg::Color::lightGray());
    box->addSubview(line);
  }
}

void JQIMPopView::hideSubMenuWithAnimationHeight(double distance) {
  auto self = std::static_pointer_cast<ui::View>(shared_from_this());
  std::weak_ptr<ui::View> weak = self;
  ui::View::animate(
      0.25,
      [weak, distance] {
        if (auto v = weak.lock()) {
          cg::Rect r = v->frame();
          r.origin.y = distance;
          v->setFrame(r);
        }
      },
      [weak](bool) {
        // Removed only once the slide has ended, or it would not be seen.
        if (auto v = weak.lock()) v->removeFromSuperview();
      });
}

void JQIMPopView::buttonClick(ui::Button& row) {
  // Holds the view until the method returns, even if an event handler drops its other owners.
  auto keep = shared_from_this();
  hideSubMenuWithAnimationHeight(subMenuView()->frame().height());
  if (auto b = menuButton()) b->setSelected(false);
  const int64_t index = row.tag() - 1;
  if (index < 0 || index >= static_cast<int64_t>(subMenus_.size())) return;
  const auto item = subMenus_[static_cast<size_t>(index)];
  // A link passes on the whole item, a click only its key; any other type just closes the menu.
  if (item->type == "link") {
    kvxRaiseRouterEvent(*this, "JQIMSubMenuClickEvent", ns::Value(item));
  } else if (item->type == "click") {
    kvxRaiseRouterEvent(*this, "JQIMMenuBarOnclickEvent", ns::Value(item->key));
  }
}
