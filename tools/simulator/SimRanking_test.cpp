// The ranking lists of the demo market (20401) and the list form of function 60.
#include "SimRanking.h"
#include "SimTestRequest.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "kvxBase64.h"
#include "SimWatchList.h"
#include "foundation/Text.h"

namespace {

std::vector<std::string> rankLines(const kvxsim::Answer& a) {
  std::vector<std::string> out;
  for (auto& l : ns::componentsSeparatedByString(a.fields.get("Grid").text(), "\r\n")) out.push_back(l);
  return out;
}

// The code cells (the last one of each row) after the title row.
std::string rankCodes(const kvxsim::Answer& a) {
  std::string out;
  auto lines = rankLines(a);
  for (size_t i = 1; i < lines.size(); ++i) {
    auto cells = ns::componentsSeparatedByString(lines[i], "|");
    // The code column by its index, else the last one.
    size_t at = cells.size() - 2;
    if (const ns::Value* v = a.fields.find("StockCodeIndex")) at = std::stoul(v->text());
    out += (out.empty() ? "" : ",") + cells.at(at);
  }
  return out;
}

class SimRankingTest : public ::testing::Test {
 protected:
  void SetUp() override { market.setTime({20170322, 10, 31}); }
  kvxsim::Market market;
  kvxsim::Server server;
  kvxsim::Rankings rankings{server, market, false};
};

}  // namespace

TEST_F(SimRankingTest, APagedListSortedByTheColumnAndDirection) {
  auto all = rankings.sorted(0, true);
  ASSERT_EQ(all.size(), 18u);
  for (size_t i = 1; i < all.size(); ++i)
    EXPECT_GE(market.quote(*all[i - 1]).change() * 1.0 / all[i - 1]->prevClose,
              market.quote(*all[i]).change() * 1.0 / all[i]->prevClose - 1e-12);
  auto a = rankings.answer(kvxsim::simRequest(20401, {{"StartPos", "3"}, {"MaxCount", "4"}, {"AccountIndex", "0"}, {"Direction", "1"}}));
  EXPECT_EQ(a.fields.get("MaxCount").text(), "18");
  EXPECT_EQ(rankCodes(a), all[2]->code + "," + all[3]->code + "," + all[4]->code + "," + all[5]->code);
  auto rising = rankings.sorted(0, false);
  a = rankings.answer(kvxsim::simRequest(20401, {{"StartPos", "1"}, {"MaxCount", "1"}, {"AccountIndex", "0"}, {"Direction", "0"}}));
  EXPECT_EQ(rankCodes(a), rising[0]->code);
  // The end of the list and the first position 0.
  a = rankings.answer(kvxsim::simRequest(20401, {{"StartPos", "17"}, {"MaxCount", "5"}}));
  EXPECT_EQ(rankLines(a).size(), 3u);
  a = rankings.answer(kvxsim::simRequest(20401, {{"StartPos", "0"}, {"MaxCount", "2"}, {"AccountIndex", "9"}, {"Direction", "0"}}));
  EXPECT_EQ(rankCodes(a), "600001,600002");
}

TEST_F(SimRankingTest, ColourBytesIndexFieldsAndKinds) {
  auto a = rankings.answer(kvxsim::simRequest(20401, {{"StartPos", "1"}, {"MaxCount", "3"}, {"AccountIndex", "9"}}));
  auto lines = rankLines(a);
  size_t cells = 0;
  for (const auto& l : lines) cells += ns::componentsSeparatedByString(l, "|").size() - 1;
  auto bin = kvxdataFromBase64String(a.fields.get("BinData").text());
  ASSERT_TRUE(bin);
  EXPECT_EQ(bin->size(), 2 + cells);
  EXPECT_EQ((*bin)[2], kvxsim::kSimRankName);
  const auto& titles = kvxsim::rankingTitles();
  EXPECT_EQ(titles.back(), "代码");
  EXPECT_EQ(a.fields.get("StockCodeIndex").text(), std::to_string(titles.size() - 1));
  EXPECT_EQ(a.fields.get("StockNameIndex").text(), "0");
  EXPECT_EQ(titles[std::stoul(a.fields.get("NewPriceIndex").text())], "最新");
  EXPECT_EQ(titles[std::stoul(a.fields.get("UpDownIndex").text())], "涨跌");
  EXPECT_EQ(titles[std::stoul(a.fields.get("UpDownPIndex").text())], "幅度");
  EXPECT_EQ(a.fields.get("NewMarketNo").text(), "4353|4353|4353");
  EXPECT_EQ(lines[1].rfind("S.海岳银行|", 0), 0u);
}

TEST_F(SimRankingTest, CodesInGridAndASectorsMembers) {
  auto a = rankings.answer(kvxsim::simRequest(20401, {{"Grid", "1A0001,HSI"}, {"StartPos", "0"}, {"MaxCount", "2"}}));
  EXPECT_EQ(rankCodes(a), "1A0001,HSI");
  EXPECT_EQ(a.fields.get("NewMarketNo").text(), std::to_string(0x1100) + "|" + std::to_string(0x5100));

  a = rankings.answer(kvxsim::simRequest(20401, {{"StockCode", "BK0475"}, {"StartPos", "1"}, {"MaxCount", "20"}}));
  auto codes = rankCodes(a);
  EXPECT_EQ(codes.substr(0, 7), "BK0475,");
  EXPECT_NE(codes.find("600001"), std::string::npos);
  EXPECT_NE(codes.find("000001"), std::string::npos);
  EXPECT_NE(codes.find("600000"), std::string::npos);
  EXPECT_EQ(a.fields.get("MaxCount").text(), "3");
  int members = std::stoi(a.fields.get("Price").text()) + std::stoi(a.fields.get("Volume").text()) +
                std::stoi(a.fields.get("ContactID").text());
  EXPECT_EQ(members, 3);
  EXPECT_EQ(rankings.answer(kvxsim::simRequest(20401, {{"StockCode", "600001"}})).fields.get("ErrorNo").text(), "-1");
}

TEST_F(SimRankingTest, FunctionSixtyInListFormCarriesThePriceColumns) {
  kvxsim::WatchLists w;
  w.setSecurity("999998", "示例新股", "4353");
  auto a = w.answer(kvxsim::simRequest(60, {{"Grid", "600001,000001,999999,999998"}, {"StockIndex", "1"}}));
  EXPECT_EQ(rankCodes(a), "600001,000001,999999,999998");
  EXPECT_TRUE(a.fields.contains("BinData"));
  // Codes the market does not know keep the stored name and kind, with no figures.
  auto lines = rankLines(a);
  EXPECT_EQ(lines[3].rfind("S.999999|--|", 0), 0u);
  EXPECT_EQ(lines[4].rfind("S.示例新股|--|", 0), 0u);
  EXPECT_EQ(a.fields.get("NewMarketNo").text(), "4353|4609|0|4353");
  EXPECT_EQ(rankLines(a)[0].rfind("名称|最新|涨跌|幅度|", 0), 0u);
  // Without "StockIndex" the names-and-kinds form is unchanged.
  a = w.answer(kvxsim::simRequest(60, {{"Grid", "600001"}}));
  EXPECT_EQ(rankLines(a)[0], "名称|代码|最新|幅度");
  EXPECT_FALSE(a.fields.contains("BinData"));
}

TEST_F(SimRankingTest, SectorListWithLeadingMembers) {
  auto a = rankings.sectorAnswer(kvxsim::simRequest(20196, {{"StartPos", "1"}, {"MaxCount", "2"}, {"Direction", "1"}}));
  size_t sectors = 0;
  for (const auto& i : market.instruments()) sectors += i.cls == kvxsim::Class::Sector;
  // Enough for the six leading-sector tiles of the market page.
  EXPECT_GE(sectors, 6u);
  EXPECT_EQ(a.fields.get("MaxCount").text(), std::to_string(sectors));
  auto codes = ns::componentsSeparatedByString(rankCodes(a), ",");
  ASSERT_EQ(codes.size(), 2u);
  auto names = ns::componentsSeparatedByString(a.fields.get("LeadStockName").text(), "|");
  auto ranges = ns::componentsSeparatedByString(a.fields.get("LeadRange").text(), "|");
  ASSERT_EQ(names.size(), 2u);
  ASSERT_EQ(ranges.size(), 2u);
  // Each lead is the sector's member that rose most.
  for (size_t i = 0; i < codes.size(); ++i) {
    auto members = rankings.sorted(0, true, codes[i]);
    EXPECT_EQ(names[i], members.empty() ? "--" : members.front()->name) << codes[i];
    if (members.empty()) EXPECT_EQ(ranges[i], "--");
    else EXPECT_NE(ranges[i].find('%'), std::string::npos) << ranges[i];
  }
  // The leads are columns of the rows as well.
  const size_t nameAt = std::stoul(a.fields.get("LeadStockNameIndex").text());
  const size_t rangeAt = std::stoul(a.fields.get("LeadUpDownPIndex").text());
  auto lines = rankLines(a);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(ns::componentsSeparatedByString(lines[0], "|").at(nameAt), "领涨股");
  EXPECT_EQ(ns::componentsSeparatedByString(lines[1], "|").at(nameAt), names[0]);
  EXPECT_EQ(ns::componentsSeparatedByString(lines[2], "|").at(rangeAt), ranges[1]);
  // Rising order reverses the list; past the end nothing.
  auto rising = rankings.sectorAnswer(kvxsim::simRequest(
      20196, {{"StartPos", "1"}, {"MaxCount", std::to_string(sectors)}, {"Direction", "0"}}));
  auto up = ns::componentsSeparatedByString(rankCodes(rising), ",");
  ASSERT_EQ(up.size(), sectors);
  EXPECT_EQ(up.back(), codes[0]);
  auto past = rankings.sectorAnswer(kvxsim::simRequest(20196, {{"StartPos", "99"}, {"MaxCount", "3"}}));
  EXPECT_EQ(rankLines(past).size(), 1u);
  EXPECT_EQ(past.fields.get("LeadStockName").text(), "");
}

TEST_F(SimRankingTest, SectorsSortByColumnAndMembersOfASectorByColumnDirectionAndCount) {
  // Amount (4) falling against the sector column 9 of sort code "18": another order, same set.
  auto byAmount = rankings.sectorAnswer(kvxsim::simRequest(20196, {{"AccountIndex", "4"}, {"Direction", "8"}, {"MaxCount", "10"}}));
  auto byRise = rankings.sectorAnswer(kvxsim::simRequest(20196, {{"AccountIndex", "9"}, {"Direction", "8"}, {"MaxCount", "10"}}));
  auto rising = rankings.sectorAnswer(kvxsim::simRequest(20196, {{"AccountIndex", "0"}, {"Direction", "1"}, {"MaxCount", "10"}}));
  EXPECT_EQ(rankCodes(byRise), rankCodes(rising));  // any other column is the change ratio
  EXPECT_EQ(ns::componentsSeparatedByString(rankCodes(byAmount), ",").size(),
            ns::componentsSeparatedByString(rankCodes(byRise), ",").size());
  const std::string sector = ns::componentsSeparatedByString(rankCodes(rising), ",").at(0);
  auto members = rankings.sorted(0, true, sector);
  ASSERT_FALSE(members.empty());
  auto a = rankings.memberAnswer(kvxsim::simRequest(20199, {{"StockCode", sector}, {"AccountIndex", "0"}, {"Direction", "1"},
                                                {"MaxCount", "1"}}));
  EXPECT_EQ(rankCodes(a), members.front()->code);
  EXPECT_EQ(a.fields.get("MaxCount").text(), std::to_string(members.size()));
  auto up = rankings.memberAnswer(kvxsim::simRequest(20199, {{"StockCode", sector}, {"AccountIndex", "0"}, {"Direction", "0"}}));
  EXPECT_EQ(ns::componentsSeparatedByString(rankCodes(up), ",").back(), members.front()->code);
  auto none = rankings.memberAnswer(kvxsim::simRequest(20199, {{"StockCode", "600000"}}));
  EXPECT_EQ(none.fields.get("ErrorNo").text(), "-1");
}

TEST_F(SimRankingTest, FunctionSixtyInListFormSortsAndWindowsTheWatchList) {
  kvxsim::WatchLists w;
  const std::string grid = "600001|4353,600002|4353,600003|4353,600004|4353,999999|4353";
  // Falling price: the known codes by their price, the unknown one last.
  auto a = w.answer(kvxsim::simRequest(60, {{"Grid", grid}, {"StockIndex", "1"}, {"AccountIndex", "8"}, {"Direction", "1"}}));
  std::vector<double> prices;
  auto lines = rankLines(a);
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string price = ns::componentsSeparatedByString(lines[i], "|")[1];
    prices.push_back(price == "--" ? -1 : std::stod(price));
  }
  ASSERT_EQ(prices.size(), 5u);
  EXPECT_TRUE(std::is_sorted(prices.rbegin(), prices.rend())) << rankCodes(a);
  EXPECT_EQ(rankCodes(a).substr(rankCodes(a).size() - 6), "999999");
  // The window: "StartPos" is the first row counted from 1 (0 and below: the first); the
  // total stays the list's.
  auto all = w.answer(kvxsim::simRequest(60, {{"Grid", grid}, {"StockIndex", "1"}}));
  EXPECT_EQ(rankCodes(all), "600001,600002,600003,600004,999999");
  struct Case {
    const char *start, *max, *codes;
  } cases[] = {{"0", "2", "600001,600002"}, {"1", "2", "600001,600002"}, {"4", "15", "600004,999999"}, {"6", "3", ""}, {"-4", "1", "600001"}, {"99", "1", ""}};
  for (const auto& c : cases) {
    auto part = w.answer(kvxsim::simRequest(60, {{"Grid", grid}, {"StockIndex", "1"}, {"StartPos", c.start}, {"MaxCount", c.max}}));
    EXPECT_EQ(rankCodes(part), c.codes) << c.start;
    EXPECT_EQ(part.fields.get("MaxCount").text(), "5") << c.start;
  }
}

TEST_F(SimRankingTest, EverySectorHasAMemberToLeadIt) {
  auto a = rankings.sectorAnswer(kvxsim::simRequest(20196, {{"StartPos", "1"}, {"MaxCount", "6"}, {"Direction", "1"}}));
  auto names = ns::componentsSeparatedByString(a.fields.get("LeadStockName").text(), "|");
  auto ranges = ns::componentsSeparatedByString(a.fields.get("LeadRange").text(), "|");
  ASSERT_EQ(names.size(), 6u);
  ASSERT_EQ(ranges.size(), 6u);
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_NE(names[i], "--") << i;
    EXPECT_NE(ranges[i], "--") << i;
  }
}

namespace {

// The market menu's functions that are kinds list the instruments of that kind only, each
// row's code its last cell.
TEST_F(SimRankingTest, AKindFunctionListsThatKindWithTheCodeLast) {
  struct Case {
    int action;
    const char* someCode;
    int32_t kindOrMarket;  // every row's kind, or its market (0x61: the option board)
  } cases[] = {{4353, "600001", 0x1101}, {4609, "000001", 0x1201},  {4619, "300001", 0x120B},  {4361, "510001", 0x1109},
               {4356, "501001", 0x1104}, {24833, "10000874", 0x61}, {33025, "USDCNH", 0x8101}, {8449, "00801", 0x2101}};
  for (const auto& c : cases) {
    auto a = rankings.marketAnswer(kvxsim::simRequest(c.action, {{"StockCode", "4352"}, {"MaxCount", "50"}}));
    ASSERT_EQ(a.fields.get("ErrorNo").text(), "") << c.action;
    auto codes = ns::componentsSeparatedByString(rankCodes(a), ",");
    EXPECT_NE(std::find(codes.begin(), codes.end(), c.someCode), codes.end()) << c.action;
    EXPECT_EQ(a.fields.get("MaxCount").text(), std::to_string(codes.size())) << c.action;
    for (const auto& code : codes) {
      const kvxsim::Instrument* i = market.find(code);
      ASSERT_TRUE(i) << code;
      EXPECT_TRUE(i->kind == c.kindOrMarket || (i->kind >> 8) == c.kindOrMarket) << c.action << " " << code;
    }
    for (const auto& line : rankLines(a)) {
      auto cells = ns::componentsSeparatedByString(line, "|");
      ASSERT_GE(cells.size(), 2u);
      EXPECT_EQ(std::stoul(a.fields.get("StockCodeIndex").text()), cells.size() - 2);  // "|"-terminated
    }
  }
  // The sector list's lead columns come before the code: a row's last cell is the sector.
  auto sectors = rankings.sectorAnswer(kvxsim::simRequest(20196, {{"MaxCount", "3"}}));
  auto lines = rankLines(sectors);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(ns::componentsSeparatedByString(lines[0], "|").at(std::stoul(sectors.fields.get("StockCodeIndex").text())), "代码");
  for (size_t r = 1; r < lines.size(); ++r) {
    auto cells = ns::componentsSeparatedByString(lines[r], "|");
    const kvxsim::Instrument* i = market.find(cells.at(cells.size() - 2));
    ASSERT_TRUE(i) << lines[r];
    EXPECT_EQ(i->cls, kvxsim::Class::Sector);
  }
}

}  // namespace
