#pragma once
// The process-wide location service: checks the location right, takes one position fix and
// hands longitude and latitude ("%f" texts) to the caller's completion. Every fetch of the
// shared service starts a new cycle (last fix and flags cleared); the first position or error
// report ends it, and later reports are ignored until the next fetch.
//
// Main thread only: the location manager reports there, and the block runs there.
//
//   kvxNSLocation::getShareInstance()->getLocation([](const std::string& x, const std::string& y) {
//     openMap(x, y);  // "", "" when location services are off
//   });
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/Location.h"
#include "foundation/Value.h"

class kvxNSLocation : public ns::Object, public dev::LocationManagerDelegate {
 public:
  using FinishBlock = std::function<void(const std::string& gpsX, const std::string& gpsY)>;
  std::string className() const override { return "kvxNSLocation"; }

  // The shared service, made once.
  static std::shared_ptr<kvxNSLocation> initShareClass();
  // initShareClass, then initData and CheckUserLocationRights on it.
  static std::shared_ptr<kvxNSLocation> getShareInstance();
  static std::shared_ptr<kvxNSLocation> getShareClass() { return getShareInstance(); }
  static void freeShareClass() {}
  // Tests: the shared service dropped.
  static void resetForTests();

  void initData();
  // Creates the manager when services are on and asks the user for the right the app's
  // information list describes; nothing is shown when the right was denied.
  void CheckUserLocationRights();
  void startUpdatingLocation();
  void stopUpdatingLocation();
  // Starts the updates and keeps the block; with services off, calls it at once with "", "".
  void getLocation(FinishBlock block);

  void didUpdateLocations(dev::LocationManager& manager, const std::vector<dev::Location>& locations) override;
  void didFailWithError(dev::LocationManager& manager, int64_t code) override;

  const std::string& strGpsX() const { return strGpsX_; }
  void setStrGpsX(std::string s) { strGpsX_ = std::move(s); }
  const std::string& strGpsY() const { return strGpsY_; }
  void setStrGpsY(std::string s) { strGpsY_ = std::move(s); }
  bool bHiddenTips() const { return bHiddenTips_; }
  void setBHiddenTips(bool b) { bHiddenTips_ = b; }
  bool bGetOk() const { return bGetOk_; }
  void setBGetOk(bool b) { bGetOk_ = b; }
  const FinishBlock& locationFinishBlock() const { return locationFinishBlock_; }
  void setLocationFinishBlock(FinishBlock b) { locationFinishBlock_ = std::move(b); }
  const dev::LocationManagerPtr& LocationManager() const { return LocationManager_; }
  bool isFinish() const { return isFinish_; }

 private:
  dev::LocationManagerPtr LocationManager_;
  bool isFinish_ = false;
  bool bHiddenTips_ = false;
  bool bGetOk_ = false;
  std::string strGpsX_, strGpsY_;
  FinishBlock locationFinishBlock_;
};
