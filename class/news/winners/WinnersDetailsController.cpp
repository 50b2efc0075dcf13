#include "WinnersDetailsController.h"

#include "KDWString.h"
#include "KORDWEN.h"
#include "ZRLHeader.h"
#include "ZRLWinnersSupport.h"
#include "ui/Window.h"

std::shared_ptr<WinnersDetailsController> WinnersDetailsController::shareVCWithZRLDelegate(
    std::weak_ptr<ZRLDelegate> zrlDelegate) {
  auto vc = std::make_shared<WinnersDetailsController>();
  vc->hidesBottomBarWhenPushed = true;
  vc->zrlDelegate_ = std::move(zrlDelegate);
  return vc;
}

void WinnersDetailsController::viewDidLoad() {
  view()->setFrame(ui::Screen::mainScreen().bounds());
  view()->setBackgroundColor(ZRLWinnersHex("ffffff"));
}

void WinnersDetailsController::viewWillAppear(bool) {
  build();
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

void WinnersDetailsController::viewDidAppear(bool) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

std::string WinnersDetailsController::titleText() const { return stockName_ + "(" + stockWinCode_ + ")"; }

void WinnersDetailsController::build() {
  for (const auto& v : std::vector<ui::ViewPtr>(view()->subviews())) v->removeFromSuperview();
  if (cjmx_) cjmx_->removeFromParentViewController();
  cjmx_.reset();
  dateSelectView_.reset();

  const double W = ZRLWinnersScreenW(), H = ZRLWinnersScreenH(), NH = ZRLHeader::GetNaviHeight();
  auto bar = KORDWEN::GetUIView_X(0, 0, W, NH, ZRLWinnersHex("3b3a3e"), 0);
  titleLabel_ = KORDWEN::GetUILabel_X(0, 20, W, NH - 20, ZRLWinnersS(18), ZRLWinnersHex("ffffff"), 1,
                                      cg::Color::clear(), 0, 1);
  titleLabel_->setText(titleText());
  bar->addSubview(titleLabel_);
  auto back = KORDWEN::GetUIButton_X(0, 20, NH - 20, NH - 20);
  back->setImage(KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", "返回"), ui::ControlStateNormal);
  std::weak_ptr<WinnersDetailsController> weak = std::static_pointer_cast<WinnersDetailsController>(sharedSelf());
  back->addTarget(
      this, [weak](ui::Control& c, const ui::Event*) {
        if (auto s = weak.lock()) s->back(c);
      },
      ui::ControlEventTouchUpInside);
  bar->addSubview(back);
  view()->addSubview(bar);

  const double B = H - NH;
  auto body = KORDWEN::GetUIView_X(0, NH, W, B, cg::Color::clear(), 0);
  view()->addSubview(body);
  cjmx_ = CJMXController::shareVCWithHeight(static_cast<float>(B), weak, dateStr_, stockName_, stockWinCode_,
                                            zrlDelegate_);
  addChildViewController(cjmx_);
  cjmx_->view()->setFrame(cg::Rect(0, 0, W, B));
  body->addSubview(cjmx_->view());

  dateSelectView_ = DateSelectView::sharePickerViewWithHeight(static_cast<float>(view()->frame().height()),
                                                              std::static_pointer_cast<WinnersDetailsController>(sharedSelf()),
                                                              view().get());
}

void WinnersDetailsController::CJMX_DateClick() {
  if (!cjmx_ || !dateSelectView_) return;
  dateSelectView_->setPickerViewWithData(cjmx_->dateStrArray().value_or(std::vector<std::string>{}));
  dateSelectView_->showOrHidden();
}

void WinnersDetailsController::CJMX_SetTitle(const std::string& name) {
  if (isEffective(stockName_)) return;
  stockName_ = name;
  if (titleLabel_) titleLabel_->setText(titleText());
}

void WinnersDetailsController::ConfirmSelect(const std::string& date) {
  if (cjmx_) cjmx_->ConfirmSelect(date);
}

void WinnersDetailsController::back(ui::Control&) {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
