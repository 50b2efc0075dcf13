#pragma once
// Filters a list of searchable records by a query: a query holding a common Chinese
// character (U+4E00 to U+9FA5) is looked for, case-sensitively, in each record's display
// name; any other query is upper-cased and looked for in the record's pinyin, which the
// record gives in capital letters. No ranking, no trimming. Stateless; any thread.
//
//   struct Contact : JQIMTextSearchHelperProtocol { ... };
//   auto hits = JQIMTextSearchHelper::searchText("zh", contacts);  // records whose pinyin has "ZH"
#include <memory>
#include <optional>
#include <string>
#include <vector>

class JQIMTextSearchHelperProtocol {
 public:
  virtual ~JQIMTextSearchHelperProtocol() = default;
  // Matched against queries with Chinese characters.
  virtual std::string searchName() const = 0;
  // In capital letters; matched against all other queries.
  virtual std::string searchPinYinName() const = 0;
};

class JQIMTextSearchHelper {
 public:
  using Record = std::shared_ptr<JQIMTextSearchHelperProtocol>;
  // The matching records in the source's order, each once; nullopt for an empty query or
  // an empty source (an empty list when nothing matches).
  static std::optional<std::vector<Record>> searchText(const std::string& text, const std::vector<Record>& source);
  // The query holds a character from U+4E00 to U+9FA5.
  static bool containsChinese(const std::string& text);
};
