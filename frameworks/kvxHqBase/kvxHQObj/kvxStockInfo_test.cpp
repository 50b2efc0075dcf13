/*
 * Checks the security record, its observers and the kind classes. Record tests load and read
 * dictionaries, with attention to nil against empty text and to what a missing key does. The class
 * tests run every 16-bit code through each predicate and compare it with a second set of
 * predicates written from separate fields instead of masks, so a wrong mask shows up as a
 * mismatch. Tests that grant level-2 rights use a fixture that resets them, because the rights are
 * reached through static calls and are shared by the whole process.
 */
#include "kvxStockInfo.h"

#include <gtest/gtest.h>

#include <set>

#include "foundation/NotificationCenter.h"
#include "kvxLevel2RightObj.h"

namespace {

// Rights granted in one test would otherwise still be held in the next, and both the no-rights
// loop and ChangePostsTheText start by expecting none.
struct Level2Rights : ::testing::Test {
  void TearDown() override { kvxLevel2RightObj::resetForTests(); }
};

kvxStockInfoPtr stockInfoStockOf(int32_t type) {
  auto s = std::make_shared<kvxStockInfo>();
  s->setStockType(type);
  return s;
}

}  // namespace

TEST(StockInfo, StartsEmptyAndValidOnlyWithACode) {
  kvxStockInfo s;
  // A fresh text is empty but not nil, which is why the comparison is with an optional holding ""
  // and not with nullopt.
  EXPECT_EQ(s.stockCodeValue(), std::optional<std::string>(""));
  EXPECT_EQ(s.stockNameValue(), std::optional<std::string>(""));
  EXPECT_EQ(s.stockPropValue(), std::optional<std::string>(""));
  EXPECT_EQ(s.stockType(), 0);
  EXPECT_EQ(s.stockCommMode(), 0);
  EXPECT_FALSE(s.isVaildStock());
  s.setStockCode(std::nullopt);
  EXPECT_FALSE(s.isVaildStock());
  EXPECT_EQ(s.stockCode(), "");
  s.setStockCode("600000");
  EXPECT_TRUE(s.isVaildStock());
}

TEST(StockInfo, DictionaryOfAFreshRecord) {
  kvxStockInfo s;
  ns::Dictionary d = s.GetStockDict();
  // The keys are compared as a list, so this also fixes the order in which GetStockDict sets them.
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"Name", "Code", "StockProp", "StockType", "StockCommMode"}));
  EXPECT_EQ(d.get("StockType").text(), "0");
  EXPECT_EQ(d.get("StockCommMode").text(), "0");
  EXPECT_EQ(d.get("StockProp").text(), "");

  // Nil drops the key from the dictionary, while the untouched code is still an empty text and
  // keeps its key.
  s.setStockProp(std::nullopt);
  s.setStockName(std::nullopt);
  d = s.GetStockDict();
  EXPECT_FALSE(d.contains("StockProp"));
  EXPECT_FALSE(d.contains("Name"));
  EXPECT_TRUE(d.contains("Code"));
}

TEST(StockInfo, DictionaryFormBothWays) {
  kvxStockInfo s;
  s.setStockDict(ns::Dictionary{{"Name", "浦发银行"}, {"Code", "600000"}, {"StockType", "4353"},
                                {"StockProp", "0000000000000100001"}, {"StockCommMode", "7"}});
  EXPECT_EQ(s.stockName(), "浦发银行");
  EXPECT_EQ(s.stockCode(), "600000");
  // The kind travels as decimal text: 4353 is 0x1101.
  EXPECT_EQ(s.stockType(), 0x1101);
  EXPECT_EQ(s.stockProp(), "0000000000000100001");
  EXPECT_EQ(s.stockCommMode(), 7);

  kvxStockInfo back;
  back.setStockDict(s.GetStockDict());
  // Whole dictionaries are compared, so a field that is written but not read back, or the reverse,
  // fails here.
  EXPECT_EQ(back.GetStockDict(), s.GetStockDict());
  EXPECT_EQ(s.GetStockDict().get("StockType").text(), "4353");
}

TEST(StockInfo, ModeFollowsTheKindUnlessGiven) {
  struct Case {
    ns::Dictionary dict;
    int32_t type, mode;
  } cases[] = {
      {{{"StockType", "4609"}}, 4609, 4609},
      {{{"StockType", "4609"}, {"StockCommMode", ""}}, 4609, 4609},
      {{{"StockType", "4609"}, {"StockCommMode", "12"}}, 4609, 12},
      {{{"stocktype", "17"}, {"STOCKCOMMMODE", "3"}}, 17, 3},  // case-insensitive keys
      {{{"StockType", 8449}}, 8449, 8449},                     // a number, not a text
  };
  for (const auto& c : cases) {
    kvxStockInfo s;
    // 99 is in none of the dictionaries, so it would show up if a load without a usable
    // StockCommMode left the old mode in place.
    s.setStockCommMode(99);
    s.setStockDict(c.dict);
    EXPECT_EQ(s.stockType(), c.type);
    EXPECT_EQ(s.stockCommMode(), c.mode);
  }
}

TEST(StockInfo, MissingAndEmptyKeys) {
  kvxStockInfo s;
  s.setStockDict(ns::Dictionary{{"Name", "A"}, {"Code", "1"}, {"StockType", "5"}, {"StockProp", "P"}});
  // Name and Code are cleared by a missing key; an empty kind or property keeps the old one.
  s.setStockDict(ns::Dictionary{{"StockType", ""}, {"StockProp", ""}});
  EXPECT_EQ(s.stockNameValue(), std::nullopt);
  EXPECT_EQ(s.stockCodeValue(), std::nullopt);
  EXPECT_EQ(s.stockType(), 5);
  // The empty StockType leaves the kind at 5, and the mode is set again from that kept kind.
  EXPECT_EQ(s.stockCommMode(), 5);
  EXPECT_EQ(s.stockProp(), "P");
  ns::Dictionary d = s.GetStockDict();
  EXPECT_FALSE(d.contains("Name"));
  EXPECT_FALSE(d.contains("Code"));
  // Not a dictionary: read as an empty one.
  s.setStockDict(ns::Value("600000"));
  // The empty dictionary clears name and code but has no kind to store, so 5 survives while the
  // record stops being valid.
  EXPECT_EQ(s.stockType(), 5);
  EXPECT_FALSE(s.isVaildStock());
}

TEST(StockInfo, KindChangeReachesObservers) {
  kvxStockInfo s;
  std::vector<std::string> seen;
  auto token = s.addObserver("_stockType", [&](const kvxStockInfo& r, std::string_view key, const std::string& v) {
    EXPECT_EQ(&r, &s);
    EXPECT_EQ(key, "_stockType");
    EXPECT_EQ(r.stockType(), ns::textIntValue(v));  // stored before the notice
    seen.push_back(v);
  });
  // Registered under another key, this observer has to stay silent through all the kind changes
  // below.
  int other = 0;
  s.addObserver("stockName", [&](const kvxStockInfo&, std::string_view, const std::string&) { ++other; });
  s.setStockType(0x1101);
  // Repeating the same kind is deliberate: there is no comparison with the old value, so "4353" is
  // expected twice.
  s.setStockType(0x1101);
  s.setStockType(-3);
  // A kind loaded from a dictionary takes the same route as the setter and is announced too.
  s.setStockDict(ns::Dictionary{{"StockType", "8449"}});
  s.setStockDict(ns::Dictionary{{"Code", "1"}});  // no kind: no notice
  EXPECT_EQ(seen, (std::vector<std::string>{"4353", "4353", "-3", "8449"}));
  EXPECT_EQ(other, 0);
  s.removeObserver(token);
  s.setStockType(1);
  EXPECT_EQ(seen.size(), 4u);
}

TEST(StockInfo, ObserverMayRemoveItselfWhileNotified) {
  kvxStockInfo s;
  int calls = 0;
  kvxStockInfo::ObserverToken token = 0;
  // The lambda captures token by reference, so it reads the value assigned here and not the
  // initial 0. The assignment has to be done before the first setStockType.
  token = s.addObserver("_stockType", [&](const kvxStockInfo&, std::string_view, const std::string&) {
    ++calls;
    s.removeObserver(token);
  });
  s.setStockType(1);
  // The second change finds no observer left, so the count stays at 1.
  s.setStockType(2);
  EXPECT_EQ(calls, 1);
}

// --- kind classes against a second reading of the class table ------------------------

namespace {
// The table read field by field: family, sub-market and low nibble of the 16-bit code,
// and membership in the listed small codes.
struct Kind {
  // Kept signed and at full width, so the range tests see -5 as -5, while the nibbles come from
  // the unsigned low 16 bits as the masks do. For 0x120E: fam 1, sub 2, low 14.
  int64_t k;
  unsigned fam, sub, low, b16;
  explicit Kind(int32_t v)
      : k(v), fam((uint32_t(v) >> 12) & 0xF), sub((uint32_t(v) >> 8) & 0xF), low(uint32_t(v) & 0xF),
        b16(uint32_t(v) & 0xFFFF) {}
  bool in(int64_t lo, int64_t hi) const { return k >= lo && k <= hi; }
  bool oneOf(std::initializer_list<int64_t> set) const { return std::set<int64_t>(set).count(k) > 0; }
};

bool refIndex(const Kind& x) { return x.oneOf({16, 32, 90}) || (x.fam == 1 && x.sub != 0 && (x.low == 0 || x.low == 14)); }
// States the lower bound 0 outright, where kvxIsExchangeKind relies on an unsigned cast to refuse
// negatives.
bool refExchange(const Kind& x) { return x.fam == 1 || x.in(0, 69) || x.oneOf({210, 211}); }
bool refExchangeSecurity(const Kind& x) {
  return refExchange(x) && !x.oneOf({16, 32, 51, 52}) && x.low != 0 && x.low != 14;
}
// Spells out 0x5F4x digit by digit: 5, 15, 4, and any last digit.
bool refShareCount(const Kind& x) { return x.fam == 5 && x.sub == 15 && ((x.b16 >> 4) & 0xF) == 4; }
bool refOption(const Kind& x) { return x.fam == 6 && x.sub == 1; }
bool refTenThousandth(const Kind& x) { return x.in(80, 89) || x.fam == 8 || refOption(x); }
bool refHK(const Kind& x) { return x.in(110, 112) || x.fam == 2; }
bool refHKExcluded(const Kind& x) { return refHK(x) && x.sub == 3; }
bool refOuter(const Kind& x) { return x.in(90, 109) || x.fam == 5; }
bool refOuterIndex(const Kind& x) { return refOuter(x) && (x.k == 90 || x.sub == 1); }
bool refBlock(const Kind& x) { return x.fam == 4 && x.sub == 6 && ((x.b16 >> 4) & 0xF) == 6; }
bool refFutures(const Kind& x) { return !refBlock(x) && (x.in(70, 79) || x.fam == 4) && x.sub != 6; }
bool refPreferred(const Kind& x) { return x.fam == 1 && x.low == 5; }
int refLevel2(const Kind& x) {
  if (!refExchangeSecurity(x)) return 0;
  // The bool becomes 0 or 1, the same values kvxUseLevel2Quote returns.
  return x.low == 1 || x.low == 2 || x.low == 6 || x.low == 11 || x.low == 12;
}

std::vector<int32_t> everyKind() {
  std::vector<int32_t> kinds;
  // The masks look no further than the low 16 bits, so this range covers every pattern they can
  // tell apart.
  for (int32_t k = 0; k <= 0xFFFF; ++k) kinds.push_back(k);
  // Codes outside 16 bits: negative ones must not count as "below 70".
  for (int32_t k : {-1, -16, -70, -0x1101, 0x11101, 0x21101, INT32_MIN, INT32_MAX}) kinds.push_back(k);
  return kinds;
}
}  // namespace

TEST(StockKinds, EveryCodeAgreesWithTheClassTable) {
  int mismatches = 0;
  for (int32_t k : everyKind()) {
    Kind y(k);
    auto check = [&](const char* what, bool got, bool want) {
      // The counter moves only on a mismatch, and the first 19 are reported by name; a broken mask
      // could otherwise print thousands of lines. The total is still checked after the loop.
      if (got != want && ++mismatches < 20) ADD_FAILURE() << what << " of " << k << ": " << got;
    };
    check("index", kvxIsIndexKind(k), refIndex(y));
    check("exchange", kvxIsExchangeKind(k), refExchange(y));
    check("exchange security", kvxIsExchangeSecurityKind(k), refExchangeSecurity(y));
    check("share count", kvxIsShareCountKind(k), refShareCount(y));
    check("ten thousandth", kvxIsTenThousandthKind(k), refTenThousandth(y));
    check("hk", kvxIsHKKind(k), refHK(y));
    check("hk excluded", kvxIsHKConnectExcludedKind(k), refHKExcluded(y));
    check("option", kvxIsStockOptionKind(k), refOption(y));
    check("outer", kvxIsOuterMarketKind(k), refOuter(y));
    check("outer index", kvxIsOuterIndexKind(k), refOuterIndex(y));
    check("block", kvxIsBlockIndexKind(k), refBlock(y));
    check("futures", kvxIsDomesticFuturesKind(k), refFutures(y));
    check("preferred", kvxIsPreferredShareKind(k), refPreferred(y));
    // 4355 is 0x1103 and 4611 is 0x1203, given in decimal to stay apart from the hexadecimal
    // constants under test.
    check("repo kind", kvxIsRepoKind(k), k == 4355 || k == 4611);
    if (kvxPriceDivisor(k) != (refTenThousandth(y) ? 10000 : 1000) && ++mismatches < 20)
      ADD_FAILURE() << "divisor of " << k;
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(Level2Rights, EveryCodeAgreesWithTheLevel2Rule) {
  auto s = std::make_shared<kvxStockInfo>();
  for (int32_t k : everyKind()) {
    s->setStockType(k);
    // Has to run before the rights are granted below; it shows that no kind gets past the rights
    // check.
    EXPECT_EQ(kvxUseLevel2Quote(s), 0) << k;  // no rights: never
  }
  kvxLevel2RightObj::kvxChangeLevel2Rights("1");
  int mismatches = 0;
  for (int32_t k = 0; k <= 0xFFFF; ++k) {
    s->setStockType(k);
    if (kvxUseLevel2Quote(s) != refLevel2(Kind(k)) && ++mismatches < 20) ADD_FAILURE() << k;
  }
  EXPECT_EQ(mismatches, 0);
  // A plain nullptr converts to the raw pointer overload in preference to building a shared_ptr,
  // so this reaches the null check directly.
  EXPECT_EQ(kvxUseLevel2Quote(nullptr), 0);
}

TEST_F(Level2Rights, TheCasesOfTheRule) {
  kvxLevel2RightObj::kvxChangeLevel2Rights("1");
  struct {
    int32_t kind;
    int want;
  } cases[] = {{0x1101, 1}, {0x1100, 0}, {0x110E, 0}, {16, 0}, {0x1103, 0}, {0x1102, 1}, {0x1106, 1},
               {0x110B, 1}, {0x110C, 1}, {0x110D, 0}, {0x110F, 0}, {1, 1}, {51, 0}, {210, 1}, {211, 0},
               {0x2101, 0}, {-1, 0}};
  // The small codes go by their low nibble as well: 210 is 0xD2, nibble 2, and gives 1, while 211
  // is 0xD3 and gives 0. 51 is refused by name, 0x2101 has the wrong family, and -1 is in no
  // exchange class.
  for (const auto& c : cases) EXPECT_EQ(kvxUseLevel2Quote(stockInfoStockOf(c.kind)), c.want) << c.kind;
  kvxLevel2RightObj::kvxChangeLevel2Rights("0");
  EXPECT_EQ(kvxUseLevel2Quote(stockInfoStockOf(0x1101)), 0);
}

TEST(StockKinds, DivisorAndRepoCases) {
  for (int32_t k : {85, 0x8001, 0x6101}) EXPECT_EQ(kvxPriceDivisor(k), 10000) << k;
  // These sit next to the accepted ranges: 79 and 90 on either side of 80 to 89, and 0x6001 in
  // family 0x6000 but without sub-market 0x100.
  for (int32_t k : {90, 0x1101, 0, 79, 0x6001}) EXPECT_EQ(kvxPriceDivisor(k), 1000) << k;
  struct {
    const char* code;
    int32_t kind;
    int want;
  } repo[] = {{"204001", 0x1103, 1}, {"131810", 0x1203, 1}, {"204001", 0x1203, 0}, {"131810", 0x1103, 0},
              {"", 0x1103, 0},       {"20", 0x1103, 0},     {"204001", 0, 0},      {"2040", 0x1103, 1}};
  // Prefix and kind have to match as a pair, so each prefix fails with the other kind. "20" is
  // shorter than the prefix and fails without reading past its end.
  for (const auto& c : repo) EXPECT_EQ(kvxIsRepoCode(c.code, c.kind), c.want) << c.code << " " << c.kind;
}

TEST(StockKinds, SomeNamedCases) {
  EXPECT_TRUE(kvxIsIndexKind(0x1100));
  EXPECT_TRUE(kvxIsIndexKind(0x120E));
  EXPECT_FALSE(kvxIsIndexKind(0x1000));  // no sub-market
  EXPECT_TRUE(kvxIsExchangeKind(69));
  EXPECT_FALSE(kvxIsExchangeKind(70));
  EXPECT_FALSE(kvxIsExchangeKind(-5));
  EXPECT_TRUE(kvxIsHKKind(0x2300));
  EXPECT_TRUE(kvxIsHKConnectExcludedKind(0x2300));
  // 110 is 0x6E, so its sub-market digit is 0 although it is a Hong Kong kind.
  EXPECT_FALSE(kvxIsHKConnectExcludedKind(110));
  EXPECT_TRUE(kvxIsOuterIndexKind(0x5100));
  EXPECT_FALSE(kvxIsOuterIndexKind(0x5200));
  EXPECT_TRUE(kvxIsBlockIndexKind(0x4661));
  EXPECT_FALSE(kvxIsDomesticFuturesKind(0x4661));
  // Not a block index, since its third digit is 0 and not 6; it is the sub-market test for 0x600
  // that refuses it.
  EXPECT_FALSE(kvxIsDomesticFuturesKind(0x4600));
  EXPECT_TRUE(kvxIsDomesticFuturesKind(75));
  // The two middle digits are masked out: 0x1205 & 0xF00F is 0x1005.
  EXPECT_TRUE(kvxIsPreferredShareKind(0x1205));
}

TEST_F(Level2Rights, ChangePostsTheText) {
  std::vector<std::string> posted;
  ns::NotificationCenter::defaultCenter().addObserver(
      this, [&](const ns::Notification& n) { posted.push_back(n.object.text()); }, kvxLevel2RightsChanged);
  EXPECT_FALSE(kvxLevel2RightObj::kvxLevel2HaveRights());
  kvxLevel2RightObj::kvxChangeLevel2Rights("2");
  EXPECT_EQ(kvxLevel2RightObj::kvxIsLevel2Right(), 2);
  EXPECT_TRUE(kvxLevel2RightObj::kvxLevel2HaveRights());
  // Text that is no number leaves no rights, yet it is posted unchanged, as the list below
  // expects.
  kvxLevel2RightObj::kvxChangeLevel2Rights("abc");
  EXPECT_FALSE(kvxLevel2RightObj::kvxLevel2HaveRights());
  EXPECT_EQ(posted, (std::vector<std::string>{"2", "abc"}));
  // The observer writes to the local vector by reference, so it has to be gone before this body
  // ends; a later post would reach a destroyed vector.
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}
