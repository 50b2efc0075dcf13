#pragma once
// "群简介": a group's description. The owner edits it and saves it with the chat server's
// room configuration form of this group's room ("修改成功", or "修改失败" and the screen
// stays with the text); the success block gets the text. Other members read it: not
// editable, no "保存". A touch on the screen hides the keyboard. Main thread.
//
//   auto editor = std::make_shared<JQIMGroupIntroModifyController>();
//   editor->setRoom(room);
//   editor->setGroupIntroModifySuccessBlock([room](const std::string& text) { room->setRoomDescription(text); });
#include <functional>
#include <memory>
#include <string>

#include "chat/JQIMLayerUtils.h"
#include "JQIMRecords.h"
#include "chat/JQIMTextView.h"
#include "ui/ViewController.h"

class JQIMGroupIntroModifyController : public ui::ViewController {
 public:
  using SuccessBlock = std::function<void(const std::string& text)>;
  std::string className() const override { return "JQIMGroupIntroModifyController"; }
  const std::shared_ptr<JQIMRoom>& room() const { return room_; }
  void setRoom(std::shared_ptr<JQIMRoom> room) { room_ = std::move(room); }
  void setGroupIntroModifySuccessBlock(SuccessBlock block) { successBlock_ = std::move(block); }
  const std::shared_ptr<JQIMTextView>& textView();
  const std::shared_ptr<JQIMLayerUtils>& layerUtils();
  ui::BarButtonItemPtr saveItem() { return navigationItem()->rightBarButtonItem(); }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& e) override;
  void saveModify();

 private:
  std::shared_ptr<JQIMRoom> room_;
  SuccessBlock successBlock_;
  std::shared_ptr<JQIMTextView> textView_;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
  bool focusPending_ = false;
};
