#include "JQIMModifyNameController.h"

#include "chat/JQIMChatScreens.h"
#include "JQIMManager.h"
#include "JQIMRecords.h"
#include "JQViewTheme.h"
#include "foundation/NotificationCenter.h"

JQIMModifyNameController::JQIMModifyNameController() {
  navigationItem()->title = "昵称";
  navigationItem()->setRightBarButtonItem(
      JQIMBarItem("保存", [this](ui::BarButtonItem&) { modifyName(); }));
}

JQIMModifyNameController::~JQIMModifyNameController() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<ui::TextField> JQIMModifyNameController::textField() {
  if (auto field = textField_.lock()) return field;
  auto field = std::make_shared<ui::TextField>(cg::Rect(0, 20, view()->bounds().width(), 40));
  field->setBackgroundColor(cg::Color::white());
  field->textColor = cg::Color::black();
  field->setFont(cg::Font::systemFont(15));
  field->setLeftView(std::make_shared<ui::View>(cg::Rect(0, 0, 4, 40)), ui::TextFieldViewMode::Always);
  field->clearButtonMode = ui::TextFieldViewMode::Always;
  view()->addSubview(field);
  textField_ = field;
  ns::NotificationCenter::defaultCenter().addObserver(
      this, [this](const ns::Notification&) { textDidChange(); }, ui::TextFieldTextDidChangeNotification,
      ns::Value(std::static_pointer_cast<ns::Object>(field)));
  return field;
}

const std::shared_ptr<JQIMLayerUtils>& JQIMModifyNameController::layerUtils() {
  if (!layerUtils_) layerUtils_ = std::make_shared<JQIMLayerUtils>(view());
  return layerUtils_;
}

void JQIMModifyNameController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  edgesForExtendedLayout = ui::RectEdgeNone;
  addCssClass(view(), ".IMBground");
  if (auto user = JQIMManager::shareInstance()->loginUser())
    oldName_ = user->nickName().empty() ? user->userID() : user->nickName();
  textField()->setText(oldName_);
  setSaveEnabled(false);
  // Off screen the input cannot take the keyboard yet: it does once the screen shows.
  focusPending_ = !textField()->becomeFirstResponder();
}

void JQIMModifyNameController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  if (focusPending_) focusPending_ = !textField()->becomeFirstResponder();
}

void JQIMModifyNameController::setSaveEnabled(bool enabled) {
  JQIMSetRightItemEnabled(*this, enabled);
}

void JQIMModifyNameController::textDidChange() { setSaveEnabled(textField()->text() != oldName_); }

void JQIMModifyNameController::modifyName() {
  auto field = textField();
  field->resignFirstResponder();
  layerUtils()->showLoading(true);
  auto im = JQIMManager::shareInstance();
  auto user = im->loginUser();
  if (!user) {
    layerUtils()->showLoading(false);
    return;
  }
  const std::string name = field->text();
  user->setNickName(name);
  std::weak_ptr<JQIMModifyNameController> weak = std::dynamic_pointer_cast<JQIMModifyNameController>(sharedSelf());
  const std::string old = oldName_;
  im->userImpl()->modifyUserInfo(user, [weak, user, name, old](const JQIMResultVoRef& r) {
    auto self = weak.lock();
    if (!self) return;
    self->layerUtils()->showLoading(false);
    if (!r || r->errorNo != 0) {
      self->layerUtils()->showTip(r ? r->errorInfo.value_or("") : std::string());
      user->setNickName(old);
      return;
    }
    if (self->successBlock_) {
      JQIMManager::shareInstance()->setLoginUser(user);
      self->successBlock_(name);
    }
    ns::NotificationCenter::defaultCenter().postNotificationName(kJQIMModifyNicknameNotification);
    if (auto* nav = self->navigationController()) nav->popViewControllerAnimated(true);
  });
}
