#pragma once
// The host screens of the other query lists: the multi-bank depository queries (with the
// fund collection button), the quoted-repo queries and operations (the operation button's
// title by number), the pledge-repo queries, and the transfer system's quote query form,
// whose OK opens the transfer-system query screen with the code and the quote type
// ("OB", "OS", "", "HB", "HS"). Views of later layers (the pledge-repo list, the quote form,
// the query screen) are made by name; a missing one leaves a placeholder or does nothing.
//
//   auto vc = kvxMakeScreen("kvxUITradeBJHGSearchViewController");
//   kvxSetScreenMsgType(vc, 13843);        // "预约提前购回", button "购回|6807"
//   nav->pushViewController(vc, true);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXUIBaseViewController.h"
#include "kvxTradeListHostController.h"

class kvxUIDFCGSearchViewController : public kvxTradeListHostController {
 public:
  std::string className() const override { return "kvxUIDFCGSearchViewController"; }
  static std::string TitleOf(int64_t msg);
  static std::vector<std::string> ToolEntriesOf(int64_t msg);
  std::vector<std::string> ToolEntries() const override { return ToolEntriesOf(nMsgType()); }
  std::string ScreenTitle() const override { return TitleOf(nMsgType()); }
  void OnToolbarMenuClick(ui::Button& button) override;

 protected:
  std::shared_ptr<kvxTradeSearchView> MakeList() override;
};

class kvxUITradeBJHGSearchViewController : public kvxTradeListHostController {
 public:
  std::string className() const override { return "kvxUITradeBJHGSearchViewController"; }
  static std::string TitleOf(int64_t msg);
  static std::vector<std::string> ToolEntriesOf(int64_t msg);
  std::vector<std::string> ToolEntries() const override { return ToolEntriesOf(nMsgType()); }
  std::string ScreenTitle() const override { return TitleOf(nMsgType()); }
  void OnToolbarMenuClick(ui::Button& button) override;

 protected:
  std::shared_ptr<kvxTradeSearchView> MakeList() override;
};

class kvxUITradeZYHGSearchViewController : public kvxTradeListHostController {
 public:
  std::string className() const override { return "kvxUITradeZYHGSearchViewController"; }
  static std::string TitleOf(int64_t msg);
  std::vector<std::string> ToolEntries() const override { return {"详细|6808", "刷新|6802"}; }
  std::string ScreenTitle() const override { return TitleOf(nMsgType()); }
  void OnToolbarMenuClick(ui::Button& button) override;

 protected:
  std::shared_ptr<kvxTradeSearchView> MakeList() override;
};

// The transfer system's quote query form: "确定|6801" and "清空|6803" when the bottom tool
// bars are on; no query at load.
class kvxUISBTradeHQSelectViewController : public KVXUIBaseViewController {
 public:
  std::string className() const override { return "kvxUISBTradeHQSelectViewController"; }
  // The quote type sent for a type text; nullopt for a text it does not know.
  static std::optional<std::string> QuoteTypeOf(const std::string& text);

  void viewDidLoad() override;
  void LoadLayoutView() override;
  void OnToolbarMenuClick(ui::Button& button) override;
  // Opens the transfer-system query screen for the form's code and type; nothing when no
  // type is chosen or the screen class is not there.
  void OnOK() override;
  const std::shared_ptr<ui::View>& pView() const { return view_; }

 private:
  std::shared_ptr<ui::View> view_;
};

void kvxRegisterTradeQueryHosts();
