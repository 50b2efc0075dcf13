#pragma once
// The least of the framework web page screen: a screen under a title bar that shows its
// web view (kvxWebView, a browser with its stack of pages), loads an address or HTML text
// into it and runs scripts in its top page.
// The hybrid page screens derive from it. Reached by class name ("kvxWebViewController")
// with the operations the router tells web screens. Main queue only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "KVXUIBaseViewController.h"
#include "foundation/Value.h"
#include "kvxWebView.h"

class kvxWebViewController : public KVXUIBaseViewController, public kvxHTTPWebViewDelegate {
 public:
  std::string className() const override { return "kvxWebViewController"; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void LoadLayoutView() override;

  // Loads the address (kept in nsURL; loaded once the page view exists).
  void setWebURL(const std::string& url);
  // Shows the text as the page.
  void LoadHtmlData(const std::string& html);
  // The web view, made once as the screen makes it (delegate this screen, tag ViewTag).
  const std::shared_ptr<kvxWebView>& CreateWebView();
  bool IsHaveWebView() const { return pWebView != nullptr; }
  std::optional<std::string> kvxStringByEvaluatingJavaScriptFromString(const std::string& script) override;

  // A page title the web view reports.
  void kvxWebView_withTitle(kvxHTTPWebView& view, const std::string& title) override;

  // Tests and runs without the web engine: page views made from now on are headless.
  static void setHeadlessPages(bool headless);
  static bool headlessPages();

  std::shared_ptr<kvxWebView> pWebView;
  int32_t nTitleType = 1;
  int64_t nHasToolbar = 0, nWebType = 0, ViewTag = 0;
  bool bQianShu = false;
  std::string nsURL, nsHtml;
  ns::Dictionary dictWebParams;
};

// The screen of page links that open a page (10048, 10061): a web page screen for now; its
// own tools (sharing, font size) are not built yet.
class kvxWebInfoContentViewController : public kvxWebViewController {
 public:
  std::string className() const override { return "kvxWebInfoContentViewController"; }
};

// Registers "kvxWebViewController", "kvxWebInfoContentViewController" and the operations
// the router tells web screens.
void kvxRegisterWebViewController();
// The same operations on a subclass registered under another name.
void kvxRegisterWebScreenSelectors(const std::string& className);
