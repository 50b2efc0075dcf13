#include "kvxUISysLoginView.h"

#include <cstdio>
#include <functional>
#include <memory>

#include "KVXCSystermConfig.h"
#include "KVXUIMessageBox.h"
#include "KVXUserInfoDeal.h"
#include "dispatch/Queue.h"
#include "foundation/Text.h"
#include "kvxKeyChain.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxThemeColor.h"
#include "kvxUIImagePrivate.h"
#include "kvxUIProgressView.h"
#include "kvxUserData.h"

namespace {

constexpr const char* kSysLoginPhoneProp =
    "tag=2000|checkdata=1|backgroundcolor=255,255,255|cornerradius=0|textalignment=left|textcolor=0,0,0|maxlen=11|"
    "maxaction=1|placeholder=输入手机号码|placechange=1|borderwidth=0|";
constexpr const char* kSysLoginCodeProp =
    "tag=2001|checkdata=1|backgroundcolor=255,255,255|cornerradius=0|textalignment=left|textcolor=0,0,0|maxlen=6|"
    "maxaction=1|placeholder=输入验证码|placechange=1|borderwidth=0|";
const cg::Color kSysLoginGrey = cg::Color::rgb255(173, 173, 173);

bool kvxSysLoginAcceptedError(int32_t e) {
  for (int32_t n : {-202001, -202005, -203006, -203011, -203017, -203018, -203019, -600115})
    if (e == n) return true;
  return false;
}

std::string kvxSysLoginLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

std::shared_ptr<kvxUISysLoginView> kvxUISysLoginView::make() {
  auto v = std::make_shared<kvxUISysLoginView>();
  v->setBackgroundColor(kvxThemeBackgroundColorHQ());
  if (auto ch = kvxMoblieStockComm::getSharezxInstance()) {
    ch->addObj(v);
    v->registered_ = true;
  }
  return v;
}

void kvxUISysLoginView::Release() {
  stopTimer();
  if (registered_)
    if (auto ch = kvxMoblieStockComm::getSharezxInstance())
      ch->removeObj(std::static_pointer_cast<kvxUISysLoginView>(shared_from_this()));
  registered_ = false;
  delegate.reset();
}

void kvxUISysLoginView::setFrame(const cg::Rect& f) {
  if (f.size.width <= 0 || f.size.height <= 0) return;
  ui::View::setFrame(f);
  const double w = f.size.width > 500 ? 500 : f.size.width;
  const double panel = 50;
  if (!pPanel) {
    auto self = std::static_pointer_cast<kvxUISysLoginView>(shared_from_this());
    std::weak_ptr<kvxUISysLoginView> weak = self;
    pPanel = std::make_shared<ui::View>();
    pPanel->setBackgroundColor(cg::Color::white());
    addSubview(pPanel);
    pPhone = kvxUITextField::initWithProperty(kSysLoginPhoneProp);
    pPhone->setKvxdelegate(std::static_pointer_cast<ns::Object>(self));
    auto phoneIcon = std::make_shared<ui::ImageView>(cg::Rect(0, 0, 40, 45));
    phoneIcon->setImage(imageKvxNamed("kvx_Regist_MobileCode"));
    pPhone->setLeftView(phoneIcon);
    addSubview(pPhone);
    pSeparator = std::make_shared<ui::View>();
    pSeparator->setBackgroundColor(cg::Color::rgb255(240, 240, 240));
    addSubview(pSeparator);
    pCode = kvxUITextField::initWithProperty(kSysLoginCodeProp);
    pCode->setKvxdelegate(std::static_pointer_cast<ns::Object>(self));
    auto codeIcon = std::make_shared<ui::ImageView>(cg::Rect(0, 0, 40, 45));
    codeIcon->setImage(imageKvxNamed("kvx_login_code.png"));
    pCode->setLeftView(codeIcon);
    addSubview(pCode);
    pSendBtn = std::make_shared<ui::Button>(cg::Rect(0, 0, 105, 38));
    pSendBtn->setTitle("获取验证码", ui::ControlStateNormal);
    pSendBtn->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
    pSendBtn->setTitleColor(cg::Color::white(), ui::ControlStateDisabled);
    pSendBtn->titleLabel()->setFont(cg::Font("HelveticaNeue", 13));
    pSendBtn->setBackgroundColor(kvxThemeBackgroundColorTitle());
    pSendBtn->addTarget(this, [weak](ui::Control&, const ui::Event*) {
      if (auto v = weak.lock()) v->sendCode();
    }, ui::ControlEventTouchUpInside);
    addSubview(pSendBtn);
    pNextBtn = std::make_shared<ui::Button>();
    pNextBtn->setTag(4000);
    pNextBtn->setTitle("下一步", ui::ControlStateNormal);
    pNextBtn->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
    pNextBtn->setBackgroundColor(kSysLoginGrey);
    pNextBtn->setEnabled(false);
    pNextBtn->addTarget(this, [weak](ui::Control&, const ui::Event*) {
      if (auto v = weak.lock()) v->OnLogin();
    }, ui::ControlEventTouchUpInside);
    addSubview(pNextBtn);
    pInfoLabel = std::make_shared<ui::Label>();
    pInfoLabel->setText("根据证监会要求,首次登录需验证手机号码");
    pInfoLabel->setTextAlignment(cg::TextAlignment::Center);
    pInfoLabel->setTextColor(cg::Color::gray());
    pInfoLabel->setFont(cg::Font("HelveticaNeue", 12));
    pInfoLabel->setAdjustsFontSizeToFitWidth(true);
    addSubview(pInfoLabel);
    pImageView = std::make_shared<ui::ImageView>();
    pImageView->setImage(imageKvxNamed("Default.png"));
    pImageView->setBackgroundColor(cg::Color::rgb255(240, 240, 240));
    pImageView->setHidden(true);
    addSubview(pImageView);
  }
  pPanel->setFrame(cg::Rect(0, panel, w, 91));
  pPhone->setFrame(cg::Rect(10, panel, w - 20, 45));
  pSeparator->setFrame(cg::Rect(50, panel + 45, w - 60, 1));
  pCode->setFrame(cg::Rect(10, panel + 46, w - 20, 45));
  pSendBtn->setFrame(cg::Rect(w - 10 - 105 - 3, panel + 46 + 3, 105, 38));
  pNextBtn->setFrame(cg::Rect(10, panel + 121, w - 20, 45));
  pInfoLabel->setFrame(cg::Rect(10, panel + 176, w - 20, 20));
  pInfoLabel->setHidden(!isNoFirstTime.empty());
  pImageView->setFrame(bounds());
}

void kvxUISysLoginView::kvxUIBaseView_textchange(ui::View& field, const std::string& text) {
  if (&field != pPhone.get()) return;
  const bool full = static_cast<int64_t>(ns::utf16Length(text)) >= pPhone->maxlen;
  pNextBtn->setEnabled(full);
  pNextBtn->setBackgroundColor(full ? kvxThemeBackgroundColorTitle() : kSysLoginGrey);
}

void kvxUISysLoginView::send(const char* action, ns::Dictionary& d) {
  nReqno = static_cast<uint16_t>(nReqno >= 65534 ? 1 : nReqno + 1);
  d.set("Reqno", ns::Value(kvxMakeReqno(*this, nReqno)));
  if (auto ch = kvxMoblieStockComm::getSharezxInstance()) ch->onSendDataAction(action, d);
}

void kvxUISysLoginView::sendCode() {
  pPhone->resignFirstResponder();
  pCode->resignFirstResponder();
  const std::string number = pPhone->text();
  if (ns::utf16Length(number) != 11) {
    std::weak_ptr<kvxUITextField> phone = pPhone;
    kvxShowMessageBox("手机号码输入有误，请重新输入!", "", {}, 0, [phone](int64_t) {
      if (auto p = phone.lock()) p->becomeFirstResponder();
    });
    return;
  }
  startCount();
  nsMobileCode = number;
  ns::Dictionary d;
  d.set("MobileCode", ns::Value(number));
  send("44050", d);
}

void kvxUISysLoginView::stopTimer() {
  ++timerGeneration_;
  timerRunning = false;
}

void kvxUISysLoginView::startCount() {
  stopTimer();
  secondcount = 59;
  updateUI();
  timerRunning = true;
  const uint64_t generation = timerGeneration_;
  // The count-down keeps the form alive until it stops: the pending tick owns the step,
  // the step itself only names itself weakly (a strong self-capture is never freed).
  auto self = std::static_pointer_cast<kvxUISysLoginView>(shared_from_this());
  auto step = std::make_shared<std::function<void()>>();
  std::weak_ptr<std::function<void()>> weakStep = step;
  *step = [self, generation, weakStep] {
    if (self->timerGeneration_ != generation) return;
    self->updateUI();
    if (self->timerGeneration_ == generation)
      if (auto next = weakStep.lock()) gcd::after(gcd::seconds(1), gcd::mainQueue(), [next] { (*next)(); });
  };
  gcd::after(gcd::seconds(1), gcd::mainQueue(), [step] { (*step)(); });
}

void kvxUISysLoginView::updateUI() {
  if (secondcount >= 0 && secondcount <= 59) {
    pSendBtn->setEnabled(false);
    char title[32];
    std::snprintf(title, sizeof title, "重新发送(%d)", static_cast<int>(secondcount));
    pSendBtn->setTitle(title, ui::ControlStateDisabled);
    pSendBtn->setBackgroundColor(kSysLoginGrey);
  } else if (secondcount == -1) {
    pSendBtn->setEnabled(true);
    pSendBtn->setTitle("获取验证码", ui::ControlStateNormal);
    pSendBtn->setBackgroundColor(kvxThemeBackgroundColorTitle());
    stopTimer();
    secondcount = 59;
  }
  --secondcount;
}

void kvxUISysLoginView::succeedLater() {
  auto self = std::static_pointer_cast<kvxUISysLoginView>(shared_from_this());
  gcd::after(gcd::seconds(0.5), gcd::mainQueue(), [self] { self->OnLoginSucc(); });
}

void kvxUISysLoginView::OnLogin() {
  pPhone->resignFirstResponder();
  pCode->resignFirstResponder();
  auto config = KVXCSystermConfig::getShareClass();
  const ns::Dictionary* settings = config ? config->pDict() : nullptr;
  const std::string review = settings ? settings->get(kvxReviewMobileSetting).stringValue() : std::string();
  if (!review.empty() && kvxSysLoginLower(review) == kvxSysLoginLower(pPhone->text())) {
    kvxUserData::getShareClass()->setNsMobileCode(pPhone->text());
    kvxKeyChain::save(kvxLogMobileKey, ns::Value(pPhone->text()));
    succeedLater();
    return;
  }
  const std::string code = pCode->text();
  // A pre-check only: the server's answer to 44051 is what verifies the code.
  if (code.empty() || (!checkkey.empty() && checkkey != code)) {
    std::weak_ptr<kvxUITextField> field = pCode;
    kvxShowMessageBox("验证码输入有误，请重新输入!", "", {}, 0, [field](int64_t) {
      if (auto p = field.lock()) p->becomeFirstResponder();
    });
    return;
  }
  ns::Dictionary d;
  d.set("MobileCode", ns::Value(nsMobileCode));
  d.set("Checkkey", ns::Value(code));
  bVerifying = true;
  pNextBtn->setUserInteractionEnabled(false);
  send("44051", d);
}

void kvxUISysLoginView::OnAutoLogin() {
  const std::string stored = kvxUserData::getShareClass()->nsMobileCode();
  if (ns::utf16Length(stored) <= 10) {
    kvxShowMessageBox("手机号码输入有误，请重新输入!", "", {}, 0, nullptr);
    return;
  }
  nsMobileCode = stored;
  ns::Dictionary d;
  d.set("MobileCode", ns::Value(stored));
  send("44051", d);
  kvxUIProgressView::showWithMsg("系统自动登录中...");
}

void kvxUISysLoginView::setControlEnable(bool enable) { pImageView->setHidden(enable); }

std::optional<uint64_t> kvxUISysLoginView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer || !answer->IsIphoneKey(kvxReceiverKey(), nReqno)) return 0;
  kvxUIProgressView::hidden();
  const int32_t action = answer->GetAction();
  if (action != 44050 && action != 44051) return 0;
  const int32_t error = answer->GetErrorNo();
  auto user = kvxUserData::getShareClass();
  auto saved = kvxUserSaveDataObj::getShareInstance();
  // These refusals let the user in: the server decides that they stand for a verified user.
  if (kvxSysLoginAcceptedError(error)) {
    user->setNsMobileCode(nsMobileCode);
    if (saved) saved->setUserDataValue(std::string("1"), "kvxNeedReRegist");
    kvxKeyChain::save(kvxLogMobileKey, ns::Value(nsMobileCode));
    succeedLater();
    return 1;
  }
  if (action == 44050) {
    if (error < 0) kvxShowMessageBox(answer->GetErrorMessage(), "", {}, 1, nullptr);
    else checkkey = answer->GetByName("checkkey").value_or("");
    return 1;
  }
  if (error < 0) {
    bVerifying = false;
    pNextBtn->setUserInteractionEnabled(true);
    user->setNsMobileCode("");
    kvxKeyChain::save(kvxLogMobileKey, ns::Value(std::string()));
    KVXUserInfoDeal::SetTradeLogState(0, 111);
    kvxShowMessageBox(answer->GetErrorMessage(), "", {}, 1, nullptr);
    setControlEnable(true);
    return 1;
  }
  if (saved) saved->setUserDataValue(std::string("0"), "kvxNeedReRegist");
  user->setNsMobileCode(nsMobileCode);
  kvxKeyChain::save(kvxLogMobileKey, ns::Value(nsMobileCode));
  succeedLater();
  return 1;
}

void kvxUISysLoginView::OnLoginSucc() {
  bVerifying = false;
  pNextBtn->setUserInteractionEnabled(true);
  KVXUserInfoDeal::SetTradeLogState(0, 0x40000);
  KVXUserInfoDeal::SetTradeLogState(1, KVXUserInfoDeal::kMobileLoginBit);
  KVXUserInfoDeal::SaveAndLoadLogin(false);
  if (auto d = delegate.lock()) d->OnLoginSucc();
}
