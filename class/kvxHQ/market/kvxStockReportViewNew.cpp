/*
 * Builds a tag bar over a stack of market pages from a settings plist and moves the data request
 * to whichever page is shown. readSettings fills ayData, and setFrame turns those entries into
 * subviews, kept in ayTableViews. Tags tie the parts together: the number in an entry's second
 * field plus a fixed base finds its page again on later layouts and tag taps. Taps switch pages at
 * once, while swipes go through the bar and then a slide. initdata must run with a shared_ptr
 * already owning the view, because callbacks hold weak references to it.
 */
#include "kvxStockReportViewNew.h"

#include "KVXBlockTableView.h"
#include "KVXIndustryCell.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxAutoPushObj.h"
#include "kvxLogFile.h"
#include "kvxMarketMoreList.h"
#include "kvxPrivate.h"
#include "kvxResourcePath.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxSkinNumber.h"
#include "kvxTechSetting.h"
#include "kvxThemeColor.h"
#include "kvxUIColorPrivate.h"
#include "kvxUIViewPrivate.h"
#include "kvxUserStock.h"
#include "kvxWebView.h"
#include "kvxlocalHTTPServer.h"
#include "ui/Gesture.h"

namespace {

constexpr const char* kReportWatchListClass = "KVXUserStockTableView";

// Plist values may be text or numbers, so "25" and 25 both give 25. A missing key or any other
// type gives 0, which callers treat as unset.
double reportNumber(const ns::Value* v) {
  if (!v) return 0;
  if (v->isText()) return ns::textDoubleValue(v->text());
  return v->isNumber() ? v->doubleValue() : 0;
}

std::string reportText(const ns::Dictionary& d, std::string_view key) {
  const ns::Value* v = d.find(key);
  return v ? v->stringValue() : std::string();
}

// Pages are made by class name and need not derive from kvxHqBaseView. Those that do get a direct
// call, the others are reached through the selector name.
void reportTellRequest(ui::View& page, bool on) {
  if (auto* quote = dynamic_cast<kvxHqBaseView*>(&page)) quote->onSetViewRequest(on);
  else kvxperformSelector(&page, "onSetViewRequest:", ns::Value(on));
}

// The watch-list codes for the watch-list table ("1" while the list is empty: a page ignores
// an empty code), "1" for any other page.
std::string reportRequestCode(const ui::View& page) {
  if (!kvxIsKindOfClass(&page, kReportWatchListClass)) return "1";
  std::string codes = kvxUserStock::GetNSUserStock();
  return codes.empty() ? "1" : codes;
}

}  // namespace

// The observer was registered under this pointer, so it has to go before the object does;
// observing_ is false if initdata never ran.
kvxStockReportViewNew::~kvxStockReportViewNew() {
  if (observing_) ns::NotificationCenter::defaultCenter().removeObserver(this);
  ayData.clear();
  ayTableViews.clear();
}

// shared_from_this throws when no shared_ptr owns the view, so constructors and destructors must
// not call this.
std::shared_ptr<kvxStockReportViewNew> kvxStockReportViewNew::selfReport() {
  return std::static_pointer_cast<kvxStockReportViewNew>(shared_from_this());
}

// Elements that are not text are dropped, so an array holding only numbers ends up with the
// defaults, just like a missing or empty one.
std::vector<std::string> kvxStockReportViewNew::reportEntries(const ns::Dictionary& setting) {
  std::vector<std::string> out;
  if (const ns::Value* v = setting.find("reportsettings"); v && v->isArray())
    for (const auto& e : v->array())
      if (e.isText()) out.push_back(e.text());
  if (out.empty())
    out = {"沪深|12004|KVXHSStockTableView", "港股|12005|KVXHSStockTableView", "美股|12009|KVXHSStockTableView",
           "更多|12018|kvxWebView|kvxurl_hq_more"};
  return out;
}

void kvxStockReportViewNew::initdata() {
  // In place of the base's set-up: the view starts silent.
  ayData.clear();
  ayTableViews.clear();
  // Set before readSettings, which leaves this flag alone when the setting has no "tagselall" key.
  bTagSelAll = true;
  fTagHeight = 25;
  // A repeated initdata clears the pages and rereads the settings but must not register a second
  // observer.
  if (!observing_) {
    observing_ = true;
    // A strong reference here would let the notification centre keep the view alive, and the
    // destructor that removes the observer would not run.
    std::weak_ptr<kvxStockReportViewNew> weak = selfReport();
    ns::NotificationCenter::defaultCenter().addObserver(this, [weak](const ns::Notification&) {
      if (auto v = weak.lock()) v->OnChangeTheme();
    }, "KVXNotifi_ChangeTheme");
  }
  readSettings();
}

void kvxStockReportViewNew::OnChangeTheme() { readSettings(); }

void kvxStockReportViewNew::readSettings() {
  std::optional<ns::Dictionary> setting;
  // A skin can bring its own file: skin 3 tries "kvxQuoteTagSetting+3" first and falls back to the
  // plain name. If neither loads, an empty dictionary gives the default entries and zero margins.
  if (kvxCurrentSkinNumber() > 0) setting = kvxLoadDictionaryPlist(nsConfigFileName + "+" + std::to_string(kvxCurrentSkinNumber()));
  if (!setting) setting = kvxLoadDictionaryPlist(nsConfigFileName);
  const ns::Dictionary d = setting.value_or(ns::Dictionary());
  ayData = reportEntries(d);
  bShowSepLine = reportNumber(d.find("hassepline")) > 0;
  fTagHeight = reportNumber(d.find("tagheight"));
  // A missing "tagheight" reads as 0 and so becomes 25; a setting of 8 does too, while 10 is kept.
  if (fTagHeight < 10) fTagHeight = 25;
  fXMargin = reportNumber(kvxObjectForKey(d, "xmargin"));
  fYMargin = reportNumber(kvxObjectForKey(d, "ymargin"));
  // Read as text first to tell an absent key from a 0: absent keeps the current value, "0" turns
  // the flag off.
  if (std::string all = reportText(d, "tagselall"); !all.empty()) bTagSelAll = ns::textIntValue(all) > 0;
  nsTagSelColor = reportText(d, "tagselcolor");
}

std::string kvxStockReportViewNew::pagePathOfEntry(size_t index) const {
  if (index >= ayData.size()) return kvxAppHttpValue("");
  auto f = ns::componentsSeparatedByString(ayData[index], "|");
  return kvxAppHttpValue(f.size() > 3 ? f[3] : std::string());
}

int64_t kvxStockReportViewNew::indexOfPage(const ui::View* page) const {
  for (size_t i = 0; i < ayTableViews.size(); ++i)
    if (ayTableViews[i].get() == page) return static_cast<int64_t>(i);
  return -1;
}

void kvxStockReportViewNew::requestPage(ui::View& page) {
  if (auto* quote = dynamic_cast<kvxHqBaseView*>(&page)) quote->setStockCode(reportRequestCode(page), true);
  else kvxperformSelectorWithArguments(&page, "setStockCode:Request:", {ns::Value(reportRequestCode(page)), ns::Value(true)});
}

// Does nothing for a page that is not a web view, so the push is left running then. A page that
// already has an address is sent back by script instead of being loaded again, and with an empty
// path and no address nothing is loaded.
void kvxStockReportViewNew::showWebPage(ui::View& page, const std::string& pagePath) {
  auto* web = dynamic_cast<kvxHTTPWebView*>(&page);
  if (!web) return;
  if (kvxAutoPushSwitch.load() != 0)
    kvxAutoPushObj::getShareInstance()->cancelAutoPush(std::static_pointer_cast<kvxAutoPushDelegate>(selfReport()));
  if (auto shown = web->getCurWebViewUrl(); shown && !shown->empty())
    web->kvxStringByEvaluatingJavaScriptFromString(web->strJsGoBack);
  else if (!pagePath.empty())
    web->setWebURL(kvxlocalHTTPServer::getLocalHttpUrl(pagePath));
}

// Doubles as the layout step and may run any number of times: bar, line and pages are created on
// the first pass, then found again and only resized. Settings reread after a theme change take
// effect here.
void kvxStockReportViewNew::setFrame(const cg::Rect& frame) {
  if (frame.isNull() || frame.isEmpty()) return;
  kvxHqBaseView::setFrame(frame);
  // Without an owning shared_ptr, selfReport would throw, so such a call stops after setting the
  // base frame.
  if (weak_from_this().expired()) return;
  auto self = selfReport();
  const cg::Rect b = bounds();
  const double x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
  setBackgroundColor(kvxThemeBackgroundColor());
  if (!tagView) {
    tagView = KVXTagView::init();
    tagView->setDelegate(std::static_pointer_cast<kvxTagViewDelegate>(self));
    addSubview(tagView);
  }
  tagView->ayData = ayData;
  tagView->bSelectAllBack = bTagSelAll;
  // With no colour in the setting, the bar keeps the one it has.
  if (!nsTagSelColor.empty()) tagView->clSelText = colorWithKvxRGBStr(std::string_view(nsTagSelColor));
  tagView->setFrame(cg::Rect(x, y, w, fTagHeight));

  ui::View* sep = viewWithTag(kSepLineTag);
  if (bShowSepLine) {
    if (!sep) {
      auto line = std::make_shared<ui::View>();
      line->setTag(kSepLineTag);
      addSubview(line);
      sep = line.get();
    }
    sep->setFrame(cg::Rect(x, y + fTagHeight + 1, w, 0.5));
    sep->setBackgroundColor(kvxThemeBorderColorGrid());
    sep->setHidden(false);
  } else if (sep) {
    sep->setHidden(true);
  }

  const cg::Rect whole(x, y + fTagHeight, w, h - fTagHeight);
  cg::Rect area(whole.origin.x + fXMargin, whole.origin.y + fYMargin, whole.size.width - 2 * fXMargin,
                whole.size.height - 2 * fYMargin);
  // Margins too large for the space are ignored. In a 375 by 554 frame with a 25 high bar, 529
  // remains below it; a "ymargin" of 300 would leave -71, so the pages take the whole area.
  if (area.size.width < 0 || area.size.height < 0) area = whole;

  for (size_t i = 0; i < ayData.size(); ++i) {
    auto f = ns::componentsSeparatedByString(ayData[i], "|");
    // An entry such as "A|12004" has two fields and is logged and skipped; "A|12004|" has three
    // with the last one empty and counts as a link.
    if (f.size() < 3) {
      ns::logIf(kvxLogBitErrorRecord, "行情排行: 页面设置不全 " + ayData[i]);
      continue;
    }
    const int64_t n = ns::textIntValue(f[1]);
    // A link has no page, but its hidden holder still takes a place in ayTableViews, because
    // swipePage passes a position in that list to the bar as a tag index. Its separate tag base
    // keeps a tap on the link from matching the holder as a page.
    if (f[2].empty()) {
      if (!viewWithTag(n + kPlaceholderTagBase)) {
        auto holder = std::make_shared<ui::View>();
        holder->setTag(n + kPlaceholderTagBase);
        holder->setHidden(true);
        addSubview(holder);
        ayTableViews.push_back(holder);
      }
      continue;
    }
    // Entry number 12004 gives page tag 46956. A page found by that tag keeps its state and
    // delegate and just gets the new area.
    if (ui::View* existing = viewWithTag(n + kPageTagBase)) {
      existing->setFrame(area);
      continue;
    }
    auto page = kvxCreateObjectAs<ui::View>(f[2]);
    if (!page) {
      ns::logIf(kvxLogBitErrorRecord, "行情排行: 无法创建页面 " + f[2]);
      continue;
    }
    page->setTag(n + kPageTagBase);
    if (kvxIsKindOfClass(page.get(), kReportWatchListClass)) kvxperformSelector(page.get(), "setNShowInQuote:", ns::Value(1));
    // The delegate type depends on the page's family, and the swipe callbacks below arrive through
    // these links.
    if (auto quote = std::dynamic_pointer_cast<kvxHqBaseView>(page)) {
      quote->setKvxdelegate(std::static_pointer_cast<kvxHqBaseViewDelegate>(self));
    } else if (auto web = std::dynamic_pointer_cast<kvxWebView>(page)) {
      web->setBAddSwipe(true);
      web->setKvxDelegate(std::static_pointer_cast<kvxHTTPWebViewDelegate>(self));
    } else if (auto screen = std::dynamic_pointer_cast<KVXUIBaseView>(page)) {
      screen->setPDelegate(std::static_pointer_cast<KVXUIBaseViewDelegate>(self));
    }
    // The first entry starts visible. If it is a link, no page is visible until a tag is chosen.
    page->setHidden(i != 0);
    if (kvxIsKindOfClass(page.get(), "KVXHSStockTableView") || kvxIsKindOfClass(page.get(), "KVXBlockTableView"))
      kvxperformSelector(page.get(), "setNkvxMarket:", ns::Value(n));
    page->setFrame(area);
    addSubview(page);
    ayTableViews.push_back(page);
    // Every new page starts silent; the first is switched on just below, unless the whole view is
    // hidden.
    reportTellRequest(*page, false);
    setKvxCornerType(*page, static_cast<uint64_t>(-1));
    if (i == 0) {
      if (!isHidden()) {
        reportTellRequest(*page, true);
        requestPage(*page);
      }
      if (dynamic_cast<kvxHTTPWebView*>(page.get()) && f.size() > 3 && !f[3].empty())
        if (std::string path = kvxAppHttpValue(f[3]); !path.empty())
          static_cast<kvxHTTPWebView&>(*page).setWebURL(kvxlocalHTTPServer::getLocalHttpUrl(path));
    }
  }
  // Pages are added after the bar on the first layout and would otherwise lie above it.
  bringSubviewToFront(tagView.get());
}

void kvxStockReportViewNew::onSetViewRequest(bool request) {
  ::onSetViewRequest(*this, request);
  bRequest = request;
  if (request) registerOnQuoteChannel();
  // Switching the view on wakes just the pages not hidden; the others are told false again, so a
  // hidden page cannot start requesting here.
  for (const auto& page : ayTableViews) reportTellRequest(*page, request && !page->isHidden());
}

void kvxStockReportViewNew::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  // A null stock or one without a code leaves the earlier stock in place, though the visible pages
  // are still asked to request.
  if (stock && stock->stockCodeValue()) pStockInfo = stock;
  if (!request) return;
  for (const auto& page : ayTableViews)
    if (!page->isHidden()) requestPage(*page);
}

// Compares each page's tag with the button's number plus the page base: button 12005 shows page
// 46957. The pages that do not match are hidden and silenced in the same pass. When nothing
// matches, as for a link, the button's number goes to the router, or 0 without a button.
void kvxStockReportViewNew::kvxTagView_OnButtonClick(KVXTagView& bar, ui::Button* button, int64_t index) {
  if (&bar != tagView.get()) return;
  const int64_t previous = bar.nPreSelectIndex;
  bool matched = false;
  for (const auto& page : ayTableViews) {
    if (button && page->tag() == button->tag() + kPageTagBase) {
      matched = true;
      page->setHidden(false);
      reportTellRequest(*page, true);
      requestPage(*page);
      if (dynamic_cast<kvxHTTPWebView*>(page.get()))
        for (size_t e = 0; e < ayData.size(); ++e) {
          auto f = ns::componentsSeparatedByString(ayData[e], "|");
          if (f.size() > 3 && !f[3].empty() && ns::textIntValue(f[1]) + kPageTagBase == page->tag())
            showWebPage(*page, kvxAppHttpValue(f[3]));
        }
    } else {
      page->setHidden(true);
      reportTellRequest(*page, false);
    }
  }
  if (matched) return;
  kvxRouterOnMsg(button ? button->tag() : 0, ns::Value(), ns::Value());
  // Back to the tag shown before (once: a link there would only bounce again).
  if (!bouncing_ && previous != index) {
    bouncing_ = true;
    bar.kvxTagView_setSelectIndex(previous);
    bouncing_ = false;
  }
}

// Gestures other than swipes are ignored, yet the answer is still true.
std::optional<bool> kvxStockReportViewNew::kvxOnSwipe(ui::GestureRecognizer& recogniser, ui::View& page) {
  auto* swipe = dynamic_cast<ui::SwipeGestureRecognizer*>(&recogniser);
  if (swipe) swipePage(swipe->direction, page);
  return true;
}

std::optional<bool> kvxStockReportViewNew::kvxOnSwipe_andView(ui::SwipeGestureRecognizer& recogniser, kvxHTTPWebView& page) {
  swipePage(recogniser.direction, page);
  return true;
}

// Positions wrap around: with four pages, a left swipe on position 3 goes to 0 and a right swipe
// on 0 goes to 3. The slide runs only if the bar accepts the new index.
void kvxStockReportViewNew::swipePage(unsigned direction, ui::View& page) {
  const int64_t k = indexOfPage(&page);
  const int64_t count = static_cast<int64_t>(ayTableViews.size());
  if (k < 0 || count == 0 || !tagView) return;
  int64_t next;
  if (direction == ui::SwipeLeft) next = k + 1 >= count ? 0 : k + 1;
  else if (direction == ui::SwipeRight) next = k - 1 < 0 ? count - 1 : k - 1;
  else return;
  const auto current = ayTableViews[static_cast<size_t>(k)];
  const auto incoming = ayTableViews[static_cast<size_t>(next)];
  if (tagView->kvxTagView_setSelectIndex(next))
    showWithAnimation(current, incoming, direction == ui::SwipeLeft ? 2 : 1, next);
}

void kvxStockReportViewNew::showWithAnimation(const std::shared_ptr<ui::View>& current,
                                              const std::shared_ptr<ui::View>& next, int64_t direction, int64_t) {
  // With a single page a swipe wraps to itself, and the completion step would then hide the page
  // it had just shown.
  if (!current || !next || current == next) return;
  const cg::Rect place = next->frame(), from = current->frame();
  const double width = place.size.width;
  // The incoming page starts one width to the side. For direction 2 and a 375 wide page at x 0, it
  // moves from 375 to 0 while the current one moves from 0 to -375.
  next->setFrame(cg::Rect(place.origin.x + (direction == 2 ? width : -width), place.origin.y, width, place.size.height));
  // The page path of the new page's entry, by its tag; an empty key's lookup otherwise.
  std::string path = kvxAppHttpValue("");
  for (size_t e = 0; e < ayData.size(); ++e) {
    auto f = ns::componentsSeparatedByString(ayData[e], "|");
    if (f.size() > 3 && !f[3].empty() && ns::textIntValue(f[1]) + kPageTagBase == next->tag()) path = kvxAppHttpValue(f[3]);
  }
  // Both pages must be visible during the slide, whatever the bar's selection change did to them.
  current->setHidden(false);
  next->setHidden(false);
  reportTellRequest(*current, false);
  std::weak_ptr<kvxStockReportViewNew> weak = selfReport();
  ui::View::animate(0.2, [current, next, place, from, direction] {
    next->setFrame(place);
    current->setFrame(cg::Rect(from.origin.x + (direction == 2 ? -from.size.width : from.size.width), from.origin.y,
                               from.size.width, from.size.height));
  }, [weak, current, next, from, path](bool) {
    // The old page returns to its own frame once hidden, so its next showing starts in the right
    // place. This happens even if the view is gone, since the closure owns both pages.
    current->setFrame(from);
    current->setHidden(true);
    auto self = weak.lock();
    if (!self) return;
    // Requests start after the slide has ended, and only while the view still exists.
    reportTellRequest(*next, true);
    self->requestPage(*next);
    if (dynamic_cast<kvxHTTPWebView*>(next.get())) self->showWebPage(*next, path);
  });
}

// Has to run before anything creates this view by name. The other registrations matter to
// setFrame, which logs and skips an entry whose class name yields no page.
void kvxRegisterStockReportView() {
  kvxRegisterClass("kvxStockReportViewNew", "kvxHqBaseView", [] {
    return std::static_pointer_cast<ns::Object>(kvxHqBaseView::create<kvxStockReportViewNew>());
  });
  kvxRegisterBlockTableView();
  kvxRegisterIndustryCells();
  kvxRegisterMarketMoreList();
}
