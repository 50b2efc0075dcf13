/*
 * Turns a tree of values into a binary property list in the keyed archive layout and back. The
 * writer flattens the tree into one table whose entries name each other by number, and the reader
 * follows those numbers from the root. Records take part through PLWACoding; to be read back,
 * their class must first be registered under the name written in the archive. That registry is
 * shared and guarded by a mutex. One value that cannot be written or read fails the whole call, so
 * no partial tree is returned.
 */
#include "PLWAKeyedArchiver.h"

#include <plist/plist.h>

#include <cmath>
#include <map>
#include <mutex>

#include "foundation/FileManager.h"
#include "foundation/Plist.h"

namespace {

// Frees a node that has no parent yet. A libplist container owns its items, so a node held this
// way must be released when it is handed to one, or it would be freed twice.
struct PLWAPlistFree {
  void operator()(plist_t p) const {
    if (p) plist_free(p);
  }
};
using PLWAPlistPtr = std::unique_ptr<void, PLWAPlistFree>;

// A static inside a function is built on first use, so classes can be registered from static
// initialisers of other files, whatever order those run in.
std::mutex& plwaArchiveMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, PLWAKeyedArchiver::Maker>& plwaArchiveClasses() {
  static std::map<std::string, PLWAKeyedArchiver::Maker> classes;
  return classes;
}

// Bounds the recursion of both writer and reader. The root has depth 0, so depths 0 to 128 pass
// and 129 fails.
constexpr int kPLWAArchiveMaxDepth = 128;
// Entries may be shared, so a small file can name a huge tree: reading stops past this many.
constexpr size_t kPLWAArchiveMaxDecodes = 200000;

// Builds the "$objects" table; each encode returns the UID of the value's entry.
class PLWAArchiveWriter {
 public:
  // Entry 0 is the null marker, so number 0 means null and the first real value gets number 1.
  PLWAArchiveWriter() : objects_(plist_new_array()) { plist_array_append_item(objects_.get(), plist_new_string("$null")); }

  // Children are encoded while their container's place is held. For the array ["a"] the array
  // reserves 1, the text becomes 2, the class entry 3, and then place 1 is filled; the result is
  // 1. Objects are not remembered, so one reached twice is written twice, and a cycle ends at the
  // depth limit with nullopt.
  std::optional<uint64_t> encode(const ns::Value& v, int depth) {
    if (depth > kPLWAArchiveMaxDepth) return std::nullopt;
    switch (v.type()) {
      case ns::Value::Type::Null: return 0;
      case ns::Value::Type::Bool: return append(plist_new_bool(v.boolValue()));
      case ns::Value::Type::Integer: return append(plist_new_uint(static_cast<uint64_t>(v.integerValue())));
      case ns::Value::Type::Double:
        // Infinity and NaN are refused, which fails the whole archive.
        if (!std::isfinite(v.doubleValue())) return std::nullopt;
        return append(plist_new_real(v.doubleValue()));
      case ns::Value::Type::Text: return text(v.text());
      case ns::Value::Type::Data: {
        const auto& d = v.data();
        return append(plist_new_data(reinterpret_cast<const char*>(d.data()), d.size()));
      }
      case ns::Value::Type::Date: {
        plist_t o = plist_new_dict();
        // Stored relative to the platform's reference date; the reader adds the same offset back.
        plist_dict_set_item(o, "NS.time", plist_new_real(v.date().secondsSince1970 - ns::kReferenceDateOffset));
        plist_dict_set_item(o, "$class", plist_new_uid(classRef({"NSDate"})));
        return append(o);
      }
      case ns::Value::Type::Array: {
        uint64_t self = reserve();
        // Held by a smart pointer so the early return below frees the list.
        PLWAPlistPtr refs(plist_new_array());
        for (const auto& e : v.array()) {
          auto r = encode(e, depth + 1);
          if (!r) return std::nullopt;
          plist_array_append_item(refs.get(), plist_new_uid(*r));
        }
        plist_t o = plist_new_dict();
        plist_dict_set_item(o, "NS.objects", refs.release());
        plist_dict_set_item(o, "$class", plist_new_uid(classRef({"NSMutableArray", "NSArray"})));
        return fill(self, o);
      }
      case ns::Value::Type::Dictionary: {
        uint64_t self = reserve();
        PLWAPlistPtr keys(plist_new_array()), values(plist_new_array());
        for (const auto& [k, e] : v.dictionary()) {
          // The value is encoded before its key, so {"a": 1} gives the dictionary 1, the number 2,
          // the key 3 and the class 4. Both lists grow together, which keeps key and value at the
          // same position.
          auto r = encode(e, depth + 1);
          if (!r) return std::nullopt;
          plist_array_append_item(keys.get(), plist_new_uid(text(k)));
          plist_array_append_item(values.get(), plist_new_uid(*r));
        }
        plist_t o = plist_new_dict();
        plist_dict_set_item(o, "NS.keys", keys.release());
        plist_dict_set_item(o, "NS.objects", values.release());
        plist_dict_set_item(o, "$class", plist_new_uid(classRef({"NSMutableDictionary", "NSDictionary"})));
        return fill(self, o);
      }
      case ns::Value::Type::Object: {
        // Only objects that implement PLWACoding can be written.
        auto record = std::dynamic_pointer_cast<PLWACoding>(v.object());
        if (!record) return std::nullopt;
        uint64_t self = reserve();
        ns::Dictionary fields;
        record->encodeWithCoder(fields);
        PLWAPlistPtr o(plist_new_dict());
        for (const auto& [k, e] : fields) {
          auto r = encode(e, depth + 1);
          if (!r) return std::nullopt;
          // A record's fields sit directly in its entry beside "$class", not in key and value
          // lists, so a field of that name would be overwritten.
          plist_dict_set_item(o.get(), k.c_str(), plist_new_uid(*r));
        }
        plist_dict_set_item(o.get(), "$class", plist_new_uid(classRef(record->archiveClassChain())));
        return fill(self, o.release());
      }
    }
    return std::nullopt;
  }

  // Gives the table away to the archive, so a writer can finish only once and must not encode
  // afterwards.
  std::optional<ns::Data> finish(uint64_t root) {
    PLWAPlistPtr top(plist_new_dict());
    plist_dict_set_item(top.get(), "root", plist_new_uid(root));
    PLWAPlistPtr archive(plist_new_dict());
    plist_dict_set_item(archive.get(), "$version", plist_new_uint(100000));
    plist_dict_set_item(archive.get(), "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(archive.get(), "$top", top.release());
    plist_dict_set_item(archive.get(), "$objects", objects_.release());
    char* bin = nullptr;
    uint32_t len = 0;
    plist_to_bin(archive.get(), &bin, &len);
    if (!bin) return std::nullopt;
    // The bytes are copied before libplist's buffer is freed.
    ns::Data out(reinterpret_cast<uint8_t*>(bin), reinterpret_cast<uint8_t*>(bin) + len);
    plist_to_bin_free(bin);
    return out;
  }

 private:
  uint64_t append(plist_t node) {
    plist_array_append_item(objects_.get(), node);
    return plist_array_get_size(objects_.get()) - 1;
  }
  // A place for a container, so its entry comes before its members (as the platform writes).
  uint64_t reserve() { return append(plist_new_string("$null")); }
  // Replaces the placeholder in the same position, so numbers already given out stay valid.
  uint64_t fill(uint64_t index, plist_t node) {
    plist_array_set_item(objects_.get(), node, static_cast<uint32_t>(index));
    return index;
  }
  // Equal texts share one entry, whether they are keys or values.
  uint64_t text(const std::string& s) {
    auto it = texts_.find(s);
    if (it != texts_.end()) return it->second;
    uint64_t r = append(plist_new_string(s.c_str()));
    texts_[s] = r;
    return r;
  }
  // Class entries are shared by the first name alone: the chain given first under a name is the
  // one kept. {"NSDate"} is written as the list NSDate, NSObject; an empty chain becomes NSObject.
  uint64_t classRef(std::vector<std::string> chain) {
    const std::string name = chain.empty() ? std::string("NSObject") : chain.front();
    auto it = classes_.find(name);
    if (it != classes_.end()) return it->second;
    chain.push_back("NSObject");
    plist_t c = plist_new_dict();
    plist_t list = plist_new_array();
    for (const auto& n : chain) plist_array_append_item(list, plist_new_string(n.c_str()));
    plist_dict_set_item(c, "$classes", list);
    plist_dict_set_item(c, "$classname", plist_new_string(name.c_str()));
    uint64_t r = append(c);
    classes_[name] = r;
    return r;
  }

  PLWAPlistPtr objects_;
  std::map<std::string, uint64_t> texts_, classes_;
};

// An entry's number: a UID (as archives carry them), or an integer (archives written as
// plain numbers by older versions).
std::optional<uint64_t> plwaArchiveRef(const ns::Value& ref) {
  if (auto u = ref.uidValue()) return u;
  // Negative numbers and those beyond the signed range cannot be entry numbers.
  if (ref.isInteger() && !ref.isLargeUnsigned() && ref.integerValue() >= 0) return static_cast<uint64_t>(ref.integerValue());
  return std::nullopt;
}

// Reads entries of the "$objects" table.
class PLWAArchiveReader {
 public:
  // Keeps a reference, not a copy, so the array must outlive the reader.
  explicit PLWAArchiveReader(const ns::Array& objects) : objects_(objects) {}

  std::optional<ns::Value> decode(const ns::Value& ref, int depth) {
    const auto r = plwaArchiveRef(ref);
    // The count runs over the reader's whole life, so an entry named many times counts each time.
    // An entry that contains itself ends at the depth limit.
    if (!r || depth > kPLWAArchiveMaxDepth || ++decodes_ > kPLWAArchiveMaxDecodes) return std::nullopt;
    if (*r >= objects_.size()) return std::nullopt;
    const size_t i = static_cast<size_t>(*r);
    const ns::Value& entry = objects_[i];
    // Only entry 0 stands for null; the text "$null" at another position is read as ordinary text.
    if (i == 0 && entry.isText() && entry.text() == "$null") return ns::Value();
    const auto* d = entry.ifDictionary();
    if (!d) return entry;  // a text, number, boolean or data kept inline
    auto cls = className(d->get("$class"));
    if (!cls) return std::nullopt;
    // Sets come back as arrays, in the order stored.
    if (*cls == "NSArray" || *cls == "NSMutableArray" || *cls == "NSSet" || *cls == "NSMutableSet") {
      ns::Array out;
      for (const auto& r : d->get("NS.objects").array()) {
        auto v = decode(r, depth + 1);
        if (!v) return std::nullopt;
        out.push_back(std::move(*v));
      }
      return ns::Value(std::move(out));
    }
    if (*cls == "NSDictionary" || *cls == "NSMutableDictionary") {
      const auto& keys = d->get("NS.keys").array();
      const auto& values = d->get("NS.objects").array();
      // Keys and values pair up by position, so lists of unequal length are refused, as are keys
      // that are not texts.
      if (keys.size() != values.size()) return std::nullopt;
      ns::Dictionary out;
      for (size_t k = 0; k < keys.size(); ++k) {
        auto key = decode(keys[k], depth + 1);
        auto value = decode(values[k], depth + 1);
        if (!key || !key->isText() || !value) return std::nullopt;
        out.set(key->text(), std::move(*value));
      }
      return ns::Value(std::move(out));
    }
    // The platform's text, date and data entries hold their content inline, so these fields are
    // not followed as entry numbers.
    if (*cls == "NSString" || *cls == "NSMutableString") return ns::Value(d->get("NS.string").stringValue());
    if (*cls == "NSDate" || *cls == "NSMutableDate")
      return ns::Value(ns::Date{d->get("NS.time").doubleValue() + ns::kReferenceDateOffset});
    if (*cls == "NSData" || *cls == "NSMutableData") return d->get("NS.data");
    PLWAKeyedArchiver::Maker maker;
    {
      // The maker is copied under the lock and called after it is released, so a maker that
      // registers classes itself does not deadlock on this non-recursive mutex.
      std::lock_guard<std::mutex> lock(plwaArchiveMutex());
      auto it = plwaArchiveClasses().find(*cls);
      if (it != plwaArchiveClasses().end()) maker = it->second;
    }
    if (!maker) return std::nullopt;
    ns::ObjectRef object = maker();
    auto record = std::dynamic_pointer_cast<PLWACoding>(object);
    if (!record) return std::nullopt;
    ns::Dictionary fields;
    for (const auto& [k, r] : *d) {
      // "$class" names the class entry, which is not a field of the record.
      if (k == "$class") continue;
      auto v = decode(r, depth + 1);
      if (!v) return std::nullopt;
      fields.set(k, std::move(*v));
    }
    // The record is filled only once every field has been decoded.
    record->initWithCoder(fields);
    return ns::Value(object);
  }

 private:
  std::optional<std::string> className(const ns::Value& ref) const {
    const auto i = plwaArchiveRef(ref);
    // Entry 0 is the null marker and cannot describe a class.
    if (!i || *i == 0 || *i >= objects_.size()) return std::nullopt;
    const ns::Value& c = objects_[static_cast<size_t>(*i)];
    const ns::Value* name = c.isDictionary() ? c.dictionary().find("$classname") : nullptr;
    if (!name || !name->isText()) return std::nullopt;
    return name->text();
  }
  const ns::Array& objects_;
  size_t decodes_ = 0;
};

}  // namespace

namespace PLWAKeyedArchiver {

// A second registration under the same name replaces the first. The result is true in every case,
// which lets a call initialise a static variable.
bool registerClass(const std::string& className, Maker maker) {
  std::lock_guard<std::mutex> lock(plwaArchiveMutex());
  plwaArchiveClasses()[className] = std::move(maker);
  return true;
}

std::optional<ns::Data> archivedDataWithRootObject(const ns::Value& root) {
  PLWAArchiveWriter writer;
  auto r = writer.encode(root, 0);
  if (!r) return std::nullopt;
  return writer.finish(*r);
}

// An archived null comes back as a present but null value; nullopt means the data could not be
// read as an archive.
std::optional<ns::Value> unarchiveObjectWithData(const ns::Data& data) {
  auto plist = ns::plistFromBytes(data);
  if (!plist || !plist->isDictionary()) return std::nullopt;
  const ns::Dictionary& archive = plist->dictionary();
  if (archive.get("$archiver").stringValue() != "NSKeyedArchiver") return std::nullopt;
  const ns::Value& objects = archive.get("$objects");
  if (!objects.isArray()) return std::nullopt;
  const ns::Value* root = archive.get("$top").dictionary().find("root");
  if (!root) return std::nullopt;
  // The table belongs to the parsed list above, which lives until decoding is done.
  PLWAArchiveReader reader(objects.array());
  return reader.decode(*root, 0);
}

// When encoding fails nothing is written, so a file already at the path stays as it was.
bool archiveRootObject(const ns::Value& root, const std::string& path) {
  auto data = archivedDataWithRootObject(root);
  return data && ns::writeFile(path, *data, true);
}

// A missing file and an unreadable archive both give nullopt, so callers cannot tell them apart.
std::optional<ns::Value> unarchiveObjectWithFile(const std::string& path) {
  auto data = ns::FileManager::contentsAtPath(path);
  if (!data) return std::nullopt;
  return unarchiveObjectWithData(*data);
}

}  // namespace PLWAKeyedArchiver
