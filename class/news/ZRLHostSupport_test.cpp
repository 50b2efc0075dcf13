// The hosts' shared work: the user id against Python's hashlib (and none without a stored
// number), the suffix setting, the answers by type, and the stock detail message with its
// security and list for both forms of a stock, bounds first.
#include "ZRLHostSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "NewsTestSupport_test.h"
#include "kvxAppRoutes.h"
#include "kvxStockInfo.h"
#include "kvxUserData.h"

namespace {

struct Routed {
  int64_t msg;
  ns::Value w, l;
};

struct HostSupport : ::testing::Test {
  std::vector<Routed> routed;
  void SetUp() override {
    kvxUserData::resetForTests();
    kvxSetRouterHandler([this](int64_t m, const ns::Value& w, const ns::Value& l) { routed.push_back({m, w, l}); });
  }
  void TearDown() override {
    kvxResetAppRoutesForTests();
    kvxUserData::resetForTests();
  }
  static std::string python(const std::string& text) {
    return newsRun("python3 -c 'import hashlib,sys; m=hashlib.md5(sys.argv[1].encode()).hexdigest(); "
                   "print(hashlib.sha1(m.encode()).hexdigest(), end=\"\")' '" + text + "'");
  }
  static ns::Value entry(const char* code, const char* name, const char* type) {
    return ns::Value(ns::Dictionary{{"Code", ns::Value(code)}, {"Name", ns::Value(name)}, {"StockType", ns::Value(type)}});
  }
};

TEST_F(HostSupport, TheUserIdIsSha1OfTheHexMd5AsPythonDerivesIt) {
  if (!newsHavePython()) GTEST_SKIP() << "no python3";
  for (const char* mobile : {"13800138000", "1", "13900000001"}) {
    const std::string id = ZRLHostUserID(mobile, "QZ57-2941");
    EXPECT_EQ(id, python(std::string(mobile) + "+QZ57-2941")) << mobile;
    EXPECT_EQ(id.size(), 40u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
  }
  // From the stored number and the shipped suffix.
  kvxUserData::getShareClass()->setNsMobileCode("13800138000");
  EXPECT_EQ(ZRLHostUserID(), python("13800138000+QZ57-2941"));
}

TEST_F(HostSupport, NoStoredNumberNoUserId) {
  // All such users would share the id of "(null)+QZ57-2941".
  kvxUserData::getShareClass()->setNsMobileCode("");
  EXPECT_EQ(ZRLHostUserID(), "");
}

TEST_F(HostSupport, TheSuffixIsTheBannerAppIdSetting) {
  {
    NewsTestBundle bundle;  // no settings file: the default
    EXPECT_EQ(ZRLHostAppID(), "QZ57-2941");
  }
  const std::map<std::string, std::string> files{
      {"PLWASettings.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                             "<key>PLWABannerAppId</key><string>AB12-0001</string></dict></plist>"}};
  NewsTestBundle bundle(files);
  EXPECT_EQ(ZRLHostAppID(), "AB12-0001");
  kvxUserData::getShareClass()->setNsMobileCode("13800138000");
  EXPECT_EQ(ZRLHostUserID(), ZRLHostUserID("13800138000", "AB12-0001"));
}

TEST_F(HostSupport, AnswersByType) {
  EXPECT_EQ(ZRLHostOperate(2, {{"ID", ns::Value("117")}, {"name", ns::Value("人工智能")}, {"type", ns::Value("39")}}),
            (ns::Dictionary{{"pushType", ns::Value("1")}}));
  for (int32_t type : {0, 3, -1, 99}) EXPECT_TRUE(ZRLHostOperate(type, {{"Code", ns::Value("600001")}}).empty()) << type;
  EXPECT_TRUE(routed.empty());  // only type 1 opens anything
  EXPECT_TRUE(ZRLHostOperate(1, entry("600001", "海岳银行", "SH").dictionary()).empty());
  EXPECT_EQ(routed.size(), 1u);
}

TEST_F(HostSupport, ASingleStockOpensItsDetail) {
  const struct {
    const char* code;
    const char* type;
    const char* wantCode;
    int32_t wantType;
  } cases[] = {
      {"600001", "SH", "600001", 4353}, {"000002", "SZ", "000002", 4609}, {"600001.SH", "SH", "600001", 4353},
      {"300", "SZ", "300", 4609},       {"600001", "HK", "600001", 0},    {"600001", "", "600001", 0},
  };
  for (const auto& c : cases) {
    routed.clear();
    ZRLHostGoToHQDetail(entry(c.code, "名称", c.type).dictionary());
    ASSERT_EQ(routed.size(), 1u) << c.code;
    EXPECT_EQ(routed[0].msg, 12051);
    auto stock = routed[0].w.objectAs<kvxStockInfo>();
    ASSERT_TRUE(stock);
    EXPECT_EQ(stock->stockCode(), c.wantCode);
    EXPECT_EQ(stock->stockName(), "名称");
    EXPECT_EQ(stock->stockType(), c.wantType) << c.code << " " << c.type;
    EXPECT_TRUE(routed[0].l.isNull());
  }
}

TEST_F(HostSupport, AListOpensTheEntryAtTheIndexWithTheWholeList) {
  const ns::Array list{entry("600001", "海岳银行", "SH"), entry("000002.SZ", "万象地产", "SZ"), entry("83", "新三板", "OC")};
  const struct {
    ns::Value index;
    const char* wantCode;  // nullptr: nothing opens
  } cases[] = {{ns::Value(0), "600001"},   {ns::Value("1"), "000002"}, {ns::Value(int64_t{2}), "83"},
               {ns::Value(3), nullptr},    {ns::Value(-1), nullptr},   {ns::Value("7"), nullptr}};
  for (const auto& c : cases) {
    routed.clear();
    ZRLHostGoToHQDetail({{"stockData", ns::Value(list)}, {"index", c.index}});
    if (!c.wantCode) {
      EXPECT_TRUE(routed.empty()) << c.index.description();
      continue;
    }
    ASSERT_EQ(routed.size(), 1u);
    EXPECT_EQ(routed[0].w.objectAs<kvxStockInfo>()->stockCode(), c.wantCode);
    ASSERT_TRUE(routed[0].l.isArray());
    const ns::Array& sent = routed[0].l.array();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1]["Code"]["value"].stringValue(), "000002");
    EXPECT_EQ(sent[1]["Name"]["value"].stringValue(), "万象地产");
    EXPECT_EQ(sent[0]["StockType"].stringValue(), "4353");
    EXPECT_EQ(sent[1]["StockType"].stringValue(), "4609");
    EXPECT_EQ(sent[2]["StockType"].stringValue(), "");
    EXPECT_EQ(sent[2]["Code"]["value"].stringValue(), "83");
  }
  // An empty list opens nothing.
  routed.clear();
  ZRLHostGoToHQDetail({{"stockData", ns::Value(ns::Array{})}, {"index", ns::Value(0)}});
  EXPECT_TRUE(routed.empty());
}

TEST(ZRLStockEntry, TheCodeAndItsExchangeSuffix) {
  const struct {
    std::optional<std::string> name, code;
    const char* wantName;
    const char* wantCode;
    const char* wantType;
  } cases[] = {
      {"海岳银行", "600001.SH", "海岳银行", "600001", "SH"}, {"万象", "0002", "万象", "0", "02"},
      {"短", "300", "短", "300", "300"},                     {std::nullopt, std::nullopt, "", "", ""},
      {"x", "", "x", "", ""},
  };
  for (const auto& c : cases) {
    const ns::Dictionary d = ZRLStockEntry(c.name, c.code);
    EXPECT_EQ(d.get("Name").stringValue(), c.wantName);
    EXPECT_EQ(d.get("Code").stringValue(), c.wantCode) << c.code.value_or("-");
    EXPECT_EQ(d.get("StockType").stringValue(), c.wantType) << c.code.value_or("-");
  }
  EXPECT_EQ(ZRLHostMarketCode("SH"), "4353");
  EXPECT_EQ(ZRLHostMarketCode("SZ"), "4609");
  EXPECT_EQ(ZRLHostMarketCode("sh"), "");
}

}  // namespace
