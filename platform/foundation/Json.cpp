/*
 * Reads JSON text into Values through a SAX handler and writes Values by way of a library tree. On
 * reading, the handler keeps a stack of open containers; a finished value goes into the innermost
 * one, or becomes the result when none is open. On writing, the tree is filled recursively, giving
 * up at the first value without a JSON form, and then dumped. Both directions turn library
 * exceptions into error texts.
 */
#include "foundation/Json.h"

#include <cmath>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

namespace ns {
namespace {

using json = nlohmann::ordered_json;

// Builds Values straight from the parser's events, without an intermediate json tree.
class ValueBuilder : public nlohmann::json_sax<json> {
 public:
  explicit ValueBuilder(int maxDepth) : maxDepth_(maxDepth) {}

  bool null() override { return put(Value()); }
  bool boolean(bool b) override { return put(Value(b)); }
  bool number_integer(number_integer_t i) override { return put(Value(static_cast<int64_t>(i))); }
  bool number_unsigned(number_unsigned_t u) override {
    // The parser reports non-negative integers here. Up to 9223372036854775807 they become signed
    // integers; 18446744073709551615 becomes a double near 1.8446744073709552e19, so its last
    // digits are rounded.
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      return put(Value(static_cast<double>(u)));
    return put(Value(static_cast<int64_t>(u)));
  }
  bool number_float(number_float_t d, const string_t&) override { return put(Value(d)); }
  bool string(string_t& s) override { return put(Value(std::move(s))); }
  bool binary(binary_t&) override { return fail("binary values are not JSON"); }
  bool start_object(std::size_t) override { return open(Value(Dictionary())); }
  bool key(string_t& k) override {
    keys_.back() = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Value(Array())); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    return fail(ex.what());
  }

  std::optional<Value> result;
  std::string error;

 private:
  bool fail(std::string message) {
    // The first message wins; returning false makes the parser stop.
    if (error.empty()) error = std::move(message);
    return false;
  }
  bool put(Value v) {
    if (stack_.empty()) {
      result = std::move(v);
      return true;
    }
    Value& top = stack_.back();
    if (top.isArray())
      top.mutableArray().push_back(std::move(v));
    else
      top.mutableDictionary().set(keys_.back(), std::move(v));
    return true;
  }
  bool open(Value container) {
    // With a limit of 512, the 512th nested container still opens, as 511 are on the stack, and
    // the 513th is refused.
    if (static_cast<int>(stack_.size()) >= maxDepth_) return fail("JSON nested too deeply");
    stack_.push_back(std::move(container));
    // Keeps keys_ as long as stack_, so back() belongs to the innermost container; an array's slot
    // stays unused.
    keys_.emplace_back();
    return true;
  }
  bool close() {
    // Both stacks are popped before put, so the finished container lands in its parent under the
    // parent's pending key.
    Value done = std::move(stack_.back());
    stack_.pop_back();
    keys_.pop_back();
    return put(std::move(done));
  }

  int maxDepth_;
  std::vector<Value> stack_;
  std::vector<std::string> keys_;
};

bool toJsonTree(const Value& v, json& out, std::string& error, int depth) {
  // The outermost value has depth 0, so 512 nested arrays may still hold a number, which sits at
  // depth 512.
  if (depth > 512) {
    error = "value nested too deeply";
    return false;
  }
  switch (v.type()) {
    case Value::Type::Null: out = nullptr; return true;
    case Value::Type::Bool: out = v.boolValue(); return true;
    case Value::Type::Integer:
      // An unsigned integer such as 18446744073709551615 is written with all its digits; parseJson
      // reads that one back as a double.
      if (v.isLargeUnsigned()) out = v.unsignedIntegerValue();
      else out = v.integerValue();
      return true;
    case Value::Type::Double: {
      double d = v.doubleValue();
      // The library would write null for NaN or infinity, so these are refused here.
      if (!std::isfinite(d)) {
        error = "non-finite number in JSON write";
        return false;
      }
      out = d;
      return true;
    }
    case Value::Type::Text: out = v.text(); return true;
    case Value::Type::Array: {
      out = json::array();
      for (const Value& item : v.array()) {
        json j;
        if (!toJsonTree(item, j, error, depth + 1)) return false;
        out.push_back(std::move(j));
      }
      return true;
    }
    case Value::Type::Dictionary: {
      out = json::object();
      // Keys are unique already: append to the ordered map's vector instead of letting
      // operator[] search it for every key.
      auto& entries = static_cast<json::object_t::Container&>(out.get_ref<json::object_t&>());
      entries.reserve(v.dictionary().size());
      for (const auto& [key, item] : v.dictionary()) {
        json j;
        if (!toJsonTree(item, j, error, depth + 1)) return false;
        entries.emplace_back(key, std::move(j));
      }
      return true;
    }
    case Value::Type::Data: error = "data has no JSON form"; return false;
    case Value::Type::Date: error = "a date has no JSON form"; return false;
    case Value::Type::Object: error = "an object has no JSON form"; return false;
  }
  return false;
}

}  // namespace

JsonResult parseJson(std::string_view text, const JsonReadOptions& options) {
  JsonResult r;
  ValueBuilder builder(options.maxDepth);
  try {
    bool ok = json::sax_parse(text.begin(), text.end(), &builder);
    // A result alone is not enough: for "[1] x" the array is already stored when the trailing text
    // fails the parse.
    if (!ok || !builder.result) {
      r.error = builder.error.empty() ? "malformed JSON" : builder.error;
      return r;
    }
  } catch (const std::exception& e) {
    r.error = e.what();
    return r;
  }
  if (!options.allowFragments && !builder.result->isArray() && !builder.result->isDictionary()) {
    r.error = "JSON text is no array or object";
    return r;
  }
  r.value = std::move(builder.result);
  return r;
}

JsonWriteResult toJson(const Value& v, bool pretty) {
  JsonWriteResult r;
  try {
    json tree;
    if (!toJsonTree(v, tree, r.error, 0)) return r;
    // Invalid UTF-8 in a text is replaced rather than thrown.
    r.text = tree.dump(pretty ? 2 : -1, ' ', false, json::error_handler_t::replace);
  } catch (const std::exception& e) {
    r.text.reset();
    r.error = e.what();
  }
  return r;
}

}  // namespace ns
