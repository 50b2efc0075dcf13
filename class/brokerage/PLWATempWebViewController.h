#pragma once
// A partner's page under the fixed title "相似K线", on the framework web page screen: the
// page's own document title is never shown, the page view is reported to analytics once per
// screen under that title, and back closes the screen at once, however far the user followed
// links inside the page. The brokerage function items and the stock detail's bottom menu
// open it (openWithURL does what they do).
//
// Promises: main queue only.
//
//   PLWATempWebViewController::openWithURL(*nav, partnerAddress + "?&userId=plwa" + id, "相似K线");
#include <memory>
#include <string>

#include "kvxWebViewController.h"

class PLWATempWebViewController : public kvxWebViewController {
 public:
  static constexpr const char* kFixedTitle = "相似K线";
  static constexpr int64_t kMessageNumber = 65537;

  PLWATempWebViewController() = default;
  std::string className() const override { return "PLWATempWebViewController"; }
  // As the openers make it: the address, the title, message 65537, no tool bar, the bottom
  // bar hidden, pushed (animated).
  static std::shared_ptr<PLWATempWebViewController> openWithURL(ui::NavigationController& nav, const std::string& url,
                                                                const std::string& title);

  // The page's finish changes nothing here (its document title is not taken).
  void kvxWebViewDidFinishLoad_fail(kvxHTTPWebView& view, bool failed) override;
  // Any title the page reports: the screen shows "相似K线"; the first one reports the page view.
  void kvxWebView_withTitle(kvxHTTPWebView& view, const std::string& title) override;
  // Pops the screen at once (animated), without going back through the page history.
  void OnReturnBack() override;
};
