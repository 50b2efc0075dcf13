#pragma once
// The fund-flows screen: a strip of markets (the entries of a market menu, "13" from the
// router), a strip of the chosen market's rankings, and one paged ranking list of the
// chosen ranking. A row opens the stock detail screen with the list to page through.
//
//   auto vc = std::make_shared<kvxFundFlowsViewController>();
//   vc->nsMenuID = "13";
//   nav->pushViewController(vc, false);  // the first market's first ranking is requested
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "KVXUIBaseViewController.h"
#include "foundation/Value.h"
#include "kvxHqBaseView.h"
#include "kvxReportListView.h"
#include "kvxUIMarketView.h"
#include "kvxUITableListView.h"

class kvxFundFlowsViewController : public KVXUIBaseViewController,
                                   public kvxHqBaseViewDelegate,
                                   public kvxUIMarketDelegate,
                                   public kvxUITableListViewDelegate {
 public:
  static constexpr double kStripHeight = 38;
  kvxFundFlowsViewController();
  ~kvxFundFlowsViewController() override;
  std::string className() const override { return "kvxFundFlowsViewController"; }

  void viewDidLoad() override;
  void LoadLayoutView() override;
  void SetMenuID(const std::string& menuId);
  std::optional<ns::Dictionary> GetMarketMenu() const;
  // "parameter#id" of the first market's entry; nullopt without one.
  std::optional<std::string> GetnsMenuSelData() const;

  std::optional<bool> kvxUIMarket_DidSelectMarket(kvxUIMarketView& strip, const ns::Dictionary& selection,
                                                  const ns::Dictionary& entry) override;
  std::optional<bool> kvxhqView_setStockCode(ui::View* view, const kvxStockInfoPtr& stock) override;
  std::optional<bool> kvxUITableListView_withMsgType(kvxUITableListView& list, int64_t type,
                                                     const std::optional<std::string>& value) override;

  std::shared_ptr<kvxUINewMarketView> pMarketView, pSubMarketView;
  std::shared_ptr<kvxReportListView> pReportList;
  std::string nsMenuID;
  std::optional<ns::Dictionary> pMenuDict;
  std::string nsFirstID;

 private:
  void chooseMarket(const ns::Dictionary& selection);
  void chooseRanking(const ns::Dictionary& selection);
};

void kvxRegisterFundFlowsScreen();
