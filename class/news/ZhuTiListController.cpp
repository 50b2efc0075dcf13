/*
 * Shows the hot-topic ranking as a paged table and keeps it in step with the user's subscriptions.
 * viewDidLoad builds the table and asks for the first page; a pull on the header starts again at
 * offset 0, and the footer asks for the next page. Each usable reply is turned into models in
 * array_ and drawn at once, then GetPCR_ReMenFK fills in the ratios and draws again. The network
 * and button callbacks are wrapped in whileAlive and get the controller as an argument instead of
 * capturing it.
 */
#include "ZhuTiListController.h"

#include <algorithm>

#include "KDWView.h"
#include "KORDWEN.h"
#include "ZFontSize.h"
#include "ZHomeDetailsController.h"
#include "ZNetwork.h"
#include "ZRLHeader.h"
#include "ZTipViews.h"
#include "foundation/Text.h"
#include "ui/Window.h"

std::shared_ptr<ZhuTiListController> ZhuTiListController::shareVC_Frame(const cg::Rect& frame,
                                                                       std::weak_ptr<ZRLDelegate> zrlDelegate) {
  return make<ZhuTiListController>(frame, std::move(zrlDelegate));
}

void ZhuTiListController::viewDidLoad() {
  const cg::Rect screen = ui::Screen::mainScreen().bounds();
  const double W = screen.width(), H = screen.height();
  const double h = ZRLHeader::GetNaviHeight(), t = ZRLHeader::GetNaviTitle_Y();
  // The frame has to be set first, since the view's bounds decide below between full-screen and
  // embedded use.
  view()->setFrame(viewFrame_);
  array_.clear();
  releaseTime_.clear();
  Offset_ = 0;
  zrlModel_ = ZRLModel::shareZRLModel();

  cg::Rect tableFrame(0, 0, view()->bounds().width(), view()->bounds().height());
  // Two points of tolerance: on a screen 812 high, a view of 810 or more gets its own bar, while a
  // lower one gives the table its whole area.
  if (view()->bounds().height() >= H - 2) {
    // Full-screen use: a bar of its own.
    auto bar = KORDWEN::GetUIView_X(0, 0, W, h, ColorWithHexString("3b3a3e"), 0);
    auto title = KORDWEN::GetUILabel_X(0, t, W, h - t, 18, ColorWithHexString("ffffff"), 1, cg::Color::clear(), 0, 1);
    setFont_Size(*title, 18);
    title->setText("热门主题");
    bar->addSubview(title);
    auto backButton = KORDWEN::GetUIButton_X(0, t, h - t, h - t);
    backButton->setImage(KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", "返回"), ui::ControlStateNormal);
    backButton->addTarget(
        this, whileAlive<ZhuTiListController>([](ZhuTiListController& s, ui::Control&, const ui::Event*) { s.back(); }),
        ui::ControlEventTouchUpInside);
    bar->addSubview(backButton);
    view()->addSubview(bar);
    tableFrame = cg::Rect(0, h, W, H - h);
  }
  tableView_ = addTopicTable(tableFrame);
  attachHeader<ZhuTiListController>(*tableView_, [](ZhuTiListController& s) {
    auto reload = s.whileAlive<ZhuTiListController>([](ZhuTiListController& again) { again.ReloadData(); });
    // Both outcomes reload, so the rows are redrawn even when the subscriptions could not be
    // fetched. The topic request below does not wait for this one, and either reply may come
    // first.
    s.zrlModel_->updateDYArray_succ([reload](bool, const ns::Dictionary&) { reload(); },
                                    [reload](bool, const std::string&) { reload(); });
    s.Offset_ = 0;
    s.GetData_ReMenZT_Offset(0);
  });
  // Both the success and the failure callback of the topic request dismiss this indicator.
  zload_ = ZLoad::loading_Top(120, view().get());
  GetData_ReMenZT_Offset(0);
}

// Called once a first page has arrived, so the footer cannot ask for a second page before there is
// a first.
void ZhuTiListController::loadMore() {
  if (!tableView_) return;
  attachFooter<ZhuTiListController>(*tableView_, [](ZhuTiListController& s) {
    s.Offset_ += kPageSize;
    s.GetData_ReMenZT_Offset(s.Offset_);
  });
}

void ZhuTiListController::GetData_ReMenZT_Offset(int32_t offset) {
  // User and key are encoded so that a character such as & inside them cannot split the query.
  const ZNetworkSettings s = ZNetwork::settings();
  const std::string url = s.baseURL + "zrlnews/v1/mwrp/hotTopic?user=" + ZNetwork::EncodeQueryValue(s.user) +
                          "&key=" + ZNetwork::EncodeQueryValue(s.key) + "&offset=" + std::to_string(offset) +
                          "&hotNum=" + std::to_string(kPageSize);
  ZNetwork::GetDataWithURL(
      url, whileAlive<ZhuTiListController>([offset](ZhuTiListController& self, bool, const ns::Dictionary& reply) {
        const ns::Value* data = reply.find("data");
        if (data && KORDWEN::IsNSArray(*data)) {
          // The old rows are dropped only when a new first page is there, so they stay visible
          // during a refresh and survive a failed one.
          if (offset == 0) self.array_.clear();
          for (const ns::Value& entry : data->array()) {
            if (!KORDWEN::IsNSDictionary(entry)) continue;
            auto item = ZRLModel::TopicFromEntry(entry.dictionary());
            // The rank is the place in the list, taken before the item is appended: the first gets
            // "1", and with 20 items loaded the next gets "21". Skipped entries use up no rank.
            item->setOrder(std::to_string(self.array_.size() + 1));
            ZRLModel::IsAdd(item);
            self.array_.push_back(item);
          }
          self.endRefreshing();
          if (offset == 0) self.loadMore();
        } else {
          self.endRefreshing();
          // A reply without a data array is taken as the end of the list; the rows already loaded
          // stay.
          if (self.footer_) self.footer_->endRefreshingWithNoMoreData();
        }
        if (self.tableView_) self.showFailure(*self.tableView_, false);
        self.ReloadData();
        if (self.zload_) self.zload_->dismiss();
        if (!self.array_.empty()) self.GetPCR_ReMenFK();
      }),
      whileAlive<ZhuTiListController>([](ZhuTiListController& s, bool, const std::string&) {
        s.endRefreshing();
        if (s.zload_) s.zload_->dismiss();
        // The flag is true only with no rows to show, so a failed refresh or further page is told
        // apart from an empty screen.
        if (s.tableView_) s.showFailure(*s.tableView_, s.array_.empty());
      }));
}

void ZhuTiListController::GetPCR_ReMenFK() {
  auto filled = whileAlive<ZhuTiListController>([](ZhuTiListController& self) {
    self.ReloadData();
    // Kept for a later start; nothing in the module reads it back.
    const size_t n = std::min<size_t>(self.array_.size(), 100);
    // At most the first 100 topics are written, so a list of 130 loses its last 30 in the file. An
    // empty list writes nothing and leaves an earlier file as it is.
    if (n > 0) {
      ns::Array kept;
      for (size_t i = 0; i < n; ++i) kept.push_back(ns::Value(self.array_[i]));
      KORDWEN::Archiver_SetObjectToFile_WithObject(ns::Value(std::move(kept)), "ZK_CacheFileName_ReMenFKList");
    }
  });
  ZRLModel::FillRatios(array_, std::move(filled));
}

void ZhuTiListController::ReloadData() {
  if (tableView_) tableView_->reloadData();
}

void ZhuTiListController::viewWillAppear(bool animated) {
  ZRLNewsListController::viewWillAppear(animated);
  // Reloading sends the visible rows through cellForRowAtIndexPath again, which picks up
  // subscriptions changed while another screen was in front.
  ReloadData();
}

// --- table ---

ui::TableViewCellPtr ZhuTiListController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  // The follow flag is refreshed before the cell is made, because the cell draws its button from
  // the model's isAdd.
  if (ip.row >= 0 && ip.row < static_cast<int64_t>(array_.size())) ZRLModel::IsAdd(array_[static_cast<size_t>(ip.row)]);
  return topicCell(table, ip, true);
}

// In UIKit a grouped table takes a header height of 0 as a wish for the default height; a tiny
// positive value leaves no visible gap.
std::optional<double> ZhuTiListController::heightForHeaderInSection(ui::TableView&, int64_t) { return 0.0001; }

ui::ViewPtr ZhuTiListController::viewForHeaderInSection(ui::TableView&, int64_t) {
  auto v = std::make_shared<ui::View>();
  v->setBackgroundColor(ColorWithHexString("ffffff"));
  return v;
}

// --- the cells ---

void ZhuTiListController::addClick(ZhuTiCell& cell) {
  auto item = topicOf(cell);
  if (!item || !tableView_) return;
  // The row is looked up before the subscription changes, while the cell still has its place in
  // the table. Reloading that one row then redraws the button without disturbing the others.
  auto ip = tableView_->indexPathForCell(&cell);
  ZRLModel::AddDelDY(item);
  if (ip) tableView_->reloadRowsAtIndexPaths({*ip}, ui::TableViewRowAnimation::Fade);
}
