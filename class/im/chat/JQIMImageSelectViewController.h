#pragma once
// The photo picker's grid screen for one album: the album's name as title, "取消" closing
// the picker without a result, the grid (JQIMImageSelectView) on black. The bar's preview
// pushes the preview of the selection; its send button posts "JQIMImagePickerCloseEvent"
// with the selection list. Coming back from the preview shows the ticks it changed.
// Main thread.
#include <memory>
#include <string>
#include <vector>

#include "JQIMImageSelectView.h"
#include "JQIMPhotoModel.h"
#include "JQIMPhotoSelectHelper.h"
#include "JQIMRouterEvent.h"
#include "ui/ViewController.h"

class JQIMImageSelectViewController : public ui::ViewController, public JQIMRouterEventResponder {
 public:
  std::string className() const override { return "JQIMImageSelectViewController"; }
  const JQIMAlbumModelRef& model() const { return model_; }
  void setModel(JQIMAlbumModelRef m) { model_ = std::move(m); }
  const std::vector<JQIMPhotoModelRef>& dataSource() const { return dataSource_; }
  JQIMPhotoSelectHelper& phtoHelper() { return phtoHelper_; }
  const std::shared_ptr<JQIMImageSelectView>& imageSelectView() const { return imageSelectView_; }

  void loadView() override;
  void viewWillAppear(bool animated) override;
  bool routerEventWithName(const std::string& name, const ns::Value& userInfo) override;

 private:
  JQIMAlbumModelRef model_;
  std::vector<JQIMPhotoModelRef> dataSource_;
  JQIMPhotoSelectHelper phtoHelper_;
  std::shared_ptr<JQIMImageSelectView> imageSelectView_;
};
