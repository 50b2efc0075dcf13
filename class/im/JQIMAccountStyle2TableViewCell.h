#pragma once
// The account list's entry row: an icon (from its address, with the app picture of that name
// as placeholder; red until a picture arrives), the title, and the disclosure arrow. Reused
// per class. Main thread.
//
//   auto cell = JQIMAccountStyle2TableViewCell::cellWithTableView(table);
//   cell->setDatamodle(row);   // row->leftimagename, row->lefttitle
#include <memory>
#include <string>

#include "JQIMAccountModel.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class JQIMAccountStyle2TableViewCell : public ui::TableViewCell {
 public:
  explicit JQIMAccountStyle2TableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                          std::string reuseIdentifier = "");
  std::string className() const override { return "JQIMAccountStyle2TableViewCell"; }
  // A waiting cell of this class, or a new one: no selection highlight, white, the arrow.
  static std::shared_ptr<JQIMAccountStyle2TableViewCell> cellWithTableView(ui::TableView& table);

  void setDatamodle(const JQIMAccountModelRef& model);
  const JQIMAccountModelRef& datamodle() const { return datamodle_; }
  const std::shared_ptr<ui::ImageView>& ico() const { return ico_; }
  const std::shared_ptr<ui::Label>& name() const { return name_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::ImageView> ico_;
  std::shared_ptr<ui::Label> name_;
  JQIMAccountModelRef datamodle_;
};
