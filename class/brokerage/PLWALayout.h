#pragma once
// The brokerage screens' sizes, drawn for a 375 × 667 screen: a height given as two numbers
// (136, scaled 160) is the first on screens at most 568 points high and
// ⌊screen height × second ÷ 667⌋ on taller ones; widths and font sizes are fractions of
// the screen width. A screen exactly 812 points high keeps a 44-point status strip and 34
// points free at the bottom (20 and 0 elsewhere). The screen is the main screen's bounds
// as the device reports them now.
//
//   const double h = PLWAScaledHeight(136, 160);             // 136 on 320 × 568, 160 on 375 × 667
//   label->setFont(cg::Font::systemFont(PLWAScreenWidth() * 14 / 375));
#include <cmath>

#include "ui/Window.h"

inline double PLWAScreenWidth() { return ui::Screen::mainScreen().bounds().size.width; }
inline double PLWAScreenHeight() { return ui::Screen::mainScreen().bounds().size.height; }
inline double PLWAScaledHeight(double small, double scaled) {
  const double h = PLWAScreenHeight();
  return h <= 568 ? small : std::floor(h * scaled / 667);
}
inline bool PLWAIsTallNotchScreen() { return PLWAScreenHeight() == 812; }
inline double PLWAStatusStripHeight() { return PLWAIsTallNotchScreen() ? 44 : 20; }
inline double PLWABottomKeptFree() { return PLWAIsTallNotchScreen() ? 34 : 0; }
