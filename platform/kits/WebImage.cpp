#include "WebImage.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/Bundle.h"
#include "foundation/Text.h"
#include "foundation/URL.h"
#include "net/HttpClient.h"
#include "ui/Controls.h"

namespace kits {
namespace {

struct WebImageWaiter {
  std::weak_ptr<ui::ImageView> view;
  std::string url;
  uint64_t generation = 0;
};

// One caller of a fetch.
struct WebImageCaller {
  WebImage::LoadToken token = 0;
  WebImage::Completion completion;
  WebImage::Progress progress;
};

// One fetch: ended once, by its completion or by giving up on a body that is too large
// (the transfer is then cancelled, so a peer that keeps sending costs nothing more).
struct WebImageFetch {
  std::atomic<net::HttpTaskId> id{0};
  std::atomic<bool> ended{false};
  std::atomic<bool> tooLarge{false};
  std::atomic<bool> abandoned{false};
  std::atomic<int64_t> expected{-1};
  size_t received = 0;  // touched only on the delivery queue's turns, one at a time
  std::mutex mu;
};

struct WebImageState {
  std::mutex mu;
  // Memory cache, oldest first.
  std::deque<std::pair<std::string, cg::ImagePtr>> cache;
  // Fetches running, with the callers that wait for them.
  std::map<std::string, std::vector<WebImageCaller>> inFlight;
  std::map<std::string, std::shared_ptr<WebImageFetch>> fetches;
  std::set<std::string> failed;
  std::map<std::string, cg::ImagePtr> named;
  // Main queue only: the address each view waits for.
  std::map<const ui::ImageView*, WebImageWaiter> waiting;
  uint64_t generation = 0;
  WebImage::LoadToken nextToken = 0;
  // Bumped by a reset: fetches started before it deliver nothing.
  uint64_t epoch = 0;
};

WebImageState& webImageState() {
  static WebImageState s;
  return s;
}

[[maybe_unused]] const bool kWebImageReset = gcd::registerTestReset("kits web image", [] { WebImage::resetForTesting(); });

// permanent: the address gave an answer that is no picture (remembered as failed).
void webImageFinish(const std::shared_ptr<WebImageFetch>& f, const std::string& url, uint64_t epoch, cg::ImagePtr image,
                    const std::string& error, bool permanent) {
  gcd::async(gcd::mainQueue(), [f, url, epoch, image, error, permanent] {
    std::vector<WebImageCaller> waiting;
    {
      auto& s = webImageState();
      std::lock_guard lock(s.mu);
      if (epoch != s.epoch) return;
      // A fetch every caller gave up: a later fetch of the address may be running.
      if (auto cur = s.fetches.find(url); cur == s.fetches.end() || cur->second != f) return;
      auto it = s.inFlight.find(url);
      if (it != s.inFlight.end()) {
        waiting = std::move(it->second);
        s.inFlight.erase(it);
      }
      s.fetches.erase(url);
      if (!image && permanent) s.failed.insert(url);
      if (image) s.failed.erase(url);
    }
    if (image) WebImage::storeImage(image, url);
    for (auto& w : waiting)
      if (w.completion) w.completion(image, error);
  });
}

void webImageProgress(const std::shared_ptr<WebImageFetch>& f, const std::string& url, uint64_t epoch, int64_t received,
                      int64_t expected) {
  std::weak_ptr<WebImageFetch> weak = f;
  gcd::async(gcd::mainQueue(), [weak, url, epoch, received, expected] {
    std::vector<WebImage::Progress> reports;
    {
      auto& s = webImageState();
      std::lock_guard lock(s.mu);
      if (epoch != s.epoch) return;
      // A fetch every caller gave up on reports to nobody, not to a later load of the address.
      auto fetch = s.fetches.find(url);
      if (fetch == s.fetches.end() || fetch->second != weak.lock()) return;
      auto it = s.inFlight.find(url);
      if (it == s.inFlight.end()) return;
      for (const auto& w : it->second)
        if (w.progress) reports.push_back(w.progress);
    }
    for (const auto& p : reports) p(received, expected);
  });
}

void webImageGiveUp(const std::shared_ptr<WebImageFetch>& f, const std::string& url, uint64_t epoch) {
  f->tooLarge = true;
  if (f->ended.exchange(true)) return;
  if (auto id = f->id.load()) net::HttpClient::shared().cancel(id);
  webImageFinish(f, url, epoch, nullptr, "the picture is too large", true);
}

void webImageFetch(const std::string& url, uint64_t epoch) {
  net::HttpClientRequest req;
  req.url = url;
  req.timeoutSeconds = WebImage::kTimeoutSeconds;
  req.useCookies = false;
  auto f = std::make_shared<WebImageFetch>();
  {
    auto& s = webImageState();
    std::lock_guard lock(s.mu);
    s.fetches[url] = f;
  }
  net::HttpCallbacks cb;
  cb.onResponse = [f, url, epoch](const net::HttpClientResponse& r) {
    f->expected = r.expectedContentLength >= 0 ? r.expectedContentLength : -1;
    if (r.expectedContentLength > static_cast<int64_t>(WebImage::kMaxImageBytes)) webImageGiveUp(f, url, epoch);
  };
  cb.onData = [f, url, epoch](const net::Bytes& chunk) {
    bool over;
    size_t received;
    {
      std::lock_guard lock(f->mu);
      f->received += chunk.size();
      received = f->received;
      over = f->received > WebImage::kMaxImageBytes;
    }
    if (over) return webImageGiveUp(f, url, epoch);
    webImageProgress(f, url, epoch, static_cast<int64_t>(received), f->expected.load());
  };
  cb.onComplete = [f, url, epoch](const net::HttpResult& r) {
    if (f->ended.exchange(true)) return;
    // Nobody waits any more (every load was cancelled): nothing to deliver or remember.
    if (f->abandoned) return;
    if (!r.ok()) return webImageFinish(f, url, epoch, nullptr, r.error->description, false);
    if (r.response.status < 200 || r.response.status > 299)
      return webImageFinish(f, url, epoch, nullptr, "HTTP status " + std::to_string(r.response.status), true);
    if (r.response.body.size() > WebImage::kMaxImageBytes)
      return webImageFinish(f, url, epoch, nullptr, "the picture is too large", true);
    // "@2x" names carry twice the pixels per point, as bundle files do.
    double scale = url.find("@2x.") != std::string::npos ? 2 : 1;
    auto image = cg::Image::fromData(r.response.body, scale);
    webImageFinish(f, url, epoch, image, image ? std::string() : "the answer is no picture", !image);
  };
  // Decoding happens where the completion runs: off the main thread. A serial queue of the
  // fetch's own, so the head comes before the body's chunks (a concurrent queue may swap them
  // and report the length as unknown).
  f->id = net::HttpClient::shared().start(std::move(req), std::move(cb), gcd::createSerialQueue("kvx.webimage.fetch"));
  // Too large before the id was known: cancel now.
  if (f->tooLarge || f->abandoned) net::HttpClient::shared().cancel(f->id);
}

std::optional<std::string> webImageFindGif(const std::string& root, const std::string& base) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const std::string& file : {base + "@2x.gif", base + ".gif"})
    if (fs::is_regular_file(fs::path(root) / file, ec)) return (fs::path(root) / file).string();
  std::vector<std::string> hits;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_directory(ec) || it->path().extension() != ".bundle") continue;
    for (fs::recursive_directory_iterator r(it->path(), ec), rend; !ec && r != rend; r.increment(ec)) {
      std::string name = r->path().filename().string();
      if (name == base + "@2x.gif" || name == base + ".gif") hits.push_back(r->path().string());
    }
  }
  if (hits.empty()) return std::nullopt;
  // "@2x" sorts after the plain name; prefer it as the bundle lookup does.
  std::sort(hits.begin(), hits.end());
  for (const auto& h : hits)
    if (h.ends_with("@2x.gif")) return h;
  return hits.front();
}

}  // namespace

bool WebImage::isLoadableURL(std::string_view url) {
  auto u = ns::URL::parse(url);
  if (!u || u->host.empty()) return false;
  return ns::equalsIgnoreCase(u->scheme, "http") || ns::equalsIgnoreCase(u->scheme, "https");
}

WebImage::LoadToken WebImage::loadImage(const std::string& url, Completion completion, Progress progress,
                                        unsigned options) {
  auto& s = webImageState();
  LoadToken token;
  {
    std::lock_guard lock(s.mu);
    token = ++s.nextToken;
  }
  auto answerNow = [&](cg::ImagePtr image, std::string error) {
    gcd::async(gcd::mainQueue(), [completion, image, error] {
      if (completion) completion(image, error);
    });
    return token;
  };
  if (!isLoadableURL(url)) return answerNow(nullptr, "not a web address");
  if (auto hit = cachedImage(url)) return answerNow(hit, "");
  if (!(options & kRetryFailed) && isFailedURL(url)) return answerNow(nullptr, "the address failed before");
  uint64_t epoch;
  bool start;
  {
    std::lock_guard lock(s.mu);
    epoch = s.epoch;
    auto& waiting = s.inFlight[url];
    start = waiting.empty() && !s.fetches.count(url);
    waiting.push_back(WebImageCaller{token, std::move(completion), std::move(progress)});
  }
  if (start) webImageFetch(url, epoch);
  return token;
}

void WebImage::cancelLoad(LoadToken token) {
  if (!token) return;
  auto& s = webImageState();
  std::shared_ptr<WebImageFetch> stop;
  {
    std::lock_guard lock(s.mu);
    for (auto it = s.inFlight.begin(); it != s.inFlight.end(); ++it) {
      auto& callers = it->second;
      auto c = std::find_if(callers.begin(), callers.end(), [&](const WebImageCaller& w) { return w.token == token; });
      if (c == callers.end()) continue;
      callers.erase(c);
      if (callers.empty()) {
        if (auto f = s.fetches.find(it->first); f != s.fetches.end()) stop = f->second;
        s.fetches.erase(it->first);
        s.inFlight.erase(it);
      }
      break;
    }
  }
  if (!stop) return;
  stop->abandoned = true;
  if (auto id = stop->id.load()) net::HttpClient::shared().cancel(id);
}

void WebImage::setImageWithURL(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                               cg::ImagePtr placeholder, Completion completion, Progress progress, unsigned options) {
  if (!view) return;
  uint64_t generation;
  {
    auto& s = webImageState();
    std::lock_guard lock(s.mu);
    generation = ++s.generation;
    s.waiting[view.get()] = WebImageWaiter{view, url, generation};
  }
  if (auto hit = isLoadableURL(url) ? cachedImage(url) : nullptr) {
    cancelImageLoad(*view);
    view->setImage(hit);
    gcd::async(gcd::mainQueue(), [completion, hit] {
      if (completion) completion(hit, "");
    });
    return;
  }
  view->setImage(std::move(placeholder));
  std::weak_ptr<ui::ImageView> weak = view;
  const ui::ImageView* key = view.get();
  loadImage(
      url,
      [weak, key, generation, completion](cg::ImagePtr image, const std::string& error) {
        auto v = weak.lock();
        {
          auto& s = webImageState();
          std::lock_guard lock(s.mu);
          auto it = s.waiting.find(key);
          // Another load of the view (or a new view at the same address) took over.
          if (it == s.waiting.end() || it->second.generation != generation) return;
          s.waiting.erase(it);
        }
        if (!v) return;
        if (image) v->setImage(image);
        if (completion) completion(image, error);
      },
      std::move(progress), options);
}

void WebImage::cancelImageLoad(const ui::ImageView& view) {
  // The fetch goes on for the cache (the next row may want the same picture); only the
  // view's completion is dropped.
  auto& s = webImageState();
  std::lock_guard lock(s.mu);
  s.waiting.erase(&view);
}

bool WebImage::isFailedURL(const std::string& url) {
  auto& s = webImageState();
  std::lock_guard lock(s.mu);
  return s.failed.count(url) > 0;
}

void WebImage::clearFailedURLs() {
  auto& s = webImageState();
  std::lock_guard lock(s.mu);
  s.failed.clear();
}

std::string WebImage::pendingURL(const ui::ImageView& view) {
  auto& s = webImageState();
  std::lock_guard lock(s.mu);
  auto it = s.waiting.find(&view);
  if (it == s.waiting.end() || it->second.view.expired()) return {};
  return it->second.url;
}

cg::ImagePtr WebImage::cachedImage(const std::string& url) {
  auto& s = webImageState();
  std::lock_guard lock(s.mu);
  for (auto it = s.cache.begin(); it != s.cache.end(); ++it) {
    if (it->first != url) continue;
    auto hit = *it;
    // Most recently used last.
    s.cache.erase(it);
    s.cache.push_back(hit);
    return hit.second;
  }
  return nullptr;
}

void WebImage::storeImage(const cg::ImagePtr& image, const std::string& url) {
  if (!image || url.empty()) return;
  auto& s = webImageState();
  std::lock_guard lock(s.mu);
  std::erase_if(s.cache, [&](const auto& e) { return e.first == url; });
  s.cache.emplace_back(url, image);
  while (s.cache.size() > kMemoryCacheCount) s.cache.pop_front();
}

void WebImage::removeImage(const std::string& url) {
  auto& s = webImageState();
  std::lock_guard lock(s.mu);
  std::erase_if(s.cache, [&](const auto& e) { return e.first == url; });
}

void WebImage::clearMemoryCache() {
  auto& s = webImageState();
  std::lock_guard lock(s.mu);
  s.cache.clear();
  s.named.clear();
}

cg::ImagePtr WebImage::animatedImageNamed(std::string_view name) {
  std::string base(name);
  if (base.empty() || base.find('/') != std::string::npos || base.find("..") != std::string::npos) return nullptr;
  auto& s = webImageState();
  {
    std::lock_guard lock(s.mu);
    auto it = s.named.find(base);
    if (it != s.named.end()) return it->second;
  }
  cg::ImagePtr image;
  if (auto bundle = ns::Bundle::mainBundle()) {
    if (auto path = webImageFindGif(bundle->resourcePath(), base)) image = cg::Image::fromFile(*path);
  }
  if (!image) image = cg::Image::named(base);
  if (image) {
    std::lock_guard lock(s.mu);
    s.named[base] = image;
  }
  return image;
}

void WebImage::resetForTesting() {
  auto& s = webImageState();
  std::lock_guard lock(s.mu);
  s.cache.clear();
  s.inFlight.clear();
  s.fetches.clear();
  s.failed.clear();
  s.named.clear();
  s.waiting.clear();
  ++s.epoch;
}

}  // namespace kits
