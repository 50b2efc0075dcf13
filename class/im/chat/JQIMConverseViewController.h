#pragma once
// The message centre ("消息中心"): the conversations of the messaging client, kept current
// from storage, the server and the engine's reports; it runs the push action handed in as
// view data and opens the chat screen of a tapped conversation (the service chat for
// channel 2 when the app has one, the room chat for rooms, else the one-to-one chat). Its
// back button leaves the module ("JQIMSDK_BACK_ACTION"). The first tab of the stand-alone
// main screen too.
//
// The list here is the least one: a row per conversation (name, last text, time, unread
// count) under a status line for connection failures. It asks for the user's groups when
// connected, since a group's row shows once the group is stored.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JQIMManagerDelegate.h"
#include "foundation/Value.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class JQIMConverseViewController : public ui::ViewController,
                                   public JQIMManagerDelegate,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
 public:
  JQIMConverseViewController();
  ~JQIMConverseViewController() override;
  std::string className() const override { return "JQIMConverseViewController"; }

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewWillLayoutSubviews() override;

  const std::optional<ns::Dictionary>& viewDataInfo() const { return viewDataInfo_; }
  // Stores it; a non-empty one runs its push action.
  void setViewDataInfo(std::optional<ns::Dictionary> info);
  void doNotisAction(const ns::Dictionary& action);

  // Posts "JQIMSDK_BACK_ACTION": the page router pops the messaging root.
  void back();
  // The stored conversations, at once.
  void showData();
  // Opens the chat of that user (the stored record when there is one) for the row.
  void toChat(JQIMUserRef user, const JQIMConverseRef& row);
  void toGroup(const JQIMRoomRef& room);
  // The status line: hidden for an empty text.
  void reloadHead(const std::string& text);

  // The rows shown now (after the hidden partners were dropped).
  const JQIMConverseList& rows() const { return rows_; }
  ui::TableView* tableView() const { return table_.get(); }

  // ---- the engine's reports ----
  bool respondsTo(JQIMListenerOp op) const override;
  void didReceiveServerStatus(const JQIMStatusRef& status) override;
  void didReceiveConverse(const JQIMConverseList& rows) override;
  void didReceiveBeBanFromGroup(const JQIMRoomRef& room) override;
  void didReceiveGroupDestroy(const JQIMRoomRef& room) override;
  void didReceiveGroupList(const JQIMRoomList& groups) override;

  // ---- the list ----
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 68; }
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;

 private:
  void doNotisNavAction(const ns::Dictionary& action);
  void goFriendSet();
  void pushScreen(const ui::ViewControllerPtr& vc);
  void showAlert(const std::string& text);
  std::optional<ns::Dictionary> viewDataInfo_;
  std::shared_ptr<ui::TableView> table_;
  std::shared_ptr<ui::Label> head_, empty_;
  JQIMConverseList rows_;
};
