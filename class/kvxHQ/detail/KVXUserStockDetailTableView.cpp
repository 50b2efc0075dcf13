/*
 * Lays out one scrolling page for a security: a title on top, a table in the middle and an
 * optional operate bar at the bottom. Section 0 of the table has the quote header and the chart,
 * both inside pBackView, and the later sections are the segment groups that the configuration
 * gives for the security's kind. A new security enters through applyStockChange, which picks the
 * header type, sets the heights and reloads the table; quotes then arrive in UpdateData and are
 * passed on to the parts that show them. Heights are computed afresh from shared fields, so a
 * field has to be set before the layout or reload that reads it. initdata has to run before
 * setFrame, which uses the table without a check.
 */
#include "KVXUserStockDetailTableView.h"

#include <algorithm>
#include <cmath>

#include "KVXPriceData.h"
#include "device/Device.h"
#include "dispatch/Queue.h"
#include "foundation/Text.h"
#include "kvxAutoPushObj.h"
#include "kvxDetailSupport.h"
#include "kvxFuctionListObj.h"
#include "kvxHandicapView.h"
#include "kvxPopMenuListView.h"
#include "kvxJYLoginInfo.h"
#include "kvxLevel2RightObj.h"
#include "kvxSelector.h"
#include "kvxTechSetting.h"
#include "kvxThemeColor.h"
#include "kvxUIViewPrivate.h"
#include "ui/View.h"

namespace {

// Rule 1 of the configuration: the exchange stocks.
bool bodyIsExchangeStock(uint32_t t) {
  // The low four bits decide within a family: 0x1005 passes, while 0x1000 (low digit 0) and 0x100E
  // (low digit 14) fail. The small decimal kinds go through the same test, so 64, which is 0x40,
  // fails although it is below 70.
  const uint32_t H = t & 0xF000, L = t & 0x000F;
  return (H == 0x1000 || t < 70 || t == 210 || t == 211) && t != 16 && t != 32 && t != 51 && t != 52 && L != 0 && L != 14;
}
// Rule 2: the Hong Kong stocks.
bool bodyIsHongKong(uint32_t t) { return (t & 0x0F00) != 0x300 && ((t >= 110 && t <= 112) || (t & 0xF000) == 0x2000); }

}  // namespace

// The configuration is held by shared pointers and may outlive this view, so the views cached in
// it are dropped here. The loop covers every market, not just the current one, because earlier
// securities may have filled other entries. The chart loses its delegate first, so that it has no
// way back to a view being destroyed.
KVXUserStockDetailTableView::~KVXUserStockDetailTableView() {
  if (pTimeTechView) pTimeTechView->setKvxdelegate({});
  if (trendDetailConfig)
    for (const auto& [key, entry] : trendDetailConfig->dictMarkets)
      for (const auto& g : entry->aySections) {
        g->dictShowViews = ns::Dictionary{};
        g->pSegcontrolView.reset();
        g->nCurrentIndex = 0;
      }
}

// Builds the fixed subviews. Each creation is guarded by a null check, so a second run adds no
// duplicates.
void KVXUserStockDetailTableView::initdata() {
  kvxHqBaseView::initdata();
  setBackgroundColor(cg::Color(0, 0, 0, 0));
  bShowBottom = true;
  const dev::Size s = dev::facts().screenSize;
  // The sizes are compared exactly, so a screen of 375 x 812 gets a 290 point chart and any size
  // not listed gets 235. For a style outside 0 to 2 the field keeps the value it already has.
  const bool tall = (s.width == 375 && s.height == 667) || (s.width == 414 && s.height == 736) || (s.width == 375 && s.height == 812);
  const int64_t style = kvxFuctionListObj::getShareInstance()->nQuoteShowStyle();
  if (style >= 0 && style <= 2) fTimeTechViewHeight = tall ? 290 : 235;
  nTimeTechHeight = static_cast<int64_t>(fTimeTechViewHeight);
  auto self = std::dynamic_pointer_cast<kvxHqBaseViewDelegate>(selfPtr());
  if (!stockDetailTittleView) {
    stockDetailTittleView = std::make_shared<KVXStockDetailTittleVeiw>(cg::Rect());
    addSubview(stockDetailTittleView);
  }
  if (!pBottomView) {
    pBottomView = KVXBottomOperateView::initWithFrame(cg::Rect(0, 0, 375, kBarHeight));
    pBottomView->setKvxDelegate(std::dynamic_pointer_cast<kvxBottomOperateViewDelegate>(selfPtr()));
    addSubview(pBottomView);
  }
  if (!pTableView) {
    pTableView = std::make_shared<ui::TableView>(cg::Rect(), ui::TableViewStyle::Plain);
    pTableView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    pTableView->setBackgroundColor(kvxThemeBackgroundColor());
    pTableView->canCancelContentTouches = false;
    addSubview(pTableView);
  }
  // The back view is not added to this view. The table receives it as the header view of section
  // 0, and so it scrolls with the content.
  if (!pBackView) {
    pBackView = std::make_shared<ui::View>(cg::Rect());
    pBackView->setBackgroundColor(kvxThemeHQDetailHeaderBackgroundcolor(-1));
  }
  if (!pHeaderView) {
    pHeaderView = kvxHqBaseView::create<kvxUIStockDetailHeaderViewEx>();
    pHeaderView->setKvxdelegate(self);
    pBackView->addSubview(pHeaderView);
  }
  if (!pTimeTechView) {
    pTimeTechView = kvxHqBaseView::create<KVXTimeTechView>();
    pTimeTechView->setBackgroundColor(kvxThemeBackgroundColorHQ());
    pTimeTechView->setKvxdelegate(self);
    if (kvxAutoPushSwitch.load() != 0) pTimeTechView->bAutoPush = true;
    pBackView->addSubview(pTimeTechView);
    // This is a second reference to the chart's own trend object, not a separate view; ClearData
    // uses it.
    pTrendView = pTimeTechView->pTrend;
  }
  // Made with a frame: laid out at once (the constructor could not reach this layout).
  if (frame().size.width > 0 && frame().size.height > 0) setFrame(frame());
}

// After this call trendDetailConfig is not null, which is why setFrame and reFrame read it without
// a check. When no configuration can be made for the quote style, an empty one stands in.
void KVXUserStockDetailTableView::ensureConfig() {
  if (!trendDetailConfig) trendDetailConfig = kvxTrendDetailConfig::createForQuoteStyle();
  if (!trendDetailConfig) trendDetailConfig = std::make_shared<kvxTrendDetailConfig>();
}

// Returns null without a configuration or a security, and may also find no entry, so callers test
// the result before they read heights from it.
kvxTrendDetailObjPtr KVXUserStockDetailTableView::marketEntry() const {
  return trendDetailConfig && pStockInfo ? trendDetailConfig->GetSectionDetailByStockInfo(pStockInfo) : nullptr;
}

// The key is built from kind and code together, whereas the key given to the headers in
// updateHeaders comes from the kind alone.
std::string KVXUserStockDetailTableView::groupKey() const {
  if (!pStockInfo) return {};
  return kvxTrendDetailConfig::GetKeyByStockType(static_cast<uint32_t>(pStockInfo->stockType()), pStockInfo->stockCode());
}

// The groups are counted in the entry they are read from, so that every counted section
// has a group (a kind rule of its own would leave blank sections).
int64_t KVXUserStockDetailTableView::numberOfSections() const {
  if (!trendDetailConfig || !pStockInfo) return 1;
  auto entry = trendDetailConfig->GetSectionDetail(groupKey());
  return 1 + (entry ? static_cast<int64_t>(entry->aySections.size()) : 0);
}

// Table sections run one ahead of the groups because section 0 is the quote: section 1 reads group
// index 0. Section 0 and below yield null.
kvxTrendDetailSectionObjPtr KVXUserStockDetailTableView::groupAt(int64_t section) const {
  if (!trendDetailConfig || section < 1) return nullptr;
  return trendDetailConfig->GetSectionAtIndex(section - 1, pStockInfo);
}

// The status bar is added to a fixed 44 points, so a status bar of 20 gives a title of 64.
double KVXUserStockDetailTableView::titleHeight() const {
  return 44 + ui::Application::shared().statusBarFrame().size.height;
}

// Decides by kind alone whether the bar is shown, and counts only when bToolbarAlways is 0. Kind
// 0x6103 gets the bar through the 0x6100 family; kind 0x2301 matches none of the rules and does
// not.
bool KVXUserStockDetailTableView::kindHasBottomBar(int32_t kind) {
  const auto t = static_cast<uint32_t>(kind);
  return (t & 0xF00F) == 0x1005 || (t & 0xFF00) == 0x6100 || bodyIsExchangeStock(t) || bodyIsHongKong(t);
}

// bToolbarAlways has three readings: -1 removes the bar by giving it no height, 0 leaves it to the
// kind of security, and other values keep it shown. A configured height of zero or less falls back
// to kBarHeight.
double KVXUserStockDetailTableView::bottomBarHeight() const {
  if (!trendDetailConfig) return kBarHeight;
  if (trendDetailConfig->bToolbarAlways == -1) return 0;
  return trendDetailConfig->fBottomHeight > 0 ? trendDetailConfig->fBottomHeight : kBarHeight;
}

// Recomputes the whole page from the bounds. An empty frame is ignored, so the last usable layout
// stays. The first pass also connects the table, and later passes reload it.
void KVXUserStockDetailTableView::setFrame(const cg::Rect& frame) {
  if (frame.size.width <= 0 || frame.size.height <= 0) return;
  ensureConfig();
  kvxHqBaseView::setFrame(frame);
  const cg::Rect b = bounds();
  const double T = titleHeight();
  if (trendDetailConfig->nTitleType >= 1) {
    // The alternative title is created on the first layout that asks for it. The standard title
    // stays in place but hidden, so code that updates it needs no special case.
    if (!kvxTitleTypeOne) {
      kvxTitleTypeOne = std::make_shared<KVXUIBaseTitleView>(cg::Rect(b.origin.x, b.origin.y, b.size.width, T));
      kvxTitleTypeOne->setNType(0x2001);
      addSubview(kvxTitleTypeOne);
    }
    kvxTitleTypeOne->setFrame(cg::Rect(b.origin.x, b.origin.y, b.size.width, T));
    if (stockDetailTittleView) stockDetailTittleView->setHidden(true);
  } else if (stockDetailTittleView) {
    stockDetailTittleView->setFrame(cg::Rect(b.origin.x, b.origin.y, b.size.width, T));
  }
  const double B = bottomBarHeight();
  // This has to be settled before the table is measured, because bShowBottom decides whether the
  // bar's height is taken off. Without a security the bar is hidden in this mode.
  if (trendDetailConfig->bToolbarAlways == 0) bShowBottom = pStockInfo && kindHasBottomBar(pStockInfo->stockType());
  else bShowBottom = true;
  if (pBottomView) {
    pBottomView->setFrame(cg::Rect(b.origin.x, b.size.height - B, b.size.width, B));
    pBottomView->setHidden(!bShowBottom || B <= 0);
  }
  // With bounds of 375 x 667, a title of 64 and a bar of 50, the table starts at 64 and is 553
  // high. A visible status strip of 30 moves it to 94 and leaves 523.
  double top = b.origin.y + T, height = b.size.height - T - (bShowBottom ? B : 0);
  if (bIsHKStatusViewShow && pHKStatusView) {
    const double h = pHKStatusView->frame().size.height;
    top += h;
    height -= h;
  }
  if (!pHKStatusView) {
    pHKStatusView = kvxHqBaseView::create<kvxHKStatusView>(cg::Rect());
    pHKStatusView->setKvxdelegate(std::dynamic_pointer_cast<kvxHqBaseViewDelegate>(selfPtr()));
    addSubview(pHKStatusView);
  }
  pTableView->setFrame(cg::Rect(b.origin.x, top, b.size.width, std::max(0.0, height)));
  // Delegate and data source are attached once, after the table has its frame, so the first height
  // and view queries already see the real width.
  if (!bLaidOut_) {
    bLaidOut_ = true;
    // Zero estimates turn off estimated heights, so the table takes its content size from the
    // heights returned below and scroll offsets do not jump as sections appear.
    pTableView->estimatedRowHeight = pTableView->estimatedSectionHeaderHeight = pTableView->estimatedSectionFooterHeight = 0;
    pTableView->setTableHeaderView(std::make_shared<ui::View>(cg::Rect(0, 0, b.size.width, 1)));
    pTableView->setTableDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(selfPtr()));
    pTableView->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(selfPtr()));
  } else {
    pTableView->reloadData();
  }
}

// The theme colours are read again on each layout pass, so a changed theme shows without
// rebuilding the views. Headers not created yet are null and skipped.
void KVXUserStockDetailTableView::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  setBackgroundColor(cg::Color(0, 0, 0, 0));
  if (pTableView) pTableView->setBackgroundColor(kvxThemeBackgroundColor());
  for (ui::View* h : {static_cast<ui::View*>(pHeaderView.get()), static_cast<ui::View*>(pHeaderViewNew.get()),
                      static_cast<ui::View*>(pHeaderViewOld.get())})
    if (h) h->setBackgroundColor(kvxThemeHQDetailHeaderBackgroundcolor(-1));
}

// Adapts the table to a change of security without a full layout. The height is corrected by the
// bar's height only when bShowBottom flips, so repeated calls do not add up.
void KVXUserStockDetailTableView::reFrame() {
  const cg::Rect f = frame();
  if (f.size.width <= 0 || f.size.height <= 0 || !pTableView) return;
  ensureConfig();
  const double B = bottomBarHeight() <= 0 ? kBarHeight : bottomBarHeight();
  cg::Rect t = pTableView->frame();
  if (trendDetailConfig->bToolbarAlways == 0) {
    const bool want = pStockInfo && kindHasBottomBar(pStockInfo->stockType());
    // bShowBottom records whether the bar's room is already taken from the table. With a bar of
    // 50, a table of 553 grows to 603 for a kind without the bar and returns to 553 for a kind
    // with it.
    if (want && !bShowBottom) {
      t.size.height -= B;
      bShowBottom = true;
    } else if (!want && bShowBottom) {
      bShowBottom = false;
      t.size.height += B;
    }
    if (pBottomView) pBottomView->setHidden(!bShowBottom);
  }
  pTableView->setFrame(t);
  pTableView->reloadData();
  fLevel2TenPriceHeight = 0;
}

// Changes the inset without a visible jump. A list resting at its top moves along with the new
// inset, while a scrolled list keeps its offset.
void KVXUserStockDetailTableView::setTopInset(double top) {
  if (!pTableView) return;
  cg::EdgeInsets in = pTableView->contentInset();
  if (in.top == top) return;
  // Tested before the inset changes, since it compares with the old one. Half a point of tolerance
  // absorbs rounding. Going from inset 0 to 30, an offset of 0 becomes -30, but an offset of 200
  // stays.
  const bool atTop = pTableView->contentOffset().y <= -in.top + 0.5;
  in.top = top;
  pTableView->setContentInset(in);
  if (atTop) pTableView->setContentOffset(cg::Point(pTableView->contentOffset().x, -top));
}

bool KVXUserStockDetailTableView::bIsHoriViewShow() const { return pTimeTechView && pTimeTechView->isHorizon; }

// The pop menu is closed before either switch. The result tells whether the switch took place:
// entering reports what the chart answers, leaving reports true as long as there is a chart.
bool KVXUserStockDetailTableView::DealWithHoriShow(bool landscape) {
  kvxPopMenuListView::kvxPopMenuListDisAppear();
  if (!pTimeTechView) return false;
  if (landscape) return pTimeTechView->showHorizenView();
  pTimeTechView->closeHorizenView();
  return true;
}

// While a finger drags on the chart, both this table and the delegate's paging are told to stop
// scrolling, so the gesture is not taken by them. A call with false releases both again.
void KVXUserStockDetailTableView::dealWithDrawKLineScroll(bool dragging) {
  if (pTableView) pTableView->setScrollEnabled(!dragging);
  kvxperformSelector(dynamic_cast<ns::Object*>(kvxdelegate().get()), ns::Value("setMutilViewScrollEnabled:"), ns::Value(!dragging));
}

void KVXUserStockDetailTableView::scrollToTop() {
  // The top of the content lies at minus the inset, not at 0; offset 0 would hide the first points
  // under whatever the inset makes room for.
  if (pTableView) pTableView->setContentOffset(cg::Point{0, -pTableView->contentInset().top});
}

void KVXUserStockDetailTableView::setCurrentStockArray(const ns::Array& rows) {
  ayStocks.clear();
  ayStocks = rows;
  if (pTimeTechView) pTimeTechView->setCurrentStockArray(ayStocks);
}

// --- headers and section 0 --------------------------------------------------------------

ui::View* KVXUserStockDetailTableView::activeHeader() const {
  if (nHeaderType == 2 && pHeaderViewNew) return pHeaderViewNew.get();
  if (nHeaderType == 1 && pHeaderViewOld) return pHeaderViewOld.get();
  return pHeaderView.get();
}

double KVXUserStockDetailTableView::extraRowHeight() const { return nHeaderType == 2 ? 30 : 20; }

// The single source for the header's height: section 0, the frames in layoutSectionZero and the
// pop view position all rely on it. Each header type has its own sum.
double KVXUserStockDetailTableView::headerHeight() const {
  auto entry = marketEntry();
  if (nHeaderType == 2 && pHeaderViewNew) {
    const auto& h = *pHeaderViewNew;
    auto& sw = *kvxFuctionListObj::getShareInstance();
    const int32_t kind = pStockInfo ? pStockInfo->stockType() : 0;
    const bool held = pStockInfo && kvxJYLoginInfo::IsTradeStockInfo(pStockInfo->stockCode());
    // Counts the extra strips this header shows. A strip needs both a matching security and its
    // switch, so turning off a switch also takes its height away.
    int due = 0;
    if (h.bIsAHStock && sw.bShowAH()) ++due;
    if ((kind & 0xF00F) == 0x1005 && sw.bShowGZ()) ++due;
    if (kvxIsStockOptionKind(kind) && sw.bShowGGQQBDStock()) ++due;
    if (pStockInfo && kvxIsRepoCode(pStockInfo->stockCode(), kind) && sw.bShowZYHG()) ++due;
    return kvxUIStockDetailHeaderViewNew::HeightFor(fHeaderPriceHeight > 0 ? fHeaderPriceHeight : 80, held,
                                                    h.ayExchangeKeys.size(), due);
  }
  if (nHeaderType == 1 && pHeaderViewOld) {
    // The rate strip, the grid's first row and the handle; the other rows when expanded.
    return 60 + 40 + 10 + static_cast<double>(nSectionExHeight);
  }
  // The extra heights are 0 when their row is absent. A quote height of 100 with the 30 point
  // trade row and one 20 point row gives 150.
  double h = entry && entry->fQuoteHeight > 0 ? entry->fQuoteHeight : kHeaderHeight;
  h += fCurrnetTradeCCHeight + fCurrentAHHeight + fCurrentSBHeight + fCurrentBDHeight + fCurrentZYHGHeight;
  return h;
}

// Height of header, chart and vertical price area together, rounded down to whole points. A header
// of 110 and a chart of 290 without a price area make 400.
double KVXUserStockDetailTableView::sectionZeroHeight() const {
  auto& sw = *kvxFuctionListObj::getShareInstance();
  const bool level2 = kvxLevel2RightObj::kvxIsLevel2Right() >= 1;
  double P = 0;
  if (sw.nWuDangPosition() != 0) {
    P = verticalPriceHeight();
    if (level2) {
      auto entry = marketEntry();
      // fLevel2TenPriceHeight is zero or negative, so this addend can only shrink the area, as
      // happens when the ten price levels are folded away.
      P += (entry ? entry->fVerticalPriceHeightEx : 0) + fLevel2TenPriceHeight;
    }
  }
  return std::floor(headerHeight() + static_cast<double>(nTimeTechHeight) + P);
}

// Chooses the header type from the market entry, creates that header on first use and fills it.
// Frames and visibility are left to layoutSectionZero, which callers run afterwards.
void KVXUserStockDetailTableView::updateHeaders(bool request) {
  if (!pStockInfo) return;
  auto entry = marketEntry();
  const std::string kindKey = kvxTrendDetailConfig::GetKeyByStockType(static_cast<uint32_t>(pStockInfo->stockType()));
  // A missing entry gives type 0, so inside the branches for types 1 and 2 the entry is known to
  // exist and is read without a check.
  nHeaderType = entry ? entry->nQuoteType : 0;
  fHeaderPriceHeight = entry && entry->fQuoteHeight > 0 ? entry->fQuoteHeight : kHeaderHeight;
  auto self = std::dynamic_pointer_cast<kvxHqBaseViewDelegate>(selfPtr());
  const double W = bounds().size.width > 0 ? bounds().size.width : 375;
  if (nHeaderType == 2) {
    if (!pHeaderViewNew) {
      pHeaderViewNew = kvxHqBaseView::create<kvxUIStockDetailHeaderViewNew>();
      pHeaderViewNew->setKvxdelegate(self);
      pBackView->addSubview(pHeaderViewNew);
    }
    pHeaderViewNew->setShowKeys(entry->ayQuoteKeyEntries, entry->ayQuoteExchangeKeyEntries, kindKey);
    pHeaderViewNew->setQuoteShowType(entry->nQuoetShowType);
    pHeaderViewNew->setBShowUserStock(entry->bShowUserStock);
    pHeaderViewNew->setStockInfo(pStockInfo, request);
  } else if (nHeaderType == 1) {
    if (!pHeaderViewOld) {
      pHeaderViewOld = kvxHqBaseView::create<KVXUIStockDetailHeaderView>(cg::Rect(0, 0, W, 110));
      pHeaderViewOld->setClipsToBounds(true);
      pHeaderViewOld->setKvxdelegate(self);
      pBackView->addSubview(pHeaderViewOld);
    }
    // A new security starts collapsed. Flag and extra height are reset together because
    // headerHeight adds nSectionExHeight whatever the flag says.
    if (pHeaderViewOld->bExpand) {
      pHeaderViewOld->setBExpand(false);
      nSectionExHeight = 0;
    }
    pHeaderViewOld->setShowKeys(entry->ayQuoteKeyEntries, entry->ayQuoteExchangeKeyEntries, kindKey);
    pHeaderViewOld->setBShowUserStock(entry->bShowUserStock);
    pHeaderViewOld->setStockInfo(pStockInfo, request);
  }
  // The field-grid header follows every security (hidden under another type's header).
  if (entry && nHeaderType != 1 && nHeaderType != 2)
    pHeaderView->setShowKeys(entry->GetQuoteKeys(), entry->GetQuoteExchangeKeys(), kindKey);
  pHeaderView->setStockInfo(pStockInfo, request);
}

// Places the parts of section 0 from the current heights and shows only the header of the active
// type. It is safe to repeat, since unchanged frames and flags are not written again.
void KVXUserStockDetailTableView::layoutSectionZero() {
  if (!pBackView) return;
  const double w = bounds().size.width > 0 ? bounds().size.width : 375;
  const double h = headerHeight();
  const double C = sectionZeroHeight();
  // The table asks for this view on every layout pass: frames are set only when they
  // change, so that a pass does not schedule the next one.
  auto place = [](ui::View& v, const cg::Rect& r) {
    if (v.frame() != r) v.setFrame(r);
  };
  place(*pBackView, cg::Rect(0, 0, w, C));
  if (auto* header = activeHeader()) {
    place(*header, cg::Rect(0, 0, w, h));
    pBackView->bringSubviewToFront(header);
  }
  auto hide = [](ui::View& v, bool hidden) {
    if (v.isHidden() != hidden) v.setHidden(hidden);
  };
  hide(*pHeaderView, nHeaderType == 1 || nHeaderType == 2);
  if (pHeaderViewNew) hide(*pHeaderViewNew, nHeaderType != 2);
  if (pHeaderViewOld) hide(*pHeaderViewOld, nHeaderType != 1);
  if (pTimeTechView) {
    // Gives the chart its security when it has none yet, for instance after ClearData, which sets
    // the chart's pStockInfo to null.
    if (!pTimeTechView->pStockInfo && pStockInfo) pTimeTechView->setStockInfo(pStockInfo, bRequest);
    // The price area is what remains after header and chart. With a section of 490, a header of
    // 110 and a chart of 290, P is 90 and the chart view gets a frame of 380. A negative remainder
    // counts as 0.
    const double P = std::max(0.0, C - h - static_cast<double>(nTimeTechHeight));
    if (pTimeTechView->fVerticalPriceHeight != P) pTimeTechView->setFVerticalPriceHeight(P);
    place(*pTimeTechView, cg::Rect(0, h, w, std::max(0.0, C - h)));
  }
}

std::optional<double> KVXUserStockDetailTableView::heightForHeaderInSection(ui::TableView&, int64_t section) {
  if (section == 0) return sectionZeroHeight();
  auto g = groupAt(section);
  return g ? g->fSectionHeight : 0.0;
}

// The footer serves as the gap between sections; its view is transparent, so the background shows
// through.
std::optional<double> KVXUserStockDetailTableView::heightForFooterInSection(ui::TableView&, int64_t) {
  return kvxViewCornerSize().height;
}

ui::ViewPtr KVXUserStockDetailTableView::viewForFooterInSection(ui::TableView&, int64_t) {
  auto v = std::make_shared<ui::View>(cg::Rect());
  v->setBackgroundColor(cg::Color(0, 0, 0, 0));
  return v;
}

ui::ViewPtr KVXUserStockDetailTableView::viewForHeaderInSection(ui::TableView&, int64_t section) {
  if (section == 0) {
    layoutSectionZero();
    return pBackView;
  }
  auto g = groupAt(section);
  if (!g) return nullptr;
  // The bar is kept in its group, so a reload reuses it along with its selection. It also keeps
  // the frame and titles it was built with until pSegcontrolView is cleared.
  if (auto bar = std::dynamic_pointer_cast<ui::View>(g->pSegcontrolView)) return bar;
  std::vector<std::string> titles;
  for (const auto& s : g->aySections) titles.push_back(s->nsTitle);
  const cg::Rect barFrame(0, 0, bounds().size.width, g->fSectionHeight);
  auto seg = KVXSegSectionView::initWithFrame(barFrame, titles, std::dynamic_pointer_cast<kvxSegmentViewDelegate>(selfPtr()));
  SetCorner(*seg, 3, kvxViewCornerSize());
  // The tag carries the section number, offset by kSegmentBarTagBase, so that the section can be
  // recovered from the bar. The container gets the same tag below.
  seg->setTag(section + kSegmentBarTagBase);
  seg->setCurrentSelect(g->nCurrentIndex);
  const cg::Rect cf = g->fXMargin > 0 ? kvxDetailInset(barFrame, g->fXMargin, 0) : barFrame;
  auto container = std::make_shared<ui::View>(cf);
  // Inside the container the bar is placed from 0, 0, since the margin has already been applied to
  // the container itself.
  seg->setFrame(cg::Rect(0, 0, cf.size.width, cf.size.height));
  container->addSubview(seg);
  auto line1 = std::make_shared<ui::View>(cg::Rect(0, 0, cf.size.width, 0.5));
  auto line2 = std::make_shared<ui::View>(cg::Rect(0, cf.size.height, cf.size.width, 0.5));
  line1->setBackgroundColor(kvxThemeHQGridColor());
  line2->setBackgroundColor(kvxThemeHQGridColor());
  container->addSubview(line1);
  container->addSubview(line2);
  container->setTag(section + kSegmentBarTagBase);
  g->pSegcontrolView = container;
  return container;
}

// Tells the title only when the 80 point mark is crossed, with the member change remembering the
// side. Offsets 70, 85, 120, 60 give two updates: true at 85 and false at 60. Other scroll views
// that report here are ignored.
void KVXUserStockDetailTableView::scrollViewDidScroll(ui::ScrollView& scrollView) {
  if (&scrollView != pTableView.get()) return;
  const double y = scrollView.contentOffset().y;
  if (y >= 80 && !change) {
    change = true;
    ++nTitleMessages;
    if (stockDetailTittleView) stockDetailTittleView->updateUserStockTitle(true);
  } else if (y < 80 && change) {
    change = false;
    ++nTitleMessages;
    if (stockDetailTittleView) stockDetailTittleView->updateUserStockTitle(false);
  }
}

void KVXUserStockDetailTableView::kvxDetailHeader_OnTapClicked(KVXUIStockDetailHeaderView& header, bool expanded) {
  // The header already switched its state; the extra height is what its other rows need.
  const double x = header.GetNeedHeight();
  if (x <= 0) return;
  // Stored before the layout and the reload, because both read it through headerHeight. Collapsing
  // sets it to 0, which returns the header to its 110 points.
  nSectionExHeight = expanded ? static_cast<int64_t>(x) : 0;
  layoutSectionZero();
  if (auto e = marketEntry()) header.setBShowUserStock(e->bShowUserStock);
  if (pTableView) pTableView->reloadData();
  header.setNeedsDisplay();
}

// --- security changes --------------------------------------------------------------------

void KVXUserStockDetailTableView::takeDownSegmentViews(const kvxTrendDetailObjPtr& entry) {
  if (!entry) return;
  for (const auto& g : entry->aySections) {
    for (const auto& [key, value] : g->dictShowViews) {
      auto view = std::dynamic_pointer_cast<ui::View>(value.object());
      if (!view) continue;
      kvxperformSelector(view.get(), ns::Value("OnReturnBack"));
      kvxperformSelector(view.get(), ns::Value("setKvxDelegate:"), ns::Value());
      if (auto q = std::dynamic_pointer_cast<kvxHqBaseView>(view)) q->onSetViewRequest(false);
      view->removeFromSuperview();
    }
    g->dictShowViews = ns::Dictionary{};
  }
}

// Common path for both ways of setting a security. With now set, the page starts afresh at the top
// and may request data; without it, the page is only prepared, with no request and no scrolling.
void KVXUserStockDetailTableView::applyStockChange(const kvxStockInfoPtr& stock, bool request, bool now) {
  ensureConfig();
  // A kind change takes down the views of the entry shown so far: the new entry's views
  // may belong to the other pages of the screen.
  if (pStockInfo && stock && pStockInfo->stockType() != stock->stockType()) takeDownSegmentViews(marketEntry());
  // The old security has to stay in place until here, because marketEntry above reads pStockInfo
  // to find the entry whose views are removed.
  pStockInfo = stock;
  fPreTradeCCHeight = fCurrnetTradeCCHeight;
  fCurrnetTradeCCHeight = stock && kvxJYLoginInfo::IsTradeStockInfo(stock->stockCode()) ? 30 : 0;
  if (stockDetailTittleView) stockDetailTittleView->setPStockInfo(stock);
  if (kvxTitleTypeOne && stock) kvxTitleTypeOne->setCurrentStockInfo(stock->stockCode(), stock->stockName());
  if (pBottomView) pBottomView->setPStockInfo(stock);
  if (pHKStatusView) pHKStatusView->pStockInfo = stock;
  if (pTimeTechView) pTimeTechView->setCurrentStockArray(ayStocks);
  const bool hkRights = stock && bodyIsHongKong(static_cast<uint32_t>(stock->stockType())) &&
                        kvxFuctionListObj::getShareInstance()->nWuDangPosition() != 1 && kvxHKQuoteRights() > 0;
  // Hong Kong securities with quote rights get a chart of 365 points, unless the price position is
  // 1, where the prices have an area of their own. Others return to the height chosen in initdata,
  // such as 290 or 235.
  nTimeTechHeight = static_cast<int64_t>(hkRights ? 365 : fTimeTechViewHeight);
  if (!now) {
    reFrame();
    if (pTimeTechView) pTimeTechView->setPStockInfo(stock);
    updateHeaders(false);
    layoutSectionZero();
    return;
  }
  updateHeaders(request);
  if (stockDetailTittleView) stockDetailTittleView->SetDefaultState();
  // Reset before scrollToTop, so that the scroll callback finds the title already in its default
  // state and sends no further update.
  change = false;
  if (pTimeTechView) pTimeTechView->setStockInfo(stock, request);
  layoutSectionZero();
  scrollToTop();
  reFrame();
  if (pBottomView) pBottomView->setPStockInfo(stock);
}

// Null only drops the security; the table then counts one section, and headers and chart keep
// their content. Otherwise the change is applied at once, and rows are requested only if the
// caller asks and the view itself is active.
void KVXUserStockDetailTableView::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  if (!stock) {
    pStockInfo = nullptr;
    return;
  }
  applyStockChange(stock, request, true);
  dataArray.clear();
  ayStockType.clear();
  if (request && bRequest) onRequestData(false);
}

// The change runs later on the main queue, so pStockInfo still holds the old security when this
// returns. The weak pointer lets the view be destroyed in the meantime; the block then does
// nothing.
void KVXUserStockDetailTableView::setPStockInfo(const kvxStockInfoPtr& stock) {
  std::weak_ptr<kvxHqBaseView> weak = selfPtr();
  gcd::async(gcd::mainQueue(), [weak, stock] {
    if (auto self = std::dynamic_pointer_cast<KVXUserStockDetailTableView>(weak.lock())) self->applyStockChange(stock, false, false);
  });
}

void KVXUserStockDetailTableView::kvxSetOptionBDStock(const kvxStockInfoPtr& underlying) {
  if (pTimeTechView) kvxperformSelector(pTimeTechView.get(), ns::Value("setBDStockInfo:Request:"),
                                        ns::Value(std::static_pointer_cast<ns::Object>(underlying)), ns::Value(true));
}

std::optional<bool> KVXUserStockDetailTableView::kvxHqView_setTitleStatus(ui::View&, int64_t bits, int32_t kind) {
  // The titles take the kind first and the bits second, the reverse of this method's parameters.
  // Both are 64 bit unsigned there, so swapping them would still compile.
  if (stockDetailTittleView) stockDetailTittleView->setStockDetailInfo(static_cast<uint64_t>(kind), static_cast<uint64_t>(bits));
  if (kvxTitleTypeOne) kvxTitleTypeOne->setStockDetailInfo(static_cast<uint64_t>(kind), static_cast<uint64_t>(bits));
  return true;
}

void KVXUserStockDetailTableView::OnLevel2RightChanged() {
  if (pTimeTechView) kvxperformSelector(pTimeTechView.get(), ns::Value("OnLevel2RightChanged:"), ns::Value());
  fLevel2TenPriceHeight = 0;
  if (pTableView) pTableView->reloadData();
  if (kvxFuctionListObj::getShareInstance()->nWuDangPosition() == 1 && kvxStockPopView) {
    // The view has to leave its superview first, because kvxCloseVerticalDetail resets the pointer
    // to it.
    kvxStockPopView->removeFromSuperview();
    kvxCloseVerticalDetail();
  }
}

// Accepts only a reduction, and only for a security quoted with Level 2: -60 makes section 0
// shorter by 60, while a positive value restores the full height. The parameter hides the member
// of the same name used for the title.
void KVXUserStockDetailTableView::OnLevel2ShowOrHiddenTenPrice(double change) {
  fLevel2TenPriceHeight = change < 0 && pStockInfo && kvxUseLevel2Quote(pStockInfo) ? change : 0;
  if (pTableView) {
    // An empty update block makes the table ask for its heights again; the reload then fetches the
    // section views for them.
    pTableView->beginUpdates();
    pTableView->endUpdates();
    pTableView->reloadData();
  }
}

// --- requests and updates ------------------------------------------------------------------

void KVXUserStockDetailTableView::forEachShownSegmentView(
    const std::function<void(const kvxTrendDetailSectionObjPtr&, bool, ui::View&)>& f) {
  const int64_t n = numberOfSections();
  for (int64_t s = 1; s < n; ++s) {
    auto g = groupAt(s);
    if (!g) break;
    const std::string selected = std::to_string(g->nCurrentIndex);
    for (const auto& [key, value] : g->dictShowViews)
      if (auto v = std::dynamic_pointer_cast<ui::View>(value.object())) f(g, key == selected, *v);
  }
}

// Passes the request state down so that only what is on screen loads data: the header of the
// active type and the selected segment of each group. The others are switched off even when
// request is true.
void KVXUserStockDetailTableView::onSetViewRequest(bool request) {
  kvxHqBaseView::onSetViewRequest(request);
  if (pHeaderView) pHeaderView->onSetViewRequest(request && nHeaderType != 1 && nHeaderType != 2);
  if (pHeaderViewNew) pHeaderViewNew->onSetViewRequest(request && nHeaderType == 2);
  if (pHeaderViewOld) pHeaderViewOld->onSetViewRequest(request && nHeaderType == 1);
  if (pTimeTechView) pTimeTechView->onSetViewRequest(request);
  if (kvxStockPopView) kvxStockPopView->onSetViewRequest(request);
  forEachShownSegmentView([&](const kvxTrendDetailSectionObjPtr& g, bool selected, ui::View& v) {
    // The index is checked against the segments before it is used, and a web segment is kept off
    // because its type is kvxWebInfo.
    const bool on = request && selected && g->nCurrentIndex >= 0 &&
                    g->nCurrentIndex < static_cast<int64_t>(g->aySections.size()) &&
                    !ns::equalsIgnoreCase(g->aySections[static_cast<size_t>(g->nCurrentIndex)]->nsType, "kvxWebInfo");
    if (auto* q = dynamic_cast<kvxHqBaseView*>(&v)) q->onSetViewRequest(on);
  });
  if (request) onRequestData(false);
}

void KVXUserStockDetailTableView::onRequestDataAutoPush(const std::vector<std::string>& items) {
  if (!pTimeTechView) return;
  if (bRequest) {
    pTimeTechView->onRequestDataAutoPush(items);
    if (kvxFuctionListObj::getShareInstance()->nWuDangPosition() == 1 && kvxStockPopView) kvxStockPopView->onRequestDataAutoPush(items);
  } else if (bIsHoriViewShow()) {
    pTimeTechView->onRequestDataAutoPush(items);
  }
}

// Shows the strip for a Hong Kong security while the record reports an auction state above 0 and
// the switch is on. The strip's content is refreshed with each record, but the page is laid out
// again only when visibility changes.
void KVXUserStockDetailTableView::updateHKStatus(const TNewPriceData* record, const ns::Dictionary& values) {
  if (!pHKStatusView) return;
  const bool on = kvxFuctionListObj::getShareInstance()->bShowHKCASVCM();
  if (!on) {
    bIsHKStatusViewShow = false;
    return;
  }
  const bool want = pStockInfo && bodyIsHongKong(static_cast<uint32_t>(pStockInfo->stockType())) && record &&
                    kvxHKAuctionState(record) > 0;
  const cg::Rect b = bounds();
  const double T = titleHeight();
  cg::Rect f = pHKStatusView->frame();
  pHKStatusView->setFrame(cg::Rect(f.origin.x, b.origin.y + T, b.size.width, f.size.height));
  pHKStatusView->setTNewPriceData(record);
  pHKStatusView->UpDateContent(values);
  if (want != bIsHKStatusViewShow) {
    // Set before the animation because setFrame reads this flag to decide whether the table makes
    // room.
    bIsHKStatusViewShow = want;
    std::weak_ptr<kvxHqBaseView> weak = selfPtr();
    ui::View::animate(0.5, [weak, want, b, T] {
      auto self = std::dynamic_pointer_cast<KVXUserStockDetailTableView>(weak.lock());
      if (!self) return;
      // The strip's height has to be set before setFrame, which reads it back from the strip.
      // Showing it moves the table down by 30 points; a height of 0 gives them back.
      self->pHKStatusView->setFrame(cg::Rect(b.origin.x, b.origin.y + T, b.size.width, want ? 30 : 0));
      self->setFrame(self->frame());
    });
  }
}

void KVXUserStockDetailTableView::updateExtraRows(const ns::Dictionary& values) {
  if (!pStockInfo) return;
  auto& sw = *kvxFuctionListObj::getShareInstance();
  const int32_t kind = pStockInfo->stockType();
  const double rowH = extraRowHeight();
  bool changed = false;
  // Acts only when a flag flips, so the table is laid out again for a real change and not on each
  // quote.
  auto apply = [&](bool& flag, double& height, bool want) {
    if (flag == want) return;
    flag = want;
    height = want ? rowH : 0;
    changed = true;
  };
  // The A/H row depends on the quote itself, as a Stock_AH value above 0 is needed. The other rows
  // below follow from kind and code.
  apply(bIsAHStock, fCurrentAHHeight, sw.bShowAH() && ns::textDoubleValue(kvxQuoteValueText(values, "Stock_AH")) > 0);
  if (sw.bShowGZ()) apply(bIsSBStock, fCurrentSBHeight, (kind & 0xF00F) == 0x1005);
  else bIsSBStock = false;
  apply(bIsBDStock, fCurrentBDHeight, (kind & 0xFF00) == 0x6100);
  if (sw.bShowZYHG()) apply(bIsZYHGStock, fCurrentZYHGHeight, kvxIsRepoCode(pStockInfo->stockCode(), kind));
  else bIsZYHGStock = false;
  if (changed) reFrame();
}

// Spreads a new quote over the page. The delegate is informed last, after this page has been
// updated, and also receives the call when the page is inactive or the view has no price record.
std::optional<bool> KVXUserStockDetailTableView::UpdateData(ui::View& view) {
  const TNewPriceData* record = kvxDetailPriceRecordOf(view);
  // The neighbours' first answers leave the shared dictionary to the page on screen.
  if (!record || !bRequest) {
    if (auto d = kvxdelegate()) d->UpdateData(view);
    return true;
  }
  const ns::Dictionary values = KVXPriceData::dealNewPriceData(record, pStockInfo).value_or(ns::Dictionary{});
  updateHKStatus(record, values);
  updateExtraRows(values);
  // Published before the headers are refreshed, because updateContent is called without any
  // values.
  KVXPriceData::setStockDic(values);
  if (pHeaderView) pHeaderView->updateContent();
  if (pHeaderViewNew && nHeaderType == 2) {
    // The A/H strip is known only from the quote: the header grows or shrinks for it.
    const bool wasAH = pHeaderViewNew->bIsAHStock;
    pHeaderViewNew->updateContent();
    // Comparing the heights also catches strips other than A/H, such as those that depend on
    // switches. Without the new layout the header would keep a frame that no longer fits its rows.
    if (wasAH != pHeaderViewNew->bIsAHStock || pHeaderViewNew->frame().size.height != headerHeight()) {
      layoutSectionZero();
      if (pTableView) pTableView->reloadData();
    }
  }
  if (pHeaderViewOld && nHeaderType == 1) pHeaderViewOld->updateContent();
  if (stockDetailTittleView) {
    stockDetailTittleView->setPStockInfo(pStockInfo);
    stockDetailTittleView->updateContent();
  }
  if (pBottomView) pBottomView->setPStockInfo(pStockInfo);
  if (kvxFuctionListObj::getShareInstance()->nWuDangPosition() == 1 && kvxStockPopView && pTimeTechView)
    kvxperformSelector(kvxStockPopView.get(), ns::Value("UpdateData:"), ns::Value(std::static_pointer_cast<ns::Object>(pTimeTechView)));
  const int64_t n = numberOfSections();
  for (int64_t s = 1; s < n; ++s) {
    auto g = groupAt(s);
    if (!g) break;
    // Only the selected segment of each group is updated. It is given the chart view as the source
    // of the data, as is the pop view above.
    auto shown = std::dynamic_pointer_cast<ui::View>(g->dictShowViews.get(std::to_string(g->nCurrentIndex)).object());
    if (shown && pTimeTechView)
      kvxperformSelector(shown.get(), ns::Value("UpdateData:"), ns::Value(std::static_pointer_cast<ns::Object>(pTimeTechView)));
  }
  if (auto d = kvxdelegate()) d->UpdateData(view);
  return true;
}

std::optional<bool> KVXUserStockDetailTableView::kvxhqViewNeedsDisplay(ui::View& view) {
  // A native finance view grows with its content; the segment it sits under follows.
  auto h = kvxperformSelector(&view, ns::Value("GetFinaceViewHeight"));
  if (!h) return true;
  // The view is never made shorter than the window less 128 points. In a window 812 high the
  // minimum is 684, so a content height of 500 becomes 684 and one of 900 stays 900.
  const double height = std::max(h->doubleValue(), ui::Application::shared().keyWindow()
                                                       ? ui::Application::shared().keyWindow()->bounds().size.height - 128
                                                       : 0.0);
  if (height <= 0) return true;
  bool changed = false;
  const int64_t n = numberOfSections();
  for (int64_t s = 1; s < n; ++s) {
    auto g = groupAt(s);
    if (!g) break;
    for (const auto& [key, value] : g->dictShowViews) {
      if (value.object().get() != &view) continue;
      // The key is the segment's index as text, so the height goes to the segment that owns the
      // view, even if another one is selected by now.
      const int64_t at = ns::textIntegerValue(key);
      if (at >= 0 && at < static_cast<int64_t>(g->aySections.size()) && g->fRowHeight != height) {
        g->aySections[static_cast<size_t>(at)]->fRowHeight = height;
        changed = true;
      }
    }
  }
  if (changed && pTableView) pTableView->reloadData();
  return true;
}

void KVXUserStockDetailTableView::ClearData() {
  pStockInfo = nullptr;
  if (pTimeTechView) {
    pTimeTechView->pStockInfo = nullptr;
    pTimeTechView->onClearData();
  }
  if (pTrendView) pTrendView->onClearData();
}

// --- the quote pop view -------------------------------------------------------------------

double KVXUserStockDetailTableView::verticalPriceHeight() const {
  if (kvxFuctionListObj::getShareInstance()->nWuDangPosition() != 1) return 0;
  if (auto entry = marketEntry(); entry && entry->fVerticalPriceHeight > 0) return entry->fVerticalPriceHeight;
  return kDefaultVerticalPriceHeight;
}

// Slides the quote pop view up over the chart and locks scrolling here and in the delegate until
// kvxCloseVerticalDetail. If the pop view already exists, it is only moved to its place again and
// index is not used.
void KVXUserStockDetailTableView::kvxShowVerticalDetal(int64_t index) {
  if (kvxFuctionListObj::getShareInstance()->nWuDangPosition() != 1 || !pTimeTechView || !pTableView) return;
  pTimeTechView->kvxVerticalRequest(false);
  const double rows = fCurrentAHHeight + fCurrentSBHeight + fCurrentBDHeight + fCurrentZYHGHeight;
  const cg::Rect t = pTableView->frame();
  const double quote = headerHeight() - rows;
  if (!kvxStockPopView) {
    auto pop = kvxCreateObjectAs<kvxHqBaseView>("kvxStockQuotePopView");
    if (!pop) return;
    pop->setKvxdelegate(std::dynamic_pointer_cast<kvxHqBaseViewDelegate>(selfPtr()));
    kvxperformSelector(pop.get(), ns::Value("setPStockInfo:"), ns::Value(std::static_pointer_cast<ns::Object>(pStockInfo)));
    // Starts below its final place so that the animation can raise it. For a table at 64 with
    // height 553 and a header of 110, it starts at 653, under the table's end at 617.
    pop->setFrame(cg::Rect(0, t.size.height + quote + rows - 10, pTimeTechView->frame().size.width,
                           std::max(0.0, t.size.height - quote - rows + 10)));
    kvxperformSelector(pop.get(), ns::Value("setNCurrentIndex:"), ns::Value(index));
    kvxperformSelector(pop.get(), ns::Value("UpdateData:"), ns::Value(std::static_pointer_cast<ns::Object>(pTimeTechView)));
    pop->setStockInfo(pStockInfo, true);
    pop->onSetViewRequest(bRequest);
    if (bRequest) pop->onRequestData(true);
    addSubview(pop);
    kvxStockPopView = pop;
  }
  kvxperformSelector(dynamic_cast<ns::Object*>(kvxdelegate().get()), ns::Value("setScrollEnabled:"), ns::Value(false));
  pTableView->setScrollEnabled(false);
  // quote + rows adds up to headerHeight(), so the view ends 10 points above the header's lower
  // edge. With a table at 64 of height 553 and a header of 110, it lies at 164 with a height of
  // 453, ending at 617 like the table.
  const cg::Rect target(pTimeTechView->frame().origin.x, t.origin.y + quote + rows - 10, pTimeTechView->frame().size.width,
                        std::max(0.0, t.size.height - quote - rows + 10));
  std::weak_ptr<kvxHqBaseView> weak = selfPtr();
  ui::View::animate(0.35, [weak, target] {
    auto self = std::dynamic_pointer_cast<KVXUserStockDetailTableView>(weak.lock());
    if (!self) return;
    // The table returns to its top as well, since the pop view's position assumes that the header
    // is fully visible.
    self->pTableView->setContentOffset(cg::Point{0, -self->pTableView->contentInset().top}, true);
    if (self->kvxStockPopView) self->kvxStockPopView->setFrame(target);
  });
}

// Undoes the locks of kvxShowVerticalDetal and lets the chart request its prices again. It drops
// only the reference held here, so taking the pop view out of its superview is up to the caller.
void KVXUserStockDetailTableView::kvxCloseVerticalDetail() {
  if (kvxFuctionListObj::getShareInstance()->nWuDangPosition() != 1) return;
  kvxStockPopView.reset();
  if (pTableView) pTableView->setScrollEnabled(true);
  kvxperformSelector(dynamic_cast<ns::Object*>(kvxdelegate().get()), ns::Value("setScrollEnabled:"), ns::Value(true));
  if (pTimeTechView) pTimeTechView->kvxVerticalRequest(true);
}

// Makes the class and some of its methods reachable by name, for callers that use
// kvxperformSelector. The casts are static and rely on the selectors being called on objects of
// this class. Missing arguments are replaced by 0 or false.
void kvxRegisterStockDetailTableView() {
  kvxRegisterTimeTechViewNames();
  kvxRegisterHandicapView();
  kvxRegisterSelector("KVXUserStockDetailTableView", "kvxShowVerticalDetal:", [](ns::Object& o, const ns::Array& a) {
    static_cast<KVXUserStockDetailTableView&>(o).kvxShowVerticalDetal(a.empty() ? 0 : a[0].integerValue());
    return ns::Value();
  });
  kvxRegisterSelector("KVXUserStockDetailTableView", "kvxCloseVerticalDetail", [](ns::Object& o, const ns::Array&) {
    static_cast<KVXUserStockDetailTableView&>(o).kvxCloseVerticalDetail();
    return ns::Value();
  });
  kvxRegisterSelector("KVXUserStockDetailTableView", "dealWithDrawKLineScroll:", [](ns::Object& o, const ns::Array& a) {
    static_cast<KVXUserStockDetailTableView&>(o).dealWithDrawKLineScroll(!a.empty() && a[0].boolValue());
    return ns::Value();
  });
  kvxRegisterSelector("KVXUserStockDetailTableView", "kvxWebViewDidSetHeight:height:", [](ns::Object& o, const ns::Array& a) {
    // Without a view as the first argument the call is ignored; a missing height is passed on as
    // 0.
    if (auto v = a.empty() ? nullptr : std::dynamic_pointer_cast<ui::View>(a[0].object()))
      static_cast<KVXUserStockDetailTableView&>(o).kvxWebViewDidSetHeight(*v, a.size() > 1 ? a[1].doubleValue() : 0);
    return ns::Value();
  });
  kvxRegisterClass("KVXUserStockDetailTableView", "kvxHqBaseView", [] {
    return std::static_pointer_cast<ns::Object>(kvxHqBaseView::create<KVXUserStockDetailTableView>());
  });
}
