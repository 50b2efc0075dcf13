// The shipped hybrid site: every link, script, style sheet and route a page names goes
// somewhere: a file of the site, a router number pages may open, a route of the local
// server, or a function the demo server answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "SimNews.h"
#include "SimOptionChain.h"
#include "SimPriceAlert.h"
#include "SimTestRequest.h"
#include "foundation/FileManager.h"
#include "foundation/Text.h"
#include "foundation/Value.h"
#include "kvxHTTPConnection.h"
#include "kvxPageRoutes.h"
#include "kvxRouterAllowList.h"
#include "kvxRouterStandIn_test.h"
#include "kvx_testing.h"

namespace {

namespace fs = std::filesystem;

fs::path sitePagesRoot() { return kvx::testing::sourceDir() / "resources/kvx.bundle/site"; }

struct SitePagesLink {
  fs::path file;  // the page or script that names it
  std::string target;
};

std::string sitePagesDecodeAmp(std::string s) { return ns::replaceOccurrences(s, "&amp;", "&"); }

// Every name a page or script gives: attributes that load or link, and quoted site paths
// and routes inside scripts.
std::vector<SitePagesLink> sitePagesLinks() {
  static const std::regex attribute(R"re(\b(?:href|src|action)\s*=\s*"([^"]*)")re", std::regex::icase);
  static const std::regex quoted(R"re(["']((?:/|[A-Za-z0-9_]+\.html?)[^"'\s]*)["'])re");
  std::vector<SitePagesLink> out;
  for (const auto& e : fs::recursive_directory_iterator(sitePagesRoot())) {
    if (!e.is_regular_file()) continue;
    const std::string ext = e.path().extension().string();
    if (ext != ".html" && ext != ".htm" && ext != ".js") continue;
    std::string text = ns::readFileText(e.path().string()).value_or("");
    if (ext != ".js")
      for (std::sregex_iterator it(text.begin(), text.end(), attribute), end; it != end; ++it)
        out.push_back({e.path(), sitePagesDecodeAmp((*it)[1].str())});
    // Scripts: the inline ones of a page and the files.
    std::string scripts;
    if (ext == ".js") {
      scripts = text;
    } else {
      static const std::regex inline_(R"(<script>([\s\S]*?)</script>)");
      for (std::sregex_iterator it(text.begin(), text.end(), inline_), end; it != end; ++it) scripts += (*it)[1].str();
    }
    for (std::sregex_iterator it(scripts.begin(), scripts.end(), quoted), end; it != end; ++it)
      out.push_back({e.path(), (*it)[1].str()});
  }
  return out;
}

std::map<std::string, std::string> sitePagesQuery(const std::string& target) {
  std::map<std::string, std::string> out;
  size_t q = target.find('?');
  if (q == std::string::npos) return out;
  for (const auto& piece : ns::componentsSeparatedByString(target.substr(q + 1), "&")) {
    size_t eq = piece.find('=');
    if (eq == std::string::npos) out[piece] = "";
    else out[piece.substr(0, eq)] = piece.substr(eq + 1);
  }
  return out;
}

// The site file a path names, from the page's folder (relative) or the site root.
bool sitePagesFileExists(const fs::path& from, std::string path) {
  path = path.substr(0, path.find_first_of("?#"));
  if (path.empty()) return false;
  fs::path p = path[0] == '/' ? sitePagesRoot() / path.substr(1) : from.parent_path() / path;
  p = p.lexically_normal();
  const std::string root = sitePagesRoot().lexically_normal().string();
  return p.string().rfind(root, 0) == 0 && fs::is_regular_file(p);
}

// The demo server's trade functions the trade pages ask: lists (113 and 152 the day's and
// the open orders, 116 and 402 funds, 117 and 403 positions, 404 credit orders, 5106 connect
// holdings, 5410 the options positions) and the withdraws (120, 401). The engine test asks
// each of them.
bool sitePagesTradeFunction(int64_t n) {
  for (int64_t f : {113, 116, 117, 120, 152, 401, 402, 403, 404, 5106, 5410})
    if (n == f) return true;
  return false;
}

// A function of the demo option chain (the options pages ask for the months).
bool sitePagesChainFunction(int64_t n) {
  return kvxsim::OptionChain::demo().handles(kvxsim::simRequest(static_cast<int>(n)));
}

// The information server's detail of a pushed message (the push detail page asks it).
constexpr int64_t kSitePagesPushDetail = 41048;

// "" when the link goes somewhere, else why not. A router number is judged by its rows: the
// page screens' own, the quote and trade screens' stood in (the whole table's test checks those).
std::string sitePagesWhyNot(const SitePagesLink& l) {
  kvxRegisterPageScreenRoutes();
  systest::registerScreenFoldersOutsideStandIn();
  const std::string& t = l.target;
  const std::string lower = ns::lowercaseString(t);
  if (lower.rfind("/reqaction", 0) == 0) {
    auto q = sitePagesQuery(t);
    if (!q.count("action")) return "no action number";
    int64_t n = ns::textIntegerValue(q["action"]);
    // A screen, or a function pages may ask for that asks the user itself (the logout).
    const kvxOutsideAccess access = kvxOutsideAccessOf(n);
    if (access != kvxOutsideAccess::Screen && access != kvxOutsideAccess::PageFunction)
      return "router number pages may not open: " + q["action"];
    // The page screen's page must be there too, as must a site page another screen is to show.
    if (n == 10061 && !sitePagesFileExists(l.file, q["url"])) return "page screen of a missing page: " + q["url"];
    if (q["url"].rfind("/", 0) == 0 && !sitePagesFileExists(l.file, q["url"])) return "screen of a missing page: " + q["url"];
    return "";
  }
  if (lower.rfind("/reqxml", 0) == 0) {
    auto q = sitePagesQuery(t);
    int64_t n = ns::textIntegerValue(q["Action"]);
    if (n != kvxsim::kSimNewsList && n != kvxsim::kSimNewsArticle && n != kvxsim::kSimPriceAlert &&
        n != kSitePagesPushDetail && !sitePagesTradeFunction(n) && !sitePagesChainFunction(n))
      return "a function the demo server does not answer";
    return "";
  }
  if (lower.rfind("/req", 0) == 0)
    return kvxHTTPConnection::isRoutePath(lower.substr(0, lower.find('?'))) ? "" : "no such route";
  if (lower.find("://") != std::string::npos || lower.rfind("//", 0) == 0) return "outside the site";
  if (lower.rfind("javascript:", 0) == 0 || lower.rfind("#", 0) == 0 || lower.find(':') != std::string::npos)
    return "goes nowhere";
  return sitePagesFileExists(l.file, t) ? "" : "no such file";
}

TEST(SitePages, EveryLinkGoesSomewhere) {
  auto links = sitePagesLinks();
  ASSERT_GT(links.size(), 20u);
  std::set<std::string> files;
  for (const auto& l : links) {
    files.insert(l.file.filename().string());
    EXPECT_EQ(sitePagesWhyNot(l), "") << l.file.lexically_relative(sitePagesRoot()) << ": " << l.target;
  }
  // The walk saw the pages the tabs open and the scripts they load.
  for (const char* f : {"index.html", "set_index.html", "zx_jrtt.html", "zx_ssgd.html", "zx_zxg.html", "zx_gsyj.html",
                        "zx_article.html", "zx.js", "hq_warning_set.html", "chicang.html", "chicang_detail.html",
                        "withdraw.html", "withdraw_detail.html", "trade.js"})
    EXPECT_TRUE(files.count(f)) << f;
}

// The detail screen's 预警 opens the page the app's addresses name: a page of the site.
TEST(SitePages, TheAlertPageTheAddressesNameIsShipped) {
  std::string table = ns::readFileText((kvx::testing::sourceDir() / "resources/kvx.bundle/kvxapphttp.strings").string()).value_or("");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(table, m, std::regex(R"re("kvxurl_hq_warning_set"\s*=\s*"([^"]*)")re")));
  EXPECT_TRUE(sitePagesFileExists(sitePagesRoot() / "index.html", m[1].str())) << m[1].str();
}

TEST(SitePages, TheWalkerRefusesLinksThatGoNowhere) {
  const fs::path page = sitePagesRoot() / "zx/zx_jrtt.html";
  struct Case {
    std::string target;
    bool ok;
  } cases[] = {
      {"zx.css", true},
      {"/zx/zx.js", true},
      {"zx_article.html?id=101", true},
      {"/reqaction?action=12342", true},
      {"/reqaction?action=10061&fullscreen=1&url=/set/set_index.html", true},
      {"/reqaction?action=10061&url=/set/none.html", false},
      {"/reqaction?action=5811", false},  // asks the user first: no plain entry
      {"/reqaction?action=10302", true},  // the logout, which asks itself
      {"/reqaction?action=99999", false},
      {"/reqaction", false},
      {"/reqxml?Action=34101", true},
      {"/reqxml?Action=34999", false},
      {"/reqxml?Action=117&tokentype=0", true},
      {"/reqxml?Action=118&tokentype=0", false},
      {"/reqaction?action=12341&url=/trade/pt/withdraw_detail.html", true},
      {"/reqaction?action=12341&url=/trade/pt/none.html", false},
      {"/reqlocal?jyloginflag=", true},
      {"/reqnothing", false},
      {"zx_none.html", false},
      {"../../../CMakeLists.txt", false},
      {"", false},
      {"#", false},
      {"javascript:void(0)", false},
      {"http://cdn.example.com/a.js", false},
      {"//cdn.example.com/a.js", false},
      {"tel:95555", false},
  };
  for (const auto& c : cases) EXPECT_EQ(sitePagesWhyNot({page, c.target}).empty(), c.ok) << c.target;
}

// The trade screens open the pages the strings table names: each must be in the site.
TEST(SitePages, EveryTradePageTheStringsTableNamesIsThere) {
  std::string table = ns::readFileText((kvx::testing::sourceDir() / "resources/kvx.bundle/kvxapphttp.strings").string())
                          .value_or("");
  static const std::regex entry(R"re("(kvxurl_(?:pt|fjjj|xy|hk|ggqq)_[a-z_]+)"\s*=\s*"([^"]*)")re");
  std::set<std::string> seen;
  for (std::sregex_iterator it(table.begin(), table.end(), entry), end; it != end; ++it) {
    const std::string key = (*it)[1].str();
    std::string path = (*it)[2].str();
    seen.insert(key);
    // "10061/?...&&url=PATH" opens a page screen of PATH.
    if (size_t u = path.find("url="); u != std::string::npos) path = path.substr(u + 4);
    path = path.substr(0, path.find_first_of("?%"));
    EXPECT_TRUE(fs::is_regular_file(sitePagesRoot() / path.substr(1))) << key << ": " << path;
  }
  for (const char* key : {"kvxurl_pt_chicang", "kvxurl_pt_chicang_detail", "kvxurl_pt_withdraw", "kvxurl_pt_withdraw_detail",
                          "kvxurl_pt_tszl_sh", "kvxurl_fjjj_chicang", "kvxurl_fjjj_withdraw", "kvxurl_xy_chicang",
                          "kvxurl_xy_chicang_detail", "kvxurl_xy_withdraw", "kvxurl_xy_withdraw_detail", "kvxurl_hk_chicang",
                          "kvxurl_hk_withdraw", "kvxurl_ggqq_chicang", "kvxurl_ggqq_withdraw"})
    EXPECT_TRUE(seen.count(key)) << key;
}

TEST(SitePages, TheMinePageNamesItsEntries) {
  std::string html = ns::readFileText((sitePagesRoot() / "mall/project/views/index.html").string()).value_or("");
  std::map<std::string, std::string> entries;
  static const std::regex entry(R"re(data-action="/reqaction\?action=(\d+)[^"]*"[^>]*>([^<]+)</a>)re");
  for (std::sregex_iterator it(html.begin(), html.end(), entry), end; it != end; ++it)
    entries[(*it)[2].str()] = (*it)[1].str();
  EXPECT_EQ(entries, (std::map<std::string, std::string>{{"登录", "10401"},
                                                         {"持仓", "12342"},
                                                         {"委托", "12341"},
                                                         {"银证转账", "12330"},
                                                         {"退出登录", "10302"},
                                                         {"设置", "10061"}}));
}

}  // namespace
