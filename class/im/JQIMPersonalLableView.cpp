/*
 * Lays out two stacked panels in a scroll view, the friend's tags above and the selectable chips
 * below, and turns chip taps into count changes. A tap reaches chipToggled through the lower
 * cloud's block; that edits has_ and queues a layout on the main queue. layoutSubviews then
 * refills both clouds from has_ and available_ and positions everything from their measured
 * heights.
 */
#include "JQIMPersonalLableView.h"

#include <algorithm>

#include "JQViewTheme.h"
#include "dispatch/Queue.h"
#include "ui/Window.h"

namespace {

std::shared_ptr<ui::Label> lableViewTitle(const std::string& text) {
  auto l = std::make_shared<ui::Label>();
  l->setText(text);
  l->setFont(cg::Font::systemFont(16));
  l->setBackgroundColor(cg::Color::clear());
  // Over the screen's own background: its text colour follows the skin with it.
  addCssClass(l, ".IMListTitle");
  return l;
}

std::shared_ptr<JQIMPersonImperssView> lableViewCloud(bool clickable) {
  auto c = std::make_shared<JQIMPersonImperssView>();
  c->setHorizontalSpace(10);
  c->setVerticalSpace(10);
  c->setBackgroundColor(cg::Color::clear());
  c->setIsPersonImerssButtonNeedClick(clickable);
  return c;
}

}  // namespace

JQIMPersonalLableView::JQIMPersonalLableView(const cg::Rect& frame) : ui::View(frame) {
  const cg::Rect screen = ui::Screen::mainScreen().bounds();
  scroll_ = std::make_shared<ui::ScrollView>(cg::Rect(0, 0, screen.width(), screen.height() - 64));
  scroll_->setBackgroundColor(cg::Color::clear());
  addSubview(scroll_);
  hasTitle_ = lableViewTitle("已有标签");
  notTitle_ = lableViewTitle("请选择要贴标签");
  hasContent_ = std::make_shared<ui::View>();
  hasContent_->setBackgroundColor(cg::Color::white());
  notContent_ = std::make_shared<ui::View>();
  notContent_->setBackgroundColor(cg::Color::white());
  notContent_->setUserInteractionEnabled(true);
  hasInner_ = lableViewTitle("个性标签");
  notInner_ = lableViewTitle("个性标签");
  hasCloud_ = lableViewCloud(false);
  notCloud_ = lableViewCloud(true);
  hasContent_->addSubview(hasInner_);
  hasContent_->addSubview(hasCloud_);
  notContent_->addSubview(notInner_);
  notContent_->addSubview(notCloud_);
  // The casts give the list one element type, as the titles are labels and the panels plain views.
  for (const auto& v : {std::static_pointer_cast<ui::View>(hasTitle_), hasContent_,
                        std::static_pointer_cast<ui::View>(notTitle_), notContent_})
    scroll_->addSubview(v);
}

void JQIMPersonalLableView::setHasPersonImpressArray(std::vector<Item> has, std::vector<Item> available) {
  has_ = std::move(has);
  available_ = std::move(available);
  // Installed once, on the first call, and not in the constructor, where shared_from_this() is not
  // yet usable.
  if (!notCloud_->personImperssButtonClickBlock()) {
    std::weak_ptr<JQIMPersonalLableView> weak = std::static_pointer_cast<JQIMPersonalLableView>(shared_from_this());
    notCloud_->setPersonImperssButtonClickBlock([weak](ui::Button&, const Item& chip) {
      auto self = weak.lock();
      if (!self) return;
      // The tapped button belongs to the cloud the layout rebuilds: rebuild after its action.
      self->chipToggled(chip);
    });
  }
  setNeedsLayout();
  layoutIfNeeded();
}

void JQIMPersonalLableView::didMoveToSuperview() {
  // This can run on more than one move between parents; the flag keeps the style class from being
  // added again.
  if (styled_) return;
  styled_ = true;
  addCssClass(std::static_pointer_cast<ui::View>(shared_from_this()), ".IMBground");
}

// Swaps only the upper list and waits for the next layout pass, unlike the two-list form.
void JQIMPersonalLableView::setHasPersonImpressArray(std::vector<Item> has) {
  has_ = std::move(has);
  setNeedsLayout();
}

void JQIMPersonalLableView::chipToggled(const Item& chip) {
  if (!chip) return;
  // Tags are matched by labelid, not by pointer, since the friend's records and the catalogue's
  // are separate objects.
  auto same = std::find_if(has_.begin(), has_.end(), [&](const Item& t) { return t && t->labelid == chip->labelid; });
  if (chip->isSelected) {
    if (same != has_.end()) {
      (*same)->number += 1;
    } else {
      // The catalogue's own item enters the upper list, so both lists now share this object.
      // Taking the vote back brings it from 1 to 0 and erases it above, while available_ still
      // holds it. A tag that stood at 4 goes to 5 and back to 4.
      chip->number = 1;
      has_.push_back(chip);
    }
  } else if (same != has_.end()) {
    (*same)->number -= 1;
    if ((*same)->number <= 0) has_.erase(same);
  }
  std::weak_ptr<JQIMPersonalLableView> weak = std::static_pointer_cast<JQIMPersonalLableView>(shared_from_this());
  gcd::async(gcd::mainQueue(), [weak] {
    if (auto self = weak.lock()) {
      self->setNeedsLayout();
      self->layoutIfNeeded();
    }
  });
}

void JQIMPersonalLableView::layoutSubviews() {
  const double W = bounds().width();
  hasTitle_->setFrame(cg::Rect(20, 10, W - 40, 40));
  // The cloud gets its width with zero height first, because settingLabel has to wrap the tags
  // before the real height is known.
  hasCloud_->setFrame(cg::Rect(0, 0, W, 0));
  const double h1 = hasCloud_->settingLabel(has_, true);
  hasInner_->setFrame(cg::Rect(20, 10, W - 40, 40));
  hasCloud_->setFrame(cg::Rect(0, 60, W, h1));
  // 60 above the cloud and 10 below make the extra 70. With h1 = 50 the panel runs from 60 to 180,
  // the second title starts at 190 and its panel at 240; with h2 = 100 that one is 170 high and
  // the content ends at 410.
  hasContent_->setFrame(cg::Rect(0, 60, W, h1 + 70));
  const double notY = hasContent_->frame().maxY() + 10;
  notTitle_->setFrame(cg::Rect(20, notY, W - 40, 40));
  notCloud_->setFrame(cg::Rect(0, 0, W, 0));
  const double h2 = notCloud_->settingLabel(available_, false);
  notInner_->setFrame(cg::Rect(20, 10, W - 40, 40));
  notCloud_->setFrame(cg::Rect(0, 60, W, h2));
  notContent_->setFrame(cg::Rect(0, notY + 50, W, h2 + 70));
  scroll_->setContentSize(cg::Size(ui::Screen::mainScreen().bounds().width(), notContent_->frame().maxY()));
}
