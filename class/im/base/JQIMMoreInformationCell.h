#pragma once
// Information rows of a profile: JQIMMoreInformationCell, a title with a right-aligned
// description and, for item type 3 only, a disclosure arrow; JQIMPersonalInformationCell, a
// title with a right-aligned description of any number of lines. Their labels and lines are
// made on first use. Main thread.
//
//   cell->setItem(JQIMSettingItem::initWithTitle("地区", "上海", JQIMSettingItemTypeButton));  // with an arrow
//   cell->setTitle("备注");   // the item is forgotten, the description emptied
#include <memory>
#include <string>

#include "JQIMSettingItem.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class JQIMMoreInformationCell : public ui::TableViewCell {
 public:
  explicit JQIMMoreInformationCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                   std::string reuseIdentifier = "");
  std::string className() const override { return "JQIMMoreInformationCell"; }

  // Shows the item's title and subtitle and lays out at once.
  void setItem(const JQIMSettingItem::Ptr& item);
  const JQIMSettingItem::Ptr& item() const { return item_; }
  // A bare title: the item is forgotten and the description emptied; the description keeps
  // its last frame and the arrow its last state.
  void setTitle(const std::string& title);
  const std::string& titleText() const { return title_; }

  const std::shared_ptr<ui::Label>& nameLabel();
  const std::shared_ptr<ui::Label>& descriptionLabel();
  const std::shared_ptr<ui::View>& bottomLine();
  void layoutSubviews() override;

 private:
  JQIMSettingItem::Ptr item_;
  std::string title_;
  std::shared_ptr<ui::Label> name_, description_;
  std::shared_ptr<ui::View> line_;
};

class JQIMPersonalInformationCell : public ui::TableViewCell {
 public:
  explicit JQIMPersonalInformationCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                       std::string reuseIdentifier = "");
  std::string className() const override { return "JQIMPersonalInformationCell"; }

  void setItem(const JQIMSettingItem::Ptr& item);
  const JQIMSettingItem::Ptr& item() const { return item_; }

  const std::shared_ptr<ui::Label>& nameLabel();
  const std::shared_ptr<ui::Label>& descriptionLabel();
  const std::shared_ptr<ui::View>& bottomLine();
  void layoutSubviews() override;

 private:
  JQIMSettingItem::Ptr item_;
  std::shared_ptr<ui::Label> name_, description_;
  std::shared_ptr<ui::View> line_;
};
