#include "PLWANewsWebViewController.h"

#include <cctype>

#include "PLWASettings.h"
#include "kvxAppRoutes.h"

namespace {

std::string plwaNewsLower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

PLWANewsWebViewController::~PLWANewsWebViewController() {
  if (myWebView_) {
    myWebView_->setDelegate({});
    myWebView_->stopLoading();
  }
}

void PLWANewsWebViewController::viewDidLoad() {
  PLWABaseViewController::viewDidLoad();
  hidesBottomBarWhenPushed = true;
  createTheUI();
  if (urlRequest_) myWebView_->loadRequest(*urlRequest_);
}

void PLWANewsWebViewController::createTheUI() {
  myWebView_ = std::make_shared<web::WebView>(contentView()->bounds());
  myWebView_->setDelegate(std::dynamic_pointer_cast<web::WebViewDelegate>(shared_from_this()));
  contentView()->addSubview(myWebView_);
}

void PLWANewsWebViewController::loadWebURLStr(const std::string& url) {
  urlRequest_ = web::URLRequest(url);
  if (myWebView_) myWebView_->loadRequest(*urlRequest_);
}

bool PLWANewsWebViewController::allowsNavigation(const std::string& url) {
  const std::string lower = plwaNewsLower(url);
  const bool web = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
  if (!web) return false;
  // The framework's links into native screens look like http addresses.
  return kvxRouterHostOf(url) == kvxRouterHost::None;
}

bool PLWANewsWebViewController::shouldStartLoadWithRequest(web::WebView&, const web::URLRequest& request,
                                                           web::NavigationType) {
  PLWADebugLog("day = " + PLWAMaskedURL(request.url));
  if (allowsNavigation(request.url)) return true;
  PLWALog("news page: refused a link that is not http or https");
  return false;
}
