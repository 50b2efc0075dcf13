#pragma once
// A loopback HTTP server of test pages for the web view's tests and benchmarks: pages by
// path (a cookie set with one if asked), each request kept (path, user agent, cookies, its
// head); a page can be held back until the test releases it, so a load stays in flight
// without any timing.
//
// Any thread: the pages and the requests seen are kept under a lock; requests are answered
// on the server's own threads.
//
//   web::testing::PageServer pages;
//   pages.page("/news.html", "<html><body>要闻</body></html>");
//   pages.holdBack("/slow.html");  // stays in flight until pages.release()
//   view->loadRequest(web::URLRequest(pages.url("/news.html")));
#include <sys/socket.h>

#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "WebView.h"
#include "net/LocalHost.h"
#include "net/TestServers.h"

namespace web::testing {

struct SeenRequest {
  std::string method, path, userAgent, cookie;
  std::string head;  // the whole request head, as it came
};

class PageServer {
 public:
  PageServer() = default;
  void page(const std::string& path, std::string html) {
    std::lock_guard l(m_);
    pages_[path] = std::move(html);
  }
  // Requests of path are answered 404 with this page (a server's own not-found page).
  void notFound(const std::string& path, std::string html) {
    std::lock_guard l(m_);
    missing_[path] = std::move(html);
  }
  // Answers of path set this cookie (the header's value: "sid=1; Path=/; HttpOnly").
  void setCookie(const std::string& path, std::string cookie) {
    std::lock_guard l(m_);
    cookies_[path] = std::move(cookie);
  }
  // Requests of path are sent on to location (302).
  void redirect(const std::string& path, std::string location) {
    std::lock_guard l(m_);
    redirects_[path] = std::move(location);
  }
  // Requests of path wait until release() (or the server goes away).
  void holdBack(const std::string& path) {
    std::lock_guard l(m_);
    held_ = path;
  }
  void release() {
    std::lock_guard l(m_);
    held_.clear();
    cv_.notify_all();
  }
  std::string url(const std::string& path) const { return origin() + path; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(server_.port()); }
  std::vector<SeenRequest> seen() {
    std::lock_guard l(m_);
    return seen_;
  }
  ~PageServer() { release(); }

 private:
  static std::string header(const std::string& head, const std::string& name) {
    std::string lower = head;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto at = lower.find("\r\n" + name + ":");
    if (at == std::string::npos) return {};
    auto start = head.find_first_not_of(' ', at + name.size() + 3);
    return head.substr(start, head.find("\r\n", start) - start);
  }
  void serve(int fd) {
    std::string in;
    char buf[4096];
    while (in.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return;
      in.append(buf, static_cast<size_t>(n));
    }
    SeenRequest r;
    r.method = in.substr(0, in.find(' '));
    auto p = in.find(' ') + 1;
    r.path = in.substr(p, in.find(' ', p) - p);
    r.userAgent = header(in, "user-agent");
    r.cookie = header(in, "cookie");
    r.head = in.substr(0, in.find("\r\n\r\n") + 2);
    std::string key = r.path.substr(0, r.path.find('?'));
    std::string body, setCookie;
    bool found = false;
    {
      std::unique_lock l(m_);
      seen_.push_back(r);
      if (auto to = redirects_.find(key); to != redirects_.end()) {
        std::string resp = "HTTP/1.1 302 Found\r\nLocation: " + to->second +
                           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        l.unlock();
        net::testing::sendAll(fd, resp.data(), resp.size());
        return;
      }
      cv_.wait_for(l, std::chrono::seconds(20), [&] { return held_ != key; });
      if (auto c = cookies_.find(key); c != cookies_.end()) setCookie = "\r\nSet-Cookie: " + c->second;
      auto it = pages_.find(key);
      if (it != pages_.end()) {
        body = it->second;
        found = true;
      } else if (auto gone = missing_.find(key); gone != missing_.end()) {
        body = gone->second;
      }
    }
    const bool png = key.size() > 4 && key.compare(key.size() - 4, 4, ".png") == 0;
    std::string resp = std::string(found ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
                       "\r\nContent-Type: " + (png ? "image/png" : "text/html; charset=utf-8") +
                       "\r\nCache-Control: no-store" + setCookie +
                       "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    net::testing::sendAll(fd, resp.data(), resp.size());
  }

  std::mutex m_;
  std::condition_variable cv_;
  std::map<std::string, std::string> pages_;
  std::map<std::string, std::string> redirects_;
  std::map<std::string, std::string> missing_;
  std::map<std::string, std::string> cookies_;
  std::vector<SeenRequest> seen_;
  std::string held_;
  net::testing::LoopbackServer server_{[this](int fd) { serve(fd); }};
};

// This process's children still running (an ended one not yet reaped left out), each as its
// /proc folder and the name the kernel gives it (its first 15 characters: the engine's are
// "WebKitWebProces" and "WebKitNetworkPr").
struct Child {
  std::filesystem::path proc;
  std::string name;
};
inline std::vector<Child> runningChildren() {
  std::vector<Child> out;
  const std::string self = std::to_string(::getpid());
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(e.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (name) state ppid: the name may hold blanks, the parent follows its ")".
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 2 > line.size()) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string state, ppid;
    rest >> state >> ppid;
    if (ppid == self && state != "Z") out.push_back({e.path(), line.substr(open + 1, close - open - 1)});
  }
  return out;
}
// How many of them have a name beginning so.
inline int runningChildren(const std::string& namePrefix) {
  int n = 0;
  for (const Child& c : runningChildren()) n += c.name.rfind(namePrefix, 0) == 0;
  return n;
}

// As in the app, whose start names its local servers' pages as its own: here none are, so
// every page of this machine is an outside one while it lives.
struct NoAppPagesScope {
  NoAppPagesScope() { web::WebView::setAppPageRule([](const std::string&) { return false; }); }
  ~NoAppPagesScope() { web::WebView::setAppPageRule(nullptr); }
  NoAppPagesScope(const NoAppPagesScope&) = delete;
  NoAppPagesScope& operator=(const NoAppPagesScope&) = delete;
};

// The test's own servers (stand-ins for outside sites and services on loopback) count as
// the program's configured servers while it lives, besides whatever the rule before named.
struct ConfiguredServersScope {
  explicit ConfiguredServersScope(std::vector<std::string> origins) {
    auto before = std::make_shared<std::function<bool(const std::string&)>>();
    *before = web::WebView::setConfiguredServerRule([origins, before](const std::string& url) {
      auto o = net::browserOriginOf(url);
      for (const auto& origin : origins)
        if (o && o == net::browserOriginOf(origin)) return true;
      return *before && (*before)(url);
    });
    previous_ = before;
  }
  ~ConfiguredServersScope() { web::WebView::setConfiguredServerRule(*previous_); }
  ConfiguredServersScope(const ConfiguredServersScope&) = delete;
  ConfiguredServersScope& operator=(const ConfiguredServersScope&) = delete;

 private:
  std::shared_ptr<std::function<bool(const std::string&)>> previous_;
};

// A name other than the spellings of this machine that the system's resolver maps to one
// of its addresses (a hosts-file alias); empty when the machine has none.
inline std::string nameResolvedHere() {
  std::ifstream hosts("/etc/hosts");
  std::string line;
  while (std::getline(hosts, line)) {
    std::istringstream in(line.substr(0, line.find('#')));
    std::string address, name;
    if (!(in >> address) || !net::isLocalAddressLiteral(address)) continue;
    while (in >> name)
      if (!net::isLocalHostName(name)) return name;
  }
  return {};
}

// Spellings of a port of this machine that a URL parser and a browser read apart.
inline std::vector<std::string> localSpellings(const std::string& port, const std::string& path = "/hop") {
  return {"http://localhost:" + port + path,
          "http://127.0.0.1:" + port + path,
          "http://LOCALHOST.:" + port + path,
          "http://localhost:" + port + "\\@outside.example" + path,
          "http://outside.example@127.0.0.1:" + port + path,
          "http:\\\\localhost:" + port + path,
          "http://local\thost:" + port + path,
          "http://%6c%6f%63%61%6c%68%6f%73%74:" + port + path,
          "http://2130706433:" + port + path,
          "http://0x7f.1:" + port + path,
          "http://[::1]:" + port + path};
}

// Has the view's page navigate to each target by script and in a frame (the engine decides
// those on the spot; links and forms ask the view's delegate first, which may refuse on its
// own), and returns those the navigation rule did not refuse (waiting for each, bounded).
inline std::vector<std::string> navigationsNotRefused(web::WebView& view, const std::vector<std::string>& targets,
                                                      const std::function<std::string(const std::string&)>& quote) {
  std::vector<std::string> out;
  const char* ways[] = {"location.href = U;",
                        "var i = document.createElement('iframe'); i.src = U; document.body.appendChild(i);"};
  for (const auto& t : targets) {
    for (const char* way : ways) {
      uint64_t before = view.refusedNavigations();
      view.evaluateJavaScript("(function () { var U = " + quote(t) + "; " + way + " })()");
      if (!web::WebView::waitFor([&] { return view.refusedNavigations() > before; }, 10)) out.push_back(t + " (" + way + ")");
    }
  }
  return out;
}

}  // namespace web::testing
