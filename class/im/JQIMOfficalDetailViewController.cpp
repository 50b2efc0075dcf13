/*
 * Opens one address in a web view and keeps title, progress bar and failure text in step with the
 * load. The opener hands over an item or a menu entry first, which settles title_ and url_;
 * viewDidLoad then reads url_ once and either starts the load or shows the failure text. From
 * there the web view's delegate calls drive the screen: each navigation is checked by scheme, a
 * finished load may supply the title, and a failed one covers the page with a label.
 */
#include "JQIMOfficalDetailViewController.h"

#include <cctype>
#include <utility>

#include "chat/JQIMFileServerURL.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"

namespace {

bool startsWithNoCase(const std::string& s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

bool isWebAddress(const std::string& s) { return startsWithNoCase(s, "http://") || startsWithNoCase(s, "https://"); }

// "name:" at the start with a scheme's characters (no dot: "www.host:8080" is a host).
bool hasScheme(const std::string& s) {
  const size_t colon = s.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  if (!std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  for (size_t i = 0; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (!std::isalnum(c) && c != '+' && c != '-') return false;
  }
  return true;
}

}  // namespace

JQIMOfficalDetailViewController::JQIMOfficalDetailViewController() = default;

JQIMOfficalDetailViewController::~JQIMOfficalDetailViewController() {
  // Uses the field, not the getter, which would build a web view during destruction and ask for a
  // shared pointer that is gone.
  if (webview_) webview_->stopLoading();
}

std::optional<std::string> JQIMOfficalDetailViewController::webAddressOf(const std::string& address) {
  std::string a = address;
  while (!a.empty() && std::isspace(static_cast<unsigned char>(a.front()))) a.erase(a.begin());
  while (!a.empty() && std::isspace(static_cast<unsigned char>(a.back()))) a.pop_back();
  if (a.empty()) return std::nullopt;
  if (isWebAddress(a)) return a;
  // A path is one of the messaging file server's pages (as a message's media paths are);
  // "//host" would name another host.
  if (a.front() == '/') return JQIMFileServerPage(a);
  if (hasScheme(a)) return std::nullopt;
  return "http://" + a;
}

std::string JQIMOfficalDetailViewController::shortTitle(const std::string& title) {
  // Lengths are in UTF-16 units, so a character outside the basic plane counts as two. A title of
  // 10 units stays whole; one of 11 becomes 9 plus the ellipsis, 10 in all.
  if (ns::utf16Length(title) <= 10) return title;
  return ns::utf16Substring(title, 0, 9) + "…";
}

// Call before the view loads: a later call changes url_ but starts no load. setMenuItem writes the
// same title_ and url_, so the last of the two wins, and a null item leaves both as they were.
void JQIMOfficalDetailViewController::setItem(JQIMSrvRichItemRef item) {
  item_ = std::move(item);
  if (!item_) return;
  title_ = item_->title.value_or("");
  const std::string given = item_->url.value_or("");
  url_ = webAddressOf(given).value_or("");
  if (url_.empty() && !given.empty()) ns::logLine("JQIMOfficalDetailViewController: not a web address: " + given);
}

void JQIMOfficalDetailViewController::setMenuItem(std::shared_ptr<JQIMMenuBarItem> item) {
  menuItem_ = std::move(item);
  if (!menuItem_) return;
  title_ = menuItem_->menu_name;
  // The menu's address as given, when it is a web address.
  url_ = isWebAddress(menuItem_->key) ? menuItem_->key : std::string();
  if (url_.empty() && !menuItem_->key.empty())
    ns::logLine("JQIMOfficalDetailViewController: not a web address: " + menuItem_->key);
}

const std::shared_ptr<web::WebView>& JQIMOfficalDetailViewController::webview() {
  // Built on first use because the delegate needs a shared pointer to this controller, which does
  // not exist during construction.
  if (!webview_) {
    webview_ = std::make_shared<web::WebView>();
    webview_->setDelegate(std::dynamic_pointer_cast<JQIMOfficalDetailViewController>(sharedSelf()));
  }
  return webview_;
}

const std::shared_ptr<ui::ProgressView>& JQIMOfficalDetailViewController::progressView() {
  if (!progressView_) {
    progressView_ = std::make_shared<ui::ProgressView>();
    progressView_->progressTintColor = cg::Color::green();
    progressView_->trackTintColor = cg::Color::lightGray();
  }
  return progressView_;
}

void JQIMOfficalDetailViewController::loadView() {
  JQIMBaseViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  view()->setBackgroundColor(cg::Color::white());
  setTitle(title_);
  navigationItem()->title = title_;
}

void JQIMOfficalDetailViewController::viewDidLoad() {
  JQIMBaseViewController::viewDidLoad();
  view()->addSubview(webview());
  // Added after the web view so that the bar lies on top of it.
  view()->addSubview(progressView());
  if (!url_.empty()) {
    webview()->loadRequest(web::URLRequest(url_));
    // The bar follows no real progress: it runs to 0.7 and waits there until endProgress takes it
    // to the end.
    progressView()->setProgress(0.7, true);
  } else {
    showFailure();
  }
}

void JQIMOfficalDetailViewController::viewWillAppear(bool animated) {
  JQIMBaseViewController::viewWillAppear(animated);
  // With isAutoTitle_ set, the opener's navtitle_ is ignored and the item's title stands in until
  // the page's own arrives. Otherwise navtitle_ comes first and title_ is the fallback.
  const std::string shown = isAutoTitle_ || !navtitle_ ? title_ : *navtitle_;
  setTitle(shown);
  navigationItem()->title = shown;
}

void JQIMOfficalDetailViewController::viewWillLayoutSubviews() {
  const cg::Rect b = view()->bounds();
  webview()->setFrame(b);
  if (progressView_) progressView_->setFrame(cg::Rect(0, 0, b.width(), 2));
}

bool JQIMOfficalDetailViewController::shouldStartLoadWithRequest(web::WebView&, const web::URLRequest& r,
                                                                 web::NavigationType) {
  // A plain browser: the page cannot reach the app through another scheme.
  if (isWebAddress(r.url) || r.url == "about:blank") return true;
  ns::logLine("JQIMOfficalDetailViewController: refused " + r.url);
  return false;
}

// The bar is taken off the screen but the object is kept, so a second call does no harm. Nothing
// adds it again, so links followed inside the page load without a bar.
void JQIMOfficalDetailViewController::endProgress() {
  if (!progressView_) return;
  progressView_->setProgress(1.0, true);
  progressView_->removeFromSuperview();
}

void JQIMOfficalDetailViewController::webViewDidFinishLoad(web::WebView& v) {
  endProgress();
  // The script's answer may come after the screen has closed. The weak pointer lets the controller
  // go in the meantime, and the answer is then dropped.
  std::weak_ptr<JQIMOfficalDetailViewController> weak =
      std::dynamic_pointer_cast<JQIMOfficalDetailViewController>(sharedSelf());
  v.evaluateJavaScript("document.title", [weak](const std::optional<ns::Value>& result, const std::optional<std::string>&) {
    auto self = weak.lock();
    if (!self || !result || !self->isAutoTitle_) return;
    const std::string t = shortTitle(result->stringValue());
    // A page without a title keeps the one already shown.
    if (t.empty()) return;
    self->setTitle(t);
    self->navigationItem()->title = t;
  });
}

void JQIMOfficalDetailViewController::didFailLoadWithError(web::WebView&, const web::WebError& e) {
  // Comes before the check for a cancelled load, so the bar ends in that case as well.
  endProgress();
  ns::logLine("JQIMOfficalDetailViewController: " + e.description + " (" + std::to_string(e.code) + ")");
  // A newer navigation took the load's place: nothing failed.
  if (e.code == web::kWebErrorCancelled) return;
  showFailure(e.code == web::kWebErrorNotAllowed ? kvxAddressNotOpenedText : kLoadFailedText);
}

void JQIMOfficalDetailViewController::webViewDidStartLoad(web::WebView&) {
  // A new load takes away the text left by an earlier failure; if it fails too, showFailure brings
  // the same label back.
  if (failure_) failure_->setHidden(true);
}

// The label is made at the first failure and reused afterwards, so failureLabel() is null until
// then. Its white background hides the page beneath.
void JQIMOfficalDetailViewController::showFailure(const char* text) {
  if (!failure_) {
    failure_ = std::make_shared<ui::Label>(view()->bounds());
    failure_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    failure_->setBackgroundColor(cg::Color::white());
    failure_->setTextColor(cg::Color::gray());
    failure_->setFont(cg::Font::systemFont(15));
    failure_->setTextAlignment(cg::TextAlignment::Center);
    failure_->setNumberOfLines(0);
    view()->addSubview(failure_);
  }
  failure_->setText(text);
  failure_->setFrame(view()->bounds());
  failure_->setHidden(false);
  // Needed on reuse as well as at first: the label has to lie above the web view and, when no load
  // was started, above the bar that is still there.
  view()->bringSubviewToFront(failure_.get());
}
