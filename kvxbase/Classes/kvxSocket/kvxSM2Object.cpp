#include "kvxSM2Object.h"

#include "foundation/AppHome.h"
#include "foundation/Log.h"
#include "foundation/Plist.h"
#include "foundation/Text.h"
#include "KvxSM2.h"
#include "kvxBase64.h"
#include "kvxLogFile.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxSM2Config.h"
#include "kvxSM4.h"

namespace {

std::mutex g_sM2ObjectMutex;
std::shared_ptr<kvxSM2Object> g_sM2ObjectShare;
kvxSM2Object::ConfigLoader g_loader;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int len(const ns::Data& d) { return static_cast<int>(d.size()); }
const uint8_t* ptr(const ns::Data& d) { return d.empty() ? nullptr : d.data(); }

}  // namespace

std::optional<ns::Data> kvxKeyFromHex64(std::string_view hex) {
  if (hex.size() != 64) return std::nullopt;
  ns::Data out(32);
  for (size_t i = 0; i < 32; ++i) {
    int hi = hexDigit(hex[2 * i]), lo = hexDigit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out[i] = uint8_t(hi << 4 | lo);
  }
  return out;
}

kvxSM2Object::kvxSM2Object() {
  ConfigLoader loader;
  {
    std::lock_guard<std::mutex> lock(g_sM2ObjectMutex);
    loader = g_loader;
  }
  if (loader) {
    keys_ = loader();
    return;
  }
  kvxSM2Config config;
  keys_.keyIndex = config.keyIndex().value_or("");
  keys_.clientPrivateKey = config.clientPrivateKey().value_or(ns::Data());
  keys_.clientPublicKeyX = config.clientPublicKeyX().value_or(ns::Data());
  keys_.clientPublicKeyY = config.clientPublicKeyY().value_or(ns::Data());
  keys_.serverPublicKeyX = config.serverPublicKeyX().value_or(ns::Data());
  keys_.serverPublicKeyY = config.serverPublicKeyY().value_or(ns::Data());
  keys_.iDA = config.iDA().value_or("");
  keys_.iDB = config.iDB().value_or("");
}

std::shared_ptr<kvxSM2Object> kvxSM2Object::getShareInstance() {
  std::lock_guard<std::mutex> lock(g_sM2ObjectMutex);
  if (!g_sM2ObjectShare) g_sM2ObjectShare = std::make_shared<kvxSM2Object>();
  return g_sM2ObjectShare;
}

void kvxSM2Object::resetForTests() {
  std::lock_guard<std::mutex> lock(g_sM2ObjectMutex);
  g_sM2ObjectShare.reset();
  g_loader = nullptr;
}

void kvxSM2Object::setConfigLoader(ConfigLoader loader) {
  std::lock_guard<std::mutex> lock(g_sM2ObjectMutex);
  g_loader = std::move(loader);
}

void kvxSM2Object::setKvxDelegate(std::weak_ptr<kvxSM2ObjectDelegate> d) {
  std::lock_guard<std::mutex> lock(mutex_);
  kvxDelegate_ = std::move(d);
}

void kvxSM2Object::createTempPublicKey() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!dataTempPublicKeyX_.empty()) return;
  ns::Data x(32), y(32), r(32);
  int xl = 32, yl = 32, rl = 32;
  kvxSM2GenerateTempKey(x.data(), &xl, y.data(), &yl, r.data(), &rl);
  if (xl != 32 || yl != 32 || rl != 32) {
    ns::logIf(kvxLogBitError, "createTempPublicKey: no temporary key pair");
    dataTempPublicKeyX_.clear();
    dataTempPublicKeyY_.clear();
    dataRandom_.clear();
    return;
  }
  dataTempPublicKeyX_ = std::move(x);
  dataTempPublicKeyY_ = std::move(y);
  dataRandom_ = std::move(r);
}

void kvxSM2Object::ClearData() {
  std::lock_guard<std::mutex> lock(mutex_);
  dataTempPublicKeyX_.clear();
  dataTempPublicKeyY_.clear();
  dataSA_.clear();
  dataRandom_.clear();
  dataTempPublicKeyServerX_.clear();
  dataTempPublicKeyServerY_.clear();
  dataSecrectKey_.clear();
  dataSB_.clear();
  nsSecrectKey_.clear();
  bSuccess_ = false;
  setStatus(kCleared);
  ns::logIf(kvxLogBitTrace, "Clear Succ");
}

void kvxSM2Object::DealSM2WithTimeOut(double timeout, int32_t session) {
  setStatus(kCleared);
  ns::Dictionary dict;
  dict.set("Reqno", kvxMakeReqno(*this, 0));
  setNSession(session);
  readLastSuccData();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    dict.set("step", "1");
    dict.set("KeyIndex", keys_.keyIndex.empty() ? std::string("1") : keys_.keyIndex);
    dict.set("kx1", getStringFromHex(dataTempPublicKeyX_));
    dict.set("ky1", getStringFromHex(dataTempPublicKeyY_));
    if (!dataTempPublicKeyXLast_.empty() && !dataTempPublicKeyYLast_.empty() && !dataRandomLast_.empty()) {
      dict.set("kx0", getStringFromHex(dataTempPublicKeyXLast_));
      dict.set("ky0", getStringFromHex(dataTempPublicKeyYLast_));
    }
    dict.set("Step", "1");
    dict.set("Action", "16");
  }
  auto me = std::static_pointer_cast<kvxSM2Object>(shared_from_this());
  uint64_t sent = kvxHTTPSendData::socketSendData(kvxCommChannel::getShareInstance(session), timeout, "16", dict, me);
  if (sent == 0) {
    // Nothing went out (no channel, or it refused): no answer will come, so the socket
    // hears of the failure now instead of waiting for ever.
    setStatus(kFailed);
    dealTheResult();
  }
}

std::optional<uint64_t> kvxSM2Object::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer) return 0;
  if (!answer->IsIphoneKey(kvxReceiverKey(), 0) || !answer->IsAction("16")) return 0;
  if ((nSession() & 2) == 0) {
    setStatus(kAgreed);
    dealTheResult();
    return 1;
  }
  int32_t err = answer->GetErrorNo();
  if (err < 0) {
    setStatus(err == -209101 ? kRefused : kFailed);
    dealTheResult();
    return 0;
  }
  auto kx = kvxKeyFromHex64(answer->GetByName("kx2").value_or(""));
  auto ky = kvxKeyFromHex64(answer->GetByName("ky2").value_or(""));
  std::string sb = answer->GetByName("SB").value_or("");
  if (!kx || !ky || !kvxKeyFromHex64(sb)) {
    // A missing or malformed key field: the agreement failed; the socket closes and retries.
    ns::logIf(kvxLogBitError, "SM2: answer without valid kx2/ky2/SB");
    setStatus(kFailed);
    dealTheResult();
    return 1;
  }
  bool useLast = ns::textIntValue(answer->GetByName("KeyType").value_or("")) == 2;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    dataTempPublicKeyServerX_ = *kx;
    dataTempPublicKeyServerY_ = *ky;
    dataSB_ = sb;
  }
  bool ok = useLast ? SM2Agreement_a4_10_LastData() : SM2Agreement_a4_10();
  printSM2Info();
  if (ok) {
    saveSuccData();
    dealTheResult();
  } else {
    setStatus(kRefused);
    dealTheResult();
  }
  return 1;
}

std::optional<bool> kvxSM2Object::onSenddataError(const ns::Dictionary&, int32_t) {
  setStatus(kFailed);
  dealTheResult();
  return true;
}

void kvxSM2Object::dealTheResult() {
  std::shared_ptr<kvxSM2ObjectDelegate> d;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    d = kvxDelegate_.lock();
  }
  if (d) d->kvxSM2Result(getCurrentStatus());
}

bool kvxSM2Object::agree(const ns::Data& x1, const ns::Data& y1, const ns::Data& sealed) {
  std::lock_guard<std::mutex> lock(mutex_);
  uint8_t K[32], S1[32], SA[32];
  const kvxSM2StaticKeys& k = keys_;
  int ok = kvxSM2KeyExchange(ptr(x1), len(x1), ptr(y1), len(y1), ptr(k.clientPublicKeyX), len(k.clientPublicKeyX),
                             ptr(k.clientPublicKeyY), len(k.clientPublicKeyY), ptr(k.clientPrivateKey),
                             len(k.clientPrivateKey), ptr(k.serverPublicKeyX), len(k.serverPublicKeyX),
                             ptr(k.serverPublicKeyY), len(k.serverPublicKeyY),
                             reinterpret_cast<const uint8_t*>(k.iDA.data()), int(k.iDA.size()),
                             reinterpret_cast<const uint8_t*>(k.iDB.data()), int(k.iDB.size()),
                             ptr(dataTempPublicKeyServerX_), len(dataTempPublicKeyServerX_),
                             ptr(dataTempPublicKeyServerY_), len(dataTempPublicKeyServerY_), ptr(sealed),
                             len(sealed), 32, K, S1, SA);
  if (ok != 1) return false;
  if (!ns::equalsIgnoreCase(getStringFromHex(ns::Data(S1, S1 + 32)), dataSB_)) return false;
  dataSecrectKey_.assign(K, K + 32);
  nsSecrectKey_ = getStringFromHex(dataSecrectKey_);
  bSuccess_ = true;
  setStatus(kAgreed);
  return true;
}

bool kvxSM2Object::SM2Agreement_a4_10() {
  ns::Data x, y, r;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    x = dataTempPublicKeyX_, y = dataTempPublicKeyY_, r = dataRandom_;
  }
  return agree(x, y, r);
}

bool kvxSM2Object::SM2Agreement_a4_10_LastData() {
  ns::Data x, y, r;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    x = dataTempPublicKeyXLast_, y = dataTempPublicKeyYLast_, r = dataRandomLast_;
  }
  return agree(x, y, r);
}

std::string kvxSM2Object::storedPairPath() { return ns::documentsDirectory() + "/kvxPublicKey.plist"; }

void kvxSM2Object::readLastSuccData() {
  auto stored = ns::readPlistFile(storedPairPath());
  ns::Data x, y, r;
  if (stored && stored->isDictionary()) {
    const ns::Value& entry = (*stored)[std::to_string(nSession())];
    auto load = [&](const char* key, ns::Data& out) {
      std::string text = entry[key].stringValue();
      if (text.empty()) return;
      auto plain = kvxDecryptLocalString(text);
      if (!plain) return;
      // Only a value of exactly 32 bytes counts.
      if (auto bytes = kvxKeyFromHex64(*plain)) out = *bytes;
    };
    load("x", x);
    load("y", y);
    load("r", r);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  dataTempPublicKeyXLast_ = std::move(x);
  dataTempPublicKeyYLast_ = std::move(y);
  dataRandomLast_ = std::move(r);
}

void kvxSM2Object::saveSuccData() {
  std::string x, y, r;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    x = getStringFromHex(dataTempPublicKeyX_);
    y = getStringFromHex(dataTempPublicKeyY_);
    r = getStringFromHex(dataRandom_);
  }
  if (x.empty() || y.empty() || r.empty()) return;
  auto ex = kvxEncryptLocalString(x), ey = kvxEncryptLocalString(y), er = kvxEncryptLocalString(r);
  if (!ex || !ey || !er) return;
  ns::Dictionary entry{{"x", *ex}, {"y", *ey}, {"r", *er}};
  ns::Dictionary all;
  auto stored = ns::readPlistFile(storedPairPath());
  if (stored && stored->isDictionary()) all = stored->dictionary();
  all.set(std::to_string(nSession()), ns::Value(std::move(entry)));
  ns::writePlistFile(storedPairPath(), ns::Value(std::move(all)));
}

bool kvxSM2Object::isValid() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bSuccess_ && dataSecrectKey_.size() == 32 && getCurrentStatus() == kAgreed;
}

std::optional<ns::Dictionary> kvxSM2Object::getTempPublicKey() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (dataTempPublicKeyX_.empty() || dataTempPublicKeyY_.empty()) return std::nullopt;
  return ns::Dictionary{{"kx", dataTempPublicKeyX_}, {"ky", dataTempPublicKeyY_}};
}

std::string kvxSM2Object::getStringFromHex(const ns::Data& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  s.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    s.push_back(digits[b >> 4]);
    s.push_back(digits[b & 15]);
  }
  return s;
}

void kvxSM2Object::printSM2Info() const {
  if (!ns::logEnabled(0x08)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  std::string s = "==================== SM2-Info ====================\n客户端\n";
  s += "  PublicKeyX=" + getStringFromHex(keys_.clientPublicKeyX) + "\n";
  s += "  PublicKeyY=" + getStringFromHex(keys_.clientPublicKeyY) + "\n";
  s += "  TempPublicKeyX=" + getStringFromHex(dataTempPublicKeyX_) + "\n";
  s += "  TempPublicKeyY=" + getStringFromHex(dataTempPublicKeyY_) + "\n服务端\n";
  s += "  PublicKeyX=" + getStringFromHex(keys_.serverPublicKeyX) + "\n";
  s += "  PublicKeyY=" + getStringFromHex(keys_.serverPublicKeyY) + "\n";
  s += "  TempPublicKeyX=" + getStringFromHex(dataTempPublicKeyServerX_) + "\n";
  s += "  TempPublicKeyY=" + getStringFromHex(dataTempPublicKeyServerY_) + "\n";
  s += "==================================================";
  ns::logLine(s);
}

std::optional<ns::Data> kvxSM2Object::kvxEncodeSM4(const ns::Data& data, int keyType) const {
  ns::Data key;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    key = dataSecrectKey_;
  }
  return ::kvxEncodeSM4(data, keyType, key);
}

std::optional<ns::Data> kvxSM2Object::kvxDecodeSM4(const ns::Data& data) const {
  ns::Data key;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    key = dataSecrectKey_;
  }
  return ::kvxDecodeSM4(data, static_cast<int>(getCurrentStatus()), key);
}

ns::Data kvxSM2Object::dataSecrectKey() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dataSecrectKey_;
}
std::string kvxSM2Object::nsSecrectKey() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return nsSecrectKey_;
}
ns::Data kvxSM2Object::dataTempPublicKeyX() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dataTempPublicKeyX_;
}
ns::Data kvxSM2Object::dataTempPublicKeyY() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dataTempPublicKeyY_;
}
