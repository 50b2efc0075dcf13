#pragma once
// The watch list as a table of live quotes: one row per watched security (name and code,
// latest price, change, and one switchable column: change percent, change amount or
// turnover). It asks the quote server (function 60) for the rows on screen only, with the
// whole list in "Grid" so that the server can sort it, merges the answer into its rows,
// sorts through the header buttons and opens the stock detail on a row tap. The list
// itself is kvxUserStock's; the table copies it and follows "kvxUserStock".
//
// Two hosting modes (nShowInQuote): 0 its own page with a sort strip above the table,
// otherwise a section of another quote page with the sort buttons as section header.
// Main thread only.
//
//   auto table = kvxHqBaseView::create<KVXUserStockTableView>(frame);
//   table->bAutoPush = true;
//   table->setStockCode(kvxUserStock::GetNSUserStock(), true);   // requesting on, first request
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KVXUserStockTableViewCell.h"
#include "foundation/NotificationCenter.h"
#include "kvxHqBaseView.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class kvxTrendView_scroll;

// The empty-list placeholder a hosting page may give the table.
class kvxEmptyUserStock : public ui::View {
 public:
  explicit kvxEmptyUserStock(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxEmptyUserStock"; }
  void setFrame(const cg::Rect& frame) override;
  void OnBtnAdd();
  ui::LabelPtr pLblInfo;
  ui::ButtonPtr pBtnAdd;
};

class KVXUserStockTableView : public kvxHqBaseView,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public KVXUserStockTableViewCellDelegate {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  ~KVXUserStockTableView() override;
  std::string className() const override { return "KVXUserStockTableView"; }

  void initdata() override;
  void onSetViewRequest(bool request) override;
  void onRequestData(bool show) override;
  void onRequestDataAutoPush(const std::vector<std::string>& items) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void setFrame(const cg::Rect& frame) override;
  void layoutSubviews() override;

  virtual void initDataArray();
  virtual void OnUserStockChanged(const ns::Notification& n);
  virtual void setTitleShow();
  static std::string makeChangeTitle(const std::string& title, int type);
  virtual void priceRank();
  virtual void rank();
  void OnChange(ui::Control& sender) override;
  virtual ns::Array getSendStockArray(ns::Array rows) const;
  void OnClickAddUserStock();
  void setNShowInQuote(int v) { nShowInQuote = v; }

  // Table.
  int64_t numberOfRowsInSection(ui::TableView& t, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
  std::optional<double> heightForHeaderInSection(ui::TableView& t, int64_t section) override;
  ui::ViewPtr viewForHeaderInSection(ui::TableView& t, int64_t section) override;
  void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
  void scrollViewDidEndDragging(ui::ScrollView& s, bool willDecelerate) override;
  void scrollViewDidEndDecelerating(ui::ScrollView& s) override;

  // The request window the table would ask for now: {StartPos, MaxCount}.
  std::pair<long, long> requestWindow() const;
  // The column key of the switchable column.
  std::string switchKey() const;

  ns::Array ayUserStock;
  ns::Array dataArray;
  std::vector<std::string> ayStockType;
  int priceType = 100, rankType = 1000, priceCount = 99, rankCount = 99, nTickCount = 0;
  long nStartPos = 0, nMaxCount = 0;
  int nShowInQuote = 0;
  std::shared_ptr<ui::TableView> pTableView;
  ui::ViewPtr pTitleView, pSepLine;
  ui::ButtonPtr pBtnName, pBtnPrice, pBtnWave;
  ui::ButtonPtr btnAddStock;
  std::shared_ptr<kvxDashedOutlineView> borderlayer;
  std::shared_ptr<kvxEmptyUserStock> pEmptyView;

 protected:
  // "AccountIndex" and "Direction" of the current sort.
  std::pair<std::string, std::string> sortFields() const;
  // The detail screen (12051) for a stock row, with the rows to page through; false for a
  // row beyond the data. withMode: the row's communication mode and properties go along.
  bool openDetailOfRow(ui::TableView& t, const ui::IndexPath& ip, bool withMode);
  // The row of a row index (made with these column keys when new), numbered and delegated.
  std::shared_ptr<KVXUserStockTableViewCell> rowCell(ui::TableView& t, const ui::IndexPath& ip,
                                                     const std::vector<std::string>& keys);
  void removeAddButton();
  void showAddButtonIfEmpty();

 private:
  ui::ButtonPtr stripButton(const cg::Rect& r, const std::string& title, ui::ContentHorizontalAlignment align, bool price);
};
