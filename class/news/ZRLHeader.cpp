#include "ZRLHeader.h"

#include <cmath>

#include "device/Device.h"

namespace {

bool zrlhTallMode() {
  const dev::Size px = dev::screenPixelSize();
  return std::lround(px.width) == 1125 && std::lround(px.height) == 2436;
}

}  // namespace

float ZRLHeader::GetNaviHeight() { return zrlhTallMode() ? 88.0f : 64.0f; }

float ZRLHeader::GetNaviTitle_Y() { return zrlhTallMode() ? 44.0f : 20.0f; }
