#include "kvxWebView.h"

#include "kvxSelector.h"
#include "kvxWebViewController.h"

std::shared_ptr<kvxWebView> kvxWebView::make() {
  auto v = std::shared_ptr<kvxWebView>(new kvxWebView());
  v->pWebView = std::make_shared<web::WebView>();
  if (kvxWebViewController::headlessPages()) v->pWebView->setHeadless(true);
  v->addSubview(v->pWebView);
  return v;
}

void kvxWebView::setFrame(const cg::Rect& f) {
  ui::View::setFrame(f);
  if (pWebView) pWebView->setFrame(bounds());
}

void kvxWebView::setWebURL(const std::string& url) {
  nsURL = url;
  if (pWebView && !url.empty()) pWebView->loadRequest(web::URLRequest(url));
}

void kvxWebView::reload() {
  if (pWebView && !nsURL.empty()) pWebView->reload();
}

void kvxWebView::kvxGoBack() { evaluate(strJsGoBack); }

void kvxWebView::evaluate(const std::string& script) {
  if (script.empty()) return;
  ranScripts.push_back(script);
  if (pWebView) pWebView->evaluateJavaScript(script);
}

void kvxRegisterWebView() {
  const char* cls = "kvxWebView";
  kvxRegisterClass(cls, "UIView", [] { return kvxWebView::make(); });
  kvxRegisterSelector(cls, "setWebURL:", [](ns::Object& o, const ns::Array& a) {
    static_cast<kvxWebView&>(o).setWebURL(a.empty() ? "" : a[0].stringValue());
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setBAddSwipe:", [](ns::Object& o, const ns::Array& a) {
    static_cast<kvxWebView&>(o).bAddSwipe = !a.empty() && a[0].boolValue();
    return ns::Value();
  });
}
