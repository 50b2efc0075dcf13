#pragma once
// Shared by the brokerage tests: a main bundle of the test's own (strings tables, files,
// pictures), a key window on the test clock (on a screen of a given size), the four screen
// sizes the brokerage screens are drawn for, PNGs for a person, and a recording HTTP peer on
// loopback that answers every request with a scripted reply and keeps what it was sent.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "PLWASettings.h"
#include "device/Device.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "graphics/Image.h"
#include "kvxRouterStandIn_test.h"
#include "kvxTestBundle.h"
#include "net/TestServers.h"
#include "ui/TestDriver.h"
#include "ui/Window.h"
#include "kvx_test_png.h"

namespace plwatest {

inline const bool kPLWADeviceReset = kvx::testing::registerReset("plwa device", [] { dev::resetForTests(); });

// The screens the brokerage layout is drawn for.
struct ScreenSize {
  double width, height;
  const char* name;
};
inline constexpr ScreenSize kScreenSizes[] = {
    {320, 568, "320x568"}, {375, 667, "375x667"}, {375, 812, "375x812"}, {414, 896, "414x896"}};

// The main screen's size from now on (before the window is made).
inline void useScreenSize(const ScreenSize& s) {
  dev::modifyFacts([&](dev::DeviceFacts& f) { f.screenSize = {s.width, s.height}; });
}

// Frames computed in floating point are compared within a thousandth of a point.
inline ::testing::AssertionResult RectsNear(const char* ea, const char* eb, const cg::Rect& a, const cg::Rect& b) {
  const double eps = 1e-3;
  if (std::fabs(a.origin.x - b.origin.x) <= eps && std::fabs(a.origin.y - b.origin.y) <= eps &&
      std::fabs(a.size.width - b.size.width) <= eps && std::fabs(a.size.height - b.size.height) <= eps) {
    return ::testing::AssertionSuccess();
  }
  auto text = [](const cg::Rect& r) {
    return "{" + std::to_string(r.origin.x) + ", " + std::to_string(r.origin.y) + ", " +
           std::to_string(r.size.width) + ", " + std::to_string(r.size.height) + "}";
  };
  return ::testing::AssertionFailure() << ea << " is " << text(a) << ", " << eb << " is " << text(b);
}

// A bundle made in the app home; pictures and settings are looked up in it until it goes.
struct Bundle : kvx::testing::TestBundle {
  // The brokerage screens' links open numbers of the screen folders above them: their rows'
  // word for outside callers is stood in.
  Bundle() {
    refresh();
    systest::registerScreenFoldersOutsideStandIn();
  }
  ~Bundle() { refresh(); }
  static void refresh() {
    cg::Image::resetCache();
    PLWASettings::resetForTests();
  }
  void strings(const std::string& table, const std::string& body) const { write(table + ".strings", body); }
};

struct Screen {
  gcd::TestClockScope clock;
  std::shared_ptr<ui::Window> window;
  ui::TestDriver driver;
  Screen() {
    window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
    window->setBackgroundColor(cg::Color::white());
    window->makeKeyAndVisible();
  }
  // The screen to KVX_PNG_DIR/<name>.png, when that is set.
  void png(const std::string& name) {
    if (auto pngFile = kvx::testing::pngPath(name)) driver.writeScreenPNG(*pngFile);
  }
};

// One request as the peer read it.
struct Recorded {
  std::string method, target, body;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
  }
  bool has(const std::string& lowerName) const { return headers.count(lowerName) != 0; }
};

// Answers each request with status, content type and body, then closes the connection.
class RecordingPeer {
 public:
  RecordingPeer()
      : server_([this](int fd) { serve(fd); }) {}
  std::string url(const std::string& path = "/") const {
    return "http://127.0.0.1:" + std::to_string(server_.port()) + path;
  }
  void reply(int status, std::string body, std::string contentType = "application/json") {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = status;
    body_ = std::move(body);
    type_ = std::move(contentType);
  }
  std::vector<Recorded> requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  size_t count() const { return requests().size(); }

 private:
  void serve(int fd) {
    std::string in;
    char buf[8192];
    size_t headEnd;
    while ((headEnd = in.find("\r\n\r\n")) == std::string::npos) {
      if (!net::testing::waitReadable(fd, 5000)) return;
      ssize_t k = ::recv(fd, buf, sizeof buf, 0);
      if (k <= 0) return;
      in.append(buf, static_cast<size_t>(k));
    }
    Recorded r;
    std::string head = in.substr(0, headEnd);
    size_t lineEnd = head.find("\r\n");
    std::string first = head.substr(0, lineEnd);
    size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
    r.method = first.substr(0, sp1);
    r.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
      size_t e = head.find("\r\n", pos);
      if (e == std::string::npos) e = head.size();
      std::string line = head.substr(pos, e - pos);
      size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        r.headers[name] = value;
      }
      pos = e + 2;
    }
    size_t length = r.has("content-length") ? std::stoul(r.header("content-length")) : 0;
    r.body = in.substr(headEnd + 4);
    while (r.body.size() < length && net::testing::waitReadable(fd, 5000)) {
      ssize_t k = ::recv(fd, buf, sizeof buf, 0);
      if (k <= 0) break;
      r.body.append(buf, static_cast<size_t>(k));
    }
    std::string out;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(r);
      out = "HTTP/1.1 " + std::to_string(status_) + " X\r\nContent-Type: " + type_ +
            "\r\nContent-Length: " + std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_;
    }
    net::testing::sendAll(fd, out);
  }

  mutable std::mutex mutex_;
  int status_ = 200;
  std::string body_ = "{}";
  std::string type_ = "application/json";
  std::vector<Recorded> requests_;
  net::testing::LoopbackServer server_;
};

// Runs the main loop until the condition holds (real time; loopback peers answer quickly).
inline bool until(const std::function<bool()>& done) { return gcd::runMainLoopUntil(done, std::chrono::seconds(10)); }

}  // namespace plwatest
