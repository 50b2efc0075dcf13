/*
 * Holds the shared behaviour of the news list pages, with the list itself left to subclasses
 * through topicRows and topicTable. Row counts, cells and taps all read that one list by row
 * index, so a change to it must be followed by a table reload. A row tap goes through
 * openIfHostAgrees, which asks the host before DetailsWeb_Type opens the screen; a stock tap only
 * notifies the host. The host is held weakly, and once it is gone both kinds of tap do nothing.
 */
#include "ZRLNewsList.h"

#include "KDWView.h"
#include "KORDWEN.h"
#include "ZFontSize.h"
#include "ZHomeDetailsController.h"
#include "ZTipViews.h"
#include "foundation/Text.h"
#include "ui/Window.h"

// Opens the screen without asking the host; openIfHostAgrees is the way in that asks first. A null
// model is ignored.
void ZRLNewsListController::DetailsWeb_Type(int32_t type, const std::shared_ptr<ZNewsModel>& model) {
  if (model) ZHomeDetailsController::pushForModel(*this, zrlDelegate_, type, *model);
}

void ZRLNewsListController::back() {
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void ZRLNewsListController::viewWillAppear(bool) {
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true);
}

void ZRLNewsListController::viewDidAppear(bool) {
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true);
}

// Either control may be absent, so each is checked on its own.
void ZRLNewsListController::endRefreshing() {
  if (header_) header_->endRefreshing();
  if (footer_) footer_->endRefreshing();
}

void ZRLNewsListController::serve(ui::TableView& table) {
  auto self = selfAs<ZRLNewsListController>();
  table.setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  table.setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
}

// The local shared_ptr keeps the host alive during the call. Only the exact text "1" counts as
// consent; a host that is gone counts as a refusal.
bool ZRLNewsListController::askHost(const std::string& ID, const std::string& name, const std::string& type) {
  auto host = zrlDelegate();
  if (!host) return false;
  const ns::Dictionary answer = host->ZRLDelegate_OperateType(
      2, ns::Dictionary{{"ID", ns::Value(ID)}, {"name", ns::Value(name)}, {"type", ns::Value(type)}});
  return KORDWEN::GetValueWithDict(answer, "pushType") == "1";
}

// infoType is used in two forms: as text in the question to the host and as a number for the
// detail screen, so "3" is asked as "3" and opened as 3. Missing fields are asked as empty text.
void ZRLNewsListController::openIfHostAgrees(const std::shared_ptr<ZNewsModel>& item) {
  const std::string type = item->infoType().value_or("");
  if (askHost(item->ID().value_or(""), item->title().value_or(""), type))
    DetailsWeb_Type(static_cast<int32_t>(ns::textIntegerValue(type)), item);
}

// Takes its size from the page's view, which must have its final bounds by now. The result is kept
// in noView_ but not added to the page here; it is handed to the table by emptyHeaderView.
std::shared_ptr<ui::ImageView> ZRLNewsListController::buildEmptyView(double imageWidth, const char* imageName) {
  auto* fs = ZFontSize::shareZFontSize();
  const double W = view()->bounds().width();
  noView_ = KORDWEN::GetUIView_X(0, 0, W, view()->bounds().height(), ColorWithHexString("f5f5f5"), 0);
  // A width of 230 gives a height of 210; the cast rounds the product to float precision.
  const double imageHeight = static_cast<float>(imageWidth * 0.9130434782608695);
  auto image = KORDWEN::GetUIImageView_X((W - imageWidth) / 2, fs->autoScaleW(64), imageWidth, imageHeight, 0);
  image->setImage(KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", imageName));
  noView_->addSubview(image);
  return image;
}

// The near-zero height stands in for 0, which grouped tables in the UIKit style may take as a
// request for their default header height; 0.0001 leaves no visible gap.
double ZRLNewsListController::emptyHeaderHeight(const ui::TableView& table, bool empty) const {
  return empty ? table.frame().height() : 0.0001;
}

// Must agree with emptyHeaderHeight on `empty`, or the empty state would be squeezed to nothing or
// a clear view would cover the table. noView_ is null until buildEmptyView has run.
ui::ViewPtr ZRLNewsListController::emptyHeaderView(bool empty) const {
  if (empty) return noView_;
  auto v = std::make_shared<ui::View>();
  v->setBackgroundColor(cg::Color::clear());
  return v;
}

// --- the topic rows ---

std::shared_ptr<ui::TableView> ZRLTopicListController::addTopicTable(const cg::Rect& frame) {
  // In the grouped style section headers and footers scroll with the rows instead of sticking to
  // the edge.
  auto table = std::make_shared<ui::TableView>(frame, ui::TableViewStyle::Grouped);
  table->setBackgroundColor(ColorWithHexString("ffffff"));
  table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  table->registerClass<ZhuTiCell>(ZhuTiCell::kReuseIdentifier);
  serve(*table);
  view()->addSubview(table);
  return table;
}

// The section is ignored: each section would show the whole list.
int64_t ZRLTopicListController::numberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(topicRows().size());
}

ui::TableViewCellPtr ZRLTopicListController::topicCell(ui::TableView& table, const ui::IndexPath& ip, bool ranked) {
  const auto& list = topicRows();
  // The table may still ask for a row of a longer, earlier list: row 15 when only 10 topics are
  // left gets a blank cell instead of a read past the end.
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(list.size()))
    return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
  auto cell = table.dequeueAs<ZhuTiCell>(ZhuTiCell::kReuseIdentifier);
  if (!cell) cell = std::make_shared<ZhuTiCell>(ui::TableViewCellStyle::Default, ZhuTiCell::kReuseIdentifier);
  // A dequeued cell may still show another topic, so model and ranking are set each time.
  cell->SetCellWithModel(list[static_cast<size_t>(ip.row)], ranked);
  cell->setDelegate(std::static_pointer_cast<ZhuTiCell_Delegate>(selfAs<ZRLTopicListController>()));
  return cell;
}

std::optional<double> ZRLTopicListController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return ZFontSize::shareZFontSize()->autoScaleW(128);
}

std::optional<double> ZRLTopicListController::heightForFooterInSection(ui::TableView&, int64_t) {
  return ZFontSize::shareZFontSize()->autoScaleW(10);
}

// Its height repeats heightForFooterInSection; change the two together so the white strip fills
// the gap.
ui::ViewPtr ZRLTopicListController::viewForFooterInSection(ui::TableView&, int64_t) {
  return KORDWEN::GetUIView_X(0, 0, ui::Screen::mainScreen().bounds().width(),
                              ZFontSize::shareZFontSize()->autoScaleW(10), ColorWithHexString("ffffff"), 0);
}

void ZRLTopicListController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  // Comes before the range check, so the highlight goes away even when nothing opens.
  table.deselectRowAtIndexPath(ip, true);
  const auto& list = topicRows();
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(list.size())) return;
  openIfHostAgrees(list[static_cast<size_t>(ip.row)]);
}

// Finds the topic through the cell's place in the table at the time of the tap, so table and list
// must match then.
std::shared_ptr<ZNewsModel> ZRLTopicListController::topicOf(const ZhuTiCell& cell) const {
  return ZhuTiCellModel(topicTable(), cell, topicRows());
}

// `second` picks which of the topic's two stocks is sent, as operation type 1. The host's answer
// is not used.
void ZRLTopicListController::stockClick(ZhuTiCell& cell, bool second) {
  auto topic = topicOf(cell);
  auto host = zrlDelegate();
  if (!topic || !host) return;
  host->ZRLDelegate_OperateType(1, ZhuTiCellStockEntry(*topic, second));
}

void ZRLTopicListController::stock1Click(ZhuTiCell& cell) { stockClick(cell, false); }
void ZRLTopicListController::stock2Click(ZhuTiCell& cell) { stockClick(cell, true); }
