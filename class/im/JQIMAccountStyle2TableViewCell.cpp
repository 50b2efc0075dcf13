/*
 * Fills a list cell made of an icon, a title and a disclosure arrow. The factory reuses or makes
 * the cell, the caller then sets the row model, and layout places both views from the cell's
 * current bounds.
 */
#include "JQIMAccountStyle2TableViewCell.h"

#include "kits/WebImage.h"

JQIMAccountStyle2TableViewCell::JQIMAccountStyle2TableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  ico_ = std::make_shared<ui::ImageView>();
  ico_->setBackgroundColor(cg::Color::red());
  name_ = std::make_shared<ui::Label>();
  contentView()->addSubview(ico_);
  contentView()->addSubview(name_);
}

std::shared_ptr<JQIMAccountStyle2TableViewCell> JQIMAccountStyle2TableViewCell::cellWithTableView(ui::TableView& table) {
  const std::string id = "JQIMAccountStyle2TableViewCell";
  if (auto cell = table.dequeueAs<JQIMAccountStyle2TableViewCell>(id)) return cell;
  auto cell = std::make_shared<JQIMAccountStyle2TableViewCell>(ui::TableViewCellStyle::Default, id);
  cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  cell->setBackgroundColor(cg::Color::white());
  cell->accessoryType = ui::TableViewCellAccessoryType::DisclosureIndicator;
  return cell;
}

void JQIMAccountStyle2TableViewCell::setDatamodle(const JQIMAccountModelRef& model) {
  // A null model is recorded, but the views are left alone.
  datamodle_ = model;
  if (!model) return;
  if (!model->leftimagename.empty()) {
    // The one string serves twice: as the address to load and as the name of the app picture shown
    // meanwhile.
    kits::WebImage::setImageWithURL(ico_, model->leftimagename, cg::Image::named(model->leftimagename));
    // Red only until a picture arrives: it would show round a picture's clear corners.
    if (ico_->image()) ico_->setBackgroundColor(cg::Color::clear());
  }
  name_->setText(model->lefttitle);
}

void JQIMAccountStyle2TableViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const cg::Rect b = bounds();
  ico_->setFrame(cg::Rect(10, 7, 30, 30));
  // The title starts 10 after the icon, which ends at 40, and stops 10 short of the right edge:
  // from 50 to 310 in a cell 320 wide.
  name_->setFrame(cg::Rect(50, 0, b.width() - 60, b.height()));
}
