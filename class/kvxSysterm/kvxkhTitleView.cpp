/*
 * Lays out a bar of two buttons and a label and hands button taps to a weakly held delegate. The
 * controls are made on the first setFrame that has a positive size while a shared pointer holds
 * the view, and later layouts reuse them. A repeated layout looks the pictures up again, refreshes
 * the background and the left image, and hides the right button. The title and button setters do
 * nothing until the controls exist, so a caller sets a frame first.
 */
#include "kvxkhTitleView.h"

#include "kvxLogFile.h"
#include "kvxSelector.h"
#include "kvxUIImagePrivate.h"
#include "kvxUIViewPrivate.h"

namespace {

// The initialiser is run for its side effect: it registers the class under its name with a
// factory.
const bool kKvxkhTitleViewRegistered =
    kvxRegisterClass("kvxkhTitleView", "UIView", [] { return std::make_shared<kvxkhTitleView>(); });

std::string rectText(const cg::Rect& r) {
  return "{{" + ns::numberText(r.origin.x) + ", " + ns::numberText(r.origin.y) + "}, {" +
         ns::numberText(r.size.width) + ", " + ns::numberText(r.size.height) + "}}";
}

// Width 60 and the bar's height at the top by default; an image's size (half of it when
// it is taller than the bar), centred vertically.
cg::Rect buttonRect(const cg::ImagePtr& image, double barHeight) {
  double w = 60, h = barHeight, y = 0;
  if (image && image->size().width > 0 && image->size().height > 0) {
    cg::Size s = image->size();
    // On a 44-point bar a 120×88 image gives 60×44 at y 0, while a 50×30 one keeps its size and
    // sits at y 7.
    if (s.height > barHeight) s = cg::Size(s.width / 2, s.height / 2);
    w = s.width;
    h = s.height;
    y = (barHeight - h) * 0.5;
  }
  return cg::Rect(0, y, w, h);
}

}  // namespace

kvxkhTitleView::kvxkhTitleView(const cg::Rect& frame) : ui::View(frame) { (void)kKvxkhTitleViewRegistered; }

kvxkhTitleView::~kvxkhTitleView() { kvxdelegate_.reset(); }

// shared_from_this throws if no shared pointer holds the view, which is why setFrame tests for
// that before it calls layout.
std::shared_ptr<ui::Button> kvxkhTitleView::makeButton(void (kvxkhTitleView::*action)()) {
  auto b = std::make_shared<ui::Button>(cg::Rect(), ui::ButtonType::Custom);
  b->showsTouchWhenHighlighted = true;
  b->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Center;
  b->titleLabel()->setFont(cg::Font("HelveticaNeue", 14));
  // The view owns the button and the button owns this handler, so a strong pointer here would keep
  // the view alive for ever.
  std::weak_ptr<kvxkhTitleView> weak = std::static_pointer_cast<kvxkhTitleView>(shared_from_this());
  b->addTarget(this, [weak, action](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) ((*self).*action)();
  }, ui::ControlEventTouchUpInside);
  addSubview(b);
  return b;
}

void kvxkhTitleView::setFrame(const cg::Rect& frame) {
  ui::View::setFrame(frame);
  if (frame.size.width <= 0 || frame.size.height <= 0) return;
  // Buttons need this view's shared pointer: a view not held by one lays out later.
  if (weak_from_this().expired()) return;
  layout();
}

void kvxkhTitleView::layout() {
  const cg::Rect b = bounds();
  // Without the picture the colour is cleared, so whatever lies under the bar shows through.
  if (auto pattern = imageKvxNamed("KVXnavbarbg.png")) setBackgroundColor(cg::Color::withPatternImage(pattern));
  else setBackgroundColor(std::nullopt);

  cg::ImagePtr back = imageKvxNamed("kvxtitlebackbg.png");
  cg::Rect left = buttonRect(back, b.size.height);
  left.origin.x = 5;
  if (!leftBtn_) {
    leftBtn_ = makeButton(&kvxkhTitleView::onTitleBtnLeft);
    setKvxTitle(*leftBtn_, "退出");
  }
  leftBtn_->setFrame(left);
  setKvxBackgroundImage(*leftBtn_, back);
  // The left inset of 11 moves the title aside only while there is a background image.
  leftBtn_->titleEdgeInsets = back ? cg::EdgeInsets{0, 11, 0, 0} : cg::EdgeInsets{};
  kvxLogIf(kvxLogBitTrace, "rcClose = " + rectText(left));

  const double lw = left.size.width;
  if (!titleLabel_) {
    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setBackgroundColor(cg::Color::clear());
    titleLabel_->setTextAlignment(cg::TextAlignment::Center);
    titleLabel_->setTextColor(cg::Color::white());
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setFont(cg::Font("HelveticaNeue", 18));
    addSubview(titleLabel_);
  }
  // With a 60-point left button on a 375-point bar this gives x 65 and width 375 - 2 × 70 = 235.
  // Both sides are reckoned from the left button, which keeps the title close to the middle.
  titleLabel_->setFrame(cg::Rect(lw + 5, 0, b.size.width - 2 * (lw + 10), b.size.height));
  titleLabel_->setHidden(false);

  cg::ImagePtr help = imageKvxNamed("kvxtitlebtnbg.png");
  cg::Rect right = buttonRect(help, b.size.height);
  right.origin.x = b.size.width - right.size.width - 5;
  if (!rightBtn_) {
    rightBtn_ = makeButton(&kvxkhTitleView::onTitleBtnRight);
    setKvxTitle(*rightBtn_, "帮助");
    rightBtn_->setBackgroundColor(cg::Color::clear());
    // Set at creation only, unlike the left image, so a background given through setRightBtn
    // survives later layouts.
    if (help) setKvxBackgroundImage(*rightBtn_, help);
  }
  rightBtn_->setFrame(right);
  // To show the button, call setRightBtn or setRightHide(false) after the last setFrame, not
  // before it.
  rightBtn_->setHidden(true);
  bringSubviewToFront(rightBtn_.get());
}

void kvxkhTitleView::onTitleBtnLeft() {
  // Brings back a title hidden from outside, even when there is no delegate.
  if (titleLabel_) titleLabel_->setHidden(false);
  // The local shared pointer keeps the delegate alive until its handler returns, even if that
  // handler closes the screen.
  if (auto d = kvxdelegate()) d->onTitleBtnLeft();
}

void kvxkhTitleView::onTitleBtnRight() {
  if (auto d = kvxdelegate()) d->onTitleBtnRight();
}

void kvxkhTitleView::setTitle(const std::string& title) {
  if (titleLabel_) titleLabel_->setText(title);
}

void kvxkhTitleView::configure(ui::Button& b, const std::optional<std::string>& title,
                               const std::optional<std::string>& image, const std::optional<std::string>& backImage) {
  // A value left out keeps what the button had: a title alone changes the text and shows the
  // button, but its images stay.
  b.setHidden(!title && !image && !backImage);
  if (title) setKvxTitle(b, *title);
  if (image) setKvxImage(b, imageKvxNamed(*image));
  if (backImage) setKvxBackgroundImage(b, imageKvxNamed(*backImage));
}

void kvxkhTitleView::setLeftBtn(const std::optional<std::string>& title, const std::optional<std::string>& image,
                                const std::optional<std::string>& backImage) {
  if (leftBtn_) configure(*leftBtn_, title, image, backImage);
}

void kvxkhTitleView::setRightBtn(const std::optional<std::string>& title, const std::optional<std::string>& image,
                                 const std::optional<std::string>& backImage) {
  if (rightBtn_) configure(*rightBtn_, title, image, backImage);
}

void kvxkhTitleView::setLeftHide(bool hide) {
  if (leftBtn_) leftBtn_->setHidden(hide);
}

void kvxkhTitleView::setRightHide(bool hide) {
  if (rightBtn_) rightBtn_->setHidden(hide);
}
