#pragma once
// The address book of the channels: per channel its server addresses with display names,
// the address in use and the port; a general list for channels without a list of their
// own; the user's additions; the load-balancing servers; the test-server set. Defaults come
// from the "kvxappserver" strings table and a default file of the bundle; the state is kept
// in the documents file "ipDkDataEx.plist". It also runs the load-balancing exchange at
// start-up. One lock guards every operation: the fail-over handlers run on a data
// socket's queue while screens use the book on the main thread.
//
//   KVXServerListDeal::initShareClass();
//   auto book = KVXServerListDeal::getShareClass();
//   std::string quotes = book->GetHQAddress();           // the address in use of channel 1
//   auto next = book->GetNextServerAddress(1, false);    // fail-over: the next one, if any
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dispatch/Timer.h"
#include "foundation/Value.h"
#include "kvxSocketDataDelegate.h"

inline constexpr const char* kvxServerSepratorString = "kvxServerSepratorString";
inline constexpr const char* kvxUpdate_notification = "kvxUpdate_notification";

class KVXServerListDeal : public ns::Object, public kvxSocketDataDelegate {
 public:
  KVXServerListDeal();
  ~KVXServerListDeal() override;
  std::string className() const override { return "KVXServerListDeal"; }

  static void initShareClass();
  static std::shared_ptr<KVXServerListDeal> getShareClass();
  // Saves and forgets the shared book.
  static void freeShareClass();
  static void resetForTests();

  bool SaveAndLoadServerList(bool save);
  void SystemDefault();
  void getAppServerInfo();
  void setAppServerInfo(int32_t bit);

  static std::string kvxServerListKey(int32_t bit);
  static std::string kvxServerNameListKey(int32_t bit);
  static std::string kvxServerAddKey(int32_t bit);
  static std::string kvxServerPortKey(int32_t bit);
  static std::string kvxServerActiveKey(int32_t bit);
  static std::string kvxServerNameAddKey(int32_t bit);

  // Server-list strings and list maintenance.
  static std::string GetKeyString(int64_t n);
  static std::string GetNameKeyString(int64_t n);
  bool DealServerList(const std::string& list, ns::Dictionary* dict) const;
  void SetServerList(const std::string& list, const std::string& locList, int32_t session);
  void SetServerList(const std::string& list) { SetServerList(list, "", -1); }
  void SetLocList(const std::string& locList) { SetServerList("", locList, -1); }
  void SetKvxJHServer(const std::string& list);
  void setAddressList(const ns::Array& list, int32_t bit);
  void AddAddressInfo(int32_t bit, const std::string& address);
  bool RemoveAddressInfo(int32_t bit, const std::string& address);
  bool RemoveAddress(const std::string& address);
  void AddAddress(const std::string& address, int32_t bit);
  void AddPort(int32_t port);
  bool RemovePort(int32_t port);
  uint64_t GetListCount() const;
  uint64_t GetPortCount() const;
  uint64_t AddressInfoCount(int32_t bit) const;
  ns::Array GetAddressList(int32_t bit) const;

  // Address choice and fail-over.
  int32_t GetNextAddress(int32_t mask, bool bRand);
  std::string GetAddressInfo(int32_t bit);
  std::optional<std::string> GetNextServerAddress(int32_t bit, bool bRand);
  void SetAddressInfo(int32_t bit, const std::string& address, bool add = true);
  void SetServerInfo(int32_t bit, const std::string& address, int32_t port);
  void SetAllAddress(const std::string& address);
  std::optional<std::string> GetAddressInfoName(int32_t bit, const std::string& address) const;
  std::optional<std::string> GetAddressInfoName(int32_t bit);
  void SetPortInfo(int32_t bit, int32_t port);
  int32_t GetPortInfo(int32_t bit);
  void SetAllPort(int32_t port);
  // Per-channel shortcuts: quotes 1, trade 2, information 4, load balancing 8, margin 16,
  // account opening 32.
  void SetHQAddress(const std::string& address) { SetAddressInfo(1, address); }
  void SetJYAddress(const std::string& address) { SetAddressInfo(2, address); }
  void SetZXAddress(const std::string& address) { SetAddressInfo(4, address); }
  void SetRZAddress(const std::string& address) { SetAddressInfo(16, address); }
  void SetKHAddress(const std::string& address) { SetAddressInfo(32, address); }
  void SetJHAddress(const std::string& address);
  std::string GetHQAddress() { return GetAddressInfo(1); }
  std::string GetJYAddress() { return GetAddressInfo(2); }
  std::string GetZXAddress() { return GetAddressInfo(4); }
  std::string GetJHAddress() { return GetAddressInfo(8); }
  std::string GetRZAddress() { return GetAddressInfo(16); }
  std::string GetKHAddress() { return GetAddressInfo(32); }
  // The quotes port 8001 is replaced by nJYPort first.
  void SetHQPort(int32_t port);
  void SetJYPort(int32_t port) { SetPortInfo(2, port); }
  void SetZXPort(int32_t port) { SetPortInfo(4, port); }
  void SetJHPort(int32_t port) { SetPortInfo(8, port); }
  void SetRZPort(int32_t port) { SetPortInfo(16, port); }
  void SetKHPort(int32_t port) { SetPortInfo(32, port); }
  int32_t GetHQPort() { return GetPortInfo(1); }
  int32_t GetJyPort() { return GetPortInfo(2); }
  int32_t GetZXPort() { return GetPortInfo(4); }
  int32_t GetJHPort() { return GetPortInfo(8); }
  int32_t GetRZPort() { return GetPortInfo(16); }
  int32_t GetKHPort() { return GetPortInfo(32); }
  bool SetServerOK(int32_t mask);
  bool SetServerOK() { return SetServerOK(62); }
  void onChangeHostPort(const ns::Value& object);

  // Test servers.
  void loadTestServerData();
  bool SaveLoadTestServerInfo(bool save);
  std::string GetTestServer(int64_t bit);
  ns::Array GetTestServerList(int64_t bit) const;
  void SetTestServerList(const std::string& list, int64_t bit);
  void SetTestAddressInfo(int64_t bit, const std::string& address);
  void AddTestAddressInfo(int64_t bit, const std::string& address);
  bool RemoveTestAddressInfo(int64_t bit, const std::string& address);
  bool GetNextTestAddress(int32_t bit, bool bRand);
  bool SetTestServerOK(int64_t mask);
  void onChangeTestHostPort(const ns::Value& object);
  static std::string kvxTestServerListKey(int64_t bit);
  static std::string kvxTestServerAddKey(int64_t bit);

  // The load-balancing exchange.
  void onSendJHAction(const std::function<void()>& block);
  void onSendJHActionNotWait();
  void SendJHActionWithTime(double seconds);
  void SendJHAction();
  void endsendTimer();
  void OnFinishAction(const ns::Value& object);
  void OnJHFinish();
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  static void SetJHSysDate(int64_t date);
  static int64_t GetJHSysDate();

  // Fields (plain reads and writes).
  int32_t nSessionMaxIndex() const { return nSessionMaxIndex_; }
  int32_t nJHActive() const { return nJHActive_; }
  void setNJHActive(int32_t v) { nJHActive_ = v; }
  int32_t nkvxPort() const { return nkvxPort_; }
  bool bJHLoop() const { return bJHLoop_.load(); }
  int32_t nJHCount() const { return nJHCount_.load(); }
  int64_t nJHMax() const { return nJHMax_; }
  bool bForce() const;
  void setBForce(bool v);
  // Every channel at this one address for the rest of the run ("HOST:PORT"; empty: none),
  // whatever server lists answer or the saved book says: the server the user named to
  // start with, and what sits in front of it sees all traffic. Kept in memory only.
  void pinAddress(const std::string& address);
  bool bOnlyOneLevel2() const;
  bool bIgnoreTipsMessage() const;
  void setBIgnoreTipsMessage(bool v);
  int32_t nJYPort() const { return nJYPort_; }
  void setNJYPort(int32_t v) { nJYPort_ = v; }
  int32_t nUpdateSign() const;
  std::string strUpdateAdd() const;
  std::string strUpdateMsg() const;
  ns::Dictionary pDict() const;
  ns::Dictionary kvxServerInfo() const;
  ns::Dictionary ayLocList() const;
  ns::Dictionary ayList() const;
  ns::Array ayAddList() const;
  ns::Array ayPortList() const;
  ns::Dictionary ayUserAddList() const;
  ns::Array ayUserPortList() const;
  ns::Array ayJHAddList() const;
  ns::Dictionary dictAddNameList() const;
  ns::Dictionary dictFirstAddress() const;
  ns::Dictionary kvxTestServerInfo() const;
  std::string strAddCopy(int32_t bit) const;
  // Moves each listed address of ayAddList to its end, in the order given (the speed test's
  // fastest-first order), all under the list's lock; addresses not in the list are skipped.
  void moveAddressesToEnd(const std::vector<std::string>& order);
  // Every channel's address in use and every listed one ("host:port"), without repeats.
  std::vector<std::string> configuredAddresses() const;

 private:
  void create();
  void performHook(const char* name);
  ns::Array* channelList(int32_t bit);
  const ns::Array* channelList(int32_t bit) const;
  std::string addressInUse(int32_t bit) const;
  void setCopy(int32_t bit, const std::string& address);
  bool channelInUse(int32_t index) const;
  int32_t firstPosition(int32_t bit) const;

  mutable std::recursive_mutex mutex_;
  int32_t nSessionMaxIndex_ = 6;
  int32_t nJHActive_ = 0;
  int32_t nkvxPort_ = 7778;
  ns::Dictionary kvxServerInfo_;
  gcd::TimerSource sendTimer_;
  std::atomic<bool> bJHLoop_{false};
  std::atomic<int32_t> nJHCount_{0};
  int64_t nJHMax_ = 0;
  bool bForce_ = false;
  std::string pinned_;
  bool bOnlyOneLevel2_ = false;
  bool bIgnoreTipsMessage_ = false;
  int32_t nJYPort_ = 0;
  int32_t nUpdateSign_ = 0;
  std::string strAdd_[6];
  ns::Dictionary ayLocList_, ayList_;
  ns::Array ayAddList_, ayPortList_;
  ns::Dictionary ayUserAddList_;
  ns::Array ayUserPortList_, ayJHAddList_;
  std::string strUpdateAdd_, strUpdateMsg_;
  ns::Dictionary pDict_;
  ns::Dictionary kvxTestServerInfo_;
  ns::Dictionary dictAddNameList_;
  ns::Dictionary dictFirstAddress_;
  bool observingFinish_ = false;
};
