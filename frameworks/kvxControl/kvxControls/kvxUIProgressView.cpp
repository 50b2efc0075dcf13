#include "kvxUIProgressView.h"

#include <cmath>
#include <numbers>

#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/Text.h"
#include "graphics/Text.h"
#include "ui/Window.h"

namespace {
std::shared_ptr<kvxUIProgressView>& overlay() {
  static std::shared_ptr<kvxUIProgressView> o;
  return o;
}
[[maybe_unused]] const bool kUIProgressViewReset =
    gcd::registerTestReset("kvxUIProgressView", [] { kvxUIProgressView::resetForTests(); });

const cg::Font& messageFont() {
  static const cg::Font f = cg::Font::named("HelveticaNeue", 12);
  return f;
}
double roundF(double v) { return std::round(static_cast<float>(v)); }
}  // namespace

kvxUIProgressView::kvxUIProgressView(const cg::Rect& frame) : ui::View(frame) {
  setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin | ui::FlexibleTopMargin |
                      ui::FlexibleBottomMargin);
  setOpaque(false);
  setBackgroundColor(cg::Color::clear());
  setAlpha(0);
  auto ring = [](const cg::Color& c) {
    auto l = ui::ShapeLayer::layer();
    l->path = cg::Path::roundedRect(cg::Rect(0, 0, 40, 40), 20);
    l->lineWidth = 4;
    l->fillColor.reset();
    l->strokeColor = c;
    return l;
  };
  bottomShapeLayer = ring(cg::Color(229 / 255.0, 229 / 255.0, 229 / 255.0));
  ovalShapeLayer = ring(cg::Color(0.984, 0.153, 0.039));
  ovalShapeLayer->lineDashPattern = {8, 1};
  layer()->addSublayer(bottomShapeLayer);
  layer()->addSublayer(ovalShapeLayer);
  startRing();
  pLabel = std::make_shared<ui::Label>(cg::Rect());
  pLabel->setTextAlignment(cg::TextAlignment::Center);
  pLabel->setNumberOfLines(2);
  pLabel->setTextColor(cg::Color::white());
  pLabel->setFont(messageFont());
  pLabel->setBackgroundColor(cg::Color::clear());
  pLabel->setAdjustsFontSizeToFitWidth(false);
  addSubview(pLabel);
}

void kvxUIProgressView::startRing() {
  auto start = std::make_shared<ui::BasicAnimation>("strokeStart");
  start->fromValue = -1.0;
  start->toValue = 1.0;
  auto end = std::make_shared<ui::BasicAnimation>("strokeEnd");
  end->fromValue = 0.0;
  end->toValue = 1.0;
  auto group = std::make_shared<ui::AnimationGroup>();
  group->duration = start->duration = end->duration = 1;
  group->repeatCount = HUGE_VAL;
  group->removedOnCompletion = false;
  group->fillMode = ui::FillMode::Forwards;
  // The children repeat with the group, each on the group's one-second cycle.
  start->repeatCount = end->repeatCount = HUGE_VAL;
  group->animations = {start, end};
  ovalShapeLayer->addAnimation(group, kRingAnimationKey);
}

std::shared_ptr<kvxUIProgressView> kvxUIProgressView::sharedOverlay() { return overlay(); }
void kvxUIProgressView::resetForTests() { overlay().reset(); }

void kvxUIProgressView::showWithMsg(const std::string& msg) { showWithMsg(msg, std::weak_ptr<ns::Object>(), 0); }
void kvxUIProgressView::showWithMsg(const std::string& msg, std::weak_ptr<ns::Object> d) {
  showWithMsg(msg, std::move(d), 0);
}
void kvxUIProgressView::showWithMsg(const std::string& msg, int64_t o) { showWithMsg(msg, {}, o); }
void kvxUIProgressView::showWithMsg(const std::string& msg, std::weak_ptr<ns::Object> d, int64_t) {
  gcd::async(gcd::mainQueue(), [msg, d] { showOnMain(msg, d); });
}

void kvxUIProgressView::showOnMain(const std::string& msg, std::weak_ptr<ns::Object> delegate) {
  auto window = ui::Application::shared().sharedKeyWindow();
  if (!window) return;
  auto& o = overlay();
  if (!o) {
    // The last view of the window before the overlay decides the quarter turn.
    ui::View* last = window->subviews().empty() ? nullptr : window->subviews().back().get();
    o = std::make_shared<kvxUIProgressView>(window->bounds());
    window->addSubview(o);
    o->setTransformForCurrentOrientation(false);
    if (last && ns::equalsIgnoreCase(last->className(), "kvxHoriView"))
      o->setTransform(cg::AffineTransform::rotation(std::numbers::pi / 2));
  }
  ++o->nCount;
  window->bringSubviewToFront(o.get());
  o->kvxdelegate = std::move(delegate);
  if (!msg.empty()) o->nsShowMsg = msg;
  o->setAlpha(1);
  o->setNeedsLayout();
  o->layoutIfNeeded();
  o->setNeedsDisplay();
}

void kvxUIProgressView::hidden() {
  gcd::async(gcd::mainQueue(), [] {
    auto& o = overlay();
    if (!o) return;
    --o->nCount;
    if (o->nCount > 0) return;
    o->ovalShapeLayer->removeAllAnimations();
    o->setAlpha(0);
    o->kvxdelegate.reset();
    o->removeFromSuperview();
    o.reset();
  });
}

void kvxUIProgressView::setTransformForCurrentOrientation(bool animated) {
  if (auto s = superview()) setBounds(cg::Rect(cg::Point(), s->bounds().size));
  double angle = 0;
  switch (ui::Application::shared().statusBarOrientation()) {
    case ui::InterfaceOrientation::PortraitUpsideDown: angle = std::numbers::pi; break;
    case ui::InterfaceOrientation::LandscapeLeft:
    case ui::InterfaceOrientation::LandscapeRight: {
      // From system version 8 on the window turns itself: only the bounds swap.
      cg::Rect b = bounds();
      setBounds(cg::Rect(0, 0, b.size.height, b.size.width));
      break;
    }
    default: break;
  }
  rotationTransform = cg::AffineTransform::rotation(angle);
  if (animated) ui::View::animate(0.3, [this] { setTransform(rotationTransform); });
  else setTransform(rotationTransform);
}

void kvxUIProgressView::layoutSubviews() {
  if (auto s = superview()) {
    cg::Rect sb = s->bounds();
    setCenter(cg::Point(sb.origin.x + sb.size.width / 2, sb.origin.y + sb.size.height / 2));
  }
  double W = bounds().size.width, H = bounds().size.height, m = static_cast<double>(nMargin);
  cg::Size ts = cg::sizeWithFont(nsShowMsg, messageFont());
  double lh = 2 * ts.height;
  double lw = std::max(0.0, std::min(ts.width, W - 4 * m));
  double bh = 2 * m + 40 + lh + (lh > 0 ? 5 : 0);
  double bw = 2 * m + lw;
  double x = roundF((W - 40) / 2), y = roundF((H - bh) / 2) + m;
  ui::View::performWithoutAnimation([&] {
    bottomShapeLayer->setFrame(cg::Rect(x, y, 40, 40));
    ovalShapeLayer->setFrame(cg::Rect(x, y, 40, 40));
  });
  if (pIndicator) pIndicator->setFrame(cg::Rect(x, y, 40, 40));
  pLabel->setFrame(cg::Rect(roundF((W - lw) / 2), y + 40 + (lh > 0 ? 5 : 0), lw, lh));
  pLabel->setText(nsShowMsg);
  szSize = cg::Size(bw, bh);
}

void kvxUIProgressView::drawRect(const cg::Rect&) {
  auto* ctx = cg::currentContext();
  if (!ctx) return;
  cg::Rect b = bounds();
  cg::Rect box(roundF((b.size.width - szSize.width) / 2), roundF((b.size.height - szSize.height) / 2), szSize.width,
               szSize.height);
  ctx->setFillColor(cg::Color(0.2, 0.2, 0.2, 0.8));
  ctx->addPath(cg::Path::roundedRect(box, 10));
  ctx->fillPath();
}

void kvxUIProgressView::touchesEnded(const ui::TouchSet&, const ui::Event&) {
  auto keep = std::static_pointer_cast<kvxUIProgressView>(shared_from_this());
  setAlpha(0);
  if (auto& o = overlay()) o->nCount = 0;
  ovalShapeLayer->removeAllAnimations();
  if (auto d = std::dynamic_pointer_cast<kvxUIProgressViewDelegate>(kvxdelegate.lock())) {
    d->kvxUIProgressViewCancel(*this);
    kvxdelegate.reset();
  }
  hidden();
}
