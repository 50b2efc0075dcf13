/*
 * Two table rows that show a setting item as a name, a right-aligned description and a thin line
 * along the bottom edge. Each accessor creates its view on the first call and adds it to the
 * content view, so the setters and layoutSubviews go through the accessors and not through the
 * fields. Setting an item stores it, fills the labels and marks the row for layout, where the
 * frames are worked out from the row's own size. The first class reads the stored item again
 * during layout; the second needs only the size.
 */
#include "JQIMMoreInformationCell.h"

#include <utility>

#include "JQIMColorHelper.h"
#include "JQViewTheme.h"

JQIMMoreInformationCell::JQIMMoreInformationCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

const std::shared_ptr<ui::Label>& JQIMMoreInformationCell::nameLabel() {
  if (!name_) {
    name_ = std::make_shared<ui::Label>();
    name_->setFont(cg::Font::systemFont(17));
    contentView()->addSubview(name_);
  }
  return name_;
}

const std::shared_ptr<ui::Label>& JQIMMoreInformationCell::descriptionLabel() {
  if (!description_) {
    description_ = std::make_shared<ui::Label>();
    description_->setFont(cg::Font::systemFont(17));
    description_->setTextAlignment(cg::TextAlignment::Right);
    addCssClass(description_, ".IMListSubTitle");
    contentView()->addSubview(description_);
  }
  return description_;
}

const std::shared_ptr<ui::View>& JQIMMoreInformationCell::bottomLine() {
  if (!line_) {
    line_ = std::make_shared<ui::View>();
    line_->setBackgroundColor(JQIMColorHelper::stringToColor("#cccccc"));
    line_->setAlpha(0.4);
    contentView()->addSubview(line_);
  }
  return line_;
}

void JQIMMoreInformationCell::setItem(const JQIMSettingItem::Ptr& item) {
  // A null item is stored too: both labels go empty, and layoutSubviews then leaves the arrow and
  // the description's frame as they were.
  item_ = item;
  nameLabel()->setText(item ? item->title() : std::string());
  descriptionLabel()->setText(item ? item->subTitle() : std::string());
  setNeedsLayout();
  layoutIfNeeded();
}

void JQIMMoreInformationCell::setTitle(const std::string& title) {
  item_.reset();
  // Written only here, so titleText() still gives the last value passed to setTitle after a later
  // setItem.
  title_ = title;
  nameLabel()->setText(title);
  descriptionLabel()->setText("");
}

void JQIMMoreInformationCell::layoutSubviews() {
  // The arrow first: it narrows the content view the labels sit in.
  if (item_) {
    bool arrow = item_->type() == JQIMSettingItemTypeButton;
    accessoryType = arrow ? ui::TableViewCellAccessoryType::DisclosureIndicator : ui::TableViewCellAccessoryType::None;
  }
  ui::TableViewCell::layoutSubviews();
  const double W = frame().width(), H = frame().height();
  nameLabel()->setFrame(cg::Rect(20, 0, W - 20, H));
  if (item_) {
    // The label starts at 0 and its text is right-aligned, so the width is also where the text
    // ends: in a row 320 wide, at 290 beside an arrow and at 305 without one.
    double end = item_->type() == JQIMSettingItemTypeButton ? W - 30 : W - 15;
    descriptionLabel()->setFrame(cg::Rect(0, 0, end, H));
  }
  bottomLine()->setFrame(cg::Rect(0, H - 0.5, W, 0.5));
}

JQIMPersonalInformationCell::JQIMPersonalInformationCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

const std::shared_ptr<ui::Label>& JQIMPersonalInformationCell::nameLabel() {
  if (!name_) {
    name_ = std::make_shared<ui::Label>();
    name_->setFont(cg::Font::systemFont(15));
    contentView()->addSubview(name_);
  }
  return name_;
}

const std::shared_ptr<ui::Label>& JQIMPersonalInformationCell::descriptionLabel() {
  if (!description_) {
    description_ = std::make_shared<ui::Label>();
    description_->setFont(cg::Font::systemFont(15));
    // Zero lifts the line limit, so a long description wraps inside the frame that layoutSubviews
    // gives it.
    description_->setNumberOfLines(0);
    description_->setTextAlignment(cg::TextAlignment::Right);
    addCssClass(description_, ".IMListSubTitle");
    contentView()->addSubview(description_);
  }
  return description_;
}

const std::shared_ptr<ui::View>& JQIMPersonalInformationCell::bottomLine() {
  if (!line_) {
    line_ = std::make_shared<ui::View>();
    line_->setBackgroundColor(cg::Color::lightGray());
    line_->setAlpha(0.4);
    addCssClass(line_, ".IMListBottomLine");
    contentView()->addSubview(line_);
  }
  return line_;
}

void JQIMPersonalInformationCell::setItem(const JQIMSettingItem::Ptr& item) {
  item_ = item;
  nameLabel()->setText(item ? item->title() : std::string());
  descriptionLabel()->setText(item ? item->subTitle() : std::string());
  // No immediate layout as in the other cell: the frames here do not depend on the item.
  setNeedsLayout();
}

void JQIMPersonalInformationCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double W = frame().width(), H = frame().height();
  nameLabel()->setFrame(cg::Rect(15, 0, W, H));
  // The right three fifths less a margin of 10: W = 320 gives x 128 and width 182, so the text
  // ends at 310.
  descriptionLabel()->setFrame(cg::Rect(W * 2 / 5, 0, W * 3 / 5 - 10, H));
  bottomLine()->setFrame(cg::Rect(0, H - 0.5, W, 0.5));
}
