#include "JQIMHttpRequestHelper.h"

#include "dispatch/Queue.h"
#include "foundation/Text.h"
#include "net/HttpClient.h"

void JQIMHttpRequestHelper::setHttpRequestDidFininshBlock(Finish finish, Error error) {
  finish_ = std::move(finish);
  error_ = std::move(error);
}

void JQIMHttpRequestHelper::startHttpRequest() {
  if (url_.empty() || started_) return;
  started_ = true;
  auto self = std::static_pointer_cast<JQIMHttpRequestHelper>(shared_from_this());
  net::HttpClientRequest req;
  req.url = url_;
  req.useCookies = false;
  net::HttpCallbacks cb;
  // Each event holds the helper until the completion, which always comes.
  cb.onResponse = [self](const net::HttpClientResponse& r) { self->didReceiveResponse(r.expectedContentLength, r.status); };
  cb.onData = [self](const net::Bytes& chunk) { self->didReceiveData(chunk); };
  cb.onComplete = [self](const net::HttpResult& r) {
    if (r.ok())
      self->didFinishLoading();
    else
      self->didFailWithError(r.error->description);
  };
  net::HttpClient::shared().start(std::move(req), std::move(cb), gcd::mainQueue());
}

void JQIMHttpRequestHelper::didReceiveResponse(int64_t expectedContentLength, int64_t status) {
  buffer_.clear();
  allFileSize_ = expectedContentLength;
  statusCode_ = status;
}

void JQIMHttpRequestHelper::didReceiveData(const std::vector<uint8_t>& data) {
  buffer_.insert(buffer_.end(), data.begin(), data.end());
  if (progress_) progress_(static_cast<double>(buffer_.size()) / static_cast<double>(allFileSize_));
}

void JQIMHttpRequestHelper::didFinishLoading() {
  responseData_ = buffer_;
  std::string text(responseData_.begin(), responseData_.end());
  responseString_ = ns::isValidUtf8(text) ? std::optional<std::string>(std::move(text)) : std::nullopt;
  if (finish_) finish_(*this);
}

void JQIMHttpRequestHelper::didFailWithError(const std::string& error) {
  if (error_) error_(error);
}
