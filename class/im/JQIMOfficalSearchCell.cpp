/*
 * Builds and fills one row of the account search. The constructor adds the subviews to the content
 * view, which owns them while the cell keeps weak references; setUser() fills them and asks for a
 * new layout, and layoutSubviews() places them from the current bounds and text.
 */
#include "JQIMOfficalSearchCell.h"

#include <algorithm>
#include <cmath>

#include "JQIMSourceHelper.h"
#include "JQViewTheme.h"
#include "kits/WebImage.h"

JQIMOfficalSearchCell::JQIMOfficalSearchCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  auto img = std::make_shared<ui::ImageView>();
  contentView()->addSubview(img);
  imgView_ = img;
  auto name = std::make_shared<ui::Label>();
  addCssClass(name, ".IMListMainTitle");
  name->setTextAlignment(cg::TextAlignment::Left);
  name->setFont(cg::Font::systemFont(15));
  contentView()->addSubview(name);
  nameLabel_ = name;
  auto des = std::make_shared<ui::Label>();
  des->setFont(cg::Font::systemFont(12));
  des->setNumberOfLines(2);
  addCssClass(des, ".IMListSubTitle");
  contentView()->addSubview(des);
  desLabel_ = des;
  auto line = std::make_shared<ui::View>();
  addCssClass(line, ".IMListBottomLine");
  line->setAlpha(0.4);
  contentView()->addSubview(line);
  bottomLine_ = line;
}

// The skin class is added here because shared_from_this() cannot be used inside the constructor. A
// null user empties both texts.
void JQIMOfficalSearchCell::setUser(const JQIMUserRef& user) {
  user_ = user;
  // The row's colour from the skin, like its texts' (a class is added once).
  addCssClass(std::static_pointer_cast<ui::View>(shared_from_this()), ".IMCellBground");
  if (auto n = nameLabel()) n->setText(user_ ? user_->remark() : "");
  if (auto d = desLabel()) d->setText(user_ ? user_->userDescription() : "");
  if (auto img = imgView()) {
    // The placeholder is set first, so a reused row does not show the former account's picture
    // while the new one loads.
    const auto placeholder = JQIMSourceHelper::getImage("im_icon_userDefault");
    img->setImage(placeholder);
    kits::WebImage::setImageWithURL(img, user_ ? user_->thumbPhotoUrl() : std::string(), placeholder);
  }
  setNeedsLayout();
}

void JQIMOfficalSearchCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const cg::Rect b = contentView()->bounds();
  const double h = bounds().height(), w = bounds().width();
  auto img = imgView();
  auto name = nameLabel();
  auto des = desLabel();
  if (!img || !name || !des) return;
  img->setFrame(cg::Rect(15, (b.height() - 50) / 2, 50, 50));
  img->layer()->setCornerRadius(25);
  img->setClipsToBounds(true);
  // The text column starts at 15 + 50 + 15 = 80; in a row 320 wide it is 320 - 15 - 80 = 225 wide.
  const double x = img->frame().maxX() + 15;
  const double nw = std::max(0.0, w - 15 - x);
  name->setFrame(cg::Rect(x, img->frame().minY() + 3, nw, (h - 30) / 3));
  // Rounded up to whole points: a line height of 14.3 counts as 15, which caps the description at
  // 30.
  const double lineHeight = std::ceil(des->font().lineHeight());
  const cg::Size fit = cg::sizeWithFont(des->text(), des->font(), cg::Size(nw, lineHeight * 2), cg::LineBreakMode::WordWrap);
  des->setFrame(cg::Rect(x, name->frame().maxY() + 5, nw, std::min(std::ceil(fit.height), lineHeight * 2)));
  if (auto line = bottomLine()) line->setFrame(cg::Rect(0, h - 0.5, w, 0.5));
}
