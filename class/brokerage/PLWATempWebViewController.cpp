/*
 * Opens a web page screen and holds its title and back action fixed: the framework's title
 * callback is answered with kFixedTitle instead of the page's own text, and back pops the
 * navigation stack.
 */
#include "PLWATempWebViewController.h"

#include "BDIUtilities.h"

std::shared_ptr<PLWATempWebViewController> PLWATempWebViewController::openWithURL(ui::NavigationController& nav,
                                                                                  const std::string& url,
                                                                                  const std::string& title) {
  auto page = std::make_shared<PLWATempWebViewController>();
  page->setWebURL(url);
  page->setTitle(title);
  page->setNMsgType(kMessageNumber);
  page->nHasToolbar = 0;
  page->hidesBottomBarWhenPushed = true;
  nav.pushViewController(page, true);
  return page;
}

void PLWATempWebViewController::kvxWebViewDidFinishLoad_fail(kvxHTTPWebView&, bool) {}

void PLWATempWebViewController::kvxWebView_withTitle(kvxHTTPWebView& view, const std::string&) {
  // Titles from a web view other than this screen's current one are ignored.
  if (&view != pWebView.get()) return;
  KVXUIBaseViewController::setTitle(kFixedTitle);
  if (kvxTitleView()) kvxTitleView()->setTitle(kFixedTitle);
  // webTitle doubles as the once-only mark: filling it here keeps later title callbacks from
  // reporting the page view again.
  if (webTitle.empty()) {
    webTitle = kFixedTitle;
    BDIUtilities::shareInstance().viewBDIAppearCustomTitle(webTitle, 0);
  }
  if (nWebType == 8) updateKind8BackButton();
}

void PLWATempWebViewController::OnReturnBack() {
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}
