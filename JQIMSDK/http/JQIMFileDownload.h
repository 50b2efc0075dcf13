#pragma once
// One download of a chat file into the login user's cache folder
// ("Documents/im/<user>/<file name><suffix>"; a name holding "/" names sub-folders, but a
// ".." part is refused and the final path must stay inside the user's folder). A HEAD
// request (10 s) asks the size first: a cached copy at least that long is reported at once
// and nothing is fetched. Otherwise the file is fetched (POST, 60 s) into a temporary
// file beside the target, which replaces the target only when the server answered 200 and
// every byte was written; an error page, a short body or a write error is reported through
// the fail callback and leaves any earlier copy alone. Events and callbacks on the main
// queue; main queue only.
//
//   auto down = std::make_shared<JQIMFileDownload>();
//   down->setCacheFileType(".jpg");
//   down->downloadFileWithURL(url, "img/a", onPath, onProgress, onFail);
#include <cstdio>
#include <optional>
#include <string>

#include "JQIMConnection.h"
#include "JQIMFileUpDownProtocol.h"

class JQIMFileDownload : public JQIMConnection, public JQIMFileUpDownProtocol {
 public:
  static constexpr double kHeadTimeoutSeconds = 10;
  static constexpr double kTimeoutSeconds = 60;
  std::string className() const override { return "JQIMFileDownload"; }
  ~JQIMFileDownload() override;

  const std::string& cacheFileType() const { return cacheFileType_; }
  void setCacheFileType(std::string suffix) { cacheFileType_ = std::move(suffix); }
  const std::string& cacheFileUrl() const { return cacheFileUrl_; }
  // Builds the cache path for the file name (and creates its folder); false when the
  // name is refused or there is no folder for it.
  bool setCacheFileUrl(const std::string& fileName);
  int64_t fileSize() const { return fileSize_; }
  // The cached file's bytes, read on first use.
  const ns::Data& cacheData();

  void downloadFileWithURL(const std::string& url, const std::string& fileName, JQIMFileSuccessCallBack complete,
                           JQIMFileLoadingCallBack process, JQIMFileFailCallBack fail);
  void cancel() override;

  // The cache path of a peer's file name without creating anything; nullopt when refused.
  static std::optional<std::string> cachePathFor(const std::string& fileName, const std::string& suffix);

 private:
  void sizeKnown(int64_t remoteSize);
  void fetch();
  void onChunk(const net::Bytes& chunk);
  void finish(const net::HttpResult& r);
  void fail(const JQIMFileError& e);
  void closeTemp(bool keep);

  std::string url_;
  std::string cacheFileType_;
  std::string cacheFileUrl_;
  std::string tempPath_;
  std::optional<ns::Data> cacheData_;
  int64_t fileSize_ = 0;
  int64_t status_ = 0;
  FILE* out_ = nullptr;
  bool writeFailed_ = false;
  bool done_ = false;
  net::HttpTaskId task_ = 0;
};
