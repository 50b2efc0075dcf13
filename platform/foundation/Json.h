#pragma once
// JSON to and from ns::Value (nlohmann-json behind this header). Malformed input is an error
// result; nothing throws out of these functions. Integers stay integers and doubles doubles;
// object keys keep their order.
//
// No state: any thread.
//
//   auto r = ns::parseJson(R"({"code": 0, "list": [1, 2]})");
//   if (!r) return fail(r.error);
//   std::string back = ns::toJson(*r.value).text.value_or("");
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

namespace ns {

struct JsonResult {
  std::optional<Value> value;
  std::string error;  // set when value is empty
  explicit operator bool() const { return value.has_value(); }
};

struct JsonReadOptions {
  // Accept a top-level value that is no array or object ("1", "\"x\"").
  bool allowFragments = false;
  // Deeper nesting is refused rather than risking the stack.
  int maxDepth = 512;
};

JsonResult parseJson(std::string_view text, const JsonReadOptions& options = {});
inline JsonResult parseJson(const Data& bytes, const JsonReadOptions& options = {}) {
  return parseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), options);
}

struct JsonWriteResult {
  std::optional<std::string> text;
  std::string error;
  explicit operator bool() const { return text.has_value(); }
};

// Data, dates, objects and non-finite numbers have no JSON form and make the write fail.
// pretty: two-space indentation.
JsonWriteResult toJson(const Value& v, bool pretty = false);

}  // namespace ns
