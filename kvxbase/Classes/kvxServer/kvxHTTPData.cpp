#include "kvxHTTPData.h"

#include "kvxNewMSParse.h"

namespace {
std::mutex g_shareMutex;
std::shared_ptr<kvxHTTPData> g_share;

// The channel layer below keeps the tokens of accepted answers here, for the pages.
const bool kPageValues = (kvxNewMSParse::setPageValueStore([](const std::string& name, const std::string& value) {
                            kvxHTTPData::getShareInstance()->setlocalValue(name, value);
                          }),
                          true);
}  // namespace

std::shared_ptr<kvxHTTPData> kvxHTTPData::getShareInstance() {
  std::lock_guard<std::mutex> lock(g_shareMutex);
  if (!g_share) g_share = std::make_shared<kvxHTTPData>();
  return g_share;
}

void kvxHTTPData::resetForTests() {
  std::lock_guard<std::mutex> lock(g_shareMutex);
  g_share.reset();
}

void kvxHTTPData::setlocalValue(std::string_view name, const std::optional<std::string>& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (value)
    local_.set(name, *value);
  else
    local_.remove(name);
}

std::optional<std::string> kvxHTTPData::getlocalValue(std::string_view name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const ns::Value* v = local_.find(name);
  if (!v) return std::nullopt;
  return v->stringValue();
}

ns::Dictionary kvxHTTPData::localValues() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return local_;
}
