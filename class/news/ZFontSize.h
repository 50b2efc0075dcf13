#pragma once
// The news module's screen scaler: its screens are laid out for a 375 x 667-point screen
// and scaled to the device's. One shared instance, made on first use (under a lock, so
// callers on several threads get the one instance) with factors taken from the main
// screen at that moment; a later screen change moves only the two operations that read the
// screen at each call (autoScaleWNotiPad, autoScaleHAndiPad).
//
// Every result is a whole number of points: the product formatted with "%.0f" (a value
// exactly half-way goes to the even neighbour: 12.5 gives 12, 13.5 gives 14) and read back
// in single precision.
//
//   auto* s = ZFontSize::shareZFontSize();
//   label->setFrame({s->autoScaleW(15), s->autoScaleW(10), s->autoScaleW(200), s->autoScaleW(20)});
//   label->setFont(cg::Font::systemFont(s->getFontSize(14)));
class ZFontSize {
 public:
  static ZFontSize* shareZFontSize();
  // Tests: the next shareZFontSize() makes a new instance from the screen of that moment.
  static void resetForTests();

  // Width: screen width / 375. Height: screen height / 667 on screens 480, 568, 667 or 736
  // points high, 1 on every other.
  void initAutoScaleSize();
  double autoSizeScaleW() const { return autoSizeScaleW_; }
  void setAutoSizeScaleW(double v) { autoSizeScaleW_ = v; }
  double autoSizeScaleH() const { return autoSizeScaleH_; }
  void setAutoSizeScaleH(double v) { autoSizeScaleH_ = v; }

  double autoScaleW(double length) const;
  double autoScaleH(double length) const;
  // Font sizes follow the height factor.
  float getFontSize(float size) const;
  // The width factor of the current screen on phone heights, 1 elsewhere (an iPad).
  double autoScaleWNotiPad(double length) const;
  // The height factor of the current screen, whatever its height.
  double autoScaleHAndiPad(double length) const;

  // The rounding of every operation above.
  static double roundedPoints(double product);

 private:
  double autoSizeScaleW_ = 1;
  double autoSizeScaleH_ = 1;
};
