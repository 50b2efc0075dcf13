#pragma once
// The topics a user follows on the push channel: JQMqttService subscribes or unsubscribes
// a topic on the MQTT channel (JQMqttManager) and then records the choice on the
// messaging server (1003603 for one topic, 1003604 for a list), and fetches the topic
// lists (1003601: those the user does not follow, 1003602: all, with the user's state).
// Every request carries "username", the channel's own user name.
//
// While the channel is not connected a subscription waits in it for the next connection
// (its answer, and so the server step and the callback, come then) and an unsubscription
// is dropped without an answer. A channel failure ends the call with a reply of error
// number -1 and the error's text; the server is not asked. Server replies come on the
// main queue. The service holds itself only weakly during the channel step: keep it
// alive until its callback has come.
//
//   auto svc = std::make_shared<JQMqttService>();
//   svc->subscribeTopic("7", "news/markets", [](const JQIMResultVo& r) { ... });
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JQIMCommonService.h"
#include "JQMqttManager.h"

class JQMqttTopicInfo : public ns::Object {
 public:
  std::string className() const override { return "JQMqttTopicInfo"; }
  std::string topicId;
  std::string topic;
  bool isSub = true;
  std::optional<std::string> name;
};
using JQMqttTopicInfoRef = std::shared_ptr<JQMqttTopicInfo>;

class JQMqttService : public JQIMCommonService {
 public:
  std::string className() const override { return "JQMqttService"; }

  static std::optional<std::string> getLoginUserName();
  static std::optional<std::string> getLoginUserPassword();

  // On error number 0 the reply's rows become JQMqttTopicInfo records (objects).
  void requestUnSubTopics(JQIMResultCallBack callBack);
  void requestAllTopics(JQIMResultCallBack callBack);
  void modifyTopic(const std::string& topicId, bool isSub, JQIMResultCallBack callBack);
  void modifyTopics(const std::vector<JQMqttTopicInfoRef>& topics, JQIMResultCallBack callBack);
  void subscribeTopic(const std::string& topicId, const std::string& topic, JQIMResultCallBack callBack);
  void unSubscribeTopic(const std::string& topicId, const std::string& topic, JQIMResultCallBack callBack);
  // An empty list answers at once with an empty success.
  void subscribeTopics(const std::vector<JQMqttTopicInfoRef>& topics, JQIMResultCallBack callBack);
  void unSubscribeTopics(const std::vector<JQMqttTopicInfoRef>& topics, JQIMResultCallBack callBack);

  static std::vector<JQMqttTopicInfoRef> parseResult(const JQIMResultVo& reply);
  // The records of a reply whose rows parseResult replaced.
  static std::vector<JQMqttTopicInfoRef> topicsOf(const JQIMResultVo& reply);

 private:
  void requestTopics(const char* funcNo, JQIMResultCallBack callBack);
  // The channel's answer, then the server step: skipped when the service is gone by then,
  // replaced by a failure record when the channel failed.
  JQMqttManager::Handler afterChannel(JQIMResultCallBack callBack, std::function<void(JQMqttService&)> step);
  void subscribeThen(const std::map<std::string, int>& topics, JQIMResultCallBack callBack,
                     std::function<void(JQMqttService&)> step);
  void unsubscribeThen(const std::vector<std::string>& topics, JQIMResultCallBack callBack,
                       std::function<void(JQMqttService&)> step);
  std::shared_ptr<JQMqttService> self();
};
