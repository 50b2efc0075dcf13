#include "KVXBottomOperateView.h"

#include "KVXCSystermConfig.h"
#include "foundation/Text.h"
#include "kvxResourcePath.h"
#include "kvxUIImagePrivate.h"

namespace {

std::shared_ptr<kvxBottomViewConfig>& bottomConfigSlot() {
  static std::shared_ptr<kvxBottomViewConfig> shared;
  return shared;
}

// The item strings of a list; anything not text is skipped.
std::vector<std::string> bottomItems(const ns::Value& list) {
  std::vector<std::string> out;
  if (!list.isArray()) return out;
  for (const auto& v : list.array())
    if (v.isText()) out.push_back(v.text());
  return out;
}

}  // namespace

std::shared_ptr<kvxBottomViewConfig> kvxBottomViewConfig::getShareInstance() {
  auto& slot = bottomConfigSlot();
  if (!slot) {
    slot = std::make_shared<kvxBottomViewConfig>();
    slot->load();
  }
  return slot;
}

void kvxBottomViewConfig::resetForTests() { bottomConfigSlot().reset(); }

void kvxBottomViewConfig::load() {
  auto file = kvxLoadDictionaryPlist("kvxBottomOperateConfig");
  if (file && !file->empty()) {
    dictButtonWithMarket = *file;
    const ns::Value fixed = file->get("fixbuttonwidth");
    fFixButtonWidth = fixed.isText() ? ns::textDoubleValue(fixed.text()) : fixed.doubleValue();
    ayButtons = bottomItems(file->get("buttons"));
    ayButtonsRZRQ = bottomItems(file->get("buttonsrzrq"));
    return;
  }
  const bool warning = KVXCSystermConfig::getBoolWithKey("kvxSupportWarning");
  const bool margin = KVXCSystermConfig::getBoolWithKey("kvxFenShiSupportRZRQ");
  ayButtons = {"12310||kvxQuickBuy.png|kvxQuickBuyOn.png", "12311||kvxQuickSell.png|kvxQuickSellOn.png"};
  ayButtonsRZRQ = {"15010||kvxQuickRZRQBuy.png|kvxQuickRZRQBuyOn.png", "15011||kvxQuickRZRQSell.png|kvxQuickRZRQSellOn.png"};
  for (auto* list : {&ayButtons, &ayButtonsRZRQ}) {
    if (warning) list->push_back("10419||kvxQuickWarning.png|kvxQuickWarningOn.png");
    if (margin) list->push_back("77889||kvxQuickSwitch.png|kvxQuickSwitchOn.png");
  }
}

std::shared_ptr<KVXBottomOperateView> KVXBottomOperateView::initWithFrame(const cg::Rect& frame) {
  auto bar = std::make_shared<KVXBottomOperateView>();
  bar->setFrame(frame);
  bar->fFixButtonWidth = kvxBottomViewConfig::getShareInstance()->fFixButtonWidth;
  return bar;
}

void KVXBottomOperateView::setPStockInfo(const kvxStockInfoPtr& stock) {
  pStockInfo = stock;
  if (ayButtonView.empty()) setAyButtonData(kvxBottomViewConfig::getShareInstance()->ayButtons);
}

void KVXBottomOperateView::setAyButtonData(const std::vector<std::string>& items) {
  ayButtonData.clear();
  for (const auto& item : items) {
    if (ns::componentsSeparatedByString(item, "|").size() < 2) break;
    ayButtonData.push_back(item);
  }
  rebuild();
}

void KVXBottomOperateView::rebuild() {
  for (auto& b : ayButtonView) b->removeFromSuperview();
  ayButtonView.clear();
  for (const auto& item : ayButtonData) {
    auto parts = ns::componentsSeparatedByString(item, "|");
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setTag(ns::textIntegerValue(parts[0]));
    if (auto image = parts.size() > 2 && !parts[2].empty() ? imageKvxNamed(parts[2]) : nullptr)
      button->setImage(image, ui::ControlStateNormal);
    else
      button->setTitle(parts[1], ui::ControlStateNormal);
    if (parts.size() > 3 && !parts[3].empty())
      if (auto selected = imageKvxNamed(parts[3])) button->setImage(selected, ui::ControlStateSelected);
    button->addTarget(this, [this](ui::Control& c, const ui::Event*) { OnButtonClick(static_cast<ui::Button&>(c)); },
                      ui::ControlEventTouchUpInside);
    addSubview(button);
    ayButtonView.push_back(button);
  }
  setNeedsLayout();
}

std::vector<cg::Rect> KVXBottomOperateView::buttonFrames(double width, double height, size_t count, double fixedLast) {
  std::vector<cg::Rect> out;
  if (count == 0) return out;
  const double share = width / static_cast<double>(count);
  // A fixed last button wider than a share narrows the others; a narrower one leaves room.
  const double each = fixedLast > share && count > 1 ? (width - fixedLast) / static_cast<double>(count - 1) : share;
  double x = 0;
  for (size_t i = 0; i < count; ++i) {
    const double w = fixedLast > 0 && i + 1 == count ? fixedLast : each;
    out.emplace_back(x, 0, w, height);
    x += w;
  }
  return out;
}

void KVXBottomOperateView::layoutSubviews() {
  ui::View::layoutSubviews();
  const auto frames = buttonFrames(bounds().size.width, bounds().size.height, ayButtonView.size(), fFixButtonWidth);
  for (size_t i = 0; i < frames.size(); ++i) ayButtonView[i]->setFrame(frames[i]);
}

void KVXBottomOperateView::OnButtonClick(ui::Button& button) {
  if (auto d = kvxDelegate_.lock()) d->OnBottomOperateButtonClick(button);
}
