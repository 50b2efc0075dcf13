#pragma once
// The messaging engine's process-wide configuration: the key/value file
// "JQIMSDKConfiguration.xml" of the bundle, or "JQIMSDKConfiguration_<env>.xml" when the
// bundle's "env.plist" names an environment under "environment". Read once on first use;
// derived values (host, port, domain, URLs) are cached at their first read and a setter
// wins over the file. Any thread: creation and first derivations run under the lock.
//
//   auto c = JQIMSDKConfig::shareInstance();
//   c->xmppHostName(); c->xmppPort();  // "xmppUrl" = "127.0.0.1:5222"
//   c->getUserType("room");            // the file's table, else 103
//   c->applyToStorageAndModel();       // domain, tables and switches for the layers below
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

class JQIMSDKConfig : public ns::Object {
 public:
  using Text = std::optional<std::string>;
  std::string className() const override { return "JQIMSDKConfig"; }
  static std::shared_ptr<JQIMSDKConfig> shareInstance();
  static void resetForTests();
  // Items that take the place of the file's (the program's own settings, such as the
  // addresses of the servers it started): kept for every configuration read later, and
  // merged into the one already read, whose derived values are then derived afresh. Call
  // it before the engine runs; resetForTests forgets them.
  static void setItemsOverFile(const ns::Dictionary& items);

  const ns::Dictionary& sets() const { return sets_; }
  // The raw text of the key; nothing for an empty ("", "null") key or an absent one.
  Text getConfigByKey(std::string_view key) const;
  int64_t getUserType(std::string_view name) const;
  std::map<std::string, int64_t> getADicByKey(std::string_view key) const;
  std::map<std::string, int64_t> userTypes() const { return getADicByKey("userTypes"); }
  std::map<std::string, int64_t> channels() const { return getADicByKey("channel"); }

  Text xmppHostName();
  void setXmppHostName(Text v);
  int64_t xmppPort();
  void setXmppPort(int64_t v);
  Text xmppDomain();
  void setXmppDomain(Text v);
  Text mqttHostName();
  void setMqttHostName(Text v);
  int64_t mqttPort();
  void setMqttPort(int64_t v);
  Text fileUpDownUrl();
  void setFileUpDownUrl(Text v);
  Text generalUrl();
  void setGeneralUrl(Text v);
  Text httpPushUrl();
  void setHttpPushUrl(Text v);
  Text pushAppKey();
  void setPushAppKey(Text v);
  Text pushAppSecret();
  void setPushAppSecret(Text v);

  int64_t mode() const;
  double keepAliveInterval() const;
  // "keepAliveTimeout": seconds the server has to answer the stream's ping before the
  // connection counts as gone (10 unless set; 0: no deadline).
  double keepAliveTimeout() const;
  // A messaging deadline as the app keeps it: own, or KVX_IM_ANSWER_DEADLINE's seconds when
  // they are shorter (a test rig's, for the routes that check only that a silent server is
  // told: the stream's ping, the pages' wait for the HTTP server, the push channel's probe).
  static double answerDeadline(double own);
  Text appkey() const { return getConfigByKey("appkey"); }
  bool isNeedAuthSessionKey() const { return boolKey("isNeedAuthSessionKey", false); }
  bool openMqtt() const { return boolKey("openMqtt", false); }
  bool isNeedDB() const { return boolKey("isNeedDB", true); }
  Text selfCertificatePath() const { return getConfigByKey("selfCertificatePath"); }
  bool showLog() const { return boolKey("showLog", false); }
  bool isNeedMessageReceipt() const { return boolKey("isNeedMessageReceipt", false); }
  bool isUploadDeviceToken() const { return boolKey("isUploadDeviceToken", true); }

  // The stream's security: TLS required (default on), the password itself only under TLS
  // unless allowed, and the CA certificate the server must chain to (a bundle file name,
  // or an absolute path); none: the system's trust store.
  bool xmppRequireTLS() const { return boolKey("xmppRequireTLS", true); }
  bool xmppAllowPasswordInClear() const { return boolKey("xmppAllowPasswordInClear", false); }
  Text xmppCACertificate() const { return getConfigByKey("xmppCACertificate"); }
  // The host the send gate asks reachability about; default the XMPP host.
  Text reachabilityHostName();

  // The message decoder's class name (set by the push platform's start).
  const std::string& dataDecoder() const { return dataDecoder_; }
  void setDataDecoder(const std::string& className);

  // Hands the domain, tables, file server, receipts switch, login user and the per-user
  // id source to the message model, and the storage switches to the store.
  void applyToStorageAndModel();

  explicit JQIMSDKConfig(ns::Dictionary sets);

 private:
  bool boolKey(std::string_view key, bool absent) const;
  void mergeItems(const ns::Dictionary& items);
  Text cachedText(Text& slot, const std::function<Text()>& derive);
  int64_t cachedPort(int64_t& slot, std::string_view urlKey);

  ns::Dictionary sets_;
  mutable std::mutex mu_;
  // The user type table as read from sets_, once: every received message asks it several times.
  mutable std::optional<std::map<std::string, int64_t, std::less<>>> userTypeTable_;
  Text xmppHostName_, xmppDomain_, mqttHostName_, fileUpDownUrl_, generalUrl_, httpPushUrl_, pushAppKey_,
      pushAppSecret_;
  int64_t xmppPort_ = 0, mqttPort_ = 0;
  std::string dataDecoder_;
};

// Reads the configuration the bundle selects (exposed for tests).
ns::Dictionary JQIMSDKLoadConfiguration();
