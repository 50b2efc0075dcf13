/*
 * Writes a record into a keyed dictionary and reads it back, with both directions expanding the
 * same field list, so the keys cannot drift apart. Each key is the field's own name, so renaming a
 * field makes its value in older archives read as absent.
 */
#include "searchModel.h"

#include <memory>

namespace {

std::optional<std::string> smTextOf(const ns::Dictionary& coder, const char* key) {
  const ns::Value* v = coder.find(key);
  if (v && v->isText()) return v->text();
  return std::nullopt;
}

// Strict about type: a text such as "1" reads as false, just like a missing key.
bool smFlagOf(const ns::Dictionary& coder, const char* key) {
  const ns::Value* v = coder.find(key);
  return v && v->isNumber() && v->boolValue();
}

ns::Value smTextValue(const std::optional<std::string>& text) { return text ? ns::Value(*text) : ns::Value(); }

// Initialising this constant performs the registration during static initialisation, without an
// explicit call.
const bool kSearchModelRegistered = searchModel::registerArchiveClass();

}  // namespace

bool searchModel::registerArchiveClass() {
  return JQKeyedArchiver::registerClass("searchModel", [] { return std::make_shared<searchModel>(); });
}

void searchModel::encodeWithCoder(ns::Dictionary& coder) const {
#define SEARCHMODEL_PUT_TEXT(name, setter) coder.set(#name, smTextValue(name##_));
#define SEARCHMODEL_PUT_FLAG(name, setter) coder.set(#name, name##_);
  SEARCHMODEL_FIELDS(SEARCHMODEL_PUT_TEXT, SEARCHMODEL_PUT_FLAG)
#undef SEARCHMODEL_PUT_TEXT
#undef SEARCHMODEL_PUT_FLAG
}

void searchModel::initWithCoder(const ns::Dictionary& coder) {
#define SEARCHMODEL_GET_TEXT(name, setter) setter(smTextOf(coder, #name));
#define SEARCHMODEL_GET_FLAG(name, setter) setter(smFlagOf(coder, #name));
  SEARCHMODEL_FIELDS(SEARCHMODEL_GET_TEXT, SEARCHMODEL_GET_FLAG)
#undef SEARCHMODEL_GET_TEXT
#undef SEARCHMODEL_GET_FLAG
}
