#pragma once
// "更多": the remark the login user gives a friend, from the friend settings. "完成" is enabled
// whenever the text differs from the remark at opening (without a remark any change, even
// back to empty); saving sends it (1003029, an empty text removes the remark). A refusal
// puts the old remark back on the record (the engine stores only on success) and shows the
// server's text; a success keeps the new remark, posts "JQIMModifyNicknameNotification" once
// with the same record and pops. Main thread.
//
//   auto editor = std::make_shared<JQIMNameMarkModifyController>();
//   editor->setUser(friendRecord);
//   nav->pushViewController(editor, true);
#include <memory>
#include <optional>
#include <string>

#include "chat/JQIMLayerUtils.h"
#include "JQIMRecords.h"
#include "JQIMUserDB.h"
#include "ui/TextInput.h"
#include "ui/ViewController.h"

class JQIMNameMarkModifyController : public ui::ViewController {
 public:
  JQIMNameMarkModifyController();
  ~JQIMNameMarkModifyController() override;
  std::string className() const override { return "JQIMNameMarkModifyController"; }
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  const JQIMUserRef& user() const { return user_; }
  void setUser(JQIMUserRef user) { user_ = std::move(user); }
  // The remark at opening; none when the friend had none.
  const std::optional<std::string>& oldRemark() const { return oldRemark_; }
  std::shared_ptr<ui::TextField> textField();
  const std::shared_ptr<JQIMLayerUtils>& layerUtils();
  ui::BarButtonItemPtr finishItem() { return navigationItem()->rightBarButtonItem(); }

  void finish();
  void textFieldTextDidChange();

 private:
  void setFinishEnabled(bool enabled);
  JQIMUserRef user_;
  std::optional<std::string> oldRemark_;
  bool focusPending_ = false;
  std::weak_ptr<ui::TextField> textField_;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
};
