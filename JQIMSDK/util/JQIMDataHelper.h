#pragma once
// Conversions between JSON text, JSON bytes and parsed values for the messaging library.
// Stateless; every failure is an absent result.
// Any thread, but assetUrlToData hands its completion to the main queue.
// Example:
//   auto body = JQIMDataHelper::stringToJson(ns::Value("{\"type\":\"txt\"}"));
//   auto text = body ? JQIMDataHelper::jsonToString(*body) : std::nullopt;
//   auto name = JQIMDataHelper::stringFromHexString("616c696365");  // "alice"
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"

class JQIMDataHelper {
 public:
  // A text is parsed (line breaks dropped first) and must give a list or dictionary; any
  // other value comes back unchanged.
  static std::optional<ns::Value> stringToJson(const ns::Value* value);
  static std::optional<ns::Value> stringToJson(const ns::Value& value) { return stringToJson(&value); }
  // Compact JSON; "" for absent; nullopt for values without a JSON form.
  static std::optional<std::string> jsonToString(const ns::Value* value);
  static std::optional<std::string> jsonToString(const ns::Value& value) { return jsonToString(&value); }
  // A text's UTF-8 bytes, anything else pretty-printed JSON.
  static std::optional<ns::Data> objectToData(const ns::Value* value);
  static std::optional<ns::Data> objectToData(const ns::Value& value) { return objectToData(&value); }
  // The JSON value of the bytes, else the bytes as UTF-8 text, else absent.
  static std::optional<ns::Value> dataToObject(const ns::Data* data);
  static std::optional<ns::Value> dataToObject(const ns::Data& data) { return dataToObject(&data); }

  // Reads a photo-library asset on a background queue; the completion runs on the main
  // queue with its bytes, or with the library's error. An absent address calls nothing.
  static void assetUrlToData(const std::optional<std::string>& assetUrl,
                             std::function<void(std::optional<ns::Data>, std::optional<std::string> error)> complete);

  // length/2 + 1 bytes, the last always 0; an odd last digit is ignored and a pair that is
  // not hexadecimal gives 0.
  static std::vector<uint8_t> charFromHexString(std::string_view hex);
  // The decoded bytes up to the first 0 as UTF-8; absent when they are not UTF-8.
  static std::optional<std::string> stringFromHexString(std::string_view hex);
  // ASCII only; absent otherwise.
  static std::optional<std::string> stringToChars(std::string_view text);
  static std::optional<std::string> charsToString(const char* chars);
};
