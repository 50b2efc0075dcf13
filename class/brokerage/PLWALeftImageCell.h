#pragma once
// The brokerage widget set's list row: a square icon at the left and a text after it, both
// centred vertically. The owner sets the icon's side (imageW_H) and the gap to the text
// (imageTitleInterval); the left margin is 4 % of the screen width; the text ends at half
// the screen width plus the gap. leftImage is kept for the owner and not shown by itself.
//
// Promises: main queue only; the frames follow the values at every layout.
//
//   auto cell = std::make_shared<PLWALeftImageCell>(ui::TableViewCellStyle::Default, "menu");
//   cell->setImageW_H(24);
//   cell->setImageTitleInterval(10);
//   cell->customImageView()->setImage(icon);
//   cell->customTextLabel()->setText("银证转账");
#include <memory>
#include <string>

#include "graphics/Image.h"
#include "ui/TableView.h"

class PLWALeftImageCell : public ui::TableViewCell {
 public:
  explicit PLWALeftImageCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                             std::string reuseIdentifier = "");
  std::string className() const override { return "PLWALeftImageCell"; }
  void layoutSubviews() override;

  const std::shared_ptr<ui::ImageView>& customImageView() const { return customImageView_; }
  void setCustomImageView(std::shared_ptr<ui::ImageView> v) { customImageView_ = std::move(v); }
  const std::shared_ptr<ui::Label>& customTextLabel() const { return customTextLabel_; }
  void setCustomTextLabel(std::shared_ptr<ui::Label> l) { customTextLabel_ = std::move(l); }
  double leftEdge() const { return leftEdge_; }
  void setLeftEdge(double e) { leftEdge_ = e; setNeedsLayout(); }
  const cg::ImagePtr& leftImage() const { return leftImage_; }
  void setLeftImage(cg::ImagePtr i) { leftImage_ = std::move(i); }
  double imageW_H() const { return imageW_H_; }
  void setImageW_H(double s) { imageW_H_ = s; setNeedsLayout(); }
  double imageTitleInterval() const { return imageTitleInterval_; }
  void setImageTitleInterval(double g) { imageTitleInterval_ = g; setNeedsLayout(); }

 private:
  void placeFrames();
  std::shared_ptr<ui::ImageView> customImageView_;
  std::shared_ptr<ui::Label> customTextLabel_;
  double leftEdge_ = 0, imageW_H_ = 0, imageTitleInterval_ = 0;
  cg::ImagePtr leftImage_;
};
