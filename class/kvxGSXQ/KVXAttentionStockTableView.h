#pragma once
// The followed stocks as a live quote table: name and code, latest price, the follow price
// and the profit or loss ratio since (on the ratio's colour). The watch-list table with its
// request (the whole followed list, function 60), answer, header, rows and tap replaced.
// While nothing is followed it shows "暂无关注股票". Main thread only.
//
//   auto t = kvxHqBaseView::create<KVXAttentionStockTableView>(frame);
//   t->startRequests(true);
#include <memory>
#include <string>

#include "KVXUserStockTableView.h"

class kvxEmptyAttenStock : public ui::View {
 public:
  explicit kvxEmptyAttenStock(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxEmptyAttenStock"; }
  void setFrame(const cg::Rect& frame) override;
  void OnBtnAdd();
  ui::LabelPtr pLblInfo;
  ui::ButtonPtr pBtnAdd;
};

class KVXAttentionStockTableView : public KVXUserStockTableView {
 public:
  using KVXUserStockTableView::KVXUserStockTableView;
  std::string className() const override { return "KVXAttentionStockTableView"; }

  // The followed list's codes as the security text, then the first request when asked.
  void startRequests(bool request);
  void initDataArray() override;
  void setFrame(const cg::Rect& frame) override;
  void layoutSubviews() override;
  void onSetViewRequest(bool request) override;
  void onRequestData(bool show) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  int64_t numberOfRowsInSection(ui::TableView& t, int64_t section) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 51.0; }
  ui::ViewPtr viewForHeaderInSection(ui::TableView& t, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;

  std::shared_ptr<kvxEmptyAttenStock> pEmptyAView;
};
