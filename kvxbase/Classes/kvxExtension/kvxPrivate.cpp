/*
 * Implements the case-blind dictionary look-ups, the setters that skip null, the property string
 * and some array helpers, all on the caller's own objects. Reads by key end in the const
 * kvxObjectForKey, which tries the exact key before it scans. Removal and that scan share one key
 * comparison, which has a fast path for ASCII and leaves other text to full case folding. Setters
 * match keys exactly, so entries that differ only in case can live side by side.
 */
#include "kvxPrivate.h"

#include <cstdint>
#include <cstring>

#include "foundation/Date.h"
#include "foundation/Text.h"

namespace {

// ORs the bytes together and tests the top bit of each, which is set in every byte of a non-ASCII
// UTF-8 character. An 11-byte key takes one word and three single bytes; an empty key counts as
// ASCII.
bool isAscii(std::string_view s) {
  // Eight bytes at a time: a key look-up tests every key of the dictionary.
  uint64_t any = 0;
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    // memcpy reads the word from any address, while a cast pointer would need aligned data.
    std::memcpy(&w, s.data() + i, 8);
    any |= w;
  }
  for (; i < s.size(); ++i) any |= static_cast<unsigned char>(s[i]);
  return (any & 0x8080808080808080ull) == 0;
}

// Keys are nearly always ASCII: compare those directly, the rest with full case folding.
bool keyEqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (isAscii(a) && isAscii(b)) {
    // The length may decide only here, where both keys are ASCII. The Kelvin sign takes three
    // bytes and still folds to the one-byte k.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
      if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
      if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
      if (x != y) return false;
    }
    return true;
  }
  return ns::equalsIgnoreCase(a, b);
}

}  // namespace

void setKvxObject(ns::Dictionary& dict, const ns::Value& object, std::string_view key) {
  if (object.isNull()) return;
  dict.set(key, object);
}

void setKvxObject(ns::Dictionary& dict, const char* object, std::string_view key) {
  // Null is tested before a Value is built from the pointer. An empty string is not null and is
  // stored.
  if (!object) return;
  dict.set(key, ns::Value(object));
}

void setKvxValue(ns::Dictionary& dict, const ns::Value& value, std::string_view key) {
  setKvxObject(dict, value, key);
}

void setKvxValue(ns::Dictionary& dict, const char* value, std::string_view key) {
  setKvxObject(dict, value, key);
}

void setObject_forUpperKey(ns::Dictionary& dict, const ns::Value& object, std::string_view key) {
  if (object.isNull()) return;
  // Only the upper-cased key is written: setting "token" fills "TOKEN" and leaves an existing
  // "token" entry alone.
  dict.set(ns::uppercaseString(key), object);
}

void setValue_forUpperKey(ns::Dictionary& dict, const ns::Value& value, std::string_view key) {
  setObject_forUpperKey(dict, value, key);
}

void removeKvxObjectForKey(ns::Dictionary& dict, std::string_view key) {
  if (dict.empty()) return;
  dict.remove(key);
  for (const auto& k : dict.keys())
    if (keyEqualsIgnoreCase(k, key)) dict.remove(k);
}

void setkvxProperty(ns::Dictionary& dict, std::string_view property) {
  // Clearing comes before parsing, so a string without usable pieces leaves the dictionary empty.
  // The property must therefore not be a view of text held in this dictionary.
  dict.clear();
  for (const auto& piece : ns::componentsSeparatedByString(property, "|")) {
    if (piece.empty()) continue;
    size_t eq = piece.find('=');
    if (eq == std::string::npos) continue;
    // The first "=" splits the piece, so "a=b=c" stores "b=c" under "a". For "K=1|k=2" both keys
    // become "k" and the later value stays.
    dict.set(ns::lowercaseString(std::string_view(piece).substr(0, eq)), ns::Value(piece.substr(eq + 1)));
  }
}

std::string getkvxProperty(const ns::Dictionary& dict) {
  std::string out;
  for (const auto& [key, unused] : dict) {
    (void)unused;
    const ns::Value* v = kvxValueForKey(dict, key);
    if (!v || !v->isText()) continue;
    out += key;
    out += '=';
    out += v->text();
    out += '|';
  }
  return out;
}

const ns::Value* kvxObjectForKey(const ns::Dictionary& dict, std::string_view key) {
  if (const ns::Value* v = dict.find(key)) return v;
  const ns::Value* hit = nullptr;
  const bool keyAscii = isAscii(key);
  // Later keys win: the last case-insensitive match in key order.
  for (const auto& [k, v] : dict) {
    // Two ASCII keys of different lengths never match.
    if (keyAscii && k.size() != key.size() && isAscii(k)) continue;
    // No break here: asked for "action" in a dictionary holding "ACTION" and then "Action", hit
    // ends on the second. It points into the dictionary, so it lasts only as long as that entry.
    if (keyEqualsIgnoreCase(k, key)) hit = &v;
  }
  return hit;
}

ns::Value* kvxObjectForKey(ns::Dictionary& dict, std::string_view key) {
  // The cast to const picks the other overload; without it the function would call itself forever.
  // Dropping const from the result is allowed because the caller's dictionary is not const.
  return const_cast<ns::Value*>(kvxObjectForKey(static_cast<const ns::Dictionary&>(dict), key));
}

const ns::Value* kvxValueForKey(const ns::Dictionary& dict, std::string_view key) {
  return kvxObjectForKey(dict, key);
}

ns::Value kvxValuedefault(const ns::Dictionary& dict, const ns::Value& def, std::string_view key) {
  const ns::Value* v = kvxValueForKey(dict, key);
  return v ? *v : def;
}

std::string kvxStringForKey(const ns::Dictionary& dict, std::string_view key, std::string_view def) {
  const ns::Value* v = kvxValueForKey(dict, key);
  // Only a missing entry gives the default; an entry with empty text returns that empty text.
  if (!v) return std::string(def);
  return v->stringValue();
}

void appendstrArray(ns::Array& array, const ns::Array& other) {
  for (const auto& v : other) {
    const std::string* s = v.ifText();
    if (!s || s->empty()) continue;
    // Searches the array as it grows, so repeats within other are dropped as well.
    if (kvxIndexOfString(array, *s) >= 0) continue;
    array.push_back(v);
  }
}

void moveObjectFromIndex(ns::Array& array, size_t from, size_t to) {
  if (from == to || from >= array.size() || to >= array.size()) return;
  ns::Value v = std::move(array[from]);
  array.erase(array.begin() + static_cast<std::ptrdiff_t>(from));
  // The target is the index in the finished array. Moving 0 to 2 in {a, b, c} leaves {b, c} after
  // the erase, so index 2 is now the end and the element is appended, giving {b, c, a}.
  if (to < array.size())
    array.insert(array.begin() + static_cast<std::ptrdiff_t>(to), std::move(v));
  else
    array.push_back(std::move(v));
}

double timeIntervalSinceToday() { return ns::secondsOfDayUTC(ns::dateNow()); }

int64_t kvxIndexOfString(const ns::Array& array, std::string_view text) {
  for (size_t i = 0; i < array.size(); ++i) {
    // ifText gives null for an element that is not text, so the number 1 does not match "1".
    const std::string* s = array[i].ifText();
    if (s && *s == text) return static_cast<int64_t>(i);
  }
  return -1;
}

const ns::Value* kvxArrayObjectAtIndex(const ns::Array& array, int64_t index) {
  if (index < 0 || static_cast<uint64_t>(index) >= array.size()) return nullptr;
  return &array[static_cast<size_t>(index)];
}

int kvxCompareByDateCount(const ns::Dictionary& a, const ns::Dictionary& b) {
  // Text and numbers both compare as doubles, and a missing entry counts as 0.
  double x = a.get("DateCount").doubleValue();
  double y = b.get("DateCount").doubleValue();
  if (x < y) return -1;
  if (x > y) return 1;
  return 0;
}
