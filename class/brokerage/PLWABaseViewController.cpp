/*
 * Builds a screen from three stacked pieces, a status strip, a header and a paged content area,
 * where the top of each is the bottom of the one above. Taps run from a header control through its
 * target closure to the header, and from there to the delegate, which createMainUI sets to the
 * screen itself. The screen keeps its own copy of the title, because the header has a label only
 * in kind 1 and only once the load step has run. The theme must be set before the pieces are
 * built, since they read their colours while being built.
 */
#include "PLWABaseViewController.h"

#include <cmath>

#include "PLWALayout.h"
#include "PLWATheme.h"
#include "PLWAViewMethods.h"
#include "graphics/Context.h"
#include "graphics/Text.h"

// --- the header's switch ---

void PLWAHeaderSegmentedControl::drawRect(const cg::Rect&) {
  cg::Context* c = cg::currentContext();
  const size_t n = numberOfSegments();
  if (!c || n == 0) return;
  const cg::Rect b = bounds();
  // The tint falls back from the control's own segment tint to the general tint, then to white. It
  // serves as selected fill, outline and default title colour of the unselected segments.
  const cg::Color tint = segmentTintColor.value_or(tintColor().value_or(cg::Color::white()));
  const double w = b.size.width / static_cast<double>(n);
  const cg::Font f = cg::Font::systemFont(13);
  for (size_t i = 0; i < n; ++i) {
    const cg::Rect seg(b.origin.x + static_cast<double>(i) * w, b.origin.y, w, b.size.height);
    const bool sel = static_cast<int64_t>(i) == selectedSegmentIndex();
    if (sel) {
      c->setFillColor(tint);
      c->fillRect(seg);
    }
    const std::string title = titleForSegment(i);
    const cg::Size ts = cg::sizeWithFont(title, f);
    const cg::Color colour = sel ? selectedTitleColor.value_or(cg::Color::white()) : normalTitleColor.value_or(tint);
    cg::drawText(*c, title, cg::Rect(seg.origin.x, seg.midY() - ts.height / 2, seg.size.width, ts.height), f, colour,
                 cg::LineBreakMode::TruncateTail, cg::TextAlignment::Center);
  }
  c->setStrokeColor(tint);
  c->setLineWidth(1);
  // The half-point inset keeps the 1-point stroke, which is centred on its path, inside the
  // bounds; on the edge itself, half of it would be clipped. It comes last so that the selected
  // fill doesn't cover it.
  c->addPath(cg::Path::roundedRect(b.insetBy(0.5, 0.5), 4));
  c->strokePath();
}

// --- header ---

PLWAHeaderView::PLWAHeaderView(const cg::Rect& frame) : ui::View(frame) {}

std::shared_ptr<ui::Button> PLWAHeaderView::makeButton(const cg::Rect& frame, uint32_t imageType) {
  auto b = std::make_shared<ui::Button>(frame);
  b->titleLabel()->setFont(cg::Font::systemFont(15));
  b->setImage(PLWAThemeImageOfType(imageType), ui::ControlStateNormal);
  b->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
  b->addTarget(this, [this](ui::Control& sender, const ui::Event*) {
    left_rightBtnSelected(static_cast<ui::Button&>(sender));
  }, ui::ControlEventTouchUpInside);
  addSubview(b);
  return b;
}

void PLWAHeaderView::setHeaderType(int32_t kind) {
  const double W = PLWAScreenWidth(), H = PLWAScreenHeight();
  // The title and switch references are reset too, since not every kind makes new ones; otherwise
  // the getters would go on returning a detached control.
  PLWAViewRemoveSubviews(*this);
  headerType_ = kind;
  titleLabel_.reset();
  mySegmentController_.reset();

  backgroundView_ = std::make_shared<ui::View>(bounds());
  addSubview(backgroundView_);
  leftButton_ = makeButton(cg::Rect(0, 0, 44, 44), PLWAImageTypeBack);
  rightButton_ = makeButton(cg::Rect(W - 44, 0, 44, 44), PLWAImageTypeSearch);

  if (kind == 4) {
    auto seg = std::make_shared<PLWAHeaderSegmentedControl>(std::vector<std::string>{"1", "2"});
    const double width = W * 200 / 375;
    // Up to 568 high the switch is 23 points; above that it scales from 28 at 667, rounded down,
    // so 812 gives 34.
    const double h = H <= 568 ? 23 : std::floor(H * 28 / 667);
    seg->setFrame(cg::Rect((W - width) / 2, (kHeight - h) / 2, width, h));
    seg->setTintColor(PLWATheme::whiteColor());
    seg->selectedTitleColor = PLWAThemeColorOfType(PLWAColorTypeHeaderColor);
    seg->normalTitleColor = PLWATheme::whiteColor();
    seg->addTarget(this, [this](ui::Control& sender, const ui::Event*) {
      segmentSelectedIndex(static_cast<ui::SegmentedControl&>(sender));
    }, ui::ControlEventValueChanged);
    seg->setSelectedSegmentIndex(0);
    addSubview(seg);
    mySegmentController_ = seg;
  } else if (kind == 1) {
    // The margins scale with the width: 59 at 375, leaving 257 for the title, and about 50 at 320,
    // still clear of the 44-point buttons.
    const double side = 59.0 / 375 * W;
    auto label = std::make_shared<ui::Label>(cg::Rect(side, 0, W - 2 * side, kHeight));
    label->setTextAlignment(cg::TextAlignment::Center);
    label->setTextColor(PLWAThemeColorOfType(PLWAColorTypeHeaderTitleColor));
    const double s = H <= 568 ? 14 : std::floor(H * 17 / 667);
    // The size scales by height and then by width: a 320 × 568 screen takes 14 and ends at about
    // 11.9.
    label->setFont(cg::Font::systemFont(W * s / 375));
    backgroundView_->addSubview(label);
    titleLabel_ = label;
  }
}

void PLWAHeaderView::left_rightBtnSelected(ui::Button& button) {
  if (auto d = delegate()) d->clickedHeaderWithButton(button);
}

void PLWAHeaderView::segmentSelectedIndex(ui::SegmentedControl& control) {
  if (auto d = delegate()) d->selectedSegmentControlIndex(control.selectedSegmentIndex());
}

// --- base screen ---

void PLWABaseViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  PLWATheme::defaultTheme().setThemeStyle(1);
  createMainUI();
  view()->setBackgroundColor(PLWATheme::whiteColor());
}

void PLWABaseViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

void PLWABaseViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

void PLWABaseViewController::createMainUI() {
  const double W = PLWAScreenWidth(), H = PLWAScreenHeight();
  statusView_ = std::make_shared<ui::View>(cg::Rect(0, 0, W, PLWAStatusStripHeight()));
  statusView_->setBackgroundColor(PLWAThemeColorOfType(PLWAColorTypeHeaderColor));
  view()->addSubview(statusView_);

  navBarView_ = std::make_shared<PLWAHeaderView>(cg::Rect(0, statusView_->frame().maxY(), W, PLWAHeaderView::kHeight));
  navBarView_->setBackgroundColor(PLWAThemeColorOfType(PLWAColorTypeHeaderColor));
  navBarView_->setHeaderType(1);
  // shared_from_this needs a screen already owned by a shared_ptr. The header stores the result
  // weakly, so screen and header don't keep each other alive.
  navBarView_->setDelegate(std::dynamic_pointer_cast<PLWAHeaderViewDelegate>(shared_from_this()));
  view()->addSubview(navBarView_);
  // Shows a title that was set before the load, when there was no label to take it.
  if (navBarView_->titleLabel()) navBarView_->titleLabel()->setText(titlename_);

  const double top = navBarView_->frame().maxY();
  // On a screen 812 high, top is 44 + 44 = 88 and the height 812 - 88 - 34 = 690.
  contentView_ = std::make_shared<ui::ScrollView>(cg::Rect(0, top, W, H - top - PLWABottomKeptFree()));
  contentView_->setBackgroundColor(PLWAThemeColorOfType(PLWAColorTypeBgColor));
  contentView_->showsHorizontalScrollIndicator = false;
  contentView_->pagingEnabled = true;
  view()->addSubview(contentView_);
}

void PLWABaseViewController::setTitlename(const std::string& title) {
  titlename_ = title;
  if (navBarView_ && navBarView_->titleLabel()) navBarView_->titleLabel()->setText(title);
}

void PLWABaseViewController::clickedHeaderWithButton(ui::Button& button) {
  // Compares identity with the header's present left button, because setHeaderType replaces both
  // buttons.
  if (!navBarView_ || &button != navBarView_->leftButton().get()) return;
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}
