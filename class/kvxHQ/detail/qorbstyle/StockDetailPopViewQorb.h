#pragma once
// The pop-up side panel's tick page: the day's ticks in two side-by-side tables that scroll
// together like newspaper columns (the right one continues one screen of rows below the
// left). It asks for 100 ticks from position 0; a drag that ends at the end of a full list
// asks again from 0 for 70 more (up to the "kvxTickListMaxWindow" setting, 2000 by default)
// and pauses the timed refresh, and a drag that ends back at the top returns to 100 and
// resumes it.
//
// Main thread only. Only the answer to its latest request counts; a malformed tick field
// empties the list.
//
//   auto page = kvxHqBaseView::create<StockDetailPopViewQorb>();
//   page->setFrame(cg::Rect(0, 0, 300, 200));   // 8 rows a column
//   page->onSetViewRequest(true);
//   page->setStockInfo(stock, true);
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KVXGridData.h"
#include "kvxDetailView.h"
#include "kvxHqBaseView.h"
#include "kvxTickRows.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

using kvxDetaiValue = kvxDetailValue;

// The setting that bounds the paged window (ticks); 2000 when unset or below 100.
inline constexpr const char* kvxTickListMaxWindowKey = "kvxTickListMaxWindow";
int64_t kvxTickListMaxWindow();

class DetailTableViewCell : public ui::TableViewCell {
 public:
  DetailTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier, bool isHDetail, const cg::Rect& frame);
  std::string className() const override { return "DetailTableViewCell"; }
  void layoutViews(const cg::Rect& frame);
  void layoutSubviews() override;
  std::shared_ptr<ui::Label> timeLabel, priceLabel, countLabel;
  bool isHDetail = false;

 private:
  double createdWidth_ = 0;
};

class StockDetailPopViewQorb : public kvxHqBaseView, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit StockDetailPopViewQorb(const cg::Rect& frame = cg::Rect());
  ~StockDetailPopViewQorb() override;
  std::string className() const override { return "StockDetailPopViewQorb"; }

  void initdata() override;
  void setFrame(const cg::Rect& frame) override;
  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  void onRequestData(bool show) override;
  void request();
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void layoutViewsWith(const cg::Rect& frame);

  int64_t numberOfRowsInSection(ui::TableView& t, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 25.0; }
  void scrollViewDidScroll(ui::ScrollView& s) override;
  void scrollViewDidEndDragging(ui::ScrollView& s, bool willDecelerate) override;

  const std::shared_ptr<ui::TableView>& leftTable() const { return leftTable_; }
  const std::shared_ptr<ui::TableView>& rightTable() const { return rightTable_; }
  const std::vector<kvxDetailValuePtr>& ayDetailData() const { return ayDetailData_; }
  const KVXGridRows& ayReortData() const { return ayReortData_; }
  const TNewPriceData& GetNewPriceData() const { return PriceData_; }

  int64_t nStartPos = 0;
  int64_t nMaxCount = 100;
  int32_t showNum = 0;
  int32_t nMessageBoxCount = 0;

 private:
  kvxTickStyle style_;
  TNewDetailHead tNewDetailHead_{};
  TNewPriceData PriceData_{};
  std::vector<kvxDetailValuePtr> ayDetailData_;
  KVXGridRows ayReortData_;
  std::shared_ptr<ui::TableView> leftTable_, rightTable_;
  std::shared_ptr<ui::View> sepLine_;
  bool syncing_ = false;
};
