/*
 * Builds and shows modal message boxes, and hooks completion blocks onto platform alerts and
 * action sheets. Off tablets an entry point creates a KVXUIMessageBox, sets its texts and calls
 * showForView, which measures the content, lays out text and buttons, hides the boxes already up
 * and adds the new one to the key window. A press hands the button's tag to the block, then to the
 * delegate, and hide() brings back the box beneath. On tablets an AlertView is shown instead. The
 * boxes share g_shown and g_count. Texts and type must be set before showForView, which reads them
 * for the layout.
 */
#include "KVXUIMessageBox.h"

#include "kvxLogFile.h"
#include "kvxUIImagePrivate.h"
#include "kvxUIColorPrivate.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "device/Device.h"
#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "graphics/Context.h"
#include "graphics/Text.h"
#include "kvxPrivate.h"
#include "kvxSelector.h"
#include "kvxSize.h"
#include "kvxUtility.h"
#include "ui/Window.h"

namespace {

// "R,G,B[,A]" where the parts given replace those of the fallback colour.
cg::Color colorTextOr(const std::string& text, const cg::Color& fallback) {
  // The first three parts run from 0 to 255 and are divided by 255, while the fourth, alpha, is
  // taken as it stands. So "255,0,0" over a fallback with alpha 1 gives (1, 0, 0, 1), and
  // "255,0,0,0.5" gives the same red at half alpha. Parts past the fourth are ignored.
  auto parts = ns::componentsSeparatedByString(text, ",");
  double c[4] = {fallback.r, fallback.g, fallback.b, fallback.a};
  for (size_t i = 0; i < parts.size() && i < 4; ++i) {
    c[i] = i < 3 ? static_cast<double>(static_cast<float>(ns::textIntValue(parts[i])) / 255.0f)
                 : static_cast<double>(static_cast<float>(ns::textDoubleValue(parts[i])));
  }
  return cg::Color(c[0], c[1], c[2], c[3]);
}

// Boxes put into the key window, oldest first. The list owns them: showForView appends at the back
// and hide() erases, then shows whichever box is at the back.
std::vector<std::shared_ptr<KVXUIMessageBox>> g_shown;
// Tablet boxes while their alerts are up (the alert names its delegate weakly). Held here,
// not by the box itself: a self-reference would outlive an alert gone without a click.
std::vector<std::shared_ptr<KVXUIMessageBox>> g_tabletBoxes;
// Kept apart from g_shown.size() because pressed() has to lower it while its box is still in the
// list. The constructor reads it to choose a backdrop; hide() and animationDidStop() read it to
// decide whether the dimming view goes.
int64_t g_count = 0;

[[maybe_unused]] const bool kUIMessageBoxReset = gcd::registerTestReset("KVXUIMessageBox", [] { KVXUIMessageBox::resetForTests(); });

// Decides between the two ways of showing: a platform alert on tablets, the self-drawn box
// elsewhere.
bool isTablet() { return dev::facts().idiom == dev::InterfaceIdiom::Pad; }

bool knownOrientation() {
  auto o = ui::Application::shared().statusBarOrientation();
  return o == ui::InterfaceOrientation::Portrait || o == ui::InterfaceOrientation::PortraitUpsideDown ||
         o == ui::InterfaceOrientation::LandscapeLeft || o == ui::InterfaceOrientation::LandscapeRight;
}

// Works byte by byte. The unsigned char parameter is needed because std::tolower is undefined for
// negative values, which the bytes of non-ASCII text have where char is signed.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool equalsIgnoringCase(const std::string& a, const std::string& b) { return lower(a) == lower(b); }

// Style value of the key as text; empty when missing.
std::string styleText(const ns::Dictionary& style, std::string_view key) {
  const ns::Value* v = kvxObjectForKey(style, key);
  return v ? v->stringValue() : std::string();
}

// A picture without any area counts as missing, so CreateButton treats it like one that did not
// load.
cg::ImagePtr loadedImage(const std::string& name) {
  auto img = imageKvxNamed(name);
  if (img && img->size().width > 0 && img->size().height > 0) return img;
  return nullptr;
}

// The box on top of the key window that shows the same content, ignoring case.
bool duplicateOnTop(const std::string& content) {
  // Only the frontmost subview is looked at: the same content in a box further down, or covered by
  // another view, is not a duplicate.
  ui::Window* key = ui::Application::shared().keyWindow();
  if (!key || key->subviews().empty()) return false;
  auto* top = dynamic_cast<KVXUIMessageBox*>(key->subviews().back().get());
  return top && equalsIgnoringCase(top->m_nsContent(), content);
}

}  // namespace

KVXUIMessageBox::KVXUIMessageBox(const cg::Rect& frame) : ui::View(frame) {
  // The first box gets the dark backdrop and later ones stay clear, so the darkness does not add
  // up. The count is read at construction, before showForView raises it for this box.
  if (g_count < 1) setBackgroundColor(cg::Color(0, 0, 0, 0.7));
  else setBackgroundColor(cg::Color::clear());
  setOpaque(false);
}

KVXUIMessageBox::~KVXUIMessageBox() { bDismiss_ = true; }

std::shared_ptr<KVXUIMessageBox> KVXUIMessageBox::initWithFrame(const cg::Rect& frame, int32_t nBoxType,
                                                                std::weak_ptr<KVXUIMessageBoxDelegate> delegate,
                                                                Block block) {
  // The box must be owned by a shared_ptr: showForView, pressed and hide call shared_from_this,
  // which throws for an object without such an owner.
  auto box = std::make_shared<KVXUIMessageBox>(frame);
  box->m_nType_ = nBoxType;
  box->m_pDelegate_ = std::move(delegate);
  box->blockcomple_ = std::move(block);
  if (!isTablet()) {
    // Only notices touches: no action, and it never begins.
    box->panRecognizer_ = std::make_shared<ui::PanGestureRecognizer>();
    box->panRecognizer_->maximumNumberOfTouches = 1;
    box->panRecognizer_->setDelegate(std::static_pointer_cast<KVXUIMessageBox>(box));
    box->addGestureRecognizer(box->panRecognizer_);
  }
  return box;
}

// The texts are only stored here. They reach the buttons, or the tablet alert, during showForView,
// so this has to be called before it.
void KVXUIMessageBox::setButtonText(const std::string& ok, const std::string& cancel) {
  m_nsOK_ = ok;
  m_nsCancel_ = cancel;
}

std::vector<std::shared_ptr<KVXUIMessageBox>> KVXUIMessageBox::shownBoxes() { return g_shown; }
int64_t KVXUIMessageBox::shownBoxCount() { return g_count; }

void KVXUIMessageBox::resetForTests() {
  // The lists are moved into locals first, so the boxes are released at the end of the function,
  // when the shared lists and the count are already back at their starting state.
  auto boxes = std::move(g_shown);
  g_shown.clear();
  g_count = 0;
  auto tablets = std::move(g_tabletBoxes);
  g_tabletBoxes.clear();
}

// Asks the kvxMsgBoxSetProperties: handler for a style, passing the box itself. No answer, or one
// that is not a dictionary, becomes an empty dictionary and leaves the fields as they are. One
// show asks twice, in showForView and again in CreateButton, so both answers must carry the same
// margin.
ns::Dictionary KVXUIMessageBox::styleDictionary() {
  auto self = shared_from_this();
  auto answer = kvxperformSelector(self.get(), "kvxMsgBoxSetProperties:", ns::Value(self));
  if (answer && answer->isDictionary()) return answer->dictionary();
  return {};
}

// Extra inset on both the left and the right of the content, 0 when the style gives none. It
// therefore costs the text twice its value in width.
double KVXUIMessageBox::readMargin(const ns::Dictionary& style) const {
  std::string j = styleText(style, "kvxMsgBoxXMargin");
  return j.empty() ? 0 : ns::textDoubleValue(j);
}

// A missing or empty value leaves its field unchanged, so a setting from an earlier show stays in
// force. It must run before CreateButton, which reads the image names, the title colours and the
// side for Cancel.
void KVXUIMessageBox::applyStyle(const ns::Dictionary& style) {
  auto set = [&](std::string_view key, std::string& field) {
    std::string v = styleText(style, key);
    if (!v.empty()) field = v;
  };
  set("kvxMsgBoxBackColor", nsBackColor_);
  set("kvxMsgBoxTitleBackColor", nsTitleBackColor_);
  set("kvxMsgBoxBtnOKImg", nsBtnOKImg_);
  set("kvxMsgBoxBtnOKTitleColor", nsBtnOKTitleColor_);
  set("kvxMsgBoxBtnCancelImg", nsBtnCancelImg_);
  set("kvxMsgBoxBtnCancelTitleColor", nsBtnCancelTitleColor_);
  if (std::string r = styleText(style, "kvxMsgBoxCornRadius"); !r.empty()) fBorderCornerRadius_ = ns::textDoubleValue(r);
  if (std::string a = styleText(style, "kvxMsgBoxTitleAlignment"); !a.empty()) {
    a = lower(a);
    // drawRect reads these codes: 0 is left, 1 centred, 2 right. An unknown word counts as left.
    nTitleAligment_ = a == "right" ? 2 : a == "center" ? 1 : 0;
  }
  // With 0 drawRect draws a line under the title; with 1 it leaves that line out. CreateButton may
  // still turn 0 into 1.
  if (std::string p = styleText(style, "kvxMsgBoxSepLinePos"); !p.empty()) nSeperLineForBottom_ = lower(p) == "bottom" ? 1 : 0;
  if (std::string l = styleText(style, "kvxMsgBoxLeftCancel"); !l.empty()) bShowCancelLeft_ = ns::textIntValue(l) > 0;
}

// Top of the vertically centred box in view coordinates. A view 568 high and a box 175 high give
// 284 - 88 = 196. Layout and drawRect both use it, so m_fBoxHeight_ must be final before the first
// call, or text and panel would drift apart.
double KVXUIMessageBox::boxTop() const {
  return bounds().size.height / 2 - std::round(m_fBoxHeight_ / 2);
}

// The view argument is not used; the box goes into the application's key window. Off tablets the
// order is: measure, fix the box height, place the text, place the buttons, hide older boxes, then
// add this one.
void KVXUIMessageBox::showForView(ui::View*, bool animated) {
  if (m_nsTitle_.empty()) m_nsTitle_ = kvxMsgBoxDefaultTitle;
  bDismiss_ = false;
  auto self = std::static_pointer_cast<KVXUIMessageBox>(shared_from_this());

  if (isTablet()) {
    std::vector<std::string> others;
    if (m_nType_ == 3) others.push_back(kvxMsgBoxDefaultCancel);
    MacAlertView_ = std::make_shared<ui::AlertView>(m_nsTitle_, m_nsContent_,
                                                    std::static_pointer_cast<ui::AlertViewDelegate>(self), m_nsOK_,
                                                    others);
    MacAlertView_->setTag(tag());
    g_tabletBoxes.push_back(self);
    MacAlertView_->show();
    return;
  }

  ++g_count;
  if (!knownOrientation()) return;

  ui::WindowPtr key = ui::Application::shared().sharedKeyWindow();
  if (!key) return;
  // The view covers the whole window; the visible panel is just the part that drawRect paints
  // around the middle.
  setFrame(key->frame());
  ns::Dictionary style = styleDictionary();
  double J = readMargin(style);
  fMargin_ = J;

  // The text starts A = 66 points below the box top, just under the title line that drawRect puts
  // at 64. B = 94 is the height of the box without its text and without the button row.
  const double A = 66;
  const double B = A + 5 + 2 + 15 + 6;
  const double W = bounds().size.width, H = bounds().size.height;
  const double statusBar = kvxStatusBarHeight();

  if (!m_pTextView_) {
    m_pTextView_ = std::make_shared<ui::TextView>();
    addSubview(m_pTextView_);
  }
  // Leaves J + 17 points free on each side, matching the text view's x below. A window 320 wide
  // with J = 0 gives 286.
  double widthLimit = W - 30 - 4 - 2 * J;
  double heightLimit = H - statusBar - B;
  cg::Size measured = kvxSizeWithFont(m_nsContent_, m_ContentFont_, cg::Size(widthLimit, heightLimit),
                                      cg::LineBreakMode::CharWrap);
  // The line height is cut to whole points for the integer division below, and held at 1 or more
  // so that it cannot divide by zero.
  int64_t L = static_cast<int64_t>(m_ContentFont_.lineHeight());
  if (L < 1) L = 1;
  int64_t mh = static_cast<int64_t>(measured.height);
  // Rounds up to whole lines: 53 points at L = 17 are 3 lines and a rest of 2, so 4. Without a
  // rest, a text within 15 points of the width limit still gets one more line, for example 272
  // wide with a limit of 286.
  int64_t lines = mh / L;
  if (mh % L != 0) ++lines;
  else if (measured.width + 15 > widthLimit) ++lines;
  double contentHeight;
  // Below two lines the height is a fixed 30. Two to four lines get a spare line and 3 extra
  // points per line; longer texts get a flat 20 per line. With L = 17, three lines give 4 * 20 =
  // 80 and five give 100.
  if (lines < 2) contentHeight = 30;
  else if (lines <= 4) contentHeight = static_cast<double>((lines + 1) * (L + 3));
  else contentHeight = static_cast<double>(lines * 20);

  m_fBoxHeight_ = B + contentHeight;
  // Limits the box on a long text. A view 568 high with a status bar of 20 gives a cap of 460 and
  // leaves 390 for the text view.
  double cap = H - statusBar - 88;
  if (m_fBoxHeight_ > cap) {
    m_fBoxHeight_ = cap;
    contentHeight = cap - 70;
  }
  applyStyle(style);
  // Types other than 0 get 50 points for the button row, added after the cap, so a capped box of
  // 460 becomes 510. This has to precede boxTop() below, which centres on the final height.
  if (m_nType_ != 0) m_fBoxHeight_ += 50;

  double contentY = boxTop() + A;
  m_pTextView_->setFrame(cg::Rect(J + 17, contentY, widthLimit, contentHeight));
  m_pTextView_->textAlignment = lines == 1 ? cg::TextAlignment::Center : cg::TextAlignment::Left;
  m_pTextView_->setBackgroundColor(cg::Color::clear());
  m_pTextView_->setFont(m_ContentFont_);
  m_pTextView_->textColor = cg::Color::black();
  m_pTextView_->editable = false;
  m_pTextView_->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(self));
  // The attributed text is used only while its string still equals the content; if the content was
  // changed after setTextArrtibutes, the plain text is shown.
  if (m_contentAttributed_ && m_contentAttributed_->string() == m_nsContent_)
    m_pTextView_->setAttributedText(m_contentAttributed_);
  else
    m_pTextView_->setText(m_nsContent_);

  // The close button is made on the first show that wants one; a later show only switches its
  // visibility.
  if (bHasClose_ && !ButtonClose_) {
    ButtonClose_ = std::make_shared<ui::Button>();
    if (auto img = imageKvxNamed("KVXButtonClose.png")) ButtonClose_->setBackgroundImage(img, ui::ControlStateNormal);
    ButtonClose_->setTag(kvxMsgBoxTagClose);
    ButtonClose_->setTitleColor(cg::Color::black(), ui::ControlStateNormal);
    cg::Rect cf = m_pTextView_->frame();
    // Measured from the text's top right corner: 44 above the text is 66 - 44 = 22 points below
    // the box top, inside the title area.
    ButtonClose_->setFrame(cg::Rect(cf.origin.x + cf.size.width - 30, cf.origin.y - 44, 20, 20));
    ButtonClose_->showsTouchWhenHighlighted = true;
    // The box owns the button and the button owns this handler, so a shared_ptr captured here
    // would close a cycle and the box would never be freed.
    std::weak_ptr<KVXUIMessageBox> weak = self;
    ButtonClose_->addTarget(this, [weak](ui::Control& c, const ui::Event*) {
      if (auto b = weak.lock()) b->OnButtonClick(dynamic_cast<ui::Button*>(&c));
    }, ui::ControlEventTouchUpInside);
    addSubview(ButtonClose_);
  } else if (ButtonClose_) {
    ButtonClose_->setHidden(!bHasClose_);
  }

  // Must follow the setFrame of the text view, because the buttons are placed from its frame.
  CreateButton();
  setCenter(key->center());
  // Shrinks and hides the boxes already up. This box must not be in g_shown yet, or it would be
  // hidden as well.
  for (auto& shown : g_shown) showWithAnimated(shown.get(), false);
  // One dimming view serves the whole window. The box that finds none makes it and keeps it in
  // pBackView_; boxes shown over it have no pBackView_ of their own. It is added before the box so
  // that it lies underneath.
  if (!key->viewWithTag(kvxTagDimmingView)) {
    pBackView_ = std::make_shared<ui::View>(bounds());
    pBackView_->setBackgroundColor(cg::Color(0, 0, 0, 0.3));
    pBackView_->setTag(kvxTagDimmingView);
    key->addSubview(pBackView_);
  }
  key->addSubview(self);
  setNeedsDisplay();
  g_shown.push_back(self);
  key->bringSubviewToFront(this);
  // The backdrop colour belongs to the full-window view and would be scaled along with it, so it
  // is cleared before the animation and the dimming view alone darkens the window.
  if (animated) {
    setBackgroundColor(cg::Color::clear());
    showWithAnimated(this, true);
  }
}

// Makes both buttons once, then titles, dresses and places them anew on each call. Without a text
// view there is nothing to place them by, so it returns.
void KVXUIMessageBox::CreateButton() {
  if (!m_pTextView_) return;
  cg::Rect cf = m_pTextView_->frame();
  double bottom = std::trunc(cf.origin.y + cf.size.height);
  double J = readMargin(styleDictionary());
  // Takes the style margin back out, so the button row keeps its width whatever J is. With W = 320
  // and J = 20 the text is at 37 and 246 wide, which gives L = 17 and Wd = 286.
  double L = cf.origin.x - J;
  double Wd = cf.size.width + 2 * J;
  auto self = std::static_pointer_cast<KVXUIMessageBox>(shared_from_this());
  auto make = [&](std::shared_ptr<ui::Button>& b) {
    // An existing button is kept, so showing again does not add a second click handler.
    if (b) return;
    b = std::make_shared<ui::Button>();
    b->setTag(0);
    b->showsTouchWhenHighlighted = true;
    std::weak_ptr<KVXUIMessageBox> weak = self;
    b->addTarget(this, [weak](ui::Control& c, const ui::Event*) {
      if (auto box = weak.lock()) box->OnButtonClick(dynamic_cast<ui::Button*>(&c));
    }, ui::ControlEventTouchUpInside);
    addSubview(b);
  };
  make(ButtonOK_);
  make(ButtonCancel_);
  ButtonOK_->setTitle(m_nsOK_, ui::ControlStateNormal);
  ButtonCancel_->setTitle(m_nsCancel_, ui::ControlStateNormal);

  const bool two = m_nType_ == 3;
  const std::string second = two ? "KVXButtonBackMiddle.png" : "KVXButtonBack.png";
  // Returns whether the button got a picture; sets its default title colour.
  auto dress = [&](ui::Button& b, const std::string& configured, const std::string& firstDefault,
                   const std::string& colorText, bool isOK) {
    cg::ImagePtr img;
    std::optional<cg::Color> title;
    // A configured image rules out the defaults: if it does not load, the button goes without a
    // picture. With no configured name, the first default is tried and then the shared back image.
    if (!configured.empty()) {
      img = loadedImage(configured);
      if (!isOK) title = cg::Color::black();
    } else if ((img = loadedImage(firstDefault))) {
      title = isOK ? colorWithKvxRGBStr("218,218,218") : cg::Color::black();
    } else {
      img = imageKvxNamed(second);
      title = cg::Color::black();
    }
    b.setBackgroundImage(img, ui::ControlStateNormal);
    // A title colour from the style wins over the colour that came with the picture.
    if (!colorText.empty()) title = colorWithKvxRGBStr(colorText);
    if (title) b.setTitleColor(*title, ui::ControlStateNormal);
    return img != nullptr;
  };
  bool okImage = dress(*ButtonOK_, nsBtnOKImg_, "kvxButtonRed.png", nsBtnOKTitleColor_, true);
  bool cancelImage = dress(*ButtonCancel_, nsBtnCancelImg_, "kvxDialogCancel.png", nsBtnCancelTitleColor_, false);
  // With two buttons, a picture on OK also counts for Cancel, which then takes the same 10-point
  // gap and stands level with OK.
  if (two) cancelImage = cancelImage || okImage;

  const double cap = bounds().size.height - kvxStatusBarHeight() - 88;
  auto place = [&](ui::Button& b, double x, double w, bool hasImage) {
    // Without a picture the button starts 20 below the text, which leaves room for the separator
    // line drawn at 10.
    cg::Rect r(x, bottom + (hasImage ? 10 : 20), w, 35);
    // Only for boxes at the height cap. In a view 568 high with a status bar of 20, the capped box
    // of 510 has its text end at 485; the button would span 495 to 530, so it is moved to 485 and
    // made 30 high.
    if (m_fBoxHeight_ >= cap && r.origin.y + r.size.height >= m_fBoxHeight_) {
      r.origin.y = m_fBoxHeight_ - 25;
      r.size.height = 30;
    }
    b.setFrame(r);
    b.setHidden(false);
  };
  bool anyImage = false;
  // Type 0 has no button, 1 has OK, 2 has Cancel, 3 has both. The tag is the index the callbacks
  // receive: 0 for a single button of either kind, and with two buttons 0 for OK and 1 for Cancel.
  switch (m_nType_) {
    case 0:
      ButtonOK_->setHidden(true);
      ButtonCancel_->setHidden(true);
      break;
    case 1:
      ButtonCancel_->setHidden(true);
      place(*ButtonOK_, L + (Wd - 120) / 2, 120, okImage);
      anyImage = okImage;
      break;
    case 2:
      ButtonOK_->setHidden(true);
      // Needed when the same box was shown as type 3 before, which left the tag at 1.
      ButtonCancel_->setTag(0);
      place(*ButtonCancel_, L + 20, Wd - 40, cancelImage);
      anyImage = cancelImage;
      break;
    case 3: {
      // Takes off 20 points at each end and 20 between the buttons, then halves in whole points:
      // Wd = 286 gives 226 / 2 = 113. The buttons then start at 37 and 170, and the second ends at
      // 283, 20 short of the row's end.
      double w = static_cast<double>(static_cast<int64_t>(Wd - 60) / 2);
      double first = L + 20, next = L + 20 + w + 20;
      // bShowCancelLeft_ swaps the places only; the tags stay, so callers get the same index in
      // either arrangement.
      place(*ButtonOK_, bShowCancelLeft_ ? next : first, w, okImage);
      place(*ButtonCancel_, bShowCancelLeft_ ? first : next, w, cancelImage);
      ButtonCancel_->setTag(1);
      anyImage = okImage || cancelImage;
      break;
    }
    default:
      ButtonOK_->setHidden(true);
      ButtonCancel_->setHidden(true);
      anyImage = true;  // no visible button, no lines
      break;
  }
  // Buttons without pictures are set off by thin lines instead.
  if (!anyImage && m_nType_ != 0) {
    auto line = [&](int64_t tagValue, const cg::Rect& r) {
      // The lines are found again by tag, so another show moves them rather than adding more.
      ui::View* v = viewWithTag(tagValue);
      if (!v) {
        auto made = std::make_shared<ui::View>(r);
        made->setTag(tagValue);
        made->setBackgroundColor(colorWithKvxRGBStr("204,204,204"));
        addSubview(made);
      } else {
        v->setFrame(r);
      }
    };
    line(kvxMsgBoxTagSepHorizontal, cg::Rect(L, bottom + 10, Wd, 1));
    if (two) line(kvxMsgBoxTagSepVertical, cg::Rect(L + Wd / 2, bottom + 10, 1, 45));
    // Overrides the style, so that drawRect leaves out the line under the title once the lines at
    // the buttons are there.
    nSeperLineForBottom_ = 1;
  }
}

void KVXUIMessageBox::drawRect(const cg::Rect&) {
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  ctx->saveGState();
  // From here on y = 0 is the top of the box, the same origin the text and buttons were placed
  // from.
  ctx->translateCTM(0, boxTop());
  // A radius of zero or less, from the style or from never being set, falls back to 5.
  if (fBorderCornerRadius_ <= 0) fBorderCornerRadius_ = 5;
  const double r = fBorderCornerRadius_;
  const double W = bounds().size.width;
  const double P = m_fBoxHeight_ - 6;
  cg::Color panel = colorTextOr(nsBackColor_.empty() ? "212,212,212" : nsBackColor_,
                                 cg::Color(212.0 / 255, 212.0 / 255, 212.0 / 255, 1));
  if (nsBackColor_.empty()) panel = cg::Color(212.0 / 255, 212.0 / 255, 212.0 / 255, 1);
  // Rounded rectangle set in by 15 points on each side of the W by P area: with W = 320 it runs
  // from x = 15 to 305. Each arc is joined to the one before by a straight edge, so the arcs must
  // stay in this order.
  auto outline = [&] {
    ctx->beginPath();
    ctx->addArc(r + 15, r + 15, r, M_PI, 1.5 * M_PI, false);
    ctx->addArc(W - r - 15, r + 15, r, 1.5 * M_PI, 2 * M_PI, false);
    ctx->addArc(W - r - 15, P - r - 15, r, 0, 0.5 * M_PI, false);
    ctx->addArc(r + 15, P - r - 15, r, 0.5 * M_PI, M_PI, false);
    ctx->closePath();
  };
  // Clipping to the outline lets the fills below be plain full-width rectangles; their corners are
  // cut off here.
  outline();
  ctx->clip();
  // A see-through style colour tints the box; what lies under the box never shows through it.
  ctx->setFillColor(cg::Color::white());
  ctx->fillRect(cg::Rect(0, 0, W, P));
  ctx->setFillColor(panel);
  ctx->fillRect(cg::Rect(0, 0, W, P));
  std::optional<cg::Color> band;
  if (!nsTitleBackColor_.empty()) {
    // The fallback has alpha 1, so a title colour given as three numbers is opaque even over a
    // see-through panel colour.
    band = colorTextOr(nsTitleBackColor_, cg::Color(panel.r, panel.g, panel.b, 1));
    ctx->setFillColor(*band);
    ctx->fillRect(cg::Rect(0, 0, W, 64));
  }
  if (nSeperLineForBottom_ == 0) {
    ctx->setStrokeColor(cg::Color(0.8, 0.8, 0.8, 0.8));
    ctx->setLineWidth(1);
    ctx->strokeLineSegments({cg::Point(0, 64), cg::Point(W, 64)});
  }
  cg::Size ts = cg::sizeWithFont(m_nsTitle_, m_TitleFont_);
  double x = nTitleAligment_ == 1 ? (W - ts.width) / 2 : nTitleAligment_ == 2 ? W - ts.width - 20 : 20;
  // Centres the title between y = 20 and y = 64: a text 20 high is drawn at 20 + 12 = 32.
  cg::drawText(*ctx, m_nsTitle_, cg::Point(x, 20 + (44 - ts.height) / 2), m_TitleFont_, cg::Color::black());
  // The outline is built again for the stroke. The clip is still in force, so only the inner half
  // of the 4-point border shows.
  outline();
  ctx->setStrokeColor(band ? *band : panel);
  ctx->setLineWidth(4);
  ctx->strokePath();
  ctx->restoreGState();
}

// The button is null when the sender was not a ui::Button. The close button just hides the box:
// neither block nor delegate hears of it, so its tag must differ from the answer tags 0 and 1.
void KVXUIMessageBox::OnButtonClick(ui::Button* button) {
  if (!button) return;
  if (button->tag() == kvxMsgBoxTagClose) {
    hide();
    return;
  }
  pressed(button->tag());
}

void KVXUIMessageBox::pressed(int64_t index) {
  // Keeps the box alive to the end of the method, since the block or hide() may drop the last
  // other reference.
  auto keep = shared_from_this();
  if (blockcomple_) {
    // A box shown from the block is made as if it were the only one.
    --g_count;
    // A copy is run, so the function stays valid even if the block leads to blockcomple_ being
    // replaced.
    Block block = blockcomple_;
    block(index);
    ++g_count;
  }
  // Must come before hide(), which drops the delegate.
  if (auto d = m_pDelegate_.lock()) d->KVXUIMessageBox_clickedButtonAtIndex(*this, index);
  hide();
}

// The answer from a tablet alert, in the same order: block, then delegate. hide() is not called,
// because on this path the box was neither counted nor added to a window.
void KVXUIMessageBox::clickedButtonAtIndex(ui::AlertView&, int64_t index) {
  auto keep = shared_from_this();
  if (blockcomple_) blockcomple_(index);
  if (auto d = m_pDelegate_.lock()) d->KVXUIMessageBox_clickedButtonAtIndex(*this, index);
  // Lets kvxWaitForMessageBox finish.
  bDismiss_ = true;
  m_pDelegate_.reset();
  // Gives up the reference that kept the box alive while the alert was up; the local one lasts
  // until the return.
  g_tabletBoxes.erase(std::remove(g_tabletBoxes.begin(), g_tabletBoxes.end(), keep), g_tabletBoxes.end());
}

// A touch on a box of type 0, which has no buttons, dismisses it. The answer is false in each
// case, so the recognizer takes no touches away from buttons or text.
bool KVXUIMessageBox::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, ui::Touch&) {
  if (m_nType_ == 0 && !bDismiss_) {
    // Leave the touch delivery before the box leaves the tree.
    std::weak_ptr<KVXUIMessageBox> weak = std::static_pointer_cast<KVXUIMessageBox>(shared_from_this());
    gcd::async(gcd::mainQueue(), [weak] {
      if (auto b = weak.lock()) b->hide();
    });
  }
  return false;
}

// Takes the box down without telling block or delegate. The order matters: the box must leave
// g_shown before the back of the list is shown again, or it would bring itself back.
void KVXUIMessageBox::hide() {
  // The list and the superview may hold the last references, and both are released below while
  // members are still in use.
  auto keep = shared_from_this();
  // Held at zero, so a hide too many cannot push the count negative and affect the backdrop of
  // later boxes.
  g_count = std::max<int64_t>(g_count - 1, 0);
  ns::logIf(kvxLogBitDump, "MessageBox = hide");
  m_pDelegate_.reset();
  bDismiss_ = true;
  if (panRecognizer_) {
    removeGestureRecognizer(panRecognizer_.get());
    panRecognizer_.reset();
  }
  // The dimming view goes when at most one box is still counted, and only through the box that
  // made it.
  if (g_count < 2 && pBackView_) {
    pBackView_->removeFromSuperview();
    pBackView_.reset();
  }
  g_shown.erase(std::remove_if(g_shown.begin(), g_shown.end(), [this](const auto& b) { return b.get() == this; }),
                g_shown.end());
  if (!g_shown.empty()) showWithAnimated(g_shown.back().get(), true);
  removeFromSuperview();
}

// Removes the views only; g_count and g_shown remain the business of hide().
void KVXUIMessageBox::animationDidStop(const std::string&, bool, void*) {
  auto keep = shared_from_this();
  ns::logIf(kvxLogBitDump, "MessageBox = animationDidStop");
  if (g_count < 2 && pBackView_) {
    pBackView_->removeFromSuperview();
    pBackView_.reset();
  }
  removeFromSuperview();
  bDismiss_ = true;
}

// Pops a view in, or shrinks it away, over 0.4 seconds. Both lists end with the identity, so a box
// hidden here is not left scaled when hide() shows it again.
void KVXUIMessageBox::showWithAnimated(ui::View* view, bool bShow) {
  if (!view) return;
  auto anim = std::make_shared<ui::KeyframeAnimation>("transform");
  anim->duration = 0.4;
  if (bShow) {
    anim->values = {cg::AffineTransform::scale(0.01, 0.01), cg::AffineTransform::scale(1.1, 1.1),
                    cg::AffineTransform::scale(0.9, 0.9), cg::AffineTransform::identity()};
  } else {
    anim->values = {cg::AffineTransform::scale(0.9, 0.9), cg::AffineTransform::scale(1.1, 1.1),
                    cg::AffineTransform::scale(0.01, 0.01), cg::AffineTransform::identity()};
  }
  // Fractions of the duration: the four sizes fall at 0.08, 0.2, 0.3 and 0.4 seconds.
  anim->keyTimes = {0.2, 0.5, 0.75, 1.0};
  anim->timingFunctions = {ui::TimingFunction::easeInEaseOut(), ui::TimingFunction::easeInEaseOut()};
  view->layer()->addAnimation(anim, "transform");
  // Takes effect at once and does not wait for the animation to end.
  view->setHidden(!bShow);
}

// Styles the first occurrence of the text in the content; an empty text, or one that does not
// occur, changes nothing. The content has to be set beforehand.
void KVXUIMessageBox::setTextArrtibutes(const cg::TextAttributes& attributes, const std::string& text) {
  if (text.empty()) return;
  size_t at = m_nsContent_.find(text);
  if (at == std::string::npos) return;
  // Runs pile up over the current content; a changed content starts afresh.
  if (!m_contentAttributed_ || m_contentAttributed_->string() != m_nsContent_)
    m_contentAttributed_ = cg::AttributedString(m_nsContent_);
  // find counts bytes, but attribute ranges count UTF-16 units, so both ends are converted. In "é
  // 5" the digit is at byte 3 but at unit 2.
  m_contentAttributed_->addAttributes(attributes, ns::utf16Length(m_nsContent_.substr(0, at)),
                                      ns::utf16Length(text));
  // A box already laid out is updated at once; otherwise showForView picks up the attributed text.
  if (m_pTextView_) m_pTextView_->setAttributedText(m_contentAttributed_);
}

// --- entry points ---

ui::ViewPtr kvxShowMessageBoxEx(const std::string& content, const std::string& title,
                                const std::vector<std::string>& buttons, int32_t nType,
                                std::weak_ptr<KVXUIMessageBoxDelegate> delegate, bool bHasClose,
                                KVXUIMessageBox::Block block, bool animated) {
  // Nothing is shown for empty content or for a repeat of the box on top. The caller then gets
  // null and the block never runs, so no cleanup should depend on it.
  if (content.empty() || duplicateOnTop(content)) return nullptr;
  std::string t = title.empty() ? kvxMsgBoxDefaultTitle : title;
  std::string ok = buttons.size() > 0 ? buttons[0] : kvxMsgBoxDefaultOK;
  // Only the first two texts are used, the first for OK and the second for Cancel; a missing one
  // gets its default.
  std::string cancel = buttons.size() > 1 ? buttons[1] : kvxMsgBoxDefaultCancel;
  // On a tablet the returned view is the AlertView itself, so callers must not assume a
  // KVXUIMessageBox.
  if (isTablet()) {
    std::vector<std::string> others;
    if (nType == 3) others.push_back(cancel);
    auto alert = std::make_shared<ui::AlertView>(t, content, std::weak_ptr<ui::AlertViewDelegate>(), ok, others);
    kvxshowWithCompletionHandler(alert, std::move(block));
    return alert;
  }
  auto box = KVXUIMessageBox::initWithFrame(ui::Screen::mainScreen().bounds(), nType, std::move(delegate),
                                            std::move(block));
  box->setM_nsContent(content);
  box->setButtonText(ok, cancel);
  box->setM_nsTitle(t);
  box->setBHasClose(bHasClose);
  box->showForView(ui::Application::shared().keyWindow(), animated);
  return box;
}

// Passes no button texts, so the defaults apply, and no block, so the answer is not reported.
ui::ViewPtr kvxShowMessageWithTitleAnimated(const std::string& content, const std::string& title, bool animated) {
  return kvxShowMessageBoxEx(content, title, {}, kvxMsgBoxDefaultType, {}, false, nullptr, animated);
}
ui::ViewPtr kvxShowMessage(const std::string& content) { return kvxShowMessageWithTitleAnimated(content, "", true); }
ui::ViewPtr kvxShowMessageWithTitle(const std::string& content, const std::string& title) {
  return kvxShowMessageWithTitleAnimated(content, title, true);
}
ui::ViewPtr kvxShowMessageBoxAnimated(const std::string& content, const std::string& title,
                                      const std::vector<std::string>& buttons, int32_t nType,
                                      KVXUIMessageBox::Block block, bool animated) {
  return kvxShowMessageBoxEx(content, title, buttons, nType, {}, false, std::move(block), animated);
}
ui::ViewPtr kvxShowMessageBox(const std::string& content, const std::string& title,
                              const std::vector<std::string>& buttons, int32_t nType, KVXUIMessageBox::Block block) {
  return kvxShowMessageBoxEx(content, title, buttons, nType, {}, false, std::move(block), true);
}
ui::ViewPtr kvxShowMessageBoxWithDelegate(const std::string& content, const std::string& title,
                                          const std::vector<std::string>& buttons, int32_t nType,
                                          std::weak_ptr<KVXUIMessageBoxDelegate> delegate,
                                          KVXUIMessageBox::Block block) {
  return kvxShowMessageBoxEx(content, title, buttons, nType, std::move(delegate), false, std::move(block), true);
}

// Unlike kvxShowMessageBoxEx this returns a box on tablets too, with the alert made inside
// showForView. The view argument is not used.
KVXUIMessageBoxPtr showMessageBox(ui::View&, const std::string& content, int32_t nType, int32_t nTag,
                                  std::weak_ptr<KVXUIMessageBoxDelegate> delegate, const std::string& title,
                                  const std::string& ok, const std::string& cancel, bool animated) {
  if (content.empty() || duplicateOnTop(content)) return nullptr;
  // Type 0 means no particular type here and is replaced by the default.
  if (nType == 0) nType = kvxMsgBoxDefaultType;
  auto box = KVXUIMessageBox::initWithFrame(ui::Screen::mainScreen().bounds(), nType, std::move(delegate));
  // Set before showing, because on tablets the alert takes over the tag in showForView.
  box->setTag(nTag);
  box->setM_nsContent(content);
  box->setM_nsTitle(title.empty() ? kvxMsgBoxDefaultTitle : title);
  box->setButtonText(ok.empty() ? kvxMsgBoxDefaultOK : ok, cancel.empty() ? kvxMsgBoxDefaultCancel : cancel);
  box->showForView(ui::Application::shared().keyWindow(), animated);
  return box;
}
// The shorter overloads pass empty texts, which the full one replaces with the default title and
// button texts.
KVXUIMessageBoxPtr showMessageBox(ui::View& view, const std::string& content, int32_t nType,
                                  std::weak_ptr<KVXUIMessageBoxDelegate> delegate) {
  return showMessageBox(view, content, nType, 0, std::move(delegate), "", "", "", true);
}
KVXUIMessageBoxPtr showMessageBox(ui::View& view, const std::string& content, int32_t nType, int32_t nTag) {
  return showMessageBox(view, content, nType, nTag, {}, "", "", "", true);
}
KVXUIMessageBoxPtr showMessageBox(ui::View& view, const std::string& content, int32_t nType, int32_t nTag,
                                  std::weak_ptr<KVXUIMessageBoxDelegate> delegate) {
  return showMessageBox(view, content, nType, nTag, std::move(delegate), "", "", "", true);
}
KVXUIMessageBoxPtr showMessageBox(ui::View& view, const std::string& content, int32_t nType, int32_t nTag,
                                  std::weak_ptr<KVXUIMessageBoxDelegate> delegate, const std::string& title) {
  return showMessageBox(view, content, nType, nTag, std::move(delegate), title, "", "", true);
}
KVXUIMessageBoxPtr showMessageBox(ui::View& view, const std::string& content, int32_t nType, int32_t nTag,
                                  std::weak_ptr<KVXUIMessageBoxDelegate> delegate, const std::string& title,
                                  const std::string& ok, const std::string& cancel) {
  return showMessageBox(view, content, nType, nTag, std::move(delegate), title, ok, cancel, true);
}

// Keeps the main loop running until the box is answered or hidden, or the time is up. showForView
// clears the flag being watched. A null box, as returned for empty or repeated content, counts as
// done.
bool kvxWaitForMessageBox(const KVXUIMessageBoxPtr& box, double limitSeconds) {
  if (!box) return true;
  return gcd::runMainLoopUntil([&] { return box->bDismiss(); },
                               std::chrono::duration<double>(limitSeconds));
}

// --- completion blocks on platform alerts and action sheets ---

namespace {

// Stands in as the delegate of one alert or sheet, runs the block on the click and gives the
// former delegate its place back. The former delegate is held weakly, so it is not kept alive by
// this.
class BlockAttachment : public ui::AlertViewDelegate, public ui::ActionSheetDelegate {
 public:
  std::function<void(int64_t)> block;
  std::weak_ptr<ui::AlertViewDelegate> keptAlertDelegate;
  std::weak_ptr<ui::ActionSheetDelegate> keptSheetDelegate;
  void clickedButtonAtIndex(ui::AlertView& alert, int64_t index) override;
  void clickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) override;
};

// Owns the attachments, keyed by the address of their alert or sheet, until the click. Being a
// function-local static, it is built on first use, whatever the order in which other statics are
// initialised.
std::map<const ui::View*, std::shared_ptr<BlockAttachment>>& attachments() {
  static std::map<const ui::View*, std::shared_ptr<BlockAttachment>> m;
  return m;
}

[[maybe_unused]] const bool kResetBlocks = gcd::registerTestReset("kvxblock", [] { attachments().clear(); });

void BlockAttachment::clickedButtonAtIndex(ui::AlertView& alert, int64_t index) {
  // Holds this object alive: the erase below drops the map's reference, and the block is still to
  // be read.
  auto self = attachments()[&alert];
  attachments().erase(&alert);
  // The entry is gone and the old delegate restored before the block runs, so the block can
  // configure the same alert afresh.
  alert.setDelegate(keptAlertDelegate);
  if (block) block(index);
}

// Same order as for alerts: hold, erase, restore the delegate, then run the block.
void BlockAttachment::clickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) {
  auto self = attachments()[&sheet];
  attachments().erase(&sheet);
  sheet.setDelegate(keptSheetDelegate);
  if (block) block(index);
}

// Finds or makes the one attachment of a view and puts in the new block, replacing an earlier one.
// isNew tells the caller whether the view's present delegate still has to be saved.
std::shared_ptr<BlockAttachment> attach(const ui::View& view, std::function<void(int64_t)> block, bool& isNew) {
  auto& slot = attachments()[&view];
  isNew = !slot;
  if (!slot) slot = std::make_shared<BlockAttachment>();
  slot->block = std::move(block);
  return slot;
}

}  // namespace

// An empty block returns early and leaves the delegate, and any earlier attachment, as they are.
void kvxconfig(ui::AlertView& alert, std::function<void(int64_t)> block) {
  if (!block) return;
  bool isNew = false;
  auto a = attach(alert, std::move(block), isNew);
  // Saved only the first time and before setDelegate; on a second call the present delegate may be
  // the attachment itself, which would then be restored in place of the real one.
  if (isNew) a->keptAlertDelegate = alert.delegate();
  alert.setDelegate(std::static_pointer_cast<ui::AlertViewDelegate>(a));
}

// Works as for alerts, with the sheet's delegate saved in its own field.
void kvxconfig(ui::ActionSheet& sheet, std::function<void(int64_t)> block) {
  if (!block) return;
  bool isNew = false;
  auto a = attach(sheet, std::move(block), isNew);
  if (isNew) a->keptSheetDelegate = sheet.delegate();
  sheet.setDelegate(std::static_pointer_cast<ui::ActionSheetDelegate>(a));
}

// The block is attached before the alert appears, so a click finds it in place. With an empty
// block the alert is still shown; a null alert is ignored.
void kvxshowWithCompletionHandler(const ui::AlertViewPtr& alert, std::function<void(int64_t)> block) {
  if (!alert) return;
  kvxconfig(*alert, std::move(block));
  alert->show();
}
// This and the other sheet functions below attach the block first and then show, each from a
// different anchor; a null sheet does nothing.
void kvxshowInView(const ui::ActionSheetPtr& sheet, ui::View* view, std::function<void(int64_t)> block) {
  if (!sheet) return;
  kvxconfig(*sheet, std::move(block));
  sheet->showInView(view);
}
void kvxshowFromToolbar(const ui::ActionSheetPtr& sheet, ui::View* toolbar, std::function<void(int64_t)> block) {
  if (!sheet) return;
  kvxconfig(*sheet, std::move(block));
  sheet->showFromToolbar(toolbar);
}
void kvxshowFromTabBar(const ui::ActionSheetPtr& sheet, ui::View* tabBar, std::function<void(int64_t)> block) {
  if (!sheet) return;
  kvxconfig(*sheet, std::move(block));
  sheet->showFromTabBar(tabBar);
}
void kvxshowFromRect(const ui::ActionSheetPtr& sheet, const cg::Rect& rect, ui::View* view, bool animated,
                     std::function<void(int64_t)> block) {
  if (!sheet) return;
  kvxconfig(*sheet, std::move(block));
  sheet->showFromRect(rect, view, animated);
}
void kvxshowFromBarButtonItem(const ui::ActionSheetPtr& sheet, const ui::BarButtonItemPtr& item, bool animated,
                              std::function<void(int64_t)> block) {
  if (!sheet) return;
  kvxconfig(*sheet, std::move(block));
  sheet->showFromBarButtonItem(item, animated);
}
