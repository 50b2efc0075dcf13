/*
 * Builds and lays out the common list cell: head picture, title and two hairline separators, each
 * made by its accessor on first use. The setters store a line style and apply it at once through
 * applyStyle(), and layoutSubviews() applies the stored styles again for the current size.
 * Horizontal placement of the lines belongs to applyStyle(), vertical placement to
 * layoutSubviews(). showPerson() fills the cell for one row and ties its colours to the skin.
 */
#include "JQIMUITableViewCell.h"

#include <utility>

#include "JQIMSourceHelper.h"
#include "JQViewTheme.h"
#include "graphics/Font.h"
#include "kits/WebImage.h"
#include "ui/Window.h"

JQIMUITableViewCell::JQIMUITableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  // Setting the styles creates the lines and adds them to the content view, so they come before
  // the head picture and the title in its sub-views.
  setBackgroundColor(cg::Color::white());
  setTopLineStyle(JQIMLineStyleHidden);
  setBottomLineStyle(JQIMLineStyleIndented);
  contentView()->addSubview(headView());
  contentView()->addSubview(title());
}

const std::shared_ptr<ui::ImageView>& JQIMUITableViewCell::headView() {
  if (!headView_) {
    headView_ = std::make_shared<ui::ImageView>(cg::Rect(10, 0, 45, 45));
    headView_->setClipsToBounds(true);
    // Half of the 45-point side makes the square a circle; clipping cuts the picture to it.
    headView_->layer()->setCornerRadius(22.5);
  }
  return headView_;
}

const std::shared_ptr<ui::Label>& JQIMUITableViewCell::title() {
  if (!title_) {
    // The head ends at 10 + 45 = 55, so the title starts at 65. On a screen 375 wide it gets 375 -
    // 140 = 235.
    double x = headView()->frame().maxX() + 10;
    title_ = std::make_shared<ui::Label>(cg::Rect(x, 0, ui::Screen::mainScreen().bounds().width() - 140, 55));
    title_->setFont(cg::Font::systemFont(16));
    title_->setTextColor(cg::Color::gray());
  }
  return title_;
}

const std::shared_ptr<ui::View>& JQIMUITableViewCell::topLine() {
  if (!topLine_) {
    // The width is that of the cell at this moment, possibly before its final size is known; the
    // style applied at layout corrects it.
    topLine_ = std::make_shared<ui::View>(cg::Rect(0, 0, frame().width(), kLineHeight));
    topLine_->setBackgroundColor(cg::Color::lightGray());
    topLine_->setAlpha(0.4);
    contentView()->addSubview(topLine_);
  }
  return topLine_;
}

const std::shared_ptr<ui::View>& JQIMUITableViewCell::bottomLine() {
  if (!bottomLine_) {
    bottomLine_ = std::make_shared<ui::View>(cg::Rect(0, 0, frame().width(), kLineHeight));
    bottomLine_->setBackgroundColor(cg::Color::lightGray());
    addCssClass(bottomLine_, ".IMListBottomLine");
    bottomLine_->setAlpha(0.4);
    contentView()->addSubview(bottomLine_);
  }
  return bottomLine_;
}

void JQIMUITableViewCell::applyStyle(ui::View& line, int64_t style) {
  cg::Rect f = line.frame();
  double w = frame().width();
  switch (style) {
    case JQIMLineStyleIndented:
      // With a space of 15 in a cell 375 wide the line runs from 15 for 360 points.
      // setLeftFreeSpace() moves nothing by itself: a new space shows at the next style set or
      // layout.
      line.setFrame(cg::Rect(leftFreeSpace_, f.minY(), w - leftFreeSpace_, f.height()));
      line.setHidden(false);
      break;
    case JQIMLineStyleFullWidth:
      line.setFrame(cg::Rect(0, f.minY(), w, f.height()));
      line.setHidden(false);
      break;
    case JQIMLineStyleHidden:
      line.setHidden(true);
      break;
    default:
      break;  // kept, the line stays as it was
  }
}

void JQIMUITableViewCell::setTopLineStyle(int64_t style) {
  // Stored before it is applied, because layoutSubviews() reads the field to apply the style
  // again.
  topLineStyle_ = style;
  applyStyle(*topLine(), style);
}

void JQIMUITableViewCell::setBottomLineStyle(int64_t style) {
  bottomLineStyle_ = style;
  applyStyle(*bottomLine(), style);
}

void JQIMUITableViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  double h = frame().height();
  cg::Rect t = topLine()->frame();
  topLine()->setFrame(cg::Rect(t.minX(), 0, t.width(), t.height()));
  cg::Rect b = bottomLine()->frame();
  bottomLine()->setFrame(cg::Rect(b.minX(), h - b.height(), b.width(), b.height()));
  applyStyle(*bottomLine(), bottomLineStyle_);
  applyStyle(*topLine(), topLineStyle_);
  cg::Rect head = headView()->frame();
  // Centres the 45-point head: at a height of 55 it starts at y 5.
  headView()->setFrame(cg::Rect(head.minX(), (h - 45) / 2, head.width(), head.height()));
  cg::Rect tf = title()->frame();
  title()->setFrame(cg::Rect(tf.minX(), tf.minY(), tf.width(), h));
}

void JQIMUITableViewCell::followSkin() {
  // shared_from_this() needs the cell to be owned by a shared_ptr already, so this cannot be
  // called from the constructor.
  addCssClass(std::static_pointer_cast<ui::View>(shared_from_this()), ".IMCellBground");
  addCssClass(title(), ".IMListTitle");
}

void JQIMUITableViewCell::showPerson(const std::string& headUrl, const std::string& name, int64_t row) {
  title()->setText(name);
  followSkin();
  // Set after followSkin(), so a font applied during that call gives way to this size.
  title()->setFont(cg::Font::systemFont(15.5));
  kits::WebImage::setImageWithURL(headView(), headUrl, JQIMSourceHelper::getImage("im_icon_userDefault"));
  contentView()->setTag(row);
}
