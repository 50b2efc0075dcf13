#include "UIImageJQIMQRCode.h"

#include <qrencode.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/Context.h"

namespace {

// The modules, row by row (true: dark), and the side; empty when no code holds the text.
struct QRModules {
  int side = 0;
  std::vector<bool> dark;
};

QRModules qrModules(const std::string& text, QRecLevel level = QR_ECLEVEL_M) {
  QRModules m;
  if (text.empty()) return m;
  QRcode* code = QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
                                   level);
  if (!code) return m;
  m.side = code->width;
  m.dark.resize(static_cast<size_t>(m.side) * m.side);
  for (size_t i = 0; i < m.dark.size(); ++i) m.dark[i] = (code->data[i] & 1) != 0;
  QRcode_free(code);
  return m;
}

// The modules drawn into pixels x pixels, dark ones in the colour, on white or (no ground)
// on transparent; module edges at whole pixels (the rounded multiples of the scale), with
// no smoothing.
cg::ImagePtr drawModules(const QRModules& m, int pixels, const cg::Color& dark = cg::Color::black(), bool ground = true) {
  if (m.side == 0 || pixels <= 0) return nullptr;
  cg::BitmapContext ctx(cg::Size(pixels, pixels), 1, ground);
  ctx.setShouldAntialias(false);
  if (ground) {
    ctx.setFillColor(cg::Color::white());
    ctx.fillRect(cg::Rect(0, 0, pixels, pixels));
  }
  ctx.setFillColor(dark);
  const double s = static_cast<double>(pixels) / m.side;
  auto edge = [s](int i) { return std::round(i * s); };
  for (int y = 0; y < m.side; ++y)
    for (int x = 0; x < m.side; ++x)
      if (m.dark[static_cast<size_t>(y) * m.side + x])
        ctx.fillRect(cg::Rect(edge(x), edge(y), edge(x + 1) - edge(x), edge(y + 1) - edge(y)));
  return ctx.makeImage();
}

}  // namespace

cg::ImagePtr qrByContent(const std::string& text) {
  const QRModules m = qrModules(text);
  return drawModules(m, m.side);
}

namespace {
int scaledPixels(const QRModules& m, double size) {
  if (m.side == 0 || !(size > 0)) return 0;
  return static_cast<int>(std::floor(m.side * (size / m.side) + 1e-9));
}
}  // namespace

cg::ImagePtr qrImageWithContent(const std::string& text, double size) {
  const QRModules m = qrModules(text);
  return drawModules(m, scaledPixels(m, size));
}

namespace {
cg::ImagePtr colouredCode(const QRModules& m, double size, int red, int green, int blue) {
  // The dark modules take the colour, opaque; the light ground stays transparent.
  const cg::Color colour(std::clamp(red, 0, 255) / 255.0, std::clamp(green, 0, 255) / 255.0,
                         std::clamp(blue, 0, 255) / 255.0, 1);
  return drawModules(m, scaledPixels(m, size), colour, false);
}
}  // namespace

cg::ImagePtr qrImageWithContent(const std::string& text, double size, int red, int green, int blue) {
  return colouredCode(qrModules(text), size, red, green, blue);
}

cg::ImagePtr qrImageWithContent(const std::string& text, const cg::ImagePtr& logo, double size, int red, int green,
                                int blue) {
  // A logo hides the middle fifth: at medium correction a short text (a login name) is then
  // beyond repair, so a code that carries a logo is made with the highest correction.
  auto code = colouredCode(qrModules(text, logo ? QR_ECLEVEL_H : QR_ECLEVEL_M), size, red, green, blue);
  if (!code) return nullptr;
  const double w = code->pixelWidth(), h = code->pixelHeight();
  cg::BitmapContext ctx(cg::Size(w, h), 1, false);
  ctx.drawImage(*code, cg::Rect(0, 0, w, h));
  if (logo) ctx.drawImage(*logo, cg::Rect(w * 2 / 5, w * 2 / 5, w / 5, w / 5));
  return ctx.makeImage();
}

cg::ImagePtr qrImageByContent(const std::string& text) { return drawModules(qrModules(text), 300); }
