/*
 * Runs one download as a chain of main-queue events: the cache path is built, a HEAD asks the
 * size, the local copy is measured against it, and a POST streams into a temporary file that is
 * renamed at the end. done_ closes the chain: the first of success, failure or cancel sets it, and
 * later events return early. The request callbacks hold weak references, so an abandoned transfer
 * can be destroyed. The paths that report an outcome hold a strong one, because the user's
 * callback may let go of the last owner.
 */
#include "JQIMFileDownload.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "JQFileHelper.h"
#include "JQIMFileHelper.h"
#include "JQIMSDKHelper.h"
#include "JQIMNetHelper.h"
#include "foundation/AppHome.h"
#include "foundation/Log.h"

namespace fs = std::filesystem;

JQIMFileDownload::~JQIMFileDownload() {
  if (task_ && !done_) net::HttpClient::shared().cancel(task_);
  closeTemp(false);
}

std::optional<std::string> JQIMFileDownload::cachePathFor(const std::string& fileName, const std::string& suffix) {
  auto user = JQIMSDKHelper::getLoginUserName();
  std::string docs = ns::documentsDirectory();
  std::string folder = docs + "/im/" + JQFileHelper::safePathComponent(user.value_or("default"));
  // The name's own folders mirror the server's; leading and doubled "/" collapse as the
  // platform's path joining does, "." parts drop, and a ".." part refuses the name.
  std::string path = folder;
  size_t parts = 0;
  size_t start = 0;
  // The <= lets the loop see an empty last part too, so an empty name yields one empty part and
  // ends with parts at 0, which is refused. "d//./e" gives "d", "", "." and "e", of which two are
  // kept: "<folder>/d/e".
  while (start <= fileName.size()) {
    size_t end = fileName.find('/', start);
    if (end == std::string::npos) end = fileName.size();
    std::string part = fileName.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == ".." || part.find('\0') != std::string::npos || part.find('\\') != std::string::npos) {
      ns::logLine("JQIMFileDownload: file name refused: " + fileName);
      return std::nullopt;
    }
    path += "/" + part;
    ++parts;
  }
  if (parts == 0) return std::nullopt;
  path += suffix;
  // The suffix is added after the parts were checked, so it may hold no "/" of its own: "a" with
  // "/../../x" would otherwise climb out of the folder.
  if (suffix.find('/') != std::string::npos || !JQFileHelper::isPathInside(path, folder)) return std::nullopt;
  return path;
}

bool JQIMFileDownload::setCacheFileUrl(const std::string& fileName) {
  auto path = cachePathFor(fileName, cacheFileType_);
  // Cleared before the refusal is returned, so a refused name does not leave the path of an
  // earlier file behind.
  cacheFileUrl_.clear();
  cacheData_.reset();
  if (!path) return false;
  std::error_code ec;
  fs::path dir = fs::path(*path).parent_path();
  if (!fs::is_directory(dir, ec)) fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) return false;
  // Symbolic links inside the cache must not lead the file out of it either.
  std::string folder = ns::documentsDirectory() + "/im/" +
                       JQFileHelper::safePathComponent(JQIMSDKHelper::getLoginUserName().value_or("default"));
  if (!JQFileHelper::isPathInside(*path, folder)) return false;
  cacheFileUrl_ = *path;
  return true;
}

const ns::Data& JQIMFileDownload::cacheData() {
  if (!cacheData_) {
    std::ifstream in(cacheFileUrl_, std::ios::binary);
    cacheData_ = ns::Data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  return *cacheData_;
}

void JQIMFileDownload::downloadFileWithURL(const std::string& url, const std::string& fileName,
                                           JQIMFileSuccessCallBack complete, JQIMFileLoadingCallBack process,
                                           JQIMFileFailCallBack failCb) {
  setSuccessCallback(std::move(complete));
  setLoadingCallback(std::move(process));
  setFailCallback(std::move(failCb));
  url_ = url;
  auto keep = shared_from_this();
  if (!setCacheFileUrl(fileName)) {
    // Posted rather than called directly, so the caller hears of the refusal only after
    // downloadFileWithURL has returned, as with other outcomes. keep holds the object until then.
    gcd::async(gcd::mainQueue(), [keep, this] {
      fail(JQIMMakeFileError("文件名无效", net::kHttpErrorCannotCreateFile));
    });
    return;
  }
  // The size question goes through this connection's trust like the fetch itself.
  net::HttpClientRequest head;
  head.method = "HEAD";
  head.url = url;
  head.timeoutSeconds = kHeadTimeoutSeconds;
  head.useCookies = false;
  applyTrust(head);
  std::weak_ptr<JQIMFileDownload> weak = std::static_pointer_cast<JQIMFileDownload>(keep);
  net::HttpCallbacks cbs;
  cbs.onComplete = [weak](const net::HttpResult& r) {
    auto self = weak.lock();
    if (!self) return;
    // Must come before sizeKnown, which may start the POST and store its id in task_; clearing
    // afterwards would lose that id and make the fetch impossible to cancel.
    self->task_ = 0;
    // A failed HEAD counts as size 0 and an unannounced length as -1. Neither is above 0, so
    // sizeKnown fetches in both cases.
    if (r.error) self->sizeKnown(0);
    else self->sizeKnown(r.response.expectedContentLength < 0 ? -1 : r.response.expectedContentLength);
  };
  task_ = net::HttpClient::shared().start(std::move(head), std::move(cbs), gcd::mainQueue());
}

void JQIMFileDownload::sizeKnown(int64_t remoteSize) {
  if (done_) return;  // cancelled while the size question was open
  fileSize_ = remoteSize;
  int64_t local = JQIMFileHelper::localFileSize(cacheFileUrl_);
  if (remoteSize > 0 && local >= remoteSize) {
    done_ = true;
    // The success callback may drop the manager's reference to this transfer; keep makes the
    // object outlive the call.
    auto keep = shared_from_this();
    if (success_) success_(ns::Value(cacheFileUrl_));
    return;
  }
  fetch();
}

void JQIMFileDownload::fetch() {
  tempPath_ = cacheFileUrl_ + ".download";
  std::error_code ec;
  // Clears a leftover of an earlier run. The error is ignored here: if something stays in the way,
  // opening the file in onChunk fails and reports it.
  fs::remove(tempPath_, ec);
  net::HttpClientRequest r;
  r.method = "POST";
  r.url = url_;
  r.timeoutSeconds = kTimeoutSeconds;
  r.useCookies = false;
  applyTrust(r);
  std::weak_ptr<JQIMFileDownload> weak = std::static_pointer_cast<JQIMFileDownload>(shared_from_this());
  net::HttpCallbacks cbs;
  cbs.onResponse = [weak](const net::HttpClientResponse& resp) {
    auto self = weak.lock();
    if (!self || self->done_) return;
    self->status_ = resp.status;
    if (resp.status != 200) {
      // The request is stopped first, then fail sets done_, so the body of an error page never
      // reaches the temporary file.
      if (self->task_) net::HttpClient::shared().cancel(self->task_);
      self->fail(JQIMMakeFileError(kJQIMServerErrorText, net::kHttpErrorBadServerResponse));
    }
  };
  cbs.onData = [weak](const net::Bytes& chunk) {
    if (auto self = weak.lock()) self->onChunk(chunk);
  };
  cbs.onComplete = [weak](const net::HttpResult& res) {
    if (auto self = weak.lock()) self->finish(res);
  };
  task_ = net::HttpClient::shared().start(std::move(r), std::move(cbs), gcd::mainQueue());
}

void JQIMFileDownload::onChunk(const net::Bytes& chunk) {
  if (done_) return;
  receiveData_.insert(receiveData_.end(), chunk.begin(), chunk.end());
  if (loading_) loading_(fileSize_, static_cast<int64_t>(receiveData_.size()));
  // A cancel inside the callback has already run closeTemp and emptied tempPath_, so going on
  // would open a file with no name.
  if (done_) return;  // the loading callback cancelled
  // The file is opened with the first chunk. An empty body therefore never opens it, and closeTemp
  // creates the empty file instead.
  if (!out_ && !writeFailed_) {
    out_ = std::fopen(tempPath_.c_str(), "wb");
    if (!out_) writeFailed_ = true;
  }
  if (out_ && std::fwrite(chunk.data(), 1, chunk.size(), out_) != chunk.size()) writeFailed_ = true;
  if (writeFailed_) {
    if (task_) net::HttpClient::shared().cancel(task_);
    fail(JQIMMakeFileError("文件写入失败", net::kHttpErrorCannotWriteToFile));
  }
}

void JQIMFileDownload::closeTemp(bool keep) {
  bool ok = true;
  if (out_) {
    ok = std::fflush(out_) == 0;
    // Closing can also fail on buffered data, so its result counts as much as the flush. fclose
    // stands on the left of && so that it runs even after a failed flush.
    ok = std::fclose(out_) == 0 && ok;
    out_ = nullptr;
  }
  if (tempPath_.empty()) return;
  std::error_code ec;
  if (keep && ok) {
    if (!fs::exists(tempPath_, ec)) std::ofstream(tempPath_, std::ios::binary);  // an empty body is a file too
    // The temporary file lies in the target's own folder, so the rename stays on one file system
    // and replaces the old copy in a single step.
    fs::rename(tempPath_, cacheFileUrl_, ec);
    if (!ec) {
      tempPath_.clear();
      return;
    }
  }
  // Reached with keep set only when the file could not be put in place. That is flagged for
  // finish, while a plain discard (keep false) leaves the flag as it was.
  writeFailed_ = writeFailed_ || keep;
  fs::remove(tempPath_, ec);
  tempPath_.clear();
}

void JQIMFileDownload::finish(const net::HttpResult& r) {
  if (done_) return;
  task_ = 0;
  if (r.error) {
    fail(JQIMMakeFileError(r.error->description, r.error->code));
    return;
  }
  // The file has to be in place before success is reported, since the callback receives its path
  // and may open it at once.
  closeTemp(true);
  if (writeFailed_) {
    fail(JQIMMakeFileError("文件写入失败", net::kHttpErrorCannotWriteToFile));
    return;
  }
  done_ = true;
  // Bytes read through cacheData before the rename belong to the old copy; the next call reads the
  // new file.
  cacheData_.reset();
  auto keep = shared_from_this();
  if (success_) success_(ns::Value(cacheFileUrl_));
}

void JQIMFileDownload::fail(const JQIMFileError& e) {
  if (done_) return;
  // Set before the callback runs, so a cancel from inside it returns at once and failure is
  // reported once.
  done_ = true;
  auto keep = shared_from_this();
  closeTemp(false);
  if (fail_) fail_(e);
}

void JQIMFileDownload::cancel() {
  if (done_) return;
  if (task_) net::HttpClient::shared().cancel(task_);
  task_ = 0;
  fail(JQIMMakeFileError(kJQIMRequestCancelledText));
}
