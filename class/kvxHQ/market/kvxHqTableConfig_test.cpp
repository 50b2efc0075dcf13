// The section configuration: the name per market, documents before bundle, fixtures written
// by Python's plistlib with numbers as numbers and as texts, defaults and wrong types.
#include "kvxHqTableConfig.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/AppHome.h"
#include "kvxControlsTestSupport.h"
#include "kvxResourcePath.h"

namespace {

// The fixtures are written by python3, so the tests of this class are skipped on a machine without
// it; configNameForMarket is tested outside the class and still runs.
class HqTableConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("python3 -c 'import plistlib' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    // Without this, a list cached by an earlier test could be answered for the same name.
    kvxResetResourceCachesForTests();
  }
  // Documents copies win over the bundle, so one left behind would decide the result of later
  // tests. Removing a file that was never written is no error.
  void TearDown() override {
    for (const char* n : {"kvxHSTableConfig", "kvxHKTableConfig"})
      std::filesystem::remove(ns::documentsDirectory() + "/" + n + ".plist");
    kvxResetResourceCachesForTests();
  }
  kvxtest::Bundle bundle;
};

TEST(HqTableConfigName, PerMarket) {
  const std::pair<int64_t, const char*> cases[] = {
      {12001, "kvxDPTableConfig"},   {12005, "kvxHKTableConfig"},    {12009, "kvxQQTableConfig"},
      {12013, "kvxBlockTableConfig"}, {12014, "kvxLXTableConfig"},   {12020, "kvxGuZhuanTableConfig"},
      {12004, "kvxHSTableConfig"},   {0, "kvxHSTableConfig"},        {99999, "kvxHSTableConfig"}};
  // 12004, 0 and 99999 are not in the switch and check its default.
  for (const auto& [market, name] : cases) EXPECT_EQ(kvxHqTableConfig::configNameForMarket(market), name) << market;
}

// The first section writes every key, the second little more than its number, the third the values
// that sit close to a default, such as '0' and 'YES'.
TEST_F(HqTableConfigTest, KeysAsNumbersOrTextsWithDefaults) {
  ASSERT_TRUE(kvxtest::writeDocumentsPlistWithPlistlib("kvxHSTableConfig", R"([
    {'Section': 0, 'MemberCount': '5', 'SectionType': 2, 'SectionHeight': '', 'RowHeight': '60',
     'SectionName': '指数', 'HQMenuID': 'm1', 'MarketID': 'SH', 'OrderKey': 'Range',
     'IndexUseBackColor': '1', 'IndexUseArrow': '', 'backgroundcolor': '1,2,3', 'cornerradius': '4.5',
     'HQHeaderShowType': '1', 'Open': True, 'XMargin': 8,
     'ShowColKeys': ['Name', 'Ratio'], 'RequestData': {'Action': '60', 'Grid': '1A0001,2A01', 'Num': 7}},
    {'Section': '1', 'requestdata': {'Grid': 'x'}},
    {'Section': 2, 'SectionHeight': '0', 'IndexUseArrow': '0', 'Open': 'YES', 'sectionname': 'lower'}])"));
  kvxHqTableConfig cfg(kvxHqTableConfig::configNameForMarket(12004));
  // Must stop the test on failure, since the records are indexed without a check below.
  ASSERT_EQ(cfg.ayData.size(), 3u);
  const auto& a = *cfg.ayData[0];
  EXPECT_EQ(a.nSection, 0);
  EXPECT_EQ(a.nMembers, 5);
  EXPECT_EQ(a.nMembersEx, 5);
  EXPECT_EQ(a.nSectionType, 2);
  // SectionHeight was '', which counts as not given; RowHeight '60' counts and also reaches the Ex
  // twin.
  EXPECT_DOUBLE_EQ(a.fSectionHeight, 35);
  EXPECT_DOUBLE_EQ(a.fRowHeight, 60);
  EXPECT_DOUBLE_EQ(a.fRowHeightEx, 60);
  EXPECT_EQ(a.nsSectionName, "指数");
  EXPECT_EQ(a.nsHQMenuID, "m1");
  EXPECT_EQ(a.nsMarketID, "SH");
  EXPECT_EQ(a.nsOrderKey, "Range");
  EXPECT_TRUE(a.bIndexUseBackColor);
  EXPECT_TRUE(a.bIndexUseArrow);  // empty text leaves the arrows on
  EXPECT_EQ(a.nsBackGroundColor, "1,2,3");
  EXPECT_DOUBLE_EQ(a.fCornerRadius, 4.5);
  EXPECT_EQ(a.nHQHeaderShowType, 1);
  EXPECT_TRUE(a.bOpen);
  EXPECT_DOUBLE_EQ(a.fXMargin, 8);
  EXPECT_EQ(a.ayShowColKeys, (std::vector<std::string>{"Name", "Ratio"}));
  // Asked in lower case although the list writes "Action".
  EXPECT_EQ(a.requestField("action"), "60");
  EXPECT_EQ(a.requestField("Grid"), "1A0001,2A01");
  // Num was the number 7 and is kept as text.
  EXPECT_EQ(a.requestField("Num"), "7");

  const auto& b = *cfg.ayData[1];  // only "Section" and a request without "Action"
  EXPECT_EQ(b.nSection, 1);
  // A new record starts open, but a dictionary without "Open" closes it.
  EXPECT_FALSE(b.bOpen);
  EXPECT_EQ(b.nMembers, 0);
  EXPECT_DOUBLE_EQ(b.fSectionHeight, 35);
  EXPECT_DOUBLE_EQ(b.fRowHeight, 44);
  EXPECT_EQ(b.ayShowColKeys, (std::vector<std::string>{"Name", "NewPrice", "Range"}));
  EXPECT_EQ(b.requestField("Action"), "");
  // The list wrote "requestdata", so the lookup of the request itself ignores case as well.
  EXPECT_EQ(b.requestField("Grid"), "x");

  const auto& c = *cfg.ayData[2];
  EXPECT_DOUBLE_EQ(c.fSectionHeight, 0);  // a hidden header
  EXPECT_FALSE(c.bIndexUseArrow);
  EXPECT_TRUE(c.bOpen);
  EXPECT_EQ(c.nsSectionName, "lower");

  // Index 2 is the last record, 3 is one past the end and -1 lies below the start; both misses
  // answer -1.
  EXPECT_EQ(cfg.GetSectionAtIndex(2), 2);
  EXPECT_EQ(cfg.GetSectionAtIndex(3), -1);
  EXPECT_EQ(cfg.GetSectionAtIndex(-1), -1);
  EXPECT_EQ(cfg.GetSectionNameAtIndex(0), "指数");
  EXPECT_FALSE(cfg.GetSectionNameAtIndex(3).has_value());
  EXPECT_EQ(cfg.GetRequestDataDictAtIndex(5), nullptr);
  cfg.SetStockTypeArray({"1", "2"}, 1);
  // Index 7 does not exist: the call must change nothing and must not fail.
  cfg.SetStockTypeArray({"9"}, 7);
  EXPECT_EQ(*cfg.GetStockTypeArrayAtIndex(1), (std::vector<std::string>{"1", "2"}));
}

// The same name is loaded twice, first with only the bundle's list present and then with a
// documents copy beside it.
TEST_F(HqTableConfigTest, DocumentsCopyBeforeBundleAndMissingFile) {
  bundle.plist("kvxHKTableConfig", ns::Value(ns::Array{ns::Value(ns::Dictionary{{"SectionName", "bundle"}})}));
  // The bundle's list was added after SetUp had cleared the caches, so they are cleared again.
  kvxResetResourceCachesForTests();
  EXPECT_EQ(kvxHqTableConfig("kvxHKTableConfig").ayData.at(0)->nsSectionName, "bundle");
  // The name was just answered from the bundle; the documents copy must win from the next load on.
  ASSERT_TRUE(kvxtest::writeDocumentsPlistWithPlistlib("kvxHKTableConfig", "[{'SectionName': 'docs'}, {'SectionName': 'two'}]"));
  kvxHqTableConfig cfg("kvxHKTableConfig");
  ASSERT_EQ(cfg.ayData.size(), 2u);
  EXPECT_EQ(cfg.ayData[0]->nsSectionName, "docs");
  // An unknown name gives an empty configuration, not an error.
  EXPECT_TRUE(kvxHqTableConfig("kvxNoSuchTableConfig").ayData.empty());
}

TEST_F(HqTableConfigTest, WrongTypesMakeNoSectionsOrSkipKeys) {
  // A dictionary as root is no array and makes no section, even though it looks like one.
  ASSERT_TRUE(kvxtest::writeDocumentsPlistWithPlistlib("kvxHSTableConfig", "{'Section': 0}"));
  EXPECT_TRUE(kvxHqTableConfig("kvxHSTableConfig").ayData.empty());
  ASSERT_TRUE(kvxtest::writeDocumentsPlistWithPlistlib("kvxHSTableConfig", R"([
    'not a section', 5,
    {'Section': {'x': 1}, 'SectionName': {'a': 'b'}, 'SectionHeight': ['40'], 'RowHeight': {'v': 1},
     'IndexUseArrow': [], 'Open': {'y': 1}, 'ShowColKeys': 'Name', 'RequestData': ['Action'],
     'MemberCount': b'\x01'}])"));
  kvxHqTableConfig cfg("kvxHSTableConfig");
  // 'not a section' and 5 are passed over, so the dictionary behind them is record 0.
  ASSERT_EQ(cfg.ayData.size(), 1u);
  const auto& r = *cfg.ayData[0];
  EXPECT_EQ(r.nSection, 0);
  EXPECT_EQ(r.nsSectionName, "");
  EXPECT_DOUBLE_EQ(r.fSectionHeight, 35);
  EXPECT_DOUBLE_EQ(r.fRowHeight, 44);
  EXPECT_TRUE(r.bIndexUseArrow);
  // Unlike the arrows, which keep their initial true, a wrongly typed "Open" reads as false.
  EXPECT_FALSE(r.bOpen);
  // One byte of data is neither a number nor a text, so the count is 0.
  EXPECT_EQ(r.nMembers, 0);
  // 'Name' is a text and not an array, so the three default columns are used.
  EXPECT_EQ(r.ayShowColKeys.size(), 3u);
  EXPECT_TRUE(r.dictRequest.empty());
}

}  // namespace
