#pragma once
// The web-image component the screens show remote pictures with: a picture from an http or
// https address, decoded off the main thread, kept in a small memory cache by address, and
// handed to the caller on the main queue; an image view shows a placeholder until its
// picture arrives. Also the animated picture of the bundle by name (the chat's emoji).
//
// Promises: completions run on the main queue, exactly once a call (a view's load that a
// later load of the same view replaced is not completed); a view gets the picture only
// while it still waits for that address, so a reused table cell never shows the picture of
// its previous row; other schemes (file, ftp, data, ...) are refused without a fetch; an
// answer other than 2xx, a body over kMaxImageBytes or one that does not decode gives no
// picture, and the address is remembered as failed: later loads of it give no picture
// without a fetch unless they ask kRetryFailed (a transport failure, such as a refused
// connection or a time-out, is not remembered). Requests for one address share one fetch;
// progress reports (bytes received, bytes announced or -1) come on the main queue while it
// runs; a cancelled load is not completed, and a fetch nobody waits for any more stops.
//
//   kits::WebImage::setImageWithURL(headView, user->thumbPhotoUrl(),
//                                   JQIMSourceHelper::getImage("im_icon_userDefault"));
//   auto token = kits::WebImage::loadImage(url, [](cg::ImagePtr image, const std::string& error) { ... },
//                                          [](int64_t got, int64_t expected) { ... }, kits::WebImage::kRetryFailed);
//   kits::WebImage::cancelLoad(token);
//   auto face = kits::WebImage::animatedImageNamed("3");  // 3.gif of the bundle
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "graphics/Image.h"

namespace ui {
class ImageView;
}

namespace kits {

class WebImage {
 public:
  // The picture, or nullptr and a readable reason.
  using Completion = std::function<void(cg::ImagePtr image, const std::string& error)>;
  static constexpr size_t kMaxImageBytes = 20u << 20;
  static constexpr size_t kMemoryCacheCount = 128;
  static constexpr double kTimeoutSeconds = 30;
  // Bytes received so far and the length the answer announced (-1 when it announced none).
  using Progress = std::function<void(int64_t received, int64_t expected)>;
  // Options: fetch an address that failed before.
  static constexpr unsigned kRetryFailed = 1;
  // Names one load for cancelLoad; 0 is never a load.
  using LoadToken = uint64_t;

  static LoadToken loadImage(const std::string& url, Completion completion, Progress progress = nullptr,
                             unsigned options = 0);
  // The load is not completed and gets no more progress; 0 or an ended load: nothing.
  static void cancelLoad(LoadToken token);
  // Shows the cached picture at once, else the placeholder until the picture came (a failed
  // load leaves the placeholder). An empty or refused address shows the placeholder only.
  static void setImageWithURL(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                              cg::ImagePtr placeholder, Completion completion = nullptr, Progress progress = nullptr,
                              unsigned options = 0);
  // The view stops waiting (its pending completion is dropped).
  static void cancelImageLoad(const ui::ImageView& view);
  // Addresses remembered as failed.
  static bool isFailedURL(const std::string& url);
  static void clearFailedURLs();
  // The address the view waits for, empty when none.
  static std::string pendingURL(const ui::ImageView& view);

  static bool isLoadableURL(std::string_view url);
  static cg::ImagePtr cachedImage(const std::string& url);
  static void storeImage(const cg::ImagePtr& image, const std::string& url);
  // The cached picture of that address goes (nothing else does); a later load fetches again.
  static void removeImage(const std::string& url);
  static void clearMemoryCache();

  // By base name: "<name>@2x.gif" or "<name>.gif" in the main bundle, then in its ".bundle"
  // folders (first path in sorted order), else the named PNG of the bundle; cached by name.
  // A name with a folder or ".." finds nothing.
  static cg::ImagePtr animatedImageNamed(std::string_view name);

  static void resetForTesting();
};

}  // namespace kits
