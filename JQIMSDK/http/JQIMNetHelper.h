#pragma once
// The client of the messaging server's function-number API: posts one request as a
// form-encoded body and hands its parsed answer to a callback. Requests run on the
// process's HTTP client; every connection event, the parse and the callback run on the
// main queue (except the at-once failure of a request without a JSON form, answered on
// the caller's thread). The three tables are keyed by flow number and guarded by one lock:
// while a flow number is pending, a second post of it is dropped and its callback never
// runs. cancelAllRequets stops everything silently. Any thread may post.
//
//   auto helper = std::make_shared<JQIMNetHelper>();
//   helper->post(req, [](const JQIMResultVo& r) { ... });   // later, on the main queue
//   helper->cancelAllRequets();                               // no callback fires
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "JQIMConnection.h"
#include "JQIMRequestVo.h"

// The texts the client gives for its own failures.
inline constexpr const char* kJQIMServerErrorText = "服务器异常";
inline constexpr const char* kJQIMRequestConvertErrorText = "请求数据转换失败";

class JQIMNetHelper : public JQIMConnection {
 public:
  static constexpr double kTimeoutSeconds = 30;
  std::string className() const override { return "JQIMNetHelper"; }
  ~JQIMNetHelper() override;

  void post(const std::shared_ptr<JQIMRequestVo>& request, JQIMResultCallBack callBack);
  void cancelAllRequets();

  bool isPending(const std::string& flowNo) const;
  size_t pendingCount() const;

  // The answer record of a finished body (the envelope rules), exposed for tests.
  static JQIMResultVo parseReply(const net::Bytes& body);
  // "error_no" as a number: a number, or text of optional spaces, sign and digits;
  // nullopt when it holds no digits (a failure, not a success).
  static std::optional<int64_t> readErrorNo(const ns::Value& v);

 private:
  struct Entry {
    uint64_t token = 0;
    JQIMResultCallBack callBack;
    net::Bytes data;
    net::HttpTaskId task = 0;
  };
  void onResponse(const std::string& flowNo, uint64_t token, const net::HttpClientResponse& r);
  void onData(const std::string& flowNo, uint64_t token, const net::Bytes& chunk);
  void onComplete(const std::string& flowNo, uint64_t token, const net::HttpResult& r);
  void complete(const std::string& flowNo, uint64_t token, const JQIMResultVo& reply);

  mutable std::mutex mu_;
  // callBackQueue, responseDataQueue and requestQueue of the design, in one entry each.
  std::map<std::string, Entry> entries_;
  uint64_t nextToken_ = 1;
};
