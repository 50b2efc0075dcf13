/*
 * Connects the stored service accounts to navigation. loadView builds the list with the screen
 * itself as its delegate, and viewDidLoad then fills it, so the order of the two matters:
 * viewDidLoad uses the list without a null check. A tapped row comes back through toChat, which
 * pushes a chat, while textDidChange answers name searches from the store without touching the
 * shown rows.
 */
#include "JQIMOfficalListViewController.h"

#include "chat/JQIMChatViewController.h"
#include "JQIMManager.h"
#include "JQIMOfficalSearchController.h"
#include "JQIMSourceHelper.h"

void JQIMOfficalListViewController::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  navigationItem()->title = "公众号";
  setTitle("公众号");
  // The handler keeps a bare this, so the button must not outlive the screen whose navigation item
  // holds it.
  auto add = ui::BarButtonItem::withImage(JQIMSourceHelper::getImage("im_icon_jia"),
                                          [this](ui::BarButtonItem&) { searchUser(); });
  add->style = ui::BarButtonItemStyle::Bordered;
  navigationItem()->setRightBarButtonItem(add);
  navigationItem()->backBarButtonItem = ui::BarButtonItem::withTitle("", nullptr);
  officalView_ = JQIMOfficalListView::initWithFrame(
      view()->bounds(), std::dynamic_pointer_cast<JQIMOfficalListViewController>(sharedSelf()));
  view()->addSubview(officalView_);
  layerUtils_ = std::make_shared<JQIMLayerUtils>(view());
}

void JQIMOfficalListViewController::viewWillLayoutSubviews() {
  if (officalView_) officalView_->setFrame(view()->bounds());
}

void JQIMOfficalListViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  officalView_->reloadData(JQIMManager::shareInstance()->officialAccountImpl()->queryHistoryOfficialAccount());
}

void JQIMOfficalListViewController::searchUser() {
  // Outside a navigation stack the pointer is null and the press has no effect.
  if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<JQIMOfficalSearchController>(), true);
}

std::optional<JQIMUserList> JQIMOfficalListViewController::textDidChange(const std::string& text) {
  return JQIMManager::shareInstance()->officialAccountImpl()->queryHistoryOfficialAccountByName(text);
}

void JQIMOfficalListViewController::toChat(const JQIMUserRef& user) {
  if (!user) return;
  auto chat = std::make_shared<JQIMChatViewController>();
  chat->setUser(user);
  if (auto* nav = navigationController()) nav->pushViewController(chat, true);
}
