#pragma once
// The client of the brokerage's push and customer-service platform: every call is one
// form POST of the platform's function numbers (1102xxx) through the messaging HTTP
// client, with the common device and application fields first (getParam), then the
// call's own. This part registers the installation (1102898), looks up the bound
// customer's IM account (1102897), starts a guest (1102899, with the guest flow: caches,
// engine reset, IM account registration when asked, IM login), registers an IM account
// on the IM server (1102009), logs the engine in to close a binding (with the
// customer-service follow-ups), uploads the device identifier (1102893), and posts the
// account-side calls the login needs (110215202, 1102857, 1102160).
//
// The platform hands out IM passwords: its addresses ("sj1generalUrl", "ofHttpUrl") must
// be https (a loopback address excepted), else a call fails at once; "pwd" is never logged.
// Completions run on the main queue. One shared instance; calls on the main thread.
//
//   JQHttpService::make()->start(appKey, [](const JQIMResultVo& r) { ... });
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JQIMConverseDB.h"
#include "JQIMNetHelper.h"
#include "JQIMUserDB.h"

class JQHttpService : public ns::Object {
 public:
  using Text = std::optional<std::string>;
  std::string className() const override { return "JQHttpService"; }

  static std::shared_ptr<JQHttpService> sharedInstance();
  // The shared instance with a fresh network helper (requests posted before finish on
  // theirs; the duplicate guard compares only requests of one helper).
  static std::shared_ptr<JQHttpService> make();
  static void resetForTests();
  std::shared_ptr<JQIMNetHelper> connect() const;

  static Text app_key();
  static Text app_type();
  static Text cust_code();
  static Text app_puid();
  static Text tokenUDID();
  // A row's text under the key (nullopt when absent or null), and a text kept in the
  // platform cache (nullopt removes the key): the binding sequences share them.
  static Text rowText(const ns::Dictionary& row, const char* key);
  static void cacheText(const char* key, const Text& value);
  // The common fields, in order.
  static ns::Dictionary getParam();

  // 1102898; the app type is cached first (nothing removes it).
  void initData(const Text& clientToken, const Text& appkey, const Text& apptype, const Text& custcode,
                JQIMResultCallBack callback);
  // 1102897.
  void getUser(const Text& appkey, const Text& udid, const Text& username, const Text& password,
               JQIMResultCallBack callBack);
  // 1102899 and the guest flow.
  void start(const Text& appkey, JQIMResultCallBack callback);
  // 1102009 first when invokeOfserver is "1", then the IM login.
  void getOfAccout(const Text& appkey, const Text& invokeOfserver, const Text& username, const Text& password,
                   const Text& nickname, JQIMResultCallBack callback);
  void registerFromOF(const Text& uid, const Text& pwd, const Text& nickname, JQIMResultCallBack callback);
  // The IM login closing a binding; the app key and channel account are not used.
  void LoginOF(const Text& appkey, const Text& channelAccount, const Text& username, const Text& pwd,
               JQIMResultCallBack callback);
  // 1102893; a failed upload keeps the identifier under "SDK_DeviceToken".
  void uploadToken(const Text& appkey, const Text& deviceToken);

  // ---- conversation rows: the reply's rows become stored conversations and contacts
  // (on the serial queue "JQIMStorageQueue_qx", one for all batches), then
  // "Converse_Change" is posted; the completion has the reply before they are stored.
  // A refresh writes what the platform sent: a stored conversation keeps its text and
  // time when the row brings none, and its unread count.
  void converseList(const Text& appkey, const Text& custCode, JQIMResultCallBack callBack);  // 1102895
  void getCoustomeServiceList(const Text& appkey, JQIMResultCallBack callback);           // 1102175
  void getCoustomeCommonService(const Text& puid, const Text& appkey, const Text& apptype,
                                JQIMResultCallBack callback);  // 110215202
  // Nothing for an empty list; the completion runs on the main queue once stored.
  void dealWithOnlineChatsData(const ns::Array& rows, std::function<void()> callBack);
  std::shared_ptr<JQIMConverseMessage> getConverseMsg(const ns::Dictionary& row);
  std::shared_ptr<JQIMUser> getUser(const ns::Dictionary& row,
                                    const std::map<std::string, std::shared_ptr<JQIMUser>>& known);
  static int64_t getChannel(const Text& channel);
  void insertConverseMessageObjects(const JQIMConverseList& rows, const JQIMUserList& users,
                                    std::function<void()> callBack);
  // 1102857: the accounts hidden from the push list ("SDK_PUSHITEMNOSHOWDATALISTJID").
  void pushTypeShowControl(JQIMResultCallBack callback);
  // 1102160: the first row kept under "SDK_CommonAllocation".
  void getCommonAllocation(JQIMResultCallBack callback);
  // 1102896: the push accounts, stored as contacts of type 8 (a stored one keeps its
  // names and takes the message type id and the accept flag); the customer code is not sent.
  void uerList(const Text& appkey, const Text& custCode, JQIMResultCallBack callBack);
  // 1102894 (the bound user's "ofid" when there is one).
  void setAccpetMsg(const Text& appkey, const Text& custCode, const Text& msgtypeid, const Text& state,
                    JQIMResultCallBack callBack);
  void changeToggleListState(const Text& appkey, const Text& state, const Text& msgtypeid, const Text& setType,
                             JQIMResultCallBack callback);
  // 1102827.
  void setMsgState(const Text& appkey, const Text& subBztype, JQIMResultCallBack callback);
  // 1102860.
  void updateMsgClickState(const Text& serialNo, const Text& ofid, JQIMResultCallBack callback);
  // 1003052 to the messaging server: the payload's "messageid", else "stateActionExt" /
  // "mid"; without one nothing is sent and the callback never runs.
  void uploadApnsMsgClickEvent(const ns::Dictionary& payload, JQIMResultCallBack callback);
  // 1102011.
  void subscribeStockInfo(const Text& appkey, const Text& userAccount, const Text& stockCode, const Text& upPrice,
                          const Text& downPrice, const Text& upPercent, const Text& downPercent,
                          JQIMResultCallBack callback);
  // 1102242 ("sessionkey" "-1" unless the envelope's session key replaces it).
  void evaluationSatisfaction(const Text& sessionid, const Text& sid, const Text& cid, const Text& score,
                              const Text& describe, const Text& spuid, const Text& cpuid, const Text& msgId,
                              JQIMResultCallBack callback);
  // 1102412.
  void keepHeart(const Text& puid, const Text& apptype, JQIMResultCallBack callBackFunc);

  // How a call's own field is set: always (absent: removed with a common field of the
  // name), only when not blank, only when not empty.
  enum class FieldRule { Unconditional, NotBlank, NotEmpty };
  struct Field {
    std::string name;
    Text value;
    FieldRule rule;
  };
  // The request of a call (tests read it): URL of the configuration key, common fields,
  // "funcNo", the call's fields.
  static std::shared_ptr<JQIMRequestVo> buildRequest(const std::string& urlKey, const std::string& funcNo,
                                                     const std::vector<Field>& fields);
  // An https address, or http to a loopback host.
  static bool isAllowedUrl(const std::string& url);

 private:
  void post(const std::string& urlKey, const std::string& funcNo, const std::vector<Field>& fields,
            JQIMResultCallBack callBack);
  void guestFlow(const Text& appkey, const JQIMResultVo& reply, const JQIMResultCallBack& callback);

  std::shared_ptr<JQIMNetHelper> connect_;
};
