#pragma once
// What the message centre's status head says about the messaging connection, and the
// retries of a login that could not reach the server.
//
// Logged in: no head. A login under way: "正在连接…". A connection failure: the engine's
// text with "，点击重新连接"; a tap on the head logs in again at once. When the failure left
// no stream behind (a first login that failed: the engine keeps nothing to reconnect), the
// login is retried with the saved credentials after 5 s, then after twice as long each time
// up to 60 s, while the list is on screen (its next appearance takes the retries up again);
// the head reads "正在重新连接…" during each try (a tapped one at least a second). After an
// accidental disconnect the engine reconnects by itself (5 s, doubling up to 60 s; a tap
// tries at once) and the head keeps the failure until it is logged in again. While the
// messaging connection has nothing to tell, the head tells the push channel's trouble (a
// drop, a broker that stopped answering) in the channel's words with "，点击重新连接" until
// it is connected again; a tap then reconnects the push channel at once. Main thread.
//
//   head_ = std::make_shared<JQIMConnectionHead>(converseView_);
//   head_->refresh();                 // on appearing
//   head_->statusChanged(*status);    // each status the engine reports
#include <cstdint>
#include <memory>
#include <string>

#include "JQIMRecords.h"

class JQIMConverseView;

class JQIMConnectionHead : public std::enable_shared_from_this<JQIMConnectionHead> {
 public:
  static constexpr const char* kConnecting = "正在连接…";
  static constexpr const char* kReconnecting = "正在重新连接…";
  static constexpr const char* kTapToRetry = "，点击重新连接";
  static constexpr double kFirstRetrySeconds = 5;
  static constexpr double kLongestRetrySeconds = 60;
  // How long "正在重新连接…" stays after a tap, even when the try fails at once.
  static constexpr double kShownTrySeconds = 1;

  explicit JQIMConnectionHead(std::weak_ptr<JQIMConverseView> list);

  // The engine's state now, as the head shows it.
  void refresh();
  void statusChanged(const JQIMStatus& status);
  // The push channel reported a change of its connection.
  void pushChanged();
  // A tap on the head: a login now, unless one is under way or the engine is logged in.
  void retryNow();
  // The head's text for a status code and its text ("" for none).
  static std::string textFor(int64_t code, const std::string& info);
  // Codes of a connection that failed (the server not reached, refused, lost, timed out).
  static bool isConnectionFailure(int64_t code);
  // Seconds until the next automatic retry; 0 when none is waiting.
  double nextRetrySeconds() const { return waiting_ ? delay_ : 0; }

 private:
  void show(const std::string& text);
  // A status other than a login: its text, and a retry when nothing is left to reconnect.
  void present(int64_t code, const std::string& info);
  void scheduleRetry();
  // "正在重新连接…" for kShownTrySeconds; a failure meanwhile shows after it.
  void holdReconnecting();
  void attachTap();
  std::weak_ptr<JQIMConverseView> list_;
  double delay_ = kFirstRetrySeconds;
  bool waiting_ = false;
  bool tapAttached_ = false;
  // Stops a retry that was waiting when the state changed.
  uint64_t generation_ = 0;
  double holdUntil_ = 0;  // dispatch clock
  std::string held_;
  // What the messaging connection shows (none: the push channel's trouble shows instead).
  std::string shown_, push_;
};
