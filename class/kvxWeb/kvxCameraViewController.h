#pragma once
// The photo screen a page opens (router 10051): the capture view under the account-opening
// title bar ("照片拍摄", then "拍照" with the left button hidden); the picture goes to the
// screen that opened it (a kvxCameraResultDelegate) with the page-relative store path and
// the return URL. Presented modally; main queue only.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "kvxCameraView.h"
#include "kvxkhBaseUIViewController.h"

class kvxCameraViewController : public kvxkhBaseUIViewController, public kvxCameraViewDelegate {
 public:
  std::string className() const override { return "kvxCameraViewController"; }
  void viewDidLoad() override;
  bool onTitleBtnLeft() override;
  void kvxCameraView_didFinishWithInfo(kvxCameraView& view, const std::shared_ptr<cg::Image>& picture) override;
  void onBack() override;

  std::shared_ptr<kvxCameraView> pCameraView;
  // 0 when the page asked for kind "1", else 1.
  int64_t nPicType = 1;
  std::string nsURL, backURL;
  std::weak_ptr<ns::Object> kvxDelegate;
};

// Registers "kvxCameraViewController" with the setters the router calls, and the ID-card
// capture screens.
void kvxRegisterCameraViewController();
