#pragma once
// One market page of the quote home: a table of collapsible sections read from the
// market's section configuration. Each open section with visible rows asks for its own
// list (request number section + 1024) and shows the answer as swipeable quote rows, as one
// header row of index tiles, or as one row of sector tiles; a type-1 section sits under the
// index strip. A header opens and closes its section; its "• • •" opens the full list
// (router 1193046); a row tap opens the detail screen with the section's rows (12051).
//
// The swipe row and the sector tiles row belong to their own screens and are made by name:
// "KVXUserStockTableViewCell" through its class operation
// "initWithStyle:reuseIdentifier:containingTableView:leftUtilityButtons:rightUtilityButtons:ayColKeys_:bUseSep_:bHaveCode:withConturyFlag:"
// (else a plain instance of the class), then told "setDelegate:", "setSwipeDelegate:",
// "setCornerType:", "setNRow:", "setNsSection:", "setContent:", "setConturyFlag:",
// "isShowQuickSell", "CancelQuickSellShow", "CancelSelected", "hideUtilityButtonsAnimated:";
// "KVXIndustryCell" is told "setContentData:". Until they are registered a plain row that
// shows the columns stands in.
//
// Main thread only; the channel's tick hops to the main queue through the base.
#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kvxHqBaseView.h"
#include "kvxHqTableConfig.h"
#include "kvxMarketTablePage.h"
#include "kvxTrendView_scroll.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class KVXHQHeaderView;
class KVXHSHeaderView;

inline constexpr int64_t kvxHQMoreMessage = 1193046;
inline constexpr int64_t kvxHQBuyMessage = 12310, kvxHQSellMessage = 12311, kvxHQPriceAlertMessage = 10419;
inline constexpr int64_t kvxHQSectionReqBase = 1024;

class KVXHSHeaderDelegate {
 public:
  virtual ~KVXHSHeaderDelegate() = default;
  virtual void open(KVXHSHeaderView& header) = 0;
  virtual void more(ui::Button& button) = 0;
};

class KVXHSHeaderView : public ui::View {
 public:
  explicit KVXHSHeaderView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "KVXHSHeaderView"; }
  void layoutSubviews() override;
  void setGroupName(const std::string& name);
  const std::string& groupName() const { return groupName_; }
  // Turns the arrow a quarter (down) when open, back when closed, in 0.5 s.
  void setOpen(bool open);
  bool open() const { return open_; }

  std::shared_ptr<ui::Button> btnArrow, btnTag, btnMore;
  std::shared_ptr<ui::Label> labelArrow;
  std::weak_ptr<KVXHSHeaderDelegate> delegate;

 private:
  void applyColours();
  std::string groupName_;
  bool open_ = false;
};

class KVXHSStockTableView : public kvxHqBaseView,
                            public kvxMarketSwipeRows,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate,
                            public KVXHSHeaderDelegate,
                            public kvxTrendScrollDelegate {
 public:
  explicit KVXHSStockTableView(const cg::Rect& frame = cg::Rect()) : kvxHqBaseView(frame) {}
  ~KVXHSStockTableView() override;
  std::string className() const override { return "KVXHSStockTableView"; }

  void initdata() override;
  void setNkvxMarket(int64_t market);
  int64_t nkvxMarket() const { return nkvxMarket_; }
  void setFrame(const cg::Rect& frame) override;
  void layoutSubviews() override;
  void onSetViewRequest(bool request) override;
  void onRequestData(bool show) override;
  void onRequestDataAutoPush(const std::vector<std::string>& items) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void dealRecvData(const kvxNewMSParse& answer, ns::Array& rows);
  ns::Array getSendStockArray(const ns::Array& rows) const;

  // Header actions.
  void open(KVXHSHeaderView& header) override;
  void more(ui::Button& button) override;
  // Swipe-row callbacks.
  void swipeButtonTriggered(ui::TableViewCell& cell, int64_t index);
  void HiddenQuickSell(ui::TableViewCell& asking);
  std::optional<bool> kvxTrendScroll_showOrHiddenWithRect(kvxTrendView_scroll&, const cg::Rect&) override;
  // Runs the end-of-scroll check: a visible section without rows yet is requested.
  void checkEmptyVisibleSections();

  // Data source and delegate.
  int64_t numberOfSectionsInTableView(ui::TableView&) override;
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t section) override;
  std::optional<double> heightForFooterInSection(ui::TableView&, int64_t section) override;
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, int64_t section) override;
  void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  void scrollViewDidScroll(ui::ScrollView& sv) override;
  void scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) override;
  void scrollViewDidEndDecelerating(ui::ScrollView&) override;

  // The push list of the open visible sections: "N=code|kind,...;" per section (N = section + 1).
  std::string subscriptionText(const std::set<int64_t>& visible) const;
  std::set<int64_t> visibleSections();
  KVXHSHeaderView* headerForSection(int64_t section) const;

  std::vector<std::string> ayStockType;
  kvxHqTableConfig tableConfig;
  std::shared_ptr<kvxTrendView_scroll> pScrollIndexView;
  std::shared_ptr<KVXHQHeaderView> pIndexHQView;
  ui::TableViewCellPtr pIndustryView;
  std::shared_ptr<ui::TableView> pTableView;
  std::shared_ptr<ui::SwipeGestureRecognizer> swipeLeft, swipeRight;

 private:
  ui::TableViewCellPtr makeQuoteRow(const std::string& id, const kvxHQTableDataObj& rec, int64_t section, int64_t row);
  kvxStockInfoPtr stockForRow(const kvxHQTableDataObj& rec, int64_t row, bool full) const;
  void applyHeaderCorners(KVXHSHeaderView& header, bool open);
  std::shared_ptr<KVXHSStockTableView> selfTable();
  int64_t nkvxMarket_ = 12004;
  // Per (section, row) one cell, kept for the page's life.
  std::map<std::pair<int64_t, int64_t>, ui::TableViewCellPtr> cells_;
  std::map<int64_t, std::shared_ptr<KVXHSHeaderView>> headers_;
  // Sections to ask again on the next tick (an error or an empty answer).
  std::set<int64_t> retry_;
  bool registered_ = false;
};

// The swipe quote row, made by name (else a stand-in that shows these columns) and told its
// owner, corner type and row; and the row dictionary (nullptr: none) shown in it.
ui::TableViewCellPtr kvxMakeSwipeQuoteRow(const std::string& id, const std::vector<std::string>& keys,
                                          const std::shared_ptr<ui::TableView>& table, const ns::ObjectRef& owner,
                                          int64_t cornerType, int64_t row, bool flag);
void kvxShowSwipeQuoteRow(ui::TableViewCell& cell, const std::string& section, const ns::Dictionary* row);

// Tables of collapsible sections whose dictionaries hold "sectionName", "open" and
// "memberList" (the sector and fund-flow tables): the open flag ("1" as text or a boolean),
// a sub-menu of the shared market menu, a member row's height (44 in an open section with
// members, else 0), the section's header kept per section, and a member row kept per index
// path, hidden while its section is closed.
bool kvxMarketSectionFlag(const ns::Value& v);
// The "value" of a ranking row's column (a dictionary with "value", or plain text); "" when missing.
std::string kvxMarketCellValue(const ns::Dictionary& row, std::string_view key);
std::optional<ns::Dictionary> kvxMarketSubMenu(const std::optional<ns::Dictionary>& parent, const std::string& id);
double kvxMarketMemberRowHeight(const ns::Array& sections, const ui::IndexPath& ip);
std::shared_ptr<KVXHSHeaderView> kvxMarketSectionHeader(std::map<int64_t, std::shared_ptr<KVXHSHeaderView>>& headers,
                                                        ui::TableView& table, const ns::Array& sections, int64_t section,
                                                        const std::shared_ptr<KVXHSHeaderDelegate>& delegate);
ui::TableViewCellPtr kvxMarketMemberRow(std::map<std::pair<int64_t, int64_t>, ui::TableViewCellPtr>& cells,
                                        const ns::Array& sections, const ui::IndexPath& ip,
                                        const std::shared_ptr<ui::TableView>& table, const ns::ObjectRef& owner);

// Registers the page and the operations the swipe row and the hosts call by name.
void kvxRegisterHSStockTableView();
