/*
 * Lays out one check box per item and keeps a single selected index across them. The constructor
 * only parses the items; the first layout creates the boxes, and later layouts find them by tag
 * and resize them. A box reports its change to the group, which stores the index, refreshes the
 * other boxes and then informs the owner.
 */
#include "kvxGroupRadioView.h"

#include "foundation/Text.h"
#include "kvxUICheckButton.h"

kvxGroupRadioView::kvxGroupRadioView(const cg::Rect& frame, const std::vector<std::string>& items,
                                     cg::ImagePtr image, int64_t defaultSelect)
    : ui::View(frame), selectedImage(std::move(image)), selectedIndex(defaultSelect) {
  for (const auto& t : items) {
    // Indexes count the kept items only: in {"a", "", "b"} the item "b" has index 1, and
    // defaultSelect follows the same numbering.
    if (t.empty()) continue;
    auto parts = ns::componentsSeparatedByString(t, "|");
    ayItems.push_back(ns::Value(ns::Dictionary{{"kvxGroupRadioTitle", parts[0]},
                                               {"kvxGroupRadioImage", parts.size() > 1 ? parts[1] : ""}}));
  }
}

void kvxGroupRadioView::layoutSubviews() {
  double W = bounds().size.width, H = bounds().size.height;
  auto n = static_cast<int64_t>(ayItems.size());
  if (n == 0) return;
  for (int64_t i = 0; i < n; ++i) {
    const ns::Value& item = ayItems[static_cast<size_t>(i)];
    auto* box = dynamic_cast<kvxUICheckButton*>(viewWithTag(kvxGroupRadioTagBase + i));
    if (!box) {
      auto b = kvxUICheckButton::initWithProperty("tag=" + std::to_string(kvxGroupRadioTagBase + i) +
                                                  "|type=left|title=" + item["kvxGroupRadioTitle"].stringValue() +
                                                  "|textalignment=left|font=12|");
      b->setTag(kvxGroupRadioTagBase + i);
      b->setCheckButtonImage(kvxNamedImage(item["kvxGroupRadioImage"].stringValue()), ui::ControlStateNormal);
      b->setCheckButtonImage(nullptr, ui::ControlStateHighlighted);
      b->setCheckButtonImage(selectedImage, ui::ControlStateSelected);
      // Needs the group to be owned by a shared_ptr; inside the constructor weak_from_this would
      // still be empty.
      b->setKvxdelegate(weak_from_this());
      addSubview(b);
      box = b.get();
    }
    double w = W / static_cast<double>(n);
    box->setFrame(cg::Rect(w * static_cast<double>(i), 0, w, H));
    box->setCheckButtonState(i == selectedIndex);
  }
}

void kvxGroupRadioView::updateStates(int64_t index) {
  for (size_t i = 0; i < ayItems.size(); ++i) {
    auto* box = dynamic_cast<kvxUICheckButton*>(viewWithTag(kvxGroupRadioTagBase + static_cast<int64_t>(i)));
    if (!box) continue;
    if (static_cast<int64_t>(i) == index) {
      // Without bNeedChecked the chosen box keeps whatever state the tap gave it, so tapping a
      // checked box can leave it off.
      if (bNeedChecked) box->setCheckButtonState(true);
    } else {
      box->setCheckButtonState(false);
    }
  }
}

void kvxGroupRadioView::kvxUIBaseView_checked(ui::View& box, bool checked) {
  int64_t index = box.tag() - kvxGroupRadioTagBase;
  // Must be taken before selectedIndex is overwritten. It makes a repeated tap on the chosen item
  // report true even when the box itself has just been unchecked.
  bool same = index == selectedIndex;
  selectedIndex = index;
  updateStates();
  if (auto d = std::dynamic_pointer_cast<kvxGroupRadioViewDelegate>(kvxDelegate.lock()))
    d->kvxGroupRadioView_selectAtIndex(*this, index, checked || same);
}
