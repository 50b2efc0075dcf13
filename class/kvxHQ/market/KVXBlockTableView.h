#pragma once
// The sector ranking page of the ranking view: a bar of ranking choices (the entries of
// market menu "4") over one collapsible section "涨幅榜" with the first ten securities of the
// chosen ranking. A list entry on the bar requests at once; a sub-menu entry opens the
// drop-down list and turns requests off until the host turns them on again. The header's
// "• • •" opens the whole ranking (router 1193046), a row the detail screen with the rows
// (12051), the swipe buttons buy, sell and the price alert (3803, 3804, 10419).
//
// Requests carry their own counter from 1024 (back to 1024 after 0xFFFE): only the answer
// to the latest one is shown, and a failed answer keeps the rows shown before. The
// direction sent is the sort code's last digit, the column its half.
//
// Main thread only; the channel's tick hops to the main queue through the base.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXHSStockTableView.h"
#include "KVXUIBaseView.h"
#include "kvxMarketTablePage.h"
#include "kvxUIMarketView.h"
#include "kvxUITableListView.h"

class KVXBlockTableView : public kvxHqBaseView,
                          public kvxMarketSwipeRows,
                          public ui::TableViewDataSource,
                          public ui::TableViewDelegate,
                          public KVXHSHeaderDelegate,
                          public KVXUIBaseViewDelegate,
                          public kvxUIMarketDelegate,
                          public kvxUITableListViewDelegate {
 public:
  static constexpr uint16_t kReqBase = 1024;
  static constexpr double kBarHeight = 35;
  explicit KVXBlockTableView(const cg::Rect& frame = cg::Rect()) : kvxHqBaseView(frame) {}
  ~KVXBlockTableView() override;
  std::string className() const override { return "KVXBlockTableView"; }

  void initdata() override;
  void initData();
  void setNkvxMarket(int64_t market);
  int64_t nkvxMarket() const { return nkvxMarket_; }
  void setFrame(const cg::Rect& frame) override;
  void onSetViewRequest(bool request) override;
  // While the drop-down list shows, the security is kept and nothing is requested.
  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  void onRequestData(bool show) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;

  void SetMenuID(const std::string& menuId);
  std::optional<ns::Dictionary> GetMarketMenu() const;
  std::optional<std::string> GetnsMenuSelData() const;
  bool IsHaveSubMenu(const ns::Dictionary& menu, ns::Dictionary* out) const;
  std::optional<bool> kvxUIMarket_DidSelectMarket(kvxUIMarketView& bar, const ns::Dictionary& selection,
                                                  const ns::Dictionary& entry) override;
  std::optional<bool> kvxUITableListView_withMsgType(kvxUITableListView& list, int64_t type,
                                                     const std::optional<std::string>& value) override;
  void open(KVXHSHeaderView& header) override;
  void more(ui::Button& button) override;
  ns::Array getSendStockArray(const ns::Array& rows) const;
  // Swipe-row callbacks.
  void swipeButtonTriggered(ui::TableViewCell& cell, int64_t index);
  void HiddenQuickSell(ui::TableViewCell& asking);

  int64_t numberOfSectionsInTableView(ui::TableView&) override { return static_cast<int64_t>(data.size()); }
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t) override { return 30.0; }
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, int64_t section) override;
  void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  void scrollViewDidScroll(ui::ScrollView& sv) override;

  KVXHSHeaderView* headerForSection(int64_t section) const;
  uint16_t requestCounter() const { return nkvxBlockReqno; }
  void setRequestCounter(uint16_t n) { nkvxBlockReqno = n; }

  std::vector<std::string> ayStockType;
  std::shared_ptr<ui::SwipeGestureRecognizer> swipeLeft, swipeRight;
  std::shared_ptr<ui::TableView> pTableView;
  ns::Array data;
  ns::Array ayBlockData;
  ns::Array ayRankRequest;
  ns::Dictionary dicType;
  std::shared_ptr<kvxUITableListView> pMenuView;
  std::shared_ptr<kvxUINewMarketView> pMarketView;
  std::optional<ns::Dictionary> pMenuDict;
  std::string nsMenuID = "4";
  std::string nsFirstID;
  std::string strRequestData;
  std::string strTitle;

 private:
  std::shared_ptr<KVXBlockTableView> selfBlock();
  kvxStockInfoPtr stockForRow(int64_t row) const;
  uint16_t nkvxBlockReqno = 0;
  int64_t nkvxMarket_ = 0;
  std::map<int64_t, std::shared_ptr<KVXHSHeaderView>> headers_;
  std::map<std::pair<int64_t, int64_t>, ui::TableViewCellPtr> cells_;
};

// Registers "KVXBlockTableView" and the operations its hosts and rows call by name.
void kvxRegisterBlockTableView();
