/*
 * Lays out one stock row as five labels in a clear box, inset by 15 scaled points on both sides,
 * and fills them from a searchModel. The constructor fixes the frames once; SetCellWithModel then
 * replaces the texts and colours each time the cell is reused. TSalesChangeHex picks the colour
 * from the change text.
 */
#include "TSalesCell.h"

#include "KORDWEN.h"
#include "ZRLWinnersSupport.h"

namespace {

double tsS(double n) { return ZRLWinnersS(n); }

}  // namespace

// Zero fails both comparisons, so the "0.00%" that SetCellWithModel fills in comes out grey.
const char* TSalesChangeHex(const std::string& percent) {
  const float v = ZRLWinnersFloatValue(percent);
  return v > 0 ? "e2666d" : v < 0 ? "4a9a69" : "6a6a6a";
}

TSalesCell::TSalesCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const float CW = static_cast<float>(ZRLWinnersScreenW() - 2 * tsS(15));
  // With a 375-point screen and scale 1, CW is 345 and Q 86.25, so the figures end at 172.5,
  // 258.75 and 345. The header strip in TSalesController uses the same quarters.
  const float Q = CW / 4;
  setBackgroundColor(cg::Color::clear());
  contentView()->setBackgroundColor(cg::Color::clear());
  auto box = KORDWEN::GetUIView_X(tsS(15), 0, CW, tsS(30), cg::Color::clear(), 0);
  contentView()->addSubview(box);
  nameLabel_ = ZRLWinnersLabel(0, 0, Q + 100, tsS(14) + 0.5, tsS(14), "2E2E37", 0);
  zdfLabel_ = ZRLWinnersLabel(0, tsS(30) - (tsS(12) + 0.5), Q + 100, tsS(12) + 0.5, tsS(12), "6a6a6a", 0);
  buyLabel_ = ZRLWinnersLabel(Q, 0, Q, tsS(30), tsS(16), "6a6a6a", 2);
  sellLabel_ = ZRLWinnersLabel(2 * Q, 0, Q, tsS(30), tsS(16), "6a6a6a", 2);
  jingeLabel_ = ZRLWinnersLabel(3 * Q, 0, Q, tsS(30), tsS(16), "6a6a6a", 2);
  for (const auto& l : {nameLabel_, zdfLabel_, buyLabel_, sellLabel_, jingeLabel_}) box->addSubview(l);
}

void TSalesCell::SetCellWithModel(const std::shared_ptr<searchModel>& m) {
  if (!m) return;
  if (m->percent().value_or("").empty()) m->setPercent(std::string("0.00%"));
  const std::string percent = m->percent().value_or("");
  const cg::Color c = ZRLWinnersHex(TSalesChangeHex(percent));
  nameLabel_->setText(m->name().value_or(""));
  zdfLabel_->setText(percent);
  buyLabel_->setText(m->ZX_shizhi().value_or(""));
  sellLabel_->setText(m->ZX_shiying().value_or(""));
  jingeLabel_->setText(m->ZX_shijing().value_or(""));
  for (auto* l : {zdfLabel_.get(), buyLabel_.get(), sellLabel_.get(), jingeLabel_.get()}) l->setTextColor(c);
}
