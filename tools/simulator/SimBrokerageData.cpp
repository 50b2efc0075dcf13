/*
 * Builds JSON, PNG and HTML replies out of small built-in tables, the demo market and NewsData's
 * topics. The constructor fills the radar items once and install() points the routes at answer(),
 * which first looks for a scripted reply and then picks a handler by path. Handlers read their
 * numbers and lists through simBrkNumber and simBrkSplit, so a malformed number falls back to a
 * default. Banners, picture folder, newcomer topics and scripted replies may change between
 * requests and are guarded by mu_; the radar items are not written after construction and are read
 * without it.
 */
#include "SimBrokerageData.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>

#include "SimNewsData.h"
#include "foundation/Json.h"

namespace kvxsim {

namespace {

// Splits at commas and drops empty pieces: "a,,b" gives "a" and "b", while "" and "," give an
// empty list, which the callers take as "nothing asked for".
std::vector<std::string> simBrkSplit(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= text.size()) {
    size_t comma = text.find(',', at);
    if (comma == std::string::npos) comma = text.size();
    if (comma > at) out.push_back(text.substr(at, comma - at));
    // After the last piece this steps to size + 1, which ends the loop; at == size is still a
    // valid start for find and yields no piece.
    at = comma + 1;
  }
  return out;
}

// Reads a whole decimal number or returns the fallback. The character check comes first because
// stol alone would accept leading spaces and trailing letters, such as "10abc" as 10.
long simBrkNumber(const std::string& text, long fallback) {
  if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos) return fallback;
  try {
    return std::stol(text);
  } catch (...) {
    // Reached by text that passes the character check but is no number, such as "-", and by values
    // too large for long.
    return fallback;
  }
}

// Takes the decimal digits apart: 20170322 / 10000 is 2017, / 100 % 100 is 3 and % 100 is 22,
// giving "2017-03-22".
std::string simBrkDate(int32_t yyyymmdd) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100);
  return buf;
}

// Seconds since 1970 of a Beijing market time.
int64_t simBrkEpoch(const MarketTime& t) {
  std::tm tm{};
  // tm counts years from 1900 and months from 0, hence the two offsets; seconds stay 0 from the
  // initializer.
  tm.tm_year = t.date / 10000 - 1900;
  tm.tm_mon = t.date / 100 % 100 - 1;
  tm.tm_mday = t.date % 100;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  // timegm reads the fields as UTC, whatever the host's time zone. Beijing is eight hours ahead,
  // so 10:31 there becomes 02:31 UTC.
  return static_cast<int64_t>(timegm(&tm)) - 8 * 3600;
}

// The envelope of the news replies. A refusal here has respCode 0 just as a success does; "e" is 1
// for the refusal and 0 for the success.
ns::Dictionary simBrkRo(int respCode, const std::string& respMsg, int e, const std::string& m) {
  return ns::Dictionary{{"respCode", ns::Value(int64_t{respCode})},
                        {"respMsg", ns::Value(respMsg)},
                        {"e", ns::Value(int64_t{e})},
                        {"m", ns::Value(m)}};
}

// The code travels inside the JSON body; it is not handed to HttpReply as the HTTP status.
HttpReply simBrkCode(int code, const std::string& msg) {
  return HttpReply::json(ns::Value(ns::Dictionary{{"code", ns::Value(int64_t{code})}, {"msg", ns::Value(msg)}}));
}

struct SimRadarTemplate {
  // A printf format that gets the share's name as its only argument, so it needs exactly one %s,
  // and a literal percent sign must be doubled.
  const char* title;
  const char* lead;   // after the linked name
  const char* media;
};

// Each entry yields one radar item per listed share, so adding one lengthens the list for every
// share and shifts the times of the items after it.
const SimRadarTemplate kSimRadarTemplates[] = {
    {"%s：主力资金连续三日净流入", "近三个交易日获主力资金净流入，累计换手率明显放大，短线资金关注度提升。",
     "示范证券研究所"},
    {"%s：机构密集调研，关注业绩拐点", "本周接待机构调研十余家，管理层表示主营业务订单饱满，毛利率有望回升。",
     "示范财经"},
};

// The hot wealth products: the servlet's list and the fund site's pages read this one table.
struct SimProduct {
  // "2" marks a fund: only those rows are carried by the wealth site's page.
  const char* type;
  const char* name;
  const char* id;
  const char* status;
  const char* ta;
  // A percentage kept as text. The servlet passes it on unchanged; the fund page parses it and
  // cuts it to two decimals.
  const char* growth;
  const char* min;
  // For funds this is the key into the page's RISK table, which knows 1 to 4; another value shows
  // as the page's default label.
  const char* risk;
};
const SimProduct kSimProducts[] = {
    // One of each kind first: the home shows the first three.
    {"1", "示范稳健增利1号", "P10001", "1", "98", "4.85", "10000", "2"},
    {"2", "示范成长精选混合", "F20001", "2", "F1", "12.40", "100", "3"},
    {"3", "示范收益凭证1号", "B30001", "1", "BK", "5.678", "50000", "4"},
    {"1", "示范现金宝", "P10002", "1", "98", "3.62", "1000", "1"},
    {"2", "示范红利指数增强", "F20002", "0", "F1", "-1.35", "100", "4"},
};

}  // namespace

// Takes the market's time once, so a later clock change does not move the radar items, whereas the
// news and the morning-meeting rows ask the clock on each request. The market is held by reference
// and must outlive this object.
BrokerageData::BrokerageData(Server& server, const Market& market, bool install) : server_(server), market_(market) {
  const MarketTime now = market_.now();
  // n counts items over all shares and spaces their times; k restarts for each share and numbers
  // its items.
  int n = 0;
  for (const auto& i : market_.instruments()) {
    // Instruments without a wind code get no radar items.
    if (NewsData::windCode(i).empty()) continue;
    int k = 0;
    for (const auto& t : kSimRadarTemplates) {
      RadarItem item;
      char id[32];
      // Code plus a two-digit counter keeps ids distinct between shares and templates: share
      // 600001 gets GL60000101 and GL60000102.
      std::snprintf(id, sizeof id, "GL%s%02d", i.code.c_str(), ++k);
      item.id = id;
      item.stockcode = i.code;
      char title[256];
      std::snprintf(title, sizeof title, t.title, i.name.c_str());
      item.infotitle = title;
      item.dates = simBrkDate(now.date);
      char hm[16];
      // Items go back seven minutes each, starting three minutes before now: at 10:31 they read
      // 10:28, 10:21, 10:14. The floor of 0 keeps a long list or an early clock at 00:00 instead
      // of a negative time, since the date is not moved back.
      const int minute = std::max(0, now.minuteOfDay() - 7 * n - 3);
      std::snprintf(hm, sizeof hm, "%02d:%02d", minute / 60, minute % 60);
      item.time = hm;
      item.media = t.media;
      // The link markup stays in the content as it is; the lead follows the closing tags directly,
      // so it must read on from the share's name.
      item.content = "<u><a href=\"http://action:12051/?stockcode=" + i.code + "\" class=\"stock\">" + i.name +
                     "</a></u>" + t.lead + "\n\n风险提示：以上内容仅供参考，不构成投资建议。";
      radar_.push_back(std::move(item));
      ++n;
    }
  }
  banners_ = {{"1", "banner1", "http://action:10061/?fullscreen=1&&url=/zx/zx_jrtt.html", "今日头条"},
              {"2", "banner2", "http://action:12050/?", "市场全景"},
              {"3", "banner3", "http://action:12352/?", "国债逆回购"}};
  // Runs after the tables are filled, so a request arriving at once finds them complete. With
  // false no route is added and answer() can be called directly.
  if (install) this->install();
}

// All paths share one handler and answer() tells them apart again, so a new path has to be added
// in both places. The handler captures this, so the object must stay where it is while the routes
// exist.
void BrokerageData::install() {
  for (const char* path : {kSimBannerPath, kSimBannerPicturePath, kSimTokenPath, kSimServletPath, kSimRadarListPath,
                           kSimRadarItemPath, kSimTopicNewsPath, kSimWealthSitePath})
    routes_.add(path, [this](const HttpRequest& r) { return answer(r); });
}

void BrokerageData::setBanners(std::vector<BannerRow> rows) {
  std::lock_guard<std::mutex> l(mu_);
  banners_ = std::move(rows);
}

void BrokerageData::setNewcomerTopics(std::vector<std::string> ids) {
  std::lock_guard<std::mutex> l(mu_);
  newcomerTopics_ = std::move(ids);
}

// Keyed by path, so a second script for the same path replaces one not yet used. A key ending in
// "/" serves the next request for any name directly below it.
void BrokerageData::scriptOnce(const std::string& path, int status, std::string body) {
  std::lock_guard<std::mutex> l(mu_);
  once_[path] = {status, std::move(body)};
}

void BrokerageData::setPictureFolder(std::string folder) {
  std::lock_guard<std::mutex> l(mu_);
  pictureFolder_ = std::move(folder);
}

// Returns empty for a refused name, an unset folder, a file that does not open and an empty file
// alike; answer() turns them all into a 404.
std::string BrokerageData::bannerPicture(const std::string& name) const {
  // The name comes from the request's path: a plain file name of the folder, never a path.
  if (name.empty() || name.size() > 64 ||
      name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") != std::string::npos)
    return {};
  std::string folder;
  {
    // The lock covers only the copy of the folder name, so reading the file does not hold up other
    // requests.
    std::lock_guard<std::mutex> l(mu_);
    folder = pictureFolder_;
  }
  if (folder.empty()) return {};
  std::ifstream in(folder + "/" + name + ".png", std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The scripted replies come before the dispatch, so they can replace an answer of any path, with
// any status.
HttpReply BrokerageData::answer(const HttpRequest& r) {
  {
    // This block must end before the dispatch: banners(), topicNews() and bannerPicture() lock mu_
    // themselves, and a std::mutex may not be locked twice by one thread.
    std::lock_guard<std::mutex> l(mu_);
    // The full path is tried first, then its folder with the slash: ".../displayImage/banner1"
    // also matches a script for ".../displayImage/".
    for (const std::string& key : {r.path, r.path.substr(0, r.path.rfind('/') + 1)}) {
      if (auto it = once_.find(key); it != once_.end()) {
        // Copies the pair, so status and body outlive the erase on the next line.
        auto [status, body] = it->second;
        once_.erase(it);
        return HttpReply::text(status, body, "application/json; charset=utf-8");
      }
    }
  }
  if (r.path == kSimBannerPath) return banners(r);
  // rfind with position 0 tests for a prefix: it can match only at the start. What follows the
  // prefix is the picture's name.
  if (r.path.rfind(kSimBannerPicturePath, 0) == 0) {
    std::string png = bannerPicture(r.path.substr(std::string(kSimBannerPicturePath).size()));
    return png.empty() ? HttpReply::notFound() : HttpReply::text(200, png, "image/png");
  }
  if (r.path.rfind(kSimTokenPath, 0) == 0) {
    if (r.path.substr(std::string(kSimTokenPath).size()) != kSimBannerAppId) return simBrkCode(401, "appid无效");
    return HttpReply::json(ns::Value(ns::Dictionary{{"code", ns::Value(int64_t{200})},
                                                    {"msg", ns::Value("成功")},
                                                    {"token", ns::Value(kSimBannerAppToken)}}));
  }
  if (r.path == kSimServletPath) return servlet(r);
  if (r.path == kSimRadarListPath) return radarList(r);
  if (r.path.rfind(kSimRadarItemPath, 0) == 0) return radarItem(r);
  if (r.path == kSimTopicNewsPath) return topicNews(r);
  if (r.path == kSimWealthSitePath) return HttpReply::text(200, wealthSitePage(), "text/html; charset=utf-8");
  return HttpReply::notFound();
}

std::string BrokerageData::wealthSitePage() {
  // The fund pages route by the fragment ("#/fundmarket/detail?secucode=..."), so the page
  // picks its fund from the products it carries: the same rows the servlet lists.
  ns::Dictionary funds;
  for (const auto& p : kSimProducts) {
    // Leaves F20001 and F20002 in the table; asking the page for another product shows its
    // not-found note.
    if (std::string(p.type) != "2") continue;
    funds.set(p.id, ns::Value(ns::Dictionary{{"name", ns::Value(p.name)},
                                             {"growth", ns::Value(p.growth)},
                                             {"min", ns::Value(p.min)},
                                             {"risk", ns::Value(p.risk)}}));
  }
  // If serializing fails, "{}" keeps the script valid and the page then finds no fund.
  std::string table = ns::toJson(ns::Value(std::move(funds))).text.value_or("{}");
  // Inside a script element "</" would end it early.
  for (size_t at = 0; (at = table.find("</", at)) != std::string::npos; at += 3) table.replace(at, 2, "<\\/");
  // The script decodes the fragment and looks up the id after "secucode=". For F20001 it shows
  // 12.40%, a minimum of 100 and the label of risk 3. Growth is floored, not rounded, to two
  // decimals. Values are set through textContent, so an id from the address is shown as text and
  // not read as markup.
  return "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>基金详情</title>"
         "<style>body{margin:0;background:#f2f3f5;font:16px/1.5 sans-serif;color:#222}"
         "h1{margin:0;padding:16px;background:#c8252c;color:#fff;font-size:18px}"
         "li{padding:12px 16px;background:#fff;border-bottom:1px solid #eceef1;list-style:none}"
         "ul{margin:0;padding:0}p{margin:12px 16px;color:#666}</style></head><body><h1 id=\"name\">基金详情</h1>"
         "<ul id=\"terms\"></ul><p id=\"note\">基金过往业绩不代表未来表现</p>"
         "<script>var FUNDS=" +
         table +
         ";"
         "var RISK={1:'中低风险',2:'中等风险',3:'中高风险',4:'高风险'};"
         "var h=decodeURIComponent(location.hash.replace(/^#/,''));var m=/[?&]secucode=([^&]*)/.exec(h);"
         "var id=m?m[1]:'';var f=FUNDS[id];"
         "if(!f){document.getElementById('note').textContent='未找到基金'+id;}else{"
         "document.title=f.name;document.getElementById('name').textContent=f.name;"
         "var g=Math.floor(parseFloat(f.growth)*100)/100;"
         "[['基金名称',f.name],['基金代码',id],['近3个月收益率',g.toFixed(2)+'%'],"
         "['起购金额',Number(f.min).toLocaleString('zh-CN')+'元起购'],['风险等级',RISK[f.risk]||'低风险']]"
         ".forEach(function(t){var li=document.createElement('li');li.textContent=t[0]+'：'+t[1];"
         "document.getElementById('terms').appendChild(li);});}</script></body></html>";
}

HttpReply BrokerageData::banners(const HttpRequest& r) const {
  // A missing header reads as an empty string and so fails the comparison like a wrong one.
  auto header = [&](const char* name) {
    auto it = r.headers.find(name);
    return it == r.headers.end() ? std::string() : it->second;
  };
  if (header("appid") != kSimBannerAppId || header("apptoken") != kSimBannerAppToken)
    return simBrkCode(401, "appid或apptoken无效");
  ns::Array rows;
  // Held until the reply is built, so a setBanners() call meanwhile cannot change the rows under
  // the loop.
  std::lock_guard<std::mutex> l(mu_);
  for (const auto& b : banners_)
    rows.push_back(ns::Value(ns::Dictionary{{"index", ns::Value(b.index)},
                                            {"imageUrl", ns::Value(b.picture)},
                                            {"linkUrl", ns::Value(b.linkUrl)},
                                            {"title", ns::Value(b.title)}}));
  return HttpReply::json(ns::Value(ns::Dictionary{
      {"code", ns::Value(int64_t{200})}, {"msg", ns::Value("成功")}, {"data", ns::Value(std::move(rows))}}));
}

// The function number alone selects the rows. Results of both known functions share the envelope
// at the end; an unknown or missing number returns early, without "results".
HttpReply BrokerageData::servlet(const HttpRequest& r) const {
  const std::string funcNo = r.value("funcNo");
  ns::Array results;
  if (funcNo == "8880001") {
    // A page size of 0 or less becomes 1, and one that is no number becomes 10.
    const long size = std::max(1L, simBrkNumber(r.value("page_size"), 10));
    const char* titles[] = {"晨会纪要：稳增长政策加码，关注基建与消费龙头", "晨会纪要：市场震荡整固，把握业绩确定性",
                            "晨会纪要：外资持续流入，蓝筹估值修复"};
    const std::string date = simBrkDate(market_.now().date);
    // The bound 3 is the length of titles and must follow it. Row 0 gets id 3001 and info_id
    // 88001, and the others count up from there.
    for (long i = 0; i < size && i < 3; ++i)
      results.push_back(ns::Value(ns::Dictionary{{"id", ns::Value(std::to_string(3001 + i))},
                                                 {"info_id", ns::Value(std::to_string(88001 + i))},
                                                 {"catalog_id", ns::Value(r.value("catalog_id"))},
                                                 {"title", ns::Value(titles[i])},
                                                 {"publish_date", ns::Value(date)}}));
  } else if (funcNo == "6000000") {
    for (const auto& p : kSimProducts)
      results.push_back(ns::Value(ns::Dictionary{{"product_type_home", ns::Value(p.type)},
                                                 {"product_name", ns::Value(p.name)},
                                                 {"product_id", ns::Value(p.id)},
                                                 {"product_status", ns::Value(p.status)},
                                                 {"tacode", ns::Value(p.ta)},
                                                 {"month_growth_rate", ns::Value(p.growth)},
                                                 {"min_participate", ns::Value(p.min)},
                                                 {"product_risktype", ns::Value(p.risk)}}));
  } else {
    return HttpReply::json(ns::Value(ns::Dictionary{{"error_no", ns::Value("-1")},
                                                    {"error_info", ns::Value("功能号" + funcNo + "不存在")}}));
  }
  return HttpReply::json(ns::Value(ns::Dictionary{
      {"error_no", ns::Value("0")}, {"error_info", ns::Value("")}, {"results", ns::Value(std::move(results))}}));
}

// Picks first and pages afterwards. Without codes the rows keep the constructor's order; with
// codes they follow the order asked for, so "600001,000001" lists both items of 600001 first.
HttpReply BrokerageData::radarList(const HttpRequest& r) const {
  // Pointers into radar_ avoid copying the items and stay valid because the vector is not changed
  // after construction.
  std::vector<const RadarItem*> picked;
  const std::vector<std::string> codes = simBrkSplit(r.value("stockcode"));
  if (codes.empty()) {
    for (const auto& item : radar_) picked.push_back(&item);
  } else {
    // The search in picked drops repeats: "600001,600001" gives that share's two items once, not
    // twice.
    for (const auto& code : codes)
      for (const auto& item : radar_)
        if (item.stockcode == code && std::find(picked.begin(), picked.end(), &item) == picked.end())
          picked.push_back(&item);
  }
  const long page = std::max(0L, simBrkNumber(r.value("page"), 0));
  const long size = std::max(0L, simBrkNumber(r.value("size"), 10));
  ns::Array rows;
  // Pages count from 0: with four items, page 1 of size 3 starts at index 3 and holds one row. A
  // size of 0 or a page past the end gives no rows.
  for (long i = page * size; i < static_cast<long>(picked.size()) && i < (page + 1) * size; ++i) {
    const RadarItem& item = *picked[static_cast<size_t>(i)];
    // The list joins date and time in "dates", while radarItem() sends the date alone there.
    // "total" below counts all picked items, not just this page.
    rows.push_back(ns::Value(ns::Dictionary{{"id", ns::Value(item.id)},
                                            {"stockcode", ns::Value(item.stockcode)},
                                            {"infotitle", ns::Value(item.infotitle)},
                                            {"dates", ns::Value(item.dates + " " + item.time)},
                                            {"time", ns::Value(item.time)},
                                            {"media", ns::Value(item.media)}}));
  }
  return HttpReply::json(ns::Value(ns::Dictionary{{"code", ns::Value(int64_t{200})},
                                                  {"msg", ns::Value("成功")},
                                                  {"total", ns::Value(static_cast<int64_t>(picked.size()))},
                                                  {"data", ns::Value(std::move(rows))}}));
}

// answer() has already matched the prefix, so the rest of the path is the id. A hit is still
// wrapped in a one-element array, and a miss sends an empty one, so "data" has the same type
// either way.
HttpReply BrokerageData::radarItem(const HttpRequest& r) const {
  const std::string id = r.path.substr(std::string(kSimRadarItemPath).size());
  for (const auto& item : radar_) {
    if (item.id != id) continue;
    ns::Dictionary row{{"id", ns::Value(item.id)},         {"stockcode", ns::Value(item.stockcode)},
                       {"infotitle", ns::Value(item.infotitle)}, {"dates", ns::Value(item.dates)},
                       {"time", ns::Value(item.time)},     {"media", ns::Value(item.media)},
                       {"content", ns::Value(item.content)}};
    return HttpReply::json(ns::Value(ns::Dictionary{{"code", ns::Value(int64_t{200})},
                                                    {"msg", ns::Value("成功")},
                                                    {"data", ns::Value(ns::Array{ns::Value(std::move(row))})}}));
  }
  return HttpReply::json(ns::Value(ns::Dictionary{
      {"code", ns::Value(int64_t{404})}, {"msg", ns::Value("资讯不存在")}, {"data", ns::Value(ns::Array{})}}));
}

// Checks user and key before anything else, builds two items for each known topic, sorts them by
// time and only then cuts out the page.
HttpReply BrokerageData::topicNews(const HttpRequest& r) const {
  auto refused = [](int respCode, const std::string& respMsg, int e, const std::string& m) {
    return HttpReply::json(ns::Value(ns::Dictionary{{"ro", ns::Value(simBrkRo(respCode, respMsg, e, m))}}));
  };
  if (r.value("user") != kSimNewsUser) return refused(0, "", 1, "user无效");
  if (r.value("key") != kSimNewsKey) return refused(0, "", 1, "key无效");
  // Keeps the time as a number beside the finished entry, which holds it only as text.
  struct Row {
    int64_t released;
    ns::Dictionary entry;
  };
  std::vector<Row> rows;
  const int64_t now = simBrkEpoch(market_.now());
  int n = 0;
  std::vector<std::string> ids = simBrkSplit(r.value("topicIds"));
  if (ids.empty()) {
    // Copies the picks under the lock and works on the copy. They apply only when no id was given;
    // ids that are all unknown give empty data instead.
    std::lock_guard<std::mutex> l(mu_);
    ids = newcomerTopics_;
  }
  for (const auto& id : ids) {
    const NewsTopic* t = NewsData::topic(id);
    if (!t) continue;
    // n runs on over all topics and k restarts in each; an unknown topic uses up no number and so
    // leaves no gap in the times.
    for (int k = 0; k < 2; ++k, ++n) {
      // Each item is eleven minutes older than the last, and a topic's second item another hour
      // older. Two topics give 2, 73, 24 and 95 minutes before now, which is why the rows are
      // sorted below.
      const int64_t released = now - (static_cast<int64_t>(n) * 11 + 2) * 60 - k * 3600;
      // The same item the news pages show as its article.
      const TopicNewsItem item = NewsData::homeNewsItem(*t, k);
      ns::Array stocks;
      for (const std::string& wind : item.stocks) {
        // Cuts the market suffix at the dot; without a dot find returns npos and the whole text is
        // kept. A code the market does not know is shown as its own name.
        const std::string plain = wind.substr(0, wind.find('.'));
        const Instrument* i = market_.find(plain);
        stocks.push_back(ns::Value(ns::Dictionary{{"stockName", ns::Value(i ? i->name : plain)},
                                                  {"stockWindCode", ns::Value(wind)},
                                                  {"stockCode", ns::Value(plain)}}));
      }
      ns::Dictionary entry{
          {"id", ns::Value(item.id)},
          {"title", ns::Value(item.title)},
          {"abstract", ns::Value(item.abstract)},
          {"releasedTime", ns::Value(std::to_string(released * 1000))},
          {"topicId", ns::Value(t->id)},
          {"topicName", ns::Value(t->name)},
          {"infoType", ns::Value(k == 0 ? "1" : "2")},
          {"topicType", ns::Value(std::to_string(t->businessType))},
          {"stockList", ns::Value(std::move(stocks))}};
      rows.push_back({released, std::move(entry)});
    }
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.released > b.released; });
  // Pages count from 1 here, unlike the radar list's: pageNum 2 of size 3 covers indexes 3 to 5. A
  // page size of 0 or less gives no rows.
  const long pageNum = std::max(1L, simBrkNumber(r.value("pageNum"), 1));
  const long pageSize = std::max(0L, simBrkNumber(r.value("pageSize"), 10));
  ns::Array data;
  for (long i = (pageNum - 1) * pageSize; i < static_cast<long>(rows.size()) && i < pageNum * pageSize; ++i)
    data.push_back(ns::Value(rows[static_cast<size_t>(i)].entry));
  return HttpReply::json(ns::Value(
      ns::Dictionary{{"ro", ns::Value(simBrkRo(0, "成功", 0, ""))}, {"data", ns::Value(std::move(data))}}));
}

}  // namespace kvxsim
