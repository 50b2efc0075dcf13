#pragma once
// "添加好友": a search field for people on the messaging server (results in the overlay,
// which listens to the engine only while the screen shows), the rows "手机联系人" (opens the
// phone contacts once the address book may be read) and "扫一扫" (the QR scanner), and
// "我的二维码": a card with the login name as a QR code, the head picture as its logo once
// downloaded, faded in and out in 0.25 s. Main thread.
//
//   auto vc = kvxCreateObjectAs<ui::ViewController>("JQIMFriendAddViewController");
//   nav->pushViewController(vc, true);
#include <cstdint>
#include <memory>
#include <string>

#include "JQIMFriendSearchViewController.h"
#include "JQIMSearchBar.h"
#include "JQIMSettingItem.h"
#include "ui/Controls.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class JQIMFriendAddViewController : public ui::ViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public ui::SearchBarDelegate {
 public:
  JQIMFriendAddViewController();
  std::string className() const override { return "JQIMFriendAddViewController"; }
  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  const JQIMSettingGroup::Ptr& resultSource() const { return resultSource_; }
  std::shared_ptr<JQIMSearchBar> searchBar();
  const std::shared_ptr<JQIMFriendSearchViewController>& searchViewResultCtl() const { return searchViewResultCtl_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  // The QR card's layer, made once.
  const std::shared_ptr<ui::View>& qrview();
  // The card's picture (the code).
  const std::shared_ptr<ui::ImageView>& qrImageView() { return qrview(), qrImageView_; }
  void showQRCode();
  void hideQRCode();

  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 55; }
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t) override { return 40; }
  ui::ViewPtr viewForHeaderInSection(ui::TableView& table, int64_t section) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;

 private:
  void drawCode(const cg::ImagePtr& logo);
  JQIMSettingGroup::Ptr resultSource_;
  std::weak_ptr<JQIMSearchBar> searchBar_;
  std::shared_ptr<JQIMFriendSearchViewController> searchViewResultCtl_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::View> qrview_, header_;
  std::shared_ptr<ui::ImageView> qrImageView_;
};
