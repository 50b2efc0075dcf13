#include "JQIMNameMarkModifyController.h"

#include "chat/JQIMChatScreens.h"
#include "JQIMHelper.h"
#include "JQIMManager.h"
#include "JQIMModifyNameMarkController.h"
#include "JQIMModifyNameController.h"
#include "JQViewTheme.h"
#include "foundation/NotificationCenter.h"

JQIMNameMarkModifyController::JQIMNameMarkModifyController() {
  // Named for what it edits (the row that opens it is 设置备注).
  navigationItem()->title = "设置备注";
  JQIMSetBackItem(*this);
  navigationItem()->setRightBarButtonItem(JQIMBarItem("完成", [this](ui::BarButtonItem&) { finish(); }));
}

JQIMNameMarkModifyController::~JQIMNameMarkModifyController() {
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<ui::TextField> JQIMNameMarkModifyController::textField() {
  if (auto field = textField_.lock()) return field;
  auto field = JQIMAddRemarkField(*view());
  textField_ = field;
  return field;
}

const std::shared_ptr<JQIMLayerUtils>& JQIMNameMarkModifyController::layerUtils() {
  if (!layerUtils_) layerUtils_ = std::make_shared<JQIMLayerUtils>(view());
  return layerUtils_;
}

void JQIMNameMarkModifyController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  edgesForExtendedLayout = ui::RectEdgeNone;
  addCssClass(view(), ".IMBground");
  // A friend without a remark of his own carries his name as one (as the roster gives it):
  // the field starts empty then, his name as its placeholder, so typing gives the remark.
  if (user_)
    if (std::string remark = JQIMHelper::givenRemarkOfUser(*user_); !remark.empty()) oldRemark_ = remark;
  auto field = textField();
  if (user_) field->setPlaceholder(JQIMHelper::ownNameOfUser(*user_));
  ns::NotificationCenter::defaultCenter().addObserver(
      this, [this](const ns::Notification&) { textFieldTextDidChange(); }, ui::TextFieldTextDidChangeNotification,
      ns::Value(std::static_pointer_cast<ns::Object>(field)));
  field->setText(oldRemark_.value_or(""));
  setFinishEnabled(false);
  // Off screen the field cannot take the keyboard yet: it does once the screen shows.
  focusPending_ = !field->becomeFirstResponder();
}

void JQIMNameMarkModifyController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  if (focusPending_) focusPending_ = !textField()->becomeFirstResponder();
}

void JQIMNameMarkModifyController::setFinishEnabled(bool enabled) {
  JQIMSetRightItemEnabled(*this, enabled);
}

void JQIMNameMarkModifyController::textFieldTextDidChange() {
  setFinishEnabled(!oldRemark_ || textField()->text() != *oldRemark_);
}

void JQIMNameMarkModifyController::finish() {
  auto field = textField();
  field->resignFirstResponder();
  const std::string text = field->text();
  if (!user_ || (oldRemark_ && text == *oldRemark_)) {
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
    return;
  }
  JQIMSendFriendRemark(sharedSelf(), layerUtils(), user_, user_->remark(), text);
}
