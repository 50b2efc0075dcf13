/*
 * Requests minute data for a security and its optional overlay, decodes the answers and turns them
 * into display text. onRequestData sends both requests under action 20109, and OnCommNotify
 * separates the answers by caller number: below 4660 they go to dealParse, otherwise to
 * dealParseForAddStock. TrendHead with ayTrendValues, and TrendHeadAdd with ayTrendValuesEx, form
 * two parallel sets in which prices are integers scaled by the head's divisor power. A complete
 * main answer is also written to a file, which setStockInfo reads back through dealParse unless a
 * live answer arrives first. GetCurrentTendData and getScalSize read the resulting state.
 */
#include "kvxTrendView.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "KVXCSystermConfig.h"
#include "KVXUIFundFlowsView.h"
#include "dispatch/Queue.h"
#include "foundation/AppHome.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "graphics/Text.h"
#include "kvxDetailView.h"
#include "kvxJYLoginInfo.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxPriceView.h"
#include "kvxQuoteFormat.h"
#include "kvxQuoteParse.h"
#include "kvxSelector.h"
#include "kvxTechSetting.h"
#include "kvxUIBaseViewDelegate.h"
#include "kvxZJAccountInfo.h"
#include "ui/Controls.h"

namespace {

// Counts cache reads and writes that are queued or running. It is atomic because it is raised on
// the calling thread and lowered on the file queue.
std::atomic<int> g_trendPendingCacheWork{0};

// Hosts made from configuration, and the trade-login messages that reach views by name.
[[maybe_unused]] const bool kTrendViewClass =
    kvxRegisterClass("kvxTrendView", "kvxHqBaseView", [] { return kvxHqBaseView::create<kvxTrendView>(); });
[[maybe_unused]] const bool kTrendViewTradeLogin =
    kvxRegisterSelector("kvxTrendView", "OnTradeLoginSuccess", [](ns::Object& self, const ns::Array&) {
      static_cast<kvxTrendView&>(self).OnTradeLoginSuccess(0, 0);
      return ns::Value();
    });
// The handler passes on the second argument of the message; with fewer than two arguments it
// passes 0.
[[maybe_unused]] const bool kTrendViewDealLogin =
    kvxRegisterSelector("kvxTrendView", "OnDealLoginSucc", [](ns::Object& self, const ns::Array& args) {
      static_cast<kvxTrendView&>(self).OnDealLoginSucc(args.size() > 1 ? static_cast<uint64_t>(args[1].integerValue()) : 0, 0);
      return ns::Value();
    });

// One minute is three 32-bit words: price offset, average offset and volume.
constexpr size_t kTrendRecordSize = 12;

std::string trendFormat2(int a, int b) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", a, b);
  return buf;
}

// Bytes at the end that do not fill a word are dropped, so 10 bytes give 2 values.
std::vector<int32_t> trendWords(const ns::Data& d) {
  std::vector<int32_t> out(d.size() / 4);
  for (size_t i = 0; i < out.size(); ++i) out[i] = kvxRecordI32(d.data(), i * 4);
  return out;
}

// A code starting with H counts whatever the kind says, so a security known by code alone, such as
// HSI with kind 0, still gets the Hong Kong request fields.
bool trendIsHKRequestKind(int32_t kind, const std::string& code) {
  return kvxIsHKKind(kind) || (!code.empty() && (code[0] == 'H' || code[0] == 'h'));
}

}  // namespace

// --- helpers ------------------------------------------------------------------------------

int32_t kvxTrendTimeData(std::string_view text) {
  // Gives minutes since midnight, so "09:30" is 570. Text without a colon gives 0.
  auto parts = ns::componentsSeparatedByString(text, ":");
  if (parts.size() < 2) return 0;
  return ns::textIntValue(parts[0]) * 60 + ns::textIntValue(parts[1]);
}

// Walks the start and end pairs, subtracting the minutes already passed. With
// "09:30|11:30|13:00|15:00|", position 120 is still 11:30, 121 is 13:01 and 240 is 15:00. A
// negative position or one beyond the last session gives "".
std::string kvxTrendTimeOfPos(std::string_view periods, int64_t maxCount, int64_t pos) {
  auto parts = ns::componentsSeparatedByString(periods, "|");
  while (!parts.empty() && parts.back().empty()) parts.pop_back();  // the "|" after the last time
  if (parts.size() < 2 || pos < 0) return "";
  int64_t total = 0;
  for (size_t k = 0; k + 1 < parts.size() && total <= maxCount; k += 2) {
    int32_t start = kvxTrendTimeData(parts[k]), end = kvxTrendTimeData(parts[k + 1]);
    int64_t length = end - start;
    // A session whose end is not after its start runs past midnight: 21:00 to 02:30 is 150 - 1260
    // + 1440 = 330 minutes. The modulo 24 below then turns minute 1460 into "00:20".
    if (end <= start) length += 1440;
    if (total + length >= pos) {
      int64_t minute = start + (pos - total);
      return trendFormat2(static_cast<int>((minute / 60) % 24), static_cast<int>(minute % 60));
    }
    total += length;
  }
  return "";
}

// "20240105" becomes "星期五", a line break and "2024-01-05". Text that cannot be split into three
// parts comes back unchanged, and an impossible date comes back joined by dashes without a
// weekday.
std::string kvxTrendWeekDayByDate(std::string_view date, std::string_view separator) {
  std::string y, m, d;
  if (separator.empty()) {
    if (date.size() < 8) {
      ns::logIf(kvxLogBitError, "传入日期格式错误!");
      return std::string(date);
    }
    y = date.substr(0, 4), m = date.substr(4, 2), d = date.substr(6, 2);
  } else {
    auto parts = ns::componentsSeparatedByString(date, separator);
    if (parts.size() < 3) {
      ns::logIf(kvxLogBitError, "传入日期格式错误!");
      return std::string(date);
    }
    y = parts[0], m = parts[1], d = parts[2];
  }
  static const char* const kTrendWeekDays[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
  int year = ns::textIntValue(y), month = ns::textIntValue(m), day = ns::textIntValue(d);
  if (year > 0 && month >= 1 && month <= 12 && day >= 1 && day <= 31) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    // timegm normalises its input, so 30 February turns into a day in March; comparing the day
    // afterwards catches this. A result of -1 is its error value.
    if (timegm(&t) != -1 && t.tm_mday == day && t.tm_wday >= 0 && t.tm_wday < 7)
      return std::string(kTrendWeekDays[t.tm_wday]) + "\r\n" + y + "-" + m + "-" + d;
  }
  return y + "-" + m + "-" + d;
}

// Decides both reading and writing of the cache file. Kinds 80 to 89 are left out, and so are
// those whose top hex digit of four is 8: 0x1101 is cached, 0x8001 is not.
bool kvxTrendCacheKind(int32_t kind) { return !(kind >= 80 && kind <= 89) && (kind & 0xF000) != 0x8000; }

// The code becomes part of a file name in getTrendPath. A slash or ".." would point outside the
// Trend folder, so a code containing either gets no cache file.
bool kvxTrendSafeCacheCode(std::string_view code) {
  if (code.empty() || code.find("..") != std::string_view::npos) return false;
  return std::all_of(code.begin(), code.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
  });
}

// The three Hong Kong codes are refused before the kind is looked at. Among index kinds just two
// code prefixes have the line, while kinds that are no index have it by default.
bool kvxTrendHasAverageLine(int32_t kind, std::string_view code) {
  if (code == "HSI" || code == "HSCCI" || code == "HSCEI") return false;
  if (kvxIsIndexKind(kind)) return code.starts_with("1A0001") || code.starts_with("2A01");
  return true;
}

// --- life cycle ---------------------------------------------------------------------------

kvxTrendView::kvxTrendView(const cg::Rect& frame) : kvxHqBaseView(frame) {}

kvxTrendView::~kvxTrendView() = default;

void kvxTrendView::initdata() {
  kvxHqBaseView::initdata();
  ayTrendValues.clear();
  ayTrendValuesEx.clear();
  std::memset(&TrendHead, 0, sizeof TrendHead);
  std::memset(&TrendHeadAdd, 0, sizeof TrendHeadAdd);
  std::memset(&PriceData, 0, sizeof PriceData);
  std::memset(&PriceDataAdd, 0, sizeof PriceDataAdd);
  std::memset(&PriceDataEx, 0, sizeof PriceDataEx);
  trendTimes = "09:30|11:30|13:00|15:00|";
  // Matches the default sessions above: two of 120 minutes plus the opening point make 241. The
  // axis therefore has a usable length before the first answer.
  nMaxCount = 241;
  trendEndDate.clear();
  nDayCount = 0;
  TrendCursor = cg::Point(0, 0);
  bTrendDrawCursor = false;
  bSupportTrendCursor = true;
  bShowAvgPriceLine = bShowLeadLine = bShowRightRatio = bShowTips = true;
  // INT_MAX lies beyond the held minutes, so GetCurrentTendData falls back to the latest one until
  // an index is set.
  TrendCursorValue = TrendCurIndex = INT_MAX;
  bMoved = false;
  if (kvxIsTablet()) {
    kvxPriceStyle = 0;
    bHide = true;
    bHideFundFlows = true;
  } else {
    kvxPriceStyle = 1;
    bHide = true;
  }
  kvxPriceView_ = kvxHqBaseView::create<kvxPriceView>();
  kvxPriceView_->bAutoPush = bAutoPush;
  kvxPriceView_->setHidden(bHide);
  addSubview(kvxPriceView_);
  pBtnNoRights = std::make_shared<ui::Button>();
  pBtnNoRights->setHidden(true);
  addSubview(pBtnNoRights);
  pBtnDetail = std::make_shared<ui::Button>();
  pBtnDetail->setHidden(true);
  addSubview(pBtnDetail);
  fYAxisWidth = cg::sizeWithFont("999.99", kvxTechSetting::getInstance()->drawTxtFont()).width + 1;
  nMaxVol = 0;
  bPercent = false;
  // Registration comes after the fields are reset and the child views exist, because dealParse
  // writes into both.
  registerOnQuoteChannel();
}

void kvxTrendView::removeFromSuperview() {
  if (kvxPriceView_) kvxPriceView_->unregisterFromQuoteChannel();
  kvxHqBaseView::removeFromSuperview();
}

// Gives null when the delegate does not implement the trend owner interface, so callers test the
// result before using it.
std::shared_ptr<kvxTrendOwnerDelegate> kvxTrendView::ownerDelegate() const {
  return std::dynamic_pointer_cast<kvxTrendOwnerDelegate>(kvxdelegate());
}

void kvxTrendView::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  kvxHqBaseView::setStockInfo(stock, request);
  if (kvxFundFlows) {
    kvxFundFlows->fLeftWidth = static_cast<float>(fYAxisWidth);
    kvxFundFlows->nMaxCount = nMaxCount;
    kvxFundFlows->setStockInfo(stock, request);
  }
  // The cached minutes are requested whether or not a live request was sent, so a chart can appear
  // early. The counter in readCacheFile keeps the file from replacing a live answer.
  if (pStockInfo && !pStockInfo->stockCode().empty()) readParse();
}

// Unlike the overload with two parameters, this one does not change the chart's security; it
// reports the stock to the owner. dealParse uses it when an answer brings a new name.
void kvxTrendView::setStockInfo(const kvxStockInfoPtr& stock) {
  if (auto d = ownerDelegate()) d->kvxhqView_setStockCode(*this, stock);
}

void kvxTrendView::onSetViewRequest(bool request) {
  kvxHqBaseView::onSetViewRequest(request);
  if (kvxPriceView_) {
    // The embedded price view does not ask for itself, since dealParse hands it the price record
    // from the minute answer. Its detail view follows the chart's own setting.
    kvxPriceView_->onSetViewRequest(false);
    if (auto detail = kvxPriceView_->pDetailView()) detail->onSetViewRequest(request);
  }
}

void kvxTrendView::OnTradeLoginSuccess(uint64_t, uint64_t) { onRequestData(true); }

void kvxTrendView::OnDealLoginSucc(uint64_t wParam, uint64_t) { OnBtnNoRights(wParam); }

// Clears the main security and leaves the overlay to onClearDataAdd. Afterwards the point count is
// 0 and the session text is empty until an answer supplies them, so dealParse must read those
// fields after clearing.
void kvxTrendView::onClearData() {
  kvxHqBaseView::onClearData();
  ayTrendValues.clear();
  std::memset(&TrendHead, 0, sizeof TrendHead);
  std::memset(&PriceData, 0, sizeof PriceData);
  std::memset(&PriceDataEx, 0, sizeof PriceDataEx);
  trendTimes.clear();
  trendEndDate.clear();
  nMaxCount = 0;
  nMaxVol = 0;
  nMaxChiCangL = 0;
  // Starting at the largest int lets the first open value win the std::min in applyMinutes.
  nMinChiCangL = INT_MAX;
  if (kvxPriceView_) kvxPriceView_->onClearData();
}

// Call this before requesting a different overlay. Minutes left from the old one would make
// onRequestAddStockData ask for a continuation instead of a full set.
void kvxTrendView::onClearDataAdd() {
  ayTrendValuesEx.clear();
  std::memset(&TrendHeadAdd, 0, sizeof TrendHeadAdd);
  std::memset(&PriceDataAdd, 0, sizeof PriceDataAdd);
}

// --- requests -----------------------------------------------------------------------------

void kvxTrendView::onRequestData(bool show) {
  if (!bRequest) return;
  if (!pStockInfo || pStockInfo->stockCode().empty()) return;
  sendMinuteRequest(show);
  onRequestAddStockData(show);
  kvxHqBaseView::onRequestData(show);
}

void kvxTrendView::sendMinuteRequest(bool show, const std::string& codeKey, const ns::Dictionary& extra,
                                     int64_t callerNumber, bool todayFields) {
  if (kvxPriceView_ && !kvxPriceView_->isHidden()) kvxPriceView_->setPStockInfo(pStockInfo);
  // The last held minute is asked for again because it may still have been changing: with 62
  // minutes held, the request starts at 61 and applyMinutes replaces that entry.
  int64_t start = ayTrendValues.empty() ? 0 : static_cast<int64_t>(ayTrendValues.size()) - 1;
  const std::string& code = pStockInfo->stockCode();
  int32_t kind = pStockInfo->stockType();
  ns::Dictionary d;
  d.set(codeKey, code);
  d.set("StartPos", std::to_string(start));
  d.set("AccountIndex", "2");
  d.set("NewMarketNo", std::to_string(kind));
  for (const auto& [k, v] : extra) d.set(k, v);
  if (!ayTrendValues.empty() && !trendEndDate.empty() && todayFields) d.set("EndDate", trendEndDate);
  if (!todayFields) {
    // A past day asks for its minutes only.
  } else if (trendIsHKRequestKind(kind, code)) {
    d.set("level", "2");
    // Remembers which account this request was made for; dealParse compares it with the account
    // named in the answer before accepting quote rights.
    nsAccount.clear();
    if (auto account = kvxCurrentLoginAccount(); account && !account->nsAccount().empty()) {
      nsAccount = account->nsAccount();
      d.set("Account", nsAccount);
      if (!account->Ggt_rights().empty()) d.set("Ggt_rights", account->Ggt_rights());
      if (!account->Ggt_rightsEndDate().empty()) d.set("Ggt_rightsEndDate", account->Ggt_rightsEndDate());
    }
  } else if (kvxUseLevel2Quote(pStockInfo)) {
    d.set("level", "2");
  }
  uint16_t counter = nextRequestNumber();
  // Caller number 1 asks for everything and makes dealParse clear the chart first; 2 continues
  // from the held minutes. A number passed in by the caller takes precedence over both.
  int64_t def = callerNumber >= 0 ? callerNumber : (start > 0 ? 2 : 1);
  d.set("Reqno", kvxMakeReqnoWithToken(kvxReceiverKey(), counter, 0, 0, static_cast<int32_t>(def)));
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("20109", d, show);
}

void kvxTrendView::onRequestAddStockData(bool show) {
  if (!bRequest || !pOverlayStockInfo || pOverlayStockInfo->stockCode().empty()) return;
  int64_t start = ayTrendValuesEx.empty() ? 0 : static_cast<int64_t>(ayTrendValuesEx.size()) - 1;
  ns::Dictionary d;
  d.set("StockCode", pOverlayStockInfo->stockCode());
  d.set("StartPos", std::to_string(start));
  d.set("AccountIndex", "2");
  d.set("NewMarketNo", std::to_string(pOverlayStockInfo->stockType()));
  // Counter 0 is used instead of nextRequestNumber, which would make the main request sent just
  // before look outdated. 4661 asks for the full overlay, 4662 for its continuation.
  d.set("Reqno", kvxMakeReqnoWithToken(kvxReceiverKey(), 0, 0, 0, start > 0 ? 4662 : 4661));
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("20109", d, show);
}

// --- answers ------------------------------------------------------------------------------

std::optional<uint64_t> kvxTrendView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer) return 0;
  // Accepts the current main request, or counter 0, which overlay requests carry. An answer to an
  // earlier main request is dropped, so it cannot write into the chart of a newer one.
  if (!answer->IsIphoneKey(kvxReceiverKey(), requestNumber()) && !answer->IsIphoneKey(kvxReceiverKey(), 0)) return 0;
  if (answer->GetAction() != 20109) return 0;
  int64_t def = answerReqdef(*answer);
  if (def < 4660) {
    // Lets a cache read still under way notice that fresher data has arrived, so that it discards
    // its result.
    ++liveAnswers_;
    dealParse(*answer, false);
    if (kvxPriceView_) {
      kvxPriceView_->setHidden(bHide);
      if (!bHide) kvxPriceView_->setNeedsDisplay();
    }
    // The whole answer goes to the cache only when it was a full one (dealParse says so).
  } else {
    dealParseForAddStock(*answer);
  }
  setNeedsDisplay();
  return 0;
}

// Needs TrendHead set beforehand, because prices arrive as offsets from its lowest price, and a
// grid of at least count times 12 bytes. With a lowest price of 9900, an offset of 120 is stored
// as 10020.
void kvxTrendView::applyMinutes(const ns::Data& grid, int64_t count, int64_t start, const ns::Data* lead,
                                const ns::Data* interest) {
  // The minute at the start position is asked again: drop it and everything after it.
  int64_t held = static_cast<int64_t>(ayTrendValues.size());
  // A start beyond the held minutes becomes a plain append, and a negative one replaces
  // everything.
  start = std::clamp<int64_t>(start, 0, held);
  ayTrendValues.resize(static_cast<size_t>(start));
  // The extremes start over only with an empty list; a continuation extends those already found.
  if (ayTrendValues.empty()) {
    nMaxVol = 0;
    nMaxChiCangL = 0;
    nMinChiCangL = INT_MAX;
  }
  std::vector<int32_t> leads = lead ? trendWords(*lead) : std::vector<int32_t>{};
  std::vector<int32_t> interests = interest ? trendWords(*interest) : std::vector<int32_t>{};
  if (!leads.empty())
    ns::logIf(kvxLogBitTrace, "Lead = " + std::to_string(leads[0]) + " / " + std::to_string(leads.size()));
  if (!interests.empty())
    ns::logIf(kvxLogBitTrace, "ChiCangL = " + std::to_string(interests[0]) + " / " + std::to_string(interests.size()));
  const int64_t base = TrendHead.lMinPrice;
  ayTrendValues.reserve(ayTrendValues.size() + static_cast<size_t>(count));
  for (int64_t k = 0; k < count; ++k) {
    const uint8_t* p = grid.data() + static_cast<size_t>(k) * kTrendRecordSize;
    auto v = std::make_shared<kvxTrendValue>();
    v->ulClosePrice = static_cast<uint64_t>(base + kvxRecordI32(p, 0));
    int32_t avg = kvxRecordI32(p, 4);
    // INT_MAX marks a minute without an average. It is stored as 0, which getValueString shows as
    // "--".
    v->ulAvgPrice = avg == INT_MAX ? 0 : static_cast<uint64_t>(base + avg);
    v->nTotal_h = kvxRecordI32(p, 8);
    nMaxVol = std::max(nMaxVol, v->nTotal_h);
    // The lead and interest lists may be shorter than the grid; minutes beyond their end keep the
    // default values.
    if (static_cast<size_t>(k) < leads.size()) v->nLead = leads[static_cast<size_t>(k)];
    if (static_cast<size_t>(k) < interests.size()) {
      v->nChiCangL = interests[static_cast<size_t>(k)];
      nMaxChiCangL = std::max(nMaxChiCangL, v->nChiCangL);
      nMinChiCangL = std::min(nMinChiCangL, v->nChiCangL);
    }
    ayTrendValues.push_back(std::move(v));
  }
}

// Takes a live or cached answer in a fixed order: validate, clear if the answer is a full one,
// read the axis length, store the minutes, then the price record and rights, and finally inform
// the owner. The axis fields have to follow the clearing, which resets them.
int kvxTrendView::dealParse(const kvxNewMSParse& answer, bool fromCache) {
  if (fromCache) onClearData();
  if (!pStockInfo) pStockInfo = std::make_shared<kvxStockInfo>();
  std::string kindText = answer.GetByName("NewMarketNo").value_or("");
  if (kindText.empty()) kindText = answer.GetByName("stocktype").value_or("");
  if (!kindText.empty()) pStockInfo->setStockType(ns::textIntValue(kindText));
  const int32_t kind = pStockInfo->stockType();
  if (kvxPriceView_ && !kvxPriceView_->isHidden()) kvxPriceView_->setPStockInfo(pStockInfo);

  // Check the minutes before anything is cleared: a malformed answer keeps the chart.
  int64_t count = answer.GetIntByName("ErrorNo");
  std::optional<ns::Data> grid = answer.GetNSDataBase64("Grid");
  std::string headText = answer.GetByName("BinData").value_or("");
  // The decoded size has to agree with the announced count: 3 minutes need exactly 36 bytes.
  bool gridOk = grid && !grid->empty() && grid->size() % kTrendRecordSize == 0 && count > 0 &&
                grid->size() / kTrendRecordSize == static_cast<uint64_t>(count);
  bool gridGiven = answer.GetByName("Grid").value_or("").size() > 0;
  TNewTrendHead head{};
  // Parsed into a local head, so TrendHead keeps its old values if the answer turns out to be
  // unusable.
  bool headOk = !headText.empty() && kvxParseTrendHeadField(&head, headText);
  // An answer without a grid is not malformed; it may bring just a head or prices. A grid that was
  // sent but does not fit, or a good grid with a broken head, is.
  bool malformed = (gridGiven && !gridOk) || (gridOk && !headText.empty() && !headOk);
  if (malformed)
    ns::logIf(kvxLogBitError, "分时数据有误: " + pStockInfo->stockCode() + " ErrorNo " + std::to_string(count) +
                                  ", Grid " + std::to_string(grid ? grid->size() : 0) + " 字节");

  int64_t def = answerReqdef(answer);
  bool full = false;
  if (!fromCache) {
    // A malformed answer skips the clearing and leaves the minutes already drawn. A continuation
    // skips it too, since it builds on them.
    if (def == 1 && !malformed) {
      onClearData();
      full = true;
    }
    if (!isMultiDay()) trendEndDate = answer.GetByName("EndDate").value_or("");
  }
  if (isMultiDay()) trendEndDate = answer.GetByName("EndDate").value_or("");
  // Getters give "" for a missing field: present means non-empty here.
  if (std::string maxText = answer.GetByName("MaxCount").value_or(""); !maxText.empty()) {
    int64_t v = ns::textIntegerValue(maxText);
    // Values outside 2 to 100000 fall back to the 241 points of the default day, which also bounds
    // the axis length.
    nMaxCount = v < 2 || v > 100000 ? 241 : static_cast<int32_t>(v);
    if (auto d = ownerDelegate()) d->kvxhqView_MaxCount(*this, nMaxCount, static_cast<int64_t>(fYAxisWidth));
    if (!bHideFundFlows && kvxFundFlows && !isMultiDay()) {
      kvxFundFlows->fLeftWidth = static_cast<float>(fYAxisWidth);
      kvxFundFlows->nMaxCount = nMaxCount;
      kvxFundFlows->setNeedsDisplay();
    }
  }
  nDayCount = nMaxCount;
  if (isMultiDay()) {
    // One block per delivered day; room stays for every day asked, the days at the left.
    int64_t days = 0;
    for (const auto& e : ns::componentsSeparatedByString(trendEndDate, "|"))
      if (!e.empty()) ++days;
    // If 482 points arrive for 2 days while 5 days were asked for, a day is 482 / 2 = 241 points
    // and the axis grows to 5 * 241 = 1205.
    nDayCount = days >= 1 ? nMaxCount / days : nMaxCount;
    if (days < daysAsked() && nDayCount * daysAsked() <= 100000) nMaxCount = static_cast<int32_t>(daysAsked() * nDayCount);
  }
  std::string startText = answer.GetByName("StartPos").value_or("");
  int64_t start = !startText.empty() ? ns::textIntegerValue(startText)
                                     : (ayTrendValues.empty() ? 0 : static_cast<int64_t>(ayTrendValues.size()) - 1);

  if (gridOk && headOk && !malformed) {
    TrendHead = head;
    // A nonzero fresh flag discards the held minutes, and applyMinutes then clamps the start to 0.
    if (TrendHead.cFresh != 0) ayTrendValues.clear();
    auto lead = answer.GetNSDataBase64("Lead");
    auto interest = answer.GetNSDataBase64("ChiCangL");
    applyMinutes(*grid, count, start, lead ? &*lead : nullptr, interest ? &*interest : nullptr);
    // Holding exactly as many minutes as were delivered means the answer covered the whole list,
    // even if it was sent as a continuation. One minute added to 61 held ones gives 62, not 1, and
    // is not cached.
    if (static_cast<int64_t>(ayTrendValues.size()) == count) full = true;
  } else if (!malformed && !headText.empty() && headOk && count <= 0) {
    // No minutes yet (before the open): the head still gives the scale.
    TrendHead = head;
  }

  std::string begin = answer.GetByName("BeginDate").value_or("");
  if (!begin.empty()) {
    trendTimes = begin;
    ns::logIf(kvxLogBitTrace, "BeginDate = " + begin);
  }

  if (std::string wt = answer.GetByName("WTAccount").value_or(""); !wt.empty()) {
    if (!kvxParsePriceData(&PriceData, wt)) ns::logIf(kvxLogBitError, "分时: 行情记录有误 " + pStockInfo->stockCode());
  }
  if (std::string add = answer.GetByName("QuoteAdd").value_or(""); !add.empty())
    kvxParseQuoteAddField(&PriceData, add, kind);
  if (kvxPriceView_) kvxPriceView_->setPriceData(&PriceData, sizeof PriceData);
  if (std::string ex = answer.GetByName("AnswerNo").value_or(""); !isMultiDay() || !ex.empty())
    kvxParsePriceDataEx(&PriceDataEx, ex);
  if (kvxPriceView_) kvxPriceView_->setPriceDataEx(&PriceDataEx, sizeof PriceDataEx);

  std::string prop = answer.GetByName("StockProp").value_or("");
  if (!prop.empty()) {
    if (!isMultiDay()) pStockInfo->setStockProp(prop);
    auto* bytes = reinterpret_cast<uint8_t*>(&PriceData);
    const size_t copied = isMultiDay() ? 7 : 10;
    // Writes straight into the price record at byte 238, so the layout of that struct must not
    // shift. It has to follow kvxParsePriceData, which fills the same record.
    for (size_t i = 0; i < copied && i < prop.size(); ++i) bytes[238 + i] = static_cast<uint8_t>(prop[i]);
  }

  // Hong Kong rights.
  if (kvxIsHKKind(kind) && (kind & 0xF00) != 0x300) {
    // The button is shown first and hidden again below only when the answer brings a rights value
    // of at least 1 and the account's nLogVolume is above 0.
    if (pBtnNoRights) pBtnNoRights->setHidden(false);
    auto account = kvxCurrentLoginAccount();
    std::string zxid = answer.GetByName("ZXID").value_or("");
    if (!zxid.empty()) {
      kvxSetHKQuoteLevelCount(ns::textIntegerValue(zxid));
      if (account) account->setNGGShowLevel(ns::textIntegerValue(zxid));
    }
    // For a single-day chart, rights are stored just when the answer names the account saved in
    // nsAccount, so a late answer for another login does not change the current account.
    if (account && (isMultiDay() || ns::equalsIgnoreCase(answer.GetByName("Account").value_or(""), nsAccount))) {
      std::string rights = answer.GetByName("Ggt_rights").value_or("");
      std::string end = answer.GetByName("Ggt_rightsEndDate").value_or("");
      if (!rights.empty()) account->setGgt_rights(rights);
      if (!end.empty()) account->setGgt_rightsEndDate(end);
      kvxTakeHKQuoteLevelCount(account.get());
      if (!rights.empty() && pBtnNoRights)
        pBtnNoRights->setHidden(ns::textIntegerValue(rights) >= 1 && account->nLogVolume() > 0);
    }
  } else if (pBtnNoRights) {
    pBtnNoRights->setHidden(true);
  }

  if (!fromCache) {
    std::string before = pStockInfo->stockName();
    std::string name = kvxPriceDataName(&PriceData);
    if (!name.empty()) pStockInfo->setStockName(name);
    // The owner is told only when a live answer actually changed the name; a name read from the
    // cache file is not passed on.
    if (pStockInfo->stockName() != before) setStockInfo(pStockInfo);
  }

  if (!isHidden()) tellUpdateData();
  if (auto d = kvxdelegate())
    d->kvxHqView_setTitleStatus(*this, GetStockTitleType(&PriceData, prop, kind), kind);

  if (full && !fromCache && !malformed && def >= 1 && kvxTrendCacheKind(kind)) {
    // The file is written later on another queue, so that work gets a parse object of its own
    // instead of a reference to the caller's answer.
    auto copy = std::make_shared<kvxNewMSParse>();
    copy->setDictvalue(answer.dictvalue());
    writeCache(copy);
  }
  return 1;
}

// Mirrors dealParse for the overlay, without cache, lead or extremes. Number 4661 clears the old
// overlay before the new data is checked, so an unusable full answer leaves the overlay empty.
int kvxTrendView::dealParseForAddStock(const kvxNewMSParse& answer) {
  if (answerReqdef(answer) == 4661) onClearDataAdd();
  int64_t count = answer.GetIntByName("ErrorNo");
  std::string startText = answer.GetByName("StartPos").value_or("");
  int64_t held = static_cast<int64_t>(ayTrendValuesEx.size());
  int64_t start = !startText.empty() ? ns::textIntegerValue(startText) : (held ? held - 1 : 0);
  auto grid = answer.GetNSDataBase64("Grid");
  std::string headText = answer.GetByName("BinData").value_or("");
  bool gridOk = grid && !grid->empty() && grid->size() % kTrendRecordSize == 0 && count > 0 &&
                grid->size() / kTrendRecordSize == static_cast<uint64_t>(count);
  if (gridOk && !headText.empty()) {
    TNewTrendHead head{};
    if (kvxParseTrendHeadField(&head, headText)) {
      TrendHeadAdd = head;
      if (TrendHeadAdd.cFresh != 0) ayTrendValuesEx.clear();
      held = static_cast<int64_t>(ayTrendValuesEx.size());
      ayTrendValuesEx.resize(static_cast<size_t>(std::clamp<int64_t>(start, 0, held)));
      const int64_t base = TrendHeadAdd.lMinPrice;
      for (int64_t k = 0; k < count; ++k) {
        const uint8_t* p = grid->data() + static_cast<size_t>(k) * kTrendRecordSize;
        auto v = std::make_shared<kvxTrendValue>();
        v->ulClosePrice = static_cast<uint64_t>(base + kvxRecordI32(p, 0));
        int32_t avg = kvxRecordI32(p, 4);
        v->ulAvgPrice = avg == INT_MAX ? 0 : static_cast<uint64_t>(base + avg);
        v->nTotal_h = kvxRecordI32(p, 8);
        ayTrendValuesEx.push_back(std::move(v));
      }
    } else {
      ns::logIf(kvxLogBitError, "叠加分时数据有误");
    }
  } else if (answer.GetByName("Grid").value_or("").size() > 0) {
    ns::logIf(kvxLogBitError, "叠加分时数据有误: ErrorNo " + std::to_string(count));
  }
  if (std::string wt = answer.GetByName("WTAccount").value_or(""); !wt.empty()) kvxParsePriceData(&PriceDataAdd, wt);
  std::string name = kvxPriceDataName(&PriceDataAdd);
  // An overlay picked by code alone gets its name here, and GetCurrentTendData hands that name to
  // the information line.
  if (!name.empty() && pOverlayStockInfo) pOverlayStockInfo->setStockName(name);
  if (!isHidden()) tellUpdateData();
  return 1;
}

// --- cache --------------------------------------------------------------------------------

std::string kvxTrendView::getTrendPath() const {
  // Code and kind together name the file, so 600001 with kind 0x1101 is stored as
  // 600001_4353.data. An empty path tells the callers to skip the cache.
  if (!pStockInfo || !kvxTrendSafeCacheCode(pStockInfo->stockCode())) return "";
  return ns::homeDirectory() + "/Library/Documents/Trend/" + pStockInfo->stockCode() + "_" +
         std::to_string(pStockInfo->stockType()) + ".data";
}

int kvxTrendView::pendingCacheWork() { return g_trendPendingCacheWork.load(); }

void kvxTrendView::writeCache(const std::shared_ptr<kvxNewMSParse>& answer) {
  // Worked out before the work is queued, because the view may show another security by the time
  // the block runs.
  std::string path = getTrendPath();
  if (path.empty()) return;
  auto self = selfPtr();
  ++g_trendPendingCacheWork;
  gcd::async(gcd::createSerialQueue("filewrite"), [self, answer, path] {
    if (!answer->WriteParse(path)) ns::logIf(kvxLogBitError, "分时缓存写入失败");
    --g_trendPendingCacheWork;
  });
}

void kvxTrendView::readParse() {
  // The cache is skipped when a loaded configuration switches it off; without a configuration it
  // is read.
  if (KVXCSystermConfig::currentShareClass() && KVXCSystermConfig::currentShareClass()->pDict() &&
      !KVXCSystermConfig::getBoolWithKey("kvxHQDataCache"))
    return;
  if (!pStockInfo || !kvxTrendCacheKind(pStockInfo->stockType())) return;
  readCacheFile(getTrendPath());
}

void kvxTrendView::readCacheFile(const std::string& path) {
  if (path.empty() || !pStockInfo) return;
  // A weak reference lets the view go away while the file is being read. The answer counter and
  // the code are saved alongside, so the result can be matched with the state at the start.
  std::weak_ptr<kvxTrendView> weak = std::static_pointer_cast<kvxTrendView>(selfPtr());
  uint64_t liveBefore = liveAnswers_;
  std::string code = pStockInfo->stockCode();
  ++g_trendPendingCacheWork;
  gcd::async(gcd::createSerialQueue("filewrite"), [weak, path, liveBefore, code] {
    auto cached = std::make_shared<kvxNewMSParse>();
    cached->ReadParse(path);
    auto apply = [weak, cached, liveBefore, code] {
      auto v = weak.lock();
      // A live answer (or another security) since the read began is newer than the file.
      if (!v || v->liveAnswers_ != liveBefore || !v->pStockInfo || v->pStockInfo->stockCode() != code) return;
      v->dealParse(*cached, true);
      v->setNeedsDisplay();
    };
    // Waiting synchronously for the main queue from the main thread would deadlock, so in that
    // case the result is applied directly.
    if (gcd::isMainThread())
      apply();
    else
      gcd::sync(gcd::mainQueue(), apply);
    // Lowered after the result was applied or discarded, so a count of 0 also means that no cached
    // answer is about to change a chart.
    --g_trendPendingCacheWork;
  });
}

// --- read-outs ----------------------------------------------------------------------------

namespace {
// A power of 3 gives 1000. The loop stops at nine factors and gives 1 for zero or negative powers.
int64_t trendPow10(int n) {
  int64_t d = 1;
  for (int i = 0; i < n && i < 9; ++i) d *= 10;
  return d;
}
}  // namespace

// Zero and INT_MAX both stand for no value. Otherwise the head supplies the decimals and the
// divisor: 2980 with power 3 and two decimals reads "2.98".
std::string kvxTrendView::getValueString(int64_t value) const {
  if (value == 0 || value == INT_MAX) return "--";
  return kvxFormatPrice(value, TrendHead.cDecimals, trendPow10(TrendHead.cDivisorPower));
}

std::string kvxTrendView::getValueStringAdd(int64_t value) const {
  if (value == 0 || value == INT_MAX) return "--";
  return kvxFormatPrice(value, TrendHeadAdd.cDecimals, trendPow10(TrendHeadAdd.cDivisorPower));
}

// The caller has already multiplied the numerator by 100: a change of 200 on a close of 10000
// arrives as 20000 and gives "2.00%".
std::string kvxTrendView::getDiffPercent(double numerator, int64_t denominator) {
  if (denominator == 0) return "--";
  char buf[64];
  double ratio = numerator / static_cast<double>(denominator);
  if (ratio == 0) ratio = 0;  // no "-0.00%"
  std::snprintf(buf, sizeof buf, "%.2f%%", ratio);
  return buf;
}

// Gives the factors for the main and the overlay scale from each one's largest move off its
// previous close. If the stock moved 2% (200 of 10000) and the index 1% (30 of 3000), the result
// is 1 and 1.02, so the quieter line gets the larger factor.
std::pair<double, double> kvxTrendView::getScalSize() const {
  int32_t kind = pStockInfo ? pStockInfo->stockType() : 0;
  if (((kind >> 8) & 0xFF) == 0x61 || ayTrendValuesEx.empty()) return {1, 1};
  int64_t pc = TrendHead.lPreClosePrice, pcAdd = TrendHeadAdd.lPreClosePrice;
  // The percentages divide by the previous close, so a zero in either head leaves both scales
  // unchanged.
  if (pc == 0 || pcAdd == 0) return {1, 1};
  auto range = [](int64_t prev, int64_t high, int64_t low) {
    return static_cast<double>(std::max(std::llabs(high - prev), std::llabs(prev - low))) * 100.0 /
           static_cast<double>(prev);
  };
  double a = range(pc, TrendHead.lMaxPrice, TrendHead.lMinPrice);
  double b = range(pcAdd, TrendHeadAdd.lMaxPrice, TrendHeadAdd.lMinPrice);
  if (a > b) return {1, a / 100 + 1};
  if (a < b) return {b / 100 + 1, 1};
  return {1, 1};
}

// Gives nothing without minutes or a previous close, and the overlay bar then keeps its last text.
// Otherwise it describes the minute at TrendCurIndex, storing that index back once it has been
// brought into range.
std::optional<ns::Dictionary> kvxTrendView::GetCurrentTendData() {
  if (ayTrendValues.empty() || TrendHead.lPreClosePrice == 0) return std::nullopt;
  int64_t n = static_cast<int64_t>(ayTrendValues.size());
  if (TrendCurIndex < 0 || TrendCurIndex >= n) TrendCurIndex = std::clamp<int64_t>(TrendCurIndex, 0, n - 1);
  const kvxTrendValue& v = *ayTrendValues[static_cast<size_t>(TrendCurIndex)];
  int64_t prev = TrendHead.lPreClosePrice;
  int64_t price = v.ulClosePrice == kvxTrendValue::kNone ? 0 : static_cast<int64_t>(v.ulClosePrice);
  int64_t change = price ? price - prev : 0;
  ns::Dictionary d;
  d.set("Stock_Time", getstrTimeofPos(TrendCurIndex));
  d.set("Stock_NewPrice", getValueString(price));
  d.set("Stock_AveragePrice", getValueString(v.ulAvgPrice == kvxTrendValue::kNone ? 0 : static_cast<int64_t>(v.ulAvgPrice)));
  d.set("Stock_YesTodayPrice", getValueString(prev));
  // A zero change is written out as "0", since getValueString would turn it into "--".
  d.set("Stock_UpDown", change == 0 ? std::string("0") : getValueString(change));
  d.set("Stock_PriceRange", getDiffPercent(static_cast<double>(change) * 100, prev));
  d.set("Stock_MaxPrice", getValueString(TrendHead.lMaxPrice));
  d.set("Stock_MinPrice", getValueString(TrendHead.lMinPrice));
  d.set("Stock_TradingVolume", kvxFormatVolume(v.nTotal_h == INT_MAX ? 0 : static_cast<uint64_t>(std::max(0, v.nTotal_h))));
  int32_t unit = PriceData.lVolumeUnit;
  // A record that was not filled has a unit of 0, which must not be divided by. With the fallback
  // of 100, a volume of 500 is shown as 5.
  if (unit < 1) unit = 100;
  d.set("Stock_NowVolume", kvxFormatVolume(static_cast<uint64_t>(std::max(0, TrendHead.lNowVolume / unit))));
  d.set("Stock_TransactionAmount", kvxFormatSignedVolume(static_cast<int64_t>(PriceData.fTotalAmount)));
  std::string industry = kvxPriceDataIndustryCode(&PriceData);
  // Codes of one character or none count as no industry; the keys are then absent and the overlay
  // menu lists no block.
  if (industry.size() > 1) {
    d.set("Stock_IndustryCode", industry);
    d.set("Stock_IndustryName", kvxPriceDataIndustryName(&PriceData));
  }
  if (!ayTrendValuesEx.empty()) {
    // The overlay may hold fewer minutes than the main security; its last minute then stands in,
    // so index 61 against 10 overlay minutes reads entry 9.
    size_t k = std::min(static_cast<size_t>(TrendCurIndex), ayTrendValuesEx.size() - 1);
    const auto& e = *ayTrendValuesEx[k];
    d.set("Stock_PriceAdd", getValueStringAdd(e.ulClosePrice == kvxTrendValue::kNone ? 0 : static_cast<int64_t>(e.ulClosePrice)));
    d.set("Stock_ClosePriceAdd", getValueStringAdd(TrendHeadAdd.lPreClosePrice));
    if (pOverlayStockInfo) d.set("Stock_NameAdd", pOverlayStockInfo->stockName());
  }
  return d;
}
