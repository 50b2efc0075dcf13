#include "ZRLMyNewsController.h"

#include <algorithm>

#include "KDWDate.h"
#include "KDWView.h"
#include "KORDWEN.h"
#include "ZFontSize.h"
#include "ZHomeDetailsController.h"
#include "ZNetwork.h"
#include "ZRLHostSupport.h"
#include "ZRLSubscribeController.h"
#include "ZTipViews.h"
#include "ui/Window.h"

std::shared_ptr<ZRLMyNewsController> ZRLMyNewsController::shareVCWithViewFrame(const cg::Rect& frame,
                                                                             std::weak_ptr<ZRLDelegate> zrlDelegate,
                                                                             const std::string& UserID) {
  auto vc = make<ZRLMyNewsController>(frame, std::move(zrlDelegate));
  KORDWEN::NSUserDefaults_SetObject_WithObject(ns::Value(UserID), "ZK_SaveUIDKey");
  return vc;
}

std::shared_ptr<ZNewsModel> ZRLMyNewsController::ItemFromEntry(const ns::Value& entry) {
  if (!KORDWEN::IsNSDictionary(entry)) return nullptr;
  const ns::Dictionary& d = entry.dictionary();
  auto text = [&](const char* key) { return KORDWEN::GetValueWithDict(d, key); };
  auto item = std::make_shared<ZNewsModel>();
  item->setID(text("id"));
  item->setTitle(text("title"));
  item->setContent(text("abstract"));
  item->setTime(Date_TimestampTo_FrontOf_DD_HH_mm_Timestamp(text("releasedTime")));
  item->setTagID(text("topicId"));
  item->setTag(text("topicName"));
  item->setInfoType(text("infoType"));
  item->setTagContent(text("topicType"));
  auto chips = std::make_shared<ZNewsModelArray>();
  if (const ns::Value* list = d.find("stockList"); list && list->isArray()) {
    for (const ns::Value& s : list->array()) {
      if (!KORDWEN::IsNSDictionary(s)) continue;
      auto chip = std::make_shared<ZNewsModel>();
      chip->setStockCode(KORDWEN::GetValueWithDict(s.dictionary(), "stockCode"));
      chip->setStockWindCode(KORDWEN::GetValueWithDict(s.dictionary(), "stockWindCode"));
      chip->setStockName(KORDWEN::GetValueWithDict(s.dictionary(), "stockName"));
      chip->setWuriValue("");
      chip->setWinRate("");
      chips->push_back(chip);
    }
  }
  item->setArr(std::move(chips));
  MyNewsCell::SetCellHeight(item);
  return item;
}

// --- the view ---

void ZRLMyNewsController::viewDidLoad() {
  initUI();
  refresh();
  GetData_TopicIDs();
}

void ZRLMyNewsController::initUI() {
  view()->setFrame(viewFrame_);
  view()->setBackgroundColor(ColorWithHexString("f5f5f5"));
  array_.clear();
  zrlModel_ = ZRLModel::shareZRLModel();
  pageNum_ = 1;
  releaseTime_.clear();
  topicIDs_.clear();
  TableView_ = KORDWEN::GetUITableView_X(0, 0, view()->bounds().width(), view()->bounds().height(), 1, nullptr);
  TableView_->registerClass<MyNewsCell>(MyNewsCell::kReuseIdentifier);
  serve(*TableView_);
  view()->addSubview(TableView_);
  buildNoView();
  noView_->setHidden(true);
  zload_ = ZLoad::loading_Top(150, view().get());
  zload_->show();
}

void ZRLMyNewsController::buildNoView() {
  auto* fs = ZFontSize::shareZFontSize();
  const double W = view()->bounds().width();
  const double imgH = buildEmptyView(fs->autoScaleW(195.5), "背景")->frame().height();
  const double bw = fs->autoScaleW(148), bh = fs->autoScaleW(44);
  noButton_ = KORDWEN::GetUIButton_X((W - bw) / 2, fs->autoScaleW(64) + imgH + fs->autoScaleW(43), bw, bh);
  noButton_->setTitle("订阅主题资讯", ui::ControlStateNormal);
  noButton_->setTitleColor(ColorWithHexString("ffffff"), ui::ControlStateNormal);
  setFont_Size(*noButton_, 16);
  noButton_->setBackgroundColor(ColorWithHexString("cba575"));
  noButton_->layer()->setCornerRadius(bh / 2);
  noButton_->addTarget(
      this,
      whileAlive<ZRLMyNewsController>([](ZRLMyNewsController& s, ui::Control&, const ui::Event*) { s.DYZhuTiClick(); }),
      ui::ControlEventTouchUpInside);
  noView_->addSubview(noButton_);
}

void ZRLMyNewsController::refresh() {
  attachHeader<ZRLMyNewsController>(*TableView_, [](ZRLMyNewsController& s) {
    s.startOver();
    s.GetData_TopicIDs();
  });
}

void ZRLMyNewsController::loadMore() {
  if (!TableView_) return;
  attachFooter<ZRLMyNewsController>(*TableView_, [](ZRLMyNewsController& s) {
    s.pageNum_ += 1;
    s.GetData();
  });
}

void ZRLMyNewsController::startOver() {
  pageNum_ = 1;
  releaseTime_.clear();
  // Whatever is under way belongs to the list being replaced.
  ++generation_;
}

// --- requests ---

void ZRLMyNewsController::GetData_TopicIDs() {
  using Self = ZRLMyNewsController;
  ZRLModel::GetTopicIDsFromNetwork_succ(whileAlive<Self>([](Self& s, bool, const ns::Dictionary& reply) {
                                          s.topicIDs_ = KORDWEN::GetValueWithDict(reply, "topicIds");
                                          if (s.topicIDs_.empty()) s.topicIDs_ = s.zrlModel_->getDYIDs();
                                          s.GetData();
                                        }),
                                        whileAlive<Self>([](Self& s, bool, const std::string&) {
                                          if (s.topicIDs_.empty()) s.topicIDs_ = s.zrlModel_->getDYIDs();
                                          s.GetData();
                                        }));
}

void ZRLMyNewsController::GetData() {
  const int32_t page = pageNum_;
  if (page == 1) ++generation_;
  const uint64_t generation = generation_;
  const ZNetworkSettings s = ZNetwork::settings();
  const std::string url = s.baseURL + "zrlnews/v1/mwrp/hotTopic/news?user=" + ZNetwork::EncodeQueryValue(s.user) +
                          "&key=" + ZNetwork::EncodeQueryValue(s.key) +
                          "&topicIds=" + ZNetwork::EncodeQueryValue(topicIDs_) + "&pageNum=" + std::to_string(page) +
                          "&pageSize=" + std::to_string(kPageSize) +
                          "&releaseTime=" + ZNetwork::EncodeQueryValue(releaseTime_);
  using Self = ZRLMyNewsController;
  ZNetwork::GetDataWithURL(
      url, whileAlive<Self>([page, generation](Self& s, bool, const ns::Dictionary& reply) {
        s.feedReply(page, generation, reply);
      }),
      whileAlive<Self>([page, generation](Self& s, bool, const std::string&) { s.feedFailed(page, generation); }));
}

void ZRLMyNewsController::feedReply(int32_t page, uint64_t generation, const ns::Dictionary& reply) {
  // An answer to a list that has been replaced since.
  if (generation != generation_) return;
  const ns::Value* data = reply.find("data");
  const bool rows = data && KORDWEN::IsNSArray(*data);
  if (rows) {
    const ns::Array& entries = data->array();
    // A page of no usable entry leaves the list shown in place.
    const bool items = std::any_of(entries.begin(), entries.end(), [](const ns::Value& e) { return KORDWEN::IsNSDictionary(e); });
    if (page == 1 && items) array_.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
      if (!KORDWEN::IsNSDictionary(entries[i])) continue;
      if (i == 0 && page == 1) releaseTime_ = KORDWEN::GetValueWithDict(entries[i].dictionary(), "releasedTime");
      array_.push_back(ItemFromEntry(entries[i]));
    }
  }
  if (zload_) zload_->hidden();
  endRefreshing();
  if (TableView_) showFailure(*TableView_, false);
  if (TableView_) TableView_->reloadData();
  if (page == 1 && !array_.empty()) loadMore();
  if (!rows && page > 1 && footer_) footer_->endRefreshingWithNoMoreData();
  if (!array_.empty()) {
    noView_->setHidden(true);
    GetData_StockDetails();
  } else {
    noView_->setHidden(false);
  }
}

void ZRLMyNewsController::feedFailed(int32_t page, uint64_t generation) {
  if (generation != generation_) return;
  if (zload_) zload_->hidden();
  endRefreshing();
  // Nothing to show: the failure, not the invitation to subscribe (the service did not answer).
  noView_->setHidden(true);
  if (TableView_) showFailure(*TableView_, array_.empty());
  // The page that failed is asked again by the next load-more, not skipped.
  if (page > 1 && page == pageNum_) pageNum_ = page - 1;
}

void ZRLMyNewsController::GetData_StockDetails() {
  // Every chip's code in list order, repeats kept.
  std::string codeStr;
  bool first = true;
  for (const auto& item : array_) {
    if (!item || !item->Arr()) continue;
    for (const auto& chip : *item->Arr()) {
      if (!first) codeStr += ",";
      first = false;
      codeStr += chip->stockWindCode().value_or("");
    }
  }
  const ZNetworkSettings s = ZNetwork::settings();
  const std::string url = s.baseURL + "zrlnews/v1/zrl/queryStockList?user=" + ZNetwork::EncodeQueryValue(s.user) +
                          "&key=" + ZNetwork::EncodeQueryValue(s.key) +
                          "&codeStr=" + ZNetwork::EncodeQueryValue(codeStr);
  ZNetwork::GetDataWithURL(
      url, whileAlive<ZRLMyNewsController>([](ZRLMyNewsController& self, bool, const ns::Dictionary& reply) {
        const ns::Value* data = reply.find("data");
        if (data && KORDWEN::IsNSArray(*data)) {
          for (const ns::Value& entry : data->array()) {
            if (!KORDWEN::IsNSDictionary(entry)) continue;
            const ns::Dictionary& d = entry.dictionary();
            const std::string code = KORDWEN::GetValueWithDict(d, "code");
            const std::string last = KORDWEN::GetValueWithDict(d, "zxj"), change = KORDWEN::GetValueWithDict(d, "zdf");
            for (const auto& item : self.array_) {
              if (!item || !item->Arr()) continue;
              for (const auto& chip : *item->Arr()) {
                if (chip->stockWindCode().value_or("") != code) continue;
                chip->setWuriValue(last);
                chip->setWinRate(change);
              }
            }
          }
        }
        if (self.TableView_) self.TableView_->reloadData();
      }),
      nullptr);
}

// --- actions ---

void ZRLMyNewsController::DYZhuTiClick() {
  auto subscribe = ZRLSubscribeController::shareVCWithZRLDelegate(
      zrlDelegate_, KORDWEN::NSUserDefaults_GetObject_ForKey("ZK_SaveUIDKey").description());
  if (auto* nav = navigationController()) nav->pushViewController(subscribe, true);
}

void ZRLMyNewsController::viewWillAppear(bool animated) {
  ZRLNewsListController::viewWillAppear(animated);
  if (!zrlModel_) return;
  const std::string ids = zrlModel_->getDYIDs();
  if (ids == topicIDs_) return;
  // Another set of topics: their feed from its first page, not the page the old one had.
  topicIDs_ = ids;
  startOver();
  GetData();
}

// --- table ---

int64_t ZRLMyNewsController::numberOfRowsInSection(ui::TableView&, int64_t) { return static_cast<int64_t>(array_.size()); }

ui::TableViewCellPtr ZRLMyNewsController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(array_.size()))
    return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
  auto cell = table.dequeueAs<MyNewsCell>(MyNewsCell::kReuseIdentifier);
  if (!cell) cell = std::make_shared<MyNewsCell>(ui::TableViewCellStyle::Default, MyNewsCell::kReuseIdentifier);
  cell->SetCellWithModel(array_[static_cast<size_t>(ip.row)]);
  cell->setDelegate(
      std::static_pointer_cast<MyNewsCellDelegate>(std::static_pointer_cast<ZRLMyNewsController>(sharedSelf())));
  return cell;
}

std::optional<double> ZRLMyNewsController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(array_.size())) return 0.0;
  return array_[static_cast<size_t>(ip.row)]->cell_H();
}

std::optional<double> ZRLMyNewsController::heightForHeaderInSection(ui::TableView& table, int64_t) {
  return emptyHeaderHeight(table, array_.empty());
}

std::optional<double> ZRLMyNewsController::heightForFooterInSection(ui::TableView&, int64_t) { return 0.0001; }

ui::ViewPtr ZRLMyNewsController::viewForHeaderInSection(ui::TableView&, int64_t) {
  return emptyHeaderView(array_.empty());
}

ui::ViewPtr ZRLMyNewsController::viewForFooterInSection(ui::TableView&, int64_t) {
  auto v = std::make_shared<ui::View>();
  v->setBackgroundColor(cg::Color::clear());
  return v;
}

void ZRLMyNewsController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, true);
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(array_.size())) return;
  openIfHostAgrees(array_[static_cast<size_t>(ip.row)]);
}

// --- the cells ---

std::shared_ptr<ZNewsModel> ZRLMyNewsController::itemOf(const MyNewsCell& cell) const {
  if (!TableView_) return nullptr;
  auto ip = TableView_->indexPathForCell(&cell);
  if (!ip || ip->row < 0 || ip->row >= static_cast<int64_t>(array_.size())) return nullptr;
  return array_[static_cast<size_t>(ip->row)];
}

void ZRLMyNewsController::MyNewsCellDelegate_TopicClick(MyNewsCell& cell) {
  auto item = itemOf(cell);
  if (!item) return;
  auto topic = std::make_shared<ZNewsModel>();
  topic->setTitle(item->tag());
  topic->setID(item->tagID());
  topic->setInfoType(item->tagContent());
  openIfHostAgrees(topic);
}

void ZRLMyNewsController::MyNewsCellDelegate_StockClick(MyNewsCell& cell, int64_t index) {
  auto host = zrlDelegate();
  auto item = itemOf(cell);
  if (!host || !item || !item->Arr() || index < 0 || index >= static_cast<int64_t>(item->Arr()->size())) return;
  const auto& chip = (*item->Arr())[static_cast<size_t>(index)];
  host->ZRLDelegate_OperateType(1, ZRLStockEntry(chip->stockName(), chip->stockWindCode()));
}
