/*
 * Draws a navigation bar whose content is chosen by a type word cut into 4-bit fields: left
 * button, arrows, right button or search field, title and, on the tablet, the full-screen button.
 * setFrame drives it: it stores the frame and lays out the current type again, which is why the
 * stock setters simply set the frame they already have. The derived class takes over on a phone
 * once a configuration string is set; the base then stops after storing the frame, and the bar is
 * built from five codes looked up in a property list. Views are mostly made on first use, kept in
 * members or found by tag, and then moved, shown or hidden. Taps end in the delegate, with
 * optional methods checked first.
 */
#include "KVXUIBaseTitleView.h"

#include <algorithm>

#include "device/Device.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "foundation/Value.h"
#include "KVXCSystermConfig.h"
#include "kvxThemeColor.h"
#include "kvxThemeFont.h"
#include "kvxSize.h"
#include "kvxUIColorPrivate.h"
#include "kvxUIImagePrivate.h"
#include "kvxResourcePath.h"
#include "kvxUIViewPrivate.h"
#include "ui/Layer.h"
#include "ui/Window.h"

namespace {
bool isPhone() { return dev::facts().idiom == dev::InterfaceIdiom::Phone; }
// An empty version string counts as a new system, so the status strip is then reserved too.
bool isNewSystem() { return dev::systemVersionNumber() >= 7 || dev::systemVersion().empty(); }
// From version 7 the bar runs under the status bar, so the layouts move their content down by this
// height. On older systems it is 0 and the content starts at the bar's own top.
double statusHeight() { return isNewSystem() ? dev::statusBarFrame().height : 0; }
// Off when there is no shared configuration object; the first test keeps the key from being read
// in that case.
bool searchFuncOn() { return KVXCSystermConfig::currentShareClass() && KVXCSystermConfig::getBoolWithKey("NSearchFunc"); }
// A key that was never stored reads as 0, so 0 is also the theme of a fresh install.
int64_t themeChoice() { return ns::UserDefaults::standardUserDefaults()->integerForKey("g_nThemeColor"); }

// The right button's kinds: image and size without the image, tag, title, whether the
// search-function setting drops the kind, whether each layout makes it anew at a fixed
// size, and its distance from the right edge.
struct RightKind {
  // The value of bits 8 to 11 of the type word that selects this entry.
  int kind;
  const char* image;
  double width, height;
  // 0 leaves the new button's tag unset; the handlers for such kinds do not rely on a tag.
  int64_t tag;
  const char* title;
  // 0 keeps the button's own font. A size counts even without a title, as for kind 3.
  double titleSize;
  bool searchFunc, remade;
  double inset;
};
// Type 0x900 picks kind 9, for example. A value without a row here, 0 included, means no right
// button, and the layout hides one left from before.
const RightKind kRightKinds[] = {
    {1, "KVXnavbarsearch.png", 48, 30, KVXUIBaseTitleViewOld::kTagSearch, nullptr, 0, true, false, 0},
    {3, "KVXNoAccount.png", 48, 30, KVXUIBaseTitleViewOld::kTagAccount, nullptr, 14, false, false, 0},
    {4, "KVXTabButtonBg.png", 48, 30, 0, "设置", 0, false, true, 0},
    {5, "KVXFuncButtonBg.png", 45, 44, 0, "功能", 13, false, true, 0},
    {6, nullptr, 48, 30, KVXUIBaseTitleViewOld::kTagSearch, nullptr, 0, true, false, 0},
    {8, "KVXReturnBack.png", 48, 30, KVXUIBaseTitleViewOld::kTagSearch, nullptr, 0, false, false, 0},
    {9, "PlwaSao", 50, 40, KVXUIBaseTitleViewOld::kTagScan, nullptr, 0, true, false, 8},
};
// The result points into the static table, so it stays valid and must not be freed. Null means the
// kind has no entry.
const RightKind* rightKind(int kind) {
  for (const auto& k : kRightKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}
}  // namespace

// 44 points of content plus the status strip: with a 20-point status bar the full height is 64.
double kvxTitleHeight() { return 44 + statusHeight(); }

// The base gets an empty rect so that setFrame runs here, once nType_ holds the type the layout
// reads. During construction the call resolves to this class's setFrame, even when a derived bar
// is being made.
KVXUIBaseTitleViewOld::KVXUIBaseTitleViewOld(const cg::Rect& frame, int32_t type) : KVXUIBaseView(cg::Rect()), nType_(type) {
  setBackgroundColor(cg::Color::clear());
  setFrame(frame);
}

// Null both when there is no delegate and when the delegate does not implement the title
// interface, so callers have to test the result.
std::shared_ptr<KVXUIBaseTitleViewDelegate> KVXUIBaseTitleViewOld::titleDelegate() const {
  return std::dynamic_pointer_cast<KVXUIBaseTitleViewDelegate>(pDelegate());
}

void KVXUIBaseTitleViewOld::sendMenu(ui::Button& button) {
  if (auto d = titleDelegate()) d->OnToolbarMenuClick(button);
}

// Gives the delegate the same call as a real tap through a temporary button that carries only the
// tag. The button dies when this returns, so the delegate may use the reference only during the
// call.
void KVXUIBaseTitleViewOld::sendMenuTag(int64_t tag) {
  ui::Button button(cg::Rect(), ui::ButtonType::Custom);
  button.setTag(tag);
  sendMenu(button);
}

// On the tablet this lays the whole bar out again. On the phone it only shows or hides views that
// already exist, and new ones appear at the next setFrame.
void KVXUIBaseTitleViewOld::setNType(int32_t type) {
  nType_ = type;
  if (!isPhone()) return setTitleType_iPad(type);
  // Only visibility here; positions follow the next frame.
  if (firstBtn_) firstBtn_->setHidden((type & 0xF) == 0);
  if (fourthBtn_) fourthBtn_->setHidden(!rightKind((type >> 8) & 0xF));
  // The views of the fixed layouts, by tag: -1 leaves a view as it is.
  struct Row {
    int32_t type;
    int back, stock, arrows, edit;
  };
  // In hexadecimal the types are 0x101, 0x501, 0x104, 0x2001 and 0x2111, so each digit can be read
  // as a field. The last means stock title, right kind 1, arrows and left kind 1. Types without a
  // row leave the tagged views alone.
  static const Row rows[] = {{257, 0, 0, 0, 0}, {1281, 0, 0, 0, 0}, {260, 1, 1, 1, 1}, {8193, 0, 1, 0, 0}, {8465, 1, 1, 1, 0}};
  for (const auto& r : rows) {
    if (r.type != type) continue;
    auto show = [this](int64_t tag, int state) {
      // A view that was never made is skipped, since this lookup creates nothing.
      if (auto* v = viewWithTag(tag); v && state >= 0) v->setHidden(state == 0);
    };
    show(kTagBack, r.back);
    show(kTagFixedStock, r.stock);
    show(kTagLeftArrow, r.arrows);
    show(kTagRightArrow, r.arrows);
    show(kTagFixedEdit, r.edit);
  }
}

// A null or empty frame is dropped entirely: the old frame and layout stay. Any other frame lays
// the bar out again even when it is unchanged, and the stock setters depend on that.
void KVXUIBaseTitleViewOld::setFrame(const cg::Rect& frame) {
  if (frame.isNull() || frame.isEmpty()) return;
  KVXUIBaseView::setFrame(frame);
  // With a configuration string the derived class lays out the bar, so the base must not add its
  // own buttons, background or observer.
  if (!nsType_.empty()) return;
  setBackgroundColor(kvxThemeBackgroundColorTitle());
  if (isPhone()) {
    setTitleType(nType_);
    // setFrame runs many times; without the flag every layout would register one more observer and
    // a single notification would update the badge repeatedly.
    if (!observesBadge_) {
      observesBadge_ = true;
      ns::NotificationCenter::defaultCenter().addObserver(this, [this](const ns::Notification&) { addMassageBut(); },
                                                          "REFRESH_MESSAGE_NUMBER");
    }
  }
  else setTitleType_iPad(nType_);
  // Has to follow the layout, which may just have added views that would otherwise lie over the
  // close button.
  layoutCloseButton();
}

// The observer's callback holds a plain pointer to this bar, so it must be gone before the bar is;
// a later notification would otherwise call into a destroyed object.
KVXUIBaseTitleViewOld::~KVXUIBaseTitleViewOld() {
  if (observesBadge_) ns::NotificationCenter::defaultCenter().removeObserver(this);
}

// Makes the badge but does not attach it; addMassageBut puts it on the left button that is current
// at the time.
const std::shared_ptr<ui::Button>& KVXUIBaseTitleViewOld::redDotBut() {
  if (!redDotBut_) {
    redDotBut_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    redDotBut_->setFrame(cg::Rect(18, 6, 22, 15));
    redDotBut_->setBackgroundColor(cg::Color::red());
    redDotBut_->layer()->setCornerRadius(9);
    if (auto* l = redDotBut_->titleLabel()) l->setFont(cg::Font::systemFont(12));
    redDotBut_->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  }
  return redDotBut_;
}

// Copies the application's icon badge number onto the left button. It runs on each notification
// and whenever the layout shows left kind 2; a count of 0 hides the badge.
void KVXUIBaseTitleViewOld::addMassageBut() {
  const int64_t n = ui::Application::shared().applicationIconBadgeNumber();
  const auto& badge = redDotBut();
  if (n == 0) {
    badge->setHidden(true);
    return;
  }
  // The layout replaces the left button when its kind changes, so the badge may still hang on the
  // old one and has to move.
  if (firstBtn_ && badge->superview() != firstBtn_) {
    badge->removeFromSuperview();
    firstBtn_->addSubview(badge);
  }
  badge->setTitle(std::to_string(n), ui::ControlStateNormal);
  badge->setHidden(false);
}

// Makes the button once and refits it on each layout. With a 320-point bar and a 20-point status
// bar its frame is (288, 26, 32, 32).
void KVXUIBaseTitleViewOld::layoutCloseButton() {
  if (!bHasCloseBtn_) return;
  if (!closeBtn_) {
    closeBtn_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    closeBtn_->setTag(kTagClose);
    closeBtn_->setBackgroundImage(imageKvxNamed("KVXButtonClose.png"), ui::ControlStateNormal);
    closeBtn_->addTarget(this, [this](ui::Control&, const ui::Event*) {
      if (auto d = titleDelegate()) d->OnBtnClose();
    }, ui::ControlEventTouchUpInside);
    addSubview(closeBtn_);
  }
  closeBtn_->setFrame(cg::Rect(bounds().size.width - 32, bounds().origin.y + 6 + statusHeight(), 32, 32));
  bringSubviewToFront(closeBtn_.get());
}

// Returns a button that is already a subview, at the origin and as large as its image, or of the
// fallback size when the image does not load. Placing it and giving it a tag and an action is up
// to the caller.
std::shared_ptr<ui::Button> KVXUIBaseTitleViewOld::makeButton(const std::string& image, cg::Size fallback) {
  auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
  b->showsTouchWhenHighlighted = true;
  auto img = imageKvxNamed(image);
  if (img) b->setBackgroundImage(img, ui::ControlStateNormal);
  b->setFrame(cg::Rect(cg::Point(), img ? img->size() : fallback));
  addSubview(b);
  return b;
}

// The phone layout. Type 0x2111 gives left kind 1 (back), side kind 1 (arrows), right kind 1 and
// title kind 2 (stock). The parts are laid out in an order that matters: the arrows take their
// position from the title's frame, so the title comes before them.
void KVXUIBaseTitleViewOld::setTitleType(int32_t type) {
  cg::Rect b = bounds();
  if (b.isNull() || b.isEmpty()) return;
  const double S = statusHeight();
  // The content area without the status strip: a 64-point bar under a 20-point status bar gives y
  // = 20 and H = 44.
  const double x = b.origin.x, y = b.origin.y + S, W = b.size.width, H = b.size.height - S;

  // Left button.
  int left = type & 0xF;
  if (left == 1 || left == 2 || left == 4 || left == 8) {
    if (!firstBtn_ || firstKind_ != left) {
      // Tag, image and action all belong to one kind, so another kind needs a new button, while
      // the same kind keeps the one it has.
      if (firstBtn_) firstBtn_->removeFromSuperview();
      // Indexed by the left kind; the test above lets through only 1, 2, 4 and 8, which keeps the
      // index within the nine entries.
      static const char* images[] = {"", "KVXnavbarbackbg.png", "KVXLogo.png", "", "KVXNavButtonBG.png", "", "", "", "KVXNavButtonBG.png"};
      firstBtn_ = makeButton(images[left], cg::Size(51, 30));
      firstKind_ = left;
      if (left == 1) {
        firstBtn_->setTag(kTagBack);
        firstBtn_->addTarget(this, [this](ui::Control&, const ui::Event*) {
          if (auto d = pDelegate(); d && d->respondsToOnReturnBack()) d->OnReturnBack();
        }, ui::ControlEventTouchUpInside);
      } else if (left == 2) {
        firstBtn_->addTarget(this, [this](ui::Control& c, const ui::Event*) {
          // A delegate without the contact method gets an ordinary menu call instead, so the tap
          // is still reported.
          auto d = titleDelegate();
          if (d && d->respondsToOnContactUS()) d->OnContactUS(static_cast<ui::Button&>(c));
          else sendMenuTag(5813);
        }, ui::ControlEventTouchUpInside);
      } else {
        firstBtn_->setTitle(left == 4 ? "编辑" : "市场", ui::ControlStateNormal);
        firstBtn_->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
        const bool edit = left == 4;
        firstBtn_->addTarget(this, [this, edit](ui::Control&, const ui::Event*) {
          if (edit) OnEditUserStock();
          else sendMenuTag(3212);
        }, ui::ControlEventTouchUpInside);
      }
      if (auto* l = firstBtn_->titleLabel()) l->setFont(cg::Font(kvxDefaultFontName, 14));
    }
    cg::Size s = firstBtn_->frame().size;
    if (left == 1 || left == 2) {
      if (auto img = imageKvxNamed(left == 1 ? "KVXnavbarbackbg.png" : "KVXLogo.png")) {
        s = img->size();
        // An image taller than the content area shrinks in proportion: 60 by 88 in a height of 44
        // becomes 30 by 44. The size is taken from the image each time, not from the button, so
        // repeated layouts do not shrink it further.
        if (s.height > H && s.height > 0) s = cg::Size(s.width * H / s.height, H);
        firstBtn_->setFrame(cg::Rect(10, y + (H - s.height) / 2, s.width, s.height));
      } else {
        firstBtn_->setFrame(cg::Rect(0, y + (H - 30) / 2, 51, 30));
      }
    } else {
      firstBtn_->setFrame(cg::Rect(x, y + 6, 50, 32));
    }
    firstBtn_->setHidden(false);
    // Comes after the button was made and placed, because the badge is attached to it.
    if (left == 2) addMassageBut();
  } else if (firstBtn_) {
    firstBtn_->setHidden(true);
  }

  // Title: an image over the whole bar for kind 4, else the centred label.
  if (((type >> 12) & 0xF) == 4) {
    if (!imageView_) imageView_ = std::make_shared<ui::ImageView>(cg::Rect());
    // setMarginTitle may have moved this view into the title label, so it must be brought back
    // before it can cover the bar.
    if (imageView_->superview().get() != this) {
      imageView_->removeFromSuperview();
      addSubview(imageView_);
    }
    imageView_->setFrame(b);
    imageView_->setHidden(false);
    placeMainTitleImage();
  } else {
    // Only when the view lies in the bar itself. If it sits in the title label as the margin icon,
    // setTitleNormal decides whether it shows.
    if (imageView_ && imageView_->superview().get() == this) imageView_->setHidden(true);
    ensureTitleLabel();
    // With a width of 320 and the 44-point area starting at 20, the label's frame is (80, 24.5,
    // 160, 35).
    titlelabel_->setFrame(cg::Rect(x + (W - 160) / 2, y + (H - 35) / 2, 160, 35));
    titlelabel_->setHidden(false);
    if (((type >> 12) & 0xF) == 2) layoutStockTitle();
    else setTitleNormal();
  }

  // Previous and next arrows over the halves of the title.
  int side = (type >> 4) & 0xF;
  const int right = (type >> 8) & 0xF;
  // An empty rect if no title label was ever made, which can happen when the bar has only shown
  // the title image.
  cg::Rect T = titlelabel_ ? titlelabel_->frame() : cg::Rect();
  // Tap areas: over the title's halves for the arrows; the right one also over the
  // edit-watch-list icon.
  auto area = [&](std::shared_ptr<ui::Button>& b, bool next) {
    if (!b) {
      b = ui::Button::buttonWithType(ui::ButtonType::Custom);
      b->addTarget(this, [this, next](ui::Control& c, const ui::Event*) {
        auto& button = static_cast<ui::Button&>(c);
        // thirdBtn_ serves both the next arrow and the edit icon, but its action is attached once.
        // The type is therefore read at the time of the tap, not when the button is made.
        if (next && ((nType_ >> 4) & 0xF) == 4) return OnBtnEditUserStock(button);
        stepStock(button, next);
      }, ui::ControlEventTouchUpInside);
      addSubview(b);
    }
  };
  if (side == 1) {
    auto arrow = [&](std::shared_ptr<ui::Button>& b, const char* image, int64_t tag, bool next) {
      if (!b) {
        b = makeButton(image, cg::Size(20, T.size.height));
        b->setTag(tag);
        stepTarget(*b, next);
      }
    };
    arrow(leftArrow_, "KVXArrow_Left.png", kTagLeftArrow, false);
    arrow(rightArrow_, "KVXArrow_Right.png", kTagRightArrow, true);
    // Both arrows use the left image's width, which keeps them symmetrical about the title.
    double w = leftArrow_->frame().size.width;
    leftArrow_->setFrame(cg::Rect(T.origin.x - w, T.origin.y, w, T.size.height));
    rightArrow_->setFrame(cg::Rect(T.origin.x + T.size.width, T.origin.y, w, T.size.height));
    area(secondBtn_, false);
    area(thirdBtn_, true);
    // Each tap area covers one arrow and half the title. With the title from 80 to 240 and arrows
    // 20 wide, the first runs from 60 to 160 and the second from 160 to 260.
    secondBtn_->setFrame(cg::Rect(T.origin.x - w, T.origin.y, w + T.size.width / 2, T.size.height));
    thirdBtn_->setFrame(cg::Rect(T.origin.x + T.size.width / 2, T.origin.y, w + T.size.width / 2, T.size.height));
    // Clears the edit tag that the same button carries when it was last used over the edit icon.
    thirdBtn_->setTag(0);
    secondBtn_->setHidden(false);
    thirdBtn_->setHidden(false);
  } else if (side == 4) {
    if (!editIcon_) {
      editIcon_ = makeButton("KVXEditUserStock.png", cg::Size());
      editIcon_->setTag(kTagRightArrow);
      editIcon_->addTarget(this, [this](ui::Control& c, const ui::Event*) {
        OnBtnEditUserStock(static_cast<ui::Button&>(c));
      }, ui::ControlEventTouchUpInside);
    }
    auto img = imageKvxNamed("KVXEditUserStock.png");
    const double w = img ? img->size().width : editIcon_->frame().size.width;
    const double h = img ? img->size().height : T.size.height;
    // An image is centred on the title's middle at its own height; without one the icon takes the
    // title's top and height.
    const double top = img ? T.midY() - h / 2 : T.origin.y;
    // Beside the title while a right button shares the bar; at the edge when the search
    // function takes the right side.
    const bool beside = right != 0 && !searchFuncOn();
    const cg::Rect f(beside ? T.maxX() - 15 : W - w, top, w, h);
    editIcon_->setFrame(f);
    editIcon_->setHidden(false);
    area(thirdBtn_, true);
    // The delegate receives this very button and tells the edit request by its tag, so the tap
    // area needs the tag as well as the icon beneath it.
    thirdBtn_->setTag(kTagEditStock);
    thirdBtn_->setFrame(f);
    thirdBtn_->setHidden(false);
    if (secondBtn_) secondBtn_->setHidden(true);
  } else {
    if (secondBtn_) secondBtn_->setHidden(true);
    if (thirdBtn_) thirdBtn_->setHidden(true);
  }

  // Right button.
  const RightKind* rk = rightKind(right);
  // A kind that the search setting drops is neither built nor placed here.
  if (rk && !(rk->searchFunc && searchFuncOn())) {
    // A change of kind needs another image, tag and action; remade kinds start afresh on every
    // layout even when the kind is the same.
    if (fourthBtn_ && (fourthKind_ != right || rk->remade)) {
      fourthBtn_->removeFromSuperview();
      fourthBtn_.reset();
    }
    if (!fourthBtn_) {
      fourthKind_ = right;
      // Kind 6 has no image in the table because it depends on the theme in force when the button
      // is made. Later taps change it in OnExchangeTheme.
      const char* image = right == 6 ? (themeChoice() != 0 ? "kvxTitleNeight.png" : "kvxTitleDay.png") : rk->image;
      fourthBtn_ = makeButton(image, cg::Size(rk->width, rk->height));
      if (rk->tag != 0) fourthBtn_->setTag(rk->tag);
      if (rk->title) fourthBtn_->setTitle(rk->title, ui::ControlStateNormal);
      if (auto* l = fourthBtn_->titleLabel(); l && rk->titleSize > 0) l->setFont(cg::Font(kvxDefaultFontName, rk->titleSize));
      // The kind is captured by value, and a button never outlives its kind, so the action always
      // fits the button shown.
      fourthBtn_->addTarget(this, [this, right](ui::Control& c, const ui::Event*) {
        onRightButton(right, static_cast<ui::Button&>(c));
      }, ui::ControlEventTouchUpInside);
    }
    // Remade kinds keep their fixed size; the others take their image's.
    const cg::Size s = rk->remade ? cg::Size(rk->width, rk->height) : fourthBtn_->frame().size;
    // Measured from the right edge: in a 320-point bar a 48-point button without inset starts at
    // 272, and a 50-point one with inset 8 at 262.
    fourthBtn_->setFrame(cg::Rect(W - s.width - rk->inset, y + (H - s.height) / 2, s.width, s.height));
    fourthBtn_->setHidden(false);
  } else if (!rk && fourthBtn_) {
    fourthBtn_->setHidden(true);
  }
}

// Kinds 1, 3 and 9 pass on the tapped button, so the delegate reads the tag given by the table.
// Kind 5 sends a tag of its own, and kind 8 acts as a back button through the general delegate.
void KVXUIBaseTitleViewOld::onRightButton(int kind, ui::Button& button) {
  switch (kind) {
    case 1:
    case 3:
      if (isPhone()) sendMenu(button);
      break;
    case 4:
      if (auto d = titleDelegate(); d && isPhone()) d->OnSetButton(button);
      break;
    case 5:
      if (isPhone()) sendMenuTag(13401);
      break;
    case 6:
      OnExchangeTheme(button);
      break;
    case 8:
      if (auto d = pDelegate(); d && d->respondsToOnReturnBack()) d->OnReturnBack();
      break;
    case 9:
      sendMenu(button);
      break;
  }
}

void KVXUIBaseTitleViewOld::OnExchangeTheme(ui::Button& button) {
  // The icon shows the theme the tap switches to.
  if (auto img = imageKvxNamed(themeChoice() != 0 ? "kvxTitleDay.png" : "kvxTitleNeight.png"))
    button.setBackgroundImage(img, ui::ControlStateNormal);
  // Sent last: the icon above was picked from the stored choice, and the delegate may change that
  // choice while handling this call.
  sendMenuTag(3315);
}

// The text is stored even when no title label exists yet; the next layout reads it from there.
void KVXUIBaseTitleViewOld::setTitle(const std::string& title) {
  nsTitle_ = title;
  if (isPhone()) placeMainTitleImage();
  setTitleNormal();
}

// The centred 20-pt title label the phone and tablet layouts share, made on first use.
void KVXUIBaseTitleViewOld::ensureTitleLabel() {
  if (titlelabel_) return;
  titlelabel_ = std::make_shared<ui::Label>(cg::Rect());
  titlelabel_->setTextAlignment(cg::TextAlignment::Center);
  titlelabel_->setFont(cg::Font(kvxDefaultFontName, 20));
  titlelabel_->setAdjustsFontSizeToFitWidth(true);
  titlelabel_->setTextColor(cg::Color::white());
  titlelabel_->setBackgroundColor(cg::Color::clear());
  addSubview(titlelabel_);
}

void KVXUIBaseTitleViewOld::placeMainTitleImage() {
  // Setting bit 8 before comparing lets exactly two types through, 0x4000 and 0x4100. Type 0x4001
  // becomes 0x4101 and is left out.
  if (!imageView_ || (nType_ | 0x100) != 0x4100) return;
  if (auto img = imageKvxNamed("KVXMainTitleEx.png")) {
    imageView_->setContentMode(ui::ContentMode::Center);
    imageView_->setImage(img);
  }
}

// Tries three forms in turn: the title with the margin icon, two lines, and plain text in the
// label itself. For title kind 2 the line labels are not hidden, because layoutStockTitle draws
// the stock's name and code in them.
void KVXUIBaseTitleViewOld::setTitleNormal() {
  if (!titlelabel_) return;
  ui::Label& T = *titlelabel_;
  // Starts with the margin icon hidden, so it vanishes when the title no longer wants it;
  // setMarginTitle shows it again.
  if (imageView_ && imageView_->superview().get() == &T) imageView_->setHidden(true);
  // Pages write a two-line title with the escape text itself: backslash, r, backslash, n.
  auto parts = ns::componentsSeparatedByString(nsTitle_, "\\r\\n");
  // A false result means the icon could not be loaded and nothing was changed, so the title is
  // drawn by the plain paths below.
  if (isPhone() && nTradeTitleType_ == 1 && setMarginTitle(parts)) return;
  // Only the first two parts are shown; further ones are dropped.
  if (isPhone() && parts.size() >= 2) {
    showTitleLines(parts[0], &parts[1]);
    return;
  }
  // A one-line title after a two-line one: the old lines must not show through.
  for (int64_t tag : {kTagStockName, kTagStockCode})
    if (auto* l = T.viewWithTag(tag); l && ((nType_ >> 12) & 0xF) != 2) l->setHidden(true);
  T.setText(nsTitle_);
}

// Centres icon and text as one block. With a 160-point label, text 80 wide and an icon 16 wide,
// the text moves right by 8 and covers 48 to 128, while the icon covers 32 to 48, so the pair
// spans 32 to 128 around the middle at 80.
bool KVXUIBaseTitleViewOld::setMarginTitle(const std::vector<std::string>& parts) {
  auto icon = imageKvxNamed(kMarginIcon);
  if (!icon || icon->size().width <= 0 || icon->size().height <= 0) return false;
  ui::Label& T = *titlelabel_;
  const cg::Size ts = T.frame().size;
  const bool two = parts.size() >= 2;
  ui::Label* top = showTitleLines(two ? parts[0] : nsTitle_, two ? &parts[1] : nullptr);
  top->setFont(cg::Font(kvxDefaultFontName, 18));
  // The line label draws the title; the label's own text would show through it.
  T.setText("");
  const cg::Size is = icon->size();
  const double textWidth = kvxSizeWithFont(top->text(), top->font()).width;
  // showTitleLines has just reset this frame, so the shift does not add up over repeated calls.
  top->setFrame(top->frame().offsetBy(is.width / 2, 0));
  if (!imageView_) imageView_ = std::make_shared<ui::ImageView>(cg::Rect());
  // The view is shared with the full-bar title image and may still hang in the bar; inside the
  // label its frame is relative to the label, as the sums below expect.
  if (imageView_->superview().get() != &T) {
    imageView_->removeFromSuperview();
    T.addSubview(imageView_);
  }
  imageView_->setContentMode(ui::ContentMode::ScaleToFill);
  imageView_->setImage(icon);
  const double lineHeight = top->frame().size.height;
  imageView_->setFrame(cg::Rect((ts.width - textWidth) / 2 - is.width / 2, (lineHeight - is.height) / 2, is.width, is.height));
  imageView_->setHidden(false);
  return true;
}

// The title in the label's line labels: the first line larger, the second below it when
// there is one.
ui::Label* KVXUIBaseTitleViewOld::showTitleLines(const std::string& first, const std::string* second) {
  // In a 35-point label two lines split it into about 23.3 and 11.7 points; a single line gets the
  // full height.
  ui::Label& T = *titlelabel_;
  const cg::Size ts = T.frame().size;
  ui::Label* top = titleLine(kTagStockName, 18);
  top->setFrame(cg::Rect(0, 0, ts.width, second ? ts.height * 2 / 3 : ts.height));
  top->setText(first);
  top->setHidden(false);
  if (second) {
    ui::Label* bottom = titleLine(kTagStockCode, 11);
    bottom->setFrame(cg::Rect(0, ts.height * 2 / 3, ts.width, ts.height / 3));
    bottom->setText(*second);
    bottom->setHidden(false);
  } else if (auto* bottom = T.viewWithTag(kTagStockCode)) {
    // The second line of an earlier title must not stay under the new one.
    bottom->setHidden(true);
  }
  return top;
}

// The tags are those layoutStockTitle uses, so both draw in the same two labels. The size applies
// only when the label is made; an existing one keeps its font. The label's view tree owns the
// result, so the pointer is only borrowed.
ui::Label* KVXUIBaseTitleViewOld::titleLine(int64_t tag, double size) {
  ui::Label& T = *titlelabel_;
  if (auto* l = dynamic_cast<ui::Label*>(T.viewWithTag(tag))) return l;
  auto made = std::make_shared<ui::Label>(cg::Rect());
  made->setTag(tag);
  made->setFont(cg::Font(kvxDefaultFontName, size));
  made->setTextColor(cg::Color::white());
  made->setTextAlignment(cg::TextAlignment::Center);
  made->setBackgroundColor(cg::Color::clear());
  made->setAdjustsFontSizeToFitWidth(true);
  T.addSubview(made);
  return made.get();
}

// Drops everything up to the first dot of the name: "A.B.C" is stored as "B.C". An empty name
// keeps the previous one, while the code is always replaced.
void KVXUIBaseTitleViewOld::setCurrentStockInfo(const std::string& code, const std::string& name) {
  setNsStockCode(code);
  if (!name.empty()) {
    auto dot = name.find('.');
    nsStockName_ = dot == std::string::npos ? name : name.substr(dot + 1);
  }
  setFrame(frame());
}

void KVXUIBaseTitleViewOld::setStockDetailInfo(uint64_t stockType, uint64_t status) {
  nStockType_ = static_cast<int64_t>(stockType);
  nStatus_ = status;
  // Setting the same frame again is what redraws the title with the new values.
  setFrame(frame());
}

void KVXUIBaseTitleViewOld::layoutStockTitle() {
  ui::Label& T = *titlelabel_;
  const cg::Size ts = T.frame().size;
  // Finds a part of the title by tag or makes it once. The casts below rely on each tag always
  // standing for the same kind of view.
  auto child = [&](int64_t tag, auto make) {
    ui::View* v = T.viewWithTag(tag);
    if (!v) {
      auto made = make();
      made->setTag(tag);
      T.addSubview(made);
      v = made.get();
    }
    return v;
  };
  auto label = [](const char* font, double size) {
    return [font, size] {
      auto l = std::make_shared<ui::Label>(cg::Rect());
      l->setFont(cg::Font(font, size));
      l->setTextColor(cg::Color::white());
      l->setTextAlignment(cg::TextAlignment::Center);
      l->setBackgroundColor(cg::Color::clear());
      l->setAdjustsFontSizeToFitWidth(true);
      return l;
    };
  };
  auto* name = static_cast<ui::Label*>(child(kTagStockName, label(kvxDefaultFontName, 18)));
  auto* code = static_cast<ui::Label*>(child(kTagStockCode, label(kvxDefaultFontName, 11)));
  auto* mark = static_cast<ui::ImageView*>(child(kTagMark, [] { return std::make_shared<ui::ImageView>(cg::Rect()); }));
  ui::View* back = child(kTagStatusBack, [] {
    auto v = ui::View::make(cg::Rect());
    v->setBackgroundColor(colorWithKvxRGBStr("241,63,75"));
    return v;
  });
  auto* status = static_cast<ui::Label*>(child(kTagStatusText, [&] {
    auto l = label(kvxDefaultBoldFontName, 9)();
    l->layer()->setCornerRadius(2);
    l->setText("可买卖");
    return l;
  }));

  name->setFrame(cg::Rect(0, 0, ts.width, 2 * ts.height / 3));
  // Either a type from 110 to 112 or a value of 2 in bits 12 to 15, as in 0x2000.
  const bool hongKong = (nStockType_ >= 110 && nStockType_ <= 112) || ((nStockType_ >> 12) & 0xF) == 2;
  std::string markImage;
  if (nStockType_ >= 1) {
    if (hongKong) {
      markImage = "KVXHKIcon.png";
    } else {
      // The first group of bits that is set wins: 0x10100 has bits in the first two groups and
      // gets the first image.
      if (nStatus_ & 0xFF00) markImage = "KVXRZRQIcon.png";
      else if (nStatus_ & 0xF0000) markImage = "KVXFXJSIcon.png";
      else if (nStatus_ & 0xF00000) markImage = "KVXTSZLIcon.png";
      nStatus_ = 0;  // such a security shows no status badge
    }
  }
  // A third of the label's height, at most 12 and cut to a whole point: a height of 35 gives 11.
  // Without a mark it takes no width.
  const double s = markImage.empty() ? 0 : static_cast<double>(static_cast<int64_t>(std::min(ts.height / 3, 12.0)));
  const double c = static_cast<double>(static_cast<int64_t>(kvxSizeWithFont(nsStockCode(), cg::Font(kvxDefaultFontName, 11)).width));
  const double b = nStatus_ != 0 ? 30 : 0;
  const bool extras = nStatus_ != 0 || s > 0;
  const double L = extras ? s + b + c + 10 : c;
  const double x0 = (ts.width - L) / 2;
  code->setFrame(cg::Rect(extras ? x0 + L : x0, 2 * ts.height / 3, c, ts.height / 3));
  if (nStockType_ >= 1) {
    double m = std::min(s, 9.0);
    cg::Rect mr(code->frame().origin.x - (L + 5), 2 * ts.height / 3 + (ts.height / 3 - m) / 2, std::min(s, 12.0), m);
    mark->setFrame(mr);
    mark->setImage(markImage.empty() ? nullptr : imageKvxNamed(markImage));
    if (nStatus_ != 0) {
      back->setFrame(cg::Rect(mr.maxX() + 5, mr.origin.y, b, m));
      double lineHeight = cg::Font(kvxDefaultBoldFontName, 9).lineHeight();
      status->setFrame(cg::Rect(mr.maxX() + 5, mr.origin.y + (m - lineHeight) / 2, b, m));
      if (nStatus_ & 0xFF) status->setText("可买卖");
      else if (nStatus_ & 0xF00) status->setText("");
    }
  }
  // These views survive from one layout to the next, so visibility is set in both directions each
  // time. The badge's background follows its text.
  mark->setHidden(nStockType_ < 1);
  status->setHidden(nStatus_ == 0);
  back->setHidden(status->isHidden());
  // Either a name or a code is enough for the stock form; with neither, the label shows the plain
  // title.
  if (!nsStockName_.empty() || !nsStockCode().empty()) {
    name->setText(nsStockName_);
    code->setText(nsStockCode());
    name->setHidden(false);
    code->setHidden(false);
  } else {
    T.setText(nsTitle_);
    name->setHidden(true);
    code->setHidden(true);
  }
}

// ---- configured bar ----

namespace {
// Empty parts are kept, so positions do not shift: "a||b" gives "a", "" and "b". An empty input
// gives one empty part, so the result never has zero elements.
std::vector<std::string> splitBar(const std::string& s) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t bar = s.find('|', start);
    parts.push_back(s.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) return parts;
    start = bar + 1;
  }
}

// A missing key and a value that is not text both give an empty string, which the callers treat as
// not set.
std::string entryText(const ns::Dictionary& entry, std::string_view key) {
  const ns::Value* v = entry.find(key);
  return v && v->ifText() ? *v->ifText() : std::string();
}
}  // namespace

// The base constructor has already run its own setFrame by now, so the configured layout, which
// needs the dictionary loaded here, happens at a later setFrame at the earliest.
KVXUIBaseTitleView::KVXUIBaseTitleView(const cg::Rect& frame, int32_t type) : KVXUIBaseTitleViewOld(frame, type) {
  inittitledata();
}

void KVXUIBaseTitleView::inittitledata() {
  // If the list cannot be loaded the dictionary stays as it is, and a code that is not found
  // yields a button without title or image.
  if (auto d = kvxLoadDictionaryPlist("kvxUINavTitleSetting")) dicttitle_ = std::move(*d);
}

bool KVXUIBaseTitleView::configured() const { return isPhone() && !nsType().empty(); }

void KVXUIBaseTitleView::setFrame(const cg::Rect& frame) {
  // The base has to store the frame first, since the configured layout measures the bounds.
  KVXUIBaseTitleViewOld::setFrame(frame);
  if (frame.isNull() || frame.isEmpty()) return;
  if (configured()) setNewTitleView();
}

// Returns the slot itself, so that setTitleBtnView can fill it. 0 is the left button, 1 the right,
// 2 previous and 3 next; other values also give the left one.
std::shared_ptr<ui::Button>& KVXUIBaseTitleView::buttonAt(int32_t position) {
  switch (position) {
    case 1: return secondTitleBtn_;
    case 2: return preTitleBtn_;
    case 3: return nextTitleBtn_;
    default: return firstTitleBtn_;
  }
}

void KVXUIBaseTitleView::setHalfButtons(bool active) {
  for (auto* b : {&preHideBtn_, &nextHideBtn_}) {
    if (!*b) continue;
    (*b)->setHidden(!active);
    (*b)->setUserInteractionEnabled(active);
  }
}

// Returns true only when this call made the button. The caller attaches actions just then, so
// later layouts do not add them twice.
bool KVXUIBaseTitleView::setTitleBtnView(const std::string& code, int32_t position) {
  auto& btn = buttonAt(position);
  // An empty code or "09" leaves the position free. A button made earlier is kept but hidden, and
  // can return with a later configuration.
  if (code.empty() || code == "09") {
    if (btn) {
      btn->setFrame(cg::Rect());
      btn->setHidden(true);
    }
    return false;
  }
  bool created = false;
  if (!btn) {
    btn = ui::Button::buttonWithType(ui::ButtonType::Custom);
    btn->showsTouchWhenHighlighted = true;
    if (auto* l = btn->titleLabel()) l->setFont(cg::Font(kvxDefaultFontName, 14));
    btn->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
    addSubview(btn);
    created = true;
  }
  // The delegate can tell the buttons by the number of their code: "10" becomes tag 10.
  btn->setTag(ns::textIntValue(code));
  btn->setHidden(false);
  ns::Dictionary entry;
  if (const ns::Value* v = dicttitle_.find(code); v && v->ifDictionary()) entry = *v->ifDictionary();
  if (auto t = entryText(entry, "title"); !t.empty()) setAllStateTitle(*btn, t);
  cg::ImagePtr sized;
  if (auto n = entryText(entry, "image"); !n.empty()) {
    if (auto img = imageKvxNamed(n)) {
      btn->setImage(img, ui::ControlStateNormal);
      sized = img;
    }
  }
  if (auto n = entryText(entry, "bkimage"); !n.empty()) {
    if (auto img = imageKvxNamed(n)) {
      btn->setBackgroundImage(img, ui::ControlStateNormal);
      // When both images load, the background decides the button's size, as it is handled last.
      sized = img;
    }
  }
  if (sized) {
    cg::Size s = sized->size();
    // An image taller than 44 is shown at half size: 100 by 88 becomes 50 by 44.
    if (s.height > 44) s = cg::Size(s.width / 2, s.height / 2);
    // Only the size is set here; setTitleViewFrame works out the position from it.
    btn->setFrame(cg::Rect(btn->frame().origin, s));
  }
  return created;
}

// Mode 0 is a plain title, 1 a name above a code, 2 an image; another value changes no visibility.
// The three labels are made together, so wherever titleLab_ exists, topLab_ and bottomLab_ do too,
// and the other methods rely on that.
void KVXUIBaseTitleView::setTitleTitleView(const std::string& mode) {
  const int32_t m = ns::textIntValue(mode);
  if (!titleLab_) {
    titleLab_ = std::make_shared<ui::Label>();
    titleLab_->setTag(m);
    titleLab_->setFont(cg::Font(kvxDefaultFontName, 17));
    titleLab_->setTextColor(cg::Color::white());
    titleLab_->setTextAlignment(cg::TextAlignment::Center);
    titleLab_->setAdjustsFontSizeToFitWidth(true);
    titleLab_->setBackgroundColor(cg::Color::clear());
    topLab_ = std::make_shared<ui::Label>();
    topLab_->setFont(cg::Font(kvxDefaultFontName, 17));
    topLab_->setTextColor(cg::Color::white());
    topLab_->setTextAlignment(cg::TextAlignment::Center);
    bottomLab_ = std::make_shared<ui::Label>();
    bottomLab_->setFont(cg::Font(kvxDefaultFontName, 11));
    bottomLab_->setTextColor(cg::Color::white(1, 0.6));  // the platform's light text colour
    bottomLab_->setTextAlignment(cg::TextAlignment::Center);
    titleLab_->addSubview(topLab_);
    titleLab_->addSubview(bottomLab_);
    addSubview(titleLab_);
  }
  if (m == 0) {
    topLab_->setHidden(true);
    bottomLab_->setHidden(true);
    titleLab_->setHidden(false);
    // A plain title has no stock to step through, so the halves of the bar must not react.
    setHalfButtons(false);
  } else if (m == 1) {
    titleLab_->setHidden(false);
    topLab_->setHidden(false);
    bottomLab_->setHidden(false);
  } else if (m == 2) {
    titleLab_->setHidden(true);
    setHalfButtons(false);
    if (!titleImage_) {
      titleImage_ = std::make_shared<ui::ImageView>();
      addSubview(titleImage_);
    }
  }
}

// The five codes stand for left, previous, centre, next and right, in that order. Missing or empty
// ones take the defaults and extra ones are cut off: "10||01" becomes 10, 09, 01, 09, 00.
void KVXUIBaseTitleView::setNewTitleView() {
  static const char* defaults[] = {"10", "09", "00", "09", "00"};
  std::vector<std::string> codes = splitBar(nsType().empty() ? std::string("10|09|00|09|00") : nsType());
  codes.resize(5);
  for (size_t i = 0; i < 5; ++i)
    if (codes[i].empty()) codes[i] = defaults[i];

  const auto up = ui::ControlEventTouchUpInside;
  // The action is attached only when the button is made and only if the delegate answers to it at
  // that moment, so the delegate has to be set before the first configured layout.
  if (setTitleBtnView(codes[0], 0)) {
    if (auto d = pDelegate(); d && d->respondsToOnReturnBack())
      firstTitleBtn_->addTarget(this, [this](ui::Control&, const ui::Event*) {
        if (auto d = pDelegate()) d->OnReturnBack();
      }, up);
  }
  if (setTitleBtnView(codes[4], 1)) {
    if (auto d = titleDelegate(); d && d->respondsToOnBtnSearch())
      secondTitleBtn_->addTarget(this, [this](ui::Control& c, const ui::Event*) {
        if (auto d = titleDelegate()) d->OnBtnSearch(static_cast<ui::Button&>(c));
      }, up);
  }
  // Each direction has a visible button and a larger clear one over its half of the bar; both lead
  // to the same step.
  for (bool next : {false, true}) {
    if (!setTitleBtnView(codes[next ? 3 : 1], next ? 3 : 2)) continue;
    auto d = titleDelegate();
    if (!d || !d->respondsToStockSteps()) continue;
    auto& hide = next ? nextHideBtn_ : preHideBtn_;
    if (!hide) {
      hide = ui::Button::buttonWithType(ui::ButtonType::Custom);
      // Stays without effect until setCurrentStockInfo supplies a stock and switches both halves
      // on.
      hide->setUserInteractionEnabled(false);
      stepTarget(*hide, next);
      addSubview(hide);
    }
    stepTarget(*buttonAt(next ? 3 : 2), next);
  }
  setTitleTitleView(codes[2]);
  // Comes last because it needs the sizes and visibility that the calls above have set.
  setTitleViewFrame();
}

// Works from the outside in. In a 320-point bar a left button 50 wide covers 2 to 52, so the
// previous button starts at 62 and its clear half runs from 57 to 160.
void KVXUIBaseTitleView::setTitleViewFrame() {
  const double W = bounds().size.width, H = bounds().size.height;
  auto shown = [](const std::shared_ptr<ui::Button>& b) { return b && !b->isHidden(); };
  auto place = [H](ui::Button& b, double x) {
    cg::Size s = b.frame().size;
    b.setFrame(cg::Rect(x, (H - s.height) / 2, s.width, s.height));
  };
  if (shown(firstTitleBtn_)) place(*firstTitleBtn_, 2);
  if (shown(secondTitleBtn_)) place(*secondTitleBtn_, W - 2 - secondTitleBtn_->frame().size.width);
  const double leftEdge = shown(firstTitleBtn_) ? firstTitleBtn_->frame().maxX() : 0;
  const double rightEdge = shown(secondTitleBtn_) ? secondTitleBtn_->frame().origin.x : W;
  if (shown(preTitleBtn_)) place(*preTitleBtn_, leftEdge + 10);
  if (preHideBtn_) preHideBtn_->setFrame(cg::Rect(leftEdge + 5, 0, W / 2 - (leftEdge + 5), H));
  if (shown(nextTitleBtn_)) place(*nextTitleBtn_, rightEdge - 10 - nextTitleBtn_->frame().size.width);
  if (nextHideBtn_) nextHideBtn_->setFrame(cg::Rect(W / 2, 0, rightEdge - W / 2, H));
  // The title keeps the same margin on both sides and so stays centred. If the previous button
  // ends at 82 in a 320-point bar, the title runs from 82 to 238.
  double m = leftEdge;
  if (shown(preTitleBtn_)) m = std::max(m, preTitleBtn_->frame().maxX());
  if (titleLab_) {
    titleLab_->setFrame(cg::Rect(m, (H - 35) / 2, W - 2 * m, 35));
    const double tw = titleLab_->frame().size.width;
    topLab_->setFrame(cg::Rect(0, 0, tw, 35.0 * 2 / 3));
    bottomLab_->setFrame(cg::Rect(0, 35.0 * 2 / 3, tw, 35.0 / 3));
  }
  if (titleImage_) titleImage_->setFrame(cg::Rect(m, 0, W - 2 * m, H));
}

void KVXUIBaseTitleView::setTitle(const std::string& title) {
  if (!configured()) return KVXUIBaseTitleViewOld::setTitle(title);
  // The title may arrive before the first configured layout, so the labels are made here if
  // needed.
  if (!titleLab_) setTitleTitleView("00");
  titleLab_->setText(title);
  for (auto* b : {&preHideBtn_, &nextHideBtn_})
    if (*b) (*b)->setUserInteractionEnabled(false);
}

// Writes straight into the labels without a new layout. As in the base, the name loses its part up
// to the first dot, and an empty name keeps the earlier one.
void KVXUIBaseTitleView::setCurrentStockInfo(const std::string& code, const std::string& name) {
  if (!configured()) return KVXUIBaseTitleViewOld::setCurrentStockInfo(code, name);
  setNsStockCode(code);
  std::string shown = nsStockName();
  if (!name.empty()) {
    auto dot = name.find('.');
    shown = dot == std::string::npos ? name : name.substr(dot + 1);
    setNsStockNameRaw(shown);
  }
  // The base layout may have made its own title label before the configuration string was set; it
  // would show behind the new one.
  if (titlelabel()) titlelabel()->setHidden(true);
  // Now there is a stock to step from, so the halves of the bar start to react.
  setHalfButtons(true);
  if (!titleLab_) setTitleTitleView("01");
  topLab_->setText(shown);
  bottomLab_->setText(code);
  topLab_->setHidden(false);
  bottomLab_->setHidden(false);
}

// The image takes the title's place, so the title label and the stepping halves are put away. An
// image view made here gets its frame from the next setTitleViewFrame.
void KVXUIBaseTitleView::setTitleWithImage(cg::ImagePtr image) {
  for (auto* b : {&preHideBtn_, &nextHideBtn_})
    if (*b) {
      (*b)->setHidden(true);
      (*b)->setUserInteractionEnabled(false);
    }
  if (titleLab_) titleLab_->setHidden(true);
  if (!titleImage_) {
    titleImage_ = std::make_shared<ui::ImageView>();
    addSubview(titleImage_);
  }
  titleImage_->setImage(std::move(image));
}

// ---- tablet layout and fixed layouts ----

void KVXUIBaseTitleViewOld::OnEditUserStock() { sendMenuTag(kTagEditStock); }

void KVXUIBaseTitleViewOld::OnBtnEditUserStock(ui::Button& button) {
  if (isPhone()) sendMenu(button);
}

void KVXUIBaseTitleViewOld::OnBtnAddStock(ui::Button& button) {
  if (auto d = titleDelegate(); d && d->respondsToOnBtnAddStock()) d->OnBtnAddStock(button);
}

// Adds an action each time it is called, so it must be used once per button, right after the
// button is made; a second call would step twice for one tap.
void KVXUIBaseTitleViewOld::stepTarget(ui::Button& b, bool next) {
  b.addTarget(this, [this, next](ui::Control& c, const ui::Event*) { stepStock(static_cast<ui::Button&>(c), next); },
              ui::ControlEventTouchUpInside);
}

void KVXUIBaseTitleViewOld::stepStock(ui::Button& button, bool next) {
  auto d = titleDelegate();
  if (!d || !d->respondsToStockSteps()) return;
  if (next) d->OnBtnNextStock(button);
  else d->OnBtnPreStock(button);
}

void KVXUIBaseTitleViewOld::makeSearchBar() {
  // One field is kept for the life of the bar; the layouts only move and show it.
  if (pSearchBar_) return;
  pSearchBar_ = std::make_shared<ui::SearchBar>();
  // The text field here never corrects or capitalises, so there is nothing to turn off.
  pSearchBar_->setPlaceholder("代码或拼音");
  pSearchBar_->setBackgroundColor(cg::Color::clear());
  pSearchBar_->setDelegate(std::dynamic_pointer_cast<ui::SearchBarDelegate>(shared_from_this()));
  addSubview(pSearchBar_);
}

// Leaves 15 points to the right edge and 40 more when a close button is there: at a width of 1024
// the field starts at 849, or at 809 beside the close button.
cg::Rect KVXUIBaseTitleViewOld::searchFrame(double width, double y, double h) const {
  return cg::Rect(width - 175 - (bHasCloseBtn_ ? 40 : 0), y + (h - 28) / 2, 160, 28);
}

bool KVXUIBaseTitleViewOld::searchBarShouldBeginEditing(ui::SearchBar& field) {
  if (auto d = titleDelegate()) d->OnIpadSearchStock(field);
  // Refusing to edit keeps the field from taking input here; it works as a button that hands the
  // search to the delegate.
  return false;
}

// The tablet layout. Type 0x12111 gives the full-screen button, a stock title, the search field,
// arrows and the back button. The arrows again need the title's frame, so the title is laid out
// first.
void KVXUIBaseTitleViewOld::setTitleType_iPad(int32_t type) {
  const cg::Rect b = bounds();
  if (b.isNull() || b.isEmpty()) return;
  const double S = statusHeight();
  const double y = b.origin.y + S, H = b.size.height - S;

  // Left button.
  const int left = type & 0xF;
  // Left kind 8 has no tablet form and hides the button like any unlisted value.
  if (left == 1 || left == 2 || left == 4) {
    if (!firstBtn_ || firstKind_ != left) {
      if (firstBtn_) firstBtn_->removeFromSuperview();
      firstKind_ = left;
      if (left == 4) {
        firstBtn_ = makeButton("KVXNavButtonBG.png", cg::Size(51, 30));
        firstBtn_->setTitle("编辑", ui::ControlStateNormal);
        firstBtn_->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
        if (auto* l = firstBtn_->titleLabel()) l->setFont(cg::Font(kvxDefaultFontName, 14));
        firstBtn_->addTarget(this, [this](ui::Control&, const ui::Event*) { OnEditUserStock(); },
                             ui::ControlEventTouchUpInside);
      } else {
        firstBtn_ = makeButton(left == 1 ? "KVXnavbarbackbg.png" : "KVXLogo.png", cg::Size(51, 30));
        if (left == 2) {
          firstBtn_->setTitle("", ui::ControlStateNormal);
          firstBtn_->addTarget(this, [this](ui::Control& c, const ui::Event*) {
            if (auto d = titleDelegate(); d && d->respondsToOnContactUS()) d->OnContactUS(static_cast<ui::Button&>(c));
          }, ui::ControlEventTouchUpInside);
        } else {
          firstBtn_->setTag(kTagBack);
          firstBtn_->addTarget(this, [this](ui::Control&, const ui::Event*) {
            if (auto d = pDelegate(); d && d->respondsToOnReturnBack()) d->OnReturnBack();
          }, ui::ControlEventTouchUpInside);
        }
      }
    }
    const cg::Size s = firstBtn_->frame().size;
    if (left == 4) firstBtn_->setFrame(cg::Rect(5, y + 6, 51, 30));
    else firstBtn_->setFrame(cg::Rect(5, y + (H - s.height) / 2, s.width, s.height));
    firstBtn_->setHidden(false);
  } else if (firstBtn_) {
    firstBtn_->setHidden(true);
  }

  // Left panel title.
  if (nLeftViewWidth >= 1) {
    const cg::Rect f(b.origin.x, y, nLeftViewWidth, H);
    if (!leftTitlelabel_) {
      leftTitlelabel_ = std::make_shared<ui::Label>(f);
      leftTitlelabel_->setTextAlignment(cg::TextAlignment::Center);
      leftTitlelabel_->setTextColor(cg::Color::white());
      leftTitlelabel_->setBackgroundColor(cg::Color::clear());
      addSubview(leftTitlelabel_);
    }
    leftTitlelabel_->setFrame(f);
    leftTitlelabel_->setHidden(false);
    leftTitlelabel_->setText(nsTitle_);
  }

  // Full-screen button.
  const int full = (type >> 16) & 0xF;
  if (full != 0) {
    if (!fullBtn_) {
      fullBtn_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
      fullBtn_->addTarget(this, [this](ui::Control& c, const ui::Event*) {
        if (auto d = titleDelegate()) d->OnBtnFullScreen(static_cast<ui::Button&>(c));
      }, ui::ControlEventTouchUpInside);
      addSubview(fullBtn_);
    }
    fullBtn_->setHidden(false);
  }
  if (full == 1) {
    if (auto img = imageKvxNamed("KVXFullScreenBtn.png")) {
      fullBtn_->setImage(img, ui::ControlStateNormal);
      const cg::Size s = img->size();
      // Sits 10 points inside the left panel's right edge: for a panel of 320 and an image 30 wide
      // it starts at 280.
      fullBtn_->setFrame(cg::Rect(b.origin.x + nLeftViewWidth - s.width - 10, y + (H - s.height) / 2, s.width, s.height));
    } else {
      fullBtn_->setFrame(cg::Rect(b.origin.x + nLeftViewWidth - 40, y, 44, H));
    }
  } else {
    if (fullBtn_) fullBtn_->setHidden(true);
    // The panel title was shown above on account of the panel's width alone; it stays visible only
    // together with the full-screen button.
    if (leftTitlelabel_) leftTitlelabel_->setHidden(true);
  }

  // Title.
  const int title = (type >> 12) & 0xF;
  if (title == 1 || title == 2) {
    ensureTitleLabel();
    titlelabel_->setFrame(cg::Rect(b.origin.x + (b.size.width - 140) / 2, y + (H - 35) / 2, 140, 35));
    titlelabel_->setHidden(false);
    // Name and code share one line here; while both are empty, the plain title stands in.
    if (title == 2 && (!nsStockName_.empty() || !nsStockCode().empty()))
      titlelabel_->setText(nsStockName_ + " " + nsStockCode());
    else
      titlelabel_->setText(nsTitle_);
  } else if (titlelabel_) {
    titlelabel_->setHidden(true);
  }

  // Arrows.
  if (((type >> 4) & 0xF) == 1) {
    // Without a title label the arrows are placed around the spot where a 140-point title would
    // be.
    const cg::Rect T = titlelabel_ ? titlelabel_->frame() : cg::Rect(b.origin.x + (b.size.width - 140) / 2, y, 140, H);
    auto arrow = [&](std::shared_ptr<ui::Button>& btn, const char* image, bool next) {
      if (!btn) {
        btn = ui::Button::buttonWithType(ui::ButtonType::Custom);
        stepTarget(*btn, next);
        addSubview(btn);
      }
      auto img = imageKvxNamed(image);
      if (img) btn->setImage(img, ui::ControlStateNormal);
      // The button is twice as wide as its image, which gives more room for a tap. At a bar width
      // of 1024 and an image of 10, the left one starts at 427 and the right one at 587.
      const double w = img ? img->size().width : 10;
      btn->setFrame(next ? cg::Rect(T.maxX() + 5, T.origin.y, 2 * w, T.size.height)
                         : cg::Rect(T.origin.x - (w + 5), T.origin.y, 2 * w, T.size.height));
      btn->setHidden(false);
    };
    arrow(secondBtn_, "KVXArrow_Left.png", false);
    arrow(thirdBtn_, "KVXArrow_Right.png", true);
  } else {
    if (secondBtn_) secondBtn_->setHidden(true);
    if (thirdBtn_) thirdBtn_->setHidden(true);
  }

  // Search field.
  const int search = (type >> 8) & 0xF;
  if (search == 1 || search == 2) {
    if (!bShowSearchBar) return;
    makeSearchBar();
    pSearchBar_->setFrame(searchFrame(b.size.width, y, H));
    pSearchBar_->setHidden(false);
  } else if (pSearchBar_) {
    pSearchBar_->setHidden(!bShowSearchBar);
  }
}

// Finds the button by tag, or makes it; a view of another type with that tag is passed over. Image
// and fallback count only for a new button. Callers that attach an action look the tag up before
// this call, as afterwards a new button cannot be told from an old one.
std::shared_ptr<ui::Button> KVXUIBaseTitleViewOld::fixedButton(int64_t tag, const std::string& image, cg::Size fallback) {
  if (auto* v = viewWithTag(tag))
    if (auto b = std::dynamic_pointer_cast<ui::Button>(v->shared_from_this())) return b;
  auto b = makeButton(image, fallback);
  b->setTag(tag);
  return b;
}

// Colours and alignment are set only when the label is made, so a caller's changes to them last
// until another caller changes them.
std::shared_ptr<ui::Label> KVXUIBaseTitleViewOld::fixedLabel(int64_t tag) {
  if (auto* v = viewWithTag(tag))
    if (auto l = std::dynamic_pointer_cast<ui::Label>(v->shared_from_this())) return l;
  auto l = std::make_shared<ui::Label>();
  l->setTag(tag);
  l->setTextColor(cg::Color::white());
  l->setBackgroundColor(cg::Color::clear());
  l->setTextAlignment(cg::TextAlignment::Center);
  addSubview(l);
  return l;
}

// The right arrow is placed from the label's left edge, so the offset has to be the label's width
// plus the gap: 205 for a label of 200 leaves 5 points.
void KVXUIBaseTitleViewOld::fixedArrows(const cg::Rect& L, double rightOffset) {
  for (bool next : {false, true}) {
    const int64_t tag = next ? kTagRightArrow : kTagLeftArrow;
    // Must be read before fixedButton, which creates the view, so that the action is attached
    // exactly once.
    const bool made = viewWithTag(tag) == nullptr;
    auto b = fixedButton(tag, "", cg::Size());
    auto img = imageKvxNamed(next ? "KVXArrow_Right.png" : "KVXArrow_Left.png");
    if (img) b->setImage(img, ui::ControlStateNormal);
    const double w = img ? img->size().width : 10;
    if (made) stepTarget(*b, next);
    b->setFrame(next ? cg::Rect(L.origin.x + rightOffset, L.origin.y, 2 * w, 35)
                     : cg::Rect(L.origin.x - (w + 5), L.origin.y, 2 * w, 35));
  }
}

void KVXUIBaseTitleViewOld::DealSearchBar(const cg::Rect& r) {
  if (!bShowSearchBar) return;
  makeSearchBar();
  pSearchBar_->setFrame(searchFrame(r.size.width, r.origin.y, r.size.height));
  pSearchBar_->setHidden(false);
}

void KVXUIBaseTitleViewOld::DealWithReportTitle(const cg::Rect& r) {
  DealSearchBar(r);
  auto l = fixedLabel(kTagFixedTitle);
  l->setFrame(cg::Rect(r.origin.x + (r.size.width - 150) / 2, r.origin.y + (r.size.height - 30) / 2, 150, 30));
  l->setText(nsTitle_);
}

void KVXUIBaseTitleViewOld::DealWithDefaultTitle(const cg::Rect& r) {
  auto l = fixedLabel(kTagFixedTitle);
  l->setTextAlignment(cg::TextAlignment::Left);
  l->setFrame(cg::Rect(r.origin.x + 20, r.origin.y, r.size.width, r.size.height));
  l->setText(nsTitle_);
}

void KVXUIBaseTitleViewOld::DealWithDetailTitle(const cg::Rect& r) {
  DealSearchBar(r);
  const double x = r.origin.x, y = r.origin.y, W = r.size.width, H = r.size.height;
  if (nType_ == 260) {
    const bool madeEdit = viewWithTag(kTagFixedEdit) == nullptr;
    auto e = fixedButton(kTagFixedEdit, "KVXNavButtonBG.png", cg::Size(50, 32));
    if (madeEdit)
      e->addTarget(this, [this](ui::Control&, const ui::Event*) { OnEditUserStock(); }, ui::ControlEventTouchUpInside);
    e->setTitle("编辑", ui::ControlStateNormal);
    e->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
    if (auto* l = e->titleLabel()) l->setFont(cg::Font(kvxDefaultFontName, 14));
    e->setFrame(cg::Rect(x, y + 6, 50, 32));
  }
  auto panel = fixedLabel(kTagFixedTitle);
  panel->setFrame(cg::Rect(x, y, nLeftViewWidth, H));
  panel->setText(nsTitle_);
  const bool made = viewWithTag(kTagBack) == nullptr;
  // The full-screen button carries the back tag, so the back column in setNType shows or hides it
  // for type 260.
  auto full = fixedButton(kTagBack, "", cg::Size());
  if (made)
    full->addTarget(this, [this](ui::Control& c, const ui::Event*) {
      if (auto d = titleDelegate()) d->OnBtnFullScreen(static_cast<ui::Button&>(c));
    }, ui::ControlEventTouchUpInside);
  if (auto img = imageKvxNamed("KVXFullScreenBtn.png")) {
    full->setImage(img, ui::ControlStateNormal);
    const cg::Size s = img->size();
    full->setFrame(cg::Rect(x + nLeftViewWidth - s.width - 10, y + (H - s.height) / 2, s.width, s.height));
  } else {
    full->setFrame(cg::Rect(x + nLeftViewWidth - 40, y, 44, H));
  }
  auto stock = fixedLabel(kTagFixedStock);
  stock->setFont(cg::Font(kvxDefaultFontName, 20));
  stock->setFrame(cg::Rect(x + (W - 200) / 2, y + (H - 35) / 2, 200, 35));
  stock->setText(nsStockName_ + " " + nsStockCode());
  fixedArrows(stock->frame(), 205);
}

// Type 258 shows the logo, which gets no action; other types get the back image and the back
// action.
void KVXUIBaseTitleViewOld::fixedBackButton(const cg::Rect& r) {
  const bool made = viewWithTag(kTagBack) == nullptr;
  auto back = fixedButton(kTagBack, nType_ == 258 ? "KVXLogo.png" : "KVXnavbarbackbg.png", cg::Size(51, 30));
  if (made && nType_ != 258)
    back->addTarget(this, [this](ui::Control&, const ui::Event*) {
      if (auto d = pDelegate(); d && d->respondsToOnReturnBack()) d->OnReturnBack();
    }, ui::ControlEventTouchUpInside);
  const cg::Size s = back->frame().size;
  back->setFrame(cg::Rect(r.origin.x, r.origin.y + (r.size.height - s.height) / 2, s.width, s.height));
}

void KVXUIBaseTitleViewOld::DealWithReportTitle_iphone(const cg::Rect& r) {
  fixedBackButton(r);
  auto l = fixedLabel(kTagFixedTitle);
  l->setFont(cg::Font(kvxDefaultFontName, 20));
  l->setFrame(cg::Rect(r.origin.x + (r.size.width - 150) / 2, r.origin.y + (r.size.height - 30) / 2, 150, 30));
  l->setText(nsTitle_);
  if (!bShowSearchBar) return;
  const bool add = nType_ == 513;
  auto s = fixedButton(kTagSearch, add ? "KVXAddButton.png" : "KVXnavbarsearch.png", cg::Size(48, 30));
  // The same tag serves both kinds: a later call with the other type word re-dresses it.
  if (auto img = imageKvxNamed(add ? "KVXAddButton.png" : "KVXnavbarsearch.png")) {
    s->setBackgroundImage(img, ui::ControlStateNormal);
    s->setFrame(cg::Rect(s->frame().origin, img->size()));
  }
  // The button is reused between types with different actions, so the old one is taken off first;
  // otherwise one tap would trigger both.
  s->removeTarget(this, ui::ControlEventTouchUpInside);
  if (add)
    s->addTarget(this, [this](ui::Control& c, const ui::Event*) { OnBtnAddStock(static_cast<ui::Button&>(c)); },
                 ui::ControlEventTouchUpInside);
  else
    s->addTarget(this, [this](ui::Control& c, const ui::Event*) {
      if (isPhone()) sendMenu(static_cast<ui::Button&>(c));
    }, ui::ControlEventTouchUpInside);
  const cg::Size z = s->frame().size;
  s->setFrame(cg::Rect(r.size.width - z.width, r.origin.y + (r.size.height - z.height) / 2, z.width, z.height));
}

// Only type 8465 shows the stock with its arrows; the back button comes for every type, and the
// search button depends on bShowSearchBar.
void KVXUIBaseTitleViewOld::DealWithDetailTitle_iphone(const cg::Rect& r) {
  fixedBackButton(r);
  if (nType_ == 8465) {
    auto stock = fixedLabel(kTagFixedStock);
    stock->setFont(cg::Font(kvxDefaultFontName, 20));
    stock->setFrame(cg::Rect(r.origin.x + (r.size.width - 160) / 2, r.origin.y + (r.size.height - 35) / 2, 160, 35));
    stock->setText(nsStockName_ + " " + nsStockCode());
    fixedArrows(stock->frame(), 165);
  }
  if (!bShowSearchBar) return;
  const bool made = viewWithTag(kTagSearch) == nullptr;
  auto s = fixedButton(kTagSearch, "KVXnavbarsearch.png", cg::Size(48, 30));
  // A button found again already has its action, and adding it again would send one tap twice.
  if (made)
    s->addTarget(this, [this](ui::Control& c, const ui::Event*) {
      if (isPhone()) sendMenu(static_cast<ui::Button&>(c));
    }, ui::ControlEventTouchUpInside);
  const cg::Size z = s->frame().size;
  s->setFrame(cg::Rect(r.size.width - z.width, r.origin.y + (r.size.height - z.height) / 2, z.width, z.height));
}
