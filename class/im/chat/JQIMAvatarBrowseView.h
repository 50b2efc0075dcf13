#pragma once
// A full-screen view that enlarges one picture from an address out of a small square: it
// fades in over black while the picture grows to the screen's width in 0.3 seconds (the
// picture's encoded data shows while the address loads, under a white spinner), zooms with
// a pinch up to 3, and a tap anywhere shrinks it back and removes it. A press on the
// picture offers "保存到手机" once it has loaded; saving says "恭喜" / "成功保存到手机", or
// "失败" with how to allow the album when the album refused. Main thread.
//
//   auto v = std::make_shared<JQIMAvatarBrowseView>();
//   v->setUrl(user->originalPhotoUrl()); v->setWidth(640); v->setHeight(640);
//   window->addSubview(v);
//   v->draw();
#include <memory>
#include <string>
#include <vector>

#include "kits/WebImage.h"
#include "ui/Alert.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"
#include "ui/ScrollView.h"

class JQIMAvatarBrowseView : public ui::View, public ui::ScrollViewDelegate, public ui::ActionSheetDelegate {
 public:
  JQIMAvatarBrowseView() = default;
  ~JQIMAvatarBrowseView() override;
  std::string className() const override { return "JQIMAvatarBrowseView"; }

  const std::string& url() const { return url_; }
  void setUrl(std::string u) { url_ = std::move(u); }
  const std::vector<uint8_t>& photoData() const { return photoData_; }
  void setPhotoData(std::vector<uint8_t> d) { photoData_ = std::move(d); }
  double width() const { return width_; }
  void setWidth(double w) { width_ = w; }
  double height() const { return height_; }
  void setHeight(double h) { height_ = h; }
  double currentScale() const { return currentScale_; }
  double offsetY() const { return offsetY_; }
  bool isTwiceTaping() const { return isTwiceTaping_; }

  const std::shared_ptr<ui::ImageView>& imgView();
  const std::shared_ptr<ui::ScrollView>& scrollView();
  const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicatorView();

  void draw();
  void tapImgViewHandle();
  void handleLongPress(ui::GestureRecognizer& g);
  void saveTapHandler();
  void imageSavedToPhotosAlbum(const std::optional<std::string>& error);

  void clickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) override;
  ui::View* viewForZoomingInScrollView(ui::ScrollView&) override { return imgView().get(); }
  void scrollViewDidZoom(ui::ScrollView& s) override;
  void scrollViewDidEndZooming(ui::ScrollView&, ui::View*, double scale) override { currentScale_ = scale; }

 private:
  std::string url_;
  std::vector<uint8_t> photoData_;
  double width_ = 0, height_ = 0;
  std::shared_ptr<ui::ImageView> imgView_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::ActivityIndicatorView> activityIndicatorView_;
  std::shared_ptr<ui::ActionSheet> sheet_;
  std::shared_ptr<ui::AlertView> alert_;
  double currentScale_ = 1, offsetY_ = 0;
  bool isTwiceTaping_ = false;
  bool closing_ = false;
};
