#include "DynModel.h"

#include "JQDataRow.h"

namespace {
const bool kDynModelRegistered = JQKeyedArchiver::registerClass("DynModel", [] { return std::make_shared<DynModel>(); });
}  // namespace

DynModel::DynModel() : innerMap_(ns::Dictionary()) { (void)kDynModelRegistered; }

#define DYN_SET(name, type, rowfn)                     \
  void DynModel::name(type value, std::string_view key) { \
    if (innerMap_) rowfn(*innerMap_, value, key);       \
  }
DYN_SET(setString, const ns::Value&, setStringWithKey)
DYN_SET(setInt, int32_t, setIntWithKey)
DYN_SET(setLong, int64_t, setLongWithKey)
DYN_SET(setLongLong, int64_t, setLongLongWithKey)
DYN_SET(setFloat, float, setFloatWithKey)
DYN_SET(setDouble, double, setDoubleWithKey)
DYN_SET(setInteger, int64_t, setIntegerWithKey)
DYN_SET(setNumber, std::optional<double>, setNumberWithKey)
DYN_SET(setBool, bool, setBoolWithKey)
DYN_SET(setObject, const ns::Value&, setObjectWithKey)
#undef DYN_SET

std::optional<std::string> DynModel::getStringWithKey(std::string_view key) const {
  if (!innerMap_) return std::nullopt;
  return ::getStringWithKey(*innerMap_, key);
}
int32_t DynModel::getIntWithKey(std::string_view key) const { return innerMap_ ? ::getIntWithKey(*innerMap_, key) : 0; }
int64_t DynModel::getLongWithKey(std::string_view key) const { return innerMap_ ? ::getLongWithKey(*innerMap_, key) : 0; }
int64_t DynModel::getLongLongWithKey(std::string_view key) const { return getLongWithKey(key); }
int64_t DynModel::getIntegerWithKey(std::string_view key) const { return getLongWithKey(key); }
float DynModel::getFloatWithKey(std::string_view key) const { return innerMap_ ? ::getFloatWithKey(*innerMap_, key) : 0; }
double DynModel::getDoubleWithKey(std::string_view key) const {
  return innerMap_ ? ::getDoubleWithKey(*innerMap_, key) : 0;
}
std::optional<double> DynModel::getNumberWithKey(std::string_view key) const {
  return innerMap_ ? ::getNumberWithKey(*innerMap_, key) : std::nullopt;
}
bool DynModel::getBoolWithKey(std::string_view key) const { return innerMap_ && ::getBoolWithKey(*innerMap_, key); }
const ns::Value* DynModel::getObjectWithKey(std::string_view key) const {
  return innerMap_ ? ::getObjectWithKey(*innerMap_, key) : nullptr;
}

size_t DynModel::count() const { return innerMap_ ? innerMap_->size() : 0; }

std::vector<std::string> DynModel::allKeys() const { return innerMap_ ? innerMap_->keys() : std::vector<std::string>{}; }

ns::Array DynModel::allValues() const {
  ns::Array out;
  if (innerMap_)
    for (const auto& [k, v] : *innerMap_) out.push_back(v);
  return out;
}

void DynModel::setDictionary(const ns::Dictionary* dict) {
  if (!dict || dict->empty() || !innerMap_) return;
  // Copy first: the argument may be our own dictionary.
  ns::Dictionary source = *dict;
  innerMap_->clear();
  for (const auto& [k, v] : source) {
    if (v.isNull())
      innerMap_->remove(k);
    else
      innerMap_->set(k, v);
  }
}

void DynModel::clearAll() {
  if (innerMap_) innerMap_->clear();
}

void DynModel::encodeWithCoder(ns::Dictionary& coder) const {
  if (innerMap_) coder.set("DynModel_innerMap", ns::Value(*innerMap_));
}

void DynModel::initWithCoder(const ns::Dictionary& coder) {
  const ns::Value* m = coder.find("DynModel_innerMap");
  if (m && m->isDictionary())
    innerMap_ = m->dictionary();
  else
    innerMap_.reset();
}

std::shared_ptr<DynModel> DynModel::copy() const {
  auto m = newInstance();
  if (innerMap_) m->setDictionary(&*innerMap_);
  return m;
}

ns::Value DynModel::valueForProperty(std::string_view name) const {
  const ns::Value* v = getObjectWithKey(name);
  return v ? *v : ns::Value();
}

void DynModel::setValueForProperty(std::string_view name, const ns::Value& value) { setObject(value, name); }
