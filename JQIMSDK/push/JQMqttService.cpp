/*
 * Joins two asynchronous steps, a channel operation and a server request, into one call with one
 * callback. The subscribe and unsubscribe methods reduce their arguments to topic names and hand
 * over a closure for the second step, which afterChannel runs only if the channel reports no
 * error. That closure calls modifyTopic or modifyTopics, which post the new state. The list
 * requests skip the channel: requestTopics posts them and swaps the rows of a successful reply for
 * the records parseResult builds, which topicsOf reads back.
 */
#include "JQMqttService.h"

#include "JQIMDataHelper.h"
#include "JQMqttManager.h"

namespace {

// Without a channel user name the "username" key is left out, not sent empty.
ns::Dictionary mqttServiceFields(const char* funcNo) {
  ns::Dictionary fields{{"funcNo", funcNo}};
  if (auto user = JQMqttService::getLoginUserName()) fields.set("username", *user);
  return fields;
}

// Sets only the text; errorNo keeps the default of JQIMResultVo, which callers see as -1.
JQIMResultVo mqttServiceFailure(const mqtt::Error& e) {
  JQIMResultVo r;
  r.errorInfo = e.description;
  return r;
}

void mqttServiceEmptySuccess(const JQIMResultCallBack& callBack) {
  JQIMResultVo ok;
  ok.errorNo = 0;
  if (callBack) callBack(ok);
}

}  // namespace

// The inherited shared_from_this yields a base pointer, hence the cast. The service must already
// be owned by a shared_ptr.
std::shared_ptr<JQMqttService> JQMqttService::self() {
  return std::static_pointer_cast<JQMqttService>(shared_from_this());
}

std::optional<std::string> JQMqttService::getLoginUserName() { return JQMqttManager::getMqttUser(); }
std::optional<std::string> JQMqttService::getLoginUserPassword() { return JQMqttManager::getMqttPwd(); }

std::vector<JQMqttTopicInfoRef> JQMqttService::parseResult(const JQIMResultVo& reply) {
  std::vector<JQMqttTopicInfoRef> out;
  for (const auto& row : reply.rows()) {
    const ns::Dictionary* d = row.ifDictionary();
    // A row that is not a dictionary is skipped, so the result can be shorter than the reply's
    // rows.
    if (!d) continue;
    auto info = std::make_shared<JQMqttTopicInfo>();
    info->topicId = d->get("id").stringValue();
    info->topic = d->get("topic").stringValue();
    // An absent name and a null one both leave the optional empty.
    if (const ns::Value* name = d->find("name"); name && !name->isNull()) info->name = name->stringValue();
    // Without "status" the record keeps its default, isSub true; "0" gives false and "1" true.
    if (const ns::Value* status = d->find("status")) info->isSub = status->boolValue();
    out.push_back(std::move(info));
  }
  return out;
}

std::vector<JQMqttTopicInfoRef> JQMqttService::topicsOf(const JQIMResultVo& reply) {
  std::vector<JQMqttTopicInfoRef> out;
  for (const auto& v : reply.rows())
    if (auto info = v.objectAs<JQMqttTopicInfo>()) out.push_back(std::move(info));
  return out;
}

void JQMqttService::requestTopics(const char* funcNo, JQIMResultCallBack callBack) {
  post(makeRequest(mqttServiceFields(funcNo)), [callBack](const JQIMResultVo& reply) {
    if (!callBack) return;
    // A failed reply goes on unchanged, so its rows are still dictionaries and not records.
    if (reply.errorNo != 0) return callBack(reply);
    JQIMResultVo out = reply;
    ns::Array records;
    for (auto& info : parseResult(reply)) records.push_back(ns::Value(std::move(info)));
    out.results = ns::Value(std::move(records));
    callBack(out);
  });
}

void JQMqttService::requestUnSubTopics(JQIMResultCallBack callBack) { requestTopics("1003601", std::move(callBack)); }
void JQMqttService::requestAllTopics(JQIMResultCallBack callBack) { requestTopics("1003602", std::move(callBack)); }

void JQMqttService::modifyTopic(const std::string& topicId, bool isSub, JQIMResultCallBack callBack) {
  ns::Dictionary fields = mqttServiceFields("1003603");
  fields.set("id", topicId);
  fields.set("status", isSub ? "1" : "0");
  post(makeRequest(std::move(fields)), [callBack](const JQIMResultVo& r) {
    if (callBack) callBack(r);
  });
}

void JQMqttService::modifyTopics(const std::vector<JQMqttTopicInfoRef>& topics, JQIMResultCallBack callBack) {
  ns::Array params;
  for (const auto& t : topics)
    if (t) params.push_back(ns::Dictionary{{"id", t->topicId}, {"status", t->isSub ? "1" : "0"}});
  ns::Dictionary fields = mqttServiceFields("1003604");
  // The list travels as JSON text inside a single field, for example [{"id":"1","status":"1"}]; if
  // it can't be written, "[]" is sent.
  fields.set("params", JQIMDataHelper::jsonToString(ns::Value(std::move(params))).value_or("[]"));
  post(makeRequest(std::move(fields)), [callBack](const JQIMResultVo& r) {
    if (callBack) callBack(r);
  });
}

void JQMqttService::subscribeTopic(const std::string& topicId, const std::string& topic, JQIMResultCallBack callBack) {
  std::map<std::string, int> topics;
  // An empty name leaves the map empty. The channel still gets it and refuses it, so the callback
  // receives a failure and no server request is made.
  if (!topic.empty()) topics[topic] = 1;
  subscribeThen(topics, callBack, [topicId, callBack](JQMqttService& me) { me.modifyTopic(topicId, true, callBack); });
}

void JQMqttService::unSubscribeTopic(const std::string& topicId, const std::string& topic,
                                     JQIMResultCallBack callBack) {
  std::vector<std::string> topics;
  if (!topic.empty()) topics.push_back(topic);
  unsubscribeThen(topics, callBack,
                  [topicId, callBack](JQMqttService& me) { me.modifyTopic(topicId, false, callBack); });
}

void JQMqttService::subscribeTopics(const std::vector<JQMqttTopicInfoRef>& topics, JQIMResultCallBack callBack) {
  // The callback runs before this method returns, unlike on the path through the channel.
  if (topics.empty()) return mqttServiceEmptySuccess(callBack);
  // Equal topic names collapse here: two records with topic "a" make one subscription, yet both
  // records go to the server.
  std::map<std::string, int> map;
  for (const auto& t : topics)
    if (t) map[t->topic] = 1;
  // modifyTopics sends each record's own isSub, read once the channel has answered. This method
  // does not set it, so the caller does.
  subscribeThen(map, callBack, [topics, callBack](JQMqttService& me) { me.modifyTopics(topics, callBack); });
}

void JQMqttService::unSubscribeTopics(const std::vector<JQMqttTopicInfoRef>& topics, JQIMResultCallBack callBack) {
  if (topics.empty()) return mqttServiceEmptySuccess(callBack);
  std::vector<std::string> names;
  for (const auto& t : topics)
    if (t) names.push_back(t->topic);
  unsubscribeThen(names, callBack, [topics, callBack](JQMqttService& me) { me.modifyTopics(topics, callBack); });
}

JQMqttManager::Handler JQMqttService::afterChannel(JQIMResultCallBack callBack, std::function<void(JQMqttService&)> step) {
  // Held weakly so that a subscription waiting for a connection does not keep the service alive;
  // the lock below holds it while the step runs.
  std::weak_ptr<JQMqttService> weak = self();
  return [weak, callBack, step](const mqtt::ErrorRef& e) {
    auto me = weak.lock();
    if (!me) return;
    if (e) {
      if (callBack) callBack(mqttServiceFailure(*e));
      return;
    }
    step(*me);
  };
}

void JQMqttService::subscribeThen(const std::map<std::string, int>& topics, JQIMResultCallBack callBack,
                                  std::function<void(JQMqttService&)> step) {
  auto then = afterChannel(std::move(callBack), std::move(step));
  // Only the error decides whether the step runs; the integers in the channel's answer are
  // dropped.
  JQMqttManager::shareInstance()->subscriptionsTopics(
      topics, [then](const mqtt::ErrorRef& e, const std::vector<int>&) { then(e); });
}

void JQMqttService::unsubscribeThen(const std::vector<std::string>& topics, JQIMResultCallBack callBack,
                                    std::function<void(JQMqttService&)> step) {
  JQMqttManager::shareInstance()->unSubscriptionsTopics(topics, afterChannel(std::move(callBack), std::move(step)));
}
