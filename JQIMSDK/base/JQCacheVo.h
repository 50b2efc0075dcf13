#pragma once
// A cached value with a lifetime: data, lifetime in seconds (0 or less: never expires) and
// the moment it was cached.
// A model like any other: one thread at a time. The cache keeps its own archived copy.
// Example:
//   auto vo = std::make_shared<JQCacheVo>();
//   vo->setData("quote list");
//   vo->setCacheTime(60);  // seconds
//   vo->setBeginTime(jqNow());
//   JQCacheHelper::setCustomItem(vo, "hq_list");
#include "DynModel.h"

class JQCacheVo : public DynModel {
 public:
  std::string className() const override { return "JQCacheVo"; }
  std::shared_ptr<DynModel> newInstance() const override { return std::make_shared<JQCacheVo>(); }

  int32_t type() const { return getIntWithKey("cache_type"); }
  void setType(int32_t v) { setInt(v, "cache_type"); }
  int64_t cacheTime() const { return getIntegerWithKey("cacheTime"); }
  void setCacheTime(int64_t v) { setInteger(v, "cacheTime"); }
  double beginTime() const { return getDoubleWithKey("beginTime"); }
  void setBeginTime(double v) { setDouble(v, "beginTime"); }
  ns::Value data() const {
    const ns::Value* v = getObjectWithKey("data");
    return v ? *v : ns::Value();
  }
  void setData(const ns::Value& v) { setObject(v, "data"); }
  std::string key() const { return getStringWithKey("key").value_or(""); }
  void setKey(const ns::Value& v) { setString(v, "key"); }

  std::vector<JQPropertyInfo> declaredProperties() const override;
  ns::Value valueForProperty(std::string_view name) const override;
  void setValueForProperty(std::string_view name, const ns::Value& value) override;

  // Archives of this class can be read back (called by the caches; harmless to repeat).
  static bool registerArchiveClass();
};
