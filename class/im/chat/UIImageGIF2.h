#pragma once
// UIImage(GIF2): the chat's emoticon pictures by name from the messaging bundle
// "JQIMSDKAssets", as possibly animated pictures. On a screen whose scale is above 1,
// "<name>@2x.png" and then "<name>.png" of the bundle folder are tried, on others only
// "<name>.png"; the data is decoded by its bytes, not its extension, so an animated file
// kept under ".png" keeps all its frames. Nothing found: the base library's picture of
// that name (JQImageHelper::imageByName), which may be none. A name is a base name: one
// with a folder, ".." or nothing reads no file. Any thread.
//
//   auto face = sd_animatedGIFNamed2("7");   // 7@2x.png of the bundle, animated
#include <string>

#include "graphics/Image.h"

cg::ImagePtr sd_animatedGIFNamed2(const std::string& name);
