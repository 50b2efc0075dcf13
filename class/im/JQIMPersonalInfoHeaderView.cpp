/*
 * Builds the top of a profile in code and fills it from a card. The constructor makes the view
 * tree, awakeFromNib connects the taps, setFriend fills in the card, setImpressArray puts in a
 * fresh tag cloud, and layoutSubviews gives the main views their frames. impressHeight_ links the
 * last two: it sizes the cloud and places the labelling button below it. Taps either act here or
 * leave as an event up the responder chain.
 */
#include "JQIMPersonalInfoHeaderView.h"

#include "JQIMColorHelper.h"
#include "chat/JQIMImageBrowserView.h"
#include "chat/JQIMLayerUtils.h"
#include "JQIMManager.h"
#include "chat/JQIMRouterEvent.h"
#include "JQIMSourceHelper.h"
#include "kits/WebImage.h"
#include "ui/Gesture.h"
#include "ui/Window.h"

// Only the tree and its fixed looks are made here. The tap handlers need shared_from_this, which
// does not work inside a constructor, so they wait for awakeFromNib.
JQIMPersonalInfoHeaderView::JQIMPersonalInfoHeaderView() : ui::View(cg::Rect(0, 0, 375, 90)) {
  setBackgroundColor(cg::Color::white());
  icon_ = std::make_shared<ui::ImageView>();
  icon_->layer()->setCornerRadius(30);
  icon_->setClipsToBounds(true);
  addSubview(icon_);
  name_ = std::make_shared<ui::Label>();
  name_->setFont(cg::Font::boldSystemFont(17));
  addSubview(name_);
  des_ = std::make_shared<ui::Label>();
  des_->setFont(cg::Font::systemFont(14));
  des_->setTextColor(cg::Color::gray());
  addSubview(des_);
  like_ = std::make_shared<ui::Button>();
  like_->setTitleColor(cg::Color::gray(), ui::ControlStateNormal);
  like_->titleLabel()->setFont(cg::Font::systemFont(14));
  addSubview(like_);
  labelContent_ = std::make_shared<ui::View>();
  addSubview(labelContent_);
  auto line = std::make_shared<ui::View>(cg::Rect(0, 0, 375, 0.5));
  line->setBackgroundColor(cg::Color::lightGray());
  line->setAlpha(0.4);
  // layoutSubviews finds the line again by this tag, as no field holds it.
  line->setTag(1);
  labelContent_->addSubview(line);
  impressView_ = std::make_shared<ui::View>();
  labelContent_->addSubview(impressView_);
  labeling_ = std::make_shared<ui::Button>();
  labeling_->setTitle(std::string("贴标签"), ui::ControlStateNormal);
  labeling_->setTitleColor(JQIMColorHelper::stringToColor(std::string("#1199EE")), ui::ControlStateNormal);
  labeling_->titleLabel()->setFont(cg::Font::systemFont(15));
  labeling_->layer()->setCornerRadius(5);
  labeling_->layer()->setBorderWidth(1);
  labeling_->layer()->setBorderColor(*JQIMColorHelper::stringToColor(std::string("#1199EE")));
  labeling_->setClipsToBounds(true);
  labelContent_->addSubview(labeling_);
}

// The notification centre must not call a header that is gone.
JQIMPersonalInfoHeaderView::~JQIMPersonalInfoHeaderView() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

// A header made with the constructor alone shows its views but answers no taps; this call connects
// them once a shared pointer owns the header.
std::shared_ptr<JQIMPersonalInfoHeaderView> JQIMPersonalInfoHeaderView::personalInfoHeaderView() {
  auto header = std::make_shared<JQIMPersonalInfoHeaderView>();
  header->awakeFromNib();
  return header;
}

void JQIMPersonalInfoHeaderView::awakeFromNib() {
  like_->layer()->setCornerRadius(3);
  like_->layer()->setBorderColor(cg::Color::lightGray());
  like_->layer()->setBorderWidth(1);
  like_->setClipsToBounds(true);
  like_->setImage(JQIMSourceHelper::getImage("im_but_fabulous"), ui::ControlStateNormal);
  like_->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
  // The header owns the controls that hold these handlers, so they refer back to it weakly.
  std::weak_ptr<JQIMPersonalInfoHeaderView> weak =
      std::static_pointer_cast<JQIMPersonalInfoHeaderView>(shared_from_this());
  like_->addTarget(
      this,
      [weak](ui::Control&, const ui::Event*) {
        if (auto self = weak.lock()) self->likeButtonClick();
      },
      ui::ControlEventTouchUpInside);
  labeling_->addTarget(
      this,
      [weak](ui::Control&, const ui::Event*) {
        if (auto self = weak.lock()) self->labelingButtonClick();
      },
      ui::ControlEventTouchUpInside);
  icon_->setUserInteractionEnabled(true);
  icon_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->handleTapIcon();
  }));
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

// A null card is stored but leaves the former card's texts on screen; from then on a tap on the
// picture does nothing.
void JQIMPersonalInfoHeaderView::setFriend(const std::shared_ptr<JQIMFriend>& card) {
  friend_ = card;
  if (!card) return;
  const bool customer = card->uniquetype == 3 || card->uniquetype == 4;
  if (customer) {
    // The field still owns the container while it is out of the tree, so its tags and button come
    // back unchanged for a later card that is not a customer's.
    labelContent_->removeFromSuperview();
  } else if (!labelContent_->superviewPtr()) {
    // A card of another kind shown here before took them away.
    addSubview(labelContent_);
  }
  like_->setHidden(customer);
  name_->setText(card->name);
  des_->setText(card->userDescription());
  like_->setTitle(std::to_string(card->likenum), ui::ControlStateNormal);
  auto placeholder = JQIMSourceHelper::getImage("im_icon_userDefault");
  // The placeholder goes in first, so a header used again does not keep the former person's
  // picture; with no thumbnail address it simply stays.
  icon_->setImage(placeholder);
  if (!card->thumbPhotoUrl().empty()) kits::WebImage::setImageWithURL(icon_, card->thumbPhotoUrl(), placeholder);
  setNeedsLayout();
}

// impressHeight_ is read here for the cloud's frame, so setImpressHeight has to come first.
void JQIMPersonalInfoHeaderView::setImpressArray(const std::vector<JQIMPersonImperssView::Item>& tags, bool isSelf) {
  impress_ = tags;
  isSelf_ = isSelf;
  // The 10 taken off matches the margin of 5 on each side that layoutSubviews gives impressView_:
  // a 375 wide screen leaves 365 for wrapping. The screen is measured because the header may not
  // have its final width yet.
  const double width = ui::Screen::mainScreen().bounds().width() - 10;
  auto cloud = std::make_shared<JQIMPersonImperssView>(cg::Rect(0, 0, width, impressHeight_));
  cloud->setIsPersonImerssButtonNeedClick(false);
  cloud->setHorizontalSpace(10);
  cloud->setVerticalSpace(10);
  // The cloud wraps by the width and gaps it has at this moment, so they are set before this call.
  cloud->settingLabel(impress_, true);
  for (auto v : impressView_->subviews())
    if (dynamic_cast<JQIMPersonImperssView*>(v.get())) v->removeFromSuperview();
  impressView_->addSubview(cloud);
  cloud_ = cloud;
  if (isSelf) labeling_->removeFromSuperview();
  setNeedsLayout();
}

void JQIMPersonalInfoHeaderView::layoutSubviews() {
  const double W = bounds().width(), H = bounds().height();
  icon_->setFrame(cg::Rect(15, 15, 60, 60));
  name_->setFrame(cg::Rect(90, 18, W - 180, 24));
  des_->setFrame(cg::Rect(90, 46, W - 180, 20));
  like_->setFrame(cg::Rect(W - 80, 28, 65, 30));
  // The top 90 belong to the head, name and like button. A header 210 high leaves 120 for the
  // tags, and one lower than 90 gives zero instead of a negative height.
  labelContent_->setFrame(cg::Rect(0, 90, W, std::max(0.0, H - 90)));
  if (auto* line = labelContent_->viewWithTag(1)) line->setFrame(cg::Rect(0, 0, W, 0.5));
  impressView_->setFrame(cg::Rect(5, 5, W - 10, impressHeight_));
  // Measured inside labelContent_: with an impressHeight_ of 80 the tags span 5 to 85 and the
  // button 90 to 120, so the header must be 210 high to hold it.
  labeling_->setFrame(cg::Rect(W / 2 - 50, impressHeight_ + 10, 100, 30));
}

void JQIMPersonalInfoHeaderView::handleTapIcon() {
  if (!friend_) return;
  // The original picture is preferred and the thumbnail's address stands in for it; when both are
  // empty nothing opens.
  std::string url = friend_->originalPhotoUrl().value_or("");
  if (url.empty()) url = friend_->thumbPhotoUrl();
  ui::Window* window = ui::Application::shared().keyWindow();
  if (url.empty() || !window) return;
  auto content = std::static_pointer_cast<ui::View>(window->shared_from_this());
  auto browser = JQIMImageBrowserView::create(window->bounds(), content);
  // The picture already on screen is handed over along with both addresses.
  browser->setThubImage(icon_->image());
  browser->setThubImageUrl(friend_->thumbPhotoUrl());
  browser->setOrgImagUrl(url);
  browser->show(icon_);
}

void JQIMPersonalInfoHeaderView::likeButtonClick() {
  if (isSelf_) JQIMLayerUtils::instance()->showTip("自己不能给自己点赞");
}

void JQIMPersonalInfoHeaderView::labelingButtonClick() {
  // The profile controller answers this event by its name and gives the editor its own card,
  // without reading this array.
  ns::Array tags;
  for (const auto& t : impress_) tags.push_back(ns::Value(ns::ObjectRef(t)));
  JQIMRouterEvent(*this, "JQIMLabelingButtonClickEvent", ns::Value(std::move(tags)));
}

// Uses the login user and not friend_, so it fits only a header showing the user's own profile.
// With nobody logged in the picture stays.
void JQIMPersonalInfoHeaderView::modifyIcon(const ns::Notification&) {
  auto me = JQIMManager::shareInstance()->loginUser();
  if (me) kits::WebImage::setImageWithURL(icon_, me->thumbPhotoUrl(), JQIMSourceHelper::getImage("im_icon_userDefault"));
}

void JQIMPersonalInfoHeaderView::modifyDescription(const ns::Notification&) {
  auto me = JQIMManager::shareInstance()->loginUser();
  if (me) des_->setText(me->userDescription());
}
