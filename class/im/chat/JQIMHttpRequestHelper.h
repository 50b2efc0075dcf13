#pragma once
// A one-shot download of a URL into memory, with progress, finish and error callbacks, as
// the platform's URL connection delivers them: the response empties the buffer and gives
// the announced length (-1 when none), each piece of data is appended and reported as
// received / announced (a negative ratio when nothing was announced), the finish keeps the
// whole body and its UTF-8 text (none when the bytes are no UTF-8), and a failed connection
// calls the error callback. An HTTP status other than 2xx still finishes: the caller reads
// the body. The events come on the main queue; the helper keeps itself alive until its
// download ended, and its results stay readable afterwards. One request per helper.
//
//   auto h = std::make_shared<JQIMHttpRequestHelper>("http://127.0.0.1:8080/files/len/10/a");
//   h->setHttpRequestDidFininshBlock([](JQIMHttpRequestHelper& done) { use(done.responseData()); },
//                                    [](const std::string& error) { ... });
//   h->setHttpRequestReceiveProgessBlock([](double ratio) { ... });
//   h->startHttpRequest();
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"

class JQIMHttpRequestHelper : public ns::Object {
 public:
  using Progress = std::function<void(double)>;
  using Finish = std::function<void(JQIMHttpRequestHelper&)>;
  using Error = std::function<void(const std::string& error)>;

  JQIMHttpRequestHelper() = default;
  explicit JQIMHttpRequestHelper(std::string url) : url_(std::move(url)) {}
  std::string className() const override { return "JQIMHttpRequestHelper"; }

  const std::string& url() const { return url_; }
  void setUrl(std::string u) { url_ = std::move(u); }
  void setHttpRequestDidFininshBlock(Finish finish, Error error);
  void setHttpRequestReceiveProgessBlock(Progress progress) { progress_ = std::move(progress); }
  // Nothing without a URL or when a request was started already.
  void startHttpRequest();

  int64_t allFileSize() const { return allFileSize_; }
  const std::vector<uint8_t>& downalodData() const { return buffer_; }
  const std::vector<uint8_t>& responseData() const { return responseData_; }
  const std::optional<std::string>& responseString() const { return responseString_; }
  int64_t statusCode() const { return statusCode_; }

  // The connection's events (public for the platform's delivery).
  void didReceiveResponse(int64_t expectedContentLength, int64_t status);
  void didReceiveData(const std::vector<uint8_t>& data);
  void didFinishLoading();
  void didFailWithError(const std::string& error);

 private:
  std::string url_;
  Progress progress_;
  Finish finish_;
  Error error_;
  bool started_ = false;
  int64_t allFileSize_ = -1;
  int64_t statusCode_ = 0;
  std::vector<uint8_t> buffer_, responseData_;
  std::optional<std::string> responseString_;
};
