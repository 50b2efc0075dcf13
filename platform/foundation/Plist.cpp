#include "foundation/Plist.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/FileManager.h"
#include "foundation/Utf8.h"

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

// --- what can be written ---------------------------------------------------------------

// A date as the whole seconds and microseconds after the reference date that the files carry
// (rounded to the microsecond); false outside what 32-bit seconds hold.
bool plistDateParts(const Date& date, int32_t& sec, int32_t& usec) {
  double t = date.secondsSince1970 - kReferenceDateOffset;
  if (!std::isfinite(t) || t < std::numeric_limits<int32_t>::min() ||
      t >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return false;
  double whole = std::trunc(t);
  usec = static_cast<int32_t>(std::llround((t - whole) * 1e6));
  sec = static_cast<int32_t>(whole);
  if (usec >= 1000000 || usec <= -1000000) {
    sec += usec / 1000000;
    usec %= 1000000;
  }
  return true;
}
// The seconds after the reference date as one number (the two parts added as they are: a
// signed fraction keeps negative times exact).
double plistDateSeconds(int32_t sec, int32_t usec) {
  return static_cast<double>(sec) + static_cast<double>(usec) / 1000000;
}

bool plistWritable(const Value& v, int depth) {
  if (depth > kMaxDepth) return false;
  switch (v.type()) {
    case Value::Type::Bool:
    case Value::Type::Integer:
    case Value::Type::Double:
    case Value::Type::Text:
    case Value::Type::Data: return true;
    case Value::Type::Date: {
      int32_t sec, usec;
      return plistDateParts(v.date(), sec, usec);
    }
    case Value::Type::Array:
      for (const Value& item : v.array())
        if (!plistWritable(item, depth + 1)) return false;
      return true;
    case Value::Type::Dictionary:
      for (const auto& [key, item] : v.dictionary())
        if (!plistWritable(item, depth + 1)) return false;
      return true;
    case Value::Type::Null:
    case Value::Type::Object: return false;
  }
  return false;
}

// Texts end at their first NUL, as C strings do in the files' writers.
std::string_view plistText(const std::string& s) {
  size_t nul = s.find('\0');
  return nul == std::string::npos ? std::string_view(s) : std::string_view(s.data(), nul);
}

// A dictionary's entries as written: keys cut at a NUL can meet, and then the later value
// takes the earlier key's place (as setting an item of that name does).
using PlistEntries = std::vector<std::pair<std::string_view, const Value*>>;
const PlistEntries* plistEntriesWithCutKeys(const Dictionary& d, PlistEntries& store) {
  bool cut = false;
  for (const auto& e : d)
    if (e.first.find('\0') != std::string::npos) {
      cut = true;
      break;
    }
  if (!cut) return nullptr;
  store.clear();
  for (const auto& [key, item] : d) {
    const std::string_view k = plistText(key);
    bool replaced = false;
    for (auto& e : store)
      if (e.first == k) {
        e.second = &item;
        replaced = true;
        break;
      }
    if (!replaced) store.emplace_back(k, &item);
  }
  return &store;
}

// --- XML --------------------------------------------------------------------------------
// The layout libplist writes, to the byte: tabs by depth, reals to 17 digits, dates to the
// second, data in base64 lines of 76 columns less the indentation (tabs counted 8, at most 8).

void xmlEscaped(std::string& out, std::string_view s) {
  size_t from = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char* repl = nullptr;
    switch (s[i]) {
      case '&': repl = "&amp;"; break;
      case '<': repl = "&lt;"; break;
      case '>': repl = "&gt;"; break;
      default: continue;
    }
    out.append(s.data() + from, i - from);
    out += repl;
    from = i + 1;
  }
  out.append(s.data() + from, s.size() - from);
}

void xmlReal(std::string& out, double d) {
  if (std::isnan(d)) {
    out += "nan";
  } else if (std::isinf(d)) {
    out += d > 0 ? "+infinity" : "-infinity";
  } else if (d == 0) {
    out += "0.0";
  } else {
    char buf[40];
    int n = std::snprintf(buf, sizeof buf, "%.17g", d);
    for (int i = 0; i < n; ++i) {
      if (buf[i] == ',') buf[i] = '.';  // a locale's decimal comma
      if (buf[i] == '.') break;
    }
    out.append(buf, static_cast<size_t>(n));
  }
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void xmlData(std::string& out, const Data& d, int depth) {
  const int indent = depth > 8 ? 8 : depth;
  const size_t perLine = static_cast<size_t>(76 - 8 * indent) / 4 * 3;  // bytes per line
  out += "<data>\n";
  for (size_t at = 0; at < d.size(); at += perLine) {
    out.append(static_cast<size_t>(indent), '\t');
    const size_t end = std::min(d.size(), at + perLine);
    size_t i = at;
    for (; i + 3 <= end; i += 3) {
      const uint32_t w = static_cast<uint32_t>(d[i]) << 16 | static_cast<uint32_t>(d[i + 1]) << 8 | d[i + 2];
      const char q[4] = {kBase64[w >> 18], kBase64[(w >> 12) & 63], kBase64[(w >> 6) & 63], kBase64[w & 63]};
      out.append(q, 4);
    }
    if (i < end) {
      const uint32_t w = static_cast<uint32_t>(d[i]) << 16 | (i + 1 < end ? static_cast<uint32_t>(d[i + 1]) << 8 : 0);
      const char q[4] = {kBase64[w >> 18], kBase64[(w >> 12) & 63], i + 1 < end ? kBase64[(w >> 6) & 63] : '=', '='};
      out.append(q, 4);
    }
    out += '\n';
  }
  out.append(static_cast<size_t>(depth), '\t');
  out += "</data>";
}

bool xmlDate(std::string& out, const Date& date) {
  int32_t sec, usec;
  if (!plistDateParts(date, sec, usec)) return false;
  const time_t t = static_cast<time_t>(plistDateSeconds(sec, usec)) + static_cast<time_t>(kReferenceDateOffset);
  struct tm tm;
  if (!gmtime_r(&t, &tm)) return false;
  char buf[64];
  size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  out += "<date>";
  out.append(buf, n);
  out += "</date>";
  return true;
}

bool xmlNode(std::string& out, const Value& v, int depth) {
  if (depth > kMaxDepth) return false;
  switch (v.type()) {
    case Value::Type::Bool: out += v.boolValue() ? "<true/>" : "<false/>"; return true;
    case Value::Type::Integer: {
      char buf[32];
      int n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v.integerValue()));
      out += "<integer>";
      out.append(buf, static_cast<size_t>(n));
      out += "</integer>";
      return true;
    }
    case Value::Type::Double:
      out += "<real>";
      xmlReal(out, v.doubleValue());
      out += "</real>";
      return true;
    case Value::Type::Text:
      out += "<string>";
      xmlEscaped(out, plistText(v.text()));
      out += "</string>";
      return true;
    case Value::Type::Data: xmlData(out, v.data(), depth); return true;
    case Value::Type::Date: return xmlDate(out, v.date());
    case Value::Type::Array: {
      const Array& a = v.array();
      if (a.empty()) {
        out += "<array/>";
        return true;
      }
      out += "<array>\n";
      for (const Value& item : a) {
        out.append(static_cast<size_t>(depth + 1), '\t');
        if (!xmlNode(out, item, depth + 1)) return false;
        out += '\n';
      }
      out.append(static_cast<size_t>(depth), '\t');
      out += "</array>";
      return true;
    }
    case Value::Type::Dictionary: {
      const Dictionary& d = v.dictionary();
      if (d.empty()) {
        out += "<dict/>";
        return true;
      }
      out += "<dict>\n";
      auto entry = [&](std::string_view key, const Value& item) {
        out.append(static_cast<size_t>(depth + 1), '\t');
        out += "<key>";
        xmlEscaped(out, key);
        out += "</key>\n";
        out.append(static_cast<size_t>(depth + 1), '\t');
        if (!xmlNode(out, item, depth + 1)) return false;
        out += '\n';
        return true;
      };
      PlistEntries store;
      if (const PlistEntries* cut = plistEntriesWithCutKeys(d, store)) {
        for (const auto& [key, item] : *cut)
          if (!entry(key, *item)) return false;
      } else {
        for (const auto& [key, item] : d)
          if (!entry(key, item)) return false;
      }
      out.append(static_cast<size_t>(depth), '\t');
      out += "</dict>";
      return true;
    }
    case Value::Type::Null:
    case Value::Type::Object: return false;
  }
  return false;
}

// --- binary -------------------------------------------------------------------------------
// bplist00: the objects, then the table of their offsets, then a 32-byte trailer (sizes of an
// offset and of an object reference, the number of objects, the top object, where the table
// starts), all numbers big-endian.

constexpr size_t kBinHeader = 8, kBinTrailer = 32;

uint64_t binUnsigned(const uint8_t* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

class BinaryReader {
 public:
  explicit BinaryReader(std::string_view bytes)
      : b_(reinterpret_cast<const uint8_t*>(bytes.data())), n_(bytes.size()) {}

  bool read(Value& out) {
    if (n_ < kBinHeader + kBinTrailer || std::memcmp(b_, "bplist00", 8) != 0) return false;
    const uint8_t* t = b_ + n_ - kBinTrailer;
    offsetSize_ = t[6], refSize_ = t[7];
    count_ = binUnsigned(t + 8, 8);
    const uint64_t top = binUnsigned(t + 16, 8), table = binUnsigned(t + 24, 8);
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return false;
    if (count_ == 0 || top >= count_ || table < kBinHeader || table >= n_ - kBinTrailer) return false;
    if (count_ > (n_ - kBinTrailer - table) / offsetSize_) return false;  // the table fits
    table_ = b_ + table;
    objectsEnd_ = table;
    // Shared containers may be read more than once; a list whose sharing multiplies it
    // beyond any real file's size is refused.
    budget_ = count_ * 32 + 65536;
    active_.assign(static_cast<size_t>(count_), 0);
    return object(top, out, 0);
  }

 private:
  bool offsetOf(uint64_t ref, uint64_t& off) const {
    if (ref >= count_) return false;
    off = binUnsigned(table_ + ref * offsetSize_, offsetSize_);
    return off >= kBinHeader && off < objectsEnd_;
  }
  // The length after a marker: its low nibble, or the integer object that follows.
  bool length(uint64_t& at, uint8_t nibble, uint64_t& len) const {
    if (nibble != 0xF) {
      len = nibble;
      return true;
    }
    if (at >= objectsEnd_ || (b_[at] & 0xF0) != 0x10) return false;
    const size_t size = size_t{1} << (b_[at] & 0x0F);
    if (size > 8 || at + 1 + size > objectsEnd_) return false;
    len = binUnsigned(b_ + at + 1, size);
    at += 1 + size;
    return true;
  }
  bool span(uint64_t at, uint64_t count, uint64_t unit) const {
    return unit != 0 && count <= (objectsEnd_ - at) / unit;
  }
  bool ref(uint64_t at, uint64_t i, uint64_t& r) const {
    r = binUnsigned(b_ + at + i * refSize_, refSize_);
    return r < count_;
  }

  bool object(uint64_t index, Value& out, int depth) {
    uint64_t at;
    if (depth > kMaxDepth || budget_ == 0 || !offsetOf(index, at)) return false;
    --budget_;
    const uint8_t marker = b_[at++];
    const uint8_t nibble = marker & 0x0F;
    switch (marker >> 4) {
      case 0x0:
        if (marker == 0x08 || marker == 0x09) {
          out = Value(marker == 0x09);
          return true;
        }
        return false;
      case 0x1: {
        const size_t size = size_t{1} << nibble;
        if (nibble > 4 || at + size > objectsEnd_) return false;
        // 16-byte integers carry the value in their low half.
        const uint8_t* p = b_ + at + (size > 8 ? size - 8 : 0);
        out = Value(static_cast<int64_t>(binUnsigned(p, size > 8 ? 8 : size)));
        return true;
      }
      case 0x2: {
        if (nibble == 2 && at + 4 <= objectsEnd_) {
          const uint32_t w = static_cast<uint32_t>(binUnsigned(b_ + at, 4));
          float f;
          std::memcpy(&f, &w, 4);
          out = Value(static_cast<double>(f));
          return true;
        }
        if (nibble == 3 && at + 8 <= objectsEnd_) {
          out = Value(realAt(at));
          return true;
        }
        return false;
      }
      case 0x3:
        if (marker != 0x33 || at + 8 > objectsEnd_) return false;
        out = Value(Date{kReferenceDateOffset + realAt(at)});
        return true;
      case 0x4: {
        uint64_t len;
        if (!length(at, nibble, len) || !span(at, len, 1)) return false;
        out = Value(Data(b_ + at, b_ + at + len));
        return true;
      }
      case 0x5: {
        uint64_t len;
        if (!length(at, nibble, len) || !span(at, len, 1)) return false;
        out = Value(std::string(reinterpret_cast<const char*>(b_ + at), static_cast<size_t>(len)));
        return true;
      }
      case 0x6: {
        uint64_t len;
        if (!length(at, nibble, len) || !span(at, len, 2)) return false;
        out = Value(utf16At(at, len));
        return true;
      }
      case 0x8: {
        const size_t size = static_cast<size_t>(nibble) + 1;
        if (at + size > objectsEnd_) return false;
        out = Value(static_cast<int64_t>(binUnsigned(b_ + at, size)));
        return true;
      }
      case 0xA:
      case 0xC: {  // arrays and sets
        uint64_t len;
        if (!length(at, nibble, len) || !span(at, len, refSize_) || !enter(index)) return false;
        Array a;
        a.reserve(static_cast<size_t>(len));
        bool ok = true;
        for (uint64_t i = 0; i < len && ok; ++i) {
          uint64_t r;
          Value item;
          ok = ref(at, i, r) && object(r, item, depth + 1);
          if (ok) a.push_back(std::move(item));
        }
        leave(index);
        if (!ok) return false;
        out = Value(std::move(a));
        return true;
      }
      case 0xD: {
        uint64_t len;
        if (!length(at, nibble, len) || len > std::numeric_limits<uint64_t>::max() / 2 ||
            !span(at, len * 2, refSize_) || !enter(index))
          return false;
        Dictionary d;
        bool ok = true;
        std::string key;
        for (uint64_t i = 0; i < len && ok; ++i) {
          uint64_t kr, vr;
          Value item;
          ok = ref(at, i, kr) && ref(at, len + i, vr) && keyAt(kr, key) && object(vr, item, depth + 1);
          if (ok) d.set(key, std::move(item));
        }
        leave(index);
        if (!ok) return false;
        out = Value(std::move(d));
        return true;
      }
      default: return false;
    }
  }

  // A container inside itself would never end.
  bool enter(uint64_t index) {
    if (active_[static_cast<size_t>(index)]) return false;
    active_[static_cast<size_t>(index)] = 1;
    return true;
  }
  void leave(uint64_t index) { active_[static_cast<size_t>(index)] = 0; }

  double realAt(uint64_t at) const {
    const uint64_t w = binUnsigned(b_ + at, 8);
    double d;
    std::memcpy(&d, &w, 8);
    return d;
  }
  std::string utf16At(uint64_t at, uint64_t units) const {
    std::string s;
    s.reserve(static_cast<size_t>(units) * 3);
    for (uint64_t i = 0; i < units; ++i) {
      uint32_t u = static_cast<uint32_t>(b_[at + 2 * i]) << 8 | b_[at + 2 * i + 1];
      if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
        const uint32_t lo = static_cast<uint32_t>(b_[at + 2 * i + 2]) << 8 | b_[at + 2 * i + 3];
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
          ++i;
        }
      }
      appendUtf8(s, u);
    }
    return s;
  }
  // Keys are strings.
  bool keyAt(uint64_t index, std::string& key) {
    uint64_t at;
    if (!offsetOf(index, at)) return false;
    const uint8_t marker = b_[at++];
    uint64_t len;
    if ((marker >> 4) == 0x5) {
      if (!length(at, marker & 0x0F, len) || !span(at, len, 1)) return false;
      key.assign(reinterpret_cast<const char*>(b_ + at), static_cast<size_t>(len));
      return true;
    }
    if ((marker >> 4) == 0x6) {
      if (!length(at, marker & 0x0F, len) || !span(at, len, 2)) return false;
      key = utf16At(at, len);
      return true;
    }
    return false;
  }

  const uint8_t* b_;
  size_t n_;
  const uint8_t* table_ = nullptr;
  uint64_t objectsEnd_ = 0, count_ = 0, budget_ = 0;
  size_t offsetSize_ = 0, refSize_ = 0;
  std::vector<uint8_t> active_;
};

class BinaryWriter {
 public:
  bool write(const Value& root, std::string& out) {
    if (!flatten(root, 0)) return false;
    const uint64_t count = objects_.size();
    refSize_ = bytesFor(count - 1);
    out.reserve(out.size() + estimate_ + count * (refSize_ + 4) + kBinTrailer);
    out.assign("bplist00");
    std::vector<uint64_t> offsets(static_cast<size_t>(count));
    for (size_t i = 0; i < objects_.size(); ++i) {
      offsets[i] = out.size();
      emit(objects_[i], out);
    }
    const uint64_t table = out.size();
    const size_t offsetSize = bytesFor(table);
    for (uint64_t off : offsets) put(out, off, offsetSize);
    out.append(6, '\0');
    out += static_cast<char>(offsetSize);
    out += static_cast<char>(refSize_);
    put(out, count, 8);
    put(out, 0, 8);  // the top object comes first
    put(out, table, 8);
    return true;
  }

 private:
  // One object of the list: a value (a container, or a scalar written as it stands), or a
  // text of its own (keys and texts, each written once however often they occur).
  struct Object {
    const Value* value = nullptr;
    std::string_view text;
    size_t children = 0;  // where the container's references start in refs_
    size_t count = 0;     // a dictionary's entries as written
  };

  static size_t bytesFor(uint64_t v) {
    if (v <= 0xFF) return 1;
    if (v <= 0xFFFF) return 2;
    if (v <= 0xFFFFFFFFull) return 4;
    return 8;
  }
  static void put(std::string& out, uint64_t v, size_t size) {
    for (size_t i = size; i-- > 0;) out += static_cast<char>(v >> (8 * i));
  }

  uint64_t textObject(std::string_view s) {
    auto [it, added] = texts_.try_emplace(s, objects_.size());
    if (added) {
      Object o;
      o.text = s;
      objects_.push_back(o);
      estimate_ += s.size() * 2 + 9;
    }
    return it->second;
  }

  // A number, date or data block equal to one already listed is that object again.
  bool scalarSeen(const Value& v) {
    std::unordered_map<uint64_t, uint64_t>* seen = nullptr;
    uint64_t bits = 0;
    switch (v.type()) {
      case Value::Type::Bool: seen = &bools_, bits = v.boolValue() ? 1 : 0; break;
      case Value::Type::Integer: seen = &integers_, bits = static_cast<uint64_t>(v.integerValue()); break;
      case Value::Type::Double: {
        const double d = v.doubleValue();
        std::memcpy(&bits, &d, 8);
        seen = &reals_;
        break;
      }
      case Value::Type::Date: {
        int32_t sec, usec;
        if (!plistDateParts(v.date(), sec, usec)) return false;
        const double d = plistDateSeconds(sec, usec);
        std::memcpy(&bits, &d, 8);
        seen = &dates_;
        break;
      }
      case Value::Type::Data: {
        const Data& d = v.data();
        auto [it, added] = data_.try_emplace(std::string_view(reinterpret_cast<const char*>(d.data()), d.size()),
                                             objects_.size());
        last_ = it->second;
        return !added;
      }
      default: return false;
    }
    auto [it, added] = seen->try_emplace(bits, objects_.size());
    last_ = it->second;
    return !added;
  }

  // Numbers the objects, containers before their contents, and notes each container's
  // references. last_ is the number the value got.
  bool flatten(const Value& v, int depth) {
    if (depth > kMaxDepth) return false;
    if (v.isText()) {
      last_ = textObject(plistText(v.text()));
      return true;
    }
    if (scalarSeen(v)) return true;
    const size_t index = objects_.size();
    last_ = index;
    Object o;
    o.value = &v;
    objects_.push_back(o);
    switch (v.type()) {
      case Value::Type::Bool:
      case Value::Type::Integer:
      case Value::Type::Double:
        estimate_ += 9;
        return true;
      case Value::Type::Data:
        estimate_ += v.data().size() + 9;
        return true;
      case Value::Type::Date: {
        int32_t sec, usec;
        estimate_ += 9;
        return plistDateParts(v.date(), sec, usec);
      }
      case Value::Type::Array: {
        const Array& a = v.array();
        const size_t first = refs_.size();
        objects_[index].children = first;
        refs_.resize(first + a.size());
        for (size_t i = 0; i < a.size(); ++i) {
          if (!flatten(a[i], depth + 1)) return false;
          refs_[first + i] = last_;
        }
        estimate_ += 9;
        last_ = index;
        return true;
      }
      case Value::Type::Dictionary: {
        const Dictionary& d = v.dictionary();
        PlistEntries store;
        const PlistEntries* cut = plistEntriesWithCutKeys(d, store);
        const size_t n = cut ? cut->size() : d.size();
        const size_t first = refs_.size();
        objects_[index].children = first;
        objects_[index].count = n;
        refs_.resize(first + 2 * n);
        size_t i = 0;
        auto entry = [&](std::string_view key, const Value& item) {
          refs_[first + i] = textObject(key);
          if (!flatten(item, depth + 1)) return false;
          refs_[first + n + i] = last_;
          ++i;
          return true;
        };
        if (cut) {
          for (const auto& [key, item] : *cut)
            if (!entry(key, *item)) return false;
        } else {
          for (const auto& [key, item] : d)
            if (!entry(plistText(key), item)) return false;
        }
        estimate_ += 9;
        last_ = index;
        return true;
      }
      case Value::Type::Text:
      case Value::Type::Null:
      case Value::Type::Object: return false;
    }
    return false;
  }

  static void marker(std::string& out, uint8_t kind, uint64_t len) {
    if (len < 15) {
      out += static_cast<char>(kind << 4 | len);
      return;
    }
    out += static_cast<char>(kind << 4 | 0x0F);
    const size_t size = bytesFor(len);
    out += static_cast<char>(0x10 | (size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3));
    put(out, len, size);
  }
  static void real(std::string& out, uint8_t markerByte, double d) {
    uint64_t w;
    std::memcpy(&w, &d, 8);
    out += static_cast<char>(markerByte);
    put(out, w, 8);
  }

  void emit(const Object& o, std::string& out) const {
    if (!o.value) {
      textBytes(o.text, out);
      return;
    }
    const Value& v = *o.value;
    switch (v.type()) {
      case Value::Type::Bool: out += static_cast<char>(v.boolValue() ? 0x09 : 0x08); return;
      case Value::Type::Integer: {
        const int64_t i = v.integerValue();
        const uint64_t u = static_cast<uint64_t>(i);
        // Negative numbers take all eight bytes (the readers take eight as signed).
        const size_t size = i < 0 ? 8 : bytesFor(u);
        out += static_cast<char>(0x10 | (size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3));
        put(out, u, size);
        return;
      }
      case Value::Type::Double: real(out, 0x23, v.doubleValue()); return;
      case Value::Type::Date: {
        int32_t sec = 0, usec = 0;
        plistDateParts(v.date(), sec, usec);
        real(out, 0x33, plistDateSeconds(sec, usec));
        return;
      }
      case Value::Type::Data: {
        const Data& d = v.data();
        marker(out, 0x4, d.size());
        out.append(reinterpret_cast<const char*>(d.data()), d.size());
        return;
      }
      case Value::Type::Array: {
        const size_t n = v.array().size();
        marker(out, 0xA, n);
        for (size_t i = 0; i < n; ++i) put(out, refs_[o.children + i], refSize_);
        return;
      }
      case Value::Type::Dictionary: {
        const size_t n = o.count;
        marker(out, 0xD, n);
        for (size_t i = 0; i < 2 * n; ++i) put(out, refs_[o.children + i], refSize_);
        return;
      }
      default: return;
    }
  }

  // ASCII as it is, anything else as UTF-16 (a byte that is no UTF-8 becomes U+FFFD).
  static void textBytes(std::string_view s, std::string& out) {
    bool ascii = true;
    for (unsigned char c : s)
      if (c >= 0x80) {
        ascii = false;
        break;
      }
    if (ascii) {
      marker(out, 0x5, s.size());
      out.append(s.data(), s.size());
      return;
    }
    std::u16string units;
    units.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
      const unsigned char c = static_cast<unsigned char>(s[i]);
      uint32_t cp = 0xFFFD;
      size_t len = 1;
      if (c < 0x80) {
        cp = c;
      } else if (c >= 0xC2 && c < 0xF5) {
        const size_t need = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        uint32_t v = c & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
        size_t k = 1;
        for (; k < need && i + k < s.size(); ++k) {
          const unsigned char d = static_cast<unsigned char>(s[i + k]);
          if ((d & 0xC0) != 0x80) break;
          v = v << 6 | (d & 0x3F);
        }
        const uint32_t least = need == 2 ? 0x80 : need == 3 ? 0x800 : 0x10000;
        if (k == need && v >= least && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
          cp = v;
          len = need;
        }
      }
      if (cp >= 0x10000) {
        units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        units += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        units += static_cast<char16_t>(cp);
      }
      i += len;
    }
    marker(out, 0x6, units.size());
    for (char16_t u : units) {
      out += static_cast<char>(u >> 8);
      out += static_cast<char>(u & 0xFF);
    }
  }

  std::vector<Object> objects_;
  std::vector<uint64_t> refs_;
  std::unordered_map<std::string_view, uint64_t> texts_, data_;
  std::unordered_map<uint64_t, uint64_t> bools_, integers_, reals_, dates_;
  uint64_t last_ = 0;
  size_t refSize_ = 1;
  size_t estimate_ = 0;
};

bool looksBinary(std::string_view b) { return b.size() >= 8 && b.substr(0, 6) == "bplist"; }

}  // namespace

bool isPlistValue(const Value& v) { return plistWritable(v, 0); }

std::optional<Value> plistFromBytes(std::string_view bytes, PlistFormat* format) {
  if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  if (looksBinary(bytes)) {
    Value out;
    if (!BinaryReader(bytes).read(out)) return std::nullopt;
    if (format) *format = PlistFormat::Binary;
    return out;
  }
  // A UTF-8 byte-order mark is legal before the XML declaration.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  plist_t root = nullptr;
  plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  PlistPtr holder(root);
  if (!root) return std::nullopt;
  Value out;
  if (!fromPlist(root, out, 0)) return std::nullopt;
  if (format) *format = PlistFormat::Xml;
  return out;
}

std::optional<Value> readPlistFile(const std::string& path, PlistFormat* format) {
  auto bytes = readFileText(path);
  if (!bytes) return std::nullopt;
  return plistFromBytes(*bytes, format);
}

std::optional<std::string> plistToXml(const Value& v) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n";
  if (!xmlNode(out, v, 0)) return std::nullopt;
  out += "\n</plist>\n";
  return out;
}

namespace {
std::optional<std::string> plistToBinaryText(const Value& v) {
  std::string out;
  if (!BinaryWriter().write(v, out)) return std::nullopt;
  return out;
}
}  // namespace

std::optional<Data> plistToBinary(const Value& v) {
  auto bin = plistToBinaryText(v);
  if (!bin) return std::nullopt;
  return Data(reinterpret_cast<const uint8_t*>(bin->data()), reinterpret_cast<const uint8_t*>(bin->data()) + bin->size());
}

bool writePlistFile(const std::string& path, const Value& v, PlistFormat format, bool atomically) {
  if (format == PlistFormat::Binary) {
    auto bin = plistToBinaryText(v);
    return bin && writeFile(path, *bin, atomically);
  }
  auto xml = plistToXml(v);
  return xml && writeFile(path, *xml, atomically);
}

}  // namespace ns
