/*
 * Lays out a white card of three stacked labels and a QR picture, then renders its layer into a
 * bitmap and, on request, into JPEG bytes. The constructor builds the subviews and encodes the QR
 * address once; viewContent replaces the texts and marks the layout stale; graphicsImage settles
 * the layout before it reads the QR frame, which decides the picture's height. registerByName
 * opens filling and rendering to callers that know the class only by name.
 */
#include "PLWAGraphicsView.h"

#include <qrencode.h>

#include "KVXCSystermConfig.h"
#include "graphics/Context.h"
#include "kvxSelector.h"
#include "ui/Layer.h"
#include "ui/Window.h"

namespace {

constexpr double kCardMargin = 20;
constexpr double kCardQRSide = 110;

// An absent key gives an empty text, so a label does not keep words from an earlier content.
std::string cardText(const ns::Dictionary& d, const char* key) {
  const ns::Value* v = d.find(key);
  return v ? v->stringValue() : std::string();
}

std::shared_ptr<ui::Label> cardLabel(const cg::Font& font, const cg::Color& color) {
  auto l = std::make_shared<ui::Label>();
  l->setFont(font);
  l->setTextColor(color);
  l->setNumberOfLines(0);
  return l;
}

}  // namespace

cg::ImagePtr PLWAQRCodeImage(const std::string& text, double module) {
  // Version 0 lets libqrencode pick the smallest symbol that holds the text at level M.
  QRcode* code = QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M);
  if (!code) return nullptr;
  const int n = code->width;
  // Four blank modules on either side add 8: 25 modules at 3 points give (25 + 8) * 3 = 99 points.
  const double side = (n + 8) * module;
  cg::BitmapContext ctx(cg::Size(side, side), 2, true);
  ctx.setFillColor(cg::Color::white());
  ctx.fillRect(cg::Rect(0, 0, side, side));
  ctx.setFillColor(cg::Color::black());
  // Only the lowest bit of a data byte tells dark from light. Module (0, 0) lands at (12, 12) when
  // a module is 3 points.
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      if (code->data[y * n + x] & 1) ctx.fillRect(cg::Rect((x + 4) * module, (y + 4) * module, module, module));
  QRcode_free(code);
  return ctx.makeImage();
}

PLWAGraphicsView::PLWAGraphicsView(const cg::Rect& frame) : ui::View(frame) { createViewForXib(); }

void PLWAGraphicsView::createViewForXib() {
  setBackgroundColor(cg::Color::white());
  titleText_ = cardLabel(cg::Font::boldSystemFont(20), cg::Color(0.1, 0.1, 0.1));
  timeText_ = cardLabel(cg::Font::systemFont(13), cg::Color::gray());
  contextText_ = cardLabel(cg::Font::systemFont(15), cg::Color(0.2, 0.2, 0.2));
  qrCodeImageView_ = std::make_shared<ui::ImageView>();
  qrCodeImageView_->setImage(PLWAQRCodeImage(qrAddress(), 3));
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{titleText_, timeText_, contextText_, qrCodeImageView_})
    addSubview(v);
  setNeedsLayout();
}

std::string PLWAGraphicsView::qrAddress() {
  KVXCSystermConfig::getShareClass();
  std::string a = KVXCSystermConfig::getStringWithKey("kvxShareCardQRURL").value_or("");
  if (a.empty()) a = KVXCSystermConfig::getStringWithKey("kvxDefaultShareURL").value_or("");
  // With both settings empty a fixed text is used, so the encoder is not handed an empty string.
  return a.empty() ? "lumivest" : a;
}

void PLWAGraphicsView::viewContent(const ns::Dictionary& content) {
  titleText_->setText(cardText(content, "title"));
  timeText_->setText(cardText(content, "time"));
  cg::ParagraphStyle p;
  p.lineSpacing = 10;
  cg::TextAttributes a;
  a.font = cg::Font::systemFont(15);
  // The line spacing travels in the paragraph style, which is why the body is set as attributed
  // text.
  contextText_->setAttributedText(cg::AttributedString(cardText(content, "content"), a, p));
  setNeedsLayout();
}

void PLWAGraphicsView::layoutSubviews() {
  const double w = bounds().size.width - 2 * kCardMargin;
  double y = 30;
  for (const auto& [label, gap] : {std::pair{titleText_.get(), 8.0}, std::pair{timeText_.get(), 20.0},
                                   std::pair{contextText_.get(), 30.0}}) {
    // An empty label takes no height but its gap stays: with three heights of 0 the QR code starts
    // at 30 + 8 + 20 + 30 = 88.
    const double h = label->text().empty() && !label->attributedText() ? 0 : label->sizeThatFits(cg::Size(w, 0)).height;
    label->setFrame(cg::Rect(kCardMargin, y, w, h));
    y += h + gap;
  }
  qrCodeImageView_->setFrame(cg::Rect((bounds().size.width - kCardQRSide) / 2, y, kCardQRSide, kCardQRSide));
}

cg::Rect PLWAGraphicsView::graphicsView() {
  // Meaningful only after layout. A QR code at 88 gives a height of 88 + 110 + 10 = 208.
  const cg::Rect qr = qrCodeImageView_->frame();
  return cg::Rect(0, 0, bounds().size.width, qr.origin.y + qr.size.height + 10);
}

cg::ImagePtr PLWAGraphicsView::graphicsImage() {
  layoutIfNeeded();
  const cg::Rect r = graphicsView();
  if (r.size.width <= 0 || r.size.height <= 0) return nullptr;
  cg::BitmapContext ctx(r.size, ui::Screen::mainScreen().scale(), false);
  layer()->renderInContext(ctx);
  return ctx.makeImage();
}

ns::Data PLWAGraphicsView::graphicsJPEGData(double quality) {
  auto image = graphicsImage();
  return image ? image->jpegData(quality) : ns::Data();
}

void PLWAGraphicsView::registerByName() {
  // The maker passes no frame, so a card made by name needs one before it can give a picture.
  kvxRegisterClass("PLWAGraphicsView", "UIView", [] { return std::make_shared<PLWAGraphicsView>(); });
  kvxRegisterSelector("PLWAGraphicsView", "viewContent:", [](ns::Object& self, const ns::Array& a) {
    // A missing or non-dictionary argument empties all three texts.
    static_cast<PLWAGraphicsView&>(self).viewContent(!a.empty() && a[0].isDictionary() ? a[0].dictionary() : ns::Dictionary());
    return ns::Value();
  });
  kvxRegisterSelector("PLWAGraphicsView", "graphicsJPEGData:", [](ns::Object& self, const ns::Array& a) {
    return ns::Value(static_cast<PLWAGraphicsView&>(self).graphicsJPEGData(a.empty() ? 1.0 : a[0].doubleValue()));
  });
}
