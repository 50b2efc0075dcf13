#include "WebView.h"

#include <algorithm>
#include <cctype>

#include "dispatch/Queue.h"

namespace web {

WebView::WebView(const cg::Rect& frame) : ui::View(frame) { setBackgroundColor(cg::Color::white()); }

WebView::~WebView() {
  if (task_) net::HttpClient::shared().cancel(task_);
}

std::string WebView::userAgent() const {
  return customUserAgent.empty() ? std::string("Mozilla/5.0 (Linux) kvxapp WebView") : customUserAgent;
}

std::string WebView::title() const {
  std::string lower = html_;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  auto a = lower.find("<title>");
  if (a == std::string::npos) return {};
  auto b = lower.find("</title>", a);
  if (b == std::string::npos) return {};
  return html_.substr(a + 7, b - a - 7);
}

void WebView::loadRequest(const URLRequest& r) { start(Entry{r, r.url, std::nullopt}, NavigationType::Other, true, std::nullopt); }

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
  URLRequest r;
  r.url = baseURL.empty() ? "about:blank" : baseURL;
  start(Entry{r, r.url, html}, NavigationType::Other, true, std::nullopt);
}

void WebView::followLink(const std::string& url, NavigationType type) {
  URLRequest r;
  r.url = url;
  start(Entry{r, url, std::nullopt}, type, true, std::nullopt);
}

void WebView::stopLoading() {
  if (task_) net::HttpClient::shared().cancel(task_);
  task_ = 0;
  pendingLocal_ = false;
  ++generation_;
}

void WebView::reload() {
  if (index_ < 0) return;
  start(history_[static_cast<size_t>(index_)], NavigationType::Reload, false, index_);
}

void WebView::goBack() {
  if (canGoBack()) start(history_[static_cast<size_t>(index_ - 1)], NavigationType::BackForward, false, index_ - 1);
}

void WebView::goForward() {
  if (canGoForward()) start(history_[static_cast<size_t>(index_ + 1)], NavigationType::BackForward, false, index_ + 1);
}

void WebView::start(const Entry& e, NavigationType type, bool addToHistory, std::optional<int64_t> moveTo) {
  auto self = std::static_pointer_cast<WebView>(shared_from_this());
  if (auto d = delegate_.lock())
    if (!d->shouldStartLoadWithRequest(*this, e.request, type)) return;
  stopLoading();
  if (addToHistory) {
    history_.resize(static_cast<size_t>(index_ + 1));
    history_.push_back(e);
    index_ = static_cast<int64_t>(history_.size()) - 1;
  } else if (moveTo) {
    index_ = *moveTo;
  }
  if (auto d = delegate_.lock()) d->webViewDidStartLoad(*this);
  uint64_t gen = generation_;
  std::weak_ptr<WebView> weak = self;
  if (e.html || e.url == "about:blank") {
    pendingLocal_ = true;
    std::string html = e.html.value_or("");
    std::string url = e.url;
    gcd::async(gcd::mainQueue(), [weak, gen, html, url] {
      auto s = weak.lock();
      if (!s || s->generation_ != gen) return;
      s->pendingLocal_ = false;
      s->finish(html, url);
    });
    return;
  }
  net::HttpClientRequest req;
  req.method = e.request.method;
  req.url = e.request.url;
  for (auto& [k, v] : e.request.headers) req.headers.add(k, v);
  req.headers.set("User-Agent", userAgent());
  req.body.assign(e.request.body.begin(), e.request.body.end());
  req.timeoutSeconds = e.request.timeoutSeconds;
  net::HttpCallbacks cb;
  cb.onComplete = [weak, gen](const net::HttpResult& r) {
    auto s = weak.lock();
    if (!s || s->generation_ != gen) return;
    s->task_ = 0;
    if (!r.ok()) {
      s->fail(WebError{r.error->code, r.error->description, s->URL()});
    } else if (r.response.status >= 400) {
      s->fail(WebError{r.response.status, "HTTP status " + std::to_string(r.response.status), s->URL()});
    } else {
      s->finish(std::string(r.response.body.begin(), r.response.body.end()), r.response.url);
    }
  };
  task_ = net::HttpClient::shared().start(std::move(req), std::move(cb));
}

void WebView::finish(const std::string& html, const std::string& url) {
  html_ = html;
  if (index_ >= 0 && !url.empty()) history_[static_cast<size_t>(index_)].url = url;
  setNeedsDisplay();
  if (auto d = delegate_.lock()) d->webViewDidFinishLoad(*this);
}

void WebView::fail(const WebError& e) {
  if (auto d = delegate_.lock()) d->didFailLoadWithError(*this, e);
}

void WebView::evaluateJavaScript(const std::string& script, ScriptCompletion completion) {
  scripts_.push_back(script);
  std::optional<ns::Value> answer = answerer_ ? answerer_(script) : std::nullopt;
  if (!completion) return;
  gcd::async(gcd::mainQueue(), [completion, answer] {
    if (answer) completion(answer, std::nullopt);
    else completion(std::nullopt, std::string("no script engine answered"));
  });
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
  scripts_.push_back(script);
  auto answer = answerer_ ? answerer_(script) : std::nullopt;
  if (!answer) return {};
  if (answer->isText()) return answer->stringValue();
  return answer->description();
}

void WebView::addScriptMessageHandler(const std::string& name, MessageHandler h) { handlers_[name] = std::move(h); }
void WebView::removeScriptMessageHandler(const std::string& name) { handlers_.erase(name); }

bool WebView::postMessageFromPage(const std::string& name, const ns::Value& body) {
  if (!handlers_.count(name)) return false;
  std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
  gcd::async(gcd::mainQueue(), [weak, name, body] {
    auto s = weak.lock();
    if (!s) return;
    auto it = s->handlers_.find(name);
    if (it != s->handlers_.end() && it->second) it->second(ScriptMessage{name, body});
  });
  return true;
}

}  // namespace web
