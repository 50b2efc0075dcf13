#include "JQCacheHelper.h"

#include "JQDataRow.h"
#include "JQKeyedArchiver.h"
#include "JQStringHelper.h"
#include "dispatch/Clock.h"
#include "foundation/UserDefaults.h"

double jqNow() { return gcd::now(); }

namespace {
std::shared_ptr<ns::UserDefaults> store() { return ns::UserDefaults::standardUserDefaults(); }
bool given(const ns::Value& key) { return key.isText() && JQStringHelper::isNotEmpty(key); }

// The data of an archived cache item, or nothing when it has expired (the key goes too).
std::optional<ns::Value> readCacheItem(const JQCacheVo& item, const ns::Value& key) {
  if (auto d = JQCacheHelper::getDataFromCacheVo(&item)) return d;
  JQCacheHelper::removeItem(key);
  return std::nullopt;
}
}  // namespace

void JQCacheHelper::setItem(const ns::Value& value, const ns::Value& key) {
  if (value.isNull() || !given(key)) return;
  auto s = store();
  if (s->setObject(value, key.text())) s->synchronize();
}

void JQCacheHelper::setCustomItem(const ns::Value& object, const ns::Value& key) {
  if (object.isNull() || !given(key)) return;
  JQCacheVo::registerArchiveClass();
  auto archived = JQKeyedArchiver::archivedDataWithRootObject(object);
  if (!archived) return;
  auto s = store();
  if (s->setObject(ns::Value(std::move(*archived)), key.text())) s->synchronize();
}

std::optional<ns::Value> JQCacheHelper::getItemWithKey(const ns::Value& key) {
  if (!given(key)) return std::nullopt;
  ns::Value v = store()->objectForKey(key.text());
  if (v.isNull()) return std::nullopt;
  if (v.isData()) {
    JQCacheVo::registerArchiveClass();
    if (auto obj = JQKeyedArchiver::unarchiveObjectWithData(v.data()))
      if (auto item = obj->objectAs<JQCacheVo>()) return readCacheItem(*item, key);
  }
  return v;
}

std::optional<ns::Value> JQCacheHelper::getCustomItemWithKey(const ns::Value& key) {
  if (!given(key)) return std::nullopt;
  ns::Value v = store()->objectForKey(key.text());
  if (v.isNull()) return std::nullopt;
  if (!v.isData()) return v;
  JQCacheVo::registerArchiveClass();
  auto obj = JQKeyedArchiver::unarchiveObjectWithData(v.data());
  if (!obj) return v;
  if (auto item = obj->objectAs<JQCacheVo>()) return readCacheItem(*item, key);
  if (obj->isNull()) return std::nullopt;
  return *obj;
}

void JQCacheHelper::removeItem(const ns::Value& key) {
  if (!given(key)) return;
  auto s = store();
  s->removeObjectForKey(key.text());
  s->synchronize();
}

void JQCacheHelper::setBoolItem(bool value, const ns::Value& key) {
  if (!given(key)) return;
  auto s = store();
  if (s->setBool(value, key.text())) s->synchronize();
}

bool JQCacheHelper::getBoolItemWithKey(const ns::Value& key) {
  if (!given(key)) return false;
  auto v = getItemWithKey(key);
  if (!v) return false;
  return ns::textBoolValue(jqTextForm(*v));
}

void JQCacheHelper::clearAll() {
  auto s = store();
  for (const auto& k : s->dictionaryRepresentation().keys()) s->removeObjectForKey(k);
  s->synchronize();
}

std::vector<std::string> JQCacheHelper::getAllKeys() { return store()->dictionaryRepresentation().keys(); }

std::optional<ns::Value> JQCacheHelper::getDataFromCacheVo(const JQCacheVo* item) {
  if (!item) return std::nullopt;
  double life = static_cast<double>(item->cacheTime());
  if (life <= 0 || jqNow() - item->beginTime() <= life) return item->data();
  return std::nullopt;
}
