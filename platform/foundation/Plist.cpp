#include "foundation/Plist.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "foundation/FileManager.h"

namespace ns {
namespace {

constexpr int kMaxDepth = 512;

struct PlistDeleter {
  void operator()(plist_t p) const {
    if (p) plist_free(p);
  }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

bool fromPlist(plist_t node, Value& out, int depth) {
  if (!node || depth > kMaxDepth) return false;
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      out = Value(b != 0);
      return true;
    }
    case PLIST_UINT: {
      uint64_t u = 0;
      plist_get_uint_val(node, &u);
      // libplist keeps signed values as their 64-bit pattern.
      out = Value(static_cast<int64_t>(u));
      return true;
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      out = Value(d);
      return true;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
      uint64_t len = 0;
      const char* s = plist_get_string_ptr(node, &len);
      out = Value(std::string(s ? s : "", s ? len : 0));
      return true;
    }
    case PLIST_DATA: {
      uint64_t len = 0;
      const char* p = plist_get_data_ptr(node, &len);
      out = Value(Data(reinterpret_cast<const uint8_t*>(p), reinterpret_cast<const uint8_t*>(p) + len));
      return true;
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      // libplist answers the whole seconds cut toward zero and the fraction without its
      // sign; the sign is the one of the seconds (a moment within the second before the
      // reference date reads as after it).
      double fraction = std::fabs(static_cast<double>(usec)) / 1e6;
      out = Value(Date{kReferenceDateOffset + sec + (sec < 0 ? -fraction : fraction)});
      return true;
    }
    case PLIST_UID: {
      uint64_t u = 0;
      plist_get_uid_val(node, &u);
      out = Value(static_cast<int64_t>(u));
      return true;
    }
    case PLIST_ARRAY: {
      Array a;
      uint32_t n = plist_array_get_size(node);
      a.reserve(n);
      // The iterator walks the child list once; indexing would walk it for every item.
      plist_array_iter it = nullptr;
      plist_array_new_iter(node, &it);
      bool ok = true;
      for (uint32_t i = 0; i < n && ok; ++i) {
        plist_t child = nullptr;
        plist_array_next_item(node, it, &child);
        Value item;
        ok = fromPlist(child, item, depth + 1);
        if (ok) a.push_back(std::move(item));
      }
      std::free(it);
      if (!ok) return false;
      out = Value(std::move(a));
      return true;
    }
    case PLIST_DICT: {
      Dictionary d;
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      bool ok = true;
      for (;;) {
        char* key = nullptr;
        plist_t val = nullptr;
        plist_dict_next_item(node, it, &key, &val);
        if (!val) {
          std::free(key);
          break;
        }
        Value item;
        ok = fromPlist(val, item, depth + 1);
        if (ok) d.set(key ? key : "", std::move(item));
        std::free(key);
        if (!ok) break;
      }
      std::free(it);
      if (!ok) return false;
      out = Value(std::move(d));
      return true;
    }
    default:
      return false;
  }
}

plist_t toPlist(const Value& v, int depth) {
  if (depth > kMaxDepth) return nullptr;
  switch (v.type()) {
    case Value::Type::Bool: return plist_new_bool(v.boolValue() ? 1 : 0);
    case Value::Type::Integer: return plist_new_uint(static_cast<uint64_t>(v.integerValue()));
    case Value::Type::Double: return plist_new_real(v.doubleValue());
    case Value::Type::Text: return plist_new_string(v.text().c_str());
    case Value::Type::Data: {
      const Data& d = v.data();
      return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
    }
    case Value::Type::Date: {
      double t = v.date().secondsSince1970 - kReferenceDateOffset;
      if (!std::isfinite(t) || t < std::numeric_limits<int32_t>::min() ||
          t >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return nullptr;
      // libplist adds the two parts as they are: a signed fraction keeps negative times exact.
      double whole = std::trunc(t);
      int32_t usec = static_cast<int32_t>(std::llround((t - whole) * 1e6));
      int32_t sec = static_cast<int32_t>(whole);
      if (usec >= 1000000 || usec <= -1000000) {
        sec += usec / 1000000;
        usec %= 1000000;
      }
      return plist_new_date(sec, usec);
    }
    case Value::Type::Array: {
      PlistPtr a(plist_new_array());
      for (const Value& item : v.array()) {
        plist_t p = toPlist(item, depth + 1);
        if (!p) return nullptr;
        plist_array_append_item(a.get(), p);
      }
      return a.release();
    }
    case Value::Type::Dictionary: {
      PlistPtr d(plist_new_dict());
      for (const auto& [key, item] : v.dictionary()) {
        plist_t p = toPlist(item, depth + 1);
        if (!p) return nullptr;
        plist_dict_set_item(d.get(), key.c_str(), p);
      }
      return d.release();
    }
    case Value::Type::Null:
    case Value::Type::Object:
      return nullptr;
  }
  return nullptr;
}

bool looksBinary(std::string_view b) { return b.size() >= 8 && b.substr(0, 6) == "bplist"; }

}  // namespace

bool isPlistValue(const Value& v) {
  PlistPtr p(toPlist(v, 0));
  return p != nullptr;
}

std::optional<Value> plistFromBytes(std::string_view bytes, PlistFormat* format) {
  if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  plist_t root = nullptr;
  const bool binary = looksBinary(bytes);
  if (binary) {
    plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  } else {
    // A UTF-8 byte-order mark is legal before the XML declaration.
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  }
  PlistPtr holder(root);
  if (!root) return std::nullopt;
  Value out;
  if (!fromPlist(root, out, 0)) return std::nullopt;
  if (format) *format = binary ? PlistFormat::Binary : PlistFormat::Xml;
  return out;
}

std::optional<Value> readPlistFile(const std::string& path, PlistFormat* format) {
  auto bytes = readFileText(path);
  if (!bytes) return std::nullopt;
  return plistFromBytes(*bytes, format);
}

std::optional<std::string> plistToXml(const Value& v) {
  PlistPtr p(toPlist(v, 0));
  if (!p) return std::nullopt;
  char* xml = nullptr;
  uint32_t len = 0;
  plist_to_xml(p.get(), &xml, &len);
  if (!xml) return std::nullopt;
  std::string out(xml, len);
  plist_to_xml_free(xml);
  return out;
}

std::optional<Data> plistToBinary(const Value& v) {
  PlistPtr p(toPlist(v, 0));
  if (!p) return std::nullopt;
  char* bin = nullptr;
  uint32_t len = 0;
  plist_to_bin(p.get(), &bin, &len);
  if (!bin) return std::nullopt;
  Data out(reinterpret_cast<uint8_t*>(bin), reinterpret_cast<uint8_t*>(bin) + len);
  plist_to_bin_free(bin);
  return out;
}

bool writePlistFile(const std::string& path, const Value& v, PlistFormat format, bool atomically) {
  if (format == PlistFormat::Binary) {
    auto bin = plistToBinary(v);
    return bin && writeFile(path, *bin, atomically);
  }
  auto xml = plistToXml(v);
  return xml && writeFile(path, *xml, atomically);
}

}  // namespace ns
