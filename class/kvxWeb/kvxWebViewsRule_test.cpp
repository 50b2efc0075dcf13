// Every view of the app that shows pages is a platform web view (web::WebView), whose one
// navigation rule holds for the program's loads and the page's own alike (the platform's
// engine tests check the rule; the card and browser tests check it in their views). This
// lists the views: a file that makes a web view or takes a web view's decisions and is not
// listed fails, as does a listed one that no longer does, or any code that drives the engine
// around the platform view.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "kvx_testing.h"

namespace {

namespace fs = std::filesystem;

// The views, by the file that makes the web view or decides its navigations.
const std::map<std::string, const char*>& listedViews() {
  static const std::map<std::string, const char*> views = {
      {"class/kvxWeb/kvxHTTPWebView.h",
       "the hybrid browser (every local-page screen, the side panels, mine, trade main)"},
      {"class/kvxWeb/kvxNativeWebViewController.h", "the native page screen (10060)"},
      {"class/kvxWeb/kvxUIDocumentViewController.h", "the document viewer"},
      {"class/im/JQIMOfficalDetailViewController.h", "the card, rich-message and service-menu view"},
      {"class/im/JQIMOfficalDetailViewController.cpp", "the card, rich-message and service-menu view"},
      {"class/news/ZWebDetailController.h", "the news detail"},
      {"class/news/ZWebDetailController.cpp", "the news detail and its measuring page"},
      {"class/camera/base/QuvelWebViewController.h", "the account-opening container"},
      {"class/camera/base/QuvelWebViewController.cpp", "the account-opening container"},
      {"class/brokerage/PLWANewsWebViewController.h", "the brokerage news page"},
      {"class/brokerage/PLWANewsWebViewController.cpp", "the brokerage news page"},
      {"class/brokerage/PLWAAppConfigActions.cpp", "the configured page action's view"},
  };
  return views;
}

// Plain searches, not std::regex: over every source file regex matching was nearly all of
// this case's time under the sanitizers. wholeWord: the token ends where a name would (\b).
bool viewsRuleHas(const std::string& text, const std::string& token, bool wholeWord = false) {
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + 1)) {
    const size_t end = at + token.size();
    if (!wholeWord || end == text.size() || !(std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
      return true;
  }
  return false;
}

std::string fileText(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(WebViewsRule, EveryViewThatShowsPagesIsAPlatformWebViewAndListed) {
  const fs::path root = kvx::testing::sourceDir();
  auto makesView = [](const std::string& text) {
    return viewsRuleHas(text, "make_shared<web::WebView>") || viewsRuleHas(text, "public web::WebView", true) ||
           viewsRuleHas(text, "public web::WebViewDelegate", true);
  };
  auto drivesEngine = [](const std::string& text) {
    return viewsRuleHas(text, "webkit_web_view") || viewsRuleHas(text, "WebKitWebView") ||
           viewsRuleHas(text, "webkit2/webkit2.h");
  };
  std::set<std::string> found;
  for (const char* top : {"app", "class", "frameworks", "JQIMSDK", "kvxbase"}) {
    for (const auto& e : fs::recursive_directory_iterator(root / top)) {
      if (!e.is_regular_file()) continue;
      const std::string ext = e.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      const std::string rel = fs::relative(e.path(), root).generic_string();
      if (rel.find("_test") != std::string::npos) continue;
      const std::string text = fileText(e.path());
      EXPECT_FALSE(drivesEngine(text)) << rel << " drives the engine around the platform view";
      if (makesView(text)) found.insert(rel);
    }
  }
  for (const auto& f : found) EXPECT_TRUE(listedViews().count(f)) << f << " shows pages: list it here";
  for (const auto& [f, what] : listedViews())
    EXPECT_TRUE(found.count(f)) << f << " (" << what << ") is listed but shows no pages now";
}

}  // namespace
