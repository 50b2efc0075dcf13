#pragma once
// The chat file transfer manager: runs any number of uploads and downloads, one per URL
// and file name at a time (the key is the MD5 of the URL followed by the name; a second
// transfer of a running key is ignored and none of its callbacks runs), turns a picture
// into JPEG off the main queue before sending it, and cancels everything at once. Each
// owner creates its own. The maps are guarded by one lock; transfers start and report on
// the main queue. Any thread.
//
//   auto m = std::make_shared<JQIMFileUpDownManager>();
//   m->uploadFileWithURL(url, bytes, "video/mp4", name, onReply, onProgress, onFail);
//   m->downloadFileWithURL(fileUrl, name, "", onPath, onProgress, onFail);
//   m->cancelAllRequets();   // each running transfer reports "请求取消"
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "JQIMFileDownload.h"
#include "JQIMFileUpload.h"

namespace cg {
class Image;
}

class JQIMFileUpDownManager : public ns::Object {
 public:
  static constexpr size_t kJpegLimitBytes = 102400;
  std::string className() const override { return "JQIMFileUpDownManager"; }

  void uploadImageWithURL(const std::string& url, const std::shared_ptr<cg::Image>& image, const ns::Dictionary& param,
                          const std::string& fileName, JQIMFileSuccessCallBack complete,
                          JQIMFileLoadingCallBack process, JQIMFileFailCallBack fail);
  void uploadFileWithURL(const std::string& url, const ns::Data& data, const std::string& mimeType,
                         const std::string& fileName, JQIMFileSuccessCallBack complete, JQIMFileLoadingCallBack process,
                         JQIMFileFailCallBack fail);
  void downloadImageWithURL(const std::string& url, const std::string& fileName, JQIMFileSuccessCallBack complete,
                            JQIMFileLoadingCallBack process, JQIMFileFailCallBack fail);
  void downloadFileWithURL(const std::string& url, const std::string& fileName, const std::string& suffix,
                           JQIMFileSuccessCallBack complete, JQIMFileLoadingCallBack process,
                           JQIMFileFailCallBack fail);
  void cancelAllRequets();

  static std::string transferKey(const std::string& url, const std::string& fileName);
  // The JPEG sent for a picture: quality 1.0, or 0.65 when that is above 102,400 bytes.
  static ns::Data jpegForUpload(const std::shared_ptr<cg::Image>& image);
  size_t uploadCount() const;
  size_t downloadCount() const;

 private:
  using Map = std::map<std::string, std::shared_ptr<JQIMFileUpDownProtocol>>;
  // Enters a transfer under the key unless one runs; false when one runs.
  bool enter(Map& map, const std::string& key, std::shared_ptr<JQIMFileUpDownProtocol> transfer);
  void remove(Map& map, const std::string& key, const JQIMFileUpDownProtocol* transfer);
  // The caller's callbacks wrapped: success and fail take the key out of its map first.
  void wrap(Map& map, const std::string& key, JQIMFileUpDownProtocol& transfer, JQIMFileSuccessCallBack& complete,
            JQIMFileFailCallBack& fail);

  mutable std::mutex mu_;
  Map fileUpQueue_;
  Map fileDownQueue_;
};
