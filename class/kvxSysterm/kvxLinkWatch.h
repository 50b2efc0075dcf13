#pragma once
// What became of a channel's connection, told once: for a request the channel could not write
// (its connection was down; `onSendDataAction` answered 0), or wrote onto a connection still
// being made (it is lost when that connect fails). An unwritten request without
// "kvxIphoneReSend" is dropped and would only end in the time-out answer, one with it waits for
// the connection; either way a failed connect means no answer is coming, which the sender can
// say at once instead of after the time-out.
//
// Reads the data sockets' link-state notifications ("kvxSocketLinkstate") of one channel bit:
// connected (8) or failed (16). Calls back once on the main queue, then stops watching; a
// watch released or cancelled before that never calls back. Holds no lock.
//
//   watch_ = kvxLinkWatch::start(comm->getSession(), [weak](kvxLinkWatch::Outcome o) {
//     if (auto self = weak.lock(); self && o == kvxLinkWatch::Outcome::Failed)
//       self->tellNoConnection();
//   });
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "foundation/NotificationCenter.h"

class kvxLinkWatch : public std::enable_shared_from_this<kvxLinkWatch> {
 public:
  enum class Outcome { Connected, Failed };
  static std::shared_ptr<kvxLinkWatch> start(int64_t sessionBit, std::function<void(Outcome)> done);
  // Sends with the watch already listening, so a connect that fails while send() is still
  // under way (on the socket's thread) is not missed. send() returns what onSendDataAction
  // does; the watch is returned only when the request was not written (0), else nullptr.
  //   watch_ = kvxLinkWatch::sendWatched(comm->getSession(),
  //                                      [&] { return comm->onSendDataAction("32", d, false); }, done);
  static std::shared_ptr<kvxLinkWatch> sendWatched(int64_t sessionBit, const std::function<uint64_t()>& send,
                                                   std::function<void(Outcome)> done);
  ~kvxLinkWatch();
  kvxLinkWatch(const kvxLinkWatch&) = delete;
  kvxLinkWatch& operator=(const kvxLinkWatch&) = delete;
  void cancel();
  // The outcome a link-state flag stands for, if any (connecting and idle tell nothing yet).
  static std::optional<Outcome> outcomeOfFlag(int64_t flag);

 private:
  kvxLinkWatch() = default;
  void onLinkState(int64_t session, int64_t flag);
  int64_t session_ = 0;
  std::function<void(Outcome)> done_;
  ns::ObserverToken token_;
};
