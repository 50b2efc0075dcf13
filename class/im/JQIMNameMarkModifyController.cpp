#include "JQIMNameMarkModifyController.h"

#include "JQIMChatScreens.h"
#include "JQIMManager.h"
#include "JQIMModifyNameController.h"
#include "JQViewTheme.h"
#include "foundation/NotificationCenter.h"

JQIMNameMarkModifyController::JQIMNameMarkModifyController() {
  navigationItem()->title = "更多";
  JQIMSetBackItem(*this);
  navigationItem()->setRightBarButtonItem(JQIMBarItem("完成", [this](ui::BarButtonItem&) { finish(); }));
}

JQIMNameMarkModifyController::~JQIMNameMarkModifyController() {
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<ui::TextField> JQIMNameMarkModifyController::textField() {
  if (auto field = textField_.lock()) return field;
  auto field = std::make_shared<ui::TextField>(cg::Rect(0, 10, view()->bounds().width(), 55));
  field->setBackgroundColor(cg::Color::white());
  field->textColor = cg::Color::black();
  field->setFont(cg::Font::systemFont(17));
  field->setLeftView(std::make_shared<ui::View>(cg::Rect(0, 0, 15, 55)), ui::TextFieldViewMode::Always);
  field->clearButtonMode = ui::TextFieldViewMode::Always;
  view()->addSubview(field);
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
  if (user_ && !user_->remark().empty()) oldRemark_ = user_->remark();
  auto field = textField();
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
  auto item = navigationItem();
  if (auto done = item->rightBarButtonItem()) done->enabled = enabled;
  if (item->changed) item->changed();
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
  layerUtils()->showLoading(true);
  auto user = user_;
  const std::string old = oldRemark_.value_or("");
  user->setRemark(text);
  std::weak_ptr<JQIMNameMarkModifyController> weak =
      std::dynamic_pointer_cast<JQIMNameMarkModifyController>(sharedSelf());
  JQIMManager::shareInstance()->userImpl()->modifyFriendRemark(user, [weak, user, old, text](const JQIMResultVoRef& r) {
    auto self = weak.lock();
    if (self) self->layerUtils()->showLoading(false);
    if (!r || r->errorNo != 0) {
      user->setRemark(old);
      JQIMLayerUtils::instance()->showTip(r ? r->errorInfo.value_or("") : std::string());
      return;
    }
    user->setRemark(text);
    ns::NotificationCenter::defaultCenter().postNotificationName(kJQIMModifyNicknameNotification,
                                                                 ns::Value(std::static_pointer_cast<ns::Object>(user)));
    if (self)
      if (auto* nav = self->navigationController()) nav->popViewControllerAnimated(true);
  });
}
