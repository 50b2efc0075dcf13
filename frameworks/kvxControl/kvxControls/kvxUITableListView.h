#pragma once
// A menu tree shown as a sectioned list: each top-level item is a section with a tappable
// header, its visible descendants the rows under it. A tap opens or closes an item (with
// expand-all) or hands it to the owner, and the list marks it selected. Items come from an
// array of dictionaries, a named list of a property-list file, or a market-menu outline file.
//
// Main thread only; the owner is held weakly.
//
//   auto menu = kvxUITableListView::initWithFrame(cg::Rect(0, 64, 375, 500));
//   menu->kvxdelegate = owner;  // a kvxUITableListViewDelegate
//   menu->setPlistfile("kvxTestMenu", "trade");
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXOutLineData.h"
#include "kvxUITableListCellView.h"
#include "kvxUITableListInfo.h"
#include "ui/TableView.h"

class kvxUITableListView;

// Every operation is optional; the defaults say "not implemented".
class kvxUITableListViewDelegate {
 public:
  virtual ~kvxUITableListViewDelegate() = default;
  // The handled flag; nullopt when not implemented. value is nullopt when sent by SetMsgType.
  virtual std::optional<bool> kvxUITableListView_withMsgType(kvxUITableListView&, int64_t /*type*/,
                                                             const std::optional<std::string>& /*value*/) {
    return std::nullopt;
  }
  virtual void kvxUITableListView_didSelectCell(kvxUITableListView&, const kvxUITableListInfoPtr&) {}
  virtual void kvxUITableListView_didSelectSection(kvxUITableListView&, const kvxUITableListInfoPtr&) {}
  virtual bool respondsToDealWithMenu() const { return false; }
  virtual void DealWithMenu(int64_t /*type*/, const std::string& /*param*/, const std::vector<std::string>* /*fields*/) {}
};

class kvxUITableListView : public ui::View,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public kvxUITableListSectionDelegate {
 public:
  explicit kvxUITableListView(const cg::Rect& frame = cg::Rect());
  static std::shared_ptr<kvxUITableListView> initWithFrame(const cg::Rect& frame);
  std::string className() const override { return "kvxUITableListView"; }

  void setAyListInfo(const ns::Array& items);
  void setPlistfile(const std::string& file, const std::string& listname);
  void setMarketMenu(const std::string& file);
  void setAyHiddenList(std::vector<std::string> list) { ayHiddenList = std::move(list); }
  bool menuShouldHidden(const std::string& name) const;
  void setNFixBackColor(int64_t v);
  void setTableCornerRadius(double r);

  void reloadData();
  void setFrame(const cg::Rect& frame) override;
  double getShowMaxHeight() const;

  void SetMsgType(int64_t type);
  void CancelSelected(const kvxUITableListInfoPtr& item);
  void CancelSelectedWithID(int64_t type);
  kvxUITableListInfoPtr searchTableListInfo(const kvxUITableListInfoPtr& item, int64_t type);

  // Table data source and delegate.
  int64_t numberOfSectionsInTableView(ui::TableView&) override;
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t) override;
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, int64_t section) override;
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  bool sectionHeaderView_sectionOpened(kvxUITableListSectionView*, int64_t section) override;
  bool sectionHeaderView_sectionClosed(kvxUITableListSectionView*, int64_t section) override;

  std::vector<kvxUITableListInfoPtr> aylist;
  std::shared_ptr<KVXOutLineData> kvxOutlineData;
  std::shared_ptr<ui::TableView> tableview;
  std::weak_ptr<ns::Object> kvxdelegate;
  std::optional<ns::Dictionary> tableproperty;
  bool bRound = true;
  bool bExpandALL = false;
  bool bLocalTitle = true;
  bool isMarketMenu = false;
  int64_t nFixBackColor = 0;
  std::string nsHiddenMenuID;
  std::vector<std::string> ayHiddenList;
  std::optional<std::string> nsSelectedTitle;
  double sectionheight = 44;

 private:
  std::shared_ptr<kvxUITableListViewDelegate> delegate() const;
  void clearAllSelections();
  void select(const kvxUITableListInfoPtr& item, bool reload);
  // The handled-message path; true when the owner took the item.
  bool handledMessage(const kvxUITableListInfoPtr& item);
  void dealWithMenu(const kvxUITableListInfoPtr& item);
  std::string marketKey(const kvxUITableListInfoPtr& item) const;
  double property(const char* key) const;
  void fitTable();
  std::map<int64_t, ui::ViewPtr> headers_;
};
