#pragma once
// "意见反馈": a text area and "发送", which sends the text with the login user name to the
// messaging HTTP service (1003015). An empty text sends nothing; a failure says "发送失败"
// and keeps the text, a success says "发送成功" and empties it. Main thread.
//
//   nav->pushViewController(std::make_shared<JQIMFeedBackController>(), true);
#include <memory>
#include <string>

#include "chat/JQIMLayerUtils.h"
#include "chat/JQIMTextView.h"
#include "ui/ViewController.h"

class JQIMFeedBackController : public ui::ViewController {
 public:
  JQIMFeedBackController();
  std::string className() const override { return "JQIMFeedBackController"; }
  void viewDidLoad() override;
  // A touch that ends outside the text area closes the keyboard.
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;

  std::shared_ptr<JQIMTextView> textView();
  const std::shared_ptr<JQIMLayerUtils>& layerUtils();
  void sendFeedBack();

 private:
  std::weak_ptr<JQIMTextView> textView_;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
};
