#include "ISIDReaderResultViewController.h"

#include <cstdio>

#include "foundation/Text.h"
#include "graphics/Font.h"
#include "graphics/Text.h"
#include "kvxBase64.h"
#include "ui/Gesture.h"
#include "ui/ProgressOverlay.h"

namespace {

constexpr int64_t kIdNumberTag = 10086, kValidDateTag = 10087;
constexpr double kAddressTitleWidth = 60;

cg::Color titleColour() { return cg::Color::rgb255(51, 51, 51); }
cg::Color separatorColour() { return cg::Color::rgb255(247, 247, 247); }

// A JSON string: quotes and control characters escaped, and backslashes written as \u005c
// so that no backslash of the text can pair with the apostrophes the page's convention uses.
std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\u005c";
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  return s;
}

std::string removeSpaces(std::string s) {
  std::erase(s, ' ');
  return s;
}

}  // namespace

std::shared_ptr<ISIDReaderResultViewController> ISIDReaderResultViewController::initWithDictionary(
    const kits::IDCardResult& result) {
  auto vc = std::make_shared<ISIDReaderResultViewController>();
  // The form starts under the navigation bar, as the platform's inset adjustment puts it.
  vc->edgesForExtendedLayout = ui::RectEdgeNone;
  vc->originImage = result.image;
  vc->infoDic = result.items;
  return vc;
}

std::string ISIDReaderResultViewController::item(const std::string& key) const {
  auto it = infoDic.find(key);
  return it == infoDic.end() ? std::string() : it->second;
}

void ISIDReaderResultViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  std::weak_ptr<ISIDReaderResultViewController> weak =
      std::static_pointer_cast<ISIDReaderResultViewController>(shared_from_this());
  auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    if (g.state() != ui::GestureRecognized) return;
    if (auto self = weak.lock()) self->keyboardHide();
  });
  // Taps still reach the controls.
  tap->cancelsTouchesInView = false;
  view()->addGestureRecognizer(tap);
  setTitle("身份证信息校对");
  setupUI();
  originImageView->setImage(originImage);
  configKeyBoardRespond();
  judgeLegal();
}

void ISIDReaderResultViewController::setupUI() {
  const double V = view()->bounds().width();
  const cg::Font font = cg::Font::systemFont(17);
  auto me = std::static_pointer_cast<ISIDReaderResultViewController>(shared_from_this());
  auto label = [&](const std::string& text, const cg::Rect& r, const cg::Color& colour) {
    auto l = std::make_shared<ui::Label>(r);
    l->setText(text);
    l->setFont(font);
    l->setTextColor(colour);
    l->setBackgroundColor(cg::Color::clear());
    return l;
  };
  auto field = [&](const std::string& text, const cg::Rect& r) {
    auto f = std::make_shared<ui::TextField>(r);
    f->setText(text);
    f->setFont(font);
    f->textColor = cg::Color::black();
    f->textAlignment = cg::TextAlignment::Left;
    f->returnKeyType = ui::ReturnKeyType::Done;
    f->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(me));
    return f;
  };
  auto separator = [&](const cg::Rect& r) {
    auto s = std::make_shared<ui::View>(r);
    s->setBackgroundColor(separatorColour());
    return s;
  };

  scrollView = std::make_shared<ui::ScrollView>(view()->bounds());
  scrollView->setBackgroundColor(cg::Color::rgb255(235, 235, 241));
  view()->addSubview(scrollView);
  const double ph = V / 1.8;
  originImageView = std::make_shared<ui::ImageView>(cg::Rect(0, 0, V, ph));
  originImageView->setContentMode(ui::ContentMode::ScaleToFill);
  scrollView->addSubview(originImageView);
  titleLabel = label("请修改身份信息与证件一致", cg::Rect(10, ph, 250, 30), cg::Color::rgb255(123, 123, 123));
  scrollView->addSubview(titleLabel);
  wbackview = std::make_shared<ui::View>(cg::Rect(0, ph + 30, V, 150));
  wbackview->setBackgroundColor(cg::Color::white());
  scrollView->addSubview(wbackview);

  if (kvxIsEmblemSide(positivePic_)) {
    wbackview->setFrame(cg::Rect(0, ph + 30, V, 80));
    issuingAuthorityLabel = label("签发机关", cg::Rect(10, 0, 80, 40), titleColour());
    issuingAuthorityText = field(item("kCardItem15"), cg::Rect(100, 0, 250, 40));
    validDateLabel = label("有效期限", cg::Rect(10, 40, 80, 40), titleColour());
    validDateText = field(item("kCardItem7"), cg::Rect(100, 40, 250, 40));
    validDateText->setTag(kValidDateTag);
    for (const auto& v : std::vector<std::shared_ptr<ui::View>>{issuingAuthorityLabel, issuingAuthorityText,
                                                                 separator(cg::Rect(10, 39, V, 1)), validDateLabel, validDateText})
      wbackview->addSubview(v);
  } else {
    nameLabel = label("姓名", cg::Rect(10, 0, 60, 40), titleColour());
    nameText = field(item("kCardItem1"), cg::Rect(70, 0, 250, 40));
    addressLabel = label("住址", cg::Rect(10, 40, kAddressTitleWidth, 40), titleColour());
    addressText = std::make_shared<ui::TextView>(cg::Rect(65, 40, V - kAddressTitleWidth - 15, 40));
    addressText->setFont(font);
    addressText->textColor = cg::Color::black();
    addressText->textAlignment = cg::TextAlignment::Left;
    addressText->setBackgroundColor(cg::Color::clear());
    addressText->setScrollEnabled(false);
    addressText->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(me));
    lineView2 = separator(cg::Rect(10, 80, V, 1));
    idNumberLabel = label("号码", cg::Rect(10, 80, 60, 40), titleColour());
    idNumberText = field(formatCardNum(item("kCardItem0")), cg::Rect(70, 80, 250, 40));
    idNumberText->keyboardType = ui::KeyboardType::NumberPad;
    idNumberText->setTag(kIdNumberTag);
    for (const auto& v : std::vector<std::shared_ptr<ui::View>>{nameLabel, nameText, separator(cg::Rect(10, 39, V, 1)),
                                                                 addressLabel, addressText, lineView2, idNumberLabel,
                                                                 idNumberText})
      wbackview->addSubview(v);
    addressText->setText(item("kCardItem5"));
    textViewChange(*addressText);
  }
  comfiBtn = ui::Button::buttonWithType(ui::ButtonType::Custom);
  comfiBtn->setTitle("核对无误", ui::ControlStateNormal);
  comfiBtn->titleLabel()->setFont(font);
  // White on the blue: about 3.8:1, a button that reads as enabled.
  comfiBtn->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  comfiBtn->setBackgroundImage(cg::Image::withColor(cg::Color::rgb255(34, 135, 214)), ui::ControlStateNormal);
  comfiBtn->setBackgroundImage(cg::Image::withColor(cg::Color::rgb255(27, 108, 171)), ui::ControlStateHighlighted);
  comfiBtn->layer()->setCornerRadius(5);
  comfiBtn->layer()->setMasksToBounds(true);
  std::weak_ptr<ISIDReaderResultViewController> weak = me;
  comfiBtn->addTarget(this, [weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->comfirm();
  }, ui::ControlEventTouchUpInside);
  scrollView->addSubview(comfiBtn);
  layOutBelowAddress();
}

void ISIDReaderResultViewController::layOutBelowAddress() {
  const double V = view()->bounds().width();
  if (addressText) {
    const cg::Rect a = addressText->frame();
    lineView2->setFrame(cg::Rect(10, a.maxY(), V, 1));
    idNumberLabel->setFrame(cg::Rect(10, a.maxY(), 60, 40));
    idNumberText->setFrame(cg::Rect(70, a.maxY(), 250, 40));
    cg::Rect panel = wbackview->frame();
    panel.size.height = a.maxY() + 40;
    wbackview->setFrame(panel);
  }
  const cg::Rect panel = wbackview->frame();
  comfiBtn->setFrame(cg::Rect(10, panel.maxY() + 20, V - 20, 50));
  scrollView->setContentSize(cg::Size(scrollView->bounds().width(), comfiBtn->frame().minY() + 110));
}

double ISIDReaderResultViewController::heightForString(ui::TextView& textView, double width) const {
  // The text's height at that width, with room to grow without limit.
  cg::Rect f = textView.frame();
  f.size.width = width;
  textView.setFrame(f);
  return textView.textHeight();
}

void ISIDReaderResultViewController::textViewChange(ui::TextView& textView) {
  // The address keeps its line spacing of 10 after every change.
  cg::ParagraphStyle spacing;
  spacing.lineSpacing = 10;
  textView.setAttributedText(cg::AttributedString(textView.text(), {}, spacing));
  const double width = view()->bounds().width() - kAddressTitleWidth - 15;
  cg::Rect f = textView.frame();
  f.size.width = width;
  f.size.height = heightForString(textView, width);
  textView.setFrame(f);
  if (!comfiBtn) return;
  std::weak_ptr<ISIDReaderResultViewController> weak =
      std::static_pointer_cast<ISIDReaderResultViewController>(shared_from_this());
  ui::View::animate(1, [weak] {
    if (auto self = weak.lock()) self->layOutBelowAddress();
  });
}

std::string ISIDReaderResultViewController::formatCardNum(const std::string& number) {
  if (number.size() != 18 || ns::utf16Length(number) != 18) return number;
  return number.substr(0, 3) + " " + number.substr(3, 3) + " " + number.substr(6, 4) + " " + number.substr(10, 4) + " " +
         number.substr(14, 4);
}

bool ISIDReaderResultViewController::textFieldShouldReturn(ui::TextField& field) {
  field.resignFirstResponder();
  return true;
}

bool ISIDReaderResultViewController::textFieldShouldChangeCharacters(ui::TextField& field, ns::Range range,
                                                                     const std::string&) {
  if (field.tag() == kIdNumberTag || field.tag() == kValidDateTag) return range.location <= 21;
  return true;
}

bool ISIDReaderResultViewController::textViewShouldChangeText(ui::TextView& view, ns::Range, const std::string& replacement) {
  if (replacement == "\n") {
    view.resignFirstResponder();
    return false;
  }
  return true;
}

void ISIDReaderResultViewController::textViewDidChange(ui::TextView& view) { textViewChange(view); }

void ISIDReaderResultViewController::keyboardHide() { view()->endEditing(true); }

void ISIDReaderResultViewController::configKeyBoardRespond() {
  keyboardUtil = std::make_unique<ui::KeyboardAvoider>(10);
  keyboardUtil->setHostView(view());
  std::weak_ptr<ISIDReaderResultViewController> weak =
      std::static_pointer_cast<ISIDReaderResultViewController>(shared_from_this());
  keyboardUtil->setInputsWhenKeyboardAppears([weak] {
    std::vector<std::shared_ptr<ui::View>> inputs;
    auto self = weak.lock();
    if (!self) return inputs;
    if (kvxIsEmblemSide(self->positivePic_))
      inputs = {self->issuingAuthorityText, self->validDateText};
    else
      inputs = {self->nameText, self->addressText, self->idNumberText};
    return inputs;
  });
}

void ISIDReaderResultViewController::judgeLegal() {
  if (kvxIsEmblemSide(positivePic_)) {
    if (item("kCardItem7").empty() && item("kCardItem15").empty())
      ui::ProgressOverlay::showErrorWithStatus("请使用身份证反面重新扫描!");
  } else if (item("kCardItem0").empty() && item("kCardItem1").empty() && item("kCardItem3").empty() &&
             item("kCardItem2").empty()) {
    ui::ProgressOverlay::showErrorWithStatus("请使用身份证正面重新扫描!");
  }
}

std::optional<std::map<std::string, std::string>> ISIDReaderResultViewController::changeDict(const std::string& side) {
  std::map<std::string, std::string> out;
  bool filled = false;
  if (kvxIsEmblemSide(side)) {
    filled = !issuingAuthorityText->text().empty() && !validDateText->text().empty();
    out = {{"iddate", validDateText->text()}, {"policeorg", issuingAuthorityText->text()}};
  } else {
    filled = !nameText->text().empty() && !idNumberText->text().empty() && !addressText->text().empty();
    out = {{"birthday", item("kCardItem4")},         {"sex", item("kCardItem2")},
           {"idno", removeSpaces(idNumberText->text())}, {"native", addressText->text()},
           {"ethnicname", item("kCardItem3")},       {"custname", nameText->text()}};
  }
  if (!filled) {
    ui::ProgressOverlay::showErrorWithStatus("身份证信息不能为空!");
    return std::nullopt;
  }
  return out;
}

std::string ISIDReaderResultViewController::DataTOjsonString(const std::map<std::string, std::string>& fields,
                                                             bool emblemSide) {
  static const char* const kEmblem[] = {"iddate", "policeorg"};
  static const char* const kPortrait[] = {"birthday", "sex", "idno", "native", "ethnicname", "custname"};
  std::vector<std::string> keys;
  if (emblemSide)
    keys.assign(std::begin(kEmblem), std::end(kEmblem));
  else
    keys.assign(std::begin(kPortrait), std::end(kPortrait));
  // Pretty-printed, then without its line breaks.
  std::string json = "{";
  for (size_t i = 0; i < keys.size(); ++i) {
    auto it = fields.find(keys[i]);
    json += "  " + jsonString(keys[i]) + " : " + jsonString(it == fields.end() ? std::string() : it->second);
    if (i + 1 < keys.size()) json += ",";
  }
  json += "}";
  return replaceAll(json, "\"", "\\'");
}

std::string ISIDReaderResultViewController::pageScript(const std::string& base64, const std::string& side,
                                                       const std::string& json) {
  return "getImageByOCR(" + kvxJSStringLiteral(base64, '"') + "," + kvxJSStringLiteral(side, '"') + "," +
         kvxJSStringLiteral(json, '"') + ")";
}

void ISIDReaderResultViewController::pushFor(ui::NavigationController& nav, const kits::IDCardResult& result,
                                             const std::string& side, std::shared_ptr<web::WebView> webView,
                                             std::weak_ptr<kvxIDCardPageHost> host) {
  auto editor = initWithDictionary(result);
  editor->setPositivePic(side);
  editor->setWebView(std::move(webView));
  editor->setPageHost(std::move(host));
  if (auto top = nav.topViewController())
    top->navigationItem()->backBarButtonItem = ui::BarButtonItem::withTitle("返回");
  nav.pushViewController(editor, true);
}

void ISIDReaderResultViewController::comfirm() {
  std::string base64;
  if (originImage) base64 = kvxbase64EncodedString(kvxCompressImage(*originImage, 702, 540, 0.7));
  auto fields = changeDict(positivePic_);
  if (!fields) return;
  const std::string script = pageScript(base64, positivePic_, DataTOjsonString(*fields, kvxIsEmblemSide(positivePic_)));
  // Straight to the container that opened the capture: no other observer sees the data.
  if (auto host = host_.lock())
    host->ImageByOCR(script);
  else if (webView_)
    webView_->evaluateJavaScript(script);
  if (auto* nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}
