/*
 * Edits the login user's description in a text view that is created on first use. The text found
 * at load is kept in oldDes_, which decides whether the right button is enabled and is also what a
 * failed save puts back. Each change notification from the text view repeats that comparison.
 * finishModify() writes the new text onto the user record first, sends that record, and lets the
 * reply either store it as the login user or undo the change.
 */
#include "JQIMModifySignatureController.h"

#include "chat/JQIMChatScreens.h"
#include "JQIMManager.h"
#include "JQIMRecords.h"
#include "JQViewTheme.h"
#include "foundation/NotificationCenter.h"

// The title and button before the bar first shows the screen.
JQIMModifySignatureController::JQIMModifySignatureController() {
  navigationItem()->title = "个性签名";
  navigationItem()->setRightBarButtonItem(
      JQIMBarItem("完成", [this](ui::BarButtonItem&) { finishModify(); }, ui::BarButtonItemStyle::Plain));
}

JQIMModifySignatureController::~JQIMModifySignatureController() {
  // The text observer captures a bare this, so it must be gone before the object is; otherwise a
  // later notification would call into freed memory.
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

void JQIMModifySignatureController::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  addCssClass(view(), ".IMBground");
}

const std::shared_ptr<JQIMTextView>& JQIMModifySignatureController::textView() {
  if (!textView_) {
    // Leaves 10 on both sides: a view 320 wide gives a text view 300 wide.
    textView_ = std::make_shared<JQIMTextView>(cg::Rect(10, 10, view()->bounds().width() - 20, 80));
    textView_->setFont(cg::Font::systemFont(15));
    textView_->setPlaceHolderColor(cg::Color::lightGray());
    ns::NotificationCenter::defaultCenter().addObserver(
        this, [this](const ns::Notification&) { textViewTextDidChanged(); }, ui::TextViewTextDidChangeNotification,
        ns::Value(std::static_pointer_cast<ns::Object>(textView_)));
  }
  return textView_;
}

const std::shared_ptr<JQIMLayerUtils>& JQIMModifySignatureController::layerUtils() {
  if (!layerUtils_) layerUtils_ = std::make_shared<JQIMLayerUtils>(view());
  return layerUtils_;
}

void JQIMModifySignatureController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->addSubview(textView());
  if (auto user = JQIMManager::shareInstance()->loginUser()) oldDes_ = user->userDescription();
  textView()->setText(oldDes_);
  setDoneEnabled(false);
  // Off screen the text view cannot take the keyboard yet: it does once the screen shows.
  focusPending_ = !textView()->becomeFirstResponder();
}

void JQIMModifySignatureController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  // A failed attempt leaves the flag set for the next appearance; once focus is taken, later
  // appearances leave the keyboard alone.
  if (focusPending_) focusPending_ = !textView()->becomeFirstResponder();
}

void JQIMModifySignatureController::touchesEnded(const ui::TouchSet&, const ui::Event&) { view()->endEditing(true); }

void JQIMModifySignatureController::setDoneEnabled(bool enabled) {
  JQIMSetRightItemEnabled(*this, enabled);
}

// With "ab" at opening, "abc" enables the button and deleting the "c" disables it again; clearing
// the text counts as a change too.
void JQIMModifySignatureController::textViewTextDidChanged() { setDoneEnabled(textView()->text() != oldDes_); }

void JQIMModifySignatureController::finishModify() {
  textView()->resignFirstResponder();
  layerUtils()->showLoading(true);
  auto im = JQIMManager::shareInstance();
  auto user = im->loginUser();
  if (!user) {
    // The loading display is already up here, so this early exit has to take it down itself.
    layerUtils()->showLoading(false);
    return;
  }
  user->setUserDescription(textView()->text());
  std::weak_ptr<JQIMModifySignatureController> weak =
      std::dynamic_pointer_cast<JQIMModifySignatureController>(sharedSelf());
  const std::string old = oldDes_;
  im->userImpl()->modifyUserInfo(user, [weak, user, old](const JQIMResultVoRef& r) {
    auto self = weak.lock();
    if (!self) return;
    self->layerUtils()->showLoading(false);
    if (!r || r->errorNo != 0) {
      user->setUserDescription(old);
      JQIMLayerUtils::instance()->showTip(r ? r->errorInfo.value_or("") : std::string());
      return;
    }
    JQIMManager::shareInstance()->setLoginUser(user);
  });
}
