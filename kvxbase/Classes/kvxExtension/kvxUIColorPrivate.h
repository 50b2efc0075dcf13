#pragma once
// Colours from and to the framework's notations: the text "r,g,b[,a]" of themes and
// property strings (0-255 per component, alpha 0-1), the packed 0xRRGGBB integer, the
// one-byte palette code; and inverse colours. Components are not clamped.
// No state; any thread.
//
//   cg::Color grey = colorWithKvxRGBStr("233,233,233");  // as property strings write it
//   cg::Color red = colorWithRGBULong(0xE63C32);
//   std::string text = colorToRGBStr(red);                // "230,60,50"
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "graphics/Color.h"

// Bits 7-5 red level, 4-2 green level, 1-0 blue level; the lowest level is 0 (components
// never go below 0).
cg::Color colorWithChar(int8_t code);
// Bits 23-0 as 0xRRGGBB; higher bits ignored; alpha 1.
cg::Color colorWithRGBULong(uint64_t value);
// The leading hexadecimal digits (after an optional "#") as 0xRRGGBB, opaque; nullopt (nil)
// when the text does not start with a hexadecimal digit.
std::optional<cg::Color> colorWithHexString(std::string_view text);
// A missing part gives 255, a missing alpha 1; nullopt (nil) gives opaque white.
cg::Color colorWithKvxRGBStr(std::optional<std::string_view> text);
// (255 - part)/255 for the first three parts (a missing one gives 0), alpha 1.
cg::Color colorXORWithKvxRGBStr(std::optional<std::string_view> text);
// 1 - component for red, green and blue, alpha kept; a pattern colour comes back as it is.
cg::Color colorXORUIColor(const cg::Color& color);
// Red, green, blue and alpha of the colour; false (with 0, 0, 0, 1) for a pattern colour.
bool getKvxRed(const cg::Color& color, double* red, double* green, double* blue, double* alpha);
// 0xRRGGBB of the components times 255, truncated; 0xFFFFFF for a pattern colour.
uint64_t colorToRGBULong(const cg::Color& color);
// "r,g,b" of the components times 255, truncated; "" for a pattern colour.
std::string colorToRGBStr(const cg::Color& color);
