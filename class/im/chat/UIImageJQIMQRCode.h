#pragma once
// UIImage(JQIMQRCode): a text as a QR code picture (its UTF-8 bytes, error correction M,
// libqrencode), sharp at any size: the modules are scaled without smoothing, so each is a
// solid square of whole pixels. Optionally recoloured on a transparent ground, and with a
// logo over the middle fifth. Pictures are at scale 1 (a pixel a point). No quiet zone is
// drawn; the card around the code gives it. Any thread; nullptr for a text no QR code holds.
//
//   auto code = qrImageWithContent(userName, JQIMSourceHelper::getImage("im_icon_userDefault"), 200, 0, 0, 0);
#include <cstdint>
#include <string>

#include "graphics/Image.h"

// One pixel a module, dark on white.
cg::ImagePtr qrByContent(const std::string& text);
// Scaled to fit the square of the side, in whole pixels a module (the side divided by the
// module count, not rounded when it divides).
cg::ImagePtr qrImageWithContent(const std::string& text, double size);
// Dark modules in the colour (0-255 each), the rest transparent.
cg::ImagePtr qrImageWithContent(const std::string& text, double size, int red, int green, int blue);
// The same with the logo in the square from 2/5 to 3/5 of the side; no logo draws nothing.
// With a logo the code is made at the highest error correction (H), so that it still reads.
cg::ImagePtr qrImageWithContent(const std::string& text, const cg::ImagePtr& logo, double size, int red, int green,
                                int blue);
// The code filling a 300 x 300 picture.
cg::ImagePtr qrImageByContent(const std::string& text);
