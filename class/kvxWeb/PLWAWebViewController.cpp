/*
 * Runs two web page screens, the second built on the first. Loading and every appearance call the
 * virtual LoadLayoutView, which sets up the title bar and hands the space left over to
 * placePageView; that makes and loads the page view once and afterwards only moves it. The
 * parameters and address should therefore be in place before the screen is shown. In the derived
 * screen, dictWebParams and the two button types decide the title buttons, the way back and the
 * pull actions. Its refresh timer starts after a finished load or on a return to the screen, and
 * is dropped when the screen disappears.
 */
#include "PLWAWebViewController.h"

#include <cmath>

#include "BDIUtilities.h"
#include "KVXCSystermConfig.h"
#include "KVXUIBaseTitleView.h"
#include "device/Device.h"
#include "foundation/NotificationCenter.h"
#include "foundation/ScriptLiteral.h"
#include "graphics/Text.h"
#include "kvxAppRoutes.h"
#include "kvxHttpPrivate.h"
#include "kvxMoblieStockComm.h"
#include "kvxPrivate.h"
#include "kvxThemeColor.h"
#include "kvxThemeFont.h"
#include "kvxThemeIndex.h"
#include "kvxUIColorPrivate.h"
#include "kvxUIImagePrivate.h"
#include "kvxUIViewControllerPrivate.h"
#include "kvxUIViewPrivate.h"
#include "kvxWebInfoContentViewController.h"
#include "ui/RefreshControl.h"
#include "ui/Window.h"

namespace {

// A message box must carry this tag for its button 0 to pop the screen; answers from boxes with
// other tags are ignored.
constexpr int64_t kPlwaBoxCloseTag = 4369;
// The notification the video witness posts with its result for the page.
constexpr const char* kPlwaVideoWitnessAlert = "kvxVideoWitnessAlert";

bool plwaIsPad() { return dev::facts().idiom == dev::InterfaceIdiom::Pad; }

// A screen outside a stack falls back to the app's current navigation controller, which may also
// be null, so callers test the result. The shared pointer keeps the controller alive while a
// caller pops screens.
std::shared_ptr<ui::NavigationController> plwaNav(ui::ViewController& vc) {
  if (auto* n = vc.navigationController())
    return std::static_pointer_cast<ui::NavigationController>(n->shared_from_this());
  return kvxCurrentNavController();
}

}  // namespace

// --- MyWebViewController ---

MyWebViewController::~MyWebViewController() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

// Each entry is a label, a bar and a number. Kind 8 on a pad is not special: it takes the
// inherited list like the other kinds.
std::vector<std::string> MyWebViewController::MyToolBarItems(int64_t webType, bool pad) {
  if (webType == 8 && !pad) return {"首页|3200", "自选|3202", "预警|3701", "资讯|3601", "交易|3818", "服务|5801"};
  return ToolBarItems(webType, pad);
}

// The pop gesture belongs to the navigation controller and has one delegate, so the screen that
// set it last decides. Calling this on every appearance takes it back from a screen that lay on
// top.
void MyWebViewController::enableSwipeBack() {
  auto* n = navigationController();
  if (!n) return;
  if (auto* pop = n->interactivePopGestureRecognizer()) {
    pop->setEnabled(true);
    pop->setDelegate(std::dynamic_pointer_cast<ui::GestureRecognizerDelegate>(shared_from_this()));
  }
}

void MyWebViewController::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  enableSwipeBack();
  LoadLayoutView();
}

// Recognizers are compared by identity, so only the stack's own pop gesture is restricted. On a
// root screen the stack size is 1 and the swipe is refused, as there is nothing to go back to;
// with one screen below, the size is 2 and it may begin.
bool MyWebViewController::gestureRecognizerShouldBegin(ui::GestureRecognizer& g) {
  auto nav = plwaNav(*this);
  if (!nav || &g != nav->interactivePopGestureRecognizer()) return true;
  return nav->viewControllers().size() >= 2;
}

void MyWebViewController::viewWillAppear(bool animated) {
  KVXUIBaseViewController::viewWillAppear(animated);
  // This runs on each appearance, the first included if viewDidLoad already had bounds to make the
  // page view with.
  if (pWebView) pWebView->kvxStringByEvaluatingJavaScriptFromString(pWebView->strJsGoBack);
}

void MyWebViewController::viewDidAppear(bool animated) {
  // Pads call the framework's version directly, so whatever KVXUIBaseViewController does on
  // appearing is skipped there.
  if (plwaIsPad()) ui::ViewController::viewDidAppear(animated);
  else KVXUIBaseViewController::viewDidAppear(animated);
  // A screen loaded before it joined its stack takes the gesture now.
  enableSwipeBack();
  // Bounds may have been empty in viewDidLoad, in which case that layout returned early; this call
  // makes the page view then, and otherwise fits it to the current size.
  LoadLayoutView();
}

void MyWebViewController::viewDidDisappear(bool animated) {
  KVXUIBaseViewController::viewDidDisappear(animated);
  // This also happens when another screen merely covers this one, not just when it is popped.
  if (pWebView)
    kvxMoblieStockComm::getSharehqInstance()->removeObj(std::static_pointer_cast<kvxSocketDataDelegate>(pWebView));
}

void MyWebViewController::setWebURL(const std::string& url) {
  if (url.find("/plwa/acct/videoWitness.html") != std::string::npos) {
    auto& center = ns::NotificationCenter::defaultCenter();
    // Removing first keeps a single registration when the address is set repeatedly; otherwise one
    // result would reach the page several times. The registration lasts until the destructor
    // removes it.
    center.removeObserver(this, kPlwaVideoWitnessAlert);
    std::weak_ptr<ns::Object> weak = weak_from_this();
    // The notification center holds this block, so a strong capture would keep the screen alive
    // and the destructor that removes the observer would never run.
    center.addObserver(this, [weak](const ns::Notification& n) {
      if (auto self = std::dynamic_pointer_cast<MyWebViewController>(weak.lock())) self->vidioAlert(n.object);
    }, kPlwaVideoWitnessAlert);
  }
  kvxWebViewController::setWebURL(url);
}

// A payload that is not a dictionary is dropped. Result "0" with message "ok" makes the page run
// kvxqrcodescanresult("0","ok");
void MyWebViewController::vidioAlert(const ns::Value& object) {
  if (!object.isDictionary()) return;
  const std::string result = object["result"].stringValue(), message = object["resultmsg"].stringValue();
  // The witness's texts come from outside: they reach the page as string literals only.
  runPageScript("kvxqrcodescanresult(" + ns::scriptStringLiteral(result, '"') + "," +
                ns::scriptStringLiteral(message, '"') + ");");
}

void MyWebViewController::LoadLayoutView() {
  const cg::Rect b = kvxBounds();
  if (b.size.width <= 0 || b.size.height <= 0) return;
  const bool pad = plwaIsPad();
  if (pad) kvxBaseView()->setFrame(b);
  bool closeButton = pad;
  // The page kind wins over the message type: 13414 is looked at only when the kind is not 1, 8 or
  // 9. The choices are stored in members, and nHasToolbar must be settled here because the page
  // height and CreateToolBar both read it.
  switch (nWebType) {
    case 1:
      closeButton = true;
      nTitleType = 1;
      break;
    case 9: nTitleType = 1; break;
    case 8:
      if (!pad) nTitleType = 1;
      nHasToolbar = pad ? 0 : 1;
      closeButton = true;
      break;
    default:
      if (nMsgType() == 13414) nTitleType = 1281;
  }
  // The close flag sits on the title view, so the title is set once to have a view to flag and
  // then again below with the flag in place.
  if (closeButton) {
    onSetKvxTitleView(nsTitle(), nTitleType);
    kvxTitleView()->setBHasCloseBtn(true);
  }
  onSetKvxTitleView(nsTitle(), nTitleType);
  auto title = kvxTitleView();
  if (pad && title) title->bShowSearchBar = false;
  if (title && nMsgType() == 13414 && title->fourthBtn()) {
    auto& fn = *title->fourthBtn();
    // The frame is saved before the restyling and put back after it, so the new image, text and
    // font cannot shift or resize the button.
    const cg::Rect keep = fn.frame();
    fn.setBackgroundImage(nullptr, ui::ControlStateNormal);
    // Without this the title view would still receive the tap along with OnFunction.
    fn.removeTarget(title.get());
    fn.setImage(cg::Image::named("navGoBack"), ui::ControlStateNormal);
    fn.setTitle("功能", ui::ControlStateNormal);
    fn.titleLabel()->setFont(cg::Font::named(kvxDefaultFontName, 14));
    fn.setFrame(keep);
    std::weak_ptr<ns::Object> weak = weak_from_this();
    fn.addTarget(this, [weak](ui::Control& sender, const ui::Event*) {
      if (auto self = std::dynamic_pointer_cast<MyWebViewController>(weak.lock())) self->OnFunction(static_cast<ui::Button&>(sender));
    }, ui::ControlEventTouchUpInside);
  }
  if (title && bHiddenLeftIcon && title->firstBtn()) title->firstBtn()->setHidden(true);
  const double th = title ? title->frame().size.height : 0;
  const cg::Rect base = kvxBaseView()->frame();
  // The title height comes off the top and 44 points off the bottom for a tool bar: a base 568
  // high with a 64-point title leaves 568 - 64 - 44 = 460, or 504 without the bar.
  const cg::Rect frame(0, th, base.size.width, base.size.height - th - (nHasToolbar ? 44 : 0));
  placePageView(frame, [](kvxWebView& page) {
    page.clBackground = kvxThemeBackgroundColorJY();
    if (kvxThemeIsWhite()) page.bblackground = false;
  });
  CreateToolBar();
}

// On the first call, dressing, delegate, kind and frame all come before the load, so the page
// starts with its settings made and its callbacks connected. Later calls do not run dress again,
// so settings changed in it do not reach an existing view.
void MyWebViewController::placePageView(const cg::Rect& frame, const std::function<void(kvxWebView&)>& dress) {
  if (pWebView) {
    pWebView->setFrame(frame);
    return;
  }
  pWebView = kvxWebView::make();
  dress(*pWebView);
  pWebView->setKvxDelegate(std::dynamic_pointer_cast<kvxHTTPWebViewDelegate>(shared_from_this()));
  pWebView->setTag(ViewTag);
  pWebView->bQianShu = bQianShu;
  pWebView->nWebType = static_cast<int32_t>(nWebType);
  pWebView->setFrame(frame);
  kvxBaseView()->addSubview(pWebView);
  // With no address the view is added but nothing loads, and since later calls return early, this
  // method will not load an address that arrives afterwards. For kind 4 the text goes to
  // LoadHtmlData instead of being opened as an address.
  if (!nsURL.empty()) {
    if (nWebType == 4) pWebView->LoadHtmlData(nsURL);
    else pWebView->setWebURL(nsURL);
  }
}

void MyWebViewController::CreateToolBar() {
  if (!nHasToolbar) return;
  const bool pad = plwaIsPad();
  const auto items = MyToolBarItems(nWebType, pad);
  // The base class makes the bar first, then it is filled with the entries from MyToolBarItems,
  // which is how kind 8 gets its own set.
  KVXUIBaseViewController::CreateToolBar();
  layToolBarItems(items, pad);
}

// Titles from any view but this screen's are ignored. An empty title puts the main title on the
// bar only; the screen's stored title stays as it was, and the next layout reads that one.
void MyWebViewController::kvxWebView_withTitle(kvxHTTPWebView& view, const std::string& title) {
  if (&view != pWebView.get()) return;
  if (!title.empty()) {
    KVXUIBaseViewController::setTitle(title);
    if (kvxTitleView()) kvxTitleView()->setTitle(title);
  } else if (kvxTitleView()) {
    kvxTitleView()->setTitle(KVXCSystermConfig::getShareClass()->strMainTitle());
  }
}

// Names KVXUIBaseViewController explicitly, so page history plays no part here. The derived screen
// ends its own back handling with this call.
void MyWebViewController::OnReturnBack() { KVXUIBaseViewController::OnReturnBack(); }

// --- PLWAWebViewController ---

PLWAWebViewController::~PLWAWebViewController() { timer.cancel(); }

// Only the presence of "title_bg" counts, not its value: "title_cl" of FF0000 gives "#FF0000" with
// it and "#FFFFFF" without it.
std::string PLWAWebViewController::titleColorText(const ns::Dictionary& params) {
  // Without a background colour the title stays white whatever "title_cl" says.
  if (params.find("title_bg")) return "#" + kvxWebParamExact(params, "title_cl");
  return "#FFFFFF";
}

std::string PLWAWebViewController::shortTitle(const std::string& title) {
  // The bar's title has about 200 points beside its buttons: a product's name fits whole; a
  // longer title keeps what fits with the "...".
  auto width = [](const std::string& t) {
    // The very large width keeps the text on one line, so the result is its full length and not
    // that of a wrapped line.
    return cg::sizeWithFont(t, cg::Font::systemFont(14), cg::Size(10000, 25), cg::LineBreakMode::WordWrap).width;
  };
  if (width(title) < kTitleRoom) return title;
  // Cutting is done on UTF-16 units because a Chinese character takes three bytes in UTF-8 and a
  // byte cut could split it. If each character were 14 points wide and the dots 12, 14 characters
  // would need 208 and 13 need 194, so 13 stay. The loop never goes below one unit, and a title
  // exactly kTitleRoom wide is shortened.
  const std::u16string u = ns::utf8ToUtf16(title);
  size_t n = u.size();
  while (n > 1 && width(ns::utf16ToUtf8(u.substr(0, n)) + "...") >= kTitleRoom) --n;
  return ns::utf16ToUtf8(u.substr(0, n)) + "...";
}

void PLWAWebViewController::viewDidLoad() {
  MyWebViewController::viewDidLoad();
  // The inherited viewDidLoad has already run this class's LoadLayoutView, so the title view
  // normally exists; if the bounds were empty it may not, and colouring is skipped. A colour text
  // that cannot be read leaves the labels as they are.
  if (auto title = kvxTitleView()) {
    if (auto c = colorWithHexString(titleColorText(dictWebParams))) {
      if (title->titlelabel()) title->titlelabel()->setTextColor(*c);
      if (title->titleLab()) title->titleLab()->setTextColor(*c);
    }
    title->setBackgroundColor(kvxThemeBackgroundColorTitle());
  }
}

// Asks the current page for its address instead of using the one first set, so it follows moves
// inside the page. With no page the result is empty, and the refresh code then finds nothing to
// do.
std::string PLWAWebViewController::pageAddress() const {
  auto page = pWebView ? pWebView->getCurWebView() : nullptr;
  if (!page) return {};
  const std::string u = page->URL();
  return u;
}

// Replaces the inherited layout without calling it, so no tool bar is made here. A "title"
// parameter is applied on every layout, so each appearance puts it back over a title the page
// reported.
void PLWAWebViewController::LoadLayoutView() {
  const cg::Rect b = kvxBounds();
  if (b.size.width <= 0 || b.size.height <= 0) return;
  if (const std::string t = kvxWebParamExact(dictWebParams, "title"); !t.empty()) KVXUIBaseViewController::setTitle(t);
  DealTitleView();
  auto title = kvxTitleView();
  const bool hidden = kvxWebParamExact(dictWebParams, "hiddenNavBar") == "1";
  // With a title at y 20 and 44 high the page starts at 64, and bounds 568 high leave it 504. A
  // hidden bar starts the page at 0 even though the title view is still set up; viewDidAppear
  // hides it.
  const double top = hidden ? 0 : (title ? title->frame().origin.y + title->frame().size.height : b.origin.y);
  const cg::Rect frame(b.origin.x, top, b.size.width, b.size.height - top);
  placePageView(frame, [](kvxWebView& page) {
    page.bblackground = !kvxThemeIsWhite();
    page.bScalesPageToFit = true;
  });
  const cg::Color pageBack = colorWithRGBULong(kvxThemeIsWhite() ? 0xF4F4F4 : 0x202020);
  for (const auto& p : pWebView->GetAyWebViews()) p->setBackgroundColor(pageBack);
  // The page view was added after the title, so it would lie above it where they overlap.
  if (title && title->superview()) title->superview()->bringSubviewToFront(title.get());
}

void PLWAWebViewController::DealTitleView() {
  setNWebTitleType(ns::textIntegerValue(kvxWebParam(dictWebParams, "kvxtitletype")));
  // Type -1, the default, gives 257 and hides the right button; type 0 also gives 257 but dresses
  // the button; a positive type gives 769 and dresses it.
  onSetKvxTitleView(nsTitle(), nSecondType <= 0 ? 257 : 769);
  auto title = kvxTitleView();
  if (!title) return;
  if (nSecondType < 0) {
    if (title->fourthBtn()) title->fourthBtn()->setHidden(true);
  } else if (title->fourthBtn()) {
    DealNavButton(*title->fourthBtn(), nSecondType, false);
  }
  if (nFirstType > 0 && title->firstBtn()) DealNavButton(*title->firstBtn(), nFirstType, true);
  const int64_t preType = ns::textIntegerValue(kvxWebParam(dictWebParams, "pre_title_type"));
  // Layout runs on every appearance, so the check for an existing button keeps a second one from
  // being stacked on the first.
  if (preType > 0 && !preTitleBtn) {
    const double y = title->firstBtn() ? title->firstBtn()->frame().origin.y : 0;
    preTitleBtn = std::make_shared<ui::Button>(cg::Rect(50, y + 2, 40, 40));
    preTitleBtn->titleLabel()->setFont(cg::Font::systemFont(14));
    // The screen owns the button and the button owns this handler; a strong capture would make a
    // cycle.
    std::weak_ptr<ns::Object> weak = weak_from_this();
    preTitleBtn->addTarget(this, [weak](ui::Control&, const ui::Event*) {
      if (auto self = std::dynamic_pointer_cast<PLWAWebViewController>(weak.lock())) self->preTitleBtnAction();
    }, ui::ControlEventTouchUpInside);
    title->addSubview(preTitleBtn);
    kvxWebDressTitleButton(*title, *preTitleBtn, preType, true, nSecondType, dictWebParams, {.brokerage = true});
  }
  // Comes last, when the left, right and pre-title buttons have all been dressed.
  kvxWebApplyWidthRules(*title, nFirstType, nSecondType);
}

void PLWAWebViewController::DealNavButton(ui::Button& button, int64_t type, bool left) {
  auto title = kvxTitleView();
  if (!title) return;
  kvxWebDressTitleButton(*title, button, type, left, nSecondType, dictWebParams, {.brokerage = true});
  kvxWebRouteRightButton(*title, *this);
}

// Levels are indexes counted from the root. In a stack of 4, level 1 leaves 2 screens, level 0
// leaves the root alone, and level 9 changes nothing. A negative level goes back one screen, but
// with minusOneOnly set only -1 does, so -2 is ignored.
void PLWAWebViewController::popToLevel(int64_t level, bool minusOneOnly) {
  auto nav = plwaNav(*this);
  if (!nav) return;
  if (level < 0) {
    if (minusOneOnly && level != -1) return;
    nav->popViewControllerAnimated(true);
    return;
  }
  const auto& stack = nav->viewControllers();
  // A level past the stack names no screen: nothing happens.
  if (static_cast<size_t>(level) >= stack.size()) return;
  nav->popToViewController(stack[static_cast<size_t>(level)], true);
}

void PLWAWebViewController::preTitleBtnAction() {
  // Any positive type gets a button in DealTitleView, but only type 17 acts on the tap here.
  if (ns::textIntegerValue(kvxWebParam(dictWebParams, "pre_title_type")) != 17) return;
  popToLevel(ns::textIntegerValue(close_url), false);
}

void PLWAWebViewController::OnMore() { kvxWebToggleTextSizePanel(*this, 75); }

void PLWAWebViewController::kvxNineGridView_clickCellData(kvxUINineGridView*, const kvxNineCellDataPtr& data) {
  if (!data) return;
  kvxStringByEvaluatingJavaScriptFromString(kvxWebTextSizeScript(data->cmdid));
}

void PLWAWebViewController::OnToolbarMenuClick(ui::Button& button) {
  kvxWebToolbarClick(button, [this] { OnBtnClickDeal(); });
}

void PLWAWebViewController::OnBtnClickDeal() {
  // The close type returns to a level of the stack; the rest is the information screen's.
  if (nSecondType == 17) {
    // An absent level means 0, so the stack goes back to its root. Unlike the pre-title button, -2
    // does nothing here.
    popToLevel(close_url.empty() ? 0 : ns::textIntegerValue(close_url), true);
    return;
  }
  kvxWebDealRightButton(*this, nSecondType, nsSecondURL, parentVC.lock() != nullptr, [this] { OnMore(); });
}

// Back tries its targets in a fixed order and stops at the first that takes it: the parent screen,
// the left button's own link or script, the page's history, a page opened over the first one, and
// finally leaving the screen.
void PLWAWebViewController::OnReturnBack() {
  if (kvxWebReturnToParent(parentVC, dictWebParams)) return;
  if (nFirstType == 98 || nFirstType == 99) {
    const std::string address = kvxWebParam(dictWebParams, "firsturl");
    // "firsturl" wins: the script name is read only when there is no address. With neither, back
    // simply leaves the screen.
    const std::string script = address.empty() ? kvxWebParam(dictWebParams, "firstjsfuncname") : std::string();
    if (!script.empty()) {
      kvxStringByEvaluatingJavaScriptFromString(script);
      return;
    }
    if (address.empty()) {
      MyWebViewController::OnReturnBack();
      return;
    }
    const bool isAction = kvxParseNativeLink(address).isLink;
    // Popping may drop the last reference to this screen while the method is still running, so it
    // holds itself until the end. The pop comes before the link is followed, so a screen the link
    // opens does not land on top of this one. Only native links honour "closeself"; a plain
    // address leaves the screen in the stack.
    auto keep = shared_from_this();
    if (isAction && ns::textIntegerValue(kvxWebParam(dictWebParams, "closeself")) > 0)
      if (auto nav = plwaNav(*this)) nav->popViewControllerAnimated(false);
    kvxWebFollowButtonLink(address, ns::Value());
    return;
  }
  // The page on top steps back first; a page a link opened over the screen's first one
  // closes, so back lands on the page it came from (a product over the list), not off the
  // screen.
  auto page = pWebView && !pWebView->GetAyWebViews().empty() ? pWebView->GetAyWebViews().back() : nullptr;
  if (page && page->canGoBack()) {
    page->stringByEvaluatingJavaScriptFromString("history.go(-1)");
    // The live and replay pages also step the view itself back, in addition to the script; they
    // are recognised by file name anywhere in the address.
    const std::string url = page->URL();
    if (url.find("livePlay.html") != std::string::npos || url.find("liveReplay.html") != std::string::npos)
      page->goBack();
    return;
  }
  // Reached only when the top page has no history. With a single page there is nothing to uncover,
  // so the screen is left instead.
  if (pWebView && pWebView->GetAyWebViews().size() > 1 && pWebView->OnReturnBack()) return;
  webViewCannotGoBack();
}

void PLWAWebViewController::webViewCannotGoBack() { MyWebViewController::OnReturnBack(); }

void PLWAWebViewController::kvxWebView_withTitle(kvxHTTPWebView& view, const std::string& title) {
  // This call receives the title in full; only the text passed on below is shortened. An empty
  // title falls back to the "title" parameter and then to the main title. The shortened text is
  // also what the screen stores as its title.
  kvxWebTitleArrived(*this, view, title, nSecondType);
  std::string t = title.empty() ? kvxWebParamExact(dictWebParams, "title") : title;
  if (t.empty()) t = KVXCSystermConfig::getShareClass()->strMainTitle();
  MyWebViewController::kvxWebView_withTitle(view, shortTitle(t));
}

void PLWAWebViewController::KVXUIMessageBox_clickedButtonAtIndex(KVXUIMessageBox& box, int64_t index) {
  if (box.tag() == kPlwaBoxCloseTag && index == 0)
    if (auto nav = plwaNav(*this)) nav->popViewControllerAnimated(true);
}

void PLWAWebViewController::viewWillAppear(bool animated) {
  MyWebViewController::viewWillAppear(animated);
  // The flag is set by viewDidDisappear, so this block runs on a return and not on the first
  // appearance, where the finished load starts the timer. It also restores the delegate that was
  // taken away on leaving.
  if (needTimer) {
    needTimer = false;
    createTimer();
    if (pWebView) pWebView->setKvxDelegate(std::dynamic_pointer_cast<kvxHTTPWebViewDelegate>(shared_from_this()));
  }
}

void PLWAWebViewController::viewDidAppear(bool animated) {
  MyWebViewController::viewDidAppear(animated);
  if (!webTitle.empty()) {
    setKvxVcTraceName(*this, webTitle);
    BDIUtilities::shareInstance().viewBDIAppear(*this, 0);
  }
  // Must follow the inherited call above, which runs LoadLayoutView and would otherwise put the
  // page back into the normal bounds.
  if (kvxWebParamExact(dictWebParams, "hiddenNavBar") == "1") {
    if (kvxTitleView()) kvxTitleView()->setHidden(true);
    const cg::Rect full(0, 0, ui::Screen::mainScreen().bounds().size.width, ui::Screen::mainScreen().bounds().size.height);
    kvxBaseView()->setFrame(full);
    if (pWebView) pWebView->setFrame(full);
  }
  auto page = pWebView && !pWebView->GetAyWebViews().empty() ? pWebView->GetAyWebViews().front() : nullptr;
  if (!page) return;
  auto& scroll = page->scrollView();
  scroll.bounces = true;
  scroll.alwaysBounceVertical = true;
  std::weak_ptr<ns::Object> weak = weak_from_this();
  // The screen appears many times but its scroll view needs one header, hence the check for an
  // existing one. The action name is copied when the header is attached, so later parameter
  // changes do not reach it; "reload" runs as reload();
  if (kvxWebParamExact(dictWebParams, "pull_down_refresh") == "1" && !ui::RefreshHeader::of(scroll)) {
    const std::string action = kvxWebParamExact(dictWebParams, "pull_down_action");
    ui::RefreshHeader::attach(scroll, [weak, action] {
      auto self = std::dynamic_pointer_cast<PLWAWebViewController>(weak.lock());
      if (!self) return;
      self->kvxStringByEvaluatingJavaScriptFromString(action + "();");
    });
  }
  // Same pattern as the header. The blocks hold the screen weakly because the screen owns the page
  // view whose scroll view carries these controls.
  if (kvxWebParamExact(dictWebParams, "pull_up_more") == "1" && !ui::RefreshFooter::of(scroll)) {
    const std::string action = kvxWebParamExact(dictWebParams, "pull_up_action");
    ui::RefreshFooter::attach(scroll, [weak, action] {
      auto self = std::dynamic_pointer_cast<PLWAWebViewController>(weak.lock());
      if (!self) return;
      self->kvxStringByEvaluatingJavaScriptFromString(action + "();");
    });
  }
}

// Ends a pull started by the controls attached in viewDidAppear, so it looks at the same first
// page. The result text goes to the header if that is refreshing, otherwise to the footer, and
// both are then ended. The text is set first because ending a footer brings back its idle text.
void PLWAWebViewController::webViewAddRefreshAction_tip(kvxHTTPWebView& view, const std::string& result) {
  auto page = !view.GetAyWebViews().empty() ? view.GetAyWebViews().front() : nullptr;
  if (!page) return;
  auto header = ui::RefreshHeader::of(page->scrollView());
  auto footer = ui::RefreshFooter::of(page->scrollView());
  if (header && header->isRefreshing()) header->stateLabel()->setText(result);
  else if (footer) footer->stateLabel()->setText(result);
  if (header) header->endRefreshing();
  if (footer) footer->endRefreshing();
}

void PLWAWebViewController::viewWillDisappear(bool animated) {
  MyWebViewController::viewWillDisappear(animated);
  // Type 8 tells listeners on every disappearance, with an empty value when no page view was made.
  if (nSecondType == 8)
    ns::NotificationCenter::defaultCenter().postNotificationName(
        "KVXNotifi_ChangeShortCut", pWebView ? ns::Value(pWebView->strJsGoBack) : ns::Value());
}

void PLWAWebViewController::viewDidDisappear(bool animated) {
  MyWebViewController::viewDidDisappear(animated);
  if (!webTitle.empty()) {
    setKvxVcTraceName(*this, webTitle);
    BDIUtilities::shareInstance().viewBDIAppear(*this, 1);
  }
  timer.cancel();
  // The empty source makes isValid false, so createTimer can build a new timer on return. Clearing
  // the delegate below keeps a load that finishes while the screen is covered from starting one
  // early.
  timer = gcd::TimerSource();
  needTimer = true;
  if (pWebView) pWebView->setKvxDelegate({});
}

// Failed loads count as well, since the flag is not looked at. Repeated loads are harmless because
// createTimer returns when a timer is already running.
void PLWAWebViewController::kvxWebViewDidFinishLoad_fail(kvxHTTPWebView&, bool) {
  if (pageAddress().find("iosRefresh=") != std::string::npos) createTimer();
}

// The address "...?iosRefresh=loadData" gives the name loadData, and the page then runs loadData()
// every 5 seconds, first after 5 seconds. If the value is a list, its first entry is used; a
// missing or empty name makes no timer. The name is fixed while the timer lives, even if the page
// moves to another address.
void PLWAWebViewController::createTimer() {
  if (timer.isValid()) return;
  const std::string address = pageAddress();
  if (address.find("iosRefresh=") == std::string::npos) return;
  const auto params = getURLParameters(address);
  if (!params) return;
  const ns::Value* v = kvxObjectForKey(*params, "iosRefresh");
  if (!v) return;
  std::string name = v->isArray() && !v->array().empty() ? v->array().front().stringValue() : v->stringValue();
  if (name.empty()) return;
  // The timer is a member of the screen, so a strong capture would form a cycle and the
  // destructor's cancel would never be reached.
  std::weak_ptr<ns::Object> weak = weak_from_this();
  timer = gcd::TimerSource(gcd::mainQueue(), std::chrono::seconds(5), std::chrono::seconds(5), [weak, name] {
    if (auto self = std::dynamic_pointer_cast<PLWAWebViewController>(weak.lock())) self->webViewRefresh(name);
  });
}

void PLWAWebViewController::webViewRefresh(const std::string& functionName) {
  kvxStringByEvaluatingJavaScriptFromString(functionName + "()");
}
