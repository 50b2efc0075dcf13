#pragma once
// One call of the messaging server's function-number API and its answer. A request is a
// URL and an ordered set of form fields, one of them "funcNo"; its flow number (the MD5
// of the URL and the encoded body) keys the duplicate guard and the answer cache. An
// answer is the error number (0: success), the error text and the result rows of the
// server's JSON object.
//
//   auto req = std::make_shared<JQIMRequestVo>();
//   req->url = *JQIMSDKConfig::shareInstance()->generalUrl();
//   req->setParam({{"funcNo", "1003046"}, {"username", "me"}});  // last: adds "sessionkey"
//   service->post(req, [](const JQIMResultVo& r) { if (r.errorNo == 0) use(r.results); });
// Threads: the fields and the flow number are under the request's lock; set url, isCache
// and authSessionKey before the request is posted and leave them alone afterwards.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/Value.h"

class JQIMResultVo {
 public:
  // Off when the reply was no JSON object holding a readable "error_no".
  bool isStandardFormat = true;
  // 0 success; the server's number, or the transport's code.
  int64_t errorNo = -1;
  std::string errorInfo;
  // The reply's "results" (normally a list of rows); null when none.
  ns::Value results;
  // The whole parsed reply object.
  std::optional<ns::Dictionary> dictionary;

  // results as a list (empty when it is none).
  const ns::Array& rows() const { return results.array(); }
};

using JQIMResultCallBack = std::function<void(const JQIMResultVo&)>;

class JQIMRequestVo : public ns::Object {
 public:
  std::string className() const override { return "JQIMRequestVo"; }

  bool isCache = false;
  bool authSessionKey = true;
  std::string url;

  const ns::Dictionary& param() const { return param_; }
  // Takes the fields; with the configuration's "isNeedAuthSessionKey" and authSessionKey
  // on, "sessionkey" is set to the session key held now in the keychain ("" when none).
  void setParam(ns::Dictionary param);

  // The flow number; computed from the URL and body when none was set (a random number
  // when the fields have no JSON form).
  std::string flowNo();
  void setFlowNo(std::string flowNo);

  // The form body: "key=value&" per field in field order, keys and values form-encoded,
  // lists and dictionaries as compact JSON, absent (null) values left out. nullopt when a
  // value has no JSON form (data, dates, objects).
  std::optional<std::string> bodyText() const;
  // Upper-case MD5 of the URL text followed by the body text.
  static std::string flowNoFor(const std::string& url, const std::string& body);

 private:
  mutable std::mutex mu_;
  ns::Dictionary param_;
  std::optional<std::string> flowNo_;
};

// Field names whose values never reach a log ("pwd", "password", "sessionkey", "token"
// and names holding them, in any case).
bool JQIMIsSecretFieldName(std::string_view name);
// Compact JSON of the value with the values of secret fields (at any depth) shown as "***".
std::string JQIMMaskedText(const ns::Value& value);
