#pragma once
// Parsers that rebuild the packed quote records (kvxQuoteRecords.h) from their answer fields,
// and the readers that take names, codes and flags out of a price record.
//
// "WTAccount" is a "|"-joined text of up to 30 parts: names as text (copied in GB18030),
// codes as ASCII, numbers as base64 of the record's bytes at fixed offsets. Every parser
// writes only inside its record, whatever the text: an over-long part is cut at the record's
// end, a part that does not decode is skipped and leaves its bytes zero. No parser allocates
// on the heap. Each returns whether its field was well-formed, so that the caller can log one
// error line; the record is filled as far as the text allows either way.
// No state: any thread may parse into a record it owns.
//
//   TNewPriceData price;  // the view's own buffer, kept between answers
//   if (!kvxParsePriceData(&price, answer.GetByName("WTAccount")))
//     ns::logIf(kvxLogBitError, "malformed price record of " + code);
//   kvxParseQuoteAddField(&price, answer.GetByName("QuoteAdd"), stock->stockType());
//   std::string name = kvxPriceDataName(&price);
#include <cstdint>
#include <string>
#include <string_view>

#include "kvxQuoteRecords.h"

// Clears the record and fills it from the parts of "WTAccount". Fewer than 8 parts leave it
// zero. Not well-formed: empty text, fewer than 8 or more than 30 parts, a binary part that
// is not base64 or decodes to another length than its bytes, a text that is not UTF-8 (or
// not ASCII where a code is expected).
bool kvxParsePriceData(TNewPriceData* record, std::string_view text);
// Adds the preferred-share or pledged-repo block of "QuoteAdd" to a parsed record (without
// clearing it), as the kind says; other kinds, and repos whose code is no repo code, get
// nothing. An empty field is well-formed (most securities have none).
bool kvxParseQuoteAddField(TNewPriceData* record, std::string_view text, int32_t kind);
// The preferred-share half of the above.
bool kvxParsePreferredShareField(TNewPriceData* record, std::string_view text);
// Clears the record and fills it from the base64 of "AnswerNo" (at most 108 bytes). An empty
// field is well-formed and leaves the record zero.
bool kvxParsePriceDataEx(TNewPriceDataEx* record, std::string_view text);
// The heads of "BinData": clear the record; the code part (GB18030, at most 16 bytes) goes to
// offset 0, the base64 part (at most size - 16 bytes) to offset 16. Fewer than two parts
// leave the record zero. Not well-formed: empty text, not two parts, an empty code, a binary
// part of another length.
bool kvxParseTrendHeadField(TNewTrendHead* record, std::string_view text);
bool kvxParseKLineHeadField(TNewKLineHead* record, std::string_view text);
bool kvxParseDetailHeadField(TNewDetailHead* record, std::string_view text);

// Readers of a price record; the empty text (or 0, -1 as said) for no record. Texts end at
// the first zero byte inside their length.
// The name: min(length, 16) bytes as GB18030, blanks removed.
std::string kvxPriceDataName(const TNewPriceData* record);
// The industry name: min(length, 16) bytes as GB18030, blanks kept.
std::string kvxPriceDataIndustryName(const TNewPriceData* record);
// The industry code: the six ASCII bytes, blanks removed.
std::string kvxPriceDataIndustryCode(const TNewPriceData* record);
// The option contract code: min(length, 10) bytes as GB18030, blanks removed.
std::string kvxPriceDataOptionCode(const TNewPriceData* record);
// The option contract name: the 38 bytes as GB18030, blanks removed.
std::string kvxPriceDataLongText(const TNewPriceData* record);
// 2 when margin flag 2 is 'Y', else 1 when flag 1 is 'Y', else 0.
int kvxPriceDataMarginFlag(const TNewPriceData* record);
// -1 unless a record of a Hong Kong kind that is not connect-excluded; then 1 when the
// connect flag is '1', else 0.
int kvxPriceDataHKFlag(const TNewPriceData* record, int32_t kind);

// The code of the record: ASCII bytes up to the first zero, at most 6 ("" when none).
std::string kvxPriceDataCode(const TNewPriceData* record);
// A fixed ASCII field up to its first zero byte, at most n bytes.
std::string kvxRecordText(const void* field, size_t n);
// GB18030 bytes up to the first zero byte, at most n, as UTF-8. A character cut at the end
// is dropped; bytes that do not convert give "".
std::string kvxRecordGBText(const void* field, size_t n);
