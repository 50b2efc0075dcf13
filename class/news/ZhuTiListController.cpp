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

namespace {

// "%@" of a reply value: "(null)" for a missing key.
std::string ztlFormat(const ns::Dictionary& d, std::string_view key) {
  const ns::Value* v = d.find(key);
  return v ? v->description() : "(null)";
}

}  // namespace

std::shared_ptr<ZhuTiListController> ZhuTiListController::shareVC_Frame(const cg::Rect& frame,
                                                                       std::weak_ptr<ZRLDelegate> zrlDelegate) {
  auto vc = std::make_shared<ZhuTiListController>();
  vc->viewFrame_ = frame;
  vc->zrlDelegate_ = std::move(zrlDelegate);
  vc->hidesBottomBarWhenPushed = true;
  return vc;
}

void ZhuTiListController::viewDidLoad() {
  const cg::Rect screen = ui::Screen::mainScreen().bounds();
  const double W = screen.width(), H = screen.height();
  const double h = ZRLHeader::GetNaviHeight(), t = ZRLHeader::GetNaviTitle_Y();
  view()->setFrame(viewFrame_);
  array_.clear();
  releaseTime_.clear();
  Offset_ = 0;
  zrlModel_ = ZRLModel::shareZRLModel();
  std::weak_ptr<ZhuTiListController> weak = std::static_pointer_cast<ZhuTiListController>(sharedSelf());

  cg::Rect tableFrame(0, 0, view()->bounds().width(), view()->bounds().height());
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
        this, [weak](ui::Control&, const ui::Event*) {
          if (auto s = weak.lock()) s->back();
        },
        ui::ControlEventTouchUpInside);
    bar->addSubview(backButton);
    view()->addSubview(bar);
    tableFrame = cg::Rect(0, h, W, H - h);
  }
  tableView_ = std::make_shared<ui::TableView>(tableFrame, ui::TableViewStyle::Grouped);
  tableView_->setBackgroundColor(ColorWithHexString("ffffff"));
  tableView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  tableView_->registerClass<ZhuTiCell>(ZhuTiCell::kReuseIdentifier);
  tableView_->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(std::static_pointer_cast<ZhuTiListController>(sharedSelf())));
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(std::static_pointer_cast<ZhuTiListController>(sharedSelf())));
  view()->addSubview(tableView_);

  refresh();
  zload_ = ZLoad::loading_Top(120, view().get());
  GetData_ReMenZT_Offset(0);
}

void ZhuTiListController::refresh() {
  std::weak_ptr<ZhuTiListController> weak = std::static_pointer_cast<ZhuTiListController>(sharedSelf());
  header_ = ui::RefreshHeader::attach(*tableView_, [weak] {
    auto s = weak.lock();
    if (!s) return;
    auto reload = [weak] {
      if (auto again = weak.lock()) again->ReloadData();
    };
    s->zrlModel_->updateDYArray_succ([reload](bool, const ns::Dictionary&) { reload(); },
                                     [reload](bool, const std::string&) { reload(); });
    s->Offset_ = 0;
    s->GetData_ReMenZT_Offset(0);
  });
}

void ZhuTiListController::loadMore() {
  if (!tableView_) return;
  std::weak_ptr<ZhuTiListController> weak = std::static_pointer_cast<ZhuTiListController>(sharedSelf());
  footer_ = ui::RefreshAutoFooter::attach(*tableView_, [weak] {
    if (auto s = weak.lock()) {
      s->Offset_ += kPageSize;
      s->GetData_ReMenZT_Offset(s->Offset_);
    }
  });
}

void ZhuTiListController::endRefreshing() {
  if (header_) header_->endRefreshing();
  if (footer_) footer_->endRefreshing();
}

void ZhuTiListController::GetData_ReMenZT_Offset(int32_t offset) {
  const ZNetworkSettings s = ZNetwork::settings();
  const std::string url = s.baseURL + "zrlnews/v1/mwrp/hotTopic?user=" + ZNetwork::EncodeQueryValue(s.user) +
                          "&key=" + ZNetwork::EncodeQueryValue(s.key) + "&offset=" + std::to_string(offset) +
                          "&hotNum=" + std::to_string(kPageSize);
  std::weak_ptr<ZhuTiListController> weak = std::static_pointer_cast<ZhuTiListController>(sharedSelf());
  ZNetwork::GetDataWithURL(
      url,
      [weak, offset](bool, const ns::Dictionary& reply) {
        auto self = weak.lock();
        if (!self) return;
        const ns::Value* data = reply.find("data");
        if (data && KORDWEN::IsNSArray(*data)) {
          if (offset == 0) self->array_.clear();
          for (const ns::Value& entry : data->array()) {
            if (!KORDWEN::IsNSDictionary(entry)) continue;
            auto item = ZRLModel::TopicFromEntry(entry.dictionary());
            item->setOrder(std::to_string(self->array_.size() + 1));
            ZRLModel::IsAdd(item);
            self->array_.push_back(item);
          }
          self->endRefreshing();
          if (offset == 0) self->loadMore();
        } else {
          self->endRefreshing();
          if (self->footer_) self->footer_->endRefreshingWithNoMoreData();
        }
        if (self->tableView_) ZTableFailure(*self->tableView_, self->failureView_, false);
        self->ReloadData();
        if (self->zload_) self->zload_->dismiss();
        if (!self->array_.empty()) self->GetPCR_ReMenFK();
      },
      [weak](bool, const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        self->endRefreshing();
        if (self->zload_) self->zload_->dismiss();
        if (self->tableView_) ZTableFailure(*self->tableView_, self->failureView_, self->array_.empty());
      });
}

void ZhuTiListController::GetPCR_ReMenFK() {
  std::string codes;
  for (const auto& item : array_)
    codes = codes + "," + item->lihaoID().value_or("(null)") + "," + item->lihaoID2().value_or("(null)");
  if (codes.size() > 1) codes.erase(0, 1);
  std::weak_ptr<ZhuTiListController> weak = std::static_pointer_cast<ZhuTiListController>(sharedSelf());
  ZNetwork::GetPCR_CodeStr(
      codes,
      [weak](bool, const ns::Dictionary& reply) {
        auto self = weak.lock();
        if (!self) return;
        const ns::Value* data = reply.find("data");
        if (data && KORDWEN::IsNSArray(*data)) {
          for (const ns::Value& entry : data->array()) {
            if (!KORDWEN::IsNSDictionary(entry)) continue;
            const std::string code = ztlFormat(entry.dictionary(), "code");
            const std::string ratio = ztlFormat(entry.dictionary(), "zdf");
            for (const auto& item : self->array_) {
              if (item->lihaoID() && *item->lihaoID() == code) item->setLihao(ratio);
              else if (item->lihaoID2() && *item->lihaoID2() == code) item->setLihao2(ratio);
            }
          }
        }
        self->ReloadData();
        // Kept for a later start; nothing in the module reads it back.
        const size_t n = std::min<size_t>(self->array_.size(), 100);
        if (n > 0) {
          ns::Array kept;
          for (size_t i = 0; i < n; ++i) kept.push_back(ns::Value(self->array_[i]));
          KORDWEN::Archiver_SetObjectToFile_WithObject(ns::Value(std::move(kept)), "ZK_CacheFileName_ReMenFKList");
        }
      },
      nullptr);
}

void ZhuTiListController::ReloadData() {
  if (tableView_) tableView_->reloadData();
}

void ZhuTiListController::DetailsWeb_Type(int32_t type, const std::shared_ptr<ZNewsModel>& model) {
  if (model) ZHomeDetailsController::pushForModel(*this, zrlDelegate_, type, *model);
}

void ZhuTiListController::back() {
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void ZhuTiListController::viewWillAppear(bool) {
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true);
  ReloadData();
}

void ZhuTiListController::viewDidAppear(bool) {
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true);
}

// --- table ---

int64_t ZhuTiListController::numberOfRowsInSection(ui::TableView&, int64_t) { return static_cast<int64_t>(array_.size()); }

ui::TableViewCellPtr ZhuTiListController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(array_.size()))
    return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
  const auto& item = array_[static_cast<size_t>(ip.row)];
  ZRLModel::IsAdd(item);
  auto cell = table.dequeueAs<ZhuTiCell>(ZhuTiCell::kReuseIdentifier);
  if (!cell) cell = std::make_shared<ZhuTiCell>(ui::TableViewCellStyle::Default, ZhuTiCell::kReuseIdentifier);
  cell->SetCellWithModel(item, true);
  cell->setDelegate(std::static_pointer_cast<ZhuTiCell_Delegate>(std::static_pointer_cast<ZhuTiListController>(sharedSelf())));
  return cell;
}

std::optional<double> ZhuTiListController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return ZFontSize::shareZFontSize()->autoScaleW(128);
}

std::optional<double> ZhuTiListController::heightForHeaderInSection(ui::TableView&, int64_t) { return 0.0001; }

std::optional<double> ZhuTiListController::heightForFooterInSection(ui::TableView&, int64_t) {
  return ZFontSize::shareZFontSize()->autoScaleW(10);
}

ui::ViewPtr ZhuTiListController::viewForHeaderInSection(ui::TableView&, int64_t) {
  auto v = std::make_shared<ui::View>();
  v->setBackgroundColor(ColorWithHexString("ffffff"));
  return v;
}

ui::ViewPtr ZhuTiListController::viewForFooterInSection(ui::TableView&, int64_t) {
  return KORDWEN::GetUIView_X(0, 0, ui::Screen::mainScreen().bounds().width(),
                              ZFontSize::shareZFontSize()->autoScaleW(10), ColorWithHexString("ffffff"), 0);
}

void ZhuTiListController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, true);
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(array_.size())) return;
  auto host = zrlDelegate();
  if (!host) return;
  auto item = array_[static_cast<size_t>(ip.row)];
  const ns::Dictionary answer = host->ZRLDelegate_OperateType(
      2, ns::Dictionary{{"ID", ns::Value(item->ID().value_or(""))},
                        {"name", ns::Value(item->title().value_or(""))},
                        {"type", ns::Value(item->infoType().value_or(""))}});
  if (KORDWEN::GetValueWithDict(answer, "pushType") == "1")
    DetailsWeb_Type(static_cast<int32_t>(ns::textIntegerValue(item->infoType().value_or(""))), item);
}

// --- the cells ---

std::shared_ptr<ZNewsModel> ZhuTiListController::topicOf(const ZhuTiCell& cell) const {
  return ZhuTiCellModel(tableView_.get(), cell, array_);
}

void ZhuTiListController::stockClick(ZhuTiCell& cell, bool second) {
  auto item = topicOf(cell);
  auto host = zrlDelegate();
  if (!item || !host) return;
  host->ZRLDelegate_OperateType(1, ZhuTiCellStockEntry(*item, second));
}

void ZhuTiListController::stock1Click(ZhuTiCell& cell) { stockClick(cell, false); }
void ZhuTiListController::stock2Click(ZhuTiCell& cell) { stockClick(cell, true); }

void ZhuTiListController::addClick(ZhuTiCell& cell) {
  auto item = topicOf(cell);
  if (!item || !tableView_) return;
  auto ip = tableView_->indexPathForCell(&cell);
  ZRLModel::AddDelDY(item);
  if (ip) tableView_->reloadRowsAtIndexPaths({*ip}, ui::TableViewRowAnimation::Fade);
}
