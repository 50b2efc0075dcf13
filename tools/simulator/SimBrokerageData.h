#pragma once
// The brokerage home's HTTP services of the demo, on the simulator's HTTP routes:
//   configuration service
//     /hpapi/banner/key/faxian            banners: {"code": 200, "data": rows of "index"
//                                         (digits), "imageUrl" (a picture name), "linkUrl",
//                                         "title"}; without the demo app id and token in the
//                                         headers "appid" and "apptoken": "code" 401
//     /fileapi/fileapi/displayImage/NAME  the PNG picture NAME.png of the picture folder (the
//                                         site's "banner" folder: tools/make-banner-images.py
//                                         draws them); 404 for another name or without a folder
//     /jqapi/jqapi/hashpw/APPID           {"code": 200, "token"} for the demo app id, else 401
//   information service
//     /servlet/json                       "funcNo" 8880001: the morning-meeting audio rows
//                                         ("id", "info_id", "title"); 6000000: the hot wealth
//                                         products; each in "results" with "error_no" "0";
//                                         another number: "error_no" "-1" and "error_info"
//   stock information service
//     /stkinfoservice/stockInfo/getAstock       "stockcode" (codes joined by ","; empty: every
//                                               demo share), "page" (from 0), "size": radar
//                                               rows "id", "stockcode", "infotitle", "dates",
//                                               "time", "media"
//     /stkinfoservice/stockInfo/getAstockInfo/ID one radar item with its "content" (markup:
//                                               underline and link tags); "code" 404 without one
//   wealth site
//     /financial/index.html               the fund detail page: it shows the route and query
//                                         of its fragment ("#/fundmarket/detail?secucode=")
//   news data service (beside NewsData's routes, the same "ro" envelope, "user" and "key")
//     /zrlnews/v1/mwrp/hotTopic/news      "topicIds", "pageNum", "pageSize", "releaseTime":
//                                         news rows of those topics (none given: of the
//                                         newcomer topics, when set), newest first, with their
//                                         "stockList" of demo shares; "releasedTime" in
//                                         milliseconds, a few minutes apart before the
//                                         market's now
// Radar items and news are about the demo market's Shanghai and Shenzhen shares. Every
// request is kept in the routes' record. Thread-safe.
//
//   kvxsim::Server sim;
//   kvxsim::BrokerageData brokerage(sim, kvxsim::Market::demo());
//   sim.start();   // configuration, information and stock information base: "http://" + sim.address()
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "SimHttpRoutes.h"
#include "SimMarket.h"
#include "SimServer.h"

namespace kvxsim {

inline constexpr const char* kSimBannerAppId = "QZ57-2941";
inline constexpr const char* kSimBannerAppToken = "$2a$06$Wq7mZt3Lk9Rb2Xv8Nc4Hp6Jd1Fs5Gy0Tu.Ae/OiKlMnBvCxZaQwEr";
inline constexpr const char* kSimBannerPath = "/hpapi/banner/key/faxian";
inline constexpr const char* kSimBannerPicturePath = "/fileapi/fileapi/displayImage/";
inline constexpr const char* kSimTokenPath = "/jqapi/jqapi/hashpw/";
inline constexpr const char* kSimServletPath = "/servlet/json";
inline constexpr const char* kSimRadarListPath = "/stkinfoservice/stockInfo/getAstock";
inline constexpr const char* kSimRadarItemPath = "/stkinfoservice/stockInfo/getAstockInfo/";
inline constexpr const char* kSimTopicNewsPath = "/zrlnews/v1/mwrp/hotTopic/news";
inline constexpr const char* kSimWealthSitePath = "/financial/index.html";

struct RadarItem {
  std::string id, stockcode, infotitle, dates, time, media, content;
};

struct BannerRow {
  std::string index, picture, linkUrl, title;
};

class BrokerageData {
 public:
  BrokerageData(Server& server, const Market& market, bool install = true);
  void install();

  // The radar items of the demo shares, in list order.
  const std::vector<RadarItem>& radarItems() const { return radar_; }
  // Replaces the banner rows (an empty list answers an empty "data").
  void setBanners(std::vector<BannerRow> rows);
  // The next answer of a path: the status and body given, once.
  void scriptOnce(const std::string& path, int status, std::string body);
  // The folder of the banner pictures (NAME.png); none by default.
  void setPictureFolder(std::string folder);
  // The PNG bytes of a banner picture name, read from the folder; empty for a name that is
  // no plain file name of it (letters, digits, '_' and '-').
  std::string bannerPicture(const std::string& name) const;
  // The topics whose news a request without topic ids gets (a newcomer who follows none
  // sees the house's picks); none by default, so such a request gets no news.
  void setNewcomerTopics(std::vector<std::string> ids);
  // The wealth site's fund detail page.
  static std::string wealthSitePage();

  HttpReply answer(const HttpRequest& request);

 private:
  HttpReply banners(const HttpRequest& r) const;
  HttpReply servlet(const HttpRequest& r) const;
  HttpReply radarList(const HttpRequest& r) const;
  HttpReply radarItem(const HttpRequest& r) const;
  HttpReply topicNews(const HttpRequest& r) const;

  Server& server_;
  const Market& market_;
  std::vector<RadarItem> radar_;
  mutable std::mutex mu_;
  std::vector<BannerRow> banners_;
  std::string pictureFolder_;
  std::vector<std::string> newcomerTopics_;
  std::map<std::string, std::pair<int, std::string>> once_;
  HttpRouteSet routes_{server_.httpRoutes()};  // last: removed before the rest goes
};

}  // namespace kvxsim
