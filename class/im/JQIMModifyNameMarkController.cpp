#include "JQIMModifyNameMarkController.h"

#include <algorithm>

#include "chat/JQIMChatScreens.h"
#include "JQIMHelper.h"
#include "JQIMManager.h"
#include "JQIMModifyNameController.h"
#include "JQViewTheme.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"

JQIMModifyNameMarkController::JQIMModifyNameMarkController() {
  // Named for what it edits (更多 is the screen it is opened from).
  navigationItem()->title = "设置备注";
  JQIMSetBackItem(*this);
  navigationItem()->setRightBarButtonItem(JQIMBarItem("完成", [this](ui::BarButtonItem&) { finish(); }));
}

JQIMModifyNameMarkController::~JQIMModifyNameMarkController() {
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<ui::TextField> JQIMModifyNameMarkController::textField() {
  if (auto field = textField_.lock()) return field;
  auto field = JQIMAddRemarkField(*view());
  field->setDelegate(std::dynamic_pointer_cast<JQIMModifyNameMarkController>(sharedSelf()));
  textField_ = field;
  return field;
}

const std::shared_ptr<JQIMLayerUtils>& JQIMModifyNameMarkController::layerUtils() {
  if (!layerUtils_) layerUtils_ = std::make_shared<JQIMLayerUtils>(view());
  return layerUtils_;
}

void JQIMModifyNameMarkController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  edgesForExtendedLayout = ui::RectEdgeNone;
  addCssClass(view(), ".IMBground");
  if (user_) oldRemark_ = JQIMHelper::getShowNameWithUser(*user_);
  auto field = textField();
  ns::NotificationCenter::defaultCenter().addObserver(
      this, [this](const ns::Notification&) { textFieldTextDidChange(); }, ui::TextFieldTextDidChangeNotification,
      ns::Value(std::static_pointer_cast<ns::Object>(field)));
  // The name he is shown by stands in the empty field: what is typed is the new remark, not
  // an addition to the old one.
  field->setPlaceholder(oldRemark_);
  setFinishEnabled(false);
  // Off screen the field cannot take the keyboard yet: it does once the screen shows.
  focusPending_ = !field->becomeFirstResponder();
}

void JQIMModifyNameMarkController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  if (focusPending_) focusPending_ = !textField()->becomeFirstResponder();
}

void JQIMModifyNameMarkController::setFinishEnabled(bool enabled) {
  JQIMSetRightItemEnabled(*this, enabled);
}

void JQIMModifyNameMarkController::textFieldTextDidChange() {
  const std::string text = textField()->text();
  setFinishEnabled(!text.empty() && text != oldRemark_);
}

bool JQIMModifyNameMarkController::textFieldShouldChangeCharacters(ui::TextField& field, ns::Range range,
                                                                    const std::string& replacement) {
  const size_t now = ns::utf16Length(field.text());
  const size_t cut = std::min(range.length, now > range.location ? now - range.location : 0);
  const size_t after = now - cut + ns::utf16Length(replacement);
  // Shortening always passes, so a text over the limit can still be cut down.
  if (after <= kMaxRemarkLength || after <= now) return true;
  JQIMLayerUtils::instance()->showTip("备注名不能超过20个字符");
  return false;
}

void JQIMModifyNameMarkController::finish() {
  auto field = textField();
  field->resignFirstResponder();
  const std::string text = field->text();
  if (!user_ || text.empty() || text == oldRemark_) {
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
    return;
  }
  // What the record held, not the show name the field started from: a friend without a
  // remark keeps having none.
  JQIMSendFriendRemark(sharedSelf(), layerUtils(), user_, user_->remark(), text);
}

void JQIMSendFriendRemark(const std::shared_ptr<ui::ViewController>& editor,
                          const std::shared_ptr<JQIMLayerUtils>& loading, const JQIMUserRef& user,
                          std::string restore, std::string text) {
  // By value: callers pass the record's own remark, which the next line overwrites.
  if (loading) loading->showLoading(true);
  // His own name as known before the remark takes its place (from the roster's name in the
  // remark slot, say).
  const std::string ownName = JQIMHelper::nickNameOfUser(*user);
  user->setRemark(text);
  std::weak_ptr<ui::ViewController> weakEditor = editor;
  std::weak_ptr<JQIMLayerUtils> weakLoading = loading;
  JQIMManager::shareInstance()->userImpl()->modifyFriendRemark(
      user, [weakEditor, weakLoading, user, restore, text, ownName](const JQIMResultVoRef& r) {
        if (auto shown = weakLoading.lock()) shown->showLoading(false);
        if (!r || r->errorNo != 0) {
          user->setRemark(restore);
          JQIMLayerUtils::instance()->showTip(r ? r->errorInfo.value_or("") : std::string());
          return;
        }
        // Only the remark changes; the nickname stays the friend's own.
        user->setRemark(text);
        JQIMHelper::rememberOwnName(user->userID(), ownName);
        JQIMHelper::rememberGivenRemark(user->userID(), text);
        ns::NotificationCenter::defaultCenter().postNotificationName(
            kJQIMModifyNicknameNotification, ns::Value(std::static_pointer_cast<ns::Object>(user)));
        if (auto self = weakEditor.lock())
          if (auto* nav = self->navigationController()) nav->popViewControllerAnimated(true);
      });
}
