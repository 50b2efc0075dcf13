#pragma once
// The mobile-number verification form: phone and code fields, the send-code button with its
// 60-second count-down, "下一步" and the cover image of the automatic login. It asks the
// information channel for a text-message code (44050) and verifies the typed code (44051);
// the server's answer to 44051 decides. A verified number goes to the keychain item
// "com.kvx.logmobile" and the device user record, and the mobile-login bit is set.
//
// Main queue only; every timer runs on the dispatch clock. Registered on the information
// channel from make() until Release().
//
//   auto form = kvxUISysLoginView::make();
//   form->delegate = screen;            // kvxUISysLoginViewDelegate, not retained
//   parent->addSubview(form);
//   form->setFrame(bounds);
#include <cstdint>
#include <memory>
#include <string>

#include "kvxSocketDataDelegate.h"
#include "kvxUIBaseViewDelegate.h"
#include "kvxUITextField.h"
#include "ui/Controls.h"
#include "ui/View.h"

class kvxUISysLoginViewDelegate {
 public:
  virtual ~kvxUISysLoginViewDelegate() = default;
  virtual void OnLoginSucc() {}
};

inline constexpr const char* kvxLogMobileKey = "com.kvx.logmobile";
// The deployment's review number (no code asked); none by default.
inline constexpr const char* kvxReviewMobileSetting = "kvxReviewMobileCode";

class kvxUISysLoginView : public ui::View, public kvxSocketDataDelegate, public kvxUIBaseViewTextDelegate {
 public:
  static std::shared_ptr<kvxUISysLoginView> make();
  std::string className() const override { return "kvxUISysLoginView"; }
  void Release();

  void setFrame(const cg::Rect& f) override;
  void kvxUIBaseView_textchange(ui::View& field, const std::string& text) override;
  void sendCode();
  void startCount();
  void updateUI();
  void OnLogin();
  void OnAutoLogin();
  void OnLoginSucc();
  void setControlEnable(bool enable);
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;

  std::string nsMobileCode;
  std::string checkkey;
  std::string isNoFirstTime;
  bool nLevel2Login = false;
  std::weak_ptr<kvxUISysLoginViewDelegate> delegate;
  int64_t secondcount = 59;
  bool timerRunning = false;
  bool bVerifying = false;
  uint16_t nReqno = 0;

  std::shared_ptr<kvxUITextField> pPhone, pCode;
  std::shared_ptr<ui::Button> pSendBtn, pNextBtn;
  std::shared_ptr<ui::Label> pInfoLabel;
  std::shared_ptr<ui::ImageView> pImageView;
  ui::ViewPtr pPanel, pSeparator;

 private:
  void send(const char* action, ns::Dictionary& d);
  void succeedLater();
  void stopTimer();
  uint64_t timerGeneration_ = 0;
  bool registered_ = false;
};
