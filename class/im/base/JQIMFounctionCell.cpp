/*
 * Shows one settings item per table row: a title, an optional picture at the left and, depending
 * on the item's type, a subtitle, a picture, a strip of small pictures, a switch or a wide button.
 * The constructor builds the fixed subviews once; setItem fills them from an item, sets most of
 * their visibility and requests a layout. layoutSubviews then reads the stored item again, places
 * what its type uses and decides whether the button and the strip's pictures show. Because cells
 * are reused, setItem has to undo what the previous item left behind.
 */
#include "JQIMFounctionCell.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "JQIMSourceHelper.h"
#include "JQViewTheme.h"
#include "graphics/Text.h"
#include "kits/WebImage.h"

JQIMFounctionCell::JQIMFounctionCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : JQIMUITableViewCell(style, std::move(reuseIdentifier)) {
  ui::View* content = contentView();
  titleLabel_ = std::make_shared<ui::Label>();
  titleLabel_->setFont(cg::Font::systemFont(17));
  subTitleLabel_ = std::make_shared<ui::Label>();
  subTitleLabel_->setFont(cg::Font::systemFont(15));
  subTitleLabel_->setTextColor(cg::Color::gray());
  mainImageView_ = std::make_shared<ui::ImageView>();
  subImageView_ = std::make_shared<ui::ImageView>();
  button_ = std::make_shared<ui::Button>();
  button_->setBackgroundColor(cg::Color::white());
  button_->setTitleColor(cg::Color::black(), ui::ControlStateNormal);
  button_->layer()->setCornerRadius(5);
  button_->setClipsToBounds(true);
  switch_ = std::make_shared<ui::Switch>(cg::Rect(0, 0, 51, 31));
  // The switch is not in this loop: it stays visible until setItem sets it from the item's type.
  for (ui::ViewPtr v : {ui::ViewPtr(titleLabel_), ui::ViewPtr(subTitleLabel_), ui::ViewPtr(mainImageView_),
                        ui::ViewPtr(subImageView_), ui::ViewPtr(button_)}) {
    v->setHidden(true);
    content->addSubview(v);
  }
  content->addSubview(switch_);
  // The rows follow the skin: light texts on the dark one's rows.
  addCssClass(titleLabel_, ".IMCellTitle");
  addCssClass(subTitleLabel_, ".IMListSubTitle");
}

void JQIMFounctionCell::showSubImage(const JQIMSubImage& image) {
  // A download still running for the previous item would otherwise finish later and replace the
  // picture set here.
  kits::WebImage::cancelImageLoad(*subImageView_);
  if (const auto* name = std::get_if<std::string>(&image)) {
    subImageView_->setImage(JQIMSourceHelper::getImage(*name));
  } else if (const auto* data = std::get_if<ns::Data>(&image)) {
    subImageView_->setImage(cg::Image::fromData(*data));
  } else if (const auto* picture = std::get_if<cg::ImagePtr>(&image)) {
    subImageView_->setImage(*picture);
  } else if (const auto* url = std::get_if<JQIMImageURL>(&image)) {
    kits::WebImage::setImageWithURL(subImageView_, url->url, JQIMSourceHelper::getImage("im_icon_userDefault"));
  }
}

// The cell must already be owned by a shared_ptr, since shared_from_this is used below. A null
// item takes the same path through an empty default item; item_ stays null, and layoutSubviews
// then stops after the base class's part.
void JQIMFounctionCell::setItem(const JQIMSettingItem::Ptr& item) {
  item_ = item;
  static const JQIMSettingItem kNone;
  const JQIMSettingItem& it = item ? *item : kNone;
  if (!it.imageName().empty()) {
    mainImageView_->setImage(JQIMSourceHelper::getImage(it.imageName()));
    mainImageView_->setHidden(false);
  } else {
    mainImageView_->setHidden(true);
  }
  if (!it.title().empty()) {
    titleLabel_->setText(it.title());
    titleLabel_->setHidden(false);
  } else {
    titleLabel_->setHidden(true);
  }
  if (!std::holds_alternative<std::monostate>(it.subImage())) {
    showSubImage(it.subImage());
    subImageView_->setHidden(false);
    bool rounded = it.type() == JQIMSettingItemTypeRounded;
    // Both values are written for each type, so a cell that last showed a rounded picture gets its
    // square corners back.
    subImageView_->layer()->setCornerRadius(rounded ? 5 : 0);
    subImageView_->setClipsToBounds(rounded);
  } else {
    kits::WebImage::cancelImageLoad(*subImageView_);
    subImageView_->setHidden(true);
  }
  if (!it.subTitle().empty()) {
    subTitleLabel_->setText(it.subTitle());
    subTitleLabel_->setHidden(false);
  } else {
    subTitleLabel_->setHidden(true);
  }
  // The content view holds these views too, so clearing the vector alone would leave the last
  // item's pictures on the row.
  for (auto& v : subImageViews_) v->removeFromSuperview();
  subImageViews_.clear();
  for (const auto& name : it.subImages()) {
    auto v = std::make_shared<ui::ImageView>(JQIMSourceHelper::getImage(name));
    // Hidden until layoutSubviews has worked out how many fit; for types other than the strip they
    // stay hidden.
    v->setHidden(true);
    contentView()->addSubview(v);
    subImageViews_.push_back(std::move(v));
  }
  if (it.type() == JQIMSettingItemTypeButton && !it.title().empty()) {
    button_->setTitle(it.title(), ui::ControlStateNormal);
    // The row's theme class comes off before the clear colour goes on, leaving only the button
    // visible as a coloured block.
    removeCss(std::static_pointer_cast<ui::View>(shared_from_this()));
    setBackgroundColor(cg::Color::clear());
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    setTopLineStyle(JQIMLineStyleHidden);
    setBottomLineStyle(JQIMLineStyleHidden);
  } else {
    addCssClass(std::static_pointer_cast<ui::View>(shared_from_this()), ".IMCellBground");
  }
  switch_->setHidden(it.type() != JQIMSettingItemTypeSwitch);
  setNeedsLayout();
}

// One action serves both controls: the button fires as soon as it is touched, the switch when its
// value changes. The action is copied for the first and moved into the second, so the moving call
// has to stay last.
void JQIMFounctionCell::addTarget(const void* target, ui::Control::Action action) {
  button_->addTarget(target, action, ui::ControlEventTouchDown);
  switch_->addTarget(target, std::move(action), ui::ControlEventValueChanged);
}

// layoutSubviews measures the texts with the labels' current fonts, so a new size also changes
// their widths at the next layout.
void JQIMFounctionCell::setTitleFontSize(double size) { titleLabel_->setFont(cg::Font::systemFont(size)); }
void JQIMFounctionCell::setSubTitleFontSize(double size) { subTitleLabel_->setFont(cg::Font::systemFont(size)); }
void JQIMFounctionCell::setTitleFontColor(const cg::Color& color) { titleLabel_->setTextColor(color); }
void JQIMFounctionCell::setSubTitleFontColor(const cg::Color& color) { subTitleLabel_->setTextColor(color); }
void JQIMFounctionCell::setButtonTitleColor(const cg::Color& color) {
  button_->setTitleColor(color, ui::ControlStateNormal);
  button_->setTitleColor(cg::Color::lightGray(), ui::ControlStateHighlighted);
}
void JQIMFounctionCell::setButtonBackgroundGColor(const cg::Color& color) { button_->setBackgroundColor(color); }
void JQIMFounctionCell::btnAddCssClass(const std::string& cssClass) { addCssClass(button_, cssClass); }
void JQIMFounctionCell::addTitleLabelCssClass(const std::string& cssClass) { addCssClass(titleLabel_, cssClass); }
void JQIMFounctionCell::addSubTitleLabelCssClass(const std::string& cssClass) { addCssClass(subTitleLabel_, cssClass); }

void JQIMFounctionCell::layoutSubviews() {
  const double W = frame().width(), H = frame().height();
  const double m = 0.05 * W;
  // Set ahead of the base class's layout so that it works with the margin for the current width,
  // 18.75 on a 375 wide row.
  setLeftFreeSpace(static_cast<float>(m));
  JQIMUITableViewCell::layoutSubviews();
  if (!item_) return;
  const int64_t type = item_->type();
  // Space kept free at the right edge, wider when an accessory such as the arrow stands there.
  const double R = accessoryType != ui::TableViewCellAccessoryType::None ? 32 : 10;
  if (type == JQIMSettingItemTypeButton || type == JQIMSettingItemTypeSwitch)
    selectionStyle = ui::TableViewCellSelectionStyle::None;
  auto textWidth = [](const ui::Label& l) { return cg::sizeWithFont(l.text(), l.font()).width; };

  if (type == JQIMSettingItemTypeCentred) {
    button_->setHidden(true);
    titleLabel_->setFrame(cg::Rect(0, 0, W, H));
    titleLabel_->setTextAlignment(cg::TextAlignment::Center);
    return;
  }
  if (type == JQIMSettingItemTypeButton) {
    button_->setHidden(false);
    button_->setFrame(cg::Rect(0.04 * W, 0, 0.92 * W, 0.82 * H));
    return;
  }
  button_->setHidden(true);
  titleLabel_->setTextAlignment(cg::TextAlignment::Left);
  const double top = 0.22 * H - 0.5, side = 0.56 * H;
  double titleX = m;
  if (!mainImageView_->isHidden()) {
    mainImageView_->setFrame(cg::Rect(m, top, side, side));
    titleX = 2 * m + side;
  }
  // A strip's title gets a fixed 70 points. nextX is built from this limit and not from the
  // measured text, so the strips of rows with short and long titles start at the same x.
  const double limit = type == JQIMSettingItemTypeStrip ? 70 : 0.45 * W;
  titleLabel_->setFrame(cg::Rect(titleX, top, std::min(textWidth(*titleLabel_), limit), side));
  const double nextX = titleX + limit + 0.7 * m;

  switch (type) {
    case JQIMSettingItemTypePlain: {
      // Laid out from the right edge inwards. On a 375 x 50 row with an accessory the picture is
      // 37 wide at x 306, and the subtitle ends at 302.25; without a picture it ends at 343.
      double end = W - R;
      if (!subImageView_->isHidden()) {
        double s = 0.74 * H;
        subImageView_->setFrame(cg::Rect(W - R - s, 0.13 * H, s, s));
        end = W - R - s - 0.2 * m;
      }
      double w = std::min(textWidth(*subTitleLabel_), 0.55 * W);
      subTitleLabel_->setFrame(cg::Rect(end - w, 0, w, H));
      break;
    }
    case JQIMSettingItemTypeSmallPicture: {
      double w = std::min(textWidth(*subTitleLabel_), 0.55 * W);
      // A hidden label may still hold the previous item's text, so its visibility, not its
      // measured width, decides whether the picture moves left.
      bool hasSubtitle = !subTitleLabel_->isHidden();
      subTitleLabel_->setFrame(cg::Rect(W - R - w, 0, w, H));
      double s = 0.4 * H;
      double end = hasSubtitle ? W - R - w - 0.1 * m : W - R;
      subImageView_->setFrame(cg::Rect(end - s, 0.3 * H, s, s));
      break;
    }
    case JQIMSettingItemTypeStrip: {
      // A subtitle takes the strip's place; the pictures then stay hidden as setItem made them.
      if (!subTitleLabel_->isHidden()) {
        subTitleLabel_->setFrame(cg::Rect(nextX, 0, 0.45 * W, H));
        break;
      }
      double s = 0.65 * H;
      // A row without height would make the division below one by zero.
      if (s <= 0) break;
      double fit = std::floor(1.1 * (0.89 * W - nextX) / s);
      // On a narrow row the space can be negative, and converting a negative double to size_t is
      // undefined, hence the test before the cast.
      size_t shown = fit <= 0 ? 0 : std::min(subImageViews_.size(), static_cast<size_t>(fit));
      for (size_t i = 0; i < subImageViews_.size(); ++i) {
        subImageViews_[i]->setFrame(cg::Rect(nextX + 1.1 * s * static_cast<double>(i), (H - s) / 2, s, s));
        subImageViews_[i]->setHidden(i >= shown);
      }
      break;
    }
    case JQIMSettingItemTypeRounded: {
      if (subImageView_->isHidden()) break;
      double s = 0.76 * H;
      subImageView_->setFrame(cg::Rect(W - 1.1 * R - s, 0.12 * H, s, s));
      break;
    }
    case JQIMSettingItemTypeSwitch: {
      cg::Size sw = switch_->frame().size;
      // A 51 wide switch has its centre 30 points left of the free space: at 335 on a 375 wide row
      // without an accessory, so its right edge is at 360.5.
      switch_->setCenter(cg::Point{W - R - sw.width / 1.7, H / 2});
      break;
    }
    default:
      break;
  }
}

std::shared_ptr<ui::TableView> JQIMMakeSettingsTable(const cg::Rect& frame, double rowHeight) {
  auto table = std::make_shared<ui::TableView>(frame, ui::TableViewStyle::Plain);
  addCssClass(std::static_pointer_cast<ui::View>(table), ".IMBground");
  table->setTableFooterView(std::make_shared<ui::View>());
  // The cells have top and bottom line styles of their own, so the table draws no separators.
  table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  table->rowHeight = rowHeight;
  return table;
}
