/*
 * Turns a tap on a row of stars into a grade and sends it to the server for the adviser in user_.
 * loadView makes the row and hands it to setStars, which wires the taps; viewWillLayoutSubviews
 * alone gives the stars their frames. starClick keeps the grade in score_, which save() sends, and
 * the reply moves to the main queue before it touches the screen.
 */
#include "JQIMScoreController.h"

#include <utility>

#include "JQIMChatScreens.h"
#include "JQIMLayerUtils.h"
#include "JQIMRequestService.h"
#include "JQIMSourceHelper.h"
#include "dispatch/Queue.h"
#include "graphics/Image.h"

namespace {

constexpr double kStarSide = 40, kStarGap = 12;

// The bundle's star pictures; the application's score stars where the bundle has none.
cg::ImagePtr starImage(bool selected) {
  if (auto image = JQIMSourceHelper::getImage(selected ? "im_icon_grade" : "im_icon_grade2")) return image;
  return cg::Image::named(selected ? "score_img1" : "score_img");
}

}  // namespace

JQIMScoreController::JQIMScoreController() = default;

void JQIMScoreController::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  view()->setBackgroundColor(cg::Color::white());
  hint_ = std::make_shared<ui::Label>();
  hint_->setText("请为本次服务评级");
  hint_->setFont(cg::Font::systemFont(15));
  hint_->setTextColor(cg::Color::rgb255(0x66, 0x66, 0x66));
  hint_->setTextAlignment(cg::TextAlignment::Center);
  view()->addSubview(hint_);
  // The star row: grade 1 for the first star and so on.
  std::vector<std::shared_ptr<ui::Button>> stars;
  for (int64_t i = 1; i <= kStarCount; ++i) {
    auto star = std::make_shared<ui::Button>();
    star->setTag(i);
    stars.push_back(star);
  }
  setStars(std::move(stars));
}

void JQIMScoreController::setStars(std::vector<std::shared_ptr<ui::Button>> stars) {
  // Old buttons leave the view first, or they would stay on screen after stars_ drops them. score_
  // is not reset.
  for (const auto& s : stars_) s->removeFromSuperview();
  stars_ = std::move(stars);
  for (const auto& s : stars_) {
    s->setImage(starImage(false), ui::ControlStateNormal);
    s->setImage(starImage(true), ui::ControlStateSelected);
    s->addTarget(this, [this](ui::Control& c, const ui::Event*) { starClick(static_cast<ui::Button&>(c)); },
                 ui::ControlEventTouchUpInside);
    if (isViewLoaded()) view()->addSubview(s);
  }
}

void JQIMScoreController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle("服务评级");
  navigationItem()->title = "服务评级";
  JQIMSetBackItem(*this);
  navigationItem()->setRightBarButtonItem(JQIMBarItem("保存", [this](ui::BarButtonItem&) { save(); }));
}

void JQIMScoreController::viewWillLayoutSubviews() {
  const double w = view()->bounds().width();
  hint_->setFrame(cg::Rect(0, 40, w, 24));
  const double n = static_cast<double>(stars_.size());
  // Centres the row, counting one gap fewer than stars: at w = 375 with 5 stars, (375 - 200 - 48)
  // / 2 = 63.5, and the last star ends at 311.5.
  const double left = (w - n * kStarSide - (n - 1) * kStarGap) / 2;
  for (size_t i = 0; i < stars_.size(); ++i)
    stars_[i]->setFrame(cg::Rect(left + static_cast<double>(i) * (kStarSide + kStarGap), 84, kStarSide, kStarSide));
}

void JQIMScoreController::starClick(ui::Button& star) {
  score_ = star.tag();
  // Compares tags, not positions: a tap on tag 3 selects 1 to 3 and clears 4 and 5.
  for (const auto& s : stars_) s->setSelected(s->tag() <= score_);
}

void JQIMScoreController::save() {
  if (!user_) return;
  auto svc = std::make_shared<JQIMRequestService>();
  // Weak, so a pending request does not keep a closed screen alive; a reply after that does
  // nothing, not even the success block. The callback's copy of svc keeps the service alive as
  // long as the callback.
  std::weak_ptr<JQIMScoreController> weak = std::static_pointer_cast<JQIMScoreController>(sharedSelf());
  svc->scoreWithFriendName(user_->userID(), score_, [weak, svc](const JQIMResultVo& r) {
    // Copied out because r is a reference and the main queue block runs later.
    const int64_t code = r.errorNo;
    const std::string info = r.errorInfo;
    gcd::async(gcd::mainQueue(), [weak, code, info] {
      auto self = weak.lock();
      if (!self) return;
      if (code != 0) {
        JQIMLayerUtils::instance()->showTip(info, static_cast<int64_t>(2), 2.0);
        return;
      }
      if (self->success_) self->success_();
      if (auto* nav = self->navigationController()) nav->popViewControllerAnimated(true);
    });
  });
}
