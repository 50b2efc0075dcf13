/*
 * Rebuilds fixed-layout quote records from "|"-joined text and reads display texts and flags back
 * out of them. Each parser splits its text into views, then copies part after part to a byte
 * offset, through base64 decoding, GB18030 conversion or a checked plain copy. Every copy is
 * bounded by the room in the record, and a bad part only turns the result false while the parts
 * after it are still applied. The price record must be parsed before its add-on field, which picks
 * its block by kind and by the code already stored. The readers trust no stored length: they clamp
 * it to the field and stop at the first zero byte.
 */
#include "kvxQuoteParse.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>

#include "foundation/Text.h"
#include "kvxStockInfo.h"

namespace {

// --- base64 into a bounded destination, without allocating ----------------------------
// The rules of the framework's base64 reader: characters outside the alphabet are skipped;
// no result for non-ASCII text, for text without an alphabet character and for a dangling
// last character.

constexpr std::array<int8_t, 128> kB64 = [] {
  // Indexed by the character and only 128 entries long, so callers must rule out bytes from 0x80
  // up before a lookup. -1 marks characters outside the alphabet.
  std::array<int8_t, 128> t{};
  t.fill(-1);
  const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(a[i])] = static_cast<int8_t>(i);
  return t;
}();

// ok decides whether bytes are written at all, clean and size only whether the part counts as
// well-formed. A part with stray characters is therefore still decoded but reported.
struct Decoded {
  bool ok = false;     // decodes to at least one byte
  bool clean = false;  // only the alphabet, "=" padding at the end and line breaks or blanks
  size_t size = 0;     // bytes of the whole decoding (may exceed what was written)
};

Decoded scanBase64(std::string_view text) {
  Decoded d;
  size_t symbols = 0;
  bool clean = true, padded = false;
  for (unsigned char c : text) {
    if (c >= 0x80) return d;
    if (kB64[c] >= 0) {
      ++symbols;
      // A symbol after "=" is still counted and decoded, but the text is no longer clean.
      if (padded) clean = false;
    } else if (c == '=') {
      padded = true;
    } else if (c != '\r' && c != '\n' && c != ' ' && c != '\t') {
      clean = false;
    }
  }
  size_t rest = symbols % 4;
  // A single left-over symbol carries six bits, too few for a byte.
  if (symbols == 0 || rest == 1) return d;
  d.ok = true;
  d.clean = clean;
  // Four symbols give three bytes, and a rest of two or three gives one or two more. 190 symbols
  // are 47 groups and a rest of 2: 47 * 3 + 1 = 142 bytes. Padding is not counted, so it may be
  // absent.
  d.size = symbols / 4 * 3 + (rest == 2 ? 1 : rest == 3 ? 2 : 0);
  return d;
}

// Writes the first min(size, cap) bytes of a decoding that scanBase64 accepted.
void decodeBase64(std::string_view text, uint8_t* out, size_t cap) {
  // Collects six bits per symbol and empties after four symbols. The cap is tested before each
  // symbol and again in put, since it can fall inside a group: with cap 4 the second group stores
  // one byte and drops two.
  uint32_t acc = 0;
  int have = 0;
  size_t n = 0;
  auto put = [&](uint8_t b) {
    if (n < cap) out[n] = b;
    ++n;
  };
  for (unsigned char c : text) {
    if (n >= cap) return;
    int v = c < 0x80 ? kB64[c] : -1;
    if (v < 0) continue;
    acc = acc << 6 | static_cast<uint32_t>(v);
    if (++have == 4) {
      put(static_cast<uint8_t>(acc >> 16));
      put(static_cast<uint8_t>(acc >> 8));
      put(static_cast<uint8_t>(acc));
      acc = 0;
      have = 0;
    }
  }
  // The unused low bits of a short group are shifted away: 4 of 12, or 2 of 18. "TWE=" collects
  // 19, 22 and 4, that is 79236; shifted by 10 it gives 77 and by 2, in the low byte, 97: "Ma".
  if (have == 2) {
    put(static_cast<uint8_t>(acc >> 4));
  } else if (have == 3) {
    put(static_cast<uint8_t>(acc >> 10));
    put(static_cast<uint8_t>(acc >> 2));
  }
}

// A binary part: decoded into dst (at most cap bytes) when it decodes to anything. Well-formed
// when it is empty, or clean and exactly `expect` bytes long.
bool binaryPart(std::string_view part, uint8_t* dst, size_t cap, size_t expect) {
  // An absent part is normal and leaves the bytes as they are. Callers that require content must
  // test for it first.
  if (part.empty()) return true;
  Decoded d = scanBase64(part);
  if (!d.ok) return false;
  // Decoded before the length is judged, so a part of the wrong length still fills what fits.
  decodeBase64(part, dst, cap);
  return d.clean && d.size == expect;
}

// --- text parts -------------------------------------------------------------------------

// Walks UTF-8: whether it is well-formed, with its UTF-16 length.
struct Utf8Scan {
  bool valid = true;
  size_t utf16 = 0;
};

Utf8Scan scanUtf8(std::string_view s) {
  Utf8Scan r;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  size_t n = s.size(), i = 0;
  while (i < n) {
    unsigned char c = p[i];
    // The lead byte fixes the length; 0 stands for a continuation byte or an impossible lead. The
    // test against n in the next line keeps the reads below inside the text.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool ok = len != 0 && i + len <= n;
    uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    for (size_t k = 1; ok && k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) ok = false;
      cp = cp << 6 | (p[i + k] & 0x3F);
    }
    if (ok) {
      // Smallest code point for each length. It rejects overlong forms: C0 80 yields 0, below
      // 0x80. Surrogates and values above 0x10FFFF are rejected as well.
      static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
      ok = cp >= kMin[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    }
    if (!ok) {
      r.valid = false;
      r.utf16 += 1;  // read as U+FFFD
      // Moves on by one byte only, so a valid character right after a broken one is still
      // recognised.
      i += 1;
      continue;
    }
    r.utf16 += cp >= 0x10000 ? 2 : 1;
    i += len;
  }
  return r;
}

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

// One converter per thread, because an ICU converter holds state and must not be used by two
// threads at once. It is opened on the thread's first use and closed when the thread ends. A
// failed opening stays null for that thread, and non-ASCII text then does not convert.
UConverter* gbConverter() {
  thread_local std::unique_ptr<UConverter, ConverterCloser> converter = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> c(ucnv_open("GB18030", &status));
    if (U_FAILURE(status)) return std::unique_ptr<UConverter, ConverterCloser>();
    // Makes a character that cannot be mapped an error; ICU's default would write a substitution
    // character instead.
    ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return std::unique_ptr<UConverter, ConverterCloser>();
    return c;
  }();
  return converter.get();
}

// Largest cap that gbCopy may be given, since its stack buffers are sized from it. It equals the
// longest GB row of kPriceParts (38 bytes at 323); a longer GB row, or one with kToEnd, needs this
// raised first.
constexpr size_t kMaxTextCopy = 38;

// The first cap bytes of the GB18030 form of well-formed UTF-8 text, into dst; the number of
// bytes written, or nullopt when the text does not convert.
std::optional<size_t> gbCopy(std::string_view text, uint8_t* dst, size_t cap) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  bool ascii = true;
  // Only the first cap bytes matter here: if they are all ASCII they map one to one, and nothing
  // later can change them.
  size_t probe = std::min(text.size(), cap);
  for (size_t i = 0; i < probe && ascii; ++i) ascii = p[i] < 0x80;
  if (ascii) {  // ASCII reads the same in GB18030
    std::memcpy(dst, p, probe);
    return probe;
  }
  // Each code point gives at least one byte: cap + 4 of them cover the first cap bytes.
  std::array<UChar, 2 * (kMaxTextCopy + 4)> u16{};
  size_t units = 0, i = 0, points = 0;
  while (i < text.size() && points < cap + 4) {
    UChar32 c;
    int32_t at = static_cast<int32_t>(i);
    U8_NEXT(p, at, static_cast<int32_t>(text.size()), c);
    // U8_NEXT gives a negative value for malformed input.
    if (c < 0) return std::nullopt;
    i = static_cast<size_t>(at);
    U16_APPEND_UNSAFE(u16.data(), units, c);
    ++points;
  }
  std::array<char, 4 * (kMaxTextCopy + 4)> out{};
  UConverter* gb = gbConverter();
  if (!gb) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = ucnv_fromUChars(gb, out.data(), static_cast<int32_t>(out.size()), u16.data(),
                              static_cast<int32_t>(units), &status);
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return std::nullopt;
  // The cut is by bytes and may split a character: one ASCII letter and eight two-byte characters
  // make 17 bytes, so cap 16 keeps half of the last. kvxRecordGBText drops such a half on reading.
  size_t copy = std::min(static_cast<size_t>(std::max(n, 0)), cap);
  std::memcpy(dst, out.data(), copy);
  return copy;
}

// A GB18030 text part. Well-formed when the text is UTF-8.
bool gbPart(std::string_view part, uint8_t* dst, size_t cap) {
  if (part.empty()) return true;
  // Checks the whole part, also the text beyond the cap that gbCopy does not look at.
  if (!scanUtf8(part).valid) return false;
  return gbCopy(part, dst, cap).has_value();
}

// An ASCII part: copied only when every byte is ASCII.
bool asciiPart(std::string_view part, uint8_t* dst, size_t cap) {
  // All bytes are tested before any is copied, so a rejected part leaves its field untouched.
  for (unsigned char c : part)
    if (c >= 0x80) return false;
  std::memcpy(dst, part.data(), std::min(part.size(), cap));
  return true;
}

// Copies bytewise because the offsets used, such as 17 and 319, are not aligned for an int32_t.
void putI32(uint8_t* record, size_t offset, int32_t v) { std::memcpy(record + offset, &v, sizeof v); }

// --- "|" parts without allocating ---------------------------------------------------------

template <size_t N>
struct Parts {
  // Views into the split text, which must outlive them. Entries without a part stay empty.
  std::array<std::string_view, N> part{};
  size_t count = 0;  // every part of the text, also those beyond N
};

// Empty pieces count: "" gives one part, "a|" two and "a||b" three, so a part keeps its index when
// those before it are empty.
template <size_t N>
Parts<N> splitParts(std::string_view text) {
  Parts<N> r;
  size_t start = 0;
  while (true) {
    size_t bar = text.find('|', start);
    std::string_view piece = text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    if (r.count < N) r.part[r.count] = piece;
    ++r.count;
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return r;
}

// Selects the check and the copy in applyPart. GB converts UTF-8 input to GB18030, while Utf8
// checks it and stores it unchanged.
enum class Enc : uint8_t { Base64, GB, Ascii, Utf8 };

struct PartRule {
  Enc enc;
  uint16_t offset;
  uint16_t max;     // bytes copied at most (for the first parts: to the end of the record)
  uint16_t expect;  // bytes of a well-formed binary part
};

constexpr size_t kPriceSize = sizeof(TNewPriceData);
// Marks a part limited only by the end of the record. Zero is free for this, as a limit of zero
// bytes would copy nothing.
constexpr uint16_t kToEnd = 0;

// The row index is the part's position in the text, so rows cannot be reordered or dropped. The
// four-byte gaps at 17, 196 and 319 hold the lengths that kvxParsePriceData writes. The rows end
// at 517 + 28 = 545, where the add-on blocks begin.
constexpr PartRule kPriceParts[30] = {
    {Enc::Base64, 0, kToEnd, 1},    {Enc::GB, 1, 16, 0},          {Enc::Base64, 21, kToEnd, 142},
    {Enc::Base64, 163, kToEnd, 17}, {Enc::GB, 180, 16, 0},        {Enc::Ascii, 200, 6, 0},
    {Enc::Base64, 206, 4, 4},       {Enc::Base64, 210, 16, 16},   {Enc::Base64, 226, 12, 12},
    {Enc::GB, 238, 12, 0},          {Enc::Base64, 250, 8, 8},     {Enc::Base64, 258, 4, 4},
    {Enc::Base64, 262, 20, 20},     {Enc::GB, 282, 1, 0},         {Enc::GB, 283, 6, 0},
    {Enc::Base64, 289, 20, 20},     {Enc::Utf8, 309, 10, 0},      {Enc::GB, 323, 38, 0},
    {Enc::Base64, 361, 62, 62},     {Enc::Base64, 423, 4, 4},     {Enc::GB, 427, 5, 0},
    {Enc::GB, 432, 8, 0},           {Enc::GB, 440, 8, 0},         {Enc::GB, 448, 8, 0},
    {Enc::Base64, 456, 33, 33},     {Enc::GB, 489, 1, 0},         {Enc::GB, 490, 1, 0},
    {Enc::Base64, 491, 18, 18},     {Enc::Base64, 509, 8, 8},     {Enc::Base64, 517, 28, 28},
};

bool applyPart(uint8_t* record, size_t size, const PartRule& rule, std::string_view part) {
  // The offset must lie inside the record, or this unsigned subtraction wraps and the cap no
  // longer bounds the copy.
  size_t room = size - rule.offset;
  size_t cap = rule.max == kToEnd ? room : std::min<size_t>(rule.max, room);
  uint8_t* dst = record + rule.offset;
  switch (rule.enc) {
    case Enc::Base64: return binaryPart(part, dst, cap, rule.expect);
    case Enc::GB: return gbPart(part, dst, cap);
    case Enc::Ascii: return asciiPart(part, dst, cap);
    case Enc::Utf8: {
      if (!scanUtf8(part).valid) return false;
      std::memcpy(dst, part.data(), std::min(part.size(), cap));
      return true;
    }
  }
  return false;
}

// Shared by the three heads, which differ in size only: 16 bytes of code, then one binary block
// filling the rest. An empty code is reported but the block is still decoded, whereas a missing
// block returns false with the code already stored.
template <class Head>
bool parseHead(Head* record, std::string_view text) {
  if (!record) return false;
  std::memset(record, 0, sizeof(Head));
  if (text.empty()) return false;
  auto parts = splitParts<2>(text);
  if (parts.count < 2) return false;
  auto* bytes = reinterpret_cast<uint8_t*>(record);
  bool ok = parts.count == 2 && !parts.part[0].empty();
  ok &= gbPart(parts.part[0], bytes, 16);
  constexpr size_t rest = sizeof(Head) - 16;
  // Needs its own test, because binaryPart accepts an empty part.
  if (parts.part[1].empty()) return false;
  ok &= binaryPart(parts.part[1], bytes + 16, rest, rest);
  return ok;
}

// Removes the ASCII space only. Doing so on UTF-8 is harmless to other characters, since that byte
// does not occur inside a multi-byte sequence.
std::string withoutBlanks(std::string s) {
  std::erase(s, ' ');
  return s;
}

size_t clampLength(int32_t length, size_t cap) {
  // The sign is tested before the cast; a negative length would otherwise become a huge size and
  // pass as the full cap.
  return length <= 0 ? 0 : std::min(static_cast<size_t>(length), cap);
}

}  // namespace

bool kvxParsePriceData(TNewPriceData* record, std::string_view text) {
  if (!record) return false;
  auto* bytes = reinterpret_cast<uint8_t*>(record);
  std::memset(bytes, 0, kPriceSize);
  if (text.empty()) return false;
  auto parts = splitParts<30>(text);
  // Returns before anything is copied, so the record stays zero.
  if (parts.count < 8) return false;
  bool ok = parts.count <= 30;
  size_t used = std::min<size_t>(parts.count, 30);
  for (size_t i = 0; i < used; ++i) {
    std::string_view part = parts.part[i];
    // &= evaluates applyPart even after an earlier failure, which && would skip. Order matters
    // too: an over-long kToEnd part runs into the fields behind it, and the later non-empty parts
    // and lengths then overwrite that.
    ok &= applyPart(bytes, kPriceSize, kPriceParts[i], part);
    // The stored lengths: the name's UTF-8 byte count, twice the industry name's characters,
    // the contract code's byte count; each capped.
    if (i == 1) putI32(bytes, 17, static_cast<int32_t>(std::min<size_t>(part.size(), 16)));
    // Four Chinese characters of one UTF-16 unit each give 2 * 4 = 8, their size in GB18030. For
    // ASCII letters the number is too large, and the reader ends at the first zero byte instead.
    if (i == 4) putI32(bytes, 196, static_cast<int32_t>(std::min<size_t>(2 * scanUtf8(part).utf16, 16)));
    if (i == 16) putI32(bytes, 319, static_cast<int32_t>(std::min<size_t>(part.size(), 14)));
  }
  return ok;
}

bool kvxParsePreferredShareField(TNewPriceData* record, std::string_view text) {
  if (!record) return false;
  if (text.empty()) return true;
  auto* bytes = reinterpret_cast<uint8_t*>(record);
  auto parts = splitParts<5>(text);
  bool ok = parts.count == 5;
  // This block covers bytes 545 to 592 and overlaps the repo block (565 to 592), so a record can
  // hold only one of the two.
  constexpr PartRule rules[5] = {{Enc::Base64, 545, 4, 4},
                                 {Enc::Base64, 549, 4, 4},
                                 {Enc::Ascii, 553, 1, 0},
                                 {Enc::Ascii, 554, 1, 0},
                                 {Enc::Ascii, 555, 38, 0}};
  for (size_t i = 0; i < std::min<size_t>(parts.count, 5); ++i)
    ok &= applyPart(bytes, kPriceSize, rules[i], parts.part[i]);
  return ok;
}

bool kvxParseQuoteAddField(TNewPriceData* record, std::string_view text, int32_t kind) {
  if (!record) return false;
  if (text.empty()) return true;
  if (kvxIsPreferredShareKind(kind)) return kvxParsePreferredShareField(record, text);
  if (!kvxIsRepoKind(kind)) return true;
  // Reads the code from the record itself, so kvxParsePriceData must have filled it before.
  if (!kvxIsRepoCode(kvxPriceDataCode(record), kind)) return true;
  auto* bytes = reinterpret_cast<uint8_t*>(record);
  auto parts = splitParts<2>(text);
  bool ok = parts.count == 2;
  ok &= applyPart(bytes, kPriceSize, {Enc::Base64, 565, 24, 24}, parts.part[0]);
  if (parts.count >= 2) ok &= applyPart(bytes, kPriceSize, {Enc::Base64, 589, 4, 4}, parts.part[1]);
  return ok;
}

bool kvxParsePriceDataEx(TNewPriceDataEx* record, std::string_view text) {
  if (!record) return false;
  std::memset(record, 0, sizeof *record);
  // Unlike the heads, an empty text passes here, through binaryPart's rule for empty parts.
  return binaryPart(text, reinterpret_cast<uint8_t*>(record), sizeof *record, sizeof *record);
}

// The expected block length follows from sizeof the record type, so changing one of these structs
// changes what its parser accepts.
bool kvxParseTrendHeadField(TNewTrendHead* record, std::string_view text) { return parseHead(record, text); }
bool kvxParseKLineHeadField(TNewKLineHead* record, std::string_view text) { return parseHead(record, text); }
bool kvxParseDetailHeadField(TNewDetailHead* record, std::string_view text) { return parseHead(record, text); }

// --- readers --------------------------------------------------------------------------

std::string kvxRecordText(const void* field, size_t n) {
  const auto* p = static_cast<const char*>(field);
  // A text that fills its field has no zero byte behind it, so n has to bound the scan.
  size_t len = 0;
  while (len < n && p[len] != 0) ++len;
  return std::string(p, len);
}

std::string kvxRecordGBText(const void* field, size_t n) {
  const auto* p = static_cast<const char*>(field);
  size_t len = 0;
  while (len < n && p[len] != 0) ++len;
  // A GB18030 character has at most four bytes: a cut one is dropped, nothing else.
  for (size_t cut = 0; cut <= std::min<size_t>(3, len); ++cut) {
    // Tries the full length first, then up to three bytes less. If 16 bytes end in half of a
    // two-byte character, the first try fails and the second, with 15, succeeds.
    if (auto s = ns::gb18030ToUtf8(std::string_view(p, len - cut))) return *s;
  }
  return std::string();
}

std::string kvxPriceDataCode(const TNewPriceData* record) {
  return record ? kvxRecordText(record->szCode, sizeof record->szCode) : std::string();
}

std::string kvxPriceDataName(const TNewPriceData* record) {
  if (!record) return std::string();
  return withoutBlanks(kvxRecordGBText(record->szName, clampLength(record->nNameLen, 16)));
}

std::string kvxPriceDataIndustryName(const TNewPriceData* record) {
  if (!record) return std::string();
  return kvxRecordGBText(record->szIndustryName, clampLength(record->nIndustryNameLen, 16));
}

std::string kvxPriceDataIndustryCode(const TNewPriceData* record) {
  if (!record) return std::string();
  // Any non-ASCII byte makes the whole code empty rather than shortening it.
  std::string code = kvxRecordText(record->szIndustryCode, sizeof record->szIndustryCode);
  for (unsigned char c : code)
    if (c >= 0x80) return std::string();
  return withoutBlanks(std::move(code));
}

std::string kvxPriceDataOptionCode(const TNewPriceData* record) {
  if (!record) return std::string();
  return withoutBlanks(kvxRecordGBText(record->szOptionCode, clampLength(record->nOptionCodeLen, 10)));
}

std::string kvxPriceDataLongText(const TNewPriceData* record) {
  if (!record) return std::string();
  // No length is stored for this field, so its size and the first zero byte set the end.
  return withoutBlanks(kvxRecordGBText(record->szOptionName, sizeof record->szOptionName));
}

int kvxPriceDataMarginFlag(const TNewPriceData* record) {
  if (!record) return 0;
  // Flag 2 is tested first and wins when both are 'Y'.
  if (record->cMarginFlag2 == 'Y') return 2;
  return record->cMarginFlag1 == 'Y' ? 1 : 0;
}

int kvxPriceDataHKFlag(const TNewPriceData* record, int32_t kind) {
  // -1 means the question does not apply, which callers must keep apart from 0, not connected.
  if (!record || !kvxIsHKKind(kind) || kvxIsHKConnectExcludedKind(kind)) return -1;
  return record->cFlags[0] == '1' ? 1 : 0;
}
