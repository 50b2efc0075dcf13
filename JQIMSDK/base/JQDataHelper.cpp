/*
 * Converts between texts, bytes, JSON, separated key-value strings, models, images and bits, with
 * no state kept between calls. Failure is reported through the return value: nullopt, a null
 * pointer or an empty result, depending on the function. JSON reading goes through jsonToObject
 * and writing through objectToJson, so those two decide which top-level kinds are accepted. Models
 * become dictionaries by objectToDictionary and getObjectInternal calling each other, one level at
 * a time. The way back, dictionaryToObject, calls itself and creates nested models by class name,
 * which works only for classes registered with the archiver beforehand.
 */
#include "JQDataHelper.h"

#include "graphics/Image.h"

#include "DynModel.h"
#include "JQRegex.h"
#include "JQStringHelper.h"
#include "foundation/Json.h"
#include "foundation/Text.h"

// An empty text gives empty bytes; nullopt is kept for an absent text or a failed conversion.
// Codes other than kGB18030 pass the bytes through unchanged.
std::optional<ns::Data> JQDataHelper::stringToData(const std::optional<std::string>& text, int charEncoding) {
  if (!text) return std::nullopt;
  if (charEncoding == kGB18030) {
    auto gb = ns::utf8ToGb18030(*text);
    if (!gb) return std::nullopt;
    return ns::Data(gb->begin(), gb->end());
  }
  return ns::Data(text->begin(), text->end());
}

std::optional<std::string> JQDataHelper::dataToString(const ns::Data* data, int charEncoding) {
  if (!data || data->empty()) return std::string();
  std::string_view bytes(reinterpret_cast<const char*>(data->data()), data->size());
  if (charEncoding == kGB18030) return ns::gb18030ToUtf8(bytes);
  if (!ns::isValidUtf8(bytes)) return std::nullopt;
  return std::string(bytes);
}

std::string JQDataHelper::stringToChars(const std::string& text) {
  if (JQStringHelper::isEmpty(ns::Value(text))) return {};
  return text;
}

std::string JQDataHelper::stringToChars(const std::string& text, int charEncoding) {
  if (JQStringHelper::isEmpty(ns::Value(text))) return {};
  // A text that cannot be converted ends as the same empty string as a blank one; stringToData
  // keeps the two cases apart.
  if (charEncoding == kGB18030) return ns::utf8ToGb18030(text).value_or(std::string());
  return text;
}

std::optional<std::string> JQDataHelper::charsToString(const char* chars) {
  if (!chars || !*chars) return std::string();
  std::string s(chars);
  if (!ns::isValidUtf8(s)) return std::nullopt;
  return s;
}

std::optional<std::string> JQDataHelper::charsToString(const char* chars, int charEncoding) {
  // A null pointer gives nullopt here but an empty string in the overload without an encoding, so
  // this check has to come before the delegation.
  if (!chars) return std::nullopt;
  if (charEncoding == kGB18030) return ns::gb18030ToUtf8(chars);
  return charsToString(chars);
}

ns::Data JQDataHelper::charsToData(const char* chars) {
  if (!chars) return {};
  std::string_view s(chars);
  return ns::Data(s.begin(), s.end());
}

ns::Data JQDataHelper::charsToData(const char* chars, size_t length) {
  // Only a NUL in first position empties the result. Later ones are copied, because the length,
  // not a terminator, sets the end; the caller must own that many readable bytes.
  if (!chars || length == 0 || chars[0] == '\0') return {};
  return ns::Data(chars, chars + length);
}

std::optional<ns::Value> JQDataHelper::jsonToObject(const ns::Value& text) {
  if (JQStringHelper::isEmpty(text) || !text.isText()) return std::nullopt;
  auto r = ns::parseJson(text.text());
  // A bare value such as 5 parses but is refused here, which leaves jsonToDictionary and
  // jsonToArray only the choice between the two containers.
  if (!r || !(r.value->isArray() || r.value->isDictionary())) return std::nullopt;
  return std::move(*r.value);
}

std::optional<ns::Dictionary> JQDataHelper::jsonToDictionary(const ns::Value& text) {
  auto v = jsonToObject(text);
  if (!v || !v->isDictionary()) return std::nullopt;
  return v->dictionary();
}

std::optional<ns::Array> JQDataHelper::jsonToArray(const ns::Value& text) {
  auto v = jsonToObject(text);
  if (!v || !v->isArray()) return std::nullopt;
  return v->array();
}

std::string JQDataHelper::objectToJson(const ns::Value* obj) {
  if (!obj || !(obj->isArray() || obj->isDictionary())) return {};
  auto r = ns::toJson(*obj, true);
  // A container can pass the check above and still hold something without a JSON form, such as raw
  // bytes; toJson then gives no result.
  return r ? *r.text : std::string();
}

std::string JQDataHelper::dictionaryToJson(const ns::Dictionary* dict) {
  // An empty dictionary becomes an empty string, not a pair of braces; objectToJson has no such
  // shortcut.
  if (!dict || dict->empty()) return {};
  ns::Value v(*dict);
  return objectToJson(&v);
}

std::string JQDataHelper::arrayToJson(const ns::Array* array) {
  if (!array || array->empty()) return {};
  ns::Value v(*array);
  return objectToJson(&v);
}

void JQDataHelper::copyDictionay(const ns::Dictionary* source, ns::Dictionary* target, bool isStrong) {
  if (!source || !target) return;
  for (const auto& [k, v] : *source) {
    // Skipping keeps what the target already has: a blank source value leaves "keep" in place,
    // while a strong copy overwrites it with the blank.
    if (!isStrong && !JQStringHelper::isNotEmpty(v)) continue;
    target->set(k, v);
  }
}

std::string JQDataHelper::dictionayToString(const ns::Dictionary* dict, std::string_view firstSplit,
                                            std::string_view secondSplit) {
  if (!dict) return {};
  std::string out;
  bool first = true;
  for (const auto& [k, v] : *dict) {
    if (!first) out += firstSplit;
    first = false;
    out += k;
    out += secondSplit;
    // An empty value still leaves its key and separator, as in "b=". Nothing is escaped, so keys
    // and values must be free of both separators if the text is to be read back.
    if (JQStringHelper::isNotEmpty(v)) out += v.isText() ? v.text() : v.description();
  }
  return out;
}

ns::Dictionary JQDataHelper::stringToDictionay(const ns::Value& text, const ns::Value& firstSplit,
                                               const ns::Value& secondSplit) {
  ns::Dictionary out;
  if (!JQStringHelper::isNotEmpty(text) || !JQStringHelper::isNotEmpty(firstSplit) ||
      !JQStringHelper::isNotEmpty(secondSplit) || !text.isText())
    return out;
  auto pieces = JQStringHelper::string_splitWith(text.text(), firstSplit.stringValue());
  if (!pieces) return out;
  for (const auto& p : *pieces) {
    auto kv = JQStringHelper::string_splitWith(p, secondSplit.stringValue());
    // Pieces that do not split into exactly two parts are dropped: "a=1&bad&x=y=z" yields only a.
    // For a repeated key the last piece wins.
    if (kv && kv->size() == 2) out.set((*kv)[0], (*kv)[1]);
  }
  return out;
}

ns::Value JQDataHelper::getObjectInternal(const ns::Value* v) {
  if (!v) return ns::Value();
  if (const auto* a = v->ifArray()) {
    ns::Array out;
    for (const auto& e : *a) out.push_back(getObjectInternal(&e));
    return out;
  }
  if (const auto* d = v->ifDictionary()) {
    ns::Dictionary out;
    for (const auto& [k, e] : *d) out.set(k, getObjectInternal(&e));
    return out;
  }
  // The dereference holds because objectToDictionary gives nullopt only for a null pointer, and m
  // was just tested.
  if (auto m = v->objectAs<DynModel>()) return ns::Value(*objectToDictionary(m.get()));
  return *v;
}

std::string JQDataHelper::getClassNameFromObjectAttrType(std::string_view attr) {
  std::string m = JQStringHelper::firstSubStringWith(attr, "\"\\w+\"");
  // The match includes its quotes, so a usable one has at least two characters. Without this check
  // an attribute with no quoted word would make substr throw.
  if (m.size() < 2) return {};
  return m.substr(1, m.size() - 2);
}

uint8_t JQDataHelper::bitsToByte(const ns::Array& bits) {
  unsigned r = 0;
  size_t n = bits.size();
  for (size_t i = 0; i < n; ++i) {
    // The first element is the most significant and short lists align to the right: {1, 0, 1}
    // gives shifts 2, 1, 0 and the result 5.
    size_t shift = n - 1 - i;
    // Shifting a 32-bit value by 32 or more is undefined, and such bits lie above the returned low
    // byte anyway.
    if (shift >= 32) continue;
    r |= static_cast<unsigned>(bits[i].integerValue()) << shift;
  }
  return static_cast<uint8_t>(r & 0xFF);
}

ns::Array JQDataHelper::byteToBits(uint8_t byte) {
  ns::Array out(8);
  for (int i = 0; i < 8; ++i) out[static_cast<size_t>(i)] = ns::Value((byte >> (7 - i)) & 1);
  return out;
}

std::shared_ptr<JQCoding> JQDataHelper::getClassInstanceByName(const std::string& className) {
  if (className.empty()) return nullptr;
  return JQKeyedArchiver::instantiate(className);
}

std::optional<ns::Dictionary> JQDataHelper::objectToDictionary(const DynModel* object) {
  if (!object) return std::nullopt;
  ns::Dictionary out;
  auto props = object->declaredProperties();
  if (props.empty()) {
    const ns::Dictionary* inner = object->dictionary();
    if (inner)
      for (const auto& [k, e] : *inner) out.set(k, getObjectInternal(&e));
    return out;
  }
  for (const auto& p : props) {
    ns::Value v = object->valueForProperty(p.name);
    // A declared property without a value keeps its key with null, so the keys depend on the class
    // and not on what was filled in.
    out.set(p.name, v.isNull() ? ns::Value() : getObjectInternal(&v));
  }
  return out;
}

void JQDataHelper::dictionaryToObject(const ns::Dictionary* dict, DynModel* object) {
  if (!dict || !object) return;
  auto props = object->declaredProperties();
  if (props.empty())
    for (const auto& [k, v] : *dict) props.push_back({k, ""});
  for (const auto& p : props) {
    const ns::Value* v = dict->find(p.name);
    // Missing and null entries leave the property's present value alone, so filling merges into
    // the object and does not reset it.
    if (!v || v->isNull()) continue;
    if (const auto* inner = v->ifDictionary()) {
      // An unknown class, a class that is no DynModel and an empty attribute text all give null
      // here; the dictionary is then stored unchanged below. Dictionaries inside a list are not
      // converted.
      auto made = std::dynamic_pointer_cast<DynModel>(getClassInstanceByName(getClassNameFromObjectAttrType(p.attributes)));
      if (made) {
        dictionaryToObject(inner, made.get());
        object->setValueForProperty(p.name, ns::Value(std::static_pointer_cast<ns::Object>(made)));
        continue;
      }
    }
    object->setValueForProperty(p.name, *v);
  }
}

std::optional<ns::Data> JQDataHelper::imageToData(const cg::Image* image, int imageType, double compress) {
  if (!image) return std::nullopt;
  if (imageType == 0) return image->pngData();
  if (imageType == 1) return image->jpegData(compress);
  return std::nullopt;
}

std::shared_ptr<cg::Image> JQDataHelper::dataToImage(const ns::Data* data) {
  if (!data || data->empty()) return nullptr;
  return cg::Image::fromData(*data);
}
