/*
 * Brings a database up to date by running the migrations whose versions schema_migrations does not
 * list yet. Candidates are the built-in migration and the .sql files of an optional folder, whose
 * versions are read from their names. All pending ones run in ascending order inside one exclusive
 * transaction, together with the rows that record them, so a failure in one also undoes those
 * before it.
 */
#include "JQIMMigration.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "foundation/Log.h"

namespace {

// Holds only the path; the text is read when the migration runs.
class SqlFileMigration : public JQIMMigration {
 public:
  SqlFileMigration(std::string path, uint64_t version) : path_(std::move(path)), version_(version) {}
  std::string name() const override { return std::filesystem::path(path_).filename().string(); }
  uint64_t version() const override { return version_; }
  // Runs inside the transaction opened by migrate. SQLite does not nest transactions, so the SQL
  // text must not contain its own BEGIN or COMMIT.
  bool migrateDatabase(JQIMDatabase& db, std::string* error) override {
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
      if (error) *error = "cannot read " + name();
      return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    if (!db.executeStatements(ss.str())) {
      if (error) *error = name() + ": " + db.lastErrorMessage();
      return false;
    }
    return true;
  }

 private:
  std::string path_;
  uint64_t version_;
};

bool isLabelChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ' ' ||
         c == '-';
}

}  // namespace

// Accepts digits, optionally followed by an underscore and a label: "12.sql" gives 12 and "003_add
// users.sql" gives 3. Names such as "3_.sql", "3a.sql" and "_a.sql" give nothing.
std::optional<uint64_t> JQIMSchemaMigrator::versionOfFileName(const std::string& fileName) {
  const std::string ext = ".sql";
  if (fileName.size() <= ext.size() || fileName.compare(fileName.size() - ext.size(), ext.size(), ext) != 0)
    return std::nullopt;
  std::string stem = fileName.substr(0, fileName.size() - ext.size());
  size_t i = 0;
  uint64_t v = 0;
  while (i < stem.size() && stem[i] >= '0' && stem[i] <= '9') {
    uint64_t d = static_cast<uint64_t>(stem[i] - '0');
    // Tests for overflow before multiplying. With v at 1844674407370955161, a digit of 5 still
    // fits the maximum exactly, while 6 is refused.
    if (v > (UINT64_MAX - d) / 10) return std::nullopt;
    v = v * 10 + d;
    ++i;
  }
  if (i == 0) return std::nullopt;
  if (i == stem.size()) return v;
  if (stem[i] != '_' || i + 1 == stem.size() || stem.back() == '_') return std::nullopt;
  for (size_t j = i + 1; j < stem.size(); ++j)
    if (!isLabelChar(stem[j])) return std::nullopt;
  return v;
}

// The ascending order is required by the binary search in migrate.
std::vector<uint64_t> JQIMSchemaMigrator::appliedVersions(JQIMDatabase& db) {
  std::vector<uint64_t> out;
  for (auto& row : db.executeQuery("SELECT version FROM schema_migrations ORDER BY version ASC"))
    out.push_back(static_cast<uint64_t>(row.get("version").integerValue()));
  return out;
}

bool JQIMSchemaMigrator::migrate(const std::string& dbPath, const JQIMDBOpenOptions& options,
                                 const std::optional<std::string>& folder, std::string* error) {
  std::string why;
  auto db = JQIMDatabase::open(dbPath, options, true, &why);
  if (!db) {
    if (error) *error = why;
    return false;
  }
  if (!db->executeStatements("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER UNIQUE NOT NULL);")) {
    if (error) *error = db->lastErrorMessage();
    return false;
  }
  // Available migrations by version; a file wins over an object of the same version.
  std::map<uint64_t, std::shared_ptr<JQIMMigration>> available;
  auto builtIn = std::make_shared<IMAwesomeMigration>();
  available[builtIn->version()] = builtIn;
  if (folder) {
    // With the error code, a folder that cannot be opened ends the loop instead of throwing, and
    // the built-in migration still runs.
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(*folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      auto v = versionOfFileName(it->path().filename().string());
      if (v) available[*v] = std::make_shared<SqlFileMigration>(it->path().string(), *v);
    }
  }
  auto applied = appliedVersions(*db);
  std::vector<std::shared_ptr<JQIMMigration>> pending;
  for (auto& [v, m] : available) {
    // Versions are kept in a signed column; larger ones cannot be recorded.
    if (v > static_cast<uint64_t>(INT64_MAX)) continue;
    // Membership decides, not the highest version: with 1 and 3 applied, a newly added 2 is still
    // pending. The map's order keeps pending ascending.
    if (!std::binary_search(applied.begin(), applied.end(), v)) pending.push_back(m);
  }
  // Returning here spares an up-to-date store the exclusive lock.
  if (pending.empty()) return true;
  if (!db->beginExclusive()) {
    if (error) *error = db->lastErrorMessage();
    return false;
  }
  for (auto& m : pending) {
    std::string merr;
    // The version is recorded only after its migration succeeded.
    bool ok = m->migrateDatabase(*db, &merr) &&
              db->executeUpdate("INSERT INTO schema_migrations (version) VALUES (?)",
                                {ns::Value(static_cast<int64_t>(m->version()))});
    if (!ok) {
      // Read before the rollback, which is itself a statement and can replace the connection's
      // last error.
      if (merr.empty()) merr = db->lastErrorMessage();
      db->rollback();
      ns::logLine("JQIMSchemaMigrator: migration " + std::to_string(m->version()) + " failed: " + merr);
      if (error) *error = merr;
      return false;
    }
  }
  if (!db->commit()) {
    if (error) *error = db->lastErrorMessage();
    // A failed commit can leave the transaction open, so it is ended explicitly.
    db->rollback();
    return false;
  }
  return true;
}
