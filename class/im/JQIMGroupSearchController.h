#pragma once
// "公开群": the server's public groups, fifteen a page (1003018), searched by keyword with
// the search key and paged further with the pull-up footer; a tapped group opens its
// preview. Each appearance starts over: the empty keyword, an empty bar, page 1. The
// cancel button shows the last unfiltered first page again without a request.
//
// Every search (appearance, search key, cancel) starts a new generation; an answer of an
// older one never touches the list (a later page only ends the footer's load), so a late
// page of an earlier keyword cannot replace or mix into the list on screen. A failed page
// shows the service's error text and can be asked for again by pulling. Main thread.
//
//   nav->pushViewController(std::make_shared<JQIMGroupSearchController>(), true);
#include <cstdint>
#include <memory>
#include <string>

#include "chat/JQIMLayerUtils.h"
#include "chat/JQIMRefreshFooterView.h"
#include "JQIMXmppRequestHelper.h"
#include "JQIMRoomDB.h"
#include "JQIMSearchBar.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class JQIMGroupSearchController : public ui::ViewController,
                                  public ui::SearchBarDelegate,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
 public:
  JQIMGroupSearchController();
  std::string className() const override { return "JQIMGroupSearchController"; }
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  const std::string& searchKeyWord() const { return searchKeyWord_; }
  int64_t page() const { return page_; }
  int64_t count() const { return count_; }
  std::shared_ptr<JQIMSearchBar> searchBar();
  std::shared_ptr<ui::TableView> resultTableView();
  const JQIMRoomList& dataSource() const { return dataSource_; }
  const JQIMRoomList& firstPageData() const { return firstPageData_; }
  const std::shared_ptr<JQIMRefreshFooterView>& refreshFooter();
  const std::shared_ptr<JQIMLayerUtils>& layerutils() const { return layerutils_; }

  void searchPublicGroupWithSearchKeyWord(const std::string& keyWord, int64_t pageNo);

  // ---- the search bar ----
  void searchBarTextDidBeginEditing(ui::SearchBar& bar) override;
  void searchBarSearchButtonClicked(ui::SearchBar& bar) override;
  void searchBarCancelButtonClicked(ui::SearchBar& bar) override;
  // ---- the table ----
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return static_cast<int64_t>(dataSource_.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  void scrollViewWillBeginDragging(ui::ScrollView&) override;

 private:
  void handleAnswer(const JQIMXmppResultVo& r, const std::string& keyWord, int64_t pageNo, uint64_t generation);
  void showLoading();

  std::string searchKeyWord_;
  int64_t page_ = 1;
  int64_t count_ = 15;
  std::weak_ptr<JQIMSearchBar> searchBar_;
  std::weak_ptr<ui::TableView> resultTableView_;
  JQIMRoomList dataSource_;
  JQIMRoomList firstPageData_;
  std::shared_ptr<JQIMRefreshFooterView> refreshFooter_;
  std::shared_ptr<JQIMLayerUtils> layerutils_;
  // Bumped by every new search; answers of older ones are stale.
  uint64_t generation_ = 0;
  // The generation whose request showed the busy indicator.
  uint64_t loadingGeneration_ = 0;
};
