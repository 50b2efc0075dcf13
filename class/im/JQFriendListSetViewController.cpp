/*
 * Loads the message accounts and hands them to the settings list. loadView creates the list view,
 * viewDidLoad then sends the request, and the reply's rows pass through userOfRow into
 * setUserData. The order matters because the reply handler uses the list view without checking
 * that it exists.
 */
#include "JQFriendListSetViewController.h"

#include "JQHttpService.h"
#include "chat/JQIMChatScreens.h"
#include "JQIMSDKManager.h"
#include "JQViewTheme.h"
#include "foundation/Log.h"
#include "kvxSelector.h"

// The title before the bar first shows the screen.
JQFriendListSetViewController::JQFriendListSetViewController() {
  navigationItem()->title = "消息设置";
  JQIMSetBackItem(*this);
  // The messaging client's general settings (skin, feedback, black list, version, logout).
  navigationItem()->setRightBarButtonItem(JQIMBarItem("更多", [this](ui::BarButtonItem&) {
    // Looked up at the tap, since the screen is constructed before it is in a navigation stack.
    // The target is created by name and may be null, in which case nothing opens.
    auto* nav = navigationController();
    auto set = kvxCreateObjectAs<ui::ViewController>("JQIMSetViewController");
    if (nav && set) nav->pushViewController(set, true);
  }));
}

void JQFriendListSetViewController::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  const cg::Rect b = view()->bounds();
  friendlistsetview_ = std::make_shared<JQFriendListSetView>(cg::Rect(0, 0, b.width(), b.height() - 64));
  friendlistsetview_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
  view()->addSubview(friendlistsetview_);
}

void JQFriendListSetViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  addCssClass(view(), ".IMBground");
  // The reply can come after the screen is gone; a weak pointer lets the screen go and the handler
  // then drops the result.
  std::weak_ptr<JQFriendListSetViewController> weak =
      std::dynamic_pointer_cast<JQFriendListSetViewController>(sharedSelf());
  JQIMSDKManager::followAccount(JQHttpService::app_key(),
                                [weak](int64_t code, const std::string& text, const JQIMResultVo& reply) {
                                  // Only a failure is worth a line (a bare "0-" said nothing).
                                  if (code != 0)
                                    ns::logLine("message sources: error " + std::to_string(code) + " " + text);
                                  // Stays empty on an error but is still handed on: an empty
                                  // vector is not a null list, so setUserData accepts it.
                                  std::vector<std::shared_ptr<JQIMUser>> users;
                                  if (code == 0)
                                    for (const auto& row : reply.rows())
                                      if (row.isDictionary()) users.push_back(userOfRow(row.dictionary()));
                                  if (auto self = weak.lock()) self->friendlistsetview_->setUserData(std::move(users));
                                });
}

// A missing or null field reads as empty text, so an incomplete row still becomes a user.
std::shared_ptr<JQIMUser> JQFriendListSetViewController::userOfRow(const ns::Dictionary& row) {
  auto text = [&row](const char* key) {
    const ns::Value* v = row.find(key);
    return v && !v->isNull() ? v->stringValue() : std::string();
  };
  auto user = std::make_shared<JQIMUser>();
  // This id is also the key under which the list looks up a remark and the stored user.
  user->setUserID(text("subBztype"));
  user->setUserName(text("cnick_name"));
  user->setRemark(text("cnick_name"));
  user->setThumbPhotoUrl(text("headImageUrl"));
  const ns::Value* state = row.find("state");
  // Only the text "0" turns reminders on. "1", a missing state and a numeric 0 all leave them off.
  user->setIsAcceptPush(state && state->isText() && state->text() == "0");
  // The value is passed on unconverted; the list's cell turns it into text when it sends a flip.
  user->setUserExt(ns::Dictionary{{"msgtypeid", row.get("id")}});
  return user;
}
