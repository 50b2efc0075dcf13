#pragma once
// What the messaging screens that show what is stored while they ask the server share: the
// wait for the server's answer (kJQIMServerAnswerWait seconds on the dispatch clock), the
// line over the page that says the stored copy is shown because the server is not reachable
// (its words "服务器连接异常，显示的是已保存的" and what: "群信息", "联系人"), and which failures
// are the transport's (the server not reached) rather than the service's own refusals.
// Main thread.
//
//   wait_.start([weak] {                       // a stalled server: said well before its time-out
//     if (auto self = weak.lock()) self->setNotice(kJQIMContactsOfflineNotice);
//   });
//   ...
//   wait_.stop();                              // the answer came
//   if (r.errorNo != 0 && JQIMIsTransportFailure(r.errorNo)) ...  // over what is stored
#include <cstdint>
#include <functional>
#include <memory>

#include "ui/Controls.h"

// Seconds a server has to answer before the page says it does not (a test rig's shorter
// KVX_IM_ANSWER_DEADLINE stands for it: JQIMSDKConfig::answerDeadline).
inline constexpr double kJQIMServerAnswerWait = 5;

// The transport's failures (nothing reached the service) are numbered from -999 down; the
// service's own are not.
bool JQIMIsTransportFailure(int64_t errorNo);

// The line of the words: full width, kJQIMNoticeHeight high, dark amber on light amber.
inline constexpr double kJQIMNoticeHeight = 30;
std::shared_ptr<ui::Label> JQIMMakeNoticeLabel(double width);

// One wait at a time: a start ends the one before unheard. The late block runs on the main
// queue when the wait ends unanswered; the wait holds no owner (the block should hold its
// screen weakly), and one destroyed never calls.
class JQIMAnswerWait {
 public:
  JQIMAnswerWait();
  void start(std::function<void()> late);
  // The answer came: the wait ends without its call.
  void stop();
  bool waiting() const;
  // The last wait ended unanswered (until the next start).
  bool late() const;

 private:
  struct State {
    uint64_t number = 0;
    bool waiting = false, late = false;
  };
  std::shared_ptr<State> state_;
};
