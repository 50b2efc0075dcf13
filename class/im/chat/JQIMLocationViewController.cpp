/*
 * Shows the place of a given message on a map, or finds the user's own place and sends it.
 * loadView chooses between the two by whether location_ is set, so setLocation has to come before
 * the view loads. When locating, the helper reports back to this screen as its delegate, and each
 * fix fills location_. sendLocation adds the map picture to it and pops the screen only if the
 * receiver accepts.
 */
#include "JQIMLocationViewController.h"

#include "JQIMImageHelper.h"

void JQIMLocationViewController::loadView() {
  ui::ViewController::loadView();
  setTitle("位置信息");
  layerUtils_ = std::make_shared<JQIMLayerUtils>(view());
  // shared_from_this needs the screen to be owned by a shared_ptr before its view loads.
  auto self = std::static_pointer_cast<JQIMLocationViewController>(shared_from_this());
  locationHelper_ = JQIMLocationHelper::create();
  locationHelper_->setDelegate(self);
  mapView_ = locationHelper_->getMapView(view()->bounds());
  mapView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
  view()->addSubview(mapView_);
  // The loading layer stays above the map.
  if (auto hud = layerUtils_->hud()) view()->bringSubviewToFront(hud.get());
  if (location_) {
    locationHelper_->addAnnotation(location_->latitude(), location_->longitude(), location_->address());
    return;
  }
  // The screen owns the button through its navigation item, so a strong pointer in the handler
  // would form a cycle.
  std::weak_ptr<JQIMLocationViewController> weak = self;
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withTitle(
      "发送",
      [weak](ui::BarButtonItem&) {
        if (auto s = weak.lock()) s->sendLocation();
      },
      ui::BarButtonItemStyle::Bordered));
  layerUtils_->showLoading(true, std::string("正在定位"));
  locationHelper_->startLocation();
}

void JQIMLocationViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  if (layerUtils_) layerUtils_->showLoading(false);
}

void JQIMLocationViewController::didReceiveUserLocation(const ns::Dictionary& location) {
  layerUtils_->showLoading(false);
  // A new message for each fix leaves one handed out earlier unchanged.
  auto msg = std::make_shared<JQIMLocationMessage>();
  msg->setAddress(location.get("address").stringValue());
  // Doubles throughout: a single-precision step would move the place by metres.
  msg->setLatitude(location.get("latitude").doubleValue());
  msg->setLongitude(location.get("longitude").doubleValue());
  location_ = msg;
}

void JQIMLocationViewController::didFailToLocateUserWithError(const std::string& message) {
  layerUtils_->showLoading(false);
  layerUtils_->showTip(message, 2, 2);
}

void JQIMLocationViewController::sendLocation() {
  if (!location_) {
    JQIMLayerUtils::instance()->showTip("暂时无法获取位置信息", 2, 2);
    return;
  }
  auto d = delegate_.lock();
  if (!d) return;
  const cg::Rect m = mapView_->bounds();
  // On a map 600 points high the band starts at 120 and is 240 high, ending at 360.
  location_->setAddressImage(
      JQIMImageHelper::screenshotWithRect(cg::Rect(0, m.height() * 0.2, m.width(), m.height() * 0.4), mapView_));
  if (!d->sendLocation(location_)) return;
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}
