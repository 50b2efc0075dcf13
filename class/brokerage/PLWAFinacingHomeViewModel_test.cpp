// The home data loader against the simulator's brokerage and news services: row counts, the
// banner list with its pictures and cache, the information functions and their failures,
// the stock radar of the watch list, the subscribed news with their prices, and the
// customisable grid's file.
#include "PLWAFinacingHomeViewModel.h"

#include <gtest/gtest.h>

#include "net/TestServers.h"

#include <cstdio>
#include <map>

#include "PLWAHomeTestSupport_test.h"
#include "PLWAKeyedArchiver.h"
#include "PLWAUtils.h"
#include "dispatch/Clock.h"
#include "foundation/Date.h"
#include "foundation/FileManager.h"
#include "graphics/Image.h"
#include "ui/Alert.h"

namespace {

using plwatest::until;

PLWAConfigItemInfoPtr plwaSection(int kind, std::vector<std::pair<std::string, std::string>> items = {}) {
  auto info = std::make_shared<PLWAConfigItemInfo>();
  info->setItemType(ns::Value(std::to_string(kind)));
  std::vector<PLWAConfigItemDetailPtr> details;
  for (const auto& [id, img] : items) {
    auto d = std::make_shared<PLWAConfigItemDetail>();
    d->setFuncId(ns::Value(id));
    d->setFuncType(ns::Value("2"));
    d->setTitle(ns::Value("t" + id));
    d->setDefImg(ns::Value(img));
    d->setLinkUrl(ns::Value("http://action:" + id + "/?"));
    details.push_back(d);
  }
  info->setItems(details);
  return info;
}

ns::Array plwaRows(size_t n) {
  ns::Array a;
  for (size_t i = 0; i < n; ++i) a.push_back(ns::Value(ns::Dictionary{{"id", ns::Value(std::to_string(i))}}));
  return a;
}

std::map<std::string, std::string> plwaQuery(const kvxsim::HttpRequest& r) {
  return std::map<std::string, std::string>(r.query.begin(), r.query.end());
}

std::string plwaRun(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

struct HomeModelTest : plwahome::HomeSim {
  std::vector<int64_t> codes;
  PLWAFinacingHomeViewModelPtr model;
  void SetUp() override {
    plwahome::HomeSim::SetUp();
    model = PLWAFinacingHomeViewModel::initWithBlock([this](int64_t code) { codes.push_back(code); });
  }
  bool heard(int64_t code) const { return std::find(codes.begin(), codes.end(), code) != codes.end(); }
};

TEST_F(HomeModelTest, RowCountsBySectionKind) {
  model->setHomeConfigItems({plwaSection(10), plwaSection(11), plwaSection(12), plwaSection(13), plwaSection(14),
                             plwaSection(15), plwaSection(16), plwaSection(17), plwaSection(42)});
  EXPECT_EQ(model->getNumberSection(), 9);
  struct Case {
    size_t radar, products, news;
    std::vector<int64_t> rows;  // sections 0 to 8
  } cases[] = {
      {0, 0, 0, {1, 1, 1, 1, 0, 0, 0, 1, 1}},
      {2, 3, 1, {1, 1, 1, 1, 2, 3, 4, 1, 1}},
      {1, 7, 2, {1, 1, 1, 1, 3, 2, 4, 1, 1}},
      {5, 4, 0, {1, 1, 1, 1, 0, 6, 4, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.radar) + " " + std::to_string(c.products) + " " + std::to_string(c.news));
    model->setGgldRespond(plwaRows(c.radar));
    model->setRxlcRespond(plwaRows(c.products));
    auto news = std::make_shared<ZNewsModelArray>();
    for (size_t i = 0; i < c.news; ++i) news->push_back(std::make_shared<ZNewsModel>());
    model->setInfomationRespond(news);
    // Several audio rows still give the audio section one row.
    model->setNewsRespond(plwaRows(3));
    for (int64_t s = 0; s < 9; ++s) EXPECT_EQ(model->getCellNumberWithSection(s), c.rows[size_t(s)]) << s;
  }
  // No lists at all: the list sections have no rows; sections outside the list have one.
  model->setGgldRespond(std::nullopt);
  model->setRxlcRespond(std::nullopt);
  model->setInfomationRespond(nullptr);
  EXPECT_EQ(model->getCellNumberWithSection(5), 0);
  EXPECT_EQ(model->getCellNumberWithSection(6), 0);
  EXPECT_EQ(model->getCellNumberWithSection(4), 0);
  EXPECT_EQ(model->getCellNumberWithSection(-1), 1);
  EXPECT_EQ(model->getCellNumberWithSection(9), 1);
}

TEST_F(HomeModelTest, TheBannerListAtStart) {
  // No cache: section 0's items, whatever its kind.
  model->setHomeConfigItems({plwaSection(11, {{"101", "plwa_func_news"}, {"102", "plwa_func_dragon"}}), plwaSection(10)});
  ns::Array configured = model->bannerData();
  ASSERT_EQ(configured.size(), 2u);
  EXPECT_EQ(configured[0]["imageName"].stringValue(), "plwa_func_news");
  EXPECT_EQ(configured[1]["linkUrl"].stringValue(), "http://action:102/?");
  EXPECT_FALSE(configured[0].dictionary().contains("imageDocumentPath"));

  const std::string cache = PLWAUtils::getDocumentFilePath(kPLWAHomeBannerFile);
  // An existing but empty file, or an archive of no rows: no banners, not the configured ones.
  ASSERT_TRUE(ns::writeFile(cache, std::string_view()));
  EXPECT_TRUE(model->bannerData().empty());
  ASSERT_TRUE(model->saveBannerData({}));
  EXPECT_TRUE(model->bannerData().empty());
  // Cached rows get the picture path again, from a digits-only "index" only.
  ASSERT_TRUE(model->saveBannerData(
      {ns::Value(ns::Dictionary{{"index", ns::Value("4")}, {"imageDocumentPath", ns::Value("/elsewhere/4.png")}}),
       ns::Value(ns::Dictionary{{"index", ns::Value("../../x")}, {"imageDocumentPath", ns::Value("/etc/passwd")}})}));
  ns::Array cached = model->bannerData();
  ASSERT_EQ(cached.size(), 2u);
  EXPECT_EQ(cached[0]["imageDocumentPath"].stringValue(), PLWAUtils::getDocumentFilePath("4.png"));
  EXPECT_FALSE(cached[1].dictionary().contains("imageDocumentPath"));
}

TEST_F(HomeModelTest, ABannerReplyFetchesThePicturesCachesTheListAndTells) {
  model->requestBannerData();
  ASSERT_TRUE(until([&] { return heard(PLWAFinacingChangeBanner); }));
  EXPECT_TRUE(model->isBannerRequestFinish());
  ASSERT_TRUE(model->bannerRespond());
  const ns::Array& rows = *model->bannerRespond();
  ASSERT_EQ(rows.size(), 3u);
  const std::string base = "http://" + sim.address();
  for (const auto& row : rows) {
    const std::string index = row["index"].stringValue();
    EXPECT_EQ(row["imageUrl"].stringValue(), base + kvxsim::kSimBannerPicturePath + "banner" + index);
    const std::string file = PLWAUtils::getDocumentFilePath(index + ".png");
    EXPECT_EQ(row["imageDocumentPath"].stringValue(), file);
    auto bytes = ns::FileManager::contentsAtPath(file);
    ASSERT_TRUE(bytes) << file;
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), brokerage.bannerPicture("banner" + index));
    // The picture carries its title: white strokes where the words stand (the band and its
    // stripes are never that light).
    auto picture = cg::Image::fromData(std::vector<uint8_t>(bytes->begin(), bytes->end()));
    ASSERT_TRUE(picture) << file;
    EXPECT_EQ(picture->pixelWidth(), 750);
    EXPECT_EQ(picture->pixelHeight(), 320);
    int white = 0, all = 0;
    for (int y = 150; y < 210; y += 2)
      for (int x = 50; x < 280; x += 2, ++all)
        if (const cg::Pixel p = picture->pixelAt(x, y); p.r > 235 && p.g > 235 && p.b > 235) ++white;
    EXPECT_GT(white * 10, all) << row["title"].stringValue() << ": " << white << " of " << all;
  }
  // The banner request carried the credentials; the pictures came after it.
  auto banner = requests(kvxsim::kSimBannerPath);
  ASSERT_EQ(banner.size(), 1u);
  EXPECT_EQ(banner[0].headers["appid"], "QZ57-2941");
  EXPECT_EQ(banner[0].headers["apptoken"].substr(0, 7), "$2a$06$");
  auto all = sim.httpRoutes().requests();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].path, kvxsim::kSimBannerPath);
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(all[i].path.rfind(kvxsim::kSimBannerPicturePath, 0), 0u);

  // The cache is a keyed archive that another reader opens, and the start list reads it back.
  const std::string cache = PLWAUtils::getDocumentFilePath(kPLWAHomeBannerFile);
  const std::string shown = plwaRun("python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                                    "print(d['\\$archiver'], sum(1 for o in d['\\$objects'] if o == 'banner2' or "
                                    "(isinstance(o, str) and o.endswith('/banner2'))))\" '" + cache + "'");
  EXPECT_EQ(shown, "NSKeyedArchiver 1\n");
  ns::Array back = model->bannerData();
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[1]["imageDocumentPath"].stringValue(), PLWAUtils::getDocumentFilePath("2.png"));
  EXPECT_EQ(back[1]["linkUrl"].stringValue(), rows[1]["linkUrl"].stringValue());

  // The credentials stay with the configuration service: the information request has none.
  model->requestFinacingNewsData();
  ASSERT_TRUE(until([&] { return heard(PLWAFinacingChangeMorningMeeting); }));
  auto servlet = requests(kvxsim::kSimServletPath);
  ASSERT_EQ(servlet.size(), 1u);
  EXPECT_EQ(servlet[0].headers.count("appid"), 0u);
  EXPECT_EQ(servlet[0].headers.count("apptoken"), 0u);
}

TEST_F(HomeModelTest, BannerFilesAreNamedByDigitsOnly) {
  brokerage.setBanners({{"7", "banner1", "http://action:12050/?", "a"},
                        {"../../evil", "banner2", "http://action:12050/?", "b"},
                        {"", "banner3", "http://action:12050/?", "c"}});
  model->requestBannerData();
  ASSERT_TRUE(until([&] { return heard(PLWAFinacingChangeBanner); }));
  const ns::Array& rows = *model->bannerRespond();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["imageDocumentPath"].stringValue(), PLWAUtils::getDocumentFilePath("7.png"));
  EXPECT_FALSE(rows[1].dictionary().contains("imageDocumentPath"));
  EXPECT_FALSE(rows[2].dictionary().contains("imageDocumentPath"));
  // Only the digits-named picture was fetched; the others keep their address for the view.
  size_t pictures = 0;
  for (const auto& r : sim.httpRoutes().requests())
    pictures += r.path.rfind(kvxsim::kSimBannerPicturePath, 0) == 0;
  EXPECT_EQ(pictures, 1u);
  EXPECT_NE(rows[1]["imageUrl"].stringValue().find("banner2"), std::string::npos);
}

TEST_F(HomeModelTest, EmptyOrRefusedBannerRepliesChangeNothing) {
  brokerage.setBanners({});
  model->requestBannerData();
  ASSERT_TRUE(until([&] { return sim.httpRoutes().requestCount(kvxsim::kSimBannerPath) == 1; }));
  settleAWhile();
  // Credentials the service refuses ("code" 401) as well.
  model->setToken("$2a$06$not-the-token");
  model->requestBannerData();
  ASSERT_TRUE(until([&] { return sim.httpRoutes().requestCount(kvxsim::kSimBannerPath) == 2; }));
  settleAWhile();
  EXPECT_TRUE(codes.empty());
  EXPECT_FALSE(model->isBannerRequestFinish());
  EXPECT_FALSE(model->bannerRespond());
  EXPECT_FALSE(ns::FileManager::fileExists(PLWAUtils::getDocumentFilePath(kPLWAHomeBannerFile)));
}

TEST_F(HomeModelTest, BannerRepliesAfterTheLoaderWentAreDropped) {
  std::weak_ptr<PLWAFinacingHomeViewModel> weak = model;
  model->requestBannerData();
  model.reset();
  EXPECT_TRUE(weak.expired());
  ASSERT_TRUE(until([&] { return sim.httpRoutes().requestCount(kvxsim::kSimBannerPath) == 1; }));
  settleAWhile();
  EXPECT_TRUE(codes.empty());
  EXPECT_FALSE(ns::FileManager::fileExists(PLWAUtils::getDocumentFilePath(kPLWAHomeBannerFile)));
}

TEST_F(HomeModelTest, InformationFunctionsTheirQueriesAndFailures) {
  plwatest::Screen screen;
  model->requestFinacingNewsData();
  model->requestRXLCData();
  ASSERT_TRUE(until([&] { return heard(PLWAFinacingChangeMorningMeeting) && heard(PLWAFinacingChangeProducts); }));
  auto sent = requests(kvxsim::kSimServletPath);
  ASSERT_EQ(sent.size(), 2u);
  std::map<std::string, std::map<std::string, std::string>> byFunc;
  for (const auto& r : sent) byFunc[r.value("funcNo")] = plwaQuery(r);
  EXPECT_EQ(byFunc["8880001"], (std::map<std::string, std::string>{
                                   {"funcNo", "8880001"}, {"catalog_id", "105"}, {"op_source", "1"}, {"page", "1"}, {"page_size", "1"}}));
  EXPECT_EQ(byFunc["6000000"], (std::map<std::string, std::string>{{"funcNo", "6000000"}, {"op_source", "1"}}));
  ASSERT_TRUE(model->newsRespond());
  ASSERT_EQ(model->newsRespond()->size(), 1u);
  EXPECT_FALSE((*model->newsRespond())[0]["title"].stringValue().empty());
  EXPECT_TRUE(model->isNewsRequestFinish());
  EXPECT_TRUE(model->isRXLCRequestFinish());

  // A fresh loader whose first reply says "error_no": the alert, no list, no code, the flag
  // stays down so the next appearance asks again.
  std::vector<int64_t> second;
  auto again = PLWAFinacingHomeViewModel::initWithBlock([&](int64_t c) { second.push_back(c); });
  brokerage.scriptOnce(kvxsim::kSimServletPath, 200, R"({"error_no":"-3","error_info":"系统繁忙，请稍后再试"})");
  again->setRxlcRespond(plwaRows(2));
  again->requestRXLCData();
  ASSERT_TRUE(until([&] { return !ui::AlertView::visibleAlerts().empty(); }));
  auto alerts = ui::AlertView::visibleAlerts();
  EXPECT_EQ(alerts[0]->title, "温馨提示");
  EXPECT_EQ(alerts[0]->message, "系统繁忙，请稍后再试");
  ASSERT_EQ(alerts[0]->numberOfButtons(), 1);
  EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "确定");
  EXPECT_FALSE(again->rxlcRespond());
  EXPECT_FALSE(again->isRXLCRequestFinish());
  EXPECT_TRUE(second.empty());
  screen.driver.tap(screen.driver.findByText("确定"));
  screen.driver.advance(1);
}

TEST_F(HomeModelTest, TheRadarAsksForTheWatchListsCodes) {
  model->requestGGLDDataWithPage(0, 2);
  ASSERT_TRUE(until([&] { return heard(PLWAFinacingChangeStockRadar); }));
  watch({{"600001", "4353"}, {"000001", "4609"}});
  codes.clear();
  model->requestGGLDDataWithPage(1, 3);
  ASSERT_TRUE(until([&] { return heard(PLWAFinacingChangeStockRadar); }));
  auto sent = requests(kvxsim::kSimRadarListPath);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].target, std::string(kvxsim::kSimRadarListPath) + "?stockcode=&page=0&size=2");
  EXPECT_EQ(sent[1].target, std::string(kvxsim::kSimRadarListPath) + "?stockcode=600001,000001&page=1&size=3");
  ASSERT_TRUE(model->ggldRespond());
  ASSERT_EQ(model->ggldRespond()->size(), 1u);  // the fourth of 600001, 600001, 000001, 000001
  EXPECT_EQ((*model->ggldRespond())[0]["stockcode"].stringValue(), "000001");
  EXPECT_FALSE((*model->ggldRespond())[0]["id"].stringValue().empty());

  // A refused reply changes nothing.
  codes.clear();
  brokerage.scriptOnce(kvxsim::kSimRadarListPath, 200, R"({"code":500,"data":[]})");
  model->requestGGLDDataWithPage(0, 2);
  ASSERT_TRUE(until([&] { return sim.httpRoutes().requestCount(kvxsim::kSimRadarListPath) == 3; }));
  settleAWhile();
  EXPECT_TRUE(codes.empty());
  EXPECT_EQ(model->ggldRespond()->size(), 1u);
}

// With no server behind the services the loader says so (the screen tells the user),
// and keeps what it had: the flags stay down so the next appearance asks again.
TEST_F(HomeModelTest, NoServerIsReportedAndChangesNothing) {
  net::testing::RefusingPort refusing;
  for (const char* key : {kPLWAConfigServiceURL, kPLWAInfoServiceURL, kPLWAStockInfoServiceURL})
    PLWASettings::setValue(key, ns::Value("http://127.0.0.1:" + std::to_string(refusing.port())));
  model->requestRXLCData();
  model->requestFinacingNewsData();
  model->requestGGLDDataWithPage(0, 2);
  ASSERT_TRUE(until([&] { return std::count(codes.begin(), codes.end(), PLWAFinacingChangeUnreachable) == 3; }));
  EXPECT_EQ(codes, std::vector<int64_t>(3, PLWAFinacingChangeUnreachable));
  EXPECT_FALSE(model->isRXLCRequestFinish());
  EXPECT_FALSE(model->isNewsRequestFinish());
  EXPECT_FALSE(model->rxlcRespond());
}

struct HomeNewsTest : HomeModelTest {
  // The device clock at the market's moment, so the relative times are known.
  gcd::TestClockScope clock{newsNow()};
  static double newsNow() {
    ns::setDeviceTimeZone("Asia/Shanghai");
    return 1490149860;  // 2017-03-22 10:31 Beijing
  }
};

TEST_F(HomeNewsTest, TopicsThenTheNewsPageThenItsPrices) {
  ns::UserDefaults::standardUserDefaults()->setObject(ns::Value("u1"), "ZK_SaveUIDKey");
  news.setSubscriptions("u1", {"101", "102"});
  model->requestMyInfo();
  ASSERT_TRUE(until([&] { return heard(PLWAFinacingChangeNewsPrices); }));
  EXPECT_EQ(model->topicIDs(), "101,102");
  EXPECT_TRUE(model->isMyInfoRequestFinish());
  const auto& items = *model->InfomationRespond();
  ASSERT_EQ(items.size(), 2u);
  // 2 and 24 minutes before the market's now.
  EXPECT_EQ(items[0]->time().value_or(""), "2分钟前");
  EXPECT_EQ(items[1]->time().value_or(""), "24分钟前");
  EXPECT_EQ(items[0]->tagID().value_or(""), "101");
  EXPECT_EQ(items[0]->tag().value_or(""), "新能源汽车");
  EXPECT_FALSE(items[0]->content().value_or("").empty());
  EXPECT_GT(items[0]->cell_H(), 0);
  ASSERT_FALSE(items[0]->Arr()->empty());

  // The page request's query in its order; the first sends an empty release time.
  auto pages = requests(kvxsim::kSimTopicNewsPath);
  ASSERT_EQ(pages.size(), 1u);
  std::vector<std::string> names;
  for (const auto& [k, v] : pages[0].query) names.push_back(k);
  ASSERT_GE(names.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 6),
            (std::vector<std::string>{"user", "key", "topicIds", "pageNum", "pageSize", "releaseTime"}));
  EXPECT_EQ(pages[0].value("topicIds"), "101,102");
  EXPECT_EQ(pages[0].value("pageNum"), "1");
  EXPECT_EQ(pages[0].value("pageSize"), "2");
  EXPECT_EQ(pages[0].value("releaseTime"), "");
  EXPECT_EQ(model->releaseTime(), std::to_string((1490149860LL - 120) * 1000));

  // Every stock item with a code the price list names has its price and change; the same
  // stock in two items has the same price.
  auto prices = requests(kvxsim::kSimNewsStockListPath);
  ASSERT_EQ(prices.size(), 1u);
  std::map<std::string, std::string> last;
  size_t twice = 0;
  for (const auto& item : items)
    for (const auto& stock : *item->Arr()) {
      const std::string code = stock->stockWindCode().value_or("");
      EXPECT_NE(prices[0].value("codeStr").find(code), std::string::npos) << code;
      EXPECT_FALSE(stock->wuriValue().value_or("").empty()) << code;
      EXPECT_NE(stock->winRate(), std::nullopt);
      if (last.count(code)) {
        ++twice;
        EXPECT_EQ(last[code], stock->wuriValue().value_or(""));
      }
      last[code] = stock->wuriValue().value_or("");
    }

  EXPECT_EQ(twice, 1u);  // 300003.SZ is in both topics' news
  // The next round sends the newest release time of that page.
  codes.clear();
  model->requestMyInfo();
  ASSERT_TRUE(until([&] { return heard(PLWAFinacingChangeNewsPrices); }));
  pages = requests(kvxsim::kSimTopicNewsPath);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1].value("releaseTime"), std::to_string((1490149860LL - 120) * 1000));
}

TEST_F(HomeNewsTest, WithoutAStoredUserTheLocalSubscriptionsAreAsked) {
  auto topic = std::make_shared<ZNewsModel>();
  topic->setID(std::string("116"));  // a topic without hot stocks
  ZRLModel::shareZRLModel()->DYArray()->push_back(topic);
  model->requestMyInfo();
  ASSERT_TRUE(until([&] { return model->isMyInfoRequestFinish(); }));
  EXPECT_EQ(model->topicIDs(), "116");
  auto pages = requests(kvxsim::kSimTopicNewsPath);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].value("topicIds"), "116");
  ASSERT_EQ(model->InfomationRespond()->size(), 2u);
  // News without stocks: no price request, no code 3.
  settleAWhile();
  EXPECT_EQ(sim.httpRoutes().requestCount(kvxsim::kSimNewsStockListPath), 0u);
  EXPECT_FALSE(heard(PLWAFinacingChangeNewsPrices));
}

TEST_F(HomeNewsTest, AReplyWithoutNewsChangesNothing) {
  ns::UserDefaults::standardUserDefaults()->setObject(ns::Value("u2"), "ZK_SaveUIDKey");
  model->requestMyInfo();  // u2 has no subscriptions: empty ids, an empty page
  ASSERT_TRUE(until([&] { return sim.httpRoutes().requestCount(kvxsim::kSimTopicNewsPath) == 1; }));
  settleAWhile();
  EXPECT_EQ(model->topicIDs(), "");
  EXPECT_FALSE(model->isMyInfoRequestFinish());
  ASSERT_TRUE(model->InfomationRespond());
  EXPECT_TRUE(model->InfomationRespond()->empty());
  EXPECT_TRUE(codes.empty());
}

TEST_F(HomeModelTest, TheCustomisableGridAndItsFile) {
  const std::string file = PLWAUtils::getDocumentFilePath(kPLWASubItemsFile);
  // No section of kind 13 and no file: the customise item only, and a file holding no list.
  model->setHomeConfigItems({plwaSection(10), plwaSection(11, {{"1", "a"}})});
  auto only = model->getSubItemsRespond();
  ASSERT_EQ(only.size(), 1u);
  EXPECT_EQ(only[0]->funcId().stringValue(), "99999");
  EXPECT_EQ(only[0]->funcType().stringValue(), "1");
  EXPECT_EQ(only[0]->title().stringValue(), "定制");
  EXPECT_EQ(only[0]->defImg().stringValue(), "hp_dz_icon");
  EXPECT_TRUE(ns::FileManager::fileExists(file));
  EXPECT_TRUE(PLWAModelsOf<PLWAConfigItemDetail>(model->readSubItemsInDocumentFile(kPLWASubItemsFile).value_or(ns::Value())).empty());

  // With the file gone and a kind-13 section: its items, written at once, "定制" last and
  // never stored; the saved list wins afterwards.
  ASSERT_TRUE(ns::FileManager::removeItem(file));
  model->setHomeConfigItems({plwaSection(10), plwaSection(13, {{"201", "x"}, {"202", "y"}})});
  EXPECT_EQ(model->getMyItems()->size(), 2u);
  auto items = model->getSubItemsRespond();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]->funcId().stringValue(), "201");
  EXPECT_EQ(items[2]->funcId().stringValue(), "99999");
  auto saved = PLWAModelsOf<PLWAConfigItemDetail>(*model->readSubItemsInDocumentFile(kPLWASubItemsFile));
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[1]->funcId().stringValue(), "202");
  ASSERT_TRUE(model->writeToDocumentWithDict(std::vector<PLWAConfigItemDetailPtr>{saved[1]}));
  auto mine = model->getSubItemsRespond();
  ASSERT_EQ(mine.size(), 2u);
  EXPECT_EQ(mine[0]->funcId().stringValue(), "202");

  // Kept between reads, the list follows every other writer of the file at once: lists of
  // one size written back to back (within one tick of the file clock), and a file removed.
  for (const char* id : {"301", "302", "303", "301"}) {
    SCOPED_TRACE(id);
    auto item = std::make_shared<PLWAConfigItemDetail>();
    item->setFuncId(ns::Value(id));
    item->setTitle(ns::Value("z"));
    ASSERT_TRUE(PLWAKeyedArchiver::archiveRootObject(PLWAModelArray(std::vector<PLWAConfigItemDetailPtr>{item}), file));
    auto now = model->getSubItemsRespond();
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0]->funcId().stringValue(), id);
  }
  ASSERT_TRUE(ns::FileManager::removeItem(file));
  EXPECT_FALSE(model->readSubItemsInDocumentFile(kPLWASubItemsFile));
}

TEST_F(HomeModelTest, TheTokenOfTheConfigurationService) {
  model->setToken("");
  model->requestToken();
  ASSERT_TRUE(until([&] { return !model->token().empty(); }));
  EXPECT_EQ(model->token(), kvxsim::kSimBannerAppToken);
  auto sent = requests(std::string(kvxsim::kSimTokenPath) + "QZ57-2941");
  EXPECT_EQ(sent.size(), 1u);
}

}  // namespace
