#pragma once
// A small wrapper around one SQLCipher database file in the documents folder. Every
// statement runs on the object's own serial queue "kvxSqlLite", so one object can be used
// from any thread. Query results are rows of texts.
//
//   kvxDataBase db;
//   db.setNsDataBaseName("kvxStockCode.db");
//   db.setNsDataBaseKey(key);  // applied when it opens
//   if (!db.kvxOpenDataBase()) return;
//   auto rows = db.kvxSearchRecord("SELECT Name FROM codes WHERE Code = ?", {code});
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dispatch/Queue.h"
#include "foundation/Value.h"

struct sqlite3;

class kvxDataBase : public ns::Object {
 public:
  using Row = std::vector<std::string>;
  using Rows = std::vector<Row>;

  kvxDataBase();
  ~kvxDataBase() override;
  kvxDataBase(const kvxDataBase&) = delete;
  kvxDataBase& operator=(const kvxDataBase&) = delete;
  std::string className() const override { return "kvxDataBase"; }

  const std::string& nsDataBaseName() const { return nsDataBaseName_; }
  void setNsDataBaseName(std::string name) { nsDataBaseName_ = std::move(name); }
  // The database key; empty (the default) keeps the file unencrypted. Applied at open.
  void setNsDataBaseKey(std::string key) { nsDataBaseKey_ = std::move(key); }
  bool bOpened() const { return _bOpened; }

  // The documents folder joined with the name; empty when the name is empty or climbs out.
  std::string GetDataBasePath() const;
  bool kvxOpenDataBase();
  bool kvxCloseDataBase();

  // Runs the statement text as given (the caller's own SQL); false for an empty text or when
  // opening fails.
  bool kvxCreateTable(std::string_view sql);
  // CREATE TABLE from column entries (one-entry dictionaries: name -> type) and an index over
  // the named columns. Table and column names must be letters, digits and "_".
  bool kvxCreateTable(std::string_view tableName, const ns::Array& columns, const ns::Array& indexKeys);
  // Replaces the table's content with the rows (texts bound as parameters) in one transaction.
  bool kvxInserRecord(const std::vector<Row>& rows, const ns::Array& columns, std::string_view tableName);
  // Rows of the query; nullopt for an empty text or when opening fails; empty on SQL errors.
  std::optional<Rows> kvxSearchRecord(std::string_view sql);
  // The same with parameters bound as texts.
  std::optional<Rows> kvxSearchRecord(std::string_view sql, const std::vector<std::string>& params);
  // Rows where any given column contains its text, ordered by "Market", at most 100.
  std::optional<Rows> kvxSearchRecord(const ns::Dictionary& conditions, std::string_view tableName);
  // True when the statement ran without error. Does not open the connection.
  bool kvxExecSQL(std::string_view sql);
  // One statement with its parameters bound as texts.
  bool kvxExecSQL(std::string_view sql, const std::vector<std::string>& params);
  // Part of the interface; they change nothing.
  bool kvxUpDateRecode(const ns::Value& condition, std::string_view tableName);
  bool kvxDeleteRecord(const ns::Value& condition, std::string_view tableName);

  // Names safe to put into a statement: letters, digits and "_", not empty.
  static bool isSafeIdentifier(std::string_view name);
  // The text of a column value: integers in full 64 bits, reals in "%f" unless that loses
  // digits, then in the shortest text that reads back exactly.
  static std::string realText(double v);

 private:
  bool openLocked();
  std::optional<Rows> queryLocked(std::string_view sql, const std::vector<std::string>& params);

  sqlite3* _kvxDB = nullptr;
  bool _bOpened = false;
  gcd::QueuePtr _sqlLiteQueue;
  std::string nsDataBaseName_;
  std::string nsDataBaseKey_;
};
