/*
 * Builds the login form from four controls that are created on first use and kept. Each one after
 * the account field takes its place from the frame of the one before, so asking for the login
 * button alone creates the whole chain. Sizes come from the main screen, not from the frame given
 * to the form, and are worked out once, at creation.
 */
#include "JQIMLoginView.h"

#include "JQIMColorHelper.h"
#include "JQIMSourceHelper.h"
#include "JQIMUIView.h"
#include "ui/Window.h"

namespace {

cg::Size mainScreen() { return ui::Screen::mainScreen().bounds().size; }

// A colour string that cannot be parsed gives black instead of failing.
cg::Color loginHex(const char* hex) {
  return JQIMColorHelper::stringToColor(std::string(hex)).value_or(cg::Color::black());
}

std::shared_ptr<JQIMTextField> loginField(const cg::Rect& frame, const std::string& placeholder,
                                          const std::string& icon) {
  auto field = JQIMTextField::create(frame);
  field->setPlaceholder(placeholder);
  field->setFont(cg::Font::systemFont(16));
  field->setShowUnderline(true);
  field->setUnderlineColor(loginHex("#cccccc"));
  field->clearButtonMode = ui::TextFieldViewMode::WhileEditing;
  auto left = std::make_shared<ui::Button>(cg::Rect(0, 0, 40, 40));
  left->setImage(JQIMSourceHelper::getImage(icon), ui::ControlStateNormal);
  left->imageEdgeInsets = {4, 6, 8, 6};
  field->setLeftView(left, ui::TextFieldViewMode::Always);
  return field;
}

std::shared_ptr<ui::Button> formButton(const cg::Rect& frame, const std::string& title, const char* color,
                                        int64_t tag) {
  auto button = std::make_shared<ui::Button>(frame);
  button->layer()->setCornerRadius(5);
  button->titleLabel()->setFont(cg::Font::systemFont(18));
  button->setTitle(title, ui::ControlStateNormal);
  button->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  button->setTitleColor(cg::Color::lightGray(), ui::ControlStateHighlighted);
  button->setBackgroundColor(loginHex(color));
  button->setTag(tag);
  return button;
}

}  // namespace

// The controls are added here and not in the constructor, because drawView() calls
// shared_from_this(), which needs a shared_ptr that already owns the view. A form made directly
// with make_shared stays empty.
std::shared_ptr<JQIMLoginView> JQIMLoginView::initWithFrame(const cg::Rect& frame) {
  auto view = std::make_shared<JQIMLoginView>(frame);
  view->drawView();
  return view;
}

void JQIMLoginView::drawView() {
  setupForDismissKeyboard(std::static_pointer_cast<ui::View>(shared_from_this()));
  addSubview(accountTextField());
  addSubview(pwdTextField());
  addSubview(registerButton());
  addSubview(loginButton());
}

// On a 400 x 800 screen the frame is x 40, y 40, width 320, height 40.
const std::shared_ptr<JQIMTextField>& JQIMLoginView::accountTextField() {
  if (!accountTextField_) {
    const cg::Size s = mainScreen();
    accountTextField_ = loginField({0.1 * s.width, 0.05 * s.height, 0.8 * s.width, 40}, "账号", "im_icon_account");
    accountTextField_->keyboardType = ui::KeyboardType::ASCIICapable;
  }
  return accountTextField_;
}

// Starts 5 below the account field: on the same screen y is 40 + 40 + 5 = 85, and the bottom edge
// is at 125.
const std::shared_ptr<JQIMTextField>& JQIMLoginView::pwdTextField() {
  if (!pwdTextField_) {
    const cg::Size s = mainScreen();
    const cg::Rect account = accountTextField()->frame();
    pwdTextField_ = loginField({account.x(), account.maxY() + 5, 0.8 * s.width, 40}, "密码", "im_icon_pwd");
    pwdTextField_->secureTextEntry = true;
  }
  return pwdTextField_;
}

// On that screen y is 125 + 20 = 145 and the width is 120.
const std::shared_ptr<ui::Button>& JQIMLoginView::registerButton() {
  if (!registerButton_) {
    const cg::Size s = mainScreen();
    const cg::Rect pwd = pwdTextField()->frame();
    registerButton_ = formButton({pwd.x(), pwd.maxY() + 20, 0.3 * s.width, 45}, "消息中心", "#50ADED", 1);
  }
  return registerButton_;
}

// Shares the row of the other button: x is 40 + 120 + 10 = 170 and the width 188, so it ends at
// 358, just inside the fields' right edge at 360.
const std::shared_ptr<ui::Button>& JQIMLoginView::loginButton() {
  if (!loginButton_) {
    const cg::Size s = mainScreen();
    const cg::Rect reg = registerButton()->frame();
    loginButton_ = formButton({reg.maxX() + 10, reg.y(), 0.47 * s.width, 45}, "登录", "#E86D6F", 0);
  }
  return loginButton_;
}
