#pragma once
// The pledge repo form and queries. One form serves four modes by message type: a bond into
// pledge (13610/50042: 607, then 600), out of pledge (13611/50043: 608, then 601), financing
// repo (13612/50045: 150, then 602) and lending repo (13613/50046: 150, then 603). The queries
// (13660 to 13664, 50044 to 50048) are the generic trade list with their function numbers.
// Quantities count in sheets ("张") for an account type beginning "SZ", else in hands ("手").
// Main queue only; only the answer to the latest request is taken.
//
//   auto form = kvxZYHGTradeView::make();
//   form->setNMsgType(13610);
//   host->addSubview(form);
//   form->setFrame(bounds);     // the code's sixth character asks 607
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kvxBaseTradeView.h"
#include "kvxRepoFormCommon.h"
#include "kvxTradeListHostController.h"
#include "kvxTradeSearchView.h"
#include "kvxUIBaseViewDelegate.h"

class kvxUIButton;
class kvxUIDroplistView;

// "张" for an account type beginning "SZ" (any case), else "手".
std::string kvxZYHGUnit(const std::string& accountType);

class kvxZYHGTradeView : public kvxBaseTradeView,
                         public kvxUIBaseViewTextDelegate,
                         public kvxUIButtonDelegate,
                         public kvxUIDroplistViewDelegate {
 public:
  enum class Mode { None, BondIn, BondOut, Financing, Lending };
  static constexpr int32_t kConfirmTag = 4369;
  static Mode ModeOf(int64_t msg);
  static std::string DefaultTitle(int64_t msg);
  static std::shared_ptr<kvxZYHGTradeView> make();
  std::string className() const override { return "kvxZYHGTradeView"; }

  void setNMsgType(int64_t type) { nMsgType = type; }
  Mode mode() const { return ModeOf(nMsgType); }
  void setFrame(const cg::Rect& f) override;
  void ClearData() override;
  void ClearDataWithOutCode() override;
  void OnRefresh() override;
  void OnTrade(bool confirmed);
  void OnSelectAccountAtIndex(int64_t index);
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;

  void kvxUIBaseView_textchange(ui::View& control, const std::string& text) override;
  void OnButtonClick(kvxUIButton& button) override;
  void kvxDroplistView_didSelectIndex(kvxUIDroplistView& list, int64_t index) override;

  ui::View* control(int64_t tag) const;
  std::string textOf(int64_t tag) const;
  void setTextOf(int64_t tag, const std::string& text);

  std::shared_ptr<ui::View> kvxTradeView;
  std::vector<std::map<std::string, std::string>> ayAccountInfo;
  std::string CurStockCode;

 protected:
  kvxZYHGTradeView() = default;

 private:
  std::shared_ptr<kvxZYHGTradeView> self();
  void build();
  void setUnit(const std::string& accountType);
  void dealBond(kvxNewMSParse& a);
  void dealRepo(kvxNewMSParse& a);
  kvxRepoControls controls_;
  std::vector<std::pair<int64_t, std::shared_ptr<ui::View>>> rows_;
  kvxRepoOrderSend orderSend_;
};

class kvxZYHGSearchView : public kvxTradeSearchView {
 public:
  static std::shared_ptr<kvxZYHGSearchView> make();
  std::string className() const override { return "kvxZYHGSearchView"; }
  static std::optional<std::string> FunctionOf(int64_t msg);
  std::string GetReqAction(int64_t msg) override;
  void AddSearchInfo(ns::Dictionary& request) override;

 protected:
  kvxZYHGSearchView() = default;
};

// The forms by name ("kvxZYHGTradeView", "kvxZYHGSearchView"), for the pledge-repo host
// screens of the query layer.
void kvxRegisterPledgeRepoScreens();
