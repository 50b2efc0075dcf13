/*
 * Lays out a wrapping cloud of caption buttons and handles taps on them. settingLabel throws away
 * the old buttons, keeps the given items in data_ and tags each button with its index there;
 * btnClick uses that tag to get from a tapped button back to its item. The two style methods
 * change only the button, while the selection itself lives in the item. The gaps and the clickable
 * flag are read while the buttons are built, so they must be set before settingLabel.
 */
#include "JQIMPersonImperssView.h"

#include <random>

#include "JQIMColorHelper.h"
#include "JQIMSourceHelper.h"
#include "graphics/Text.h"

namespace {

constexpr double kTagHeight = 30;

// Each part is at most 254/255, so pure white never comes out. The generator is seeded once and
// shared by all clouds, so a tag's border colour differs from one build to the next.
cg::Color randomBorderColour() {
  static std::mt19937 gen{std::random_device{}()};
  std::uniform_int_distribution<int> part(0, 254);
  return cg::Color(part(gen) / 255.0, part(gen) / 255.0, part(gen) / 255.0, 1);
}

}  // namespace

// A number of 3 gives "word(3)"; a number of 1 or less, or hasNumber false, gives the bare word.
std::string JQIMPersonImperssView::caption(const JQIMPersonaImperssItem& item, bool hasNumber) {
  if (hasNumber && item.number > 1) return item.personaImperss + "(" + std::to_string(item.number) + ")";
  return item.personaImperss;
}

double JQIMPersonImperssView::settingLabel(const std::vector<Item>& tags, bool hasNumber) {
  while (!subviews().empty()) subviews().back()->removeFromSuperview();
  data_ = tags;
  const double W = bounds().width();
  const cg::Font font = cg::Font::systemFont(16);
  double x = 0, lastW = 0;
  int64_t row = 0;
  for (size_t i = 0; i < data_.size(); ++i) {
    const Item& item = data_[i];
    if (!item) continue;
    auto button = std::make_shared<ui::Button>();
    const std::string text = caption(*item, hasNumber);
    button->setTitle(text, ui::ControlStateNormal);
    button->setTitleColor(cg::Color::black(), ui::ControlStateNormal);
    // The index counts skipped null items too, so it stays valid for data_ in btnClick.
    button->setTag(static_cast<int64_t>(i));
    button->layer()->setCornerRadius(5);
    button->setClipsToBounds(true);
    button->titleLabel()->setFont(font);
    button->layer()->setBorderWidth(1);
    button->layer()->setBorderColor(randomBorderColour());
    addSubview(button);
    if (clickable_) {
      // The cloud owns the button and the button owns this handler, so a strong pointer here would
      // keep the cloud alive for ever.
      std::weak_ptr<JQIMPersonImperssView> weak = std::static_pointer_cast<JQIMPersonImperssView>(shared_from_this());
      button->addTarget(
          this,
          [weak](ui::Control& sender, const ui::Event*) {
            if (auto self = weak.lock()) self->btnClick(static_cast<ui::Button&>(sender));
          },
          ui::ControlEventTouchUpInside);
      if (item->isSelected) btnSelectedStyle(*button);
    }
    const double w = cg::sizeWithFont(text, font).width + 30;
    x = i == 0 ? hSpace_ : x + lastW + hSpace_;
    // With W 365, gaps of 10 and tags 100 wide, x runs 10, 120, 230 (230 + 100 + 10 = 340 fits);
    // the fourth would need 450, so it starts row 1 at x 10, y 40.
    if (x + w + hSpace_ > W) {
      ++row;
      x = hSpace_;
    }
    button->setFrame(cg::Rect(x, static_cast<double>(row) * (vSpace_ + kTagHeight), w, kTagHeight));
    lastW = w;
  }
  // Every row counts with a gap below it: two rows with a gap of 10 take 80.
  return data_.empty() ? 0 : static_cast<double>(row + 1) * (vSpace_ + kTagHeight);
}

void JQIMPersonImperssView::btnSelectedStyle(ui::Button& button) {
  button.layer()->setBorderColor(cg::Color::clear());
  button.setBackgroundColor(JQIMColorHelper::stringToColor(std::string("#27acfd")));
  button.setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  button.setTitleColor(cg::Color::white(), ui::ControlStateSelected);
  button.titleLabel()->setTextColor(cg::Color::white());
  // The tick sits on the corner, half outside.
  button.setClipsToBounds(false);
  if (button.viewWithTag(kSelectedMarkTag) == nullptr) {
    auto mark = std::make_shared<ui::ImageView>(JQIMSourceHelper::getImage("im_icon_pitchon"));
    mark->setFrame(cg::Rect(-10, -10, 20, 20));
    mark->setTag(kSelectedMarkTag);
    button.addSubview(mark);
  }
}

void JQIMPersonImperssView::btnUnselectStyle(ui::Button& button) {
  button.layer()->setBorderColor(randomBorderColour());
  button.setTitleColor(cg::Color::black(), ui::ControlStateNormal);
  button.setTitleColor(cg::Color::black(), ui::ControlStateSelected);
  button.setBackgroundColor(cg::Color::clear());
  // viewWithTag may also find the button itself, whose own tag is an item index; the second test
  // ends the loop then.
  for (auto* mark = button.viewWithTag(kSelectedMarkTag); mark && mark != &button;
       mark = button.viewWithTag(kSelectedMarkTag))
    mark->removeFromSuperview();
}

void JQIMPersonImperssView::btnClick(ui::Button& button) {
  if (!clickable_) return;
  const int64_t i = button.tag();
  if (i < 0 || i >= static_cast<int64_t>(data_.size()) || !data_[static_cast<size_t>(i)]) return;
  // The copied pointer keeps the item alive even if the block rebuilds the cloud. The flip comes
  // before the block, which therefore sees the new state, and it is made in the record shared with
  // whoever passed the tags.
  Item item = data_[static_cast<size_t>(i)];
  if (item->isSelected)
    btnUnselectStyle(button);
  else
    btnSelectedStyle(button);
  item->isSelected = !item->isSelected;
  if (block_) block_(button, item);
}
