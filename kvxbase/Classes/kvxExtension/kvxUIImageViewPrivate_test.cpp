/*
 * Runs the three loading calls against a loopback HTTP server and a temporary bundle, and checks
 * the picture shown, the number of completions and the number of requests. The loads finish on
 * other queues, so each test runs the main loop until a count is reached and then drains late work
 * before claiming that nothing more happened. Colours tell the sources apart: red and blue come
 * from the server, green is mostly the app's own picture. The last test swaps the server for a
 * sender that collects the start-page fields, and reads records written by hand.
 */
#include "kvxUIImageViewPrivate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>

#include "dispatch/Queue.h"
#include "foundation/AppHome.h"
#include "foundation/FileManager.h"
#include "foundation/UserDefaults.h"
#include "kvxLogFile.h"
#include "kvxTestBundle.h"
#include "kvx_test_queues.h"
#include "net/HttpClient.h"
#include "net/TestServers.h"

namespace {

using namespace std::chrono_literals;

// Returns the encoded bytes as a string, so that they can serve as a reply body.
std::string pngOf(const cg::Color& c) {
  auto bytes = cg::Image::withColor(c, {4, 4})->pngData();
  return std::string(bytes.begin(), bytes.end());
}

// A loopback HTTP server: "/red.png", "/blue.png", "/bad" (not a picture), anything else 404.
struct PictureServer {
  // Atomic because the server's handler counts while the test thread reads.
  std::atomic<int> requests{0};
  std::mutex mu;
  std::vector<std::string> paths;
  // Declared last, so it is destroyed first, while the counter, mutex and list that serve() uses
  // still exist.
  net::testing::LoopbackServer server{[this](int fd) { serve(fd); }};

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(server.port()) + path;
  }
  void serve(int fd) {
    std::string head;
    char buf[4096];
    // Reads up to the blank line that ends the headers. A connection closed before that is neither
    // counted nor answered; five seconds of silence end the loop and the text so far is used.
    while (head.find("\r\n\r\n") == std::string::npos && net::testing::waitReadable(fd, 5000)) {
      ssize_t k = ::recv(fd, buf, sizeof buf, 0);
      if (k <= 0) return;
      head.append(buf, static_cast<size_t>(k));
    }
    std::istringstream line(head);
    std::string method, path;
    // From "GET /red.png HTTP/1.1" this takes "GET" and "/red.png".
    line >> method >> path;
    {
      std::lock_guard<std::mutex> lock(mu);
      paths.push_back(path);
    }
    // Counted before the reply is sent, so a test that has seen the downloaded picture also sees
    // its request.
    ++requests;
    // The 404 reply below carries a picture that would decode, so it is the status check in
    // readURL that must reject it.
    std::string status = "200 OK", body;
    if (path == "/red.png") body = pngOf(cg::Color::red());
    else if (path == "/blue.png") body = pngOf(cg::Color::blue());
    else if (path == "/bad") body = "no picture here";
    else status = "404 Not Found", body = pngOf(cg::Color::green());
    std::string reply = "HTTP/1.1 " + status + "\r\nContent-Type: image/png\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    net::testing::sendAll(fd, reply);
  }
};

struct ImageViewFixture : ::testing::Test {
  kvx::testing::TestBundle bundle;
  PictureServer server;
  std::shared_ptr<ui::ImageView> view = ui::View::make<ui::ImageView>(cg::Rect(0, 0, 40, 40));
  // A plain int is enough: completions run from the main queue, which the test thread itself
  // drives in waitFor.
  int completions = 0;
  kvxImageCompletion counter() {
    return [this] { ++completions; };
  }
  // Gives up after ten seconds and returns false, so a load that never finishes fails the test
  // instead of hanging it.
  bool waitFor(const std::function<bool()>& pred) { return gcd::runMainLoopUntil(pred, 10s); }
  // Lets any late work of a load show itself: every transfer ended, and what it put on the
  // main queue ran.
  void drain() {
    // Transfers are awaited first, because their results are what gets posted to the main queue.
    EXPECT_TRUE(waitFor([] { return net::HttpClient::shared().runningCount() == 0; }));
    EXPECT_TRUE(kvx::testing::mainQueueCaughtUp());
  }
  // A view without an image gives a default pixel, which equals none of the opaque colours
  // compared here.
  cg::Pixel shown() const {
    auto img = view->image();
    return img ? img->pixelAt(1, 1) : cg::Pixel{};
  }
  static void writePng(const std::filesystem::path& path, const cg::Color& c) {
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(cg::Image::withColor(c, {4, 4})->writePNG(path.string()));
  }
  static ns::Array recordOf(const std::string& file) {
    return ns::UserDefaults::standardUserDefaults()->arrayForKey(file).value_or(ns::Array{});
  }
};

const cg::Pixel kUIImageViewPrivateRed{255, 0, 0, 255}, kUIImageViewPrivateBlue{0, 0, 255, 255}, kUIImageViewPrivateGreen{0, 255, 0, 255};

TEST_F(ImageViewFixture, DownloadIsCachedAndTheSecondLoadMakesNoRequest) {
  const std::string file = "/kvxHomePage/kvxHomePage.png";
  setImageFromUrlEx(view, server.url("/red.png"), file, counter());
  // No cached file and no own picture exist yet, so the first completion comes with an empty view
  // and the second with the red download. The record is written on a queue of its own and needs
  // the separate wait below.
  ASSERT_TRUE(waitFor([&] { return completions == 2; }));
  EXPECT_EQ(shown(), kUIImageViewPrivateRed);
  EXPECT_EQ(server.requests, 1);
  // The folder of the name was made; the record holds the path alone.
  ASSERT_TRUE(waitFor([&] { return recordOf(file).size() == 1; }));
  std::string path = ns::documentsDirectory() + "/kvxHomePage/kvxHomePage.png";
  EXPECT_EQ(recordOf(file)[0].text(), path);
  EXPECT_TRUE(std::filesystem::is_regular_file(path));

  // Another view of the same picture: from the file, no request.
  view = ui::View::make<ui::ImageView>(cg::Rect(0, 0, 40, 40));
  completions = 0;
  // The source address is stored before the record, so having waited for the record guarantees
  // that this load finds the address and skips the fetch.
  setImageFromUrlEx(view, server.url("/red.png"), file, counter());
  ASSERT_TRUE(waitFor([&] { return completions == 1; }));
  EXPECT_EQ(shown(), kUIImageViewPrivateRed);
  drain();
  // Checked after draining, since an unwanted request could come later than the first completion.
  EXPECT_EQ(server.requests, 1);
  EXPECT_EQ(completions, 1);

  // A new address: the cached picture first, then the new one; two completions.
  completions = 0;
  setImageFromUrlEx(view, server.url("/blue.png"), file, counter());
  // One completion for the cached red picture, one for the blue download that replaces it.
  ASSERT_TRUE(waitFor([&] { return completions == 2; }));
  EXPECT_EQ(shown(), kUIImageViewPrivateBlue);
  EXPECT_EQ(server.requests, 2);
}

TEST_F(ImageViewFixture, FailedDownloadsKeepThePicture) {
  // Without this flag the failed decode would write no error record, and the wait on the log would
  // time out.
  setKvxLogFlags(kvxLogBitErrorRecord);
  writePng(bundle.root() / "kvx.bundle/image/logo.png", cg::Color::green());
  // "/bad" answers 200 with a body that does not decode. This passes the status check and fails at
  // decoding, the one download failure here that is logged.
  setImageFromUrlEx(view, server.url("/bad"), "pics/logo.png", counter());
  ASSERT_TRUE(waitFor([&] { return server.requests == 1 && completions == 1; }));
  // Own picture by the last part of the name.
  EXPECT_EQ(shown(), kUIImageViewPrivateGreen);
  ASSERT_TRUE(waitFor([] {
    auto text = ns::readFileText(kvxLogFilePath());
    return text && text->find("图片下载失败: ") != std::string::npos;
  }));
  // Not found, and an address that is no web address: nothing changes, nothing is read.
  setImageFromUrlEx(view, server.url("/missing"), "pics/logo.png", counter());
  setImageFromUrlEx(view, "file:///etc/passwd", "pics/logo.png", counter());
  // Each of the three loads completes once, for its own picture. The file address never reaches
  // the server, so the requests stop at two.
  ASSERT_TRUE(waitFor([&] { return server.requests == 2 && completions == 3; }));
  drain();
  EXPECT_EQ(completions, 3);
  EXPECT_EQ(shown(), kUIImageViewPrivateGreen);
  // Neither record nor file may appear, or a later load would take the failed download for a
  // cached picture.
  EXPECT_TRUE(recordOf("pics/logo.png").empty());
  EXPECT_FALSE(std::filesystem::exists(ns::documentsDirectory() + "/pics/logo.png"));
}

TEST_F(ImageViewFixture, CachedBytesThatAreNoPictureStillCountAsFound) {
  writePng(bundle.root() / "kvx.bundle/image/Default.png", cg::Color::green());
  std::filesystem::create_directories(ns::documentsDirectory());
  std::ofstream(ns::documentsDirectory() + "/Default.png") << "garbage";
  // Red is set beforehand so that a null image proves the view was cleared, not merely left
  // untouched.
  view->setImage(cg::Image::withColor(cg::Color::red()));
  // The empty address ends the load after its first step. The green own picture of the same name
  // must not stand in for the broken file.
  setImageFromUrlEx(view, "", "Default.png", counter());
  ASSERT_TRUE(waitFor([&] { return completions == 1; }));
  EXPECT_EQ(view->image(), nullptr);
  drain();
  EXPECT_EQ(server.requests, 0);
}

TEST_F(ImageViewFixture, PlainLoadAlwaysCompletes) {
  loadImageFromURL(view, server.url("/blue.png"), counter());
  ASSERT_TRUE(waitFor([&] { return completions == 1; }));
  EXPECT_EQ(shown(), kUIImageViewPrivateBlue);
  // The completion still runs for a body that does not decode, while the blue picture stays.
  loadImageFromURL(view, server.url("/bad"), counter());
  ASSERT_TRUE(waitFor([&] { return completions == 2; }));
  EXPECT_EQ(shown(), kUIImageViewPrivateBlue);
  EXPECT_EQ(server.requests, 2);
}

TEST_F(ImageViewFixture, StartPageRequestAndRecords) {
  // The sender is called on the global queue while the test thread polls the list, so both take
  // this lock.
  std::mutex mu;
  std::vector<ns::Dictionary> sent;
  kvxSetStartImageSender([&](ns::Dictionary fields, const std::string& file, const std::shared_ptr<ui::ImageView>& v) {
    EXPECT_EQ(file, "Default.png");
    EXPECT_EQ(v, view);
    std::lock_guard<std::mutex> lock(mu);
    sent.push_back(std::move(fields));
  });
  auto defaults = ns::UserDefaults::standardUserDefaults();
  // A full start-page record: version 7, path, percent-encoded click address, display time as text
  // and relative address.
  defaults->setObject(ns::Value(ns::Array{ns::Value(7), ns::Value("/p"), ns::Value("http%3A%2F%2Fa.b%2Fc%3Fd%3D1"),
                                           ns::Value("5"), ns::Value("rel")}),
                      "Default.png");
  // The address ends in an open "ver=", which the stored version completes to "ver=7". The name
  // checks that values are percent-decoded.
  setImageFromUrl(view, "http://h/start?app=kvx&name=%E5%90%AF&ver=", "Default.png", counter());
  ASSERT_TRUE(waitFor([&] {
    std::lock_guard<std::mutex> lock(mu);
    return completions == 1 && sent.size() == 1;
  }));
  EXPECT_EQ(sent[0].get("app").text(), "kvx");
  EXPECT_EQ(sent[0].get("name").text(), "启");
  EXPECT_EQ(sent[0].get("ver").text(), "7");
  drain();
  // The sender here shows no picture, so the first step's completion stays the only one.
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(server.requests, 0);

  EXPECT_EQ(getImageClickURLForFile("Default.png"), "http://a.b/c?d=1");
  EXPECT_DOUBLE_EQ(getImageADTimeout("Default.png"), 5);
  EXPECT_EQ(getImageClickURLForFile("none.png"), std::nullopt);
  EXPECT_DOUBLE_EQ(getImageADTimeout("none.png"), -1);
  // A stored "0" must read as 0 and stay distinct from the -1 that means no time.
  defaults->setObject(ns::Value(ns::Array{ns::Value(1), ns::Value("/p"), ns::Value(""), ns::Value("0")}), "z.png");
  EXPECT_DOUBLE_EQ(getImageADTimeout("z.png"), 0);
  // The shape a direct download leaves behind: the path alone, so there is neither click address
  // nor time.
  defaults->setObject(ns::Value(ns::Array{ns::Value("/p")}), "one.png");
  EXPECT_DOUBLE_EQ(getImageADTimeout("one.png"), -1);
  EXPECT_EQ(getImageClickURLForFile("one.png"), std::nullopt);

  // Without "?" the whole text is parsed; one element of record gives version 0.
  auto fields = kvxStartImageRequestFields("a=1&v=", "one.png");
  EXPECT_EQ(fields.get("a").text(), "1");
  EXPECT_EQ(fields.get("v").text(), "0");
  // An empty address sends nothing.
  setImageFromUrl(view, "", "Default.png", counter());
  ASSERT_TRUE(waitFor([&] { return completions == 2; }));
  drain();
  std::lock_guard<std::mutex> lock(mu);
  // Still the one request from before: the second load completed with its picture but returned
  // ahead of the sender.
  EXPECT_EQ(sent.size(), 1u);
}

}  // namespace
