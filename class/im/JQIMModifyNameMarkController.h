#pragma once
// "更多" from a contact's profile: the friend's remark, starting from the friend's show name
// (remark, else nickname, else id). "完成" is enabled for a new, non-empty text; an edit
// that would make the text longer than 20 UTF-16 units (typed or pasted) is refused with
// "备注名不能超过20个字符", deletions always pass. Saving the unchanged name pops without a
// request; otherwise 1003029 goes with the new remark. A refusal puts the remark back as it
// was and shows the server's text; a success changes only the remark (the nickname is the
// friend's own), posts "JQIMModifyNicknameNotification" once with the record and pops.
// Main thread.
//
//   auto editor = kvxCreateObjectAs<ui::ViewController>("JQIMModifyNameMarkController");
//   kvxperformSelectorWithArguments(editor.get(), "setUser:", {ns::Value(ns::ObjectRef(friendRecord))});
//   nav->pushViewController(editor, true);
#include <memory>
#include <string>

#include "chat/JQIMLayerUtils.h"
#include "JQIMRecords.h"
#include "JQIMUserDB.h"
#include "ui/TextInput.h"
#include "ui/ViewController.h"

// Sends `text` as `user`'s remark (1003029) with `loading` shown. A refusal puts `restore`
// back and shows the server's text; a success changes only the remark, posts
// "JQIMModifyNicknameNotification" once with the record and pops `editor` if it still shows.
void JQIMSendFriendRemark(const std::shared_ptr<ui::ViewController>& editor,
                          const std::shared_ptr<JQIMLayerUtils>& loading, const JQIMUserRef& user,
                          std::string restore, std::string text);

class JQIMModifyNameMarkController : public ui::ViewController, public ui::TextFieldDelegate {
 public:
  static constexpr size_t kMaxRemarkLength = 20;
  JQIMModifyNameMarkController();
  ~JQIMModifyNameMarkController() override;
  std::string className() const override { return "JQIMModifyNameMarkController"; }
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  const JQIMUserRef& user() const { return user_; }
  void setUser(JQIMUserRef user) { user_ = std::move(user); }
  // The show name at opening.
  const std::string& oldRemark() const { return oldRemark_; }
  std::shared_ptr<ui::TextField> textField();
  const std::shared_ptr<JQIMLayerUtils>& layerUtils();
  ui::BarButtonItemPtr finishItem() { return navigationItem()->rightBarButtonItem(); }

  void finish();
  void textFieldTextDidChange();
  bool textFieldShouldChangeCharacters(ui::TextField& field, ns::Range range, const std::string& replacement) override;

 private:
  void setFinishEnabled(bool enabled);
  JQIMUserRef user_;
  std::string oldRemark_;
  bool focusPending_ = false;
  std::weak_ptr<ui::TextField> textField_;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
};
