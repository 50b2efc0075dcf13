#pragma once
// The screen a customer sees while the video witness is queued and connecting: the title bar
// "视频认证", a background picture, the red warning not to leave the app, the white status
// line (queue position or connection step) and the live picture of the front camera from the
// shared recorder, with "取消排队" to leave the queue. The call screen lays its view over its
// own until the two-way video starts and feeds the status line.
//
// Promises: main queue only; the delegate is weak and asked only for the operations it
// answers (the default of each says "not answered").
//
//   auto wait = std::make_shared<UQChatWaitCtl>();
//   wait->setDelegate(callScreen);
//   callScreen->view()->addSubview(wait->view());   // loads it: the preview starts
//   wait->updateNoticeStr("正在连接服务器...");
//   wait->updateNotice(ns::Value(3));                // "您当前排在第3位"
#include <memory>
#include <optional>
#include <string>

#include "UQGLRecord.h"
#include "foundation/Value.h"
#include "ui/Controls.h"
#include "ui/ViewController.h"

class UQChatWaitDelegate {
 public:
  virtual ~UQChatWaitDelegate() = default;
  // Each returns false when the delegate does not answer the operation.
  virtual bool chatWaitDelegateDoConn() { return false; }
  virtual bool endConn() { return false; }
  virtual bool endRequest() { return false; }
};

class UQChatWaitCtl : public ui::ViewController, public UQGLRecordDelegate {
 public:
  std::string className() const override { return "UQChatWaitCtl"; }
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void updateNoticeStr(const std::optional<std::string>& text);
  void updateNotice(const ns::Value& position);
  void changeStateToConnected(bool) {}
  void doBack();
  void doConn();
  void VideoDataOutputBuffer(const char*, uint32_t) override {}

  void setDelegate(std::weak_ptr<UQChatWaitDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<UQChatWaitDelegate> delegate() const { return delegate_.lock(); }

  std::shared_ptr<ui::Label> notiLab;
  std::shared_ptr<ui::Label> queueLab;
  std::shared_ptr<ui::Button> connBut;
  std::shared_ptr<ui::Button> backBut;  // declared; no such button is made
  bool isFirst = false;
  // The area the camera picture is shown in.
  std::shared_ptr<ui::View> previewView;

 private:
  std::weak_ptr<UQChatWaitDelegate> delegate_;
};
