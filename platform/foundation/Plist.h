#pragma once
// Property lists, XML and binary, to and from ns::Value, read and written here (XML parsed by
// libxml2). Every value the formats hold is kept: integers from -2^63 to 2^64-1 (those above
// the signed range as Value::unsignedInteger), UIDs (Value::uid; a "CF$UID" dictionary in
// XML), dates over the whole range of the binary format's double seconds and of XML's
// four-digit years (XML dates carry their fraction of a second when they have one), texts
// with NULs (binary). What a format cannot carry is refused on reading with the reason
// (text that is no UTF-8, a NUL or a control character in XML, an unpaired surrogate) and
// has no form on writing, so a value read and written back is the value read.
// Containers read from a file are plain values, so they are mutable by construction.
// Null and objects other than UIDs have no property-list form.
//
// No shared state: any thread.
//
//   std::string why;
//   auto menu = ns::readPlistFile(path, nullptr, &why);
//   if (!menu) return fail(why);
//   ns::writePlistFile(path, *menu, ns::PlistFormat::Binary);  // atomic by default
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"

namespace ns {

enum class PlistFormat { Xml, Binary };

// Parses XML or binary (detected from the bytes). nullopt for anything that is no plist, and
// then the reason in error when given.
std::optional<Value> plistFromBytes(std::string_view bytes, PlistFormat* format = nullptr,
                                    std::string* error = nullptr);
inline std::optional<Value> plistFromBytes(const Data& bytes, PlistFormat* format = nullptr,
                                           std::string* error = nullptr) {
  return plistFromBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                        format, error);
}
std::optional<Value> readPlistFile(const std::string& path, PlistFormat* format = nullptr,
                                   std::string* error = nullptr);

// A file the app keeps (documents, preferences), read so that damage is never silent.
enum class PlistFileState { Missing, Read, Damaged };
struct PlistFileRead {
  PlistFileState state = PlistFileState::Missing;  // Missing too for an empty file
  std::optional<Value> value;                      // when Read
  std::string error;                               // when Damaged
  std::string keptAs;                              // where the damaged file was set aside
};
// A file that does not read (or whose top value is not of the root type, when given) is
// logged with its path and the reason and, with setAside, renamed to
// "<path>.corrupt-<UTC time>" beside it, so that only what it held is lost. With
// emptyIsDamage (a file only ever written whole), an empty file is damage too.
PlistFileRead readKeptPlistFile(const std::string& path, std::optional<Value::Type> root, bool setAside,
                                bool emptyIsDamage = false);

// Serialises; nullopt when the value holds something the format cannot carry (nested more
// than 255 levels below the top value, the depth both forms read, among them), and then
// the first such thing, with its place, in error when given.
std::optional<std::string> plistToXml(const Value& v, std::string* error = nullptr);
std::optional<Data> plistToBinary(const Value& v, std::string* error = nullptr);

// writeToFile:atomically: of the platform (XML by default). What the format cannot carry is
// left out, logged with its place ("key/3/name") and listed in leftOut; the rest is written.
// False when nothing could be written (the top value itself has no form) or the write
// failed; the previous file stays in place when the write is atomic.
bool writePlistFile(const std::string& path, const Value& v, PlistFormat format = PlistFormat::Xml,
                    bool atomically = true, std::vector<std::string>* leftOut = nullptr);

// True when the value (recursively) has a property-list form (the binary one, which carries
// every value XML does and more).
bool isPlistValue(const Value& v);

// The same values of the same kinds, bit for bit (any NaN equals any NaN), dictionaries in
// the same order: what a round trip through a file must give back.
bool plistIdentical(const Value& a, const Value& b);

// The XML reading that builds libxml2's tree first: what plistFromBytes answers for every
// document its one-pass reading does not take, and the reference that reading is held to.
std::optional<Value> plistFromXmlTree(std::string_view bytes, std::string* error = nullptr);

// Seconds between 1970-01-01 and the platform's reference date 2001-01-01 (UTC).
inline constexpr double kReferenceDateOffset = 978307200.0;

}  // namespace ns
