#pragma once
// The contacts tab's view: the user's friends by friend group, one collapsible section per
// group whose header names the group and counts "online/all", the members as rows (online
// first, as the owner orders them), a search bar over the stored friends, and a long press
// on a header that offers "分组管理". The view raises "JQIMPacketFriendClickEvent" (the
// friend as user info) and "JQIMPacketManageEvent" up the responder chain; it writes the
// open state of a toggled group into the owner's map, which the owner saves. Main thread.
//
//   auto list = std::make_shared<JQIMPacketListView>(view()->bounds());
//   view()->addSubview(list);
//   list->setDataGroups(entries, statusMap);   // again whenever the groups change
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JQIMRecords.h"
#include "JQIMSearchBar.h"
#include "JQIMSearchView.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"
#include "ui/TableView.h"

// A friend group as the list shows it: the group, and 1 when it is open, 0 when closed.
struct JQIMPacketGroupEntry {
  std::shared_ptr<JQIMUserGroup> data;
  int64_t expanded = 0;
};
using JQIMPacketGroupEntryRef = std::shared_ptr<JQIMPacketGroupEntry>;
// Group id to 1 (open) or 0 (closed), shared by the list screen and its view.
using JQIMPacketStatusMap = std::shared_ptr<ns::Dictionary>;

class JQIMPacketSearchViewDelegate {
 public:
  virtual ~JQIMPacketSearchViewDelegate() = default;
  virtual std::optional<std::vector<std::shared_ptr<JQIMUser>>> textDidChange(const std::string&) { return std::nullopt; }
  virtual bool toChat(const std::shared_ptr<JQIMUser>&) { return false; }
};

// The search overlay: the delegate's friends for each change of the text, as friend rows;
// a chosen one closes the search and goes to the delegate's toChat.
class JQIMPacketSearchView : public JQIMSearchView {
 public:
  static std::shared_ptr<JQIMPacketSearchView> initWithFrame(const cg::Rect& frame,
                                                             const std::shared_ptr<ui::SearchBar>& bar);
  explicit JQIMPacketSearchView(const cg::Rect& frame) : JQIMSearchView(frame) {}
  std::string className() const override { return "JQIMPacketSearchView"; }
  void setSearchDelegate(const std::shared_ptr<JQIMPacketSearchViewDelegate>& d) { searchDelegate_ = d; }
  std::shared_ptr<JQIMPacketSearchViewDelegate> searchDelegate() const { return searchDelegate_.lock(); }

  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 60; }
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;

 protected:
  std::optional<Results> searchText(const std::string& text) override;
  void searchResult(const std::string&) override {}

 private:
  std::weak_ptr<JQIMPacketSearchViewDelegate> searchDelegate_;
};

class JQIMPacketHeaderView : public ui::View {
 public:
  explicit JQIMPacketHeaderView(std::string reuseIdentifier = "headerIdentifier");
  std::string className() const override { return "JQIMPacketHeaderView"; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }

  const std::shared_ptr<ui::ImageView>& arrowImageView() const { return arrowImageView_; }
  const std::shared_ptr<ui::Label>& groupTitleLabel() const { return groupTitleLabel_; }
  const std::shared_ptr<ui::Label>& onlineNumberLabel() const { return onlineNumberLabel_; }
  const std::shared_ptr<ui::View>& bottomLine() const { return bottomLine_; }
  const JQIMPacketGroupEntryRef& groupDic() const { return groupDic_; }
  // The name, "online/all", and the arrow by the entry's open state.
  void setGroupDic(const JQIMPacketGroupEntryRef& entry);
  void setSectionStatus(bool open);
  void layoutSubviews() override;

 private:
  void addAllSubViews();
  std::string reuseIdentifier_;
  std::shared_ptr<ui::ImageView> arrowImageView_;
  std::shared_ptr<ui::Label> groupTitleLabel_, onlineNumberLabel_;
  std::shared_ptr<ui::View> bottomLine_;
  JQIMPacketGroupEntryRef groupDic_;
};

class JQIMPacketListView : public ui::View,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public ui::ActionSheetDelegate,
                           public JQIMPacketSearchViewDelegate {
 public:
  explicit JQIMPacketListView(const cg::Rect& frame);
  std::string className() const override { return "JQIMPacketListView"; }

  const std::shared_ptr<JQIMSearchBar>& searchBar();
  const std::shared_ptr<ui::TableView>& groupTableView();
  const std::shared_ptr<JQIMPacketSearchView>& packetSearchView();
  const std::vector<JQIMPacketGroupEntryRef>& dataGroups() const { return dataGroups_; }
  // Keeps both and reloads.
  void setDataGroups(std::vector<JQIMPacketGroupEntryRef> groups, JQIMPacketStatusMap status);
  // The headers made so far (each keeps its one tap and one long-press recogniser).
  const std::vector<std::shared_ptr<JQIMPacketHeaderView>>& headers() const { return headers_; }
  const std::shared_ptr<ui::ActionSheet>& actionSheet() const { return sheet_; }

  void headerClick(ui::GestureRecognizer& tap);
  void longPress(ui::GestureRecognizer& press);

  int64_t numberOfSectionsInTableView(ui::TableView&) override { return static_cast<int64_t>(dataGroups_.size()); }
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, int64_t section) override;
  std::optional<double> heightForHeaderInSection(ui::TableView& t, int64_t) override { return t.sectionHeaderHeight; }
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  void clickedButtonAtIndex(ui::ActionSheet&, int64_t index) override;
  std::optional<std::vector<std::shared_ptr<JQIMUser>>> textDidChange(const std::string& text) override;
  bool toChat(const std::shared_ptr<JQIMUser>& user) override;

 private:
  void bind();
  std::shared_ptr<JQIMUser> memberAt(const ui::IndexPath& ip) const;
  std::shared_ptr<JQIMSearchBar> searchBar_;
  std::shared_ptr<ui::TableView> groupTableView_;
  std::shared_ptr<JQIMPacketSearchView> packetSearchView_;
  std::vector<JQIMPacketGroupEntryRef> dataGroups_;
  JQIMPacketStatusMap status_;
  std::vector<std::shared_ptr<JQIMPacketHeaderView>> headers_;
  std::shared_ptr<ui::ActionSheet> sheet_;
  bool bound_ = false;
};
