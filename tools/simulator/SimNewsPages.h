#pragma once
// The news vendor's detail pages of the demo, on the simulator's HTTP routes: one page per
// path of the news module's page table ("/importantnews/appInside/<T>/<id>",
// "/hotTuyere/appInside/<id>", "/v1.6.0/eventDriven/appInside/<id>" and the other rows,
// "/external/timeMachine/appInside"), whichever origin asks (the page server and the web
// site are both settings of the client; tests run one server for each). Each page has the
// script functions the app calls: "setInfoIdType()", "setAddBTN()" and "hiddenComment()"
// answer texts a test scripts per content id (the last part of the path); those and
// "updateCommentList()", "getIosUidToken(uid, token)", "getAppVersionCode(v)",
// "getOptionalCodes(a, b, c)" and "getContentInfo()" report each call, with its arguments,
// by a GET of "/newsPages/call?n=<sequence>&fn=<name>&a0=...". The page holds a link for
// every "morv://" action word (actionLinks), buttons that ask a prompt, a confirm and an
// alert and report the answer the same way, a link that asks for a new window
// ("/newsPages/opened", target "_blank"), and is tall enough to scroll; the pages of the
// dark-header kinds draw a dark header of their own. Thread-safe.
//
//   kvxsim::Server site;
//   kvxsim::NewsPages pages(site);
//   site.start();
//   kvxsim::NewsPageScript s;
//   s.infoIdType = "infoId=9&infoType=41&subType=2";
//   pages.script("9", s);
//   ... the client loads http://<site.address()>/v1.6.0/eventDriven/appInside/9?shiguangji ...
//   pages.calls();  // {"setInfoIdType", ...} in the page's order
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "SimHttpRoutes.h"
#include "SimServer.h"

namespace kvxsim {

inline constexpr const char* kSimNewsPageCallPath = "/newsPages/call";
inline constexpr const char* kSimNewsPageOpenedPath = "/newsPages/opened";
inline constexpr const char* kSimNewsTimeMachinePath = "/external/timeMachine/appInside";

// What the pages of one content id answer; an absent answer is the default: infoId and
// infoType of the page's own path for "setInfoIdType()", the topic itself for
// "setAddBTN()" on a topic page ("hotTuyere", a known topic id) and "" elsewhere, "false"
// for "hiddenComment()".
struct NewsPageScript {
  std::optional<std::string> infoIdType, addBTN, hiddenComment;
  bool silent = false;  // the page request gets no answer at all
};

// One app-to-page call a page reported.
struct NewsPageCall {
  std::string fn;
  std::vector<std::string> args;
  std::string origin;  // the Host the report came to
};

class NewsData;

// With the demo's news data the pages are the brokerage's own: an article (title, source,
// time, paragraphs, the stocks it names, each opening its quote) or a topic (its hot stocks
// and latest news), and a page that says so for an id no item carries; the script
// functions above answer the same. Without it (tests) every page is the test page above.
class NewsPages {
 public:
  explicit NewsPages(Server& server, const NewsData* articles = nullptr);

  void script(const std::string& id, NewsPageScript s);
  // Turns the brokerage's pages on (the news data, not owned) or back to the test page.
  void setArticles(const NewsData* articles);
  // The calls reported so far, in each page's own order (pages in the order they began).
  std::vector<NewsPageCall> calls() const;
  // Only those of one function.
  std::vector<NewsPageCall> calls(const std::string& fn) const;
  void clearCalls();

  // The action links of a page of that content id: (word, href), in the page's order.
  static std::vector<std::pair<std::string, std::string>> actionLinks(const std::string& id);
  // The path prefix of each row of the page table (the "-1" row has none).
  static const std::vector<std::string>& pagePrefixes();

  HttpReply page(const HttpRequest& r);
  HttpReply call(const HttpRequest& r);

 private:
  // The body of the brokerage's page of a content id: an article, a topic, or the not-found
  // text; false for the last.
  bool articleBody(const NewsData& data, const std::string& id, bool topicPath, std::string& html) const;
  const NewsData* articles_ = nullptr;  // guarded by mu_
  mutable std::mutex mu_;
  std::map<std::string, NewsPageScript> scripts_;
  std::vector<std::pair<long, NewsPageCall>> calls_;
  long pageSeq_ = 0;
  HttpRouteSet routes_;  // last: removed before the rest goes
};

}  // namespace kvxsim
