/*
 * Shows the subscribed topics as a table that reads the shared model directly through topicRows(),
 * so a change to the model becomes visible only after a reload. A pull-down runs the model's
 * fetch, whose two outcomes meet in fetched(), which picks the empty-state content and then calls
 * ReloadData(). That ends the pull, draws the rows, asks for stock ratios and draws once more when
 * they arrive.
 */
#include "MySubscribeController.h"

#include "KDWView.h"
#include "KORDWEN.h"
#include "ZFontSize.h"
#include "ZRLSubscribeController.h"
#include "ui/Gesture.h"

std::shared_ptr<MySubscribeController> MySubscribeController::shareVC_Frame(const cg::Rect& frame,
                                                                           std::weak_ptr<ZRLDelegate> zrlDelegate,
                                                                           std::weak_ptr<ZRLSubscribeController> supVC) {
  auto vc = make<MySubscribeController>(frame, std::move(zrlDelegate));
  vc->supVC_ = std::move(supVC);
  return vc;
}

// Until viewDidLoad sets zrlModel_, or while the model has no list, this is a static empty array,
// so the returned reference is valid in either case.
const ZNewsModelArray& MySubscribeController::topicRows() const {
  static const ZNewsModelArray none;
  return zrlModel_ && zrlModel_->DYArray() ? *zrlModel_->DYArray() : none;
}

// zrlModel_ has to be set before a pull can happen, because the header's handler dereferences it
// without a check. The callbacks go through whileAlive, since a fetch may answer after the page is
// gone.
void MySubscribeController::viewDidLoad() {
  view()->setFrame(viewFrame_);
  zrlModel_ = ZRLModel::shareZRLModel();
  noImage_ = buildEmptyView(ZFontSize::shareZFontSize()->autoScaleW(195.5) + 80, "bj_zx");
  noImage_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
      whileAlive<MySubscribeController>([](MySubscribeController& s, ui::GestureRecognizer& g) {
        if (g.state() == ui::GestureState::Ended) s.DYZhuTiClick();
      })));
  tableView_ = addTopicTable(cg::Rect(0, 0, view()->bounds().width(), view()->bounds().height()));
  attachHeader<MySubscribeController>(*tableView_, [](MySubscribeController& s) {
    s.zrlModel_->updateDYArray_succ(
        s.whileAlive<MySubscribeController>(
            [](MySubscribeController& again, bool, const ns::Dictionary&) { again.fetched(true); }),
        s.whileAlive<MySubscribeController>(
            [](MySubscribeController& again, bool, const std::string&) { again.fetched(false); }));
  });
}

// A failure with rows still in the model leaves those rows on screen and shows no failure text.
// ReloadData() comes last so that the header is rebuilt from the state chosen here.
void MySubscribeController::fetched(bool answered) {
  // With nothing to show after a failure, the failure, not the invitation to subscribe.
  const bool failed = !answered && topicRows().empty();
  if (tableView_) showFailure(*tableView_, failed);
  noView_->setHidden(failed);
  ReloadData();
}

void MySubscribeController::ReloadData() {
  if (header_) header_->endRefreshing();
  if (tableView_) tableView_->reloadData();
  // The rows' stock ratios as the hot topics and the feed show them, not the list's zeros.
  auto redraw = whileAlive<MySubscribeController>([](MySubscribeController& s) {
    // This reloads the table only; calling ReloadData() here would ask for the ratios again on
    // every answer.
    if (s.tableView_) s.tableView_->reloadData();
  });
  ZRLModel::FillRatios(topicRows(), std::move(redraw));
}

void MySubscribeController::DYZhuTiClick() {
  if (auto sup = supVC()) sup->ItemClickWithIndex(0);
}

void MySubscribeController::viewWillAppear(bool animated) {
  ZRLNewsListController::viewWillAppear(animated);
  // Picks up changes made to the shared list while the page was off screen, without asking for
  // ratios.
  if (tableView_) tableView_->reloadData();
}

// --- table ---

ui::TableViewCellPtr MySubscribeController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  return topicCell(table, ip, false);
}

std::optional<double> MySubscribeController::heightForHeaderInSection(ui::TableView& table, int64_t) {
  // Height and view rest on the same emptiness test, here and in viewForHeaderInSection, and must
  // keep doing so to agree.
  return emptyHeaderHeight(table, topicRows().empty());
}

ui::ViewPtr MySubscribeController::viewForHeaderInSection(ui::TableView&, int64_t) {
  return emptyHeaderView(topicRows().empty());
}

// --- the cells ---

void MySubscribeController::addClick(ZhuTiCell& cell) {
  auto topic = topicOf(cell);
  if (!topic || !tableView_) return;
  ZRLModel::AddDelDY(topic);
  // The whole section is reloaded, not one row, because removing the last topic also has to bring
  // up the section's empty-state header.
  tableView_->reloadSections({0}, ui::TableViewRowAnimation::Fade);
}
