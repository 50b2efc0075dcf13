#pragma once
// The brokerage's news page screen: a web page in the content area of the brokerage base
// screen, loaded from an address. The page is outside content: it gets no native bridge
// (no script functions, no message handlers), and it may navigate its frames only to
// http and https pages; other schemes (tel:, sms:, file:, javascript:, the app's own
// scheme) and the framework's pseudo-links ("http://action:", "http://tradeaction:") are
// refused and logged.
//
// Promises: main queue only; the screen is the web view's delegate (held weakly).
//
//   auto news = std::make_shared<PLWANewsWebViewController>();
//   news->setTitlename("资讯");
//   nav->pushViewController(news, true);
//   news->loadWebURLStr("https://news.example.com/a/1.html");
#include <memory>
#include <optional>
#include <string>

#include "PLWABaseViewController.h"
#include "web/WebView.h"

class PLWANewsWebViewController : public PLWABaseViewController, public web::WebViewDelegate {
 public:
  PLWANewsWebViewController() = default;
  ~PLWANewsWebViewController() override;
  std::string className() const override { return "PLWANewsWebViewController"; }

  void viewDidLoad() override;
  // The web view over the content area's bounds, this screen its delegate.
  void createTheUI();
  // Keeps the request for the address and loads it (once the view is loaded).
  void loadWebURLStr(const std::string& url);
  // Whether the page may go to the request: http and https only (see the top).
  static bool allowsNavigation(const std::string& url);

  bool shouldStartLoadWithRequest(web::WebView& view, const web::URLRequest& request, web::NavigationType type) override;

  const std::shared_ptr<web::WebView>& myWebView() const { return myWebView_; }
  void setMyWebView(std::shared_ptr<web::WebView> v) { myWebView_ = std::move(v); }
  const std::optional<web::URLRequest>& urlRequest() const { return urlRequest_; }
  void setUrlRequest(std::optional<web::URLRequest> r) { urlRequest_ = std::move(r); }

 private:
  std::shared_ptr<web::WebView> myWebView_;
  std::optional<web::URLRequest> urlRequest_;
};
