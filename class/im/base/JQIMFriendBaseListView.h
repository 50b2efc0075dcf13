#pragma once
// The base of every people list of the messaging screens (friends, friends to invite, members
// to mention, followed service accounts): a search bar on top with its search overlay, and a
// plain table below it whose section 0 holds the entry rows of `setGroup` and whose sections
// 1... hold the people by initial letter ("  A" headers, "#" last), with a letter index at the
// right edge (the search symbol first) and `footLabel` as the table's footer.
//
// The base builds the sections, headers, index and search overlay; a subclass fills
// `setGroup`, draws every cell (the base gives empty ones), reacts to taps and writes the
// footer text. reloadData sorts and groups on the list's own serial queue "friendQueue" (so
// reloads are built one after another, in call order, and the last call's list is the one
// shown) and swaps the sections in on the main queue just before the table reloads; the
// queued work keeps the view only weakly. Everything else runs on the main thread.
//
//   class JQIMFriendView : public JQIMFriendBaseListView {
//    public:
//     static std::shared_ptr<JQIMFriendView> initWithFrame(const cg::Rect& frame,
//                                                          const std::shared_ptr<JQIMFriendViewDelegate>& owner) {
//       auto view = create<JQIMFriendView>(frame, owner);
//       view->setSetGroup(JQIMHelper::getFriensListItemsGroup());
//       return view;
//     }
//     using JQIMFriendBaseListView::JQIMFriendBaseListView;
//     void reloadData(const std::optional<JQIMUserList>& users) override {
//       JQIMFriendBaseListView::reloadData(users);  // first: the sections follow later
//       if (users) footLabel()->setText(users->empty() ? "暂无联系人" : ...);
//     }
//     ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
//   };
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JQIMFriendViewDelegate.h"
#include "JQIMSearchBar.h"
#include "JQIMSettingItem.h"
#include "dispatch/Queue.h"
#include "ui/Alert.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class JQIMFriendSearchView;

class JQIMFriendBaseListView : public ui::View,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public ui::SearchBarDelegate,
                               public ui::ActionSheetDelegate {
 public:
  static constexpr const char* kQueueLabel = "friendQueue";
  static constexpr double kSearchBarHeight = 44;
  // The navigation and status bars above the list.
  static constexpr double kBarsHeight = 64;
  static constexpr double kRowHeight = 55;
  static constexpr double kHeaderHeight = 20;
  static constexpr double kFooterHeight = 50;

  // A list with no entry rows and no people; the owner is held weakly.
  static std::shared_ptr<JQIMFriendBaseListView> initWithFrame(const cg::Rect& frame,
                                                               const std::shared_ptr<JQIMFriendSearchDelegate>& delegate);
  // Use initWithFrame (or create, for a subclass): the views need the shared object.
  explicit JQIMFriendBaseListView(const cg::Rect& frame);
  ~JQIMFriendBaseListView() override;
  std::string className() const override { return "JQIMFriendBaseListView"; }

  // With a list: the sections are rebuilt from it off the main thread, then the table
  // reloads. nullopt: the table only reloads, the sections stay. Subclasses call this first,
  // then set their footer text.
  virtual void reloadData(const std::optional<JQIMUserList>& users);
  // The search bar goes; the table starts at the top, 64 points shorter than the view.
  void hideSearchBar();

  // ---- fields ----
  std::shared_ptr<JQIMFriendSearchDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<JQIMFriendSearchDelegate>& d) { delegate_ = d; }
  // The entry rows of section 0; an empty group until a subclass sets one (the table
  // reloads; nullptr is the empty group).
  const JQIMSettingGroup::Ptr& setGroup() const { return setGroup_; }
  void setSetGroup(JQIMSettingGroup::Ptr group);
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  // Element k holds the people of table section k + 1, in display order.
  const std::vector<JQIMUserList>& dataList() const { return dataList_; }
  // The index titles and section headers: the search symbol, then one letter per section.
  const std::vector<std::string>& sectionTitle() const { return sectionTitle_; }
  // The person of the row last highlighted in a letter section.
  const JQIMUserRef& selectUser() const { return selectUser_; }
  void setSelectUser(JQIMUserRef user) { selectUser_ = std::move(user); }
  const std::shared_ptr<ui::Label>& footLabel() const { return footLabel_; }
  // Made on first use: full width, 44 high, "搜索".
  const std::shared_ptr<JQIMSearchBar>& searchBar();
  // Made on first use over the table, serving the search bar; its search delegate is the
  // list's delegate.
  const std::shared_ptr<JQIMFriendSearchView>& searchController();
  const gcd::QueuePtr& friendQueue() const { return friendQueue_; }
  // The person at a row of a letter section; nullptr in section 0 or past the data.
  JQIMUserRef userAtIndexPath(const ui::IndexPath& ip) const;

  // ---- the table ----
  int64_t numberOfSectionsInTableView(ui::TableView&) override;
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  // An empty cell: subclasses draw their own.
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t section) override;
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, int64_t section) override;
  std::vector<std::string> sectionIndexTitlesForTableView(ui::TableView&) override { return sectionTitle_; }
  // The search symbol (index 0) scrolls the search bar into view and picks no section (-1);
  // a letter picks its section.
  int64_t sectionForSectionIndexTitle(ui::TableView& table, const std::string& title, int64_t index) override;
  void didHighlightRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;

 protected:
  // Makes a list of class T (constructible from a frame) and sets it up as initWithFrame does.
  template <class T>
  static std::shared_ptr<T> create(const cg::Rect& frame, const std::shared_ptr<JQIMFriendSearchDelegate>& delegate) {
    auto view = std::make_shared<T>(frame);
    view->setUp(delegate);
    return view;
  }
  // Main thread, after new sections came in and the table reloaded.
  virtual void sectionsDidReload() {}

 private:
  void setUp(const std::shared_ptr<JQIMFriendSearchDelegate>& delegate);
  void drawView();
  std::weak_ptr<JQIMFriendSearchDelegate> delegate_;
  JQIMSettingGroup::Ptr setGroup_;
  std::shared_ptr<ui::TableView> tableView_;
  std::vector<JQIMUserList> dataList_;
  JQIMUserRef selectUser_;
  std::vector<std::string> sectionTitle_;
  std::shared_ptr<ui::Label> footLabel_;
  std::shared_ptr<JQIMSearchBar> searchBar_;
  std::shared_ptr<JQIMFriendSearchView> searchController_;
  gcd::QueuePtr friendQueue_;
};
