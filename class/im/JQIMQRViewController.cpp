/*
 * Draws the login user's code through showCode, at once when there is no picture address,
 * otherwise when the picture's load answers, and closes on a tap. Both callbacks hold the
 * controller weakly, so a picture arriving after it is gone is ignored.
 */
#include "JQIMQRViewController.h"

#include "JQIMManager.h"
#include "JQIMSDKHelper.h"
#include "chat/UIImageJQIMQRCode.h"
#include "kits/WebImage.h"
#include "ui/Gesture.h"

void JQIMQRViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(cg::Color::white());
  std::weak_ptr<JQIMQRViewController> weak = std::static_pointer_cast<JQIMQRViewController>(sharedSelf());
  view()->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto s = weak.lock()) s->doAction();
  }));
  auto me = JQIMManager::shareInstance()->loginUser();
  const std::string url = me ? me->thumbPhotoUrl() : std::string();
  if (url.empty()) {
    showCode(nullptr);
    return;
  }
  kits::WebImage::loadImage(url, [weak](cg::ImagePtr image, const std::string&) {
    if (auto s = weak.lock()) s->showCode(image);
  });
}

void JQIMQRViewController::showCode(const cg::ImagePtr& logo) {
  const cg::Rect b = view()->bounds();
  // The view is made once and then only gets a new image, so another call adds no second view on
  // top.
  if (!codeView_) {
    codeView_ = std::make_shared<ui::ImageView>(cg::Rect(b.width() / 2 - 150, b.height() / 2 - 150, 300, 300));
    view()->addSubview(codeView_);
  }
  codeView_->setImage(qrImageWithContent(JQIMSDKHelper::getLoginUserName().value_or(""), logo, 300, 0, 0, 0));
}

void JQIMQRViewController::doAction() { dismissViewControllerAnimated(true); }
