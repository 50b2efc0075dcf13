/*
 * Forms the URLs of three branch queries, sends them as GETs and sorts each answer into a success
 * or a failure block. The three public getters differ only in their URL; all pass through
 * lnetSend, which checks transport, then HTTP status, then the body through ReadReply. The shared
 * instance holds no request state: what persists is the instance itself and the time-out, both
 * behind one mutex.
 */
#include "LNetWork.h"

#include <mutex>
#include <utility>

#include "dispatch/Queue.h"
#include "foundation/Json.h"
#include "foundation/Log.h"
#include "net/HttpMessage.h"

namespace {

constexpr double kLNetTimeout = 10;

// Guards both g_lnetShared and g_lnetTimeout; take it for any access to either.
std::mutex g_lnetMutex;
std::shared_ptr<LNetWork> g_lnetShared;
double g_lnetTimeout = kLNetTimeout;

double lnetTimeout() {
  std::lock_guard<std::mutex> l(g_lnetMutex);
  return g_lnetTimeout;
}

// The settings are copied once, so base URL, user and key come from the same call. The query is
// appended after the key and must therefore bring its own leading "&".
std::string lnetURL(std::string_view path, std::string_view query) {
  const ZNetworkSettings s = ZNetwork::settings();
  return s.baseURL + std::string(path) + "?user=" + s.user + "&key=" + s.key + std::string(query);
}

// The branch name as a query value: a name is the service's own text and must stay one field.
std::string lnetName(std::string_view name) { return "&name=" + ZNetwork::EncodeQueryValue(name); }

// The callback captures a copy of url, because the original is still needed for the request below.
// Either block may be empty; its outcome is then dropped.
void lnetSend(std::string url, ZNetSuccessBlock succ, ZNetFailureBlock failue) {
  net::HttpCallbacks cb;
  cb.onComplete = [succ = std::move(succ), failue = std::move(failue), url](const net::HttpResult& r) {
    auto fail = [&](const std::string& message) {
      if (failue) failue(false, message);
    };
    // Transport comes first: the status and body are looked at only when the exchange itself
    // succeeded.
    if (!r.ok()) return fail("errStr:" + r.error->description);
    if (r.response.status < 200 || r.response.status > 299)
      return fail(std::string("errStr:Request failed: ") + net::httpReasonPhrase(r.response.status) + " (" +
                  std::to_string(r.response.status) + ")");
    LNetReply reply = LNetWork::ReadReply(r.response.body);
    if (!reply.success) {
      // The prefix marks a body that ReadReply could not read, as opposed to a refusal carrying
      // the service's own message. Such bodies are logged, with the URL masked because it contains
      // the key.
      if (reply.message.rfind("errStr:", 0) == 0)
        ns::logLine("LNetWork: " + reply.message + " (" + ZNetwork::MaskedURL(url) + ")");
      return fail(reply.message);
    }
    if (succ) succ(true, reply.reply);
  };
  // Passing the main queue here is what makes the completion, and so the caller's blocks, run
  // there.
  net::HttpClient::shared().start(LNetWork::RequestFor(LNetWork::JoinDeviceInfo_URL(url)), std::move(cb),
                                  gcd::mainQueue());
}

}  // namespace

std::shared_ptr<LNetWork> LNetWork::shareLNetWork() {
  std::lock_guard<std::mutex> l(g_lnetMutex);
  if (!g_lnetShared) g_lnetShared = std::make_shared<LNetWork>();
  return g_lnetShared;
}

void LNetWork::resetForTests() {
  std::lock_guard<std::mutex> l(g_lnetMutex);
  g_lnetShared.reset();
  g_lnetTimeout = kLNetTimeout;
}

void LNetWork::setTimeoutForTests(double seconds) {
  std::lock_guard<std::mutex> l(g_lnetMutex);
  g_lnetTimeout = seconds;
}

std::string LNetWork::TopURL(std::string_view name) {
  return lnetURL("zrlnews/v1/morv/v7/queryRecordByShop", lnetName(name));
}

std::string LNetWork::InvestDetailURL(std::string_view name, int64_t pageNo, int32_t pageSize, int32_t dateType) {
  return lnetURL("zrlnews/v1/morv/v7/queryHistoryByShop", "&pageNo=" + std::to_string(pageNo) +
                                                              "&pageSize=" + std::to_string(pageSize) +
                                                              "&dateType=" + std::to_string(dateType) + lnetName(name));
}

std::string LNetWork::XtURL(std::string_view name) { return lnetURL("zrlnews/v1/morv/v7/queryXtShop", lnetName(name)); }

net::HttpClientRequest LNetWork::RequestFor(std::string url) {
  net::HttpClientRequest req;
  req.method = "GET";
  req.url = std::move(url);
  // Read when the request is formed, so a later change of the time-out does not affect it.
  req.timeoutSeconds = lnetTimeout();
  return req;
}

// Starts from a failed reply; success is set only at the end, so each early return reports a
// failure.
LNetReply LNetWork::ReadReply(const ns::Data& body) {
  LNetReply out;
  ns::JsonResult parsed = ns::parseJson(body);
  if (!parsed) {
    out.message = "errStr:the reply is not JSON";
    return out;
  }
  if (!parsed.value->isDictionary()) {
    out.message = "errStr:the reply is not a JSON object";
    return out;
  }
  ns::Dictionary object = std::move(parsed.value->mutableDictionary());
  // This pointer looks into object, so it must be used before object is moved into the reply
  // below.
  const ns::Value* code = object.find("code");
  // A missing or null code keeps this 0 and counts as success.
  int64_t c = 0;
  if (code && !code->isNull()) {
    if (!code->isText() && !code->isNumber()) {
      out.message = "errStr:the reply's code is unreadable";
      return out;
    }
    c = code->integerValue();
  }
  // A code of 5 with "m" set to "busy" fails with "busy". Without a text or number in "m" the
  // message stays empty.
  if (c != 0) {
    const ns::Value* m = object.find("m");
    if (m && (m->isText() || m->isNumber())) out.message = m->description();
    return out;
  }
  out.success = true;
  out.reply = std::move(object);
  return out;
}

void LNetWork::getXTBussinessHallDetailTopWithTitleName(std::string_view name, ZNetSuccessBlock succ,
                                                        ZNetFailureBlock failue) const {
  lnetSend(TopURL(name), std::move(succ), std::move(failue));
}

void LNetWork::getXTBussinessHallDetailInvestDetailWithTitleName(std::string_view name, int64_t pageNo,
                                                                 int32_t pageSize, int32_t dateType,
                                                                 ZNetSuccessBlock succ, ZNetFailureBlock failue) const {
  lnetSend(InvestDetailURL(name, pageNo, pageSize, dateType), std::move(succ), std::move(failue));
}

void LNetWork::getXTBussinessDetailWithTitleName(std::string_view name, ZNetSuccessBlock succ,
                                                 ZNetFailureBlock failue) const {
  lnetSend(XtURL(name), std::move(succ), std::move(failue));
}
