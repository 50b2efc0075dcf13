#pragma once
// One row of the active hot-money branches (ActiveController): the rank badge (1 to 3 white
// on "e2666d", "f29200", "f4ce46"; from 4 on "999999" text on clear), the branch block (the
// display name with the trader's nickname as a red outlined chip, wrapping within s(171)),
// the amount bought ("亿") and the operations ("%@次"), right-aligned under the header's
// titles. The row's height is kept in the record ("status", ActiveCellHeight); every fill
// replaces the branch block. Main thread.
//
//   row->setStatus(std::to_string(ActiveCellHeight(*row)));
//   cell->SetCellWithModel(row);
#include <memory>
#include <string>

#include "searchModel.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class ActiveCell : public ui::TableViewCell {
 public:
  ActiveCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  std::string className() const override { return "ActiveCell"; }
  void SetCellWithModel(const std::shared_ptr<searchModel>& model);

  ui::View* supView() const { return supView_.get(); }
  ui::Label* orderLabel() const { return orderLabel_.get(); }
  ui::View* authorView() const { return authorView_.get(); }
  ui::Label* numLabel() const { return numLabel_.get(); }
  ui::Label* buyLabel() const { return buyLabel_.get(); }
  ui::View* lineView() const { return lineView_.get(); }

 private:
  std::shared_ptr<ui::View> supView_, authorView_, lineView_;
  std::shared_ptr<ui::Label> orderLabel_, numLabel_, buyLabel_;
};

// The row height: s(50) when the branch block is at most s(16) high, else its height + s(33).
double ActiveCellHeight(const searchModel& row);
// The badge's background and text colours of a rank text (its whole number).
struct ActiveRankColours {
  const char* background;  // nullptr: clear
  const char* text;
};
ActiveRankColours ActiveRankColoursOf(const std::string& rank);
