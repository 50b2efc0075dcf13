/*
 * Runs the profile screen: it loads a card, hands it to the information view and turns that view's
 * events into navigation or a call. viewDidLoad first shows a card made from user_, then swaps in
 * the server's card if a good answer comes. Button taps arrive by name in routerEventWithName,
 * which opens the tag editor, the chat or the dialler. The view, service and tip helper are made
 * on first use. setUser and setIsSelf must be called before the view loads, since both are read
 * then.
 */
#include "JQIMPersonalInfomationController.h"

#include "chat/JQIMChatScreens.h"
#include "chat/JQIMChatViewController.h"
#include "JQIMPersonalLabelController.h"
#include "kvxSelector.h"
#include "ui/Pasteboard.h"

JQIMPersonalInfomationController::JQIMPersonalInfomationController() { navigationItem()->title = "个人资料"; }

// Never returns null: before any card is set it makes an empty one and keeps it, so callers can
// read fields without a test.
const std::shared_ptr<JQIMFriend>& JQIMPersonalInfomationController::friendCard() {
  if (!friend_) friend_ = std::make_shared<JQIMFriend>();
  return friend_;
}

const std::shared_ptr<JQIMPersonalInformationView>& JQIMPersonalInfomationController::personInformationView() {
  if (!infoView_) infoView_ = JQIMPersonalInformationView::create(view()->bounds());
  return infoView_;
}

const std::shared_ptr<JQIMRequestService>& JQIMPersonalInfomationController::service() {
  if (!service_) service_ = std::make_shared<JQIMRequestService>();
  return service_;
}

const std::shared_ptr<JQIMLayerUtils>& JQIMPersonalInfomationController::layerUtils() {
  if (!layerUtils_) layerUtils_ = std::make_shared<JQIMLayerUtils>(view());
  return layerUtils_;
}

void JQIMPersonalInfomationController::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  navigationItem()->title = "个人资料";
  navigationItem()->backBarButtonItem = ui::BarButtonItem::withTitle("", nullptr);
  // The messaging bar's white items, and its "返回", as on the other pushed messaging screens.
  JQIMSetBackItem(*this);
  // The title is chosen once, when the view loads, while the tap reads isSelf_ anew.
  navigationItem()->setRightBarButtonItem(JQIMBarItem(isSelf_ ? "编辑" : "更多", [this](ui::BarButtonItem&) {
    if (isSelf_)
      editMySelfInformation();
    else
      moreInformaiton();
  }));
}

void JQIMPersonalInfomationController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  auto info = personInformationView();
  view()->addSubview(info);
  info->setUser(user_);
  info->setIsSelf(isSelf_);
  if (!user_) return;
  // The user's own fields until the server's card comes.
  friend_ = JQIMFriend::temporaryWithUser(*user_, isSelf_);
  info->setFriend(friend_);
  // The answer may come after the screen was closed; the weak pointer lets it go and then drops
  // the answer.
  std::weak_ptr<JQIMPersonalInfomationController> weak =
      std::static_pointer_cast<JQIMPersonalInfomationController>(sharedSelf());
  service()->viewFriendInformationWithUser(user_, [weak](const JQIMResultVo& r) {
    auto self = weak.lock();
    if (!self) return;
    if (r.errorNo != 0) {
      if (!r.errorInfo.empty()) self->layerUtils()->showTip(r.errorInfo);
      return;
    }
    // An answer without a card of this type is ignored, and the temporary card stays.
    auto card = r.results.objectAs<JQIMFriend>();
    if (!card) return;
    self->friend_ = card;
    self->personInformationView()->setFriend(card);
  });
}

void JQIMPersonalInfomationController::viewWillLayoutSubviews() {
  // Tests the field instead of calling the getter, so a layout pass does not create the view.
  if (infoView_) infoView_->setFrame(view()->bounds());
}

void JQIMPersonalInfomationController::editMySelfInformation() {
  // Creating the screen by its class name spares an include of its header; if none results,
  // nothing is pushed.
  auto details = kvxCreateObjectAs<ui::ViewController>("JQIMAccountDeatilViewController");
  if (details && navigationController()) navigationController()->pushViewController(details, true);
}

void JQIMPersonalInfomationController::viewFriendInformation() {}

void JQIMPersonalInfomationController::moreInformaiton() {
  if (!user_ || !navigationController()) return;
  auto more = kvxCreateObjectAs<ui::ViewController>("JQIMMoreInfoAdvisorController");
  if (!more) return;
  // The new screen is known here only as a ui::ViewController, so its user is set through the
  // selector name.
  kvxperformSelectorWithArguments(more.get(), "setUser:", {ns::Value(std::static_pointer_cast<ns::Object>(user_))});
  navigationController()->pushViewController(more, true);
}

// Returning true ends the event here. Other names go on to the free function; without the leading
// "::" the name would find this method instead.
bool JQIMPersonalInfomationController::routerEventWithName(const std::string& name, const ns::Value& userInfo) {
  if (name == "JQIMLabelingButtonClickEvent") {
    auto editor = std::make_shared<JQIMPersonalLabelController>();
    editor->setFriend(friendCard());
    // The editor's block outlives this call, so it holds the view weakly and does nothing if the
    // profile is gone by the time the tags are saved.
    std::weak_ptr<JQIMPersonalInformationView> info = personInformationView();
    editor->setSaveImpressLabelsBlock([info](const std::vector<JQIMPersonImperssView::Item>& tags) {
      if (auto v = info.lock()) v->setImpressArray(tags);
    });
    if (auto* nav = navigationController()) nav->pushViewController(editor, true);
    return true;
  }
  if (name == "JQIMPersonalSendMesBtnClick") {
    sendMessage();
    return true;
  }
  if (name == "JQIMPersonalDailPhoneBtnClick") {
    dialPhone();
    return true;
  }
  return ::routerEventWithName(*this, name, userInfo);
}

void JQIMPersonalInfomationController::sendMessage() {
  auto* nav = navigationController();
  if (!nav || !user_) return;
  const auto& stack = nav->viewControllers();
  if (stack.size() >= 2) {
    // The top of the stack is this profile, so size - 2 is the screen that opened it. A chat there
    // counts only if it has no room and its user has the same ID; going back then avoids a second
    // chat with the same person on the stack.
    auto* below = dynamic_cast<JQIMChatViewController*>(stack[stack.size() - 2].get());
    if (below && !below->room() && below->user() && below->user()->userID() == user_->userID()) {
      nav->popViewControllerAnimated(true);
      return;
    }
  }
  auto chat = kvxCreateObjectAs<ui::ViewController>("JQIMChatViewController");
  if (!chat) return;
  kvxperformSelectorWithArguments(chat.get(), "setUser:", {ns::Value(std::static_pointer_cast<ns::Object>(user_))});
  nav->pushViewController(chat, true);
}

// "010-12#3" gives "tel:010-12%233", as a bare "#" would start a URL fragment. "12a" fails at the
// letter, and "+-" or an empty string fails for want of a digit.
std::optional<std::string> JQIMPersonalInfomationController::telURL(const std::string& number) {
  std::string escaped;
  bool digit = false;
  for (char c : number) {
    if (c >= '0' && c <= '9') {
      digit = true;
      escaped += c;
    } else if (c == '+' || c == '-' || c == '*') {
      escaped += c;
    } else if (c == '#') {
      escaped += "%23";
    } else if (c == ' ') {
      escaped += "%20";
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  return "tel:" + escaped;
}

void JQIMPersonalInfomationController::dialPhone() {
  auto url = telURL(friendCard()->telephone);
  // The tip appears for an empty number and also for one telURL refuses, such as "12a".
  if (!url) {
    JQIMLayerUtils::instance()->showTip("电话号码不能为空");
    return;
  }
  ui::URLOpener::shared().openURL(*url);
}
