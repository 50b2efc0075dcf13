/*
 * Drives the K-line chart: it asks the server for bars, merges the answers into one ordered list
 * and feeds that list to the panes that draw it. A request goes out through requestFields and
 * sendRequest; its answer returns through OnCommNotify to dealParse, which updates the quote
 * records and the bars and has the view redrawn. First answers of cycle 0 are also written to a
 * file, which readParse passes through the same dealParse. File work runs on a serial queue and
 * its result returns to the main queue, where cacheGeneration_ tells whether it still belongs to
 * the current list.
 */
#include "kvxTechView.h"
#include "kvxTechIds.h"

#include <algorithm>
#include <cstring>

#include "KVXCSystermConfig.h"
#include "foundation/AppHome.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "kvxJYLoginInfo.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxQuoteParse.h"
#include "kvxTechSetting.h"
#include "kvxZJAccountInfo.h"
#include "ui/Controls.h"

namespace {

// The request's Hong Kong test also takes codes beginning with "H".
bool techViewIsHK(const kvxStockInfo& s) {
  const std::string& code = s.stockCode();
  return kvxIsHKKind(s.stockType()) || (!code.empty() && (code[0] == 'H' || code[0] == 'h'));
}

// Funds are kinds 113 to 116 and 0x4600 to 0x460F. Within them a low hex digit of 4 marks a money
// fund, for example 0x4604; 116 is 0x74 and so has that digit as well.
bool techViewIsFund(int32_t kind) { return (kind >= 113 && kind <= 116) || (kind & 0xFFF0) == 0x4600; }
bool techViewIsMoneyFund(int32_t kind) { return techViewIsFund(kind) && (kind == 116 || (kind & 0xF) == 4); }

// A code that can stand in a file name as it comes.
bool techViewSafeCode(const std::string& code) {
  // The code becomes part of a path in getTechPath, so separators and ".." are refused; otherwise
  // a code could lead out of the Tech folder.
  if (code.empty() || code.find("..") != std::string::npos) return false;
  // Taken as unsigned char because isalnum is undefined for negative values, which bytes of
  // non-ASCII text could give.
  for (unsigned char c : code)
    if (!(std::isalnum(c) || c == '.' || c == '_' || c == '-')) return false;
  return true;
}

}  // namespace

gcd::QueuePtr kvxTechCacheQueue() {
  // One serial queue for both writes and reads, so a read queued after a write starts when that
  // write is done.
  static gcd::QueuePtr q = gcd::createSerialQueue("filewrite");
  return q;
}

kvxTechView::kvxTechView(const cg::Rect& frame) : kvxHqBaseView(frame) {}

void kvxTechView::initdata() {
  kvxHqBaseView::initdata();
  std::memset(&PriceData, 0, sizeof PriceData);
  std::memset(&PriceDataEx, 0, sizeof PriceDataEx);
  std::memset(&techHead, 0, sizeof techHead);
  ayTechValue.clear();
  KLineCycleStyle = 0;
  setRequestNumber(0);
  bRequest = true;
  initViewParts();
}

std::shared_ptr<kvxTechObj> kvxTechView::makePane(int64_t number) {
  auto p = kvxHqBaseView::create<kvxTechObj>();
  // The delegate pointer shares ownership with the view's own pointer, so the view must already be
  // held by a shared_ptr when a pane is made.
  std::shared_ptr<kvxTechView> self = std::static_pointer_cast<kvxTechView>(selfPtr());
  p->setTechView(std::shared_ptr<kvxTechObjDelegate>(self, static_cast<kvxTechObjDelegate*>(self.get())));
  p->setKLineZhibiao(number);
  if (number != kvxTechIdPriceMA) p->fLeftMarginOfParam = fLeftMarginOfParam;
  p->bIsDrawParams = bShowTechParams;
  p->bShowLeftInSide = bShowLeftInSide;
  p->KLineCycleStyle = KLineCycleStyle;
  // The security may not be known yet; setStockInfo then gives the divisor to the panes that
  // exist.
  if (pStockInfo) p->lPriceDivisor = kvxPriceDivisor(pStockInfo->stockType());
  p->setNFirstDayPrice(nFirstDayPrice);
  // Under the buttons made before it: the bars never cover the zoom icons.
  insertSubview(p, 0);
  return p;
}

// The map is a set of bits: 1 is the price pane, 2 the volume pane, 4 the indicator pane. A pane
// is made the first time its bit is set and is afterwards just hidden or shown, so it keeps its
// state. Map 5 shows price and indicator, map 1 the price alone.
void kvxTechView::setTechMapNum(int64_t map) {
  KLineMapNum_ = map;
  if ((map & 1) && !TechObjPKLine) TechObjPKLine = makePane(kvxTechIdPriceMA);
  if ((map & 2) && !TechObjVol) TechObjVol = makePane(kvxTechIdVOL);
  if ((map & 4) && !TechObjMACD) TechObjMACD = makePane(KLineZhibiao_);
  if (TechObjPKLine) {
    // Style 3 goes to the last pane shown in the order price, volume, indicator, and style 2 to
    // those before it. With map 5 the price pane gets 2 and the indicator pane 3.
    TechObjPKLine->KLineAxisStyle = map == 1 ? 3 : 2;
    TechObjPKLine->setHidden(!(map & 1));
  }
  if (TechObjVol) {
    TechObjVol->KLineAxisStyle = (map & 4) ? 2 : 3;
    TechObjVol->setHidden(!(map & 2));
  }
  if (TechObjMACD) {
    TechObjMACD->KLineAxisStyle = 3;
    TechObjMACD->setHidden(!(map & 4));
  }
  // Applied again at the end because a pane made above has not had the current zoom yet.
  onSetTechZoom(kvxTechZoomLevel());
}

void kvxTechView::setKLineZhibiao(int64_t number) {
  // Kept even when no pane takes it now, since setTechMapNum makes the indicator pane with this
  // number later.
  KLineZhibiao_ = number;
  // The indicator pane has precedence; the volume pane takes the number when the map lacks bit 4.
  if ((KLineMapNum_ & 4) && TechObjMACD)
    TechObjMACD->setKLineZhibiao(number);
  else if ((KLineMapNum_ & 2) && TechObjVol)
    TechObjVol->setKLineZhibiao(number);
}

void kvxTechView::forEachPane(const std::function<void(kvxTechObj&)>& fn) {
  // Panes not made yet are skipped, but hidden ones are visited, so they are up to date when shown
  // again.
  for (auto* p : {TechObjPKLine.get(), TechObjVol.get(), TechObjMACD.get()})
    if (p) fn(*p);
}

void kvxTechView::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  TechCursorPoint = cg::Point();
  TechCursorDraw = false;
  forEachPane([](kvxTechObj& p) {
    p.KLineCursor = cg::Point();
    p.KLineDrawCursor = false;
  });
  if (stock && !stock->stockCode().empty()) {
    // Set before setTechMapNum, because makePane takes the price divisor from it. A null stock or
    // an empty code leaves the previous security in place.
    pStockInfo = stock;
    int32_t kind = stock->stockType();
    forEachPane([kind](kvxTechObj& p) { p.lPriceDivisor = kvxPriceDivisor(kind); });
    if (techViewIsFund(kind)) {
      setTechMapNum(1);
      // The price pane is told 1 for an ordinary fund, 2 for a money fund and 0 for everything
      // else.
      if (TechObjPKLine) TechObjPKLine->kLineOutFund = techViewIsMoneyFund(kind) ? 2 : 1;
      if (btnCycle) btnCycle->setHidden(true);
    } else {
      setTechMapNum(5);
      if (TechObjPKLine) TechObjPKLine->kLineOutFund = 0;
    }
  }
  if (!request) return;
  std::memset(&PriceData, 0, sizeof PriceData);
  // Must come before the request: it sets nStartPos to 0, from which requestFields derives both
  // the range and the caller number.
  onClearData();
  // Lifts a stop left by kvxStopRequest, or the new security would send no request.
  bRequest = true;
  onRequestData(true);
  if (KLineCycleStyle == 0)
    readParse();
  else
    setNeedsDisplay();
}

void kvxTechView::kvxChangeCycle(int64_t cycle) {
  KLineCycleStyle = cycle;
  forEachPane([cycle](kvxTechObj& p) { p.KLineCycleStyle = cycle; });
  onClearData();
  onRequestData(true);
  if (cycle == 0) readParse();
}

void kvxTechView::onClearData() {
  kvxHqBaseView::onClearData();
  // Disowns cache reads still under way; readParse compares this number before it uses its result.
  ++cacheGeneration_;
  nStartPos = 0;
  ayTechValue.clear();
  emptyText_.clear();
  series_ = kvxTechSeries();
  forEachPane([](kvxTechObj& p) { p.onClearData(); });
  TechCount = 0;
  onTechDataChanged();
}

// --- requests ---------------------------------------------------------------------------

int64_t kvxTechView::neededBars() {
  // The pane needing the most bars decides, and hidden panes do not count. When none gives at
  // least 1, 50 bars are requested.
  int64_t need = 0;
  forEachPane([&](kvxTechObj& p) {
    if (!p.isHidden()) need = std::max<int64_t>(need, p.getNeedNumber());
  });
  return need < 1 ? 50 : need;
}

ns::Dictionary kvxTechView::requestFields(bool paging, bool first) {
  int64_t need = neededBars();
  uint16_t counter = nextRequestNumber();
  int64_t cycle = KLineCycleStyle;
  // From the newest bar the caller number is the cycle plus one, so a first request of cycle 0
  // carries 1, the number dealParse looks for before it writes the cache. A page that starts
  // further back carries 0.
  int32_t caller = nStartPos == 0 ? static_cast<int32_t>(cycle + 1) : 0;
  // A refresh carries 12306, so that it is never taken for the cacheable first answer.
  if (!paging && !first) caller = 12306;
  auto tech = kvxTechSetting::getInstance();
  std::string index = std::to_string(cycle), volume;
  // Cycles 7 and 8 have a user-chosen length, which travels in Volume beside the index: a custom
  // day count of 2 sends index 7 with volume 2.
  if (cycle == 7) volume = std::to_string(tech->nTechCustomDay());
  if (cycle == 8) volume = std::to_string(tech->nTechCustomMin());
  if (!paging && cycle == 90) index = "8", volume = "120";
  if (paging && cycle == 9) index = "8", volume = "1";

  ns::Dictionary d;
  d.set("Reqno", kvxMakeReqnoWithToken(kvxReceiverKey(), counter, 0, 0, caller));
  d.set("StockCode", pStockInfo->stockCode());
  d.set("StartPos", std::to_string(nStartPos));
  // Counts from the newest bar, not from StartPos: with a start of 100 and 50 bars needed, 150 is
  // sent.
  d.set("MaxCount", std::to_string(nStartPos + need));
  d.set("NewMarketNo", std::to_string(pStockInfo->stockType()));
  d.set("StockNumIndex", "1");
  d.set("StockIndex", index);
  if (!volume.empty()) d.set("Volume", volume);
  if (!paging) {
    bool hk = techViewIsHK(*pStockInfo);
    if (hk || kvxUseLevel2Quote(pStockInfo)) d.set("level", "2");
    if (hk) kvxAddHKAccountFields(d);
  }
  d.set("Direction", "0");
  d.set("BankDirection", std::to_string(tech->nKLineChuQuan()));
  d.set("AccountIndex", "2");
  if (ns::logEnabled(8)) ns::logLine("ReqCount = " + d.get("MaxCount").stringValue());
  return d;
}

void kvxTechView::sendRequest(ns::Dictionary fields, bool show) {
  // Without a channel the request is dropped silently.
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("64", fields, show);
}

void kvxTechView::onRequestData(bool first) {
  if (!pStockInfo || pStockInfo->stockCode().empty()) return;
  // A stop holds back just the sending; the base class is still called below.
  if (bRequest) sendRequest(requestFields(false, first), first);
  kvxHqBaseView::onRequestData(first);
}

void kvxTechView::OnMovess(int64_t startPos) {
  if (!pStockInfo || pStockInfo->stockCode().empty()) return;
  nStartPos = startPos;
  // Sent whatever bRequest says, so older pages can be fetched while refreshing is stopped.
  sendRequest(requestFields(true, false), true);
}

void kvxTechView::kvxStopRequest(bool request) {
  // With a refresh interval of 0 the call is ignored and bRequest keeps its value.
  if (kvxTechSetting::getInstance()->nRequestTimer() != 0) bRequest = request;
}

std::optional<uint64_t> kvxTechView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer) return 0;
  if (!isOwnAnswer(answer)) return 0;
  dealParse(answer, false);
  if (answer->GetAction() == 64) {
    // A negative error number puts the server's own message in front of the text. Either text is
    // set even when bars exist, but the redraw below happens just for an empty chart.
    emptyText_ = answer->GetErrorNo() < 0 ? answer->GetErrorMessage() + "K线数据未能获取" : "暂无K线数据";
    if (ayTechValue.empty()) setNeedsDisplay();
  }
  return 0;
}

// --- answers ----------------------------------------------------------------------------

bool kvxTechView::dealParse(const std::shared_ptr<kvxNewMSParse>& answer, bool fromCache) {
  if (!answer || answer->GetAction() != 64) return true;
  int64_t caller = answerReqdef(*answer);
  auto text = [&](const char* name) { return answer->GetByName(name).value_or(""); };

  std::string bin = text("BinData");
  if (!bin.empty()) {
    kvxParseKLineHeadField(&techHead, bin);
    // The power becomes 10^power in an integer: beyond 9 it would overflow, so such a head
    // keeps the scale the pane has.
    int power = techHead.cDivisorPower;
    if (TechObjPKLine && power <= 9) TechObjPKLine->setDiv(power, techHead.cDecimals);
  }
  if (!pStockInfo) return true;
  std::string wt = text("WTAccount");
  if (!wt.empty()) {
    // The old name is kept for comparison, so the delegate hears of a change once and not with
    // each refresh.
    std::string before = pStockInfo->stockName();
    if (!kvxParsePriceData(&PriceData, wt)) ns::logIf(kvxLogBitError, "K线: 行情记录有误 " + pStockInfo->stockCode());
    std::string name = kvxPriceDataName(&PriceData);
    if (!name.empty()) {
      pStockInfo->setStockName(name);
      if (name != before)
        if (auto d = kvxdelegate()) d->kvxhqView_setStockCode(this, pStockInfo);
    }
  }
  std::string add = text("QuoteAdd");
  if (!add.empty()) kvxParseQuoteAddField(&PriceData, add, pStockInfo->stockType());
  std::string prop = text("StockProp");
  if (!prop.empty()) {
    pStockInfo->setStockProp(prop);
    // At most 9 bytes are copied into the record; a longer text is cut and a shorter one leaves
    // the remaining bytes alone.
    size_t n = std::min<size_t>(prop.size(), 9);
    std::memcpy(reinterpret_cast<uint8_t*>(&PriceData) + 238, prop.data(), n);
  }
  std::string contact = text("contactid");
  if (!contact.empty()) {
    nFirstDayPrice = ns::textIntValue(contact);
    forEachPane([this](kvxTechObj& p) { p.setNFirstDayPrice(nFirstDayPrice); });
  }
  // Must be known before the bars are read, since setdata multiplies by it: with a factor of 100 a
  // record volume of 25 becomes 2500. A missing text, or one not above 1, means 1.
  int32_t factor = 1;
  std::string vol = text("Volume");
  if (!vol.empty() && ns::textIntValue(vol) > 1) factor = ns::textIntValue(vol);
  std::string kind = text("NewMarketNo");
  if (kind.empty()) kind = text("stocktype");
  if (!kind.empty()) pStockInfo->setStockType(ns::textIntValue(kind));
  std::string comm = text("CommMode");
  if (!comm.empty()) pStockInfo->setStockCommMode(ns::textIntValue(comm));
  if (answer->GetByName("AnswerNo")) kvxParsePriceDataEx(&PriceDataEx, text("AnswerNo"));

  if (auto grid = answer->GetNSDataBase64("Grid"); grid && !grid->empty()) {
    // A torn last record is logged but does not reject the answer: 50 bytes still give two bars,
    // because the division below drops the rest.
    if (grid->size() % kvxKLineRecordSize != 0 && kvxLogEnabled(kvxLogBitErrorRecord))
      kvxWriteErrorRecord("kvxTechView.cpp", "dealParse", __LINE__, "K线数据解析错误");
    auto years = answer->GetNSDataBase64("price");
    auto money = answer->GetNSDataBase64("ChiCangL");
    bool hasYears = years && !years->empty();
    // Bars of an answer without years would sort before every held bar: they take the year
    // of the held bar of the same time, else of the newest held bar.
    uint16_t newestYear = ayTechValue.empty() ? 0 : ayTechValue.back()->uYear;
    size_t records = grid->size() / kvxKLineRecordSize;
    for (size_t i = 0; i < records; ++i) {
      auto bar = std::make_shared<kvxTechValue>();
      bar->nVolume = factor;
      bar->setdata(grid->data() + i * kvxKLineRecordSize);
      if (hasYears) {
        if (i < years->size()) bar->uYear = (*years)[i];
      } else {
        // newestYear was read before this loop started to append, so bars of this answer cannot
        // alter it.
        bar->uYear = newestYear;
        for (const auto& held : ayTechValue)
          if (held->ulTime == bar->ulTime) {
            bar->uYear = held->uYear;
            break;
          }
      }
      // The amounts are 4 bytes per bar. The test covers the whole entry, so a list that ends
      // early leaves the amount at 0.
      if (money && (i + 1) * 4 <= money->size()) {
        const uint8_t* p = money->data() + i * 4;
        // The bytes are joined unsigned and made signed at the end, so a high top byte is not
        // shifted into the sign bit of an int.
        int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
        // The factor is widened first, so the product is formed as a double: 100 times 50000 times
        // 1000 is 5000000000, too large for 32 bits.
        bar->nTotalMoney = static_cast<double>(factor) * v * 1000;
      }
      // Bars with a zero time or price are left out here, so the merge and the panes do not meet
      // them.
      if (bar->isVaild()) ayTechValue.push_back(std::move(bar));
    }
    // Has to run first: until it does, the new bars are unsorted, may repeat times, and are
    // missing from series_.
    onCacluteTechArray();
    CalculateValue();
    CalculateDrawIndex(1);
    setNeedsDisplay();
    onTechDataChanged();
  }

  // Read again because the answer may have changed the kind above.
  int32_t k = pStockInfo->stockType();
  std::string zxid = text("ZXID");
  bool hkLevels = kvxIsHKKind(k) && !kvxIsHKConnectExcludedKind(k);
  if (!zxid.empty() && hkLevels) kvxSetHKQuoteLevelCount(ns::textIntValue(zxid));
  if (auto account = kvxCurrentLoginAccount()) {
    if (!zxid.empty() && hkLevels) account->setNGGShowLevel(ns::textIntValue(zxid));
    // An answer without these fields leaves the account's earlier rights as they were.
    if (!text("Ggt_rights").empty()) account->setGgt_rights(text("Ggt_rights"));
    if (!text("Ggt_rightsEndDate").empty()) account->setGgt_rightsEndDate(text("Ggt_rightsEndDate"));
    kvxTakeHKQuoteLevelCount(account.get());
  }

  if (auto d = kvxdelegate()) {
    // A hidden view skips this update, while the title status below is reported in either case.
    if (!isHidden()) d->UpdateData(*this);
    d->kvxHqView_setTitleStatus(*this, GetStockTitleType(&PriceData, prop, k), k);
  }

  // An answer that came from the file is not written back, and caller 1 keeps other cycles,
  // refreshes and pages out. The lambda holds the answer, so it lives until the queue has written
  // it.
  if (!fromCache && caller == 1) {
    std::string path = getTechPath();
    if (!path.empty()) gcd::async(kvxTechCacheQueue(), [answer, path] { answer->WriteParse(path); });
  }
  return true;
}

std::string kvxTechView::getTechPath() const {
  if (!pStockInfo || !techViewSafeCode(pStockInfo->stockCode())) return "";
  // The kind is part of the name, so equal codes of different kinds get separate files.
  return ns::homeDirectory() + "/Library/Documents/Tech/" + pStockInfo->stockCode() + "_" +
         std::to_string(pStockInfo->stockType()) + ".data";
}

void kvxTechView::readParse() {
  // The switch counts only when the configuration object exists; without it the cache is read.
  if (KVXCSystermConfig::currentShareClass() && !KVXCSystermConfig::getBoolWithKey("kvxHQDataCache")) return;
  if (!pStockInfo) return;
  int32_t kind = pStockInfo->stockType();
  // Kinds 80 to 89 and 0x8000 to 0x8FFF do not read the cache and are just redrawn.
  if ((kind >= 80 && kind <= 89) || (kind & 0xF000) == 0x8000) {
    setNeedsDisplay();
    return;
  }
  std::string path = getTechPath();
  if (path.empty()) return;
  // A weak pointer, so a waiting read does not keep a closed view alive; the lock below then gives
  // null and the result is dropped.
  std::weak_ptr<kvxHqBaseView> weak = selfPtr();
  // Raised here as well, so that of two reads in a row just the later one is used.
  uint64_t generation = ++cacheGeneration_;
  gcd::async(kvxTechCacheQueue(), [weak, path, generation] {
    auto cached = std::make_shared<kvxNewMSParse>();
    cached->ReadParse(path);
    gcd::async(gcd::mainQueue(), [weak, cached, generation] {
      auto v = std::static_pointer_cast<kvxTechView>(weak.lock());
      // A cycle or security change since the read began makes these day bars another
      // list's: they would mix into the new one.
      if (v && generation == v->cacheGeneration_) v->dealParse(cached, true);
    });
  });
}

// --- panes and window -------------------------------------------------------------------

void kvxTechView::onCacluteTechArray() {
  kvxMergeTechValues(ayTechValue);
  // Rebuilt right after the merge, because the panes get both the list and the series from this
  // view and must see the same bars in both.
  series_ = kvxTechSeries(ayTechValue);
}

const kvxTechSeries* kvxTechView::kvxTechObjSeries(kvxTechObj&) { return &series_; }

const kvxTechValues& kvxTechView::kvxTechObjAyValue(kvxTechObj&) { return ayTechValue; }
ns::Value kvxTechView::kvxTechObjAyValueTime(kvxTechObj&) { return ns::Value(); }

kvxTechValuePtr kvxTechView::GetCurIndexTechValue() const {
  // The index can lie outside the list, for instance after the bars were cleared, so callers must
  // expect null.
  if (ayTechValue.empty() || TechCurIndex < 0 || TechCurIndex >= static_cast<int64_t>(ayTechValue.size()))
    return nullptr;
  return ayTechValue[static_cast<size_t>(TechCurIndex)];
}

std::string kvxTechView::GetHisDate(const ui::View& view, int64_t direction) {
  if (&view != this) return "";
  int64_t n = static_cast<int64_t>(ayTechValue.size());
  // Moves the shared index as well as reading it: 0 steps back, 1 steps forward, and other values
  // just read. At the ends it stays put, so with 3 bars index 2 remains 2. With no bars a forward
  // step gives -1, which the next test turns into an empty text.
  if (direction == 0) TechCurIndex = std::max<int64_t>(TechCurIndex - 1, 0);
  if (direction == 1) TechCurIndex = std::min<int64_t>(TechCurIndex + 1, n - 1);
  if (TechCurIndex < 0 || TechCurIndex >= n) return "";
  return std::to_string(ayTechValue[static_cast<size_t>(TechCurIndex)]->ulTime);
}

// Without a security the answer is false.
bool kvxTechView::isFund() const { return pStockInfo && techViewIsFund(pStockInfo->stockType()); }
bool kvxTechView::isMoneyFund() const { return pStockInfo && techViewIsMoneyFund(pStockInfo->stockType()); }
