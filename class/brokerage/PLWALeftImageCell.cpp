#include "PLWALeftImageCell.h"

#include "PLWALayout.h"

PLWALeftImageCell::PLWALeftImageCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  leftEdge_ = PLWAScreenWidth() * 0.04;
  customImageView_ = std::make_shared<ui::ImageView>();
  customTextLabel_ = std::make_shared<ui::Label>();
  placeFrames();
  contentView()->addSubview(customImageView_);
  contentView()->addSubview(customTextLabel_);
}

void PLWALeftImageCell::placeFrames() {
  const double H = bounds().size.height, W = PLWAScreenWidth();
  const cg::Rect icon(leftEdge_, (H - imageW_H_) / 2, imageW_H_, imageW_H_);
  customImageView_->setFrame(icon);
  const double x = icon.maxX() + imageTitleInterval_;
  customTextLabel_->setFrame(cg::Rect(x, 0, W / 2 - icon.maxX(), H));
}

void PLWALeftImageCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  placeFrames();
}
