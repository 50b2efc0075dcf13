/*
 * Shows a random code as scattered, coloured characters crossed by eight random lines, and
 * compares typed text with it. The code is made while drawing, so a tap merely requests a redraw
 * and the drawing replaces the stored code. Any other redraw replaces it too, which means the
 * check refers to the latest drawing.
 */
#include "kvxIdentifyCodeView.h"

#include <cmath>

#include "foundation/Text.h"
#include "graphics/Context.h"
#include "graphics/Text.h"
#include "security/SecRandom.h"
#include "ui/Gesture.h"

namespace {
uint32_t rnd() { return sec::randomWord().value_or(0); }
uint32_t rnd(uint32_t bound) { return sec::randomUniform(bound).value_or(0); }
}  // namespace

kvxIdentifyCodeView::kvxIdentifyCodeView(const cg::Rect& frame) : ui::Label(frame) {}

std::shared_ptr<kvxIdentifyCodeView> kvxIdentifyCodeView::initWithFrame(const cg::Rect& frame) {
  auto v = std::make_shared<kvxIdentifyCodeView>(frame);
  // The view owns the recogniser and the recogniser owns this callback, so a strong capture would
  // form a cycle and the view would never be freed.
  std::weak_ptr<kvxIdentifyCodeView> weak = v;
  v->setUserInteractionEnabled(true);
  v->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->kvxRefresh();
  }));
  return v;
}

std::shared_ptr<kvxIdentifyCodeView> kvxIdentifyCodeView::initWithFrame(const cg::Rect& frame, int64_t len,
                                                                        bool justNumber) {
  auto v = initWithFrame(frame);
  v->nLength = len;
  v->bJustNumber = justNumber;
  return v;
}

void kvxIdentifyCodeView::kvxRefresh() {
  if (clBackground) setBackgroundColor(*clBackground);
  setNeedsDisplay();
}

bool kvxIdentifyCodeView::isValid(const std::string& text) const {
  // Before the first drawing there is no code, so nothing matches.
  if (text.empty() || !nsCode) return false;
  return ns::equalsIgnoreCase(text, *nsCode);
}

std::string kvxIdentifyCodeView::makeCode() const {
  std::string code;
  for (int64_t i = 0; i < nLength; ++i) {
    if (bJustNumber) {
      code += static_cast<char>('0' + rnd(10));
      continue;
    }
    uint32_t v;
    // Offsets from '0' cover 0 to 9 for digits, 17 to 42 for A to Z and 49 to 74 for a to z. The
    // two skipped ranges are the punctuation between them in ASCII; redrawing keeps the 62
    // characters equally likely.
    do v = rnd(75);
    while ((v >= 10 && v <= 16) || (v >= 43 && v <= 48));
    code += static_cast<char>('0' + v);
  }
  return code;
}

double kvxIdentifyCodeView::jitter(uint32_t r, double range) {
  // A view too small for the characters has no room to scatter them.
  auto m = static_cast<int64_t>(std::floor(range));
  if (m < 1) return 0;
  // Whole steps from 0 to m - 1: a range of 7.8 gives 0 to 6.
  return static_cast<double>(r % static_cast<uint64_t>(m));
}

void kvxIdentifyCodeView::drawRect(const cg::Rect& rect) {
  ui::Label::drawRect(rect);
  auto* ctx = cg::currentContext();
  std::string code = makeCode();
  // Stored before the context check, so the code changes even when nothing can be painted.
  nsCode = code;
  if (!ctx || nLength <= 0) return;
  double W = frame().size.width, H = frame().size.height, n = static_cast<double>(nLength);
  cg::Font font = cg::Font::boldSystemFont(18);
  cg::Size s = cg::sizeWithFont("S", font);
  for (size_t i = 0; i < code.size(); ++i) {
    cg::Color c((rnd() % 150) / 150.0, (rnd() % 50) / 150.0, (rnd() % 100) / 150.0, 1);
    ctx->setStrokeColor(c);
    ctx->setFillColor(c);
    // With W 80, four characters and an "S" 12 wide, a slot is 20 and the jitter 0 to 7. The
    // second character then starts between 23 and 30.
    double x = jitter(rnd(), W / n - s.width) + static_cast<double>(i) * W / n - 1 + (W / 4 - s.width) / 2;
    double y = jitter(rnd(), H - s.height);
    cg::drawText(*ctx, std::string(1, code[i]), cg::Rect(x, y, W / 4, H - 12), font, c);
  }
  ctx->setLineWidth(0.5);
  ctx->setLineDash(0, {static_cast<double>(rnd() % 3), static_cast<double>(rnd() % 5),
                       static_cast<double>(rnd() % 7), static_cast<double>(rnd() % 3),
                       static_cast<double>(rnd() % 4)});
  auto coord = [](double range) { return jitter(rnd(), range); };
  for (int i = 0; i < 8; ++i) {
    ctx->setStrokeColor(cg::Color((rnd() % 100) / 100.0, (rnd() % 100) / 100.0, (rnd() % 100) / 100.0, 1));
    ctx->moveToPoint(coord(W), coord(H));
    ctx->addLineToPoint(coord(W), coord(H));
    ctx->strokePath();
  }
}
