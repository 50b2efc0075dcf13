/*
 * Converts between JSON text, bytes and parsed values, decodes hexadecimal text, and loads photo
 * assets. The conversions run on the caller's thread and share no state; asset loading goes to a
 * background queue and returns through the main queue.
 */
#include "JQIMDataHelper.h"

#include "dispatch/Queue.h"
#include "kits/Photos.h"

#include "foundation/Json.h"
#include "foundation/Text.h"

std::optional<ns::Value> JQIMDataHelper::stringToJson(const ns::Value* value) {
  if (!value || value->isNull()) return std::nullopt;
  if (!value->isText()) return *value;
  const std::string& t = value->text();
  if (t.empty()) return std::nullopt;
  std::string flat;
  flat.reserve(t.size());
  // Raw line breaks are illegal inside JSON strings, so dropping them lets such text parse;
  // escaped ones are two ordinary characters and stay.
  for (char c : t)
    if (c != '\r' && c != '\n') flat += c;
  auto r = ns::parseJson(flat, ns::JsonReadOptions{.allowFragments = true});
  // Fragments parse but are refused here: the text "12" gives nothing, whereas a number value was
  // returned unchanged above.
  if (!r || !(r.value->isArray() || r.value->isDictionary())) return std::nullopt;
  return std::move(*r.value);
}

std::optional<std::string> JQIMDataHelper::jsonToString(const ns::Value* value) {
  // Absent input gives an empty string, while an unsupported value such as a number gives nullopt,
  // so callers can tell them apart.
  if (!value || value->isNull()) return std::string();
  if (!value->isArray() && !value->isDictionary()) return std::nullopt;
  auto r = ns::toJson(*value, false);
  if (!r) return std::nullopt;
  return std::move(*r.text);
}

std::optional<ns::Data> JQIMDataHelper::objectToData(const ns::Value* value) {
  if (!value || value->isNull()) return std::nullopt;
  if (value->isText()) return ns::Data(value->text().begin(), value->text().end());
  auto r = ns::toJson(*value, true);
  if (!r) return std::nullopt;
  return ns::Data(r.text->begin(), r.text->end());
}

std::optional<ns::Value> JQIMDataHelper::dataToObject(const ns::Data* data) {
  if (!data) return std::nullopt;
  auto r = ns::parseJson(*data, ns::JsonReadOptions{.allowFragments = true});
  // JSON wins over text: the bytes "12" come back as a number, and only bytes that fail to parse
  // are tried as UTF-8.
  if (r) return std::move(*r.value);
  std::string_view s(reinterpret_cast<const char*>(data->data()), data->size());
  if (!ns::isValidUtf8(s)) return std::nullopt;
  return ns::Value(std::string(s));
}

namespace {
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::vector<uint8_t> JQIMDataHelper::charFromHexString(std::string_view hex) {
  // The extra zero byte ends the result as a C string, which stringFromHexString relies on. "616"
  // gives two bytes, 97 and 0.
  std::vector<uint8_t> out(hex.size() / 2 + 1, 0);
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    int hi = hexValue(hex[i]), lo = hexValue(hex[i + 1]);
    // For "6c" this is 6 * 16 + 12 = 108. One bad digit zeroes the whole pair.
    out[i / 2] = (hi < 0 || lo < 0) ? 0 : static_cast<uint8_t>(hi * 16 + lo);
  }
  return out;
}

std::optional<std::string> JQIMDataHelper::stringFromHexString(std::string_view hex) {
  auto bytes = charFromHexString(hex);
  // Reads up to the first zero, so "610062" gives just "a", and an invalid pair also cuts the text
  // short.
  std::string s(reinterpret_cast<const char*>(bytes.data()));
  if (!ns::isValidUtf8(s)) return std::nullopt;
  return s;
}

std::optional<std::string> JQIMDataHelper::stringToChars(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return std::nullopt;
  return std::string(text);
}

std::optional<std::string> JQIMDataHelper::charsToString(const char* chars) {
  // Building a std::string from a null pointer is undefined, so null is answered first.
  if (!chars) return std::nullopt;
  std::string s(chars);
  if (!ns::isValidUtf8(s)) return std::nullopt;
  return s;
}

void JQIMDataHelper::assetUrlToData(
    const std::optional<std::string>& assetUrl,
    std::function<void(std::optional<ns::Data>, std::optional<std::string>)> complete) {
  // Captures copies, because the caller's arguments may be gone when the block runs.
  gcd::async(gcd::globalQueue(), [assetUrl, complete = std::move(complete)] {
    if (!assetUrl) return;
    kits::AssetError error;
    auto bytes = kits::PhotoLibrary::assetForURL(*assetUrl, &error);
    std::optional<std::string> message;
    // The error text is taken only when no bytes came back, so a successful load passes no
    // message.
    if (!bytes) message = error.description;
    gcd::async(gcd::mainQueue(), [complete, bytes, message] {
      if (complete) complete(bytes, message);
    });
  });
}
