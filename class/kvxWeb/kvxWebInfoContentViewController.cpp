/*
 * Runs an information page under a title bar whose two buttons are chosen by type numbers and by
 * the parameters of the address that opened the screen. LoadLayoutView is the centre: it reads the
 * parameters, dresses the title bar, builds the optional date bar and at last the page, whose
 * frame depends on both bars. With the date bar, tabs and picker change one shared begin and end
 * date, which reach the page either in a new address or through a script call. The free functions
 * hold the button, link and text-size rules and take the screen as an argument. The end registers
 * screens and their setters by name.
 */
#include "kvxWebInfoContentViewController.h"

#include <cmath>
#include <string_view>

#include "BDIUtilities.h"
#include "KVXAppObj.h"
#include "KVXCSystermConfig.h"
#include "KVXUIBaseTabBarViewController.h"
#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUserInfoDeal.h"
#include "KvxViewController.h"
#include "PLWAWebViewController.h"
#include "foundation/Date.h"
#include "foundation/FileManager.h"
#include "foundation/NotificationCenter.h"
#include "graphics/Text.h"
#include "kvxAppRoutes.h"
#include "kvxHttpPrivate.h"
#include "kvxHttpStringExt.h"
#include "kvxJYLoginInfo.h"
#include "kvxLogFile.h"
#include "kvxPrivate.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxThemeIndex.h"
#include "kvxToolbarMoreView.h"
#include "kvxUIImagePrivate.h"
#include "kvxUIViewControllerPrivate.h"
#include "kvxUIViewPrivate.h"
#include "kvxlocalHTTPServer.h"
#include "ui/Window.h"

namespace {

// A button with this tag runs the screen's own right-button action; kvxWebToolbarClick sends other
// tags to the router as message numbers.
constexpr int64_t kInfoTagRightMenu = 3313;
constexpr int64_t kInfoBoxCloseTag = 4369;
constexpr const char* kInfoRangeMessage = "开始日期不能大于结束日期!\r\n请重新选择日期!";
// The picker's zone: dates reach pages as the days of UTC+8.
constexpr const char* kInfoDateZone = "GMT+08:00";

// Turns a moment into a yyyyMMdd number, so that comparing two of them ignores the time of day and
// a range of a single day is valid.
int64_t infoDateNumber(double date) { return ns::textIntegerValue(kvxWebInfoContentViewController::StringWithNSDate(date, false)); }

}  // namespace

// --- shared title-button rules ---

std::string kvxWebParamExact(const ns::Dictionary& params, const std::string& key) {
  // The key must match in case; a missing key and an empty value look the same to the caller.
  const ns::Value* v = params.find(key);
  return v ? v->stringValue() : std::string();
}

std::string kvxWebParam(const ns::Dictionary& params, const std::string& key) {
  // An exact match wins, even when its value is empty; only without one is the key searched for
  // regardless of case.
  if (const ns::Value* v = params.find(key)) return v->stringValue();
  for (const auto& [k, v] : params)
    if (ns::equalsIgnoreCase(k, key)) return v.stringValue();
  return {};
}

void kvxWebDressTitleButton(KVXUIBaseTitleView& title, ui::Button& button, int64_t type, bool left, int64_t secondType,
                            const ns::Dictionary& params, const kvxWebTitleButtonRules& rules) {
  // Buttons are dressed again on each layout, so what an earlier type left behind, a hidden state
  // or a background, is undone first.
  button.setHidden(false);
  button.setBackgroundImage(nullptr, ui::ControlStateNormal);
  auto textButton = [&](const char* text, bool wide) {
    button.setImage(imageKvxNamed("navGoBack"), ui::ControlStateNormal);
    setKvxTitle(button, text);
    if (!wide) return;
    cg::Rect f = button.frame();
    // The right button keeps its right edge.
    if (type == secondType) f.origin.x -= 80 - std::trunc(f.size.width);
    f.size.width = 80;
    button.setFrame(f);
  };
  switch (type) {
    case 0: button.setBackgroundImage(imageKvxNamed("KVXnavbarsearch.png"), ui::ControlStateNormal); break;
    case 1: button.setBackgroundImage(imageKvxNamed("KVXNoAccount.png"), ui::ControlStateNormal); break;
    case 2: textButton("订阅", false); break;
    case 3: button.setBackgroundImage(imageKvxNamed("kvxNavBarModify.png"), ui::ControlStateNormal); break;
    case 4: textButton("我要开户", true); break;
    case 5: textButton("在线客服", true); break;
    case 6: textButton("筛选", false); break;
    case 7: button.setBackgroundImage(nullptr, ui::ControlStateNormal); break;
    case 8:
    case 9:
      // These types hide the right button, whichever of the two buttons is being dressed.
      if (title.fourthBtn()) title.fourthBtn()->setHidden(true);
      break;
    case 10: button.setBackgroundImage(imageKvxNamed("KVXnavbarbackbg.png"), ui::ControlStateNormal); break;
    case 100:
      // The same picture as type 10, but brokerage screens are left without it.
      if (!rules.brokerage) button.setBackgroundImage(imageKvxNamed("KVXnavbarbackbg.png"), ui::ControlStateNormal);
      break;
    case 11: {
      textButton("退出", false);
      cg::Rect f = button.frame();
      f.origin.y -= 6;
      f.size.height = 35;
      button.setFrame(f);
      break;
    }
    case 15: textButton("查看地图", true); break;
    case 16: textButton("一键清除", true); break;
    case 17:
      if (rules.brokerage) {
        auto close = cg::Image::named("closeButton");
        // The plain image lookup comes first; the themed one is used only when it finds nothing.
        button.setImage(close ? close : imageKvxNamed("closeButton"), ui::ControlStateNormal);
        button.titleLabel()->setFont(cg::Font::systemFont(15));
      }
      break;
    case 98: {
      // For type 98 the text parameter is the name of a picture, for 99 it is the caption. Each
      // button reads its own parameter, and an empty one leaves the button as it is.
      const std::string name = kvxWebParamExact(params, left ? "firsttext" : "secondtext");
      if (!name.empty()) button.setBackgroundImage(imageKvxNamed(name), ui::ControlStateNormal);
      break;
    }
    case 99: {
      const std::string text = kvxWebParamExact(params, left ? "firsttext" : "secondtext");
      if (text.empty()) break;
      setKvxTitle(button, text);
      const cg::Font font = button.titleLabel()->font();
      const double width = std::trunc(button.frame().size.width);
      // A caption wider than the button gets a smaller font, with 6 passed as the lower limit.
      if (cg::sizeWithFont(text, font).width > width)
        button.titleLabel()->setFont(font.withSize(cg::shrinkFontSizeToFit(text, font, width, 6)));
      break;
    }
    default: break;
  }
}

// Call it after the buttons are dressed, because it decides by the captions they carry by then.
void kvxWebApplyWidthRules(KVXUIBaseTitleView& title, int64_t firstType, int64_t secondType) {
  // Lengths count UTF-16 units, so a caption of three Chinese characters keeps its width and one
  // of four gets 100.
  if (firstType == 99 && title.firstBtn() && ns::utf16Length(title.firstBtn()->currentTitle()) > 3) {
    auto& b = *title.firstBtn();
    cg::Rect f = b.frame();
    f.size.width = 100;
    b.setFrame(f);
    b.contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
  }
  if (secondType == 99 && title.fourthBtn() && !title.fourthBtn()->currentTitle().empty()) {
    auto& b = *title.fourthBtn();
    cg::Rect f = b.frame();
    // Placed from the bar's right end with a margin of 15: in a bar 375 wide it starts at 260 and
    // ends at 360.
    b.setFrame(cg::Rect(title.frame().size.width - 100 - 15, f.origin.y, 100, f.size.height));
    b.contentHorizontalAlignment = ui::ContentHorizontalAlignment::Right;
  }
}

std::string kvxWebTextSizeScript(int64_t percent) {
  // Values outside 75 to 125 fall back to normal size: 80 stays 80, while 0 or 130 becomes 100.
  if (percent < 75 || percent > 125) percent = 100;
  return kvxencodeURLString("document.getElementsByTagName('body')[0].style.webkitTextSizeAdjust= '" +
                            std::to_string(percent) + "%'");
}

std::string kvxWebSavedTextSizeScript() {
  // Without a saved file the result is empty, which kvxWebTitleArrived takes as nothing to run.
  return ns::readFileText(kvxHttpfilePathSite("kvxFontSize")).value_or("");
}

// The result tells which road was taken: true for a native link sent on by its kind, false for a
// page address opened in a new information screen.
bool kvxWebFollowButtonLink(const std::string& address, const ns::Value& sender) {
  if (const kvxNativeLink link = kvxParseNativeLink(address); link.isLink) {
    kvxRouterOnMsg(link.trade ? 3102 : 3100, ns::Value(link.payload), sender);
    return true;
  }
  // A new information screen without a right button.
  kvxRouterOnMsg(3100, ns::Value("10061/?type=9&&fullscreen=1&&url=" + address), sender);
  return false;
}

void kvxWebRouteRightButton(KVXUIBaseTitleView& title, kvxWebViewController& screen) {
  auto right = title.fourthBtn();
  if (!right) return;
  // The screen's whole object is the target, as the derived screens register it.
  const void* target = dynamic_cast<const void*>(&screen);
  // Both earlier handlers go first, the title bar's and this screen's. This function runs each
  // time a button is dressed, and leftover handlers would make one tap act several times.
  right->removeTarget(&title);
  right->removeTarget(target);
  // The button lives inside the screen's own views, so a strong pointer in its handler would keep
  // the screen alive for ever.
  std::weak_ptr<ns::Object> weak = screen.weak_from_this();
  right->addTarget(target, [weak](ui::Control& sender, const ui::Event*) {
    if (auto self = std::dynamic_pointer_cast<kvxWebViewController>(weak.lock()))
      self->OnToolbarMenuClick(static_cast<ui::Button&>(sender));
  }, ui::ControlEventTouchUpInside);
  right->adjustsImageWhenHighlighted = false;
}

void kvxWebToolbarClick(ui::Button& button, const std::function<void()>& rightAction) {
  if (button.tag() == kInfoTagRightMenu) {
    rightAction();
    return;
  }
  kvxRouterOnMsg(button.tag(), ns::Value(), ns::Value());
}

void kvxWebDealRightButton(kvxWebViewController& screen, int64_t secondType, const std::string& secondURL,
                           bool hasParent, const std::function<void()>& showMore) {
  const std::string address = kvxWebParam(screen.dictWebParams, "secondurl");
  // The script counts only when there is no address, so at most one of the two is set from here
  // on.
  const std::string script = address.empty() ? kvxWebParam(screen.dictWebParams, "secondjsfuncname") : std::string();
  switch (secondType) {
    case 1: showMore(); return;
    case 6: {
      auto app = KVXAppObj::currentShareInstance();
      // The application object or its tab controller may be absent or of another kind; then the
      // tap does nothing.
      auto tabs = app ? std::dynamic_pointer_cast<KVXUIBaseTabBarViewController>(app->rootTabBarController()) : nullptr;
      if (!tabs) return;
      // The address is loaded into the right side before that side is shown.
      tabs->LoadWebURL_bLeft_(kvxlocalHTTPServer::getLocalHttpUrl(secondURL), false);
      tabs->ShowRightVC();
      return;
    }
    case 16:
      // The page clears its own keys; the second address serves here only as a condition and is
      // not opened.
      if (!secondURL.empty()) screen.kvxStringByEvaluatingJavaScriptFromString("clearKey();");
      return;
    default: break;
  }
  if (!script.empty()) {
    screen.kvxStringByEvaluatingJavaScriptFromString(script);
    return;
  }
  if (address.empty()) return;
  ns::Value sender;
  // The receiver is told which screen sent the link only when that screen has a parent.
  if (hasParent) sender = ns::Value(std::static_pointer_cast<ns::Object>(screen.shared_from_this()));
  kvxWebFollowButtonLink(address, sender);
}

void kvxWebToggleTextSizePanel(KVXUIBaseViewController& screen, int64_t smallPercent) {
  auto cfg = KVXCSystermConfig::currentShareClass();
  if (!cfg || !cfg->pDict()) return;
  // The tag is how the panel is found again: a second call removes it instead of adding another.
  if (auto* shown = screen.view()->viewWithTag(kvxToolbarMoreView::kTag)) {
    shown->removeFromSuperview();
    return;
  }
  auto more = std::make_shared<kvxToolbarMoreView>(screen.view()->frame());
  more->setTag(kvxToolbarMoreView::kTag);
  more->nPosition = 2;
  more->fCellHeight = 40;
  more->bgColor = kvxThemeBackgroundColorTitle();
  // The number in each cell is the text size in percent. The outer sizes must stay within 75 to
  // 125, or kvxWebTextSizeScript would turn them into 100.
  more->SetAyGridCell({"kvxFontSmall.png||" + std::to_string(smallPercent) + "|", "kvxFontMiddle.png||100|",
                       "kvxFontBig.png||125|"});
  more->setPDelegate(std::static_pointer_cast<KVXUIBaseViewDelegate>(
      std::static_pointer_cast<KVXUIBaseViewController>(screen.shared_from_this())));
  screen.kvxBaseView()->addSubview(more);
}

void kvxWebTitleArrived(kvxWebViewController& screen, kvxHTTPWebView& view, const std::string& title,
                        int64_t secondType) {
  // Only the first title that is not empty is kept and reported, so later pages in the same screen
  // do not count as new appearances.
  if (!title.empty() && screen.webTitle.empty()) {
    screen.webTitle = title;
    setKvxVcTraceName(screen, screen.webTitle);
    BDIUtilities::shareInstance().viewBDIAppear(screen, 0);
  }
  // A style set by script is lost with the document, so it is applied anew for each title that
  // arrives. Only type 1 does this, the type whose right button opens the size panel.
  if (const std::string saved = kvxWebSavedTextSizeScript(); !saved.empty() && secondType == 1)
    view.kvxStringByEvaluatingJavaScriptFromString(saved);
}

// False means the parent is gone or was never set, and the caller goes on with its ordinary way
// back.
bool kvxWebReturnToParent(const std::weak_ptr<ui::ViewController>& parentVC, const ns::Dictionary& params) {
  auto parent = parentVC.lock();
  if (!parent) return false;
  // The parent receives the parameters before the screens above it are popped, and only if it
  // answers to that selector.
  if (kvxRespondsToSelector(parent.get(), "OnDealReturn:"))
    kvxperformSelector(parent, ns::Value("OnDealReturn:"), ns::Value(params));
  KVXUIBaseVCMsg::IPadPopViewController(parent);
  return true;
}

// --- the screen ---

kvxWebInfoContentViewController::~kvxWebInfoContentViewController() {
  // Observers are registered under this address, so they must not outlive the screen.
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

// Seconds covered by each tab: 3 days for tab 0, 31 for tab 2, and 7 for tab 1 and any other
// index.
double kvxWebInfoContentViewController::spanOfTag(int64_t tag) {
  switch (tag) {
    case 0: return 259200;
    case 2: return 2678400;
    default: return 604800;
  }
}

// One day less than spanOfTag, because both ends count: 6 days after the first day is the last day
// of a week.
double kvxWebInfoContentViewController::gapOfTag(int64_t tag) {
  switch (tag) {
    case 0: return 172800;
    case 2: return 2592000;
    default: return 518400;
  }
}

std::string kvxWebInfoContentViewController::StringWithNSDate(double date, bool dashed) {
  return ns::formatDate(ns::Date{date}, dashed ? "yyyy-MM-dd" : "yyyyMMdd", kInfoDateZone);
}

void kvxWebInfoContentViewController::viewDidLoad() {
  // Set ahead of the layout, which reads both; the datetype parameter may then switch the date bar
  // on.
  nCurrentTagIndex = 1;
  nShowDateSelect = 0;
  kvxWebViewController::viewDidLoad();
  const double now = ns::dateNow().secondsSince1970;
  // A starting range of 30 days ending yesterday. When the date bar is shown, SetDate replaces it
  // during the layout below.
  pBeginDate = now - 2592000;
  pEndDate = now - 86400;
  // Must come before the overlay is made, whose position depends on the date bar built here.
  LoadLayoutView();

  const cg::Rect b = kvxBounds();
  // The overlay starts under the date bar, so the tabs, date buttons and search button stay within
  // reach while the picker is open. Without the bar the offset is 0.
  const double barBottom = pTopView ? pTopView->frame().origin.y + pTopView->frame().size.height : 0;
  pAlphaView = std::make_shared<ui::Button>(cg::Rect(b.origin.x, b.origin.y + barBottom, b.size.width, b.size.height));
  pAlphaView->setBackgroundColor(cg::Color::gray().withAlpha(0.5));
  std::weak_ptr<ns::Object> weak = weak_from_this();
  auto onTap = [weak](ui::Control& sender, const ui::Event*) {
    if (auto self = std::dynamic_pointer_cast<kvxWebInfoContentViewController>(weak.lock())) self->OnBtnClick(sender);
  };
  pAlphaView->addTarget(this, onTap, ui::ControlEventTouchUpInside);
  kvxBaseView()->addSubview(pAlphaView);

  kvxDatePicker = std::make_shared<ui::DatePicker>(
      cg::Rect(0, b.size.height - 320, ui::Screen::mainScreen().bounds().size.width, 220));
  kvxDatePicker->datePickerMode = ui::DatePickerMode::Date;
  kvxDatePicker->locale = "zh_Hans_CN";
  kvxDatePicker->timeZone = "Asia/Shanghai";
  // SetDate has already run in the layout when there is a date bar, but found no picker to limit,
  // so the limit is set here as well.
  kvxDatePicker->setMaximumDate(bIncludeToday ? now : now - 86400);
  kvxDatePicker->setBackgroundColor(cg::Color::white());
  kvxDatePicker->addTarget(this, [weak](ui::Control& sender, const ui::Event*) {
    if (auto self = std::dynamic_pointer_cast<kvxWebInfoContentViewController>(weak.lock()))
      self->shouldDatePickerChanged(static_cast<ui::DatePicker&>(sender));
  }, ui::ControlEventValueChanged);
  // A child of the overlay, so showing or hiding the overlay takes the picker along.
  pAlphaView->addSubview(kvxDatePicker);
  pAlphaView->setHidden(true);
}

void kvxWebInfoContentViewController::viewWillAppear(bool animated) {
  kvxWebViewController::viewWillAppear(animated);
  if (pWebView) pWebView->kvxStringByEvaluatingJavaScriptFromString(pWebView->strJsGoBack);
}

void kvxWebInfoContentViewController::viewDidAppear(bool animated) {
  // The base reports a known page title to the analytics kit.
  kvxWebViewController::viewDidAppear(animated);
}

void kvxWebInfoContentViewController::viewWillDisappear(bool animated) {
  kvxWebViewController::viewWillDisappear(animated);
  // The counterpart of the report in kvxWebTitleArrived: sent only if a title was recorded, with 1
  // in place of 0.
  if (!webTitle.empty()) {
    setKvxVcTraceName(*this, webTitle);
    BDIUtilities::shareInstance().viewBDIAppear(*this, 1);
  }
  if (nSecondType == 8)
    ns::NotificationCenter::defaultCenter().postNotificationName(
        "KVXNotifi_ChangeShortCut", pWebView ? ns::Value(pWebView->strJsGoBack) : ns::Value());
}

void kvxWebInfoContentViewController::LoadLayoutView() {
  const cg::Rect b = kvxBounds();
  // Without a size nothing is built; a later call with real bounds does the work. Repeated calls
  // move the existing views and do not make them again.
  if (b.size.width <= 0 || b.size.height <= 0) return;
  if (const std::string t = kvxWebParamExact(dictWebParams, "title"); !t.empty()) KVXUIBaseViewController::setTitle(t);
  if (const std::string d = kvxWebParamExact(dictWebParams, "datetype"); !d.empty()) nShowDateSelect = ns::textIntegerValue(d);
  // Comes first because the bar's bottom edge decides where the rest starts.
  DealTitleView();
  auto title = kvxTitleView();
  const double top = title ? title->frame().origin.y + title->frame().size.height : b.origin.y;
  cg::Rect webFrame(b.origin.x, top, b.size.width, b.size.height - top);

  if (nShowDateSelect > 0) {
    std::weak_ptr<ns::Object> weak = weak_from_this();
    auto onTap = [weak](ui::Control& sender, const ui::Event*) {
      if (auto self = std::dynamic_pointer_cast<kvxWebInfoContentViewController>(weak.lock())) self->OnBtnClick(sender);
    };
    const bool made = !pTopView;
    // The views are made once without frames; the frames are set below on each layout, so a change
    // of size needs no second path.
    if (made) {
      pTopView = ui::View::make(cg::Rect());
      pTopView->setBackgroundColor(kvxThemeBackgroundColorJY());
      kvxBaseView()->addSubview(pTopView);
      kvxTagView = std::make_shared<KVXTagView>();
      kvxTagView->clBackground = kvxThemeBackgroundColorJYHisTag(-1);
      kvxTagView->clNormalText = cg::Color::white();
      kvxTagView->clSelText = cg::Color::white();
      kvxTagView->nsSelectImage = "kvxTagSelectArrow.png";
      kvxTagView->bUseImageSel = true;
      kvxTagView->ayData = {"三天|1234", "一周|2234", "一月|3234"};
      kvxTagView->nDefaultSelectIndex = nCurrentTagIndex;
      kvxTagView->setDelegate(std::dynamic_pointer_cast<kvxTagViewDelegate>(shared_from_this()));
      pTopView->addSubview(kvxTagView);
      auto dateButton = [&] {
        auto btn = std::make_shared<ui::Button>(cg::Rect(), ui::ButtonType::System);
        btn->setBackgroundColor(kvxThemeBackgroundColorEditor());
        btn->layer()->setBorderWidth(1);
        btn->layer()->setBorderColor(kvxThemeBorderColorEditor());
        btn->setTitleColor(kvxThemeTextColorButton(), ui::ControlStateNormal);
        btn->addTarget(this, onTap, ui::ControlEventTouchUpInside);
        pTopView->addSubview(btn);
        return btn;
      };
      pBtnBeginDate = dateButton();
      pLabelTxt = std::make_shared<ui::Label>(cg::Rect());
      pLabelTxt->setText("↔︎");
      pLabelTxt->setFont(cg::Font::named("HelveticaNeue", 16));
      pLabelTxt->setTextColor(cg::Color::darkGray());
      pLabelTxt->setTextAlignment(cg::TextAlignment::Center);
      pLabelTxt->setBackgroundColor(cg::Color::clear());
      pTopView->addSubview(pLabelTxt);
      pBtnEndDate = dateButton();
      pBtnSearch = std::make_shared<ui::Button>(cg::Rect());
      pBtnSearch->setBackgroundImage(imageKvxNamed("kvxButtonRed.png"), ui::ControlStateNormal);
      pBtnSearch->setTitle("确定", ui::ControlStateNormal);
      pBtnSearch->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
      pBtnSearch->addTarget(this, onTap, ui::ControlEventTouchUpInside);
      pTopView->addSubview(pBtnSearch);
    }
    pTopView->setFrame(cg::Rect(b.origin.x, top, b.size.width, 80));
    kvxTagView->setFrame(cg::Rect(0, 0, b.size.width, 30));
    // With a width of 375, t is 119: the begin button covers 4 to 123, the arrow 123 to 156, the
    // end button 156 to 275. Search starts at 2 * 119 + 47 = 285, a gap of 10, and ends at 371.
    const double t = std::trunc(b.size.width * 0.318);
    pBtnBeginDate->setFrame(cg::Rect(4, 37.5, t, 35));
    pLabelTxt->setFrame(cg::Rect(4 + t, 37.5, 33, 35));
    pBtnEndDate->setFrame(cg::Rect(4 + t + 33, 37.5, t, 35));
    const double searchX = 2 * t + 47;
    pBtnSearch->setFrame(cg::Rect(searchX, 37.5, b.origin.x + b.size.width - 4 - searchX, 35));
    // Runs on each layout, so a range picked by hand returns to the span of the selected tab. It
    // also has to come before RefreshData below, which sends these dates.
    SetDate(0);
    webFrame.origin.y += 80;
    webFrame.size.height -= 80;
  }

  if (!pWebView) {
    pWebView = kvxWebView::make();
    setKvxCornerType(*pWebView, static_cast<uint64_t>(-1));
    pWebView->setKvxDelegate(std::dynamic_pointer_cast<kvxHTTPWebViewDelegate>(shared_from_this()));
    pWebView->setTag(ViewTag);
    const ns::Value* skin = kvxObjectForKey(dictWebParams, "skintype");
    // An explicit skin wins, 0 meaning black; without one the theme decides.
    if (skin && !skin->stringValue().empty()) pWebView->bblackground = skin->integerValue() == 0;
    else pWebView->bblackground = !kvxThemeIsWhite();
    pWebView->bScalesPageToFit = true;
    pWebView->bQianShu = bQianShu;
    pWebView->nWebType = static_cast<int32_t>(nWebType);
    pWebView->setFrame(webFrame);
    kvxBaseView()->addSubview(pWebView);
    // Loading happens only when the page is made; later layouts must not throw away what the user
    // is reading.
    if (!nsURL.empty()) {
      // With the date bar the address needs the dates added; for type 4 nsURL holds the HTML text
      // itself, otherwise an address.
      if (nShowDateSelect > 0) RefreshData();
      else if (nWebType == 4) pWebView->LoadHtmlData(nsURL);
      else pWebView->setWebURL(nsURL);
    }
  } else {
    pWebView->setFrame(webFrame);
  }
  // Views added later would lie over the title bar, so it is raised again. A bar that has no
  // parent yet is left alone.
  if (title) title->superview() ? title->superview()->bringSubviewToFront(title.get()) : void();
}

void kvxWebInfoContentViewController::observeLoginState() {
  auto& center = ns::NotificationCenter::defaultCenter();
  // Removing first keeps a single handler, however often this is called.
  center.removeObserver(this, KVXNotifi_ChangeLoginState);
  std::weak_ptr<ns::Object> weak = weak_from_this();
  center.addObserver(this, [weak](const ns::Notification& n) {
    if (auto self = std::dynamic_pointer_cast<kvxWebInfoContentViewController>(weak.lock())) self->kvxLoginStateChanged(n.object);
  }, KVXNotifi_ChangeLoginState);
}

void kvxWebInfoContentViewController::DealTitleView() {
  setNWebTitleType(ns::textIntegerValue(kvxWebParam(dictWebParams, "kvxtitletype")));
  const std::string loginType = kvxWebParam(dictWebParams, "kvxlogintype");
  // A missing or negative login type means the screen does not depend on a login.
  const bool observed = !loginType.empty() && ns::textIntegerValue(loginType) >= 0;
  if (observed && !loginObserved_) {
    observeLoginState();
    loginObserved_ = true;
  }
  onSetKvxTitleView(getTitleText(nsTitle()), nSecondType < 1 ? 257 : 769);
  // Fetched after the call above, which may be what creates the bar.
  auto title = kvxTitleView();
  if (!title) return;
  // Type 0 is a real choice for the right button, but on the left it means no change, hence the
  // different limits.
  if (nSecondType >= 0 && title->fourthBtn()) DealNavButton(*title->fourthBtn(), nSecondType, false);
  if (nFirstType > 0 && title->firstBtn()) DealNavButton(*title->firstBtn(), nFirstType, true);
  if (observed && title->fourthBtn()) {
    const int64_t kind = ns::textIntegerValue(loginType);
    // Has to follow the dressing, which makes the button visible again. Kind 0 asks for login 1
    // and kind 1 for login 8.
    if (kind == 0 && !KVXUserInfoDeal::IsHaveTradeLogin(1)) title->fourthBtn()->setHidden(true);
    if (kind == 1 && !KVXUserInfoDeal::IsHaveTradeLogin(8)) title->fourthBtn()->setHidden(true);
  }
  kvxWebApplyWidthRules(*title, nFirstType, nSecondType);
}

void kvxWebInfoContentViewController::DealNavButton(ui::Button& button, int64_t type, bool left) {
  auto title = kvxTitleView();
  if (!title) return;
  kvxWebDressTitleButton(*title, button, type, left, nSecondType, dictWebParams, {});
  kvxWebRouteRightButton(*title, *this);
}

// Adds the logged-in user as a second line when the screen has login type 0 or 1 and that login is
// active; in other cases the text comes back unchanged.
std::string kvxWebInfoContentViewController::getTitleText(const std::string& text) {
  const std::string type = kvxWebParam(dictWebParams, "kvxlogintype");
  if (type.empty()) return text;
  // A side effect to know about: the bar is emptied here, so the caller has to set the returned
  // text again.
  if (kvxTitleView()) kvxTitleView()->setTitle("");
  const int64_t kind = ns::textIntegerValue(type);
  if (kind != 0 && kind != 1) return text;
  if (!KVXUserInfoDeal::IsHaveTradeLogin(kind == 0 ? 1 : 8)) return text;
  const auto user = kvxJYLoginInfo::GetUserNameAndAccount(kind);
  if (!user || user->empty()) return text;
  // The title bar breaks the line at the escaped pair, not at control characters.
  return text + "\\r\\n" + *user;
}

void kvxWebInfoContentViewController::kvxLoginStateChanged(const ns::Value& object) {
  auto title = kvxTitleView();
  const auto parts = ns::componentsSeparatedByString(object.stringValue(), "|");
  if (parts.empty() || object.stringValue().empty()) return;
  const uint64_t mask = static_cast<uint64_t>(ns::textIntegerValue(parts[0]));
  // The message is a mask and a state parted by "|". A mask alone means logged in; "8|0" means
  // login 8 has ended.
  const bool on = parts.size() < 2 || ns::textIntegerValue(parts[1]) != 0 || parts[1] == "YES" || parts[1] == "true";
  const int64_t kind = ns::textIntegerValue(kvxWebParam(dictWebParams, "kvxlogintype"));
  // The parameter is tested for presence too, so that a screen without a login type does not pass
  // for kind 0. With "8|0" a screen of kind 1 hides its right button, while one of kind 0 keeps it
  // as it was.
  const bool mine = !kvxWebParam(dictWebParams, "kvxlogintype").empty() &&
                    ((kind == 0 && (mask & 1)) || (kind == 1 && (mask & 8)));
  if (mine && title) {
    if (title->fourthBtn()) title->fourthBtn()->setHidden(!on);
    title->setTitle(on ? "" : " \\r\\n ");
  }
  // Done for any login message, since the user line may have changed.
  if (title) title->setTitle(getTitleText(nsTitle()));
}

void kvxWebInfoContentViewController::OnToolbarMenuClick(ui::Button& button) {
  kvxWebToolbarClick(button, [this] { OnBtnClickDeal(); });
}

void kvxWebInfoContentViewController::OnBtnClickDeal() {
  kvxWebDealRightButton(*this, nSecondType, nsSecondURL, parentVC.lock() != nullptr, [this] { OnMore(); });
}

void kvxWebInfoContentViewController::closeScreen(bool animated) {
  // A screen outside a navigation stack falls back to the current one; with neither, nothing is
  // closed.
  auto nav = navigationController() ? std::static_pointer_cast<ui::NavigationController>(
                                          navigationController()->shared_from_this())
                                    : kvxCurrentNavController();
  if (nav) nav->popViewControllerAnimated(animated);
}

void kvxWebInfoContentViewController::OnReturnBack() {
  // A living parent takes precedence over the button types and scripts below.
  if (kvxWebReturnToParent(parentVC, dictWebParams)) return;
  const std::string address = kvxWebParam(dictWebParams, "firsturl");
  const std::string script = address.empty() ? kvxWebParam(dictWebParams, "firstjsfuncname") : std::string();
  // Only types 98 and 99 give the left button its own action; the others simply go back.
  if (nFirstType != 98 && nFirstType != 99) {
    if (nShowDateSelect != 0) {
      // This is pParentVC, a different field from the parentVC tried above.
      if (auto p = pParentVC.lock()) KVXUIBaseVCMsg::IPadPopViewController(p);
      else closeScreen(true);
      return;
    }
    kvxWebViewController::OnReturnBack();
    return;
  }
  // The script replaces going back: the screen stays open and the page decides what happens.
  if (!script.empty()) {
    kvxStringByEvaluatingJavaScriptFromString(script);
    return;
  }
  if (address.empty()) {
    kvxWebViewController::OnReturnBack();
    return;
  }
  const bool isAction = kvxParseNativeLink(address).isLink;
  // closeself applies to native links only. A page address opens on top and leaves this screen in
  // the stack.
  if (isAction && ns::textIntegerValue(kvxWebParam(dictWebParams, "closeself")) > 0) {
    // Kept alive while its link is sent.
    auto keep = shared_from_this();
    closeScreen(false);
  }
  kvxWebFollowButtonLink(address, ns::Value());
}

void kvxWebInfoContentViewController::OnMore() { kvxWebToggleTextSizePanel(*this, 80); }

void kvxWebInfoContentViewController::kvxNineGridView_clickCellData(kvxUINineGridView*, const kvxNineCellDataPtr& data) {
  if (!data) return;
  // The cell's number is the percentage, checked again when the script is built.
  kvxStringByEvaluatingJavaScriptFromString(kvxWebTextSizeScript(data->cmdid));
}

void kvxWebInfoContentViewController::kvxWebView_withTitle(kvxHTTPWebView& view, const std::string& title) {
  kvxWebTitleArrived(*this, view, title, nSecondType);
  // A page without a title shows the one from the parameters.
  const std::string t = title.empty() ? kvxWebParamExact(dictWebParams, "title") : title;
  KVXUIBaseViewController::setTitle(t);
  // Titles from another web view do not touch this screen's bar.
  if (&view != pWebView.get() || !kvxTitleView()) return;
  // getTitleText may have emptied the bar, so its result is put back here, with the user line if
  // there is one.
  if (const std::string shown = getTitleText(nsTitle()); !shown.empty()) kvxTitleView()->setTitle(shown);
}

void kvxWebInfoContentViewController::KVXUIMessageBox_clickedButtonAtIndex(KVXUIMessageBox& box, int64_t index) {
  if (box.tag() == kInfoBoxCloseTag && index == 0) closeScreen(true);
}

// The argument is not used; the range comes from the selected tab and today's date.
void kvxWebInfoContentViewController::SetDate(int64_t) {
  if (pAlphaView) pAlphaView->setHidden(true);
  bIncludeToday = ns::textIntegerValue(kvxWebParam(dictOption(), "includetoday")) != 0;
  const double now = ns::dateNow().secondsSince1970;
  const double span = spanOfTag(nCurrentTagIndex);
  pEndDate = bIncludeToday ? now : now - 86400;
  // Both forms cover the same number of days. For a week without today the range runs from 7 days
  // ago to yesterday; with today, from 6 days ago to now.
  pBeginDate = bIncludeToday ? now - (span - 86400) : now - span;
  // On the first layout the picker does not exist yet, and viewDidLoad sets its limit later.
  if (kvxDatePicker) kvxDatePicker->setMaximumDate(bIncludeToday ? now : now - 86400);
  showDates();
}

void kvxWebInfoContentViewController::showDates() {
  if (pBtnBeginDate) pBtnBeginDate->setTitle(StringWithNSDate(pBeginDate, true), ui::ControlStateNormal);
  if (pBtnEndDate) pBtnEndDate->setTitle(StringWithNSDate(pEndDate, true), ui::ControlStateNormal);
}

void kvxWebInfoContentViewController::shouldDatePickerChanged(ui::DatePicker& picker) {
  const double gap = gapOfTag(nCurrentTagIndex);
  if (picker.tag() == 1) {
    pBeginDate = picker.date();
    // The other end follows, so the range keeps the tab's length: in the week tab, picking the
    // 10th gives the 16th.
    pEndDate = pBeginDate + gap;
    // Cut at the latest day allowed: if that is the 14th, the range is the 10th to the 14th and so
    // shorter than the tab says.
    if (auto max = picker.maximumDate(); max && pEndDate > *max) pEndDate = *max;
  } else if (picker.tag() == 2) {
    pEndDate = picker.date();
    // Needs no limit, as the begin moves only into the past.
    pBeginDate = pEndDate - gap;
  } else {
    return;
  }
  showDates();
}

void kvxWebInfoContentViewController::OnBtnClick(ui::Control& sender) {
  if (&sender == pBtnBeginDate.get() || &sender == pBtnEndDate.get()) {
    const bool begin = &sender == pBtnBeginDate.get();
    pAlphaView->setHidden(false);
    // The tag tells shouldDatePickerChanged which end the user is moving.
    kvxDatePicker->setTag(begin ? 1 : 2);
    kvxDatePicker->setDate(begin ? pBeginDate : pEndDate);
    return;
  }
  // Search asks the page already loaded to fetch the new range by script, whereas RefreshData
  // loads the page anew.
  if (&sender == pBtnSearch.get()) {
    pAlphaView->setHidden(true);
    const std::string b = StringWithNSDate(pBeginDate, false), e = StringWithNSDate(pEndDate, false);
    // The same day at both ends passes. A reversed range shows the message and leaves the page as
    // it was.
    if (infoDateNumber(pEndDate) < infoDateNumber(pBeginDate)) {
      kvxShowMessage(kInfoRangeMessage);
      return;
    }
    // The dates are digits of our own formatting: safe inside the script's quotes.
    kvxStringByEvaluatingJavaScriptFromString("refreshhistorydata('" + b + "','" + e + "')");
    return;
  }
  // A tap beside the picker closes it; the dates changed so far remain.
  if (&sender == pAlphaView.get()) pAlphaView->setHidden(true);
}

void kvxWebInfoContentViewController::RefreshData() {
  if (!pWebView) return;
  const std::string b = StringWithNSDate(pBeginDate, false), e = StringWithNSDate(pEndDate, false);
  if (infoDateNumber(pEndDate) < infoDateNumber(pBeginDate)) {
    kvxShowMessage(kInfoRangeMessage);
    return;
  }
  if (nsURL.empty()) {
    kvxLogIf(kvxLogBitTrace, "未指定url");
    return;
  }
  // The dates are added with "?", so nsURL must come without a query of its own.
  pWebView->setWebURL(kvxlocalHTTPServer::getLocalHttpUrl(nsURL + "?begindate=" + b + "&enddate=" + e));
}

void kvxWebInfoContentViewController::kvxTagView_OnButtonClick(KVXTagView&, ui::Button*, int64_t index) {
  // Stored first, because SetDate takes the span from it; the reload then needs the new dates.
  nCurrentTagIndex = index;
  SetDate(0);
  RefreshData();
}

std::optional<bool> kvxWebInfoContentViewController::kvxOnSwipe_andView(ui::SwipeGestureRecognizer& gesture,
                                                                        kvxHTTPWebView&) {
  // Without the date bar there are no tabs to change.
  if (!kvxTagView) return true;
  int64_t next = nCurrentTagIndex;
  // The tabs wrap round: left from 2 goes to 0, right from 0 goes to 2.
  if (gesture.direction == ui::SwipeLeft) next = nCurrentTagIndex >= 2 ? 0 : nCurrentTagIndex + 1;
  else if (gesture.direction == ui::SwipeRight) next = nCurrentTagIndex <= 0 ? 2 : nCurrentTagIndex - 1;
  else return true;
  // Only the tab view is told. nCurrentTagIndex is left alone here and changes in
  // kvxTagView_OnButtonClick.
  kvxTagView->kvxTagView_setSelectIndex(next);
  return true;
}

// --- names ---

namespace {

// A template because it serves two screen classes, each of which has to offer the fields set here.
template <class Screen>
void infoRegisterLinkSelectors(const std::string& name) {
  // Casting to a reference throws std::bad_cast if a selector is run on an object of another
  // class.
  auto as = [](ns::Object& o) -> Screen& { return dynamic_cast<Screen&>(o); };
  // A call without arguments clears the text, or sets 0 for numbers, instead of reading past the
  // end.
  auto text = [](const ns::Array& a) { return a.empty() ? std::string() : a[0].stringValue(); };
  auto integer = [](const ns::Array& a) { return a.empty() ? int64_t{0} : a[0].integerValue(); };
  kvxRegisterSelector(name, "setNSecondType:", [=](ns::Object& o, const ns::Array& a) {
    as(o).nSecondType = integer(a);
    return ns::Value();
  });
  kvxRegisterSelector(name, "setNFirstType:", [=](ns::Object& o, const ns::Array& a) {
    as(o).nFirstType = integer(a);
    return ns::Value();
  });
  kvxRegisterSelector(name, "setNFullScreen:", [=](ns::Object& o, const ns::Array& a) {
    as(o).nFullScreen = integer(a);
    return ns::Value();
  });
  kvxRegisterSelector(name, "setNsSecondURL:", [=](ns::Object& o, const ns::Array& a) {
    as(o).nsSecondURL = text(a);
    return ns::Value();
  });
  kvxRegisterSelector(name, "setNsFirstURL:", [=](ns::Object& o, const ns::Array& a) {
    as(o).nsFirstURL = text(a);
    return ns::Value();
  });
  kvxRegisterSelector(name, "setNsCurrenctURL:", [=](ns::Object& o, const ns::Array& a) {
    as(o).nsCurrenctURL = text(a);
    return ns::Value();
  });
  kvxRegisterSelector(name, "setParentVC:", [=](ns::Object& o, const ns::Array& a) {
    // Anything that is not a view controller clears the parent, and OnReturnBack then goes its
    // ordinary way. The field is weak, so the parent's lifetime is not prolonged.
    as(o).parentVC = a.empty() || !a[0].isObject() ? std::weak_ptr<ui::ViewController>()
                                                   : std::dynamic_pointer_cast<ui::ViewController>(a[0].object());
    return ns::Value();
  });
}

}  // namespace

void kvxRegisterWebInfoScreens() {
  kvxRegisterClass("kvxWebInfoContentViewController", "kvxWebViewController",
                   [] { return std::make_shared<kvxWebInfoContentViewController>(); });
  kvxRegisterWebScreenSelectors("kvxWebInfoContentViewController");
  infoRegisterLinkSelectors<kvxWebInfoContentViewController>("kvxWebInfoContentViewController");

  // The brokerage screens share the page screen's code but are not page screens by name.
  kvxRegisterClass("MyWebViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<MyWebViewController>(); });
  kvxRegisterWebScreenSelectors("MyWebViewController");
  kvxRegisterClass("PLWAWebViewController", "MyWebViewController",
                   [] { return std::make_shared<PLWAWebViewController>(); });
  // The link setters are added for this class, not for MyWebViewController, which it names as its
  // parent.
  infoRegisterLinkSelectors<PLWAWebViewController>("PLWAWebViewController");
  kvxRegisterSelector("PLWAWebViewController", "setClose_url:", [](ns::Object& o, const ns::Array& a) {
    dynamic_cast<PLWAWebViewController&>(o).close_url = a.empty() ? std::string() : a[0].stringValue();
    return ns::Value();
  });
  kvxRegisterSelector("MyWebViewController", "setWebURL:", [](ns::Object& o, const ns::Array& a) {
    dynamic_cast<MyWebViewController&>(o).setWebURL(a.empty() ? std::string() : a[0].stringValue());
    return ns::Value();
  });

  kvxRegisterClass("KvxViewController", "KVXUIBaseViewController", [] { return std::make_shared<KvxViewController>(); });
}
