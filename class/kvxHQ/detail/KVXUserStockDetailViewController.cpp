/*
 * Shows the quote page of one security and lets the user swipe through the list it was opened
 * from, reusing three page views as a ring however long the list is. The current security,
 * stockArray and pageIndex are the shared state: the neighbours are derived from them, then handed
 * to the pages beside the shown one. stockArray has to be in place before the first layout, which
 * fixes the number of pages. A swipe, a stock-changed notification and OnRequestNewData all end in
 * setStockInfo. Appearing starts quote requests and push for the shown page, and disappearing
 * stops them.
 */
#include "KVXUserStockDetailViewController.h"

#include "kvxLinkDownStrip.h"

#include <algorithm>
#include <array>
#include <utility>

#include "BDIUtilities.h"
#include "KVXInitReportMarketMenu.h"
#include "device/Device.h"
#include "dispatch/Queue.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxAutoPushObj.h"
#include "kvxFuctionListObj.h"
#include "kvxLevel2RightManager.h"
#include "kvxLinkDownStrip.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxUIViewControllerPrivate.h"
#include "kvxUserStock.h"
#include "ui/ApplicationDelegate.h"

namespace {

// A row's text field: a string, or a dictionary whose "value" is one; "" otherwise.
std::string detailRowText(const ns::Dictionary& row, const char* key) {
  const ns::Value v = row.get(key);
  if (v.isText()) return v.text();
  if (const ns::Dictionary* d = v.ifDictionary()) {
    const ns::Value inner = d->get("value");
    if (inner.isText()) return inner.text();
  }
  return {};
}

// A number may arrive as text or as a number: "12" and 12 both give 12.
int32_t detailRowInt(const ns::Dictionary& row, const char* key) {
  const ns::Value v = row.get(key);
  if (v.isText()) return static_cast<int32_t>(ns::textIntegerValue(v.text()));
  return static_cast<int32_t>(v.integerValue());
}

// Code and type must both agree, so the same code under two types counts as two securities.
// Dictionary rows compare codes without regard to case: {"Code": "AB01", "StockType": "5"} matches
// a current code of "ab01" with type 5. Entries that are already stock objects compare codes
// exactly. Anything else never matches.
bool detailEntryMatches(const ns::Value& entry, const kvxStockInfo& current) {
  if (auto s = entry.objectAs<kvxStockInfo>()) return s->stockCode() == current.stockCode() && s->stockType() == current.stockType();
  const ns::Dictionary* row = entry.ifDictionary();
  if (!row) return false;
  return ns::lowercaseString(detailRowText(*row, "Code")) == ns::lowercaseString(current.stockCode()) &&
         detailRowInt(*row, "StockType") == current.stockType();
}

}  // namespace

KVXUserStockDetailViewController::KVXUserStockDetailViewController() = default;

KVXUserStockDetailViewController::~KVXUserStockDetailViewController() {
  // Two observer keys are in use: this for stock changes, and the address of watchingOrientation_
  // for orientation and background. Each has to be removed under its own key, while the members
  // still exist.
  if (observing_) ns::NotificationCenter::defaultCenter().removeObserver(this);
  if (watchingOrientation_) ns::NotificationCenter::defaultCenter().removeObserver(&watchingOrientation_);
  for (auto& p : pages_) p->setKvxdelegate({});
}

// Null when nothing is set, and also when the stored object is not a kvxStockInfo, so callers
// check before use.
kvxStockInfoPtr KVXUserStockDetailViewController::currentStock() const {
  return std::dynamic_pointer_cast<kvxStockInfo>(pStockInfo());
}

// stockArray may mix stock objects and dictionaries; this gives the rest of the class one form. A
// stock object is handed back without a rebuild, a dictionary yields a new object on each call,
// and any other value yields a blank stock rather than null.
kvxStockInfoPtr KVXUserStockDetailViewController::getStockInfoFromDic(const ns::Value& entry) {
  if (auto s = entry.objectAs<kvxStockInfo>()) return s;
  auto s = std::make_shared<kvxStockInfo>();
  if (const ns::Dictionary* row = entry.ifDictionary()) {
    s->setStockCode(detailRowText(*row, "Code"));
    s->setStockName(detailRowText(*row, "Name"));
    s->setStockType(detailRowInt(*row, "StockType"));
    const std::string prop = row->get("Stock_Prop").stringValue();
    // Property and communication mode are set only when the row brings them; otherwise the new
    // object keeps its own defaults.
    if (!prop.empty()) s->setStockProp(prop);
    if (row->find("StockCommMode")) s->setStockCommMode(detailRowInt(*row, "StockCommMode"));
  }
  return s;
}

// Position of the current security in stockArray, or -1 when there is none or it is not listed.
// With duplicates the first match counts. The list is searched each time, so no stored index has
// to follow changes of the list.
int64_t KVXUserStockDetailViewController::getIndexOfStockInfo() const {
  auto current = currentStock();
  if (!current) return -1;
  for (size_t i = 0; i < stockArray.size(); ++i)
    if (detailEntryMatches(stockArray[i], *current)) return static_cast<int64_t>(i);
  return -1;
}

// Derives both neighbours from the current security, wrapping at the ends: with five entries and
// the current one at 0, the previous is 4 and the next is 1. With two entries both neighbours are
// the other one. An empty list leaves the neighbours as they were.
void KVXUserStockDetailViewController::getStockInfos() {
  const auto n = static_cast<int64_t>(stockArray.size());
  if (n == 0) return;
  if (n == 1) {
    preStockInfo = nextStockInfo = getStockInfoFromDic(stockArray[0]);
    return;
  }
  const int64_t i = getIndexOfStockInfo();
  // A current security outside the list has no previous one, and its next is the head of the list.
  if (i < 0) {
    preStockInfo = nullptr;
    nextStockInfo = getStockInfoFromDic(stockArray[0]);
    return;
  }
  preStockInfo = getStockInfoFromDic(stockArray[static_cast<size_t>(i == 0 ? n - 1 : i - 1)]);
  nextStockInfo = getStockInfoFromDic(stockArray[static_cast<size_t>(i == n - 1 ? 0 : i + 1)]);
}

// The order matters: getStockInfos looks up the security just stored, and requestAsPageIndex
// passes on the neighbours that getStockInfos has just worked out.
void KVXUserStockDetailViewController::setStockInfo(const kvxStockInfoPtr& stock) {
  setPStockInfo(stock);
  marketType = stock ? stock->stockType() : 0;
  getStockInfos();
  requestAsPageIndex(true);
}

// LoadLayoutView makes none, one or three pages. None gives null, one is the shown page whatever
// pageIndex says, and with three the index is clamped to 0..2 before it is used.
std::shared_ptr<KVXUserStockDetailTableView> KVXUserStockDetailViewController::currentPage() const {
  if (pages_.empty()) return nullptr;
  if (pages_.size() == 1) return pages_[0];
  return pages_[static_cast<size_t>(std::clamp<int64_t>(pageIndex, 0, 2))];
}

// Hands securities to the pages and lets only the shown one request quotes. A single page takes
// the current security even when it is null; three pages are touched only when its code is known.
void KVXUserStockDetailViewController::requestAsPageIndex(bool toTop) {
  auto current = currentStock();
  if (pages_.size() == 1) {
    pages_[0]->setStockInfo(current, true);
    pages_[0]->onSetViewRequest(true);
  } else if (pages_.size() == 3 && current && !current->stockCode().empty()) {
    const auto at = static_cast<size_t>(std::clamp<int64_t>(pageIndex, 0, 2));
    pages_[at]->setStockInfo(current, true);
    // While the screen opens, the side pages are only marked as due, and fillNeighbours sets them
    // later.
    if (opening_) {
      neighboursDue_ = true;
    } else {
      // The pages form a ring: the one after the shown page holds the next security, the one after
      // that the previous. With page 2 shown, page 0 gets the next and page 1 the previous.
      // kvxMutilPageViewDidAppear reads swipe directions by the same layout, so the two must
      // change together.
      pages_[(at + 1) % 3]->setStockInfo(nextStockInfo, true);
      pages_[(at + 2) % 3]->setStockInfo(preStockInfo, true);
    }
    for (size_t k = 0; k < 3; ++k) pages_[k]->onSetViewRequest(k == at);
  }
  if (toTop)
    for (auto& p : pages_) p->scrollToTop();
}

void KVXUserStockDetailViewController::fillNeighboursSoon() {
  // The delayed block holds the screen weakly, so a screen closed before the delay ends is not
  // kept alive and the block does nothing.
  std::weak_ptr<KVXUIBaseViewController> weak = selfPtr();
  gcd::after(gcd::seconds(kNeighboursAfterSeconds), gcd::mainQueue(), [weak] {
    if (auto vc = std::dynamic_pointer_cast<KVXUserStockDetailViewController>(weak.lock())) vc->fillNeighbours();
  });
}

// Reached from the delay or from the first swipe, whichever comes first. Clearing opening_ makes
// later calls of requestAsPageIndex set all three pages directly, and clearing neighboursDue_
// turns the second arrival into a no-op.
void KVXUserStockDetailViewController::fillNeighbours() {
  opening_ = false;
  if (!neighboursDue_) return;
  neighboursDue_ = false;
  if (pages_.size() != 3) return;
  const auto at = static_cast<size_t>(std::clamp<int64_t>(pageIndex, 0, 2));
  for (auto [k, stock] : {std::pair{(at + 1) % 3, nextStockInfo}, std::pair{(at + 2) % 3, preStockInfo}}) {
    pages_[k]->setStockInfo(stock, true);
    // Side pages hold their security but stay quiet; requests belong to the shown page.
    pages_[k]->onSetViewRequest(false);
    pages_[k]->scrollToTop();
  }
}

void KVXUserStockDetailViewController::ClearData() {
  stockArray.clear();
  setPStockInfo(nullptr);
  for (auto& p : pages_) p->ClearData();
}

void KVXUserStockDetailViewController::OnRequestNewData(const kvxStockInfoPtr& stock) {
  pageIndex = stockArray.size() > 2 ? 1 : 0;
  setScrollEnabled(stockArray.size() > 1);
  for (auto& p : pages_) p->SetDefaultSelect();
  setStockInfo(stock);
}

// Does nothing before the scroll view exists; LoadLayoutView sets the same state from stockArray
// when it creates it.
void KVXUserStockDetailViewController::setScrollEnabled(bool enabled) {
  if (pMutilViews) pMutilViews->setScrollEnabled(enabled);
}

void KVXUserStockDetailViewController::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  // The level-2 rights object joins the information channel: it logs the unique id in on
  // each connection and keeps the right the quote requests read.
  kvxLevel2RightManager::getShareInstance();
  // Guards against a second registration should viewDidLoad run again, which would handle each
  // change twice.
  if (!observing_) {
    observing_ = true;
    std::weak_ptr<KVXUIBaseViewController> weak = selfPtr();
    ns::NotificationCenter::defaultCenter().addObserver(this, [weak](const ns::Notification& note) {
      auto vc = std::dynamic_pointer_cast<KVXUserStockDetailViewController>(weak.lock());
      auto stock = note.object.objectAs<kvxStockInfo>();
      if (!vc || !stock || stock->stockCode().empty()) return;
      vc->setStockInfo(stock);
      // After setStockInfo, because the subscription is built from the current security.
      vc->subscribePush(vc->currentPage());
      // A loaded screen that is not in a window still follows the change, but the security is not
      // recorded as viewed, since nobody saw it.
      if (vc->isViewLoaded() && vc->view()->window()) vc->recordViewed();
    }, "KVXNotifi_StockInfoChanged");
  }
  auto stock = currentStock();
  marketType = stock ? stock->stockType() : 0;
  // The pages beside the shown one show nothing before a swipe: their securities are set
  // once the screen's first frames are out (a third of the opening's work each).
  opening_ = true;
  // Before the first requestAsPageIndex, opening_ must already be true, or the side pages would be
  // filled at once. The delayed block runs later on this same queue, so it cannot overtake the
  // layout below.
  fillNeighboursSoon();
  LoadLayoutView();
  showLinkDownStrip(1);  // opened or kept while the quote channel is down: said so, not a blank page
  getStockInfos();
  requestAsPageIndex(false);
  // Only an appearance that follows at once: one much later asks afresh.
  askedAtLoad_ = true;
  std::weak_ptr<KVXUIBaseViewController> weak = selfPtr();
  gcd::async(gcd::mainQueue(), [weak] {
    if (auto vc = std::dynamic_pointer_cast<KVXUserStockDetailViewController>(weak.lock())) vc->askedAtLoad_ = false;
  });
}

// Creates the button, the scroll view and the pages once, then places them on every call, so it
// can run again when the bounds change. Without a usable size or a base view it leaves everything
// uncreated, and the other methods cope with that through their null and size checks.
void KVXUserStockDetailViewController::LoadLayoutView() {
  const cg::Rect content = kvxBounds();
  if (content.size.width <= 0 || content.size.height <= 0 || !kvxBaseView()) return;
  onSetKvxTitleView(std::string(), nTitleType);
  const auto title = kvxTitleView();
  if (!btnStockInfo && title) {
    btnStockInfo = ui::Button::buttonWithType(ui::ButtonType::Custom);
    btnStockInfo->setBackgroundColor(cg::Color(0, 0, 0, 0));
    btnStockInfo->addTarget(this, [this](ui::Control&, const ui::Event*) { OnShowStockInfo(); },
                            ui::ControlEventTouchUpInside);
    title->addSubview(btnStockInfo);
  }
  if (!pMutilViews) {
    pMutilViews = kvxMutilScrollView::initWithFrame(content);
    pMutilViews->bSupportLoop = false;
    pMutilViews->hidePagecontrol = true;
    pMutilViews->bounces = true;
    pMutilViews->setBackgroundColor(cg::Color(0, 0, 0, 0));
    pMutilViews->setKvxdelegate(std::dynamic_pointer_cast<kvxMutilScrollViewDelegate>(selfPtr()));
    kvxBaseView()->addSubview(pMutilViews);
    // Two entries also get three pages: the ring needs a page on either side of the shown one, and
    // both then hold the other security. An empty list makes no page at all.
    const size_t count = stockArray.size() <= 1 ? stockArray.size() : 3;
    std::vector<std::shared_ptr<ui::View>> views;
    for (size_t i = 0; i < count; ++i) {
      auto page = kvxHqBaseView::create<KVXUserStockDetailTableView>(content);
      page->setCurrentStockArray(stockArray);
      page->setKvxdelegate(std::dynamic_pointer_cast<kvxHqBaseViewDelegate>(selfPtr()));
      pages_.push_back(page);
      views.push_back(page);
    }
    pMutilViews->nCurPage = count == 3 ? 0 : 1;
    pMutilViews->setPageViews(views);
    pageIndex = count == 3 ? 0 : pMutilViews->nCurPage;
    if (count < 3) pageIndex = 0;
    const bool many = stockArray.size() > 1;
    // Looping is switched on only after the page views are set, and only when there is something
    // to swipe to.
    pMutilViews->bSupportLoop = many;
    setScrollEnabled(many);
  }
  const dev::Size screen = dev::facts().screenSize;
  // A page brings its own title: the pages fill the content rectangle and the screen's
  // clear title bar (back button, legend button) lies over theirs.
  const double top = content.origin.y;
  cg::Rect frame(content.origin.x, top, content.size.width, std::max(0.0, content.origin.y + content.size.height - top));
  // On a 375 by 812 screen the pages start at x 0, span the screen's width and end 34 points
  // higher: a content height of 734 gives 700.
  if (screen.width == 375 && screen.height == 812) frame = cg::Rect(0, top, screen.width, std::max(0.0, frame.size.height - 34));
  pMutilViews->setFrame(frame);
  if (title) {
    const cg::Rect t = title->frame();
    // The legend button is 120 wide and centred in the title: a title at x 0 with width 375 puts
    // it at 127.5.
    btnStockInfo->setFrame(cg::Rect(t.origin.x + (t.size.width - 120) / 2, t.origin.y, 120, t.size.height));
    // The scroll view was added over the title, so without this the pages would cover its buttons.
    kvxBaseView()->bringSubviewToFront(title.get());
    title->setBackgroundColor(cg::Color(0, 0, 0, 0));
  }
}

// The strip lies under the title, over the top of the pages: their lists start below it
// while it is shown, the price and the day's range in sight.
void KVXUserStockDetailViewController::linkDownChanged(bool down) {
  if (!pMutilViews) return;
  for (const auto& v : pMutilViews->getPageViews())
    if (auto page = std::dynamic_pointer_cast<KVXUserStockDetailTableView>(v))
      page->setTopInset(down ? kvxLinkDownStrip::kHeight : 0);
}

// Replaces nothing when the code or the page is missing. The key is the code, a bar and the
// communication mode, with the stock type standing in when that mode is below 1: "AB01" with mode
// 0 and type 4 gives "AB01|4", with mode 2 "AB01|2". The page receives the push and is held
// weakly.
void KVXUserStockDetailViewController::subscribePush(const std::shared_ptr<KVXUserStockDetailTableView>& page) {
  auto stock = currentStock();
  if (!stock || stock->stockCode().empty() || !page) return;
  const int32_t mode = stock->stockCommMode() < 1 ? stock->stockType() : stock->stockCommMode();
  kvxAutoPushObj::getShareInstance()->setAutoPushDataWithString(stock->stockCode() + "|" + std::to_string(mode),
                                                               std::weak_ptr<kvxAutoPushDelegate>(page));
}

void KVXUserStockDetailViewController::watchOrientation(bool on) {
  auto& center = ns::NotificationCenter::defaultCenter();
  // Earlier registrations go first, so each passage is handled once.
  if (watchingOrientation_) {
    // One removal drops both the orientation and the background registration, as they share this
    // key. The key differs from the one used for stock changes, which therefore stay observed
    // while the screen is hidden.
    center.removeObserver(&watchingOrientation_);
    watchingOrientation_ = false;
  }
  if (!on) return;
  watchingOrientation_ = true;
  std::weak_ptr<KVXUIBaseViewController> weak = selfPtr();
  center.addObserver(&watchingOrientation_, [weak](const ns::Notification& n) {
    if (auto self = std::dynamic_pointer_cast<KVXUserStockDetailViewController>(weak.lock()))
      self->deviceOrientationDidChange(n.object.integerValue());
  }, kDeviceOrientationDidChange);
  // In the background the device's turns are not the screen's until it shows again.
  center.addObserver(&watchingOrientation_, [weak](const ns::Notification&) {
    if (auto self = std::dynamic_pointer_cast<KVXUserStockDetailViewController>(weak.lock())) self->watchOrientation(false);
  }, ui::ApplicationDidEnterBackgroundNotification);
}

// Prefers the list's entry to the current object, and falls back to the current security when it
// is not listed.
kvxStockInfoPtr KVXUserStockDetailViewController::currentEntry() const {
  const int64_t i = getIndexOfStockInfo();
  if (i >= 0 && i < static_cast<int64_t>(stockArray.size()))
    if (auto entry = getStockInfoFromDic(stockArray[static_cast<size_t>(i)])) return entry;
  return currentStock();
}

void KVXUserStockDetailViewController::viewWillAppear(bool animated) {
  watchOrientation(kvxFuctionListObj::getShareInstance()->bUserOrientation());
  if (!kvxIsPadIdiom()) KVXUIBaseViewController::viewWillAppear(animated);
  setVcShowKind(*this, 65543);
  // Reads and clears the flag in one step, so only the first appearance right after loading skips
  // the request.
  if (!std::exchange(askedAtLoad_, false)) {
    for (size_t k = 0; k < pages_.size(); ++k)
      pages_[k]->onSetViewRequest(pages_.size() == 1 || static_cast<int64_t>(k) == pageIndex);
    requestAsPageIndex(false);
  }
  subscribePush(currentPage());
}

void KVXUserStockDetailViewController::viewWillDisappear(bool animated) {
  KVXUIBaseViewController::viewWillDisappear(animated);
  // Both sources of updates stop here, requests and push; viewWillAppear starts them again.
  for (auto& p : pages_) p->onSetViewRequest(false);
  kvxAutoPushObj::getShareInstance()->cancelAutoPush({});
}

void KVXUserStockDetailViewController::viewDidAppear(bool animated) {
  KVXUIBaseViewController::viewDidAppear(animated);
  auto& bdi = BDIUtilities::shareInstance();
  if (auto entry = currentEntry()) {
    // The market menu the start-up made; none is made here (it would join the channels).
    auto menu = KVXInitReportMarketMenu::getShareInstance();
    const std::string market = menu ? menu->GetMarketNameByType(entry->stockType()) : std::string();
    ns::Dictionary params{{"name", ns::Value(entry->stockName())},
                          {"iid", ns::Value(entry->stockCode())},
                          {"market_id", ns::Value(market)}};
    bdi.sendBDIEvent("MEvent", ns::Dictionary{{"id", ns::Value("hangqing_visit")}, {"params", ns::Value(params)}});
  }
  auto stock = currentStock();
  bdi.viewBDIAppearCustomTitle(stock ? stock->stockName() : std::string(), 0);
  recordViewed();
}

// Adds the current security to the recently viewed list. UpdateData calls it again when a quote
// supplies the missing type, so a security opened by code alone is still recorded.
void KVXUserStockDetailViewController::recordViewed() {
  auto stock = currentStock();
  // Only with its market known: the list's quote request names each entry's market, and the
  // entry of a security opened by its code alone is written once the quote has told it.
  if (!stock || stock->stockCode().empty() || stock->stockType() == 0) return;
  kvxUserStock::AddRecentStock(stock->GetStockDict());
}

void KVXUserStockDetailViewController::viewDidDisappear(bool animated) {
  watchOrientation(false);
  KVXUIBaseViewController::viewDidDisappear(animated);
  auto stock = currentStock();
  BDIUtilities::shareInstance().viewBDIAppearCustomTitle(stock ? stock->stockName() : std::string(), 1);
}

void KVXUserStockDetailViewController::sendVisit(const kvxStockInfoPtr& stock) {
  if (!stock) return;
  // The start-up's market menu, as viewDidAppear reads it: made here it would join the channels.
  auto menu = KVXInitReportMarketMenu::getShareInstance();
  const std::string market = menu ? menu->GetMarketNameByType(stock->stockType()) : std::string();
  ns::Dictionary params{{"name", ns::Value(stock->stockName())},
                        {"iid", ns::Value(stock->stockCode())},
                        {"catgory", ns::Value(market)}};
  BDIUtilities::shareInstance().sendBDIEvent("MEvent", ns::Dictionary{{"id", ns::Value("visit")}, {"params", ns::Value(params)}});
}

// Turns a finished swipe into a step through the list; a is the page now shown. The list position
// comes from the security and the direction from the page numbers, so three pages can serve any
// number of entries.
void KVXUserStockDetailViewController::kvxMutilPageViewDidAppear(int64_t a) {
  // Must come first: it uses the old pageIndex and ends the opening phase, so that setStockInfo
  // below refreshes all three pages.
  fillNeighbours();
  const auto n = static_cast<int64_t>(stockArray.size());
  const int64_t i = getIndexOfStockInfo();
  if (n == 0 || i < 0) {
    sendVisit(currentStock());
    return;
  }
  const int64_t d = pageIndex - a;
  // Going back is a difference of 1, or -2 when the ring wraps from page 0 to page 2. From page 2
  // to page 0 the difference is 2, a step forward: at entry 4 of five it lands on entry 0.
  const int64_t next = (d == 1 || d == -2) ? (i == 0 ? n - 1 : i - 1) : (i == n - 1 ? 0 : i + 1);
  pageIndex = a;
  setStockInfo(getStockInfoFromDic(stockArray[static_cast<size_t>(next)]));
  // The security now shown, not the one left behind.
  sendVisit(currentStock());
  recordViewed();
  subscribePush(currentPage());
}

// Takes over the type and property a quote has learnt for the current security. Updates of other
// securities, such as those on the side pages, are ignored, as are quotes that do not know their
// type.
std::optional<bool> KVXUserStockDetailViewController::UpdateData(ui::View& view) {
  auto* quote = dynamic_cast<kvxHqBaseView*>(&view);
  auto current = currentStock();
  if (!quote || !quote->pStockInfo || !current) return true;
  const auto& learnt = *quote->pStockInfo;
  if (learnt.stockCode().empty() || learnt.stockType() == 0 ||
      ns::lowercaseString(learnt.stockCode()) != ns::lowercaseString(current->stockCode()))
    return true;
  // Nothing new once the types agree and marketType is set. Opened with type 0, a quote of type 4
  // passes here once, sets both to 4, and the next one stops at this line.
  if (learnt.stockType() == current->stockType() && marketType != 0) return true;
  current->setStockType(learnt.stockType());
  current->setStockProp(learnt.stockProp());
  marketType = learnt.stockType();
  recordViewed();
  if (pages_.size() == 1) {
    pages_[0]->setPStockInfo(current);
    // The push key may contain the type, so it is built again now that the type is known.
    subscribePush(pages_[0]);
  } else if (auto page = currentPage()) {
    page->setPStockInfo(current);
  }
  return true;
}

std::string KVXUserStockDetailViewController::legendText(bool showSuitable) {
  // The size is spelled out and must match the rows: with fewer rows the spare pairs would hold
  // null pointers, which the string building below cannot take.
  static constexpr std::array<std::pair<const char*, const char*>, 13> kBadges{{
      {"融", "融资融券标的股票"}, {"沪", "沪港通标的股票"}, {"深", "深港通标的股票"},
      {"通", "香港投资者可以购买的内地股票"}, {"AH", "A股和港股同时上市的股票"}, {"警", "风险警示股票"},
      {"退", "即将退市股票"}, {"挂牌", "挂牌公司股票"}, {"两网", "两网公司及退市公司股票"},
      {"行权", "仅提供行权功能的期权"}, {"限制", "持有人数存在200人限制的证券"}, {"VCM", "港股波动调节标的股票"},
      {"CAS", "港股收盘竞价标的股票"},
  }};
  std::vector<std::string> lines;
  for (const auto& [badge, meaning] : kBadges) lines.push_back(std::string(badge) + ":  " + meaning);
  if (showSuitable) lines.emplace_back("Q:  此品种为面向合格投资者的公司债券");
  std::string text;
  // The break goes before each line but the first, so the text neither starts nor ends with one.
  for (size_t k = 0; k < lines.size(); ++k) text += (k ? "\r\n" : "") + lines[k];
  return text;
}

void KVXUserStockDetailViewController::deviceOrientationDidChange(int64_t orientation) {
  // The setting is read again on each turn, since it can change after viewWillAppear registered
  // the observer.
  if (!kvxFuctionListObj::getShareInstance()->bUserOrientation()) return;
  auto page = currentPage();
  if (!page) return;
  // Values 3 and 4 bring up the horizontal display and 1 ends it; others leave the display as it
  // is. The chart gets the value first, so it is already set when the switch begins.
  if (orientation == 3 || orientation == 4) {
    if (page->pTimeTechView) page->pTimeTechView->nDeviceOrientation = orientation;
    page->DealWithHoriShow(true);
  }
  else if (orientation == 1) page->DealWithHoriShow(false);
}

void KVXUserStockDetailViewController::OnShowStockInfo() {
  showMessageBox(legendText(kvxFuctionListObj::getShareInstance()->bShowSuitable()), 0, 0, {}, std::string("标识说明"));
}

// Makes the screen creatable by name and its setters callable by selector. Each handler casts
// without a check, so a selector must be invoked only on an object of this class.
void kvxRegisterStockDetailScreens() {
  kvxRegisterStockDetailTableView();
  kvxRegisterClass("KVXUserStockDetailViewController", "KVXUIBaseViewController", [] {
    return std::static_pointer_cast<ns::Object>(std::make_shared<KVXUserStockDetailViewController>());
  });
  auto self = [](ns::Object& o) -> KVXUserStockDetailViewController& { return static_cast<KVXUserStockDetailViewController&>(o); };
  kvxRegisterSelector("KVXUserStockDetailViewController", "ClearData", [self](ns::Object& o, const ns::Array&) {
    self(o).ClearData();
    return ns::Value();
  });
  kvxRegisterSelector("KVXUserStockDetailViewController", "setStockArray:", [self](ns::Object& o, const ns::Array& a) {
    // A missing or non-array argument empties the list instead of failing.
    self(o).setStockArray(!a.empty() && a[0].isArray() ? a[0].array() : ns::Array{});
    return ns::Value();
  });
  kvxRegisterSelector("KVXUserStockDetailViewController", "setPStockInfo:", [self](ns::Object& o, const ns::Array& a) {
    // Only stores the security; unlike setStockInfo it starts no request, which suits a call
    // before the view loads, as viewDidLoad then picks it up.
    self(o).setPStockInfo(a.empty() ? nullptr : a[0].object());
    return ns::Value();
  });
}
