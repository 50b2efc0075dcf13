#pragma once
// The two rows of a listed stock's trade statistics (CJTJController):
// - CJTJCell_news, one reason of the range: a dot coloured by the reason's index ("order":
//   0 "f4ce46", 1 "cfda4c", 2 "77aa3c", any other "78cbcf") and the text, wrapped with a
//   line spacing of s(3);
// - CJTJCell_sales, one branch: the branch block on the left (an optional "协同" tag in the
//   branch's colour, the display name, chips: the trader, the fund size, the operation
//   count, "T"), wrapping within s(141); the buying ("e2666d"), selling ("4a9a69") and net
//   amounts as received, in 10,000 yuan, ending at W - s(147), W - s(78) and W - s(15), the
//   net coloured by its sign ("3c3c3c" for 0 and for a text that is no number).
// Heights come from the rows (cell_H, CJTJCellHeight_news / _sales, computed once per row);
// every fill replaces the branch block. Main thread.
//
//   row->setCell_H(CJTJCellHeight_sales(*row));
//   cell->SetCellWithModel(row);
#include <memory>
#include <string>
#include <vector>

#include "ZNewsModel.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class CJTJCell_news : public ui::TableViewCell {
 public:
  CJTJCell_news(ui::TableViewCellStyle style, std::string reuseIdentifier);
  std::string className() const override { return "CJTJCell_news"; }
  void SetCellWithModel(const std::shared_ptr<ZNewsModel>& model);

  ui::View* supView() const { return supView_.get(); }
  ui::View* dotView() const { return dotView_.get(); }
  ui::Label* contentLabel() const { return contentLabel_.get(); }

 private:
  std::shared_ptr<ui::View> supView_, dotView_;
  std::shared_ptr<ui::Label> contentLabel_;
};

class CJTJCell_sales : public ui::TableViewCell {
 public:
  CJTJCell_sales(ui::TableViewCellStyle style, std::string reuseIdentifier);
  std::string className() const override { return "CJTJCell_sales"; }
  void SetCellWithModel(const std::shared_ptr<ZNewsModel>& model);

  ui::View* supView() const { return supView_.get(); }
  ui::Label* bayLabel() const { return bayLabel_.get(); }
  ui::Label* saleLabel() const { return saleLabel_.get(); }
  ui::Label* amountLabel() const { return amountLabel_.get(); }
  ui::View* authorView() const { return authorView_.get(); }

 private:
  std::shared_ptr<ui::View> supView_, authorView_;
  std::shared_ptr<ui::Label> bayLabel_, saleLabel_, amountLabel_;
};

// The dot's colour of a reason's index text (its whole number).
const char* CJTJDotHex(const std::string& order);
// The net's colour by the number its text reads as.
const char* CJTJAmountHex(const std::string& amount);
// The chips of a branch row: those of origin_name, stockCode, stockCode1 and stockCode2 that
// are not empty.
std::vector<std::string> CJTJChips(const ZNewsModel& row);
// The height rules: a reason's text height (at least s(14) + 2) + s(15); a branch block's
// s(36) when it is at most s(16) high, else its height + s(21).
double CJTJCellHeight_news(const ZNewsModel& row);
double CJTJCellHeight_sales(const ZNewsModel& row);
