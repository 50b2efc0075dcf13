/*
 * Posts form-encoded requests and turns the events of a transfer into one answer for the caller.
 * post registers an entry under the flow number, starts the transfer and hands it three closures:
 * onResponse rejects a status other than 200, onData gathers the body, and onComplete parses it or
 * passes on the transport error. Failures and parsed replies meet in complete, which takes the
 * callback out of the entry and then erases it. The entries are shared under mu_, and a step that
 * touches one first matches its token, so a dropped transfer cannot disturb a newer one of the
 * same flow number.
 */
#include "JQIMNetHelper.h"

#include <cctype>

#include "JQIMDataHelper.h"
#include "JQIMSDKConfig.h"
#include "foundation/Log.h"

JQIMNetHelper::~JQIMNetHelper() {
  for (auto& [flow, e] : entries_)
    if (e.task) net::HttpClient::shared().cancel(e.task);
}

void JQIMNetHelper::post(const std::shared_ptr<JQIMRequestVo>& request, JQIMResultCallBack callBack) {
  // An entry with an empty function counts as already answered: complete returns early on it and
  // would leave the flow number pending. This no-op lets a post without a callback finish
  // normally.
  if (!callBack) callBack = [](const JQIMResultVo&) {};
  if (!request) return;
  auto body = request->bodyText();
  if (!body) {
    JQIMResultVo failed;
    failed.errorInfo = kJQIMRequestConvertErrorText;
    callBack(failed);
    return;
  }
  // The same URL and body give the same number, which is what makes two posts duplicates.
  const std::string flow = JQIMRequestVo::flowNoFor(request->url, *body);
  request->setFlowNo(flow);

  net::HttpClientRequest r;
  r.method = "POST";
  r.url = request->url;
  r.timeoutSeconds = kTimeoutSeconds;
  r.useCookies = false;
  r.headers.set("Content-type", "application/x-www-form-urlencoded;charset=utf-8");
  r.body.assign(body->begin(), body->end());
  r.headers.set("flowNo", flow);
  if (const ns::Value* func = request->param().find("funcNo")) {
    std::string text = func->isText() ? func->text() : (func->isNumber() ? func->description() : "");
    if (!text.empty()) r.headers.set("funcNo", text);
  }
  applyTrust(r);

  uint64_t token;
  {
    std::lock_guard<std::mutex> l(mu_);
    // Checked and inserted under one lock, so two threads posting the same request cannot both
    // start a transfer.
    if (entries_.count(flow)) {
      ns::logLine("重复请求---》" + JQIMMaskedText(ns::Value(request->param())));
      return;
    }
    token = nextToken_++;
    Entry& e = entries_[flow];
    e.token = token;
    e.callBack = std::move(callBack);
  }

  // shared_from_this needs the helper to be owned by a shared_ptr. The closures hold it weakly, so
  // a running transfer does not keep it alive.
  std::weak_ptr<JQIMNetHelper> weak = std::static_pointer_cast<JQIMNetHelper>(shared_from_this());
  net::HttpCallbacks cbs;
  cbs.onResponse = [weak, flow, token](const net::HttpClientResponse& resp) {
    if (auto self = weak.lock()) self->onResponse(flow, token, resp);
  };
  cbs.onData = [weak, flow, token](const net::Bytes& chunk) {
    if (auto self = weak.lock()) self->onData(flow, token, chunk);
  };
  cbs.onComplete = [weak, flow, token](const net::HttpResult& res) {
    if (auto self = weak.lock()) self->onComplete(flow, token, res);
  };
  net::HttpTaskId task = net::HttpClient::shared().start(std::move(r), std::move(cbs), gcd::mainQueue());
  // start ran with the lock released, so the entry may have been answered or cancelled by now; the
  // token check keeps this id out of a later entry.
  std::lock_guard<std::mutex> l(mu_);
  auto it = entries_.find(flow);
  if (it != entries_.end() && it->second.token == token) it->second.task = task;
}

void JQIMNetHelper::onResponse(const std::string& flowNo, uint64_t token, const net::HttpClientResponse& r) {
  if (r.status == 200) return;
  net::HttpTaskId task = 0;
  {
    std::lock_guard<std::mutex> l(mu_);
    auto it = entries_.find(flowNo);
    if (it == entries_.end() || it->second.token != token) return;
    task = it->second.task;
  }
  // The id was copied out so that cancel and complete run unlocked; complete locks mu_ itself, and
  // one thread cannot take a std::mutex twice.
  if (task) net::HttpClient::shared().cancel(task);
  JQIMResultVo reply;
  reply.errorNo = -1;
  reply.errorInfo = kJQIMServerErrorText;
  complete(flowNo, token, reply);
}

void JQIMNetHelper::onData(const std::string& flowNo, uint64_t token, const net::Bytes& chunk) {
  std::lock_guard<std::mutex> l(mu_);
  auto it = entries_.find(flowNo);
  if (it == entries_.end() || it->second.token != token) return;
  it->second.data.insert(it->second.data.end(), chunk.begin(), chunk.end());
}

void JQIMNetHelper::onComplete(const std::string& flowNo, uint64_t token, const net::HttpResult& r) {
  if (r.error) {
    ns::logLine("JQIMNetHelper: " + r.error->description);
    JQIMResultVo reply;
    reply.errorNo = r.error->code;
    reply.errorInfo = r.error->description;
    complete(flowNo, token, reply);
    return;
  }
  net::Bytes body;
  {
    std::lock_guard<std::mutex> l(mu_);
    auto it = entries_.find(flowNo);
    if (it == entries_.end() || it->second.token != token) return;
    body = std::move(it->second.data);
  }
  JQIMResultVo reply = parseReply(body);
  if (JQIMSDKConfig::shareInstance()->showLog())
    ns::logLine("JQIMNetHelper reply: " +
                (reply.dictionary ? JQIMMaskedText(ns::Value(*reply.dictionary)) : std::string("(not an object)")));
  complete(flowNo, token, reply);
}

void JQIMNetHelper::complete(const std::string& flowNo, uint64_t token, const JQIMResultVo& reply) {
  JQIMResultCallBack cb;
  {
    std::lock_guard<std::mutex> l(mu_);
    auto it = entries_.find(flowNo);
    if (it == entries_.end() || it->second.token != token || !it->second.callBack) return;
    cb = std::move(it->second.callBack);
    it->second.callBack = nullptr;  // answered once, even if the transfer reports again
  }
  // Runs unlocked because the callback may call post or cancelAllRequets, which take mu_.
  cb(reply);
  // Removed only after the callback: a repost from inside it is still a duplicate.
  std::lock_guard<std::mutex> l(mu_);
  // Looked up afresh: the callback may have cancelled everything and reposted, and that new entry
  // carries another token and must stay.
  auto it = entries_.find(flowNo);
  if (it != entries_.end() && it->second.token == token) entries_.erase(it);
}

void JQIMNetHelper::cancelAllRequets() {
  std::map<std::string, Entry> old;
  {
    std::lock_guard<std::mutex> l(mu_);
    // Emptying the table first makes late events find no entry, so no callback runs for them.
    old.swap(entries_);
  }
  for (auto& [flow, e] : old)
    if (e.task) net::HttpClient::shared().cancel(e.task);
}

bool JQIMNetHelper::isPending(const std::string& flowNo) const {
  std::lock_guard<std::mutex> l(mu_);
  return entries_.count(flowNo) != 0;
}

size_t JQIMNetHelper::pendingCount() const {
  std::lock_guard<std::mutex> l(mu_);
  return entries_.size();
}

std::optional<int64_t> JQIMNetHelper::readErrorNo(const ns::Value& v) {
  if (v.isInteger() || v.isBool()) return v.integerValue();
  if (v.isDouble()) return static_cast<int64_t>(v.doubleValue());
  if (!v.isText()) return std::nullopt;
  const std::string& s = v.text();
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
  int64_t n = 0;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    // The bound is 922337203685477579, so n * 10 + 9 still fits. INT64_MAX itself,
    // 9223372036854775807, is refused: its first 18 digits are 922337203685477580, one above the
    // bound.
    if (n > (INT64_MAX - 9) / 10) return std::nullopt;  // past the range: not a number we can trust
    n = n * 10 + (s[i] - '0');
  }
  return negative ? -n : n;
}

JQIMResultVo JQIMNetHelper::parseReply(const net::Bytes& body) {
  JQIMResultVo reply;
  std::string text(body.begin(), body.end());
  auto parsed = JQIMDataHelper::stringToJson(ns::Value(text));
  const ns::Dictionary* object = parsed ? parsed->ifDictionary() : nullptr;
  const ns::Value* errorNo = object ? object->find("error_no") : nullptr;
  std::optional<int64_t> number = errorNo ? readErrorNo(*errorNo) : std::nullopt;
  if (object && number) {
    const ns::Value& info = object->get("error_info");
    reply.errorInfo = info.isText() ? info.text() : (info.isNull() ? std::string() : info.description());
    const ns::Value* results = object->find("results");
    // A missing or null list becomes an empty array, so a standard reply has no null results.
    reply.results = results && !results->isNull() ? *results : ns::Value(ns::Array{});
    reply.dictionary = *object;
    reply.errorNo = *number;
    return reply;
  }
  // Not the envelope (or an "error_no" without digits): a failure, never a success.
  reply.isStandardFormat = false;
  reply.errorNo = -1;
  if (object) reply.dictionary = *object;
  return reply;
}
