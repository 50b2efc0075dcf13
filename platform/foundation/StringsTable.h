#pragma once
// The platform's localisable-strings files (".strings"): `"key" = "value";` pairs with
// C-style comments and escapes, in UTF-8 or UTF-16 (either byte order, with or without a
// byte-order mark). A property-list dictionary of texts is accepted as well.
//
// No state: any thread.
//
//   auto table = ns::readStringsFile(path);
//   if (!table) return fail(table.error);  // with the line number
//   std::string title = table.entries->get("kvxTitle").stringValue();
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

namespace ns {

struct StringsTable {
  std::optional<Dictionary> entries;  // key -> text, in file order
  std::string error;                  // with the line number, when entries is empty
  explicit operator bool() const { return entries.has_value(); }
};

StringsTable parseStringsTable(std::string_view bytes);
StringsTable readStringsFile(const std::string& path);

// The bytes as UTF-8 text, from UTF-8 or UTF-16 (BOM or guessed byte order); a UTF-8 BOM is
// dropped. nullopt for malformed UTF-16.
std::optional<std::string> decodeTextFile(std::string_view bytes);

}  // namespace ns
