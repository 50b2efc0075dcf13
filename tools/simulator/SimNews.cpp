/*
 * Answers the demo's news requests from a fixed table of articles, found by column or by id. The
 * table's written times are moved onto the demo market's trading days at the moment of asking, so
 * the same table yields different times and lengths of list as the clock moves on. The list and
 * the article both pass through that one shift, and so agree on which items are out. The clock
 * comes from Market::demo(), not from the server the handlers are installed on. Items are handed
 * out as pointers into the table, which stays in place and unchanged for the whole run.
 */
#include "SimNews.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "SimMarket.h"

namespace kvxsim {
namespace {

// The items are written as of a Friday, 2024-05-17 ("yyyy-MM-dd HH:mm"): each keeps its time
// of day on the trading day as many trading days before the demo market's day (the market's
// clock: today while it trades, the last trading day's close otherwise), and is told only
// once that moment has come, as the news module's items are. An item of a later moment is
// not out yet.
std::optional<std::string> simNewsRecent(const std::string& written) {
  // A text shorter than "yyyy-MM-dd HH:mm" or from another month is shown as written; the length
  // check also keeps the substr calls below within the text.
  if (written.size() < 16 || written.compare(0, 8, "2024-05-") != 0) return written;
  // The 17th gives 0 and the 14th gives 3. This counts calendar days, which match trading days
  // just within that one week, so new items should be dated from the 13th to the 17th.
  const int back = 17 - std::atoi(written.substr(8, 2).c_str());
  if (back < 0 || back > 10) return written;
  const MarketTime now = Market::demo().now();
  // The market's own day is one of the days asked for, hence the extra one: back 0 needs one day,
  // back 3 needs four. The front of the list is taken as the earliest.
  auto days = Market::tradingDays(now.date, back + 1);
  if (days.size() < static_cast<size_t>(back) + 1) return written;
  const int32_t d = days.front();
  // The time of day in minutes: "13:48" becomes 828. It matters just for items falling on the
  // market's current day; those of earlier days are out whatever the hour.
  const int minute = std::atoi(written.substr(11, 2).c_str()) * 60 + std::atoi(written.substr(14, 2).c_str());
  if (d == now.date && minute > now.minuteOfDay()) return std::nullopt;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d / 10000, d / 100 % 100, d % 100);
  // The date part is replaced and the rest kept from the space on: "2024-05-16 20:05" told on
  // 20170321 becomes "2017-03-21 20:05".
  return buf + written.substr(10);
}

struct SimNewsColumn {
  const char* name;
  const char* title;
};

// The order here is the order columns() returns. An item's column must match one of these names,
// or the list request for it is refused.
constexpr SimNewsColumn kSimNewsColumns[] = {
    {"jrtt", "今日头条"}, {"ssgd", "实时滚动"}, {"zxg", "自选股资讯"}, {"gsyj", "公司研究"}};

NewsItem simNewsItem(const char* id, const char* column, const char* title, const char* time, const char* source,
                     std::vector<std::string> paragraphs, std::vector<std::string> stocks = {}) {
  return NewsItem{id, column, title, time, source, std::move(paragraphs), std::move(stocks)};
}

// Newest first within each column (the pages list them in this order).
const std::vector<NewsItem>& simNewsAll() {
  // Built once, on the first call. Ids must be unique, because item() stops at the first match,
  // and items of equal time are listed in the order they have here.
  static const std::vector<NewsItem> all = {
      simNewsItem("101", "jrtt", "沪深两市早盘震荡走高 银行板块领涨", "2024-05-17 11:32", "模拟财经",
                  {"沪深两市早盘小幅高开后震荡走高，上证指数半日涨0.62%，深证成指涨0.85%。",
                   "板块方面，银行、电力板块涨幅居前，海岳银行、南粤银行盘中创阶段新高；钢铁板块小幅回调。",
                   "两市半日成交额较上一交易日略有放大，北向资金净流入。"},
                  {"600001", "000001"}),
      simNewsItem("102", "jrtt", "央行开展逆回购操作 维护流动性合理充裕", "2024-05-17 09:20", "模拟日报",
                  {"央行今日开展7天期逆回购操作，中标利率与上次持平。",
                   "市场人士表示，月中缴税期临近，操作有助于平抑资金面波动。"},
                  {"600000", "600001"}),
      simNewsItem("103", "jrtt", "新能源汽车产销两旺 产业链景气度回升", "2024-05-16 20:05", "模拟证券报",
                  {"行业协会数据显示，上月新能源汽车产销同比均保持两位数增长。",
                   "分析人士认为，整车降价带动终端需求释放，上游零部件订单随之回暖。"},
                  {"600009"}),
      simNewsItem("104", "jrtt", "上市公司经营数据密集披露 七成公司业绩增长", "2024-05-16 18:40", "模拟财经",
                  {"近期两市公司密集披露最新经营数据，约七成公司营收与利润同比增长。",
                   "消费、电力与高端制造板块业绩增速居前。"},
                  {"600002", "600006"}),
      simNewsItem("105", "jrtt", "交易所发布融资融券业务细则修订稿", "2024-05-16 16:15", "模拟交易所",
                  {"修订稿对担保品折算率、维持担保比例的计算口径作出调整，自下月起施行。"}, {"600008"}),
      simNewsItem("201", "ssgd", "金川证券：午后成交放量 股价拉升逾3%", "2024-05-17 13:48", "模拟快讯",
                  {"金川证券午后成交明显放大，股价一度拉升逾3%，券商板块随之走强。"}, {"600008"}),
      simNewsItem("202", "ssgd", "云海航运：集运指数连续三周上涨", "2024-05-17 13:30", "模拟快讯",
                  {"最新一期集运指数环比上涨，航运板块午后活跃，云海航运涨逾2%。"}, {"600007"}),
      simNewsItem("203", "ssgd", "人民币中间价小幅上调", "2024-05-17 09:15", "模拟快讯",
                  {"人民币对美元中间价小幅上调，在岸汇率早盘窄幅波动。"}, {"600007"}),
      simNewsItem("204", "ssgd", "国债期货早盘集体收涨", "2024-05-17 11:30", "模拟快讯",
                  {"国债期货早盘集体收涨，30年期主力合约涨0.3%。"}, {"600000"}),
      simNewsItem("205", "ssgd", "恒远钢铁：拟回购不超过2亿元股份", "2024-05-17 08:50", "模拟快讯",
                  {"恒远钢铁公告，拟以集中竞价方式回购公司股份，金额不超过2亿元，用于员工持股计划。"}, {"600005"}),
      simNewsItem("301", "zxg", "海岳银行(600001)：获批设立理财子公司", "2024-05-17 10:05", "模拟公告",
                  {"海岳银行公告，公司收到监管部门批复，同意筹建理财子公司，注册资本50亿元。"}, {"600001"}),
      simNewsItem("302", "zxg", "东江电力(600002)：上月发电量同比增长12%", "2024-05-16 19:30", "模拟公告",
                  {"东江电力公告，公司上月完成发电量同比增长12%，其中清洁能源发电占比提升。"}, {"600002"}),
      simNewsItem("303", "zxg", "华晟科技(600003)：新一代芯片通过客户验证", "2024-05-16 17:45", "模拟公告",
                  {"华晟科技表示，公司新一代功率芯片已通过重点客户验证，预计明年量产。"}, {"600003"}),
      simNewsItem("304", "zxg", "南粤银行(000001)：不良率环比下降", "2024-05-15 20:10", "模拟公告",
                  {"南粤银行披露，报告期末不良贷款率环比下降0.02个百分点，拨备覆盖率保持稳定。"}, {"000001"}),
      simNewsItem("401", "gsyj", "北辰药业深度报告：创新药管线进入收获期", "2024-05-17 08:00", "模拟研究所",
                  {"公司两款创新药已进入上市申报阶段，预计未来三年贡献主要增量。",
                   "给予“增持”评级，风险提示：研发进度不及预期、集采降价。"},
                  {"600004"}),
      simNewsItem("402", "gsyj", "瑞丰食品点评：渠道改革成效显现", "2024-05-16 08:00", "模拟研究所",
                  {"今年以来营收同比增长15%，经销商库存回落至合理水平，渠道改革成效显现。", "维持“买入”评级。"},
                  {"600006"}),
      simNewsItem("403", "gsyj", "长风汽车跟踪：海外销量占比持续提升", "2024-05-15 08:00", "模拟研究所",
                  {"公司海外销量占比提升至三成，单车盈利改善。维持“增持”评级。"}, {"600009"}),
      simNewsItem("404", "gsyj", "万象地产点评：销售回款稳健 负债率下降", "2024-05-14 08:00", "模拟研究所",
                  {"公司销售回款率保持在九成以上，净负债率较年初下降。维持“中性”评级。"}, {"000002"}),
  };
  return all;
}

}  // namespace

News::News(Server& server, bool installNow) : server_(server) {
  if (installNow) install();
}

// The handlers capture this object, so it has to stay at its address for as long as they are
// installed.
void News::install() {
  for (int action : {kSimNewsList, kSimNewsArticle})
    handlers_.add(action, [this](const Request& r) { return answer(r); });
}

const std::vector<std::string>& News::columns() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const auto& c : kSimNewsColumns) v.push_back(c.name);
    return v;
  }();
  return names;
}

// The empty result doubles as the sign of an unknown column in answer(), so a column needs a title
// that is not empty.
std::string News::columnTitle(const std::string& column) {
  for (const auto& c : kSimNewsColumns)
    if (column == c.name) return c.title;
  return "";
}

std::vector<const NewsItem*> News::itemsOf(const std::string& column) {
  std::vector<const NewsItem*> out;
  for (const auto& i : simNewsAll())
    if (i.column == column) out.push_back(&i);
  // The times have a fixed width with the largest unit first, so comparing them as text compares
  // them as moments. The stable sort keeps table order for equal times.
  std::stable_sort(out.begin(), out.end(), [](const NewsItem* a, const NewsItem* b) { return a->time > b->time; });
  return out;
}

std::optional<std::string> News::shownTime(const NewsItem& item) { return simNewsRecent(item.time); }

std::vector<std::pair<std::string, const NewsItem*>> News::shownItems(const std::string& column) {
  std::vector<std::pair<std::string, const NewsItem*>> out;
  for (const NewsItem* i : itemsOf(column))
    if (auto shown = simNewsRecent(i->time)) out.emplace_back(*shown, i);
  // Sorted again by the shown time, since a time the shift leaves unchanged may no longer fit the
  // order of the written ones.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  return out;
}

// Finds an item whether or not it is out yet; a caller that shows it has to check its time, as
// answer() does.
const NewsItem* News::item(const std::string& id) {
  for (const auto& i : simNewsAll())
    if (i.id == id) return &i;
  return nullptr;
}

Answer News::answer(const Request& req) const {
  if (req.action == kSimNewsList) {
    const std::string column = req.field("column");
    const std::string title = columnTitle(column);
    if (title.empty()) return Answer::error(-34101, "没有这个栏目");
    auto out = shownItems(column);
    // A count that is no positive number lists them all.
    const long count = std::strtol(req.field("count").c_str(), nullptr, 10);
    // The list is already newest first, so cutting its tail keeps the latest items: count 3 of
    // five leaves the newest three. "Count" in the reply is the number after the cut.
    if (count > 0 && static_cast<size_t>(count) < out.size()) out.resize(static_cast<size_t>(count));
    std::string grid = "ID|Title|Time|Source";
    // The time cell holds the shifted time, not the one stored in the item.
    for (const auto& [time, i] : out) grid += "\r\n" + i->id + "|" + i->title + "|" + time + "|" + i->source;
    return Answer::reply({{"Column", title}, {"Count", std::to_string(out.size())}, {"GRID0", grid}});
  }
  const NewsItem* i = item(req.field("id"));
  // An unknown id and an item still to come get the same reply, so a request cannot tell them
  // apart.
  const auto time = i ? simNewsRecent(i->time) : std::nullopt;
  if (!i || !time) return Answer::error(-34102, "没有这篇资讯");
  std::string content;
  for (const auto& p : i->paragraphs) content += (content.empty() ? "" : "\n") + p;
  // The securities the article names: "code,name" joined by ";".
  std::string stocks;
  // A code the demo market does not know is left out, so the list can be shorter than the item's
  // own or empty.
  for (const auto& code : i->stocks)
    if (const Instrument* s = Market::demo().find(code)) stocks += (stocks.empty() ? "" : ";") + code + "," + s->name;
  return Answer::reply({{"ID", i->id},
                        {"Title", i->title},
                        {"Time", *time},
                        {"Source", i->source},
                        {"Column", columnTitle(i->column)},
                        {"Content", content},
                        {"Stocks", stocks}});
}

}  // namespace kvxsim
