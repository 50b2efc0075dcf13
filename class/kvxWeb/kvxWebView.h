#pragma once
// The page view that screens embed as one of their parts (a trade home tab, an order form's
// positions page): one web::WebView filling the view, the address it shows, the go-back
// script that takes an already shown page back to its start, and a swipe report to the host.
// Main queue only.
//
//   auto page = kvxWebView::make();
//   page->setWebURL(kvxlocalHTTPServer::getLocalHttpUrl("/trade/cc.html"));
//   page->kvxGoBack();                    // runs strJsGoBack in the page
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/View.h"
#include "web/WebView.h"

class kvxWebView : public ui::View {
 public:
  static std::shared_ptr<kvxWebView> make();
  std::string className() const override { return "kvxWebView"; }
  void setFrame(const cg::Rect& f) override;

  // Loads the address (kept in nsURL).
  void setWebURL(const std::string& url);
  void reload();
  // Runs the go-back script in the shown page.
  void kvxGoBack();
  void evaluate(const std::string& script);

  std::string nsURL;
  std::string strJsGoBack = "GoBackOnLoad();";
  bool bAddSwipe = false;
  std::weak_ptr<ns::Object> kvxDelegate;
  // Scripts run in the page, oldest first (what the page was asked to do).
  std::vector<std::string> ranScripts;
  std::shared_ptr<web::WebView> pWebView;

 private:
  kvxWebView() = default;
};

void kvxRegisterWebView();
