#include "JQIMModifyNameMarkController.h"

#include <algorithm>

#include "JQIMChatScreens.h"
#include "JQIMHelper.h"
#include "JQIMManager.h"
#include "JQIMModifyNameController.h"
#include "JQViewTheme.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"

JQIMModifyNameMarkController::JQIMModifyNameMarkController() {
  navigationItem()->title = "更多";
  JQIMSetBackItem(*this);
  navigationItem()->setRightBarButtonItem(JQIMBarItem("完成", [this](ui::BarButtonItem&) { finish(); }));
}

JQIMModifyNameMarkController::~JQIMModifyNameMarkController() {
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<ui::TextField> JQIMModifyNameMarkController::textField() {
  if (auto field = textField_.lock()) return field;
  auto field = std::make_shared<ui::TextField>(cg::Rect(0, 10, view()->bounds().width(), 55));
  field->setBackgroundColor(cg::Color::white());
  field->textColor = cg::Color::black();
  field->setFont(cg::Font::systemFont(17));
  field->setLeftView(std::make_shared<ui::View>(cg::Rect(0, 0, 15, 55)), ui::TextFieldViewMode::Always);
  field->clearButtonMode = ui::TextFieldViewMode::Always;
  field->setDelegate(std::dynamic_pointer_cast<JQIMModifyNameMarkController>(sharedSelf()));
  view()->addSubview(field);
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
  field->setText(oldRemark_);
  setFinishEnabled(false);
  // Off screen the field cannot take the keyboard yet: it does once the screen shows.
  focusPending_ = !field->becomeFirstResponder();
}

void JQIMModifyNameMarkController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  if (focusPending_) focusPending_ = !textField()->becomeFirstResponder();
}

void JQIMModifyNameMarkController::setFinishEnabled(bool enabled) {
  auto item = navigationItem();
  if (auto done = item->rightBarButtonItem()) done->enabled = enabled;
  if (item->changed) item->changed();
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
  if (!user_ || text == oldRemark_) {
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
    return;
  }
  layerUtils()->showLoading(true);
  auto user = user_;
  // What the record held, not the show name the field started from: a friend without a
  // remark keeps having none.
  const std::string old = user->remark();
  user->setRemark(text);
  std::weak_ptr<JQIMModifyNameMarkController> weak =
      std::dynamic_pointer_cast<JQIMModifyNameMarkController>(sharedSelf());
  JQIMManager::shareInstance()->userImpl()->modifyFriendRemark(user, [weak, user, old, text](const JQIMResultVoRef& r) {
    auto self = weak.lock();
    if (self) self->layerUtils()->showLoading(false);
    if (!r || r->errorNo != 0) {
      user->setRemark(old);
      JQIMLayerUtils::instance()->showTip(r ? r->errorInfo.value_or("") : std::string());
      return;
    }
    // Only the remark changes; the nickname stays the friend's own.
    user->setRemark(text);
    ns::NotificationCenter::defaultCenter().postNotificationName(kJQIMModifyNicknameNotification,
                                                                 ns::Value(std::static_pointer_cast<ns::Object>(user)));
    if (self)
      if (auto* nav = self->navigationController()) nav->popViewControllerAnimated(true);
  });
}
