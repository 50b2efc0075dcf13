#include "MySubscribeController.h"

#include "KDWView.h"
#include "KORDWEN.h"
#include "ZFontSize.h"
#include "ZHomeDetailsController.h"
#include "ZRLSubscribeController.h"
#include "ui/Gesture.h"
#include "ui/Window.h"

std::shared_ptr<MySubscribeController> MySubscribeController::shareVC_Frame(const cg::Rect& frame,
                                                                           std::weak_ptr<ZRLDelegate> zrlDelegate,
                                                                           std::weak_ptr<ZRLSubscribeController> supVC) {
  auto vc = std::make_shared<MySubscribeController>();
  vc->viewFrame_ = frame;
  vc->zrlDelegate_ = std::move(zrlDelegate);
  vc->supVC_ = std::move(supVC);
  vc->hidesBottomBarWhenPushed = true;
  return vc;
}

const ZNewsModelArray& MySubscribeController::topics() const {
  static const ZNewsModelArray none;
  return zrlModel_ && zrlModel_->DYArray() ? *zrlModel_->DYArray() : none;
}

void MySubscribeController::viewDidLoad() {
  initUI();
  refresh();
}

void MySubscribeController::initUI() {
  view()->setFrame(viewFrame_);
  zrlModel_ = ZRLModel::shareZRLModel();
  auto* fs = ZFontSize::shareZFontSize();
  tableView_ = std::make_shared<ui::TableView>(cg::Rect(0, 0, view()->bounds().width(), view()->bounds().height()),
                                               ui::TableViewStyle::Grouped);
  tableView_->setBackgroundColor(ColorWithHexString("ffffff"));
  tableView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  tableView_->registerClass<ZhuTiCell>(ZhuTiCell::kReuseIdentifier);
  view()->addSubview(tableView_);

  const cg::Rect tb = tableView_->bounds();
  noView_ = KORDWEN::GetUIView_X(0, 0, tb.width(), tb.height(), ColorWithHexString("f5f5f5"), 0);
  const double w = fs->autoScaleW(195.5) + 80;
  const double h = static_cast<float>(w * 0.9130434782608695);
  noImage_ = KORDWEN::GetUIImageView_X((noView_->frame().width() - w) / 2, fs->autoScaleW(64), w, h, 0);
  noImage_->setImage(KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", "bj_zx"));
  std::weak_ptr<MySubscribeController> weak = std::static_pointer_cast<MySubscribeController>(sharedSelf());
  noImage_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    if (g.state() != ui::GestureState::Ended) return;
    if (auto s = weak.lock()) s->DYZhuTiClick();
  }));
  noView_->addSubview(noImage_);

  tableView_->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(std::static_pointer_cast<MySubscribeController>(sharedSelf())));
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(std::static_pointer_cast<MySubscribeController>(sharedSelf())));
}

void MySubscribeController::refresh() {
  std::weak_ptr<MySubscribeController> weak = std::static_pointer_cast<MySubscribeController>(sharedSelf());
  header_ = ui::RefreshHeader::attach(*tableView_, [weak] {
    auto s = weak.lock();
    if (!s) return;
    auto reload = [weak] {
      if (auto again = weak.lock()) again->ReloadData();
    };
    s->zrlModel_->updateDYArray_succ([reload](bool, const ns::Dictionary&) { reload(); },
                                     [reload](bool, const std::string&) { reload(); });
  });
}

void MySubscribeController::ReloadData() {
  if (header_) header_->endRefreshing();
  if (tableView_) tableView_->reloadData();
}

void MySubscribeController::DYZhuTiClick() {
  if (auto sup = supVC()) sup->ItemClickWithIndex(0);
}

void MySubscribeController::DetailsWeb_Type(int32_t type, const std::shared_ptr<ZNewsModel>& model) {
  if (model) ZHomeDetailsController::pushForModel(*this, zrlDelegate_, type, *model);
}

void MySubscribeController::back() {
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void MySubscribeController::viewWillAppear(bool) {
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true);
  if (tableView_) tableView_->reloadData();
}

void MySubscribeController::viewDidAppear(bool) {
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true);
}

// --- table ---

int64_t MySubscribeController::numberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(topics().size());
}

ui::TableViewCellPtr MySubscribeController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  const auto& list = topics();
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(list.size()))
    return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
  auto cell = table.dequeueAs<ZhuTiCell>(ZhuTiCell::kReuseIdentifier);
  if (!cell) cell = std::make_shared<ZhuTiCell>(ui::TableViewCellStyle::Default, ZhuTiCell::kReuseIdentifier);
  cell->SetCellWithModel(list[static_cast<size_t>(ip.row)], false);
  cell->setDelegate(
      std::static_pointer_cast<ZhuTiCell_Delegate>(std::static_pointer_cast<MySubscribeController>(sharedSelf())));
  return cell;
}

std::optional<double> MySubscribeController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return ZFontSize::shareZFontSize()->autoScaleW(128);
}

std::optional<double> MySubscribeController::heightForHeaderInSection(ui::TableView& table, int64_t) {
  // The empty list shows its illustration as the header, over the whole table.
  return topics().empty() ? table.frame().height() : 0.0001;
}

std::optional<double> MySubscribeController::heightForFooterInSection(ui::TableView&, int64_t) {
  return ZFontSize::shareZFontSize()->autoScaleW(10);
}

ui::ViewPtr MySubscribeController::viewForHeaderInSection(ui::TableView&, int64_t) {
  if (topics().empty()) return noView_;
  auto v = std::make_shared<ui::View>();
  v->setBackgroundColor(cg::Color::clear());
  return v;
}

ui::ViewPtr MySubscribeController::viewForFooterInSection(ui::TableView&, int64_t) {
  return KORDWEN::GetUIView_X(0, 0, ui::Screen::mainScreen().bounds().width(),
                              ZFontSize::shareZFontSize()->autoScaleW(10), ColorWithHexString("ffffff"), 0);
}

void MySubscribeController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, true);
  const auto& list = topics();
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(list.size())) return;
  auto topic = list[static_cast<size_t>(ip.row)];
  auto host = zrlDelegate();
  if (!host) return;
  const ns::Dictionary answer = host->ZRLDelegate_OperateType(
      2, ns::Dictionary{{"ID", ns::Value(topic->ID().value_or(""))},
                        {"name", ns::Value(topic->title().value_or(""))},
                        {"type", ns::Value(topic->infoType().value_or(""))}});
  if (KORDWEN::GetValueWithDict(answer, "pushType") == "1")
    DetailsWeb_Type(static_cast<int32_t>(ns::textIntegerValue(topic->infoType().value_or(""))), topic);
}

// --- the cells ---

std::shared_ptr<ZNewsModel> MySubscribeController::topicOf(const ZhuTiCell& cell) const {
  return ZhuTiCellModel(tableView_.get(), cell, topics());
}

void MySubscribeController::stockClick(ZhuTiCell& cell, bool second) {
  auto topic = topicOf(cell);
  auto host = zrlDelegate();
  if (!topic || !host) return;
  host->ZRLDelegate_OperateType(1, ZhuTiCellStockEntry(*topic, second));
}

void MySubscribeController::stock1Click(ZhuTiCell& cell) { stockClick(cell, false); }
void MySubscribeController::stock2Click(ZhuTiCell& cell) { stockClick(cell, true); }

void MySubscribeController::addClick(ZhuTiCell& cell) {
  auto topic = topicOf(cell);
  if (!topic || !tableView_) return;
  ZRLModel::AddDelDY(topic);
  tableView_->reloadSections({0}, ui::TableViewRowAnimation::Fade);
}
