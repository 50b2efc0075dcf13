/*
 * Turns one raw price record into text-and-colour entries keyed by label. dealNewPriceData writes
 * a few common keys, then hands the same dictionary to the layout that the security's kind
 * selects, so a key the layout sets again replaces the common one. A layout builds a Palette and a
 * Writer on its stack, works out its volume divisors first, and then puts its entries through the
 * Writer, which holds the record, the price scale and the previous close used for most colours.
 * The layouts keep no state between calls; the one lasting object is the shared dictionary at the
 * end, which changes only when a caller sets, edits or resets it.
 */
#include "KVXPriceData.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "dispatch/TestReset.h"
#include "kvxQuoteFormat.h"
#include "kvxQuoteParse.h"
#include "kvxThemeColor.h"

namespace {

// Formats into a stack buffer first and allocates a larger string only when the text does not fit.
// vsnprintf returns the length without the terminator, so 127 characters fit in the buffer and 128
// take the second pass. An encoding error gives an empty string.
__attribute__((format(printf, 1, 2))) std::string fmt(const char* f, ...) {
  char buf[128];
  va_list args;
  va_start(args, f);
  int n = std::vsnprintf(buf, sizeof buf, f, args);
  va_end(args);
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
  // One byte more than the text, because vsnprintf also writes a terminator; the resize below
  // drops it again.
  std::string out(static_cast<size_t>(n) + 1, '\0');
  // The first vsnprintf used up the argument list, so it has to be started again before a second
  // pass.
  va_start(args, f);
  std::vsnprintf(out.data(), out.size(), f, args);
  va_end(args);
  out.resize(static_cast<size_t>(n));
  return out;
}

enum class Tone { Up, Down, Flat };

// Compares the raw integers, so both sides must have the same scale. For example, 10500 against
// 10000 is Up, 9900 is Down and 10000 is Flat.
Tone toneOf(int64_t value, int64_t reference) {
  if (reference < value) return Tone::Up;
  if (reference > value) return Tone::Down;
  return Tone::Flat;
}

// The three colour objects of one conversion, shared by every entry.
struct Palette {
  // The theme is read once, at construction, so a finished dictionary keeps the colours that
  // applied when it was converted.
  ns::Value up, down, flat;
  Palette()
      : up(std::make_shared<kvxColorObj>(kvxThemeHQUpColor())),
        down(std::make_shared<kvxColorObj>(kvxThemeHQDownColor())),
        flat(std::make_shared<kvxColorObj>(kvxThemeHQBalanceColor())) {}
  const ns::Value& of(Tone t) const { return t == Tone::Up ? up : t == Tone::Down ? down : flat; }
};

// Volumes are unsigned on display; a negative word (garbage) shows as 0.
uint64_t unsignedOf(int64_t v) { return v < 0 ? 0 : static_cast<uint64_t>(v); }
std::string V(int64_t v) { return kvxFormatVolume(unsignedOf(v)); }
// Unlike V and LV, this passes negative values through, for figures where the sign carries
// meaning.
std::string SV(int64_t v) { return kvxFormatSignedVolume(v); }
std::string LV(int64_t v) { return kvxFormatLongVolume(unsignedOf(v)); }
std::string A(float v) { return kvxFormatAmount(v); }
// The input is in hundredths of a percent: 1234 becomes "12.34%" and -50 becomes "-0.50%".
std::string pct(int32_t v) { return fmt("%.2f%%", v / 100.0); }
std::string orDash(std::string s) { return s.empty() ? "--" : s; }

// Writes one layout's keys.
class Writer {
 public:
  // Borrows the record, the dictionary and the palette without owning them, so all three must
  // outlive the Writer. The divisor is the number of raw price units in 1, and the number of
  // decimals comes from the record.
  Writer(const TNewPriceData* r, ns::Dictionary* d, int32_t divisor, const Palette& palette)
      : r_(r), d_(d), palette_(palette), n_(r->cDecimals), div_(divisor), prev_(r->lPreClosePrice) {}

  int32_t prev() const { return prev_; }
  int32_t last() const { return r_->lNewPrice; }
  // The offset accessors take byte positions counted from the start of the record, so a change to
  // the record's layout silently changes what they read.
  int32_t i32(size_t offset) const { return kvxRecordI32(r_, offset); }
  uint32_t u32(size_t offset) const { return kvxRecordU32(r_, offset); }
  uint8_t byte(size_t offset) const { return reinterpret_cast<const uint8_t*>(r_)[offset]; }

  std::string P(int64_t x) const { return kvxFormatPrice(x, n_, div_); }
  // For values whose scale is fixed by the field and does not follow the security: the caller
  // gives k decimals and the divisor m.
  static std::string P(int64_t x, int k, int64_t m) { return kvxFormatPrice(x, k, m); }
  // x / m with the record's decimals, no "--" rule.
  std::string scaled(int32_t x, double m) const { return fmt("%.*f", static_cast<int>(n_), x / m); }

  void put(const char* key, std::string text, Tone tone) {
    ns::Dictionary entry;
    entry.reserve(2);  // every shown value has its text and its colour
    entry.set(kvxValueKey, std::move(text));
    entry.set(kvxColorKey, palette_.of(tone));
    // Each call builds a fresh entry under the key, while the colour comes from the palette shared
    // by the whole conversion.
    d_->set(key, ns::Value(std::move(entry)));
  }
  void flat(const char* key, std::string text) { put(key, std::move(text), Tone::Flat); }
  // The price with the colour against the previous close.
  void price(const char* key, int32_t x) { put(key, P(x), toneOf(x, prev_)); }
  // The change against the previous close; "--" while there is no latest price.
  void upDown() { put("Stock_UpDown", last() < 1 ? "--" : P(int64_t{last()} - prev_), toneOf(last(), prev_)); }
  void priceRange() {
    // A previous close of 0 would be a zero divisor, so no percentage is computed and the colour
    // depends only on the sign of the latest price.
    if (prev_ == 0) {
      put("Stock_PriceRange", "--", toneOf(last(), 0));
      return;
    }
    // Works in double so that multiplying by 100 cannot overflow 32 bits. With a latest price of
    // 10500 and a close of 10000 the result is 500 * 100 / 10000 = 5, shown as "5.00%". Without a
    // latest price it stays at 0.00%.
    double ratio = last() < 1 ? 0.0 : (static_cast<double>(last()) - prev_) * 100.0 / prev_;
    put("Stock_PriceRange", fmt("%.2f%%", ratio), toneOf(last(), prev_));
  }
  // The tone for the order imbalance keys. It follows the sign of the imbalance ratio, even for
  // keys that show the imbalance volume.
  Tone sign() const { return toneOf(r_->lImbalanceRatio, 0); }
  void code() { flat("Stock_Code", orDash(kvxPriceDataCode(r_))); }
  void name() { flat("Stock_Name", orDash(kvxPriceDataName(r_))); }
  void time() { flat("Stock_Time", fmt("%02d:%02d", r_->cHour, r_->cMinute)); }
  std::string text(size_t offset, size_t n) const { return kvxRecordText(reinterpret_cast<const uint8_t*>(r_) + offset, n); }

  // The twin-listing keys, when the security has a twin.
  void twin(int twinDecimals) {
    // Without the flag none of the twin keys is written, so kvxQuoteValueText returns "" for them
    // and a screen can test Stock_AH for "1".
    if (r_->cTwinFlag != 'Y') return;
    flat("Stock_AH", "1");
    flat("Stock_AHCode", text(283, 6));
    Tone t = toneOf(r_->lTwinPremium, 0);
    put("Stock_AHRatio", P(r_->lTwinPremium, 2, 100) + "%", t);
    // The twin's price takes its decimals from the caller, because this record's own decimals
    // describe this security: the stock layout passes 3 and the Hong Kong layout 2.
    put("Stock_AHPrice", P(r_->lTwinPrice, twinDecimals, 1000), t);
    flat("Stock_AHTime", text(297, 8));
    flat("Stock_AHValue", P(r_->lTwinValue, 2, 100) + "%");
  }

  const TNewPriceData* r_;

 private:
  ns::Dictionary* d_;
  const Palette& palette_;
  uint8_t n_;
  int32_t div_;
  int32_t prev_;
};

// Replaces an unusable value with a default. The results serve as divisors, so min and otherwise
// must both be at least 1: atLeast(0, 1, 100) gives 100, and atLeast(-5, 2, 1) gives 1.
int32_t atLeast(int32_t v, int32_t min, int32_t otherwise) { return v >= min ? v : otherwise; }

// The extra keys for repo codes, read by byte offset. Prices here have five decimals over a
// divisor of 100000, whatever scale the Writer was built with.
void repoKeys(Writer& w) {
  w.flat("Stock_ZYHGPirce", Writer::P(w.i32(565), 5, 100000));
  w.flat("Stock_ZYHGZDRate", fmt("%d", static_cast<int32_t>(w.u32(569))));
  w.flat("Stock_ZYHGPreClose", Writer::P(w.i32(573), 5, 100000));
  auto days = [&](const char* key, size_t offset) {
    int32_t v = static_cast<int32_t>(w.u32(offset));
    // The word is read as signed, so zero and anything with the top bit set show as "--".
    w.flat(key, v < 1 ? "--" : fmt("%d", v));
  };
  days("Stock_ZYHGLimitDays", 577);
  days("Stock_ZYHGHoldDays", 581);
  days("Stock_ZYHGEndDate", 585);
  w.flat("Stock_ZYHGZJZDBP", fmt("%d", static_cast<int32_t>(w.u32(589))));
}

// Maps a one-letter code to its display text. An unknown letter gives an empty text, so the key
// still exists but shows nothing.
const char* boardType(uint8_t c) {
  switch (c) {
    case 'B': return "集合竞价+连续竞价";
    case 'C': return "集合竞价";
    case 'M': return "做市转让";
    case 'O': return "其他类型";
    case 'T': return "协议转让";
    default: return "";
  }
}

const char* listingStatus(uint8_t c) {
  switch (c) {
    case 'D': return "新增股票挂牌";
    case 'N': return "正常状态";
    case 'Y': return "首日挂牌";
    default: return "";
  }
}

}  // namespace

// Builds a single entry outside a layout. It creates its own colour object per call, where a
// layout shares the three in its Palette.
ns::Value kvxMakeQuoteValue(const std::optional<std::string>& text, int32_t value, int32_t reference) {
  if (!text) return ns::Value();
  Tone t = toneOf(value, reference);
  cg::Color c = t == Tone::Up ? kvxThemeHQUpColor() : t == Tone::Down ? kvxThemeHQDownColor() : kvxThemeHQBalanceColor();
  ns::Dictionary entry;
  entry.set(kvxValueKey, *text);
  entry.set(kvxColorKey, ns::Value(std::make_shared<kvxColorObj>(c)));
  return ns::Value(std::move(entry));
}

std::string kvxQuoteValueText(const ns::Dictionary& dict, std::string_view key) {
  const ns::Value* v = dict.find(key);
  return v ? (*v)[kvxValueKey].stringValue() : std::string();
}

std::optional<cg::Color> kvxQuoteValueColor(const ns::Dictionary& dict, std::string_view key) {
  const ns::Value* v = dict.find(key);
  if (!v) return std::nullopt;
  // An entry can exist without a usable colour object, and that also ends in nullopt, so callers
  // need a fallback colour in both cases.
  auto c = (*v)[kvxColorKey].objectAs<kvxColorObj>();
  if (!c) return std::nullopt;
  return c->color;
}

std::optional<ns::Dictionary> KVXPriceData::dealNewPriceData(const TNewPriceData* record, const kvxStockInfo* stock) {
  if (!record) return std::nullopt;
  Palette palette;
  ns::Dictionary dict;
  // The divisor has no effect here, since none of the common keys is a price. Each layout builds
  // its own Writer with the scale it needs.
  Writer w(record, &dict, 1000, palette);
  w.code();
  w.name();
  w.time();
  uint8_t status = record->cStatus;
  // Only these five status values are passed on; any other one is reported as "0".
  bool shown = status == 2 || status == 3 || status == 4 || status == 98 || status == 99;
  w.flat("Stock_Flag", fmt("%d", shown ? status : 0));
  w.flat("Stock_RDTime", status == 98 ? w.text(427, 5) : "");
  // The undivided volume. The layouts write this key again after dividing by their volume unit, so
  // this text remains only for kinds that get no layout.
  w.flat("Stock_TradingVolume", V(record->ulTotalVolume));

  int32_t k = stock ? stock->stockType() : 0;
  int32_t hand = record->lHandSize;
  // The first matching test wins, so the order matters where kind groups overlap. Stock options
  // are taken out of the ten-thousandth group explicitly so that they reach their own layout
  // further down.
  if (kvxIsIndexKind(k)) {
    dealWithIndexPrice(record, &dict);
  } else if (kvxIsExchangeKind(k) || kvxIsShareCountKind(k) ||
             (kvxIsTenThousandthKind(k) && !kvxIsStockOptionKind(k))) {
    dealWithStockPrice(record, k, &dict);
  } else if (kvxIsHKKind(k)) {
    dealWithHKStockPrice(record, 1000, &dict);
  } else if (kvxIsStockOptionKind(k)) {
    dealWithGGQQStockPrice(record, k, &dict);
  } else if (kvxIsOuterMarketKind(k)) {
    // Outer markets split in two: index kinds use the index layout, the others the futures layout
    // with a default hand of 10000, where domestic futures below fall back to 100.
    if (kvxIsOuterIndexKind(k))
      dealwithWPStockPrice(record, &dict);
    else
      dealWithQHStockPrice(record, hand > 0 ? hand : 10000, &dict);
  } else if (kvxIsBlockIndexKind(k)) {
    DealWithBlockIndexPice(record, &dict);
  } else if ((k & 0x0F00) == 0x600) {
    // no layout
  } else if (kvxIsDomesticFuturesKind(k)) {
    dealWithQHStockPrice(record, hand > 0 ? hand : 100, &dict);
  }
  return dict;
}

void KVXPriceData::dealWithStockPrice(const TNewPriceData* r, int32_t k, ns::Dictionary* dict) {
  if (!r || !dict) return;
  Palette palette;
  // The price divisor depends on the kind, so passing the wrong kind shifts every price written
  // through this Writer.
  Writer w(r, dict, kvxPriceDivisor(k), palette);
  bool shares = kvxIsShareCountKind(k);
  int32_t hand = r->lHandSize;
  // The record's own volume unit wins; failing that, share-count kinds use 1 and the rest use the
  // hand, or 100 without one. With neither unit nor hand, a volume of 12300 shows as 123 hands.
  // The result is at least 1, which makes the divisions and the unsigned casts below valid.
  int32_t u = r->lVolumeUnit >= 1 ? r->lVolumeUnit : shares ? 1 : atLeast(hand, 1, 100);
  // The order book is divided by the hand even for share-count kinds, while the imbalance divisor
  // on the next line is 1 for them.
  int32_t book = atLeast(hand, 1, 100);
  int32_t c = shares ? 1 : atLeast(hand, 1, 100);
  const char* suffix = shares ? "股" : "";
  const TNewStockView& s = r->view.stock;

  w.twin(3);
  w.code();
  w.name();
  w.flat("Stock_YesTodayPrice", w.P(r->lPreClosePrice));
  w.price("Stock_NewPrice", r->lNewPrice);
  w.price("Stock_MaxPrice", r->lMaxPrice);
  int64_t now = s.lNowVolume / u;
  // Tested after the division, so a trade smaller than one unit also shows "--": 50 / 100 is 0.
  // The suffix is left off in that case.
  w.flat("Stock_NowVolume", now == 0 ? "--" : V(now) + suffix);
  w.flat("Stock_HuanShou", pct(r->lTurnoverRate));
  w.flat("Stock_NeiPan", SV(r->lInnerVolume / u));
  w.flat("Stock_VolumeRatio", Writer::P(r->lVolumeRatio, 2, 100));
  w.flat("Stock_WaiPan", SV(r->lOuterVolume / u));
  w.flat("Stock_PEStatic", Writer::P(r->lStaticPE, 2, 1000));
  w.flat("Stock_Season", SV(r->lSeason));
  w.flat("Stock_SeasonValue", Writer::P(r->lSeasonValue, 2, 10000));
  w.price("Stock_ZTPrice", r->lLimitUpPrice);
  w.price("Stock_DTPrice", r->lLimitDownPrice);
  w.price("Stock_MinPrice", r->lMinPrice);
  w.price("Stock_StartPrice", r->lOpenPrice);
  w.time();
  w.upDown();
  w.priceRange();
  w.flat("Stock_TransactionAmount", A(r->fTotalAmount));
  w.flat("Stock_TradingVolume", V(r->ulTotalVolume / static_cast<uint32_t>(u)) + suffix);
  // The first term is widened so that the whole sum runs in 64 bits; five 32-bit counts could
  // overflow otherwise. These totals are not divided by the hand, unlike the single levels below.
  uint64_t buys = uint64_t{s.lBuyCount1} + s.lBuyCount2 + s.lBuyCount3 + s.lBuyCount4 + s.lBuyCount5;
  uint64_t sells = uint64_t{s.lSellCount1} + s.lSellCount2 + s.lSellCount3 + s.lSellCount4 + s.lSellCount5;
  w.put("Stock_WBuy", kvxFormatVolume(buys), Tone::Up);
  w.put("Stock_WSell", kvxFormatVolume(sells), Tone::Down);
  w.put("Stock_WRange", pct(r->lImbalanceRatio), w.sign());
  // Integer division drops the remainder towards zero: -250 with a hand of 100 shows -2.
  w.put("Stock_WCha", fmt("%d", r->lImbalance / c), w.sign());
  w.put("Stock_VibrationAmplitude", pct(r->lAmplitude), Tone::Up);
  w.price("Stock_AveragePrice", r->lAveragePrice);
  w.flat("Stock_PE", fmt("%.2f", r->lPE / 1000.0));
  w.flat("Stock_MeiGuJingZiChan", fmt("%.2f", r->lNetAssetsPerShare / 10000.0));
  // Price to book; no ratio without net assets (the quotient would be infinite).
  float pb = r->lNetAssetsPerShare == 0 ? 0.0f
                                        : static_cast<float>(r->lNewPrice) * 10.0f / static_cast<float>(r->lNetAssetsPerShare);
  // The factor 10 above brings a price in thousandths to the ten-thousandths of the net assets:
  // 12340 * 10 / 61700 gives 2.00. A latest price of 0 also yields 0 and shows "--".
  w.flat("Stock_SJL", pb == 0.0f ? "--" : fmt("%.2f", static_cast<double>(pb)));
  // Writes a share count and its market value. The record counts in units of 10000 shares, and
  // widening before the multiplication matters because more than 214748 units would overflow 32
  // bits.
  auto capital = [&](const char* key, const char* moneyKey, int32_t units) {
    int64_t count = int64_t{units} * 10000;
    w.flat(key, LV(count));
    // The price is taken in thousandths: 500 units are 5000000 shares, and at 12340 they are worth
    // 61700000. Single precision keeps about seven significant digits, so large values are
    // approximate.
    float money = static_cast<float>(count) * static_cast<float>(r->lNewPrice) / 1000.0f;
    // Truncated to a count; a value past the 64-bit range (garbage words) is held at its end.
    int64_t whole = !(money > 0.0f) ? 0 : money >= 9.2e18f ? INT64_MAX : static_cast<int64_t>(money);
    w.flat(moneyKey, LV(whole));
  };
  capital("Stock_ZongGuBen", "Stock_ZongGuBenMoney", r->lTotalShares);
  capital("Stock_LiuTongPan", "Stock_LiuTongPanMoney", r->lFloatShares);
  w.flat("Stock_IndustryName", orDash(kvxPriceDataIndustryName(r)));
  w.flat("Stock_IndustryCode", orDash(kvxPriceDataIndustryCode(r)));
  std::string industry = Writer::P(r->lIndustryChange, 2, 100) + "%";
  // Decided from the formatted text: a leading minus is Down and everything else is Up, never
  // Flat. It must stay ahead of the next line, which moves the string away.
  Tone industryTone = industry.starts_with("-") ? Tone::Down : Tone::Up;
  w.put("Stock_IndustryPriceRange", std::move(industry), industryTone);
  w.flat("SBStock_Type", boardType(r->cFlags[10]));
  w.flat("SBStock_Status", listingStatus(r->cFlags[11]));
  w.flat("SBStock_YXGBeginDate", fmt("%d", static_cast<int32_t>(r->ulPrefStartDate)));
  w.flat("SBStock_YXGRate", fmt("%.2f%%", r->lPrefRate / 1000.0));
  w.flat("SBStock_YXGCallable", r->cPrefCallable == 'Y' ? "1" : "0");
  w.flat("SBStock_YXGConvertible", r->cPrefConvertible == 'Y' ? "1" : "0");
  w.flat("SBStock_YXGCode", w.text(555, 10));

  // Pairs the two keys of one book level with its values, so the loop below can treat all ten
  // levels alike.
  struct Level {
    const char* price;
    const char* volume;
    int32_t p;
    uint32_t v;
  };
  const Level buy[5] = {{"Stock_Buy1", "Stock_Buy1Vol", s.lBuyPrice1, s.lBuyCount1},
                        {"Stock_Buy2", "Stock_Buy2Vol", s.lBuyPrice2, s.lBuyCount2},
                        {"Stock_Buy3", "Stock_Buy3Vol", s.lBuyPrice3, s.lBuyCount3},
                        {"Stock_Buy4", "Stock_Buy4Vol", s.lBuyPrice4, s.lBuyCount4},
                        {"Stock_Buy5", "Stock_Buy5Vol", s.lBuyPrice5, s.lBuyCount5}};
  const Level sell[5] = {{"Stock_Sell1", "Stock_Sell1Vol", s.lSellPrice1, s.lSellCount1},
                         {"Stock_Sell2", "Stock_Sell2Vol", s.lSellPrice2, s.lSellCount2},
                         {"Stock_Sell3", "Stock_Sell3Vol", s.lSellPrice3, s.lSellCount3},
                         {"Stock_Sell4", "Stock_Sell4Vol", s.lSellPrice4, s.lSellCount4},
                         {"Stock_Sell5", "Stock_Sell5Vol", s.lSellPrice5, s.lSellCount5}};
  // In this list the arrays decay to pointers and lose their length, so the inner loop states the
  // 5 itself. It has to match the array sizes.
  for (const Level* side : {buy, sell}) {
    for (int i = 0; i < 5; ++i) {
      w.price(side[i].price, side[i].p);
      // Whole hands only: a count of 350 with a hand of 100 shows 3. The colour is flat, while the
      // price beside it is coloured against the previous close.
      w.flat(side[i].volume, kvxFormatVolumeOrDash(side[i].v / static_cast<uint32_t>(book)));
    }
  }
  // The repo keys are added only for codes recognised as repos; the suitability key after them is
  // written for every security in this layout.
  if (kvxIsRepoCode(kvxPriceDataCode(r), k)) repoKeys(w);
  w.flat("Stock_ZYHGSuitableType", fmt("%d", static_cast<int32_t>(r->ulRepoSuitability)));
}

void KVXPriceData::dealWithIndexPrice(const TNewPriceData* r, ns::Dictionary* dict) {
  if (!r || !dict) return;
  Palette palette;
  Writer w(r, dict, 1000, palette);
  // A missing, negative or single unit becomes 1, so index volumes are shown undivided unless the
  // record gives a unit of 2 or more.
  int32_t u = atLeast(r->lVolumeUnit, 2, 1);
  const TNewIndexView& x = r->view.index;
  w.code();
  w.name();
  w.flat("Stock_YesTodayPrice", w.P(r->lPreClosePrice));
  w.price("Stock_StartPrice", r->lOpenPrice);
  w.price("Stock_NewPrice", r->lNewPrice);
  w.price("Stock_MaxPrice", r->lMaxPrice);
  w.price("Stock_MinPrice", r->lMinPrice);
  w.time();
  w.upDown();
  w.priceRange();
  w.put("Stock_VibrationAmplitude", pct(r->lAmplitude), Tone::Up);
  w.flat("Stock_VolumeRatio", Writer::P(r->lVolumeRatio, 2, 100));
  w.flat("Stock_HuanShou", pct(r->lTurnoverRate));
  w.price("Stock_AveragePrice", r->lAveragePrice);
  // The amount is scaled up by 100 before formatting, which the stock layout does not do.
  w.flat("Stock_TransactionAmount", A(r->fTotalAmount * 100.0f));
  w.flat("Stock_TradingVolume", V(r->ulTotalVolume / static_cast<uint32_t>(u)));
  w.flat("Stock_WRange", pct(r->lImbalanceRatio));
  w.put("Stock_WCha", fmt("%d", r->lImbalance), w.sign());
  w.put("Stock_WBuy", V(x.lTotalBuyVolume), Tone::Up);
  w.put("Stock_WSell", V(x.lTotalSellVolume), Tone::Down);
  w.put("Stock_UpStocks", V(x.nRiseCount), Tone::Up);
  int32_t members = x.nMemberCount, up = x.nRiseCount, down = x.nFallCount;
  // Unchanged members are what is left after risers and fallers: 50 - 30 - 15 gives 5. When the
  // counts do not add up, such as 10 members with 8 up and 5 down, the remainder would be negative
  // and "--" is shown.
  w.flat("Stock_FlatStocks", members - up < down ? "--" : V(members - up - down));
  w.put("Stock_DownStocks", V(x.nFallCount), Tone::Down);
}

// Outer market indexes show the same keys as domestic ones, so a change to the index layout
// affects both.
void KVXPriceData::dealwithWPStockPrice(const TNewPriceData* r, ns::Dictionary* dict) { dealWithIndexPrice(r, dict); }

// The parameter e is the price divisor; dealNewPriceData passes 1000. It must not be 0.
void KVXPriceData::dealWithHKStockPrice(const TNewPriceData* r, int32_t e, ns::Dictionary* dict) {
  if (!r || !dict) return;
  Palette palette;
  Writer w(r, dict, e, palette);
  int32_t u = atLeast(r->lVolumeUnit, 2, 1);
  // The imbalance is divided by the hand only when that is 2 or more, and otherwise shown
  // undivided; the stock layout falls back to 100 instead.
  int32_t imbalance = atLeast(r->lHandSize, 2, 1);
  w.twin(2);
  w.code();
  w.name();
  w.price("Stock_StartPrice", r->lOpenPrice);
  w.flat("Stock_YesTodayPrice", w.P(r->lPreClosePrice));
  w.price("Stock_NewPrice", r->lNewPrice);
  w.upDown();
  w.priceRange();
  w.price("Stock_MaxPrice", r->lMaxPrice);
  w.price("Stock_MinPrice", r->lMinPrice);
  w.price("Stock_AveragePrice", r->lAveragePrice);
  w.flat("Stock_TradingVolume", V(r->ulTotalVolume / static_cast<uint32_t>(u)) + "股");
  w.flat("Stock_NowVolume", V(r->view.stock.lNowVolume / u) + "股");
  w.flat("Stock_TransactionAmount", A(r->fTotalAmount));
  w.flat("Stock_VolumeRatio", Writer::P(r->lVolumeRatio, 2, 100));
  w.put("Stock_WRange", pct(r->lImbalanceRatio), w.sign());
  w.put("Stock_WCha", SV(r->lImbalance / imbalance) + "股", w.sign());
  w.flat("Stock_HK_IEP", V(r->lOuterVolume));
  w.flat("Stock_HK_IEV", V(r->lInnerVolume));
  // The state and the two times are 8-byte text fields read by position from the record.
  w.flat("Stock_HKState", w.text(432, 8));
  w.flat("Stock_HKBeginTime", w.text(440, 8));
  w.flat("Stock_HKEndTime", w.text(448, 8));
  w.price("Stock_HKReferencePrice", r->lHKReferencePrice);
  w.price("Stock_HKHighPrice", r->lHKHighPrice);
  w.price("Stock_HKLowPrice", r->lHKLowPrice);
  w.price("Stock_HKCloseReferencePrice", r->lHKCloseReferencePrice);
  w.price("Stock_HKCloseLowPrice", r->lHKCloseLowPrice);
  w.price("Stock_HKCloseHighPrice", r->lHKCloseHighPrice);
  uint8_t dir = r->cHKMismatchDirection;
  // Only the three known letters pass through; any other byte gives an empty text.
  w.flat("Stock_HKMisMatchDirection", dir == 'S' ? "S" : dir == 'N' ? "N" : dir == 'B' ? "B" : "");
  w.flat("Stock_HKMisMatchAmount", A(static_cast<float>(r->llHKMismatchQuantity)));
  // Quota states other than '1' and '2' give an empty text.
  auto state = [](uint8_t c) { return c == '1' ? "额度不可用" : c == '2' ? "额度可用" : ""; };
  // Quotas are held in units of 10000 and widened before the multiplication, so a large quota does
  // not overflow 32 bits. A negative one shows as 0 through LV.
  w.flat("Stock_HKHGTInitValue", LV(int64_t{r->lSHQuota} * 10000));
  w.flat("Stock_HKHGTResidueValue", LV(int64_t{r->lSHQuotaLeft} * 10000));
  w.flat("Stock_HKHGTStatus", state(r->cSHQuotaState));
  w.flat("Stock_HKSGTInitValue", LV(int64_t{r->lSZQuota} * 10000));
  w.flat("Stock_HKSGTResidueValue", LV(int64_t{r->lSZQuotaLeft} * 10000));
  w.flat("Stock_HKSGTStatus", state(r->cSZQuotaState));
}

// The kind is accepted but not used: option prices have a fixed divisor of 10000.
void KVXPriceData::dealWithGGQQStockPrice(const TNewPriceData* r, int32_t, ns::Dictionary* dict) {
  if (!r || !dict) return;
  Palette palette;
  Writer w(r, dict, 10000, palette);
  int32_t u = atLeast(r->lVolumeUnit, 2, 1);
  // Options take code and name from their own record fields, replacing the common entries that
  // dealNewPriceData wrote before.
  w.flat("Stock_Code", orDash(kvxPriceDataOptionCode(r)));
  w.flat("Stock_Name", orDash(kvxPriceDataLongText(r)));
  w.flat("Stock_YesTodayPrice", w.P(r->lPreClosePrice));
  w.price("Stock_StartPrice", r->lOpenPrice);
  w.price("Stock_NewPrice", r->lNewPrice);
  w.upDown();
  w.priceRange();
  w.price("Stock_MaxPrice", r->lMaxPrice);
  w.price("Stock_MinPrice", r->lMinPrice);
  w.flat("Stock_HuanShou", pct(r->lTurnoverRate));
  w.flat("Stock_TransactionAmount", A(r->fTotalAmount));
  w.flat("Stock_TradingVolume", V(r->ulTotalVolume / static_cast<uint32_t>(u)));
  w.flat("Stock_NowVolume", V(r->view.stock.lNowVolume / u));
  uint8_t style = r->cExerciseStyle, kind = r->cOptionKind;
  w.flat("Option_Type", style == 'E' ? "欧式期权" : style == 'A' ? "美式期权" : "--");
  w.flat("Option_ChiCang", LV(r->lOpenInterest));
  w.flat("Option_Kind", kind == 'C' ? "认购期权" : kind == 'P' ? "认沽期权" : "");
  // Uses scaled rather than P, so a strike price of 0 is printed as a number and not as "--".
  w.flat("Option_XQPrice", w.scaled(r->lExercisePrice, 10000.0));
  w.flat("Option_XQDate", w.text(367, 8));
  // Signed formatting keeps a negative number of days visible, where V would turn it into 0.
  w.flat("Option_RemaindDate", SV(r->lDaysToExpiry));
  w.put("Option_NZJZ", w.scaled(r->lIntrinsicValue, 10000.0), toneOf(r->lIntrinsicValue, w.prev()));
  w.put("Option_SJJZ", w.scaled(r->lTimeValue, 10000.0), toneOf(r->lTimeValue, w.prev()));
  w.flat("Optipn_YJL", pct(r->lPremiumRate));
  // The leverage is a multiple of the premium (hundredths of it), not a rate.
  w.flat("Option_GGBL", fmt("%.2f倍", r->lLeverage / 100.0));
  w.flat("Option_BDL", pct(r->lVolatility));
  w.flat("Option_Unit", fmt("%d", static_cast<int32_t>(r->ulContractUnit)));
  // The names must stay in the order of lGreeks, because the loop below pairs them by index.
  const char* greeks[5] = {"Option_Delta", "Option_Gamma", "Option_Rho", "Option_Theta", "Option_Vega"};
  for (int i = 0; i < 5; ++i) w.flat(greeks[i], w.scaled(r->lGreeks[i], 10000.0));
}

void KVXPriceData::DealWithBlockIndexPice(const TNewPriceData* r, ns::Dictionary* dict) {
  if (!r || !dict) return;
  Palette palette;
  Writer w(r, dict, 1000, palette);
  int32_t l = atLeast(r->lHandSize, 1, 100);
  // Without a volume unit of its own the block index uses the hand, which in turn defaults to 100.
  // Both results are at least 1 and can be used as divisors.
  int32_t u = atLeast(r->lVolumeUnit, 1, l);
  w.code();
  w.name();
  w.flat("Stock_YesTodayPrice", w.P(r->lPreClosePrice));
  w.price("Stock_MaxPrice", r->lMaxPrice);
  w.price("Stock_MinPrice", r->lMinPrice);
  w.price("Stock_StartPrice", r->lOpenPrice);
  w.price("Stock_NewPrice", r->lNewPrice);
  w.upDown();
  w.priceRange();
  w.price("Stock_AveragePrice", r->lAveragePrice);
  w.flat("Stock_NowVolume", V(r->view.stock.lNowVolume / u));
  w.flat("Stock_TradingVolume", V(r->ulTotalVolume / static_cast<uint32_t>(u)));
  w.flat("Stock_HuanShou", pct(r->lTurnoverRate));
  w.flat("Stock_PE", fmt("%.2f", r->lPE / 1000.0));
  w.flat("Stock_MeiGuJingZiChan", fmt("%.2f", r->lNetAssetsPerShare / 10000.0));
  w.flat("Stock_ZongGuBen", LV(int64_t{r->lTotalShares} * 10000));
  w.flat("Stock_LiuTongPan", LV(int64_t{r->lFloatShares} * 10000));
  w.flat("Stock_VolumeRatio", Writer::P(r->lVolumeRatio, 2, 100));
  w.put("Stock_WRange", pct(r->lImbalanceRatio), w.sign());
  // The imbalance is divided by the hand l, while the traded volumes use the unit u.
  w.put("Stock_WCha", fmt("%ld", static_cast<long>(r->lImbalance / l)), w.sign());
  w.put("Stock_WBuy", kvxFormatVolumeOrDash(unsignedOf(w.i32(62))), Tone::Up);
  w.put("Stock_WSell", kvxFormatVolumeOrDash(unsignedOf(w.i32(66))), Tone::Down);
  w.flat("Stock_WaiPan", SV(r->lOuterVolume / u));
  w.flat("Stock_NeiPan", SV(r->lInnerVolume / u));
  w.put("Stock_UpStocks", V(w.i32(64)), Tone::Up);
  w.flat("Stock_FlatStocks", V(w.i32(72)));
  w.put("Stock_DownStocks", V(w.i32(68)), Tone::Down);
  w.flat("Stock_TransactionAmount", A(r->fTotalAmount));
}

// Serves domestic futures and outer markets that are not indexes. The parameter h is the fallback
// for the volume unit and the divisor of the imbalance.
void KVXPriceData::dealWithQHStockPrice(const TNewPriceData* r, int32_t h, ns::Dictionary* dict) {
  if (!r || !dict) return;
  Palette palette;
  Writer w(r, dict, 1000, palette);
  if (h < 1) h = 1;  // a caller's hand of 0 would divide by zero
  int32_t v = atLeast(r->lVolumeUnit, 1, h);
  const TNewStockView& s = r->view.stock;
  w.code();
  w.name();
  w.price("Stock_NewPrice", r->lNewPrice);
  w.upDown();
  w.priceRange();
  // In this layout only level 1 of the order book is shown as prices. The buy price slots 5, 4 and
  // 2 hold the settlement price, the daily change in positions and the position volume, so they
  // must not be displayed as bids.
  int32_t settlement = s.lBuyPrice5;
  // The previous-day key shows the settlement price here, coloured against the previous close,
  // where most other layouts show the close itself in the flat colour.
  w.put("Stock_YesTodayPrice", w.P(settlement), toneOf(settlement, w.prev()));
  w.price("Stock_StartPrice", r->lOpenPrice);
  w.price("Stock_MaxPrice", r->lMaxPrice);
  w.price("Stock_MinPrice", r->lMinPrice);
  w.put("Stock_WRange", pct(r->lImbalanceRatio), w.sign());
  w.put("Stock_WCha", fmt("%ld", static_cast<long>(r->lImbalance / h)), w.sign());
  w.price("Stock_Sell1", s.lSellPrice1);
  w.price("Stock_Buy1", s.lBuyPrice1);
  w.flat("Stock_TradingVolume", V(r->ulTotalVolume / static_cast<uint32_t>(v)));
  w.flat("Stock_NowVolume", V(s.lNowVolume / v));
  // An amount of exactly 0 shows "--"; any other is multiplied by 100 before formatting.
  w.flat("Stock_TransactionAmount", r->fTotalAmount == 0.0f ? "--" : A(r->fTotalAmount * 100.0f));
  // The change in positions can be negative and keeps its sign through SV, whereas the volumes
  // below go through V, which shows negatives as 0.
  w.flat("Stock_DayADD", SV(s.lBuyPrice4 / v));
  w.flat("Stock_ZCVolume", V(s.lBuyPrice2 / v));
  w.flat("Stock_NeiPan", V(r->lInnerVolume / v));
  w.flat("Stock_WaiPan", V(r->lOuterVolume / v));
}

namespace {
// A function-local static is built on first use, so the dictionary exists whenever it is asked
// for, even during the start-up of other globals.
ns::Dictionary& shared() {
  static ns::Dictionary d;
  return d;
}
// Each test starts without the quote another one kept.
[[maybe_unused]] const bool kPriceDataStockDicReset =
    gcd::registerTestReset("price data stock dictionary", [] { KVXPriceData::resetForTests(); });
}  // namespace

// Returns the live dictionary rather than a copy, so a change made through the reference is seen
// by every other reader.
ns::Dictionary& KVXPriceData::stockDic() { return shared(); }

void KVXPriceData::setStockDic(const ns::Dictionary& dict) {
  ns::Dictionary copy = dict;  // the argument may be the shared dictionary itself
  shared() = std::move(copy);
}

// Empties the dictionary in place, so references obtained from stockDic stay valid.
void KVXPriceData::resetForTests() { shared().clear(); }
