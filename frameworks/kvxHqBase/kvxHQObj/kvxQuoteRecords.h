#pragma once
// The packed quote records of the quote server, as they arrive (after base64) in the fields
// of quote answers: packed, little-endian, no padding. Prices are integers scaled by the
// kind's divisor (kvxPriceDivisor); 0 and 0x7FFFFFFF mean no value. Names are GB18030,
// codes and dates ASCII, both zero-padded.
//
// A view keeps each record as one buffer of exactly the record's size, allocated once and
// refilled on every answer; it is handed to other views by pointer and length. Fields are
// read through the struct (members are packed, so never take their address) or, where a
// field lies in no struct member, with kvxRecordI32 and friends.
//
// Plain data: any thread may read a record it was handed, while its owner does not refill it.
// Example:
//   TNewPriceData rec{};
//   std::memcpy(&rec, bytes.data(), std::min(bytes.size(), sizeof rec));  // bytes: decoded field
//   int32_t last = rec.lNewPrice;  // copy a packed member, never point at it
//   std::string code(rec.szCode, strnlen(rec.szCode, sizeof rec.szCode));
#include <cstddef>
#include <cstdint>
#include <cstring>

#define KVX_PACKED __attribute__((packed))

// The five-level book of a security (the middle of TNewPriceData).
struct KVX_PACKED TNewStockView {
  int32_t lBuyPrice1;
  uint32_t lBuyCount1;
  int32_t lBuyPrice2;    // futures: open interest
  uint32_t lBuyCount2;
  int32_t lBuyPrice3;
  uint32_t lBuyCount3;
  int32_t lSellPrice1;
  uint32_t lSellCount1;
  int32_t lSellPrice2;
  uint32_t lSellCount2;
  int32_t lSellPrice3;
  uint32_t lSellCount3;
  int32_t lBuyPrice4;    // futures: the day's change of open interest
  uint32_t lBuyCount4;
  int32_t lBuyPrice5;    // futures: previous settlement price
  uint32_t lBuyCount5;
  int32_t lSellPrice4;
  uint32_t lSellCount4;
  int32_t lSellPrice5;
  uint32_t lSellCount5;
  uint16_t nReserved1;
  uint16_t nReserved2;
  int32_t lNowVolume;    // volume of the latest trade
};

// The same bytes as an index reads them.
struct KVX_PACKED TNewIndexView {
  uint16_t nRiseCount;
  uint16_t nFallCount;
  uint16_t nReserved1;
  int32_t lTotalBuyVolume;   // block indexes: 64 advancing members (overlapping words)
  int32_t lTotalSellVolume;  // block indexes: 68 declining, 72 unchanged members
  uint16_t nReserved2[3];
  int16_t nReserved3;
  int32_t lReserved4;
  int16_t nReserved5;
  int16_t nReserved6;
  uint16_t nMemberCount;
  int32_t lReserved7;
  int16_t nReserved8;
  int32_t lReserved9[12];
  uint16_t nReserved10;
};

union KVX_PACKED TNewPriceView {
  TNewStockView stock;
  TNewIndexView index;
  uint8_t raw[88];
};

// The quote of one security: answer field "WTAccount" (parts) with "QuoteAdd" (extra blocks).
struct KVX_PACKED TNewPriceData {
  uint8_t cStatus;               // 2, 3, 4, 98, 99 shown as such; others as 0
  char szName[16];               // GB18030
  int32_t nNameLen;
  uint8_t cReserved1;
  char szCode[6];
  int32_t lPreClosePrice;
  int32_t lOpenPrice;
  int32_t lMaxPrice;
  int32_t lMinPrice;
  int32_t lNewPrice;
  uint32_t ulTotalVolume;
  float fTotalAmount;            // stocks in currency units, indexes and futures in hundreds
  TNewPriceView view;
  uint8_t cDecimals;
  uint8_t cHour;
  uint8_t cMinute;
  int32_t lTurnoverRate;         // percent x 100
  int32_t lInnerVolume;          // Hong Kong: indicative equilibrium volume
  int32_t lOuterVolume;          // Hong Kong: indicative equilibrium price
  int32_t lAveragePrice;
  int32_t lUpDown;
  int32_t lChangeRatio;          // hundredths of a percent
  int32_t lAmplitude;            // percent x 100
  int32_t lVolumeRatio;          // x 100
  uint8_t cReserved2;
  char szIndustryName[16];       // GB18030
  int32_t nIndustryNameLen;
  char szIndustryCode[6];
  int32_t lIndustryChange;       // percent x 100
  int32_t lPE;                   // x 1000
  int32_t lNetAssetsPerShare;    // x 10000
  int32_t lTotalShares;          // units of 10000 shares
  int32_t lFloatShares;          // units of 10000 shares
  int32_t lReserved3[3];
  uint8_t cFlags[12];            // 238 connect '1'; 241..246 status '1'; 247 board; 248, 249
  int32_t lImbalanceRatio;       // percent x 100, signed
  int32_t lImbalance;            // shares, signed
  int32_t lHandSize;
  int32_t lSeasonValue;          // x 10000
  int32_t lStaticPE;             // x 1000
  int32_t lSeason;
  int32_t lLimitUpPrice;
  int32_t lLimitDownPrice;
  uint8_t cTwinFlag;             // 'Y': listed on the other side of the A/H pair
  char szTwinCode[6];
  int32_t lTwinPrice;            // thousandths
  int32_t lTwinPremium;          // percent x 100, signed
  char szTwinTime[8];
  int32_t lTwinValue;            // percent x 100
  char szOptionCode[10];
  int32_t nOptionCodeLen;
  char szOptionName[38];         // GB18030
  uint8_t cExerciseStyle;        // 'E', 'A'
  uint8_t cOptionKind;           // 'C', 'P'
  int32_t lExercisePrice;        // ten-thousandths
  char szExerciseDate[8];
  int32_t lDaysToExpiry;
  int32_t lIntrinsicValue;       // ten-thousandths
  int32_t lTimeValue;            // ten-thousandths
  int32_t lPremiumRate;          // percent x 100
  int32_t lLeverage;             // x 100
  uint32_t ulContractUnit;
  int32_t lVolatility;           // percent x 100
  int32_t lGreeks[5];            // delta, gamma, rho, theta, vega; ten-thousandths
  int32_t lVolumeUnit;
  char szResumeTime[5];          // shown with status 98
  char szHKState[8];             // exchange securities: 432..434 'Y' status flags
  char szHKBeginTime[8];
  char szHKEndTime[8];
  int32_t lHKReferencePrice;
  int32_t lHKLowPrice;
  int32_t lHKHighPrice;
  int32_t lHKCloseReferencePrice;
  int32_t lHKCloseLowPrice;
  int32_t lHKCloseHighPrice;
  uint8_t cHKMismatchDirection;  // 'S', 'N', 'B'
  int64_t llHKMismatchQuantity;
  uint8_t cMarginFlag1;          // 'Y'
  uint8_t cMarginFlag2;          // 'Y'
  int32_t lSHQuota;              // units of 10000
  int32_t lSHQuotaLeft;
  uint8_t cSHQuotaState;         // '1' unavailable, '2' available
  int32_t lSZQuota;
  int32_t lSZQuotaLeft;
  uint8_t cSZQuotaState;
  int64_t llReserved4;
  int32_t lOpenInterest;         // stock options
  int32_t lReserved5[2];
  int64_t llReserved6;
  int32_t lReserved7;
  uint32_t ulRepoSuitability;
  // "QuoteAdd": preferred shares ...
  uint32_t ulPrefStartDate;
  int32_t lPrefRate;             // percent x 1000
  uint8_t cPrefCallable;         // 'Y'
  uint8_t cPrefConvertible;      // 'Y'
  char szPrefCode[10];           // the field may run on to the end of the record
  // ... and pledged repos.
  int32_t lRepoPrice;            // hundred-thousandths
  uint32_t ulRepoZDRate;
  int32_t lRepoPreClose;         // hundred-thousandths
  uint32_t ulRepoLimitDays;
  uint32_t ulRepoHoldDays;
  uint32_t ulRepoEndDate;
  uint32_t ulRepoZJZDBP;
};

// Book levels 6 to 10 and the book totals: answer field "AnswerNo".
struct KVX_PACKED TNewPriceDataEx {
  struct KVX_PACKED Level {
    int32_t lPrice;
    uint32_t ulVolume;
  };
  Level buy[5];                  // levels 6..10
  Level sell[5];
  float fTotalSellVolume;
  float fSellAveragePrice;
  float fReserved1;
  float fTotalBuyVolume;
  float fBuyAveragePrice;
  float fReserved2[2];
};

// Minute answers ("BinData": code part and base64 part).
struct KVX_PACKED TNewTrendHead {
  char szCode[16];               // GB18030
  int32_t lPreClosePrice;
  int32_t lOpenPrice;
  uint8_t cDecimals;
  uint8_t cDivisorPower;
  int32_t lMinPrice;             // also the base of every minute's price and average
  int64_t llReserved;
  int32_t lMaxPrice;
  uint8_t cFresh;                // non-zero: replace every minute held
  int32_t lNowVolume;
};

// K-line answers; the words after offset 17 belong to the K-line charts.
struct KVX_PACKED TNewKLineHead {
  char szCode[16];
  uint8_t cDecimals;
  uint8_t cDivisorPower;
  int32_t lWord18;
  int32_t lWord22;
  int64_t llWord26;
  int32_t lWord34;
  int32_t lWord38;
  int32_t lWord42;
  int32_t lWord46;
};

// Tick and price-volume answers.
struct KVX_PACKED TNewDetailHead {
  char szCode[16];
  int32_t lPreClosePrice;        // reference of each tick's colour
  uint8_t cDecimals;
};

// Twenty price levels: ask 10 .. ask 1, bid 1 .. bid 10 (Hong Kong broker queue).
struct KVX_PACKED TNewPriceDataTen {
  struct KVX_PACKED Level {
    int32_t lPrice;
    uint32_t ulVolume;
  };
  Level level[20];
};

// One order marker of a K-line chart.
struct KVX_PACKED TShareData {
  uint32_t ulDate;               // decimal yyyymmdd
  uint32_t ulTime;               // hours x 100 + minutes
  uint8_t cOrderType;            // 1 buy, 2 sell
  uint8_t cTradeMode;            // 1 real, 2 simulated
  uint8_t cDecimals;
  uint32_t ulPrice;
};

#undef KVX_PACKED

// Little-endian words at a byte offset of a record (unaligned).
inline int32_t kvxRecordI32(const void* record, size_t offset) {
  int32_t v;
  std::memcpy(&v, static_cast<const uint8_t*>(record) + offset, sizeof v);
  return v;
}
inline uint32_t kvxRecordU32(const void* record, size_t offset) {
  uint32_t v;
  std::memcpy(&v, static_cast<const uint8_t*>(record) + offset, sizeof v);
  return v;
}

// The Hong Kong auction state of a price record: 2 in the closing auction (flag byte 490 'Y'),
// else 1 in a cooling-off period (flag byte 489 'Y'), else 0; 0 for no record.
inline int kvxHKAuctionState(const TNewPriceData* record) {
  if (!record) return 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(record);
  if (bytes[490] == 'Y') return 2;
  return bytes[489] == 'Y' ? 1 : 0;
}

// The layout, checked once here so every reader can rely on it.
static_assert(sizeof(TNewStockView) == 88 && sizeof(TNewIndexView) == 88 && sizeof(TNewPriceView) == 88);
static_assert(sizeof(TNewPriceData) == 593);
static_assert(sizeof(TNewPriceDataEx) == 108);
static_assert(sizeof(TNewTrendHead) == 47);
static_assert(sizeof(TNewKLineHead) == 50);
static_assert(sizeof(TNewDetailHead) == 21);
static_assert(sizeof(TNewPriceDataTen) == 160);
static_assert(sizeof(TShareData) == 15);

#define KVX_AT(type, field, offset) static_assert(offsetof(type, field) == (offset), #field)
KVX_AT(TNewPriceData, szName, 1);
KVX_AT(TNewPriceData, nNameLen, 17);
KVX_AT(TNewPriceData, szCode, 22);
KVX_AT(TNewPriceData, lPreClosePrice, 28);
KVX_AT(TNewPriceData, lNewPrice, 44);
KVX_AT(TNewPriceData, ulTotalVolume, 48);
KVX_AT(TNewPriceData, fTotalAmount, 52);
KVX_AT(TNewPriceData, view, 56);
KVX_AT(TNewPriceData, view.stock.lBuyCount1, 60);
KVX_AT(TNewPriceData, view.stock.lSellPrice1, 80);
KVX_AT(TNewPriceData, view.stock.lBuyPrice4, 104);
KVX_AT(TNewPriceData, view.stock.lBuyPrice5, 112);
KVX_AT(TNewPriceData, view.stock.lSellPrice4, 120);
KVX_AT(TNewPriceData, view.stock.lSellCount5, 132);
KVX_AT(TNewPriceData, view.stock.lNowVolume, 140);
KVX_AT(TNewPriceData, view.index.nFallCount, 58);
KVX_AT(TNewPriceData, view.index.lTotalBuyVolume, 62);
KVX_AT(TNewPriceData, view.index.lTotalSellVolume, 66);
KVX_AT(TNewPriceData, view.index.nMemberCount, 86);
KVX_AT(TNewPriceData, view.index.nReserved10, 142);
KVX_AT(TNewPriceData, cDecimals, 144);
KVX_AT(TNewPriceData, cHour, 145);
KVX_AT(TNewPriceData, lTurnoverRate, 147);
KVX_AT(TNewPriceData, lInnerVolume, 151);
KVX_AT(TNewPriceData, lOuterVolume, 155);
KVX_AT(TNewPriceData, lAveragePrice, 159);
KVX_AT(TNewPriceData, lUpDown, 163);
KVX_AT(TNewPriceData, lChangeRatio, 167);
KVX_AT(TNewPriceData, lAmplitude, 171);
KVX_AT(TNewPriceData, lVolumeRatio, 175);
KVX_AT(TNewPriceData, szIndustryName, 180);
KVX_AT(TNewPriceData, nIndustryNameLen, 196);
KVX_AT(TNewPriceData, szIndustryCode, 200);
KVX_AT(TNewPriceData, lIndustryChange, 206);
KVX_AT(TNewPriceData, lPE, 210);
KVX_AT(TNewPriceData, lNetAssetsPerShare, 214);
KVX_AT(TNewPriceData, lTotalShares, 218);
KVX_AT(TNewPriceData, lFloatShares, 222);
KVX_AT(TNewPriceData, lReserved3, 226);
KVX_AT(TNewPriceData, cFlags, 238);
KVX_AT(TNewPriceData, lImbalanceRatio, 250);
KVX_AT(TNewPriceData, lImbalance, 254);
KVX_AT(TNewPriceData, lHandSize, 258);
KVX_AT(TNewPriceData, lSeasonValue, 262);
KVX_AT(TNewPriceData, lStaticPE, 266);
KVX_AT(TNewPriceData, lSeason, 270);
KVX_AT(TNewPriceData, lLimitUpPrice, 274);
KVX_AT(TNewPriceData, lLimitDownPrice, 278);
KVX_AT(TNewPriceData, cTwinFlag, 282);
KVX_AT(TNewPriceData, szTwinCode, 283);
KVX_AT(TNewPriceData, lTwinPrice, 289);
KVX_AT(TNewPriceData, lTwinPremium, 293);
KVX_AT(TNewPriceData, szTwinTime, 297);
KVX_AT(TNewPriceData, lTwinValue, 305);
KVX_AT(TNewPriceData, szOptionCode, 309);
KVX_AT(TNewPriceData, nOptionCodeLen, 319);
KVX_AT(TNewPriceData, szOptionName, 323);
KVX_AT(TNewPriceData, cExerciseStyle, 361);
KVX_AT(TNewPriceData, cOptionKind, 362);
KVX_AT(TNewPriceData, lExercisePrice, 363);
KVX_AT(TNewPriceData, szExerciseDate, 367);
KVX_AT(TNewPriceData, lDaysToExpiry, 375);
KVX_AT(TNewPriceData, lIntrinsicValue, 379);
KVX_AT(TNewPriceData, lTimeValue, 383);
KVX_AT(TNewPriceData, lPremiumRate, 387);
KVX_AT(TNewPriceData, lLeverage, 391);
KVX_AT(TNewPriceData, ulContractUnit, 395);
KVX_AT(TNewPriceData, lVolatility, 399);
KVX_AT(TNewPriceData, lGreeks, 403);
KVX_AT(TNewPriceData, lVolumeUnit, 423);
KVX_AT(TNewPriceData, szResumeTime, 427);
KVX_AT(TNewPriceData, szHKState, 432);
KVX_AT(TNewPriceData, szHKBeginTime, 440);
KVX_AT(TNewPriceData, szHKEndTime, 448);
KVX_AT(TNewPriceData, lHKReferencePrice, 456);
KVX_AT(TNewPriceData, lHKLowPrice, 460);
KVX_AT(TNewPriceData, lHKHighPrice, 464);
KVX_AT(TNewPriceData, lHKCloseReferencePrice, 468);
KVX_AT(TNewPriceData, lHKCloseLowPrice, 472);
KVX_AT(TNewPriceData, lHKCloseHighPrice, 476);
KVX_AT(TNewPriceData, cHKMismatchDirection, 480);
KVX_AT(TNewPriceData, llHKMismatchQuantity, 481);
KVX_AT(TNewPriceData, cMarginFlag1, 489);
KVX_AT(TNewPriceData, cMarginFlag2, 490);
KVX_AT(TNewPriceData, lSHQuota, 491);
KVX_AT(TNewPriceData, lSHQuotaLeft, 495);
KVX_AT(TNewPriceData, cSHQuotaState, 499);
KVX_AT(TNewPriceData, lSZQuota, 500);
KVX_AT(TNewPriceData, lSZQuotaLeft, 504);
KVX_AT(TNewPriceData, cSZQuotaState, 508);
KVX_AT(TNewPriceData, llReserved4, 509);
KVX_AT(TNewPriceData, lOpenInterest, 517);
KVX_AT(TNewPriceData, ulRepoSuitability, 541);
KVX_AT(TNewPriceData, ulPrefStartDate, 545);
KVX_AT(TNewPriceData, lPrefRate, 549);
KVX_AT(TNewPriceData, cPrefCallable, 553);
KVX_AT(TNewPriceData, cPrefConvertible, 554);
KVX_AT(TNewPriceData, szPrefCode, 555);
KVX_AT(TNewPriceData, lRepoPrice, 565);
KVX_AT(TNewPriceData, ulRepoZDRate, 569);
KVX_AT(TNewPriceData, lRepoPreClose, 573);
KVX_AT(TNewPriceData, ulRepoLimitDays, 577);
KVX_AT(TNewPriceData, ulRepoHoldDays, 581);
KVX_AT(TNewPriceData, ulRepoEndDate, 585);
KVX_AT(TNewPriceData, ulRepoZJZDBP, 589);
KVX_AT(TNewPriceDataEx, buy[0].ulVolume, 4);
KVX_AT(TNewPriceDataEx, buy[4].lPrice, 32);
KVX_AT(TNewPriceDataEx, sell[0].lPrice, 40);
KVX_AT(TNewPriceDataEx, sell[4].ulVolume, 76);
KVX_AT(TNewPriceDataEx, fTotalSellVolume, 80);
KVX_AT(TNewPriceDataEx, fSellAveragePrice, 84);
KVX_AT(TNewPriceDataEx, fTotalBuyVolume, 92);
KVX_AT(TNewPriceDataEx, fBuyAveragePrice, 96);
KVX_AT(TNewTrendHead, lPreClosePrice, 16);
KVX_AT(TNewTrendHead, lOpenPrice, 20);
KVX_AT(TNewTrendHead, cDecimals, 24);
KVX_AT(TNewTrendHead, cDivisorPower, 25);
KVX_AT(TNewTrendHead, lMinPrice, 26);
KVX_AT(TNewTrendHead, llReserved, 30);
KVX_AT(TNewTrendHead, lMaxPrice, 38);
KVX_AT(TNewTrendHead, cFresh, 42);
KVX_AT(TNewTrendHead, lNowVolume, 43);
KVX_AT(TNewKLineHead, cDecimals, 16);
KVX_AT(TNewKLineHead, cDivisorPower, 17);
KVX_AT(TNewKLineHead, lWord18, 18);
KVX_AT(TNewKLineHead, llWord26, 26);
KVX_AT(TNewKLineHead, lWord34, 34);
KVX_AT(TNewKLineHead, lWord46, 46);
KVX_AT(TNewDetailHead, lPreClosePrice, 16);
KVX_AT(TNewDetailHead, cDecimals, 20);
KVX_AT(TShareData, ulTime, 4);
KVX_AT(TShareData, cOrderType, 8);
KVX_AT(TShareData, cTradeMode, 9);
KVX_AT(TShareData, cDecimals, 10);
KVX_AT(TShareData, ulPrice, 11);
#undef KVX_AT
