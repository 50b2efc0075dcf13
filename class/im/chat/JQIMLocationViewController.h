#pragma once
// "位置信息": a location message's place on the map (its pin, titled with its address), or,
// given no message, the user's own position to send: "正在定位" while locating, each fix
// replacing the last, and "发送" handing the delegate a new location message whose picture
// is the middle band of the map (20 % to 60 % of its height) before the screen pops. Send
// before a fix says "暂时无法获取位置信息"; a failed location says the helper's "定位失败".
// Coordinates stay doubles from the fix to the message. Main thread.
//
//   auto screen = std::make_shared<JQIMLocationViewController>();
//   screen->setLocation(nullptr);          // or the tapped location message
//   screen->setDelegate(chatListView);
//   nav->pushViewController(screen, true);
#include <memory>
#include <string>

#include "JQIMLayerUtils.h"
#include "JQIMLocationHelper.h"
#include "JQIMMessage.h"
#include "kits/Location.h"
#include "ui/ViewController.h"

class JQIMLocationViewControllerDelegate {
 public:
  virtual ~JQIMLocationViewControllerDelegate() = default;
  // false: not implemented (the screen then sends nothing and stays).
  virtual bool sendLocation(const std::shared_ptr<JQIMLocationMessage>& /*location*/) { return false; }
};

class JQIMLocationViewController : public ui::ViewController, public JQIMLocationDelegate {
 public:
  std::string className() const override { return "JQIMLocationViewController"; }
  const std::shared_ptr<JQIMLocationMessage>& location() const { return location_; }
  void setLocation(std::shared_ptr<JQIMLocationMessage> l) { location_ = std::move(l); }
  void setDelegate(std::weak_ptr<JQIMLocationViewControllerDelegate> d) { delegate_ = std::move(d); }
  const std::shared_ptr<JQIMLocationHelper>& locationHelper() const { return locationHelper_; }
  const std::shared_ptr<kits::MapView>& mapView() const { return mapView_; }
  const std::shared_ptr<JQIMLayerUtils>& layerUtils() const { return layerUtils_; }

  void loadView() override;
  void viewWillDisappear(bool animated) override;
  void sendLocation();
  void didReceiveUserLocation(const ns::Dictionary& location) override;
  void didFailToLocateUserWithError(const std::string& message) override;

 private:
  std::shared_ptr<JQIMLocationMessage> location_;
  std::weak_ptr<JQIMLocationViewControllerDelegate> delegate_;
  std::shared_ptr<JQIMLocationHelper> locationHelper_;
  std::shared_ptr<kits::MapView> mapView_;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
};
