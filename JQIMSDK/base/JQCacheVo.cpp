#include "JQCacheVo.h"

bool JQCacheVo::registerArchiveClass() {
  static const bool r =
      JQKeyedArchiver::registerClass("JQCacheVo", [] { return std::make_shared<JQCacheVo>(); });
  return r;
}

namespace {
const bool kCacheVoRegistered = JQCacheVo::registerArchiveClass();
}  // namespace

std::vector<JQPropertyInfo> JQCacheVo::declaredProperties() const {
  return {{"type", "Ti"}, {"cacheTime", "Tq"}, {"beginTime", "Td"}, {"data", "T@,&"}, {"key", "T@\"NSString\",C"}};
}

ns::Value JQCacheVo::valueForProperty(std::string_view name) const {
  if (name == "type") return ns::Value(static_cast<int64_t>(type()));
  if (name == "cacheTime") return ns::Value(cacheTime());
  if (name == "beginTime") return ns::Value(beginTime());
  if (name == "data") return data();
  if (name == "key") {
    auto k = getStringWithKey("key");
    return k ? ns::Value(*k) : ns::Value();
  }
  return DynModel::valueForProperty(name);
}

void JQCacheVo::setValueForProperty(std::string_view name, const ns::Value& value) {
  if (name == "type") setType(static_cast<int32_t>(value.integerValue()));
  else if (name == "cacheTime") setCacheTime(value.integerValue());
  else if (name == "beginTime") setBeginTime(value.doubleValue());
  else if (name == "data") setData(value);
  else if (name == "key") setKey(value);
  else DynModel::setValueForProperty(name, value);
}
