#pragma once
// A phone contact who uses the messaging client: head, name (with the nickname in
// brackets), and a button: "添加" sends a friend request with a greeting ("说点啥"), a
// disabled "已添加" says the contact is a friend already. Roles other than 1 and 2 leave the
// button as it is. Main thread.
//
//   auto cell = std::make_shared<JQIMAddContactCell>(ui::TableViewCellStyle::Default, "Cell");
//   cell->setContact(contact);
#include <memory>
#include <string>

#include "JQIMContact.h"
#include "ui/Alert.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class JQIMAddContactCell : public ui::TableViewCell, public ui::AlertViewDelegate {
 public:
  using ui::TableViewCell::TableViewCell;
  std::string className() const override { return "JQIMAddContactCell"; }
  const JQIMContactRef& contact() const { return contact_; }
  void setContact(JQIMContactRef contact);
  const std::shared_ptr<ui::ImageView>& iconView();
  const std::shared_ptr<ui::Label>& nameLabel();
  const std::shared_ptr<ui::Button>& addButton();
  const std::shared_ptr<ui::AlertView>& alert() const { return alert_; }
  void layoutSubviews() override;
  void addFriend();
  void clickedButtonAtIndex(ui::AlertView& alert, int64_t index) override;

 private:
  JQIMContactRef contact_;
  std::shared_ptr<ui::ImageView> iconView_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::Button> addButton_;
  std::shared_ptr<ui::AlertView> alert_;
};
