/*
 * Keeps the shared start-up parameters and passes on the ones other modules hold copies of.
 * Protocol number and encode flag go to the body coder as a pair whenever either changes, and the
 * bundle name and version suffix go to the resource look-up. Setting the bundle name also reloads
 * several parameters from its tables, overwriting values set earlier.
 */
#include "kvxMobileInitParams.h"

#include "kvxResourcePath.h"

#include "foundation/Bundle.h"
#include "kvxBodyCoder.h"

namespace {
// Guards both the shared pointer and g_freed, which have to change together.
std::mutex g_mobileInitParamsMutex;
std::shared_ptr<kvxMobileInitParams> g_mobileInitParamsShare;
bool g_freed = false;
}  // namespace

std::string kvxSocketTableString(const std::string& table, const std::string& key, const std::string& def) {
  return kvxTableString(table, key, def);
}

int64_t kvxSocketTableInt(const std::string& table, const std::string& key, int64_t def) {
  // The default passes through int32_t, so it has to fit in 32 bits.
  return kvxTableInt(table, key, static_cast<int32_t>(def));
}

kvxMobileInitParams::kvxMobileInitParams() { initdata(); }

void kvxMobileInitParams::initdata() { kvxSetBodyEncodeForm(g_bkvxEncode_, g_nkvxProtocol_); }

std::shared_ptr<kvxMobileInitParams> kvxMobileInitParams::getShareInstance() {
  std::lock_guard<std::mutex> lock(g_mobileInitParamsMutex);
  // Once freed, the object is not made again and callers get null, so they have to check the
  // result.
  if (!g_mobileInitParamsShare && !g_freed) g_mobileInitParamsShare = std::make_shared<kvxMobileInitParams>();
  return g_mobileInitParamsShare;
}

void kvxMobileInitParams::freeShareInstance() {
  std::lock_guard<std::mutex> lock(g_mobileInitParamsMutex);
  g_mobileInitParamsShare.reset();
  g_freed = true;
}

void kvxMobileInitParams::resetForTests() {
  std::shared_ptr<kvxMobileInitParams> old;
  {
    std::lock_guard<std::mutex> lock(g_mobileInitParamsMutex);
    // Moved out so that the old object is destroyed after the lock is released.
    old = std::move(g_mobileInitParamsShare);
    g_freed = false;
  }
  // The coder's form lives outside the object, so it is put back by hand to the member defaults.
  kvxSetBodyEncodeForm(true, 2013);
}

void kvxMobileInitParams::setG_nsVersionSuffix(std::string v) {
  g_nsVersionSuffix_ = v;
  kvxSetVersionSuffix(std::move(v));
}

void kvxMobileInitParams::setG_nsBundlename(const std::string& name) {
  g_nsBundlename_ = name;
  // Must come before the look-ups below, which read the tables of the bundle named here.
  kvxSetResourceBundleName(name);
  // Goes through the setter so that the body coder follows the new protocol.
  setG_nkvxProtocol(static_cast<int16_t>(kvxSocketTableInt("kvxappsys", "kvxapp_protocol", 2013)));
  g_Http_MAX_AGE_ = static_cast<int32_t>(kvxSocketTableInt("kvxapphttp", "kvxapp_http_maxage", 1800));
  setG_nsJhAction(kvxSocketTableString("kvxappsys", "kvxapp_jhaction", "2"));
  bShowProgress_ = kvxSocketTableInt("kvxapphttp", "kvxapp_showprogress", 0) > 0;
}

void kvxMobileInitParams::setG_nkvxProtocol(int16_t v) {
  g_nkvxProtocol_ = v;
  kvxSetBodyEncodeForm(g_bkvxEncode_, g_nkvxProtocol_);
}

void kvxMobileInitParams::setG_bkvxEncode(bool v) {
  g_bkvxEncode_ = v;
  kvxSetBodyEncodeForm(g_bkvxEncode_, g_nkvxProtocol_);
}
