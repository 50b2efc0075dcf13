#pragma once
// The price-volume distribution of one security for the day (function 35): a table of
// price and volume with a bar under each volume in proportion to the largest. One answer
// holds the whole distribution (up to 2000 prices) and replaces every row. The column
// titles sort by price or volume; embedded without scrolling it shows a window of rows
// around the previous close that the detail screen saved. Main thread only.
//
//   auto dist = kvxHqBaseView::create<kvxFenJiaView>(cg::Rect(0, 0, 320, 300));
//   dist->bSupportSort = true;
//   dist->onSetViewRequest(true);
//   dist->setStockInfo(stock, true);
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KVXGridData.h"
#include "graphics/Font.h"
#include "kvxHqBaseView.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class kvxFenJiaData : public ns::Object {
 public:
  std::string className() const override { return "kvxFenJiaData"; }
  uint64_t nPrice = 0xFFFFFFFFu;
  uint64_t nCount = 0xFFFFFFFFu;
  double fPercent = 0;
};
using kvxFenJiaDataPtr = std::shared_ptr<kvxFenJiaData>;

// The 8-byte records; any other length gives none.
std::vector<kvxFenJiaDataPtr> kvxDecodeFenJiaRecords(const ns::Data& grid);
// The window of sorted rows around the previous close (scrolling off).
KVXGridRows kvxFenJiaWindow(const KVXGridRows& sorted, double previousClose);

class kvxFenJiaViewCell : public ui::TableViewCell {
 public:
  kvxFenJiaViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  std::string className() const override { return "kvxFenJiaViewCell"; }
  void layoutSubviews() override;
  void setPFont(const std::optional<cg::Font>& f);
  void setBackgroundColor(std::optional<cg::Color> c) override;
  std::shared_ptr<ui::Label> lbPrice, lbCount, lbAmount;
  bool bGridLines = false;
  double fPercent = 0;
};

class kvxFenJiaView : public kvxHqBaseView, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit kvxFenJiaView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxFenJiaView"; }

  void initdata() override;
  void onRequestData(bool show) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void onClearData() override;
  void kvxSortData();
  virtual void OnSortByPrice();
  virtual void OnSortByAmount();
  const TNewPriceData& GetNewPriceData() const { return price_; }
  const std::shared_ptr<ui::TableView>& getTableView() const { return tableView_; }
  const std::vector<KVXGridDataTitlePtr>& getTitleData() const { return ayTitle_; }
  // The two title texts with the sort markers.
  std::string priceTitle() const;
  std::string volumeTitle() const;
  void layoutSubviews() override;

  void setBScrollEnabled(bool on);
  void setBGridLines(bool on);

  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return fCellHeight; }
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t) override { return fTopCellHeight; }
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, int64_t) override;

  const std::vector<kvxFenJiaDataPtr>& ayData() const { return ayData_; }
  const KVXGridRows& ayReortData() const { return ayReortData_; }
  double dMaxAmout = 0;
  bool bGridLines = false, bScrollEnabled = false, bShowPercent = false, bSupportSort = false;
  int64_t sortType = 0;
  cg::Font pDrawFont = cg::Font("HelveticaNeue", 14);
  double fCellHeight = 30.0, fTopCellHeight = 20.0;

 private:
  TNewDetailHead head_{};
  TNewPriceData price_{};
  std::vector<kvxFenJiaDataPtr> ayData_;
  KVXGridRows ayReortData_;
  std::vector<KVXGridDataTitlePtr> ayTitle_;
  std::shared_ptr<ui::TableView> tableView_;
};
