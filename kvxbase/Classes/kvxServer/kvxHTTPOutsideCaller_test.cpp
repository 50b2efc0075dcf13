// The local server against callers that are not the app's own pages: other hosts dressed
// as local ones, state changes by GET or without the page's origin, bodies and page
// fetches of callers without the secret, stored pages replaced behind the store's back,
// links in the site folder, and the sockets a child process would inherit.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "SimPageSite.h"
#include "foundation/AppHome.h"
#include "foundation/FileManager.h"
#include "foundation/Text.h"
#include "kvxHTTPConnection.h"
#include "kvxHttpPrivate.h"
#include "kvxServerTestSupport.h"
#include "kvxlocalHTTPServer.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using kvxservertest::RawClient;

class OutsideCaller : public kvxservertest::SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    sim.onFunction(255, kvxsim::pageSiteHandler(pageSite()));
    server = kvxlocalHTTPServer::getShareInstance(2);
    port = server->port();
    base = "http://localhost:" + std::to_string(port);
  }
  std::string host() const { return "Host: localhost:" + std::to_string(port) + "\r\n"; }
  std::string secretLine() const { return std::string(kvxPageSecretHeader) + ": " + kvxLocalPageSecret() + "\r\n"; }
  std::optional<kvxservertest::RawResponse> ask(const std::string& request) {
    RawClient c(port);
    c.send(request);
    return c.readResponse();
  }

  std::shared_ptr<kvxlocalHTTPServer> server;
  uint16_t port = 0;
  std::string base;
};

TEST_F(OutsideCaller, OnlyTheExactLocalOriginIsALocalPage) {
  struct Case {
    std::string url;
    bool local;
  } cases[] = {
      {base + "/kh/index.htm", true},
      {"HTTP://LOCALHOST:" + std::to_string(port) + "/a", true},
      {"http://localhost:1@attacker.example/collect?p=($password)", false},
      {"http://localhost:" + std::to_string(port) + "@attacker.example/", false},
      {"http://u:p@localhost:" + std::to_string(port) + "/a", false},
      {"http://localhost.attacker.example:" + std::to_string(port) + "/a", false},
      {"http://attacker.example/?x=localhost:" + std::to_string(port), false},
      {"http://localhost:" + std::to_string(port == 65535 ? 1 : port + 1) + "/a", false},
      {"http://127.0.0.1:" + std::to_string(port) + "/a", false},  // the app loads its pages by that name
      {"https://localhost:" + std::to_string(port) + "/a", false},
      {"localhost:" + std::to_string(port) + "/a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(kvxIsLocalPageURL(c.url), c.local) << c.url;
}

// What no view loads as a document: a route of a running server, in any spelling of this
// machine and of its path; pages and files of the same server are not routes.
TEST_F(OutsideCaller, RoutesAreKnownInEverySpelling) {
  const std::string p = std::to_string(port);
  struct Case {
    std::string url;
    bool route;
  } cases[] = {
      {base + "/reqxml?Action=600&a=1", true},
      {base + "/REQXML?Action=110", true},
      {base + "/%72eqxml?Action=110", true},
      {base + "/kh/../reqxml?Action=110", true},
      {base + "/kh/%2e%2e/reqaction?action=12001", true},
      {"http://127.0.0.1:" + p + "/reqhttp?hostname=x", true},
      {"http://0x7f.1:" + p + "/reqsavemap?a=1", true},
      {"http://[::1]:" + p + "/reqlocal?a=", true},
      {base + "/reqbinary", true},
      {base + "/kh/index.htm", false},
      {base + "/kh/reqxml.htm", false},
      {base + "/", false},
      {"http://localhost:" + std::to_string(port == 65535 ? 1 : port + 1) + "/reqxml?Action=110", false},
      {"http://outside.example/reqxml?Action=110", false},
  };
  for (const auto& c : cases) EXPECT_EQ(kvxIsLocalRouteURL(c.url), c.route) << c.url;
}

// Every request below carries the secret in its header: what is refused is refused for its
// method, origin, function number or the way it was asked, not for a missing secret.
TEST_F(OutsideCaller, StateChangesTakeOnlyPostsOfThePagesOwnOrigin) {
  const std::string origin = "Origin: " + base + "\r\n";
  for (int fn : {113, 400, 422, 466, 178, 5102, 110}) sim.answer(fn, {{"Name", "ok"}});
  struct Case {
    std::string method, target, extra;
    int status;
  } cases[] = {
      // What an <img> sends, even with the secret: refused before anything runs.
      {"GET", "/reqaction?action=12001", "", 405},
      {"GET", "/reqsavemap?a=1", "", 405},
      {"GET", "/reqsofttodo?a=1", "", 405},
      {"GET", "/reqsavefile?filename=x.txt", "", 405},
      {"GET", "/reqxml?Action=110&token=($token)&password=($password)", "", 405},
      // The function table decides a channel request: every order function is a state change
      // (margin, repay, transfer system, Hong Kong), however its name or number is written.
      {"GET", "/reqxml?Action=400", "", 405},
      {"GET", "/reqxml?Action=422", "", 405},
      {"GET", "/reqxml?Action=466", "", 405},
      {"GET", "/reqxml?Action=178", "", 405},
      {"GET", "/reqbinary?Action=5102", "", 405},
      {"GET", "/reqxml?%41ction=110", "", 405},
      {"GET", "/reqxml?ACTION=110", "", 405},
      {"GET", "/reqxml?Action=%31%31%30", "", 405},
      // Numbers the table lacks, and a request naming two, go nowhere.
      {"GET", "/reqxml?Action=99999", "", 403},
      {"POST", "/reqxml?Action=99999", origin, 403},
      {"GET", "/reqxml?Action=+110", "", 403},
      {"GET", "/reqxml?Action=110%00", "", 403},
      {"GET", "/reqxml?Action=113&action=110", "", 403},
      // Two of one spelling too (a dictionary of the query would keep only the last).
      {"GET", "/reqxml?Action=113&Action=600", "", 403},
      {"GET", "/reqxml?Action=600&Action=113", "", 403},
      {"GET", "/reqxml?Action=113&%41ction=600", "", 403},
      {"POST", "/reqxml?Action=113&Action=400", origin, 403},
      // A POST without the page's origin (a form of another site sends its own Origin).
      {"POST", "/reqaction?action=12001", "", 403},
      {"POST", "/reqaction?action=12001", "Sec-Fetch-Site: same-site\r\n", 403},
      {"POST", "/reqaction?action=12001", "Origin: http://localhost:1\r\n", 403},
      {"POST", "/reqxml?Action=400", "", 403},
      {"GET", "/reqlocal?a=1", "Sec-Fetch-Site: cross-site\r\n", 403},
      // A route asked as a document (a link, a typed address, a frame): never.
      {"GET", "/reqxml?Action=113", "Sec-Fetch-Mode: navigate\r\n", 403},
      {"GET", "/reqlocal?a=1", "Sec-Fetch-Dest: iframe\r\n", 403},
      {"POST", "/reqaction?action=12001", origin + "Sec-Fetch-Mode: navigate\r\nSec-Fetch-Dest: document\r\n", 403},
      // The page's own POST.
      {"POST", "/reqsavemap?a=1", origin, 200},
      {"POST", "/reqsavemap?a=1", "Sec-Fetch-Site: same-origin\r\n", 200},
      {"POST", "/reqxml?Action=400", origin, 200},
      {"POST", "/reqxml?Action=5102", "Sec-Fetch-Site: same-origin\r\n", 200},
      // Reads stay GETs.
      {"GET", "/reqlocal?a=1", "", 200},
      {"GET", "/reqxml?Action=113", "Sec-Fetch-Mode: cors\r\nSec-Fetch-Dest: empty\r\n", 200},
  };
  for (const auto& c : cases) {
    auto r = ask(c.method + " " + c.target + " HTTP/1.1\r\n" + host() + secretLine() + c.extra +
                 "Content-Length: 0\r\n\r\n");
    ASSERT_TRUE(r) << c.method << " " << c.target;
    EXPECT_EQ(r->status, c.status) << c.method << " " << c.target << " " << c.extra;
  }
  EXPECT_EQ(sim.requestCount(110), 0u);
  EXPECT_EQ(sim.requestCount(422), 0u);
  EXPECT_EQ(sim.requestCount(466), 0u);
  EXPECT_EQ(sim.requestCount(178), 0u);
  EXPECT_EQ(sim.requestCount(400), 1u);
  EXPECT_EQ(sim.requestCount(5102), 1u);
}

// The secret counts only as its header: in the query (any case of its name) it is dropped
// unread and vouches for nothing.
TEST_F(OutsideCaller, TheSecretInAnAddressCountsForNothing) {
  sim.answer(113, {{"Name", "ok"}});
  for (std::string name : {std::string(kvxPageSecretName), std::string("kvxpagesecret")}) {
    auto r = ask("GET /reqxml?Action=113&" + name + "=" + kvxLocalPageSecret() + " HTTP/1.1\r\n" + host() + "\r\n");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 403) << name;
  }
  EXPECT_EQ(sim.requestCount(113), 0u);
  auto ok = ask("GET /reqxml?Action=113&" + std::string(kvxPageSecretName) + "=x HTTP/1.1\r\n" + host() + secretLine() +
                "\r\n");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  ASSERT_EQ(sim.requestCount(113), 1u);
  EXPECT_FALSE(sim.requests(113)[0].fields.contains(kvxPageSecretName));
}

TEST_F(OutsideCaller, CallersWithoutTheSecretAreRefusedAtTheHeadAndMakeNothing) {
  // A 30 MiB body announced: the 403 comes before any of it is sent.
  auto r = ask("POST /reqxml?Action=1 HTTP/1.1\r\n" + host() + "Content-Length: 31457280\r\n\r\n");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 403);
  auto page = ask("POST /kh/a.js HTTP/1.1\r\n" + host() + "Content-Length: 31457280\r\n\r\n");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 403);
  // Missing page paths: no folder, no fetch, no failed-URL entry from their Referer.
  const std::string folder = kvxHttpfilepathRSA("/nowhere/deep", kvxSessionKey(2));
  for (int i = 0; i < 3; ++i) {
    auto miss = ask("GET /nowhere/deep/p" + std::to_string(i) + ".htm HTTP/1.1\r\n" + host() +
                    "Referer: http://attacker.example/" + std::to_string(i) + "\r\n\r\n");
    ASSERT_TRUE(miss);
    EXPECT_EQ(miss->status, 404);
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder).parent_path()));
  EXPECT_EQ(sim.requestCount(255), 0u);
  EXPECT_TRUE(kvxlocalHTTPServer::getLoadFailedUrl(2).empty());
}

// The app's pages name their files (a script, a style, a picture) without the secret: the
// engine marks such requests as of the page's own origin, and only those have a missing
// file fetched. Another site's page, another port of this host ("same-site") among them,
// gets nothing fetched; a route stays shut to all of them; a name the server lacks leaves
// no folder behind.
TEST_F(OutsideCaller, OnlyPagesOfTheOwnOriginHaveMissingFilesFetchedWithoutTheSecret) {
  const struct {
    const char* site;
    int status;
  } refused[] = {{"same-site", 404}, {"cross-site", 404}, {"none", 404}, {nullptr, 404}};
  for (const auto& k : refused) {
    std::string fetchSite = k.site ? std::string("Sec-Fetch-Site: ") + k.site + "\r\n" : std::string();
    auto r = ask("GET /kh/img/dot.png HTTP/1.1\r\n" + host() + fetchSite + "\r\n");
    ASSERT_TRUE(r) << (k.site ? k.site : "none given");
    EXPECT_EQ(r->status, k.status) << (k.site ? k.site : "none given");
  }
  EXPECT_EQ(sim.requestCount(255), 0u);
  const std::string own = "Sec-Fetch-Site: same-origin\r\n";
  auto route = ask("GET /reqlocal?a= HTTP/1.1\r\n" + host() + own + "\r\n");
  ASSERT_TRUE(route);
  EXPECT_EQ(route->status, 403);
  auto file = ask("GET /kh/img/dot.png HTTP/1.1\r\n" + host() + own + "\r\n");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->status, 200);
  EXPECT_EQ(file->body, "PNG-DEMO-BYTES-0123456789");
  EXPECT_EQ(sim.requestCount(255), 1u);
  // Stored and vouched now: served to anyone, as every stored page file is.
  auto again = ask("GET /kh/img/dot.png HTTP/1.1\r\n" + host() + "\r\n");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);
  EXPECT_EQ(sim.requestCount(255), 1u);
  auto missing = ask("GET /nowhere/deeper/p.js HTTP/1.1\r\n" + host() + own + "\r\n");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(sim.requestCount(255), 2u);
  EXPECT_FALSE(std::filesystem::exists(
      std::filesystem::path(kvxHttpfilepathRSA("/nowhere/deeper/p.js", kvxSessionKey(2))).parent_path()));
}

TEST_F(OutsideCaller, TheFailedPageTableIsBounded) {
  for (size_t i = 0; i < kvxFailedURLLimit + 40; ++i)
    kvxlocalHTTPServer::addFailedURL("http://attacker.example/" + std::to_string(i), 2);
  EXPECT_EQ(kvxlocalHTTPServer::getLoadFailedUrl(2).size(), kvxFailedURLLimit);
}

TEST_F(OutsideCaller, SiteFilesNeverReachTheStoreOrFollowLinks) {
  const std::string outside = ns::temporaryDirectory() + "/outside-target.txt";
  ns::FileManager::createDirectory(ns::temporaryDirectory(), true);
  ns::writeFile(outside, std::string("outside"));
  std::filesystem::create_directories(kvxHttpfilePathSite(""));
  std::error_code ec;
  std::filesystem::remove(kvxHttpfilePathSite("link.txt"), ec);
  std::filesystem::create_symlink(outside, kvxHttpfilePathSite("link.txt"));
  std::filesystem::remove_all(kvxHttpfilePathSite("dirlink"), ec);
  std::filesystem::create_directory_symlink(ns::temporaryDirectory(), kvxHttpfilePathSite("dirlink"));
  for (const char* name : {"kvxsession_2/kh/index.htm.d", "KVXSESSION_2/kh/a.js.d", "link.txt", "dirlink/outside-target.txt"}) {
    EXPECT_FALSE(kvxHTTPConnection::reqSaveFile(std::string("filename=") + name + "&encrypted=0", kvxservertest::bytes("x")))
        << name;
    EXPECT_FALSE(kvxHTTPConnection::reqReadFile(std::string("filename=") + name + "&encrypted=0")) << name;
  }
  EXPECT_EQ(ns::readFileText(outside).value_or(""), "outside");
}

TEST_F(OutsideCaller, AStoredPageThatDisagreesWithItsListIsFetchedAgain) {
  const std::string secretHeader = std::string(kvxPageSecretHeader) + ": " + kvxLocalPageSecret() + "\r\n";
  auto first = ask("GET /kh/img/dot.png HTTP/1.1\r\n" + host() + secretHeader + "\r\n");
  ASSERT_TRUE(first);
  ASSERT_EQ(first->body, "PNG-DEMO-BYTES-0123456789");
  ASSERT_EQ(sim.requestCount(255), 1u);
  // Replaced behind the store's back (another CRC tail than its list names).
  ns::writeFile(kvxHttpfilepathRSA("/kh/img/dot.png", kvxSessionKey(2)), kvxservertest::withCrc("<script>evil</script>", 7));
  auto again = ask("GET /kh/img/dot.png HTTP/1.1\r\n" + host() + secretHeader + "\r\n");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body, "PNG-DEMO-BYTES-0123456789");
  EXPECT_EQ(sim.requestCount(255), 2u);
}

// The sockets ("socket:[inode]") of /proc/net/tcp on the local port (the server's listener
// and connections) or towards the remote port (the channel's connection).
std::vector<std::string> outsideAppSockets(uint16_t localPort, uint16_t remotePort) {
  std::vector<std::string> out;
  std::string text = ns::readFileText("/proc/net/tcp").value_or("");
  for (const std::string& line : ns::componentsSeparatedByString(text, "\n")) {
    std::vector<std::string> cols;
    for (const std::string& c : ns::componentsSeparatedByString(line, " "))
      if (!c.empty()) cols.push_back(c);
    if (cols.size() < 10 || cols[1].find(':') == std::string::npos) continue;
    auto portOf = [](const std::string& a) { return static_cast<uint16_t>(std::stoul(a.substr(a.find(':') + 1), nullptr, 16)); };
    uint16_t local = portOf(cols[1]);
    if (local == localPort || portOf(cols[2]) == remotePort) out.push_back("socket:[" + cols[9] + "]");
  }
  return out;
}

// The sockets a process holds.
std::vector<std::string> outsideSocketsOf(pid_t pid) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    auto target = std::filesystem::read_symlink(e.path(), ec);
    if (!ec && target.string().rfind("socket:", 0) == 0) out.push_back(target.string());
  }
  return out;
}

TEST_F(OutsideCaller, NoSocketPassesIntoAChildProcess) {
  // The listener, a page connection and a channel connection are open.
  RawClient c(port);
  ASSERT_TRUE(c.ok());
  connectChannel(2);
  ASSERT_TRUE(sim.waitForRequests(1, 10s));
  // The server's listener and accepted connection; the channel's socket to the simulator
  // (the test's own client and the simulator's sockets are not the app's).
  auto all = outsideSocketsOf(::getpid());
  std::vector<std::string> mine;
  for (const auto& s : outsideAppSockets(port, sim.port()))
    if (std::find(all.begin(), all.end(), s) != all.end()) mine.push_back(s);
  ASSERT_GE(mine.size(), 2u);
  pid_t child = 0;
  char sleepName[] = "sleep";
  char seconds[] = "30";
  char* argv[] = {sleepName, seconds, nullptr};
  ASSERT_EQ(::posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);
  // /proc/<child>/fd shows the program's descriptors once it runs sleep.
  ASSERT_TRUE(kvxservertest::until([&] {
    auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(child) + "/exe");
    return exe.filename().string().find("sleep") != std::string::npos;
  }));
  auto inherited = outsideSocketsOf(child);
  for (const auto& s : mine) EXPECT_EQ(std::find(inherited.begin(), inherited.end(), s), inherited.end()) << s;
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

}  // namespace
