#pragma once
// The general settings row: shows a JQIMSettingItem laid out by its type (the types are
// listed in JQIMSettingItem.h): a plain row with optional pictures and subtitle, a picture
// strip, a button row, a rounded picture row, a centred title, a switch row. Every setItem
// shows or hides every part, drops the previous strip pictures, stops a pending web picture
// of the previous item and resets the background, so a reused cell shows only its new item.
// The switch's state and action are the screen's. Main thread.
//
//   auto cell = std::make_shared<JQIMFounctionCell>(ui::TableViewCellStyle::Default, "set");
//   cell->setItem(group->itemAtIndex(row));
//   if (cell->item()->type() == JQIMSettingItemTypeSwitch) cell->cSwitch()->setOn(autoLogin);
//   cell->addTarget(this, [this](ui::Control&, const ui::Event*) { logout(); });
#include <memory>
#include <string>
#include <vector>

#include "JQIMSettingItem.h"
#include "JQIMUITableViewCell.h"

class JQIMFounctionCell : public JQIMUITableViewCell {
 public:
  explicit JQIMFounctionCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                             std::string reuseIdentifier = "");
  std::string className() const override { return "JQIMFounctionCell"; }

  void setItem(const JQIMSettingItem::Ptr& item);
  const JQIMSettingItem::Ptr& item() const { return item_; }
  const std::shared_ptr<ui::Switch>& cSwitch() const { return switch_; }
  // The button fires on touch-down; the switch on a change of its value.
  void addTarget(const void* target, ui::Control::Action action);

  void setTitleFontSize(double size);
  void setSubTitleFontSize(double size);
  void setTitleFontColor(const cg::Color& color);
  void setSubTitleFontColor(const cg::Color& color);
  // The normal caption; pressed it is light grey.
  void setButtonTitleColor(const cg::Color& color);
  void setButtonBackgroundGColor(const cg::Color& color);
  void btnAddCssClass(const std::string& cssClass);
  void addTitleLabelCssClass(const std::string& cssClass);
  void addSubTitleLabelCssClass(const std::string& cssClass);

  // The parts, for screens and tests.
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& subTitleLabel() const { return subTitleLabel_; }
  const std::shared_ptr<ui::ImageView>& mainImageView() const { return mainImageView_; }
  const std::shared_ptr<ui::ImageView>& subImageView() const { return subImageView_; }
  const std::shared_ptr<ui::Button>& button() const { return button_; }
  const std::vector<std::shared_ptr<ui::ImageView>>& subImageViews() const { return subImageViews_; }

  void layoutSubviews() override;

 private:
  void showSubImage(const JQIMSubImage& image);
  JQIMSettingItem::Ptr item_;
  std::shared_ptr<ui::Label> titleLabel_, subTitleLabel_;
  std::shared_ptr<ui::ImageView> mainImageView_, subImageView_;
  std::shared_ptr<ui::Button> button_;
  std::shared_ptr<ui::Switch> switch_;
  std::vector<std::shared_ptr<ui::ImageView>> subImageViews_;
};

// The plain table the settings screens hold these rows in: the messaging background, no
// separators (the cells draw their own), an empty footer so no blank rows show, `rowHeight`.
std::shared_ptr<ui::TableView> JQIMMakeSettingsTable(const cg::Rect& frame, double rowHeight);
