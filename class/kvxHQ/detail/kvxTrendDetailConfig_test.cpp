// The detail configuration: the file by feature switch, the parse of fixtures written by
// Python's plistlib, the kind-to-entry rules and the lookups.
#include "kvxTrendDetailConfig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "foundation/AppHome.h"
#include "kvxFuctionListObj.h"
#include "kvxMobileInitParams.h"
#include "kvxControlsTestSupport.h"
#include "kvxResourcePath.h"
#include "kvxTestBundle.h"

namespace {

// Sets just the code and the kind, the two properties the lookups read from a stock.
kvxStockInfoPtr configStock(const std::string& code, int32_t kind) {
  auto s = std::make_shared<kvxStockInfo>();
  s->setStockCode(code);
  s->setStockType(kind);
  return s;
}

// Mixes the forms the parser must accept: numbers as text and as numbers, setting names in odd
// case, and flags that are empty, "0" or missing. The three segments of the first group cover an
// inherited, an own and a zero size.
const char* kDetailFixture = R"({
  'titletype': '1', 'TOOLBARALWAYS': -1, 'bottomheight': 50, 'IsSmileType': 'x',
  'HSTrend': {
    'Quotes': {'height': '200', 'type': 0, 'verticalpriceheight': 180.5, 'verticalpriceheightlevel2': '40',
               'quoteshowtype': '2', 'userstock': '', 'isblock': '0', 'istradestock': '1',
               'keys': ['Stock_PE', 'Stock_HuanShou'], 'exchangekeys': ['Stock_MaxPrice']},
    'detail': [
      {'SectionHeight': 40, 'RowHeight': '300', 'XMargin': '10', 'RowCount': 3,
       'Sections': [
         {'Title': 'A', 'Type': 'kvxWebInfo', 'URL': 'news'},
         {'Title': 'B', 'Type': 'kvxReport', 'URL': 'x=1&y=2', 'XMargin': '4', 'RowHeight': 120, 'RowCount': 5},
         {'Title': 'C', 'Type': 'KVXWEBINFO', 'URL': 'nosuchkey', 'RowHeight': 0, 'RowCount': 0}]},
      {'SectionHeight': 30, 'Sections': [{'Type': 'kvxhqview', 'URL': 'kvxFinanceView'}]}]},
  'hktrend': {'Quotes': {'height': 90}},
  'HKIndexTrend': {'Quotes': {'height': 70}, 'detail': [{'SectionHeight': 20, 'Sections': []}]},
  'ZYHGSZTrend': {'Quotes': {'height': 60, 'type': '2'}},
  'DefaultTrend': {'Quotes': {'height': 100, 'userstock': '0'}}
})";

// Gives each test a freshly parsed configuration. A failed ASSERT in SetUp keeps the test body
// from running on a half-made fixture.
struct DetailConfigTest : ::testing::Test {
  kvx::testing::TestBundle bundle;
  std::shared_ptr<kvxTrendDetailConfig> config = std::make_shared<kvxTrendDetailConfig>();
  void SetUp() override {
    // Only "news" is in the table, so "nosuchkey" takes the path where the lookup answers the key
    // itself.
    bundle.table("kvxapphttp", "\"news\" = \"http://news/%@/%d\";\n");
    // Done before the load, so the parse does not meet resources cached by an earlier test.
    kvxResetResourceCachesForTests();
    ASSERT_TRUE(kvxtest::writeDocumentsPlistWithPlistlib("kvxTrendDetailConfigNew", kDetailFixture));
    config->initWithConfig("kvxTrendDetailConfigNew");
  }
};

// Style 1 is checked with and without a suffix because it must ignore it. Values on both sides of
// the range 0 to 2 give no name.
TEST(DetailConfigFile, ChosenByQuoteStyleWithSuffix) {
  EXPECT_EQ(kvxTrendDetailConfig::configNameForQuoteStyle(0), "kvxTrendDetailConfigNew");
  EXPECT_EQ(kvxTrendDetailConfig::configNameForQuoteStyle(1), "kvxTrendDetailConfig");
  EXPECT_EQ(kvxTrendDetailConfig::configNameForQuoteStyle(2), "kvxTrendDetailConfigEx");
  EXPECT_EQ(kvxTrendDetailConfig::configNameForQuoteStyle(3), std::nullopt);
  EXPECT_EQ(kvxTrendDetailConfig::configNameForQuoteStyle(-1), std::nullopt);
  kvxMobileInitParams::getShareInstance()->setG_nsVersionSuffix("v2");
  EXPECT_EQ(kvxTrendDetailConfig::configNameForQuoteStyle(0), "kvxTrendDetailConfigNew_v2");
  EXPECT_EQ(kvxTrendDetailConfig::configNameForQuoteStyle(1), "kvxTrendDetailConfig");
  EXPECT_EQ(kvxTrendDetailConfig::configNameForQuoteStyle(2), "kvxTrendDetailConfigEx_v2");
  // The suffix lives in a process-wide object, so it is put back for the tests that follow.
  kvxMobileInitParams::getShareInstance()->setG_nsVersionSuffix("");
  // 5 names no file, so the result is nullptr before any load is tried.
  kvxFuctionListObj::getShareInstance()->setNQuoteShowStyle(5);
  EXPECT_EQ(kvxTrendDetailConfig::createForQuoteStyle(), nullptr);
}

// Each row pins one branch or border of the ordered tests. 0x1205 shows that the middle digits do
// not matter for "SBTrend", and 0x5F41 that the narrow test beats the wide 0x5000 one. 0x4601 is
// shut out of "QHTrend" by its second digit 6, and 51 is excluded by value from the first test and
// fits no later range.
TEST(DetailConfigKeys, KindCodes) {
  const std::pair<uint32_t, const char*> table[] = {
      {0, "HSTrend"},          {0x1101, "HSTrend"},        {0x1005, "SBTrend"},       {0x1205, "SBTrend"},
      {90, "WHTrend"},         {0x5200, "WHTrend"},        {85, "WHTrend"},           {0x8001, "WHTrend"},
      {0x5110, "GJIndexTrend"}, {0x5181, "GJIndexTrend"},  {0x5100, "GJIndexTrend"},  {0x5120, "GJIndexTrend"},
      {0x5F41, "USTrend"},     {110, "HKTrend"},           {0x2101, "HKTrend"},       {0x2300, "HKIndexTrend"},
      {16, "HSIndexTrend"},    {32, "HSIndexTrend"},       {0x1100, "HSIndexTrend"},  {0x120E, "HSIndexTrend"},
      {0x6101, "GGQQTrend"},   {0x4660, "BlockIndexTrend"}, {0x4001, "QHTrend"},      {75, "QHTrend"},
      {0x4601, "DefaultTrend"}, {0x7001, "DefaultTrend"},  {51, "DefaultTrend"},
  };
  // The kind is printed in hex, to match how most rows are written.
  for (const auto& [kind, key] : table) EXPECT_EQ(kvxTrendDetailConfig::GetKeyByStockType(kind), key) << std::hex << kind;
}

TEST_F(DetailConfigTest, TopLevelKeysInAnyCaseMarketKeysExact) {
  // The file has "titletype" with the text "1", so this covers both the case-blind name and the
  // conversion from text.
  EXPECT_EQ(config->nTitleType, 1);
  EXPECT_EQ(config->bToolbarAlways, -1);
  EXPECT_DOUBLE_EQ(config->fBottomHeight, 50);
  EXPECT_EQ(config->dictMarkets.count("IsSmileType"), 0u);
  // "hktrend" is kept under its own spelling, never found as "HKTrend".
  EXPECT_EQ(config->dictMarkets.count("hktrend"), 1u);
  EXPECT_EQ(config->GetSectionDetail("HKTrend"), nullptr);
  // 0x2101 maps to "HKTrend", which has no entry under that exact spelling, so the height of 100
  // comes from "DefaultTrend".
  EXPECT_EQ(config->GetSectionDetailByStockInfo(configStock("00700", 0x2101))->fQuoteHeight, 100);  // the default
}

TEST_F(DetailConfigTest, HeaderFields) {
  auto e = config->GetSectionDetail("HSTrend");
  ASSERT_TRUE(e);
  EXPECT_DOUBLE_EQ(e->fQuoteHeight, 200);
  EXPECT_DOUBLE_EQ(e->fVerticalPriceHeight, 180.5);
  EXPECT_DOUBLE_EQ(e->fVerticalPriceHeightEx, 40);
  EXPECT_EQ(e->nQuoteType, 0);
  EXPECT_EQ(e->nQuoetShowType, 2);
  EXPECT_TRUE(e->bShowUserStock);   // empty text
  EXPECT_FALSE(e->bShowBlock);      // "0"
  EXPECT_TRUE(e->bShowExchange);    // missing
  EXPECT_TRUE(e->bShowTradeStock);
  EXPECT_EQ(e->GetQuoteKeys(), (std::vector<std::string>{"Stock_PE", "Stock_HuanShou"}));
  EXPECT_EQ(e->GetQuoteExchangeKeys(), std::vector<std::string>{"Stock_MaxPrice"});
  EXPECT_FALSE(config->GetSectionDetail("DefaultTrend")->bShowUserStock);
  // The key is missing from this entry, and for this flag missing means no.
  EXPECT_FALSE(config->GetSectionDetail("DefaultTrend")->bShowTradeStock);
}

// The group gives inset 10, height 300 and count 3. Segment A inherits all three, B sets 4, 120
// and 5, and C has zeros for height and count, so it returns to 300 and 3.
TEST_F(DetailConfigTest, SegmentsInheritInsetsAndSizes) {
  auto g = config->GetSectionAtIndex(0, configStock("600000", 0x1101));
  ASSERT_TRUE(g);
  EXPECT_DOUBLE_EQ(g->fSectionHeight, 40);
  ASSERT_EQ(g->aySections.size(), 3u);
  const auto& a = *g->aySections[0];
  const auto& b = *g->aySections[1];
  const auto& c = *g->aySections[2];
  EXPECT_DOUBLE_EQ(a.fXMargin, 10);
  EXPECT_DOUBLE_EQ(b.fXMargin, 4);
  // C gives no inset and takes B's 4, not the group's 10: insets carry on from segment to segment,
  // while heights and counts do not.
  EXPECT_DOUBLE_EQ(c.fXMargin, 4);
  EXPECT_DOUBLE_EQ(a.fRowHeight, 300);
  EXPECT_EQ(a.fRowCount, 3);
  EXPECT_DOUBLE_EQ(b.fRowHeight, 120);
  EXPECT_EQ(b.fRowCount, 5);
  EXPECT_DOUBLE_EQ(c.fRowHeight, 300);
  EXPECT_EQ(c.fRowCount, 3);
  // The type is spelled "kvxWebInfo" here and "KVXWEBINFO" in C, so both show that the type is
  // matched in any case.
  EXPECT_EQ(a.nsURL, "http://news/%@/%d");
  EXPECT_EQ(b.nsURL, "x=1&y=2");
  EXPECT_EQ(c.nsURL, "");  // web segment, key not in the table
  auto second = config->GetSectionAtIndex(1, "HSTrend");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->aySections[0]->nsTitle, "(null)");
  EXPECT_EQ(second->aySections[0]->nsURL, "kvxFinanceView");
}

TEST_F(DetailConfigTest, GroupLookupsOutOfRange) {
  auto s = configStock("600000", 0x1101);
  EXPECT_EQ(config->GetSectionAtIndex(-1, s), nullptr);
  // The entry has two groups, so 2 is the first index past the end.
  EXPECT_EQ(config->GetSectionAtIndex(2, s), nullptr);
  // Equal pointers prove that both overloads reach the same shared group and not two copies.
  EXPECT_EQ(config->GetSectionAtIndex(0, 0x1101u), config->GetSectionAtIndex(0, s));
  auto g1 = config->GetSectionAtIndex(1, s);
  EXPECT_EQ(config->GetSectionIndexWithObj(g1, s), 1);
  EXPECT_EQ(config->GetSectionIndexWithObj(nullptr, s), 0);
  // A new group is not in the entry, and the search goes by identity, not by content.
  EXPECT_EQ(config->GetSectionIndexWithObj(std::make_shared<kvxTrendDetailSectionObj>(), s),
            kvxTrendDetailConfig::kNotFound);
}

// The blanks and lower case in " hsi " must not matter. "HSTECH" has the same kind but gets the
// default height of 100, while its groups still come from "HKIndexTrend".
TEST_F(DetailConfigTest, HongKongIndexAndRepoRules) {
  // Only the three named indexes keep their own header; the groups stay under the kind's key.
  EXPECT_DOUBLE_EQ(config->GetSectionDetailByStockInfo(configStock(" hsi ", 0x2300))->fQuoteHeight, 70);
  EXPECT_DOUBLE_EQ(config->GetSectionDetailByStockInfo(configStock("HSCEI", 0x2300))->fQuoteHeight, 70);
  auto other = configStock("HSTECH", 0x2300);
  EXPECT_DOUBLE_EQ(config->GetSectionDetailByStockInfo(other)->fQuoteHeight, 100);
  EXPECT_TRUE(config->GetSectionAtIndex(0, other));
  // Shenzhen repo 131810 (kind 0x1203) while the switch is on; Shanghai repos stay "HSTrend".
  auto repo = configStock("131810", 0x1203);
  EXPECT_EQ(kvxTrendDetailConfig::GetKeyByStockType(0x1203, "131810"), "ZYHGSZTrend");
  // An empty code skips the repo rule although the kind would fit.
  EXPECT_EQ(kvxTrendDetailConfig::GetKeyByStockType(0x1203, ""), "HSTrend");
  // 0x1103 masked with 0xFF00 is 0x1100, not 0x1200, so the key stays.
  EXPECT_EQ(kvxTrendDetailConfig::GetKeyByStockType(0x1103, "204001"), "HSTrend");
  EXPECT_DOUBLE_EQ(config->GetSectionDetailByStockInfo(repo)->fQuoteHeight, 60);
  // The switch is read at each lookup, so the same loaded configuration moves from height 60 to
  // 200 without a reload.
  kvxFuctionListObj::getShareInstance()->setBAddZYHGSZPanKou(false);
  EXPECT_EQ(kvxTrendDetailConfig::GetKeyByStockType(0x1203, "131810"), "HSTrend");
  EXPECT_DOUBLE_EQ(config->GetSectionDetailByStockInfo(repo)->fQuoteHeight, 200);
}

// The second file has neither "HKTrend" nor "DefaultTrend", so the fallback finds nothing and
// callers must expect nullptr.
TEST_F(DetailConfigTest, NoDefaultEntryGivesNothing) {
  ASSERT_TRUE(kvxtest::writeDocumentsPlistWithPlistlib("kvxTrendDetailConfig", "{'HSTrend': {'Quotes': {'height': 5}}}"));
  config->initWithConfig("kvxTrendDetailConfig");
  EXPECT_EQ(config->dictMarkets.size(), 1u);  // the earlier entries are gone
  EXPECT_EQ(config->GetSectionDetailByStockInfo(configStock("00700", 0x2101)), nullptr);
  // The markets are cleared before the load, so a missing file empties them and does not keep the
  // last good set.
  config->initWithConfig("nosuchfile");
  EXPECT_TRUE(config->dictMarkets.empty());
}

}  // namespace
