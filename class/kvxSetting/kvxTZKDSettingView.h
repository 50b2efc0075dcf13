#pragma once
// The push-time window ("推送设置", 10413): the daily window in which the information server
// may push, read from the server when the screen opens (41037) and written back on save
// (41034), both on the information channel; form "kvxUITZKDSet" (5000 the information
// server's address, 2000/2001 start and end as "HH:MM", 6000 save, 6001 back). Only the
// latest request's answer counts: a query answer after a save is dropped. A time without a
// colon, or of four characters or fewer, counts as missing (08:00 start, 20:00 end). The
// server's "ErrorMessage" is the only feedback of a save. Main queue only.
//
//   auto vc = std::make_shared<kvxTZKDSettingViewController>();
//   nav->pushViewController(vc, true);          // asks 41037 once loaded
#include <cstdint>
#include <memory>
#include <string>

#include "KVXUIBaseView.h"
#include "KVXUIBaseViewController.h"
#include "kvxUIBaseViewDelegate.h"
#include "kvxUIVCBaseView.h"

// "%02d:%02d" of a four-digit time (hours then minutes) as the server writes it; a text that
// is not a number gives "00:00".
std::string kvxPushTimeShown(const std::string& serverTime);
// The four digits of a shown "HH:MM" time; the fallback for a text that is missing, of four
// characters or fewer, or without a colon.
std::string kvxPushTimeWire(const std::string& shown, const std::string& fallback);

class kvxTZKDSettingView : public KVXUIBaseView, public kvxUIButtonDelegate, public kvxUIDroplistViewDelegate {
 public:
  // Registers the view on the information channel.
  static std::shared_ptr<kvxTZKDSettingView> create();
  std::string className() const override { return "kvxTZKDSettingView"; }
  void setFrame(const cg::Rect& frame) override;
  void removeFromSuperview() override;
  // Leaves the information channel (the channel holds its receivers).
  void unregister();

  void RequestPushTime();
  void SetPushTime();
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void OnButtonClick(kvxUIButton& button) override;

  const std::shared_ptr<kvxUIVCBaseView>& pVCBaseView() const { return pVCBaseView_; }
  int32_t nSessionType = 4;
  bool bReceive = true, bSound = false, bIconNum = false;
  std::string nsTime, nsServer;

 private:
  void send(const char* action, ns::Dictionary dict);
  std::shared_ptr<kvxUIVCBaseView> pVCBaseView_;
  int32_t reqNo_ = 0;
};

class kvxTZKDSettingViewController : public KVXUIBaseViewController {
 public:
  ~kvxTZKDSettingViewController() override;
  std::string className() const override { return "kvxTZKDSettingViewController"; }
  void viewDidLoad() override;
  void LoadLayoutView() override;
  const std::shared_ptr<kvxTZKDSettingView>& pSetView() const { return pSetView_; }

 private:
  std::shared_ptr<kvxTZKDSettingView> pSetView_;
};

// The settings views' request numbers: 1 to 0xFFFE, then 1 again.
int32_t kvxSettingNextReqno(int32_t& counter);
