#pragma once
// "查看图片": one image message's full picture, zoomable, inside a navigation controller
// ("关闭" dismisses it). The picture the message holds shows at once; otherwise its full
// picture's address is loaded under a 50 x 50 ring (64 points above the middle), which goes
// when the load ends (no picture after a failure). Addresses load only from the configured
// file server (JQIMFileServerURL.h); one elsewhere loads nothing and shows no ring. Leaving
// the screen stops the load. Main thread.
//
//   auto viewer = std::make_shared<JQIMBrowserViewController>();
//   viewer->setImageMessage(msg);
//   present(std::make_shared<ui::NavigationController>(viewer));
#include <memory>
#include <string>

#include "JQIMMessage.h"
#include "JQIMProgressView.h"
#include "kits/PhotoZoomView.h"
#include "kits/WebImage.h"
#include "ui/ViewController.h"

class JQIMBrowserViewController : public ui::ViewController {
 public:
  ~JQIMBrowserViewController() override;
  std::string className() const override { return "JQIMBrowserViewController"; }
  const std::shared_ptr<JQIMImageMessage>& imageMessage() const { return imageMessage_; }
  void setImageMessage(std::shared_ptr<JQIMImageMessage> m) { imageMessage_ = std::move(m); }
  const std::shared_ptr<JQIMProgressView>& progressView();
  const std::shared_ptr<kits::PhotoZoomView>& photoView() const { return photoView_; }

  void loadView() override;
  void viewWillDisappear(bool animated) override;
  void close();

 private:
  std::shared_ptr<JQIMImageMessage> imageMessage_;
  std::shared_ptr<JQIMProgressView> progressView_;
  std::shared_ptr<kits::PhotoZoomView> photoView_;
  kits::WebImage::LoadToken token_ = 0;
};
