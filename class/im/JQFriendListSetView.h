#pragma once
// The message-remind settings list: one row per message source (a user record whose
// "msgtypeid" in its extension names the source on the push platform) with a switch for
// its reminders, under the heading "消息提醒设置". A switch sends the choice to the push
// platform (1102894: "0" receive, "1" not); on success the user's flag follows the switch
// and the stored user is updated (or inserted when not stored yet); on failure the reply's
// text shows as a tip and the switch returns. Main thread; replies arrive there.
//
//   auto list = std::make_shared<JQFriendListSetView>(cg::Rect(0, 0, w, h - 64));
//   view()->addSubview(list);
//   list->setUserData(users);   // null lists are ignored
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JQIMRecords.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class JQFriendListSetCell : public ui::TableViewCell {
 public:
  explicit JQFriendListSetCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                               std::string reuseIdentifier = "JQFriendListSetCell");
  std::string className() const override { return "JQFriendListSetCell"; }
  // A reused or new cell: no accessory, no selection style.
  static std::shared_ptr<JQFriendListSetCell> cellWithTableView(ui::TableView& table);

  const std::shared_ptr<ui::Label>& username() const { return username_; }
  const std::shared_ptr<ui::Switch>& accept() const { return accept_; }
  const std::shared_ptr<ui::Label>& line() const { return line_; }
  const std::shared_ptr<JQIMUser>& user() const { return user_; }
  // Keeps a non-null user: its show name and its reminder flag.
  void setUser(const std::shared_ptr<JQIMUser>& user);
  void layoutSubviews() override;

 private:
  void acceptChanged();
  std::shared_ptr<ui::Label> username_;
  std::shared_ptr<ui::Switch> accept_;
  std::shared_ptr<ui::Label> line_;
  std::shared_ptr<JQIMUser> user_;
};

class JQFriendListSetView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit JQFriendListSetView(const cg::Rect& frame);
  std::string className() const override { return "JQFriendListSetView"; }

  const std::shared_ptr<ui::TableView>& tableview();
  const std::vector<std::shared_ptr<JQIMUser>>& userData() const { return userData_; }
  // Stores the list and reloads; null is ignored.
  void setUserData(const std::optional<std::vector<std::shared_ptr<JQIMUser>>>& users);

  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return static_cast<int64_t>(userData_.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 44; }
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t) override { return 35; }
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, int64_t) override { return headerView(); }
  void layoutSubviews() override;
  void didMoveToSuperview() override { bind(); }

 private:
  void bind();
  const std::shared_ptr<ui::View>& headerView();
  std::shared_ptr<ui::TableView> tableview_;
  std::shared_ptr<ui::View> headerView_;
  std::vector<std::shared_ptr<JQIMUser>> userData_;
};
