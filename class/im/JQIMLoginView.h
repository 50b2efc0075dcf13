#pragma once
// The messaging login form: account and password fields and two buttons side by side,
// "消息中心" (tag 1) and "登录" (tag 0); the login screen fills the fields and tells the
// buttons apart by their tags. A tap outside the fields closes the keyboard. Main thread.
//
//   auto form = JQIMLoginView::initWithFrame(view()->bounds());
//   form->loginButton()->addTarget(...);
#include <memory>
#include <string>

#include "chat/JQIMTextView.h"
#include "ui/Controls.h"

class JQIMLoginView : public ui::View {
 public:
  static std::shared_ptr<JQIMLoginView> initWithFrame(const cg::Rect& frame);
  explicit JQIMLoginView(const cg::Rect& frame) : ui::View(frame) {}
  std::string className() const override { return "JQIMLoginView"; }

  const std::shared_ptr<JQIMTextField>& accountTextField();
  const std::shared_ptr<JQIMTextField>& pwdTextField();
  const std::shared_ptr<ui::Button>& registerButton();
  const std::shared_ptr<ui::Button>& loginButton();

 private:
  void drawView();
  std::shared_ptr<JQIMTextField> accountTextField_, pwdTextField_;
  std::shared_ptr<ui::Button> registerButton_, loginButton_;
};
