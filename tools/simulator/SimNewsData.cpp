/*
 * Plays a topic news service over HTTP: subscriptions per user, a topic ranking, share prices and
 * a news feed. No news is stored: an item is computed from its topic's position in the table and a
 * release number, so the feed and a lookup by id rebuild the same item. A request enters answer(),
 * which applies scripted faults, checks user and key, branches on the path and may distort the
 * finished reply. The mutex guards the subscriptions, their file name and the faults, while the
 * topic table never changes after it is built.
 */
#include "SimNewsData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <set>

#include "foundation/Plist.h"

namespace kvxsim {

namespace {

// The running number i alone sets the figures. For i = 1 the rise is (37 - 40) / 1000 = -0.003,
// the win share 0.48 and the ranking 2. The ranking stays within -5 to 5 and the win share within
// 0.35 to 0.84.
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

// Ids must be unique whole numbers without leading zeros, because they are parsed with stoll and
// rebuilt from news ids. A topic's place also sets its figures, release schedule and texts, so
// inserting one in the middle changes those of all that follow.
std::vector<NewsTopic> simNewsMakeTopics() {
  std::vector<NewsTopic> v;
  // Shared by both kinds: the topics take 1 to 24 and the first strategy goes on with 25.
  int i = 0;
  auto topic = [&](const char* id, const char* name, std::vector<std::string> stocks) {
    v.push_back(simNewsTopic(id, name, 39, ++i, std::move(stocks)));
  };
  // Business type 22 is what topicEntry() tests to fill the strategy fields instead of the topic
  // ones.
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

// Empty pieces are dropped: "101,,102," gives "101" and "102", and an empty text gives an empty
// list. Spaces are kept as part of a piece.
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

// Two pairs of code and message travel together. A refusal sets one of them: a bad user, key or
// topic sets e and m, a missing userId sets respCode and respMsg.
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

// A whole number of a query value; the fallback for an empty or broken one.
int64_t simNewsNumber(const std::string& text, int64_t fallback) {
  if (text.empty()) return fallback;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  // The whole text must be read, so "20x" gives the fallback and not 20. A number too large for
  // the type comes back as its limit.
  return end && *end == '\0' ? static_cast<int64_t>(v) : fallback;
}

// Each topic publishes on a schedule of its own: every two to five hours, at a phase of
// its own, so a moment's news never changes and later moments only add to the top.
int64_t simNewsPeriod(size_t j) { return 3600 * (2 + static_cast<int64_t>(j % 3)) + 600 * static_cast<int64_t>(j % 5); }
// The phase is smaller than the period, so release 0 lies within the first period after 1970.
// Position 0 has period 7200 and phase 0; position 1 has 3 hours plus 600 seconds, 11400, and
// phase 1237.
int64_t simNewsPhase(size_t j) { return static_cast<int64_t>(j * 1237) % simNewsPeriod(j); }

// Picked by remainder of the array's size, so adding or removing an entry changes the titles of
// existing items. The same holds for the sentences below.
const char* const kSimNewsTitles[] = {
    "%s板块异动，资金抢筹龙头",
    "%s产业链跟踪：景气度持续回升，龙头公司订单饱满",
    "机构密集调研%s方向",
    "%s政策利好频出，多家公司披露进展",
    "%s午后拉升，成交额较昨日明显放大",
    "券商研报：%s进入布局期，关注业绩兑现节奏与估值切换",
    "%s概念股盘点",
    "北向资金连续加仓%s",
};
const char* const kSimNewsSentences[] = {
    "盘中%s方向快速拉升，多只成分股涨幅居前。",
    "机构认为行业需求稳步增长，龙头公司有望率先受益。",
    "今日板块成交额较昨日明显放大，资金关注度提升。",
    "多家公司发布公告，披露在手订单与产能规划。",
    "分析人士指出，短期波动不改中长期向好趋势。",
    "相关指数年内表现居前，估值仍处历史中枢附近。",
    "产业链上游价格企稳，中游企业盈利预期改善。",
    "建议关注具备技术壁垒和渠道优势的细分龙头。",
};

std::string simNewsFill(const char* format, const std::string& name) {
  std::string s = format;
  // A plain replacement of the first "%s", not a printf call: a sentence without the mark passes
  // unchanged, and a second mark would stay in the text.
  if (size_t at = s.find("%s"); at != std::string::npos) s.replace(at, 2, name);
  return s;
}

// Seconds since 1970 of a Beijing moment.
int64_t simNewsEpoch(const MarketTime& t) {
  std::tm tm{};
  tm.tm_year = t.date / 10000 - 1900;
  tm.tm_mon = t.date / 100 % 100 - 1;
  tm.tm_mday = t.date % 100;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  // timegm reads the fields as UTC, and Beijing is eight hours ahead: 10:31 there is 02:31 UTC.
  // The host's own time zone plays no part.
  return static_cast<int64_t>(timegm(&tm)) - 8 * 3600;
}

}  // namespace

NewsData::NewsData(Server& server, const Market& market, bool install) : server_(server), market_(market) {
  if (install) this->install();
}

void NewsData::install() {
  // All paths share answer(), which tells them apart by r.path. A path added here without a branch
  // there would be treated as a subscription query.
  for (const char* path : {kSimNewsQueryPath, kSimNewsAddPath, kSimNewsDelPath, kSimNewsStockListPath,
                           kSimNewsHotTopicPath, kSimNewsTopicNewsPath})
    routes_.add(path, [this](const HttpRequest& r) { return answer(r); });
}

// The ranking and the news items keep pointers into this vector, so it must not change once built.
const std::vector<NewsTopic>& NewsData::topics() {
  static const std::vector<NewsTopic> all = simNewsMakeTopics();
  return all;
}

const std::vector<const NewsTopic*>& NewsData::hotTopics() {
  static const std::vector<const NewsTopic*> ranking = [] {
    std::vector<const NewsTopic*> all;
    for (const auto& t : topics()) all.push_back(&t);
    std::stable_sort(all.begin(), all.end(),
                     [](const NewsTopic* a, const NewsTopic* b) { return a->avgRiseTotal > b->avgRiseTotal; });
    // The minimum matters: a resize beyond the table's size would fill the ranking with null
    // pointers.
    all.resize(std::min(all.size(), kSimNewsHotTopicCount));
    return all;
  }();
  return ranking;
}

const NewsTopic* NewsData::topic(const std::string& id) {
  for (const auto& t : topics())
    if (t.id == id) return &t;
  return nullptr;
}

// The high byte of the kind selects the suffix and the low byte must be one of three values. Kind
// 0x1101 with code 600001 gives "600001.SH". An empty result means the instrument has no such
// code, and callers use it to leave the instrument out.
std::string NewsData::windCode(const Instrument& instrument) {
  if (instrument.cls != Class::Share) return {};
  const int exchange = instrument.kind >> 8;
  const int kind = instrument.kind & 0xFF;
  if (kind != 0x01 && kind != 0x02 && kind != 0x0B) return {};
  if (exchange == 0x11) return instrument.code + ".SH";
  if (exchange == 0x12) return instrument.code + ".SZ";
  return {};
}

std::vector<std::string> NewsData::subscriptions(const std::string& userId) const {
  std::lock_guard<std::mutex> l(mu_);
  auto it = subscriptions_.find(userId);
  return it == subscriptions_.end() ? std::vector<std::string>() : it->second;
}

// Replaces the list in memory without checking the ids or writing the file; the change reaches the
// file with the next add or delete request.
void NewsData::setSubscriptions(const std::string& userId, std::vector<std::string> ids) {
  std::lock_guard<std::mutex> l(mu_);
  subscriptions_[userId] = std::move(ids);
}

// The file is read before the lock is taken. A missing file counts as success and is created by
// the first save; any other failure returns false and leaves the subscriptions as they were. Users
// found in the file replace those in memory, other users stay, and ids of unknown topics are
// dropped.
bool NewsData::keepSubscriptionsIn(const std::string& path) {
  ns::PlistFileRead r = ns::readKeptPlistFile(path, ns::Value::Type::Dictionary, true);
  std::lock_guard<std::mutex> l(mu_);
  subscriptionFile_ = path;
  if (r.state != ns::PlistFileState::Read) return r.state == ns::PlistFileState::Missing;
  for (const auto& [user, ids] : r.value->dictionary()) {
    if (!ids.isArray()) continue;
    auto& mine = subscriptions_[user];
    mine.clear();
    for (const auto& id : ids.array())
      if (id.isText() && topic(id.text())) mine.push_back(id.text());
  }
  return true;
}

// The caller must hold mu_, and this method must not lock it, since a std::mutex cannot be taken
// twice by one thread. Without a file name the subscriptions live in memory alone. A failed write
// is reported on stderr and the request still succeeds.
void NewsData::saveSubscriptions() {
  if (subscriptionFile_.empty()) return;
  ns::Dictionary all;
  for (const auto& [user, ids] : subscriptions_) {
    ns::Array list;
    for (const auto& id : ids) list.push_back(ns::Value(id));
    all.set(user, ns::Value(std::move(list)));
  }
  if (!ns::writePlistFile(subscriptionFile_, ns::Value(std::move(all))))
    std::fprintf(stderr, "kvxsim: cannot write %s\n", subscriptionFile_.c_str());
}

// A fault stays on its path for every later request until it is replaced or cleared with None.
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
  // A strategy sends topicId 0 and puts its id, as text, in strategyId. A topic sends its id as a
  // number and has no strategy fields at all.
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
    // "600009.SH" is looked up as "600009". A share the market does not know stays in the list
    // with an empty name.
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
    // The suffix must fit the share's own exchange, so a known number with the wrong suffix is
    // skipped like an unknown one. The reply can thus hold fewer rows than codes asked for.
    if (!i || windCode(*i) != code) continue;
    Quote q = market_.quote(*i);
    const double divisor = i->divisor > 0 ? i->divisor : 1000;
    const double prev = q.prevClose / divisor;
    // Without a trade the previous close stands in, which makes the change 0. With a divisor of
    // 1000, a close of 10000 and a last of 10154 give 10.154 and a change of 0.0154.
    const double last = (q.trading && q.last > 0 ? q.last : q.prevClose) / divisor;
    // A fraction, as the client's cells show it times 100 (0.0154 is +1.54%).
    const double change = prev > 0 ? (last - prev) / prev : 0;
    rows.push_back(ns::Value(ns::Dictionary{{"code", ns::Value(code)},
                                            {"name", ns::Value(i->name)},
                                            {"zxj", ns::Value(simNewsFixed(last, i->decimals))},
                                            {"zdf", ns::Value(simNewsFixed(change, 4))}}));
  }
  return ns::Value(std::move(rows));
}

int64_t NewsData::nowSeconds() const { return simNewsEpoch(market_.now()); }

// Market order matters, as makeItem() picks shares by their index in this list.
std::vector<std::string> NewsData::shares() const {
  std::vector<std::string> out;
  for (const auto& i : market_.instruments())
    if (std::string w = windCode(i); !w.empty()) out.push_back(w);
  return out;
}

// Builds release n of the topic at position j from those two numbers and the share list. Position
// 0 with n = 5 gets title 5, one sentence and room for five stocks: its three hot ones, then two
// from the market.
TopicNewsItem NewsData::makeItem(size_t j, int64_t n, const std::vector<std::string>& shares) const {
  const NewsTopic& t = topics()[j];
  TopicNewsItem item;
  item.topic = &t;
  item.released = simNewsPhase(j) + n * simNewsPeriod(j);
  const size_t u = static_cast<size_t>(n) + j;
  // The topic id followed by six digits of n: topic 101 and n = 5 give "101000005", which item()
  // takes apart again. The shortest period is 7200 seconds, so n needs more than six digits only
  // from 7.2 billion seconds after 1970.
  item.id = std::to_string(std::stoll(t.id) * 1000000 + n % 1000000);
  item.title = simNewsFill(kSimNewsTitles[u % std::size(kSimNewsTitles)], t.name);
  // One to five sentences. The step of 3 through eight sentences meets no sentence twice within an
  // item.
  const size_t sentences = 1 + (static_cast<size_t>(n) * 3 + j) % 5;
  for (size_t s = 0; s < sentences; ++s)
    item.abstract += simNewsFill(kSimNewsSentences[(u + s * 3) % std::size(kSimNewsSentences)], t.name);
  const size_t stocks = (static_cast<size_t>(n) + j * 2) % 6;
  for (const auto& code : t.hotStocks)
    if (item.stocks.size() < stocks) item.stocks.push_back(code);
  // Starts at a place that depends on u and walks round the list, skipping codes already named.
  // The bound on s ends the walk when the market has too few shares, and an empty list never
  // reaches the remainder.
  for (size_t s = 0; item.stocks.size() < stocks && s < shares.size(); ++s) {
    const std::string& code = shares[(u * 5 + s) % shares.size()];
    if (std::find(item.stocks.begin(), item.stocks.end(), code) == item.stocks.end()) item.stocks.push_back(code);
  }
  return item;
}

// The release time is left to the caller. Item k = 0 names up to two hot stocks, the other one at
// most one.
TopicNewsItem NewsData::homeNewsItem(const NewsTopic& t, int k) {
  TopicNewsItem item;
  item.topic = &t;
  item.id = t.id + (k == 0 ? "01" : "02");
  item.title = k == 0 ? t.name + "板块异动，资金抢筹龙头" : t.name + "产业链跟踪：景气度持续回升";
  item.abstract = k == 0 ? "盘中" + t.name + "方向快速拉升，多只成分股涨幅居前，成交额较昨日明显放大。"
                         : "机构认为" + t.name + "行业需求稳步增长，龙头公司有望率先受益。";
  for (size_t s = 0; s < t.hotStocks.size() && s < static_cast<size_t>(k == 0 ? 2 : 1); ++s)
    item.stocks.push_back(t.hotStocks[s]);
  return item;
}

std::optional<TopicNewsItem> NewsData::item(const std::string& id) const {
  // Fifteen digits always fit into 64 bits, so the stoll below cannot throw.
  if (id.empty() || id.size() > 15 || id.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  // The brokerage home's news: a topic's id and "01" or "02", released within the last hours.
  if (id.size() <= 6 && id.size() > 2 && (id.substr(id.size() - 2) == "01" || id.substr(id.size() - 2) == "02"))
    if (const NewsTopic* t = topic(id.substr(0, id.size() - 2))) {
      const int k = id.back() == '1' ? 0 : 1;
      TopicNewsItem item = homeNewsItem(*t, k);
      // Two minutes ago, or an hour and two minutes for the second item, cut to the full minute:
      // at 10:31 these are 10:29 and 09:29. Unlike the computed releases, this time moves with the
      // clock.
      item.released = (nowSeconds() - 120 - k * 3600) / 60 * 60;
      return item;
    }
  // Ids of the short form whose topic is unknown arrive here too; they divide to topic "0", which
  // does not exist.
  const int64_t whole = std::stoll(id);
  const std::string topicId = std::to_string(whole / 1000000);
  const int64_t n = whole % 1000000;
  const auto& all = topics();
  auto it = std::find_if(all.begin(), all.end(), [&](const NewsTopic& t) { return t.id == topicId; });
  if (it == all.end()) return std::nullopt;
  const size_t j = static_cast<size_t>(it - all.begin());
  // Only items already released (and of the number range the ids can carry).
  if (simNewsPhase(j) + n * simNewsPeriod(j) > nowSeconds()) return std::nullopt;
  return makeItem(j, n, shares());
}

std::string NewsData::stockName(const std::string& windCode) const {
  const Instrument* i = market_.find(windCode.substr(0, windCode.find('.')));
  return i ? i->name : windCode;
}

std::vector<TopicNewsItem> NewsData::news(const std::vector<std::string>& topicIds, int64_t upTo) const {
  // The demo shares a news item may name beside its topic's hot stocks.
  const std::vector<std::string> shares = this->shares();
  std::vector<TopicNewsItem> out;
  std::set<std::string> seen;
  const auto& all = topics();
  for (const auto& id : topicIds) {
    // A topic asked for twice would otherwise put its items into the feed twice.
    if (!seen.insert(id).second) continue;
    auto it = std::find_if(all.begin(), all.end(), [&](const NewsTopic& t) { return t.id == id; });
    if (it == all.end()) continue;
    const size_t j = static_cast<size_t>(it - all.begin());
    // For position 1 and a moment of 30000, (30000 - 1237) / 11400 gives n = 2, released at 24037;
    // the next one, at 35437, is still to come. A moment before the phase gets -1 explicitly,
    // because the division would round towards zero and yield release 0 too early.
    const int64_t period = simNewsPeriod(j), phase = simNewsPhase(j);
    // The last release at or before the moment: phase + n x period.
    int64_t n = upTo >= phase ? (upTo - phase) / period : -1;
    // Walks back from the latest release and stops at the item limit or after release 0.
    for (size_t k = 0; k < kSimNewsItemsPerTopic && n >= 0; ++k, --n) out.push_back(makeItem(j, n, shares));
  }
  std::stable_sort(out.begin(), out.end(), [](const TopicNewsItem& a, const TopicNewsItem& b) { return a.released > b.released; });
  return out;
}

// The release time goes out in milliseconds and as text. A share the market does not know is named
// by its code here, whereas topicEntry() leaves the name empty.
ns::Dictionary NewsData::newsEntry(const TopicNewsItem& item) const {
  ns::Array stocks;
  for (const auto& code : item.stocks) {
    const std::string plain = code.substr(0, code.find('.'));
    const Instrument* i = market_.find(plain);
    stocks.push_back(ns::Value(ns::Dictionary{{"stockCode", ns::Value(plain)},
                                              {"stockWindCode", ns::Value(code)},
                                              {"stockName", ns::Value(i ? i->name : plain)}}));
  }
  return ns::Dictionary{{"id", ns::Value(item.id)},
                        {"title", ns::Value(item.title)},
                        {"abstract", ns::Value(item.abstract)},
                        {"releasedTime", ns::Value(std::to_string(item.released * 1000))},
                        {"topicId", ns::Value(item.topic->id)},
                        {"topicName", ns::Value(item.topic->name)},
                        {"topicType", ns::Value(std::to_string(item.topic->businessType))},
                        {"infoType", ns::Value("1")},
                        {"stockList", ns::Value(std::move(stocks))}};
}

ns::Dictionary NewsData::feedReply(const std::string& topicIds, int64_t pageNum, int64_t pageSize,
                                   const std::string& releaseTime) const {
  pageNum = std::max<int64_t>(pageNum, 1);
  pageSize = std::clamp<int64_t>(pageSize, 1, kSimNewsMaxPageSize);
  // From 100000000000 on, a release time is read as milliseconds: 1490149860000 becomes
  // 1490149860. Sending the same past moment with each page keeps the pages steady, since items
  // released meanwhile are left out.
  int64_t upTo = nowSeconds();
  // Milliseconds (a client may also send seconds); a later moment than now changes nothing.
  if (int64_t t = simNewsNumber(releaseTime, -1); t >= 0) upTo = std::min(upTo, t >= 100000000000 ? t / 1000 : t);
  const std::vector<TopicNewsItem> items = news(simNewsSplit(topicIds), upTo);
  ns::Array data;
  // Pages count from 1: page 2 of size 20 holds the items 20 to 39. A page past the end gives an
  // empty array, not an error.
  for (int64_t i = (pageNum - 1) * pageSize; i < static_cast<int64_t>(items.size()) && i < pageNum * pageSize; ++i)
    data.push_back(ns::Value(newsEntry(items[static_cast<size_t>(i)])));
  ns::Dictionary reply = simNewsOk();
  reply.set("data", ns::Value(std::move(data)));
  return reply;
}

HttpReply NewsData::answer(const HttpRequest& r) {
  NewsFault fault = NewsFault::None;
  {
    // The fault is copied and the lock released at once, because the subscription branch takes the
    // same mutex again further down.
    std::lock_guard<std::mutex> l(mu_);
    if (auto it = faults_.find(r.path); it != faults_.end()) fault = it->second;
  }
  // These faults reply before user and key are looked at and before any subscription changes; the
  // others take effect further down.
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
  } else if (r.path == kSimNewsHotTopicPath) {
    const auto& ranking = hotTopics();
    const int64_t offset = std::max<int64_t>(simNewsNumber(r.value("offset"), 0), 0);
    // A missing or broken hotNum counts as 20, and 0 or less gives an empty list.
    const int64_t count = std::clamp<int64_t>(simNewsNumber(r.value("hotNum"), 20), 0, kSimNewsMaxPageSize);
    ns::Array data;
    for (int64_t i = offset; i < static_cast<int64_t>(ranking.size()) && i < offset + count; ++i)
      data.push_back(ns::Value(topicEntry(*ranking[static_cast<size_t>(i)])));
    reply.set("data", ns::Value(std::move(data)));
  } else if (r.path == kSimNewsTopicNewsPath) {
    reply = feedReply(r.value("topicIds"), simNewsNumber(r.value("pageNum"), 1), simNewsNumber(r.value("pageSize"), 20),
                      r.value("releaseTime"));
  } else {
    const std::string userId = r.value("userId");
    if (userId.empty()) return simNewsRefused(1, "缺少userId", 0, "");
    // Add and delete reply with the bare array here and change nothing; a query goes on and is
    // reduced to its data at the end.
    if (fault == NewsFault::TopLevelArray && r.path != kSimNewsQueryPath) return HttpReply::text(200, "[]");
    // Held to the end of the branch: it covers the reference into the map and the save.
    std::lock_guard<std::mutex> l(mu_);
    // A user seen for the first time gets an empty list, even from a query, and the next save
    // writes it too.
    auto& mine = subscriptions_[userId];
    if (r.path == kSimNewsAddPath) {
      std::vector<std::string> ids = simNewsSplit(r.value("topicIds"));
      if (ids.empty()) return simNewsRefused(0, "", 1, "缺少topicIds");
      // All ids are checked before the first is inserted, so one unknown id leaves the list as it
      // was.
      for (const auto& id : ids)
        if (!topic(id)) return simNewsRefused(0, "", 1, "主题不存在:" + id);
      // Going backwards while inserting at the front keeps the order of the request: adding
      // "101,102" to a list of 103 gives 101, 102, 103. A topic already subscribed keeps its
      // place.
      for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        if (std::find(mine.begin(), mine.end(), *it) != mine.end()) continue;
        mine.insert(mine.begin(), *it);
      }
      saveSubscriptions();
    } else if (r.path == kSimNewsDelPath) {
      // Ids that are not subscribed, or no ids at all, are no error; the reply is still a success.
      for (const auto& id : simNewsSplit(r.value("topicIds")))
        mine.erase(std::remove(mine.begin(), mine.end(), id), mine.end());
      saveSubscriptions();
    } else {
      ns::Array data;
      for (const auto& id : mine)
        if (const NewsTopic* t = topic(id)) data.push_back(ns::Value(topicEntry(*t)));
      // The joined ids come from the stored list itself, while the data above skips those without
      // a topic.
      if (r.value("needExistSub") == "true") reply.set("topicIds", ns::Value(simNewsJoin(mine)));
      reply.set("data", ns::Value(std::move(data)));
    }
  }

  // The remaining faults distort a finished reply, so with a missing envelope or text codes an add
  // or delete has already been carried out and saved.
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
