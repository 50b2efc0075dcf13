#include "KVXInitReportMarketMenu.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>

#include "SimMarketMenu.h"
#include "device/Device.h"
#include "foundation/AppHome.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxAppObjTestSupport_test.h"
#include "kvxResourcePath.h"

namespace {

using namespace apptest;

struct MarketMenuTest : AppFixture {
  std::vector<std::string> steps;
  void SetUp() override {
    AppFixture::SetUp();
    ns::NotificationCenter::defaultCenter().addObserver(
        this, [this](const ns::Notification& n) { steps.push_back(n.object.stringValue()); }, KVX_OnInitFinish);
  }
  void TearDown() override { ns::NotificationCenter::defaultCenter().removeObserver(this); }
  std::string menuFile() const { return ns::documentsDirectory() + "/kvxMarketMenu.plist"; }
};

std::vector<std::vector<std::string>> rows(std::initializer_list<std::string> lines) {
  std::vector<std::vector<std::string>> out;
  for (const auto& l : lines) out.push_back(ns::componentsSeparatedByString(l, "|"));
  return out;
}

void indexed(KVXInitReportMarketMenu& m) {
  m.nParentIDIndex = 1, m.nMenuNameIndex = 2, m.nMenuType = 3, m.nMarketIndex = 4, m.nMenuPaixu = 5, m.nShowFlag = 8;
}

// What Python's plistlib reads from the stored file: the top-level ids and the row count.
std::string readWithPlistlib(const std::string& path) {
  std::string cmd = "python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                    "print(','.join(e['Image'] for e in d['tradelist']), len(d['system']), d['Volume'])\" '" + path + "'";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  return out;
}

TEST_F(MarketMenuTest, TheSimulatorsMenuIsStoredAndASecondStartSendsItsVolume) {
  auto menu = KVXInitReportMarketMenu::initShareInstance();
  EXPECT_EQ(menu->strVersion(), "0.00");
  menu->RequestReportMarketMenu();
  ASSERT_TRUE(until([&] { return !steps.empty(); }));
  EXPECT_EQ(steps, (std::vector<std::string>{"KVXOnInitReportMarketInfo"}));
  auto req = sim.requests(20190).at(0);
  EXPECT_EQ(req.fields.get("Volume").stringValue(), "");
  EXPECT_EQ(req.fields.get("BankIndent").stringValue(), "0.00");
  EXPECT_EQ(req.fields.get("AccountType").stringValue(), "1");
  EXPECT_FALSE(req.fields.contains("kvxIphoneReSend"));  // the channel's own flag
  EXPECT_EQ(menu->strVolume(), kvxsim::kSimMenuVolume);
  EXPECT_EQ(menu->strVersion(), kvxsim::kSimMenuVersion);
  EXPECT_EQ(menu->nNewMenu(), 0);
  // Another reader of the file sees the same tree.
  std::string py = readWithPlistlib(menuFile());
  if (!py.empty()) {
    EXPECT_EQ(py, "1,2,16,17,3,4,5,6,7,8 " + std::to_string(kvxsim::marketMenuRows().size()) + " " +
                      kvxsim::kSimMenuVolume + "\n");
  }

  auto before = *menu->pReportMenu();
  size_t sent = sim.requestCount(20190);
  menu->RequestReportMarketMenu();
  ASSERT_TRUE(until([&] { return steps.size() == 2 && sim.requestCount(20190) > sent; }));
  EXPECT_EQ(sim.requests(20190).back().fields.get("Volume").stringValue(), kvxsim::kSimMenuVolume);
  EXPECT_EQ(*menu->pReportMenu(), before);  // no rows: the stored menu stays
  // A new object reads the stored menu back.
  KVXInitReportMarketMenu::freeShareInstance();
  EXPECT_EQ(*KVXInitReportMarketMenu::initShareInstance()->pReportMenu(), before);
}

TEST(MarketMenuRows, DescriptionStrings) {
  KVXInitReportMarketMenu m;
  indexed(m);
  struct Case {
    std::string row;
    bool tablet;
    std::string data;
  } cases[] = {
      {"a|0|沪深|4353|4352|1|x|y|T", false, "a|沪深|3201|4352#4353|1|||||26,26,26||x|y|T"},
      {"a|0|沪深|4353|4352|1|x|y|T", true, "a|沪深|3201|4352#4353|1|||||KVXMenuCellColor.png|KVXMenuSelect.png|x|y|T"},
      {"r|0|排行|60|0||||T", false, "r|排行|3201|3204#60|18|||||26,26,26||||T"},
      {"b|0|板块|20193|9||||", false, "b|板块|3201|3202#20193|18|||||26,26,26||||"},
      {"c|0|概念|20198|9|7|||", false, "c|概念|3201|3203#20198|7|||||26,26,26||||"},
      {"d|0|港股|8449|8448|", false, "d|港股|3201|8448#8449||||||26,26,26||||"},  // short row: empty fields
      {"e|0|期权|24833|24832|2|p", false, "e|期权|3201|24832#24833|2|||||26,26,26||||"},  // 7 columns: no column 6
  };
  for (const auto& c : cases) {
    auto menu = m.BuildMenu(rows({c.row}), "v", "b", c.tablet);
    ASSERT_EQ(menu.get("system").array().size(), 1u) << c.row;
    EXPECT_EQ(menu.get("system").array()[0].stringValue(), c.data) << c.row;
    EXPECT_EQ(ns::componentsSeparatedByString(c.data, "|").size(), 14u);
  }
  // Rows without the five key columns are skipped altogether.
  EXPECT_TRUE(m.BuildMenu(rows({"a|0|x|1"}), "", "", false).get("system").array().empty());
}

TEST(MarketMenuRows, ParentsComeFirstAndLevelsCount) {
  KVXInitReportMarketMenu m;
  indexed(m);
  auto menu = m.BuildMenu(rows({"late|9|晚到|1|1|1|||", "9|0|顶|1|1|1|||", "91|9|中|1|1|1|||",
                                "leaf|91|叶|1|1|1|||", "stray|77|孤|1|1|1|||"}),
                          "", "", false);
  EXPECT_EQ(menu.get("system").array().size(), 5u);  // every row's string
  const auto& tree = menu.get("tradelist").array();
  ASSERT_EQ(tree.size(), 1u);
  EXPECT_FALSE(tree[0].dictionary().contains("Level"));
  const auto& kids = tree[0]["children"].array();
  ASSERT_EQ(kids.size(), 1u);  // "late" came before its parent: not in the tree
  EXPECT_EQ(kids[0]["Image"].stringValue(), "91");
  EXPECT_EQ(kids[0]["Level"].stringValue(), "1");
  EXPECT_EQ(kids[0]["children"].at(0)["Level"].stringValue(), "2");
  EXPECT_EQ(kids[0]["Show"].stringValue(), "1");
  EXPECT_EQ(kids[0]["Expanded"].stringValue(), "0");
}

TEST_F(MarketMenuTest, LookupsById) {
  KVXInitReportMarketMenu none;
  EXPECT_FALSE(none.GetSubMenuById(std::nullopt, "hs"));  // nothing stored or shipped
  EXPECT_FALSE(none.GetSubMenuById(std::nullopt, ""));
  auto menu = KVXInitReportMarketMenu::initShareInstance();
  menu->RequestReportMarketMenu();
  ASSERT_TRUE(until([&] { return !steps.empty(); }));

  auto hs = menu->GetSubMenuById(std::nullopt, "16");
  ASSERT_TRUE(hs);
  EXPECT_EQ(hs->get("tradelist").array().size(), 5u);
  // The five entries and the fund-flow markets and rankings under "13".
  EXPECT_EQ(hs->get("system").array().size(), 13u);
  EXPECT_EQ(hs->get("system").array()[0].stringValue().substr(0, 3), "11|");
  EXPECT_EQ(hs->get("MenuData").stringValue().substr(0, 3), "16|");
  // Every entry below, each before its own children.
  auto bk = menu->GetSubMenuById(std::nullopt, "3");
  ASSERT_TRUE(bk);
  std::vector<std::string> ids;
  for (const auto& v : bk->get("system").array()) ids.push_back(ns::componentsSeparatedByString(v.stringValue(), "|")[0]);
  EXPECT_EQ(ids, (std::vector<std::string>{"31", "311", "32"}));
  // A nested match without children stands alone in both lists; upper case finds it.
  auto zx = menu->GetSubMenuById(std::nullopt, "15ZX");
  ASSERT_TRUE(zx);
  ASSERT_EQ(zx->get("tradelist").array().size(), 1u);
  EXPECT_EQ(zx->get("tradelist").array()[0]["Image"].stringValue(), "15zx");
  EXPECT_EQ(zx->get("system").array(), (ns::Array{zx->get("MenuData")}));
  EXPECT_FALSE(menu->GetSubMenuById(std::nullopt, "nope"));
  EXPECT_EQ(*menu->GetSubMenuById(std::nullopt, ""), *menu->pReportMenu());
}

TEST_F(MarketMenuTest, LookupsByIdInAGivenMenuFollowItAndMatchAsTheTreeIsWalked) {
  KVXInitReportMarketMenu m;
  indexed(m);
  // "dup" twice: the first in depth-first order is the nested one under "a".
  const auto first = m.BuildMenu(rows({"a|0|甲|1|1|1|||", "Dup|a|一|1|1|1|||", "dup|0|二|1|1|1|||"}), "", "", false);
  auto hit = m.GetSubMenuById(first, "DUP");
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->get("MenuData").stringValue().substr(0, 8), "Dup|一|");
  EXPECT_FALSE(m.GetSubMenuById(first, "b"));
  // Another menu given: its entries, not the last one's.
  const auto second = m.BuildMenu(rows({"b|0|乙|1|1|1|||"}), "", "", false);
  EXPECT_FALSE(m.GetSubMenuById(second, "a"));
  EXPECT_TRUE(m.GetSubMenuById(second, "B"));
  // Ids beyond ASCII fold as text does: the Kelvin sign matches "k" and "K".
  const auto folded = m.BuildMenu(rows({"\u212A|0|开|1|1|1|||", "Équipe|0|队|1|1|1|||"}), "", "", false);
  EXPECT_TRUE(m.GetSubMenuById(folded, "k"));
  EXPECT_TRUE(m.GetSubMenuById(folded, "éQUIPE"));
  EXPECT_FALSE(m.GetSubMenuById(folded, "b"));
}

uint64_t storedMenuDigest(std::string_view bytes) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

// A large menu: 50 top entries, children under their top or its first child, every sixth row
// of a special type, names that must be escaped, an id given twice, a row before its parent.
std::vector<std::vector<std::string>> storedMenuLargeRows(size_t n) {
  std::vector<std::vector<std::string>> out;
  const char* types[] = {"4353", "20193", "4609", "20198", "8449", "60"};
  for (size_t t = 1; t <= 50 && out.size() < n; ++t) {
    const std::string top = std::to_string(t);
    out.push_back({top, "0", "市场" + top, "4353", "4352", top, "", "", "T"});
    for (size_t c = 1; c < n / 50 && out.size() < n; ++c) {
      const std::string id = top + "0" + std::to_string(c);
      const std::string parent = c == 1 || c % 10 == 0 ? top : top + "01";
      const std::string name = c % 7 == 0 ? "A&B <" + id + "> \"q\" 'a'\t" : "子项" + id;
      out.push_back({id, parent, name, types[c % 6], "4608", c % 5 == 0 ? "" : std::to_string(c), "a", "b", "T"});
    }
  }
  out.push_back({"101", "1", "又一个", "4609", "4608", "3", "", "", "F"});  // "101" again
  out.push_back({"late", "nolater", "晚到", "4609", "4608", "1", "", "", "T"});
  out.push_back({"nolater", "1", "后来", "4609", "4608", "1", "x", "y", ""});
  return out;
}

// The stored menu's bytes stay those the app has always written (other readers and earlier
// versions of the app read this file): each menu's length and digest were taken from the
// writer before its speed-ups, and the file reads back as the menu built.
TEST_F(MarketMenuTest, TheStoredFileKeepsItsBytes) {
  KVXInitReportMarketMenu m;
  indexed(m);
  const auto small = rows({"1|0|自选股|20193|0|1|||T", "2|0|最近浏览|60|0|2|||T", "16|0|沪深|4353|4352|1|||T",
                           "11|16|沪深A股|20401||1|A|1|T", "13|16|资金流向|20198|9||||T", "131|13|主力|4353|4352|2|x|y|F",
                           "3|0|板块|20193|9|||", "31|3|行业 & 概念|4609|4608|1|||T", "32|x|孤儿|1|1|1|||",
                           "4|0|期权|24833|24832|2|p", "5|0|<外汇>|33025|33024|3||||T"});
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> rows;
    bool tablet;
    size_t size;
    uint64_t digest;
  } cases[] = {
      {"a small menu", small, false, 4166, 8362843712812180826ull},
      {"a small menu on a tablet", small, true, 4804, 14882880013243199428ull},
      {"5,000 rows", storedMenuLargeRows(5000), false, 2081316, 1279954043012286990ull},
      {"no rows", {}, false, 352, 10519891288148639644ull},
  };
  for (const auto& c : cases) {
    const ns::Dictionary built = m.BuildMenu(c.rows, "2026&<12>", "1.00", c.tablet);
    ASSERT_TRUE(kvxWriteToDocuments(ns::Value(built), "kvxMarketMenu.plist")) << c.what;
    std::ifstream in(menuFile(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.size(), c.size) << c.what;
    EXPECT_EQ(storedMenuDigest(bytes), c.digest) << c.what;
    const auto back = kvxLoadDictionaryPlist("kvxMarketMenu");
    ASSERT_TRUE(back) << c.what;
    EXPECT_EQ(*back, built) << c.what;
  }
}

TEST(MarketMenuNames, ByTypeBits) {
  KVXInitReportMarketMenu m;
  struct Case {
    int64_t type;
    const char* name;
  } cases[] = {{0x1100, "指数"}, {0x1101, "A股"}, {0x1202, "B股"},  {0x1107, "沪深"}, {0x110D, "沪深"},
               {0x1108, "LOF"},  {0x1109, "ETF"}, {0x110B, "创业板"}, {0x110C, "警示板"}, {0x2101, "港股"},
               {0x4661, "指数"}, {0x4601, "基金"}, {0x4101, "期货"}, {0x5F41, "美股"}, {0x5101, "外盘"},
               {0x6101, "期权"}, {0x8101, "外汇"}, {0x3101, ""},      {0x0001, ""},    {0xF000, ""}};
  for (const auto& c : cases) EXPECT_EQ(m.GetMarketNameByType(c.type), c.name) << std::hex << c.type;
  m.dictMarketName.set(std::to_string(0x3101), ns::Value("自定义"));
  EXPECT_EQ(m.GetMarketNameByType(0x3101), "自定义");
}

}  // namespace
