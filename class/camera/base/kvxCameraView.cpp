#include "kvxCameraView.h"

#include "dispatch/TestReset.h"
#include "graphics/Context.h"

namespace {
kvxCameraView::Source& cameraSource() {
  static kvxCameraView::Source s;
  return s;
}
[[maybe_unused]] const bool kCameraSourceReset =
    gcd::registerTestReset("kvxCameraView", [] { kvxCameraView::setCaptureSource(nullptr); });

// The desktop's frame: a grey card-sized picture.
std::shared_ptr<cg::Image> plainCameraFrame(int64_t) {
  cg::BitmapContext ctx(cg::Size(1280, 800), 1, true);
  ctx.setFillColor(cg::Color(0.45, 0.45, 0.45, 1));
  ctx.fillRect(cg::Rect(0, 0, 1280, 800));
  return ctx.makeImage();
}
}  // namespace

kvxCameraView::kvxCameraView(const cg::Rect& frame) : ui::View(frame) {
  setBackgroundColor(cg::Color::black());
  btnShutter = ui::Button::buttonWithType(ui::ButtonType::Custom);
  btnShutter->setTitle("拍照", ui::ControlStateNormal);
  btnShutter->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  btnShutter->setBackgroundColor(cg::Color(0.8, 0.2, 0.15, 1));
  btnShutter->addTarget(this, [this](ui::Control&, const ui::Event*) { takePicture(); }, ui::ControlEventTouchUpInside);
  addSubview(btnShutter);
}

void kvxCameraView::layoutSubviews() {
  ui::View::layoutSubviews();
  const cg::Rect b = bounds();
  btnShutter->setFrame(cg::Rect(b.size.width / 2 - 36, b.size.height - 96, 72, 72));
  btnShutter->layer()->setCornerRadius(36);
}

void kvxCameraView::setCaptureSource(Source source) { cameraSource() = std::move(source); }

void kvxCameraView::takePicture() {
  auto picture = cameraSource() ? cameraSource()(nPicType) : plainCameraFrame(nPicType);
  if (!picture) return;
  if (auto d = delegate_.lock()) d->kvxCameraView_didFinishWithInfo(*this, picture);
}
