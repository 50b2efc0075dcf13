#include "JQIMFileUpload.h"

#include <algorithm>
#include <random>

#include "JQIMDataHelper.h"
#include "JQIMStringHelper.h"
#include "foundation/Log.h"

JQIMFileError JQIMMakeFileError(const std::string& text, int64_t code) {
  JQIMFileError e;
  e.code = code;
  e.userInfo.set("errorInfo", ns::Value(text));
  return e;
}

namespace {

bool uploadBytesHold(const ns::Data& data, const std::string& word) {
  return std::search(data.begin(), data.end(), word.begin(), word.end()) != data.end();
}

std::string uploadRandomBoundary() {
  static const char* letters = "abcdefghijklmnopqrstuvwxyz0123456789";
  static thread_local std::mt19937 rng{std::random_device{}()};
  std::uniform_int_distribution<int> pick(0, 35);
  std::string out = "kvx";
  for (int i = 0; i < 24; ++i) out += letters[pick(rng)];
  return out;
}

void uploadAppend(ns::Data& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

std::string uploadWithoutLineBreaks(std::string s) {
  std::erase_if(s, [](char c) { return c == '\r' || c == '\n'; });
  return s;
}

}  // namespace

JQIMFileUpload::~JQIMFileUpload() {
  if (task_ && !done_) net::HttpClient::shared().cancel(task_);
}

std::string JQIMFileUpload::safeFileName(const std::string& fileName) {
  std::string s = uploadWithoutLineBreaks(fileName);
  std::erase_if(s, [](char c) { return c == '"'; });
  return s;
}

JQIMFileUpload::Body JQIMFileUpload::multipartBody(const ns::Data& fileData, const std::string& fileName,
                                                   const std::string& mimeType) {
  Body b;
  b.boundary = kBoundary;
  while (uploadBytesHold(fileData, b.boundary)) b.boundary = uploadRandomBoundary();
  uploadAppend(b.bytes, "--" + b.boundary + "\r\n");
  uploadAppend(b.bytes, "Content-Disposition:form-data;name=\"uploadFile\";filename=\"" + safeFileName(fileName) +
                            "\"\r\n");
  uploadAppend(b.bytes, "Content-Type: " + uploadWithoutLineBreaks(mimeType) + "\r\n");
  uploadAppend(b.bytes, "\r\n");
  b.bytes.insert(b.bytes.end(), fileData.begin(), fileData.end());
  uploadAppend(b.bytes, "\r\n");
  uploadAppend(b.bytes, "--" + b.boundary + "--");
  return b;
}

void JQIMFileUpload::uploadFileWithURL(const std::string& url, const ns::Data& fileData, const ns::Dictionary&,
                                       const std::string& fileName, const std::string& mimeType,
                                       JQIMFileSuccessCallBack complete, JQIMFileLoadingCallBack process,
                                       JQIMFileFailCallBack fail) {
  if (done_) return;  // cancelled before it started
  setSuccessCallback(std::move(complete));
  setLoadingCallback(std::move(process));
  setFailCallback(std::move(fail));
  Body body = multipartBody(fileData, fileName, mimeType);
  net::HttpClientRequest r;
  r.method = "POST";
  r.url = url;
  r.timeoutSeconds = kTimeoutSeconds;
  r.useCookies = false;
  r.headers.set("Content-Length", std::to_string(body.bytes.size()));
  r.headers.set("Content-Type", "multipart/form-data; boundary=" + body.boundary);
  r.body = std::move(body.bytes);
  applyTrust(r);
  ns::logLine("JQIMFileUpload: " + url + " " + mimeType + " " + safeFileName(fileName));

  std::weak_ptr<JQIMFileUpload> weak = std::static_pointer_cast<JQIMFileUpload>(shared_from_this());
  net::HttpCallbacks cbs;
  cbs.onResponse = [weak](const net::HttpClientResponse& resp) {
    if (auto self = weak.lock()) self->status_ = resp.status;
  };
  cbs.onData = [weak](const net::Bytes& chunk) {
    if (auto self = weak.lock()) self->receiveData_.insert(self->receiveData_.end(), chunk.begin(), chunk.end());
  };
  int64_t lastSent = -1;
  cbs.onProgress = [weak, lastSent](const net::HttpProgress& p) mutable {
    auto self = weak.lock();
    if (!self || self->done_ || p.bytesSent == lastSent || p.bytesSent <= 0) return;
    lastSent = p.bytesSent;
    if (self->loading_) self->loading_(p.totalBytesToSend, p.bytesSent);
  };
  cbs.onComplete = [weak](const net::HttpResult& res) {
    if (auto self = weak.lock()) self->finish(res);
  };
  task_ = net::HttpClient::shared().start(std::move(r), std::move(cbs), gcd::mainQueue());
}

void JQIMFileUpload::finish(const net::HttpResult& r) {
  if (done_) return;
  done_ = true;
  auto keep = shared_from_this();  // a callback may drop the last outside reference
  if (r.error) {
    if (fail_) fail_(JQIMMakeFileError(r.error->description, r.error->code));
    return;
  }
  if (!success_) return;
  auto parsed = JQIMDataHelper::dataToObject(receiveData_);
  const ns::Dictionary* object = parsed ? parsed->ifDictionary() : nullptr;
  bool refused = status_ < 200 || status_ > 299 || !object;
  if (object) {
    const ns::Value& message = object->get("message");
    if (!JQIMStringHelper::isEmpty(message) && message.stringValue() == "failed") refused = true;
  }
  if (refused) {
    if (fail_) fail_(JQIMMakeFileError(kJQIMUploadFailedText));
    return;
  }
  success_(*parsed);
}

void JQIMFileUpload::cancel() {
  if (done_) return;
  done_ = true;
  auto keep = shared_from_this();
  if (task_) net::HttpClient::shared().cancel(task_);
  if (fail_) fail_(JQIMMakeFileError(kJQIMRequestCancelledText));
}
