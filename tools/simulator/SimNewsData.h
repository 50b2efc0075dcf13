#pragma once
// The news data service of the demo, on the simulator's HTTP routes: JSON replies in the
// "ro" envelope ({"respCode", "respMsg", "e", "m"}) below "/zrlnews/v1/". Thirty topics and
// strategies (strategies carry "businessType" 22 and their own "strategyId" and
// "strategyName"), each with up to three hot stocks of the demo market's Shanghai and
// Shenzhen shares ("600001.SH"), per-user subscriptions that add and delete change, and
// the demo market's prices for lists of codes:
//   mwrp/hotTopic/querySubscription  "userId": the user's topics, newest subscription first,
//                                    in "data"; with "needExistSub=true" also "topicIds",
//                                    the ids joined by ","
//   mwrp/hotTopic/addSubscription    "userId", "topicIds" (ids joined by ","): added at the
//                                    front, in the order given; an unknown id adds nothing
//                                    and answers "e" 1
//   mwrp/hotTopic/delSubscription    "userId", "topicIds": removed (absent ones ignored)
//   zrl/queryStockList               "codeStr" (codes joined by ","): "data" rows "code",
//                                    "name", "zxj" (last price), "zdf" (change as a fraction,
//                                    four places: "0.0154" for 1.54 %)
// Every call checks "user" and "key": a wrong one answers "e" 1 with "m"; on the
// subscription paths an empty "userId" answers "respCode" 1 with "respMsg". The routes' record keeps each request's
// path and decoded query. Tests script a fault per path (script()). Thread-safe.
//
//   kvxsim::Server sim;
//   kvxsim::NewsData news(sim, kvxsim::Market::demo());
//   sim.start();
//   // base address "http://" + sim.address() + "/", user kSimNewsUser, key kSimNewsKey
//   news.script(kvxsim::kSimNewsAddPath, kvxsim::NewsFault::Status500);
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SimHttpRoutes.h"
#include "SimMarket.h"
#include "SimServer.h"

namespace kvxsim {

inline constexpr const char* kSimNewsUser = "mwrp";
// The demo deployment's API key (the client takes it as a setting).
inline constexpr const char* kSimNewsKey = "9f2c4e7a1b8d3065c4a7e19b2d5f8c30";
inline constexpr const char* kSimNewsQueryPath = "/zrlnews/v1/mwrp/hotTopic/querySubscription";
inline constexpr const char* kSimNewsAddPath = "/zrlnews/v1/mwrp/hotTopic/addSubscription";
inline constexpr const char* kSimNewsDelPath = "/zrlnews/v1/mwrp/hotTopic/delSubscription";
inline constexpr const char* kSimNewsStockListPath = "/zrlnews/v1/zrl/queryStockList";
inline constexpr const char* kSimNewsHotTopicPath = "/zrlnews/v1/mwrp/hotTopic";
inline constexpr const char* kSimNewsTopicNewsPath = "/zrlnews/v1/mwrp/hotTopic/news";
inline constexpr size_t kSimNewsHotTopicCount = 27;
inline constexpr size_t kSimNewsItemsPerTopic = 36;
inline constexpr int64_t kSimNewsMaxPageSize = 1000;

struct NewsTopic {
  std::string id;           // "topicId" (a JSON number) or, for strategies, "strategyId" (text)
  std::string name;
  int businessType = 0;     // 22: a strategy, 39: a topic
  double avgRiseTotal = 0;  // average rise, a fraction
  double winPercent = 0;    // win rate, a fraction
  int ranking = 0;          // change of ranking
  std::vector<std::string> hotStocks;  // "600001.SH"
};

// One news item of a topic.
struct TopicNewsItem {
  std::string id, title, abstract;
  int64_t released = 0;  // seconds since 1970
  const NewsTopic* topic = nullptr;
  std::vector<std::string> stocks;  // "600001.SH"
};

// A scripted reply of one path, until cleared. The 500, the silence, the text that is no
// JSON and the top-level array change nothing on the server; the other two are the normal
// answer in another form.
enum class NewsFault {
  None,
  NotJson,         // an HTML page with status 200
  TopLevelArray,   // the "data" array alone as the body
  NoEnvelope,      // the reply without "ro"
  RespCodeAsText,  // "respCode" and "e" as texts ("0")
  Status500,       // status 500 with a short text body
  Silent,          // no reply at all
};

class NewsData {
 public:
  NewsData(Server& server, const Market& market, bool install = true);
  void install();

  static const std::vector<NewsTopic>& topics();
  // The topic or strategy of an id; nullptr for an unknown one.
  static const NewsTopic* topic(const std::string& id);
  // "600001.SH" of a demo share; "" for instruments outside the two exchanges' shares.
  static std::string windCode(const Instrument& instrument);
  // The hot-topic ranking: the 27 topics and strategies of the highest five-day rise.
  static const std::vector<const NewsTopic*>& hotTopics();

  // The news of the topics (unknown ids skipped, repeats once) released at or before the
  // moment (seconds since 1970), newest first (a tie in the order of the ids).
  std::vector<TopicNewsItem> news(const std::vector<std::string>& topicIds, int64_t upTo) const;
  // The reply of one feed page as the route answers it ("ro" and "data").
  ns::Dictionary feedReply(const std::string& topicIds, int64_t pageNum, int64_t pageSize,
                           const std::string& releaseTime) const;
  // One released item by its id (the topic's id times a million plus its number); nullopt
  // for an id no item carries.
  // The brokerage home's two items of a topic (k 0 and 1; their ids the topic's id and
  // "01" or "02") are items too.
  std::optional<TopicNewsItem> item(const std::string& id) const;
  // One of the brokerage home's items of a topic, without its release time.
  static TopicNewsItem homeNewsItem(const NewsTopic& topic, int k);
  // A demo share's name by its "600001.SH" code (the code itself when unknown).
  std::string stockName(const std::string& windCode) const;
  // The market clock's now in seconds since 1970 (the clock is Beijing time).
  int64_t nowSeconds() const;

  std::vector<std::string> subscriptions(const std::string& userId) const;
  void setSubscriptions(const std::string& userId, std::vector<std::string> ids);
  // Keeps the subscriptions in the file (a property list, written whole at each change) and
  // takes those it holds, as a deployment keeps them across its restarts. A file that does
  // not read is logged and set aside; false when there is one and it did not read.
  bool keepSubscriptionsIn(const std::string& path);
  void script(const std::string& path, NewsFault fault);

  HttpReply answer(const HttpRequest& request);

 private:
  ns::Dictionary topicEntry(const NewsTopic& t) const;
  std::vector<std::string> shares() const;
  TopicNewsItem makeItem(size_t topicIndex, int64_t number, const std::vector<std::string>& shares) const;
  ns::Value stockRows(const std::string& codeStr) const;
  ns::Dictionary newsEntry(const TopicNewsItem& item) const;

  Server& server_;
  const Market& market_;
  mutable std::mutex mu_;
  std::map<std::string, std::vector<std::string>> subscriptions_;
  std::string subscriptionFile_;
  void saveSubscriptions();  // under mu_
  std::map<std::string, NewsFault> faults_;
  HttpRouteSet routes_{server_.httpRoutes()};  // last: removed before the rest goes
};

}  // namespace kvxsim
