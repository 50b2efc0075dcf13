#pragma once
// The platform's keyed archive, as a binary property list: "$archiver" "NSKeyedArchiver",
// "$version" 100000, "$top" {"root": UID} and the "$objects" table ("$null" first), with
// texts and numbers inline, arrays and dictionaries as "NS.objects"/"NS.keys" references,
// dates as "NS.time", and archivable records as their coded fields with a "$class"
// reference to {"$classname", "$classes"}. Files written here read back in any reader of
// that layout (Python's plistlib shows the UIDs); archives written on the device read here.
// Bad bytes give nullopt, never a crash. Thread-safe.
//
//   auto data = PLWAKeyedArchiver::archivedDataWithRootObject(PLWAModelArray(items));
//   auto back = PLWAKeyedArchiver::unarchiveObjectWithData(*data);   // array of records
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"

// An archivable record (an ns::Object that also implements this): writes its fields into
// the coder under their storage names and reads them back.
class PLWACoding {
 public:
  virtual ~PLWACoding() = default;
  virtual void encodeWithCoder(ns::Dictionary& coder) const = 0;
  virtual void initWithCoder(const ns::Dictionary& coder) = 0;
  // The class and its bases, for "$classes" (the root object class is added).
  virtual std::vector<std::string> archiveClassChain() const = 0;
};

namespace PLWAKeyedArchiver {

// Makes an empty record (an ns::Object implementing PLWACoding).
using Maker = std::function<ns::ObjectRef()>;
// Records of that class name can be read back. Returns true, so it can initialise a static.
bool registerClass(const std::string& className, Maker maker);

// nullopt when the value holds something without an archive form (an object that is no
// record, a non-finite number).
std::optional<ns::Data> archivedDataWithRootObject(const ns::Value& root);
// nullopt for bytes that are no keyed archive, or that name a class nobody registered.
std::optional<ns::Value> unarchiveObjectWithData(const ns::Data& data);

// The archive written atomically to the file / read from it.
bool archiveRootObject(const ns::Value& root, const std::string& path);
std::optional<ns::Value> unarchiveObjectWithFile(const std::string& path);

}  // namespace PLWAKeyedArchiver
