#pragma once
// The host screens of the other query lists: the multi-bank depository queries (with the
// fund collection button), the quoted-repo queries and operations (the operation button's
// title by number), the pledge-repo queries, and the transfer system's quote query form,
// whose OK opens the transfer-system query screen with the code and the quote type
// ("OB", "OS", "", "HB", "HS"); and the screens of the pledge-repo and quoted-repo order
// forms. Views of later layers (the pledge-repo list, the forms, the query screen) are made
// by name; a missing one leaves an empty view in its place or does nothing.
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

// A screen around one order form of a later layer, made by name (an empty view until it is
// there): the title, the form below the title bar, no query at load.
class kvxTradeFormHostController : public KVXUIBaseViewController {
 public:
  void viewDidLoad() override;
  void LoadLayoutView() override;
  void OnToolbarMenuClick(ui::Button& button) override;
  virtual std::string FormClass() const = 0;
  virtual std::string ScreenTitle() const = 0;
  // Points left below the form for a bottom bar.
  virtual double BottomBarHeight() const { return 0; }
  const std::shared_ptr<ui::View>& pView() const { return view_; }

 private:
  std::shared_ptr<ui::View> view_;
};

// The pledge-repo orders (13610 to 13613, 50042, 50043, 50045, 50046); the screen's security
// goes to the form once it is loaded.
class kvxUITradeZYHGTradeViewController : public kvxTradeFormHostController {
 public:
  std::string className() const override { return "kvxUITradeZYHGTradeViewController"; }
  static std::string TitleOf(int64_t msg);
  std::string FormClass() const override { return "kvxZYHGTradeView"; }
  std::string ScreenTitle() const override { return TitleOf(nMsgType()); }
  void viewDidLoad() override;
};

// The quoted-repo buy form: "买入"; 44 points below it only with the bottom tool bars on.
class kvxUITradeBJHGViewController : public kvxTradeFormHostController {
 public:
  std::string className() const override { return "kvxUITradeBJHGViewController"; }
  std::string FormClass() const override { return "kvxBJHGOpenView"; }
  std::string ScreenTitle() const override { return kvxTradeScreenTitle(nMsgType(), "买入"); }
  double BottomBarHeight() const override;
};

void kvxRegisterTradeQueryHosts();
