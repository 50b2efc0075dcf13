#pragma once
// "昵称": the login user edits the nickname others see. "保存" is enabled while the text
// differs from the name shown at opening (the nickname, else the user id); saving sends the
// profile (1003028) with the new nickname. A refusal shows the server's text, keeps the old
// nickname on the record and stays open; a success stores the login user (when a success
// block is set) and calls the block, posts "JQIMModifyNicknameNotification" once and pops.
// The name is sent as typed (no limit, may be empty). Main thread.
//
//   auto editor = std::make_shared<JQIMModifyNameController>();
//   editor->setModifyNameSuccessBlock([row](const std::string& name) { row->setSubTitle(name); });
//   nav->pushViewController(editor, true);
#include <functional>
#include <memory>
#include <string>

#include "chat/JQIMLayerUtils.h"
#include "ui/TextInput.h"
#include "ui/ViewController.h"

inline constexpr const char* kJQIMModifyNicknameNotification = "JQIMModifyNicknameNotification";

class JQIMModifyNameController : public ui::ViewController {
 public:
  using SuccessBlock = std::function<void(const std::string& name)>;
  JQIMModifyNameController();
  ~JQIMModifyNameController() override;
  std::string className() const override { return "JQIMModifyNameController"; }
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  void setModifyNameSuccessBlock(SuccessBlock block) { successBlock_ = std::move(block); }
  std::shared_ptr<ui::TextField> textField();
  const std::shared_ptr<JQIMLayerUtils>& layerUtils();
  const std::string& oldName() const { return oldName_; }
  ui::BarButtonItemPtr saveItem() { return navigationItem()->rightBarButtonItem(); }

  void modifyName();
  void textDidChange();

 private:
  void setSaveEnabled(bool enabled);
  std::string oldName_;
  bool focusPending_ = false;
  std::weak_ptr<ui::TextField> textField_;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
  SuccessBlock successBlock_;
};
