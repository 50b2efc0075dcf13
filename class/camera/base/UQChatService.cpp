#include "UQChatService.h"

#include <utility>

#include "UQChatSettings.h"
#include "dispatch/Queue.h"
#include "foundation/Json.h"
#include "foundation/Log.h"
#include "foundation/LogBits.h"
#include "foundation/Text.h"

namespace {

// The platform's default request time-out, kept on the dispatch clock so that a queue server
// that accepts and never answers ends in the app's words at the same moment in tests.
constexpr int kLineUpTimeoutSeconds = 60;
constexpr const char* kLineUpNetworkFailure = "您的网络异常，请重新排队！";

// "error_no": a number or numeric text; absent or anything else counts as 0.
int64_t uqErrorNumber(const ns::Dictionary& reply) {
  const ns::Value* v = reply.find("error_no");
  if (!v) return 0;
  if (v->isNumber()) return v->integerValue();
  if (v->isText()) return ns::textIntegerValue(v->stringValue());
  return 0;
}

std::optional<ns::Dictionary> uqReplyObject(const net::HttpResult& reply) {
  if (!reply.ok() || reply.response.body.empty()) return std::nullopt;
  auto parsed = ns::parseJson(reply.response.body);
  if (!parsed || !parsed.value->isDictionary()) return std::nullopt;
  return parsed.value->dictionary();
}

bool uqTransportFailed(const net::HttpResult& reply, std::string* text) {
  if (!reply.ok()) {
    // The transport's own text (a library's English words, an address and port) is for the
    // log; the customer is told in the app's words.
    ns::logLine("视频见证排队请求失败: " + reply.error->description);
    *text = kLineUpNetworkFailure;
    return true;
  }
  // A server error page that happens to parse is no reply of the queue.
  const int64_t status = reply.response.status;
  if (status < 200 || status > 299) {
    *text = "服务器异常（HTTP " + std::to_string(status) + "）";
    return true;
  }
  return false;
}

}  // namespace

std::shared_ptr<UQChatService> UQChatService::initWithDelegate(std::weak_ptr<UQChatServiceDelegate> delegate,
                                                               const std::string&) {
  auto s = std::make_shared<UQChatService>();
  s->delegate_ = std::move(delegate);
  return s;
}

UQChatService::~UQChatService() = default;

void UQChatService::cancelAllRequest() { delegate_.reset(); }

UQChatService::LineUpAnswer UQChatService::lineUpAnswer(const net::HttpResult& reply) {
  std::string text;
  if (uqTransportFailed(reply, &text)) return {ns::Value(), text};
  if (reply.response.body.empty()) return {ns::Value(), "数据异常"};
  auto object = uqReplyObject(reply);
  if (!object) return {ns::Value(), "服务器数据异常"};
  if (const int64_t no = uqErrorNumber(*object); no != 0) {
    const ns::Value* info = object->find("error_info");
    return {ns::Value(no), info && info->isText() ? std::optional<std::string>(info->stringValue()) : std::nullopt};
  }
  const ns::Value* results = object->find("results");
  if (!results || !results->isArray() || results->array().empty()) return {ns::Value(), "校检服务异常"};
  return {results->array().front(), std::nullopt};
}

void UQChatService::send(const std::string& url, Kind kind) {
  net::HttpClientRequest req;
  req.url = uqchat::requestURL(url);
  // A queue of its own for each request; the line-up answer hops to the main queue.
  auto queue = gcd::createSerialQueue("com.kvx.uqchat.request");
  std::weak_ptr<UQChatService> weak = std::static_pointer_cast<UQChatService>(shared_from_this());
  net::HttpCallbacks callbacks;
  if (kind == Kind::LineUp) {
    // The reply or the time-out, whichever comes first on the main queue; the other is dropped.
    auto settled = std::make_shared<bool>(false);
    req.timeoutSeconds = 0;
    callbacks.onComplete = [weak, settled](const net::HttpResult& reply) {
      gcd::async(gcd::mainQueue(), [weak, settled, reply] {
        if (std::exchange(*settled, true)) return;
        if (auto self = weak.lock()) self->lineUpReplied(reply);
      });
    };
    const net::HttpTaskId task = net::HttpClient::shared().start(std::move(req), std::move(callbacks), queue);
    gcd::after(gcd::seconds(kLineUpTimeoutSeconds), gcd::mainQueue(), [weak, settled, task] {
      if (std::exchange(*settled, true)) return;
      net::HttpClient::shared().cancel(task);
      ns::logLine("视频见证排队请求超时");
      if (auto self = weak.lock()) self->lineUpTimedOut();
    });
    return;
  }
  callbacks.onComplete = [kind](const net::HttpResult& reply) {
    std::string ignored;
    if (uqTransportFailed(reply, &ignored)) return;
    auto object = uqReplyObject(reply);
    if (!object) return;
    if (uqErrorNumber(*object) != 0) {
      const ns::Value* info = object->find("error_info");
      ns::logLine(info && info->isText() ? info->stringValue() : "");
      return;
    }
    const ns::Value* results = object->find("results");
    if (!results || !results->isArray() || results->array().empty()) return;
    const ns::Value& row = results->array().front();
    if (row.isDictionary() && row.dictionary().get("flag").stringValue() == "true")
      ns::logLine(kind == Kind::Cancel ? "排队取消成功" : "日志记录成功");
  };
  net::HttpClient::shared().start(std::move(req), std::move(callbacks), queue);
}

void UQChatService::lineUpReplied(const net::HttpResult& reply) {
  const LineUpAnswer answer = lineUpAnswer(reply);
  // The reply markers come every second while the customer waits: trace only.
  ns::logIf(kvxLogBitTrace, "########11111111");
  auto d = delegate_.lock();
  if (!d) return;
  const auto* object = dynamic_cast<const ns::Object*>(d.get());
  ns::logIf(kvxLogBitTrace, "#######22222222 " + (object ? object->className() : std::string("?")));
  d->chatServiceRequestLineUp(answer.result, answer.error);
}

void UQChatService::lineUpTimedOut() {
  if (auto d = delegate_.lock()) d->chatServiceRequestLineUp(ns::Value(), std::string(kLineUpNetworkFailure));
}

void UQChatService::requestForLineingUp(const std::optional<std::string>& url) {
  if (url) send(*url, Kind::LineUp);
}

void UQChatService::requestForCancelLineingUp(const std::optional<std::string>& url) {
  if (url) send(*url, Kind::Cancel);
}

void UQChatService::writeLogWithDescription(const std::optional<std::string>& url) {
  if (url) send(*url, Kind::StepLog);
}
