/*
 * Gives quote views their request cycle: a security is set, old data is cleared, a numbered
 * request goes out, and an answer counts only if it bears the latest number. Channel ticks repeat
 * the request on the main queue unless push drives the view, and one process-wide failure flag
 * brings ticks back for pushed views. The free functions below turn list answers into row
 * dictionaries, pack title status into bits and keep cost prices in a file that is rewritten
 * whole.
 */
#include "kvxHqBaseView.h"

#include <algorithm>

#include "KVXCSystermConfig.h"
#include "KVXPriceData.h"
#include "dispatch/Queue.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "kvxBase64.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxResourcePath.h"
#include "kvxThemeColor.h"
#include "kvxThemeIndex.h"
#include "kvxUIColorPrivate.h"
#include "kvxUIViewPrivate.h"
#include "ui/Layer.h"

namespace {
// Shared by all views and not locked, so it belongs to the main thread. One view's failed push
// changes how each pushed view treats its next tick.
bool g_autoPushFailed = false;
}

bool kvxAutoPushFailed() { return g_autoPushFailed; }
void kvxSetAutoPushFailedFlag(bool failed) { g_autoPushFailed = failed; }

kvxHqBaseView::kvxHqBaseView(const cg::Rect& frame) : ui::View(frame) {}

kvxHqBaseView::~kvxHqBaseView() = default;

void kvxHqBaseView::initdata() {
  // Zero stands for no request yet; the first call of nextRequestNumber gives 1.
  nReqno_ = 0;
  nsBackColor = kvxThemeIsWhite() ? "1" : "0";
  bRequest = true;
  setBackgroundColor(kvxThemeBackgroundColorHQ());
}

void kvxHqBaseView::onSetViewRequest(bool request) {
  ::onSetViewRequest(*this, request);
  bRequest = request;
  // Passing false only clears bRequest; the channel registration stays until the view is removed
  // from its superview.
  if (request) registerOnQuoteChannel();
}

void kvxHqBaseView::registerOnQuoteChannel() {
  // selfPtr needs a shared_ptr owner, so this can't run from a constructor.
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->addObj(selfPtr());
}

void kvxHqBaseView::unregisterFromQuoteChannel() {
  // A view being destroyed has no owner left, and no channel holds it either (a destructor
  // that unregisters would otherwise throw on the missing owner).
  auto self = std::static_pointer_cast<kvxHqBaseView>(weak_from_this().lock());
  if (!self) return;
  if (auto ch = kvxMoblieStockComm::gethqInstance()) ch->removeObj(self);
}

void kvxHqBaseView::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  // A null stock or one without a code keeps the previous security, yet the request below still
  // goes out for that one.
  if (stock && stock->stockCodeValue()) pStockInfo = stock;
  if (request) {
    onClearData();
    bRequest = true;
    onRequestData(true);
  }
}

void kvxHqBaseView::setStockCode(const std::string& code, bool request) {
  if (code.empty()) return;
  auto s = std::make_shared<kvxStockInfo>();
  s->setStockCode(code);
  // Goes through the virtual setStockInfo, so a subclass that overrides it sees codes set this way
  // too.
  setStockInfo(s, request);
}

uint16_t kvxHqBaseView::nextRequestNumber() {
  // Worked values: 0 gives 1, 65533 gives 65534, and 65534 or 65535 gives 1. Zero is skipped so
  // that it keeps meaning no request.
  nReqno_ = nReqno_ >= 0xFFFE ? 1 : static_cast<uint16_t>(nReqno_ + 1);
  return nReqno_;
}

bool kvxHqBaseView::isOwnAnswer(const std::shared_ptr<kvxNewMSParse>& answer) {
  // Once request 8 has been numbered, a late answer to request 7 no longer matches and is left
  // alone.
  return answer && answer->IsIphoneKey(kvxReceiverKey(), nReqno_);
}

int64_t kvxHqBaseView::answerReqdef(const kvxNewMSParse& answer) {
  return kvxNewReqno::reqnoWithString(answer.GetByName("Reqno").value_or(""))->getReqdefOne();
}

std::optional<uint64_t> kvxHqBaseView::OnRequestData(uint64_t, uint64_t) {
  if (gcd::isMainThread()) {
    onRefreshTick();
  } else {
    // The block holds the view weakly, so a tick still waiting in the main queue neither keeps a
    // closed view alive nor touches a destroyed one.
    std::weak_ptr<kvxHqBaseView> weak = selfPtr();
    gcd::async(gcd::mainQueue(), [weak] {
      if (auto v = weak.lock()) v->onRefreshTick();
    });
  }
  return 1;
}

void kvxHqBaseView::onRefreshTick() {
  // With bAutoPush off each tick requests. With it on, ticks are ignored until the failure flag is
  // set, then they request again.
  if (!bAutoPush || kvxAutoPushFailed()) onRequestData(false);
}

std::optional<uint64_t> kvxHqBaseView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>&, int64_t) { return 0; }

std::optional<bool> kvxHqBaseView::didReceiveAutoPushData(const std::vector<std::string>& items) {
  ns::logIf(kvxLogBitTrace, "收到主推数据请求:" + className());
  onRequestDataAutoPush(items);
  return true;
}

std::optional<bool> kvxHqBaseView::setAutoPushDataFailed() {
  setAutoPushFailed();
  return true;
}

void kvxHqBaseView::setAutoPushFailed() { kvxSetAutoPushFailedFlag(true); }

void kvxHqBaseView::setBAddSwipe(bool on) {
  bAddSwipe_ = on;
  if (!on) return;
  auto action = [](kvxHqBaseView& v, ui::GestureRecognizer& r) { v.SwipeLeftOrRight(r); };
  // Each recogniser is made once and kept, so switching swipes on repeatedly does not stack a
  // second one that would report the same swipe twice.
  if (!swipeLeft_) swipeLeft_ = addSwipe(ui::SwipeLeft, action);
  if (!swipeRight_) swipeRight_ = addSwipe(ui::SwipeRight, action);
}

std::shared_ptr<ui::SwipeGestureRecognizer> kvxHqBaseView::addSwipe(
    unsigned direction, std::function<void(kvxHqBaseView&, ui::GestureRecognizer&)> action) {
  // The view keeps the recogniser and the recogniser keeps this closure; a strong pointer here
  // would close a cycle and the view would never be freed.
  std::weak_ptr<kvxHqBaseView> weak = selfPtr();
  auto g = std::make_shared<ui::SwipeGestureRecognizer>([weak, action](ui::GestureRecognizer& r) {
    if (auto v = weak.lock()) action(*v, r);
  });
  g->direction = direction;
  g->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(selfPtr()));
  addGestureRecognizer(g);
  return g;
}

void kvxHqBaseView::SwipeLeftOrRight(ui::GestureRecognizer& recogniser) {
  if (auto d = kvxdelegate()) d->kvxOnSwipe(recogniser, *this);
}

void kvxHqBaseView::layoutSubviews() {
  ui::View::layoutSubviews();
  cg::Size corner = kvxViewCornerSize();
  if (corner.width == 0 && corner.height == 0) return;
  if (uint64_t c = getKvxCornerType(*this)) {
    SetCorner(*this, static_cast<unsigned>(c), corner);
  } else {
    // A view that had corners and now has no corner type would otherwise stay clipped by its old
    // mask.
    layer()->setMask(nullptr);
  }
}

void kvxHqBaseView::removeFromSuperview() {
  // Comes first because unregistering needs a live shared_ptr to the view, and leaving the
  // superview may release the last one.
  unregisterFromQuoteChannel();
  ui::View::removeFromSuperview();
}

void kvxHqBaseView::tellUpdateData() {
  if (auto d = kvxdelegate()) d->UpdateData(*this);
}

void kvxHqBaseView::tellNeedsDisplay() {
  if (auto d = kvxdelegate()) {
    // The test is whether the owner answered at all, not what it answered: a returned false also
    // counts as handled, and only nullopt falls back to UpdateData.
    if (!d->kvxhqViewNeedsDisplay(*this)) d->UpdateData(*this);
  }
}

// --- answer helpers ---------------------------------------------------------------------

std::string GetStringAfterSeperator(std::string_view text, std::string_view separator) {
  if (text.empty() || separator.empty()) return std::string(text);
  size_t at = text.find(separator);
  // With "." as separator, "1.ABC" gives "ABC" and "A.B.C" gives "B.C", while "ABC." comes back
  // whole because nothing follows the dot.
  if (at == std::string_view::npos || at + separator.size() >= text.size()) return std::string(text);
  return std::string(text.substr(at + separator.size()));
}

namespace {

int32_t columnIndex(const kvxNewMSParse& a, std::string_view field) {
  std::string t = a.GetByName(field).value_or("");
  // A missing column is -1, which keeps it apart from a real column 0.
  return t.empty() ? -1 : ns::textIntValue(t);
}

std::vector<std::string> splitBar(const std::string& text) {
  if (text.empty()) return {};
  return ns::componentsSeparatedByString(text, "|");
}

}  // namespace

// Column numbers come from the answer, with defaults for some, and each cell is then matched
// against them by position. One cursor walks the colour bytes alongside the cells, so the loops
// must visit cells strictly in order.
void GetHQRecevData(const kvxNewMSParse& answer, ns::Array* stocks, std::vector<std::string>* types) {
  if (!stocks || !types) return;
  stocks->clear();
  types->clear();
  // Action 20170 takes its rows from another field, counts row 0 as data and has one colour byte
  // per row. Other answers skip row 0 and have one colour byte per cell.
  bool block = answer.GetAction() == 20170;
  auto grid = answer.GetArrayByName(block ? "level2Bin" : "Grid");
  if (!grid || grid->empty()) return;
  const auto& rows = *grid;

  int32_t name = columnIndex(answer, "stocknameindex");
  int32_t code = columnIndex(answer, "stockcodeindex");
  int32_t price = columnIndex(answer, "NewPriceIndex");
  int32_t updown = columnIndex(answer, "UPDOWNINDEX");
  int32_t updownp = columnIndex(answer, "UPDOWNPINDEX");
  int32_t totalM = columnIndex(answer, "TotalMIndex");
  int32_t changePer = columnIndex(answer, "ChangePerIndex");
  int32_t shock = columnIndex(answer, "SHOCKRANGINDEX");
  int32_t leadCode = columnIndex(answer, "LeadStockCodeIndex");
  int32_t leadName = columnIndex(answer, "LeadStockNameIndex");
  int32_t leadRange = columnIndex(answer, "LeadUpDownPIndex");
  int32_t leadPrice = columnIndex(answer, "LeadNewPriceIndex");
  int32_t zjlx = columnIndex(answer, "ZJLXRISEINDEX");
  int32_t totalH = columnIndex(answer, "TotalHIndex");
  int32_t time = columnIndex(answer, "TimeIndex");
  int32_t radarName = columnIndex(answer, "NAMEINDEX");
  int32_t radarValue = columnIndex(answer, "ValueIndex");
  // Columns without a default stay -1 and match no cell, since cells count from 0. The code
  // defaults to the last column: a first row of 15 cells gives 14.
  if (name < 0) name = 0;
  if (code < 0) code = static_cast<int32_t>(rows[0].size()) - 1;
  if (price < 0) price = 1;
  if (updown < 0) updown = 3;
  if (updownp < 0) updownp = 2;
  if (totalM < 0) totalM = 10;
  if (changePer < 0) changePer = 12;
  if (shock < 0) shock = 13;

  // Colour bytes after two leading bytes; read only as far as they reach.
  ns::Data colours = answer.GetNSDataBase64("BinData").value_or(ns::Data{});
  size_t at = 2;
  size_t first = block ? 0 : 1;
  // Row 0 has colour bytes too, though it is not decoded. With 5 cells a row, row 1 starts at byte
  // 2 + 5 = 7 and row 2 at byte 12.
  if (!block) at += rows[0].size();

  std::string kindText = answer.GetByName("NewMarketNo").value_or("");
  if (kindText.empty()) kindText = answer.GetByName("DeviceType").value_or("");
  std::vector<std::string> kinds = splitBar(kindText);
  for (auto& k : kinds)
    if (k.empty()) k = "0";
  *types = kinds;
  std::vector<std::string> props = splitBar(answer.GetByName("StockProp").value_or(""));
  std::vector<std::string> modes = splitBar(answer.GetByName("CommMode").value_or(""));
  // Without modes of their own, rows report their kind as the mode, with blanks already turned
  // into "0".
  if (modes.empty()) modes = kinds;

  struct Column {
    int32_t index;
    const char* key;
    bool afterDot;
  };
  const Column columns[] = {{name, "Name", true},        {code, "Code", true},           {price, "NewPrice", false},
                            {zjlx, "ZJLXValue", false},  {leadCode, "LeadStockCode", false},
                            {leadName, "LeadStockName", false}, {leadRange, "LeadRange", false},
                            {leadPrice, "LeadNewPrice", false}, {updown, "Ratio", false},
                            {updownp, "Range", false},   {totalM, "TotalValue", false},
                            {changePer, "ChangeValue", false}, {shock, "RangeValue", false},
                            {totalH, "TotalHand", false}};
  const Column radar[] = {{time, "RadarTime", false}, {radarName, "RadarName", false}, {radarValue, "RadarValue", false}};

  for (size_t r = first; r < rows.size(); ++r) {
    const auto& row = rows[r];
    std::optional<cg::Color> rowColour;
    if (block && at < colours.size()) rowColour = colorWithChar(static_cast<int8_t>(colours[at++]));
    ns::Dictionary out;
    for (size_t k = 0; k < row.size(); ++k) {
      std::optional<cg::Color> colour = rowColour;
      // The cursor moves for every cell, also those skipped below for want of a key; otherwise
      // later cells would take their neighbours' colours.
      if (!block && at < colours.size()) colour = colorWithChar(static_cast<int8_t>(colours[at++]));
      const char* key = nullptr;
      bool afterDot = false;
      // The first match wins, so when two columns share a number, the one listed earlier gets the
      // cell.
      for (const auto& c : columns)
        if (c.index == static_cast<int32_t>(k)) {
          key = c.key;
          afterDot = c.afterDot;
          break;
        }
      // Runs after the main table and overrides it: if TimeIndex is 0, cell 0 becomes RadarTime
      // and the row has no Name from that cell.
      for (const auto& c : radar)
        if (c.index == static_cast<int32_t>(k)) {
          key = c.key;
          afterDot = false;
        }
      if (!key) continue;
      ns::Dictionary entry{{"value", afterDot ? GetStringAfterSeperator(row[k], ".") : row[k]}};
      if (colour) entry.set("color", ns::Value(std::make_shared<kvxColorObj>(*colour)));
      out.set(key, std::move(entry));
    }
    // These lists have no entry for row 0, so row 1 reads entry 0. A decoded row 0 gets none of
    // the three keys, and rows past a list's end go without that key.
    if (r >= 1) {
      size_t e = r - 1;
      if (e < kinds.size()) out.set("StockType", kinds[e]);
      if (e < props.size()) out.set("Stock_Prop", props[e]);
      if (e < modes.size()) out.set("StockCommMode", modes[e]);
    }
    stocks->push_back(ns::Value(std::move(out)));
  }
}

int64_t GetStockTitleType(const TNewPriceData* record, std::string_view prop, int32_t kind) {
  int64_t bits = 0;
  if (record) {
    // The flags are read by byte offset, up to byte 434, so any change to the layout of
    // TNewPriceData must be carried over to the offsets here.
    const auto* b = reinterpret_cast<const uint8_t*>(record);
    if (b[241] == '1') bits |= 0x4;
    if (b[242] == '1') bits |= 0x8;
    if (b[243] == '1') bits |= 0x10;
    if (b[244] == '1') bits |= 0x20;
    if (b[282] == 'Y') bits |= 0x40;
    if (b[245] == '1') bits |= 0x80;
    if (b[246] == '1') bits |= 0x100;
    switch (b[247]) {
      case 'P': bits |= 0x1000; break;
      case 'T': bits |= 0x200; break;
      case 'B': bits |= 0x400; break;
      case 'O': bits |= 0x800; break;
      default: break;
    }
    // Bytes 433 and 434 change meaning with the kind: 'Y' sets 0x2000 and 0x4000 here, but 0x4 and
    // 0x8 in the other branch, where bytes 241 and 242 may have set them already. The default kind
    // 0 lands here.
    if (kind < 1 || (kvxIsHKKind(kind) && !kvxIsHKConnectExcludedKind(kind))) {
      if (b[433] == 'Y') bits |= 0x2000;
      if (b[434] == 'Y') bits |= 0x4000;
    } else if (kvxIsExchangeSecurityKind(kind)) {
      if (b[432] == 'Y') bits |= 0x10000;
      if (b[433] == 'Y') bits |= 0x4;
      if (b[434] == 'Y') bits |= 0x8;
    }
  }
  // Property flags are read by position and count even without a record; the length check comes
  // first, so a short string just leaves its bit off.
  if (prop.size() >= 14 && prop[13] == '1') bits |= 0x8000;
  if (prop.size() >= 19 && prop[18] == '1') bits |= 0x20000;
  return bits;
}

std::vector<int32_t> GetTechObjArray() {
  auto numbers = [](const ns::Array& a) {
    std::vector<int32_t> out;
    for (const auto& v : a) out.push_back(v.intValue());
    return out;
  };
  // An empty list counts as absent, so the search moves on to the next source and the result is
  // never empty.
  if (auto a = kvxLoadArrayPlist("kvxZhibiaoOrderFile"); a && !a->empty()) return numbers(*a);
  if (auto a = KVXCSystermConfig::getArrayWithKey("kvxTechObjs"); a && !a->empty()) return numbers(*a);
  return {1901, 1902, 1914, 1912, 1913, 1917, 1903, 1904, 1905, 1906, 1907, 1908, 1909, 1910, 1911, 1915, 1916, 1918};
}

namespace {
std::string userPriceKey(const kvxStockInfo& stock) {
  // The kind is part of the key, so the same code under two kinds keeps two records: "ABC" of kind
  // 2 is stored as "ABC+2".
  return stock.stockCode() + "+" + std::to_string(stock.stockType());
}
bool emptyRecord(const ns::Value& v) {
  if (v.isNull()) return true;
  if (v.isDictionary()) return v.dictionary().empty();
  if (v.isArray()) return v.array().empty();
  if (v.isText()) return v.text().empty();
  // Other values, such as numbers, count as filled, zero included.
  return false;
}
}  // namespace

void kvxSetUserPriceData(const ns::Value& record, const kvxStockInfo& stock) {
  // An empty record is ignored, so it can't erase a stored one.
  if (emptyRecord(record)) return;
  // The whole file is read, changed and written back to keep the other securities' records; a
  // missing file starts as an empty dictionary.
  ns::Dictionary all = kvxReadDictionaryFromDocuments(kvxUserSetPriceFile).value_or(ns::Dictionary{});
  all.set(userPriceKey(stock), record);
  kvxWriteToDocuments(ns::Value(std::move(all)), kvxUserSetPriceFile);
}

std::optional<ns::Value> kvxGetUserPriceDataByStock(const kvxStockInfo& stock) {
  auto all = kvxReadDictionaryFromDocuments(kvxUserSetPriceFile);
  if (!all) return std::nullopt;
  const ns::Value* v = all->find(userPriceKey(stock));
  if (!v) return std::nullopt;
  // Returned by value, because the pointer leads into a dictionary that ends with this call.
  return *v;
}
