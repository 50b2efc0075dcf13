#include "ZFontSize.h"

#include <cmath>
#include <memory>
#include <mutex>

#include "ui/Window.h"

namespace {

std::mutex& zfsMutex() {
  static std::mutex m;
  return m;
}
std::unique_ptr<ZFontSize>& zfsShared() {
  static std::unique_ptr<ZFontSize> s;
  return s;
}

bool zfsPhoneHeight(double h) { return h == 480 || h == 568 || h == 667 || h == 736; }

}  // namespace

ZFontSize* ZFontSize::shareZFontSize() {
  std::lock_guard lock(zfsMutex());
  auto& s = zfsShared();
  if (!s) {
    s = std::make_unique<ZFontSize>();
    s->initAutoScaleSize();
  }
  return s.get();
}

void ZFontSize::resetForTests() {
  std::lock_guard lock(zfsMutex());
  zfsShared().reset();
}

void ZFontSize::initAutoScaleSize() {
  cg::Size screen = ui::Screen::mainScreen().bounds().size;
  autoSizeScaleW_ = screen.width / 375;
  autoSizeScaleH_ = zfsPhoneHeight(screen.height) ? screen.height / 667 : 1.0;
}

double ZFontSize::roundedPoints(double product) {
  if (!std::isfinite(product)) return 0;
  // What "%.0f" prints and strtof reads back, without the text: the nearest whole number (in
  // the rounding mode printf follows, a half to the even neighbour), then the nearest float,
  // past the largest float's half-way point an infinity as strtof gives.
  const double whole = std::nearbyint(product);
  if (std::fabs(whole) >= 0x1.ffffffp+127) return std::copysign(HUGE_VAL, whole);
  return static_cast<double>(static_cast<float>(whole));
}

double ZFontSize::autoScaleW(double length) const { return roundedPoints(autoSizeScaleW_ * length); }

double ZFontSize::autoScaleH(double length) const { return roundedPoints(autoSizeScaleH_ * length); }

float ZFontSize::getFontSize(float size) const { return static_cast<float>(autoScaleH(size)); }

double ZFontSize::autoScaleWNotiPad(double length) const {
  cg::Size screen = ui::Screen::mainScreen().bounds().size;
  float f = zfsPhoneHeight(screen.height) ? static_cast<float>(screen.width / 375) : 1.0f;
  return roundedPoints(f * length);
}

double ZFontSize::autoScaleHAndiPad(double length) const {
  cg::Size screen = ui::Screen::mainScreen().bounds().size;
  float f = static_cast<float>(screen.height / 667);
  return roundedPoints(f * length);
}
