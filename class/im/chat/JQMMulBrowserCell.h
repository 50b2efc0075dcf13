#pragma once
// One page of the picker's preview pager: the photo's full-screen picture fitted to the
// page's width and centred, zoomable from 1 to 2. The picture is read on a background
// queue and shown on the main queue only while the page still shows that photo (a page
// reused for another photo never shows the late picture of the previous one). A double tap
// zooms to 2 around the point and back; a single tap, once the double-tap window has passed,
// raises "JQIMImageBrowersHideNavBarEvent" (no user info) so the preview toggles its bars.
// Main thread.
//
//   grid->registerClass("Cell", [] { return JQMMulBrowserCell::create(); });
//   cell->setModel(photo);
#include <memory>
#include <string>

#include "JQIMPhotoModel.h"
#include "ui/CollectionView.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"
#include "ui/ScrollView.h"

class JQMMulBrowserCell : public ui::CollectionViewCell,
                          public ui::ScrollViewDelegate,
                          public ui::GestureRecognizerDelegate {
 public:
  static std::shared_ptr<JQMMulBrowserCell> create(const cg::Rect& frame = cg::Rect());
  explicit JQMMulBrowserCell(const cg::Rect& frame) : ui::CollectionViewCell(frame) {}
  std::string className() const override { return "JQMMulBrowserCell"; }

  const JQIMPhotoModelRef& model() const { return model_; }
  void setModel(const JQIMPhotoModelRef& model);
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  void hide();
  void doubleTap(ui::GestureRecognizer& g);
  void layoutSubviews() override;

  ui::View* viewForZoomingInScrollView(ui::ScrollView&) override { return imageView_.get(); }
  void scrollViewDidZoom(ui::ScrollView& s) override;

 private:
  void build();
  void showPicture(const cg::ImagePtr& image);
  JQIMPhotoModelRef model_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::ImageView> imageView_;
};
