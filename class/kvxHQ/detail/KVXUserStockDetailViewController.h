#pragma once
// The stock detail screen: one security at a time, swiped sideways through the list it was
// opened with (router 3300 / 12051). Up to three detail pages sit in a looping pager holding
// the previous, current and next security, so that a swipe shows a page already loaded;
// only the visible page keeps refreshing and the quote push follows it.
//
// The list is the screen's own copy: an opener changing its array later moves nothing.
// Entries are kvxStockInfo objects or quote-list rows {"Code", "Name", "StockType", ...}.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KVXUIBaseViewController.h"
#include "KVXUserStockDetailTableView.h"
#include "foundation/Value.h"
#include "kvxHqBaseView.h"
#include "kvxMutilScrollView.h"
#include "kvxStockInfo.h"

class KVXUserStockDetailViewController : public KVXUIBaseViewController,
                                         public kvxHqBaseViewDelegate,
                                         public kvxMutilScrollViewDelegate {
 public:
  KVXUserStockDetailViewController();
  ~KVXUserStockDetailViewController() override;
  std::string className() const override { return "KVXUserStockDetailViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void LoadLayoutView() override;
  void linkDownChanged(bool down) override;

  void setStockArray(const ns::Array& rows) { stockArray = rows; }
  void setStockInfo(const kvxStockInfoPtr& stock);
  kvxStockInfoPtr currentStock() const;
  void getStockInfos();
  int64_t getIndexOfStockInfo() const;
  static kvxStockInfoPtr getStockInfoFromDic(const ns::Value& entry);
  void requestAsPageIndex(bool toTop = false);
  void ClearData();
  void OnRequestNewData(const kvxStockInfoPtr& stock);
  void setScrollEnabled(bool enabled);
  void kvxMutilPageViewDidAppear(int64_t page) override;
  std::optional<bool> UpdateData(ui::View& view) override;
  // The badge legend's text; the "Q" line only with the suitability switch on.
  static std::string legendText(bool showSuitable);
  void OnShowStockInfo();
  // The device turned: landscape left or right (3, 4) opens the chart's landscape view,
  // portrait (1) closes it; only with the orientation switch on.
  void deviceOrientationDidChange(int64_t orientation);
  // Posted with the device orientation's number as its object when the device turns.
  static constexpr const char* kDeviceOrientationDidChange = "UIDeviceOrientationDidChangeNotification";

  // The neighbour pages' securities are set this long after the screen's view loads (on
  // the dispatch clock), or at the first swipe if one comes first.
  static constexpr double kNeighboursAfterSeconds = 0.15;
  // True while the neighbour pages still wait for their securities.
  bool neighboursDue() const { return neighboursDue_; }

  // The page shown now, or nullptr without pages.
  std::shared_ptr<KVXUserStockDetailTableView> currentPage() const;
  const std::vector<std::shared_ptr<KVXUserStockDetailTableView>>& pages() const { return pages_; }

  int32_t nTitleType = 257;
  std::shared_ptr<kvxMutilScrollView> pMutilViews;
  int64_t pageIndex = 0;
  int32_t marketType = 0;
  kvxStockInfoPtr preStockInfo, nextStockInfo;
  ns::Array stockArray;
  ui::ButtonPtr btnStockInfo;

 private:
  void subscribePush(const std::shared_ptr<KVXUserStockDetailTableView>& page);
  void sendVisit(const kvxStockInfoPtr& stock);
  // Puts the security shown first on the recently viewed list (最近浏览).
  void recordViewed();
  // The list entry of the current security as a security (the current one when it is not
  // in the list).
  kvxStockInfoPtr currentEntry() const;
  void watchOrientation(bool on);
  bool watchingOrientation_ = false;
  std::vector<std::shared_ptr<KVXUserStockDetailTableView>> pages_;
  bool observing_ = false;
  void fillNeighboursSoon();
  void fillNeighbours();
  bool opening_ = false, neighboursDue_ = false;
  // The view has just loaded and its page asked: the first appearance asks no second time.
  bool askedAtLoad_ = false;
};

// Registers the screen (and its page) under the names the router makes them by.
void kvxRegisterStockDetailScreens();
