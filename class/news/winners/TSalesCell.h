#pragma once
// One stock row of the T-trading branches (TSalesController): the stock's name over its
// change, then the amounts bought, sold and net (万) in three right-aligned columns. The
// change colours all four figures by its sign ("e2666d" up, "4a9a69" down, "6a6a6a" for 0 and
// for a text that is no number); an empty change is written into the record as "0.00%".
// Main thread.
//
//   cell->SetCellWithModel(row);
#include <memory>
#include <string>

#include "searchModel.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class TSalesCell : public ui::TableViewCell {
 public:
  TSalesCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  std::string className() const override { return "TSalesCell"; }
  void SetCellWithModel(const std::shared_ptr<searchModel>& model);

  ui::Label* nameLabel() const { return nameLabel_.get(); }
  ui::Label* zdfLabel() const { return zdfLabel_.get(); }
  ui::Label* buyLabel() const { return buyLabel_.get(); }
  ui::Label* sellLabel() const { return sellLabel_.get(); }
  ui::Label* jingeLabel() const { return jingeLabel_.get(); }

 private:
  std::shared_ptr<ui::Label> nameLabel_, zdfLabel_, buyLabel_, sellLabel_, jingeLabel_;
};

// The figures' colour of a change text.
const char* TSalesChangeHex(const std::string& percent);
