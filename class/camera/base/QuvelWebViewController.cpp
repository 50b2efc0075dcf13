#include "QuvelWebViewController.h"

#include <map>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>

#include "CameraController.h"
#include "CardViewController.h"
#include "ISIDReaderResultViewController.h"
#include "KVXCSystermConfig.h"
#include "QXPhoneMessage.h"
#include "device/Device.h"
#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/AppHome.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Json.h"
#include "foundation/Log.h"
#include "foundation/Plist.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "graphics/Context.h"
#include "kits/Camera.h"
#include "kits/ProgressHUD.h"
#include "kvxAppRoutes.h"
#include "kvxBase64.h"
#include "ui/ApplicationDelegate.h"
#include "ui/Pasteboard.h"
#include "ui/Window.h"

namespace {

constexpr double kEdgeWidth = 50;
constexpr double kPrevOffset = 60;

// A missing setting and an empty one are treated alike: both give the fallback.
std::string quvelSetting(const char* key, const char* fallback) {
  KVXCSystermConfig::getShareClass();
  std::string v = KVXCSystermConfig::getStringWithKey(key).value_or("");
  return v.empty() ? fallback : v;
}

std::string trimSlash(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

// "scheme", "host" and "host:port" of an absolute address (lower-cased).
struct Origin {
  std::string scheme, host, hostPort;
};
std::optional<Origin> originOf(const std::string& address) {
  size_t colon = address.find("://");
  if (colon == std::string::npos) return std::nullopt;
  Origin o;
  o.scheme = address.substr(0, colon);
  size_t start = colon + 3, end = address.find_first_of("/?#", start);
  o.hostPort = address.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (o.hostPort.find('@') != std::string::npos || o.hostPort.empty()) return std::nullopt;
  for (auto* s : {&o.scheme, &o.hostPort})
    std::transform(s->begin(), s->end(), s->begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  o.host = o.hostPort.substr(0, o.hostPort.rfind(':') == std::string::npos ? std::string::npos : o.hostPort.rfind(':'));
  return o;
}

// The suffix as the platform escapes a URL text: what may not stand in a URL ("|", blanks,
// quotes, "%", non-ASCII) is escaped, the separators are kept.
std::string escapeSuffix(const std::string& s) { return ns::percentEncode(s, "-._~!$&'()*+,;=:@/?"); }

// With "&&" as separator, "a=1&&b=x=y" gives a = "1" and b = "x=y". A piece without "=" is
// dropped, so an empty text or a trailing separator adds nothing.
ns::Dictionary splitPairs(const std::string& text, const std::string& separator) {
  ns::Dictionary out;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t next = text.find(separator, pos);
    std::string pair = text.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
    // Values keep every "=" after the first (Base64 padding, addresses with queries).
    if (size_t eq = pair.find('='); eq != std::string::npos) out.set(pair.substr(0, eq), ns::Value(pair.substr(eq + 1)));
    if (next == std::string::npos) break;
    pos = next + separator.size();
  }
  return out;
}

// Read from the bundle at each call. A missing, unreadable or wrongly shaped list gives nullopt,
// and actionLink then answers each number as not found.
std::optional<ns::Dictionary> pluginList() {
  auto bundle = ns::Bundle::mainBundle();
  if (!bundle) return std::nullopt;
  auto path = bundle->pathForResource("SystemPlugin", "plist");
  if (!path) return std::nullopt;
  auto v = ns::readPlistFile(*path);
  if (!v || !v->isDictionary()) return std::nullopt;
  return v->dictionary();
}

// A missing key and a value that is not text both come back as "", so callers cannot tell them
// from an empty text.
std::string text(const ns::Dictionary& d, const char* key) {
  const ns::Value* v = d.find(key);
  return v && v->isText() ? v->text() : std::string();
}

}  // namespace

// --- the navigation controller ---

void QuvelWebViewNavigationViewController::loadView() {
  ui::NavigationController::loadView();
  // Before the root's bar items are made: they take the bar's tint.
  if (auto* bar = navigationBar()) {
    bar->barTintColor = cg::Color(63 / 255.0, 63 / 255.0, 63 / 255.0);
    bar->titleColor = cg::Color::white();
    bar->setTintColor(cg::Color::white());
  }
}

void QuvelWebViewNavigationViewController::viewDidLoad() {
  // The status strip above the bar shows this view: the bar's dark grey, not a white band.
  view()->setBackgroundColor(cg::Color(63 / 255.0, 63 / 255.0, 63 / 255.0));
  if (auto* bar = navigationBar()) {
    bar->barTintColor = cg::Color(63 / 255.0, 63 / 255.0, 63 / 255.0);
    bar->titleColor = cg::Color::white();
    bar->setTintColor(cg::Color::white());
    bar->setNeedsDisplay();
  }
}

// --- the screen ---

QuvelWebViewController::QuvelWebViewController() {
  // The page starts under the navigation bar (the progress bar hangs below it).
  edgesForExtendedLayout = ui::RectEdgeNone;
}

// The progress bar hangs in the navigation controller's bar, not in this screen's view, so it
// would stay there after the screen is gone if it were not taken out.
QuvelWebViewController::~QuvelWebViewController() {
  if (progress_) progress_->removeFromSuperview();
}

// Needs a shared_ptr that already owns the object, so it cannot be called from the constructor or
// the destructor.
std::shared_ptr<QuvelWebViewController> QuvelWebViewController::self() {
  return std::static_pointer_cast<QuvelWebViewController>(shared_from_this());
}

// Only stores the values. It has to run before the view loads, because viewDidLoad starts the load
// and gives the progress bar its colour. An empty address is allowed: loadURL then takes the
// default page.
void QuvelWebViewController::initWithUrl(const std::string& address) {
  url = address;
  progressViewColor = cg::Color(24 / 255.0, 112 / 255.0, 210 / 255.0);
}

namespace {
bool g_headlessPages = false;

struct QuvelProgress {
  std::string reached;  // the address of the flow's page shown last
  struct Result {
    std::string page, slot, script;
  };
  // keepResult lets at most one entry stand for a page and slot. page is an address without its
  // query, and script is the whole call to be run again.
  std::vector<Result> results;  // in the order they were given
};
// The flows' progress lives in the home as well as in memory: 关闭 promises the steps done are
// kept for the next visit, and a phone ends apps without asking. The pictures are the user's
// identity, so the file is the owner's alone (writeFile makes it 0600).
std::string quvelProgressPath() {
  return ns::appendingPathComponent(ns::libraryDirectory(), "kvxAccountOpeningProgress.json");
}
// The site's addresses are kept without the site's own origin: the demo site's port is new at
// each start of the app, and the steps taken are the same steps.
std::string quvelSite() { return trimSlash(quvelSetting(kQuvelSiteURLKey, kQuvelSiteURLDefault)); }
std::string quvelKeptAddress(const std::string& address) {
  const std::string site = quvelSite();
  return !site.empty() && address.rfind(site + "/", 0) == 0 ? address.substr(site.size()) : address;
}
// The reverse of quvelKeptAddress, with the site as it is set now. An empty text stays empty,
// which loadURL reads as no step reached.
std::string quvelAddressKept(const std::string& kept) {
  return !kept.empty() && kept[0] == '/' ? quvelSite() + kept : kept;
}
// A missing file is the normal first start and is not logged; a file that cannot be parsed is.
// Both give an empty map, and a damaged entry inside a good file is skipped without losing the
// others.
std::map<std::string, QuvelProgress> readQuvelProgress() {
  std::map<std::string, QuvelProgress> out;
  auto text = ns::readFileText(quvelProgressPath());
  if (!text) return out;
  auto parsed = ns::parseJson(*text);
  const ns::Dictionary* flows = parsed ? parsed.value->ifDictionary() : nullptr;
  if (!flows) {
    ns::logLine("account opening: the kept progress is unreadable (" + parsed.error + "); starting afresh");
    return out;
  }
  auto textOf = [](const ns::Dictionary& d, std::string_view key) {
    const ns::Value* v = d.find(key);
    return v && v->isText() ? v->text() : std::string();
  };
  for (const auto& [key, flow] : *flows) {
    const ns::Dictionary* f = flow.ifDictionary();
    if (!f) continue;
    // The key is made whole with the present site, so it equals the progressKey_ that loadURL
    // builds from the same setting. A key left in its short form would not be found.
    QuvelProgress& kept = out[quvelAddressKept(key)];
    kept.reached = quvelAddressKept(textOf(*f, "reached"));
    const ns::Value* results = f->find("results");
    // A flow without a list of results still keeps the step it reached.
    if (!results || !results->isArray()) continue;
    for (const auto& r : results->array())
      if (const ns::Dictionary* d = r.ifDictionary())
        kept.results.push_back({quvelAddressKept(textOf(*d, "page")), textOf(*d, "slot"), textOf(*d, "script")});
  }
  return out;
}
// An empty optional means "not read yet", which is different from an empty map, "read, and nothing
// kept". Resetting it makes the next quvelProgress() read the file again.
std::optional<std::map<std::string, QuvelProgress>>& quvelProgressLoaded() {
  static std::optional<std::map<std::string, QuvelProgress>> progress;
  return progress;
}
// Each test's home is a new one: what was read from the last is forgotten.
[[maybe_unused]] const bool kQuvelProgressReset =
    gcd::registerTestReset("account opening progress", [] { quvelProgressLoaded().reset(); });
// The reference points into the static optional, so it must not be held across a reset. No lock
// guards the map.
std::map<std::string, QuvelProgress>& quvelProgress() {
  auto& progress = quvelProgressLoaded();
  if (!progress) progress = readQuvelProgress();
  return *progress;
}
// Written at each change: what the user did is there even if the app is killed next.
void saveQuvelProgress() {
  ns::Dictionary flows;
  // The whole map is written each time, not just the flow that changed, so the file always has to
  // be written from a map that was read first; quvelProgress() sees to that.
  for (const auto& [key, kept] : quvelProgress()) {
    ns::Array results;
    for (const auto& r : kept.results)
      results.emplace_back(ns::Dictionary{{"page", quvelKeptAddress(r.page)}, {"slot", r.slot}, {"script", r.script}});
    flows.set(quvelKeptAddress(key),
              ns::Dictionary{{"reached", quvelKeptAddress(kept.reached)}, {"results", std::move(results)}});
  }
  const std::string path = quvelProgressPath();
  // With no flow left the file is removed instead of holding an empty object. The next read finds
  // no file and gives the same empty map.
  if (flows.empty()) {
    ns::FileManager::removeItem(path);
    return;
  }
  // A failed write is only logged. The map in memory goes on serving this process, and the next
  // change tries to write all of it again.
  auto json = ns::toJson(ns::Value(std::move(flows)));
  if (!json || !ns::FileManager::createDirectory(ns::libraryDirectory()) || !ns::writeFile(path, *json.text))
    ns::logLine("account opening: the progress could not be kept in " + path);
}
// An address without its query and fragment.
std::string quvelPagePath(const std::string& address) { return address.substr(0, address.find_first_of("?#")); }
// The folder of an address ("http://h/khweb/index.htm" gives "http://h/khweb/").
std::string quvelFolder(const std::string& address) {
  std::string path = quvelPagePath(address);
  return path.substr(0, path.rfind('/') + 1);
}
}  // namespace

// Read when a web view is made, so it has no effect on one that exists already.
void QuvelWebViewController::setHeadlessPagesForTesting(bool headless) { g_headlessPages = headless; }

// Saving the emptied map also removes the file, so nothing comes back at the next read.
void QuvelWebViewController::forgetProgressForTesting() {
  quvelProgress().clear();
  saveQuvelProgress();
}

// Forgets only the copy in memory. The next use reads the file, as a new start of the app would.
void QuvelWebViewController::reloadProgressForTesting() { quvelProgressLoaded().reset(); }

const std::shared_ptr<web::WebView>& QuvelWebViewController::webView() {
  // The view first: its loading makes the web view (view loading adds it).
  const ui::ViewPtr& root = view();
  if (!webView_) {
    webView_ = std::make_shared<web::WebView>(root->bounds());
    if (g_headlessPages) webView_->setHeadless(true);
    webView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    webView_->setBackgroundColor(cg::Color::white());
    webView_->setDelegate(std::static_pointer_cast<web::WebViewDelegate>(self()));
    // The web view keeps the recognizer and this screen keeps the web view, so a strong pointer in
    // the block would hold all three alive for ever.
    std::weak_ptr<QuvelWebViewController> weak = self();
    swipePanGesture = std::make_shared<ui::PanGestureRecognizer>([weak](ui::GestureRecognizer& g) {
      if (auto s = weak.lock()) s->swipePanGestureHandler(static_cast<ui::PanGestureRecognizer&>(g));
    });
    swipePanGesture->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self()));
    webView_->addGestureRecognizer(swipePanGesture);
  }
  return webView_;
}

const std::shared_ptr<ui::ProgressView>& QuvelWebViewController::progressView() {
  if (!progress_) {
    // The bar's height is used as the top edge, so under a bar 44 high the strip runs from 44 to
    // 47. Without a bar the view's width and a height of 44 stand in.
    auto* bar = navigationController() ? navigationController()->navigationBar() : nullptr;
    double w = bar ? bar->bounds().size.width : view()->bounds().size.width;
    double h = bar ? bar->bounds().size.height : 44;
    progress_ = std::make_shared<ui::ProgressView>(cg::Rect(0, h, w, 3));
    progress_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    progress_->progressTintColor = progressViewColor;
    progress_->trackTintColor = cg::Color::clear();
  }
  return progress_;
}

void QuvelWebViewController::viewDidLoad() {
  // Registered before webView() makes the web view and loadURL() sends the first request, so that
  // the marker is in place for both.
  getNewAgent();
  cameraVC = std::make_shared<CameraController>();
  autoVC = std::make_shared<CardViewController>();
  imagePickerController = std::make_shared<ui::ImagePickerController>();
  setTitle("");
  view()->setBackgroundColor(cg::Color::white());
  view()->addSubview(webView());
  loadURL();
  // Without a navigation controller progress_ is not made here, which is why the load callbacks
  // test it before each use.
  if (auto* nav = navigationController()) {
    nav->navigationBar()->addSubview(progressView());
    progress_->setClipsToBounds(false);
  }
  if (dev::systemVersionNumber() >= 8) {
    // Asked for, never used here: the pages' own scripts read the location.
    locationMgr = dev::LocationManager::make();
    locationMgr->requestAlwaysAuthorization();
    locationMgr->requestWhenInUseAuthorization();
  }
  // Built once and shown again for each capture link. What the link asked for waits in
  // pendingCaptureParams_ until a choice is made.
  sheet = ui::AlertController::alertControllerWithTitle("", "", ui::AlertControllerStyle::ActionSheet);
  std::weak_ptr<QuvelWebViewController> weak = self();
  // The position is the meaning: captureChoice takes 0 as the automatic scan, 1 as the manual
  // photo and 2 as the album. A change of order here must be made there too.
  const char* choices[] = {"自动扫描(推荐)", "手动拍照", "从手机相册选择"};
  for (int64_t i = 0; i < 3; ++i)
    sheet->addAction(ui::AlertAction::actionWithTitle(choices[i], ui::AlertActionStyle::Default, [weak, i](ui::AlertAction&) {
      if (auto s = weak.lock()) s->captureChoice(i);
    }));
  sheet->addAction(ui::AlertAction::actionWithTitle("取消", ui::AlertActionStyle::Cancel));
  addCCEaseRefresh();
  updateNavigationItems();
}

void QuvelWebViewController::viewWillDisappear(bool) {
  // Pushed capture screens come back to the same bar.
  if (progress_ && !navigationController()) progress_->removeFromSuperview();
}

void QuvelWebViewController::getNewAgent() {
  const std::string version = ns::Bundle::mainBundle() ? ns::Bundle::mainBundle()->shortVersionString() : "";
  // An agent "X" with version "1.2" becomes "X/PLWA/ZEDO/1.2".
  const std::string marker = "/PLWA/ZEDO/" + version;
  auto defaults = ns::UserDefaults::standardUserDefaults();
  // The current agent: the default set earlier, else the engine's.
  std::string current = web::WebView::engineUserAgent();
  if (auto set = defaults->stringForKey(web::kUserAgentDefaultsKey); set && !set->empty()) current = *set;
  // The sizes are compared first: with an agent shorter than the marker the subtraction would wrap
  // round and compare would throw.
  if (current.size() >= marker.size() && current.compare(current.size() - marker.size(), marker.size(), marker) == 0)
    return;  // once per process, however many screens open
  defaults->registerDefaults(ns::Dictionary{{web::kUserAgentDefaultsKey, ns::Value(current + marker)}});
}

// Model "M", version "9", carrier "C" and network "W" add "&ap=1&dd=M%7C9%7CCW&av=" and the app's
// version. Carrier and network are joined with no separator between them.
std::string QuvelWebViewController::startAddress(const std::string& address, const std::string& model,
                                                 const std::string& version, const std::string& carrier,
                                                 const std::string& network) {
  // Only the suffix is escaped: the address may come escaped already.
  return address + escapeSuffix("&ap=1&dd=" + model + "|" + version + "|" + carrier + network) + "&av=" +
         kQuvelAppVersion;
}

void QuvelWebViewController::loadURL() {
  // Only the first call turns url into the full start address. Later calls, from a refresh or a
  // retry, find it ready; without started_ the suffix would be added once more each time.
  if (!started_) {
    started_ = true;
    std::string address = url;
    if (address.empty()) address = kQuvelDefaultPagePath;
    if (address[0] == '/') address = quvelSite() + address;
    // Taken before the suffix is added, so the key stays the same when the phone's system, carrier
    // or network changes between two visits.
    progressKey_ = address;
    url = startAddress(address, QXPhoneMessage::iphoneType(), dev::systemVersion(),
                       QXPhoneMessage::getcarrierName().value_or(""), QXPhoneMessage::networktype());
  }
  // Opened again in the middle of the flow: at the step reached.
  auto kept = quvelProgress().find(progressKey_);
  web::URLRequest r(kept != quvelProgress().end() && !kept->second.reached.empty() ? kept->second.reached : url);
  r.timeoutSeconds = kQuvelLoadTimeoutSeconds;
  // Kept for the retry on the failure note, since the web view may still name the page before this
  // one.
  asked_ = r;
  webView()->loadRequest(r);
}

void QuvelWebViewController::reloadWebView() { webView()->reload(); }

void QuvelWebViewController::addCCEaseRefresh() {
  std::weak_ptr<QuvelWebViewController> weak = self();
  refreshContr = ui::RefreshHeader::attach(webView()->scrollView(), [weak] {
    if (auto s = weak.lock()) s->dropViewDidBeginRefreshing();
  });
}

void QuvelWebViewController::dropViewDidBeginRefreshing() {
  std::weak_ptr<QuvelWebViewController> weak = self();
  // The screen may be closed during the 1.5 seconds, so it is held weakly and the block then does
  // nothing. The refresh header is told to end as soon as the new load is asked for, not when it
  // has finished.
  gcd::after(std::chrono::milliseconds(1500), gcd::mainQueue(), [weak] {
    auto s = weak.lock();
    if (!s) return;
    if (s->webView()->canGoBack()) {
      s->webView()->reload();
    } else {
      // The start address as built: the suffix is not added again.
      s->loadURL();
    }
    if (s->refreshContr) s->refreshContr->endRefreshing();
  });
}

// --- bar items ---

cg::Color QuvelWebViewController::barTint() const {
  // The container's own navigation controller tints its bar white (the items may be made
  // before it has dressed the bar); another bar's tint as it is.
  auto* nav = navigationController();
  if (!nav || dynamic_cast<QuvelWebViewNavigationViewController*>(nav)) return cg::Color::white();
  return nav->navigationBar()->tintColor().value_or(cg::Color::white());
}

// Made at first use and then reused, so the tint is the one the bar had at that moment. The
// pictures are templates, which take their colour from the tint instead of from their own pixels.
const ui::BarButtonItemPtr& QuvelWebViewController::customBackBarItem() {
  if (!back_) {
    auto b = std::make_shared<ui::Button>();
    b->setTitle("返回", ui::ControlStateNormal);
    const cg::Color tint = barTint();
    b->setTitleColor(tint, ui::ControlStateNormal);
    b->setTitleColor(tint.withAlpha(0.5), ui::ControlStateHighlighted);
    if (auto img = cg::Image::named("backItemImage")) b->setImage(img->withRenderingMode(cg::ImageRenderingMode::AlwaysTemplate), ui::ControlStateNormal);
    if (auto img = cg::Image::named("backItemImage2"))
      b->setImage(img->withRenderingMode(cg::ImageRenderingMode::AlwaysTemplate), ui::ControlStateHighlighted);
    b->titleLabel()->setFont(cg::Font::systemFont(16));
    b->setFrame(cg::Rect(0, 0, 60, 44));
    std::weak_ptr<QuvelWebViewController> weak = self();
    b->addTarget(this, [weak](ui::Control&, const ui::Event*) {
      if (auto s = weak.lock()) s->customBackItemClicked();
    }, ui::ControlEventTouchUpInside);
    back_ = ui::BarButtonItem::withCustomView(b);
  }
  return back_;
}

const ui::BarButtonItemPtr& QuvelWebViewController::closeButtonItem() {
  if (!close_) {
    std::weak_ptr<QuvelWebViewController> weak = self();
    close_ = ui::BarButtonItem::withTitle("关闭", [weak](ui::BarButtonItem&) {
      if (auto s = weak.lock()) s->closeItemClicked();
    });
    close_->tintColor = barTint();
  }
  return close_;
}

// Built once like the back button and with the same tints, but its highlighted picture is used as
// it is, not as a template.
const ui::BarButtonItemPtr& QuvelWebViewController::connectButtonItem() {
  if (!connect_) {
    auto b = std::make_shared<ui::Button>();
    b->setTitle("联系客服", ui::ControlStateNormal);
    const cg::Color tint = barTint();
    b->setTitleColor(tint, ui::ControlStateNormal);
    b->setTitleColor(tint.withAlpha(0.5), ui::ControlStateHighlighted);
    if (auto img = cg::Image::named("backItemImage-hl")) b->setImage(img, ui::ControlStateHighlighted);
    b->titleLabel()->setFont(cg::Font::boldSystemFont(16));
    b->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Right;
    b->setFrame(cg::Rect(0, 0, 80, 44));
    std::weak_ptr<QuvelWebViewController> weak = self();
    b->addTarget(this, [weak](ui::Control&, const ui::Event*) {
      if (auto s = weak.lock()) s->connectItemClicked();
    }, ui::ControlEventTouchUpInside);
    connect_ = ui::BarButtonItem::withCustomView(b);
  }
  return connect_;
}

void QuvelWebViewController::updateNavigationItems() {
  auto& item = navigationItem();
  auto* nav = navigationController();
  // While the web view has a history, the platform's own swipe is switched off, so that a swipe
  // from the edge goes back one page through swipePanGesture and does not leave the screen. On the
  // first page it is switched on again.
  if (webView()->canGoBack()) {
    item->leftBarButtonItems = {ui::BarButtonItem::fixedSpace(-6.5), customBackBarItem(), closeButtonItem()};
    if (nav && nav->interactivePopGestureRecognizer()) nav->interactivePopGestureRecognizer()->setEnabled(false);
  } else {
    item->leftBarButtonItems = {customBackBarItem()};
    if (nav && nav->interactivePopGestureRecognizer()) nav->interactivePopGestureRecognizer()->setEnabled(true);
  }
  item->rightBarButtonItems = {connectButtonItem()};
  if (item->changed) item->changed();
}

void QuvelWebViewController::customBackItemClicked() {
  if (webView()->canGoBack()) {
    webView()->goBack();
    return;
  }
  closeScreen();
}

void QuvelWebViewController::closeItemClicked() {
  // With no page to go back to, the screen closes at once. Further into the flow the user is
  // asked, and only 确定 closes it.
  if (!webView()->canGoBack()) {
    closeScreen();
    return;
  }
  closeQuestion =
      ui::AlertController::alertControllerWithTitle("提示", kQuvelCloseQuestion, ui::AlertControllerStyle::Alert);
  closeQuestion->addAction(ui::AlertAction::actionWithTitle("取消", ui::AlertActionStyle::Cancel));
  std::weak_ptr<QuvelWebViewController> weak = self();
  closeQuestion->addAction(
      ui::AlertAction::actionWithTitle("确定", ui::AlertActionStyle::Default, [weak](ui::AlertAction&) {
        if (auto s = weak.lock()) s->closeScreen();
      }));
  presentViewController(closeQuestion, true);
}

// Call it while the page the result belongs to is still shown, as the page is read from the web
// view. An older result of the same page and slot is removed and the new one goes to the end:
// picture, verdict, picture again leaves verdict, picture. Before the first loadURL it does
// nothing.
void QuvelWebViewController::keepResult(const std::string& slot, const std::string& script) {
  if (progressKey_.empty() || !webView_) return;
  auto& results = quvelProgress()[progressKey_].results;
  const std::string page = quvelPagePath(webView_->URL());
  std::erase_if(results, [&](const QuvelProgress::Result& r) { return r.page == page && r.slot == slot; });
  results.push_back({page, slot, script});
  saveQuvelProgress();
}

void QuvelWebViewController::pageShown(const std::string& address) {
  // Pages outside the flow's folder (the reward page) are no step of it.
  if (progressKey_.empty() || quvelFolder(address) != quvelFolder(progressKey_)) return;
  auto& progress = quvelProgress()[progressKey_];
  // The step is kept with its query, so that it can be opened again as it was. The file is written
  // only when the step has changed, not at each reload.
  if (progress.reached != address) {
    progress.reached = address;
    saveQuvelProgress();
  }
  // Results are matched without the query, so a page opened again with other parameters still gets
  // them. They run in the stored order, the latest last.
  const std::string page = quvelPagePath(address);
  for (const auto& r : progress.results)
    if (r.page == page) runScript(r.script);
}

void QuvelWebViewController::connectItemClicked() { runScript("contactService()"); }

void QuvelWebViewController::closeScreen() {
  // A delegate that returns true has taken the closing over. Otherwise a navigation controller
  // with this screen alone is dismissed, and one with two or more controllers pops the top one.
  if (auto d = delegate.lock(); d && d->goBackLastViewController()) return;
  auto* nav = navigationController();
  if (!nav || nav->viewControllers().size() < 2) {
    ui::ViewController* presenter = nav ? static_cast<ui::ViewController*>(nav) : this;
    presenter->dismissViewControllerAnimated(false);
  } else {
    nav->popViewControllerAnimated(true);
  }
}

void QuvelWebViewController::runScript(const std::string& script) {
  // Uses webView_ directly, so a script that comes before the view is loaded is dropped instead of
  // loading the view.
  if (webView_) webView_->evaluateJavaScript(script);
}

// --- snapshots and the swipe back ---

cg::ImagePtr QuvelWebViewController::snapshotImage() {
  auto bitmap = webView()->renderToBitmap(1);
  return bitmap ? bitmap->makeImage() : nullptr;
}

// Called before the new load is allowed, so the picture shows the page being left while the stored
// request is the one being opened. The same address twice in a row is stored once.
void QuvelWebViewController::pushCurrentSnapshotViewWithRequest(const web::URLRequest& request) {
  if (request.url == "about:blank") return;
  if (!snapShotsArray.empty() && snapShotsArray.back().request.url == request.url) return;
  auto shot = std::make_shared<ui::ImageView>(snapshotImage());
  shot->setFrame(webView()->bounds());
  snapShotsArray.push_back({request, shot});
}

void QuvelWebViewController::startPopSnapshotView() {
  // Nothing starts during a running swipe, on the first page or without a stored picture. The
  // later swipe methods rely on isSwipingBack to know that all three layers exist.
  if (isSwipingBack || !webView()->canGoBack() || snapShotsArray.empty()) return;
  isSwipingBack = true;
  const double w = view()->bounds().size.width, h = view()->bounds().size.height;
  auto current = std::make_shared<ui::ImageView>(snapshotImage());
  current->setFrame(cg::Rect(0, 0, w, h));
  current->setCenter(cg::Point(w / 2, h / 2));
  current->layer()->setShadowColor(cg::Color::black());
  current->layer()->setShadowOffset(cg::Size(3, 3));
  current->layer()->setShadowRadius(5);
  current->layer()->setShadowOpacity(0.75);
  currentSnapShotView = current;
  prevSnapShotView = snapShotsArray.back().snapShotView;
  // In a view 320 wide the page before starts at centre 100, 60 to the left of the middle, and
  // slides towards 160 as the finger moves.
  prevSnapShotView->setCenter(cg::Point(w / 2 - kPrevOffset, h / 2));
  prevSnapShotView->setAlpha(1);
  if (!swipingBackgoundView) {
    swipingBackgoundView = std::make_shared<ui::View>(view()->bounds());
    swipingBackgoundView->setBackgroundColor(cg::Color::black().withAlpha(0.3));
  }
  // The shade is reused, and a completed swipe leaves it at alpha 0, so it is set back each time.
  swipingBackgoundView->setAlpha(1);
  view()->setBackgroundColor(cg::Color::black());
  // The order makes the stack: the page before at the bottom, the shade over it, the current page
  // on top. The real web view stays still beneath them.
  view()->addSubview(prevSnapShotView);
  view()->addSubview(swipingBackgoundView);
  view()->addSubview(currentSnapShotView);
}

void QuvelWebViewController::popSnapShotViewWithPanGestureDistance(double distance) {
  if (!isSwipingBack || distance <= 0) return;
  // With a width of 320 and a distance of 80, the current page is centred at 240, the page before
  // at 160 - 60 * 240 / 320 = 115, and the shade has alpha 0.75.
  const double w = view()->bounds().size.width, h = view()->bounds().size.height;
  currentSnapShotView->setCenter(cg::Point(w / 2 + distance, h / 2));
  prevSnapShotView->setCenter(cg::Point(w / 2 - kPrevOffset * (w - distance) / w, h / 2));
  swipingBackgoundView->setAlpha((w - distance) / w);
}

void QuvelWebViewController::endPopSnapShotView() {
  if (!isSwipingBack) return;
  // Touches are off until the closing animation ends, so no second swipe can begin on layers about
  // to be removed. removeLayers switches them on again on both ways out.
  view()->setUserInteractionEnabled(false);
  const double w = view()->bounds().size.width, h = view()->bounds().size.height;
  std::weak_ptr<QuvelWebViewController> weak = self();
  auto removeLayers = [](QuvelWebViewController& s) {
    for (auto* v : {&s.prevSnapShotView, &s.swipingBackgoundView, &s.currentSnapShotView})
      if (*v) (*v)->removeFromSuperview();
    s.view()->setBackgroundColor(cg::Color::white());
    s.view()->setUserInteractionEnabled(true);
    s.isSwipingBack = false;
  };
  // The centre reaches the right edge once the page has been dragged half the width: at 320 wide,
  // a distance of 160 or more goes back and less slides home.
  if (currentSnapShotView->center().x >= w) {
    ui::View::animate(0.2, 0, ui::AnimationOptionCurveEaseInOut, [this, w, h] {
      currentSnapShotView->setCenter(cg::Point(w * 3 / 2, h / 2));
      prevSnapShotView->setCenter(cg::Point(w / 2, h / 2));
      swipingBackgoundView->setAlpha(0);
    }, [weak, removeLayers](bool) {
      // The screen may be gone when the animation ends, hence the weak pointer. The picture is
      // dropped only after a completed swipe; one that slides home leaves it for the next try.
      auto s = weak.lock();
      if (!s) return;
      removeLayers(*s);
      s->webView()->goBack();
      if (!s->snapShotsArray.empty()) s->snapShotsArray.pop_back();
    });
  } else {
    ui::View::animate(0.2, 0, ui::AnimationOptionCurveEaseInOut, [this, w, h] {
      currentSnapShotView->setCenter(cg::Point(w / 2, h / 2));
      prevSnapShotView->setCenter(cg::Point(w / 2 - kPrevOffset, h / 2));
      prevSnapShotView->setAlpha(1);
    }, [weak, removeLayers](bool) {
      if (auto s = weak.lock()) removeLayers(*s);
    });
  }
}

void QuvelWebViewController::swipePanGestureHandler(ui::PanGestureRecognizer& g) {
  const cg::Point t = g.translationInView(webView().get());
  const cg::Point at = g.locationInView(webView().get());
  switch (g.state()) {
    // A finger now at 70 after moving 30 went down at 40, within kEdgeWidth, so the swipe starts.
    // One that went down at 51 starts nothing, and the later states are then ignored because
    // isSwipingBack is false.
    case ui::GestureState::Began:
      // Where the touch went down: from the left edge, moving right.
      if (t.x > 0 && at.x - t.x <= kEdgeWidth) startPopSnapshotView();
      break;
    case ui::GestureState::Changed:
      popSnapShotViewWithPanGestureDistance(t.x);
      break;
    case ui::GestureState::Ended:
    // A cancelled gesture ends like a finished one. Without this the three layers would stay over
    // the page.
    case ui::GestureState::Cancelled:
      endPopSnapShotView();
      break;
    default:
      break;
  }
}

// --- the link filter ---

ns::Dictionary QuvelWebViewController::GetRequestPram(const std::string& text) { return splitPairs(text, "&&"); }
// Differs from GetRequestPram only in the separator: "a=1&b=2" gives two pairs here, but there the
// single pair a = "1&b=2".
ns::Dictionary QuvelWebViewController::GetRequestPram2(const std::string& text) { return splitPairs(text, "&"); }

std::optional<std::string> QuvelWebViewController::actionNumber(const std::string& link) {
  auto rest = kvxRouterLinkRest(link, kvxRouterHost::Action);
  if (!rest) return std::nullopt;
  size_t end = rest->find_first_of("/?");
  // One to five digits are needed, closed by "/" or "?": "10050/?type=1" gives "10050", while
  // "10050" with nothing after it and "123456?" give nullopt.
  if (end == std::string::npos || end == 0 || end > 5) return std::nullopt;
  std::string n = rest->substr(0, end);
  if (!std::all_of(n.begin(), n.end(), [](unsigned char c) { return std::isdigit(c); })) return std::nullopt;
  return n;
}

std::string QuvelWebViewController::shortTitle(const std::string& title) {
  std::u16string u = ns::utf8ToUtf16(title);
  // Lengths are counted in UTF-16 units. A title of 10 stays whole; one of 11 keeps its first nine
  // and gets the ellipsis, so the result is ten long again.
  if (u.size() <= 10) return title;
  return ns::utf16ToUtf8(u.substr(0, 9)) + "…";
}

bool QuvelWebViewController::pageMayUseActions(const std::string& pageURL) {
  auto page = originOf(pageURL);
  if (!page) return false;
  const bool loopback = page->host == "127.0.0.1" || page->host == "localhost" || page->host == "[::1]";
  // Plain http is accepted from this device itself only; any other host needs https. An address
  // that originOf cannot split has been refused already.
  if (page->scheme != "https" && !(page->scheme == "http" && loopback)) return false;
  std::vector<std::string> hosts;
  if (auto site = originOf(quvelSetting(kQuvelSiteURLKey, kQuvelSiteURLDefault))) hosts.push_back(site->hostPort);
  // The settings are read at each call, so a changed list of hosts counts from the next link on.
  // Empty pieces between semicolons are ignored.
  std::string more = quvelSetting(kQuvelHostsKey, "");
  for (size_t pos = 0; pos < more.size();) {
    size_t next = more.find(';', pos);
    std::string h = more.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
    std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!h.empty()) hosts.push_back(h);
    if (next == std::string::npos) break;
    pos = next + 1;
  }
  // An entry without a port allows the host on any port: "h.com" admits "h.com:8443". An entry
  // with a port must match in full, so "h.com:8443" does not admit "h.com".
  for (const auto& h : hosts)
    if (h == page->hostPort || (h.find(':') == std::string::npos && h == page->host)) return true;
  return false;
}

std::vector<std::string> QuvelWebViewController::pluginNumbers() {
  std::vector<std::string> keys;
  if (auto list = pluginList())
    for (const auto& [k, v] : *list) keys.push_back(k);
  // Sorted by value, so "3413" comes before "10050", which a text sort would turn round. Keys that
  // are no numbers count as 0 and keep their order among themselves.
  std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
    return std::strtoll(a.c_str(), nullptr, 10) < std::strtoll(b.c_str(), nullptr, 10);
  });
  return keys;
}

bool QuvelWebViewController::shouldStartLoadWithRequest(web::WebView& view, const web::URLRequest& r,
                                                        web::NavigationType t) {
  ui::AppEvents::shared().removeAllCachedResponses();
  ui::AppEvents::shared().setSharedURLCache({0, 0, std::nullopt});
  // The picture has to be taken now, before the load replaces the page. Reloads and moves through
  // the history add none, since they open no new page to come back from.
  if (t == web::NavigationType::LinkClicked || t == web::NavigationType::FormSubmitted ||
      t == web::NavigationType::Other)
    pushCurrentSnapshotViewWithRequest(r);
  updateNavigationItems();
  if (r.url.find("http://action") == std::string::npos) {
    if (t != web::NavigationType::Reload && t != web::NavigationType::BackForward) {
      asked_ = r;
      asked_->timeoutSeconds = kQuvelLoadTimeoutSeconds;
    }
    return true;
  }
  // actionLink also gives the answer to the web view: false keeps the present page, true lets the
  // load go on.
  return actionLink(view, r);
}

bool QuvelWebViewController::actionLink(web::WebView& view, const web::URLRequest& r) {
  // The frame that asked decides (a frame of another site inside an account-opening page
  // is not that page), and the page it is in must be one too. An asker the engine cannot
  // name is refused.
  if (r.frameOrigin.empty() || !pageMayUseActions(r.frameOrigin) || !pageMayUseActions(view.URL())) {
    ns::logLine("QuvelWebViewController: an action link of a page or frame outside the account-opening hosts was refused");
    return false;
  }
  const std::string& link = r.url;
  // A link that cannot be decoded is used as it came.
  const std::string decoded = ns::percentDecode(link).value_or(link);
  auto number = actionNumber(decoded);
  auto list = pluginList();
  // The number has to be well formed and also stand in the plugin list. Otherwise the page is told
  // through its own script, with the number or, if there is none, at most the first five
  // characters of what stood in its place.
  if (!number || !list || !list->find(*number)) {
    const auto rest = kvxRouterLinkRest(decoded, kvxRouterHost::Action);
    std::string shown = number ? *number : (rest ? rest->substr(0, 5) : "");
    runScript("functionNotFund(" + kvxJSStringLiteral(shown) + ")");
    return false;
  }
  const size_t q = decoded.find('?');
  const std::string query = decoded.substr(q + 1);
  if (*number == "10051") {
    // Stored before the sheet is shown, because captureChoice reads it after the user's tap. If
    // the sheet is already up, only the parameters are replaced, as presenting it a second time
    // would not do.
    pendingCaptureParams_ = query;
    if (!sheet->presentingViewController()) presentViewController(sheet, true);
    return false;
  }
  if (*number == "3413") {
    quvelProgress().erase(progressKey_);  // the flow is done
    // Erased and saved before the screen closes, so the next visit finds no step and begins at the
    // start address.
    saveQuvelProgress();
    if (auto d = delegate.lock(); d && d->goBackLastViewController()) return true;
    closeScreen();
    return false;
  }
  if (*number == "10050") {
    ns::Dictionary p = GetRequestPram(query);
    // Only type 1 opens a chat; for any other the link is used up and the page stays.
    if (ns::textIntegerValue(text(p, "type")) != 1) return false;
    std::string host = text(p, "hostUrl");
    size_t b = host.find_first_not_of('?'), e = host.find_last_not_of('?');
    host = b == std::string::npos ? "" : host.substr(b, e - b + 1);
    auto call = std::make_shared<UQChatControllerAC>();
    call->initChatWithDelegate(std::static_pointer_cast<ns::Object>(self()),
                               host + ";jsessionid=" + text(p, "jsessionIdpram") + "?", text(p, "userId"),
                               text(p, "nickName"), text(p, "orgId"), ns::textIntegerValue(text(p, "userType")));
    lastCall = call;
    presentViewController(call, true);
    return false;
  }
  if (*number == "20001") {
    // The raw query: a copied text keeps its own escaped "&".
    const size_t rq = link.find('?');
    ns::Dictionary p = GetRequestPram2(link.substr(rq + 1));
    std::string content = text(p, "copyContent");
    // Decoded only after the split: "copyContent=a%26b" is copied as "a&b", whereas splitting
    // decoded text would have ended it at "a".
    ui::Pasteboard::generalPasteboard().setString(ns::percentDecode(content).value_or(content));
    auto& opener = ui::URLOpener::shared();
    if (opener.canOpenURL("weixin://")) {
      opener.openURL("weixin://");
      // The page moves on only if the other app can be opened. progressKey_ stays with the flow,
      // and pageShown does not count the reward page as a step when it lies in another folder.
      url = trimSlash(quvelSetting(kQuvelRewardSiteKey, kQuvelRewardSiteDefault)) + kQuvelRewardPath;
      webView()->loadRequest(web::URLRequest(url));
    }
    return false;
  }
  if (*number == "20003") {
    std::string joined;
    // The page gets the numbers as one text in numeric order, such as "3413;10050;10051".
    for (const auto& k : pluginNumbers()) joined += (joined.empty() ? "" : ";") + k;
    runScript("getAllFunctionNo(" + kvxJSStringLiteral(joined) + ")");
    return false;
  }
  // A number that is in the plugin list but has no branch above is left to the web view.
  return true;
}

void QuvelWebViewController::captureChoice(int64_t index) {
  ns::Dictionary p = GetRequestPram(pendingCaptureParams_);
  const ns::Value* type = p.find("type");
  if (index == 2) {
    // Kept until the picker answers, since its callback carries the picture but not the side that
    // was asked for.
    libraryType = type && type->isText() ? type->text() : "";
    imagePickerController->setDelegate(std::static_pointer_cast<ui::ImagePickerControllerDelegate>(self()));
    imagePickerController->allowsEditing = false;
    imagePickerController->sourceType = ui::ImagePickerSourceType::PhotoLibrary;
    presentViewController(imagePickerController, true);
    return;
  }
  if (index != 0 && index != 1) return;
  auto status = kits::CaptureDevice::authorizationStatusForMediaType(kits::kMediaTypeVideo);
  if (status == kits::CameraAuthorization::Denied || status == kits::CameraAuthorization::Restricted) {
    auto& opener = ui::URLOpener::shared();
    if (opener.canOpenURL("app-settings:")) opener.openURL("app-settings:");
  }
  std::shared_ptr<kvxIDCardCaptureViewController> capture;
  // Both capture screens are made once in viewDidLoad and used again, so web view, side and page
  // host are set each time; otherwise the last capture's side would still be in force.
  if (index == 0) capture = autoVC; else capture = cameraVC;
  capture->setWebView(webView());
  if (type && type->isText()) capture->setPositivePic(type->text()); else capture->setPositivePic("");
  // Set before the capture screen is pushed: ImageByOCR builds the name of the kept result from
  // it.
  captureSide_ = type && type->isText() ? type->text() : "";
  capture->setPageHost(std::static_pointer_cast<kvxIDCardPageHost>(self()));
  // The platform labels a pushed screen's back button from the item of the screen below, so the
  // title is set here and not on the capture screen.
  navigationItem()->backBarButtonItem = ui::BarButtonItem::withTitle("返回");
  lastCapture = capture;
  if (auto* nav = navigationController()) nav->pushViewController(capture, false);
}

// --- loads ---

void QuvelWebViewController::webViewDidStartLoad(web::WebView&) {
  ui::Application::shared().setNetworkActivityIndicatorVisible(true);
  // The counts belong to one load. Left over from the last, they would start the bar at a wrong
  // share.
  resourcesStarted_ = resourcesDone_ = 0;
  loading_ = true;
  if (progress_) progress_->setProgress(0.1, false);
  // The load's time-out on the dispatch clock: a site that accepts and never answers is told
  // like one that cannot be reached.
  const uint64_t load = ++loadNumber_;
  std::weak_ptr<QuvelWebViewController> weak = self();
  gcd::after(gcd::seconds(kQuvelLoadTimeoutSeconds), gcd::mainQueue(), [weak, load] {
    if (auto s = weak.lock()) s->loadTimedOut(load);
  });
  committed_ = false;
  // The second, separate limit is for the first answer: it ends the load only if nothing has been
  // committed by then. committed_ may already belong to a later load, but the number check in
  // loadTimedOut still stops an old timer.
  gcd::after(gcd::seconds(kQuvelAnswerTimeoutSeconds), gcd::mainQueue(), [weak, load] {
    if (auto s = weak.lock(); s && !s->committed_) s->loadTimedOut(load);
  });
}

void QuvelWebViewController::webViewDidCommitLoad(web::WebView&) { committed_ = true; }

void QuvelWebViewController::showLoadFailed(bool show) {
  // Set before anything else, as webViewDidFinishLoad reads it to tell a real finish from one that
  // follows a failure.
  loadFailed_ = show;
  if (!show) {
    // The note is hidden and kept for the next failure. The toast goes too, so a quick retry does
    // not leave the old message over the new load.
    if (failedNote_) failedNote_->setHidden(true);
    if (auto toast = failedToast_.lock()) toast->removeFromSuperview();
    return;
  }
  if (!webView_) return;
  if (!failedNote_) {
    failedNote_ = std::make_shared<ui::Button>(webView_->frame());
    failedNote_->setBackgroundColor(cg::Color(0.95, 0.96, 0.97, 1));
    failedNote_->setTitle(kQuvelLoadFailedNote, ui::ControlStateNormal);
    failedNote_->setTitleColor(cg::Color(0.4, 0.42, 0.45, 1), ui::ControlStateNormal);
    failedNote_->titleLabel()->setFont(cg::Font::systemFont(15));
    std::weak_ptr<QuvelWebViewController> weak = self();
    failedNote_->addTarget(
        this,
        [weak](ui::Control&, const ui::Event*) {
          auto s = weak.lock();
          if (!s) return;
          s->showLoadFailed(false);
          // The page that failed, not the one still shown under the note (a step's load
          // that never committed leaves the step before as the view's page).
          if (s->asked_) s->webView()->loadRequest(*s->asked_);
          else if (s->webView()->canGoBack()) s->webView()->reload();
          else s->loadURL();
        },
        ui::ControlEventTouchUpInside);
    if (auto parent = webView_->superview()) parent->addSubview(failedNote_);
  }
  // Placed anew each time, since the web view may have changed its size after the note was made.
  // It lies beside the web view in the same parent and so must be brought to the front to cover
  // it.
  failedNote_->setFrame(webView_->frame());
  failedNote_->setHidden(false);
  if (auto parent = failedNote_->superview()) parent->bringSubviewToFront(failedNote_.get());
}

void QuvelWebViewController::webViewDidFinishLoad(web::WebView& view) {
  // The engine ends a load it could not make on an empty page, without a failure.
  if (view.URL() == "about:blank" && url != "about:blank" && loading_) {
    loadEnded();
    return;
  }
  // After a failure the flag stays set until the note is tapped, so a late finish neither hides
  // the note nor counts as a step reached.
  if (!loadFailed_) showLoadFailed(false);
  ui::Application::shared().setNetworkActivityIndicatorVisible(false);
  loading_ = false;
  // Makes both timers of this load out of date, as loading_ alone would not: a following load sets
  // it to true again.
  ++loadNumber_;
  updateNavigationItems();
  setTitle(shortTitle(view.title()));
  navigationItem()->title = title();
  if (navigationItem()->changed) navigationItem()->changed();
  if (progress_) progress_->setProgress(1, false);
  if (!loadFailed_) pageShown(view.URL());
}

void QuvelWebViewController::didFailLoadWithError(web::WebView&, const web::WebError& e) {
  // A cancelled load is no failure to show. loadTimedOut itself stops a load after reporting it,
  // and without this line the user could be told twice.
  if (e.code == web::kWebErrorCancelled) return;
  loadEnded();
}

// The common end of a load that failed, timed out or came back blank. The load is marked as over
// first, so its timers find nothing to do, and then the toast and the note are shown.
void QuvelWebViewController::loadEnded() {
  loading_ = false;
  ++loadNumber_;
  failedToast_ = kits::makeToast(*view(), kQuvelNetworkError, 2, kits::ToastPosition::Center);
  showLoadFailed(true);
  ui::Application::shared().setNetworkActivityIndicatorVisible(false);
  if (progress_) progress_->setProgress(1, false);
}

void QuvelWebViewController::loadTimedOut(uint64_t load) {
  // Passes only for the load the timer was set for and only while it runs, so the two timers
  // together report it at most once.
  if (!loading_ || load != loadNumber_) return;
  ns::logLine("开户页面加载超时");
  // Comes before the stop, so that whatever the web view reports while stopping meets a load
  // already marked as ended.
  loadEnded();
  // What the site may still send belongs to a load that is over.
  if (webView_) webView_->stopLoading();
}

// The page's own requests after its load (reports, pictures) move the bar no more.
void QuvelWebViewController::webViewDidStartResource(web::WebView&, uint64_t, const std::string&) {
  if (!loading_) return;
  // With 3 of 4 done the bar stands at 0.1 + 0.8 * 0.75 = 0.7. A fifth start makes it 3 of 5,
  // 0.58, so it can move back. The full 1 is set only at the end of the load.
  ++resourcesStarted_;
  if (progress_ && resourcesStarted_ > 0)
    progress_->setProgress(0.1 + 0.8 * static_cast<double>(resourcesDone_) / static_cast<double>(resourcesStarted_), false);
}

void QuvelWebViewController::webViewDidFinishResource(web::WebView&, uint64_t, bool) {
  if (!loading_) return;
  ++resourcesDone_;
  if (progress_ && resourcesStarted_ > 0)
    progress_->setProgress(0.1 + 0.8 * static_cast<double>(resourcesDone_) / static_cast<double>(resourcesStarted_), false);
}

// --- the album ---

cg::ImagePtr QuvelWebViewController::fixOrientation(const cg::ImagePtr& image) {
  if (!image) return nullptr;
  using O = cg::ImageOrientation;
  O tag = O::Up;
  switch (image->imageOrientation()) {
    case O::Up: case O::Left: case O::Right: tag = O::Up; break;
    case O::Down: tag = O::Left; break;
    case O::UpMirrored: tag = O::LeftMirrored; break;
    case O::DownMirrored: tag = O::RightMirrored; break;
    case O::LeftMirrored: tag = O::DownMirrored; break;
    case O::RightMirrored: tag = O::UpMirrored; break;
  }
  return image->withOrientation(tag, 1);
}

std::vector<uint8_t> QuvelWebViewController::compressImageWith(const cg::Image& image, float width, float height) {
  return kvxCompressImage(image, width, height, 0.7);
}

void QuvelWebViewController::imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                                         const ui::ImagePickerMediaInfo& info) {
  // An album photo is read as a scan's frame is: a card goes to the result editor (the page
  // gets the picture with the fields it read), any other photo is told and taken nowhere.
  auto fixed = fixOrientation(info.originalImage);
  // Read while the picker is still up; the dismissal is asked for only when the result is known. A
  // missing picture counts as one without a card.
  auto read = fixed ? kvxRecognizeIDCardPicture(*fixed) : std::nullopt;
  std::weak_ptr<QuvelWebViewController> weak = self();
  ui::ViewController* presenter = picker.presentingViewController() ? picker.presentingViewController().get() : this;
  // The alert or the editor waits for the end of the dismissal, as this screen cannot well present
  // something while the picker is still leaving. The screen may be gone by then, hence the weak
  // pointer.
  presenter->dismissViewControllerAnimated(true, [weak, read] {
    auto s = weak.lock();
    if (!s) return;
    if (!read) {
      s->albumRefusal =
          ui::AlertController::alertControllerWithTitle("提示", kvxIDCardNotFoundText, ui::AlertControllerStyle::Alert);
      s->albumRefusal->addAction(ui::AlertAction::actionWithTitle("确定", ui::AlertActionStyle::Cancel));
      s->presentViewController(s->albumRefusal, true);
      return;
    }
    // Set before the editor opens, because the picture it hands back is stored by ImageByOCR under
    // this side.
    s->captureSide_ = s->libraryType;
    if (auto* nav = s->navigationController())
      ISIDReaderResultViewController::pushFor(*nav, *read, s->libraryType, nullptr,
                                              std::static_pointer_cast<kvxIDCardPageHost>(s));
  });
}

// For side "1", a script "setPic('x')" is stored in the slot "picture:1:setPic". A new picture for
// the same side and function replaces the old one, and other sides or functions keep theirs.
void QuvelWebViewController::ImageByOCR(const std::string& script) {
  // A picture with read fields and one without are kept apart: the page keeps the fields of
  // an earlier read when a later picture comes without.
  keepResult("picture:" + captureSide_ + ":" + script.substr(0, script.find('(')), script);
  runScript(script);
}

void QuvelWebViewController::jqChatDelegateResult(const std::string& result, const std::string&, bool,
                                                  const std::string&) {
  std::string first, second = result;
  // "a|b|c" gives first "a" and second "b", and what follows the second bar is dropped. Without a
  // bar the first is empty and the second is the whole text.
  if (size_t bar = result.find('|'); bar != std::string::npos) {
    first = result.substr(0, bar);
    size_t next = result.find('|', bar + 1);
    second = result.substr(bar + 1, next == std::string::npos ? std::string::npos : next - bar - 1);
  }
  const std::string script =
      "kvxqrcodescanresult(" + kvxJSStringLiteral(first) + "," + kvxJSStringLiteral(second) + ")";
  // Kept before it is run, while the web view still names the page that is to get it. The slot has
  // a fixed name, so a new verdict replaces the last one for this page.
  keepResult("verdict", script);
  runScript(script);
}
