#pragma once
// A tab of the trade home that shows a native list where a query screen would: the
// withdraw list, the position list or the query menu, by the tab's message number, with
// the button row its screen has at the bottom. The list is made by class name (the credit
// lists come with the margin layer) and asks the counter when the trade home shows the
// tab ("onSetViewRequest:" YES); the row's taps go to the list first, the others to the
// router. The tab the trade home opens on asks at once ("setWTAccount:andAccountType:").
// The inline row detail of a list borrows the row as on its screen.
//
//   12340  today's withdrawable orders (kvxTradeWithDrawView)     详细 刷新 撤单
//   12342  positions (kvxTradeSearchView, 117)                    详细 刷新 行情 卖出
//   15120  credit withdrawable orders (kvxRZRQTradeWithDrawView)  详细 刷新 撤单
//   13040  transfer-system open orders (kvxSBTradeWithDrawView)   详细 刷新 撤单
//   15001  credit positions (kvxRZRQSearchView as 15122, 403)     详细 刷新 卖出
//   12303  the query menu ("kvxUITradeQueryListSetting")
//   other  the generic list of that number                        详细 刷新
//
// Promises: main queue only; the list leaves the trade channel with the tab.
//
//   "撤单|12340|kvxTradeTabListView" in a trade home's "stocklistsetting"
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kvxBaseTradeView.h"
#include "kvxUITableListView.h"

class kvxBaseViewUIView;
class kvxTradeSearchView;

class kvxTradeTabListView : public kvxBaseTradeView,
                            public kvxBaseTradeViewDelegate,
                            public kvxUITableListViewDelegate {
 public:
  static constexpr double kRowHeight = 44;
  static constexpr int64_t kQueryMenu = 12303;
  std::string className() const override { return "kvxTradeTabListView"; }
  ~kvxTradeTabListView() override;

  // What a tab number shows: the list class and number, and the row under it.
  struct Content {
    std::string listClass;
    int64_t listMsg = 0;
    std::vector<std::string> entries;
  };
  static std::optional<Content> ContentOf(int64_t tabMsg);

  void setFrame(const cg::Rect& f) override;
  void OnRequestData() override;
  bool OnToolbarMenuClick(int64_t tag) override;

  // As the list's host: its row, and the row detail's row while it is shown.
  std::optional<std::vector<std::string>> kvxTradeToolBarEntries() override;
  void onSetToolBarBtn(const std::optional<std::vector<std::string>>& entries, bool bDetail) override;
  // The query menu's choice: the router opens it (1234 opens a sub-list screen).
  std::optional<bool> kvxUITableListView_withMsgType(kvxUITableListView& list, int64_t type,
                                                     const std::optional<std::string>& value) override;

  const std::shared_ptr<kvxTradeSearchView>& list() const { return list_; }
  const std::shared_ptr<kvxUITableListView>& menu() const { return menu_; }
  // Whether the list has asked the counter since the tab was made.
  bool requested() const { return requested_; }

 private:
  void build();
  void placeRow(const std::vector<std::string>& entries);
  std::shared_ptr<kvxTradeSearchView> list_;
  std::shared_ptr<kvxUITableListView> menu_;
  std::shared_ptr<kvxBaseViewUIView> row_;
  std::vector<std::string> entries_;
  bool built_ = false, requested_ = false;
};

void kvxRegisterTradeTabListView();
