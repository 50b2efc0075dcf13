#pragma once
// Data utilities of the base library: texts and bytes in UTF-8 or GB 18030 (code 1),
// NUL-terminated buffers, JSON, key=value strings and bits. Nothing throws.
// Keeps no state: any thread.
// Example:
//   auto row = JQDataHelper::jsonToDictionary("{\"code\":\"600000\"}");
//   std::string json = JQDataHelper::dictionaryToJson(row ? &*row : nullptr);
//   auto gbk = JQDataHelper::stringToData(std::string("行情"), JQDataHelper::kGB18030);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"

class DynModel;
class JQCoding;
namespace cg {
class Image;
}

class JQDataHelper {
 public:
  static constexpr int kGB18030 = 1;

  static std::optional<ns::Data> stringToData(const std::optional<std::string>& text, int charEncoding = 0);
  // "" for absent or empty bytes; nullopt when the bytes are not valid in the encoding.
  static std::optional<std::string> dataToString(const ns::Data* data, int charEncoding = 0);
  // A NUL-terminated buffer (the string's own storage keeps the NUL); a text empty by
  // JQStringHelper::isEmpty gives the empty buffer.
  static std::string stringToChars(const std::string& text);
  static std::string stringToChars(const std::string& text, int charEncoding);
  // "" for nullptr or a leading NUL; nullopt for invalid UTF-8.
  static std::optional<std::string> charsToString(const char* chars);
  static std::optional<std::string> charsToString(const char* chars, int charEncoding);
  static ns::Data charsToData(const char* chars);
  static ns::Data charsToData(const char* chars, size_t length);

  // Only JSON lists and objects; nullopt for anything else.
  static std::optional<ns::Value> jsonToObject(const ns::Value& text);
  static std::optional<ns::Dictionary> jsonToDictionary(const ns::Value& text);
  static std::optional<ns::Array> jsonToArray(const ns::Value& text);
  // Pretty-printed; "" for absent or for values without a JSON form.
  static std::string objectToJson(const ns::Value* obj);
  static std::string dictionaryToJson(const ns::Dictionary* dict);
  static std::string arrayToJson(const ns::Array* array);

  // With strong false, source entries that are empty (JQStringHelper::isNotEmpty) are skipped.
  static void copyDictionay(const ns::Dictionary* source, ns::Dictionary* target, bool isStrong);
  static std::string dictionayToString(const ns::Dictionary* dict, std::string_view firstSplit,
                                       std::string_view secondSplit);
  static ns::Dictionary stringToDictionay(const ns::Value& text, const ns::Value& firstSplit,
                                          const ns::Value& secondSplit);
  // Plain values as they are, absent as null, containers converted element by element,
  // models (DynModel) as their dictionaries.
  static ns::Value getObjectInternal(const ns::Value* v);
  // The class name inside the first quoted word of a property attribute text (T@"Name",&).
  static std::string getClassNameFromObjectAttrType(std::string_view attr);

  // A new instance of a class registered by name with the archiver; nullptr otherwise.
  static std::shared_ptr<JQCoding> getClassInstanceByName(const std::string& className);
  // The model's declared properties (its entries when it declares none), values converted
  // with getObjectInternal and absent ones as null; nullopt for no object.
  static std::optional<ns::Dictionary> objectToDictionary(const DynModel* object);
  // Fills the declared properties (every entry for a model declaring none) from the
  // dictionary; a dictionary value becomes a new instance of the property's class.
  static void dictionaryToObject(const ns::Dictionary* dict, DynModel* object);

  // type 0 PNG, 1 JPEG at the quality (0 to 1); nullopt for any other type or no image.
  static std::optional<ns::Data> imageToData(const cg::Image* image, int imageType, double compress);
  static std::shared_ptr<cg::Image> dataToImage(const ns::Data* data);

  static uint8_t bitsToByte(const ns::Array& bits);
  static ns::Array byteToBits(uint8_t byte);
};
