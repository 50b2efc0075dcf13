// The banner carousel on the test clock and the ui test driver: the three item views and
// the indicator as the index moves, the automatic advance and its pause after a swipe, one
// and no banner, the picture keys' order, pictures from a slow loopback server that hold up
// no tick, and the advance that ends with the carousel or when it is replaced.
#include "PLWABannerView.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "PLWALayout.h"
#include "PLWATestSupport_test.h"
#include "foundation/AppHome.h"
#include "foundation/FileManager.h"
#include "graphics/Context.h"

namespace {

using plwatest::RectsNear;

ns::Dictionary plwaBannerRow(const std::string& name, const std::string& link) {
  return ns::Dictionary{{"imageName", name}, {"linkUrl", link}, {"index", "0"}};
}

ns::Array plwaShippedRows(size_t n) {
  const char* names[] = {"plwa_banner_market", "plwa_banner_news", "plwa_banner_trade"};
  ns::Array rows;
  for (size_t i = 0; i < n; ++i) rows.push_back(plwaBannerRow(names[i % 3], "http://action:1205" + std::to_string(i) + "/?"));
  return rows;
}

// left | middle | right as their indexes.
std::vector<int64_t> plwaShown(const PLWABannerView& b) {
  return {b.leftItem()->showIndex(), b.middleItem()->showIndex(), b.rightItem()->showIndex()};
}

struct PLWABannerTest : ::testing::Test {
  std::unique_ptr<plwatest::Screen> screen;
  std::vector<std::pair<int64_t, std::string>> taps;

  void open(const plwatest::ScreenSize& size = plwatest::kScreenSizes[1]) {
    plwatest::useScreenSize(size);
    screen.reset();  // first: the old screen's clock scope, ending, would end the new one's test clock
    screen = std::make_unique<plwatest::Screen>();
  }
  std::shared_ptr<PLWABannerView> banner(const ns::Array& rows) {
    auto b = PLWABannerView::initWithFrame(cg::Rect(0, 0, PLWAScreenWidth(), PLWAScaledHeight(136, 160)), rows,
                                           [this](int64_t i, const std::string& link) { taps.emplace_back(i, link); });
    screen->window->addSubview(b);
    screen->driver.settle();
    return b;
  }
};

TEST_F(PLWABannerTest, ThreeBannersAdvanceEveryFourSecondsOnEveryScreen) {
  for (const auto& size : plwatest::kScreenSizes) {
    SCOPED_TRACE(size.name);
    open(size);
    auto b = banner(plwaShippedRows(3));
    const double W = size.width, h = size.height <= 568 ? 136 : std::floor(size.height * 160 / 667);
    EXPECT_PRED_FORMAT2(RectsNear, b->bannerScrollView()->frame(), cg::Rect(0, 0, W, h));
    EXPECT_EQ(b->bannerScrollView()->contentSize(), cg::Size(3 * W, h));
    EXPECT_TRUE(b->bannerScrollView()->pagingEnabled);
    EXPECT_TRUE(b->clipsToBounds());  // a slide redraws the carousel's box alone
    EXPECT_PRED_FORMAT2(RectsNear, b->middleItem()->frame(), cg::Rect(W, 0, W, h));
    EXPECT_PRED_FORMAT2(RectsNear, b->rightItem()->frame(), cg::Rect(2 * W, 0, W, h));
    EXPECT_EQ(b->bannerScrollView()->contentOffset(), cg::Point(W, 0));
    EXPECT_EQ(plwaShown(*b), (std::vector<int64_t>{2, 0, 1}));
    EXPECT_EQ(b->middleItem()->bannerImageView()->image(), cg::Image::named("plwa_banner_market"));
    EXPECT_EQ(b->leftItem()->bannerImageView()->image(), cg::Image::named("plwa_banner_trade"));
    ASSERT_TRUE(b->pageControll());
    EXPECT_PRED_FORMAT2(RectsNear, b->pageControll()->frame(),
                        cg::Rect(0, size.height <= 568 ? 116 : h - 20, W, 20));
    EXPECT_EQ(b->pageControll()->numberOfPages(), 3);
    EXPECT_EQ(b->pageControll()->currentPage(), 0);
    EXPECT_TRUE(b->isTimerRunning());
    screen->png(std::string("plwa_banner_") + size.name);

    screen->driver.advance(4);
    EXPECT_EQ(plwaShown(*b), (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(b->pageControll()->currentPage(), 1);
    EXPECT_EQ(b->bannerScrollView()->contentOffset(), cg::Point(W, 0));
    // The picture slides from the banner before to the new one in 0.3 seconds.
    screen->driver.advance(0.15);
    const double x = b->bannerScrollView()->layer()->presentationLayer()->bounds().origin.x;
    EXPECT_GT(x, 1);
    EXPECT_LT(x, W - 1);
    screen->png(std::string("plwa_banner_sliding_") + size.name);
    screen->driver.advance(0.2);
    EXPECT_NEAR(b->bannerScrollView()->layer()->presentationLayer()->bounds().origin.x, W, 1e-6);
    screen->driver.advance(3.65);
    EXPECT_EQ(b->middleItem()->showIndex(), 2);
    screen->driver.advance(4);
    EXPECT_EQ(plwaShown(*b), (std::vector<int64_t>{2, 0, 1}));  // three ticks: the first again
    EXPECT_EQ(b->pageControll()->currentPage(), 0);
    b.reset();
    screen.reset();
  }
}

TEST_F(PLWABannerTest, TwoBannersShowTheSecondOnBothSides) {
  open();
  auto b = banner(plwaShippedRows(2));
  EXPECT_EQ(plwaShown(*b), (std::vector<int64_t>{1, 0, 1}));
  screen->driver.advance(4);
  EXPECT_EQ(plwaShown(*b), (std::vector<int64_t>{0, 1, 0}));
  EXPECT_EQ(b->pageControll()->currentPage(), 1);
}

TEST_F(PLWABannerTest, ASwipeBackHoldsTheAdvanceForThreeTicks) {
  open();
  auto b = banner(plwaShippedRows(3));
  screen->driver.swipe(b->bannerScrollView().get(), ui::TestDriver::Direction::Right, 200, 0.15);
  screen->driver.advance(1);  // the page settles
  EXPECT_EQ(b->bannerScrollView()->contentOffset(), cg::Point(PLWAScreenWidth(), 0));
  EXPECT_EQ(plwaShown(*b), (std::vector<int64_t>{1, 2, 0}));
  EXPECT_EQ(b->pageControll()->currentPage(), 2);
  EXPECT_EQ(b->touchInterval(), 12);
  for (int tick = 1; tick <= 3; ++tick) {
    screen->driver.advance(4);
    EXPECT_EQ(b->middleItem()->showIndex(), 2) << tick;
    EXPECT_EQ(b->touchInterval(), 12 - 4 * tick) << tick;
  }
  screen->driver.advance(4);
  EXPECT_EQ(b->middleItem()->showIndex(), 0);

  // A swipe on to the right banner moves forward, with the same pause.
  screen->driver.swipe(b->bannerScrollView().get(), ui::TestDriver::Direction::Left, 200, 0.15);
  screen->driver.advance(1);
  EXPECT_EQ(b->middleItem()->showIndex(), 1);
  EXPECT_EQ(b->touchInterval(), 12);
}

TEST_F(PLWABannerTest, OneBannerStandsStillAndReportsItsTap) {
  open();
  auto b = banner(plwaShippedRows(1));
  EXPECT_FALSE(b->pageControll());
  EXPECT_FALSE(b->bannerScrollView()->isScrollEnabled());
  EXPECT_FALSE(b->isTimerRunning());
  EXPECT_EQ(b->middleItem()->showIndex(), 0);
  screen->driver.advance(20);
  EXPECT_EQ(b->middleItem()->showIndex(), 0);
  screen->driver.tap(b.get());
  screen->driver.advance(1);
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps[0], std::make_pair(int64_t{0}, std::string("http://action:12050/?")));

  // No banner: nothing shown; a tap reports 0 and no link.
  taps.clear();
  b->removeFromSuperview();
  auto none = banner({});
  EXPECT_FALSE(none->pageControll());
  EXPECT_FALSE(none->isTimerRunning());
  EXPECT_FALSE(none->middleItem()->bannerImageView()->image());
  screen->driver.tap(none.get());
  screen->driver.advance(1);
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps[0], std::make_pair(int64_t{0}, std::string()));
}

TEST_F(PLWABannerTest, ThePictureKeysInTheirOrder) {
  open();
  const std::string file = ns::appendingPathComponent(ns::documentsDirectory(), "0.png");
  ns::FileManager::createDirectory(ns::documentsDirectory());
  cg::BitmapContext ctx({4, 4}, 1);
  ctx.setFillColor(cg::Color::rgb255(0, 0, 255));
  ctx.fillRect(cg::Rect(0, 0, 4, 4));
  ASSERT_TRUE(ctx.writePNG(file));
  auto b = banner({});
  const auto named = cg::Image::named("plwa_banner_news");
  EXPECT_EQ(b->getBannerImageWithDict({{"imageName", "plwa_banner_news"}, {"imageDocumentPath", file},
                                        {"imageUrl", "http://127.0.0.1:9/x.png"}}),
            named);
  auto fromFile = b->getBannerImageWithDict({{"imageName", ""}, {"imageDocumentPath", file}});
  ASSERT_TRUE(fromFile);
  EXPECT_EQ(fromFile->size(), cg::Size(4, 4));
  // Read once while the file stays (the pixels drawn of it are kept by picture); a file
  // written again is read again, and one gone gives no picture.
  EXPECT_EQ(b->getBannerImageWithDict({{"imageDocumentPath", file}}), fromFile);
  cg::BitmapContext larger({6, 6}, 1);
  larger.setFillColor(cg::Color::rgb255(255, 0, 0));
  larger.fillRect(cg::Rect(0, 0, 6, 6));
  ASSERT_TRUE(larger.writePNG(file));
  auto again = b->getBannerImageWithDict({{"imageDocumentPath", file}});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->size(), cg::Size(6, 6));
  std::filesystem::remove(file);
  EXPECT_FALSE(b->getBannerImageWithDict({{"imageDocumentPath", file}}));
  EXPECT_FALSE(b->getBannerImageWithDict({{"linkUrl", "x"}}));  // no picture key: no picture
}

// Pictures by path, each request held until the test lets them go.
class PLWASlowPictureServer {
 public:
  PLWASlowPictureServer() : server_([this](int fd) { serve(fd); }) {
    cg::BitmapContext ctx({8, 8}, 1);
    ctx.setFillColor(cg::Color::rgb255(0, 160, 0));
    ctx.fillRect(cg::Rect(0, 0, 8, 8));
    png_ = ctx.pngData();
  }
  ~PLWASlowPictureServer() { release(); }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(server_.port()) + path; }
  void release() {
    std::lock_guard<std::mutex> lock(m_);
    held_ = false;
    cv_.notify_all();
  }
  std::map<std::string, int> requests() {
    std::lock_guard<std::mutex> lock(m_);
    return requests_;
  }

 private:
  void serve(int fd) {
    std::string in;
    char buf[4096];
    while (in.find("\r\n\r\n") == std::string::npos) {
      if (!net::testing::waitReadable(fd, 5000)) return;
      ssize_t k = ::recv(fd, buf, sizeof buf, 0);
      if (k <= 0) return;
      in.append(buf, static_cast<size_t>(k));
    }
    const size_t a = in.find(' ') + 1;
    const std::string path = in.substr(a, in.find(' ', a) - a);
    {
      std::unique_lock<std::mutex> lock(m_);
      ++requests_[path];
      cv_.wait_for(lock, std::chrono::seconds(20), [&] { return !held_; });
    }
    if (path.rfind("/missing", 0) == 0) {
      net::testing::sendAll(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      return;
    }
    net::testing::sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                                  std::to_string(png_.size()) + "\r\nConnection: close\r\n\r\n");
    net::testing::sendAll(fd, png_.data(), png_.size());
  }
  std::mutex m_;
  std::condition_variable cv_;
  bool held_ = true;
  std::map<std::string, int> requests_;
  std::vector<uint8_t> png_;
  net::testing::LoopbackServer server_;
};

TEST_F(PLWABannerTest, PicturesFromASlowServerHoldUpNoTickAndShowWhenTheyCome) {
  open();
  PLWASlowPictureServer pictures;
  ns::Array rows;
  for (const char* path : {"/a.png", "/b.png", "/missing.png"})
    rows.push_back(ns::Dictionary{{"imageUrl", pictures.url(path)}, {"linkUrl", std::string("link") + path}});
  auto b = banner(rows);  // returns while the server holds every picture
  ASSERT_TRUE(plwatest::until([&] { return pictures.requests().size() == 3; }));
  EXPECT_FALSE(b->middleItem()->bannerImageView()->image());
  screen->driver.advance(4);
  EXPECT_EQ(plwaShown(*b), (std::vector<int64_t>{0, 1, 2}));
  screen->driver.advance(4);
  EXPECT_EQ(b->middleItem()->showIndex(), 2);
  EXPECT_EQ(b->middleItem()->linkUrl(), "link/missing.png");
  pictures.release();
  ASSERT_TRUE(plwatest::until([&] { return b->leftItem()->bannerImageView()->image() != nullptr; }));
  auto picture = b->leftItem()->bannerImageView()->image();  // banner 1
  EXPECT_EQ(picture->size(), cg::Size(8, 8));
  ASSERT_TRUE(plwatest::until([&] { return b->rightItem()->bannerImageView()->image() != nullptr; }));  // banner 0
  screen->driver.advance(4);
  EXPECT_EQ(b->middleItem()->showIndex(), 0);
  EXPECT_TRUE(b->middleItem()->bannerImageView()->image());
  // Each address once, however often the items were filled; the missing one stays empty.
  EXPECT_EQ(pictures.requests(), (std::map<std::string, int>{{"/a.png", 1}, {"/b.png", 1}, {"/missing.png", 1}}));
  screen->driver.advance(8);
  EXPECT_EQ(b->middleItem()->showIndex(), 2);
  EXPECT_FALSE(b->middleItem()->bannerImageView()->image());
  EXPECT_EQ(pictures.requests().size(), 3u);
}

TEST_F(PLWABannerTest, AReplacedOrDestroyedCarouselNoLongerTicks) {
  open();
  auto old = banner(plwaShippedRows(3));
  std::weak_ptr<PLWABannerView> gone = old;
  // The home screen puts a new carousel in place of the old one; someone still holds the old.
  old->removeFromSuperview();
  auto current = banner(plwaShippedRows(3));
  EXPECT_FALSE(old->isTimerRunning());
  EXPECT_TRUE(current->isTimerRunning());
  screen->driver.advance(8);
  EXPECT_EQ(old->middleItem()->showIndex(), 0);
  EXPECT_EQ(current->middleItem()->showIndex(), 2);
  // Added again, it runs again.
  screen->window->addSubview(old);
  EXPECT_TRUE(old->isTimerRunning());
  screen->driver.advance(4);
  EXPECT_EQ(old->middleItem()->showIndex(), 1);
  // The timer does not keep a carousel alive.
  old->removeFromSuperview();
  old.reset();
  EXPECT_TRUE(gone.expired());
  screen->driver.advance(8);
  EXPECT_EQ(current->middleItem()->showIndex(), 2);
}

}  // namespace
