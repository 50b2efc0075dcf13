#include "JQIMRequestVo.h"

#include <algorithm>
#include <random>

#include "HttpClient.h"
#include "JQIMEncryptHelper.h"
#include "JQIMSDKConfig.h"
#include "JQIMSecretStore.h"
#include "foundation/Json.h"

namespace {

constexpr const char* kRequestVoSessionKeyName = "JQIMHttpToken";

// Text of one field value, or nullopt when it has no JSON form.
std::optional<std::string> requestFieldText(const ns::Value& v) {
  if (v.isArray() || v.isDictionary()) {
    auto json = ns::toJson(v, false);
    if (!json) return std::nullopt;
    return *json.text;
  }
  if (v.isText()) return v.text();
  if (v.isNumber()) {
    if (v.isBool()) return std::string(v.boolValue() ? "1" : "0");
    return v.description();
  }
  return std::nullopt;
}

ns::Value requestMasked(const ns::Value& v) {
  if (v.isDictionary()) {
    ns::Dictionary out;
    for (const auto& [k, val] : v.dictionary())
      out.set(k, JQIMIsSecretFieldName(k) && !val.isNull() ? ns::Value("***") : requestMasked(val));
    return ns::Value(std::move(out));
  }
  if (v.isArray()) {
    ns::Array out;
    for (const auto& e : v.array()) out.push_back(requestMasked(e));
    return ns::Value(std::move(out));
  }
  if (v.isData() || v.isDate() || v.isObject()) return ns::Value(v.description());
  return v;
}

}  // namespace

void JQIMRequestVo::setParam(ns::Dictionary param) {
  if (authSessionKey && JQIMSDKConfig::shareInstance()->isNeedAuthSessionKey()) {
    auto key = JQIMSecretStore::secretForKey(kRequestVoSessionKeyName);
    param.set("sessionkey", ns::Value(key.value_or("")));
  }
  std::lock_guard<std::mutex> l(mu_);
  param_ = std::move(param);
}

std::optional<std::string> JQIMRequestVo::bodyText() const {
  std::lock_guard<std::mutex> l(mu_);
  std::string body;
  for (const auto& [key, value] : param_) {
    if (value.isNull()) continue;
    auto text = requestFieldText(value);
    if (!text) return std::nullopt;
    body += net::formEncode(key);
    body += '=';
    body += net::formEncode(*text);
    body += '&';
  }
  return body;
}

std::string JQIMRequestVo::flowNoFor(const std::string& url, const std::string& body) {
  return JQIMEncryptHelper::md5(std::string_view(url + body));
}

std::string JQIMRequestVo::flowNo() {
  {
    std::lock_guard<std::mutex> l(mu_);
    if (flowNo_) return *flowNo_;
  }
  // The same body the network helper sends, so the cache reads and stores under one key.
  std::string computed;
  if (auto body = bodyText()) {
    computed = flowNoFor(url, *body);
  } else {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    computed = std::to_string(std::uniform_int_distribution<int64_t>(0, 4294967294LL)(rng));
  }
  std::lock_guard<std::mutex> l(mu_);
  if (!flowNo_) flowNo_ = computed;
  return *flowNo_;
}

void JQIMRequestVo::setFlowNo(std::string flowNo) {
  std::lock_guard<std::mutex> l(mu_);
  flowNo_ = std::move(flowNo);
}

bool JQIMIsSecretFieldName(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* word : {"pwd", "password", "sessionkey", "token"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

std::string JQIMMaskedText(const ns::Value& value) {
  auto json = ns::toJson(requestMasked(value), false);
  return json ? *json.text : std::string();
}
