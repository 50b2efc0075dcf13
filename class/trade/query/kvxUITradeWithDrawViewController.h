#pragma once
// The order withdraw screen of the ordinary account: the title, today's orders (or the
// withdrawable ones) in a kvxTradeWithDrawView and the bottom bar "详细", "刷新", "撤单". The
// list does the requests and the withdraw; the screen routes the buttons and the row
// detail's previous/next to it. The router reuses an open one and only asks its list again.
//
//   auto vc = std::make_shared<kvxUITradeWithDrawViewController>();
//   vc->setNMsgType(12341);
//   nav->pushViewController(vc, true);
#include <memory>
#include <string>
#include <vector>

#include "kvxTradeListHostController.h"

class kvxTradeWithDrawView;

class kvxUITradeWithDrawViewController : public kvxTradeListHostController {
 public:
  std::string className() const override { return "kvxUITradeWithDrawViewController"; }
  static std::string TitleOf(int64_t msg);

  std::vector<std::string> ToolEntries() const override { return {"详细|6808", "刷新|6802", "撤单|6807"}; }
  std::string ScreenTitle() const override { return TitleOf(nMsgType()); }
  void OnToolbarMenuClick(ui::Button& button) override;
  std::shared_ptr<kvxTradeWithDrawView> pWithDrawView() const;

 protected:
  std::shared_ptr<kvxTradeSearchView> MakeList() override;
};

// The query menu screen: one query list by message number; 3821 and 3822 turn the same
// screen into the funds or the positions list.
class kvxUITradeSearchViewController : public kvxTradeListHostController {
 public:
  std::string className() const override { return "kvxUITradeSearchViewController"; }
  static std::string TitleOf(int64_t msg);
  static std::vector<std::string> ToolEntriesOf(int64_t msg);

  std::vector<std::string> ToolEntries() const override { return ToolEntriesOf(nMsgType()); }
  std::string ScreenTitle() const override { return TitleOf(nMsgType()); }
  void OnToolbarMenuClick(ui::Button& button) override;
  std::shared_ptr<kvxTradeSearchView> pSearchView() const { return hostedList(); }

 protected:
  std::shared_ptr<kvxTradeSearchView> MakeList() override;
};

// The transfer system's withdraw screen (3908, 3910, 13041, 13042): kvxSBTradeWithDrawView,
// no withdraw button for the trade list (3910, 13042).
class kvxUISBTradeWithDrawViewController : public kvxTradeListHostController {
 public:
  std::string className() const override { return "kvxUISBTradeWithDrawViewController"; }
  std::vector<std::string> ToolEntries() const override;
  std::string ScreenTitle() const override;
  void OnToolbarMenuClick(ui::Button& button) override;

 protected:
  std::shared_ptr<kvxTradeSearchView> MakeList() override;
};

// The plain query screen the router opens for 5808: the given title (else the system's
// main title), the list over the whole height, no bottom bar.
class kvxCommRequstViewController : public kvxTradeListHostController {
 public:
  std::string className() const override { return "kvxCommRequstViewController"; }
  std::vector<std::string> ToolEntries() const override { return {}; }
  std::string ScreenTitle() const override;
  double BottomBarHeight() const override { return 0; }
  void OnToolbarMenuClick(ui::Button& button) override;

 protected:
  std::shared_ptr<kvxTradeSearchView> MakeList() override;
};

void kvxRegisterTradeQueryScreens();
