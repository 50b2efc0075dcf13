#pragma once
// One upload of a chat file to the file server: a multipart POST of one part named
// "uploadFile", whose JSON reply reaches the success callback. The boundary is "vantorel"
// unless the file's bytes hold it, then a random word they lack; quotes and line breaks
// are taken out of the file name. A reply that is no JSON object, a status other than
// 2xx, or "message":"failed" ends in the fail callback with "文件上传失败". Events and
// callbacks on the main queue; main queue only.
//
//   auto up = std::make_shared<JQIMFileUpload>();
//   up->uploadFileWithURL(url, bytes, {}, "a.jpg", "image/jpeg", onReply, onProgress, onFail);
#include <optional>
#include <string>

#include "JQIMConnection.h"
#include "JQIMFileUpDownProtocol.h"

class JQIMFileUpload : public JQIMConnection, public JQIMFileUpDownProtocol {
 public:
  static constexpr double kTimeoutSeconds = 60;
  static constexpr const char* kBoundary = "vantorel";
  std::string className() const override { return "JQIMFileUpload"; }
  ~JQIMFileUpload() override;

  // paramData (extra fields) is not sent: the file server takes none.
  void uploadFileWithURL(const std::string& url, const ns::Data& fileData, const ns::Dictionary& paramData,
                         const std::string& fileName, const std::string& mimeType, JQIMFileSuccessCallBack complete,
                         JQIMFileLoadingCallBack process, JQIMFileFailCallBack fail);
  void cancel() override;

  // The multipart body and the boundary it uses.
  struct Body {
    ns::Data bytes;
    std::string boundary;
  };
  static Body multipartBody(const ns::Data& fileData, const std::string& fileName, const std::string& mimeType);
  // The name as it may stand in the part's header.
  static std::string safeFileName(const std::string& fileName);

 private:
  void finish(const net::HttpResult& r);
  net::HttpTaskId task_ = 0;
  int64_t status_ = 0;
  bool done_ = false;
};
