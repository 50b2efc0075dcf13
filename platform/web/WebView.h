#pragma once
// The web view surface the hybrid pages use, headless: pages are fetched over the HTTP
// client and kept as text; scripts asked of the view are recorded and answered by a hook
// a test sets; the page's messages to script message handlers can be posted by a test.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "net/HttpClient.h"
#include "ui/View.h"

namespace web {

struct URLRequest {
  URLRequest() = default;
  URLRequest(std::string u) : url(std::move(u)) {}  // NOLINT: a URL reads as a request
  std::string url;
  std::string method = "GET";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  double timeoutSeconds = 60;
};

enum class NavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

struct WebError {
  int64_t code = 0;
  std::string description;
  std::string url;
};

class WebView;
class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  virtual bool shouldStartLoadWithRequest(WebView&, const URLRequest&, NavigationType) { return true; }
  virtual void webViewDidStartLoad(WebView&) {}
  virtual void webViewDidFinishLoad(WebView&) {}
  virtual void didFailLoadWithError(WebView&, const WebError&) {}
};

struct ScriptMessage {
  std::string name;
  ns::Value body;
};

class WebView : public ui::View {
 public:
  explicit WebView(const cg::Rect& frame = cg::Rect());
  ~WebView() override;
  std::string className() const override { return "WKWebView"; }

  void setDelegate(std::weak_ptr<WebViewDelegate> d) { delegate_ = std::move(d); }
  void loadRequest(const URLRequest& r);
  void loadHTMLString(const std::string& html, const std::string& baseURL);
  void stopLoading();
  void reload();
  void goBack();
  void goForward();
  bool canGoBack() const { return index_ > 0; }
  bool canGoForward() const { return index_ + 1 < static_cast<int64_t>(history_.size()); }
  bool isLoading() const { return task_ != 0 || pendingLocal_; }
  std::string URL() const { return index_ >= 0 ? history_[static_cast<size_t>(index_)].url : std::string(); }
  // The page's text and its <title>.
  const std::string& html() const { return html_; }
  std::string title() const;
  std::string customUserAgent;
  std::string userAgent() const;
  // A link in the page followed: asks the delegate with LinkClicked, then loads.
  void followLink(const std::string& url, NavigationType type = NavigationType::LinkClicked);

  // Scripts. The completion runs on the main queue with the answer, or an error text.
  using ScriptCompletion = std::function<void(const std::optional<ns::Value>& result, const std::optional<std::string>& error)>;
  void evaluateJavaScript(const std::string& script, ScriptCompletion completion = nullptr);
  std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
  const std::vector<std::string>& evaluatedScripts() const { return scripts_; }
  // Answers scripts in place of an engine; nothing set: scripts answer an error.
  void setScriptAnswerer(std::function<std::optional<ns::Value>(const std::string& script)> a) { answerer_ = std::move(a); }

  using MessageHandler = std::function<void(const ScriptMessage&)>;
  void addScriptMessageHandler(const std::string& name, MessageHandler h);
  void removeScriptMessageHandler(const std::string& name);
  // The page posts to a handler (what window.webkit.messageHandlers.NAME.postMessage
  // does); false when no handler has the name.
  bool postMessageFromPage(const std::string& name, const ns::Value& body);

 private:
  struct Entry {
    URLRequest request;
    std::string url;
    std::optional<std::string> html;  // loaded from a string
  };
  void start(const Entry& e, NavigationType type, bool addToHistory, std::optional<int64_t> moveTo);
  void finish(const std::string& html, const std::string& url);
  void fail(const WebError& e);
  std::weak_ptr<WebViewDelegate> delegate_;
  std::vector<Entry> history_;
  int64_t index_ = -1;
  std::string html_;
  net::HttpTaskId task_ = 0;
  bool pendingLocal_ = false;
  uint64_t generation_ = 0;
  std::vector<std::string> scripts_;
  std::function<std::optional<ns::Value>(const std::string&)> answerer_;
  std::map<std::string, MessageHandler> handlers_;
};

}  // namespace web
