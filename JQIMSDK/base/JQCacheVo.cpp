#include "JQCacheVo.h"

bool JQCacheVo::registerArchiveClass() {
  static const bool r =
      JQKeyedArchiver::registerClass("JQCacheVo", [] { return std::make_shared<JQCacheVo>(); });
  return r;
}

namespace {
const bool kRegistered = JQCacheVo::registerArchiveClass();
}  // namespace
