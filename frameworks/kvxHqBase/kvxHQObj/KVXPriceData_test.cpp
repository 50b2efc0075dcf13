/*
 * Feeds hand-built TNewPriceData records through KVXPriceData and checks the dictionary that comes
 * back: which keys exist, the text of each listed entry and its colour. Most tests take a fresh
 * stockRecord, change a few fields, choose a layout by passing a kind number through stockOf, and
 * hand the result to expectEntries. Some call a single layout function directly, to reach
 * arguments that the dispatcher would not pass. The last test swaps fixed records for
 * pseudo-random bytes. KVXPriceData also keeps one dictionary shared by the whole process, so the
 * test that stores into it resets it before it ends.
 */
#include "KVXPriceData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "kvxThemeColor.h"

namespace {

enum Tone { Up, Down, Flat };

// The colours are read from the theme at the time of the comparison, so the expectations follow
// the current theme instead of fixed colour values. Flat is whatever is neither Up nor Down.
cg::Color colorOf(Tone t) {
  return t == Up ? kvxThemeHQUpColor() : t == Down ? kvxThemeHQDownColor() : kvxThemeHQBalanceColor();
}

struct Expect {
  const char* key;
  const char* text;
  Tone tone;
};

// ASSERT_TRUE inside a void helper ends this helper but not the test that called it. After a
// missing key the rest of the list goes unchecked, while the caller's next statements still run.
void expectEntries(const ns::Dictionary& d, std::initializer_list<Expect> list, const char* what) {
  for (const auto& e : list) {
    // Presence is tested on its own because kvxQuoteValueText gives an empty text for a missing
    // key, which would look the same as an entry whose text is empty.
    ASSERT_TRUE(d.contains(e.key)) << what << ": " << e.key;
    EXPECT_EQ(kvxQuoteValueText(d, e.key), e.text) << what << ": " << e.key;
    EXPECT_EQ(kvxQuoteValueColor(d, e.key), colorOf(e.tone)) << what << ": " << e.key;
  }
}

// A stock record: previous close 10.00, last 10.23, two decimals.
TNewPriceData stockRecord() {
  // Value initialisation zeroes the record, so a field not set below reads as 0 or an empty text.
  // Several expectations lean on this, such as the absent twin keys.
  TNewPriceData r{};
  r.cStatus = 0;
  std::memcpy(r.szName, "\xca\xbe\xc0\xfd\xd2\xf8\xd0\xd0", 8);  // 示例银行
  // Longer than the 8 bytes copied above, so the name has to end at the zero bytes that follow:
  // CommonKeys expects exactly four characters.
  r.nNameLen = 12;
  std::memcpy(r.szCode, "600001", 6);
  // Prices are in thousandths while cDecimals is 2: 10230 is shown as 10.23. The other prices lie
  // on both sides of this one, so that the comparison with the previous close yields all three
  // tones.
  r.lPreClosePrice = 10000;
  r.lOpenPrice = 10100;
  r.lMaxPrice = 10500;
  r.lMinPrice = 9900;
  r.lNewPrice = 10230;
  r.ulTotalVolume = 1234567;
  r.fTotalAmount = 12629934.0f;
  auto& s = r.view.stock;
  // The five buy counts add up to 30000 + 500 + 800 + 0 + 0 = 31300, the undivided total expected
  // in Stock_WBuy, whereas a single level is divided by the hand: 30000 / 100 = 300.
  s.lBuyPrice1 = 10220, s.lBuyCount1 = 30000, s.lBuyPrice2 = 10210, s.lBuyCount2 = 500;
  s.lBuyPrice3 = 10200, s.lBuyCount3 = 800, s.lBuyPrice4 = 10190, s.lBuyCount4 = 0;
  s.lBuyPrice5 = 0, s.lBuyCount5 = 0;
  // Levels 2 and 3 are set to the previous close and just under it, so one side of the book shows
  // Flat and Down beside Up. The counts add up to 2000.
  s.lSellPrice1 = 10240, s.lSellCount1 = 200, s.lSellPrice2 = 10000, s.lSellCount2 = 400;
  s.lSellPrice3 = 9990, s.lSellCount3 = 600, s.lSellPrice4 = 10270, s.lSellCount4 = 700;
  s.lSellPrice5 = 10280, s.lSellCount5 = 100;
  s.lNowVolume = 1200;
  r.cDecimals = 2;
  r.cHour = 10;
  r.cMinute = 5;
  r.lTurnoverRate = 123;
  // Inner and outer volume add up to ulTotalVolume: 600000 + 634567 = 1234567.
  r.lInnerVolume = 600000;
  r.lOuterVolume = 634567;
  r.lAveragePrice = 10150;
  r.lAmplitude = 600;
  r.lVolumeRatio = 115;
  std::memcpy(r.szIndustryName, "\xd2\xf8\xd0\xd0", 4);  // 银行
  r.nIndustryNameLen = 4;
  std::memcpy(r.szIndustryCode, "BK0475", 6);
  r.lIndustryChange = -125;
  r.lPE = 6540;
  // Net assets are in ten-thousandths, unlike the prices: 85000 is 8.50. The expected Stock_SJL is
  // then 10.23 / 8.50 = 1.20.
  r.lNetAssetsPerShare = 85000;
  // Share counts are in units of ten thousand: 2935200 stands for 29.352 billion shares, shown as
  // 293.52亿. Multiplied by the last price of 10.23 that gives the 3002.71亿 of
  // Stock_ZongGuBenMoney.
  r.lTotalShares = 2935200;
  r.lFloatShares = 2810000;
  r.cFlags[10] = 'M';
  r.cFlags[11] = 'N';
  r.lImbalanceRatio = -1234;
  r.lImbalance = -5600;
  // The hand divides the volumes of the stock layout, and the fraction is dropped: 1234567 / 100
  // is shown as 12345, and the imbalance of -5600 becomes -56.
  r.lHandSize = 100;
  r.lSeasonValue = 4500;
  r.lStaticPE = 7020;
  r.lSeason = 3;
  r.lLimitUpPrice = 11000;
  r.lLimitDownPrice = 9000;
  r.ulRepoSuitability = 2;
  return r;
}

kvxStockInfoPtr stockOf(int32_t kind) {
  auto s = std::make_shared<kvxStockInfo>();
  s->setStockType(kind);
  return s;
}

// Names the layout by a key that marks it. Index and block both write Stock_UpStocks, so
// Stock_WaiPan has to tell them apart. A dictionary without any marker key, holding just the
// common entries, is "none".
std::string layoutOf(const ns::Dictionary& d) {
  if (d.contains("Option_Type")) return "option";
  if (d.contains("Stock_HKState")) return "hk";
  if (d.contains("Stock_DayADD")) return "futures";
  if (d.contains("Stock_UpStocks")) return d.contains("Stock_WaiPan") ? "block" : "index";
  if (d.contains("Stock_ZYHGSuitableType")) return "stock";
  return "none";
}

}  // namespace

TEST(PriceData, NoRecordNoDictionary) {
  EXPECT_FALSE(KVXPriceData::dealNewPriceData(nullptr, stockOf(0x1101)).has_value());
  ns::Dictionary d;
  TNewPriceData r = stockRecord();
  // A null record must leave the target dictionary untouched, and a null target must simply be
  // tolerated. The final check covers the first call, since the second has nowhere to write.
  KVXPriceData::dealWithStockPrice(nullptr, 0x1101, &d);
  KVXPriceData::dealWithIndexPrice(&r, nullptr);
  EXPECT_TRUE(d.empty());
}

TEST(PriceData, DispatchByKind) {
  TNewPriceData r = stockRecord();
  // With hand and volume unit both zero the record offers no divisor of its own, so the volume
  // text shows the one that goes with the kind.
  r.lHandSize = 0;
  r.lVolumeUnit = 0;
  // A multiple of 10000 keeps the quotients exact. "100.00万" means undivided, "10000" means
  // divided by 100 and "100" means divided by 10000; a trailing 股 marks a share count.
  r.ulTotalVolume = 1000000;
  struct {
    int32_t kind;
    const char* layout;
    const char* volume;  // "Stock_TradingVolume": tells the volume divisor
  } cases[] = {
      {0x1100, "index", "100.00万"}, {0x1101, "stock", "10000"},   {0x5F41, "stock", "100.00万股"},
      {90, "index", "100.00万"},     {0x5100, "index", "100.00万"}, {0x5200, "futures", "100"},
      {0x4661, "block", "10000"},    {0x4600, "none", "100.00万"},  {0x1600, "index", "100.00万"},
      {75, "futures", "10000"},      {0x2101, "hk", "100.00万股"},  {0x2300, "hk", "100.00万股"},
      {0x6101, "option", "100.00万"}, {0x8001, "stock", "10000"},  {85, "stock", "10000"},
      {16, "index", "100.00万"},     {0x1203, "stock", "10000"},   {0x4101, "futures", "10000"},
      {0x4700, "futures", "10000"},  {0x3000, "none", "100.00万"},  {105, "futures", "100"},
      {0x120E, "index", "100.00万"}, {210, "stock", "10000"},     {-1, "none", "100.00万"},
  };
  for (const auto& c : cases) {
    auto d = KVXPriceData::dealNewPriceData(&r, stockOf(c.kind));
    ASSERT_TRUE(d) << c.kind;
    EXPECT_EQ(layoutOf(*d), c.layout) << c.kind;
    EXPECT_EQ(kvxQuoteValueText(*d, "Stock_TradingVolume"), c.volume) << c.kind;
  }
  // No security reads as kind 0: the stock layout.
  EXPECT_EQ(layoutOf(*KVXPriceData::dealNewPriceData(&r, nullptr)), "stock");
}

TEST(PriceData, CommonKeys) {
  TNewPriceData r = stockRecord();
  // Status 98 is the one value in this test that brings out the resume time. The loop below leaves
  // szResumeTime filled and still expects an empty Stock_RDTime for the other statuses.
  r.cStatus = 98;
  std::memcpy(r.szResumeTime, "09:30", 5);
  auto d = KVXPriceData::dealNewPriceData(&r, stockOf(0x3000));  // no layout: common keys only
  ASSERT_TRUE(d);
  // Compares the whole key list in order, so an added, dropped or moved common key fails here.
  EXPECT_EQ(d->keys(), (std::vector<std::string>{"Stock_Code", "Stock_Name", "Stock_Time", "Stock_Flag",
                                                 "Stock_RDTime", "Stock_TradingVolume"}));
  // The record's hand of 100 plays no part for this kind: 1234567 stays undivided and is rounded
  // to 123.46万. The minute 5 is padded to two digits.
  expectEntries(*d, {{"Stock_Code", "600001", Flat}, {"Stock_Name", "示例银行", Flat}, {"Stock_Time", "10:05", Flat},
                     {"Stock_Flag", "98", Flat}, {"Stock_RDTime", "09:30", Flat},
                     {"Stock_TradingVolume", "123.46万", Flat}},
                "common");
  // 2, 3, 4 and 99 pass through as they are, while 1, 97 and 255 are reported as "0".
  for (auto [status, flag] : std::initializer_list<std::pair<int, const char*>>{{2, "2"}, {3, "3"}, {4, "4"}, {99, "99"}, {1, "0"}, {97, "0"}, {255, "0"}}) {
    r.cStatus = static_cast<uint8_t>(status);
    d = KVXPriceData::dealNewPriceData(&r, stockOf(0x3000));
    EXPECT_EQ(kvxQuoteValueText(*d, "Stock_Flag"), flag);
    EXPECT_EQ(kvxQuoteValueText(*d, "Stock_RDTime"), "");
  }
  // An all-zero record is still a record: a dictionary comes back, with "--" in place of the empty
  // code and name.
  TNewPriceData empty{};
  d = KVXPriceData::dealNewPriceData(&empty, stockOf(0x3000));
  EXPECT_EQ(kvxQuoteValueText(*d, "Stock_Code"), "--");
  EXPECT_EQ(kvxQuoteValueText(*d, "Stock_Name"), "--");
}

TEST(PriceData, StockLayout) {
  TNewPriceData r = stockRecord();
  auto d = KVXPriceData::dealNewPriceData(&r, stockOf(0x1101));
  ASSERT_TRUE(d);
  // The change is 10.23 - 10.00 = 0.23, and 0.23 / 10.00 gives 2.30%. Tones of prices come from
  // the previous close, which is why the empty fifth buy level shows "--" but counts as Down: 0 is
  // below 10000. Stock_WBuy and Stock_WSell hold the sums of the five levels.
  expectEntries(*d,
                {{"Stock_YesTodayPrice", "10.00", Flat},
                 {"Stock_NewPrice", "10.23", Up},
                 {"Stock_MaxPrice", "10.50", Up},
                 {"Stock_MinPrice", "9.90", Down},
                 {"Stock_StartPrice", "10.10", Up},
                 {"Stock_NowVolume", "12", Flat},
                 {"Stock_HuanShou", "1.23%", Flat},
                 {"Stock_NeiPan", "6000", Flat},
                 {"Stock_WaiPan", "6345", Flat},
                 {"Stock_VolumeRatio", "1.15", Flat},
                 {"Stock_PEStatic", "7.02", Flat},
                 {"Stock_Season", "3", Flat},
                 {"Stock_SeasonValue", "0.45", Flat},
                 {"Stock_ZTPrice", "11.00", Up},
                 {"Stock_DTPrice", "9.00", Down},
                 {"Stock_UpDown", "0.23", Up},
                 {"Stock_PriceRange", "2.30%", Up},
                 {"Stock_TransactionAmount", "1262.99万", Flat},
                 {"Stock_TradingVolume", "12345", Flat},
                 {"Stock_WBuy", "31300", Up},
                 {"Stock_WSell", "2000", Down},
                 {"Stock_WRange", "-12.34%", Down},
                 {"Stock_WCha", "-56", Down},
                 {"Stock_VibrationAmplitude", "6.00%", Up},
                 {"Stock_AveragePrice", "10.15", Up},
                 {"Stock_PE", "6.54", Flat},
                 {"Stock_MeiGuJingZiChan", "8.50", Flat},
                 {"Stock_SJL", "1.20", Flat},
                 {"Stock_ZongGuBen", "293.52亿", Flat},
                 {"Stock_ZongGuBenMoney", "3002.71亿", Flat},
                 {"Stock_LiuTongPan", "281.00亿", Flat},
                 {"Stock_LiuTongPanMoney", "2874.63亿", Flat},
                 {"Stock_IndustryName", "银行", Flat},
                 {"Stock_IndustryCode", "BK0475", Flat},
                 {"Stock_IndustryPriceRange", "-1.25%", Down},
                 {"SBStock_Type", "做市转让", Flat},
                 {"SBStock_Status", "正常状态", Flat},
                 {"SBStock_YXGBeginDate", "0", Flat},
                 {"SBStock_YXGRate", "0.00%", Flat},
                 {"SBStock_YXGCallable", "0", Flat},
                 {"SBStock_YXGConvertible", "0", Flat},
                 {"SBStock_YXGCode", "", Flat},
                 {"Stock_Buy1", "10.22", Up},
                 {"Stock_Buy1Vol", "300", Flat},
                 {"Stock_Buy4Vol", "--", Flat},
                 {"Stock_Buy5", "--", Down},
                 {"Stock_Sell2", "10.00", Flat},
                 {"Stock_Sell3", "9.99", Down},
                 {"Stock_Sell5Vol", "1", Flat},
                 {"Stock_ZYHGSuitableType", "2", Flat}},
                "stock");
  // cTwinFlag is zero in the base record, so the twin keys are left out altogether and not written
  // with empty texts.
  EXPECT_FALSE(d->contains("Stock_AH"));
  EXPECT_FALSE(d->contains("Stock_ZYHGPirce"));  // no repo code
  // The order the keys are written in, around the book.
  auto keys = d->keys();
  auto pos = [&](const char* k) { return std::find(keys.begin(), keys.end(), k) - keys.begin(); };
  // A level's price comes before its count, the buy side before the sell side, and the suitability
  // type after the whole book.
  EXPECT_LT(pos("Stock_Buy1"), pos("Stock_Buy1Vol"));
  EXPECT_LT(pos("Stock_Buy5Vol"), pos("Stock_Sell1"));
  EXPECT_LT(pos("Stock_Sell5Vol"), pos("Stock_ZYHGSuitableType"));
}

TEST(PriceData, ShareCountAndTenThousandthKinds) {
  TNewPriceData r = stockRecord();
  r.lVolumeUnit = 0;
  auto d = KVXPriceData::dealNewPriceData(&r, stockOf(0x5F41));
  // This kind counts in shares: the hand of 100 is still set in the record, yet neither the
  // volumes nor the imbalance is divided by it.
  expectEntries(*d, {{"Stock_TradingVolume", "123.46万股", Flat}, {"Stock_NowVolume", "1200股", Flat},
                     {"Stock_WCha", "-5600", Down}},
                "share count");
  // A zero volume turns into the bare placeholder, without the 股 suffix.
  r.view.stock.lNowVolume = 0;
  d = KVXPriceData::dealNewPriceData(&r, stockOf(0x5F41));
  EXPECT_EQ(kvxQuoteValueText(*d, "Stock_NowVolume"), "--");
  // Four decimals also change the price unit for this kind: the same 10230 is now read in
  // ten-thousandths, giving 1.0230 and not 10.2300.
  r.cDecimals = 4;
  d = KVXPriceData::dealNewPriceData(&r, stockOf(0x8001));
  EXPECT_EQ(kvxQuoteValueText(*d, "Stock_NewPrice"), "1.0230");
}

TEST(PriceData, RepoAndTwinKeys) {
  TNewPriceData r = stockRecord();
  // The repo keys depend on the code together with the kind. This code brings them out under
  // 0x1203, and the same record under 0x1103 must not have them.
  std::memcpy(r.szCode, "131810", 6);
  // Repo prices are in hundred-thousandths and keep five decimals: 234500 becomes 2.34500.
  r.lRepoPrice = 234500;
  r.ulRepoZDRate = 3;
  r.lRepoPreClose = 221000;
  r.ulRepoLimitDays = 1;
  // Zero hold days are expected as "--", not as "0".
  r.ulRepoHoldDays = 0;
  r.ulRepoEndDate = 20170315;
  r.ulRepoZJZDBP = 99;
  r.cTwinFlag = 'Y';
  std::memcpy(r.szTwinCode, "900123", 6);
  r.lTwinPrice = 8450;
  r.lTwinPremium = -2345;
  std::memcpy(r.szTwinTime, "16:08:00", 8);
  r.lTwinValue = 1780;
  auto d = KVXPriceData::dealNewPriceData(&r, stockOf(0x1203));
  expectEntries(*d,
                {{"Stock_ZYHGPirce", "2.34500", Flat},
                 {"Stock_ZYHGZDRate", "3", Flat},
                 {"Stock_ZYHGPreClose", "2.21000", Flat},
                 {"Stock_ZYHGLimitDays", "1", Flat},
                 {"Stock_ZYHGHoldDays", "--", Flat},
                 {"Stock_ZYHGEndDate", "20170315", Flat},
                 {"Stock_ZYHGZJZDBP", "99", Flat},
                 {"Stock_AH", "1", Flat},
                 {"Stock_AHCode", "900123", Flat},
                 {"Stock_AHRatio", "-23.45%", Down},
                 {"Stock_AHPrice", "8.450", Down},
                 {"Stock_AHTime", "16:08:00", Flat},
                 {"Stock_AHValue", "17.80%", Flat}},
                "repo");
  EXPECT_EQ(d->keys().front(), "Stock_Code");  // the common keys first, the twin keys after them
  d = KVXPriceData::dealNewPriceData(&r, stockOf(0x1103));  // 131 is no repo code of 0x1103
  EXPECT_FALSE(d->contains("Stock_ZYHGPirce"));
  ns::Dictionary hk;
  // The second argument is the price divisor, here 1000. The twin price 8450 then shows the
  // record's two decimals, 8.45, where the stock layout above shows three.
  KVXPriceData::dealWithHKStockPrice(&r, 1000, &hk);
  expectEntries(hk, {{"Stock_AHPrice", "8.45", Down}}, "hk twin");
}

TEST(PriceData, EdgeCasesOfTheStockLayout) {
  TNewPriceData r = stockRecord();
  r.lPreClosePrice = 0;
  r.lIndustryChange = 0;
  r.lNetAssetsPerShare = 0;
  auto d = KVXPriceData::dealNewPriceData(&r, stockOf(0x1101));
  // Without a previous close there is no percentage, but the tone is still worked out, and 10.23
  // is above 0. A zero industry change gives the placeholder with the percent sign still attached.
  // Zero net assets rule out the ratio, yet the figure itself is shown as 0.00.
  expectEntries(*d, {{"Stock_PriceRange", "--", Up}, {"Stock_IndustryPriceRange", "--%", Down}, {"Stock_SJL", "--", Flat},
                     {"Stock_MeiGuJingZiChan", "0.00", Flat}},
                "stock edge");
  r = stockRecord();
  r.lNewPrice = 0;
  d = KVXPriceData::dealNewPriceData(&r, stockOf(0x1101));
  // A last price of zero means no trade price yet: the change is "--" rather than -10.00 and the
  // percentage 0.00% rather than -100%, while the tone stays Down.
  expectEntries(*d, {{"Stock_UpDown", "--", Down}, {"Stock_PriceRange", "0.00%", Down}, {"Stock_NewPrice", "--", Down},
                     {"Stock_SJL", "--", Flat}},
                "no last price");
}

TEST(PriceData, IndexLayout) {
  TNewPriceData r = stockRecord();
  auto& x = r.view.index;
  // Clears what stockRecord wrote into the view before the index fields are set; clearing later
  // would wipe the counts. x is a reference into r, so it stays valid.
  std::memset(&r.view, 0, sizeof r.view);
  x.nRiseCount = 600;
  x.nFallCount = 300;
  x.nMemberCount = 1000;
  x.lTotalBuyVolume = 2000000;
  x.lTotalSellVolume = 150000;
  r.fTotalAmount = 3000000.0f;  // hundreds
  r.lVolumeUnit = 1;            // below 2: volumes undivided
  auto d = KVXPriceData::dealNewPriceData(&r, stockOf(0x1100));
  // The amount is scaled back by a hundred: 3000000 * 100 is 3.00亿. Unchanged stocks are derived,
  // 1000 - 600 - 300 = 100. Stock_WRange is Flat here although the same -12.34% is Down in the
  // stock layout.
  expectEntries(*d,
                {{"Stock_YesTodayPrice", "10.00", Flat},
                 {"Stock_NewPrice", "10.23", Up},
                 {"Stock_MinPrice", "9.90", Down},
                 {"Stock_UpDown", "0.23", Up},
                 {"Stock_PriceRange", "2.30%", Up},
                 {"Stock_TransactionAmount", "3.00亿", Flat},
                 {"Stock_TradingVolume", "123.46万", Flat},
                 {"Stock_WRange", "-12.34%", Flat},
                 {"Stock_WCha", "-5600", Down},
                 {"Stock_WBuy", "200.00万", Up},
                 {"Stock_WSell", "15.00万", Down},
                 {"Stock_UpStocks", "600", Up},
                 {"Stock_FlatStocks", "100", Flat},
                 {"Stock_DownStocks", "300", Down}},
                "index");
  // 800 - 600 leaves 200, fewer than the 300 declining, so the placeholder is expected instead of
  // -100.
  x.nMemberCount = 800;  // members - advancing < declining
  d = KVXPriceData::dealNewPriceData(&r, stockOf(0x1100));
  EXPECT_EQ(kvxQuoteValueText(*d, "Stock_FlatStocks"), "--");
  // From 2 upwards the unit divides: 1234567 / 10 is about 123456, shown as 12.35万.
  r.lVolumeUnit = 10;
  d = KVXPriceData::dealNewPriceData(&r, stockOf(0x1100));
  EXPECT_EQ(kvxQuoteValueText(*d, "Stock_TradingVolume"), "12.35万");
}

TEST(PriceData, HongKongLayout) {
  TNewPriceData r = stockRecord();
  r.cDecimals = 3;
  r.lOuterVolume = 10150;  // indicative equilibrium price
  r.lInnerVolume = 20000;
  std::memcpy(r.szHKState, "POS", 3);
  std::memcpy(r.szHKBeginTime, "09:00:00", 8);
  r.lHKReferencePrice = 10100;
  r.lHKLowPrice = 9800;
  r.lHKHighPrice = 10400;
  r.cHKMismatchDirection = 'B';
  r.llHKMismatchQuantity = 1500000;
  // The quota is in units of ten thousand: 1300000 stands for 13 billion, shown as 130.00亿.
  r.lSHQuota = 1300000;
  // '2' reads as quota available and '1' as not available. The two markets are given different
  // states so that a mix-up between their fields would show.
  r.cSHQuotaState = '2';
  r.cSZQuotaState = '1';
  auto d = KVXPriceData::dealNewPriceData(&r, stockOf(0x2101));
  // Volumes stay in shares, but the imbalance is divided by the hand and still carries the suffix:
  // -5600 / 100 gives -56股. The two equilibrium figures are printed as raw integers, without price
  // scaling. A field left at zero gives "--" for a price, "0" for the quota and an empty text for
  // the end time.
  expectEntries(*d,
                {{"Stock_NewPrice", "10.230", Up},
                 {"Stock_TradingVolume", "123.46万股", Flat},
                 {"Stock_NowVolume", "1200股", Flat},
                 {"Stock_WCha", "-56股", Down},
                 {"Stock_HK_IEP", "10150", Flat},
                 {"Stock_HK_IEV", "20000", Flat},
                 {"Stock_HKState", "POS", Flat},
                 {"Stock_HKBeginTime", "09:00:00", Flat},
                 {"Stock_HKEndTime", "", Flat},
                 {"Stock_HKReferencePrice", "10.100", Up},
                 {"Stock_HKLowPrice", "9.800", Down},
                 {"Stock_HKHighPrice", "10.400", Up},
                 {"Stock_HKCloseReferencePrice", "--", Down},
                 {"Stock_HKMisMatchDirection", "B", Flat},
                 {"Stock_HKMisMatchAmount", "150.00万", Flat},
                 {"Stock_HKHGTInitValue", "130.00亿", Flat},
                 {"Stock_HKHGTStatus", "额度可用", Flat},
                 {"Stock_HKSGTStatus", "额度不可用", Flat},
                 {"Stock_HKSGTInitValue", "0", Flat}},
                "hk");
}

TEST(PriceData, OptionLayout) {
  TNewPriceData r{};
  // Options take code and name from fields of their own. szCode and szName stay empty here, so
  // reading those instead would give "--".
  std::memcpy(r.szOptionCode, "10000873", 8);
  r.nOptionCodeLen = 8;
  // The literal is split because a hex escape swallows every hex digit after it: without the
  // break, the 3 would become part of \xba. The 13 bytes are 12 of text and the closing zero.
  std::memcpy(r.szOptionName, "ETF\xb9\xba""3\xd4\xc2""2500", 13);  // ETF购3月2500
  r.cDecimals = 4;
  r.lPreClosePrice = 2500;
  r.lNewPrice = 2580;
  r.ulTotalVolume = 500;
  r.lVolumeUnit = 1;
  r.cExerciseStyle = 'E';
  r.cOptionKind = 'P';
  r.lExercisePrice = 25000;
  std::memcpy(r.szExerciseDate, "20170322", 8);
  r.lDaysToExpiry = 30;
  // Both values are positive but expected as Down and Up, so their tone cannot come from the sign.
  r.lIntrinsicValue = 1200;
  r.lTimeValue = 3450;
  r.lPremiumRate = 250;
  r.lLeverage = 1500;
  r.ulContractUnit = 10000;
  r.lVolatility = 2100;
  r.lGreeks[0] = 5123;
  r.lGreeks[3] = -410;
  r.lOpenInterest = 3456;
  auto d = KVXPriceData::dealNewPriceData(&r, stockOf(0x6101));
  // Prices are in ten-thousandths: 2580 is 0.2580, and the change 2580 - 2500 is 0.0080. Rates are
  // in hundredths, so 250 is 2.50% and 1500 is 15.00倍. A greek left at zero prints 0.0000, not the
  // placeholder.
  expectEntries(
      *d,
      {{"Stock_Code", "10000873", Flat},    {"Stock_Name", "ETF购3月2500", Flat}, {"Stock_NewPrice", "0.2580", Up},
       {"Stock_UpDown", "0.0080", Up},      {"Stock_TradingVolume", "500", Flat}, {"Option_Type", "欧式期权", Flat},
       {"Option_Kind", "认沽期权", Flat},   {"Option_ChiCang", "3456", Flat},     {"Option_XQPrice", "2.5000", Flat},
       {"Option_XQDate", "20170322", Flat}, {"Option_RemaindDate", "30", Flat},   {"Option_NZJZ", "0.1200", Down},
       {"Option_SJJZ", "0.3450", Up},       {"Optipn_YJL", "2.50%", Flat},        {"Option_GGBL", "15.00倍", Flat},
       {"Option_BDL", "21.00%", Flat},      {"Option_Unit", "10000", Flat},       {"Option_Delta", "0.5123", Flat},
       {"Option_Gamma", "0.0000", Flat},    {"Option_Theta", "-0.0410", Flat}},
      "option");
  // An unknown exercise style gives "--", whereas a zero option kind gives an empty text.
  r.cExerciseStyle = 'X';
  r.cOptionKind = 0;
  d = KVXPriceData::dealNewPriceData(&r, stockOf(0x6101));
  expectEntries(*d, {{"Option_Type", "--", Flat}, {"Option_Kind", "", Flat}}, "option codes");
}

TEST(PriceData, BlockIndexAndFuturesLayouts) {
  TNewPriceData r = stockRecord();
  std::memset(&r.view, 0, sizeof r.view);
  // Writes a 32-bit value at a byte offset from the start of the record, through memcpy because
  // such an offset need not be aligned. The offsets used below depend on the layout of
  // TNewPriceData and have to move with its fields.
  auto put = [&](size_t offset, int32_t v) { std::memcpy(reinterpret_cast<uint8_t*>(&r) + offset, &v, 4); };
  put(64, 25);
  put(68, 12);
  put(72, 3);
  // With no hand in the record this kind falls back to 100: 1234567 gives 12345 and -5600 gives
  // -56.
  r.lHandSize = 0;
  r.lVolumeUnit = 0;
  auto d = KVXPriceData::dealNewPriceData(&r, stockOf(0x4661));
  // The member counts overlap the book totals: word 62 reads 25 << 16, word 66 reads 12 << 16.
  expectEntries(*d, {{"Stock_WBuy", "163.84万", Up},
                     {"Stock_WSell", "78.64万", Down},
                     {"Stock_UpStocks", "25", Up},
                     {"Stock_DownStocks", "12", Down},
                     {"Stock_FlatStocks", "3", Flat},
                     {"Stock_WCha", "-56", Down},
                     {"Stock_TradingVolume", "12345", Flat},
                     {"Stock_WaiPan", "6345", Flat}},
                "block");

  std::memset(&r.view, 0, sizeof r.view);
  d = KVXPriceData::dealNewPriceData(&r, stockOf(0x4661));
  // The tones of the two totals are fixed, Up for buying and Down for selling, even when there is
  // no figure to show.
  expectEntries(*d, {{"Stock_WBuy", "--", Up}, {"Stock_WSell", "--", Down}}, "block without totals");

  r = stockRecord();
  // Futures reuse levels of the buy book for other figures. 10050 is shown as the previous price
  // and coloured Up against lPreClosePrice of 10000; 80000 and -3000 are divided by 100 into 800
  // and -30.
  r.view.stock.lBuyPrice5 = 10050;  // previous settlement
  r.view.stock.lBuyPrice2 = 80000;  // open interest
  r.view.stock.lBuyPrice4 = -3000;  // change of open interest
  r.lHandSize = 0;
  r.lVolumeUnit = 0;
  r.fTotalAmount = 0;
  d = KVXPriceData::dealNewPriceData(&r, stockOf(0x4101));
  expectEntries(*d, {{"Stock_YesTodayPrice", "10.05", Up},
                     {"Stock_ZCVolume", "800", Flat},
                     {"Stock_DayADD", "-30", Flat},
                     {"Stock_TradingVolume", "12345", Flat},
                     {"Stock_TransactionAmount", "--", Flat},
                     {"Stock_Sell1", "10.24", Up},
                     {"Stock_Buy1", "10.22", Up},
                     {"Stock_WCha", "-56", Down}},
                "futures");
  ns::Dictionary zero;
  // A zero hand must not be used as a divisor; the imbalance is then left undivided.
  KVXPriceData::dealWithQHStockPrice(&r, 0, &zero);  // a hand of 0 from a caller
  EXPECT_EQ(kvxQuoteValueText(zero, "Stock_WCha"), "-5600");
}

TEST(PriceData, MakeQuoteValueAndSharedCopy) {
  EXPECT_TRUE(kvxMakeQuoteValue(std::nullopt, 1, 0).isNull());
  ns::Dictionary d;
  // The tone comes from comparing the second argument with the third: 5 against 3 is Up, -5
  // against 3 is Down, and equal values are Flat.
  d.set("a", kvxMakeQuoteValue("x", 5, 3));
  d.set("b", kvxMakeQuoteValue("y", -5, 3));
  d.set("c", kvxMakeQuoteValue("z", 3, 3));
  expectEntries(d, {{"a", "x", Up}, {"b", "y", Down}, {"c", "z", Flat}}, "values");
  EXPECT_EQ(kvxQuoteValueText(d, "missing"), "");
  EXPECT_FALSE(kvxQuoteValueColor(d, "missing"));

  // Holds only while no earlier test in the process has left a dictionary behind.
  EXPECT_TRUE(KVXPriceData::stockDic().empty());
  KVXPriceData::setStockDic(d);
  d.set("a", kvxMakeQuoteValue("changed", 0, 0));
  EXPECT_EQ(kvxQuoteValueText(KVXPriceData::stockDic(), "a"), "x");  // a copy was kept
  // Handing the stored dictionary back to its own setter must not lose its entries.
  KVXPriceData::setStockDic(KVXPriceData::stockDic());
  EXPECT_EQ(KVXPriceData::stockDic().size(), 3u);
  // Empties the shared state again, so that the order of the tests does not matter.
  KVXPriceData::resetForTests();
}

TEST(PriceData, AnyRecordOfAnyKindConverts) {
  // Records straight from random bytes (a corrupted cache, a hostile server) through every
  // layout: run under the sanitizers, nothing may divide by zero, overflow or read outside.
  std::mt19937 rng(11);
  const int32_t kinds[] = {0x1101, 0x1100, 0x1103, 0x1203, 0x1105, 0x2101, 0x2300, 0x6101,
                           0x5100, 0x5200, 0x4661, 0x4101, 0x5F41, 0x8101, 0x4600, 90, 0, -1};
  for (int round = 0; round < 400; ++round) {
    TNewPriceData r;
    auto* bytes = reinterpret_cast<uint8_t*>(&r);
    // The whole record is overwritten, padding included, so nothing uninitialised is read later.
    // The generator's fixed seed makes a failing round repeatable.
    for (size_t i = 0; i < sizeof r; ++i) bytes[i] = static_cast<uint8_t>(rng());
    if (round % 4 == 0) {  // extreme words
      r.lTotalShares = INT32_MAX, r.lFloatShares = INT32_MIN, r.lNewPrice = INT32_MAX;
      // INT32_MIN divided by -1 has no 32-bit result, so this pair catches a division done in 32
      // bits. Random bytes would hardly ever produce it.
      r.lImbalance = INT32_MIN, r.lHandSize = -1, r.lVolumeUnit = INT32_MIN, r.cDecimals = 255;
    }
    for (int32_t k : kinds) {
      auto d = KVXPriceData::dealNewPriceData(&r, stockOf(k));
      ASSERT_TRUE(d);
      // Even for nonsense input each entry must carry a text, never a null value.
      for (const auto& [key, value] : *d) EXPECT_TRUE(value[kvxValueKey].isText()) << key;
    }
    ns::Dictionary hk;
    KVXPriceData::dealWithHKStockPrice(&r, 0, &hk);
    // A unit of 0 has no quotient: "--", or 0 without decimals.
    bool none = r.lNewPrice == 0 || r.lNewPrice == 0x7FFFFFFF;
    EXPECT_EQ(kvxQuoteValueText(hk, "Stock_NewPrice"), none || r.cDecimals >= 1 ? "--" : "0");
  }
}
