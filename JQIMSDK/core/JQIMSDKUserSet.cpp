/*
 * Loads one user's settings from a plist into memory, answers lookups from that copy, writes the
 * whole dictionary back on each change, and builds message ids. The shared instance runs
 * initConfig once, on creation; a later change of login user takes effect only when initConfig
 * runs again, because nothing else replaces the dictionary and its path. One mutex guards the
 * shared pointer, while each instance's own lock guards its settings and id state.
 */
#include "JQIMSDKUserSet.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "JQIMSDKHelper.h"
#include "dispatch/Clock.h"
#include "dispatch/TestReset.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Plist.h"
#include "security/SecRandom.h"

namespace {

std::mutex g_userSetMutex;
std::shared_ptr<JQIMSDKUserSet> g_set;

[[maybe_unused]] const bool kUserSetReset = gcd::registerTestReset("JQIMSDKUserSet", [] { JQIMSDKUserSet::resetForTests(); });

// The digits stand in it twice, so they come up twice as often as a letter.
constexpr std::string_view kAlphabet = "0123456789abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

}  // namespace

std::shared_ptr<JQIMSDKUserSet> JQIMSDKUserSet::shareInstance() {
  std::lock_guard<std::mutex> l(g_userSetMutex);
  if (!g_set) {
    g_set = std::make_shared<JQIMSDKUserSet>();
    g_set->initConfig();
  }
  return g_set;
}

void JQIMSDKUserSet::resetForTests() {
  std::lock_guard<std::mutex> l(g_userSetMutex);
  g_set.reset();
}

JQIMSDKUserSet::JQIMSDKUserSet() = default;

// File work and random draws happen before the lock is taken, so other threads wait only for the
// swap of the four fields, which they see change together. Without a login user or cache folder,
// settings and path both end up empty, yet ids still work.
void JQIMSDKUserSet::initConfig() {
  std::optional<ns::Dictionary> configs;
  std::optional<std::string> path;
  if (JQIMSDKHelper::getLoginUserName()) {
    if (auto folder = JQIMSDKHelper::imCacheUrl()) {
      path = *folder + "/JQIMSDKUserSet.plist";
      // Copying only when the file is missing keeps a returning user's saved changes.
      if (!ns::FileManager::fileExists(*path)) {
        auto source = ns::Bundle::mainBundle()->pathForResource("JQIMSDKUserSet", "plist");
        std::string error = source ? "" : "no default settings in the bundle";
        if (source && !ns::FileManager::copyItem(*source, *path)) error = *source;
        if (!error.empty()) ns::logLine("拷贝文件失败：" + error);
      }
      if (auto v = ns::readPlistFile(*path); v && v->isDictionary())
        configs = v->dictionary();
      else
        configs = ns::Dictionary();  // saved on the first change
    }
  }
  std::string random;
  // The alphabet has 72 characters, so the index runs from 0 to 71; a failed draw falls back to
  // index 0, the character '0'.
  for (int i = 0; i < 5; ++i) random.push_back(kAlphabet[sec::randomUniform(static_cast<uint32_t>(kAlphabet.size())).value_or(0)]);
  std::lock_guard<std::mutex> l(mu_);
  configs_ = std::move(configs);
  path_ = std::move(path);
  msgIdCount_ = 0;
  msgIdRandom_ = std::move(random);
}

ns::Value JQIMSDKUserSet::getSetting(std::string_view key) const {
  std::lock_guard<std::mutex> l(mu_);
  if (!configs_) return ns::Value();
  ns::Dictionary current = *configs_;
  ns::Value found;
  size_t pos = 0;
  // The test is <= so that an empty key is still looked up once. After the last segment pos passes
  // the end: "ab" gives end 2 and pos 3, and the loop stops.
  while (pos <= key.size()) {
    size_t end = key.find('.', pos);
    if (end == std::string_view::npos) end = key.size();
    const ns::Value* v = current.find(key.substr(pos, end - pos));
    found = v ? *v : ns::Value();
    if (v && v->isDictionary()) current = v->dictionary();
    pos = end + 1;
  }
  return found;
}

// Unlike getSetting, this does not split the key at dots; to change a nested value, store the
// whole outer dictionary. Writing under the lock keeps the file in step with the order of changes.
void JQIMSDKUserSet::modifyConfig(const std::string& key, const ns::Value& value) {
  std::lock_guard<std::mutex> l(mu_);
  if (!configs_ || !path_) return;
  configs_->set(key, value);
  ns::writePlistFile(*path_, ns::Value(*configs_), ns::PlistFormat::Xml, true);
}

std::string JQIMSDKUserSet::generateMsgId() {
  uint32_t count;
  std::string random;
  {
    std::lock_guard<std::mutex> l(mu_);
    // The counter is raised before use, so the first id after initConfig gets 1; after 9999 it
    // returns to 1, which keeps it at four digits.
    if (++msgIdCount_ > 9999) msgIdCount_ = 1;
    count = msgIdCount_;
    random = msgIdRandom_;
  }
  char counter[16];
  std::snprintf(counter, sizeof counter, "%04" PRIu32, count);
  char time[32];
  std::snprintf(time, sizeof time, "%" PRIx64, static_cast<uint64_t>(std::trunc(gcd::now() * 1000.0)));
  return random + "2" + time + counter;
}

std::optional<std::string> JQIMSDKUserSet::settingsPath() const {
  std::lock_guard<std::mutex> l(mu_);
  return path_;
}
bool JQIMSDKUserSet::hasConfigs() const {
  std::lock_guard<std::mutex> l(mu_);
  return configs_.has_value();
}
uint32_t JQIMSDKUserSet::msgIdCount() const {
  std::lock_guard<std::mutex> l(mu_);
  return msgIdCount_;
}
std::string JQIMSDKUserSet::msgIdRandom() const {
  std::lock_guard<std::mutex> l(mu_);
  return msgIdRandom_;
}
