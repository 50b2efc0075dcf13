#pragma once
// The login user's own QR code, full screen: 300 x 300, centred, the login name exactly,
// with the head picture as its logo once downloaded (none when the download fails or
// there is no picture). Any tap dismisses it. Main thread.
//
//   host->presentViewController(std::make_shared<JQIMQRViewController>(), true);
#include <memory>
#include <string>

#include "ui/Controls.h"
#include "ui/ViewController.h"

class JQIMQRViewController : public ui::ViewController {
 public:
  std::string className() const override { return "JQIMQRViewController"; }
  void viewDidLoad() override;
  void doAction();
  // The code's picture view, once drawn.
  const std::shared_ptr<ui::ImageView>& codeView() const { return codeView_; }

 private:
  void showCode(const cg::ImagePtr& logo);
  std::shared_ptr<ui::ImageView> codeView_;
};
