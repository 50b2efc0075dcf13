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
  if (reader_) reader_->cancel();
  state_ = State::Asking;
  std::weak_ptr<kvxTradeOutcomeCheck> weak = std::static_pointer_cast<kvxTradeOutcomeCheck>(shared_from_this());
  reader_ = kvxTradeListReader::read(target_->function, target_->fields, [weak](kvxTradeListReader::Result r) {
    if (auto self = weak.lock()) self->onRead(std::move(r));
  });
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
  if (reader_) reader_->cancel();
  reader_.reset();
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

void kvxTradeOutcomeCheck::onRead(kvxTradeListReader::Result r) {
  reader_.reset();
  if (!target_ || state_ != State::Asking) return;
  const int32_t error = r.error;
  if (error == kvxErrorNetDown || error == kvxErrorTimeOut) {
    state_ = State::WaitingForChannel;
    auto trade = kvxMoblieStockComm::getShareInstance();
    auto socket = trade ? trade->dataSocket() : nullptr;
    if (socket && socket->isConnected()) {
      // A silent server: the channel's event 2 will not come to start it.
      std::weak_ptr<kvxTradeOutcomeCheck> weak = std::static_pointer_cast<kvxTradeOutcomeCheck>(shared_from_this());
      gcd::after(kOutcomeAskAgainPause, gcd::mainQueue(), [weak] {
        if (auto self = weak.lock(); self && self->state_ == State::WaitingForChannel) self->ask();
      });
    } else if (trade) {
      // Asked again on the channel's event 2.
      trade->askReconnect();
    }
    return;
  }
  if (kvxBaseTradeView::IsExitError(error)) {
    // The server has no session any more (it was restarted): the login comes first.
    for (int64_t bit : kvxBaseTradeView::LogoutBitsForMsgType(target_->msgType))
      KVXUserInfoDeal::SetTradeLogState(0, static_cast<uint64_t>(bit));
    kvxJYLoginInfo::SetLoginAllOut();
    askForLogin();
    return;
  }
  const char* unknown = target_->withdrawal ? "撤单结果仍未知：" : "委托结果仍未知：";
  std::string message;
  if (error < 0) message = std::string(unknown) + "查询当日委托失败（" + r.message + "），请稍后在当日委托中确认。";
  else if (!r.listing.complete)
    message = std::string(unknown) + "当日委托未能完整读取（查询期间委托在变化），请稍后在当日委托中确认。";
  else message = target_->verdict ? target_->verdict(r.listing) : std::string();
  hideUnknownBox();
  finish();
  if (!message.empty()) kvxShowMessage(message);
}

std::optional<kvxTradeOutcomeCheck::Row> kvxTradeOutcomeCheck::findRow(const kvxTradeListing& list,
                                                                       const std::function<bool(const Row&)>& match) {
  for (const auto& row : list.rows)
    if (match(row)) return row;
  return std::nullopt;
}
