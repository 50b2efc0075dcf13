#pragma once
// The plain in-app browser of the messaging screens: one web address in a web view under a
// thin progress bar, without the page bridge. It shows a service card or a link of a
// message (setItem: its url; an address without a scheme gets "http://") or a service menu
// link (setMenuItem: its key). Only web addresses load: an address or a page navigation
// with any other scheme (an app link, "javascript:", "file:", "tel:") loads nothing and is
// logged. The title is the opener's (navtitle), the item's or menu entry's, or with
// isAutoTitle the page's own ("document.title", cut to 9 characters and "…" beyond 10).
// An address that is a path ("/demo/a") is a page of the messaging file server. A page that
// fails to load (no server, an error status) or an address that cannot load shows
// kLoadFailedText in its place; one the views do not open (an address of this machine, a
// router host spelt otherwise) says so instead (kvxAddressNotOpenedText).
// Main thread. Made by name ("JQIMOfficalDetailViewController", with "setItem:",
// "setMenuItem:", "setIsAutoTitle:" and "setNavtitle:").
//
//   auto detail = std::make_shared<JQIMOfficalDetailViewController>();
//   detail->setItem(card);            // card->url "www.kvx.test/a" loads "http://www.kvx.test/a"
//   detail->setNavtitle(chatTitle);
//   nav->pushViewController(detail, true);
#include <memory>
#include <optional>
#include <string>

#include "JQIMBaseViewController.h"
#include "JQIMMessage.h"
#include "JQIMScreenRecords.h"
#include "ui/Controls.h"
#include "web/WebView.h"

class JQIMOfficalDetailViewController : public JQIMBaseViewController, public web::WebViewDelegate {
 public:
  JQIMOfficalDetailViewController();
  ~JQIMOfficalDetailViewController() override;
  std::string className() const override { return "JQIMOfficalDetailViewController"; }
  static constexpr const char* kLoadFailedText = "页面加载失败，请稍后重试";

  void setItem(JQIMSrvRichItemRef item);
  const JQIMSrvRichItemRef& item() const { return item_; }
  void setMenuItem(std::shared_ptr<JQIMMenuBarItem> item);
  const std::shared_ptr<JQIMMenuBarItem>& menuItem() const { return menuItem_; }
  void setIsAutoTitle(bool v) { isAutoTitle_ = v; }
  bool isAutoTitle() const { return isAutoTitle_; }
  void setNavtitle(std::optional<std::string> t) { navtitle_ = std::move(t); }
  // The address to load; empty when the given one is no web address.
  const std::string& url() const { return url_; }
  const std::string& keptTitle() const { return title_; }

  // An item's address: "http://" in front of one without a scheme; nullopt for another
  // scheme than http or https.
  static std::optional<std::string> webAddressOf(const std::string& address);
  // The page title as shown: beyond 10 characters the first 9 and "…".
  static std::string shortTitle(const std::string& title);

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillLayoutSubviews() override;

  const std::shared_ptr<web::WebView>& webview();
  const std::shared_ptr<ui::ProgressView>& progressView();

  bool shouldStartLoadWithRequest(web::WebView&, const web::URLRequest& r, web::NavigationType) override;
  void webViewDidFinishLoad(web::WebView& v) override;
  void didFailLoadWithError(web::WebView&, const web::WebError& e) override;
  void webViewDidStartLoad(web::WebView&) override;
  // The failure text over the page, or none.
  const std::shared_ptr<ui::Label>& failureLabel() const { return failure_; }

 private:
  void endProgress();
  void showFailure(const char* text = kLoadFailedText);
  std::shared_ptr<ui::Label> failure_;
  JQIMSrvRichItemRef item_;
  std::shared_ptr<JQIMMenuBarItem> menuItem_;
  std::string title_, url_;
  bool isAutoTitle_ = false;
  std::optional<std::string> navtitle_;
  std::shared_ptr<web::WebView> webview_;
  std::shared_ptr<ui::ProgressView> progressView_;
};
