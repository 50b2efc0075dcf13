#include "ZRLBusinessHallVController.h"

#include "KDWView.h"
#include "KORDWEN.h"
#include "LNetWork.h"
#include "WinnersDetailsController.h"
#include "ZFontSize.h"
#include "ZRLHeader.h"
#include "ZRLRecordMapper.h"
#include "ZRLWinnersSupport.h"
#include "ui/Window.h"

std::shared_ptr<ZRLBusinessHallVController> ZRLBusinessHallVController::shareVCWithZRLDelegate(
    std::weak_ptr<ZRLDelegate> zrlDelegate) {
  auto vc = std::make_shared<ZRLBusinessHallVController>();
  vc->hidesBottomBarWhenPushed = true;
  vc->zrlDelegate_ = std::move(zrlDelegate);
  return vc;
}

void ZRLBusinessHallVController::viewDidLoad() {
  const double SW = ZRLWinnersScreenW(), SH = ZRLWinnersScreenH();
  const double NH = ZRLHeader::GetNaviHeight(), TY = ZRLHeader::GetNaviTitle_Y();
  view()->setFrame(ui::Screen::mainScreen().bounds());
  view()->setBackgroundColor(cg::Color::white());
  auto bar = KORDWEN::GetUIView_X(0, 0, SW, NH, ColorWithHexString("#3b3a3e"), 0);
  auto back = KORDWEN::GetUIButton_X(0, TY, 44, 44);
  back->setImage(KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", "返回"), ui::ControlStateNormal);
  back->setContentMode(ui::ContentMode::Left);
  std::weak_ptr<ZRLBusinessHallVController> weak = std::static_pointer_cast<ZRLBusinessHallVController>(sharedSelf());
  back->addTarget(
      this,
      [weak](ui::Control& c, const ui::Event*) {
        if (auto s = weak.lock()) s->backBtnClick(c);
      },
      ui::ControlEventTouchUpInside);
  bar->addSubview(back);
  titleL_ = KORDWEN::GetUILabel_X(44, TY, SW - 88, NH - TY, ZFontSize::shareZFontSize()->getFontSize(17),
                                  cg::Color::white(), 1, cg::Color::clear(), 0, 1);
  titleL_->setText("--");
  bar->addSubview(titleL_);
  view()->addSubview(bar);
  tableView_ = KORDWEN::GetUITableView_X(0, NH, SW, SH - NH, 0,
                                         std::static_pointer_cast<ZRLBusinessHallVController>(sharedSelf()));
  tableView_->registerClass<ZRLBusinessHallTopCell>("ZRLBusinessHallTopCellID");
  view()->addSubview(tableView_);
  reqBusinessHallTopData();
}

void ZRLBusinessHallVController::viewWillAppear(bool) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

void ZRLBusinessHallVController::reqBusinessHallTopData() {
  std::weak_ptr<ZRLBusinessHallVController> weak = std::static_pointer_cast<ZRLBusinessHallVController>(sharedSelf());
  LNetWork::shareLNetWork()->getXTBussinessHallDetailTopWithTitleName(
      businessName_,
      [weak](bool, const ns::Dictionary& reply) {
        auto s = weak.lock();
        if (!s) return;
        ++s->replies_;
        // A "data" that is no object makes an empty profile: the card shows its blanks.
        const ns::Value* data = reply.find("data");
        auto model = data ? ZRLRecordWithDictionary<ZRLBusinessHallTopModel>(*data) : nullptr;
        s->businessHallTopModel_ = model ? model : std::make_shared<ZRLBusinessHallTopModel>();
        const auto& name = s->businessHallTopModel_->showName();
        s->titleL_->setText(ZRLBusinessHallMissing(name) ? "--" : *name);
        s->tableView_->reloadData();
      },
      [weak](bool, const std::string&) {
        if (auto s = weak.lock()) ++s->replies_;
      });
}

int64_t ZRLBusinessHallVController::numberOfRowsInSection(ui::TableView&, int64_t section) {
  return section == 0 ? 1 : 0;
}

std::optional<double> ZRLBusinessHallVController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return businessHallTopModel_ ? businessHallTopModel_->cellHeight() : 0.0;
}

ui::TableViewCellPtr ZRLBusinessHallVController::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<ZRLBusinessHallTopCell>(
      t.dequeueReusableCellWithIdentifier("ZRLBusinessHallTopCellID", ip));
  if (!cell) return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
  cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  cell->setDelegate(std::static_pointer_cast<ZRLBusinessHallVController>(sharedSelf()));
  cell->setBusinessHallTopModel(businessHallTopModel_);
  return cell;
}

void ZRLBusinessHallVController::BusinessHallTopCellLookDetailBtnDidClickWithView(ZRLBusinessHallTopCell&) {
  auto vc = ZRLWinnersMakeScreen("ZRLSynergyBusinessVController", zrlDelegate_);
  if (!vc) return;
  ZRLWinnersTell(vc, "setBusinessName:", ns::Value(businessName_));
  const auto& show = businessHallTopModel_ ? businessHallTopModel_->showName() : std::nullopt;
  ZRLWinnersTell(vc, "setShowName:", ns::Value(show.value_or("")));
  if (auto nav = navigationController()) nav->pushViewController(vc, true);
}

void ZRLBusinessHallVController::BusinessHallTopCellLookQuestionBtnDidClickWithView(ZRLBusinessHallTopCell&) {}

void ZRLBusinessHallVController::backBtnClick(ui::Control&) {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
