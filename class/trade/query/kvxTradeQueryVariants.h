#pragma once
// The query lists whose accounts or markets query differently: the credit account
// (kvxRZRQSearchView: its own functions after the configurable entry, token kind "1"), the
// transfer system's quotes (kvxSBTradeSearchView: code and quote type), the multi-bank
// depository (kvxDFCGSearchView: today's dates for the internal transfers) and quoted repo
// (kvxBJHGSearchView: stop, terminate early or repurchase the selected contract after
// "确定要对该委托进行处理吗？"). The last three know only their own tables.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "KVXUIMessageBox.h"
#include "kvxTradeSearchView.h"

class kvxRZRQSearchView : public kvxTradeSearchView {
 public:
  std::string className() const override { return "kvxRZRQSearchView"; }
  static std::shared_ptr<kvxRZRQSearchView> make();
  static std::optional<std::string> OwnAction(int64_t msg);
  std::string GetReqAction(int64_t msg) override;
  void AddSearchInfo(ns::Dictionary& request) override;
  bool OnToolbarMenuClick(int64_t tag) override;

 protected:
  kvxRZRQSearchView() = default;
  std::string TokenType() const override { return "1"; }
  bool AsksWholeList(int64_t) const override { return false; }
};

class kvxSBTradeSearchView : public kvxTradeSearchView {
 public:
  std::string className() const override { return "kvxSBTradeSearchView"; }
  static std::shared_ptr<kvxSBTradeSearchView> make();
  std::string GetReqAction(int64_t msg) override;
  void AddSearchInfo(ns::Dictionary& request) override;
  std::optional<std::string> nsStock, nsHQType;

 protected:
  kvxSBTradeSearchView() = default;
};

class kvxDFCGSearchView : public kvxTradeSearchView {
 public:
  std::string className() const override { return "kvxDFCGSearchView"; }
  static std::shared_ptr<kvxDFCGSearchView> make();
  std::string GetReqAction(int64_t msg) override;
  void AddSearchInfo(ns::Dictionary& request) override;
  bool OnToolbarMenuClick(int64_t tag) override;
  // Today as yyyyMMdd (China Standard Time); a test may set the clock.
  std::function<double()> now;

 protected:
  kvxDFCGSearchView() = default;
};

class kvxBJHGSearchView : public kvxTradeSearchView, public KVXUIMessageBoxDelegate {
 public:
  std::string className() const override { return "kvxBJHGSearchView"; }
  static std::shared_ptr<kvxBJHGSearchView> make();
  std::string GetReqAction(int64_t msg) override;
  void AddSearchInfo(ns::Dictionary& request) override;
  void DealIndexData(kvxNewMSParse& answer) override;
  bool OnToolbarMenuClick(int64_t tag) override;
  // Not confirmed: the checks and the box; confirmed: the request of the box's contract.
  bool OnWithDraw(bool confirmed);
  void KVXUIMessageBox_clickedButtonAtIndex(KVXUIMessageBox& box, int64_t index) override;
  int64_t nBeginIndex = -1;

 protected:
  kvxBJHGSearchView() = default;

 private:
  std::optional<std::pair<std::string, std::string>> pending_;  // contract, date
};
