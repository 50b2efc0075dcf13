#include "SimNewsData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kvxsim {

namespace {

NewsTopic simNewsTopic(std::string id, std::string name, int businessType, int i,
                       std::vector<std::string> stocks) {
  NewsTopic t;
  t.id = std::move(id);
  t.name = std::move(name);
  t.businessType = businessType;
  // Spread over a plausible range, the same on every run.
  t.avgRiseTotal = static_cast<double>((i * 37) % 160 - 40) / 1000.0;
  t.winPercent = static_cast<double>(35 + (i * 13) % 50) / 100.0;
  t.ranking = (i * 7) % 11 - 5;
  t.hotStocks = std::move(stocks);
  return t;
}

std::vector<NewsTopic> simNewsMakeTopics() {
  std::vector<NewsTopic> v;
  int i = 0;
  auto topic = [&](const char* id, const char* name, std::vector<std::string> stocks) {
    v.push_back(simNewsTopic(id, name, 1, ++i, std::move(stocks)));
  };
  auto strategy = [&](const char* id, const char* name, std::vector<std::string> stocks) {
    v.push_back(simNewsTopic(id, name, 22, ++i, std::move(stocks)));
  };
  topic("101", "新能源汽车", {"600009.SH", "300003.SZ", "600002.SH"});
  topic("102", "芯片国产化", {"600003.SH", "300003.SZ", "300001.SZ"});
  topic("103", "银行估值修复", {"600001.SH", "000001.SZ"});
  topic("104", "创新药", {"600004.SH", "300002.SZ"});
  topic("105", "消费升级", {"600006.SH", "000003.SZ", "000004.SZ"});
  topic("106", "钢铁去产能", {"600005.SH"});
  topic("107", "航运复苏", {"600007.SH"});
  topic("108", "券商并购", {"600008.SH", "000001.SZ"});
  topic("109", "房地产调控", {"000002.SZ"});
  topic("110", "智能家居", {"000003.SZ", "300003.SZ"});
  topic("111", "影视传媒", {"000004.SZ", "300001.SZ"});
  topic("112", "互联网金融", {"300001.SZ", "600008.SH", "000001.SZ"});
  topic("113", "基因测序", {"300002.SZ", "600004.SH"});
  topic("114", "电力改革", {"600002.SH"});
  topic("115", "一带一路", {"600007.SH", "600005.SH", "600002.SH"});
  topic("116", "军工", {});
  topic("117", "人工智能", {"300001.SZ", "600003.SH"});
  topic("118", "5G通信", {"600003.SH", "300003.SZ", "000004.SZ"});
  topic("119", "大数据", {"300001.SZ"});
  topic("120", "食品安全", {"600006.SH"});
  topic("121", "国企改革", {"600005.SH", "600002.SH", "600001.SH"});
  topic("122", "雄安新区", {"000002.SZ", "600002.SH"});
  topic("123", "高送转", {"300002.SZ", "000003.SZ"});
  topic("124", "蓝筹白马", {"600001.SH", "600006.SH", "000002.SZ"});
  strategy("2201", "龙头战法", {"600008.SH", "300001.SZ", "600003.SH"});
  strategy("2202", "低估值蓝筹", {"600001.SH", "000001.SZ"});
  strategy("2203", "业绩预增", {"600004.SH"});
  strategy("2204", "机构增持", {"600006.SH", "000003.SZ", "300002.SZ"});
  strategy("2205", "放量突破", {"300003.SZ", "600009.SH"});
  strategy("2206", "均线多头", {"600007.SH"});
  return v;
}

std::vector<std::string> simNewsSplit(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= text.size()) {
    size_t comma = text.find(',', at);
    if (comma == std::string::npos) comma = text.size();
    if (comma > at) out.push_back(text.substr(at, comma - at));
    at = comma + 1;
  }
  return out;
}

std::string simNewsJoin(const std::vector<std::string>& ids) {
  std::string out;
  for (const auto& id : ids) {
    if (!out.empty()) out += ",";
    out += id;
  }
  return out;
}

std::string simNewsFixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

ns::Dictionary simNewsEnvelope(int respCode, const std::string& respMsg, int e, const std::string& m) {
  return ns::Dictionary{{"respCode", ns::Value(int64_t{respCode})},
                        {"respMsg", ns::Value(respMsg)},
                        {"e", ns::Value(int64_t{e})},
                        {"m", ns::Value(m)}};
}

ns::Dictionary simNewsOk() {
  ns::Dictionary d;
  d.set("ro", ns::Value(simNewsEnvelope(0, "成功", 0, "")));
  return d;
}

HttpReply simNewsRefused(int respCode, const std::string& respMsg, int e, const std::string& m) {
  ns::Dictionary d;
  d.set("ro", ns::Value(simNewsEnvelope(respCode, respMsg, e, m)));
  return HttpReply::json(ns::Value(std::move(d)));
}

}  // namespace

NewsData::NewsData(Server& server, const Market& market, bool install) : server_(server), market_(market) {
  if (install) this->install();
}

void NewsData::install() {
  for (const char* path : {kSimNewsQueryPath, kSimNewsAddPath, kSimNewsDelPath, kSimNewsStockListPath})
    routes_.add(path, [this](const HttpRequest& r) { return answer(r); });
}

const std::vector<NewsTopic>& NewsData::topics() {
  static const std::vector<NewsTopic> all = simNewsMakeTopics();
  return all;
}

const NewsTopic* NewsData::topic(const std::string& id) {
  for (const auto& t : topics())
    if (t.id == id) return &t;
  return nullptr;
}

std::string NewsData::windCode(const Instrument& instrument) {
  if (instrument.cls != Class::Share) return {};
  const int exchange = instrument.kind >> 8;
  const int kind = instrument.kind & 0xFF;
  if (kind != 0x01 && kind != 0x02) return {};
  if (exchange == 0x11) return instrument.code + ".SH";
  if (exchange == 0x12) return instrument.code + ".SZ";
  return {};
}

std::vector<std::string> NewsData::subscriptions(const std::string& userId) const {
  std::lock_guard<std::mutex> l(mu_);
  auto it = subscriptions_.find(userId);
  return it == subscriptions_.end() ? std::vector<std::string>() : it->second;
}

void NewsData::setSubscriptions(const std::string& userId, std::vector<std::string> ids) {
  std::lock_guard<std::mutex> l(mu_);
  subscriptions_[userId] = std::move(ids);
}

void NewsData::script(const std::string& path, NewsFault fault) {
  std::lock_guard<std::mutex> l(mu_);
  if (fault == NewsFault::None) {
    faults_.erase(path);
  } else {
    faults_[path] = fault;
  }
}

ns::Dictionary NewsData::topicEntry(const NewsTopic& t) const {
  ns::Dictionary d;
  if (t.businessType == 22) {
    d.set("topicId", ns::Value(int64_t{0}));
    d.set("topicName", ns::Value(""));
    d.set("strategyId", ns::Value(t.id));
    d.set("strategyName", ns::Value(t.name));
  } else {
    d.set("topicId", ns::Value(static_cast<int64_t>(std::stoll(t.id))));
    d.set("topicName", ns::Value(t.name));
  }
  d.set("businessType", ns::Value(int64_t{t.businessType}));
  d.set("avgRiseTotal", ns::Value(t.avgRiseTotal));
  d.set("winPercent", ns::Value(t.winPercent));
  d.set("ranking", ns::Value(int64_t{t.ranking}));
  ns::Array stocks;
  for (const auto& code : t.hotStocks) {
    std::string plain = code.substr(0, code.find('.'));
    const Instrument* i = market_.find(plain);
    stocks.push_back(ns::Value(ns::Dictionary{{"stockCnName", ns::Value(i ? i->name : std::string())},
                                              {"windStockCode", ns::Value(code)},
                                              {"stockCode", ns::Value(plain)}}));
  }
  d.set("hotStock", ns::Value(std::move(stocks)));
  return d;
}

ns::Value NewsData::stockRows(const std::string& codeStr) const {
  ns::Array rows;
  for (const auto& code : simNewsSplit(codeStr)) {
    size_t dot = code.find('.');
    if (dot == std::string::npos) continue;
    const Instrument* i = market_.find(code.substr(0, dot));
    if (!i || windCode(*i) != code) continue;
    Quote q = market_.quote(*i);
    const double divisor = i->divisor > 0 ? i->divisor : 1000;
    const double prev = i->prevClose / divisor;
    const double last = (q.trading && q.last > 0 ? q.last : i->prevClose) / divisor;
    const double change = prev > 0 ? (last - prev) / prev * 100 : 0;
    rows.push_back(ns::Value(ns::Dictionary{{"code", ns::Value(code)},
                                            {"name", ns::Value(i->name)},
                                            {"zxj", ns::Value(simNewsFixed(last, i->decimals))},
                                            {"zdf", ns::Value(simNewsFixed(change, 2))}}));
  }
  return ns::Value(std::move(rows));
}

HttpReply NewsData::answer(const HttpRequest& r) {
  NewsFault fault = NewsFault::None;
  {
    std::lock_guard<std::mutex> l(mu_);
    if (auto it = faults_.find(r.path); it != faults_.end()) fault = it->second;
  }
  switch (fault) {
    case NewsFault::NotJson:
      return HttpReply::text(200, "<html><body>服务繁忙</body></html>", "text/html; charset=utf-8");
    case NewsFault::Status500: return HttpReply::text(500, "internal error");
    case NewsFault::Silent: return HttpReply::silent();
    default: break;
  }

  if (r.value("user") != kSimNewsUser) return simNewsRefused(0, "", 1, "user无效");
  if (r.value("key") != kSimNewsKey) return simNewsRefused(0, "", 1, "key无效");

  ns::Dictionary reply = simNewsOk();
  if (r.path == kSimNewsStockListPath) {
    reply.set("data", stockRows(r.value("codeStr")));
  } else {
    const std::string userId = r.value("userId");
    if (userId.empty()) return simNewsRefused(1, "缺少userId", 0, "");
    if (fault == NewsFault::TopLevelArray && r.path != kSimNewsQueryPath) return HttpReply::text(200, "[]");
    std::lock_guard<std::mutex> l(mu_);
    auto& mine = subscriptions_[userId];
    if (r.path == kSimNewsAddPath) {
      std::vector<std::string> ids = simNewsSplit(r.value("topicIds"));
      if (ids.empty()) return simNewsRefused(0, "", 1, "缺少topicIds");
      for (const auto& id : ids)
        if (!topic(id)) return simNewsRefused(0, "", 1, "主题不存在:" + id);
      for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        if (std::find(mine.begin(), mine.end(), *it) != mine.end()) continue;
        mine.insert(mine.begin(), *it);
      }
    } else if (r.path == kSimNewsDelPath) {
      for (const auto& id : simNewsSplit(r.value("topicIds")))
        mine.erase(std::remove(mine.begin(), mine.end(), id), mine.end());
    } else {
      ns::Array data;
      for (const auto& id : mine)
        if (const NewsTopic* t = topic(id)) data.push_back(ns::Value(topicEntry(*t)));
      if (r.value("needExistSub") == "true") reply.set("topicIds", ns::Value(simNewsJoin(mine)));
      reply.set("data", ns::Value(std::move(data)));
    }
  }

  switch (fault) {
    case NewsFault::TopLevelArray: {
      const ns::Value* data = reply.find("data");
      return HttpReply::json(data ? *data : ns::Value(ns::Array{}));
    }
    case NewsFault::NoEnvelope: reply.remove("ro"); break;
    case NewsFault::RespCodeAsText:
      reply.set("ro", ns::Value(ns::Dictionary{{"respCode", ns::Value("0")},
                                               {"respMsg", ns::Value("成功")},
                                               {"e", ns::Value("0")},
                                               {"m", ns::Value("")}}));
      break;
    default: break;
  }
  return HttpReply::json(ns::Value(std::move(reply)));
}

}  // namespace kvxsim
