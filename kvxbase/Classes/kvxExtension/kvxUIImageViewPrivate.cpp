/*
 * Fills image views in two steps: the picture already at hand is shown first, then a newer one is
 * asked for. File reads, decoding and defaults look-ups run on the global queue, and views and
 * completions are touched on the main queue. setImageFromUrl hands the second step to an installed
 * sender, while setImageFromUrlEx downloads, stores the bytes and notes their source address so
 * that the same address is not fetched again. loadImageFromURL downloads without storing. The
 * user-defaults array under the file name links the calls: its length tells a start-page record
 * from a bare path.
 */
#include "kvxUIImageViewPrivate.h"

#include <mutex>

#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/FileManager.h"
#include "foundation/Text.h"
#include "foundation/URL.h"
#include "foundation/UserDefaults.h"
#include "graphics/Image.h"
#include "kvxLogFile.h"
#include "kvxResourcePath.h"
#include "kvxUIImagePrivate.h"
#include "net/HttpClient.h"

namespace {

// Guards gSender, which is set by kvxSetStartImageSender and read on the global queue.
std::mutex gSenderMutex;
kvxStartImageSender gSender;
const bool kUIImageViewPrivateReset = gcd::registerTestReset("kvxStartImageSender", [] { kvxSetStartImageSender(nullptr); });

using ImageViewPtr = std::shared_ptr<ui::ImageView>;

// A null image clears the view. The completion runs after the picture is set, and also when there
// is no view. The captured pointer keeps the view alive until then.
void onMain(const ImageViewPtr& view, cg::ImagePtr image, const kvxImageCompletion& completion) {
  gcd::async(gcd::mainQueue(), [view, image = std::move(image), completion] {
    if (view) view->setImage(image);
    if (completion) completion();
  });
}

// The cached file's path when it exists and holds bytes; the bytes too.
std::optional<std::string> cachedFile(const std::string& file, ns::Data* bytes) {
  auto path = kvxDocumentsPath(file, false);
  if (!path || path->empty()) return std::nullopt;
  auto data = ns::FileManager::contentsAtPath(*path);
  // An empty file counts as no cache, so the own picture is shown and the download goes ahead.
  if (!data || data->empty()) return std::nullopt;
  *bytes = std::move(*data);
  return path;
}

// Step one of both forms: the cached picture (also when it does not decode) or the app's own
// one; answers whether a cached file was there.
std::optional<std::string> showCachedOrOwn(const ImageViewPtr& view, const std::string& file,
                                           const std::string& ownName, const kvxImageCompletion& completion) {
  ns::Data bytes;
  if (auto path = cachedFile(file, &bytes)) {
    // Bytes that do not decode give a null image and so an empty view, yet the path is still
    // returned and the own picture is not tried.
    onMain(view, cg::Image::fromData(bytes), completion);
    return path;
  }
  onMain(view, imageKvxNamed(ownName), completion);
  return std::nullopt;
}

// Only web addresses are fetched: a picture address from a server must not read local files.
bool fetchable(const std::string& url) {
  auto u = ns::URL::parse(url);
  return u && (ns::equalsIgnoreCase(u->scheme, "http") || ns::equalsIgnoreCase(u->scheme, "https"));
}

// Reads the URL's body on the global queue; an empty body for any failure.
void readURL(const std::string& url, std::function<void(ns::Data)> done) {
  if (!fetchable(url)) {
    // A refused address answers through the queue as well, so done never runs inside the caller's
    // own call.
    gcd::async(gcd::globalQueue(), [done = std::move(done)] { done({}); });
    return;
  }
  net::HttpClientRequest req;
  req.url = url;
  req.timeoutSeconds = 60;
  net::HttpCallbacks cb;
  cb.onComplete = [done = std::move(done)](const net::HttpResult& r) {
    // The status counts as well as the transfer: a 404 with a valid picture as its body becomes
    // empty data. A 200 without a body looks the same as a failure to the callers.
    bool ok = r.ok() && r.response.status >= 200 && r.response.status < 300;
    done(ok ? ns::Data(r.response.body.begin(), r.response.body.end()) : ns::Data{});
  };
  net::HttpClient::shared().start(std::move(req), std::move(cb), gcd::globalQueue());
}

// A missing entry reads as an empty array, so callers need to check just the size.
ns::Array record(const std::string& file) {
  return ns::UserDefaults::standardUserDefaults()->arrayForKey(file).value_or(ns::Array{});
}

std::optional<std::string> sourceURL(const std::string& file) {
  auto d = ns::UserDefaults::standardUserDefaults()->dictionaryForKey(kvxImageSourceURLsKey);
  if (!d) return std::nullopt;
  const ns::Value* v = d->find(file);
  if (!v || !v->isText()) return std::nullopt;
  return v->text();
}

// Stores the whole dictionary back with one entry changed, which keeps the sources of the other
// files.
void setSourceURL(const std::string& file, const std::string& url) {
  auto defaults = ns::UserDefaults::standardUserDefaults();
  ns::Dictionary d = defaults->dictionaryForKey(kvxImageSourceURLsKey).value_or(ns::Dictionary{});
  d.set(file, ns::Value(url));
  defaults->setObject(ns::Value(std::move(d)), kvxImageSourceURLsKey);
}

// "pics/logo.png" gives "logo.png"; a name without a slash comes back whole.
std::string lastPart(const std::string& file) {
  auto slash = file.rfind('/');
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

}  // namespace

// A null sender uninstalls the current one; setImageFromUrl then logs and drops its request.
void kvxSetStartImageSender(kvxStartImageSender sender) {
  (void)kUIImageViewPrivateReset;
  std::lock_guard<std::mutex> lock(gSenderMutex);
  gSender = std::move(sender);
}

ns::Dictionary kvxStartImageRequestFields(const std::string& url, const std::string& file) {
  ns::Array rec = record(file);
  // A single element is the path left by a direct download, not a version, so it counts as version
  // 0.
  int32_t version = rec.size() > 1 ? rec[0].intValue() : 0;
  // The version lands at the very end of the text, so the URL should end in an open field:
  // "...&ver=" with version 7 becomes "...&ver=7".
  std::string full = url + std::to_string(version);
  std::string query = full;
  auto q = full.find('?');
  if (q != std::string::npos && q + 1 < full.size()) query = full.substr(q + 1);
  ns::Dictionary fields;
  for (const auto& pair : ns::componentsSeparatedByString(query, "&")) {
    // Splits at the first "=", so "a=b=c" gives the value "b=c"; a part without "=" is left out. A
    // value that does not percent-decode is kept as it stands, and names are not decoded.
    auto eq = pair.find('=');
    if (eq == std::string::npos) continue;
    std::string value = pair.substr(eq + 1);
    fields.set(pair.substr(0, eq), ns::Value(ns::percentDecode(value).value_or(value)));
  }
  return fields;
}

void setImageFromUrl(const std::shared_ptr<ui::ImageView>& view, const std::string& url, const std::string& file,
                     kvxImageCompletion completion) {
  gcd::async(gcd::globalQueue(), [view, url, file, completion = std::move(completion)] {
    // This step alone runs the completion; the sender gets the view but no completion.
    showCachedOrOwn(view, file, file, completion);
    if (url.empty()) return;
    ns::Dictionary fields = kvxStartImageRequestFields(url, file);
    kvxStartImageSender sender;
    {
      // The sender is copied under the lock and called after its release, so it may itself call
      // kvxSetStartImageSender without a deadlock.
      std::lock_guard<std::mutex> lock(gSenderMutex);
      sender = gSender;
    }
    if (!sender) {
      kvxLogIf(kvxLogBitTrace, "start image request dropped: no channel for it");
      return;
    }
    sender(std::move(fields), file, view);
  });
}

void setImageFromUrlEx(const std::shared_ptr<ui::ImageView>& view, const std::string& url, const std::string& file,
                       kvxImageCompletion completion) {
  gcd::async(gcd::globalQueue(), [view, url, file, completion = std::move(completion)] {
    // The cache uses the full name, the own picture just its last part.
    auto cached = showCachedOrOwn(view, file, lastPart(file), completion);
    if (url.empty()) return;
    // The picture on file came from this very address: nothing newer to fetch.
    if (cached && sourceURL(file) == url) return;
    readURL(url, [view, url, file, cached, completion](ns::Data data) {
      // A failed download leaves the first picture in place and runs no second completion.
      if (data.empty()) return;
      auto image = cg::Image::fromData(data);
      if (!image) {
        if (kvxLogEnabled(kvxLogBitErrorRecord)) KVX_WRITE_ERROR_RECORD("图片下载失败: " + url);
        return;
      }
      // A cached file is overwritten where it was found; otherwise a path is made from the name.
      auto path = cached ? cached : kvxDocumentsPath(file, true);
      if (path && !path->empty()) {
        auto writer = gcd::createSerialQueue("filewrite");
        // The picture is shown whether or not the write succeeds. After a failed write neither
        // source nor record changes, so the next load of this address fetches again.
        gcd::async(writer, [data = std::move(data), path = *path, file, url] {
          if (ns::writeFile(path, data, true)) {
            // The source first: whoever sees the record must also see where it came from.
            setSourceURL(file, url);
            // Replaces any longer record under this name: from then on the version reads 0, the
            // click address nullopt and the display time -1.
            ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(ns::Array{ns::Value(path)}), file);
          } else if (kvxLogEnabled(kvxLogBitErrorRecord)) {
            KVX_WRITE_ERROR_RECORD("写入失败: " + path);
          }
        });
      }
      onMain(view, std::move(image), completion);
    });
  });
}

void loadImageFromURL(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                      kvxImageCompletion completion) {
  gcd::async(gcd::globalQueue(), [view, url, completion = std::move(completion)] {
    readURL(url, [view, completion](ns::Data data) {
      auto image = data.empty() ? nullptr : cg::Image::fromData(data);
      // Not done through onMain, which would clear the view on a null image; here a failure keeps
      // the picture shown.
      gcd::async(gcd::mainQueue(), [view, image, completion] {
        if (image && view) view->setImage(image);
        if (completion) completion();
      });
    });
  });
}

std::optional<std::string> getImageClickURLForFile(const std::string& file) {
  ns::Array rec = record(file);
  if (rec.size() < 3) return std::nullopt;
  std::string text = rec[2].stringValue();
  // Text that does not decode is returned raw.
  return ns::percentDecode(text).value_or(text);
}

double getImageADTimeout(const std::string& file) {
  ns::Array rec = record(file);
  // The time must be stored as text: "0" gives 0, while a number value or an empty text gives -1.
  if (rec.size() < 4 || !rec[3].isText() || rec[3].text().empty()) return -1;
  return ns::textDoubleValue(rec[3].text());
}
