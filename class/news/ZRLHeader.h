#pragma once
// The metrics of the news module's own navigation bar: 88 points tall with its title at 44
// on the one screen mode of 1125 x 2436 pixels (the status area is 44 there), 64 and 20 on
// every other.
//
//   auto bar = KORDWEN::GetUIView_X(0, 0, width, ZRLHeader::GetNaviHeight(), ColorWithHexString("3b3a3e"), 0);
//   title->setFrame({60, ZRLHeader::GetNaviTitle_Y(), width - 120, 44});
class ZRLHeader {
 public:
  ZRLHeader() = delete;
  static float GetNaviHeight();
  static float GetNaviTitle_Y();
};
