#pragma once
// The row of one friend in the friend-group list and its search overlay, 60 points high: a
// round head picture (dimmed to half when the friend is not online), the show name, the
// friend's description, and for an online friend the device icon (a computer for "WebIM",
// "pc" and "web", else a phone). Main thread.
//
//   auto cell = JQIMPacketListCell::cellWithTableView(table);
//   cell->setUser(friendUser);
#include <memory>
#include <string>

#include "JQIMRecords.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class JQIMPacketListCell : public ui::TableViewCell {
 public:
  static constexpr double kHeight = 60;
  explicit JQIMPacketListCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                              std::string reuseIdentifier = "JQIMPacketListCell");
  std::string className() const override { return "JQIMPacketListCell"; }
  // A cell dequeued under the class name, or a new one.
  static std::shared_ptr<JQIMPacketListCell> cellWithTableView(ui::TableView& table);

  const std::shared_ptr<JQIMUser>& user() const { return user_; }
  void setUser(const std::shared_ptr<JQIMUser>& user);
  const std::shared_ptr<ui::ImageView>& headImageView() const { return headImageView_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::Label>& subTitleLabel() const { return subTitleLabel_; }
  const std::shared_ptr<ui::View>& bottomLine() const { return bottomLine_; }
  const std::shared_ptr<ui::ImageView>& statusImageView() const { return statusImageView_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<JQIMUser> user_;
  std::shared_ptr<ui::ImageView> headImageView_;
  std::shared_ptr<ui::Label> nameLabel_, subTitleLabel_;
  std::shared_ptr<ui::View> bottomLine_;
  std::shared_ptr<ui::ImageView> statusImageView_;
};
