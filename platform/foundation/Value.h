#pragma once
// The dynamic value of the platform: null, bool, integer, double, text, data, date,
// array, dictionary or a reference to an object. Containers have value semantics
// (copy-on-write would be an optimisation, not a behaviour); dictionaries keep
// insertion order and compare keys exactly.
//
// A value is plain data: one thread changes it at a time, and a copy is independent of the
// original (referenced objects stay shared). The array read guard may be set from any thread.
//
//   ns::Dictionary answer{{"code", 0}, {"name", "浦发银行"}};
//   answer["list"].mutableArray().push_back(ns::Value(600000));
//   ns::Value v(answer);
//   std::string name = v["name"].stringValue();  // "浦发银行"
//   int64_t first = v["list"].at(0).integerValue();  // 600000; a missing item reads as null
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace ns {

// Base of reference objects.
class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;
  virtual std::string className() const { return "Object"; }
  // The identity number of an object (receiver keys, caller keys).
  int64_t identity() const { return static_cast<int64_t>(reinterpret_cast<intptr_t>(this)); }
};
using ObjectRef = std::shared_ptr<Object>;

// A property list's UID (the object references of a keyed archive): an object of its own
// kind, and values holding two UIDs of one number are equal.
class Uid final : public Object {
 public:
  explicit Uid(uint64_t value) : value_(value) {}
  std::string className() const override { return "UID"; }
  uint64_t value() const { return value_; }

 private:
  uint64_t value_;
};

using Data = std::vector<uint8_t>;

// A moment, as seconds since 1970-01-01 00:00:00 UTC.
struct Date {
  double secondsSince1970 = 0;
  friend bool operator==(const Date&, const Date&) = default;
  friend auto operator<=>(const Date&, const Date&) = default;
};

class Value;
using Array = std::vector<Value>;

// Insertion-ordered dictionary with text keys.
class Dictionary {
 public:
  using Entry = std::pair<std::string, Value>;
  Dictionary() = default;
  Dictionary(std::initializer_list<Entry> init);
  // The entries in their order, taken without copying; a key given again sets the value of
  // its first entry, as set() one entry after another would.
  explicit Dictionary(std::vector<Entry> entries);
  Dictionary(const Dictionary&);
  Dictionary(Dictionary&&) noexcept;
  Dictionary& operator=(const Dictionary&);
  Dictionary& operator=(Dictionary&&) noexcept;
  ~Dictionary();

  // Defined after Value, which must be complete for the entry type.
  size_t size() const;
  bool empty() const;
  bool contains(std::string_view key) const { return find(key) != nullptr; }

  // nullptr when the key is absent (nil), distinct from a stored null.
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  // The stored value or a shared null.
  const Value& get(std::string_view key) const;
  // Inserts a null when absent; keeps the key's position when present.
  Value& operator[](std::string_view key);
  void set(std::string_view key, Value v);
  bool remove(std::string_view key);
  void clear();
  // Room for this many entries, for a builder that knows how many it adds.
  void reserve(size_t n);

  std::vector<std::string> keys() const;
  using const_iterator = std::vector<Entry>::const_iterator;
  using iterator = std::vector<Entry>::iterator;
  const_iterator begin() const;
  const_iterator end() const;
  iterator begin();
  iterator end();

  friend bool operator==(const Dictionary& a, const Dictionary& b);

 private:
  // Small dictionaries (most requests and answers) are searched linearly; the hash index
  // exists only past this many entries.
  static constexpr size_t kIndexThreshold = 12;
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Index = std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>>;
  size_t position(std::string_view key) const;  // entries_.size() when absent
  void reindex();
  std::vector<Entry> entries_;
  // Held apart so that the many small dictionaries stay small (and values with them).
  std::unique_ptr<Index> index_;
};

class Value {
 public:
  enum class Type { Null, Bool, Integer, Double, Text, Data, Date, Array, Dictionary, Object };

  Value() = default;
  Value(std::nullptr_t) {}
  // An integer read as unsigned: one above the signed range keeps its value (its type is
  // Integer, and integerValue() gives its 64-bit pattern, as a C cast does).
  static Value unsignedInteger(uint64_t u);
  static Value uid(uint64_t u);
  Value(bool b) : v_(b) {}
  Value(int i) : v_(int64_t{i}) {}
  Value(unsigned i) : v_(int64_t{i}) {}
  Value(long i) : v_(int64_t(i)) {}
  Value(long long i) : v_(int64_t(i)) {}
  Value(unsigned long i) : v_(int64_t(i)) {}
  Value(unsigned long long i) : v_(int64_t(i)) {}
  Value(double d) : v_(d) {}
  Value(float f) : v_(double(f)) {}
  Value(const char* s) : v_(std::string(s ? s : "")) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(Data d) : v_(std::move(d)) {}
  Value(Date d) : v_(d) {}
  Value(Array a) : v_(std::move(a)) {}
  Value(Dictionary d) : v_(std::move(d)) {}
  Value(ObjectRef o) : v_(std::move(o)) {}
  template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
  Value(std::shared_ptr<T> o) : v_(ObjectRef(std::move(o))) {}

  Type type() const { return v_.index() == kUnsignedIndex ? Type::Integer : static_cast<Type>(v_.index()); }
  bool isNull() const { return type() == Type::Null; }
  bool isBool() const { return type() == Type::Bool; }
  bool isInteger() const { return type() == Type::Integer; }
  bool isDouble() const { return type() == Type::Double; }
  bool isNumber() const { return isBool() || isInteger() || isDouble(); }
  bool isText() const { return type() == Type::Text; }
  bool isData() const { return type() == Type::Data; }
  bool isDate() const { return type() == Type::Date; }
  bool isArray() const { return type() == Type::Array; }
  bool isDictionary() const { return type() == Type::Dictionary; }
  bool isObject() const { return type() == Type::Object; }
  // An integer above the signed 64-bit range.
  bool isLargeUnsigned() const { return v_.index() == kUnsignedIndex; }
  // The number of a UID value.
  std::optional<uint64_t> uidValue() const;

  // Typed access; the empty/shared default when the type differs.
  const std::string& text() const;
  const ns::Data& data() const;
  const ns::Array& array() const;
  const ns::Dictionary& dictionary() const;
  ns::Date date() const;
  ObjectRef object() const;
  template <class T>
  std::shared_ptr<T> objectAs() const { return std::dynamic_pointer_cast<T>(object()); }

  // Mutable access: converts the value to the container type when it is not one yet.
  ns::Array& mutableArray();
  ns::Dictionary& mutableDictionary();

  // Pointers that are null when the type differs.
  const std::string* ifText() const { return std::get_if<std::string>(&v_); }
  const ns::Array* ifArray() const { return std::get_if<ns::Array>(&v_); }
  const ns::Dictionary* ifDictionary() const { return std::get_if<ns::Dictionary>(&v_); }
  const ns::Data* ifData() const { return std::get_if<ns::Data>(&v_); }

  // The platform's conversions: numbers convert, text is read with the lenient rules.
  int32_t intValue() const;
  int64_t integerValue() const;
  int64_t longLongValue() const { return integerValue(); }
  uint64_t unsignedIntegerValue() const;
  double doubleValue() const;
  float floatValue() const { return static_cast<float>(doubleValue()); }
  bool boolValue() const;
  // "%@" of the value: text as is, numbers as the platform prints them, containers
  // in the platform's description format.
  std::string description() const;
  // Text for text, the description of numbers, "" for everything else.
  std::string stringValue() const;

  // Dictionary convenience; a null when not a dictionary or when absent.
  const Value& operator[](std::string_view key) const;
  // Array convenience; a null when out of range or not an array. An out-of-range read of an
  // array is also told to the array read guard, when one is installed.
  const Value& at(size_t i) const;
  size_t count() const;

  friend bool operator==(const Value& a, const Value& b);

  static const Value& null();

 private:
  // The last alternative holds integers above INT64_MAX; type() reports them as Integer.
  static constexpr size_t kUnsignedIndex = 10;
  std::variant<std::monostate, bool, int64_t, double, std::string, ns::Data, ns::Date, ns::Array,
               ns::Dictionary, ObjectRef, uint64_t>
      v_;
};

inline size_t Dictionary::size() const { return entries_.size(); }
inline bool Dictionary::empty() const { return entries_.empty(); }
inline Dictionary::const_iterator Dictionary::begin() const { return entries_.begin(); }
inline Dictionary::const_iterator Dictionary::end() const { return entries_.end(); }
inline Dictionary::iterator Dictionary::begin() { return entries_.begin(); }
inline Dictionary::iterator Dictionary::end() { return entries_.end(); }

// The array read guard: told of every indexed read of an array value (Value::at) at or past
// its end, on the reading thread, before the read gives a null. One process-wide handler;
// null removes it. The handler must not block; reads it makes itself are not reported again.
using ArrayReadGuard = void (*)(size_t index, size_t count);
void setArrayReadGuard(ArrayReadGuard guard);
ArrayReadGuard arrayReadGuard();

// Lenient text-to-number rules of the platform's string class.
int32_t textIntValue(std::string_view s);
int64_t textIntegerValue(std::string_view s);
double textDoubleValue(std::string_view s);
bool textBoolValue(std::string_view s);
// Numbers printed as "%@" prints them: 1 -> "1", 1.5 -> "1.5", 0.1 -> "0.1".
std::string numberText(double d);
std::string numberText(int64_t i);

}  // namespace ns
