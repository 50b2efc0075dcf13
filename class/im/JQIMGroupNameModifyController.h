#pragma once
// "修改群名称": the owner renames a group. "保存" is on while the name is 1 to 20 UTF-16
// units long (on at opening); saving sends the group information (1003037) with the new
// name, changed on a copy of the group: the shared record, the stored one and the opener
// (through the success block, with the field's exact text) get the name only when the
// server took it. A refusal shows the error and stays. Main thread.
//
//   auto editor = std::make_shared<JQIMGroupNameModifyController>();
//   editor->setRoom(room);
//   editor->setGroupNameModifySuccessBlock([](const std::string& name) { ... });
#include <functional>
#include <memory>
#include <string>

#include "chat/JQIMLayerUtils.h"
#include "JQIMRecords.h"
#include "ui/Controls.h"
#include "ui/TextInput.h"
#include "ui/ViewController.h"

inline constexpr size_t kJQIMGroupNameMaxLength = 20;

class JQIMGroupNameModifyController : public ui::ViewController {
 public:
  using SuccessBlock = std::function<void(const std::string& name)>;
  ~JQIMGroupNameModifyController() override;
  std::string className() const override { return "JQIMGroupNameModifyController"; }
  const std::shared_ptr<JQIMRoom>& room() const { return room_; }
  void setRoom(std::shared_ptr<JQIMRoom> room) { room_ = std::move(room); }
  void setGroupNameModifySuccessBlock(SuccessBlock block) { successBlock_ = std::move(block); }
  const std::shared_ptr<ui::TextField>& textField();
  const std::shared_ptr<ui::Label>& tipLabel();
  const std::shared_ptr<JQIMLayerUtils>& layerUtils();
  ui::BarButtonItemPtr saveItem() { return navigationItem()->rightBarButtonItem(); }

  void loadView() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void groupNameModify();
  void textDidChange();

 private:
  std::shared_ptr<JQIMRoom> room_;
  SuccessBlock successBlock_;
  std::shared_ptr<ui::TextField> textField_;
  std::shared_ptr<ui::Label> tipLabel_;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
  bool focusPending_ = false;
};
