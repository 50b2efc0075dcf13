#pragma once
// "查找公众号": the server's service accounts by a keyword, 15 a page (1003005), searched on
// the keyboard's search key (an empty keyword too); pulling up past the last row asks for
// the next page. An empty page ends the paging; a failed page is asked again by the next
// pull; a page that comes back after a new search started is dropped. Cancel empties the
// list and sends nothing. A row opens the account's information screen. Main thread.
//
//   nav->pushViewController(std::make_shared<JQIMOfficalSearchController>(), true);
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chat/JQIMLayerUtils.h"
#include "JQIMUserDB.h"
#include "JQIMXmppRequestHelper.h"
#include "chat/JQIMRefreshFooterView.h"
#include "JQIMSearchBar.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class JQIMOfficalSearchController : public ui::ViewController,
                                    public ui::SearchBarDelegate,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
 public:
  static constexpr const char* kFooterText = "关注公众号，获得更多服务和资讯";
  JQIMOfficalSearchController();
  std::string className() const override { return "JQIMOfficalSearchController"; }

  const std::string& searchKeyWord() const { return searchKeyWord_; }
  int64_t page() const { return page_; }
  int64_t count() const { return count_; }
  std::shared_ptr<JQIMSearchBar> searchBar();
  std::shared_ptr<ui::TableView> resultTableView();
  const std::vector<JQIMUserRef>& dataSource() const { return dataSource_; }
  const std::shared_ptr<JQIMRefreshFooterView>& refreshFooter() const { return refreshFooter_; }
  const std::shared_ptr<JQIMLayerUtils>& layerutils();

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void viewWillLayoutSubviews() override;
  void searchOfficialAccountWithSearchKeyWord(const std::string& keyword, int64_t pageNo);

  void searchBarTextDidBeginEditing(ui::SearchBar& bar) override;
  void searchBarSearchButtonClicked(ui::SearchBar& bar) override;
  void searchBarCancelButtonClicked(ui::SearchBar& bar) override;
  void scrollViewWillBeginDragging(ui::ScrollView&) override;
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 80; }
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;

 private:
  void setupUI();
  void handleReply(const JQIMResultVoRef& r, int64_t pageNo);
  std::string searchKeyWord_;
  int64_t page_ = 1;
  int64_t count_ = 15;
  std::weak_ptr<JQIMSearchBar> searchBar_;
  std::weak_ptr<ui::TableView> resultTableView_;
  std::vector<JQIMUserRef> dataSource_;
  std::shared_ptr<JQIMRefreshFooterView> refreshFooter_;
  std::shared_ptr<JQIMLayerUtils> layerutils_;
};
