/*
 * Builds an address form on load and lays a hidden web view over the area below the title bar. The
 * confirm button sorts the typed text: action links go to the router, browser links to the system,
 * and the rest to the web view, with a bare path joined to the host and port in the label. Whether
 * the web view is hidden is the one record of which state the screen is in, and going back relies
 * on it. The handlers use controls made in viewDidLoad, so the view must be loaded before they are
 * called.
 */
#include "KvxViewController.h"

#include <algorithm>
#include <cctype>

#include "KVXUIBaseTitleView.h"
#include "kvxAppRoutes.h"
#include "kvxlocalHTTPServer.h"
#include "ui/Pasteboard.h"

namespace {

constexpr const char* kHubTitle = "设置地址";

// A backward search from position 0 can match only at the start, so the rest of the string is not
// scanned.
bool hubStartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

std::string hubLower(std::string s) {
  // std::tolower is undefined for negative values other than EOF, and a plain char holding a UTF-8
  // byte may be negative, hence the unsigned char.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

KvxViewController::~KvxViewController() {
  // The web view may be held elsewhere and outlive this screen, so it must stop reporting here.
  // The pointer is null if the view was never loaded.
  if (pWebView) pWebView->setKvxDelegate({});
}

// One string shared by all hubs; a caller changes it through the reference. A label already on
// show keeps its old text until a segment is chosen.
std::string& KvxViewController::hostName() {
  static std::string host = "localhost";
  return host;
}

int32_t KvxViewController::channelOfSegment(int64_t index) {
  // The values skip 8, so a shift by the index would not do: segment 3 is 16, not 1 << 3.
  static const int32_t kBits[] = {1, 2, 4, 16, 32};
  return index >= 0 && index < 5 ? kBits[index] : -1;
}

std::string KvxViewController::hostAndPort(int32_t bit) const {
  auto server = kvxlocalHTTPServer::getShareInstance(bit);
  // With no server for the bit the text ends in port 0.
  return hostName() + ":" + std::to_string(server ? server->port() : 0);
}

void KvxViewController::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  const cg::Rect b = view()->bounds();
  const double x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
  if (!kvxTitleView()) onSetKvxTitleView(kHubTitle, 1025);
  if (auto title = kvxTitleView()) title->setFrame(cg::Rect(x, y, w, 44));

  _weblable = std::make_shared<ui::Label>(cg::Rect(x + 5, y + 44, w - 10, 44));
  _weblable->setBackgroundColor(cg::Color::clear());
  _weblable->setTextColor(cg::Color::white());
  _weblable->setText(hostAndPort(0));
  view()->addSubview(_weblable);

  // The screen owns the controls and they own their handlers, so the handlers hold the screen
  // weakly to avoid a cycle. Once it is gone the cast gives null and a tap does nothing.
  std::weak_ptr<ns::Object> weak = weak_from_this();
  auto self = [weak] { return std::dynamic_pointer_cast<KvxViewController>(weak.lock()); };
  if (!segmentControl) {
    segmentControl = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"行情", "交易", "资讯", "认证", "开户"});
    segmentControl->setFrame(cg::Rect(x + 125, y + 49, w - 130, 34));
    segmentControl->setSelectedSegmentIndex(1);
    segmentControl->setBackgroundColor(cg::Color::lightGray());
    segmentControl->segmentTintColor = cg::Color::white();
    segmentControl->addTarget(this, [self](ui::Control&, const ui::Event*) {
      if (auto s = self()) s->OnSegmentControl();
    }, ui::ControlEventValueChanged);
    view()->addSubview(segmentControl);
  }
  if (!_textview) {
    _textview = std::make_shared<ui::TextField>(cg::Rect(x + 5, y + 93, w - x - 65, 132));
    _textview->borderStyle = ui::TextBorderStyle::RoundedRect;
    _textview->layer()->setBorderWidth(0.5);
    _textview->layer()->setBorderColor(cg::Color::white());
    _textview->layer()->setCornerRadius(5);
    _textview->setBackgroundColor(cg::Color::white());
    _textview->keyboardType = ui::KeyboardType::URL;
    _textview->setText("pemulcajax/kh/kh_warmtip.htm");
    view()->addSubview(_textview);
  }
  okButton = std::make_shared<ui::Button>(cg::Rect(w - 55, y + 93, 40, 30), ui::ButtonType::System);
  okButton->setTitle("确定", ui::ControlStateNormal);
  okButton->addTarget(this, [self](ui::Control&, const ui::Event*) {
    if (auto s = self()) s->onClickUrl();
  }, ui::ControlEventTouchUpInside);
  view()->addSubview(okButton);
  backButton = std::make_shared<ui::Button>(cg::Rect(w - 55, y + 128, 40, 30), ui::ButtonType::System);
  backButton->setTitle("返回", ui::ControlStateNormal);
  backButton->addTarget(this, [self](ui::Control&, const ui::Event*) {
    if (auto s = self()) s->onClickBack();
  }, ui::ControlEventTouchUpInside);
  view()->addSubview(backButton);

  pWebView = kvxWebView::make(view()->bounds());
  pWebView->setFrame(cg::Rect(x, y + 44, w, h - y - 44));
  pWebView->setKvxDelegate(std::dynamic_pointer_cast<kvxHTTPWebViewDelegate>(shared_from_this()));
  pWebView->setHidden(true);
  // Added after the form's controls, so it covers them when shown. The title bar is brought to the
  // front at the end, because back must stay within reach.
  view()->addSubview(pWebView);
  setTitle(kHubTitle);
  if (kvxTitleView()) view()->bringSubviewToFront(kvxTitleView().get());
}

void KvxViewController::OnSegmentControl() {
  const int32_t bit = channelOfSegment(segmentControl->selectedSegmentIndex());
  // Without a valid segment the label keeps its last address, which is also the one onClickUrl
  // uses.
  if (bit < 0) return;
  _weblable->setText(hostAndPort(bit));
}

void KvxViewController::onClickUrl() {
  _textview->resignFirstResponder();
  const std::string p = _textview->text();
  if (p.empty()) return;
  // Serves for comparing only; p keeps its case, because paths and link payloads go on as typed.
  const std::string lower = hubLower(p);
  std::string address;
  if (hubStartsWith(lower, "http://") || hubStartsWith(lower, "https://")) {
    if (const kvxNativeLink link = kvxParseNativeLink(p); link.isLink) {
      kvxRouterOnMsg(link.trade ? 3102 : 3100, ns::Value(link.payload), ns::Value());
      return;
    }
    if (auto open = kvxRouterLinkRest(p, kvxRouterHost::BrowserOpen)) {
      // Only web addresses leave the app: a typed scheme must not start another program.
      const std::string target = *open;
      const std::string t = hubLower(target);
      if (hubStartsWith(t, "http://") || hubStartsWith(t, "https://")) ui::URLOpener::shared().openURL(target);
      return;
    }
    address = p;
  } else {
    const std::string hostPort = _weblable->text();
    // front() needs a non-empty string, which the early return above ensures. kh/index.htm and
    // /kh/index.htm give the same address.
    address = p.front() == '/' ? "http://" + hostPort + p : "http://" + hostPort + "/" + p;
  }
  pWebView->setHidden(false);
  pWebView->setWebURL(kvxlocalHTTPServer::getLocalHttpUrl(address));
}

void KvxViewController::onClickBack() { OnReturnBack(); }

void KvxViewController::showForm() {
  // Hides the page without unloading it; opening another address shows the same web view again.
  pWebView->setHidden(true);
  if (kvxTitleView()) kvxTitleView()->setTitle(kHubTitle);
  KVXUIBaseViewController::setTitle(kHubTitle);
}

void KvxViewController::OnReturnBack() {
  // True means the web view went back within its own pages, so the screen stays and just takes
  // over that page's title.
  if (pWebView->OnReturnBack()) {
    if (kvxTitleView()) kvxTitleView()->setTitle(pWebView->getWebTitle());
    return;
  }
  if (pWebView->isHidden()) {
    // No router case handles the framework's back entry here: the hub leaves by itself.
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
    return;
  }
  showForm();
}

void KvxViewController::OnSetButton(ui::Button&) { showForm(); }

void KvxViewController::kvxWebView_withTitle(kvxHTTPWebView&, const std::string& title) {
  if (kvxTitleView()) kvxTitleView()->setTitle(title);
}
