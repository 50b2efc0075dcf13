#include "kvxWebViewController.h"

#include "KVXUIBaseTitleView.h"
#include "kvxSelector.h"

namespace {
bool g_headlessPages = false;
}  // namespace

void kvxWebViewController::setHeadlessPages(bool headless) {
  g_headlessPages = headless;
  kvxHTTPWebView::setHeadlessPages(headless);
}
bool kvxWebViewController::headlessPages() { return g_headlessPages; }

void kvxWebViewController::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

void kvxWebViewController::viewDidAppear(bool animated) {
  KVXUIBaseViewController::viewDidAppear(animated);
  LoadLayoutView();
}

void kvxWebViewController::LoadLayoutView() {
  cg::Rect b = kvxBounds();
  if (b.size.width <= 0 || b.size.height <= 0) return;
  onSetKvxTitleView(nsTitle(), nTitleType);
  double top = kvxTitleView() ? kvxTitleView()->frame().maxY() : b.origin.y;
  CreateWebView();
  pWebView->setFrame(cg::Rect(b.origin.x, top, b.size.width, b.maxY() - top - (nHasToolbar ? 44 : 0)));
}

const std::shared_ptr<kvxWebView>& kvxWebViewController::CreateWebView() {
  if (pWebView) return pWebView;
  pWebView = kvxWebView::make();
  pWebView->setTag(ViewTag);
  pWebView->bQianShu = bQianShu;
  pWebView->nWebType = static_cast<int32_t>(nWebType);
  pWebView->setKvxDelegate(std::dynamic_pointer_cast<kvxHTTPWebViewDelegate>(shared_from_this()));
  kvxBaseView()->addSubview(pWebView);
  if (!nsHtml.empty() || nWebType == 4) pWebView->LoadHtmlData(nsHtml.empty() ? nsURL : nsHtml);
  else if (!nsURL.empty()) pWebView->setWebURL(nsURL);
  return pWebView;
}

void kvxWebViewController::setWebURL(const std::string& url) {
  nsURL = url;
  nsHtml.clear();
  if (pWebView && !url.empty()) pWebView->setWebURL(url);
}

void kvxWebViewController::LoadHtmlData(const std::string& html) {
  nsHtml = html;
  if (pWebView) pWebView->LoadHtmlData(html);
}

std::optional<std::string> kvxWebViewController::kvxStringByEvaluatingJavaScriptFromString(const std::string& script) {
  auto page = pWebView ? pWebView->getCurWebView() : nullptr;
  if (!page) return std::nullopt;
  page->evaluateJavaScript(script);
  return std::string();
}

void kvxWebViewController::kvxWebView_withTitle(kvxHTTPWebView& view, const std::string& title) {
  if (&view != pWebView.get() || title.empty()) return;
  setTitle(title);
  onSetKvxTitleView(title, nTitleType);
}

void kvxRegisterWebScreenSelectors(const std::string& name) {
  auto as = [](ns::Object& o) -> kvxWebViewController& { return dynamic_cast<kvxWebViewController&>(o); };
  auto text = [](const ns::Array& a) { return a.empty() ? std::string() : a[0].stringValue(); };
  auto integer = [](const ns::Array& a) { return a.empty() ? int64_t{0} : a[0].integerValue(); };
  kvxRegisterSelector(name, "setWebURL:", [=](ns::Object& o, const ns::Array& a) {
    as(o).setWebURL(text(a));
    return ns::Value();
  });
  kvxRegisterSelector(name, "setLocalWebURL:", [=](ns::Object& o, const ns::Array& a) {
    as(o).setWebURL(text(a));
    return ns::Value();
  });
  kvxRegisterSelector(name, "LoadHtmlData:", [=](ns::Object& o, const ns::Array& a) {
    as(o).LoadHtmlData(text(a));
    return ns::Value();
  });
  kvxRegisterSelector(name, "setNHasToolbar:", [=](ns::Object& o, const ns::Array& a) {
    as(o).nHasToolbar = integer(a);
    return ns::Value();
  });
  kvxRegisterSelector(name, "setNWebType:", [=](ns::Object& o, const ns::Array& a) {
    as(o).nWebType = integer(a);
    return ns::Value();
  });
  kvxRegisterSelector(name, "setNTitleType:", [=](ns::Object& o, const ns::Array& a) {
    as(o).nTitleType = static_cast<int32_t>(integer(a));
    return ns::Value();
  });
  kvxRegisterSelector(name, "setDictWebParams:", [=](ns::Object& o, const ns::Array& a) {
    if (!a.empty() && a[0].isDictionary()) as(o).dictWebParams = a[0].dictionary();
    return ns::Value();
  });
  kvxRegisterSelector(name, "IsHaveWebView", [=](ns::Object& o, const ns::Array&) {
    return ns::Value(int64_t{as(o).IsHaveWebView() ? 1 : 0});
  });
  kvxRegisterSelector(name, "CleanWebURL", [=](ns::Object& o, const ns::Array&) {
    as(o).nsURL.clear();
    return ns::Value();
  });
  kvxRegisterSelector(name, "kvxStringByEvaluatingJavaScriptFromString:", [=](ns::Object& o, const ns::Array& a) {
    return ns::Value(as(o).kvxStringByEvaluatingJavaScriptFromString(text(a)).value_or(""));
  });
}

void kvxRegisterWebViewController() {
  kvxRegisterClass("kvxWebViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxWebViewController>(); });
  kvxRegisterWebScreenSelectors("kvxWebViewController");
  kvxRegisterClass("kvxWebInfoContentViewController", "kvxWebViewController",
                   [] { return std::make_shared<kvxWebInfoContentViewController>(); });
  kvxRegisterWebScreenSelectors("kvxWebInfoContentViewController");
}
