#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "Photos.h"
#include "WebImage.h"
#include "dispatch/Queue.h"
#include "foundation/Bundle.h"
#include "graphics/Image.h"
#include "kvx_test_queues.h"
#include "kvx_testing.h"
#include "net/HttpClient.h"
#include "net/TestServers.h"
#include "testing/kvx_test_images.h"
#include "ui/Controls.h"

using namespace std::chrono_literals;

namespace {

// A picture server on loopback: a red PNG, a blue one that the test can keep back, a missing
// one, a text page and an answer that announces more bytes than a picture may have.
class WitPictureServer {
 public:
  // Members are built in declaration order, so the PNG bytes, the mutex and the maps exist before
  // server_ can call serve.
  WitPictureServer()
      : red_(cg::Image::withColor(cg::Color(1, 0, 0), {4, 4})->pngData()),
        blue_(cg::Image::withColor(cg::Color(0, 0, 1), {4, 4})->pngData()),
        server_([this](int fd) { serve(fd); }) {}
  // Frees a handler still waiting on a held path before the members go, so a test that ends early
  // does not sit out the 20 s wait.
  ~WitPictureServer() {
    release("/slow.png");
    release("/chunks.png");
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(server_.port()) + path; }
  // Not const: operator[] adds a zero entry for a path nobody asked for yet, which is also why a
  // plain read takes the lock.
  int hits(const std::string& path) {
    std::lock_guard lock(mu_);
    return hits_[path];
  }
  // Answers of that path sent (or tried, to a client gone) in full.
  int answered(const std::string& path) {
    std::lock_guard lock(mu_);
    return answered_[path];
  }
  // Keeps back the answer of "/slow.png" (of "/chunks.png": its second part) until released,
  // so a test checks what happens while it is out instead of hoping it is slow enough.
  void hold(const std::string& path) {
    std::lock_guard lock(mu_);
    held_[path] = true;
  }
  void release(const std::string& path) {
    {
      std::lock_guard lock(mu_);
      held_[path] = false;
    }
    // Wakes all waiters, since handlers of different paths share cv_; one whose own path is still
    // held checks its flag and sleeps again.
    cv_.notify_all();
  }

 private:
  // Waits while the path is held (20 s at most).
  void waitWhileHeld(const std::string& path) {
    // The limit is longer than witWait's 10 s, so a test that waits for an answer it forgot to
    // release fails on its own wait, not by luck when the server lets go.
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, 20s, [&] { return !held_[path]; });
  }
  // Serves one connection: reads the request head byte by byte up to the blank line, counts the
  // hit, then answers by path.
  void serve(int fd) {
    std::string head;
    char c;
    while (head.find("\r\n\r\n") == std::string::npos && ::recv(fd, &c, 1, 0) == 1) head += c;
    auto sp = head.find(' ');
    // For "GET /red.png HTTP/1.1" the spaces are at 3 and 12, so this takes 12 - 3 - 1 = 8
    // characters from index 4: "/red.png".
    std::string path = head.substr(sp + 1, head.find(' ', sp + 1) - sp - 1);
    {
      std::lock_guard lock(mu_);
      // Counted before any wait, so a held request already shows in hits() while answered() lags
      // behind.
      ++hits_[path];
    }
    auto answer = [fd](const std::string& status, const std::string& type, const std::string& body) {
      net::testing::sendAll(fd, "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    };
    if (path == "/red.png" || path == "/red@2x.png") {
      answer("200 OK", "image/png", std::string(red_.begin(), red_.end()));
    } else if (path == "/chunks.png") {
      // Announced, then sent in two parts, the second once released: progress between them.
      std::string body(red_.begin(), red_.end());
      // The length announced is that of the whole body although 20 bytes go out now; that is how
      // the client knows more will come.
      net::testing::sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body.substr(0, 20));
      waitWhileHeld(path);
      net::testing::sendAll(fd, body.substr(20));
    } else if (path == "/slow.png") {
      // Blocks just this request: the view test needs "/red.png" answered while this one is out.
      waitWhileHeld(path);
      answer("200 OK", "image/png", std::string(blue_.begin(), blue_.end()));
    } else if (path == "/page") {
      answer("200 OK", "text/html", "<html>not a picture</html>");
    } else if (path == "/huge.png") {
      // The first bytes of a body far too large, then nothing: the client must give up.
      net::testing::sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 999999999\r\n\r\n"
                                "\x89PNG\r\n\x1a\n");
    } else {
      // The body is a good PNG on purpose: the load can fail here on the status alone, not on
      // decoding.
      answer("404 Not Found", "image/png", std::string(red_.begin(), red_.end()));
    }
    std::lock_guard lock(mu_);
    ++answered_[path];
  }
  // Filled before the server starts and only read afterwards, so handlers use them without the
  // lock.
  std::vector<uint8_t> red_, blue_;
  // Guards hits_, answered_ and held_, which handlers and the test thread both touch.
  std::mutex mu_;
  std::condition_variable cv_;
  std::map<std::string, int> hits_, answered_;
  std::map<std::string, bool> held_;
  // Last on purpose: built after, and destroyed before, the state its handler uses.
  net::testing::LoopbackServer server_;
};

// Runs the main loop while it waits, because completions and progress are queued there; a plain
// sleep on the main thread would keep them from ever running. False after 10 s.
bool witWait(const std::function<bool()>& pred) { return gcd::runMainLoopUntil(pred, 10s); }

// A missing picture gives a default pixel, so a colour check can be made without a null test
// first.
cg::Pixel witPixel(const cg::ImagePtr& image) { return image ? image->pixelAt(0, 0) : cg::Pixel{}; }

}  // namespace

// The sharing does not depend on timing. A fetch leaves the in-flight list in a main-queue block,
// and that queue does not run before witWait, so the second load finds the first still listed.
TEST(KitsWebImage, LoadsDecodesCachesAndSharesOneFetch) {
  WitPictureServer server;
  int done = 0;
  cg::ImagePtr first, second;
  bool onMain = true;
  kits::WebImage::loadImage(server.url("/red.png"), [&](cg::ImagePtr image, const std::string&) {
    onMain = onMain && gcd::isMainThread();
    first = image;
    ++done;
  });
  kits::WebImage::loadImage(server.url("/red.png"), [&](cg::ImagePtr image, const std::string&) {
    second = image;
    ++done;
  });
  ASSERT_TRUE(witWait([&] { return done == 2; }));
  EXPECT_TRUE(onMain);
  ASSERT_TRUE(first);
  // Same pointer, not just equal pixels: the picture was decoded once and handed to both callers.
  EXPECT_EQ(first, second);
  EXPECT_GT(witPixel(first).r, 250);
  EXPECT_EQ(server.hits("/red.png"), 1);
  // Cached: no second fetch, still answered later on the main queue.
  EXPECT_EQ(kits::WebImage::cachedImage(server.url("/red.png")), first);
  bool again = false;
  kits::WebImage::loadImage(server.url("/red.png"), [&](cg::ImagePtr image, const std::string&) { again = image == first; });
  // A cache hit is also answered through the queue, so the completion must not have run inside
  // loadImage.
  EXPECT_FALSE(again);
  ASSERT_TRUE(witWait([&] { return again; }));
  EXPECT_EQ(server.hits("/red.png"), 1);
  // "@2x" addresses carry two pixels a point.
  cg::ImagePtr retina;
  kits::WebImage::loadImage(server.url("/red@2x.png"), [&](cg::ImagePtr image, const std::string&) { retina = image; });
  ASSERT_TRUE(witWait([&] { return retina != nullptr; }));
  EXPECT_DOUBLE_EQ(retina->scale(), 2);
  // The PNG is 4 pixels wide; at scale 2 that makes 4 / 2 = 2 points.
  EXPECT_DOUBLE_EQ(retina->size().width, 2);
}

TEST(KitsWebImage, FailuresGiveNoPictureAndOtherSchemesAreNotFetched) {
  WitPictureServer server;
  struct Case {
    std::string url;
    bool fetched;
  };
  const Case cases[] = {
      {server.url("/missing.png"), true},  // 404 with picture bytes
      {server.url("/page"), true},         // a page, not a picture
      {server.url("/huge.png"), true},     // announces more than a picture may have
      {"file:///etc/hostname", false},
      {"ftp://127.0.0.1/a.png", false},
      {"data:image/png;base64,AAAA", false},
      {"", false},
      {"http://", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    bool called = false;
    // Starts as a real picture, so the null check below proves that the completion delivered null.
    cg::ImagePtr got = cg::Image::withColor(cg::Color(0, 1, 0));
    std::string error;
    kits::WebImage::loadImage(c.url, [&](cg::ImagePtr image, const std::string& e) {
      called = true;
      got = image;
      error = e;
    });
    ASSERT_TRUE(witWait([&] { return called; }));
    EXPECT_FALSE(got);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(kits::WebImage::isLoadableURL(c.url), c.fetched);
  }
  EXPECT_EQ(server.hits("/missing.png"), 1);
}

TEST(KitsWebImage, AViewShowsThePlaceholderUntilItsOwnPictureArrives) {
  WitPictureServer server;
  auto placeholder = cg::Image::withColor(cg::Color(0, 1, 0), {4, 4});
  auto view = std::make_shared<ui::ImageView>(cg::Rect(0, 0, 40, 40));
  // Reused for another address before the held answer came: the held picture never shows.
  server.hold("/slow.png");
  // Sets up the reuse: this load stays pending on the server while the next call gives the view a
  // new generation, which makes this one's completion stale.
  kits::WebImage::setImageWithURL(view, server.url("/slow.png"), placeholder);
  EXPECT_EQ(view->image(), placeholder);
  EXPECT_EQ(kits::WebImage::pendingURL(*view), server.url("/slow.png"));
  int done = 0;
  kits::WebImage::setImageWithURL(view, server.url("/red.png"), placeholder,
                                  [&](cg::ImagePtr image, const std::string&) { done += image ? 1 : 0; });
  ASSERT_TRUE(witWait([&] { return done == 1; }));
  EXPECT_GT(witPixel(view->image()).r, 250);
  // Released only after the red picture is shown, so the blue one surely arrives late. Its fetch
  // was not cancelled, hence it still reaches the cache, which is the sign waited for next.
  server.release("/slow.png");
  ASSERT_TRUE(witWait([&] { return server.hits("/slow.png") == 1 && kits::WebImage::cachedImage(server.url("/slow.png")); }));
  // Lets anything still queued run; otherwise a stale picture about to be set could slip past the
  // checks below.
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  EXPECT_GT(witPixel(view->image()).r, 250);
  EXPECT_EQ(kits::WebImage::pendingURL(*view), "");
  // A cached picture shows at once; a failed load keeps the placeholder.
  auto other = std::make_shared<ui::ImageView>();
  kits::WebImage::setImageWithURL(other, server.url("/slow.png"), placeholder);
  // Checked without running the main loop: a cached picture is set inside the call itself.
  EXPECT_GT(witPixel(other->image()).b, 250);
  bool failed = false;
  // The view shows blue by now, so finding the placeholder afterwards means this call put it back
  // and the failure left it there.
  kits::WebImage::setImageWithURL(other, server.url("/missing.png"), placeholder,
                                  [&](cg::ImagePtr image, const std::string&) { failed = !image; });
  ASSERT_TRUE(witWait([&] { return failed; }));
  EXPECT_EQ(other->image(), placeholder);
  // A view that goes while waiting is not touched, and its completion is dropped.
  bool late = false;
  {
    // The view dies at the end of this block while its load runs. The completion holds it weakly,
    // finds it gone and returns before calling the caller's completion, so the cache is used to
    // tell when the load has ended.
    auto gone = std::make_shared<ui::ImageView>();
    kits::WebImage::setImageWithURL(gone, server.url("/red@2x.png"), placeholder,
                                    [&](cg::ImagePtr, const std::string&) { late = true; });
  }
  ASSERT_TRUE(witWait([&] { return kits::WebImage::cachedImage(server.url("/red@2x.png")) != nullptr; }));
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  EXPECT_FALSE(late);
}

TEST(KitsWebImage, ProgressComesOnTheMainQueueWithTheAnnouncedLength) {
  WitPictureServer server;
  std::vector<std::pair<int64_t, int64_t>> reports;
  bool onMain = true;
  cg::ImagePtr got;
  // The second part waits for the report of the first.
  server.hold("/chunks.png");
  // Without the hold both parts could arrive as one chunk and the report of 20 bytes would be
  // missing.
  kits::WebImage::loadImage(
      server.url("/chunks.png"), [&](cg::ImagePtr image, const std::string&) { got = image; },
      [&](int64_t received, int64_t expected) {
        onMain = onMain && gcd::isMainThread();
        reports.emplace_back(received, expected);
        // The first report frees the second part; later reports repeat the call without effect.
        server.release("/chunks.png");
      });
  ASSERT_TRUE(witWait([&] { return got != nullptr; }));
  EXPECT_TRUE(onMain);
  // At least two, since the second part may itself arrive in pieces. ASSERT, because front() and
  // back() need a non-empty vector.
  ASSERT_GE(reports.size(), 2u);
  const int64_t size = static_cast<int64_t>(cg::Image::withColor(cg::Color(1, 0, 0), {4, 4})->pngData().size());
  EXPECT_EQ(reports.front(), std::make_pair(int64_t{20}, size));
  // The last report is queued on the main queue before the completion, so it is already in the
  // vector once got is set.
  EXPECT_EQ(reports.back(), std::make_pair(size, size));
}

TEST(KitsWebImage, AFailedAddressIsNotFetchedAgainUnlessAskedToRetry) {
  WitPictureServer server;
  // Loads and waits for the error text. EXPECT rather than ASSERT, as ASSERT returns without a
  // value and cannot be used in a lambda that returns a string; a time-out therefore gives "".
  auto load = [](const std::string& url, unsigned options) {
    std::optional<std::string> error;
    kits::WebImage::loadImage(url, [&](cg::ImagePtr, const std::string& e) { error = e; }, nullptr, options);
    EXPECT_TRUE(witWait([&] { return error.has_value(); }));
    return error.value_or("");
  };
  for (const std::string path : {"/missing.png", "/page"}) {
    SCOPED_TRACE(path);
    const std::string url = server.url(path);
    load(url, 0);
    EXPECT_TRUE(kits::WebImage::isFailedURL(url));
    // This exact text comes from the failed list, before any fetch is started.
    EXPECT_EQ(load(url, 0), "the address failed before");
    EXPECT_EQ(server.hits(path), 1);
    // The retry fails too, so the address stays remembered; the checks on "/page" further down
    // count on that.
    load(url, kits::WebImage::kRetryFailed);
    EXPECT_EQ(server.hits(path), 2);
  }
  // A view given a failed address keeps its placeholder without a fetch.
  auto placeholder = cg::Image::withColor(cg::Color(0, 1, 0), {4, 4});
  auto view = std::make_shared<ui::ImageView>();
  bool done = false;
  kits::WebImage::setImageWithURL(view, server.url("/page"), placeholder, [&](cg::ImagePtr, const std::string&) { done = true; });
  ASSERT_TRUE(witWait([&] { return done; }));
  EXPECT_EQ(view->image(), placeholder);
  EXPECT_EQ(server.hits("/page"), 2);
  // No answer at all (nothing listens) is no reason to give the address up.
  std::string refused;
  {
    // Borrows a free port: the server is gone at the end of the block, so connecting to it should
    // fail without an HTTP answer.
    net::testing::LoopbackServer closed([](int) {});
    refused = "http://127.0.0.1:" + std::to_string(closed.port()) + "/x.png";
  }
  load(refused, 0);
  EXPECT_FALSE(kits::WebImage::isFailedURL(refused));
  kits::WebImage::clearFailedURLs();
  EXPECT_FALSE(kits::WebImage::isFailedURL(server.url("/page")));
}

TEST(KitsWebImage, ACancelledLoadIsNotCompletedAndAFetchNobodyWaitsForStops) {
  WitPictureServer server;
  bool cancelledCalled = false, otherDone = false;
  server.hold("/slow.png");
  auto a = kits::WebImage::loadImage(server.url("/slow.png"), [&](cg::ImagePtr, const std::string&) { cancelledCalled = true; });
  kits::WebImage::loadImage(server.url("/slow.png"), [&](cg::ImagePtr image, const std::string&) { otherDone = image != nullptr; });
  EXPECT_NE(a, 0u);
  // Takes one caller off the shared fetch. The other still waits, so the transfer goes on and is
  // not asked for again.
  kits::WebImage::cancelLoad(a);
  server.release("/slow.png");
  ASSERT_TRUE(witWait([&] { return otherDone; }));
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  EXPECT_FALSE(cancelledCalled);
  EXPECT_EQ(server.hits("/slow.png"), 1);
  // The only caller gone: nothing is delivered or cached, and a later load fetches anew.
  kits::WebImage::clearMemoryCache();
  bool lone = false;
  server.hold("/slow.png");
  // The cache had to be emptied first: the load above left this picture there, and a hit would
  // start no fetch to cancel.
  auto b = kits::WebImage::loadImage(server.url("/slow.png"), [&](cg::ImagePtr, const std::string&) { lone = true; });
  kits::WebImage::cancelLoad(b);
  // The cancel may win or lose the race with the request reaching the server, so the wait below
  // compares answered with hits instead of expecting a fixed count.
  server.release("/slow.png");
  // Whatever reached the server was answered, every transfer has ended and what it put on
  // the main queue has run.
  ASSERT_TRUE(witWait([&] { return server.answered("/slow.png") == server.hits("/slow.png"); }));
  // The order of the three waits matters: server done, then client transfers ended, then the main
  // queue drained. Checked any earlier, the "nothing happened" results below would prove little.
  ASSERT_TRUE(witWait([] { return net::HttpClient::shared().runningCount() == 0; }));
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  EXPECT_FALSE(lone);
  EXPECT_FALSE(kits::WebImage::cachedImage(server.url("/slow.png")));
  // Giving up a load says nothing about the address, so it must not be remembered as failed.
  EXPECT_FALSE(kits::WebImage::isFailedURL(server.url("/slow.png")));
  bool again = false;
  kits::WebImage::loadImage(server.url("/slow.png"), [&](cg::ImagePtr image, const std::string&) { again = image != nullptr; });
  ASSERT_TRUE(witWait([&] { return again; }));
  kits::WebImage::cancelLoad(0);  // nothing
  kits::WebImage::cancelLoad(b);  // ended: nothing
}

TEST(KitsWebImage, AnimatedPicturesByNameFromTheBundleAndItsBundles) {
  namespace fs = std::filesystem;
  fs::path dir = kvx::testing::appHome() / "Bundle.app";
  fs::create_directories(dir / "Faces.bundle/emotion");
  auto write = [](const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  // Two frames, and found only by walking into the ".bundle" folder, as no 7.gif lies at the top
  // level.
  write(dir / "Faces.bundle/emotion/7.gif", kvx::testing::makeGif(2, 2, {{0, 0, 0, 0}, {1, 1, 1, 1}}, {10, 20}));
  write(dir / "top.gif", kvx::testing::makeGif(2, 2, {{2, 2, 2, 2}}, {10}));
  // Has no GIF of that name, so the lookup has to fall back to the named picture.
  write(dir / "still.png", cg::Image::withColor(cg::Color(0, 0, 1), {3, 3})->pngData());
  ::setenv("KVX_BUNDLE_DIR", dir.c_str(), 1);
  // The resets follow the new variable and come before the first lookup, so that nothing
  // remembered from the former bundle answers.
  ns::Bundle::resetForTests();
  cg::Image::resetCache();

  auto seven = kits::WebImage::animatedImageNamed("7");
  ASSERT_TRUE(seven);
  EXPECT_EQ(seven->frames().size(), 2u);
  EXPECT_EQ(kits::WebImage::animatedImageNamed("7"), seven);  // cached by name
  auto top = kits::WebImage::animatedImageNamed("top");
  ASSERT_TRUE(top);
  EXPECT_GT(top->pixelAt(0, 0).b, 250);
  auto still = kits::WebImage::animatedImageNamed("still");
  ASSERT_TRUE(still);
  EXPECT_TRUE(still->frames().empty());
  // "../Bundle.app/top" and "emotion/7" point at files that do exist, so a null result shows that
  // names with a folder are refused, not merely unmatched.
  for (const char* bad : {"", "missing", "../Bundle.app/top", "emotion/7"}) EXPECT_FALSE(kits::WebImage::animatedImageNamed(bad)) << bad;

  ::unsetenv("KVX_BUNDLE_DIR");
  // Done again after the variable is removed, so later tests do not get pictures from this folder.
  ns::Bundle::resetForTests();
  cg::Image::resetCache();
}

// Reads the starting values before setting any, so it relies on no earlier override being left in
// place.
TEST(KitsPhotos, AuthorizationAndCameraAreWhatTestsSay) {
  EXPECT_EQ(kits::PhotoLibrary::authorizationStatus(), kits::PhotoAuthorizationStatus::NotDetermined);
  EXPECT_FALSE(kits::Camera::isAvailable());
  kits::PhotoLibrary::setAuthorizationStatusForTesting(kits::PhotoAuthorizationStatus::Denied);
  kits::Camera::setAvailableForTesting(true);
  EXPECT_EQ(kits::PhotoLibrary::authorizationStatus(), kits::PhotoAuthorizationStatus::Denied);
  EXPECT_TRUE(kits::Camera::isAvailable());
}
