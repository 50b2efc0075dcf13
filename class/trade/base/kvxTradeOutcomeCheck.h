#pragma once
// The look-up of an order or a withdrawal whose answer was lost: today's orders are read,
// every page of them (kvxTradeListReader), as soon as the trade channel can be reached, the
// channel reconnecting for it, and the user is told what was found. It outlives the screen
// that sent the request (the user may leave it, or a session end may close it): one
// process-wide object, registered on the trade channel while a look-up is pending.
//
// Promises: main queue only. Nothing is ever sent again but the look-up itself. The verdict
// only ever sees a complete list: when the list cannot be read whole (it keeps changing, the
// server pages it wrongly) the box says the outcome is still unknown. When the server no
// longer knows the session (a restarted server), the box says the outcome is still unknown
// and offers the login; the look-up runs once the trade login is back. A new look-up
// replaces the pending one (one order or withdrawal is outstanding at a time).
//
//   kvxTradeOutcomeCheck::Target t;
//   t.function = "113";
//   t.msgType = 12310;
//   t.verdict = [code](const kvxTradeListing& orders) { return rowFound ? "..." : "..."; };
//   kvxTradeOutcomeCheck::shared()->lookUp(std::move(t));
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "kvxSocketDataDelegate.h"
#include "kvxTradeListReader.h"

class kvxTradeOutcomeCheck : public ns::Object, public kvxSocketDataDelegate {
 public:
  struct Target {
    std::string function = "113";  // today's orders of the account kind
    ns::Dictionary fields;          // further fields of the request (the kind's token type)
    int64_t msgType = 0;            // the screen's number: its login kind, and the login screen
    bool withdrawal = false;        // the words of the boxes
    // The text of the box that told the outcome is unknown: taken away when a later box
    // tells more, so dismissing that one does not bring back a stale "正在查询".
    std::string unknownText;
    // The message for today's orders, read whole.
    std::function<std::string(const kvxTradeListing& orders)> verdict;
    // Told of today's orders, read whole, once their message is shown (the sender's screen
    // settles its form by them).
    std::function<void(const kvxTradeListing& orders)> settled;
  };
  enum class State { Idle, Asking, WaitingForChannel, WaitingForLogin };

  static std::shared_ptr<kvxTradeOutcomeCheck> shared();
  static void resetForTests();
  ~kvxTradeOutcomeCheck() override;
  std::string className() const override { return "kvxTradeOutcomeCheck"; }

  void lookUp(Target target);
  State state() const { return state_; }
  bool pending() const { return state_ != State::Idle; }

  // The first record for which match holds.
  using Row = kvxTradeListing::Row;
  static std::optional<Row> findRow(const kvxTradeListing& list, const std::function<bool(const Row&)>& match);

  std::optional<uint64_t> OnRecvMessage(int64_t event, const ns::Data& data) override;

 private:
  kvxTradeOutcomeCheck() = default;
  void ask();
  void finish();
  void askForLogin();
  void hideUnknownBox() const;
  bool loggedIn() const;
  void onLoginChange(const ns::Value& object);
  void onRead(kvxTradeListReader::Result r);

  std::optional<Target> target_;
  State state_ = State::Idle;
  std::shared_ptr<kvxTradeListReader> reader_;
  bool observing_ = false;
};

// The words of the boxes (shown exactly).
inline constexpr const char* kvxOutcomeUnknownOrder =
    "委托结果未知：网络中断前委托可能已经提交，请勿重复下单，正在查询当日委托确认。";
inline constexpr const char* kvxOutcomeLoginOrder =
    "委托结果仍未知：交易会话已失效，请重新登录，登录后将查询当日委托确认该笔委托。";
inline constexpr const char* kvxOutcomeLoginWithdrawal =
    "撤单结果仍未知：交易会话已失效，请重新登录，登录后将查询当日委托确认该笔撤单。";
// An order whose answer may be lost, and what tells its row in a list of orders: code, size
// (a repo's amount) and side, and for a limit order the price; an empty one matches any (a
// list without a side column, a market order). The rows like it that were there just before
// it was sent are not it: the server gives each order its contract number once.
//
//   order_ = {code, volume, "B", price};
//   reader = kvxTradeListReader::read("113", fields, [..](auto r) { if (order_.takeEarlier(r)) send(); });
//   // its answer lost:
//   kvxLookUpLostOrder(order_, "113", fields, nMsgType);
struct kvxSentOrder {
  std::string code, volume, side, price;
  // The contract numbers of the like rows there before it was sent (read whole); nullopt
  // when unknown: a like row then cannot be told from it.
  std::optional<std::vector<std::string>> earlier;

  bool like(const kvxTradeListing& list, const kvxTradeListing::Row& row) const;
  static std::string contract(const kvxTradeListing& list, const kvxTradeListing::Row& row);
  // The list read just before sending. False when the channel is down or the server silent:
  // the order is held back, and the user is told it did not go (kvxOrderNotSentMessage of
  // the message). Any other failure leaves the earlier rows unknown and the order goes.
  bool takeEarlier(const kvxTradeListReader::Result& r);
  // The words for the list read whole after the answer was lost.
  std::string verdict(const kvxTradeListing& orders) const;
  // Whether that list shows the order placed (the verdict "已有该笔委托").
  bool placed(const kvxTradeListing& orders) const;
};

// An order held until the list it will appear in has been read, so that should its answer
// be lost the like rows already there are known not to be it (the order's `earlier`). The
// busy overlay is up from `start`. The list unreadable for the channel or a silent server:
// the order is held back, the overlay goes, the user hears it did not go and `held` runs.
// Otherwise `send` gets the request (numbered by it as it goes, so an answer of a request
// sent meanwhile does not pass for the order's). Nothing runs once `owner` is gone.
class kvxOrderAfterList {
 public:
  void start(std::weak_ptr<const void> owner, kvxSentOrder& order, const std::string& listFunction,
             ns::Dictionary fields, ns::Dictionary request, std::function<void(ns::Dictionary)> send,
             std::function<void()> held = {});
  bool waiting() const { return waiting_.has_value(); }

 private:
  std::optional<ns::Dictionary> waiting_;
  std::shared_ptr<kvxTradeListReader> reader_;
};

// Tells the user the order's outcome is unknown and looks it up in the list of function
// (fields: the kind's further fields), under the login of the screen msgType. placed runs
// when the list shows the order there (after its box), so the form that sent it can be
// cleared as after its answer; it holds its form weakly.
void kvxLookUpLostOrder(const kvxSentOrder& order, const std::string& function, ns::Dictionary fields, int64_t msgType,
                        std::function<void()> placed = {});

// An order that never left the device (or was held back while the server did not answer):
// the channel's words, and that nothing can stand.
inline std::string kvxOrderNotSentMessage(const std::string& channelWords) {
  return channelWords + "委托未发送，该笔委托没有提交到服务器，可以稍后重新下单。";
}
