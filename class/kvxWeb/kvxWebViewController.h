#pragma once
// The least of the framework web page screen: a screen under a title bar that shows one
// page view (web::WebView), loads an address or HTML text into it and runs scripts in it.
// The hybrid page screens derive from it. Reached by class name ("kvxWebViewController")
// with the operations the router tells web screens. Main queue only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "KVXUIBaseViewController.h"
#include "foundation/Value.h"
#include "web/WebView.h"

class kvxWebViewController : public KVXUIBaseViewController, public web::WebViewDelegate {
 public:
  std::string className() const override { return "kvxWebViewController"; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void LoadLayoutView() override;

  // Loads the address (kept in nsURL; loaded once the page view exists).
  void setWebURL(const std::string& url);
  // Shows the text as the page.
  void LoadHtmlData(const std::string& html);
  // The page view, made once as the screen makes it (delegate this screen, tag ViewTag).
  const std::shared_ptr<web::WebView>& CreateWebView();
  bool IsHaveWebView() const { return pWebView != nullptr; }
  std::optional<std::string> kvxStringByEvaluatingJavaScriptFromString(const std::string& script) override;

  // A page title the page view reports.
  virtual void kvxWebView_withTitle(web::WebView& view, const std::string& title);
  void webViewDidFinishLoad(web::WebView& view) override;

  // Tests and runs without the web engine: page views made from now on are headless.
  static void setHeadlessPages(bool headless);
  static bool headlessPages();

  std::shared_ptr<web::WebView> pWebView;
  int32_t nTitleType = 1;
  int64_t nHasToolbar = 0, nWebType = 0, ViewTag = 0;
  bool bQianShu = false;
  std::string nsURL, nsHtml;
  ns::Dictionary dictWebParams;
};

// Registers "kvxWebViewController" and the operations the router tells web screens.
void kvxRegisterWebViewController();
// The same operations on a subclass registered under another name.
void kvxRegisterWebScreenSelectors(const std::string& className);
