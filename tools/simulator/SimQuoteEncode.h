#pragma once
// The simulator's encoders of quote records: a quote of the demo market as the quote server
// writes it into answer fields. The price record (593 bytes) goes out as the "|"-joined parts
// of "WTAccount" (names as text, numbers as base64 of the record's bytes), its preferred-share
// and pledged-repo blocks as "QuoteAdd", book levels 6 to 10 as "AnswerNo", and the heads of
// minute, K-line and tick answers as "BinData" (code part and base64 part).
//
// The record images these functions also return are what a client must rebuild from the
// texts, byte for byte: tests compare both. Written here from the record layouts, sharing no
// code with the client.
#include <cstdint>
#include <string>

#include "SimMarket.h"
#include "foundation/Value.h"

namespace kvxsim {

inline constexpr size_t kPriceRecordSize = 593;
inline constexpr size_t kPriceExSize = 108;

// The whole price record of the quote, extra blocks included.
ns::Data priceRecord(const Quote& q);
// The record as "WTAccount" alone leaves it (without the "QuoteAdd" blocks).
ns::Data priceRecordWithoutExtra(const Quote& q);
std::string wtAccountText(const Quote& q);
// Preferred share: start date, rate, callable, convertible, code. Pledged repo (with a repo
// code): the 28 bytes from 565 in two parts. "" for any other security.
std::string quoteAddText(const Quote& q);
// Book levels 6 to 10 with the book totals.
ns::Data priceExRecord(const Quote& q);
std::string answerNoText(const Quote& q);
// The heads: the record (47, 50 and 21 bytes) and its "BinData" text.
ns::Data trendHead(const Quote& q);
ns::Data klineHead(const Quote& q);
ns::Data detailHead(const Quote& q);
std::string trendHeadText(const Quote& q);
std::string klineHeadText(const Quote& q);
std::string detailHeadText(const Quote& q);

std::string simBase64(const uint8_t* p, size_t n);
inline std::string simBase64(const ns::Data& d) { return simBase64(d.data(), d.size()); }

}  // namespace kvxsim
