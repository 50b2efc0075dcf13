// The detail page's section groups (segment bars, web, list and native content, the
// component list request and its answer, row taps and buttons) and its bottom-bar actions.
#include <algorithm>
#include <cstdio>

#include "BDIUtilities.h"
#include "KVXCSystermConfig.h"
#include "KVXInitReportMarketMenu.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUserStockDetailTableView.h"
#include "KVXUserStockTableViewCell.h"
#include "dispatch/Queue.h"
#include "foundation/Text.h"
#include "kvxAccountKind.h"
#include "kvxDetailSupport.h"
#include "kvxFuctionListObj.h"
#include "kvxHttpStringExt.h"
#include "kvxTechSetting.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxUIImagePrivate.h"
#include "kvxUIViewPrivate.h"
#include "kvxUserStock.h"
#include "kvxWebView.h"
#include "kvxlocalHTTPServer.h"

namespace {

// The content cell of a section: rounds its corners by its corner type.
class kvxDetailStockCell : public ui::TableViewCell {
 public:
  using ui::TableViewCell::TableViewCell;
  std::string className() const override { return "kvxDetailStockCell"; }
  // The corners are set after the base layout and again on each later pass, so they follow a
  // change of the cell's size. A corner type of 0 leaves the cell as it is.
  void layoutSubviews() override {
    ui::TableViewCell::layoutSubviews();
    if (nCornerType != 0) SetCorner(*this, static_cast<unsigned>(nCornerType), kvxViewCornerSize());
  }
  int64_t nCornerType = 12;
};

// A field of a row is either plain text or a dictionary with the text under "value"; both {"Code":
// "600001"} and {"Code": {"value": "600001"}} give "600001". A missing field, or a row that is no
// dictionary, gives an empty string.
std::string sectionRowText(const ns::Value& row, const char* key) {
  const ns::Dictionary* d = row.ifDictionary();
  if (!d) return {};
  const ns::Value v = d->get(key);
  if (const ns::Dictionary* inner = v.ifDictionary()) return inner->get("value").stringValue();
  return v.isText() ? v.text() : std::string();
}

// Returns null for a missing group and for an index outside the group's segments, so callers must
// test the result. It leaves a bad index alone; RequestInfo is what sets it back to 0.
kvxSectionObjPtr selectedSegment(const kvxTrendDetailSectionObjPtr& g) {
  if (!g || g->nCurrentIndex < 0 || g->nCurrentIndex >= static_cast<int64_t>(g->aySections.size())) return nullptr;
  return g->aySections[static_cast<size_t>(g->nCurrentIndex)];
}

std::string sectionCodeOf(const kvxStockInfoPtr& s) { return s ? kvxDetailWithoutBlanks(s->stockCode()) : std::string(); }

bool isHKIndexCode(const std::string& code) {
  return ns::equalsIgnoreCase(code, "HSI") || ns::equalsIgnoreCase(code, "HSCEI") || ns::equalsIgnoreCase(code, "HSCCI");
}

// The fourth "|" part of a menu entry's "MenuData", split at "#".
std::vector<std::string> menuDataPieces(const std::string& id) {
  // For example, "a|b|c|1101#20191" gives the pieces "1101" and "20191". A missing menu or entry,
  // or data with three parts or fewer, gives an empty list, which callers take as a sign to keep
  // their own defaults.
  auto menu = KVXInitReportMarketMenu::getShareInstance();
  if (!menu) return {};
  auto sub = menu->GetSubMenuById(std::nullopt, id);
  if (!sub) return {};
  const std::vector<std::string> parts = ns::componentsSeparatedByString(sub->get("MenuData").stringValue(), "|");
  if (parts.size() <= 3) return {};
  return ns::componentsSeparatedByString(parts[3], "#");
}

}  // namespace

// --- rows and cells --------------------------------------------------------------------------

int64_t KVXUserStockDetailTableView::numberOfSectionsInTableView(ui::TableView&) { return numberOfSections(); }

// Section 0 has no rows of its own; the groups start at section 1. The count is the segment's
// configured one and does not depend on how many rows an answer brought.
int64_t KVXUserStockDetailTableView::numberOfRowsInSection(ui::TableView&, int64_t section) {
  if (section == 0) return 0;
  auto s = selectedSegment(groupAt(section));
  return s ? s->fRowCount : 0;
}

// The selected segment decides the height. With an index out of range the first segment stands in,
// then the group's own height, and 41 when there is no group at all.
std::optional<double> KVXUserStockDetailTableView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  auto g = groupAt(ip.section);
  if (!g) return 41.0;
  if (auto s = selectedSegment(g)) return s->fRowHeight;
  if (g->aySections.empty()) return g->fRowHeight;
  return g->aySections[0]->fRowHeight;
}

// A list segment gets a stock row filled from dataArray. The other kinds get a plain cell whose
// content view is handed to RequestInfo, which puts the segment's cached or new view into it.
ui::TableViewCellPtr KVXUserStockDetailTableView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto g = groupAt(ip.section);
  auto s = selectedSegment(g);
  const std::string id = "cellId" + std::to_string(ip.section) + std::to_string(ip.row);
  if (s && ns::equalsIgnoreCase(s->nsType, "kvxReport")) {
    const std::string rowId = id + "_index";
    auto cell = table.dequeueAs<KVXUserStockTableViewCell>(rowId);
    if (!cell) {
      cell = std::make_shared<KVXUserStockTableViewCell>(rowId, ayShowCols,
                                                         KVXCSystermConfig::getShareClass()->getBoolWithKey("kvxHQTableUseGrid"),
                                                         true, false);
      readListParameters(s->nsURL);
      // This comes after the URL parameters are read, so that it wins over an action given there;
      // listStockCode picks the same number for this code.
      if (pStockInfo && pStockInfo->stockCode() == "899002") nReqAction = 20192;
    }
    cell->setNRowIndex(ip.row);
    cell->setNsSection(strSectionName);
    // Set on reused cells as well: the columns may have been read after the cell was built, or
    // have changed with another segment.
    cell->setShowColKeys(ayShowCols);
    // The number of rows comes from the configuration, so there can be more rows than the answer
    // has filled; this bound keeps the lookup inside dataArray.
    if (ip.row < static_cast<int64_t>(dataArray.size()))
      if (const ns::Dictionary* row = dataArray[static_cast<size_t>(ip.row)].ifDictionary()) cell->setContent(*row);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<kvxDetailStockCell>(table.dequeueReusableCellWithIdentifier(id));
  const double width = table.bounds().size.width;
  if (!cell) {
    cell = std::make_shared<kvxDetailStockCell>(ui::TableViewCellStyle::Default, id);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->setFrame(cg::Rect(0, 0, width, g ? g->fRowHeight : 41));
  }
  cell->setBackgroundColor(kvxThemeBackgroundColorHQ());
  cell->contentView()->setBackgroundColor(kvxThemeBackgroundColorHQ());
  const cg::Rect cb = cell->bounds();
  // Scrolling is off here, because the table is asking for a cell and must not be moved by that.
  // The group's current row height sizes the area that the segment's view will fill.
  if (g) RequestInfo(g, false, cg::Rect(cb.origin.x, cb.origin.y, width, g->fRowHeight), cell->contentView());
  cell->setBackgroundColor(kvxThemeBackgroundColorZX());
  return cell;
}

// --- segments --------------------------------------------------------------------------------

void KVXUserStockDetailTableView::kvxSegmentView_didSelectAtIndex(ui::View& sender, int64_t index) {
  // The bar carries its section in its tag, offset by kSegmentBarTagBase, which is how one handler
  // serves the bars of several groups.
  const int64_t section = sender.tag() - kSegmentBarTagBase;
  auto g = groupAt(section);
  if (!g || index < 0 || index >= static_cast<int64_t>(g->aySections.size())) return;
  // The index must be stored first, since RequestInfo reads the segment from it. There is no cell
  // yet, hence the empty rectangle and null container: web and native segments reload the table
  // and get their container from cellForRowAtIndexPath, while a list sends its request directly.
  g->nCurrentIndex = index;
  RequestInfo(g, true, cg::Rect(), nullptr);
}

// Expands "%@" to the URL-encoded code, "%d" and "%ld" to the kind, and "%%" to a percent sign.
// "p?c=%@&t=%d" with 600001 and 4353 becomes "p?c=600001&t=4353". The format is expanded by hand,
// so text from the configuration is never used as a real printf format.
std::string KVXUserStockDetailTableView::formatSegmentURL(const std::string& format, const std::string& code, int64_t kind) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    if (format.compare(i, 2, "%@") == 0) {
      out += kvxencodeURLStringEx(code);
      // The loop adds one itself, so the index moves by the placeholder's length less one.
      i += 1;
    } else if (format.compare(i, 2, "%d") == 0) {
      out += std::to_string(kind);
      i += 1;
    } else if (format.compare(i, 3, "%ld") == 0) {
      out += std::to_string(kind);
      i += 2;
    } else if (format.compare(i, 2, "%%") == 0) {
      out += '%';
      i += 1;
    } else {
      // An unknown placeholder, or a lone "%" at the end, discards the whole address; callers then
      // load no page instead of a half-filled one.
      return {};
    }
  }
  return out;
}

// Parameters that are missing or empty leave the fields as they were, so an earlier segment's
// action or direction stays in force. The columns are the exception: without "showcols" they
// return to the default three.
void KVXUserStockDetailTableView::readListParameters(const std::string& url) {
  const ns::Dictionary p = kvxNSMutableDictionarySeparatedByString(url, "&", true);
  auto text = [&](const char* key) { return p.get(key).isNull() ? std::string() : p.get(key).stringValue(); };
  if (!text("action").empty()) nReqAction = ns::textIntegerValue(text("action"));
  if (!text("direction").empty()) strDirection = text("direction");
  if (!text("accountindex").empty()) strAccountIndex = text("accountindex");
  if (!text("sectionname").empty()) strSectionName = text("sectionname");
  // The columns are separated by colons: "Name:NewPrice" gives two.
  if (!text("showcols").empty()) ayShowCols = ns::componentsSeparatedByString(text("showcols"), ":");
  else ayShowCols = {"Name", "NewPrice", "Range"};
}

void KVXUserStockDetailTableView::RequestInfo(const kvxTrendDetailSectionObjPtr& g, bool scroll, const cg::Rect& F,
                                              ui::View* V) {
  if (!g || g->aySections.empty() || !pStockInfo) return;
  // The index is repaired before it is used: 2 in a group of two segments becomes 0. The code
  // below can then index aySections without a further check.
  if (g->nCurrentIndex < 0 || g->nCurrentIndex >= static_cast<int64_t>(g->aySections.size())) g->nCurrentIndex = 0;
  auto S = g->aySections[static_cast<size_t>(g->nCurrentIndex)];
  const std::string key = std::to_string(g->nCurrentIndex);
  const cg::Rect E = kvxDetailInset(F, S->fXMargin, 0);
  const double h = S->fRowHeight;
  // Views are kept per segment under the index written as text, so switching back to a segment
  // finds its view again. X is null the first time.
  auto X = std::dynamic_pointer_cast<ui::View>(g->dictShowViews.get(key).object());
  const bool list = ns::equalsIgnoreCase(S->nsType, "kvxReport");
  if (ns::equalsIgnoreCase(S->nsType, "kvxWebInfo")) {
    // Without a container there is nowhere to put the view. The reload leads to
    // cellForRowAtIndexPath, which calls this method again with a content view.
    if (!V) {
      if (pTableView) pTableView->reloadData();
      return;
    }
    const std::string page = formatSegmentURL(S->nsURL, pStockInfo->stockCode(), pStockInfo->stockType());
    if (auto web = std::dynamic_pointer_cast<kvxWebView>(X)) {
      // A page already showing this stock is kept and merely placed in the new cell. For another
      // code the old load is stopped and its connections closed before the new address is set. The
      // comparison ignores case.
      if (!web->pStockInfo || !ns::equalsIgnoreCase(web->pStockInfo->stockCode(), pStockInfo->stockCode())) {
        web->stopLoad();
        web->closeAllHTTPWebView();
        if (!page.empty()) web->setWebURL(kvxlocalHTTPServer::getLocalHttpUrl(page));
      }
      web->scrollToTop();
      V->addSubview(web);
      V->bringSubviewToFront(web.get());
      // An empty rectangle keeps the old frame, so the view does not collapse to nothing.
      if (E.size.width > 0 && E.size.height > 0) web->setFrame(E);
      web->pStockInfo = pStockInfo;
    } else {
      auto created = kvxWebView::make(cg::Rect(E.origin.x, E.origin.y, E.size.width, h));
      SetCorner(*created, 12, kvxViewCornerSize());
      created->setKvxDelegate(std::dynamic_pointer_cast<kvxHTTPWebViewDelegate>(selfPtr()));
      // The table does the scrolling: the page reports its height through the delegate, and
      // OnReloadWebWithHeight makes the row tall enough to hold it.
      created->setScrollEnable(false);
      if (!page.empty()) created->setWebURL(kvxlocalHTTPServer::getLocalHttpUrl(page));
      V->addSubview(created);
      created->pStockInfo = pStockInfo;
      g->dictShowViews.set(key, ns::Value(std::static_pointer_cast<ns::Object>(std::shared_ptr<ui::View>(created))));
      X = created;
    }
  } else if (list) {
    // The parameters must be read before the request, which takes its action, direction and
    // account index from the fields set here.
    readListParameters(S->nsURL);
    onRequestData(true);
  } else if (ns::equalsIgnoreCase(S->nsType, "kvxFundFlow") || ns::equalsIgnoreCase(S->nsType, "kvxhqview")) {
    if (!V) {
      if (pTableView) pTableView->reloadData();
      return;
    }
    auto stockValue = ns::Value(std::static_pointer_cast<ns::Object>(pStockInfo));
    auto chartValue = ns::Value(std::static_pointer_cast<ns::Object>(pTimeTechView));
    if (X) {
      // The view is told of the stock and asked to fetch again only when the code has changed;
      // otherwise a redraw of the cell would repeat its request each time.
      if (auto q = std::dynamic_pointer_cast<kvxHqBaseView>(X);
          q && (!q->pStockInfo || !ns::equalsIgnoreCase(q->pStockInfo->stockCode(), pStockInfo->stockCode()))) {
        kvxperformSelector(q.get(), ns::Value("setPStockInfo:"), stockValue);
        q->onSetViewRequest(true);
        q->setStockInfo(pStockInfo, true);
        kvxperformSelector(q.get(), ns::Value("UpdateData:"), chartValue);
      }
      V->addSubview(X);
      V->bringSubviewToFront(X.get());
      if (E.size.width > 0 && E.size.height > 0) X->setFrame(E);
    } else if (auto made = kvxCreateObjectAs<ui::View>(S->nsURL)) {
      if (auto q = std::dynamic_pointer_cast<kvxHqBaseView>(made)) {
        if (kvxAutoPushSwitch.load() != 0) q->bAutoPush = true;
        q->setKvxdelegate(std::dynamic_pointer_cast<kvxHqBaseViewDelegate>(selfPtr()));
        q->onSetViewRequest(true);
        q->setStockInfo(pStockInfo, true);
        kvxperformSelector(q.get(), ns::Value("setPStockInfo:"), stockValue);
        q->setFrame(cg::Rect(E.origin.x, E.origin.y, E.size.width, h));
        kvxperformSelector(q.get(), ns::Value("UpdateData:"), chartValue);
      } else {
        made->setFrame(cg::Rect(E.origin.x, E.origin.y, E.size.width, h));
      }
      V->addSubview(made);
      g->dictShowViews.set(key, ns::Value(std::static_pointer_cast<ns::Object>(made)));
      X = made;
    }
  }
  // The group takes over the selected segment's height. The reload is queued because this code can
  // run while the table is asking for a cell, and a direct reload would re-enter it. On the next
  // pass the heights agree, so the reloads stop.
  if (h != g->fRowHeight) {
    g->fRowHeight = h;
    if (pTableView) gcd::async(gcd::mainQueue(), [weak = std::weak_ptr<ui::TableView>(pTableView)] {
      if (auto t = weak.lock()) t->reloadData();
    });
  }
  // At most one cached view of the group stays visible, and none when a list is selected. Hidden
  // web views leave the quote channel and hidden native ones stop requesting, so unseen segments
  // cause no traffic; a visible native view still waits for the page's own bRequest.
  for (const auto& [k, value] : g->dictShowViews) {
    auto v = std::dynamic_pointer_cast<ui::View>(value.object());
    if (!v) continue;
    const bool shown = !list && k == key;
    v->setHidden(!shown);
    if (auto web = std::dynamic_pointer_cast<kvxWebView>(v)) {
      auto ch = kvxMoblieStockComm::getSharehqInstance();
      if (ch) shown ? ch->addObj(web) : ch->removeObj(web);
    } else if (auto q = std::dynamic_pointer_cast<kvxHqBaseView>(v)) {
      q->onSetViewRequest(shown && bRequest);
    }
  }
  if (!scroll || !pTableView || !trendDetailConfig) return;
  auto entry = trendDetailConfig->GetSectionDetail(groupKey());
  const int64_t i = trendDetailConfig->GetSectionIndexWithObj(g, pStockInfo);
  if (!entry || i == kvxTrendDetailConfig::kNotFound) return;
  // Offsets are reckoned in whole points: the header's height, then the chart's, then the groups
  // in their order.
  const int64_t q = static_cast<int64_t>(headerHeight()), M = nTimeTechHeight;
  int64_t target = 0, tolerance = 0;
  if (i == 0) {
    // The accepted range runs from the middle of the chart to its end. With a header of 200 and a
    // chart of 300 that is 350 to 500, where 500 puts the group at the top of the table.
    target = q + M / 2;
    tolerance = M / 2;
  } else {
    // Later groups add the heights of those before them, but count half of the last one's row.
    // With 500 above, and one earlier group with a row of 400 and a bar of 40, the target is 740
    // and the tolerance 200; 940 is where the selected group begins.
    target = q + M;
    for (int64_t k = 0; k < i; ++k) {
      auto gk = entry->aySections[static_cast<size_t>(k)];
      auto sk = selectedSegment(gk);
      const int64_t rowH = static_cast<int64_t>(sk ? sk->fRowHeight : gk->fRowHeight);
      if (k == i - 1) {
        target += rowH / 2 + static_cast<int64_t>(gk->fSectionHeight);
        tolerance = rowH / 2;
      } else {
        target += rowH + static_cast<int64_t>(gk->fSectionHeight);
      }
    }
  }
  const double y = pTableView->contentOffset().y;
  // An offset already between the two limits is left alone, so choosing a segment in view does not
  // make the page jump. Otherwise the table moves to the nearer limit.
  if (y < static_cast<double>(target)) pTableView->setContentOffset(cg::Point{0, static_cast<double>(target)}, true);
  else if (y > static_cast<double>(target + tolerance))
    pTableView->setContentOffset(cg::Point{0, static_cast<double>(target + tolerance)}, true);
}

// --- the component list ------------------------------------------------------------------------

bool KVXUserStockDetailTableView::IsIndexMarket() const {
  if (!pStockInfo) return false;
  const int32_t t = pStockInfo->stockType();
  const int32_t high = (t >> 8) & 0xFF, low = t & 0xF;
  // Besides three single values, a kind counts as an index when its second byte is 0x11 to 0x1F
  // and its last digit 0 or 14: 0x1100 passes, 0x1101 does not. Sectors, 0x4660 to 0x466F, and
  // three Hong Kong codes pass too.
  const bool index = t == 16 || t == 32 || t == 90 || (high >= 0x11 && high <= 0x1F && (low == 0 || low == 14)) ||
                     (t & 0xFFF0) == 0x4660 || isHKIndexCode(sectionCodeOf(pStockInfo));
  if (!index) return false;
  auto s = selectedSegment(groupAt(1));
  // An index has a component list only while the first group shows a list segment. A page without
  // a selected segment there passes, so this check alone does not hold back the request.
  return !s || ns::equalsIgnoreCase(s->nsType, "kvxReport");
}

// Returns the StockCode to ask for and may also set nReqAction, so call it before reading the
// action. It uses pStockInfo without a check; onRequestData has made sure of it.
std::string KVXUserStockDetailTableView::listStockCode() {
  const int32_t t = pStockInfo->stockType();
  const std::string code = pStockInfo->stockCode();
  std::string stockCode;
  // Replaces the code and the action together, and only if the menu gives both. The callers below
  // therefore set their default code first and ignore the result.
  auto fromMenu = [&](const char* id) {
    auto pieces = menuDataPieces(id);
    if (pieces.size() < 2) return false;
    stockCode = pieces[0];
    nReqAction = ns::textIntegerValue(pieces[1]);
    return true;
  };
  // The mask drops the last hex digit, so 0x1200 and 0x120E take the same branch.
  switch (t & 0xFFF0) {
    case 0x1200:
      if (code == "399006") {
        stockCode = "120B";
        fromMenu("311");
      } else if (code == "399005") {
        stockCode = "1206";
        fromMenu("310");
      } else if (code == "899001") {
        stockCode = "1105,1205";
        fromMenu("346");
      } else if (code == "899002") {
        stockCode = "新三板_转让类型_做市";
        nReqAction = 20192;
      } else {
        stockCode = "1201,1206";
      }
      break;
    case 0x4660: stockCode = code; break;
    case 0x2300: {
      const std::string c = kvxDetailWithoutBlanks(code);
      const char* id = nullptr;
      const char* name = "";
      if (ns::equalsIgnoreCase(c, "HSI")) id = "608", name = "恒指成份";
      else if (ns::equalsIgnoreCase(c, "HSCEI")) id = "602", name = "国企股";
      else if (ns::equalsIgnoreCase(c, "HSCCI")) id = "603", name = "红筹股";
      // The group's name is the fallback when the menu has no such entry. An entry that exists
      // replaces it, even with an empty text, and its action piece is not used here.
      stockCode = name;
      if (id) {
        auto menu = KVXInitReportMarketMenu::getShareInstance();
        if (menu && menu->GetSubMenuById(std::nullopt, id)) {
          auto pieces = menuDataPieces(id);
          stockCode = pieces.empty() ? std::string() : pieces[0];
        }
      }
      // Sets this market's default before the general one below can apply. An action already given
      // by the segment's URL is kept in both places.
      if (nReqAction < 1) nReqAction = 20192;
      break;
    }
    default: stockCode = "1101"; break;
  }
  if (nReqAction < 1) nReqAction = 20191;
  return stockCode;
}

void KVXUserStockDetailTableView::onRequestData(bool show) {
  // Nothing is sent while requests are switched off, while the horizontal view is showing, or for
  // a stock without a component list.
  if (!bRequest || bIsHoriViewShow() || !pStockInfo || !IsIndexMarket()) return;
  // Must come before the send at the end, because it can change nReqAction.
  const std::string stockCode = listStockCode();
  // The counter is set back when it reaches 0xFFFF, before the next number is taken.
  if (requestNumber() == 0xFFFF) setRequestNumber(0);
  ns::Dictionary d;
  d.set("Reqno", ns::Value(kvxMakeReqno(*this, nextRequestNumber())));
  d.set("Direction", ns::Value(strDirection));
  d.set("AccountIndex", ns::Value(strAccountIndex));
  d.set("DeviceType", ns::Value("0"));
  d.set("StartPos", ns::Value("1"));
  d.set("NewMarketNo", ns::Value("0"));
  d.set("MaxCount", ns::Value("30"));
  d.set("StockCode", ns::Value(stockCode));
  d.set("Lead", ns::Value("1"));
  lastListRequest = d;
  // Registering comes before sending, so that the page is already known to the channel when the
  // answer arrives.
  registerOnQuoteChannel();
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction(std::to_string(nReqAction), d, show);
}

// Returns 0 for an answer that belongs to another view and 1 for one of its own, including those
// whose action is not the list's.
std::optional<uint64_t> KVXUserStockDetailTableView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer || !isOwnAnswer(answer)) return 0;
  const int64_t action = answer->GetAction();
  // Rows under open buttons are not reloaded under the user's finger.
  bNOFresh = false;
  if (pTableView)
    for (const auto& c : pTableView->visibleCells())
      if (c->isShowingActions()) bNOFresh = true;
  if (action == 20191 || action == nReqAction) {
    // The old rows go before the answer is read, so an answer without rows leaves an empty list
    // and not the previous one.
    dataArray.clear();
    ayStockType.clear();
    ns::Array rows;
    std::vector<std::string> kinds;
    GetHQRecevData(*answer, &rows, &kinds);
    if (!rows.empty()) {
      dataArray = rows;
      ayStockType = kinds;
      // A sector's list leads with the sector itself.
      if (pStockInfo && (pStockInfo->stockType() & 0xFFF0) == 0x4660) {
        // Both arrays lose their first entry together, because a row and its kind are matched by
        // position. The enclosing check guarantees that there is a row to remove.
        dataArray.erase(dataArray.begin());
        if (!ayStockType.empty()) ayStockType.erase(ayStockType.begin());
      }
    }
  }
  // The new data is stored even when the reload is held back; a later answer or reload will show
  // it. The check on the number of sections keeps section 1 from being reloaded where it does not
  // exist.
  if (!bNOFresh && pTableView && pTableView->numberOfSections() > 1) pTableView->reloadSections({1});
  return 1;
}

void KVXUserStockDetailTableView::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  if (!IsIndexMarket() || ip.section < 1) return;
  // The table may show more rows than were received, and the kinds may be fewer than the rows; a
  // tap beyond either one is ignored.
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(dataArray.size()) || ip.row >= static_cast<int64_t>(ayStockType.size())) return;
  const ns::Value& row = dataArray[static_cast<size_t>(ip.row)];
  auto stock = std::make_shared<kvxStockInfo>();
  stock->setStockName(sectionRowText(row, "Name"));
  stock->setStockCode(sectionRowText(row, "Code"));
  // An empty kind is not written, so the stock keeps its initial type and is not given the number
  // an empty text would convert to.
  if (!ayStockType[static_cast<size_t>(ip.row)].empty())
    stock->setStockType(static_cast<int32_t>(ns::textIntegerValue(ayStockType[static_cast<size_t>(ip.row)])));
  const std::string mode = sectionRowText(row, "StockCommMode");
  if (!mode.empty()) stock->setStockCommMode(static_cast<int32_t>(ns::textIntegerValue(mode)));
  // The whole list travels with the tapped stock as the second argument.
  KVXUIBaseVCMsg::OnMsg(12051, ns::Value(std::static_pointer_cast<ns::Object>(stock)), ns::Value(dataArray));
}

std::vector<ui::TableViewRowActionPtr> KVXUserStockDetailTableView::editActionsForRowAtIndexPath(ui::TableView&,
                                                                                               const ui::IndexPath& ip) {
  auto s = selectedSegment(groupAt(ip.section));
  if (!s || !ns::equalsIgnoreCase(s->nsType, "kvxReport")) return {};
  // The button handlers hold the page weakly: they belong to rows of its own table, and a strong
  // pointer could keep the page alive through them.
  std::weak_ptr<kvxHqBaseView> weak = selfPtr();
  std::vector<ui::TableViewRowActionPtr> out;
  // The position of a title is the index onRowButton uses for its message: 0 buys, 1 sells and 2
  // sets an alert. Change the two arrays together.
  const char* titles[] = {"买入", "卖出", "预警"};
  for (int64_t i = 0; i < 3; ++i)
    out.push_back(std::make_shared<ui::TableViewRowAction>(ui::TableViewRowAction::Style::Normal, titles[i],
                                                           [weak, i](ui::TableViewRowAction&, const ui::IndexPath& p) {
                                                             if (auto self = std::dynamic_pointer_cast<KVXUserStockDetailTableView>(weak.lock()))
                                                               self->onRowButton(p.row, i);
                                                           }));
  return out;
}

void KVXUserStockDetailTableView::onRowButton(int64_t row, int64_t index) {
  // The row is checked again at the time of the press, since an answer may have shortened the list
  // while the buttons were open.
  if (row >= 0 && row < static_cast<int64_t>(dataArray.size()) && index >= 0 && index <= 2) {
    const ns::Value& r = dataArray[static_cast<size_t>(row)];
    auto stock = std::make_shared<kvxStockInfo>();
    stock->setStockName(sectionRowText(r, "Name"));
    stock->setStockCode(sectionRowText(r, "Code"));
    if (row < static_cast<int64_t>(ayStockType.size()))
      stock->setStockType(static_cast<int32_t>(ns::textIntegerValue(ayStockType[static_cast<size_t>(row)])));
    static constexpr int64_t kMsgs[] = {3803, 3804, 10419};
    KVXUIBaseVCMsg::OnMsg(kMsgs[index], ns::Value(std::static_pointer_cast<ns::Object>(stock)), ns::Value());
  }
  // Runs for a bad row or index too, so the open buttons close in either case.
  if (pTableView) pTableView->setEditing(false, true);
}

void KVXUserStockDetailTableView::onRowScrollState(bool centre) {
  (centre ? centerCount : nonCenCount) += 1;
  // Rows swiped open and rows closed again are counted separately, and refreshing is held back
  // while the counts differ. Two opened and one closed gives 2 against 1, still held; the second
  // closing makes them equal.
  bNOFresh = centerCount != nonCenCount;
}

// --- web page heights -------------------------------------------------------------------------

void KVXUserStockDetailTableView::OnReloadWebWithHeight(double height, ui::View& web) {
  if (height <= 0) return;
  bool changed = false;
  const int64_t n = numberOfSections();
  // Looks for the page among the cached views of the groups, which start at section 1.
  for (int64_t s = 1; s < n; ++s) {
    auto g = groupAt(s);
    if (!g) break;
    for (const auto& [key, value] : g->dictShowViews) {
      // Hidden pages are passed over, so a segment not on show can't resize the row. Skipping an
      // unchanged height keeps a page that reports the same size again from causing another
      // reload.
      if (value.object().get() != &web || web.isHidden() || g->fRowHeight == height) continue;
      const int64_t at = ns::textIntegerValue(key);
      // The key is the segment's index. Its height must change along with the group's, or the next
      // RequestInfo would see a difference and put the old height back.
      if (at >= 0 && at < static_cast<int64_t>(g->aySections.size())) g->aySections[static_cast<size_t>(at)]->fRowHeight = height;
      g->fRowHeight = height;
      changed = true;
    }
  }
  if (changed && pTableView) gcd::async(gcd::mainQueue(), [weak = std::weak_ptr<ui::TableView>(pTableView)] {
    if (auto t = weak.lock()) t->reloadData();
  });
}

void KVXUserStockDetailTableView::kvxWebViewDidSetHeight(ui::View& web, double height) {
  if (height > 0) OnReloadWebWithHeight(height, web);
}

void KVXUserStockDetailTableView::kvxWebViewDidFinishLoad(ui::View& web, bool) {
  std::weak_ptr<ui::View> page = std::static_pointer_cast<ui::View>(web.shared_from_this());
  std::weak_ptr<kvxHqBaseView> weak = selfPtr();
  // The page is measured 800 milliseconds after loading, to give its content time to take its
  // final size. Both pointers are weak because the page or the view may be gone by then.
  gcd::after(std::chrono::milliseconds(800), gcd::mainQueue(), [weak, page] {
    auto self = std::dynamic_pointer_cast<KVXUserStockDetailTableView>(weak.lock());
    auto w = page.lock();
    if (!self || !w) return;
    w->sizeToFit();
    double h = w->bounds().size.height;
    // For a scroll view the content size replaces the bounds, which show just the visible part.
    if (auto* sv = dynamic_cast<ui::ScrollView*>(w.get())) h = sv->contentSize().height;
    self->OnReloadWebWithHeight(h, *w);
  });
}

// --- the bottom bar ------------------------------------------------------------------------------

std::optional<std::string> KVXUserStockDetailTableView::tradeLinkText(int64_t tag, const std::string& code) {
  // The inner link is encoded as a whole, so that its own "?" and "=" are not read as part of the
  // outer query. Numbers without a link give no value, and onBottomAction goes on to handle them
  // itself.
  if (tag == 12340) return "10090/?url=" + kvxencodeURLStringEx("http://tradeaction:12340/?url=kvxurl_pt_withdraw_detail");
  if (tag == 15120)
    return "10090/?logintype=2&&url=" + kvxencodeURLStringEx("http://tradeaction:15120/?url=kvxurl_xy_withdraw_detail");
  // The range leaves out 17614 and 17615, which go the ordinary way.
  if ((tag >= 17610 && tag <= 17613) || tag == 17616 || tag == 17617) {
    // The code is encoded inside the inner link too: it came from outside.
    const std::string inner = "http://tradeaction:" + std::to_string(tag) + "/?optioncode=" + kvxencodeURLStringEx(code);
    return "10090/?logintype=8&&url=" + kvxencodeURLStringEx(inner);
  }
  return std::nullopt;
}

std::string KVXUserStockDetailTableView::quickOrderLoginType(int64_t tag) {
  return kvxAccountKindOf(tag) == kvxAccountKind::Credit ? "2" : "1";
}

// Numbers not listed give an empty id, and sendAnalytics then sends nothing.
std::string KVXUserStockDetailTableView::analyticsEventId(int64_t tag) {
  switch (tag) {
    case 10419: return "hangqing_early_warning";
    case 12310: return "hangqing_buy";
    case 12311: return "hangqing_sell";
    case 15010: return "hangqing_financing_buy";
    case 15011: return "hangqing_financing_sell";
    case 15012: return "hangqing_financing_normal_buy";
    case 15013: return "hangqing_financing_normal_sell";
    case 15014: return "hangqing_financing_buyquan";
    case 15015: return "hangqing_financing_sellquan";
    case 12340: return "hangqing_kill_an_order";
    default: return {};
  }
}

void KVXUserStockDetailTableView::sendAnalytics(int64_t tag) {
  const std::string id = analyticsEventId(tag);
  if (id.empty() || !pStockInfo) return;
  auto menu = KVXInitReportMarketMenu::initShareInstance();
  ns::Dictionary params{{"iid", ns::Value(pStockInfo->stockCode())},
                        {"name", ns::Value(pStockInfo->stockName())},
                        {"market_id", ns::Value(menu ? menu->GetMarketNameByType(pStockInfo->stockType()) : std::string())}};
  BDIUtilities::shareInstance().sendBDIEvent("MEvent", ns::Dictionary{{"id", ns::Value(id)}, {"params", ns::Value(params)}});
}

void KVXUserStockDetailTableView::OnBottomOperateButtonClick(ui::Button& button) { onBottomAction(button.tag(), &button); }

// The button may be null, and so may the stock: messages then carry a null value and links an
// empty code.
void KVXUserStockDetailTableView::onBottomAction(int64_t n, ui::Button* button) {
  const ns::Value stock = pStockInfo ? ns::Value(std::static_pointer_cast<ns::Object>(pStockInfo)) : ns::Value();
  const std::string code = pStockInfo ? pStockInfo->stockCode() : std::string();
  // 12340 has a link as well, but is left to its own case below, where the event is sent before
  // the message.
  if (auto link = tradeLinkText(n, code); link && n != 12340) {
    KVXUIBaseVCMsg::OnMsg(3100, ns::Value(*link), ns::Value());
    return;
  }
  switch (n) {
    case 10055:
      kvxperformSelector(dynamic_cast<ns::Object*>(kvxdelegate().get()), ns::Value("OnShareStock:"), ns::Value());
      return;
    case 10101: {
      if (!pStockInfo) return;
      const ns::Dictionary d = pStockInfo->GetStockDict();
      bool added = false;
      // A negative index means the stock is not on the watch list. The flag stays false after a
      // removal and after an addition that failed, so both show the icon for adding.
      if (kvxUserStock::IndexUserStock(d) < 0) added = kvxUserStock::AddUserStock(d);
      else kvxUserStock::DelUserStock(d);
      if (button)
        if (auto* image = dynamic_cast<ui::ImageView*>(button->viewWithTag(39321)))
          image->setImage(imageKvxNamed(added ? "kvxQuickDel.png" : "kvxQuickAdd.png"));
      // The bar redraws its watch-list item for the new membership.
      if (pBottomView) pBottomView->setPStockInfo(pStockInfo);
      return;
    }
    case 10419:
      sendAnalytics(n);
      KVXUIBaseVCMsg::OnMsg(10419, stock, ns::Value());
      return;
    case 12340:
      sendAnalytics(n);
      KVXUIBaseVCMsg::OnMsg(3100, ns::Value(*tradeLinkText(12340, code)), ns::Value());
      return;
    default: break;
  }
  // Trade numbers are reported once here, whether the quick order panel or the full form takes
  // them.
  if (n == 12310 || n == 12311 || (n >= 15010 && n <= 15015)) {
    sendAnalytics(n);
    // The quick order panel takes the trade numbers when it is switched on and set (it passes
    // the login gates itself); else the full form opens.
    if (auto q = kvxperformClassSelector("kvxQuickStockBuySellView", "OnTradeBar:stockCode:delegate:",
                                         {ns::Value(n), ns::Value(code), ns::Value(std::static_pointer_cast<ns::Object>(selfPtr()))});
        q && q->boolValue())
      return;
  }
  // The button's number is itself the message. Trade numbers that the panel did not accept arrive
  // here along with those that have no case above.
  KVXUIBaseVCMsg::OnMsg(n, stock, ns::Value());
}
