#include "kvxKeyboardView.h"

#include <cstdio>

#include "foundation/Plist.h"
#include "foundation/ScriptLiteral.h"
#include "foundation/Text.h"
#include "kvxLogFile.h"
#include "kvxResourcePath.h"
#include "kvxSelector.h"
#include "kvxUIBaseViewDelegate.h"
#include "kvxUITextField.h"
#include "dispatch/TestReset.h"
#include "security/SecRandom.h"
#include "ui/TextInput.h"
#include "ui/Window.h"

namespace {
std::shared_ptr<kvxKeyboardView>& keyboardViewShared() {
  static std::shared_ptr<kvxKeyboardView> k;
  return k;
}
[[maybe_unused]] const bool kKeyboardViewReset = gcd::registerTestReset("kvxKeyboardView", [] { kvxKeyboardView::resetForTests(); });

cg::Color rgb(int r, int g, int b) { return cg::Color::rgb255(r, g, b); }
cg::ImagePtr pixel(int r, int g, int b) { return cg::Image::withColor(rgb(r, g, b)); }

bool isCreatedKeyPlace(int64_t tag) { return (tag >= 600 && tag <= 604) || tag == 908; }
bool isDigit(int64_t tag) { return tag >= 0 && tag <= 9; }

struct CreatedKey {
  int64_t tag;
  const char* title;
};
CreatedKey createdKeyOf(int64_t placeholder) {
  switch (placeholder) {
    case 600: return {500, "全仓"};
    case 601: return {501, "1/2仓"};
    case 603: return {502, "1/3仓"};
    case 908: return {503, "1/4仓"};
    case 604: return {504, "00"};
    default: return {505, "000"};  // 602
  }
}

bool isIdentifier(const std::string& s) {
  if (s.empty()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    bool ok = c == '_' || c == '$' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              (i > 0 && c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

ui::ViewPtr findKeyIn(ui::View* root, const std::string& name) {
  if (!root) return nullptr;
  for (auto& v : root->subviews()) {
    if (v->className() == "UIKBKeyView") {
      // The key's name is asked by name, as the platform's private key views answer it.
      auto n = kvxperformSelector(v.get(), ns::Value("name"));
      if (n && (name.empty() || n->stringValue() == name)) return v;
    }
    if (auto f = findKeyIn(v.get(), name)) return f;
  }
  return nullptr;
}
}  // namespace

kvxKeyboardView::kvxKeyboardView(const cg::Rect& frame) : ui::View(frame) {}

kvxKeyboardView::~kvxKeyboardView() {
  if (customButton) customButton->removeFromSuperview();
  ayCustomButton.clear();
}

void kvxKeyboardView::resetForTests() {
  keyboardViewShared().reset();
}

std::shared_ptr<kvxKeyboardView> kvxKeyboardView::load() {
  auto path = kvxPlistResourcePath("kvxStockKeyboardView");
  if (!path) return nullptr;
  auto plist = ns::readPlistFile(*path);
  if (!plist || !plist->isArray() || plist->count() == 0) return nullptr;
  const ns::Value& top = plist->at(0);
  if (!top.isDictionary()) return nullptr;
  auto k = std::make_shared<kvxKeyboardView>(ui::rectFromString(top["frame"].stringValue()));
  for (const auto& d : top["subviews"].array()) {
    if (!d.isDictionary()) continue;
    ui::ViewPtr v;
    if (d["class"].stringValue() == "UIButton") {
      auto b = std::make_shared<ui::Button>(ui::rectFromString(d["frame"].stringValue()));
      b->setTitle(d["title"].stringValue(), ui::ControlStateNormal);
      b->titleLabel()->setFont(cg::Font::named("HelveticaNeue", d["font"].isNull() ? 20 : d["font"].doubleValue()));
      ui::Button* raw = b.get();
      kvxKeyboardView* kb = k.get();
      b->addTarget(kb, [kb, raw](ui::Control&, const ui::Event*) { kb->onButtonPressed(*raw); },
                   ui::ControlEventTouchUpInside);
      v = b;
    } else {
      v = std::make_shared<ui::View>(ui::rectFromString(d["frame"].stringValue()));
    }
    v->setTag(d["tag"].isNull() ? -1 : d["tag"].integerValue());
    v->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleWidth | ui::FlexibleRightMargin |
                           ui::FlexibleTopMargin | ui::FlexibleHeight | ui::FlexibleBottomMargin);
    k->addSubview(v);
  }
  if (k->subviews().empty()) return nullptr;
  if (auto bg = kvxNamedImage("KVXKeyBoardBg.png")) k->setBackgroundColor(cg::Color::withPatternImage(bg));
  else k->setBackgroundColor(rgb(209, 213, 219));
  return k;
}

std::shared_ptr<kvxKeyboardView> kvxKeyboardView::shareKeyboardView() {
  auto& k = keyboardViewShared();
  if (k) return k;
  k = load();
  if (!k) return nullptr;
  cg::Rect screen = ui::Screen::mainScreen().bounds();
  auto o = ui::Application::shared().statusBarOrientation();
  bool landscape = o == ui::InterfaceOrientation::LandscapeLeft || o == ui::InterfaceOrientation::LandscapeRight;
  if (landscape) k->setFrame(cg::Rect(0, 0, screen.size.height, 162));
  else k->setFrame(cg::Rect(0, 0, screen.size.width, 216));
  k->setKeyboardViewType(0);
  return k;
}

std::shared_ptr<kvxKeyboardView> kvxKeyboardView::CreateKeyboard() { return load(); }

void kvxKeyboardView::setFrame(const cg::Rect& frame) {
  cg::Rect f = frame;
  cg::Rect screen = ui::Screen::mainScreen().bounds();
  // The home indicator strip of the tall phone; only the keyboard's own heights are padded,
  // so the frame the platform sets again on every show does not grow each time.
  bool tall = screen.size.width == 375 && screen.size.height == 812;
  if (tall && (f.size.height == 216 || f.size.height == 162)) f.size.height += 34;
  ui::View::setFrame(f);
}

std::shared_ptr<ui::Button>& kvxKeyboardView::createdKeyFor(int64_t placeholder) {
  switch (placeholder) {
    case 600: return pBtnAll;
    case 601: return pBtnTwo;
    case 603: return pBtnThree;
    case 908: return pBtnFour;
    case 604: return pBtn00;
    default: return pBtn000;
  }
}

void kvxKeyboardView::layoutSubviews() {
  if (!(type_ & kvxKeyboardShuffle)) dictNumberRect.clear();
  double W = bounds().size.width;
  for (auto& v : std::vector<ui::ViewPtr>(subviews())) {
    auto* b = dynamic_cast<ui::Button*>(v.get());
    if (!b || b->className() != "UIButton") continue;
    b->setClipsToBounds(true);
    cg::Rect f = b->frame();
    int64_t tag = b->tag();
    if (isCreatedKeyPlace(tag)) {
      auto& key = createdKeyFor(tag);
      if (!key) {
        CreatedKey ck = createdKeyOf(tag);
        key = std::make_shared<ui::Button>(cg::Rect());
        ui::Button* raw = key.get();
        key->addTarget(this, [this, raw](ui::Control&, const ui::Event*) { onButtonPressed(*raw); },
                       ui::ControlEventTouchUpInside);
        key->setTag(ck.tag);
        key->setTitle(std::string(ck.title), ui::ControlStateNormal);
        key->setTitleColor(cg::Color::black(), ui::ControlStateNormal);
        key->setTitleColor(cg::Color::white(), ui::ControlStateHighlighted);
        key->setBackgroundImage(pixel(204, 204, 204), ui::ControlStateHighlighted);
        bool zeros = ck.tag == 504 || ck.tag == 505;
        key->setBackgroundImage(zeros ? pixel(255, 255, 255) : pixel(209, 213, 219), ui::ControlStateNormal);
        key->titleLabel()->setFont(cg::Font::named("HelveticaNeue-Bold", ck.tag == 500 ? 16 : 18));
        key->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Center;
        key->contentVerticalAlignment = ui::ContentVerticalAlignment::Center;
        key->layer()->setBorderWidth(0.25);
        key->layer()->setBorderColor(rgb(180, 180, 180));
        key->setHidden(!(type_ & (zeros ? kvxKeyboardStockNum | kvxKeyboardIsNumber : kvxKeyboardStockNum)));
        addSubview(key);
      }
      key->setFrame(cg::Rect(f.origin.x, f.origin.y, W / 5, f.size.height));
    }
    if (tag == 902) {
      b->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
      b->setTitleColor(cg::Color::white(), ui::ControlStateHighlighted);
      b->setBackgroundImage(pixel(0, 105, 220), ui::ControlStateHighlighted);
      b->setBackgroundImage(pixel(0, 128, 243), ui::ControlStateNormal);
    } else {
      b->setTitleColor(cg::Color::black(), ui::ControlStateNormal);
      b->setTitleColor(cg::Color::white(), ui::ControlStateHighlighted);
      b->setBackgroundImage(pixel(204, 204, 204), ui::ControlStateHighlighted);
      bool gray = tag == 903 || tag == 904 || tag == 908 || (tag >= 500 && tag <= 503);
      b->setBackgroundImage(gray ? pixel(209, 213, 219) : pixel(255, 255, 255), ui::ControlStateNormal);
    }
    if (!(type_ & kvxKeyboardShuffle) && isDigit(tag))
      dictNumberRect[tag] = ui::stringFromRect(cg::Rect(f.origin.x, f.origin.y, W / 5, f.size.height));
    b->layer()->setBorderWidth(0.25);
    b->layer()->setBorderColor(rgb(180, 180, 180));
  }
}

void kvxKeyboardView::setKeyboardViewType(int32_t type) {
  type_ = type;
  if (type & kvxKeyboardShuffle) {
    std::vector<ui::View*> digits;
    std::vector<cg::Rect> frames;
    for (auto& v : subviews())
      if (isDigit(v->tag())) {
        digits.push_back(v.get());
        frames.push_back(v->frame());
      }
    // Fisher-Yates on the secure source: every order equally likely.
    for (size_t i = frames.size(); i > 1; --i) {
      auto j = sec::randomUniform(static_cast<uint32_t>(i));
      if (!j) break;
      std::swap(frames[i - 1], frames[*j]);
    }
    for (size_t k = 0; k < digits.size(); ++k) digits[k]->setFrame(frames[k]);
  } else {
    for (auto& v : subviews()) {
      if (!isDigit(v->tag())) continue;
      auto it = dictNumberRect.find(v->tag());
      if (it != dictNumberRect.end() && !it->second.empty()) v->setFrame(ui::rectFromString(it->second));
    }
  }
  if (auto* k = viewWithTagAs<ui::Control>(908)) k->setEnabled(!(type & kvxKeyboardNoAbc));
  if (auto* k = viewWithTagAs<ui::Control>(901)) k->setEnabled(!(type & kvxKeyboardNoDot));
  for (auto* b : {&pBtnAll, &pBtnTwo, &pBtnThree, &pBtnFour})
    if (*b) (*b)->setHidden(!(type & kvxKeyboardStockNum));
  // A number field (a price, a sum of money) gets the zeros but not the code prefixes: "600"
  // would make the price 600.
  for (auto* b : {&pBtn00, &pBtn000})
    if (*b) (*b)->setHidden(!(type & (kvxKeyboardStockNum | kvxKeyboardIsNumber)));
  const bool number = (type & kvxKeyboardIsNumber) && !(type & kvxKeyboardStockNum);
  for (int64_t t : {600, 601, 603})
    if (auto* k = viewWithTag(t)) k->setHidden(number);
}

std::string kvxKeyboardView::pageScript(const std::string& callback, const std::string& inputID, int64_t key) {
  if (!isIdentifier(callback)) return {};
  return callback + "(" + ns::scriptStringLiteral(inputID) + "," + ns::scriptStringLiteral(std::to_string(key)) + ");";
}

bool kvxKeyboardView::pageMode(ui::Button& key) {
  auto page = std::dynamic_pointer_cast<kvxKeyboardPageDelegate>(delegate_.lock());
  if (!page) return false;
  int64_t tag = key.tag();
  if (tag == 902 || tag == 903) {
    auto* window = ui::Application::shared().keyWindow();
    if (!window) return true;
    auto* kb = window->viewWithTag(kvxPageKeyboardTag);
    if (!kb) return true;
    if (auto* k = dynamic_cast<kvxKeyboardView*>(kb)) {
      k->setKvxDelegate({});
      k->nsInputID.clear();
      k->nsCallBack.clear();
    }
    auto keep = kb->shared_from_this();
    kb->removeFromSuperview();
    return true;
  }
  std::string script = pageScript(nsCallBack, nsInputID, tag);
  if (script.empty()) {
    kvxLogIf(kvxLogBitDump, "kvxKeyboardView: page callback is not an identifier, key not sent");
    return true;
  }
  page->kvxStringByEvaluatingJavaScriptFromString(script);
  return true;
}

std::string kvxKeyboardView::controlText() const {
  auto control = textView_.lock();
  if (auto* f = dynamic_cast<ui::TextField*>(control.get())) return f->text();
  if (auto* t = dynamic_cast<ui::TextView*>(control.get())) return t->text();
  return {};
}

void kvxKeyboardView::setControlText(const std::string& text) {
  auto control = textView_.lock();
  if (auto* f = dynamic_cast<ui::TextField*>(control.get())) {
    f->setText(text);
    ns::NotificationCenter::defaultCenter().postNotificationName(
        ui::TextFieldTextDidChangeNotification, ns::Value(std::static_pointer_cast<ns::Object>(control)));
  } else if (auto* t = dynamic_cast<ui::TextView*>(control.get())) {
    t->setText(text);
  }
}

void kvxKeyboardView::insert(const std::string& text) {
  auto control = textView_.lock();
  if (auto* f = dynamic_cast<ui::TextField*>(control.get())) f->insertText(text);
  else if (auto* t = dynamic_cast<ui::TextView*>(control.get())) t->insertText(text);
}

bool kvxKeyboardView::CanInsert(ui::Button& key) {
  auto control = textView_.lock();
  if (!dynamic_cast<ui::TextField*>(control.get()) && !dynamic_cast<ui::TextView*>(control.get())) return false;
  if (!(type_ & kvxKeyboardIsNumber)) return true;
  const std::string T = controlText();
  const std::string K = key.currentTitle();
  const size_t places = kvxdotvalue > 0 ? static_cast<size_t>(kvxdotvalue) : 0;
  if (key.tag() == 901) return T.find('.') == std::string::npos;
  std::string out;
  if (auto dot = T.find('.'); dot != std::string::npos) {
    std::string I = T.substr(0, dot), F = T.substr(dot + 1);
    if (!F.empty()) {
      if (F.size() >= places) return false;
      out = I + "." + (F + K).substr(0, places);
    } else {
      out = I + "." + K.substr(0, places);
    }
  } else {
    out = T + K;
    while (out.size() > 1 && out[0] == '0') out.erase(0, 1);
  }
  setControlText(out);
  return false;
}

void kvxKeyboardView::onButtonPressed(ui::Button& key) {
  auto keep = shared_from_this();
  auto keyRef = key.shared_from_this();
  // The platform's input click has no counterpart on the desktop host.
  if (auto d = std::dynamic_pointer_cast<kvxKeyboardViewDelegate>(delegate_.lock()))
    d->kvxKeyBoard_didClickWithButton(*this, key);
  if (pageMode(key)) return;
  auto control = textView_.lock();
  if (!control) return;
  auto* field = dynamic_cast<ui::TextField*>(control.get());
  auto* text = dynamic_cast<ui::TextView*>(control.get());
  if (!field && !text) {
    kvxLogIf(kvxLogBitDump, "File=kvxKeyboardView.cpp\r\nFunction=onButtonPressed\r\nLine=" + std::to_string(__LINE__) +
                                "\r\ntextView类型:" + control->className() + "不支持");
    return;
  }
  int64_t tag = key.tag();
  if (tag == 901) {
    if (CanInsert(key)) insert((type_ & kvxKeyboardIsNumber) && controlText().empty() ? "0." : key.currentTitle());
  } else if (tag == 902 || tag == 903) {
    control->resignFirstResponder();
  } else if (tag == 904) {
    if (field) field->deleteBackward();
    else text->deleteBackward();
  } else if (tag == 907 || tag == 908) {
    switchToSystemKeyboard();
  } else if (tag >= 900) {
  } else if (tag >= 500 && tag <= 503) {
    if (auto d = delegate_.lock(); d && kvxRespondsToSelector(d.get(), "kvxDidKeyboardViewClicked:"))
      kvxperformSelector(d.get(), ns::Value("kvxDidKeyboardViewClicked:"),
                         ns::Value(std::static_pointer_cast<ns::Object>(keyRef)));
  } else if (CanInsert(key)) {
    insert(key.currentTitle());
  }
}

void kvxKeyboardView::switchToSystemKeyboard() {
  auto control = textView_.lock();
  if (auto* f = dynamic_cast<ui::TextField*>(control.get())) f->setInputView(nullptr);
  else if (auto* t = dynamic_cast<ui::TextView*>(control.get())) t->setInputView(nullptr);
  else return;
  if (control->isFirstResponder()) ui::Application::shared().keyboardShow(control.get());
  addCustomButton("More-Key", "123");
}

ui::View* kvxKeyboardView::findKeyView(const std::string& name) const {
  auto windows = ui::Application::shared().windows();
  if (windows.size() < 2) return nullptr;
  if (auto v = findKeyIn(windows[1].get(), name)) return v.get();
  if (windows.size() >= 3)
    if (auto v = findKeyIn(windows[2].get(), name)) return v.get();
  return nullptr;
}

void kvxKeyboardView::addCustomButton(const std::string& name, const std::string&) {
  ui::View* key = findKeyView(name);
  if (!key) return;
  removeCustomButton();
  if ((type_ & kvxKeyboardIsSys) || customButton) return;
  cg::Rect r = key->convertRectToView(key->bounds(), nullptr);
  customButton = std::make_shared<ui::Button>(r);
  customButton->setBackgroundColor(cg::Color::clear());
  customButton->addTarget(this, [this](ui::Control&, const ui::Event*) { onClick123(); },
                          ui::ControlEventTouchUpInside);
  if (auto* w = key->window()) w->addSubview(customButton);
  ayCustomButton.push_back(customButton);
}

void kvxKeyboardView::removeCustomButton() {
  if (!customButton) return;
  customButton->removeFromSuperview();
  customButton.reset();
  ayCustomButton.clear();
}

void kvxKeyboardView::onClick123() {
  auto control = textView_.lock();
  auto me = std::static_pointer_cast<ui::View>(shared_from_this());
  if (auto* f = dynamic_cast<ui::TextField*>(control.get())) f->setInputView(me);
  else if (auto* t = dynamic_cast<ui::TextView*>(control.get())) t->setInputView(me);
  else return;
  removeCustomButton();
  if (control->isFirstResponder()) ui::Application::shared().keyboardShow(control.get());
}
