#pragma once
// The option pages of the options home that are quote views: the quote home (a strip of
// three indexes over the entries of the T-shaped board 12032, the classic quote page 12033
// and the recommended contracts 12034) and the option watch list (the contracts of the
// user's option list with name, last price and a third value, sorted on the server, a tap
// opening the contract's quote screen 12051; the dashed "+添加自选股" button 12035 while the
// list is empty). The home switches their requests on and off; the channel's tick keeps
// them fresh.
//
// Main thread only; answers, ticks and the list-change notice reach them there.
//
//   auto page = kvxHqBaseView::create<kvxOptionHQUserStockView>(cg::Rect(0, 64, 375, 560));
//   page->onSetViewRequest(true);
//   page->setStockCode(kvxUserStock::GetNSGGQQUserStock(), true);   // requests with the busy ring
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXHQHeaderView.h"
#include "KVXUserStockTableViewCell.h"
#include "foundation/Value.h"
#include "kvxHqBaseView.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class kvxNewMSParse;

// A row of the quote home: a bottom line and a right arrow, with touch feedback.
class kvxOptionTableCell : public ui::TableViewCell {
 public:
  explicit kvxOptionTableCell(const std::string& reuseIdentifier);
  std::string className() const override { return "kvxOptionTableCell"; }
  void layoutSubviews() override;
  void touchesBegan(const ui::TouchSet& t, const ui::Event& e) override;
  void touchesMoved(const ui::TouchSet& t, const ui::Event& e) override;
  void touchesCancelled(const ui::TouchSet& t, const ui::Event& e) override;
  void CancelSelected();

  std::shared_ptr<ui::View> pLineView;
  std::shared_ptr<ui::ImageView> imgView;
};

class kvxOptionHQMainView : public kvxHqBaseView, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  ~kvxOptionHQMainView() override;
  std::string className() const override { return "kvxOptionHQMainView"; }

  void initdata() override;
  void setFrame(const cg::Rect& f) override;
  void onRequestData(bool show) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;

  int64_t numberOfSectionsInTableView(ui::TableView&) override { return 4; }
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return 1; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
    return ip.section == 0 ? 78.0 : 44.0;
  }
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t) override { return 0.0; }
  std::optional<ui::IndexPath> willSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;

  ns::Array ayData;
  std::shared_ptr<ui::TableView> pTableView;
  std::shared_ptr<KVXHQHeaderView> pIndexHQView;
  std::vector<std::string> ayStockType;
  ns::Array ayCellData;
};

class kvxOptionHQUserStockView : public kvxHqBaseView,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public KVXUserStockTableViewCellDelegate {
 public:
  static constexpr int64_t kPriceTitleTag = 999, kWaveTitleTag = 99;

  using kvxHqBaseView::kvxHqBaseView;
  ~kvxOptionHQUserStockView() override;
  std::string className() const override { return "kvxOptionHQUserStockView"; }

  void initdata() override;
  void setFrame(const cg::Rect& f) override;
  void onRequestData(bool show) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void OnChange(ui::Control& sender) override;
  void OnClickAddUserStock();
  void OnUserStockChanged();
  void OnSortPrice();
  void OnSortWave();
  // "AccountIndex" and "Direction" of the current sort.
  std::pair<std::string, std::string> SortFields() const;
  // The titles with their sort arrows.
  void setTitleShow();

  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t) override { return 0.0; }
  void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;

  ns::Array dataArray;
  std::vector<std::string> ayStockType;
  int64_t nTickCount = 0;
  int64_t priceType = 100, priceCount = 99, rankType = 1000, rankCount = 99;
  std::shared_ptr<ui::View> pTitleView, pSepLine;
  std::shared_ptr<ui::Button> pBtnName, pBtnPrice, pBtnWave, btnAddStock;
  std::shared_ptr<ui::TableView> pTableView;
  std::shared_ptr<kvxDashedOutlineView> borderlayer;

 private:
  void removeAddButton();
  void showAddButtonIfEmpty();
  std::string thirdKey() const;
  bool observing_ = false;
};

void kvxRegisterOptionQuotePages();
