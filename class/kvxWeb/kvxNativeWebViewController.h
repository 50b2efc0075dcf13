#pragma once
// A page of the local site shown in a bare page view (router 10060 with "url"): the page's
// scripts reach native code only through "kvxCallNativeFuctionFromWeb" (the shared script
// bridge). kvxUIChaoGenWebViewController is a plain screen of its own. Main queue only.
//
// Promises: a path with ".." or an absolute one loads nothing.
#include <memory>
#include <string>

#include "KVXUIBaseViewController.h"
#include "kvxHTTPWebView.h"

class kvxNativeWebViewController : public KVXUIBaseViewController,
                                   public kvxHTTPWebViewDelegate,
                                   public web::WebViewDelegate {
 public:
  std::string className() const override { return "kvxNativeWebViewController"; }
  void viewDidLoad() override;
  void LoadLayoutView() override;
  // The path in the local site folder; nothing for an empty or refused one.
  void LoadWebURL(const std::string& path);
  // "kvxCallNativeFuctionFromWeb" in the page.
  void addJSContextDeal(web::WebView& page);

  bool shouldStartLoadWithRequest(web::WebView&, const web::URLRequest&, web::NavigationType) override { return true; }
  void webViewDidStartLoad(web::WebView& page) override { addJSContextDeal(page); }

  std::string nsURL;
  std::shared_ptr<kvxUIWebView> webView;
};

class kvxUIChaoGenWebViewController : public KVXUIBaseViewController {
 public:
  std::string className() const override { return "kvxUIChaoGenWebViewController"; }
};

// Registers both by name, with "setNsURL:" and "LoadWebURL:".
void kvxRegisterNativeWebViewController();
