#pragma once
// "验证信息": the application to join a group that needs the owner's approval. The text
// holds at most 30 bytes in GB18030 (15 Chinese or 30 ASCII characters); a change that would
// pass the limit is refused whole, deleting always works. "发送" hands the text to the
// engine, which sends it to the owner, and goes back to the root screen; an empty text says
// "验证消息不能为空", and without a connection "IM服务器未连接" shows and nothing is sent.
// Main thread.
//
//   nav->pushViewController(JQIMGroupAuthInfoController::initWithRoom(group), true);
#include <cstdint>
#include <memory>
#include <string>

#include "JQIMRoomDB.h"
#include "chat/JQIMTextView.h"
#include "ui/ViewController.h"

class JQIMGroupAuthInfoController : public ui::ViewController, public ui::TextViewDelegate {
 public:
  static std::shared_ptr<JQIMGroupAuthInfoController> initWithRoom(const JQIMRoomRef& room);
  explicit JQIMGroupAuthInfoController(JQIMRoomRef room) : group_(std::move(room)) {
    edgesForExtendedLayout = ui::RectEdgeNone;
    navigationItem()->title = "验证信息";
  }
  std::string className() const override { return "JQIMGroupAuthInfoController"; }
  const JQIMRoomRef& group() const { return group_; }
  int64_t maxLimitLength() const { return maxLimitLength_; }
  void loadView() override;
  // The text view takes the keyboard as the screen comes.
  void viewDidAppear(bool animated) override;
  std::shared_ptr<JQIMTextView> textField();
  // The length rule over GB18030 bytes: (T < M or A = 0) and T + A <= M.
  static bool allowsChange(const std::string& current, const std::string& replacement, int64_t maxBytes);
  bool textViewShouldChangeText(ui::TextView& view, ns::Range range, const std::string& replacement) override;
  void send();

 private:
  JQIMRoomRef group_;
  int64_t maxLimitLength_ = 30;
  std::weak_ptr<JQIMTextView> textField_;
};
