#pragma once
// One result row of the service-account search: the round head picture (50 x 50 at x 15),
// the name (the record's remark) and up to two lines of description, a faint separator at
// the bottom. Main thread.
//
//   auto cell = std::make_shared<JQIMOfficalSearchCell>(ui::TableViewCellStyle::Subtitle, "Cell");
//   cell->setUser(account);
#include <memory>
#include <string>

#include "JQIMUserDB.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class JQIMOfficalSearchCell : public ui::TableViewCell {
 public:
  explicit JQIMOfficalSearchCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Subtitle,
                                 std::string reuseIdentifier = "");
  std::string className() const override { return "JQIMOfficalSearchCell"; }

  void setUser(const JQIMUserRef& user);
  const JQIMUserRef& user() const { return user_; }
  std::shared_ptr<ui::ImageView> imgView() const { return imgView_.lock(); }
  std::shared_ptr<ui::Label> nameLabel() const { return nameLabel_.lock(); }
  std::shared_ptr<ui::Label> desLabel() const { return desLabel_.lock(); }
  std::shared_ptr<ui::View> bottomLine() const { return bottomLine_.lock(); }
  void layoutSubviews() override;

 private:
  JQIMUserRef user_;
  std::weak_ptr<ui::ImageView> imgView_;
  std::weak_ptr<ui::Label> nameLabel_, desLabel_;
  std::weak_ptr<ui::View> bottomLine_;
};
