#pragma once
// The account list's title row: the title on the left and, on the right, the row's text, or
// its picture (in memory, else loaded from its address with the app picture of that name as
// placeholder) in a round view that stays red until a picture arrives (and shows red, empty,
// for a row with none of these). Reused per class.
// Main thread.
//
//   auto cell = JQIMAccountStyle1TableViewCell::cellWithTableView(table);
//   cell->setDatamodle(row);
#include <memory>
#include <string>

#include "JQIMAccountModel.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class JQIMAccountStyle1TableViewCell : public ui::TableViewCell {
 public:
  explicit JQIMAccountStyle1TableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                          std::string reuseIdentifier = "");
  std::string className() const override { return "JQIMAccountStyle1TableViewCell"; }
  // A waiting cell of this class, or a new one: no selection highlight, white.
  static std::shared_ptr<JQIMAccountStyle1TableViewCell> cellWithTableView(ui::TableView& table);

  // Without a text, a picture or an address: the empty red round view.
  void setDatamodle(const JQIMAccountModelRef& model);
  const JQIMAccountModelRef& datamodle() const { return datamodle_; }
  const std::shared_ptr<ui::Label>& leftTitle() const { return leftTitle_; }
  const std::shared_ptr<ui::Label>& rightTitle() const { return rightTitle_; }
  const std::shared_ptr<ui::ImageView>& rightImage() const { return rightImage_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> leftTitle_, rightTitle_;
  std::shared_ptr<ui::ImageView> rightImage_;
  JQIMAccountModelRef datamodle_;
};
