/*
 * Fills a list cell that has a left title and one right-hand slot shared by a label and a round
 * image view. The factory takes a waiting cell from the table or makes one, the caller hands it a
 * row model, and layout places the three views. A non-null model is tested in a fixed order, text
 * before in-memory picture before picture name, and each outcome shows one right-hand view and
 * hides the other.
 */
#include "JQIMAccountStyle1TableViewCell.h"

#include "JQIMSourceHelper.h"
#include "kits/WebImage.h"

JQIMAccountStyle1TableViewCell::JQIMAccountStyle1TableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  leftTitle_ = std::make_shared<ui::Label>();
  leftTitle_->setTextAlignment(cg::TextAlignment::Left);
  leftTitle_->setBackgroundColor(cg::Color::clear());
  rightTitle_ = std::make_shared<ui::Label>();
  rightTitle_->setTextAlignment(cg::TextAlignment::Right);
  rightTitle_->setBackgroundColor(cg::Color::clear());
  rightImage_ = std::make_shared<ui::ImageView>();
  rightImage_->setBackgroundColor(cg::Color::red());
  // Half of the 30 by 30 frame set in layoutSubviews, which turns the square into a circle; the
  // two numbers must change together.
  rightImage_->layer()->setCornerRadius(15);
  rightImage_->setClipsToBounds(true);
  contentView()->addSubview(leftTitle_);
  contentView()->addSubview(rightTitle_);
  contentView()->addSubview(rightImage_);
}

std::shared_ptr<JQIMAccountStyle1TableViewCell> JQIMAccountStyle1TableViewCell::cellWithTableView(ui::TableView& table) {
  const std::string id = "JQIMAccountStyle1TableViewCell";
  if (auto cell = table.dequeueAs<JQIMAccountStyle1TableViewCell>(id)) return cell;
  // The cell must carry the same id that dequeueAs asks for above, or it could not be found again
  // for reuse.
  auto cell = std::make_shared<JQIMAccountStyle1TableViewCell>(ui::TableViewCellStyle::Default, id);
  cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  cell->setBackgroundColor(cg::Color::white());
  return cell;
}

void JQIMAccountStyle1TableViewCell::setDatamodle(const JQIMAccountModelRef& model) {
  datamodle_ = model;
  if (!model) return;
  leftTitle_->setText(model->lefttitle);
  if (!model->righttitle.empty()) {
    rightTitle_->setText(model->righttitle);
    rightTitle_->setHidden(false);
    rightImage_->setHidden(true);
  } else if (model->imageDta) {
    // A load begun for an earlier row could otherwise finish later and replace the picture set
    // next.
    kits::WebImage::cancelImageLoad(*rightImage_);
    rightImage_->setImage(model->imageDta);
    rightImage_->setHidden(false);
    rightTitle_->setHidden(true);
  } else if (!model->rightimagename.empty()) {
    // A bare picture name is no address: its placeholder, the app picture, shows; an address
    // shows the default head until (and unless) its picture arrives.
    auto placeholder = cg::Image::named(model->rightimagename);
    if (!placeholder) placeholder = JQIMSourceHelper::getImage("im_icon_userDefault");
    kits::WebImage::setImageWithURL(rightImage_, model->rightimagename, placeholder);
    // If both lookups gave null, the red stays to mark the place of the picture.
    if (placeholder) rightImage_->setBackgroundColor(cg::Color::clear());
    rightImage_->setHidden(false);
    rightTitle_->setHidden(true);
  } else {
    // No picture: the default head, not the bare red disc. A reused cell would otherwise
    // keep another row's text or picture.
    kits::WebImage::cancelImageLoad(*rightImage_);
    rightImage_->setImage(JQIMSourceHelper::getImage("im_icon_userDefault"));
    // Its red would fringe the round picture.
    rightImage_->setBackgroundColor(cg::Color::clear());
    rightImage_->setHidden(false);
    rightTitle_->setHidden(true);
  }
}

void JQIMAccountStyle1TableViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const cg::Rect b = bounds();
  // Both labels span the same area and differ in alignment. In a cell 320 wide they run from 20 to
  // 300 and the picture from 250 to 280; a top of 7 centres it in a row 44 high.
  leftTitle_->setFrame(cg::Rect(20, 0, b.width() - 40, b.height()));
  rightTitle_->setFrame(cg::Rect(20, 0, b.width() - 40, b.height()));
  rightImage_->setFrame(cg::Rect(b.width() - 70, 7, 30, 30));
}
