#include "kvxUINewTitleView.h"

#include "device/Device.h"
#include "foundation/Value.h"
#include "kvxThemeColor.h"
#include "kvxThemeFont.h"
#include "kvxUtility.h"
#include "ui/Layer.h"

namespace {
// The number and title of an item, or nothing for an empty item without "|".
std::optional<std::pair<std::string, std::string>> splitItem(const std::string& item) {
  auto bar = item.find('|');
  if (item.empty() || bar == std::string::npos) return std::nullopt;
  auto rest = item.substr(bar + 1);
  return std::make_pair(item.substr(0, bar), rest.substr(0, rest.find('|')));
}
}  // namespace

kvxUINewTitleView::kvxUINewTitleView(const cg::Rect& frame) : KVXUIBaseView(frame) {
  backView_ = std::make_shared<ui::View>();
  backView_->setBackgroundColor(cg::Color::clear());
  addSubview(backView_);
  for (auto* b : {&pLeftBtn_, &pRightBtn_}) {
    *b = ui::Button::buttonWithType(ui::ButtonType::Custom);
    (*b)->contentVerticalAlignment = ui::ContentVerticalAlignment::Center;
    (*b)->addTarget(this, [this](ui::Control& c, const ui::Event*) { OnButtonClick(static_cast<ui::Button&>(c)); },
                    ui::ControlEventTouchUpInside);
    backView_->addSubview(*b);
  }
  pLeftBtn_->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Right;
  pRightBtn_->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
  imageSep_ = std::make_shared<ui::ImageView>();
  imageSep_->setAlpha(0.5);
  backView_->addSubview(imageSep_);
  applySelection();
}

void kvxUINewTitleView::applyTitles() {
  for (size_t i = 0; i < aySegItem_.size(); ++i)
    if (auto p = splitItem(aySegItem_[i])) (i == 0 ? pLeftBtn_ : pRightBtn_)->setTitle(p->second, ui::ControlStateNormal);
}

void kvxUINewTitleView::setSegControlItems(const std::vector<std::string>& items) {
  aySegItem_.clear();
  for (const auto& item : items)
    if (splitItem(item)) aySegItem_.push_back(item);
  applyTitles();
}

void kvxUINewTitleView::applySelection() {
  const bool right = nCurrentSelect_ != 0;
  auto& sel = right ? pRightBtn_ : pLeftBtn_;
  auto& other = right ? pLeftBtn_ : pRightBtn_;
  auto size = [](double s) { return s > 0 ? s : 15.0; };
  if (auto* l = sel->titleLabel()) l->setFont(cg::Font(kvxDefaultFontName, size(fFontSizeSelected_)));
  sel->setTitleColor(clTextSelected_, ui::ControlStateNormal);
  if (clBackSel_) sel->setBackgroundColor(*clBackSel_);
  if (auto* l = other->titleLabel()) l->setFont(cg::Font(kvxDefaultFontName, size(fFontSizeNormal_)));
  other->setTitleColor(clTextNormal_, ui::ControlStateNormal);
  if (clBackNormal_) other->setBackgroundColor(*clBackNormal_);
  on_ = nCurrentSelect_ == 1;
}

void kvxUINewTitleView::setSelectSegmentIndex(int64_t index) {
  nCurrentSelect_ = index;
  applySelection();
}

int32_t kvxUINewTitleView::getFunctionIDInSegControl() const {
  if (nCurrentSelect_ < 0 || nCurrentSelect_ >= static_cast<int64_t>(aySegItem_.size())) return -1;
  auto p = splitItem(aySegItem_[static_cast<size_t>(nCurrentSelect_)]);
  return p ? ns::textIntValue(p->first) : -1;
}

void kvxUINewTitleView::setTextColor(const cg::Color& normal, const cg::Color& selected) {
  clTextNormal_ = normal;
  clTextSelected_ = selected;
  applySelection();
}

void kvxUINewTitleView::setSegBackgroundColor(const cg::Color& normal, const cg::Color& selected) {
  clBackNormal_ = normal;
  clBackSel_ = selected;
  applySelection();
}

void kvxUINewTitleView::setTextFontSize(double normal, double selected) {
  fFontSizeNormal_ = normal;
  fFontSizeSelected_ = selected;
  applySelection();
}

void kvxUINewTitleView::setMidSepImage(cg::ImagePtr image) {
  imgSep_ = image;
  imageSep_->setImage(std::move(image));
}

void kvxUINewTitleView::setBackView(double borderWidth, double cornerSize, const cg::Color& borderColor) {
  backView_->setClipsToBounds(true);
  backView_->layer()->setBorderWidth(borderWidth);
  backView_->layer()->setCornerRadius(cornerSize);
  backView_->layer()->setBorderColor(borderColor);
}

void kvxUINewTitleView::OnButtonClick(ui::Button& sender) {
  if (&sender == pLeftBtn_.get()) nCurrentSelect_ = 0;
  else if (&sender == pRightBtn_.get()) nCurrentSelect_ = 1;
  applySelection();
  if (nCurrentSelect_ < 0 || nCurrentSelect_ >= static_cast<int64_t>(aySegItem_.size())) return;
  const std::string& item = aySegItem_[static_cast<size_t>(nCurrentSelect_)];
  auto p = splitItem(item);
  if (!p) return;
  on_ = nCurrentSelect_ == 1;
  if (auto d = std::dynamic_pointer_cast<kvxUINewTitleViewDelegate>(pDelegate()))
    d->kvxNewTitleClick(*this, ns::textIntValue(p->first), item);
}

void kvxUINewTitleView::layoutSubviews() {
  KVXUIBaseView::layoutSubviews();
  setBackgroundColor(kvxThemeBackgroundColorTitle());
  const cg::Rect B = bounds();
  cg::Rect back(B.origin.x, B.origin.y + 7, B.size.width, B.size.height - 14);
  if (dev::systemVersionNumber() >= 7 || dev::systemVersion().empty()) {
    back.origin.y += dev::statusBarFrame().height;
    back.size.height -= kvxStatusBarHeight();
  }
  backView_->setFrame(back);
  const double g = fSepWidth > 0 ? fSepWidth : 11;
  const double b = (B.size.width - 2 * g - 0.5) / 2, h = back.size.height;
  pLeftBtn_->setFrame(cg::Rect(0, 0, b, h));
  imageSep_->setFrame(cg::Rect(g + b + B.origin.x, (h - 19) / 2, 0.5, 19));
  imageSep_->setBackgroundColor(cg::Color::clear());
  pRightBtn_->setFrame(cg::Rect(imageSep_->frame().origin.x + g + 0.5, 0, b, h));
  applyTitles();
}
