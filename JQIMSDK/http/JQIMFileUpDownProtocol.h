#pragma once
// What every single file transfer of the messaging stack offers, upload or download: its
// three callbacks (success with the parsed reply or the cache path, loading with the total
// and the done byte counts, fail with an error record) and cancel, which reports
// "请求取消" and then nothing more. Callbacks run on the main queue.
// Set the callbacks on the main queue before the transfer starts; the transfer holds them
// (strongly) until it ends, so capture the screen weakly.
// Example:
//   auto up = std::make_shared<JQIMFileUpload>();
//   up->setFailCallback([](const JQIMFileError& e) { /* e.errorInfo(): "请求取消" */ });
//   up->cancel();
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/Value.h"

struct JQIMFileError {
  std::string domain;
  int64_t code = 0;
  ns::Dictionary userInfo;  // "errorInfo": the text
  std::string errorInfo() const { return userInfo.get("errorInfo").stringValue(); }
};

inline constexpr int64_t kJQIMFileErrorCode = -1000;
inline constexpr const char* kJQIMUploadFailedText = "文件上传失败";
inline constexpr const char* kJQIMRequestCancelledText = "请求取消";

// An error of the transfers themselves: empty domain, code -1000 unless given, the text.
JQIMFileError JQIMMakeFileError(const std::string& text, int64_t code = kJQIMFileErrorCode);

using JQIMFileSuccessCallBack = std::function<void(const ns::Value&)>;
using JQIMFileLoadingCallBack = std::function<void(int64_t total, int64_t done)>;
using JQIMFileFailCallBack = std::function<void(const JQIMFileError&)>;

class JQIMFileUpDownProtocol {
 public:
  virtual ~JQIMFileUpDownProtocol() = default;
  virtual void cancel() = 0;

  const JQIMFileSuccessCallBack& successCallback() const { return success_; }
  void setSuccessCallback(JQIMFileSuccessCallBack cb) { success_ = std::move(cb); }
  const JQIMFileFailCallBack& failCallback() const { return fail_; }
  void setFailCallback(JQIMFileFailCallBack cb) { fail_ = std::move(cb); }
  const JQIMFileLoadingCallBack& loadingCallback() const { return loading_; }
  void setLoadingCallback(JQIMFileLoadingCallBack cb) { loading_ = std::move(cb); }
  const ns::Data& receiveData() const { return receiveData_; }
  void setReceiveData(ns::Data d) { receiveData_ = std::move(d); }

 protected:
  JQIMFileSuccessCallBack success_;
  JQIMFileFailCallBack fail_;
  JQIMFileLoadingCallBack loading_;
  ns::Data receiveData_;
};
