/*
 * Shared base for the winners screens: a hand-drawn title bar in place of the navigation bar,
 * pushes of other screens by class name, and the load cycle of a tab with a table. A tab calls
 * initTab once its size is known, then beginFetch for a request, and ends it with failed or
 * finish. The free functions at the end read flags and names from reply entries and make small
 * table parts.
 */
#include "ZRLWinnersList.h"

#include "KDWString.h"
#include "KDWView.h"
#include "KORDWEN.h"
#include "ZFontSize.h"
#include "ZRLHeader.h"
#include "ZRLWinnersSupport.h"
#include "ZTipViews.h"

void ZRLWinnersScreen::viewWillAppear(bool) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

void ZRLWinnersScreen::viewDidAppear(bool) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

std::shared_ptr<ui::Label> ZRLWinnersScreen::addModuleBar(const std::string& title, bool wide) {
  const double W = ZRLWinnersScreenW(), NH = ZRLHeader::GetNaviHeight(), TY = ZRLHeader::GetNaviTitle_Y();
  auto bar = KORDWEN::GetUIView_X(0, 0, W, NH, ZRLWinnersHex("3b3a3e"), 0);
  std::shared_ptr<ui::Label> label;
  // The wide title spans the whole bar, so it is added before the back button, which then lies
  // above it.
  if (wide) {
    label = ZRLWinnersLabel(0, TY, W, NH - TY, ZRLWinnersS(18), "ffffff", 1, title);
    bar->addSubview(label);
  }
  // The narrow title leaves 44 points free on both sides to stay centred: on a 375-point screen it
  // runs from 44 to 331.
  const double B = wide ? NH - TY : 44;
  auto back = KORDWEN::GetUIButton_X(0, TY, B, B);
  back->setImage(KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", "返回"), ui::ControlStateNormal);
  if (!wide) back->setContentMode(ui::ContentMode::Left);
  back->addTarget(
      this, whileAlive<ZRLWinnersScreen>([](ZRLWinnersScreen& s, ui::Control&, const ui::Event*) { s.popScreen(); }),
      ui::ControlEventTouchUpInside);
  bar->addSubview(back);
  if (!wide) {
    label = KORDWEN::GetUILabel_X(44, TY, W - 88, NH - TY, ZFontSize::shareZFontSize()->getFontSize(17),
                                  cg::Color::white(), 1, cg::Color::clear(), 0, 1);
    label->setText(title);
    bar->addSubview(label);
  }
  view()->addSubview(bar);
  return label;
}

void ZRLWinnersScreen::popScreen() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void ZRLWinnersScreen::pushBranch(const std::string& businessName, const ns::Value* backTo) {
  // A null screen ends the call with nothing pushed. The values are told before the push, so the
  // screen has them when it appears.
  auto vc = ZRLWinnersMakeScreen("ZRLBusinessHallVController", zrlDelegate_);
  if (!vc) return;
  ZRLWinnersTell(vc, "setBusinessName:", ns::Value(businessName));
  if (backTo) ZRLWinnersTell(vc, "setBsckVC:", *backTo);
  if (auto nav = navigationController()) nav->pushViewController(vc, true);
}

void ZRLWinnersScreen::pushStock(const std::string& name, const std::string& winCode, const std::string& date) {
  auto vc = ZRLWinnersMakeScreen("WinnersDetailsController", zrlDelegate_);
  if (!vc) return;
  ZRLWinnersTell(vc, "setStockName:", ns::Value(name));
  ZRLWinnersTell(vc, "setStockWinCode:", ns::Value(winCode));
  ZRLWinnersTell(vc, "setDateStr:", ns::Value(date));
  if (auto nav = navigationController()) nav->pushViewController(vc, true);
}

void ZRLWinnersListController::endRefreshing() {
  if (header_) header_->endRefreshing();
  if (footer_ && footer_->isRefreshing()) footer_->endRefreshing();
}

// W_ and H_ must be set before this call. The fetch methods below use the label, table and loading
// view without a null check, so this has to run first.
void ZRLWinnersTabController::initTab(const char* emptyText) {
  emptyText_ = emptyText;
  ZNet_ = ZNetwork::GetZNet();
  view()->setFrame(cg::Rect(0, 0, W_, H_));
  view()->setBackgroundColor(cg::Color::clear());
  const double S16 = ZRLWinnersS(16);
  emptyLabel_ = ZRLWinnersLabel(0, ZRLWinnersS(73), W_, S16 + 0.5, S16, "6a6a6a", 1, emptyText_);
  view()->addSubview(emptyLabel_);
  TableView_ = KORDWEN::GetUITableView_X(0, 0, W_, H_, 1, selfAs<ZRLWinnersTabController>());
  view()->addSubview(TableView_);
  load_ = ZLoad::loading_Top(100, view().get());
}

void ZRLWinnersTabController::beginFetch() {
  isGetDataING_ = true;
  // Puts the normal empty text back, or a failure message from the last request would stay.
  emptyLabel_->setText(emptyText_);
}

void ZRLWinnersTabController::failed() {
  emptyLabel_->setText(kZRLWinnersFailureText);
  finish();
}

// Reloads the table from the rows as they stand, so new rows must be stored before this call. The
// header is optional.
void ZRLWinnersTabController::finish() {
  isGetDataING_ = false;
  if (header_) header_->endRefreshing();
  load_->hidden();
  TableView_->reloadData();
}

std::string ZRLWinnersShownName(const ns::Value& entry, const std::string& name) {
  const std::string showName = KORDWEN::GetValueWithDict(entry, "showName");
  return isEffective(showName) ? showName : name;
}

// Matches exactly: "true" and "1" are set, while other text such as "True" or "0" is not.
bool ZRLWinnersFlag(const ns::Value& entry, const char* key) {
  const std::string text = KORDWEN::GetValueWithDict(entry, key);
  return text == "true" || text == "1";
}

void ZRLWinnersDeselect(ui::TableView& table, const ui::IndexPath& ip) {
  // The table may have no cell for a row that is off screen, hence the check.
  if (auto cell = table.cellForRowAtIndexPath(ip)) cell->setSelected(false);
  table.deselectRowAtIndexPath(ip, false);
}

ui::TableViewCellPtr ZRLWinnersBlankCell() {
  return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
}

ui::ViewPtr ZRLWinnersSpacer(double h) {
  return KORDWEN::GetUIView_X(0, 0, ZRLWinnersScreenW(), h, cg::Color::clear(), 0);
}
