#pragma once
// The client of the video-witness queue server: line up and ask for the position (funcNo
// 501301), leave the queue (501302) and record a step of the witness (501303), each a GET of a
// full URL that the call screen builds (the host carries the session id as a path parameter,
// so no request URL is ever logged). A line-up reply reaches the delegate as (result, error
// text), exactly one of them meaningful:
//   transport failure, or an HTTP status outside 2xx    nothing, the failure's text
//   no reply within 60 s (dispatch clock)               nothing, the transport failure's text
//   no data                                             nothing, "数据异常"
//   not JSON (or no JSON object)                        nothing, "服务器数据异常"
//   "error_no" not 0 (number or numeric text)           the number, the reply's "error_info"
//   "error_no" 0 or absent, "results" empty or absent   nothing, "校检服务异常"
//   otherwise                                           the first row of "results"
// Replies to the other two are only logged.
//
// Promises: every request runs on a queue of its own; the delegate is called only on the
// main queue and only while set: after cancelAllRequest (or the service's end) a reply still
// on its way reaches nobody. Requests already sent are not stopped, except a line-up that
// timed out: it is cancelled, and a reply to it is never delivered.
//
//   auto service = UQChatService::initWithDelegate(screen, host);
//   service->requestForLineingUp(host + "funcNo=501301&user_id=...");
//   // screen->chatServiceRequestLineUp(row, std::nullopt) on the main queue
//   service->cancelAllRequest();
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "net/HttpClient.h"

class UQChatServiceDelegate {
 public:
  virtual ~UQChatServiceDelegate() = default;
  virtual void chatServiceRequestLineUp(const ns::Value& result, const std::optional<std::string>& error) = 0;
};

class UQChatService : public ns::Object {
 public:
  std::string className() const override { return "UQChatService"; }
  // The host is not kept: every request comes with its full URL.
  static std::shared_ptr<UQChatService> initWithDelegate(std::weak_ptr<UQChatServiceDelegate> delegate,
                                                         const std::string& host);
  ~UQChatService() override;

  void requestForLineingUp(const std::optional<std::string>& url);
  void requestForCancelLineingUp(const std::optional<std::string>& url);
  void writeLogWithDescription(const std::optional<std::string>& url);
  void cancelAllRequest();

  void setDelegate(std::weak_ptr<UQChatServiceDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<UQChatServiceDelegate> delegate() const { return delegate_.lock(); }

  // One line-up reply turned into what the delegate gets (the table above).
  struct LineUpAnswer {
    ns::Value result;
    std::optional<std::string> error;
  };
  static LineUpAnswer lineUpAnswer(const net::HttpResult& reply);

 private:
  enum class Kind { LineUp, Cancel, StepLog };
  void send(const std::string& url, Kind kind);
  void lineUpReplied(const net::HttpResult& reply);
  void lineUpTimedOut();
  std::weak_ptr<UQChatServiceDelegate> delegate_;
};
