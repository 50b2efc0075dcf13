#pragma once
// The web views screens create. kvxBaseUIWebView adds the browser's second filter stage: the
// page links that dial, open the system browser (http and https only), open a stock, reach
// the page router (3100, 3102, 3217, 3300, 10061, the short message 100) or the owner
// ("setRiskSign:"). kvxWebView adds what screens need: its page kind, stock and channel;
// token cookies for the configured domains (https hosts only, by host suffix, Secure); the
// placeholder site's link rewrite; the risk questionnaire's score; "yormCallLocalConstFromApp"
// for trusted pages; swipes; the tool-bar buttons of the simple web screens and the inbox
// and favourites clearing (function 41047 on its channel).
//
// Promises: main queue only. Links that run native functions are taken only from pages of
// the local servers or of the trusted origins; the router also checks them against its
// allow-list. The view registers on its channel only from a clearing request until it goes.
//
//   auto web = kvxWebView::make(cg::Rect{0, 64, 375, 559});
//   web->setKvxDelegate(screen);
//   web->setBAddSwipe(true);                    // the owner's kvxOnSwipe_andView
//   web->setWebURL(kvxlocalHTTPServer::getLocalHttpUrl("/zx/index.htm"));
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KVXUIMessageBox.h"
#include "kvxHTTPWebView.h"

class kvxStockInfo;

class kvxBaseUIWebView : public kvxHTTPWebView {
 public:
  using kvxHTTPWebView::kvxHTTPWebView;
  std::string className() const override { return "kvxBaseUIWebView"; }
  int32_t onkvxWebURL(web::WebView& page, const std::string& link, const web::URLRequest& r,
                      web::NavigationType t) override;
  // The news vendor's page prefix ("kvxapp_newsvendor_prefix" of "kvxapphttp").
  static std::string kvxNewsVendorPrefix();
};

class kvxWebView : public kvxBaseUIWebView, public ui::GestureRecognizerDelegate, public KVXUIMessageBoxDelegate {
 public:
  // init: the page background is the theme colour in the white theme, none (black) in the
  // dark one; initWithFrame: that colour in both.
  static std::shared_ptr<kvxWebView> make();
  static std::shared_ptr<kvxWebView> make(const cg::Rect& frame);
  explicit kvxWebView(const cg::Rect& frame = cg::Rect());
  ~kvxWebView() override;
  std::string className() const override { return "kvxWebView"; }

  void setWebURL(const std::string& url) override;
  void setLocalWebURL(const std::string& url) override;
  void setBAddSwipe(bool on);
  void SwipeLeftOrRight(ui::SwipeGestureRecognizer& g);
  bool OnToolbarMenuClick(ui::Button& button);
  void ClearInBox(bool confirmed);
  void ClearCollect(bool confirmed);
  void KVXUIMessageBox_clickedButtonAtIndex(KVXUIMessageBox& box, int64_t index) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  // Leaves every channel the page joined (its screen is going): the channels keep their
  // receivers, so a closed page would stay alive and keep taking answers.
  void leaveChannels();
  bool OnReturnBack() override;
  void layoutSubviews() override;

  bool shouldStartLoadWithRequest(web::WebView& page, const web::URLRequest& r, web::NavigationType t) override;
  void webViewDidStartLoad(web::WebView& page) override;
  void webViewDidFinishLoad(web::WebView& page) override;
  // An error status's page (the local server's "not found") is shown as its text too.
  void didFailLoadWithError(web::WebView& page, const web::WebError& e) override;
  // The answer of "yormCallLocalConstFromApp": the values of the keys (an "accounttype=N"
  // key selects the login of that type for the keys after it).
  static ns::Dictionary localConstValues(const ns::Array& keys);
  // The cookie domain of a URL: the configured suffix its host ends with, https only.
  static std::optional<std::string> tokenCookieDomain(const std::string& url);
  static std::vector<std::string> kvxTokenCookieDomains();

  std::string nsURL;
  int32_t nWebType = 0;
  int32_t _nkvxReqNo = 0;
  bool bQianShu = false;
  int64_t _nSessionType = 4;
  bool bAddSwipe = false;
  std::shared_ptr<kvxStockInfo> pStockInfo;
  std::shared_ptr<ui::SwipeGestureRecognizer> swipeLeft, swipeRight;

 private:
  void askToClear(const std::string& question, int32_t tag, const std::string& title);
  void setTokenCookies(const std::string& url);
  bool rewritePlaceholderSite(const std::string& link);
};

// Registers "kvxBaseUIWebView" and "kvxWebView" (and the browser's names).
void kvxRegisterWebViews();
