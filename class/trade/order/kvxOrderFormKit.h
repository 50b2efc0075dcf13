#pragma once
// The parts every order form builds the same way (the ordinary form and the forms that
// configure it, the Hong Kong connect form, the option forms): the volume-balance bar of the
// five-level book.
#include <memory>

#include "graphics/Color.h"
#include "graphics/Geometry.h"
#include "ui/View.h"

// The volume-balance bar over the book's middle line: the bid volume's share on the left in
// the bid colour, the ask volume's on the right in the ask colour; two equal halves in the
// border colour while the book has no volumes. A part of no width is hidden.
//
//   auto bar = std::make_shared<kvxOrderBalanceBar>(2, up, down);
//   book->addSubview(bar);
//   bar->show(line->frame(), bidTotal, askTotal);  // after every quote and layout
class kvxOrderBalanceBar : public ui::View {
 public:
  kvxOrderBalanceBar(double height, cg::Color bidColour, cg::Color askColour);
  std::string className() const override { return "kvxOrderBalanceBar"; }
  // Centres the bar on `line` (a rectangle in the superview) and brings it to the front.
  void show(const cg::Rect& line, double bidTotal, double askTotal);
  double height() const { return height_; }
  const std::shared_ptr<ui::View> bidPart = std::make_shared<ui::View>();
  const std::shared_ptr<ui::View> askPart = std::make_shared<ui::View>();

 private:
  double height_;
  cg::Color bidColour_, askColour_;
};
