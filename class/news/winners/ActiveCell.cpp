/*
 * Lays out one ranking row whose height depends on how far the name block wraps. The height is
 * measured first and stored as text in the record's status; filling the cell reads it back and
 * stretches the container, the name block and the bottom line to match. Cells are reused, so a
 * fill sets every text and colour again.
 */
#include "ActiveCell.h"

#include <cstdlib>
#include <vector>

#include "KORDWEN.h"
#include "ZCommon.h"
#include "ZRLWinnersSupport.h"
#include "graphics/Font.h"

namespace {

double acS(double n) { return ZRLWinnersS(n); }

void acSetHeight(ui::View& v, double h) {
  const cg::Rect f = v.frame();
  v.setFrame(cg::Rect(f.minX(), f.minY(), f.width(), h));
}

std::string acText(const std::optional<std::string>& t) { return t.value_or(""); }

}  // namespace

// The width, font size and spacing must equal those used when the cell is filled, or the block
// outgrows its row. With a scale of 1, a block 16 high gives 50 and one 34 high gives 67.
double ActiveCellHeight(const searchModel& row) {
  const double h =
      ZCommon::GetViewHeight_Content(acText(row.name()), acText(row.average()), acS(171), acS(14), acS(3));
  return h <= acS(16) ? acS(50) : h + acS(33);
}

// Only the leading whole number counts: "2" gets the second badge, while an empty or non-numeric
// text parses as 0 and falls to the default.
ActiveRankColours ActiveRankColoursOf(const std::string& rank) {
  switch (std::atoi(rank.c_str())) {
    case 1: return {"e2666d", "ffffff"};
    case 2: return {"f29200", "ffffff"};
    case 3: return {"f4ce46", "ffffff"};
    default: return {nullptr, "999999"};
  }
}

ActiveCell::ActiveCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double P = ZRLWinnersScreenW() - 2 * acS(15);
  setBackgroundColor(cg::Color::clear());
  contentView()->setBackgroundColor(cg::Color::clear());
  contentView()->setClipsToBounds(true);
  supView_ = KORDWEN::GetUIView_X(acS(15), acS(15), P, acS(50) - acS(15), cg::Color::clear(), 0);
  contentView()->addSubview(supView_);
  orderLabel_ = KORDWEN::GetUILabel_X(0, 0, acS(20), acS(20), acS(12), ZRLWinnersHex("999999"), 1, cg::Color::clear(),
                                      acS(20) / 2, 1);
  orderLabel_->setFont(cg::Font("HelveticaNeue-Italic", acS(12)));
  supView_->addSubview(orderLabel_);
  authorView_ = KORDWEN::GetUIView_X(acS(20) + acS(5), acS(3), acS(171), acS(20), cg::Color::clear(), 0);
  supView_->addSubview(authorView_);
  numLabel_ = KORDWEN::GetUILabel_X(P - acS(70), 0, acS(70), acS(20), acS(16), ZRLWinnersHex("2E2E37"), 2,
                                    cg::Color::clear(), 0, 1);
  supView_->addSubview(numLabel_);
  // Spans the row up to the count column, so its right-aligned amount ends where that column
  // starts; it overlaps the name block, hence the clear background.
  buyLabel_ = KORDWEN::GetUILabel_X(0, 0, P - acS(70), acS(20), acS(16), ZRLWinnersHex("2E2E37"), 2,
                                    cg::Color::clear(), 0, 1);
  supView_->addSubview(buyLabel_);
  lineView_ = KORDWEN::GetUIView_X(0, acS(50) - acS(15) - 1, P, 1, ZRLWinnersHex("f6f6f6"), 0);
  supView_->addSubview(lineView_);
}

void ActiveCell::SetCellWithModel(const std::shared_ptr<searchModel>& m) {
  if (!m) return;
  // The status must already hold the height, since an absent one parses as 0. A stored 67 at scale
  // 1 makes the container 52 high.
  const double H = std::atof(acText(m->status()).c_str());
  acSetHeight(*supView_, H - acS(15));
  const std::string rank = acText(m->nowRanking());
  orderLabel_->setText(rank);
  orderLabel_->setAdjustsFontSizeToFitWidth(true);
  const ActiveRankColours c = ActiveRankColoursOf(rank);
  orderLabel_->setTextColor(ZRLWinnersHex(c.text));
  // A null background means no badge colour and must not reach the hex parser.
  orderLabel_->setBackgroundColor(c.background ? ZRLWinnersHex(c.background) : cg::Color::clear());

  acSetHeight(*authorView_, H - acS(3));
  // Iterates over a copy, because each removal changes the view's own list of children.
  for (const auto& v : std::vector<ui::ViewPtr>(authorView_->subviews())) v->removeFromSuperview();
  authorView_->addSubview(ZCommon::GetView_Content(acText(m->name()), acText(m->average()),
                                                   authorView_->frame().width(), acS(14), acS(3),
                                                   ZRLWinnersHex("2E2E37"), ZRLWinnersHex("e2666d")));
  // A count the service left out reads as none, not as a bare "次".
  const std::string times = acText(m->ranking());
  numLabel_->setText(times.empty() ? "--" : times + "次");
  buyLabel_->setText(acText(m->percent()));
  const cg::Rect f = lineView_->frame();
  // Uses the container's new height, so this has to follow the resize above: 52 high puts the line
  // at 51.
  lineView_->setFrame(cg::Rect(f.minX(), supView_->frame().height() - 1, f.width(), f.height()));
}
