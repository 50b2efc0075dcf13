/*
 * Shows a strip of column tabs over a paged area of web views and keeps the two in step. Each
 * appearance compares the item text with the one last applied; a difference drops the page views,
 * and LoadLayoutView then builds new ones and loads the current column. Taps and swipes meet in
 * kvxChangeWebView, which hands the chosen record to kvxZXShowPage to load, restore or rewind its
 * page. Load results come back through the web view delegate and drive a failure note with a timed
 * retry. ayData, ayWebView and nCurrentIndex share one index per column.
 */
#include "kvxZXWebViewController.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "KVXUIBaseTitleView.h"
#include "dispatch/Queue.h"
#include "foundation/FileManager.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "ui/RefreshControl.h"
#include "kvxBase64.h"
#include "kvxHttpPrivate.h"
#include "kvxLogFile.h"
#include "kvxThemeIndex.h"
#include "kvxMobileInitParams.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxUIImagePrivate.h"
#include "kvxlocalHTTPServer.h"

namespace {

// The shadow sits directly left of the add button: on a width of 375 with a 50 wide button it
// starts at 375 - 50 - 9 = 316.
constexpr double kZXShadowWidth = 9;

}  // namespace

// Decoding comes before splitting, so an encoded separator splits too.
// "title=A&&url=/a.html||title=B&&x" gives two items: the empty one between the bars is skipped,
// and "x" becomes a key with an empty value. Since the first "=" divides a pair, "url=/1.html?a=1"
// keeps "/1.html?a=1" whole.
std::optional<std::vector<ns::Dictionary>> kvxZXWebViewController::ParseItems(const std::string& text) {
  auto decoded = ns::percentDecode(text, true);
  if (!decoded) return std::nullopt;
  std::vector<ns::Dictionary> items;
  for (const auto& item : ns::componentsSeparatedByString(*decoded, "|")) {
    if (item.empty()) continue;
    ns::Dictionary fields;
    for (const auto& pair : ns::componentsSeparatedByString(item, "&&")) {
      if (pair.empty()) continue;
      const size_t eq = pair.find('=');
      if (eq == std::string::npos) fields[pair] = ns::Value(std::string());
      else fields[pair.substr(0, eq)] = ns::Value(pair.substr(eq + 1));
    }
    items.push_back(std::move(fields));
  }
  return items;
}

std::string kvxZXWebViewController::ReadItemFile() {
  auto data = ns::FileManager::contentsAtPath(kvxHttpfilePathSite(kvxZXItemFileName));
  if (!data || data->empty()) return "";
  auto params = kvxMobileInitParams::getShareInstance();
  // The same keyed call that enciphers the file also turns it back, with the file name as key.
  // Without the shared parameters the content is taken as enciphered.
  if (!params || params->g_bEncodeHttp()) *data = kvxEncryptData(*data, kvxZXItemFileName);
  return std::string(data->begin(), data->end());
}

void kvxZXWebViewController::viewDidLoad() {
  kvxWebViewController::viewDidLoad();
  fItemWidth = 80;
  fItemHeight = 35;
  fAddWidth = 50;
  addSpeechImageView();
}

void kvxZXWebViewController::viewWillAppear(bool animated) {
  kvxWebViewController::viewWillAppear(animated);
  // After a rebuild there are no page views yet, so nothing can be shown here; LoadLayoutView
  // makes them and shows the current column. Without a rebuild the current page is rewound,
  // retried or restored at once.
  bNeedRefresh = ReadUserSettingData();
  if (bNeedRefresh) return;
  if (nCurrentIndex >= 0 && nCurrentIndex < static_cast<int64_t>(ayWebView.size()))
    kvxZXShowPage(ayWebView[static_cast<size_t>(nCurrentIndex)]);
}

void kvxZXWebViewController::viewDidDisappear(bool animated) {
  kvxWebViewController::viewDidDisappear(animated);
  if (!isLeftTabPage()) return;
  // The IsHaveWebView test protects pages kept from an earlier leave: a column not shown since
  // then has no live page, and releasing it again would replace its kept pages with an empty list.
  for (auto& record : ayWebView)
    if (record.web && record.web->IsHaveWebView()) record.kept = record.web->releasePages();
}

// Returns true when ayData was replaced and the page views dropped, false when everything stays as
// it was. The first call always applies something: the file's items or the built-in ones.
bool kvxZXWebViewController::ReadUserSettingData() {
  std::string text = ReadItemFile();
  // Once columns are in place, an empty or missing file counts as no change, and so does a text
  // that differs in letter case alone.
  if (!nsContentOfFile.empty() && !ayWebView.empty() && (text.empty() || ns::equalsIgnoreCase(text, nsContentOfFile)))
    return false;
  std::optional<std::vector<ns::Dictionary>> items;
  if (!text.empty()) {
    items = ParseItems(text);
    if (!items) {
      // A broken file never takes the tabs away: the items last applied stay, else the
      // built-in list.
      kvxLogIf(kvxLogBitTrace, "kvxZXWebViewController: item file does not decode, ignored");
      if (!nsContentOfFile.empty() && !ayData.empty()) return false;
      text.clear();
    }
  }
  if (text.empty()) {
    text = kvxZXDefaultItems;
    items = ParseItems(text);
  }
  // Remembers the text in its undecoded form, the built-in list included, since the next
  // appearance compares the raw file text with it.
  nsContentOfFile = text;
  ayData = items.value_or(std::vector<ns::Dictionary>{});
  // The selected position survives a rebuild while it still exists: index 1 stays when two columns
  // become six, but index 5 falls back to 0 when one column is left, and both scroll areas return
  // to their start.
  if (nCurrentIndex >= static_cast<int64_t>(ayData.size()) || nCurrentIndex < 0) {
    nCurrentIndex = 0;
    if (scrollView) scrollView->scrollRectToVisible(cg::Rect(0, 0, fItemWidth, fItemHeight), false);
    if (segView) segView->setCurrentSelect(0);
    if (scrollContentView) scrollContentView->setContentOffset(cg::Point(0, 0), false);
  }
  // The paged area holds the old views as well, so they must leave it before the records go. The
  // emptied ayWebView is what makes LoadLayoutView create new views.
  for (auto& record : ayWebView)
    if (record.web) record.web->removeFromSuperview();
  ayWebView.clear();
  return true;
}

std::vector<std::string> kvxZXWebViewController::kvxZXTitles() const {
  std::vector<std::string> titles;
  for (const auto& item : ayData) {
    // An item without a title still gets an empty tab, which keeps tab positions equal to the
    // indexes in ayData.
    const ns::Value* t = item.find("title");
    titles.push_back(t ? t->stringValue() : std::string());
  }
  return titles;
}

// Can run again at any time: views are created on the first pass and afterwards just get new
// frames, colours and, after a rebuild, titles. It needs a laid-out size and at least one item,
// otherwise it returns early.
void kvxZXWebViewController::LoadLayoutView() {
  const cg::Rect b = kvxBounds();
  if (b.size.width <= 0 || b.size.height <= 0) return;
  onSetKvxTitleView(std::string("资讯"), nTitleType);
  const size_t n = ayData.size();
  if (n == 0) return;
  const double W = b.size.width;
  // Tabs share the strip's width when that leaves them wide enough, else they are 80 wide and the
  // strip scrolls. With a width of 375, four columns get (375 - 50) / 4 = 81.25 each; six would
  // get about 54, so they take 80 and the strip's content is 480 wide.
  if ((W - fAddWidth) / static_cast<double>(n) >= fItemWidth) fItemWidth = (W - fAddWidth) / static_cast<double>(n);
  else fItemWidth = 80;
  const double y0 = kvxTitleView() ? kvxTitleView()->frame().maxY() : b.origin.y;
  auto self = shared_from_this();

  if (!scrollView) {
    scrollView = std::make_shared<ui::ScrollView>(cg::Rect());
    scrollView->showsHorizontalScrollIndicator = false;
    scrollView->bounces = true;
    kvxBaseView()->addSubview(scrollView);
  }
  scrollView->setFrame(cg::Rect(0, y0, W - fAddWidth, fItemHeight));
  scrollView->setContentSize(cg::Size(std::max(static_cast<double>(n) * fItemWidth, W - fAddWidth), fItemHeight));
  const cg::Rect segFrame(0, 0, static_cast<double>(n) * fItemWidth, fItemHeight);
  if (!segView) {
    segView = KVXSegSectionView::initWithFrame(segFrame, kvxZXTitles(),
                                               std::dynamic_pointer_cast<kvxSegmentViewDelegate>(self));
    segView->setCurrentSelect(nCurrentIndex);
    scrollView->addSubview(segView);
  } else {
    // The tabs are replaced just after a rebuild; a plain relayout leaves titles and selection
    // alone.
    if (bNeedRefresh) {
      segView->SetSegmentViewItems(kvxZXTitles());
      segView->setCurrentSelect(nCurrentIndex);
    }
    segView->setFrame(segFrame);
  }

  if (!btnAdd) {
    btnAdd = std::make_shared<ui::Button>();
    btnAdd->setImage(imageKvxNamed("kvxAddIcon.png"), ui::ControlStateNormal);
    btnAdd->addTarget(
        this, [this](ui::Control&, const ui::Event*) { OnAddClick(); }, ui::ControlEventTouchUpInside);
    kvxBaseView()->addSubview(btnAdd);
  }
  btnAdd->setFrame(cg::Rect(W - fAddWidth, y0, fAddWidth, fItemHeight));
  if (!shadowView) {
    shadowView = std::make_shared<ui::ImageView>(imageKvxNamed("kvxShadow.png"));
    shadowView->setBackgroundColor(cg::Color::clear());
    kvxBaseView()->addSubview(shadowView);
  }
  shadowView->setFrame(cg::Rect(W - fAddWidth - kZXShadowWidth, y0, kZXShadowWidth, fItemHeight));
  scrollView->setBackgroundColor(kvxThemeBackgroundColorSection());
  btnAdd->setBackgroundColor(kvxThemeBackgroundColorSection());

  if (!scrollContentView) {
    scrollContentView = std::make_shared<ui::ScrollView>(cg::Rect());
    scrollContentView->pagingEnabled = true;
    scrollContentView->showsHorizontalScrollIndicator = false;
    scrollContentView->setDelegate(std::dynamic_pointer_cast<ui::ScrollViewDelegate>(self));
    kvxBaseView()->addSubview(scrollContentView);
  }
  const double pageHeight = b.maxY() - y0 - fItemHeight;
  scrollContentView->setFrame(cg::Rect(b.origin.x, y0 + fItemHeight, W, pageHeight));
  scrollContentView->setContentSize(cg::Size(W * static_cast<double>(n), pageHeight));
  scrollContentView->setBackgroundColor(kvxThemeBackgroundColor());
  kvxBaseView()->bringSubviewToFront(shadowView.get());

  for (size_t j = 0; j < n; ++j) {
    const cg::Rect frame(W * static_cast<double>(j), 0, W, pageHeight);
    // Dark page backgrounds unless the colour scheme is the white one.
    const bool dark = kvxCurrentThemeIndex() != 1;
    // Existing page views are only resized and recoloured, so a relayout does not reload their
    // pages.
    if (j < ayWebView.size()) {
      ayWebView[j].web->setFrame(frame);
      ayWebView[j].web->bblackground = dark;
      continue;
    }
    auto web = kvxWebView::make();
    web->setFrame(frame);
    web->bblackground = dark;
    web->setKvxDelegate(std::dynamic_pointer_cast<kvxHTTPWebViewDelegate>(self));
    web->bounces = true;
    scrollContentView->addSubview(web);
    // Adding a record can move the earlier ones in memory, so later callbacks look a record up by
    // its web view and do not hold on to its address.
    ayWebView.push_back({web, ayData[j], {}, nullptr, 0});
    // The other columns stay without a page until they are chosen, which spares their loads.
    if (static_cast<int64_t>(j) == nCurrentIndex) kvxZXShowPage(ayWebView.back());
  }
}

// Picks one of three ways by the column's state: a live page is sent back to its start, or asked
// for again if its failure note is up; kept pages are restored; otherwise the item's url is loaded
// through the local server. An item without a url stays blank.
void kvxZXWebViewController::kvxZXShowPage(PageRecord& record) {
  if (!record.web) return;
  if (auto page = record.web->getCurWebView()) {
    // A column whose page failed asks for its page again, not its list.
    if (record.failedNote && !record.failedNote->isHidden()) retryPage(record);
    else page->evaluateJavaScript("GoBackOnLoad();");
    return;
  }
  if (!record.kept.empty()) {
    if (record.failedNote) record.failedNote->setHidden(true);  // their loads tell again
    // The exchange empties the kept list as it hands it over, so the same pages are not restored a
    // second time.
    record.web->restorePages(std::exchange(record.kept, {}));
    return;
  }
  const ns::Value* url = record.data.find("url");
  if (!url || url->stringValue().empty()) return;
  record.web->setWebURL(kvxlocalHTTPServer::getLocalHttpUrl(url->stringValue()));
}

void kvxZXWebViewController::kvxWebView_addSubView(kvxHTTPWebView& view, web::WebView& page) {
  // A view that already holds a page is opening another one over it, and that one gets no pull
  // header.
  if (!view.GetAyWebViews().empty()) return;
  std::weak_ptr<web::WebView> weakPage = std::static_pointer_cast<web::WebView>(page.shared_from_this());
  // The pull action needs the header, which exists only after attach returns, so the action
  // captures a shared slot that is filled afterwards. The slot and the page are held weakly so the
  // action keeps neither alive.
  auto header = std::make_shared<std::weak_ptr<ui::RefreshHeader>>();
  *header = ui::RefreshHeader::attach(page.scrollView(), [weakPage, header] {
    if (auto p = weakPage.lock()) p->evaluateJavaScript("GoBackOnLoad();");
    // The column's list loads inside the page; the header's part is over once it asked.
    gcd::after(std::chrono::milliseconds(600), gcd::mainQueue(), [header] {
      if (auto h = header->lock()) h->endRefreshing();
    });
  });
}

// Gives null for a view that no longer belongs to a column, as after a rebuild. The pointer is
// good only until ayWebView changes.
kvxZXWebViewController::PageRecord* kvxZXWebViewController::recordOf(const kvxHTTPWebView& view) {
  for (auto& r : ayWebView)
    if (r.web.get() == &view) return &r;
  return nullptr;
}

void kvxZXWebViewController::kvxWebViewDidFinishLoad_fail(kvxHTTPWebView& view, bool failed) {
  kvxWebViewController::kvxWebViewDidFinishLoad_fail(view, failed);
  if (PageRecord* r = recordOf(view)) showFailed(*r, failed);
}

std::shared_ptr<ui::Button> kvxZXWebViewController::failedNoteShown() const {
  if (nCurrentIndex < 0 || nCurrentIndex >= static_cast<int64_t>(ayWebView.size())) return nullptr;
  const auto& note = ayWebView[static_cast<size_t>(nCurrentIndex)].failedNote;
  return note && !note->isHidden() ? note : nullptr;
}

// Success just hides the note, which is kept for the next failure. A failure creates or reuses it,
// lays it over the page and schedules one retry.
void kvxZXWebViewController::showFailed(PageRecord& record, bool failed) {
  if (!failed) {
    if (record.failedNote) record.failedNote->setHidden(true);
    return;
  }
  // A page the server did not give (the channel down, or its server silent) is otherwise
  // an empty white column with nothing to tap.
  if (!record.failedNote) {
    auto note = std::make_shared<ui::Button>(record.web->bounds());
    note->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    note->setBackgroundColor(kvxThemeBackgroundColor());
    note->setTitle(kLoadFailedText, ui::ControlStateNormal);
    note->setTitleColor(cg::Color(0.55, 0.57, 0.6, 1), ui::ControlStateNormal);
    note->titleLabel()->setFont(cg::Font::systemFont(15));
    // The controller owns the record that owns the button, so a strong reference in the tap action
    // would keep all three alive for good.
    std::weak_ptr<kvxZXWebViewController> weak = std::static_pointer_cast<kvxZXWebViewController>(shared_from_this());
    kvxWebView* web = record.web.get();
    note->addTarget(
        this,
        [weak, web](ui::Control&, const ui::Event*) {
          auto s = weak.lock();
          if (!s) return;
          if (PageRecord* r = s->recordOf(*web)) s->retryPage(*r);
        },
        ui::ControlEventTouchUpInside);
    record.failedNote = note;
  }
  record.failedNote->setFrame(record.web->bounds());
  if (record.failedNote->superview().get() != record.web.get()) record.web->addSubview(record.failedNote);
  record.web->bringSubviewToFront(record.failedNote.get());
  record.failedNote->setHidden(false);
  // The timer carries the count of its own failure. If this is failure 1 and the user taps before
  // the pause ends, retryPage raises the count to 2 and the timer for 1 does nothing; a new
  // failure then counts as 3 and starts its own timer.
  const uint64_t failure = ++record.failures;
  std::weak_ptr<kvxZXWebViewController> weak = std::static_pointer_cast<kvxZXWebViewController>(shared_from_this());
  kvxWebView* web = record.web.get();
  gcd::after(gcd::seconds(kRetrySeconds), gcd::mainQueue(), [weak, web, failure] {
    auto s = weak.lock();
    if (!s) return;
    PageRecord* r = s->recordOf(*web);
    // Only the column on screen asks again; another one asks when it is shown.
    if (!r || r->failures != failure || !r->failedNote || r->failedNote->isHidden()) return;
    if (!(s->isViewLoaded() && s->view()->window()) || &s->ayWebView[static_cast<size_t>(s->nCurrentIndex)] != r)
      return;
    s->retryPage(*r);
  });
}

// The note stays up during the retry and goes when a load succeeds. A page that has an address is
// reloaded where it stands; one without starts again from the item's url.
void kvxZXWebViewController::retryPage(PageRecord& record) {
  if (!record.web) return;
  ++record.failures;  // a retry due for the failure before is not
  auto page = record.web->getCurWebView();
  if (page && !page->URL().empty()) {
    page->reload();
    return;
  }
  const ns::Value* url = record.data.find("url");
  if (url && !url->stringValue().empty())
    record.web->setWebURL(kvxlocalHTTPServer::getLocalHttpUrl(url->stringValue()));
}

void kvxZXWebViewController::kvxChangeWebView(int64_t index) {
  // Choosing the current column does nothing, so repeated selections neither rewind nor reload its
  // page.
  if (index == nCurrentIndex || index < 0 || index >= static_cast<int64_t>(ayData.size())) return;
  nCurrentIndex = index;
  if (index < static_cast<int64_t>(ayWebView.size())) kvxZXShowPage(ayWebView[static_cast<size_t>(index)]);
}

// Scrolls the strip to the tab and the paged area to index times the page width, for example 2 *
// 375 = 750, then switches the column.
void kvxZXWebViewController::kvxSegmentView_didSelectAtIndex(ui::View&, int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(ayData.size())) return;
  const double i = static_cast<double>(index);
  if (scrollView) scrollView->scrollRectToVisible(cg::Rect(i * fItemWidth, 0, fItemWidth, fItemHeight), true);
  if (scrollContentView)
    scrollContentView->setContentOffset(cg::Point(i * scrollContentView->frame().size.width, 0), true);
  kvxChangeWebView(index);
}

void kvxZXWebViewController::scrollViewDidEndDecelerating(ui::ScrollView& sv) {
  // The strip is a scroll view too, and its scrolling must not change the column.
  if (&sv != scrollContentView.get() || ayData.empty()) return;
  const double width = sv.frame().size.width;
  if (width <= 0) return;
  int64_t index = static_cast<int64_t>(std::floor(sv.contentOffset().x / width));
  // Clamping covers an offset past either end: -20 on a width of 375 floors to -1 and becomes 0.
  index = std::clamp<int64_t>(index, 0, static_cast<int64_t>(ayData.size()) - 1);
  kvxChangeWebView(index);
  if (segView) segView->setCurrentSelect(index);
  if (scrollView)
    scrollView->scrollRectToVisible(cg::Rect(static_cast<double>(index) * fItemWidth, 0, fItemWidth, fItemHeight), true);
}

// Passes the current index to the column editor in the page address; an edited item file is picked
// up when this screen next appears.
void kvxZXWebViewController::OnAddClick() {
  kvxRouterOnMsg(3100,
                 ns::Value("10061/?secondtype=9&&fullscreen=1&&url=/zx/zx_edit.html?index=" +
                           std::to_string(nCurrentIndex) +
                           "&&firsttype=99&&firsttext=完成&&firstjsfuncname=toEdit()"),
                 ns::Value());
}

// Must run before the screen can be made by its name; the second argument names the parent class.
void kvxRegisterZXWebViewController() {
  kvxRegisterClass("kvxZXWebViewController", "kvxWebViewController",
                   [] { return std::make_shared<kvxZXWebViewController>(); });
  kvxRegisterWebScreenSelectors("kvxZXWebViewController");
}

void kvxZXWebViewController::OnContactUS(ui::Button&) { kvxRouterOnMsg(5813, ns::Value(), ns::Value()); }
