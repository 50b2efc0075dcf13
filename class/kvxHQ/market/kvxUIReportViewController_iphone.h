#pragma once
// The ranking list screen: one server-side list shown page by page (a market ranking, the
// watch list or the recent stocks with quotes, a sector list, a sector's members). The
// screen chooses what to ask for; its paged list view sends the requests, draws, pages and
// re-sorts. Around the list: the market bar of the current market menu (sub-menu entries
// open a drop-down list), a sector header for member lists, and what a row tap opens.
//
// Opened by the router (3201/12002 with a menu id, 1193046 with a dictionary, 20199 for a
// sector's members); it only sets properties before the screen is shown.
//
//   auto vc = std::make_shared<kvxUIReportViewController_iphone>();
//   vc->RequestDefaultMenuData("7");     // the first shown entry of menu "7"
//   nav->pushViewController(vc, false);  // viewDidLoad requests the first page
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "KVXUIBaseViewController.h"
#include "KVXUIStockDetailHeaderView.h"
#include "foundation/Value.h"
#include "kvxBlockIndexInfo.h"
#include "kvxHqBaseView.h"
#include "kvxReportListView.h"
#include "kvxUIMarketView.h"
#include "kvxUITableListView.h"

class kvxUIReportViewController_iphone : public KVXUIBaseViewController,
                                         public kvxHqBaseViewDelegate,
                                         public kvxUIMarketDelegate,
                                         public kvxUITableListViewDelegate {
 public:
  static constexpr double kMarketBarHeight = 35;
  static constexpr int64_t kMorePanelTag = 30840;
  kvxUIReportViewController_iphone();
  ~kvxUIReportViewController_iphone() override;
  std::string className() const override { return "kvxUIReportViewController_iphone"; }

  // The member list of a sector or money-flow ranking entry (actions 20196 and 20640..20643):
  // this screen, found or made, asks for the members of `stock` (20199 for a sector, the
  // action + 10 for a flow) under its name, pushed when new. True when it opened, false when no
  // screen could be made, nullopt for another action (or no security).
  static std::optional<bool> openMemberList(const kvxStockInfoPtr& stock, const std::string& action);

  // Router set-up (nothing is sent).
  void RequestDefaultMenuData(const std::string& menuId) { RequestDefaultMenuData(menuId, std::string()); }
  void RequestDefaultMenuData(const std::string& menuId, const std::string& showId);
  void SetMenuID(const std::string& menuId);
  std::optional<ns::Dictionary> GetMarketMenu() const;
  void setTitle(const std::string& title) override;

  // Configures the list and asks for its first page; action < 1 means nsReqAction, a
  // missing parameter nsReqParam (when not empty).
  void RequestData(int64_t action, const std::optional<std::string>& param);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidUnload();
  void LoadLayoutView() override;
  void OnUserStockChanged(const std::string& name);
  // The bottom tool bar's items (tablet, where the base shows a tool bar; only with the
  // setting "ShowbottomTool" on): "KVXToolUserStock" for the watch list, else the default.
  void CreateToolBar();
  // Opens or closes the more panel (tag 30840) with the entries of "KVXToolbarMoreUserStock"
  // (watch list) or "KVXToolbarMoreHQ"; without entries nothing happens.
  void OnMoreToggle();
  void OnBtnEditUserStock();
  void OnToolbarMenuClick(ui::Button& button) override;
  // A more-panel cell: its function with the code of the list's current row.
  void kvxNineGridView_clickCellData(kvxUINineGridView* grid, const kvxNineCellDataPtr& data) override;

  std::optional<bool> kvxhqView_setStockCode(ui::View* view, const kvxStockInfoPtr& stock) override;
  std::optional<bool> kvxBlockIndexInfo_updateInfo(ui::View* sender, const ns::Array& info) override;
  std::optional<bool> kvxUIMarket_DidSelectMarket(kvxUIMarketView& bar, const ns::Dictionary& selection,
                                                  const ns::Dictionary& entry) override;
  std::optional<bool> kvxUITableListView_withMsgType(kvxUITableListView& list, int64_t type,
                                                     const std::optional<std::string>& value) override;

  // The header height of kinds 5 and 6 by the setting "kvxReportBlockType"; 0 for others.
  double headerHeight() const;

  std::shared_ptr<kvxReportListView> pReportGrid;
  std::shared_ptr<kvxUIMarketView> pMarketView;
  std::shared_ptr<kvxUITableListView> pMenuView;
  std::shared_ptr<kvxBlockIndexInfo> pQuoteView;
  std::shared_ptr<KVXUIStockDetailHeaderView> pBlockHeader;
  std::shared_ptr<kvxBlockHeaderView> pBlockHeaderEx;
  std::string nsReqAction, nsReqParam;
  bool hasReqParam = false;
  int64_t nReportType = 0;
  std::string nsMenuID;
  std::optional<ns::Dictionary> pMenuDict;
  std::string nsCurrentID;
  std::string nsOrdered;
  std::string nsDirection;
  std::string nsLead;
  int64_t nMarketPosition = 0;

 private:
  std::shared_ptr<kvxUIReportViewController_iphone> selfReport();
  void requestWatchOrRecent();
  bool bFirst = false;
  bool observing_ = false;
};

// Registers the screen by name with the operations the router tells it.
void kvxRegisterReportListScreen();
