#pragma once
// "公众号": the followed service accounts as stored (read once, when the screen loads), a
// search over the stored ones, "+" for the server's search (JQIMOfficalSearchController); an
// account opens its chat. Main thread.
//
//   nav->pushViewController(std::make_shared<JQIMOfficalListViewController>(), true);
#include <memory>
#include <optional>
#include <string>

#include "JQIMFriendViewDelegate.h"
#include "chat/JQIMLayerUtils.h"
#include "JQIMOfficalListView.h"
#include "ui/ViewController.h"

class JQIMOfficalListViewController : public ui::ViewController, public JQIMFriendSearchDelegate {
 public:
  JQIMOfficalListViewController() = default;
  std::string className() const override { return "JQIMOfficalListViewController"; }

  const std::shared_ptr<JQIMOfficalListView>& officalView() const { return officalView_; }
  const std::shared_ptr<JQIMLayerUtils>& layerUtils() const { return layerUtils_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;
  void searchUser();

  std::optional<JQIMUserList> textDidChange(const std::string& text) override;
  void toChat(const JQIMUserRef& user) override;

 private:
  std::shared_ptr<JQIMOfficalListView> officalView_;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
};
