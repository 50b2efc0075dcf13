#pragma once
// The fund-flow page of the ranking view: a strip of markets (market menu "13") over three
// collapsible rankings of the chosen market, "今日明细", "今日增仓" and "3日增仓", ten rows each,
// as swipeable quote rows. The header's "• • •" opens the section's whole ranking (router
// 1193046), a row the detail screen with the section's rows (12051) or, for rankings of
// sectors, the sector's member list; the swipe buttons buy, sell and the price alert.
//
// Each section has its own request counter (1024, 2048, 3072, back to the base at 65535):
// only the answer to its latest request is shown, and a failed answer keeps its rows. Each
// section keeps the rank record of its own ranking, so "more" and row taps read their own
// section whatever was sent. The direction sent is the sort code's last digit.
//
// Main thread only.
#include <array>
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

class KVXFundFlowTableView : public kvxHqBaseView,
                             public kvxMarketSwipeRows,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public KVXHSHeaderDelegate,
                             public KVXUIBaseViewDelegate,
                             public kvxUIMarketDelegate {
 public:
  static constexpr double kBarHeight = 35;
  static constexpr std::array<uint16_t, 3> kReqBases = {1024, 2048, 3072};
  explicit KVXFundFlowTableView(const cg::Rect& frame = cg::Rect()) : kvxHqBaseView(frame) {}
  ~KVXFundFlowTableView() override;
  std::string className() const override { return "KVXFundFlowTableView"; }

  void initdata() override;
  void initData();
  void setNkvxMarket(int64_t market);
  int64_t nkvxMarket() const { return nkvxMarket_; }
  void setFrame(const cg::Rect& frame) override;
  void onRequestData(bool show) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;

  void SetMenuID(const std::string& menuId);
  std::optional<ns::Dictionary> GetMarketMenu() const;
  std::optional<std::string> GetnsMenuSelData() const;
  std::optional<bool> kvxUIMarket_DidSelectMarket(kvxUIMarketView& bar, const ns::Dictionary& selection,
                                                  const ns::Dictionary& entry) override;
  void open(KVXHSHeaderView& header) override;
  void more(ui::Button& button) override;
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
  uint16_t requestCounter(size_t section) const { return reqno_[section]; }
  void setRequestCounter(size_t section, uint16_t n) { reqno_[section] = n; }
  // The rows of a section (0 today's detail, 1 today's increase, 2 three days).
  ns::Array& rowsOf(size_t section) { return section == 0 ? ayJRMXData : section == 1 ? ayJRZCData : ay3RZCData; }
  // The rank record of a section's ranking; nullptr before it was ever requested.
  const ns::Dictionary* rankRecord(size_t section) const;

  std::vector<std::string> ayStockType;
  std::shared_ptr<ui::SwipeGestureRecognizer> swipeLeft, swipeRight;
  std::shared_ptr<ui::TableView> pTableView;
  std::shared_ptr<kvxUINewMarketView> pMarketView;
  ns::Array data;
  ns::Array ayJRMXData, ayJRZCData, ay3RZCData;
  // One rank record a section, in section order (an empty dictionary until requested).
  ns::Array ayRankRequest;
  ns::Dictionary dicType;
  std::optional<ns::Dictionary> pMenuDict;
  std::string nsMenuID = "13";
  std::string nsFirstID;
  std::vector<std::string> ayMarketData;

 private:
  std::shared_ptr<KVXFundFlowTableView> selfFlow();
  kvxStockInfoPtr stockForRow(size_t section, int64_t row) const;
  std::array<uint16_t, 3> reqno_ = kReqBases;
  int64_t nkvxMarket_ = 0;
  std::map<int64_t, std::shared_ptr<KVXHSHeaderView>> headers_;
  std::map<std::pair<int64_t, int64_t>, ui::TableViewCellPtr> cells_;
};

// Registers "KVXFundFlowTableView" and the operations its hosts and rows call by name.
void kvxRegisterFundFlowTableView();
