/*
 * Hosts the information view of an account and carries out the events it raises: entering the
 * chat, changing the two switches and adding the settings button after a follow. setUser fills
 * title and content, and viewWillAppear repeats it with the stored record, so changes made on
 * other screens show. The settings button leads to two sheets told apart by their tag, 1 for the
 * choices and 2 for confirming an unfollow. Answers from the manager reach callbacks that hold the
 * screen weakly and return at once when it has gone.
 */
#include "JQIMOfficalInfoViewController.h"

#include <functional>
#include <vector>

#include "chat/JQIMChatScreens.h"
#include "chat/JQIMChatViewController.h"
#include "JQIMManager.h"
#include "JQViewTheme.h"
#include "ui/Controls.h"

namespace {

// The sheet's buttons in grey, as the messaging sheets look.
void greyButtons(ui::View& v) {
  // Goes down the whole tree, because the buttons may lie at any depth in the sheet's view.
  for (const auto& sub : v.subviews()) {
    if (auto b = std::dynamic_pointer_cast<ui::Button>(sub)) b->setTitleColor(cg::Color::gray(), ui::ControlStateNormal);
    greyButtons(*sub);
  }
}

}  // namespace

JQIMOfficalInfoViewController::JQIMOfficalInfoViewController() = default;

const std::shared_ptr<JQIMOfficalInfoView>& JQIMOfficalInfoViewController::officalInfoView() {
  if (!officalInfoView_) {
    officalInfoView_ = std::make_shared<JQIMOfficalInfoView>(view()->bounds());
    view()->addSubview(officalInfoView_);
  }
  return officalInfoView_;
}

const std::shared_ptr<JQIMLayerUtils>& JQIMOfficalInfoViewController::layerUtils() {
  if (!layerUtils_) layerUtils_ = std::make_shared<JQIMLayerUtils>(view());
  return layerUtils_;
}

void JQIMOfficalInfoViewController::setUser(const JQIMUserRef& user) {
  // Stored first: asking for the content view can load the screen's view, and loadView reads user_
  // to decide on the settings button.
  user_ = user;
  navigationItem()->title = user_ ? user_->nickName() : std::string();
  setTitle(navigationItem()->title);
  officalInfoView()->setUser(user_);
}

void JQIMOfficalInfoViewController::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  navigationItem()->backBarButtonItem = ui::BarButtonItem::withTitle("", nullptr);
  if (user_ && user_->isAttention()) addSettingButton();
}

void JQIMOfficalInfoViewController::addSettingButton() {
  navigationItem()->setRightBarButtonItem(
      JQIMBarItem("●●●", [this](ui::BarButtonItem&) { officalSetting(); }, ui::BarButtonItemStyle::Plain));
}

void JQIMOfficalInfoViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  addCssClass(view(), ".IMBground");
  officalInfoView();
}

void JQIMOfficalInfoViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (!user_) return;
  // When nothing is stored under this id, the record given by the opener stays in use.
  if (auto stored = JQIMManager::shareInstance()->userImpl()->queryAHisUserByUserId(user_->userID())) setUser(stored);
  // Followed or unfollowed on another screen: the bar follows the stored flag.
  if (user_->isAttention()) {
    // A button that is already there, from loadView or from a follow, is left as it is.
    if (!navigationItem()->rightBarButtonItem()) addSettingButton();
  } else {
    navigationItem()->setRightBarButtonItem(nullptr);
  }
}

void JQIMOfficalInfoViewController::viewWillLayoutSubviews() {
  // Reads the field, so a layout pass does not create the content view.
  if (officalInfoView_) officalInfoView_->setFrame(view()->bounds());
}

void JQIMOfficalInfoViewController::officalSetting() { presentSheet(1); }

void JQIMOfficalInfoViewController::presentSheet(int64_t tag) {
  std::weak_ptr<JQIMOfficalInfoViewController> weak =
      std::dynamic_pointer_cast<JQIMOfficalInfoViewController>(sharedSelf());
  // Makes the handler of one button, with the sheet's tag and the button's index copied into it.
  // Both sheets can so share one method, and an open sheet does not keep the screen alive.
  auto pressed = [weak, tag](int64_t index) {
    return [weak, tag, index](ui::AlertAction&) {
      if (auto self = weak.lock()) self->actionSheetClickedButtonAtIndex(tag, index);
    };
  };
  std::shared_ptr<ui::AlertController> sheet;
  if (tag == 1) {
    sheet = ui::AlertController::alertControllerWithTitle("", "", ui::AlertControllerStyle::ActionSheet);
    sheet->addAction(ui::AlertAction::actionWithTitle("清空内容", ui::AlertActionStyle::Default, pressed(0)));
    if (user_ && user_->isAttention())
      sheet->addAction(ui::AlertAction::actionWithTitle("不再关注", ui::AlertActionStyle::Default, pressed(1)));
  } else {
    const std::string name = user_ ? user_->nickName() : std::string();
    sheet = ui::AlertController::alertControllerWithTitle("取消关注“" + name + "”后将不再收到其下发消息", "",
                                                          ui::AlertControllerStyle::ActionSheet);
    sheet->addAction(ui::AlertAction::actionWithTitle("不再关注", ui::AlertActionStyle::Destructive, pressed(0)));
  }
  sheet->addAction(ui::AlertAction::actionWithTitle("取消", ui::AlertActionStyle::Cancel));
  sheet->view()->setTag(tag);
  // Comes after the last addAction, so that the cancel button is there to be coloured too.
  greyButtons(*sheet->view());
  presentViewController(sheet, true);
}

// An index counts within its own sheet: 不再关注 is 1 on sheet 1 and 0 on sheet 2. A full unfollow
// runs (1, 1), presentSheet(2), (2, 0), unfollow(). The followed flag is asked again because it
// may have changed while the sheet was open.
void JQIMOfficalInfoViewController::actionSheetClickedButtonAtIndex(int64_t tag, int64_t index) {
  if (!user_) return;
  if (tag == 1 && index == 0) {
    JQIMManager::shareInstance()->cleanUserMessage(user_->userID());
  } else if (tag == 1 && index == 1 && user_->isAttention()) {
    presentSheet(2);
  } else if (tag == 2 && index == 0) {
    unfollow();
  }
}

// Needs user_ to be set; its only caller has returned already when it is null.
void JQIMOfficalInfoViewController::unfollow() {
  std::weak_ptr<JQIMOfficalInfoViewController> weak =
      std::dynamic_pointer_cast<JQIMOfficalInfoViewController>(sharedSelf());
  layerUtils()->showLoading(true);
  JQIMManager::shareInstance()->officialAccountImpl()->cancelAttentionOfficialAccount(
      user_->userID(), [weak](const JQIMResultVoRef& r) {
        auto self = weak.lock();
        if (!self) return;
        self->layerUtils()->showLoading(false);
        if (!r || r->errorNo != 0) {
          // A refused unfollow says why; the screen stays as it was.
          self->layerUtils()->showTip(r ? r->errorInfo.value_or("") : std::string());
          return;
        }
        // Closes the screens beneath this one as well, down to the root. The controller is null
        // when the screen has left its stack before the answer came.
        if (auto* nav = self->navigationController()) nav->popToRootViewControllerAnimated(true);
      });
}

// Returns true on every path, also when an event cannot be acted on for want of an account or a
// switch.
bool JQIMOfficalInfoViewController::routerEventWithName(const std::string& name, const ns::Value& userInfo) {
  if (name == "JQIMComeOfficalEvent") {
    auto* nav = navigationController();
    if (!nav || !user_) return true;
    // With flag_ set, entering the account means going back one screen; otherwise a new chat is
    // pushed.
    if (flag_) {
      nav->popViewControllerAnimated(true);
    } else {
      auto chat = std::make_shared<JQIMChatViewController>();
      chat->setUser(user_);
      nav->pushViewController(chat, true);
    }
    return true;
  }
  if (name == "JQIMOfficalStatusSwithEvent") {
    auto sw = userInfo.objectAs<ui::Switch>();
    if (!sw || !user_) return true;
    if (sw->tag() == JQIMOfficalInfoView::kAcceptSwitchTag) {
      layerUtils()->showLoading(true, std::string("正在设置..."));
      std::weak_ptr<JQIMOfficalInfoViewController> weak =
          std::dynamic_pointer_cast<JQIMOfficalInfoViewController>(sharedSelf());
      std::weak_ptr<ui::Switch> weakSwitch = sw;
      // The wanted state is copied now, because the switch may be moved again before the answer
      // comes and the record must take the value that was sent.
      const bool on = sw->isOn();
      // setUser can replace user_ while the request runs, so the callback keeps the record the
      // request was made for.
      auto account = user_;
      JQIMManager::shareInstance()->officialAccountImpl()->setOfficialAccountAccept(
          user_->userID(), on, [weak, weakSwitch, account, on](const JQIMResultVoRef& r) {
            auto self = weak.lock();
            if (!self) return;
            self->layerUtils()->showLoading(false);
            if (r && r->errorNo == 0) {
              account->setIsAcceptPush(on);
              return;
            }
            self->layerUtils()->showTip(r ? r->errorInfo.value_or("") : std::string());
            // The switch shows what the server still holds.
            if (auto s = weakSwitch.lock()) s->setOn(account->isAcceptPush(), true);
          });
    } else if (sw->tag() == JQIMOfficalInfoView::kTopSwitchTag) {
      // Unlike receiving, pinning waits for no answer. The record has to hold the new value before
      // the next call, which is given nothing but the record.
      user_->setIsToTop(sw->isOn());
      JQIMManager::shareInstance()->userImpl()->setUserIsToTop(user_);
    }
    return true;
  }
  if (name == "JQIMAttentionOfficialAccountEvent") {
    // The content view raises this just after marking the account as followed, so the button
    // appears without waiting for the next viewWillAppear.
    addSettingButton();
    return true;
  }
  // The view's other events end here.
  return true;
}
