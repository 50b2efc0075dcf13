/*
 * Lays out a customer-service bar and a small waiting box. The bar creates its subviews once in
 * the constructor and gives them frames, name and picture in layoutSubviews, which setUser forces
 * to run at once. Both side buttons report to btnClick, which tells them apart by tag and either
 * runs the owner's block or looks up a number, turns it into a URL and opens it.
 */
#include "JQIMKeFuMenuView.h"

#include "JQIMColorHelper.h"
#include "JQIMHelper.h"
#include "JQIMLayerUtils.h"
#include "JQIMSDKConfig.h"
#include "JQIMSourceHelper.h"
#include "foundation/Text.h"
#include "kits/WebImage.h"
#include "ui/Pasteboard.h"

namespace {
cg::Color kefuLineColour() { return JQIMColorHelper::stringToColor(std::string("#e6e6e6")).value_or(cg::Color::lightGray()); }
}  // namespace

JQIMKeFuMenuView::JQIMKeFuMenuView() : ui::View(cg::Rect()) {
  leftMenuBtn_ = std::make_shared<ui::Button>();
  leftMenuBtn_->setBackgroundColor(cg::Color::clear());
  leftMenuBtn_->setImage(JQIMSourceHelper::getImage("kefu_menu"), ui::ControlStateNormal);
  leftMenuBtn_->setTag(kMenuTag);
  leftMenuBtn_->addTarget(this, [this](ui::Control& c, const ui::Event*) { btnClick(static_cast<ui::Button&>(c)); },
                          ui::ControlEventTouchUpInside);
  addSubview(leftMenuBtn_);
  line1_ = std::make_shared<ui::View>();
  line1_->setBackgroundColor(kefuLineColour());
  addSubview(line1_);
  face_ = std::make_shared<ui::ImageView>();
  // Half of the 40 point side that layoutSubviews gives the picture, which makes it a circle.
  face_->layer()->setCornerRadius(20);
  face_->setClipsToBounds(true);
  addSubview(face_);
  centerMenuBtn_ = std::make_shared<ui::Button>();
  centerMenuBtn_->setBackgroundColor(cg::Color::clear());
  centerMenuBtn_->setTitleColor(cg::Color::black(), ui::ControlStateNormal);
  centerMenuBtn_->titleLabel()->setFont(cg::Font::systemFont(18));
  addSubview(centerMenuBtn_);
  line2_ = std::make_shared<ui::View>();
  line2_->setBackgroundColor(kefuLineColour());
  addSubview(line2_);
  rightMenuBtn_ = std::make_shared<ui::Button>();
  rightMenuBtn_->setBackgroundColor(cg::Color::clear());
  rightMenuBtn_->setImage(JQIMSourceHelper::getImage("kefu_phone"), ui::ControlStateNormal);
  rightMenuBtn_->setTag(kPhoneTag);
  rightMenuBtn_->addTarget(this, [this](ui::Control& c, const ui::Event*) { btnClick(static_cast<ui::Button&>(c)); },
                           ui::ControlEventTouchUpInside);
  addSubview(rightMenuBtn_);
  reddot_ = std::make_shared<ui::Label>(cg::Rect(5, 5, 10, 10));
  reddot_->setBackgroundColor(cg::Color::red());
  reddot_->layer()->setCornerRadius(5);
  reddot_->setClipsToBounds(true);
  reddot_->setHidden(true);
  // The dot sits in the button's image view, so its offset of 5, 5 counts from the icon's corner
  // and not from the bar's.
  leftMenuBtn_->imageView()->addSubview(reddot_);
}

void JQIMKeFuMenuView::setUser(std::shared_ptr<JQIMUser> user) {
  user_ = std::move(user);
  // Marking and then laying out straight away means the name and picture are current when setUser
  // returns, even if the same user object is passed again with changed fields.
  setNeedsLayout();
  layoutIfNeeded();
}

void JQIMKeFuMenuView::showReddot(bool show) { reddot_->setHidden(!show); }

void JQIMKeFuMenuView::layoutSubviews() {
  const double w = bounds().width(), h = bounds().height();
  const std::string name = user_ ? JQIMHelper::getShowNameWithUser(*user_) : std::string();
  // The very wide limit keeps the name from wrapping, so the result is its width on one line.
  const double nameWidth =
      cg::sizeWithFont(name, cg::Font::systemFont(18), cg::Size(20000, h), cg::LineBreakMode::WordWrap).width;
  leftMenuBtn_->setFrame(cg::Rect(0, 0, 50, h));
  line1_->setFrame(cg::Rect(50, 0, 1, h));
  // Picture, gap of 10 and name are centred as one block. With w = 375 and a name 60 wide, the
  // picture starts at 187.5 - 55 = 132.5, the name at 182.5, and the block ends at 242.5.
  face_->setFrame(cg::Rect(w / 2 - (nameWidth + 40 + 10) / 2, 2, 40, 40));
  const std::string url = user_ ? user_->thumbPhotoUrl() : std::string();
  // Layout can run often, so the picture is requested again only when the address has changed or
  // there is no image yet.
  if (!face_->image() || url != loadedFaceUrl_) {
    loadedFaceUrl_ = url;
    kits::WebImage::setImageWithURL(face_, url, JQIMSourceHelper::getImage("im_icon_userDefault"));
  }
  centerMenuBtn_->setTitle(name, ui::ControlStateNormal);
  centerMenuBtn_->setFrame(cg::Rect(face_->frame().maxX() + 10, 0, nameWidth, h));
  line2_->setFrame(cg::Rect(w - 51, 0, 1, h));
  rightMenuBtn_->setFrame(cg::Rect(w - 50, 0, 50, h));
}

bool JQIMKeFuMenuView::isDialable(const std::string& number) {
  bool digit = false;
  for (char c : number) {
    if (c >= '0' && c <= '9') {
      digit = true;
      continue;
    }
    if (c != '+' && c != '-' && c != '*' && c != '#' && c != ' ') return false;
  }
  // At least one digit is required, so "" and "+-" are refused while "+12 34" passes.
  return digit;
}

// Unescaped, a "#" would begin the URL's fragment and cut the number short, and a space is not
// valid in a URL.
std::string JQIMKeFuMenuView::telURL(const std::string& number) { return "tel:" + ns::percentEncode(number, "-"); }

std::optional<std::string> JQIMKeFuMenuView::telephoneNumber() const {
  if (user_) {
    const ns::Value& phone = user_->userExt().get("phone");
    // A phone that is not text, is empty or has other characters, such as "n/a", does not end the
    // search; the configured number is tried next and has to pass the same test.
    if (const std::string* s = phone.ifText(); s && !s->empty() && isDialable(*s)) return *s;
  }
  auto configured = JQIMSDKConfig::shareInstance()->getConfigByKey(kTelephoneSetting);
  if (configured && isDialable(*configured)) return configured;
  return std::nullopt;
}

void JQIMKeFuMenuView::btnClick(ui::Button& button) {
  if (button.tag() == kMenuTag) {
    // The block is optional; without one the menu button does nothing.
    if (block_) block_();
    return;
  }
  if (button.tag() != kPhoneTag) return;
  // The number is looked up at each press, so a changed user or configuration takes effect without
  // rebuilding the bar.
  if (auto number = telephoneNumber()) {
    ui::URLOpener::shared().openURL(telURL(*number));
    return;
  }
  // showTip puts position 0 at the top and 1 in the centre; 2 lands at the bottom.
  JQIMLayerUtils::instance()->showTip("未获取到客服电话号码", static_cast<int64_t>(2), 1.0);
}

JQIMAcceptOrderTip::JQIMAcceptOrderTip(const cg::Rect& frame) : ui::View(frame) {
  layer()->setCornerRadius(8);
  setClipsToBounds(true);
  setBackgroundColor(JQIMColorHelper::stringToColor(std::string("#666666")));
  // These calls also create the two subviews, since the getters build them on first use.
  addSubview(indicator());
  addSubview(titleLable());
}

const std::shared_ptr<ui::Label>& JQIMAcceptOrderTip::titleLable() {
  if (!titleLable_) {
    titleLable_ = std::make_shared<ui::Label>();
    titleLable_->setText("消息收取中");
    titleLable_->setFont(cg::Font::systemFont(15));
    titleLable_->setTextColor(cg::Color::white());
    titleLable_->setBackgroundColor(cg::Color::clear());
  }
  return titleLable_;
}

const std::shared_ptr<ui::ActivityIndicatorView>& JQIMAcceptOrderTip::indicator() {
  if (!indicator_) {
    indicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::White);
    indicator_->startAnimating();
  }
  return indicator_;
}

void JQIMAcceptOrderTip::layoutSubviews() {
  const double w = bounds().width(), h = bounds().height();
  indicator()->setFrame(cg::Rect(20, 0, 20, h));
  // The text starts 10 points after the indicator, which spans 20 to 40. A box narrower than 50
  // gets width 0 instead of a negative one.
  titleLable()->setFrame(cg::Rect(50, 0, std::max(0.0, w - 50), h));
}
