/*
 * Implements a dynamic value and its insertion-ordered dictionary: lookup, conversion between
 * kinds, equality, printing and lenient parsing of numbers in text. A dictionary keeps its entries
 * in a vector and, past a small size, a hash index from key to position, which must be kept in
 * step with the vector or dropped. Reads of a value that holds another kind give a zero, an empty
 * or a shared null, so chained reads need no checks in between. Conversions of text go through the
 * parsing functions at the end, and containers print by recursion through describe(). The array
 * read guard is one atomic pointer for the process, with a flag per thread.
 */
#include "foundation/Value.h"

#include <atomic>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <tuple>

namespace ns {

// ---------------------------------------------------------------- Dictionary

Dictionary::Dictionary(std::initializer_list<Entry> init) {
  entries_.reserve(init.size());
  for (const auto& e : init) set(e.first, e.second);
}

// Looks for a repeated key before accepting the vector as it is. Up to the threshold it compares
// pairs and needs no index; above it, building the index finds repeats on the way. The keys a, b,
// a fail at i = 2, j = 0 and are merged into a (with the last value), b.
Dictionary::Dictionary(std::vector<Entry> entries) : entries_(std::move(entries)) {
  const size_t n = entries_.size();
  bool repeated = false;
  if (n <= kIndexThreshold) {
    for (size_t i = 1; i < n && !repeated; ++i)
      for (size_t j = 0; j < i; ++j)
        if (entries_[i].first == entries_[j].first) {
          repeated = true;
          break;
        }
  } else {
    index_ = std::make_unique<Index>();
    index_->reserve(n);
    // emplace() reports false for a key already present, which ends the loop with the index only
    // partly filled.
    for (size_t i = 0; i < n && !repeated; ++i) repeated = !index_->emplace(entries_[i].first, i).second;
  }
  if (!repeated) return;
  // Rare: keys given twice are merged the way set() merges them.
  std::vector<Entry> given = std::move(entries_);
  // A moved-from vector has no promised content, so it is emptied explicitly before set() appends
  // to it.
  entries_.clear();
  // The index refers to positions in the old vector; left in place, it would mislead the lookups
  // set() makes.
  index_.reset();
  for (auto& e : given) set(e.first, std::move(e.second));
}

// The index holds positions and its own copies of the keys, not pointers into the entries, so a
// plain copy of it fits the copied vector.
Dictionary::Dictionary(const Dictionary& o)
    : entries_(o.entries_), index_(o.index_ ? std::make_unique<Index>(*o.index_) : nullptr) {}
Dictionary::Dictionary(Dictionary&&) noexcept = default;
Dictionary& Dictionary::operator=(const Dictionary& o) {
  if (this != &o) {
    entries_ = o.entries_;
    index_ = o.index_ ? std::make_unique<Index>(*o.index_) : nullptr;
  }
  return *this;
}
Dictionary& Dictionary::operator=(Dictionary&&) noexcept = default;
Dictionary::~Dictionary() = default;

// The absence of an index is what selects the linear scan, so an index must never exist half built
// or out of date here. The transparent hash lets the map be searched by view without making a
// string.
size_t Dictionary::position(std::string_view key) const {
  if (!index_) {
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].first == key) return i;
    return entries_.size();
  }
  auto it = index_->find(key);
  return it == index_->end() ? entries_.size() : it->second;
}

const Value* Dictionary::find(std::string_view key) const {
  size_t i = position(key);
  return i < entries_.size() ? &entries_[i].second : nullptr;
}

// The pointer lasts only until entries are added or removed, since either may move the vector's
// elements.
Value* Dictionary::find(std::string_view key) {
  size_t i = position(key);
  return i < entries_.size() ? &entries_[i].second : nullptr;
}

const Value& Dictionary::get(std::string_view key) const {
  const Value* v = find(key);
  return v ? *v : Value::null();
}

Value& Dictionary::operator[](std::string_view key) {
  if (Value* v = find(key)) return *v;
  entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple());
  // Appending moves no earlier position, so an existing index needs just the one new pair. Without
  // one, the thirteenth entry is the first to exceed the threshold of 12 and builds the index for
  // all of them.
  if (index_)
    index_->emplace(entries_.back().first, entries_.size() - 1);
  else if (entries_.size() > kIndexThreshold)
    reindex();
  return entries_.back().second;
}

// The value is a parameter by value, so one read from this same dictionary is already copied
// before the entries can move.
void Dictionary::set(std::string_view key, Value v) {
  if (Value* cur = find(key)) {
    *cur = std::move(v);
    return;
  }
  // A new key takes the value as it is built, without a null first and a move over it.
  entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple(std::move(v)));
  if (index_)
    index_->emplace(entries_.back().first, entries_.size() - 1);
  else if (entries_.size() > kIndexThreshold)
    reindex();
}

bool Dictionary::remove(std::string_view key) {
  size_t i = position(key);
  if (i >= entries_.size()) return false;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
  // Erasing shifts each later entry down by one, which makes their indexed positions wrong. The
  // rebuild costs time linear in the size, and it leaves no index once 12 or fewer entries remain.
  reindex();
  return true;
}

void Dictionary::clear() {
  entries_.clear();
  index_.reset();
}

void Dictionary::reserve(size_t n) { entries_.reserve(n); }

std::vector<std::string> Dictionary::keys() const {
  std::vector<std::string> k;
  k.reserve(entries_.size());
  for (const auto& e : entries_) k.push_back(e.first);
  return k;
}

void Dictionary::reindex() {
  index_.reset();
  if (entries_.size() <= kIndexThreshold) return;
  index_ = std::make_unique<Index>();
  index_->reserve(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) index_->emplace(entries_[i].first, i);
}

// Equality ignores order, as the platform's dictionaries compare.
bool operator==(const Dictionary& a, const Dictionary& b) {
  // Keys are unique within a dictionary, so with equal sizes, finding each key of one in the other
  // is enough; no second pass the other way is needed.
  if (a.size() != b.size()) return false;
  for (const auto& [k, v] : a.entries_) {
    const Value* o = b.find(k);
    if (!o || !(*o == v)) return false;
  }
  return true;
}

// ---------------------------------------------------------------- Value

namespace {
// The typed accessors return references, so a mismatch needs objects that outlive the call; these
// last as long as the process.
const std::string kEmptyText;
const Data kEmptyData;
const Array kEmptyArray;
const Dictionary kEmptyDictionary;
}  // namespace

const Value& Value::null() {
  static const Value n;
  return n;
}

const std::string& Value::text() const {
  const auto* p = std::get_if<std::string>(&v_);
  return p ? *p : kEmptyText;
}
const Data& Value::data() const {
  const auto* p = std::get_if<Data>(&v_);
  return p ? *p : kEmptyData;
}
const Array& Value::array() const {
  const auto* p = std::get_if<Array>(&v_);
  return p ? *p : kEmptyArray;
}
const Dictionary& Value::dictionary() const {
  const auto* p = std::get_if<Dictionary>(&v_);
  return p ? *p : kEmptyDictionary;
}
Date Value::date() const {
  const auto* p = std::get_if<Date>(&v_);
  return p ? *p : Date{};
}
ObjectRef Value::object() const {
  const auto* p = std::get_if<ObjectRef>(&v_);
  return p ? *p : nullptr;
}

// A value of another kind loses its content here: a number 5 becomes an empty array. This is also
// what lets a null grow into nested containers in one chained expression.
Array& Value::mutableArray() {
  if (!isArray()) v_ = Array{};
  return std::get<Array>(v_);
}
Dictionary& Value::mutableDictionary() {
  if (!isDictionary()) v_ = Dictionary{};
  return std::get<Dictionary>(v_);
}

// Casting a double outside the target range is undefined in C++, so the limits are tested first.
// The literal 9223372036854775807.0 rounds to 2^63, hence >= rather than >. Within range the cast
// drops the fraction: -3.9 gives -3.
static int64_t clampToInt64(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 9223372036854775807.0) return INT64_MAX;
  if (d <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(d);
}

int64_t Value::integerValue() const {
  switch (type()) {
    case Type::Bool: return std::get<bool>(v_) ? 1 : 0;
    case Type::Integer: return isLargeUnsigned() ? static_cast<int64_t>(std::get<uint64_t>(v_)) : std::get<int64_t>(v_);
    case Type::Double: return clampToInt64(std::get<double>(v_));
    case Type::Text: return textIntegerValue(std::get<std::string>(v_));
    // A date gives 0 here, although doubleValue() returns its seconds.
    default: return 0;
  }
}

uint64_t Value::unsignedIntegerValue() const {
  if (isLargeUnsigned()) return std::get<uint64_t>(v_);
  if (isDouble()) {
    const double d = std::get<double>(v_);
    // Negative doubles take the signed route and then wrap: -1.0 becomes -1 and then UINT64_MAX.
    // Casting them straight to an unsigned type would be undefined.
    if (std::isnan(d) || d <= 0) return static_cast<uint64_t>(integerValue());
    return d >= 18446744073709551615.0 ? UINT64_MAX : static_cast<uint64_t>(d);
  }
  return static_cast<uint64_t>(integerValue());
}

// Keeps the rule that the unsigned alternative holds only numbers above INT64_MAX. Equality relies
// on it, as 42 must not exist in two forms. The integer constructors do not use this alternative:
// they turn UINT64_MAX into -1.
Value Value::unsignedInteger(uint64_t u) {
  Value v;
  if (u <= static_cast<uint64_t>(INT64_MAX)) v.v_ = static_cast<int64_t>(u);
  else v.v_ = u;
  return v;
}

Value Value::uid(uint64_t u) { return Value(ObjectRef(std::make_shared<Uid>(u))); }

std::optional<uint64_t> Value::uidValue() const {
  const auto* o = std::get_if<ObjectRef>(&v_);
  // A dynamic_cast of a null pointer gives null, so an empty object reference ends as no UID.
  const Uid* u = o ? dynamic_cast<const Uid*>(o->get()) : nullptr;
  if (!u) return std::nullopt;
  return u->value();
}

// Text saturates while numbers wrap: the text "4294967297" gives INT32_MAX, the integer 4294967297
// gives 1. A double is first clamped to 64 bits, so 1e300 becomes INT64_MAX, whose low 32 bits
// read as -1.
int32_t Value::intValue() const {
  switch (type()) {
    case Type::Text: return textIntValue(std::get<std::string>(v_));
    // A number narrows as a C cast would: keep the low 32 bits.
    default: return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(integerValue())));
  }
}

double Value::doubleValue() const {
  switch (type()) {
    case Type::Bool: return std::get<bool>(v_) ? 1.0 : 0.0;
    case Type::Integer:
      return isLargeUnsigned() ? static_cast<double>(std::get<uint64_t>(v_)) : static_cast<double>(std::get<int64_t>(v_));
    case Type::Double: return std::get<double>(v_);
    case Type::Text: return textDoubleValue(std::get<std::string>(v_));
    case Type::Date: return std::get<Date>(v_).secondsSince1970;
    default: return 0;
  }
}

bool Value::boolValue() const {
  switch (type()) {
    case Type::Bool: return std::get<bool>(v_);
    // The large case must be tested first: std::get<int64_t> would throw for the unsigned
    // alternative, and such a number is never zero.
    case Type::Integer: return isLargeUnsigned() || std::get<int64_t>(v_) != 0;
    // NaN differs from 0 and therefore counts as true.
    case Type::Double: return std::get<double>(v_) != 0;
    case Type::Text: return textBoolValue(std::get<std::string>(v_));
    default: return false;
  }
}

static void describe(const Value& v, std::string& out, int indent);

// Writes text bare when it has only letters, digits, '_', '.' or bytes from 0x80 up, and in quotes
// otherwise; empty text is quoted so that it stays visible. The check loops over unsigned char
// because isalnum() is undefined for negative values.
static void describeKey(const std::string& s, std::string& out) {
  bool plain = !s.empty();
  for (unsigned char c : s)
    if (!(std::isalnum(c) || c == '_' || c == '.' || c >= 0x80)) plain = false;
  if (plain) {
    out += s;
    return;
  }
  out += '"';
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

// Nested containers recurse here rather than through description(), which would start again at
// indent 0. Other kinds go to description(), which calls back only for containers, so the two
// cannot loop. The opening bracket continues the current line; only the closing one is padded.
static void describe(const Value& v, std::string& out, int indent) {
  const std::string pad(static_cast<size_t>(indent) * 4, ' ');
  const std::string inner(static_cast<size_t>(indent + 1) * 4, ' ');
  switch (v.type()) {
    case Value::Type::Array: {
      const auto& a = v.array();
      out += "(\n";
      for (size_t i = 0; i < a.size(); ++i) {
        out += inner;
        if (a[i].isText()) describeKey(a[i].text(), out);
        else describe(a[i], out, indent + 1);
        out += i + 1 < a.size() ? ",\n" : "\n";
      }
      out += pad + ")";
      break;
    }
    case Value::Type::Dictionary: {
      out += "{\n";
      for (const auto& [k, val] : v.dictionary()) {
        out += inner;
        describeKey(k, out);
        out += " = ";
        if (val.isText()) describeKey(val.text(), out);
        else describe(val, out, indent + 1);
        out += ";\n";
      }
      out += pad + "}";
      break;
    }
    default: out += v.description();
  }
}

std::string Value::description() const {
  switch (type()) {
    case Type::Null: return "<null>";
    case Type::Bool: return std::get<bool>(v_) ? "1" : "0";
    case Type::Integer:
      return isLargeUnsigned() ? std::to_string(std::get<uint64_t>(v_)) : numberText(std::get<int64_t>(v_));
    case Type::Double: return numberText(std::get<double>(v_));
    case Type::Text: return std::get<std::string>(v_);
    case Type::Data: {
      static const char* hex = "0123456789abcdef";
      std::string s = "<";
      const auto& d = std::get<Data>(v_);
      for (size_t i = 0; i < d.size(); ++i) {
        // A space goes before each fifth byte, so the five bytes 1 to 5 print as <01020304 05>.
        if (i && i % 4 == 0) s += ' ';
        s += hex[d[i] >> 4];
        s += hex[d[i] & 15];
      }
      return s + ">";
    }
    case Type::Date: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.3f", std::get<Date>(v_).secondsSince1970);
      return buf;
    }
    case Type::Object: {
      auto o = object();
      return o ? "<" + o->className() + ">" : "<null>";
    }
    case Type::Array:
    case Type::Dictionary: {
      std::string out;
      describe(*this, out, 0);
      return out;
    }
  }
  return {};
}

std::string Value::stringValue() const {
  if (isText()) return text();
  if (isNumber()) return description();
  return {};
}

const Value& Value::operator[](std::string_view key) const {
  const auto* d = std::get_if<Dictionary>(&v_);
  // An absent key or another kind gives the shared null, on which a further [] or at() gives null
  // again.
  return d ? d->get(key) : null();
}

namespace {
std::atomic<ArrayReadGuard> gArrayReadGuard{nullptr};
// Set while the handler runs. Being per thread, it silences only the handler's own reads and not
// those of other threads.
thread_local bool tlInArrayReadGuard = false;
}  // namespace

void setArrayReadGuard(ArrayReadGuard guard) { gArrayReadGuard.store(guard); }
ArrayReadGuard arrayReadGuard() { return gArrayReadGuard.load(); }

const Value& Value::at(size_t i) const {
  const auto* a = std::get_if<Array>(&v_);
  if (!a) return null();
  if (i < a->size()) return (*a)[i];
  // The pointer is loaded once, so it cannot turn null between the test and the call when another
  // thread removes the guard. The relaxed load carries the pointer alone and orders no other data.
  if (ArrayReadGuard guard = gArrayReadGuard.load(std::memory_order_relaxed); guard && !tlInArrayReadGuard) {
    tlInArrayReadGuard = true;
    guard(i, a->size());
    tlInArrayReadGuard = false;
  }
  return null();
}

size_t Value::count() const {
  switch (type()) {
    case Type::Array: return std::get<Array>(v_).size();
    case Type::Dictionary: return std::get<Dictionary>(v_).size();
    case Type::Data: return std::get<Data>(v_).size();
    // Text counts as 0 too; its length is not reported here.
    default: return 0;
  }
}

bool operator==(const Value& a, const Value& b) {
  // Numbers compare by value across their kinds, as the platform's numbers do.
  if (a.isNumber() && b.isNumber()) {
    // One double is enough to compare both sides as doubles, so an integer beyond 2^53 may be
    // rounded first. NaN equals nothing, itself included.
    if (a.isDouble() || b.isDouble()) return a.doubleValue() == b.doubleValue();
    // An integer above the signed range equals only that same integer.
    if (a.isLargeUnsigned() || b.isLargeUnsigned()) return a.v_ == b.v_;
    return a.integerValue() == b.integerValue();
  }
  // Against anything but a UID the other side is an empty optional, so the result is false.
  if (auto ua = a.uidValue()) return ua == b.uidValue();
  // Variants are equal only when they hold the same alternative, so the text "1" differs from the
  // number 1. Objects other than UIDs compare by pointer.
  return a.v_ == b.v_;
}

// ---------------------------------------------------------------- text to number

namespace {

// The same six characters as isspace() in the C locale, but fixed whatever the locale.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Skips blanks and one sign; returns true for a minus.
bool skipBlanksAndSign(std::string_view s, size_t& i) {
  while (i < s.size() && isBlank(s[i])) ++i;
  bool neg = false;
  // Only one sign is taken: in "--5" the second '-' stops the digit reader at once, and the result
  // is 0.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    neg = s[i] == '-';
    ++i;
  }
  return neg;
}

// Digits up to the first other character, saturating at the given magnitude.
template <class U>
U readDigits(std::string_view s, size_t& i, U limit, bool& overflow) {
  U v = 0;
  overflow = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    U d = static_cast<U>(s[i] - '0');
    if (!overflow) {
      // Tests v * 10 + d > limit without computing it, as the product itself could wrap. With
      // limit INT64_MAX and v = 922337203685477580, the digit 7 passes, since (limit - 7) / 10
      // equals v; the digit 8 gives one less and overflows.
      if (v > (limit - d) / 10) overflow = true;
      else v = v * 10 + d;
    }
    // Digits are still consumed after an overflow, so the position ends behind the whole number.
    ++i;
  }
  return overflow ? limit : v;
}

}  // namespace

// Saturates twice: a text of twenty nines stops at INT64_MAX while parsing and at INT32_MAX here.
int32_t textIntValue(std::string_view s) {
  int64_t v = textIntegerValue(s);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

int64_t textIntegerValue(std::string_view s) {
  size_t i = 0;
  bool neg = skipBlanksAndSign(s, i);
  bool overflow = false;
  // The negative range reaches one further, to a magnitude of 2^63.
  uint64_t limit = neg ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
  uint64_t mag = readDigits<uint64_t>(s, i, limit, overflow);
  // That magnitude has no positive int64_t, so negating it after the cast would overflow; it is
  // returned as INT64_MIN directly.
  if (neg) return mag == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(mag);
  return static_cast<int64_t>(mag);
}

// Finds the longest decimal prefix itself and gives only that to strtod, which would otherwise
// also accept hexadecimal, "inf" and "nan". So "0x1A" reads as 0.
double textDoubleValue(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && isBlank(s[i])) ++i;
  size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  // Digits on both sides of the point are counted together, so ".5" and "5." are numbers, while
  // "-" and "." give 0.
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    // Looks ahead with a second position, so an 'e' without digits stays out of the prefix: "1e"
    // reads as 1, "2E-2" as 0.02.
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
      while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
      i = j;
    }
  }
  // The prefix holds only sign, digits, '.' and an exponent: strtod reads it the same in
  // every locale that uses '.', which is the only one this process runs in.
  std::string prefix(s.substr(start, i - start));
  return std::strtod(prefix.c_str(), nullptr);
}

// Decides by the first character after blanks, one sign and zeros: "00y" and "+0009" are true.
// "0.5" is false because '.' stops it, although the number 0.5 is true.
bool textBoolValue(std::string_view s) {
  size_t i = 0;
  skipBlanksAndSign(s, i);
  while (i < s.size() && s[i] == '0') ++i;
  if (i >= s.size()) return false;
  char c = s[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string numberText(int64_t i) { return std::to_string(i); }

std::string numberText(double d) {
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
  // Whole numbers below 1e15 print in full without a point or exponent: 100.0 gives "100", and
  // negative zero gives "-0".
  if (d == std::floor(d) && std::fabs(d) < 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", d);
    return std::string(buf) == "-0" ? "-0" : buf;
  }
  // Shortest text that reads back to the same double.
  char buf[64];
  // to_chars writes no terminating zero, so the string is built from the end pointer it returns.
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}

}  // namespace ns
