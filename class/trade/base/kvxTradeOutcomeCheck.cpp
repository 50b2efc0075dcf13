#include "kvxTradeOutcomeCheck.h"

#include <algorithm>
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
#include "kvxOrderDecimal.h"
#include "kvxUIProgressView.h"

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
  if (error < 0)
    message.append(unknown).append("查询当日委托失败（").append(r.message).append("），请稍后在当日委托中确认。");
  else if (!r.listing.complete)
    message.append(unknown).append("当日委托未能完整读取（查询期间委托在变化），请稍后在当日委托中确认。");
  else if (target_->verdict) message = target_->verdict(r.listing);
  auto settled = error >= 0 && r.listing.complete ? target_->settled : nullptr;
  hideUnknownBox();
  finish();
  if (!message.empty()) kvxShowMessage(message);
  if (settled) settled(r.listing);
}

std::optional<kvxTradeOutcomeCheck::Row> kvxTradeOutcomeCheck::findRow(const kvxTradeListing& list,
                                                                       const std::function<bool(const Row&)>& match) {
  for (const auto& row : list.rows)
    if (match(row)) return row;
  return std::nullopt;
}

bool kvxSentOrder::like(const kvxTradeListing& list, const kvxTradeListing::Row& row) const {
  // A list without a price column matches any price; a repo's list names its amount only.
  std::string shown = price.empty() ? std::string() : list.column(row, "PriceIndex", "委托价格");
  std::string size = list.column(row, "VolumeIndex", "委托数量");
  if (size.empty()) size = list.column(row, nullptr, "委托金额");
  return list.column(row, "StockCodeIndex", nullptr) == code && kvxOrderNumber(size) == kvxOrderNumber(volume) &&
         (side.empty() || list.column(row, "DirectionIndex", nullptr) == side) &&
         (shown.empty() || kvxOrderNumber(shown) == kvxOrderNumber(price));
}

std::string kvxSentOrder::contract(const kvxTradeListing& list, const kvxTradeListing::Row& row) {
  return list.column(row, "ContactIndex", "合同号");
}

bool kvxSentOrder::takeEarlier(const kvxTradeListReader::Result& r) {
  earlier.reset();
  if (r.error == kvxErrorNetDown || r.error == kvxErrorTimeOut) return false;
  if (r.error != 0 || !r.listing.complete) return true;
  std::vector<std::string> contracts;
  for (const auto& row : r.listing.rows) {
    if (!like(r.listing, row)) continue;
    std::string c = contract(r.listing, row);
    if (c.empty()) return true;  // a like row without a number cannot be told apart
    contracts.push_back(std::move(c));
  }
  earlier = std::move(contracts);
  return true;
}

void kvxOrderAfterList::start(std::weak_ptr<const void> owner, kvxSentOrder& order, const std::string& listFunction,
                              ns::Dictionary fields, ns::Dictionary request, std::function<void(ns::Dictionary)> send,
                              std::function<void()> held) {
  waiting_ = std::move(request);
  kvxUIProgressView::showWithMsg("正在处理,请稍候...");
  if (reader_) reader_->cancel();
  // This object and the order are the owner's members: alive while it is.
  reader_ = kvxTradeListReader::read(listFunction, std::move(fields),
                                     [this, owner = std::move(owner), &order, send = std::move(send),
                                      held = std::move(held)](kvxTradeListReader::Result earlier) {
                                       const auto keep = owner.lock();
                                       if (!keep) {
                                         kvxUIProgressView::hidden();  // the form went: nothing is sent
                                         return;
                                       }
                                       reader_.reset();
                                       if (!waiting_) return;
                                       ns::Dictionary d = std::move(*waiting_);
                                       waiting_.reset();
                                       if (!order.takeEarlier(earlier)) {
                                         kvxUIProgressView::hidden();
                                         if (held) held();
                                         kvxShowMessage(kvxOrderNotSentMessage(earlier.message));
                                         return;
                                       }
                                       send(std::move(d));
                                     });
}

namespace {
// The rows like the order, and of those the ones not there before it was sent.
struct LikeRows {
  std::vector<const kvxTradeListing::Row*> like, fresh;
};
LikeRows likeRows(const kvxSentOrder& order, const kvxTradeListing& orders) {
  LikeRows out;
  for (const auto& r : orders.rows) {
    if (!order.like(orders, r)) continue;
    out.like.push_back(&r);
    if (order.earlier && std::find(order.earlier->begin(), order.earlier->end(), kvxSentOrder::contract(orders, r)) ==
                             order.earlier->end())
      out.fresh.push_back(&r);
  }
  return out;
}
}  // namespace

bool kvxSentOrder::placed(const kvxTradeListing& orders) const {
  return earlier && !likeRows(*this, orders).fresh.empty();
}

std::string kvxSentOrder::verdict(const kvxTradeListing& orders) const {
  auto [like_, fresh] = likeRows(*this, orders);
  if (!earlier && !like_.empty()) {
    std::string c = contract(orders, *like_.front());
    return "委托结果仍未知：当日委托中有相同的委托" + (c.empty() ? std::string() : "（合同号" + c + "）") +
           "，无法确认是否为该笔，请核对当日委托后再决定是否下单。";
  }
  if (fresh.empty()) return "当日委托中未找到该笔委托，可以重新下单。";
  std::string status = orders.column(*fresh.front(), "StatusIndex", "状态");
  return "当日委托中已有该笔委托" + (status.empty() ? std::string() : "（" + status + "）") + "，请勿重复下单。";
}

void kvxLookUpLostOrder(const kvxSentOrder& order, const std::string& function, ns::Dictionary fields, int64_t msgType,
                        std::function<void()> placed) {
  kvxShowMessage(kvxOutcomeUnknownOrder);
  kvxTradeOutcomeCheck::Target t;
  t.function = function;
  t.fields = std::move(fields);
  t.msgType = msgType;
  t.unknownText = kvxOutcomeUnknownOrder;
  t.verdict = [order](const kvxTradeListing& orders) { return order.verdict(orders); };
  if (placed)
    t.settled = [order, placed = std::move(placed)](const kvxTradeListing& orders) {
      if (order.placed(orders)) placed();
    };
  kvxTradeOutcomeCheck::shared()->lookUp(std::move(t));
}
