#pragma once
// The options account's lists: 当日委托 (17620, function 5412), 当日成交 (17621, function
// 5413), 持仓查询 (17622, the positions of every side, 5410) and 行权查询 (17623, the day's
// exercises, 5412 with "octype" "X"), 资金查询 (17624, 116) and 资金流水 (17625, the days before
// today, 125), asked with the options token, in the query list's grid, and the
// screen that hosts one ("详细", "刷新" below it). The options query page links them; the
// router opens them behind the options login and refreshes an open one.
//
//   auto vc = kvxMakeScreen("kvxOptionSearchViewController");
//   kvxSetScreenMsgType(vc, 17620);
//   kvxPushOnCurrent(vc, false);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kvxTradeSearchView.h"
#include "kvxUITradeWithDrawViewController.h"

class kvxOptionSearchView : public kvxTradeSearchView {
 public:
  std::string className() const override { return "kvxOptionSearchView"; }
  static std::shared_ptr<kvxOptionSearchView> make();
  // The function of an options list number; nullopt for other numbers.
  static std::optional<std::string> OptionAction(int64_t msg);
  static std::string TitleOf(int64_t msg);
  std::string GetReqAction(int64_t msg) override;
  void AddSearchInfo(ns::Dictionary& request) override;

 protected:
  kvxOptionSearchView() = default;
  std::string TokenType() const override { return "8"; }
};

class kvxOptionSearchViewController : public kvxUITradeSearchViewController {
 public:
  std::string className() const override { return "kvxOptionSearchViewController"; }
  std::vector<std::string> ToolEntries() const override { return {"详细|6808", "刷新|6802"}; }
  std::string ScreenTitle() const override { return kvxOptionSearchView::TitleOf(nMsgType()); }

 protected:
  std::shared_ptr<kvxTradeSearchView> MakeList() override { return kvxOptionSearchView::make(); }
};

void kvxRegisterOptionDayLists();
