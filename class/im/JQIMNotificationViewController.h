#pragma once
// "申请与通知": the system notices the engine stored, newest first. Each appearance reloads
// them and marks the plain notices seen (state 0); friend requests (type 0) and join
// applications (type 4) keep waiting (state 1) until answered. A row's "同意|拒绝" opens the
// answer dialog: a friend request is accepted or refused over the roster, an application
// accepted or (after "说点啥", whose "取消" keeps it waiting) refused with the typed text, an
// invitation joined under the login name or dropped. An answered notice leaves the list and
// the store; an invitation only when the join succeeded (a failed join keeps it waiting and
// shows the engine's text). Main thread.
//
//   auto notices = kvxCreateObjectAs<ui::ViewController>("JQIMNotificationViewController");
//   nav->pushViewController(notices, true);
#include <memory>
#include <string>
#include <vector>

#include "JQIMNotifyDB.h"
#include "JQIMRecords.h"
#include "chat/JQIMRouterEvent.h"
#include "ui/Alert.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class JQIMNotificationViewController : public ui::ViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public ui::AlertViewDelegate,
                                       public JQIMRouterEventResponder {
 public:
  JQIMNotificationViewController();
  ~JQIMNotificationViewController() override;
  std::string className() const override { return "JQIMNotificationViewController"; }
  void loadView() override;
  void viewWillLayoutSubviews() override;
  void viewDidAppear(bool animated) override;

  const std::vector<JQIMNotifyRef>& dataSource() const { return dataSource_; }
  const JQIMNotifyRef& selectNotify() const { return selectNotify_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  // The answer dialog shown last and the message dialog of a refused application.
  const ui::AlertViewPtr& dealAlert() const { return dealAlert_; }
  const ui::AlertViewPtr& declineAlert() const { return declineAlert_; }

  void dealNotify();
  // The dialog message for a notice.
  static std::string dealMessage(const JQIMNotify& notify);

  bool routerEventWithName(const std::string& name, const ns::Value& userInfo) override;
  void clickedButtonAtIndex(ui::AlertView& alert, int64_t index) override;

  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return static_cast<int64_t>(dataSource_.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;

 private:
  void loadNotifies();
  // Out of the list (faded) and out of the store.
  void removeNotify(const JQIMNotifyRef& notify);
  std::vector<JQIMNotifyRef> dataSource_;
  JQIMNotifyRef selectNotify_;
  ui::AlertViewPtr dealAlert_, declineAlert_;
  std::shared_ptr<ui::TableView> tableView_;
};
