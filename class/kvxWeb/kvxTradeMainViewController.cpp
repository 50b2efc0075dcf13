/*
 * Two web page screens are laid out over the page view that their base class sets up in
 * LoadLayoutView. On the trade screen, a tap on the title switch arrives in kvxNewTitleClick,
 * which loads the matching home page from the local server and records the choice in the shared
 * user object's isSwithOn. Login and push notifications reach it through observers added in
 * viewDidLoad and removed in the destructor. The home screen slides its page up beneath a
 * transparent title bar and becomes the page's scroll delegate, so scrolling drives the bar's
 * alpha. The register functions at the end make both classes available by name.
 */
#include "kvxTradeMainViewController.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FileUtilities.h"
#include "KVXUIBaseTitleView.h"
#include "KVXUserInfoDeal.h"
#include "device/Device.h"
#include "foundation/Text.h"
#include "graphics/Context.h"
#include "kvxAppRoutes.h"
#include "kvxMoblieStockComm.h"
#include "kvxResourcePath.h"
#include "kvxSelector.h"
#include "kvxUIColorPrivate.h"
#include "kvxUIImagePrivate.h"
#include "kvxlocalHTTPServer.h"
#include "ui/Window.h"

namespace {
constexpr const char* kTradeHomePage = "/jy/jy_index.html";
constexpr const char* kCreditHomePage = "/jy/rr_index.html";

std::optional<std::string> tradeSettingText(const ns::Dictionary& d, const char* key) {
  const auto* v = d.find(key);
  if (!v) return std::nullopt;
  return v->stringValue();
}

// A missing key reads as 0, the same as a stored "0", so callers test for > 0 before using the
// number and otherwise take their default.
double tradeSettingNumber(const ns::Dictionary& d, const char* key) {
  const auto* v = d.find(key);
  return v ? v->doubleValue() : 0;
}
}  // namespace

kvxTradeMainViewController::~kvxTradeMainViewController() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

void kvxTradeMainViewController::viewDidLoad() {
  // The observers hold only a weak pointer, so they don't keep the screen alive, and a
  // notification that finds it gone does nothing. The screen must already be owned by a shared_ptr
  // here.
  std::weak_ptr<ns::Object> weak = weak_from_this();
  auto& center = ns::NotificationCenter::defaultCenter();
  center.addObserver(this, [weak](const ns::Notification& n) {
    if (auto self = std::dynamic_pointer_cast<kvxTradeMainViewController>(weak.lock())) self->kvxLoginStateChanged(n);
  }, KVXNotifi_ChangeLoginState);
  center.addObserver(this, [weak](const ns::Notification&) {
    if (auto self = std::dynamic_pointer_cast<kvxTradeMainViewController>(weak.lock())) self->GetMessage();
  }, kvxGetPushMessage);
  kvxWebViewController::viewDidLoad();
}

void kvxTradeMainViewController::LoadLayoutView() {
  const cg::Rect b = kvxBounds();
  // Without a size nothing is created, so the first call with real bounds still does the whole
  // first-time setup.
  if (b.size.width <= 0 || b.size.height <= 0) return;
  kvxWebViewController::LoadLayoutView();
  if (pWebView) pWebView->setKvxDelegate(std::dynamic_pointer_cast<kvxHTTPWebViewDelegate>(shared_from_this()));
  auto title = kvxTitleView();
  if (!title) return;
  // Each layout puts this button back to bHiddenLeftIcon, even if canGoBackShown had revealed it.
  if (title->firstBtn()) title->firstBtn()->setHidden(bHiddenLeftIcon);

  const double titleHeight = title->frame().size.height;
  const cg::Rect left(0, titleHeight, 15, b.size.height);
  if (!pLeftView) {
    pLeftView = ui::View::make(left);
    pLeftView->setBackgroundColor(cg::Color::clear());
    view()->addSubview(pLeftView);
  } else {
    pLeftView->setFrame(left);
  }

  // The settings are read again on each layout, so a changed look is picked up, but the segments
  // are built only once. A missing plist gives no segments and the default look.
  const ns::Dictionary settings = kvxLoadDictionaryPlist("kvxQuoteTagSetting").value_or(ns::Dictionary());
  const cg::Rect tf = title->frame();
  // Centres a 200-wide switch in the bar: a bar at x 0 and 320 wide puts it at (320 - 200) / 2 =
  // 60.
  const cg::Rect sw(tf.origin.x + (tf.size.width - 200) / 2, tf.origin.y, 200, tf.size.height);
  if (!pTitleSwitch) {
    onSetKvxTitleView(std::string(), 257);
    // Sets the logo from the current badge at once instead of waiting for the first push
    // notification.
    if (nTitleType) GetMessage();
    pTitleSwitch = std::make_shared<kvxUINewTitleView>(sw);
    pTitleSwitch->setPDelegate(std::dynamic_pointer_cast<KVXUIBaseViewDelegate>(shared_from_this()));
    kvxBaseView()->addSubview(pTitleSwitch);
    std::vector<std::string> items;
    if (const auto* list = settings.find("quotesettings_trade"); list && list->isArray())
      for (const auto& item : list->array()) {
        // The stored order is swapped for the switch: "普通交易|65540" becomes "65540|普通交易". An entry
        // without "|" has one part and is skipped.
        const auto parts = ns::componentsSeparatedByString(item.stringValue(), "|");
        if (parts.size() < 2) continue;
        items.push_back(parts[1] + "|" + parts[0]);
      }
    pTitleSwitch->setSegControlItems(items);
    pTitleSwitch->setSelectSegmentIndex(0);
    // The flag is shared beyond this screen and may still be true, so it is reset to agree with
    // segment 0 and the trade page loaded below.
    kvxUserShareInstance::shareInstance()->isSwithOn = false;
  } else {
    pTitleSwitch->setFrame(sw);
  }
  styleSwitch(settings);
  kvxBaseView()->bringSubviewToFront(pTitleSwitch.get());

  // Loads only while there is no page yet. Without this test, each new layout would throw the user
  // back to the trade home page.
  if (pWebView && !pWebView->getCurWebView()) pWebView->setWebURL(kvxlocalHTTPServer::getLocalHttpUrl(kTradeHomePage));
  if (kvxTitleView()->fourthBtn()) kvxTitleView()->fourthBtn()->setHidden(true);
}

// Dereferences pTitleSwitch unchecked, so it may be called only once the switch exists.
void kvxTradeMainViewController::styleSwitch(const ns::Dictionary& s) {
  auto& sw = *pTitleSwitch;
  const auto normal = tradeSettingText(s, "titletextnormalcolor");
  const auto selected = tradeSettingText(s, "titletextselectcolor");
  if (normal || selected) sw.setTextColor(colorWithKvxRGBStr(normal), colorWithKvxRGBStr(selected));
  const auto sep = tradeSettingText(s, "titlesepcolor");
  const cg::Color sepColor = sep ? colorWithKvxRGBStr(sep) : cg::Color::white();
  const auto off = tradeSettingText(s, "titlebackoff");
  const auto on = tradeSettingText(s, "titlebackon");
  // Both backgrounds must be given; with just one, the switch keeps its own background, separator
  // width and button alignment.
  if (off && on) {
    sw.setSegBackgroundColor(colorWithKvxRGBStr(off), colorWithKvxRGBStr(on));
    sw.fSepWidth = 0.001;
    for (const auto* btn : {&sw.pLeftBtn(), &sw.pRightBtn()})
      if (*btn) (*btn)->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Center;
  }
  const double fontOff = tradeSettingNumber(s, "titlefontoff"), fontOn = tradeSettingNumber(s, "titlefonton");
  // The sizes fall back separately: "0" for off and "16" for on give 15 and 16.
  sw.setTextFontSize(fontOff > 0 ? fontOff : 15, fontOn > 0 ? fontOn : 18);
  const double border = tradeSettingNumber(s, "borderwidth");
  // The corner radius is applied only together with a border, so a radius of 6 with border 0
  // changes nothing.
  if (border > 0) sw.setBackView(border, tradeSettingNumber(s, "cornerradius"), sepColor);
  if (tradeSettingText(s, "titleswitch").value_or("") == "1") {
    sw.setMidSepImage(nullptr);
  } else {
    sw.setMidSepImage(cg::Image::withColor(sepColor, cg::Size(1, 20)));
  }
  sw.setNeedsLayout();
}

void kvxTradeMainViewController::kvxNewTitleClick(kvxUINewTitleView& bar, int32_t, const std::string&) {
  const bool on = bar.on();
  // Without a page view the tap is dropped before isSwithOn is written, so the flag doesn't run
  // ahead of the page shown.
  if (!pWebView) return;
  pWebView->setWebURL(kvxlocalHTTPServer::getLocalHttpUrl(on ? kCreditHomePage : kTradeHomePage));
  // Each call puts its view on top, so the final order is page, title bar, switch. The switch has
  // to come last, or the title bar would cover it.
  kvxBaseView()->bringSubviewToFront(pWebView.get());
  if (pTitleSwitch) kvxBaseView()->bringSubviewToFront(pTitleSwitch.get());
  if (kvxTitleView()) kvxBaseView()->bringSubviewToFront(kvxTitleView().get());
  if (pTitleSwitch) kvxBaseView()->bringSubviewToFront(pTitleSwitch.get());
  kvxUserShareInstance::shareInstance()->isSwithOn = on;
  runGoBack();
}

void kvxTradeMainViewController::runGoBack() { runPageScript("GoBackOnLoad();"); }

void kvxTradeMainViewController::kvxWebViewCanGoBack(kvxHTTPWebView& view) { canGoBackShown(view); }

bool kvxTradeMainViewController::canGoBackShown(kvxHTTPWebView& view) {
  if (&view != pWebView.get()) return false;
  // A page without an address gives "", which matches neither home path. The paths are searched
  // for within the address because the server part precedes them.
  const std::string url = pWebView->getCurWebViewUrl().value_or("");
  for (const char* home : {kTradeHomePage, kCreditHomePage})
    if (url.find(home) != std::string::npos) runGoBack();
  // This only reveals the button; a false result leaves it as it was.
  if (pWebView->canReturnBack()) {
    if (kvxTitleView() && kvxTitleView()->firstBtn()) kvxTitleView()->firstBtn()->setHidden(false);
    return true;
  }
  return false;
}

void kvxTradeMainViewController::kvxLoginStateChanged(const ns::Notification& n) {
  const std::string text = n.object.stringValue();
  const auto bar = text.find('|');
  // Both the "|" and some text after it are needed. "1|0" and "3|0" hide the button, "2|0" has an
  // even mask and "1|1" is logged in, while "1" and "1|" are ignored. The page script below runs
  // in all of these cases.
  if (bar != std::string::npos && bar + 1 < text.size()) {
    const int64_t mask = ns::textIntValue(text.substr(0, bar));
    const bool state = ns::textIntValue(text.substr(bar + 1)) != 0;
    if ((mask & 1) && !state && kvxTitleView() && kvxTitleView()->fourthBtn()) kvxTitleView()->fourthBtn()->setHidden(true);
  }
  runGoBack();
}

void kvxTradeMainViewController::GetMessage() {
  auto title = kvxTitleView();
  if (!title || !title->firstBtn()) return;
  // The count comes from the application, not from the notification, so this can be called at any
  // time.
  const bool badge = ui::Application::shared().applicationIconBadgeNumber() > 0;
  title->firstBtn()->setBackgroundImage(imageKvxNamed(badge ? "KVXLogo+1.png" : "KVXLogo.png"), ui::ControlStateNormal);
}

void kvxTradeMainViewController::OnRightItem(ui::Button&) {
  // This only sends the question to the router; the login state isn't changed here.
  kvxRouterOnMsg(3100, ns::Value(std::string("10402/?context=确定退出当前登录账号？") + "&&url="), ns::Value());
}

void kvxTradeMainViewController::OnChangeTheme() {
  // The page view is refreshed here, and the call then goes straight to KVXUIBaseViewController
  // instead of the direct base class.
  if (pWebView) pWebView->RefreshWebView(-1);
  KVXUIBaseViewController::OnChangeTheme();
}

// --- home page ---

void kvxHomePageViewController::LoadLayoutView() {
  const cg::Rect b = kvxBounds();
  if (b.size.width <= 0 || b.size.height <= 0) return;
  kvxWebViewController::LoadLayoutView();
  auto title = kvxTitleView();
  if (!title || !pWebView) return;
  if (title->titlelabel()) title->titlelabel()->setHidden(true);
  title->setAlpha(0);
  if (title->superview()) title->superview()->bringSubviewToFront(title.get());
  // The page runs under the transparent bar (the status bar grew in version 11).
  const double up = dev::systemVersionNumber() >= 11 ? 84 : 64;
  cg::Rect f = pWebView->frame();
  // Moving the top up and growing the height by the same amount keeps the bottom edge in place: y
  // 64 and height 500 with 64 become y 0 and height 564.
  pWebView->setFrame(cg::Rect(f.origin.x, f.origin.y - up, f.size.width, f.size.height + up));
  pWebView->_bShowProcess = false;
  if (auto page = pWebView->getCurWebView()) {
    page->scrollView().setDelegate(std::dynamic_pointer_cast<ui::ScrollViewDelegate>(shared_from_this()));
    page->scrollView().bounces = true;
    // The alpha was set to 0 above, so it is worked out again from the current offset; otherwise a
    // layout in mid-scroll would leave the bar transparent.
    setTitleViewAlpaWithOffsetY(page->scrollView().contentOffset().y);
  }
  // Its buttons stay visible over the transparent bar.
  for (const auto* btn : {&title->firstBtn(), &title->fourthBtn()}) {
    if (!*btn) continue;
    // A view's alpha also fades its subviews, so the buttons are moved out of the bar. Their place
    // must be converted before the move, while they still sit in the bar's coordinates.
    const cg::Rect r = (*btn)->convertRectToView((*btn)->bounds(), view().get());
    view()->addSubview(*btn);
    (*btn)->setFrame(r);
  }
}

void kvxHomePageViewController::scrollViewDidScroll(ui::ScrollView& view) {
  setTitleViewAlpaWithOffsetY(view.contentOffset().y);
}

void kvxHomePageViewController::setTitleViewAlpaWithOffsetY(double y) {
  // The alpha grows in step with the offset: 51 gives 0.5, and 102 or more gives 1.
  if (auto title = kvxTitleView()) title->setAlpha(y <= 102 ? y / 102 : 1);
}

void kvxRegisterTradeMainScreen() {
  // The factory returns a shared_ptr because the screen calls shared_from_this during layout.
  kvxRegisterClass("kvxTradeMainViewController", "kvxWebViewController",
                   [] { return std::make_shared<kvxTradeMainViewController>(); });
  // Lets callers that know the screen only by name reach its setters, such as "setNTitleType:".
  kvxRegisterWebScreenSelectors("kvxTradeMainViewController");
}

void kvxRegisterHomePageScreen() {
  kvxRegisterClass("kvxHomePageViewController", "kvxWebViewController",
                   [] { return std::make_shared<kvxHomePageViewController>(); });
  kvxRegisterWebScreenSelectors("kvxHomePageViewController");
}
