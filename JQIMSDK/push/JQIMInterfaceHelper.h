#pragma once
// Entry points of the brokerage screens into the push platform (price alert, the
// acceptance switch of an account type, the rating of a customer-service chat) and a
// store of objects in memory shared between the message decoder and the chat screens:
// "JQIMSDK_KEFU_USER_DATA" reads the customer-service data the decoder kept from the
// first customer-service message of this launch. The calls answer on the main queue; a
// missing callback drops the result. One instance; any thread.
//
//   JQIMInterfaceHelper::sharedInstance()->valueForKeyData("JQIMSDK_KEFU_USER_DATA");
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "JQIMRequestVo.h"
#include "foundation/Value.h"

inline constexpr const char* kJQIMKefuUserDataKey = "JQIMSDK_KEFU_USER_DATA";

class JQIMInterfaceHelper : public ns::Object {
 public:
  using Text = std::optional<std::string>;
  using CallBack = std::function<void(int64_t code, const std::string& text)>;
  using ReplyCallBack = std::function<void(int64_t code, const std::string& text, const JQIMResultVo& reply)>;
  std::string className() const override { return "JQIMInterfaceHelper"; }

  static std::shared_ptr<JQIMInterfaceHelper> sharedInstance();
  static void resetForTests();

  std::optional<ns::Value> valueForKeyData(const std::string& key);
  // False, storing nothing, for an empty key or a null object.
  bool setValueForKeyData(const ns::Value& object, const std::string& key);

  static void subscribeStockInfo(const Text& appkey, const Text& userAccount, const Text& stockCode,
                                 const Text& upPrice, const Text& downPrice, const Text& upPercent,
                                 const Text& downPercent, ReplyCallBack callback);
  static void changeToggleListState(const Text& appkey, const Text& state, const Text& msgtypeid,
                                    const Text& setType, CallBack callback);
  static void evaluationSatisfaction(const Text& sessionid, const Text& sid, const Text& cid, const Text& score,
                                     const Text& describe, const Text& spuid, const Text& cpuid, const Text& msgId,
                                     CallBack callback);

 private:
  std::mutex mu_;
  std::map<std::string, ns::Value> store_;
};
