#include "kvxTradeOutcomeCheck.h"

#include <chrono>
#include <string>
#include <utility>

#include "KVXUIBaseVCMsg.h"
#include "KVXUIMessageBox.h"
#include "KVXUserInfoDeal.h"
#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxBaseTradeView.h"
#include "kvxGCDDataSocket.h"
#include "kvxJYLoginInfo.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"

namespace {

std::shared_ptr<kvxTradeOutcomeCheck>& outcomeCheckSlot() {
  static std::shared_ptr<kvxTradeOutcomeCheck> s;
  return s;
}

const bool kOutcomeCheckReset = gcd::registerTestReset("kvxTradeOutcomeCheck", [] { kvxTradeOutcomeCheck::resetForTests(); });

// The pause before asking again when the channel stayed up but the answer did not come (a
// silent server): the channel's event 2 will not come to start it.
constexpr auto kOutcomeAskAgainPause = std::chrono::seconds(5);

}  // namespace

std::shared_ptr<kvxTradeOutcomeCheck> kvxTradeOutcomeCheck::shared() {
  auto& s = outcomeCheckSlot();
  if (!s) s = std::shared_ptr<kvxTradeOutcomeCheck>(new kvxTradeOutcomeCheck());
  return s;
}

void kvxTradeOutcomeCheck::resetForTests() {
  auto& s = outcomeCheckSlot();
  if (s) s->finish();
  s.reset();
}

kvxTradeOutcomeCheck::~kvxTradeOutcomeCheck() {
  if (observing_) ns::NotificationCenter::defaultCenter().removeObserver(this);
}

void kvxTradeOutcomeCheck::lookUp(Target target) {
  target_ = std::move(target);
  if (auto trade = kvxMoblieStockComm::getShareInstance())
    trade->addObj(std::static_pointer_cast<kvxTradeOutcomeCheck>(shared_from_this()));
  if (!observing_) {
    // A login made by any road resumes a look-up that waits for one.
    std::weak_ptr<kvxTradeOutcomeCheck> weak = std::static_pointer_cast<kvxTradeOutcomeCheck>(shared_from_this());
    ns::NotificationCenter::defaultCenter().addObserver(
        this,
        [weak](const ns::Notification& n) {
          if (auto self = weak.lock()) self->onLoginChange(n.object);
        },
        KVXNotifi_ChangeLoginState);
    observing_ = true;
  }
  ask();
}

bool kvxTradeOutcomeCheck::loggedIn() const {
  auto bits = kvxBaseTradeView::LogoutBitsForMsgType(target_ ? target_->msgType : 0);
  return !bits.empty() && KVXUserInfoDeal::IsTradeLogin(static_cast<uint64_t>(bits.front()));
}

void kvxTradeOutcomeCheck::ask() {
  if (!target_) return;
  if (!loggedIn()) {
    askForLogin();
    return;
  }
  auto trade = kvxMoblieStockComm::getShareInstance();
  if (!trade) return;
  reqNo_ = reqNo_ >= 65534 || reqNo_ < 0 ? 1 : reqNo_ + 1;
  ns::Dictionary d = target_->fields;
  d.set("Reqno", kvxMakeReqno(*this, reqNo_));
  d.set("StartPos", "1");
  d.set("MaxCount", "100");
  if (trade->onSendDataAction(target_->function, d, false) != 0) {
    state_ = State::Asking;
    return;
  }
  // Not written: asked again on the channel's event 2.
  state_ = State::WaitingForChannel;
  trade->askReconnect();
}

void kvxTradeOutcomeCheck::hideUnknownBox() const {
  if (!target_ || target_->unknownText.empty()) return;
  for (auto& b : KVXUIMessageBox::shownBoxes())
    if (b->m_nsContent() == target_->unknownText) b->hide();
}

void kvxTradeOutcomeCheck::askForLogin() {
  if (state_ == State::WaitingForLogin) return;
  state_ = State::WaitingForLogin;
  hideUnknownBox();
  int64_t msg = target_ ? target_->msgType : 0;
  std::weak_ptr<kvxTradeOutcomeCheck> weak = std::static_pointer_cast<kvxTradeOutcomeCheck>(shared_from_this());
  kvxShowMessageBox(target_ && target_->withdrawal ? kvxOutcomeLoginWithdrawal : kvxOutcomeLoginOrder, "系统提示",
                    {"登录", "稍后"}, 3, [weak, msg](int64_t index) {
                      auto self = weak.lock();
                      if (index != 0 || !self || self->state_ != State::WaitingForLogin) return;
                      // The trade screen again from the tab's root: its gate asks for the login.
                      if (auto nav = kvxCurrentNavController()) nav->popToRootViewControllerAnimated(false);
                      KVXUIBaseVCMsg::OnMsg(msg, ns::Value(), ns::Value());
                    });
}

void kvxTradeOutcomeCheck::onLoginChange(const ns::Value& object) {
  if (state_ != State::WaitingForLogin) return;
  // Posted before the login mask changes: looked at once the change is made.
  if (object.stringValue().find("|1") == std::string::npos) return;
  std::weak_ptr<kvxTradeOutcomeCheck> weak = std::static_pointer_cast<kvxTradeOutcomeCheck>(shared_from_this());
  gcd::async(gcd::mainQueue(), [weak] {
    auto self = weak.lock();
    if (self && self->state_ == State::WaitingForLogin && self->loggedIn()) self->ask();
  });
}

void kvxTradeOutcomeCheck::finish() {
  state_ = State::Idle;
  target_.reset();
  if (auto trade = kvxMoblieStockComm::getInstance(2))
    trade->removeObj(std::static_pointer_cast<kvxTradeOutcomeCheck>(shared_from_this()));
  if (observing_) {
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    observing_ = false;
  }
}

std::optional<uint64_t> kvxTradeOutcomeCheck::OnRecvMessage(int64_t event, const ns::Data&) {
  if (event == 2 && state_ == State::WaitingForChannel) ask();
  return 0;
}

std::optional<uint64_t> kvxTradeOutcomeCheck::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer) return 0;
  if (kvxNewReqno::reqnoWithString(answer->GetByName("Reqno"))->getIphoneKey() != kvxReceiverKey()) return 0;
  // Answers to earlier asks (not written, or overtaken) are ours and end here.
  if (!target_ || state_ != State::Asking || reqNo_ == 0 || !answer->IsIphoneKey(kvxReceiverKey(), reqNo_)) return 1;
  kvxNewMSParse& a = *answer;
  int32_t error = a.GetErrorNo();
  if (error == kvxErrorNetDown || error == kvxErrorTimeOut) {
    state_ = State::WaitingForChannel;
    auto trade = kvxMoblieStockComm::getShareInstance();
    auto socket = trade ? trade->dataSocket() : nullptr;
    if (socket && socket->isConnected()) {
      std::weak_ptr<kvxTradeOutcomeCheck> weak = std::static_pointer_cast<kvxTradeOutcomeCheck>(shared_from_this());
      gcd::after(kOutcomeAskAgainPause, gcd::mainQueue(), [weak] {
        if (auto self = weak.lock(); self && self->state_ == State::WaitingForChannel) self->ask();
      });
    } else if (trade) {
      trade->askReconnect();
    }
    return 1;
  }
  if (kvxBaseTradeView::IsExitError(error)) {
    // The server has no session any more (it was restarted): the login comes first.
    for (int64_t bit : kvxBaseTradeView::LogoutBitsForMsgType(target_->msgType))
      KVXUserInfoDeal::SetTradeLogState(0, static_cast<uint64_t>(bit));
    kvxJYLoginInfo::SetLoginAllOut();
    askForLogin();
    return 1;
  }
  std::string message;
  if (error < 0)
    message = (target_->withdrawal ? "撤单结果仍未知：查询当日委托失败（" : "委托结果仍未知：查询当日委托失败（") +
              a.GetErrorMessage() + "），请稍后在当日委托中确认。";
  else
    message = target_->verdict ? target_->verdict(a) : std::string();
  hideUnknownBox();
  finish();
  if (!message.empty()) kvxShowMessage(message);
  return 1;
}

std::optional<kvxTradeOutcomeCheck::Row> kvxTradeOutcomeCheck::findRow(kvxNewMSParse& a,
                                                                       const std::function<bool(const Row&)>& match) {
  auto rows = a.GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{});
  for (size_t r = 1; r < rows.size(); ++r)
    if (match(rows[r])) return rows[r];
  return std::nullopt;
}

std::string kvxTradeOutcomeCheck::column(kvxNewMSParse& a, const Row& row, const char* indexField, const char* header) {
  int64_t at = -1;
  if (auto v = a.GetByName(indexField); v && !v->empty()) at = ns::textIntegerValue(*v);
  if (at < 0 && header) {
    auto rows = a.GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{});
    if (!rows.empty())
      for (size_t i = 0; i < rows[0].size(); ++i)
        if (rows[0][i] == header) at = static_cast<int64_t>(i);
  }
  return at >= 0 && at < static_cast<int64_t>(row.size()) ? row[static_cast<size_t>(at)] : std::string();
}
