#pragma once
// The content of a service account's information screen: a grouped table whose header
// shows the account's picture, name and "公众号:<id>", a first row with "服务简介" and the
// description, and, for a followed account, a second section with the switches "接收消息"
// (tag 100, isAcceptPush) and "消息置顶" (tag 101, isToTop). The footer's wide button reads
// "关注" and follows the account (1003007), or "进入公众号" once followed. It raises
// "JQIMComeOfficalEvent" (enter the account), "JQIMOfficalStatusSwithEvent" with the switch
// and "JQIMAttentionOfficialAccountEvent" (just followed). Main thread.
//
//   auto info = std::make_shared<JQIMOfficalInfoView>(view()->bounds());
//   info->setUser(account);   // measures the description, reloads
//   view()->addSubview(info);
#include <memory>
#include <string>

#include "chat/JQIMLayerUtils.h"
#include "JQIMUserDB.h"
#include "ui/Controls.h"
#include "ui/TableView.h"
#include "ui/View.h"

class JQIMOfficalInfoView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr int64_t kAcceptSwitchTag = 100;
  static constexpr int64_t kTopSwitchTag = 101;
  explicit JQIMOfficalInfoView(const cg::Rect& frame);
  std::string className() const override { return "JQIMOfficalInfoView"; }

  void setUser(const JQIMUserRef& user);
  const JQIMUserRef& user() const { return user_; }
  const std::shared_ptr<ui::TableView>& tableView();
  std::shared_ptr<ui::Button> attentionButton() const { return attentionButton_.lock(); }
  const std::shared_ptr<JQIMLayerUtils>& layerUtils();
  cg::Size desTextSize() const { return desTextSize_; }

  // Follows the account, or raises "JQIMComeOfficalEvent" for a followed one.
  void buttonClick();
  void statusChange(ui::Switch& sender);

  int64_t numberOfSectionsInTableView(ui::TableView&) override;
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t section) override;
  ui::ViewPtr viewForHeaderInSection(ui::TableView& table, int64_t section) override;
  void layoutSubviews() override;

 private:
  void attention();
  JQIMUserRef user_;
  std::shared_ptr<ui::TableView> tableView_;
  std::weak_ptr<ui::Button> attentionButton_;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
  cg::Size desTextSize_;
  std::shared_ptr<ui::View> header_, gap_;
};
