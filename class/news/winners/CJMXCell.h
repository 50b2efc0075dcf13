#pragma once
// One branch of a listed stock's day (the per-day trade details): on the left the branch
// block (an optional "协同" tag in the branch's colour, the display name and up to four
// chips: the trader's nickname, the fund size, the operation count, "T"), wrapping within
// s(141); on the right the two figures "amount/share" in 10,000 yuan, the list's own side
// first (buying red and selling green in a buy-side list, the other way round in a
// sell-side list). Every fill replaces the panel, both figures and the whole block.
//
// Filling writes defaults into the row: an empty amount becomes "0", an empty share
// "0.00%". The row's height (cell_H) comes from CJMXCellHeight, computed once per row.
// Main thread.
//
//   row->setCell_H(CJMXCellHeight(*row));
//   cell->SetCellWithModel(row);
#include <memory>
#include <string>
#include <vector>

#include "ZNewsModel.h"
#include "graphics/Color.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class CJMXCell : public ui::TableViewCell {
 public:
  CJMXCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  std::string className() const override { return "CJMXCell"; }

  void SetCellWithModel(const std::shared_ptr<ZNewsModel>& model);

  ui::View* supView() const { return supView_.get(); }
  ui::View* authorView() const { return authorView_.get(); }
  ui::Label* saleLabel1() const { return saleLabel1_.get(); }
  ui::Label* saleLabel2() const { return saleLabel2_.get(); }

 private:
  std::shared_ptr<ui::View> supView_, authorView_;
  std::shared_ptr<ui::Label> saleLabel1_, saleLabel2_;
};

// The chips of a row: those of origin_name, image, image2 and image3 that are not empty.
std::vector<std::string> CJMXChips(const ZNewsModel& row);
// The height rule: s(35) when the block is at most s(16) high, else its height + s(21),
// through single precision.
double CJMXCellHeight(const ZNewsModel& row);
// "A/R" in the colour, the amount with its slash at s(16) and the share at s(12),
// right-aligned.
void CJMXAmountText(ui::Label& label, const std::string& amount, const std::string& share, const cg::Color& colour);
