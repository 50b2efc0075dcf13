#pragma once
// The SM2 key agreement of one data socket with its server (function 16, the client as
// initiator) and the SM4 session cipher keyed by its result. Only the trade channel
// computes a key; on other channels any answer counts as success.
//
// The agreement runs on the main queue, where its answer arrives. Status and session are
// atomic and the key material is held under the object's lock, so a data socket's queue may
// encipher and decipher while an agreement runs.
//
//   auto sm2 = kvxSM2Object::getShareInstance();
//   sm2->setKvxDelegate(channel);       // kvxSM2Result(status) when it ends
//   sm2->DealSM2WithTimeOut(5, 2);      // on the trade channel
//   if (sm2->getCurrentStatus() == kvxSM2Object::kAgreed) auto body = sm2->kvxEncodeSM4(plain, 0);
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "kvxHTTPSendData.h"

class kvxSM2ObjectDelegate {
 public:
  virtual ~kvxSM2ObjectDelegate() = default;
  virtual std::optional<bool> kvxSM2Result(int64_t /*status*/) { return std::nullopt; }
};

// The fixed material of the agreement: static keys, identities, key index.
struct kvxSM2StaticKeys {
  std::string keyIndex;  // empty: none
  ns::Data clientPrivateKey, clientPublicKeyX, clientPublicKeyY;
  ns::Data serverPublicKeyX, serverPublicKeyY;
  std::string iDA, iDB;
};

class kvxSM2Object : public ns::Object, public kvxHTTPSendDataDelegate {
 public:
  enum Status : int64_t { kCleared = 0, kRefused = 1, kFailed = 2, kAgreed = 3 };

  kvxSM2Object();
  std::string className() const override { return "kvxSM2Object"; }

  static std::shared_ptr<kvxSM2Object> getShareInstance();
  static void resetForTests();
  // Where the static material comes from: the bundle's key configuration (kvxSM2Config)
  // unless a loader is installed (tests, deployments with their own store).
  using ConfigLoader = std::function<kvxSM2StaticKeys()>;
  static void setConfigLoader(ConfigLoader loader);

  int32_t nSession() const { return nSession_.load(); }
  void setNSession(int32_t s) { nSession_.store(s); }
  void setKvxDelegate(std::weak_ptr<kvxSM2ObjectDelegate> d);

  void createTempPublicKey();
  void ClearData();
  void DealSM2WithTimeOut(double timeout, int32_t session);

  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  std::optional<bool> onSenddataError(const ns::Dictionary& sendData, int32_t type) override;

  void dealTheResult();
  bool SM2Agreement_a4_10();
  bool SM2Agreement_a4_10_LastData();
  void readLastSuccData();
  void saveSuccData();
  int64_t getCurrentStatus() const { return currentStatus_.load(); }
  bool isValid() const;
  // "kx" and "ky" of the temporary public key; nullopt when none is held.
  std::optional<ns::Dictionary> getTempPublicKey() const;
  static std::string getStringFromHex(const ns::Data& bytes);
  void printSM2Info() const;

  // The session cipher: key type 1 the handshake key, else the agreed key.
  std::optional<ns::Data> kvxEncodeSM4(const ns::Data& data, int keyType) const;
  std::optional<ns::Data> kvxDecodeSM4(const ns::Data& data) const;

  // Read access for diagnostics and tests (never logged).
  ns::Data dataSecrectKey() const;
  std::string nsSecrectKey() const;
  ns::Data dataTempPublicKeyX() const;
  ns::Data dataTempPublicKeyY() const;

  // The stored pairs: "kvxPublicKey.plist" under Documents.
  static std::string storedPairPath();

 private:
  bool agree(const ns::Data& x1, const ns::Data& y1, const ns::Data& sealed);
  void setStatus(int64_t s) { currentStatus_.store(s); }

  mutable std::mutex mutex_;
  std::atomic<int32_t> nSession_{0};
  std::atomic<int64_t> currentStatus_{kCleared};
  std::weak_ptr<kvxSM2ObjectDelegate> kvxDelegate_;
  kvxSM2StaticKeys keys_;
  ns::Data dataTempPublicKeyX_, dataTempPublicKeyY_, dataRandom_;
  ns::Data dataTempPublicKeyXLast_, dataTempPublicKeyYLast_, dataRandomLast_;
  ns::Data dataTempPublicKeyServerX_, dataTempPublicKeyServerY_;
  std::string dataSB_;
  ns::Data dataSA_;
  ns::Data dataSecrectKey_;
  std::string nsSecrectKey_;
  bool bSuccess_ = false;
};

// Exactly 64 hexadecimal digits (either case) to 32 bytes; nullopt otherwise.
std::optional<ns::Data> kvxKeyFromHex64(std::string_view hex);
