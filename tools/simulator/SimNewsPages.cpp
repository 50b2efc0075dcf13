/*
 * Serves the demo's news pages as HTML and records what their scripts report. page() takes the
 * content id and info type from the path, applies the script set for that id, and writes an
 * article through articleBody() when a NewsData is set, or else a test page with the links of
 * actionLinks() and dialog buttons. The page's functions report each call by a request that call()
 * stores, and calls() returns these in page and call order. The lock mu_ covers the scripts, the
 * recorded calls, the article source and the page counter; the HTML is built outside it.
 */
#include "SimNewsPages.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "SimNewsData.h"
#include "foundation/Json.h"

namespace kvxsim {

namespace {

// The site's rows of the page table and their info types.
const std::vector<std::pair<std::string, int>>& simPagesSiteRows() {
  static const std::vector<std::pair<std::string, int>> rows = {
      {"/v1.5.0/todayknow/appInside/", 17},      {"/v1.5.0/onlooker/appInside/", 18},
      {"/v1.5.0/stockradar/appInside/", 19},     {"/v1.6.0/fundamentalStock/appInside/", 20},
      {"/v1.5.0/predict/appInside/", 21},        {"/v1.5.0/notice/appInside/", 37},
      {"/v1.6.0/monsterStock/appInside/", 38},   {"/v1.6.0/eventDriven/appInside/", 41},
      {"/v1.7.0/newbieFinance/appInside/", 47},  {"/v1.7.0/special/appInside/", 49},
      {"/v1.6.0/reportDetail/appInside/", 54},
  };
  return rows;
}

// These two stand outside the table because their type is not fixed by the path's start: the first
// is followed by type and id ("22/9001"), the second by the id, with the type in the query.
constexpr const char* kSimPagesImportant = "/importantnews/appInside/";
constexpr const char* kSimPagesHot = "/hotTuyere/appInside/";

// The info types whose page opens with its own title bar; page() adds the bar for them.
bool simPagesDark(int type) {
  for (int t : {20, 22, 31, 38, 39, 41, 49})
    if (t == type) return true;
  return false;
}

// Percent-encodes byte by byte, so "&" becomes "%26" and "。" becomes "%E3%80%82". The bytes are
// taken as unsigned because a negative value is not allowed in isalnum() and would index before
// the start of the hex digits.
std::string simPagesEncode(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Makes a text fit for element content and for attributes in double quotes. Single quotes pass
// unchanged, so an attribute filled with the result has to use double ones.
std::string simPagesHtml(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A JSON value that may stand inside a script element.
std::string simPagesScriptJson(const ns::Value& v) {
  std::string j = ns::toJson(v).text.value_or("null");
  std::string out;
  for (char c : j) {
    // In JSON "<" can only occur inside a string, where the escape means the same character. Left
    // as it is, a "</script>" in a title would end the script element early.
    if (c == '<') out += "\\u003c";
    else out += c;
  }
  return out;
}

// The leading whole number of a text ("22?channel=1" gives 22), 0 without one.
int simPagesNumber(const std::string& s) { return static_cast<int>(std::strtol(s.c_str(), nullptr, 10)); }

}  // namespace

// The handlers keep this, so the object has to stay where it is while its routes are served. The
// articles may be null, in which case the test page is served.
NewsPages::NewsPages(Server& server, const NewsData* articles) : articles_(articles), routes_(server.httpRoutes()) {
  for (const auto& prefix : pagePrefixes()) routes_.add(prefix, [this](const HttpRequest& r) { return page(r); });
  routes_.add(kSimNewsTimeMachinePath, [this](const HttpRequest& r) { return page(r); });
  routes_.add(kSimNewsPageCallPath, [this](const HttpRequest& r) { return call(r); });
  routes_.add(kSimNewsPageOpenedPath, [](const HttpRequest&) {
    return HttpReply::text(200, "<html><head><title>opened</title></head><body>opened</body></html>",
                           "text/html; charset=utf-8");
  });
}

// Built once, from the same table page() searches for the info type, so a new row there gets both
// its route and its type.
const std::vector<std::string>& NewsPages::pagePrefixes() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> v{kSimPagesImportant, kSimPagesHot};
    for (const auto& [p, t] : simPagesSiteRows()) v.push_back(p);
    return v;
  }();
  return all;
}

// Replaces an earlier script of the same id and counts from the next request of that page. The id
// is the one page() reads from the path; the time machine page has none, so its script is kept
// under "".
void NewsPages::script(const std::string& id, NewsPageScript s) {
  std::lock_guard<std::mutex> l(mu_);
  scripts_[id] = std::move(s);
}

// The list is copied under the lock and sorted after it, so that reports coming in meanwhile do
// not wait for the sorting.
std::vector<NewsPageCall> NewsPages::calls() const {
  std::vector<std::pair<long, NewsPageCall>> copy;
  {
    std::lock_guard<std::mutex> l(mu_);
    copy = calls_;
  }
  // Each report is a request of its own and may overtake an earlier one, so the order of arrival
  // is not the order of the calls. The key restores it, and reports with equal keys stay as they
  // arrived.
  std::stable_sort(copy.begin(), copy.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<NewsPageCall> out;
  for (auto& [k, c] : copy) out.push_back(std::move(c));
  return out;
}

// Takes no lock itself: calls() does, and mu_ is not recursive, so holding it here would block for
// good.
std::vector<NewsPageCall> NewsPages::calls(const std::string& fn) const {
  std::vector<NewsPageCall> out;
  for (auto& c : calls())
    if (c.fn == fn) out.push_back(std::move(c));
  return out;
}

// The page counter goes on, so pages loaded afterwards still sort behind earlier ones. A report
// already on its way can arrive after the clearing.
void NewsPages::clearCalls() {
  std::lock_guard<std::mutex> l(mu_);
  calls_.clear();
}

// One link for each action, under the word page() uses for the element's id. Values are
// percent-encoded, because some contain "&" on purpose: the offset "3&debug=1" has to arrive as
// one value, "3%26debug%3D1", and not as a further parameter. The links are not yet escaped for
// HTML; page() does that.
std::vector<std::pair<std::string, std::string>> NewsPages::actionLinks(const std::string& id) {
  const std::string e = simPagesEncode(id);
  return {
      {"share", "morv://share?title=" + simPagesEncode("今日要闻") + "&content=" + simPagesEncode("摘要 & 更多") +
                    "&url=" + simPagesEncode("http://news.example/a?b=1") + "&imageUrl=&id=" + e + "&type=1&subType=0"},
      {"setAddStock", "morv://setAddStock?id=600001.SH&name=" + simPagesEncode("浦发银行") +
                          "&windcode=600001.SH&type=1"},
      {"stockdetails", "morv://stockdetails?id=600001.SH,000002.SZ&name=" + simPagesEncode("浦发银行,万科A") +
                           "&click=1"},
      {"eventlist", "morv://eventlist"},
      {"back", "morv://back"},
      {"updateVersion", "morv://updateVersion"},
      {"headnode", "morv://headnode"},
      {"report", "morv://report?id=" + e},
      {"newsdetails", "morv://newsdetails?id=9001&type=1"},
      {"homedetails", "morv://homedetails?id=117&type=39&title=" + simPagesEncode("人工智能")},
      {"platedetails", "morv://platedetails?id=118&title=" + simPagesEncode("5G通信")},
      {"login", "morv://login"},
      {"addoptional", "morv://addoptional?code=600001&name=" + simPagesEncode("浦发银行") + "&windcode=600001.SH&type=1"},
      {"canceloptional", "morv://canceloptional?code=600001&name=" + simPagesEncode("浦发银行") +
                             "&windcode=600001.SH&type=1"},
      {"addsubscibe", "morv://addsubscibe?id=104&name=" + simPagesEncode("创新药") + "&type=2"},
      {"cancelsubscibe", "morv://cancelsubscibe?id=104&name=" + simPagesEncode("创新药") + "&type=2"},
      {"topiclist", "morv://topiclist"},
      {"timeMachine", "morv://timeMachine?strategyId=2201&stockCode=600001.SH&contentId=" + e + "&offset=" +
                          simPagesEncode("3&debug=1")},
      {"detailCommentList", "morv://detailCommentList"},
      {"biZhiMoreList", "morv://biZhiMoreList"},
      {"BiZhiClassifyList", "morv://BiZhiClassifyList"},
  };
}

namespace {

// 1490149800 gives "2017-03-22 10:30": the eight hours are added first, and the sum is then split
// up as if it were UTC.
std::string simPagesWhen(int64_t released) {
  // Seconds since 1970, shown as the Beijing wall time the market keeps, whatever the zone
  // of the machine.
  std::time_t t = static_cast<std::time_t>(released + 8 * 3600);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char b[32];
  std::strftime(b, sizeof b, "%Y-%m-%d %H:%M", &tm);
  return b;
}

// The sentences of a text, each ending at "。".
std::vector<std::string> simPagesSentences(const std::string& text) {
  static const std::string stop = "。";
  std::vector<std::string> out;
  size_t from = 0;
  while (from < text.size()) {
    size_t at = text.find(stop, from);
    // The stop stays with its sentence, and a rest without one becomes the last piece: "A。B" gives
    // "A。" and "B". An empty text gives no sentences.
    size_t end = at == std::string::npos ? text.size() : at + stop.size();
    out.push_back(text.substr(from, end - from));
    from = end;
  }
  return out;
}

}  // namespace

// Appends the article to html and returns whether there was one. When nothing has the id, a note
// is appended all the same, so the caller has a full page to send with its 404.
bool NewsPages::articleBody(const NewsData& data, const std::string& id, bool topicPath, std::string& html) const {
  // Each value is treated for its place: percent-encoded inside the link's query, HTML-escaped
  // where it is shown. An unknown share shows its code as its name.
  auto stockLink = [&](const std::string& code) {
    const std::string name = data.stockName(code);
    return "<a class=\"stock\" id=\"stock-" + simPagesHtml(code) +
           "\" href=\"morv://stockdetails?id=" + simPagesEncode(code) + "&name=" + simPagesEncode(name) +
           "&click=0\"><b>" + simPagesHtml(name) + "</b><span>" + simPagesHtml(code) + "</span></a>\n";
  };
  // A topic's id counts as a topic only on the topic path. On other paths the same id is looked up
  // among the news items below.
  if (const NewsTopic* topic = NewsData::topic(id); topic && topicPath) {
    html += "<article id=\"article\"><h1 id=\"title\">" + simPagesHtml(topic->name) + "</h1>\n";
    html += "<p class=\"meta\"><span>" + std::string(topic->businessType == 22 ? "策略" : "主题") + "</span></p>\n";
    html += "<p>围绕" + simPagesHtml(topic->name) + "的市场动态、相关公司与最新资讯，每个交易日更新。</p>\n";
    if (!topic->hotStocks.empty()) {
      html += "<h2>热门股票</h2><div class=\"stocks\" id=\"stocks\">\n";
      for (const auto& code : topic->hotStocks) html += stockLink(code);
      html += "</div>\n";
    }
    // Only items released by the market's present moment, newest first, so the eight shown below
    // are the latest.
    auto items = data.news({topic->id}, data.nowSeconds());
    if (!items.empty()) {
      html += "<h2>最新资讯</h2><ul class=\"news\" id=\"news\">\n";
      for (size_t k = 0; k < items.size() && k < 8; ++k)
        html += "<li><a href=\"morv://newsdetails?id=" + items[k].id + "&type=1\">" + simPagesHtml(items[k].title) +
                "<span>" + simPagesWhen(items[k].released) + "</span></a></li>\n";
      html += "</ul>\n";
    }
    html += "</article>\n";
    return true;
  }
  auto item = data.item(id);
  if (!item) {
    html += "<article id=\"article\" class=\"missing\"><p class=\"note\">没有找到这篇资讯</p></article>\n";
    return false;
  }
  // From here on the item's topic is dereferenced for its name, so an item found by id must carry
  // one.
  html += "<article id=\"article\"><h1 id=\"title\">" + simPagesHtml(item->title) + "</h1>\n";
  html += "<p class=\"meta\"><span id=\"source\">模拟财经</span><span id=\"time\">" + simPagesWhen(item->released) +
          "</span><span>" + simPagesHtml(item->topic->name) + "</span></p>\n";
  for (const auto& sentence : simPagesSentences(item->abstract)) html += "<p>" + simPagesHtml(sentence) + "</p>\n";
  html += "<p>分析人士指出，" + simPagesHtml(item->topic->name) +
          "方向短期仍以结构性机会为主，投资者宜关注业绩确定性较高的公司，控制仓位，理性参与。</p>\n";
  if (!item->stocks.empty()) {
    html += "<h2>相关股票</h2><div class=\"stocks\" id=\"stocks\">\n";
    for (const auto& code : item->stocks) html += stockLink(code);
    html += "</div>\n";
  }
  html += "<p class=\"risk\">以上内容仅供参考，不构成投资建议。市场有风险，投资需谨慎。</p></article>\n";
  return true;
}

// The object is not owned. A request in progress has copied the old pointer and uses it without
// the lock, so the old object has to outlive such requests, not just this call.
void NewsPages::setArticles(const NewsData* articles) {
  std::lock_guard<std::mutex> l(mu_);
  articles_ = articles;
}

HttpReply NewsPages::page(const HttpRequest& r) {
  // The content id and the info type of the path.
  std::string id;
  int type = 0;
  const std::string& path = r.path;
  if (path.rfind(kSimPagesImportant, 0) == 0) {
    // For "22/9001" the number parser stops at the slash and gives type 22, and the id is "9001".
    // Without a slash the type is still read and the id stays empty.
    std::string rest = path.substr(std::string(kSimPagesImportant).size());
    size_t slash = rest.find('/');
    type = simPagesNumber(rest);
    id = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
  } else if (path.rfind(kSimPagesHot, 0) == 0) {
    id = path.substr(std::string(kSimPagesHot).size());
    // The type is read only when the query begins with "type="; "type=22&channel=1" gives 22, and
    // any other query gives 39.
    const std::string q = r.rawQuery.value_or("");
    type = q.rfind("type=", 0) == 0 ? simPagesNumber(q.substr(5)) : 39;
  } else if (path == kSimNewsTimeMachinePath) {
    type = 31;
  } else {
    // No row's path begins with another's, so at most one matches and the loop needs no early end.
    for (const auto& [p, t] : simPagesSiteRows())
      if (path.rfind(p, 0) == 0) {
        id = path.substr(p.size());
        type = t;
      }
  }
  NewsPageScript s;
  long seq;
  const NewsData* articles = nullptr;
  {
    std::lock_guard<std::mutex> l(mu_);
    articles = articles_;
    // The script is copied, since script() may replace the entry as soon as the lock is released.
    if (auto it = scripts_.find(id); it != scripts_.end()) s = it->second;
    // Every request takes a number, a silent one too, so the numbers may have gaps but rise in the
    // order of loading.
    seq = ++pageSeq_;
  }
  if (s.silent) return HttpReply::silent();

  const NewsTopic* topic = NewsData::topic(id);
  std::string title = topic ? topic->name : path == kSimNewsTimeMachinePath ? "时光机" : "资讯 " + id;
  // With articles, the item's own title replaces the one chosen above, except on a known topic's
  // page and the time machine. An id without an item gets the bare "资讯", and its body then ends in
  // a 404.
  if (articles && !(topic && path.rfind(kSimPagesHot, 0) == 0) && path != kSimNewsTimeMachinePath) {
    auto item = articles->item(id);
    title = item ? item->title : "资讯";
  }
  const bool topicPage = topic && path.rfind(kSimPagesHot, 0) == 0;
  // What the page's functions return when called. A scripted value wins even when it is empty,
  // because the optional only falls back when nothing was set; for type 22 and id 9001 the default
  // is "infoId=9001&infoType=22".
  ns::Dictionary answers;
  answers.set("infoIdType", s.infoIdType.value_or("infoId=" + id + "&infoType=" + std::to_string(type)));
  answers.set("addBTN", s.addBTN.value_or(topicPage ? "id=" + id + "&name=" + topic->name + "&type=2" : ""));
  answers.set("hiddenComment", s.hiddenComment.value_or("false"));
  answers.set("title", title);
  // Sent back as "p" with every report, which ties a call to the load of the page it came from.
  answers.set("page", static_cast<int64_t>(seq));

  // The title goes in escaped for HTML and the answers as script JSON, as the two places have
  // different rules. In the script, kvxReport() numbers its calls from 1 for each load and sends
  // them uncached, so that repeated calls all reach the server; a failed report is ignored and the
  // function still returns its answer.
  std::string html = R"PAGE(<!DOCTYPE html><html><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width,initial-scale=1">
<title>)PAGE" + simPagesHtml(title) + R"PAGE(</title>
<style>
body{margin:0;font-family:sans-serif;color:#333;background:#fff}
.bar{height:64px;background:#3b3a3e;color:#fff;font-size:18px;line-height:88px;text-align:center}
h1{font-size:22px;margin:16px 15px 8px}
.lead{margin:0 15px 12px;color:#808080;font-size:14px;line-height:22px}
.acts a,.acts button{display:inline-block;margin:4px 6px;padding:6px 8px;border:1px solid #de4332;border-radius:4px;
 color:#de4332;font-size:13px;text-decoration:none;background:#fff}
.filler{height:1400px;background:linear-gradient(#fdf1ef,#eef4fb)}
article{padding:0 15px 24px}
article h1{margin:16px 0 8px}
article p{margin:0 0 12px;font-size:16px;line-height:27px;text-indent:2em}
article .meta{text-indent:0;color:#8a8d94;font-size:13px;margin:0 0 16px}
article .meta span+span{margin-left:12px}
article h2{font-size:16px;margin:20px 0 8px;padding-left:8px;border-left:3px solid #de4332}
.stocks a{display:inline-block;margin:0 8px 8px 0;padding:6px 10px;border-radius:4px;background:#f5f6f8;
 color:#333;text-decoration:none;font-size:14px}
.stocks a span{margin-left:6px;color:#8a8d94;font-size:12px}
.news{list-style:none;margin:0;padding:0}
.news li{border-bottom:1px solid #eceef1}
.news a{display:block;padding:10px 0;color:#333;text-decoration:none;font-size:15px}
.news a span{display:block;color:#8a8d94;font-size:12px;margin-top:2px}
article .risk{text-indent:0;color:#8a8d94;font-size:12px;margin-top:20px}
article .note{text-indent:0;text-align:center;color:#8a8d94;padding:40px 0}
</style>
<script>
const KVX_PAGE = )PAGE" + simPagesScriptJson(ns::Value(answers)) + R"PAGE(;
let kvxSeq = 0;
function kvxReport(fn, args) {
  let q = 'p=' + KVX_PAGE.page + '&n=' + (++kvxSeq) + '&fn=' + encodeURIComponent(fn);
  for (let i = 0; i < args.length; i++) q += '&a' + i + '=' + encodeURIComponent(String(args[i]));
  fetch('/newsPages/call?' + q, {cache: 'no-store'}).catch(() => {});
}
function setInfoIdType() { kvxReport('setInfoIdType', []); return KVX_PAGE.infoIdType; }
function setAddBTN() { kvxReport('setAddBTN', []); return KVX_PAGE.addBTN; }
function hiddenComment() { kvxReport('hiddenComment', []); return KVX_PAGE.hiddenComment; }
function updateCommentList() { kvxReport('updateCommentList', []); }
function getIosUidToken(uid, token) { kvxReport('getIosUidToken', [uid, token]); }
function getAppVersionCode(v) { kvxReport('getAppVersionCode', [v]); }
function getOptionalCodes(a, b, c) { kvxReport('getOptionalCodes', [a, b, c]); }
function getContentInfo() { kvxReport('getContentInfo', []); return KVX_PAGE.title; }
</script></head><body>
)PAGE";
  if (simPagesDark(type)) html += "<div class=\"bar\" id=\"bar\">" + simPagesHtml(title) + "</div>\n";
  if (articles && path != kSimNewsTimeMachinePath) {
    // The head and its functions are already in html, so even a page without an article can be
    // called and reports.
    bool found = articleBody(*articles, id, topicPage, html);
    html += "</body></html>";
    return HttpReply::text(found ? 200 : 404, std::move(html), "text/html; charset=utf-8");
  }
  html += "<h1 id=\"title\">" + simPagesHtml(title) + "</h1>\n<p class=\"lead\">演示资讯页: 类型 " +
          std::to_string(type) + ", 内容 " + simPagesHtml(id.empty() ? "-" : id) + "</p>\n<div class=\"acts\">\n";
  // The links hold "&" between their parameters, so they are escaped once more for the attribute;
  // the browser undoes that layer and the percent-encoding stays.
  for (const auto& [word, href] : actionLinks(id))
    html += "<a id=\"act-" + word + "\" href=\"" + simPagesHtml(href) + "\">" + word + "</a>\n";
  // The buttons report what the dialog returned, as text: a cancelled prompt gives "null", a
  // refused confirm "false". The alert reports only after it was closed.
  html += R"PAGE(<button id="ask-prompt" onclick="kvxReport('prompt', [String(prompt('链接', 'x'))])">prompt</button>
<button id="ask-confirm" onclick="kvxReport('confirm', [String(confirm('确定?'))])">confirm</button>
<button id="ask-alert" onclick="alert('提示'); kvxReport('alert', ['done'])">alert</button>
<a id="new-window" href="/newsPages/opened" target="_blank">new window</a>
</div><div class="filler"></div></body></html>)PAGE";
  return HttpReply::text(200, std::move(html), "text/html; charset=utf-8");
}

HttpReply NewsPages::call(const HttpRequest& r) {
  NewsPageCall c;
  c.fn = r.value("fn");
  // Reads a0, a1 and so on up to the first number that is absent. Asking has() rather than testing
  // for an empty value keeps empty arguments in their place.
  for (int i = 0; r.has("a" + std::to_string(i)); ++i) c.args.push_back(r.value("a" + std::to_string(i)));
  if (auto it = r.headers.find("host"); it != r.headers.end()) c.origin = it->second;
  // Page 3, call 12 gives 300012. The order holds as long as one page makes fewer than 100000
  // calls; a missing or unreadable number counts as 0.
  const long key = std::strtol(r.value("p").c_str(), nullptr, 10) * 100000 + std::strtol(r.value("n").c_str(), nullptr, 10);
  {
    std::lock_guard<std::mutex> l(mu_);
    calls_.emplace_back(key, std::move(c));
  }
  return HttpReply::text(200, "ok");
}

}  // namespace kvxsim
