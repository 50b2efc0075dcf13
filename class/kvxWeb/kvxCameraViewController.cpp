#include "kvxCameraViewController.h"

#include "kvxIDCardRegister.h"
#include "kvxSelector.h"

void kvxCameraViewController::viewDidLoad() {
  kvxkhBaseUIViewController::viewDidLoad();
  view()->setBackgroundColor(cg::Color::black());
  auto title = titleView();
  if (title) {
    title->setTitle("照片拍摄");
    title->setLeftBtn(std::string("返回"), std::nullopt, std::nullopt);
  }
  if (!pCameraView) {
    pCameraView = std::make_shared<kvxCameraView>();
    pCameraView->setDelegate(std::dynamic_pointer_cast<kvxCameraViewDelegate>(shared_from_this()));
    view()->addSubview(pCameraView);
    if (!nsURL.empty()) pCameraView->nsURL = nsURL;
    pCameraView->nPicType = nPicType;
  }
  const cg::Rect b = view()->bounds();
  const double top = title ? title->frame().maxY() : 0;
  pCameraView->setFrame(cg::Rect(0, top, b.size.width, b.size.height - top));
  if (title) {
    title->setTitle("拍照");
    title->setLeftHide(true);
  }
}

bool kvxCameraViewController::onTitleBtnLeft() {
  dismissViewControllerAnimated(true);
  return true;
}

void kvxCameraViewController::kvxCameraView_didFinishWithInfo(kvxCameraView&, const std::shared_ptr<cg::Image>& picture) {
  if (auto d = std::dynamic_pointer_cast<kvxCameraResultDelegate>(kvxDelegate.lock()))
    d->kvxCameraViewController_didFinishWithInfo(std::static_pointer_cast<ui::ViewController>(shared_from_this()),
                                                 nsURL, backURL, picture);
}

void kvxCameraViewController::onBack() {
  if (auto d = std::dynamic_pointer_cast<kvxCameraResultDelegate>(kvxDelegate.lock())) d->onCameraBack();
}

void kvxRegisterCameraViewController() {
  kvxRegisterClass("kvxCameraViewController", "kvxkhBaseUIViewController",
                   [] { return std::make_shared<kvxCameraViewController>(); });
  auto as = [](ns::Object& o) -> kvxCameraViewController& { return dynamic_cast<kvxCameraViewController&>(o); };
  kvxRegisterSelector("kvxCameraViewController", "setKvxDelegate:", [as](ns::Object& o, const ns::Array& a) {
    if (!a.empty() && a[0].isObject()) as(o).kvxDelegate = a[0].object();
    return ns::Value();
  });
  kvxRegisterSelector("kvxCameraViewController", "setNsURL:", [as](ns::Object& o, const ns::Array& a) {
    as(o).nsURL = a.empty() ? std::string() : a[0].stringValue();
    return ns::Value();
  });
  kvxRegisterSelector("kvxCameraViewController", "setBackURL:", [as](ns::Object& o, const ns::Array& a) {
    as(o).backURL = a.empty() ? std::string() : a[0].stringValue();
    return ns::Value();
  });
  kvxRegisterSelector("kvxCameraViewController", "setNPicType:", [as](ns::Object& o, const ns::Array& a) {
    as(o).nPicType = a.empty() ? 1 : a[0].integerValue();
    return ns::Value();
  });
  // The account-opening container reaches the scan, still shot and editor through 10051 too.
  kvxRegisterIDCardScreens();
}
