#include "kvxNativeWebViewController.h"

#include "KVXUIBaseTitleView.h"
#include "foundation/Log.h"
#include "foundation/URL.h"
#include "kvxHttpPrivate.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxUIViewPrivate.h"
#include "kvxWebInterfaceObj.h"
#include "kvxWebViewController.h"

void kvxNativeWebViewController::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

void kvxNativeWebViewController::LoadLayoutView() {
  const cg::Rect b = kvxBounds();
  if (b.size.width <= 0 || b.size.height <= 0) return;
  onSetKvxTitleView(nsTitle(), 1);
  const double top = kvxTitleView() ? kvxTitleView()->frame().maxY() : b.origin.y;
  const cg::Rect frame(b.origin.x, top, b.size.width, b.maxY() - top);
  if (webView) {
    webView->setFrame(frame);
    return;
  }
  webView = std::make_shared<kvxUIWebView>(frame);
  if (kvxWebViewController::headlessPages()) webView->setHeadless(true);
  setKvxCornerType(*webView, static_cast<uint64_t>(-1));
  webView->setBackgroundColor(kvxThemeBackgroundColorJY());
  webView->setDelegate(std::dynamic_pointer_cast<web::WebViewDelegate>(shared_from_this()));
  kvxBaseView()->addSubview(webView);
  if (!nsURL.empty()) LoadWebURL(nsURL);
}

void kvxNativeWebViewController::LoadWebURL(const std::string& path) {
  if (path.empty()) return;
  nsURL = path;
  if (!webView) return;  // loaded once laid out
  // The path comes from a page link: it stays inside the site folder.
  if (path.front() == '/') {
    ns::logLine("native page: absolute path refused: " + path);
    return;
  }
  const auto file = kvxHttpSiteFile(path);
  if (!file) {
    ns::logLine("native page: path refused: " + path);
    return;
  }
  web::URLRequest r(ns::URL::fileURLWithPath(*file).absoluteString());
  r.timeoutSeconds = 60;
  webView->loadRequest(r);
}

void kvxNativeWebViewController::addJSContextDeal(web::WebView& page) {
  page.addScriptFunction("", "kvxCallNativeFuctionFromWeb", [](const web::ScriptCall& call) {
    return kvxWebInterfaceObj::getShareInstance()->kvxCallNativeFuctionFromWeb(call.textArgument(0), call.textArgument(1),
                                                                               call.origin);
  });
}

void kvxRegisterNativeWebViewController() {
  kvxRegisterClass("kvxNativeWebViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxNativeWebViewController>(); });
  auto as = [](ns::Object& o) -> kvxNativeWebViewController& { return dynamic_cast<kvxNativeWebViewController&>(o); };
  kvxRegisterSelector("kvxNativeWebViewController", "setNsURL:", [as](ns::Object& o, const ns::Array& a) {
    as(o).nsURL = a.empty() ? std::string() : a[0].stringValue();
    return ns::Value();
  });
  kvxRegisterSelector("kvxNativeWebViewController", "LoadWebURL:", [as](ns::Object& o, const ns::Array& a) {
    as(o).LoadWebURL(a.empty() ? std::string() : a[0].stringValue());
    return ns::Value();
  });
  kvxRegisterClass("kvxUIChaoGenWebViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxUIChaoGenWebViewController>(); });
}
