#include "ZRLSubscribeController.h"

#include "KDWView.h"
#include "KORDWEN.h"
#include "ZFontSize.h"
#include "ZRLHeader.h"
#include "ui/Window.h"

std::shared_ptr<ZRLSubscribeController> ZRLSubscribeController::shareVCWithZRLDelegate(std::weak_ptr<ZRLDelegate> zrlDelegate,
                                                                                     const std::string& UserID) {
  auto vc = std::make_shared<ZRLSubscribeController>();
  vc->hidesBottomBarWhenPushed = true;
  vc->zrlDelegate_ = std::move(zrlDelegate);
  KORDWEN::NSUserDefaults_SetObject_WithObject(ns::Value(UserID), "ZK_SaveUIDKey");
  return vc;
}

void ZRLSubscribeController::viewDidLoad() {
  const cg::Rect screen = ui::Screen::mainScreen().bounds();
  const double W = screen.width();
  const double N = ZRLHeader::GetNaviHeight(), T = ZRLHeader::GetNaviTitle_Y();
  view()->setFrame(screen);
  view()->setBackgroundColor(ColorWithHexString("ffffff"));
  auto bar = KORDWEN::GetUIView_X(0, 0, W, N, ColorWithHexString("3b3a3e"), 0);
  auto title = KORDWEN::GetUILabel_X(0, T, W, N - T, ZFontSize::shareZFontSize()->autoScaleW(18),
                                     ColorWithHexString("ffffff"), 1, cg::Color::clear(), 0, 1);
  title->setText("订阅");
  bar->addSubview(title);
  auto back = KORDWEN::GetUIButton_X(0, T, N - T, N - T);
  back->setImage(KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", "返回"), ui::ControlStateNormal);
  std::weak_ptr<ZRLSubscribeController> weak = std::static_pointer_cast<ZRLSubscribeController>(sharedSelf());
  back->addTarget(
      this, [weak](ui::Control& c, const ui::Event*) {
        if (auto s = weak.lock()) s->back(c);
      },
      ui::ControlEventTouchUpInside);
  bar->addSubview(back);
  view()->addSubview(bar);
}

void ZRLSubscribeController::back(ui::Control&) {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void ZRLSubscribeController::viewWillAppear(bool) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

void ZRLSubscribeController::viewDidAppear(bool) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}
