#include "kvxUITextView.h"

#include <cmath>

#include "foundation/Text.h"

kvxUITextView::kvxUITextView() : ui::TextView(cg::Rect()) {}

kvxUITextView::~kvxUITextView() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<kvxUITextView> kvxUITextView::initWithProperty(std::string_view property) {
  auto v = std::make_shared<kvxUITextView>();
  ns::NotificationCenter::defaultCenter().addObserver(
      v.get(), [raw = v.get()](const ns::Notification& n) { raw->textViewDidChange(n); },
      ui::TextViewTextDidChangeNotification);
  v->setProperty(property);
  return v;
}

void kvxUITextView::setKvxdelegate(std::weak_ptr<ns::Object> d) {
  delegate_ = std::move(d);
  if (auto td = kvxDelegateAs<ui::TextViewDelegate>(delegate_)) setDelegate(td);
}

void kvxUITextView::setProperty(std::string_view property) {
  tag_.reset();
  kvxcheckdate = kvxsendaction = false;
  kvxKeyboardType = 8;
  layer()->setCornerRadius(5);
  textAlignment = cg::TextAlignment::Left;
  layer()->setBorderColor(cg::Color::lightGray());
  setBackgroundColor(cg::Color::white());
  animateHeightChange = true;
  maxNumberOfLines = minNumberOfLines = 0;
  minHeight = 0;
  maxHeight = std::numeric_limits<double>::max();
  cg::Font font = kvxStandardFont();
  ns::Dictionary p = kvxReadProperty(property);
  std::optional<std::string> rect;
  if (!p.empty()) {
    if (auto t = kvxPropNonEmpty(p, "tag")) tag_ = t;
    rect = kvxPropText(p, "rect");
    ui::KeyboardType kb = ui::KeyboardType::Default;
    if (auto k = kvxPropText(p, "keyboardtype"); k && *k == "number") {
      kvxKeyboardType &= ~8;
      kb = ui::KeyboardType::NumbersAndPunctuation;
    }
    int32_t maxl = static_cast<int32_t>(kvxPropInt(p, "maxlines"));
    int32_t minl = static_cast<int32_t>(kvxPropInt(p, "minlines"));
    std::string t = kvxPropText(p, "text").value_or("");
    t = ns::replaceOccurrences(t, "\\n", "\n");
    t = ns::replaceOccurrences(t, "\\r", "\r");
    setText(t);
    if (auto a = kvxPropText(p, "textalignment")) textAlignment = kvxAlignmentFromText(*a, false);
    if (p.contains("font")) font = cg::Font("HelveticaNeue", kvxPropDouble(p, "font"));
    if (p.contains("enabled")) {
      bool e = kvxPropInt(p, "enabled") != 0;
      setEditable(e);
      setUserInteractionEnabled(e);
    }
    if (auto c = kvxPropText(p, "textcolor")) textColor = kvxColorFromText(*c);
    if (p.contains("checkdata")) kvxcheckdate = kvxPropInt(p, "checkdata") != 0;
    if (p.contains("maxlen")) maxlen = static_cast<int32_t>(kvxPropInt(p, "maxlen"));
    if (p.contains("maxaction")) kvxsendaction = kvxPropInt(p, "maxaction") != 0 && maxlen > 0;
    if (auto ty = kvxPropText(p, "type")) {
      for (const auto& w : ns::componentsSeparatedByString(ns::lowercaseString(*ty), "&")) {
        if (w == "isnumber") kvxKeyboardType |= 1;
        else if (w == "noabc") kvxKeyboardType |= 2;
        else if (w == "nodot") kvxKeyboardType |= 4;
        else if (w == "issys") kvxKeyboardType |= 8;
      }
    }
    setKeyboardType(kb);
    maxNumberOfLines = maxl;
    minNumberOfLines = minl;
  }
  setKvxFont(font);
  double w = kvxScreenWidth() - 20;
  cg::Rect def(5, kvxIsTablet() ? 1 : 3, w, kvxIsTablet() ? 32 : 37);
  setFrame(kvxRectFromText(rect, def, w));
}

void kvxUITextView::setKeyboardType(ui::KeyboardType type) {
  bool numeric = type == ui::KeyboardType::NumbersAndPunctuation || type == ui::KeyboardType::NumberPad ||
                 type == ui::KeyboardType::PhonePad || type == ui::KeyboardType::DecimalPad;
  if (!kvxIsTablet() && !(kvxKeyboardType & 8) && numeric) {
    keyboardType = ui::KeyboardType::Default;
    customKeyboard_ = true;
  } else {
    keyboardType = type;
    customKeyboard_ = false;
    setInputView(nullptr);
  }
}

void kvxUITextView::setEditable(bool e) {
  editable = e;
  if (!e) setBackgroundColor(cg::Color::clear());
}

void kvxUITextView::setKvxFont(const cg::Font& f) {
  setFont(f);
  setMaxNumberOfLines(maxNumberOfLines);
  setMinNumberOfLines(minNumberOfLines);
}

double kvxUITextView::linesHeight(int32_t n) const {
  return std::ceil(n * font().lineHeight() + textContainerInset.top + textContainerInset.bottom);
}

double kvxUITextView::measuredTextHeight() const { return std::ceil(textHeight()); }

void kvxUITextView::setMaxNumberOfLines(int32_t n) {
  if (n <= 0) {
    maxNumberOfLines = 0;
    maxHeight = std::numeric_limits<double>::max();
    return;
  }
  maxNumberOfLines = n;
  maxHeight = linesHeight(n);
}

void kvxUITextView::setMinNumberOfLines(int32_t n) {
  if (n <= 0) {
    minNumberOfLines = 0;
    minHeight = 0;
    return;
  }
  minNumberOfLines = n;
  minHeight = linesHeight(n);
}

void kvxUITextView::setFrame(const cg::Rect& f) {
  if (f.size.width <= 0 || f.size.height <= 0) return;
  ui::TextView::setFrame(f);
  if (maxNumberOfLines <= 0 && minNumberOfLines <= 0) return;
  double content = measuredTextHeight();
  double h = content;
  if (minNumberOfLines > 0 && minHeight > 0) h = std::max(content, minHeight);
  else minHeight = 0;
  if (maxNumberOfLines > 0 && maxHeight > 0) h = std::min(h, maxHeight);
  else maxHeight = std::numeric_limits<double>::max();
  double cur = frame().size.height;
  if (h == cur) return;
  if (auto d = kvxDelegateAs<kvxUIBaseViewTextDelegate>(delegate_))
    d->kvxUIBaseView_willChangeHeight(*this, h + 2 * frame().origin.y);
  if (h <= cur) h = std::max(h, std::ceil(cg::sizeWithFont(text().empty() ? "-" : text(), font()).height));
  cg::Rect nf = frame();
  nf.size.height = h;
  ui::TextView::setFrame(nf);
}

void kvxUITextView::textViewDidChange(const ns::Notification& n) {
  if (n.object.object().get() != static_cast<ns::Object*>(this)) return;
  auto keep = shared_from_this();
  setFrame(frame());
  auto d = kvxDelegateAs<kvxUIBaseViewTextDelegate>(delegate_);
  const std::string t = text();
  int64_t len = static_cast<int64_t>(ns::utf16Length(t));
  if (!t.empty() && maxlen > 0 && len >= maxlen) {
    if (len > maxlen) {
      setText(ns::utf16Substring(t, 0, static_cast<size_t>(maxlen)));
      return;
    }
    resignFirstResponder();
    if (d) d->kvxUIBaseView_textchange(*this, text());
    if (d && kvxsendaction) d->kvxUIBaseView_textmaxlen(*this, text());
    return;
  }
  if (d) d->kvxUIBaseView_textchange(*this, text());
}

bool kvxUITextView::becomeFirstResponder() {
  if (!ui::TextView::becomeFirstResponder()) return false;
  kvxPostKeyboardNotification(KVX_ShowKeyBoard, *this);
  return true;
}

bool kvxUITextView::resignFirstResponder() { return ui::TextView::resignFirstResponder(); }
