#pragma once
// The chat's full-screen picture viewer. show() grows it out of the tapped image view to
// cover its content view (the key window, as callers pass it) in 0.2 seconds, fitting the
// picture to the width; then it shows the picture at hand (the full one when given, else
// the thumbnail) and, unless the full picture is at hand, loads the full picture's address
// (the thumbnail's when that is empty; "null" counts as empty) under a 50 x 50 ring.
// Double tap zooms to 2 around the point and back; a single tap (only when no double tap
// follows) shrinks it back into the tapped view and removes it, cancelling the load; a
// press of 1 second offers "保存到相册", and "保存成功" shows when the album took it.
//
// Promises: addresses load only from the configured file server (JQIMFileServerURL.h); an
// address elsewhere loads nothing and is logged without its secret. A failed load leaves
// the picture at hand. After closing nothing of the load reaches the view. The content view
// holds the browser while it is shown; callers need not. Main thread; every animation on
// the dispatch clock.
//
//   auto browser = JQIMImageBrowserView::create(window->bounds(), window);
//   browser->setThubImage(msg->thumbImage());
//   browser->setOrgImagUrl(msg->realOriginUrl());
//   browser->setThubImageUrl(msg->realThumbUrl());
//   browser->show(tappedImageView);
#include <memory>
#include <string>

#include "JQIMProgressView.h"
#include "kits/WebImage.h"
#include "ui/Alert.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"
#include "ui/ScrollView.h"
#include "ui/View.h"

class JQIMImageBrowserView : public ui::View,
                             public ui::ScrollViewDelegate,
                             public ui::GestureRecognizerDelegate,
                             public ui::ActionSheetDelegate {
 public:
  // initWithFrame:contentView:.
  static std::shared_ptr<JQIMImageBrowserView> create(const cg::Rect& frame, const std::shared_ptr<ui::View>& contentView);
  explicit JQIMImageBrowserView(const cg::Rect& frame) : ui::View(frame) {}
  ~JQIMImageBrowserView() override;
  std::string className() const override { return "JQIMImageBrowserView"; }

  const cg::ImagePtr& thubImage() const { return thubImage_; }
  void setThubImage(cg::ImagePtr i) { thubImage_ = std::move(i); }
  const cg::ImagePtr& orgImage() const { return orgImage_; }
  void setOrgImage(cg::ImagePtr i) { orgImage_ = std::move(i); }
  const std::string& thubImageUrl() const { return thubImageUrl_; }
  void setThubImageUrl(std::string u) { thubImageUrl_ = std::move(u); }
  const std::string& orgImagUrl() const { return orgImagUrl_; }
  void setOrgImagUrl(std::string u) { orgImagUrl_ = std::move(u); }
  std::shared_ptr<ui::View> contentView() const { return contentView_.lock(); }
  void setContentView(const std::shared_ptr<ui::View>& v) { contentView_ = v; }
  const std::shared_ptr<ui::ImageView>& fromView() const { return fromView_; }
  void setFromView(std::shared_ptr<ui::ImageView> v) { fromView_ = std::move(v); }

  const std::shared_ptr<ui::View>& layerView();
  const std::shared_ptr<ui::ScrollView>& scrollView();
  const std::shared_ptr<ui::ImageView>& imageView();
  const std::shared_ptr<JQIMProgressView>& progressView();

  void show(const std::shared_ptr<ui::ImageView>& from);
  void hide();
  void loadImage();
  void doubleTap(ui::GestureRecognizer& g);
  void longPress(ui::GestureRecognizer& g);
  // The address loadImage chose (empty: none), for the tests of the choice.
  const std::string& loadingURL() const { return loadingURL_; }
  bool isLoading() const { return loadToken_ != 0; }

  void clickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) override;
  ui::View* viewForZoomingInScrollView(ui::ScrollView&) override { return imageView().get(); }
  void scrollViewDidZoom(ui::ScrollView& s) override;

 private:
  void build();
  void fitImage(double ratio);
  void removeRing();
  void cancelLoad();
  enum class Phase { Idle, Growing, Shown, Shrinking, Removed };
  Phase phase_ = Phase::Idle;
  cg::ImagePtr thubImage_, orgImage_;
  std::string thubImageUrl_, orgImagUrl_, loadingURL_;
  std::weak_ptr<ui::View> contentView_;
  std::shared_ptr<ui::ImageView> fromView_;
  std::shared_ptr<ui::View> layerView_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<JQIMProgressView> progressView_;
  std::shared_ptr<ui::ActionSheet> sheet_;
  kits::WebImage::LoadToken loadToken_ = 0;
};
