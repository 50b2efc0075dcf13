#pragma once
// Property lists, XML and binary, to and from ns::Value. XML is read through libplist and
// written here in the very layout libplist writes; binary lists are read and written here,
// straight between the bytes and the values (libplist's tree in between cost twice its own
// parse, and its writer a hundred milliseconds a megabyte).
// Containers read from a file are plain values, so they are mutable by construction.
// Null and object references have no property-list form: writing them fails.
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

namespace ns {

enum class PlistFormat { Xml, Binary };

// Parses XML or binary (detected from the bytes). nullopt for anything that is no plist.
std::optional<Value> plistFromBytes(std::string_view bytes, PlistFormat* format = nullptr);
inline std::optional<Value> plistFromBytes(const Data& bytes, PlistFormat* format = nullptr) {
  return plistFromBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                        format);
}
std::optional<Value> readPlistFile(const std::string& path, PlistFormat* format = nullptr);

// Serialises; nullopt when the value holds something a property list cannot carry.
std::optional<std::string> plistToXml(const Value& v);
std::optional<Data> plistToBinary(const Value& v);

// writeToFile:atomically: of the platform (XML by default); false on any failure, and the
// previous file stays in place when the write is atomic.
bool writePlistFile(const std::string& path, const Value& v, PlistFormat format = PlistFormat::Xml,
                    bool atomically = true);

// True when the value (recursively) has a property-list form.
bool isPlistValue(const Value& v);

// Seconds between 1970-01-01 and the platform's reference date 2001-01-01 (UTC).
inline constexpr double kReferenceDateOffset = 978307200.0;

}  // namespace ns
