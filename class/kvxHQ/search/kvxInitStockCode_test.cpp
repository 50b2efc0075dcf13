#include "kvxInitStockCode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "kvxSearchTestSupport_test.h"

namespace {

using namespace srtest;
using Rows = kvxInitStockCode::Rows;

struct InitStockCodeTest : SearchFixture {
  std::shared_ptr<kvxInitStockCode> codes;
  void TearDown() override {
    if (codes) {
      codes->WaitForStores();
      codes->Release();
    }
    SearchFixture::TearDown();
  }
  // A component made now, its first answer taken and stored.
  std::shared_ptr<kvxInitStockCode> start() {
    if (codes) codes->Release();
    codes = kvxInitStockCode::create();
    EXPECT_TRUE(until([&] { return codes->answersSeen() > 0; }));
    codes->WaitForStores();
    return codes;
  }
  std::string path() const { return codes->kvxDB()->GetDataBasePath(); }
  std::string cli(const std::string& sql) const { return sqliteCli(path(), sql); }
};

TEST_F(InitStockCodeTest, FirstStartStoresTheWholeTableAndTheNextAsksForChangesSinceItsDate) {
  connect();
  start();
  auto full = sim.requests(41059);
  ASSERT_EQ(full.size(), 1u);
  EXPECT_TRUE(sim.requests(41056).empty());
  ASSERT_TRUE(std::filesystem::exists(path()));
  // The command line reads the file: three tables, their indexes and the view.
  EXPECT_EQ(cli("SELECT type || ':' || name FROM sqlite_master ORDER BY type, name"),
            "index:kvx_kvxMarketTable_Index\nindex:kvx_kvxStockTable_Index\ntable:kvxMarketTable\ntable:kvxStockTable\n"
            "table:kvxUpDateTable\nview:kvxQueryView\n");
  EXPECT_EQ(cli("SELECT sql FROM sqlite_master WHERE name = 'kvx_kvxStockTable_Index'"),
            "CREATE INDEX \"kvx_kvxStockTable_Index\" ON \"kvxStockTable\"(\"Market\",\"Code\",\"PYJC\")\n");
  EXPECT_EQ(cli("SELECT count(*) FROM kvxStockTable"), std::to_string(kvxsim::StockSearch::codeTableRows().size()) + "\n");
  EXPECT_EQ(cli("SELECT kvxDate FROM kvxUpDateTable"), std::string(kvxsim::kSimCodeTableDate) + "\n");
  // Market codes are numbers, initials made from the names: the usual reading of a
  // company's name first (银行 háng), then the others.
  EXPECT_EQ(cli("SELECT typeof(Market) || '|' || Market || '|' || NAME || '|' || PYJC FROM kvxStockTable WHERE Code = "
                "'600001'"),
            "integer|4353|海岳银行|HYYH,HYYX\n");

  // The next start asks for the changes since that date and merges them.
  kvxsim::CodeTableChange change;
  change.date = "20170401";
  change.codeRows = {"4353|600002|0|0|3",                  // gone
                     "4353|600001|海岳银行新|HYYHX|1",     // renamed
                     "4353|600099|新上市|XSS|1"};           // new
  change.marketRows = {std::to_string(0x120B) + "|0|2"};    // the growth board is gone
  search->setChanges({change});
  start();
  auto since = sim.requests(41056);
  ASSERT_EQ(since.size(), 1u);
  EXPECT_EQ(since[0].field("BeginDate"), kvxsim::kSimCodeTableDate);
  EXPECT_EQ(cli("SELECT kvxDate FROM kvxUpDateTable"), "20170401\n");
  EXPECT_EQ(cli("SELECT count(*) FROM kvxStockTable WHERE Code = '600002'"), "0\n");
  EXPECT_EQ(cli("SELECT NAME || '|' || PYJC FROM kvxStockTable WHERE Code = '600001'"), "海岳银行新|HYYHX\n");
  EXPECT_EQ(cli("SELECT NAME FROM kvxStockTable WHERE Code = '600099'"), "新上市\n");
  EXPECT_EQ(cli("SELECT count(*) FROM kvxStockTable WHERE Market = 4619"), "0\n");
  EXPECT_EQ(cli("SELECT count(*) FROM kvxMarketTable WHERE Market = 4619"), "0\n");
  // The local search sees the merged table at once.
  auto found = codes->SearchStockLocal("600099");
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ((*found)[0]->stockCode(), "600099");
  EXPECT_EQ((*found)[0]->stockType(), 0x1101);
}

// A table kept from before the growth board and the ETFs had their own kinds (filed under the
// B shares' and the small and medium board's): the next start's changes file them under
// theirs, and the table is the demo's whole one.
TEST_F(InitStockCodeTest, AKeptTableOfTheOldKindsTakesTheBoardsKinds) {
  connect();
  // Today's rows as they were: no B shares, the boards under the old kinds.
  auto old = [](const std::vector<std::string>& rows) {
    std::string kept;
    for (std::string r : rows) {
      if (r.rfind("4610|", 0) == 0 || r.rfind("4354|", 0) == 0) continue;
      for (auto [now, before] : {std::pair{"4619|", "4610|"}, {"4361|", "4358|"}, {"4617|", "4614|"}})
        if (r.rfind(now, 0) == 0) r = before + r.substr(std::strlen(now));
      kept += (kept.empty() ? "" : "\r\n") + r;
    }
    return kept;
  };
  search->setFullAnswer(ns::Dictionary{{"Grid", old(kvxsim::StockSearch::codeTableRows())},
                                       {"BinData", old(kvxsim::StockSearch::marketTableRows())},
                                       {"ENDDATE", kvxsim::kSimCodeTableDate}});
  start();
  EXPECT_EQ(cli("SELECT Market FROM kvxStockTable WHERE Code = '300001'"), "4610\n");
  search->setFullAnswer(std::nullopt);
  start();
  EXPECT_EQ(sim.requests(41056).back().field("BeginDate"), kvxsim::kSimCodeTableDate);
  EXPECT_EQ(cli("SELECT kvxDate FROM kvxUpDateTable"), std::string(kvxsim::kSimBoardKindsDate) + "\n");
  for (auto [code, kind] : {std::pair{"300001", 0x120B},
                            {"510001", 0x1109},
                            {"159001", 0x1209},
                            {"200011", 0x1202},
                            {"900901", 0x1102},
                            {"600001", 0x1101}}) {
    SCOPED_TRACE(code);
    auto found = codes->SearchStockLocal(code);
    ASSERT_TRUE(found && !found->empty());
    EXPECT_EQ((*found)[0]->stockType(), kind);
  }
  // The same rows and market order as a table downloaded whole today.
  const std::string tables =
      "SELECT group_concat(Market || '|' || Code, ',') FROM "
      "(SELECT Market, Code FROM kvxStockTable ORDER BY Code, Market); "
      "SELECT group_concat(Market || ':' || OrderID, ',') FROM "
      "(SELECT Market, OrderID FROM kvxMarketTable ORDER BY Market)";
  const std::string merged = cli(tables), file = path();
  codes->Release();
  codes.reset();
  std::filesystem::remove(file);
  start();
  EXPECT_EQ(sim.requests(41059).size(), 2u);
  EXPECT_EQ(cli(tables), merged);
}

TEST_F(InitStockCodeTest, FullAnswersWithoutDateCodesOrMarkets) {
  connect();
  struct Case {
    const char* what;
    ns::Dictionary fields;
    std::string tables;  // the tables the file holds afterwards
    std::string date;
  } cases[] = {
      {"no end date", {{"Grid", "4353|600001|海岳银行|HYYH"}, {"BinData", "4353|1"}}, "kvxMarketTable,kvxStockTable,kvxUpDateTable",
       "20130829\n"},
      {"empty code grid", {{"Grid", ""}, {"BinData", "4353|1"}, {"ENDDATE", "20170101"}}, "", ""},
      {"no markets", {{"Grid", "4353|600001|海岳银行|HYYH"}, {"ENDDATE", "20170101"}}, "kvxMarketTable,kvxStockTable", ""},
      {"error", {{"ErrorNo", "-7"}, {"ErrorMessage", "busy"}, {"Grid", "4353|600001|海岳银行|HYYH"}}, "", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    search->setFullAnswer(c.fields);
    start();
    codes->kvxDB()->kvxCloseDataBase();
    EXPECT_EQ(cli("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name)"),
              c.tables + "\n");
    EXPECT_EQ(cli("SELECT kvxDate FROM kvxUpDateTable"), c.date);
    codes->Release();
    std::filesystem::remove(path());
  }
  // Without a date the next start downloads the whole table again.
  search->setFullAnswer(ns::Dictionary{{"Grid", "4353|600001|海岳银行|HYYH"}, {"BinData", "4353|1"}});
  size_t before = sim.requestCount(41059);
  start();
  start();
  EXPECT_EQ(sim.requestCount(41059), before + 1);
  EXPECT_EQ(sim.requests(41056).back().field("BeginDate"), "20130829");
}

TEST_F(InitStockCodeTest, ASecondFullTableKeepsOneDateRow) {
  codes = kvxInitStockCode::create();  // no connection: nothing is sent
  ASSERT_TRUE(codes->DealIniteStockInfo("20170101", {{"4353", "600001", "海岳银行", "HYYH"}}, {{"4353", "1"}}));
  ASSERT_TRUE(codes->DealIniteStockInfo("20170202", {{"4353", "600001", "海岳银行", "HYYH"}, {"4609", "000001"}}, {{"4353", "1"}}));
  EXPECT_EQ(cli("SELECT kvxDate FROM kvxUpDateTable"), "20170202\n");
  // A short row gets empty texts for what it lacks.
  EXPECT_EQ(cli("SELECT Code || '|' || NAME || '|' || PYJC || '|' FROM kvxStockTable WHERE Code = '000001'"), "000001|||\n");
}

TEST_F(InitStockCodeTest, ChangesAreOneTransaction) {
  codes = kvxInitStockCode::create();
  ASSERT_TRUE(codes->DealIniteStockInfo("20170101", {{"4353", "600001", "海岳银行", "HYYH"}, {"4609", "000001", "南粤银行", "NYYH"}},
                                        {{"4353", "1"}, {"4609", "2"}}));
  const std::string snapshot = "SELECT group_concat(Market || Code || NAME, ',') FROM kvxStockTable; "
                               "SELECT group_concat(Market || ':' || OrderID, ',') FROM kvxMarketTable; "
                               "SELECT kvxDate FROM kvxUpDateTable;";
  const std::string before = cli(snapshot);
  // A real failure in the middle of the merge: the file refuses one of the new rows.
  ASSERT_TRUE(codes->kvxDB()->kvxExecSQL("CREATE TRIGGER kvxRefuse BEFORE INSERT ON kvxStockTable WHEN NEW.Code = 'BAD' "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  EXPECT_FALSE(codes->DealChangeStockInfo("20170303",
                                          {{"4353", "600001", "改名", "GM", "1"}, {"4353", "BAD", "x", "X", "1"},
                                           {"4609", "000001", "", "", "3"}},
                                          {{"4609", "9", "1"}, {"4353", "0", "2"}}));
  EXPECT_EQ(cli(snapshot), before);
  ASSERT_TRUE(codes->kvxDB()->kvxExecSQL("DROP TRIGGER kvxRefuse"));

  // Short rows are skipped; without an end date the stored date stays.
  EXPECT_TRUE(codes->DealChangeStockInfo("", {{"4353", "600001", "改名", "GM", "1"}, {"4353", "600009"}}, {{"4609", "9"}}));
  EXPECT_EQ(cli("SELECT kvxDate FROM kvxUpDateTable"), "20170101\n");
  EXPECT_EQ(cli("SELECT NAME FROM kvxStockTable WHERE Code = '600001'"), "改名\n");
  EXPECT_EQ(cli("SELECT OrderID FROM kvxMarketTable WHERE Market = 4609"), "2\n");
  // Values reach the statements as parameters: a quote in a name is only a character.
  EXPECT_TRUE(codes->DealChangeStockInfo("20170404", {{"4353", "600002", "O'Neil\"; DROP TABLE kvxStockTable;--", "ON", "1"}}, {}));
  EXPECT_EQ(cli("SELECT count(*) FROM kvxStockTable"), "3\n");
  auto quoted = codes->SearchStockLocal("'Neil");
  ASSERT_TRUE(quoted);
  ASSERT_EQ(quoted->size(), 1u);
  EXPECT_EQ((*quoted)[0]->stockCode(), "600002");
}

TEST_F(InitStockCodeTest, AnEmptyChangeGridChangesNothing) {
  connect();
  start();
  kvxsim::CodeTableChange change{"20170401", {}, {std::to_string(0x1101) + "|0|2"}};
  search->setChanges({change});
  start();
  ASSERT_EQ(sim.requests(41056).size(), 1u);
  EXPECT_EQ(cli("SELECT kvxDate FROM kvxUpDateTable"), std::string(kvxsim::kSimCodeTableDate) + "\n");
  EXPECT_EQ(cli("SELECT count(*) > 0 FROM kvxStockTable WHERE Market = 4353"), "1\n");
}

TEST_F(InitStockCodeTest, LocalSearchMatchesThePlainQuery) {
  codes = kvxInitStockCode::create();
  Rows stocks, markets{{"4609", "1"}, {"4353", "2"}, {"4354", "3"}};
  for (int i = 0; i < 130; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "%06d", 600000 + i * 7);
    stocks.push_back({i % 2 ? "4353" : "4609", code, "股票" + std::to_string(i), "GP" + std::to_string(i)});
  }
  stocks.push_back({"4353", "60%1", "百分之_一", "BFZ"});
  stocks.push_back({"4354", "pa0001", "平安银行", "PAYH"});
  stocks.push_back({"8000", "600777", "无市场", "WSC"});  // no market row: ordered first
  ASSERT_TRUE(codes->DealIniteStockInfo("20170101", stocks, markets));
  for (const char* text : {"6", "600", "0007", "pa", "PA", "平安", "gp1", "%", "_", "%1", "\\", "'", "ZZZ", "股票12"}) {
    SCOPED_TRACE(text);
    auto sql = codes->SearchStockLocalRows(text);
    auto mem = codes->SearchStockLocalRowsInMemory(text);
    ASSERT_TRUE(sql && mem);
    EXPECT_EQ(*mem, *sql);
    EXPECT_LE(mem->size(), 100u);
  }
  auto six = codes->SearchStockLocal("600");
  ASSERT_TRUE(six);
  EXPECT_EQ(six->size(), 100u);
  EXPECT_EQ((*six)[0]->stockCode(), "600777");
  EXPECT_EQ((*six)[1]->stockType(), 4609);
  // "%" and "_" are characters, not wildcards.
  auto pct = codes->SearchStockLocal("%");
  ASSERT_TRUE(pct);
  ASSERT_EQ(pct->size(), 1u);
  EXPECT_EQ((*pct)[0]->stockCode(), "60%1");
  auto under = codes->SearchStockLocal("_");
  ASSERT_TRUE(under);
  EXPECT_EQ(under->size(), 1u);
  // Code "000003" contains 600 nowhere: substring on every column.
  auto none = codes->SearchStockLocal("nothing");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  EXPECT_FALSE(codes->SearchStockLocal(""));
}

}  // namespace
