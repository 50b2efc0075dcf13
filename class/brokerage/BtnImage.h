#pragma once
// Backgrounds of segment buttons: the left, middle and right segment, plain or selected,
// drawn into a new picture of the rectangle's size at the screen's scale. Left and right
// segments round their outer corners with radius 4; a selected end segment is the border
// colour with the fill colour inset by 1 on each side; a selected middle one is the
// rectangle's outline. Only the rectangle's size counts (the picture starts at 0, 0).
//
//   button->setBackgroundImage(BtnImage::leftSelect(rect, fill, border), ui::ControlStateSelected);
#include "graphics/Color.h"
#include "graphics/Geometry.h"
#include "graphics/Image.h"

class BtnImage {
 public:
  static cg::ImagePtr leftNormal(const cg::Rect& rect, const cg::Color& color);
  static cg::ImagePtr leftSelect(const cg::Rect& rect, const cg::Color& color, const cg::Color& borderColor);
  static cg::ImagePtr middleNormal(const cg::Rect& rect, const cg::Color& color);
  static cg::ImagePtr middleSelect(const cg::Rect& rect, const cg::Color& color);
  static cg::ImagePtr rightNormal(const cg::Rect& rect, const cg::Color& color);
  static cg::ImagePtr rightSelect(const cg::Rect& rect, const cg::Color& color, const cg::Color& borderColor);
};
