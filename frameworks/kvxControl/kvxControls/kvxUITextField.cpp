/*
 * Builds a form's text field from a property string, picks its keyboard and turns edits and focus
 * changes into calls on a weakly held delegate. setProperty also registers the change observer, so
 * a field that never went through it does not report typing. Each edit passes a digit filter, then
 * the decimal and length rules, and is reported after that. On a phone the focused field attaches
 * itself to one shared keyboard view and lets go of it when it resigns, provided that it is still
 * the attached field.
 */
#include "kvxUITextField.h"

#include "foundation/Text.h"
#include "kvxKeyboardView.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "ui/Window.h"

namespace {
const std::string kClearImage = "KVXBaseTextFieldClear.png";
const std::string kClearImageBG = "KVXBaseTextFieldClearBG.png";

// The position keys of the custom keyboard reach the field's owner by name.
ns::Value relayKeyboardKey(ns::Object& self, const ns::Array& args) {
  // The cast holds because the handler is registered below for just two class names, this class
  // and its subclass.
  auto& field = static_cast<kvxUITextField&>(self);
  if (auto owner = field.kvxdelegate())
    kvxperformSelector(owner.get(), ns::Value("kvxDidKeyboardViewClicked:"), args.empty() ? ns::Value() : args[0]);
  return ns::Value();
}
// Initialising this constant is what registers the handler; its value is not read. The subclass
// returns another className(), so it has an entry of its own.
[[maybe_unused]] const bool kRelay = kvxRegisterSelector("kvxUITextField", "kvxDidKeyboardViewClicked:", relayKeyboardKey) &&
                    kvxRegisterSelector("KVXUITextField", "kvxDidKeyboardViewClicked:", relayKeyboardKey);
}  // namespace

kvxUITextField::kvxUITextField() : ui::TextField(cg::Rect()) {}

// The observer's lambda holds a raw this, so it has to be gone before the object is.
kvxUITextField::~kvxUITextField() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<kvxUITextField> kvxUITextField::initWithProperty(std::string_view property) {
  auto f = std::make_shared<kvxUITextField>();
  f->setProperty(property);
  return f;
}

void kvxUITextField::setKvxdelegate(std::weak_ptr<ns::Object> d) {
  delegate_ = std::move(d);
  // An owner that is also a ui::TextFieldDelegate gets the platform's own callbacks besides the
  // reports made here.
  if (auto td = kvxDelegateAs<ui::TextFieldDelegate>(delegate_)) setDelegate(td);
}

void kvxUITextField::setProperty(std::string_view property) {
  auto& nc = ns::NotificationCenter::defaultCenter();
  // Removing the old observer first keeps a single registration when setProperty runs again;
  // otherwise one edit would be reported twice.
  nc.removeObserver(this, ui::TextFieldTextDidChangeNotification);
  nc.addObserver(this, [this](const ns::Notification& n) { textFieldDidChange(n); },
                 ui::TextFieldTextDidChangeNotification);

  // These go back to their defaults on each call. The tag, maxlen and kvxBPlaceChange do not: they
  // keep their earlier values unless the new string names them.
  kvxcheckdate = kvxsendaction = kvxalignment = false;
  kvxKeyboardType = 0;
  clPlaceHolder.reset();
  kvxdotvalue = 2;
  setFont(kvxStandardFont());
  borderStyle = ui::TextBorderStyle::None;
  layer()->setCornerRadius(0);
  contentVerticalAlignment = ui::ContentVerticalAlignment::Center;
  textAlignment = cg::TextAlignment::Left;
  layer()->setBorderColor(cg::Color::lightGray());
  setBackgroundColor(cg::Color::white());
  auto clear = std::make_shared<ui::Button>(cg::Rect(0, 0, 18, 18), ui::ButtonType::Custom);
  clear->setBackgroundImage(kvxNamedImage(kClearImageBG), ui::ControlStateNormal);
  clear->setBackgroundImage(kvxNamedImage(kClearImage), ui::ControlStateHighlighted);
  clear->setBackgroundImage(kvxNamedImage(kClearImage), ui::ControlStateSelected);
  clear->addTarget(this, [this](ui::Control&, const ui::Event*) { OnClearText(); }, ui::ControlEventTouchUpInside);
  setRightView(clear, ui::TextFieldViewMode::WhileEditing);

  ns::Dictionary p = kvxReadProperty(property);
  std::optional<std::string> rect;
  // This default counts as numeric in setKeyboardType, so a string without "keyboardtype" gets the
  // custom keyboard on a phone.
  ui::KeyboardType kb = ui::KeyboardType::NumbersAndPunctuation;
  // An empty string skips the whole block: no theme colours, no border width and no keyboard
  // choice, but the frame is still set at the end.
  if (!p.empty()) {
    if (auto t = kvxPropNonEmpty(p, "tag")) tag_ = t;
    rect = kvxPropText(p, "rect");
    if (p.contains("dotvalue")) kvxdotvalue = kvxPropInt(p, "dotvalue");
    if (auto k = kvxPropText(p, "keyboardtype")) {
      if (ns::equalsIgnoreCase(*k, "number")) {
        kvxKeyboardType &= ~kvxKeyboardIsSys;
      } else {
        // Any word other than "number" asks for the system keyboard, unknown words included; those
        // keep the NumbersAndPunctuation layout.
        kvxKeyboardType |= kvxKeyboardIsSys;
        if (ns::equalsIgnoreCase(*k, "chinese")) kb = ui::KeyboardType::Default;
        else if (ns::equalsIgnoreCase(*k, "numberonly")) kb = ui::KeyboardType::NumberPad;
        else if (ns::equalsIgnoreCase(*k, "email")) kb = ui::KeyboardType::EmailAddress;
      }
    }
    if (auto t = kvxPropNonEmpty(p, "placeholder")) setPlaceholder(*t);
    if (p.contains("cornerradius")) layer()->setCornerRadius(kvxPropDouble(p, "cornerradius"));
    if (auto c = kvxPropText(p, "textcolor")) textColor = kvxColorFromText(*c);
    else textColor = kvxThemeTextColorEditor();
    setText(kvxPropText(p, "text").value_or(""));
    // A text given in advance is centred until the field gains focus. An explicit "textalignment"
    // sets kvxalignment, which stops becomeFirstResponder from switching to the left.
    if (!text().empty()) textAlignment = cg::TextAlignment::Center;
    if (auto a = kvxPropText(p, "textalignment")) {
      kvxalignment = true;
      textAlignment = kvxAlignmentFromText(*a, true);
    }
    if (p.contains("font")) setFont(kvxStandardFont(kvxPropDouble(p, "font")));
    if (p.contains("enabled")) setEnabled(kvxPropInt(p, "enabled") != 0);
    if (p.contains("password")) secureTextEntry = kvxPropInt(p, "password") != 0;
    if (p.contains("checkdata")) kvxcheckdate = kvxPropInt(p, "checkdata") != 0;
    if (p.contains("maxlen")) maxlen = kvxPropInt(p, "maxlen");
    if (p.contains("placechange")) kvxBPlaceChange = kvxPropInt(p, "placechange") != 0;
    layer()->setBorderWidth(p.contains("borderwidth") ? kvxPropDouble(p, "borderwidth") : 0.5);
    if (auto b = kvxPropText(p, "backgroundcolor")) setBackgroundColor(kvxBackgroundFromText(*b));
    else setBackgroundColor(kvxThemeBackgroundColorEditor());
    if (auto c = kvxPropText(p, "bordercolor")) layer()->setBorderColor(kvxColorFromText(*c));
    else layer()->setBorderColor(kvxThemeBorderColorEditor());
    // This must come after maxlen is read, because reporting the maximum needs a positive limit:
    // "maxaction=1" alone leaves it off.
    if (p.contains("maxaction")) kvxsendaction = kvxPropInt(p, "maxaction") != 0 && maxlen > 0;
    if (auto t = kvxPropText(p, "type")) {
      // Words are only ever added to the bits, so "issys" here wins over "keyboardtype=number".
      // For example "isnumber&issys" gives 1 | 8 = 9.
      for (const auto& w : ns::componentsSeparatedByString(ns::lowercaseString(*t), "&")) {
        if (w == "isnumber") kvxKeyboardType |= kvxKeyboardIsNumber;
        else if (w == "noabc") kvxKeyboardType |= kvxKeyboardNoAbc;
        else if (w == "nodot") kvxKeyboardType |= kvxKeyboardNoDot;
        else if (w == "issys") kvxKeyboardType |= kvxKeyboardIsSys;
        else if (w == "stocknum") kvxKeyboardType |= kvxKeyboardStockNum;
      }
    }
    // The call waits until "type" has been read, since setKeyboardType looks at the
    // kvxKeyboardIsSys bit that "issys" may just have set.
    setKeyboardType(kb);
  }
  double w = kvxScreenWidth() - 20;
  setFrame(kvxRectFromText(rect, kvxDefaultControlRect(30), w));
}

void kvxUITextField::setKeyboardType(ui::KeyboardType type) {
  bool numeric = type == ui::KeyboardType::NumbersAndPunctuation || type == ui::KeyboardType::PhonePad ||
                 type == ui::KeyboardType::DecimalPad;
  auto keyboard = !kvxIsTablet() && !(kvxKeyboardType & kvxKeyboardIsSys) && numeric
                      ? kvxKeyboardView::shareKeyboardView()
                      : nullptr;
  // The shared keyboard may be null, and then the platform keyboard of the requested type is used.
  if (keyboard) {
    keyboardType = ui::KeyboardType::ASCIICapable;
    customKeyboard_ = true;
    setInputView(keyboard);
    keyboard->addCustomButton("More-Key", "123");
  } else {
    keyboardType = type;
    customKeyboard_ = false;
    setInputView(nullptr);
  }
}

std::optional<bool> kvxUITextField::onCheckdata() {
  // Only a visible, empty field with the check switched on fails; a hidden one passes, so it
  // cannot block a form.
  if (kvxcheckdate && !isHidden() && text().empty()) return false;
  return true;
}

bool kvxUITextField::becomeFirstResponder() {
  if (!kvxalignment) textAlignment = cg::TextAlignment::Left;
  // The field that had focus resigns during this call, so its keyboard clean-up is done before
  // this one attaches itself. If focus is refused, nothing is attached or announced.
  if (!ui::TextField::becomeFirstResponder()) return false;
  if (!kvxIsTablet()) {
    if (auto keyboard = kvxKeyboardView::shareKeyboardView()) {
      keyboard->setTextView(std::static_pointer_cast<ui::View>(shared_from_this()));
      // A resigning field removes the custom button from the shared keyboard, so it has to be
      // added again at each focus.
      if (!(kvxKeyboardType & kvxKeyboardIsSys)) keyboard->addCustomButton("More-Key", "123");
      keyboard->setKeyboardViewType(kvxKeyboardType);
      keyboard->setKvxdotvalue(kvxdotvalue);
      keyboard->setKvxDelegate(std::weak_ptr<ns::Object>(shared_from_this()));
    }
  }
  kvxPostKeyboardNotification(KVX_ShowKeyBoard, *this);
  if (auto d = kvxDelegateAs<kvxUIBaseViewTextDelegate>(delegate_)) d->kvxUIBaseView_beginEditText(*this, text());
  return true;
}

bool kvxUITextField::resignFirstResponder() {
  // A delegate call below may drop the last outside reference; this one keeps the field alive
  // until the method returns.
  auto keep = shared_from_this();
  if (!kvxIsTablet()) {
    auto keyboard = kvxKeyboardView::shareKeyboardView();
    // If another field has already taken the keyboard over, its button, text view and delegate
    // must stay untouched.
    if (keyboard && keyboard->textView().get() == this) {
      keyboard->removeCustomButton();
      keyboard->setTextView(nullptr);
      keyboard->setKvxDelegate({});
    }
  }
  // The end of editing is reported only if the field really had focus, and before the base call
  // gives that focus up.
  if (isFirstResponder()) {
    if (auto d = kvxDelegateAs<kvxUIBaseViewTextDelegate>(delegate_)) d->kvxUIBaseView_focuseChanged(*this, text());
  }
  kvxPostKeyboardNotification(KVX_HideKeyBoard, *this);
  return ui::TextField::resignFirstResponder();
}

bool kvxUITextField::CheckValid(const std::string& t) const {
  if (!(kvxKeyboardType & kvxKeyboardIsNumber)) return true;
  auto parts = ns::componentsSeparatedByString(t, ".");
  if (parts.size() < 2) return true;
  // Only the piece after the first dot is measured. With two places allowed, "1.23" passes and
  // "1.234" fails; text without a dot passed above.
  return static_cast<int64_t>(ns::utf16Length(parts[1])) <= kvxdotvalue;
}

void kvxUITextField::reportChange() {
  if (auto d = kvxDelegateAs<kvxUIBaseViewTextDelegate>(delegate_)) d->kvxUIBaseView_textchange(*this, text());
}

void kvxUITextField::textFieldDidChange(const ns::Notification& n) {
  // The observer is registered without naming a sender, so changes of other fields arrive here too
  // and are dropped.
  if (n.object.object().get() != static_cast<ns::Object*>(this)) return;
  auto keep = shared_from_this();
  auto maxReport = [&] {
    if (!kvxsendaction) return;
    if (auto d = kvxDelegateAs<kvxUIBaseViewTextDelegate>(delegate_)) d->kvxUIBaseView_textmaxlen(*this, text());
  };
  // A hardware keyboard or a paste passes the keypad: a number field keeps digits only, and
  // the point where the field has decimals.
  if (kvxKeyboardType & kvxKeyboardIsNumber) {
    const bool point = !(kvxKeyboardType & kvxKeyboardNoDot) && kvxdotvalue > 0;
    const std::string typed = text();
    std::string kept;
    // Going byte by byte is enough, because the bytes of a multi-byte UTF-8 character never equal
    // an ASCII digit or dot. With decimals allowed, "a9.9b5" becomes "9.95".
    for (char c : typed)
      if ((c >= '0' && c <= '9') || (point && c == '.')) kept += c;
    // setText does not lead to a report by itself, so the delegate hears of the filtered text
    // only.
    if (kept != typed) setText(kept);
  }
  const std::string t = text();
  if (!t.empty()) {
    // On a tablet the last character is dropped and editing ends before the change is reported. A
    // phone skips this branch and goes on to the length rule.
    if (!CheckValid(t) && kvxIsTablet()) {
      size_t n16 = ns::utf16Length(t);
      setText(ns::utf16Substring(t, 0, n16 - 1));
      resignFirstResponder();
      reportChange();
      maxReport();
      return;
    }
    // Reaching the limit exactly also ends editing. With maxlen 6, "123456" is reported whole and
    // "87654321" is cut to "876543"; here the reports come before the focus is given up. A maxlen
    // of 0 means no limit. Lengths are in UTF-16 units, not bytes.
    if (maxlen > 0 && static_cast<int64_t>(ns::utf16Length(t)) >= maxlen) {
      if (static_cast<int64_t>(ns::utf16Length(t)) > maxlen) setText(ns::utf16Substring(t, 0, static_cast<size_t>(maxlen)));
      reportChange();
      maxReport();
      resignFirstResponder();
      return;
    }
  }
  reportChange();
}

void kvxUITextField::OnClearText() {
  setText("");
  // The new layout pass hides the clear button, as the text is now empty. The report is made by
  // hand because setText sends none.
  setNeedsLayout();
  reportChange();
}

void kvxUITextField::layoutSubviews() {
  ui::TextField::layoutSubviews();
  ui::View* clear = rightView();
  if (!clear) return;
  bool shown = isFirstResponder() && !text().empty();
  clear->setHidden(!shown);
  cg::Rect b = bounds();
  cg::Rect f = clear->frame();
  // In a field 200 points wide the 18-point button starts at 200 - 18 - 3 = 179, centred
  // vertically.
  clear->setFrame(cg::Rect(b.size.width - f.size.width - 3, (b.size.height - f.size.height) / 2, f.size.width,
                           f.size.height));
}

std::shared_ptr<KVXUITextField> KVXUITextField::initWithProperty(std::string_view property) {
  auto f = std::make_shared<KVXUITextField>();
  f->setProperty(property);
  return f;
}

bool KVXUITextField::becomeFirstResponder() {
  // The base call aligns the text left unless the string set an alignment, so the centring below
  // has to follow it. The base also posts KVX_ShowKeyBoard, so observers get it twice for one
  // focus.
  kvxUITextField::becomeFirstResponder();
  layer()->setBorderColor(cg::Color::gray());
  setBackgroundColor(cg::Color::white());
  kvxPostKeyboardNotification(KVX_ShowKeyBoard, *this);
  textAlignment = cg::TextAlignment::Center;
  return true;
}

void KVXUITextField::touchesBegan(const ui::TouchSet& t, const ui::Event& e) {
  layer()->setBorderColor(cg::Color(0, 0.33, 0.66));
  setBackgroundColor(cg::Color(0.99, 0.99, 1));
  kvxUITextField::touchesBegan(t, e);
}

void KVXUITextField::touchesEnded(const ui::TouchSet& t, const ui::Event& e) {
  // These colours are set before the base call because focus can arrive inside it, and then the
  // grey border of becomeFirstResponder has to be the one that stays.
  layer()->setBorderColor(cg::Color(0, 0.33, 0.66));
  setBackgroundColor(cg::Color::white());
  kvxUITextField::touchesEnded(t, e);
}
