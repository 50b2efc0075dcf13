#pragma once
// The picker's preview of the ticked photos: a black screen with the pager, the title
// "<page>/<count>" and, when several photos may be ticked, the shown photo's tick box in the
// navigation bar (else "取消", which dismisses the picker). Photos unticked here are kept
// aside and taken out of the caller's selection list (the same list object) when the screen
// goes away or the user confirms; confirming posts "JQIMImagePickerCloseEvent" with the
// list. A page's single tap hides or shows the navigation and status bars (the pager hides
// its bar). The preview applies no maximum: it only unticks and re-ticks chosen photos.
// Main thread.
//
//   auto preview = std::make_shared<JQIMMulImageBrowserViewController>();
//   preview->setSelectedArray(grid->selectedSource());
//   preview->setModel(album);
//   nav->pushViewController(preview, true);
#include <cstdint>
#include <memory>
#include <string>

#include "JQIMMulImageBrowserView.h"
#include "JQIMPhotoModel.h"
#include "JQIMRouterEvent.h"
#include "ui/Controls.h"
#include "ui/ViewController.h"

class JQIMMulImageBrowserViewController : public ui::ViewController,
                                          public JQIMMulImageBrowserViewDelegate,
                                          public JQIMRouterEventResponder {
 public:
  std::string className() const override { return "JQIMMulImageBrowserViewController"; }

  const JQIMPhotoArrayRef& selectedArray() const { return selectedArray_; }
  void setSelectedArray(JQIMPhotoArrayRef a) { selectedArray_ = std::move(a); }
  const ns::ObjectRef& model() const { return model_; }
  void setModel(ns::ObjectRef m) { model_ = std::move(m); }
  const std::shared_ptr<JQIMMulImageBrowserView>& browserView() const { return browserView_; }
  const std::shared_ptr<ui::Button>& checkBox() const { return checkBox_; }
  const JQIMPhotoModelRef& currentModel() const { return currentModel_; }
  const JQIMPhotoArrayRef& disSelectArray() const { return disSelectArray_; }

  void loadView() override;
  void viewWillDisappear(bool animated) override;
  void close();
  void doCheck();
  void didScrollToPage(int64_t page) override;
  bool routerEventWithName(const std::string& name, const ns::Value& userInfo) override;

 private:
  size_t count() const { return selectedArray_ ? selectedArray_->count() : 0; }
  JQIMPhotoArrayRef selectedArray_;
  ns::ObjectRef model_;
  std::shared_ptr<JQIMMulImageBrowserView> browserView_;
  std::shared_ptr<ui::Button> checkBox_;
  JQIMPhotoModelRef currentModel_;
  JQIMPhotoArrayRef disSelectArray_;
};
