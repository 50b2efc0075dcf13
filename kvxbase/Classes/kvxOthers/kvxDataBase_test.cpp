#include "kvxDataBase.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <thread>

#include "foundation/AppHome.h"
#include "kvx_testing.h"

namespace {

using Rows = kvxDataBase::Rows;

ns::Array stockColumns() {
  return {ns::Dictionary{{"Code", "TEXT"}}, ns::Dictionary{{"Name", "TEXT"}},
          ns::Dictionary{{"Market", "INTEGER"}}, ns::Dictionary{{"Price", "FLOAT"}}};
}

std::unique_ptr<kvxDataBase> openDb(const std::string& name = "stock.db") {
  auto db = std::make_unique<kvxDataBase>();
  db->setNsDataBaseName(name);
  return db;
}

// Runs the sqlcipher command line on the file; its standard output.
std::string sqlcipher(const std::string& path, const std::string& script) {
  std::string cmd = "printf '%s' \"$KVX_SQL\" | sqlcipher -batch '" + path + "' 2>&1";
  ::setenv("KVX_SQL", script.c_str(), 1);
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    std::array<char, 256> buf{};
    while (size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    ::pclose(p);
  }
  ::unsetenv("KVX_SQL");
  return out;
}

TEST(kvxDataBase, PathAndOpen) {
  kvxDataBase db;
  EXPECT_EQ(db.GetDataBasePath(), "");
  EXPECT_FALSE(db.kvxOpenDataBase());
  db.setNsDataBaseName("../x.db");
  EXPECT_EQ(db.GetDataBasePath(), "");
  db.setNsDataBaseName("a.db");
  EXPECT_EQ(db.GetDataBasePath(), ns::documentsDirectory() + "/a.db");
  EXPECT_TRUE(db.kvxOpenDataBase());
  EXPECT_TRUE(db.bOpened());
  EXPECT_TRUE(db.kvxCloseDataBase());
  EXPECT_FALSE(db.bOpened());
  EXPECT_FALSE(db.kvxExecSQL("SELECT 1"));  // execute does not open
}

TEST(kvxDataBase, FillReplacesContentAndPadsShortRows) {
  auto db = openDb();
  ASSERT_TRUE(db->kvxCreateTable("stock", stockColumns(), ns::Array{"Code", "Market"}));
  std::vector<kvxDataBase::Row> rows{{"600000", "浦发银行", "1", "10.5"}, {"000001", "平安银行"}};
  ASSERT_TRUE(db->kvxInserRecord(rows, stockColumns(), "stock"));
  ASSERT_TRUE(db->kvxInserRecord(rows, stockColumns(), "stock"));
  auto out = db->kvxSearchRecord("SELECT Code, Name, Market, Price FROM stock ORDER BY Code");
  ASSERT_TRUE(out);
  ASSERT_EQ(out->size(), 2u);
  EXPECT_EQ((*out)[0], (kvxDataBase::Row{"000001", "平安银行", "", ""}));
  EXPECT_EQ((*out)[1], (kvxDataBase::Row{"600000", "浦发银行", "1", "10.500000"}));
}

// A replacement that fails at any step (the delete, or one of the rows) is rolled back as a
// whole: false, and the table keeps its old content.
TEST(kvxDataBase, FailedFillKeepsTheOldContent) {
  auto db = openDb();
  ASSERT_TRUE(db->kvxCreateTable("CREATE TABLE stock (Code TEXT UNIQUE, Name TEXT, Market INTEGER, Price FLOAT)"));
  const std::vector<kvxDataBase::Row> old{{"600000", "浦发银行", "1", "10.5"}};
  ASSERT_TRUE(db->kvxInserRecord(old, stockColumns(), "stock"));
  auto content = [&] { return *db->kvxSearchRecord("SELECT Code, Name FROM stock ORDER BY Code"); };
  const Rows before = content();
  ASSERT_EQ(before.size(), 1u);

  // The second row breaks the unique code.
  EXPECT_FALSE(db->kvxInserRecord({{"000001", "平安银行"}, {"000001", "again"}}, stockColumns(), "stock"));
  EXPECT_EQ(content(), before);

  // The delete is refused.
  ASSERT_TRUE(db->kvxExecSQL("CREATE TRIGGER keep BEFORE DELETE ON stock BEGIN SELECT RAISE(ABORT, 'kept'); END"));
  EXPECT_FALSE(db->kvxInserRecord({{"300001", "特锐德"}}, stockColumns(), "stock"));
  EXPECT_EQ(content(), before);
  ASSERT_TRUE(db->kvxExecSQL("DROP TRIGGER keep"));

  // And a sound replacement still goes through afterwards.
  EXPECT_TRUE(db->kvxInserRecord({{"300001", "特锐德"}}, stockColumns(), "stock"));
  EXPECT_EQ(content(), (Rows{{"300001", "特锐德"}}));
}

// The autoincrement counter starts again with the new content.
TEST(kvxDataBase, FillResetsTheAutoincrementCounter) {
  auto db = openDb();
  ASSERT_TRUE(db->kvxCreateTable("CREATE TABLE seqd (id INTEGER PRIMARY KEY AUTOINCREMENT, Code TEXT)"));
  ns::Array cols{ns::Dictionary{{"Code", "TEXT"}}};
  ASSERT_TRUE(db->kvxInserRecord({{"a"}, {"b"}, {"c"}}, cols, "seqd"));
  ASSERT_TRUE(db->kvxInserRecord({{"d"}}, cols, "seqd"));
  EXPECT_EQ(*db->kvxSearchRecord("SELECT id, Code FROM seqd"), (Rows{{"1", "d"}}));
}

TEST(kvxDataBase, HostileValuesAreStoredUnchanged) {
  auto db = openDb();
  ASSERT_TRUE(db->kvxCreateTable("stock", stockColumns(), ns::Array{"Code"}));
  std::string evil = "x'); DROP TABLE stock; --\"";
  ASSERT_TRUE(db->kvxInserRecord({{evil, "O'Neil"}}, stockColumns(), "stock"));
  auto out = db->kvxSearchRecord("SELECT Code, Name FROM stock");
  ASSERT_EQ(out->size(), 1u);
  EXPECT_EQ((*out)[0][0], evil);
  EXPECT_EQ((*out)[0][1], "O'Neil");
  auto found = db->kvxSearchRecord(ns::Dictionary{{"Name", "'Ne"}}, "stock");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->size(), 1u);
}

TEST(kvxDataBase, UnsafeIdentifiersAreRefused) {
  auto db = openDb();
  ASSERT_TRUE(db->kvxCreateTable("stock", stockColumns(), ns::Array{"Code"}));
  EXPECT_FALSE(db->kvxCreateTable("t; DROP TABLE stock", stockColumns(), ns::Array{"Code"}));
  EXPECT_FALSE(db->kvxCreateTable("t2", ns::Array{ns::Dictionary{{"a\"b", "TEXT"}}}, ns::Array{}));
  EXPECT_FALSE(db->kvxCreateTable("t3", ns::Array{ns::Dictionary{{"a", "TEXT); DROP TABLE stock; --"}}}, ns::Array{}));
  EXPECT_FALSE(db->kvxCreateTable("t4", stockColumns(), ns::Array{"Code) ; --"}));
  EXPECT_FALSE(db->kvxInserRecord({{"1"}}, stockColumns(), "stock x"));
  EXPECT_TRUE(db->kvxSearchRecord(ns::Dictionary{{"Code = 1 OR 1", "x"}}, "stock")->empty());
  EXPECT_TRUE(db->kvxSearchRecord(ns::Dictionary{{"Code", "x"}}, "stock; --")->empty());
  EXPECT_TRUE(db->kvxSearchRecord("SELECT name FROM sqlite_master WHERE name = 'stock'")->size() == 1);
}

TEST(kvxDataBase, ContainsSearch) {
  auto db = openDb();
  ASSERT_TRUE(db->kvxCreateTable("stock", stockColumns(), ns::Array{"Code"}));
  ASSERT_TRUE(db->kvxInserRecord({{"600000", "浦发银行", "2"}, {"000001", "平安银行", "1"}, {"300001", "特锐德", "1"}},
                                 stockColumns(), "stock"));
  auto r = db->kvxSearchRecord(ns::Dictionary{{"Code", "000"}, {"Name", "特"}}, "stock");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 3u);
  EXPECT_EQ((*r)[2][0], "600000");  // Market ascending
  EXPECT_TRUE(db->kvxSearchRecord(ns::Dictionary{}, "stock")->empty());
  EXPECT_FALSE(db->kvxSearchRecord(ns::Dictionary{{"Code", "1"}}, ""));
}

TEST(kvxDataBase, QueryEdgeCases) {
  auto db = openDb();
  EXPECT_FALSE(db->kvxSearchRecord(""));
  auto missing = db->kvxSearchRecord("SELECT * FROM nosuchtable");
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->empty());
  EXPECT_FALSE(db->kvxCreateTable(""));
}

// Updating and deleting by condition are part of the interface and do nothing: they answer
// true and leave every row as it was, whatever the condition.
TEST(kvxDataBase, UpdateAndDeleteByConditionLeaveTheRows) {
  auto db = openDb();
  ASSERT_TRUE(db->kvxCreateTable("stock", stockColumns(), ns::Array{"Code"}));
  ASSERT_TRUE(db->kvxInserRecord({{"600000", "浦发银行", "1"}, {"000001", "平安银行", "2"}}, stockColumns(), "stock"));
  auto content = [&] { return *db->kvxSearchRecord("SELECT Code, Name, Market FROM stock ORDER BY Code"); };
  const Rows before = content();
  ASSERT_EQ(before.size(), 2u);
  for (const ns::Value& condition : {ns::Value(), ns::Value(ns::Dictionary{{"Code", "600000"}}), ns::Value("1 = 1")}) {
    EXPECT_TRUE(db->kvxUpDateRecode(condition, "stock"));
    EXPECT_TRUE(db->kvxDeleteRecord(condition, "stock"));
    EXPECT_EQ(content(), before);
  }
}

TEST(kvxDataBase, NumbersReadBackInFullPrecision) {
  auto db = openDb();
  ASSERT_TRUE(db->kvxCreateTable("CREATE TABLE n (i INTEGER, r FLOAT, b BLOB, z)"));
  ASSERT_TRUE(db->kvxExecSQL("INSERT INTO n VALUES (?, ?, x'00', NULL)", {"4294967297", "0.1"}));
  ASSERT_TRUE(db->kvxExecSQL("INSERT INTO n VALUES (?, ?, NULL, NULL)", {"-9223372036854775808", "16777217.25"}));
  ASSERT_TRUE(db->kvxExecSQL("INSERT INTO n VALUES (?, ?, NULL, NULL)", {"7", "1e-7"}));
  auto r = db->kvxSearchRecord("SELECT i, r, b, z FROM n");
  ASSERT_EQ(r->size(), 3u);
  EXPECT_EQ((*r)[0], (kvxDataBase::Row{"4294967297", "0.100000", "", ""}));
  EXPECT_EQ((*r)[1][0], "-9223372036854775808");
  EXPECT_EQ((*r)[1][1], "16777217.250000");
  EXPECT_EQ((*r)[2][1], "1e-07");
}

TEST(kvxDataBase, StatementsFromManyThreadsAreSerialised) {
  auto db = openDb();
  ASSERT_TRUE(db->kvxCreateTable("CREATE TABLE c (v INTEGER)"));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10; ++i) db->kvxExecSQL("INSERT INTO c VALUES (?)", {std::to_string(i)});
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ((*db->kvxSearchRecord("SELECT count(*) FROM c"))[0][0], "40");
}

TEST(kvxDataBase, PlainFileOpensInSqlcipherCommandLine) {
  auto db = openDb("plain.db");
  ASSERT_TRUE(db->kvxCreateTable("stock", stockColumns(), ns::Array{"Code"}));
  ASSERT_TRUE(db->kvxInserRecord({{"600000", "浦发银行", "1", "10.5"}}, stockColumns(), "stock"));
  db->kvxCloseDataBase();
  EXPECT_EQ(sqlcipher(db->GetDataBasePath(), "SELECT Code, Name, Market FROM stock;\n"), "600000|浦发银行|1\n");
}

TEST(kvxDataBase, KeyedFileNeedsItsKeyInSqlcipherCommandLine) {
  auto db = openDb("keyed.db");
  db->setNsDataBaseKey("k3y'with quote");
  ASSERT_TRUE(db->kvxCreateTable("stock", stockColumns(), ns::Array{"Code"}));
  ASSERT_TRUE(db->kvxInserRecord({{"000001", "平安银行", "1"}}, stockColumns(), "stock"));
  db->kvxCloseDataBase();
  std::string path = db->GetDataBasePath();
  EXPECT_EQ(sqlcipher(path, "PRAGMA key = 'k3y''with quote';\nSELECT Code FROM stock;\n"), "000001\n");
  EXPECT_NE(sqlcipher(path, "SELECT Code FROM stock;\n").find("not a database"), std::string::npos);
  // The wrong key fails to open; the right one opens again.
  auto wrong = openDb("keyed.db");
  wrong->setNsDataBaseKey("other");
  EXPECT_FALSE(wrong->kvxOpenDataBase());
  auto again = openDb("keyed.db");
  again->setNsDataBaseKey("k3y'with quote");
  EXPECT_EQ((*again->kvxSearchRecord("SELECT Name FROM stock"))[0][0], "平安银行");
}

}  // namespace
