#pragma once
// Versioned schema migrations of a messaging database file. The versions applied are rows
// of the table schema_migrations; a run applies the pending ones (SQL files of a folder
// named "<version>[_label].sql", and the built-in migration objects) in ascending order,
// all in one transaction, so a failing migration leaves the file as it was.
// Any thread, once per file before its tables are used (the store's facade runs it while
// it opens the user's database); a run holds its own connection.
// Example:
//   std::string why;
//   if (!JQIMSchemaMigrator::migrate(path, JQIMDBOpenOptions{}, std::string("assets/migrations"), &why))
//     return;  // why: the failing migration; the file is as it was
//   auto v = JQIMSchemaMigrator::versionOfFileName("201604010000000_add_ext.sql");
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JQIMDatabase.h"

class JQIMMigration {
 public:
  virtual ~JQIMMigration() = default;
  virtual std::string name() const = 0;
  virtual uint64_t version() const = 0;
  virtual bool migrateDatabase(JQIMDatabase& db, std::string* error) = 0;
};

// Recorded in every database that goes through a run; changes nothing.
class IMAwesomeMigration : public JQIMMigration {
 public:
  std::string name() const override { return "IM Object Migration"; }
  uint64_t version() const override { return 201603000000000ULL; }
  bool migrateDatabase(JQIMDatabase&, std::string*) override { return true; }
};

namespace JQIMSchemaMigrator {
// The version of a migration file name, nullopt when the name does not follow the rule.
std::optional<uint64_t> versionOfFileName(const std::string& fileName);
// Brings the file up to date with the SQL files of the folder (none when it is absent or
// nullopt) and the built-in migrations. False with the reason when a migration failed.
bool migrate(const std::string& dbPath, const JQIMDBOpenOptions& options, const std::optional<std::string>& folder,
             std::string* error = nullptr);
// Versions recorded in the open database, ascending.
std::vector<uint64_t> appliedVersions(JQIMDatabase& db);
}  // namespace JQIMSchemaMigrator
