#pragma once
// The settings host screen: one screen controller for every simple settings screen. Its
// message number's row in the router's table (kvxSettingRoutes.cpp) names the settings view
// it hosts and its title:
//   5802 kvxHQSetView "行情设置", 5803 kvxKLineSetView "K线设置", 5807 kvxSendToFriendView
//   "好友推荐", 5810/10311 kvxServerSettingView "服务器设置" (always; "(测)" in test-server
//   mode; a title-bar add button opens the speed test 5815), 5815/10312
//   kvxCheckServerListView "服务器测速", 5818/10313 kvxSystemSettingView "行情设置".
// Other titles: the option "title", else the string table's title of the number, else the
// default. Another number keeps a plain kvxUIBaseSetView and sets no title. Views are made
// by class name (an unregistered class gives the plain view). The view loads its values on
// every appearance and stores them when the screen is about to go and once more when the
// host is released. Main queue only.
//
//   auto vc = kvxCreateObjectAs<kvxBaseSetViewController>("kvxBaseSetViewController");
//   vc->setNMsgType(5802);                 // before the view loads
//   nav->pushViewController(vc, true);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "KVXUIBaseViewController.h"
#include "kvxUIBaseSetView.h"
#include "ui/Controls.h"

class kvxBaseSetViewController : public KVXUIBaseViewController {
 public:
  kvxBaseSetViewController();
  ~kvxBaseSetViewController() override;
  std::string className() const override { return "kvxBaseSetViewController"; }

  // Stores the number and chooses the view class and title (see above).
  void setNMsgType(int64_t type);
  const std::string& kvxSetViewClass() const { return kvxSetViewClass_; }
  void setKvxSetViewClass(std::string name) { kvxSetViewClass_ = std::move(name); }
  const std::shared_ptr<kvxUIBaseSetView>& kvxSetView() const { return kvxSetView_; }

  void viewDidLoad() override;
  void LoadLayoutView() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  bool respondsToOnBtnAddStock() const override { return isServerSetting(); }
  void OnBtnAddStock(ui::Button& button) override;
  void OnBtnAddStock();

  // The view class and default title of a number, from its row; nullopt for a number the
  // host lacks.
  struct Choice {
    std::string viewClass;
    std::string title;
  };
  static std::optional<Choice> choiceFor(int64_t type);
  // The add button of the server screens' title bar.
  static constexpr int64_t kAddButtonTag = 0x201;
  const std::shared_ptr<ui::Button>& addButton() const { return addButton_; }

 private:
  // The server list (its number's row names the view): its title bar has the add button.
  bool isServerSetting() const { return kvxSetViewClass_ == "kvxServerSettingView"; }
  void placeAddButton();
  std::shared_ptr<ui::Button> addButton_;
  std::string kvxSetViewClass_ = "kvxUIBaseSetView";
  std::shared_ptr<kvxUIBaseSetView> kvxSetView_;
};

// The settings screens' content rectangle: the content bounds below the title bar.
cg::Rect kvxBelowTitleBar(const KVXUIBaseViewController& vc);
// Frames the view there, adding it to the content view the first time; the title bar stays
// in front.
void kvxPlaceBelowTitleBar(const KVXUIBaseViewController& vc, const std::shared_ptr<ui::View>& view);
