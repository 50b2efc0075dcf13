#include "SimQuoteEncode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

#include "foundation/Text.h"

namespace kvxsim {
namespace {

// A record image with little-endian writers at byte offsets.
struct Image {
  ns::Data b;
  explicit Image(size_t n) : b(n, 0) {}
  void u8(size_t at, uint8_t v) { b.at(at) = v; }
  void i32(size_t at, int32_t v) { u32(at, static_cast<uint32_t>(v)); }
  void u32(size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b.at(at + k) = static_cast<uint8_t>(v >> (8 * k));
  }
  void i64(size_t at, int64_t v) {
    for (int k = 0; k < 8; ++k) b.at(at + k) = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * k));
  }
  void f32(size_t at, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    u32(at, u);
  }
  void bytes(size_t at, std::string_view s, size_t most) {
    size_t n = std::min(s.size(), most);
    std::copy_n(s.begin(), n, b.begin() + static_cast<ptrdiff_t>(at));
  }
  std::string slice(size_t at, size_t n) const {
    return std::string(b.begin() + static_cast<ptrdiff_t>(at), b.begin() + static_cast<ptrdiff_t>(at + n));
  }
};

std::string gb(std::string_view utf8) { return ns::utf8ToGb18030(utf8).value_or(std::string()); }

std::string hhmmss(const MarketTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:00", t.hour % 100, t.minute % 100);
  return buf;
}

bool isRepoCode(const Instrument& i) {
  return (i.kind == 0x1103 && i.code.rfind("204", 0) == 0) || (i.kind == 0x1203 && i.code.rfind("131", 0) == 0);
}

int32_t dateAfter(int32_t yyyymmdd, int days) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int y = yyyymmdd / 10000, m = yyyymmdd / 100 % 100, d = yyyymmdd % 100;
  for (int k = 0; k < days; ++k) {
    int len = kDays[(m + 11) % 12] + (m == 2 && y % 4 == 0 && (y % 100 != 0 || y % 400 == 0) ? 1 : 0);
    if (++d > len) {
      d = 1;
      if (++m > 12) m = 1, ++y;
    }
  }
  return y * 10000 + m * 100 + d;
}

int daysBetween(int32_t from, int32_t to) {
  int n = 0;
  while (from < to && n < 4000) from = dateAfter(from, 1), ++n;
  return n;
}

// The text parts of "WTAccount" (by part number): UTF-8 as the answer carries them.
struct Texts {
  std::string name, industry, industryCode, flags, twinFlag, twinCode, optionCode, optionName;
  std::string resume, hkState, hkBegin, hkEnd, margin1, margin2;
};

Texts textsOf(const Quote& q) {
  const Instrument& i = *q.instrument;
  Texts t;
  bool option = i.cls == Class::Option;
  t.name = option ? "" : i.name;
  t.industry = i.industryName;
  t.industryCode = i.industryCode;
  // 238 connect; 239, 240 reserved; 241..246 title status; 247 board; 248, 249 transfer.
  t.flags = std::string(i.connect ? "1" : "0") + "00" + (i.margin ? "100000" : "000000") + "P";
  if (i.cls == Class::ShareCount) t.flags += "MN";
  if (!i.twin.empty()) {
    t.twinFlag = "Y";
    t.twinCode = i.twin;
  }
  if (option) {
    t.optionCode = i.code;
    t.optionName = i.name;
  }
  if (q.status == 98) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", i.haltedUntil / 60 % 100, i.haltedUntil % 60);
    t.resume = buf;
  }
  if (i.cls == Class::HongKong) {
    t.hkState = q.trading ? "CT" : "POS";
    t.hkBegin = "09:30:00";
    t.hkEnd = "16:00:00";
    // The volatility-control and closing-auction marks share the bytes of the margin flags.
    if (i.hkAuction == 1) {
      t.margin1 = "Y";
      t.hkBegin = "09:45:00";
      t.hkEnd = "09:50:00";
    } else if (i.hkAuction == 2) {
      t.margin2 = "Y";
    }
  } else if (i.margin) {
    t.hkState = "YY";  // title status flags of exchange securities
  }
  if (i.margin) t.margin1 = "Y";
  return t;
}

// The record as "WTAccount" fills it: text parts in their encodings with their stored lengths,
// the rest binary.
Image baseImage(const Quote& q) {
  const Instrument& i = *q.instrument;
  Texts t = textsOf(q);
  Image r(kPriceRecordSize);
  r.u8(0, q.status);
  std::string name = gb(t.name);
  r.bytes(1, name, 16);
  r.i32(17, static_cast<int32_t>(std::min<size_t>(t.name.size(), 16)));
  r.bytes(22, i.cls == Class::Option ? i.code.substr(0, 6) : i.code, 6);
  r.i32(28, q.prevClose);
  r.i32(32, q.open);
  r.i32(36, q.high);
  r.i32(40, q.low);
  r.i32(44, q.last);
  r.u32(48, q.volume);
  bool hundreds = i.cls == Class::Index || i.cls == Class::Sector || i.cls == Class::Futures ||
                  i.cls == Class::OuterFutures;
  r.f32(52, static_cast<float>(hundreds ? q.amount / 100 : q.amount));
  // The middle: the book, or an index's members, or a future's open interest.
  if (i.cls == Class::Index) {
    r.b[56] = static_cast<uint8_t>(q.rise), r.b[57] = static_cast<uint8_t>(q.rise >> 8);
    r.b[58] = static_cast<uint8_t>(q.fall), r.b[59] = static_cast<uint8_t>(q.fall >> 8);
    uint32_t bids = 0, asks = 0;
    for (const auto& l : q.bid) bids += l.volume;
    for (const auto& l : q.ask) asks += l.volume;
    r.u32(62, bids);
    r.u32(66, asks);
    r.b[86] = static_cast<uint8_t>(i.members), r.b[87] = static_cast<uint8_t>(i.members >> 8);
  } else if (i.cls == Class::Sector) {
    r.i32(64, q.rise);
    r.i32(68, q.fall);
    r.i32(72, q.trading ? i.members - q.rise - q.fall : 0);
  } else {
    static constexpr size_t kBid[5] = {56, 64, 72, 104, 112}, kAsk[5] = {80, 88, 96, 120, 128};
    bool futures = i.cls == Class::Futures || i.cls == Class::OuterFutures;
    for (int k = 0; k < 5; ++k) {
      if (futures && k > 0) break;
      r.i32(kBid[k], q.bid[k].price);
      r.u32(kBid[k] + 4, q.bid[k].volume);
      r.i32(kAsk[k], q.ask[k].price);
      r.u32(kAsk[k] + 4, q.ask[k].volume);
    }
    if (futures) {
      r.i32(64, q.openInterest);
      r.i32(104, q.openInterestChange);
      r.i32(112, q.settlement);
    }
    r.i32(140, q.lastTradeVolume);
  }
  r.u8(144, static_cast<uint8_t>(i.decimals));
  r.u8(145, static_cast<uint8_t>(q.time.hour));
  r.u8(146, static_cast<uint8_t>(q.time.minute));
  r.i32(147, i.floatShares ? static_cast<int32_t>(q.volume / static_cast<uint32_t>(i.floatShares)) : 0);
  r.i32(151, q.inner);
  r.i32(155, q.outer);
  r.i32(159, q.average);
  int32_t prev = q.prevClose;
  r.i32(163, q.change());
  r.i32(167, prev ? static_cast<int32_t>(int64_t{q.change()} * 10000 / prev) : 0);
  r.i32(171, prev && q.trading ? static_cast<int32_t>(int64_t{q.high - q.low} * 10000 / prev) : 0);
  r.i32(175, q.volumeRatio);
  std::string industry = gb(t.industry);
  r.bytes(180, industry, 16);
  r.i32(196, static_cast<int32_t>(std::min<size_t>(2 * ns::utf16Length(t.industry), 16)));
  r.bytes(200, t.industryCode, 6);
  r.i32(206, q.industryChange);
  r.i32(210, i.pe);
  r.i32(214, i.netAssets);
  r.i32(218, i.totalShares);
  r.i32(222, i.floatShares);
  r.bytes(238, t.flags, 12);
  int32_t bids = 0, asks = 0;
  for (int k = 0; k < 5; ++k) bids += static_cast<int32_t>(q.bid[k].volume), asks += static_cast<int32_t>(q.ask[k].volume);
  r.i32(250, bids + asks ? static_cast<int32_t>(int64_t{bids - asks} * 10000 / (bids + asks)) : 0);
  r.i32(254, bids - asks);
  r.i32(258, i.hand);
  if (i.cls == Class::Share || i.cls == Class::ShareCount || i.cls == Class::Preferred) {
    r.i32(262, i.netAssets / 8);
    r.i32(266, i.pe + i.pe / 10);
    r.i32(270, 3);
    r.i32(274, q.limitUp);
    r.i32(278, q.limitDown);
  }
  r.bytes(282, t.twinFlag, 1);
  r.bytes(283, t.twinCode, 6);
  if (!i.twin.empty()) {
    bool hkSide = i.cls == Class::HongKong;
    // The twin's price in thousandths and its change of the day as its own quote has them
    // (the strip beside them colours both by that change); the premium of the A side over
    // the H side at 0.88 a dollar, both at their latest prices (the strip's 溢价(A/H)).
    int32_t own = q.trading && q.last > 0 ? q.last : q.prevClose;
    int32_t twinPrice = q.twinLast;
    r.i32(289, twinPrice);
    if (q.twinPrevClose > 0 && twinPrice > 0)
      r.i32(293, static_cast<int32_t>(int64_t{twinPrice - q.twinPrevClose} * 10000 / q.twinPrevClose));
    int32_t a = hkSide ? twinPrice : own, h = hkSide ? own : twinPrice;
    if (a > 0 && h > 0) r.i32(305, static_cast<int32_t>(std::lround((a - h * 0.88) * 10000 / (h * 0.88))));
    r.bytes(297, hhmmss(q.time), 8);
  }
  r.bytes(309, t.optionCode, 10);
  r.i32(319, static_cast<int32_t>(std::min<size_t>(t.optionCode.size(), 14)));
  r.bytes(323, gb(t.optionName), 38);
  if (i.cls == Class::Option) {
    r.u8(361, 'E');
    r.u8(362, static_cast<uint8_t>(i.optionKind));
    r.i32(363, i.exercisePrice);
    r.bytes(367, std::to_string(i.expiry), 8);
    r.i32(375, daysBetween(q.time.date, i.expiry));
    int32_t underlying = 25120 + q.change();  // the ETF in ten-thousandths, near 2.512
    int32_t intrinsic = std::max(0, i.optionKind == 'C' ? underlying - i.exercisePrice : i.exercisePrice - underlying);
    int32_t price = q.last ? q.last : q.prevClose;
    r.i32(379, intrinsic);
    r.i32(383, price - intrinsic);
    r.i32(387, static_cast<int32_t>(int64_t{price} * 10000 / underlying));
    r.i32(391, static_cast<int32_t>(int64_t{underlying} * 100 / std::max(price, 1)));
    r.u32(395, static_cast<uint32_t>(i.contractUnit));
    r.i32(399, 2100);
    const int32_t greeks[5] = {i.optionKind == 'C' ? 5123 : -4877, 1820, 735, -412, 2710};
    for (int k = 0; k < 5; ++k) r.i32(403 + 4 * k, greeks[k]);
  }
  r.i32(423, i.cls == Class::Index ? 1 : 0);
  r.bytes(427, t.resume, 5);
  r.bytes(432, t.hkState, 8);
  r.bytes(440, t.hkBegin, 8);
  r.bytes(448, t.hkEnd, 8);
  if (i.cls == Class::HongKong) {
    r.i32(456, q.prevClose);
    r.i32(460, q.limitDown);
    r.i32(464, q.limitUp);
    r.u8(480, 'N');
    r.i64(481, q.volume / 10);
  }
  r.bytes(489, t.margin1, 1);
  r.bytes(490, t.margin2, 1);
  if (i.connect) {
    r.i32(491, 1300000);
    r.i32(495, q.quotaLeft);
    r.u8(499, q.quotaLeft > 0 ? '2' : '1');
    r.i32(500, 1050000);
    r.i32(504, q.quotaLeft * 4 / 5);
    r.u8(508, q.quotaLeft > 0 ? '2' : '1');
  }
  if (i.cls == Class::Option) r.i32(517, q.openInterest);
  if (i.cls == Class::Repo) r.u32(541, 2);
  return r;
}

// The blocks of "QuoteAdd" (nullopt when the security has none).
std::optional<std::array<std::string, 5>> extraParts(const Quote& q, Image* into) {
  const Instrument& i = *q.instrument;
  Image& r = *into;
  if ((i.kind & 0xF00F) == 0x1005) {
    r.u32(545, 20140812);
    r.i32(549, 6000);
    r.u8(553, 'Y');
    r.u8(554, 'N');
    r.bytes(555, i.code, 38);
    return std::array<std::string, 5>{simBase64(&r.b[545], 4), simBase64(&r.b[549], 4), "Y", "N", i.code};
  }
  if ((i.kind == 0x1103 || i.kind == 0x1203) && isRepoCode(i)) {
    r.i32(565, (q.last ? q.last : q.prevClose) * 100);  // hundred-thousandths
    r.u32(569, static_cast<uint32_t>(i.repoDays));
    r.i32(573, q.prevClose * 100);
    r.u32(577, static_cast<uint32_t>(i.repoDays));
    r.u32(581, static_cast<uint32_t>(i.repoDays + (i.repoDays > 1 ? 1 : 0)));
    r.u32(585, static_cast<uint32_t>(dateAfter(q.time.date, i.repoDays)));
    r.u32(589, 100);
    return std::array<std::string, 5>{simBase64(&r.b[565], 24), simBase64(&r.b[589], 4), "", "", ""};
  }
  return std::nullopt;
}

std::string codeHead(const Instrument& i, const ns::Data& body) { return i.code + "|" + simBase64(body); }

ns::Data headBytes(const Instrument& i, const ns::Data& body, size_t n) {
  ns::Data out(n, 0);
  std::string code = gb(i.code);
  std::copy_n(code.begin(), std::min<size_t>(code.size(), 16), out.begin());
  std::copy_n(body.begin(), std::min(body.size(), n - 16), out.begin() + 16);
  return out;
}

int divisorPower(const Instrument& i) { return i.divisor == 10000 ? 4 : 3; }

ns::Data trendBody(const Quote& q) {
  Image r(31);
  const Instrument& i = *q.instrument;
  r.i32(0, q.prevClose);
  r.i32(4, q.open);
  r.u8(8, static_cast<uint8_t>(i.decimals));
  r.u8(9, static_cast<uint8_t>(divisorPower(i)));
  r.i32(10, q.low);
  r.i32(22, q.high);
  r.u8(26, 1);
  r.i32(27, q.lastTradeVolume);
  return r.b;
}

ns::Data klineBody(const Quote& q) {
  Image r(34);
  r.u8(0, static_cast<uint8_t>(q.instrument->decimals));
  r.u8(1, static_cast<uint8_t>(divisorPower(*q.instrument)));
  return r.b;
}

ns::Data detailBody(const Quote& q) {
  Image r(5);
  r.i32(0, q.prevClose);
  r.u8(4, static_cast<uint8_t>(q.instrument->decimals));
  return r.b;
}

}  // namespace

std::string simBase64(const uint8_t* p, size_t n) {
  static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((n + 2) / 3 * 4);
  for (size_t k = 0; k < n; k += 3) {
    uint32_t v = uint32_t{p[k]} << 16 | (k + 1 < n ? uint32_t{p[k + 1]} << 8 : 0) | (k + 2 < n ? p[k + 2] : 0);
    out += a[v >> 18];
    out += a[(v >> 12) & 63];
    out += k + 1 < n ? a[(v >> 6) & 63] : '=';
    out += k + 2 < n ? a[v & 63] : '=';
  }
  return out;
}

ns::Data priceRecordWithoutExtra(const Quote& q) { return baseImage(q).b; }

ns::Data priceRecord(const Quote& q) {
  Image r = baseImage(q);
  extraParts(q, &r);
  return r.b;
}

std::string wtAccountText(const Quote& q) {
  Image r = baseImage(q);
  Texts t = textsOf(q);
  auto bin = [&](size_t at, size_t n) { return simBase64(&r.b[at], n); };
  const std::string parts[30] = {
      bin(0, 1),   t.name,       bin(21, 142), bin(163, 17), t.industry,   t.industryCode,
      bin(206, 4), bin(210, 16), bin(226, 12), t.flags,      bin(250, 8),  bin(258, 4),
      bin(262, 20), t.twinFlag,  t.twinCode,   bin(289, 20), t.optionCode, t.optionName,
      bin(361, 62), bin(423, 4), t.resume,     t.hkState,    t.hkBegin,    t.hkEnd,
      bin(456, 33), t.margin1,   t.margin2,    bin(491, 18), bin(509, 8),  bin(517, 28)};
  std::string out;
  for (int k = 0; k < 30; ++k) {
    if (k) out += '|';
    out += parts[k];
  }
  return out;
}

std::string quoteAddText(const Quote& q) {
  Image r = baseImage(q);
  auto parts = extraParts(q, &r);
  if (!parts) return "";
  bool preferred = !(*parts)[2].empty();
  std::string out = (*parts)[0] + "|" + (*parts)[1];
  if (preferred) out += "|" + (*parts)[2] + "|" + (*parts)[3] + "|" + (*parts)[4];
  return out;
}

ns::Data priceExRecord(const Quote& q) {
  Image r(kPriceExSize);
  double bidVolume = 0, askVolume = 0, bidValue = 0, askValue = 0;
  for (int k = 0; k < 10; ++k) {
    if (k >= 5) {
      r.i32(8 * (k - 5), q.bid[k].price);
      r.u32(8 * (k - 5) + 4, q.bid[k].volume);
      r.i32(40 + 8 * (k - 5), q.ask[k].price);
      r.u32(44 + 8 * (k - 5), q.ask[k].volume);
    }
    bidVolume += q.bid[k].volume, bidValue += static_cast<double>(q.bid[k].volume) * q.bid[k].price;
    askVolume += q.ask[k].volume, askValue += static_cast<double>(q.ask[k].volume) * q.ask[k].price;
  }
  r.f32(80, static_cast<float>(askVolume));
  r.f32(84, static_cast<float>(askVolume ? askValue / askVolume : 0));
  r.f32(92, static_cast<float>(bidVolume));
  r.f32(96, static_cast<float>(bidVolume ? bidValue / bidVolume : 0));
  return r.b;
}

std::string answerNoText(const Quote& q) { return simBase64(priceExRecord(q)); }

ns::Data trendHead(const Quote& q) { return headBytes(*q.instrument, trendBody(q), 47); }
ns::Data klineHead(const Quote& q) { return headBytes(*q.instrument, klineBody(q), 50); }
ns::Data detailHead(const Quote& q) { return headBytes(*q.instrument, detailBody(q), 21); }
std::string trendHeadText(const Quote& q) { return codeHead(*q.instrument, trendBody(q)); }
std::string klineHeadText(const Quote& q) { return codeHead(*q.instrument, klineBody(q)); }
std::string detailHeadText(const Quote& q) { return codeHead(*q.instrument, detailBody(q)); }

}  // namespace kvxsim
