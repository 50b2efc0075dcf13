#include "kvxOrderFormKit.h"

#include "kvxThemeColor.h"

kvxOrderBalanceBar::kvxOrderBalanceBar(double height, cg::Color bidColour, cg::Color askColour)
    : height_(height), bidColour_(bidColour), askColour_(askColour) {
  addSubview(bidPart);
  addSubview(askPart);
}

void kvxOrderBalanceBar::show(const cg::Rect& line, double bidTotal, double askTotal) {
  bool empty = bidTotal + askTotal <= 0;
  if (empty) bidTotal = askTotal = 1;
  bidPart->setBackgroundColor(empty ? kvxThemeBorderColorEditor() : bidColour_);
  askPart->setBackgroundColor(empty ? kvxThemeBorderColorEditor() : askColour_);
  double bw = line.size.width * bidTotal / (bidTotal + askTotal);
  setFrame(cg::Rect(line.origin.x, line.origin.y + (line.size.height - height_) / 2, line.size.width, height_));
  bidPart->setFrame(cg::Rect(0, 0, bw, height_));
  askPart->setFrame(cg::Rect(bw, 0, line.size.width - bw, height_));
  bidPart->setHidden(bw <= 0.001);
  askPart->setHidden(line.size.width - bw <= 0.001);
  if (auto* book = superviewPtr()) book->bringSubviewToFront(this);
}
