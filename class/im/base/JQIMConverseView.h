#pragma once
// The list of conversations the message centre shows: a search bar, the table of rows (a
// round head, the partner's name, a preview, the time and an unread badge), a status head
// over the table while a connection problem lasts, and the "暂无消息" view when there is
// nothing. A fixed stock price-alert row goes in at index 1 whenever there is a row; rows 0
// and 1 cannot be swiped away. A tapped row goes to the owner: rooms and groups (kinds 3 and
// 4) as a room, all others as a user with the row. Typing into the search bar opens the
// search overlay over the stored messages. Main thread.
//
//   auto list = JQIMConverseView::initWithFrame(frame, screen, screen);  // owner, holder
//   view()->addSubview(list);
//   list->reloadHead("网络不可用");          // "" hides it
//   list->reloadData(rows);                   // the price-alert row goes in at 1
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "JQIMConverseDB.h"
#include "JQIMMessage.h"
#include "JQIMRecords.h"
#include "JQIMRoomDB.h"
#include "JQIMUserDB.h"
#include "JQIMSearchBar.h"
#include "ui/Controls.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class JQIMConverseSearchView;

// The owner of the list: it opens what was tapped.
class JQIMConverseViewDelegate {
 public:
  virtual ~JQIMConverseViewDelegate() = default;
  virtual void toChat(JQIMUserRef user, const JQIMConverseRef& row) = 0;
  virtual void toGroup(const JQIMRoomRef& room) = 0;
};

// The one-to-one partner of a conversation row of chat kind `kind`, handed to toChat:
// the id, the name as the row shows it, the row's pin flag.
JQIMUserRef JQIMConversePartner(const JQIMConverseMessage& row, int64_t kind);

// A conversation row.
class JQIMConverseCell : public ui::TableViewCell {
 public:
  explicit JQIMConverseCell(const std::string& reuseIdentifier);
  std::string className() const override { return "JQIMConverseCell"; }
  // 0 hides the badge; above 9 a 25 x 18 badge, else 20 x 20; "99+" from 100.
  void setMsgCount(int64_t count);
  // A pinned conversation's mark, at the row's top left corner.
  void setPinned(bool pinned);
  const std::shared_ptr<ui::Label>& pinMark() const { return pinMark_; }
  const std::shared_ptr<ui::ImageView>& headView() const { return headView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& subLabel() const { return subLabel_; }
  const std::shared_ptr<ui::Label>& time() const { return time_; }
  const std::shared_ptr<ui::Button>& redDot() const { return redDot_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::ImageView> headView_;
  std::shared_ptr<ui::Label> titleLabel_, subLabel_, time_, pinMark_;
  std::shared_ptr<ui::Button> redDot_;
  int64_t count_ = 0;
};

class JQIMConverseView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kPriceAlert = "股价预警";
  // The mark before a row's draft.
  static constexpr const char* kDraftMark = "[草稿]";
  // A row's head: the partner's picture from the row's photo address, else its kind's picture
  // (a service account's, a group's ...); the search results show the same.
  static void setPartnerHead(JQIMConverseCell& cell, const JQIMConverseMessage& row);
  // The list's own row for the price alerts (it stands for no conversation).
  static bool isPriceAlertRow(const JQIMConverseMessage& row);
  static std::shared_ptr<JQIMConverseView> initWithFrame(const cg::Rect& frame,
                                                         const std::shared_ptr<JQIMConverseViewDelegate>& delegate,
                                                         const ui::ViewControllerPtr& contentsController);
  explicit JQIMConverseView(const cg::Rect& frame);
  std::string className() const override { return "JQIMConverseView"; }

  // "" takes the status head out; any other text shows it (unless tips are off).
  void reloadHead(const std::string& text);
  // nullopt: only the empty view goes in. Otherwise the rows replace the list.
  void reloadData(const std::optional<JQIMConverseList>& rows);
  // The call sheet: the number, or the customer-service number when it is empty.
  void OnShowPhoneList(const std::optional<std::string>& phone);

  const JQIMConverseList& conversArray() const { return conversArray_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<JQIMSearchBar>& searchBar();
  const std::shared_ptr<ui::ImageView>& headView();
  const std::shared_ptr<ui::Label>& headTip();
  const std::shared_ptr<ui::ImageView>& noMsg() const { return noMsg_; }
  // The search overlay over the table; it serves the search bar.
  const std::shared_ptr<JQIMConverseSearchView>& searchController();
  bool isHeadShown() const { return tableView_ && tableView_->tableHeaderView() == headView_.get() && headView_; }

  // ---- the table ----
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  // Rows 0 and 1 and the price-alert row stay.
  std::optional<bool> canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  void commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style, const ui::IndexPath& ip) override;
  bool implementsCommitEditingStyle() const override { return true; }
  std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView&,
                                                                             const ui::IndexPath&) override {
    return "删除";
  }
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 70; }
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;

 private:
  void drawView();
  void showNoMsg(bool show);
  std::weak_ptr<JQIMConverseViewDelegate> delegate_;
  // Weak: the holding screen owns this view.
  std::weak_ptr<ui::ViewController> contentsController_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::ImageView> headView_, tipImage_, noMsg_;
  std::shared_ptr<ui::Label> headTip_;
  std::shared_ptr<JQIMSearchBar> searchBar_;
  std::shared_ptr<JQIMConverseSearchView> searchController_;
  JQIMConverseList conversArray_;
};
