/*
 * Shows one friend in a row of fixed height. cellWithTableView() supplies a reused or new cell,
 * setUser() fills it from the record, and layoutSubviews() sets the frames from the row's width. A
 * reused cell keeps the look of its former friend, so setUser() sets the picture's dimming and the
 * status icon's visibility in both the online and the offline case.
 */
#include "JQIMPacketListCell.h"

#include "JQIMHelper.h"
#include "JQIMSourceHelper.h"
#include "JQViewTheme.h"
#include "graphics/Image.h"
#include "kits/WebImage.h"

namespace {
constexpr double kHead = 40, kStatus = 20;
}  // namespace

JQIMPacketListCell::JQIMPacketListCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  headImageView_ = std::make_shared<ui::ImageView>();
  // Half the side, 20 for a picture of 40, makes a circle; the clipping below cuts the image to
  // it.
  headImageView_->layer()->setCornerRadius(kHead / 2);
  headImageView_->setClipsToBounds(true);
  nameLabel_ = std::make_shared<ui::Label>();
  nameLabel_->setFont(cg::Font::systemFont(17));
  nameLabel_->setTextAlignment(cg::TextAlignment::Left);
  nameLabel_->setTextColor(cg::Color::black());
  subTitleLabel_ = std::make_shared<ui::Label>();
  subTitleLabel_->setFont(cg::Font::systemFont(13));
  subTitleLabel_->setTextColor(cg::Color::darkGray());
  statusImageView_ = std::make_shared<ui::ImageView>();
  bottomLine_ = std::make_shared<ui::View>();
  addCssClass(bottomLine_, ".IMListBottomLine");
  bottomLine_->setAlpha(0.4);
  // The explicit list type converts the different view pointers to one common type, so a single
  // loop can add them.
  for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{headImageView_, nameLabel_, subTitleLabel_,
                                                                   statusImageView_, bottomLine_})
    contentView()->addSubview(v);
}

// Falls back to a new cell with the same identifier when the table has none to reuse, so the
// result is not null.
std::shared_ptr<JQIMPacketListCell> JQIMPacketListCell::cellWithTableView(ui::TableView& table) {
  auto cell = table.dequeueAs<JQIMPacketListCell>("JQIMPacketListCell");
  if (!cell) cell = std::make_shared<JQIMPacketListCell>(ui::TableViewCellStyle::Default, "JQIMPacketListCell");
  return cell;
}

void JQIMPacketListCell::setUser(const std::shared_ptr<JQIMUser>& user) {
  user_ = user;
  const cg::ImagePtr placeholder = JQIMSourceHelper::getImage("im_icon_userDefault");
  headImageView_->setImage(placeholder);
  if (!user) return;
  // Without a picture address no load is started and the placeholder set above stays.
  if (!user->thumbPhotoUrl().empty()) kits::WebImage::setImageWithURL(headImageView_, user->thumbPhotoUrl(), placeholder);
  nameLabel_->setText(JQIMHelper::getShowNameWithUser(*user));
  if (user->onlineState() == "available") {
    headImageView_->setAlpha(1);
    const std::string& source = user->source();
    // The comparison is exact: "pc" gives the computer icon, while "PC" or an empty source gives
    // the phone.
    const bool computer = source == "WebIM" || source == "pc" || source == "web";
    statusImageView_->setImage(cg::Image::named(computer ? "im_icon_computer" : "im_icon_phone"));
    statusImageView_->setHidden(false);
  } else {
    headImageView_->setAlpha(0.5);
    statusImageView_->setHidden(true);
  }
  subTitleLabel_->setText(user->userDescription());
}

void JQIMPacketListCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double width = bounds().width();
  headImageView_->setFrame({16, 10, kHead, kHead});
  // Takes off 66 for the picture with its margins and 40 for the icon's column. In a row 320 wide
  // the labels get 214, from 66 to 280, and the icon stands from 290 to 310.
  const double labelWidth = width - (kHead + 16 + 10) - (kStatus + 20);
  nameLabel_->setFrame({headImageView_->frame().maxX() + 10, headImageView_->frame().minY(), labelWidth, 21});
  subTitleLabel_->setFrame({nameLabel_->frame().minX(), nameLabel_->frame().maxY() + 3, labelWidth, 21});
  statusImageView_->setFrame({width - 30, 20, kStatus, kStatus});
  // Placed by the constant row height, not by the bounds: it covers 59 to 60, below the second
  // label, which ends at 55.
  bottomLine_->setFrame({0, kHeight - 1, width, 1});
}
