/*
 * Draws the member tiles and the information table of a group, and turns taps on the table into
 * named events for the controller above. Subviews are made by their getters on first use, setters
 * store the values, and layoutSubviews places everything from the current bounds. Rows come in
 * through setDataSource, which reloads the table, while setRoom only stores the room that a later
 * tap tests for ownership. A row's position decides what its tap does, so whoever fills the rows
 * and didSelectRowAtIndexPath must agree on their order.
 */
#include "JQIMGroupInformationView.h"

#include "JQIMColorHelper.h"
#include "chat/JQIMRouterEvent.h"
#include "JQIMSDKHelper.h"
#include "JQIMSourceHelper.h"
#include "JQViewTheme.h"

bool JQIMIsGroupOwner(const JQIMRoom& room) {
  return JQIMSDKHelper::getLoginUserName().value_or("") == room.roomOwner();
}

std::string JQIMMemberField(const ns::Value& member, const char* key) {
  // A value that is no dictionary gives "" as well, so an event's payload can be passed in
  // unchecked.
  const ns::Dictionary* d = member.ifDictionary();
  return d ? d->get(key).stringValue() : std::string();
}

// ---------------------------------------------------------------- member tile

JQIMGroupHeaderCell::JQIMGroupHeaderCell(const cg::Rect& frame) : ui::CollectionViewCell(frame) {
  // Called for their effect: each getter makes its view and adds it. The order puts the name above
  // the picture.
  iconView();
  nameLabel();
}

const std::shared_ptr<ui::ImageView>& JQIMGroupHeaderCell::iconView() {
  if (!iconView_) {
    iconView_ = std::make_shared<ui::ImageView>();
    iconView_->layer()->setCornerRadius(5);
    // Without clipping the picture would be drawn past the rounded corners.
    iconView_->setClipsToBounds(true);
    addSubview(iconView_);
  }
  return iconView_;
}

const std::shared_ptr<ui::Label>& JQIMGroupHeaderCell::nameLabel() {
  if (!nameLabel_) {
    nameLabel_ = std::make_shared<ui::Label>();
    nameLabel_->setFont(cg::Font::systemFont(14));
    nameLabel_->setTextAlignment(cg::TextAlignment::Center);
    nameLabel_->setTextColor(cg::Color::gray());
    addSubview(nameLabel_);
  }
  return nameLabel_;
}

void JQIMGroupHeaderCell::setName(const std::string& name) {
  name_ = name;
  nameLabel()->setText(name);
}

void JQIMGroupHeaderCell::setImageName(const std::string& imageName) {
  imageName_ = imageName;
  iconView()->setImage(JQIMSourceHelper::getImage(imageName));
  // Clears the name as well, so a tile that needs both must get its picture first and its name
  // after.
  setName("");
}

void JQIMGroupHeaderCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  const double w = bounds().width(), h = bounds().height();
  // The picture is as high as the tile is wide: a tile of 50 by 70 has a 50 by 50 picture and a
  // name 20 high below it. In one only 40 high the name gets 0, not -10.
  iconView()->setFrame(cg::Rect(0, 0, w, w));
  nameLabel()->setFrame(cg::Rect(0, w, w, std::max(0.0, h - w)));
}

// ---------------------------------------------------------------- information row

JQIMGroupInformationCell::JQIMGroupInformationCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  nameLabel();
  desLabel();
  lineLabel();
}

const std::shared_ptr<ui::Label>& JQIMGroupInformationCell::nameLabel() {
  if (!nameLabel_) {
    nameLabel_ = std::make_shared<ui::Label>();
    nameLabel_->setFont(cg::Font::systemFont(16));
    contentView()->addSubview(nameLabel_);
  }
  return nameLabel_;
}

const std::shared_ptr<ui::Label>& JQIMGroupInformationCell::desLabel() {
  if (!desLabel_) {
    desLabel_ = std::make_shared<ui::Label>();
    desLabel_->setFont(cg::Font::systemFont(16));
    desLabel_->setTextAlignment(cg::TextAlignment::Right);
    contentView()->addSubview(desLabel_);
  }
  return desLabel_;
}

const std::shared_ptr<ui::View>& JQIMGroupInformationCell::lineLabel() {
  if (!lineLabel_) {
    lineLabel_ = std::make_shared<ui::View>();
    lineLabel_->setBackgroundColor(JQIMColorHelper::stringToColor(std::string("#cccccc")).value_or(cg::Color::gray()));
    lineLabel_->setAlpha(0.4);
    // Added to the cell itself, not to contentView, so that the line also runs below the arrow.
    addSubview(lineLabel_);
  }
  return lineLabel_;
}

// A null item blanks both labels, which matters because a reused cell still holds its last row's
// texts. The new layout is asked for because the arrow depends on the item's type.
void JQIMGroupInformationCell::setItem(const JQIMSettingItem::Ptr& item) {
  item_ = item;
  nameLabel()->setText(item ? item->title() : std::string());
  desLabel()->setText(item ? item->subTitle() : std::string());
  setNeedsLayout();
}

void JQIMGroupInformationCell::layoutSubviews() {
  const bool arrow = item_ && item_->type() == JQIMSettingItemTypeButton;
  // Set before the base class lays out, so that the arrow is placed in this same pass.
  accessoryType = arrow ? ui::TableViewCellAccessoryType::DisclosureIndicator : ui::TableViewCellAccessoryType::None;
  ui::TableViewCell::layoutSubviews();
  const double w = bounds().width(), h = bounds().height();
  nameLabel()->setFrame(cg::Rect(20, 0, w - 20, h));
  // Both labels span nearly the whole row and are told apart by their alignment. In a row 320 wide
  // the title starts at 20, and the subtitle ends at 290 beside an arrow or at 305 without one.
  desLabel()->setFrame(cg::Rect(0, 0, w - (arrow ? 30 : 15), h));
  lineLabel()->setFrame(cg::Rect(0, h - 0.5, w, 0.5));
}

// ---------------------------------------------------------------- information table

JQIMGroupInformationView::JQIMGroupInformationView(const cg::Rect& frame) : ui::CollectionReusableView(frame) {}

const std::shared_ptr<ui::TableView>& JQIMGroupInformationView::tableView() {
  if (tableView_) return tableView_;
  tableView_ = std::make_shared<ui::TableView>(bounds(), ui::TableViewStyle::Plain);
  tableView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  tableView_->showsVerticalScrollIndicator = false;
  tableView_->rowHeight = 55;
  addCssClass(tableView_, ".IMBground");
  auto header = std::make_shared<ui::View>(cg::Rect(0, 0, bounds().width(), 20));
  header->setBackgroundColor(cg::Color::clear());
  tableView_->setTableHeaderView(header);
  auto footer = std::make_shared<ui::View>(cg::Rect(0, 0, bounds().width(), 80));
  // 20 above, 40 for the button and 20 below make up the footer's 80.
  startChatButton_ = std::make_shared<ui::Button>(cg::Rect(20, 20, bounds().width() - 40, 40));
  startChatButton_->setTitle(std::string("发起会话"), ui::ControlStateNormal);
  startChatButton_->layer()->setCornerRadius(5);
  startChatButton_->setClipsToBounds(true);
  addCssClass(startChatButton_, ".IMBtnBground");
  startChatButton_->addTarget(
      this, [this](ui::Control&, const ui::Event*) { JQIMRouterEvent(*this, "JQIMGroupStartChatEvent"); },
      ui::ControlEventTouchUpInside);
  footer->addSubview(startChatButton_);
  tableView_->setTableFooterView(footer);
  addSubview(tableView_);
  // shared_from_this needs a shared pointer that already owns this view, so tableView() must not
  // be called from the constructor; that is why the constructor leaves the table unbuilt.
  auto self = std::dynamic_pointer_cast<JQIMGroupInformationView>(shared_from_this());
  tableView_->setDataSource(self);
  tableView_->setTableDelegate(self);
  return tableView_;
}

void JQIMGroupInformationView::setDataSource(std::vector<JQIMSettingItem::Ptr> rows) {
  dataSource_ = std::move(rows);
  // Builds the table if this is its first use, so rows can be set before any layout.
  tableView()->reloadData();
}

void JQIMGroupInformationView::layoutSubviews() {
  ui::CollectionReusableView::layoutSubviews();
  auto& table = tableView();
  table->setFrame(bounds());
  // The button got its width from the bounds at the time the table was built, which may have been
  // empty; here it follows the real ones, 280 in a view 320 wide.
  if (startChatButton_) startChatButton_->setFrame(cg::Rect(20, 20, bounds().width() - 40, 40));
}

ui::TableViewCellPtr JQIMGroupInformationView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<JQIMGroupInformationCell>(table.dequeueReusableCellWithIdentifier("Cell"));
  if (!cell) cell = std::make_shared<JQIMGroupInformationCell>(ui::TableViewCellStyle::Default, "Cell");
  const bool inRange = ip.row >= 0 && ip.row < static_cast<int64_t>(dataSource_.size());
  // A row outside the data gives a blank cell instead of a read past the vector's end.
  cell->setItem(inRange ? dataSource_[static_cast<size_t>(ip.row)] : nullptr);
  return cell;
}

void JQIMGroupInformationView::ownerOnly(const std::string& title) {
  // The empty delegate means that closing the alert has no further effect.
  alert_ = std::make_shared<ui::AlertView>(title, "", std::weak_ptr<ui::AlertViewDelegate>(), std::string("确定"));
  alert_->show();
}

void JQIMGroupInformationView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, true);
  // Tested at each tap, so a room set since the last one counts at once. Without a room the user
  // is treated as a plain member.
  const bool owner = room_ && JQIMIsGroupOwner(*room_);
  // The cases are positions in dataSource_, and rows 2 and 3 do nothing. A row inserted at 2 would
  // move the settings from 4 to 5, where a tap raises the management event, so the numbers must
  // change along with the rows.
  switch (ip.row) {
    case 0:
      if (owner) {
        JQIMRouterEvent(*this, "JQIMGroupNameModifyEvent");
      } else {
        ownerOnly("只有群主才能修改群名称 ");
      }
      break;
    case 1:
      // Members read the description there.
      JQIMRouterEvent(*this, "JQIMGroupInfoModifyEvent");
      break;
    case 4:
      JQIMRouterEvent(*this, "JQIMGroupSettingEvent");
      break;
    case 5:
      if (owner) {
        JQIMRouterEvent(*this, "JQIMManageGroupEvent");
      } else {
        ownerOnly("只有群主才能管理群 ");
      }
      break;
    default:
      break;
  }
}
