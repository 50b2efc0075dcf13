#pragma once
// One listed stock of the dragon-tiger list home: its name (with the T mark of a stock a
// branch traded both ways), code and a trader's tag, the change over the net buying in
// 10,000 yuan (red up, green down, grey flat or unreadable), the listings of the last
// month, and the topic tag at the right ("--" without a topic). Built once, filled by
// SetCellWithModel, so a reused cell keeps nothing of its last row. Main thread.
//
//   auto cell = table.dequeueAs<WinnersListCell>("WinnersListCell");
//   cell->SetCellWithModel(row);
#include <memory>
#include <string>

#include "searchModel.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class WinnersListCell : public ui::TableViewCell {
 public:
  WinnersListCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  std::string className() const override { return "WinnersListCell"; }

  void SetCellWithModel(const std::shared_ptr<searchModel>& model);

  // The colour of a change text by its leading number.
  static const char* ChangeColorHex(const std::string& change);

  ui::View* container() const { return container_.get(); }
  ui::Label* nameLabel() const { return nameLabel_.get(); }
  ui::ImageView* nameImage() const { return nameImage_.get(); }
  ui::Label* codeLabel() const { return codeLabel_.get(); }
  ui::Label* srcLabel() const { return srcLabel_.get(); }
  ui::Label* topicLabel() const { return topicLabel_.get(); }
  ui::Label* zdfLabel() const { return zdfLabel_.get(); }
  ui::Label* buyLabel() const { return buyLabel_.get(); }
  ui::Label* winNumLabel() const { return winNumLabel_.get(); }

 private:
  std::shared_ptr<ui::View> container_;
  std::shared_ptr<ui::Label> nameLabel_, codeLabel_, srcLabel_, topicLabel_, zdfLabel_, buyLabel_, winNumLabel_;
  std::shared_ptr<ui::ImageView> nameImage_;
};
