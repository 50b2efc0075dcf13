/*
 * Builds a tabbed watch-list view from a settings plist: an optional index strip, a tag bar and
 * one sub-page per entry of the form title|number|class|page. The number ties the parts together:
 * selecting a tag shows the sub-page carrying that number and hides the others, or routes the
 * number as a message if no page has it. Layout creates what is missing and re-frames the rest, so
 * frame and theme changes share one path. Switching by tag or swipe goes through tellSubPage,
 * which gives the shown page its codes and stops the requests of the one it replaces.
 */
#include "kvxUserInfoViewNew.h"

#include <algorithm>

#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseView.h"
#include "KVXUserStockTableView.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "kvxReportListView.h"
#include "kvxResourcePath.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxUIViewPrivate.h"
#include "kvxTechSetting.h"
#include "kvxUIUserStockViewController.h"
#include "kvxUserStock.h"
#include "kvxWebView.h"
#include "kvxlocalHTTPServer.h"

namespace {

// Settings may hold a number as text or as a number: "30" and 30 both give 30.
int64_t infoInt(const ns::Value& v) { return v.isText() ? ns::textIntegerValue(v.text()) : v.integerValue(); }

// "255,128,0" gives red 1, green about 0.5, blue 0, always opaque; a fourth part is ignored. With
// fewer than three parts there is no result and the caller keeps its colour.
std::optional<cg::Color> infoColour(const std::string& text) {
  auto parts = ns::componentsSeparatedByString(text, ",");
  if (parts.size() < 3) return std::nullopt;
  return cg::Color(ns::textDoubleValue(parts[0]) / 255.0, ns::textDoubleValue(parts[1]) / 255.0,
                   ns::textDoubleValue(parts[2]) / 255.0, 1);
}

// The page is served by the local HTTP server; an empty name leaves the web view as it is.
void infoLoadPage(kvxWebView& web, const std::string& page) {
  if (!page.empty()) web.setWebURL(kvxlocalHTTPServer::getLocalHttpUrl(page));
}

}  // namespace

kvxUserInfoViewNew::~kvxUserInfoViewNew() {
  // The flag is set in initdata alone, so a view that never got that far has nothing to remove.
  if (observing_) ns::NotificationCenter::defaultCenter().removeObserver(this);
}

// "自选|12100|KVXUserStockTableView" gives a title, a number and a class name; a fourth field names
// a web page. Entries may be shorter, so callers check the size before they index.
std::vector<std::string> kvxUserInfoViewNew::fieldsOf(const std::string& entry) { return ns::componentsSeparatedByString(entry, "|"); }

void kvxUserInfoViewNew::initdata() {
  kvxHqBaseView::initdata();
  // A second initdata must not add a second observer, or each theme change would lay the view out
  // twice.
  if (!observing_) {
    observing_ = true;
    // Held weakly, so the notification centre does not keep the view alive and a notice after its
    // end does nothing.
    std::weak_ptr<kvxHqBaseView> weak = selfPtr();
    ns::NotificationCenter::defaultCenter().addObserver(this, [weak](const ns::Notification&) {
      if (auto self = std::dynamic_pointer_cast<kvxUserInfoViewNew>(weak.lock())) self->OnChangeTheme();
    }, "KVXNotifi_ChangeTheme");
  }
}

void kvxUserInfoViewNew::setFrame(const cg::Rect& frame) {
  // A frame without area is dropped and the earlier one stays.
  if (frame.size.width <= 0 || frame.size.height <= 0) return;
  kvxHqBaseView::setFrame(frame);
  setBackgroundColor(kvxThemeBackgroundColorHQ());
  LoadLayoutView();
}

void kvxUserInfoViewNew::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  SetCorner(*this, 15, kvxViewCornerSize());
}

// Setting the same frame again repaints the background and reruns the layout, which reads the
// settings file for the new theme.
void kvxUserInfoViewNew::OnChangeTheme() { setFrame(frame()); }

// The order of the steps matters: the strip's state fixes where the tag bar starts, and the bar's
// height fixes where the pages start. Existing views are found by member pointer or by tag and
// only adjusted, so their contents survive a layout.
void kvxUserInfoViewNew::LoadLayoutView() {
  const cg::Rect b = bounds();
  if (b.size.width <= 0 || b.size.height <= 0) return;
  const double x = b.origin.x, y = b.origin.y, W = b.size.width, H = b.size.height;
  // 1. The themed configuration, else the plain one.
  const int32_t theme = kvxCurrentThemeIndex();
  std::optional<ns::Dictionary> file;
  // Theme 2 looks for "kvxQuoteTagSetting+2" and falls back to the plain file if that does not
  // load; theme 0 goes straight to the plain file.
  if (theme != 0) file = kvxLoadDictionaryPlist("kvxQuoteTagSetting+" + std::to_string(theme));
  if (!file) file = kvxLoadDictionaryPlist("kvxQuoteTagSetting");
  const ns::Dictionary whole = file.value_or(ns::Dictionary{});
  // The options sit in their own section or, without one, at the top level; the entries are read
  // from the top level in both cases.
  const ns::Dictionary* param = whole.get("userstockparam").ifDictionary();
  settings = param ? *param : whole;
  ayData.clear();
  // Without this array a single watch-list entry is used. An array that is present but empty stays
  // empty, and the layout then ends after the tag bar.
  if (const ns::Array* entries = whole.get("usersettings").ifArray())
    for (const auto& e : *entries) ayData.push_back(e.stringValue());
  else
    ayData.push_back("自选|12100|KVXUserStockTableView");

  // 2. The index strip.
  double ty = y + y;
  auto defaults = ns::UserDefaults::standardUserDefaults();
  if (infoInt(settings.get("showtrendscroll")) >= 1) {
    // An unset flag reads as false, so the first run is recognised by it and starts with the strip
    // open. Later runs keep the user's choice.
    if (!defaults->boolForKey("isnotfirst")) {
      defaults->setBool(false, "trendscrollHidden");
      defaults->setBool(true, "isnotfirst");
      defaults->synchronize();
    }
    const bool hidden = defaults->boolForKey("trendscrollHidden");
    const bool made = !pTrendViewScroll;
    if (made) pTrendViewScroll = std::make_shared<kvxTrendView_scroll>(cg::Rect(x, y, W, kStripHeight));
    pTrendViewScroll->ishidden = hidden;
    pTrendViewScroll->setFrame(cg::Rect(x, y, W, kStripHeight));
    // One-time setup; repeating it on every layout would send a new report request each time.
    if (made) {
      pTrendViewScroll->initdata();
      pTrendViewScroll->nShowTop = 0;
      pTrendViewScroll->hasHiddenBtn = true;
      pTrendViewScroll->kvxDelegate = std::dynamic_pointer_cast<kvxTrendScrollDelegate>(selfPtr());
      addSubview(pTrendViewScroll);
      pTrendViewScroll->RequestReportData();
    }
    // With y at 0 the tag bar starts at kStripHeight, or kStripCollapse higher when the strip is
    // hidden, so a collapsed strip still keeps the difference as its own space.
    ty = y + (hidden ? y - kStripCollapse : y) + kStripHeight;
  }
  // 3. The tag bar, without height for a single entry.
  const double tagHeight = infoInt(settings.get("tagheight")) < 10 ? 25 : static_cast<double>(infoInt(settings.get("tagheight")));
  // A configured height under 10 counts as unset and becomes 25. With fewer than two entries there
  // is nothing to choose, so the bar gets height 0 and is hidden.
  const double th = ayData.size() < 2 ? 0 : tagHeight;
  if (!kvxTagView) {
    kvxTagView = KVXTagView::init();
    kvxTagView->ayData = ayData;
    kvxTagView->setDelegate(std::dynamic_pointer_cast<kvxTagViewDelegate>(selfPtr()));
    addSubview(kvxTagView);
  }
  const ns::Value selAll = settings.get("tagselall");
  // Missing or empty means on; only a value below 1, such as 0, turns it off.
  kvxTagView->bSelectAllBack = selAll.isNull() || selAll.stringValue().empty() || infoInt(selAll) >= 1;
  if (auto c = infoColour(settings.get("tagselcolor").stringValue())) kvxTagView->clSelText = c;
  kvxTagView->setFrame(cg::Rect(x, ty, W, th));
  kvxTagView->setHidden(th == 0);
  if (ayData.empty()) return;
  // 4. The sub-pages.
  const double top = ty + th + 0.5;
  // Half a point stays free above and below the page: with H 600, ty 100 and th 25 the top is
  // 125.5 and the height 474.
  const cg::Rect K(0, top, W, H - top - 0.5);
  for (size_t i = 0; i < ayData.size(); ++i) {
    const auto f = fieldsOf(ayData[i]);
    if (f.size() < 3) continue;
    const int64_t number = ns::textIntegerValue(f[1]);
    // An entry without a class gets an empty holder. It keeps the positions in ayUserView in step
    // with ayData, and its placeholder tag keeps it from being taken for a real page, so selecting
    // the entry routes its number instead.
    if (f[2].empty()) {
      if (!viewWithTag(kPlaceholderTagBase + number)) {
        auto holder = std::make_shared<ui::View>(K);
        holder->setTag(kPlaceholderTagBase + number);
        holder->setHidden(i != 0);
        addSubview(holder);
        ayUserView.push_back(holder);
      }
      continue;
    }
    // Already built by an earlier layout: it gets the new frame but keeps its data and its hidden
    // state.
    if (ui::View* found = viewWithTag(kPageTagBase + number)) {
      if (auto* report = dynamic_cast<kvxReportListView*>(found)) report->nsBackColor = theme > 0 ? "1" : "0";
      found->setFrame(K);
      continue;
    }
    auto page = kvxCreateObjectAs<ui::View>(f[2]);
    // A name that yields no view adds nothing, so the positions after it in ayUserView fall behind
    // those in ayData.
    if (!page) continue;
    page->setTag(kPageTagBase + number);
    // Mode, delegate and swipe are set before the first setFrame, so the page's first layout
    // already runs with them.
    if (auto table = std::dynamic_pointer_cast<KVXUserStockTableView>(page)) {
      table->setNShowInQuote(1);
      table->setKvxdelegate(std::dynamic_pointer_cast<kvxHqBaseViewDelegate>(selfPtr()));
      table->setBAddSwipe(true);
      table->bAutoPush = bAutoPush || kvxAutoPushSwitch.load() != 0;
    } else if (auto web = std::dynamic_pointer_cast<kvxWebView>(page)) {
      web->setBAddSwipe(true);
    } else if (auto report = std::dynamic_pointer_cast<kvxReportListView>(page)) {
      report->setReqAction("60");
      report->accountIndex = 9;
      report->setKvxdelegate(std::dynamic_pointer_cast<kvxHqBaseViewDelegate>(selfPtr()));
    }
    page->setFrame(K);
    addSubview(page);
    ayUserView.push_back(page);
    page->setHidden(i != 0);
    // Only the page shown first loads its address now; other web pages wait until a tag or a swipe
    // selects them.
    if (i == 0 && f.size() > 3)
      if (auto web = std::dynamic_pointer_cast<kvxWebView>(page)) infoLoadPage(*web, f[3]);
  }
}

// Turns one sub-page on or off. Pages derived from kvxHqBaseView are called directly, others
// through their registered selectors. A page being turned on gets its code before its requests
// start.
void kvxUserInfoViewNew::tellSubPage(ui::View& page, bool visible, bool request) {
  auto* quote = dynamic_cast<kvxHqBaseView*>(&page);
  if (visible && request) {
    const bool report = dynamic_cast<kvxReportListView*>(&page) != nullptr;
    // The list is read from the store at each call, so a page selected after an edit gets the
    // current codes. Pages of other kinds get the fixed code "1".
    const std::string code = report || dynamic_cast<KVXUserStockTableView*>(&page) ? kvxUserStock::GetNSUserStock() : "1";
    if (quote) quote->setStockCode(code, true);
    else kvxperformSelectorWithArguments(&page, "setStockCode:Request:", {ns::Value(code), ns::Value(true)});
  }
  // A hidden page is told false even when the caller asks for requests.
  const bool on = visible && request;
  if (quote) quote->onSetViewRequest(on);
  else kvxperformSelector(&page, ns::Value("onSetViewRequest:"), ns::Value(on));
}

void kvxUserInfoViewNew::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  // The home hands the watch list's text through here; the sub-pages read the list itself.
  pStockInfo = stock;
  setStockCodeRequest(request);
}

// Without a request every sub-page is switched off; with one only the shown pages are told, and
// hidden ones are left as they are.
void kvxUserInfoViewNew::setStockCodeRequest(bool request) {
  for (const auto& page : ayUserView) {
    if (!request) tellSubPage(*page, false, false);
    else if (!page->isHidden()) tellSubPage(*page, true, true);
  }
  if (request && pTrendViewScroll) pTrendViewScroll->RequestReportData();
}

// Each page is told according to its own hidden state: with request true the shown page starts and
// the hidden ones stop, with false they all stop.
void kvxUserInfoViewNew::onSetViewRequest(bool request) {
  bRequest = request;
  for (const auto& page : ayUserView) tellSubPage(*page, !page->isHidden(), request);
  if (pTrendViewScroll) pTrendViewScroll->onSetViewRequest(request);
}

// Runs for the user's taps and also when the bar's index is set from code, as the reselection
// below does. Every sub-page is visited, so the others are hidden and stopped in the same pass.
void kvxUserInfoViewNew::kvxTagView_OnButtonClick(KVXTagView& bar, ui::Button* button, int64_t index) {
  if (&bar != kvxTagView.get()) return;
  const int64_t tag = button ? button->tag() : 0;
  bool matched = false;
  for (size_t i = 0; i < ayUserView.size(); ++i) {
    auto& page = ayUserView[i];
    if (page->tag() == kPageTagBase + tag) {
      matched = true;
      page->setHidden(false);
      tellSubPage(*page, true, true);
      if (auto web = std::dynamic_pointer_cast<kvxWebView>(page)) {
        for (const auto& entry : ayData) {
          const auto f = fieldsOf(entry);
          if (f.size() > 3 && ns::textIntegerValue(f[1]) == tag) {
            // A web page that already has an address runs its own script instead of loading again;
            // one without an address loads the entry's fourth field.
            if (!web->nsURL.empty()) web->kvxStringByEvaluatingJavaScriptFromString("GoBackOnLoad();");
            else infoLoadPage(*web, f[3]);
          }
        }
      }
    } else {
      page->setHidden(true);
      tellSubPage(*page, false, false);
    }
  }
  (void)index;
  // A number without a page is a command and is routed. The loop has hidden every page by now, so
  // the bar is set back to its previous index, and the call this causes shows the earlier page
  // again.
  if (!matched && !reselecting_) {
    KVXUIBaseVCMsg::OnMsg(tag, ns::Value(), ns::Value());
    // The reselection reports back here; it must not route again.
    reselecting_ = true;
    bar.kvxTagView_setSelectIndex(bar.nPreSelectIndex);
    reselecting_ = false;
  }
}

// Other recognisers are answered with true as well, but only a swipe moves the pages.
std::optional<bool> kvxUserInfoViewNew::kvxOnSwipe(ui::GestureRecognizer& recogniser, ui::View& view) {
  if (auto* s = dynamic_cast<ui::SwipeGestureRecognizer*>(&recogniser)) swipe(s->direction, view);
  return true;
}

void kvxUserInfoViewNew::swipe(unsigned direction, ui::View& current) {
  const size_t n = ayUserView.size();
  if (n < 2 || !kvxTagView) return;
  size_t i = 0;
  while (i < n && ayUserView[i].get() != &current) ++i;
  if (i == n) return;
  size_t k;
  // Direction 2 steps forward and 1 steps back, both wrapping: of three pages, 2 leads from the
  // last to the first and 1 from the first to the last. Other directions do nothing.
  if (direction == 2) k = i + 1 == n ? 0 : i + 1;
  else if (direction == 1) k = i == 0 ? n - 1 : i - 1;
  else return;
  // Positions in ayUserView and ayData can differ when an entry made no page, so the target's tag
  // is checked against the entry's number. A placeholder fails this check and is not slid in.
  const auto f = k < ayData.size() ? fieldsOf(ayData[k]) : std::vector<std::string>{};
  const int64_t expected = kPageTagBase + (f.size() >= 2 ? ns::textIntegerValue(f[1]) : 0);
  if (kvxTagView->kvxTagView_setSelectIndex(static_cast<int64_t>(k)) && ayUserView[k]->tag() == expected)
    showWithAnimation(current, *ayUserView[k], direction, static_cast<int64_t>(k));
}

void kvxUserInfoViewNew::showWithAnimation(ui::View& current, ui::View& next, unsigned d, int64_t k) {
  if (&current == &next) return;
  const cg::Rect cf = current.frame(), nf = next.frame();
  const double w = cf.size.width;
  // The next page starts one width outside: for direction 2 and a width of 375 it moves from x 375
  // to 0 while the current one moves from 0 to -375.
  if (d == 2) next.setFrame(cg::Rect(nf.origin.x + w, nf.origin.y, nf.size.width, nf.size.height));
  else if (d == 1) next.setFrame(cg::Rect(nf.origin.x - w, nf.origin.y, nf.size.width, nf.size.height));
  std::string page;
  if (k >= 0 && k < static_cast<int64_t>(ayData.size())) {
    const auto f = fieldsOf(ayData[static_cast<size_t>(k)]);
    if (f.size() > 3) page = kvxAppHttpString(f[3]);
  }
  // Selecting the tag may already have hidden the current page, but both must be visible while
  // they slide.
  current.setHidden(false);
  next.setHidden(false);
  // The old page stops before the slide; the new one gets its codes only when the slide has ended.
  tellSubPage(current, false, false);
  // The closures own both pages, so these last until the animation ends, while this view is held
  // weakly and may go earlier.
  auto cur = std::static_pointer_cast<ui::View>(current.shared_from_this());
  auto nxt = std::static_pointer_cast<ui::View>(next.shared_from_this());
  std::weak_ptr<kvxHqBaseView> weak = selfPtr();
  ui::View::animate(
      0.2,
      [cur, nxt, nf, cf, d, w] {
        nxt->setFrame(nf);
        const double dx = d == 2 ? -w : d == 1 ? w : 0;
        cur->setFrame(cg::Rect(cf.origin.x + dx, cf.origin.y, cf.size.width, cf.size.height));
      },
      [weak, cur, nxt, cf, page](bool) {
        // Back to its normal place once it has slid out, or it would be off to the side when shown
        // again. This needs only the captured views, so it comes before the check on self.
        cur->setFrame(cf);
        cur->setHidden(true);
        auto self = std::dynamic_pointer_cast<kvxUserInfoViewNew>(weak.lock());
        if (!self) return;
        self->tellSubPage(*nxt, true, true);
        if (auto web = std::dynamic_pointer_cast<kvxWebView>(nxt)) infoLoadPage(*web, page);
      });
}

std::optional<bool> kvxUserInfoViewNew::kvxTrendScroll_showOrHiddenWithRect(kvxTrendView_scroll& strip, const cg::Rect&) {
  if (&strip != pTrendViewScroll.get()) return true;
  // The pages are placed below this rectangle: the tag bar's frame when the bar is shown, else the
  // strip's own.
  cg::Rect r = kvxTagView && !kvxTagView->isHidden() && kvxTagView->frame().size.height > 0 ? kvxTagView->frame() : strip.frame();
  auto defaults = ns::UserDefaults::standardUserDefaults();
  const bool tagShown = kvxTagView && !kvxTagView->isHidden();
  // The flag still holds the state before the tap, so a hidden strip opens here and the tag bar
  // moves down by kStripCollapse, the same step LoadLayoutView uses.
  if (strip.ishidden) {
    defaults->setBool(false, "trendscrollHidden");
    strip.ishidden = false;
    if (tagShown) r.origin.y += kStripCollapse;
  } else {
    defaults->setBool(true, "trendscrollHidden");
    strip.ishidden = true;
    if (tagShown) r.origin.y -= kStripCollapse;
  }
  // Stored so that the next layout, which reads this key, arrives at the same state.
  defaults->synchronize();
  strip.setNeedsLayout();
  std::weak_ptr<kvxHqBaseView> weak = selfPtr();
  const double H = bounds().size.height;
  ui::View::animate(0.2, [weak, r, H] {
    auto self = std::dynamic_pointer_cast<kvxUserInfoViewNew>(weak.lock());
    if (!self) return;
    if (self->kvxTagView) self->kvxTagView->setFrame(r);
    for (const auto& page : self->ayUserView) {
      if (auto table = std::dynamic_pointer_cast<KVXUserStockTableView>(page)) table->pTableView->reloadData();
      // Pages fill what is left below the bar: with its lower edge at 125 and H 600 they get y 125
      // and height 475.
      page->setFrame(cg::Rect(0, r.origin.y + r.size.height, r.size.width, H - (r.origin.y + r.size.height)));
    }
  });
  return true;
}

std::optional<bool> kvxUserInfoViewNew::kvxhqView_setStockCode(ui::View*, const kvxStockInfoPtr& stock) {
  // A null stock is ignored, yet the call still counts as handled.
  if (stock) KVXUIBaseVCMsg::OnMsg(12051, ns::Value(std::static_pointer_cast<ns::Object>(stock)), ns::Value());
  return true;
}

void kvxRegisterUserInfoViewNew() {
  kvxRegisterClass("kvxUserInfoViewNew", "kvxHqBaseView", [] {
    // This view can be made without the watch-list page ever loading, so the default list is
    // stored here too, before any sub-page reads it.
    kvxRestoreDefaultUserStockIfNeverSaved();
    return std::static_pointer_cast<ns::Object>(kvxHqBaseView::create<kvxUserInfoViewNew>());
  });
  kvxRegisterSelector("kvxUserInfoViewNew", "setStockCode:Request:", [](ns::Object& o, const ns::Array& a) {
    // Only the second argument counts, and a missing one means no request. The code is ignored
    // because the sub-pages take the list from the store.
    static_cast<kvxUserInfoViewNew&>(o).setStockCodeRequest(a.size() > 1 && a[1].boolValue());
    return ns::Value();
  });
  kvxRegisterSelector("kvxUserInfoViewNew", "GetPositionForCurrentView:", [](ns::Object&, const ns::Array&) {
    return ns::Value(int64_t(-1));
  });
}
