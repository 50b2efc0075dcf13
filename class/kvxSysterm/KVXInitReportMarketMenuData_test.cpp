// The market-menu object's home-page, information and account requests against the
// simulator over loopback, with the home page's pictures from a loopback HTTP peer.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <sstream>

#include "KVXCSystermConfig.h"
#include "KVXInitReportMarketMenu.h"
#include "foundation/AppHome.h"
#include "foundation/Plist.h"
#include "graphics/Image.h"
#include "kvxAppObjTestSupport_test.h"
#include "kvxJYLoginInfo.h"
#include "kvxResourcePath.h"
#include "kvxStockInfo.h"
#include "kvxUserStock.h"
#include "kvxZJAccountInfo.h"
#include "net/TestServers.h"

namespace {

using namespace apptest;
namespace fs = std::filesystem;

// Pictures over loopback HTTP: any "*.png" path answers a small picture.
struct HomePictureServer {
  // Guards paths, which serve fills while the test body reads it.
  std::mutex mu;
  std::vector<std::string> paths;
  // Declared last so that it is destroyed first: its handler uses the mutex and the path list, and
  // both must outlive it.
  net::testing::LoopbackServer server{[this](int fd) { serve(fd); }};
  std::string base() const { return "http://127.0.0.1:" + std::to_string(server.port()); }
  void serve(int fd) {
    std::string head;
    char buf[4096];
    // The request head may arrive in pieces, so reading goes on until the blank line that ends it.
    // A closed connection gives up without an answer; five seconds of silence end the wait.
    while (head.find("\r\n\r\n") == std::string::npos && net::testing::waitReadable(fd, 5000)) {
      ssize_t k = ::recv(fd, buf, sizeof buf, 0);
      if (k <= 0) return;
      head.append(buf, static_cast<size_t>(k));
    }
    std::istringstream line(head);
    std::string method, path;
    // The request line reads like "GET /hq.png HTTP/1.1", so the second word is the path.
    line >> method >> path;
    {
      // The lock ends with this block, so sending to a slow client does not hold up a test that
      // reads the list.
      std::lock_guard<std::mutex> lock(mu);
      paths.push_back(path);
    }
    // The picture is the same 4 x 4 red PNG for all paths; the recorded path is what tells fetches
    // apart.
    auto bytes = cg::Image::withColor(cg::Color::red(), {4, 4})->pngData();
    std::string body(bytes.begin(), bytes.end());
    net::testing::sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                                  std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
  }
  size_t count() {
    std::lock_guard<std::mutex> lock(mu);
    return paths.size();
  }
};

// The host application's delegate, answering callback:withParams:.
class HomeHost : public ns::Object {
 public:
  // This must equal the class name given to kvxRegisterSelector in SetUp, which ties the selector
  // to this host.
  std::string className() const override { return "HomeDataHost"; }
  std::vector<ns::Array> calls;
};

// Collects what the menu object puts out: posted steps go into steps, and host callbacks into
// host->calls. Both lists grow through a whole test, so later checks count from what is already
// there.
struct HomeDataTest : AppFixture {
  std::vector<std::string> steps;
  std::shared_ptr<KVXInitReportMarketMenu> menu;
  std::shared_ptr<HomeHost> host = std::make_shared<HomeHost>();
  void SetUp() override {
    AppFixture::SetUp();
    // Observing starts before the menu object exists, so none of its steps is missed. The fixture
    // itself is the key under which TearDown removes the observer.
    ns::NotificationCenter::defaultCenter().addObserver(
        this, [this](const ns::Notification& n) { steps.push_back(n.object.stringValue()); }, KVX_OnInitFinish);
    // The handler just records its arguments: the sender comes first, the dictionary with
    // "USERSTOCK" second.
    kvxRegisterSelector("HomeDataHost", "callback:withParams:", [](ns::Object& self, const ns::Array& a) {
      dynamic_cast<HomeHost&>(self).calls.push_back(a);
      return ns::Value();
    });
    KVXAppObj::getShareInstance()->setAppDelegate(host);
    menu = KVXInitReportMarketMenu::initShareInstance();
  }
  void TearDown() override {
    // The observer captures the fixture, so it has to go before the fixture does.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    KVXInitReportMarketMenu::freeShareInstance();
  }
  // Waits for a total since the start of the test, not for new posts. A test that has already seen
  // a step once asks for 2 the next time.
  bool stepSeen(const std::string& s, size_t times = 1) {
    return until([&] { return size_t(std::count(steps.begin(), steps.end(), s)) >= times; });
  }
  // Every request of the function answered: a request sent before the channel was connected
  // may go out twice, and each answer posts the step.
  bool answered(int action, const std::string& step, size_t atLeast) {
    return until([&] {
      // The request count is read afresh on each try, because a late second copy raises it and its
      // own answer then has to be waited for.
      size_t r = sim.requestCount(action);
      return r >= atLeast && size_t(std::count(steps.begin(), steps.end(), step)) == r;
    });
  }
  // The relative path starts with a slash, as the documents folder is joined to it directly.
  static std::string docs(const std::string& rel) { return ns::documentsDirectory() + rel; }
  // The kind is stored as decimal text: 0x1101 becomes "4353". The code doubles as the name.
  static ns::Dictionary stockEntry(const std::string& code, int type) {
    return ns::Dictionary{{"Code", ns::Value(code)}, {"Name", ns::Value(code)}, {"StockType", ns::Value(std::to_string(type))}};
  }
};

TEST_F(HomeDataTest, ResendableRequestsSentBeforeTheConnectionGoOutOnce) {
  // Sent straight after set-up, without waiting for the channel to connect.
  menu->RequestHomePageData();
  menu->RequestInfoUrl();
  ASSERT_TRUE(answered(28001, "KVXOnInitDownloadHomePage", 1));
  ASSERT_TRUE(answered(44001, "KVXOnInitRequestUrl", 1));
  // A later request on the same connection is answered after any second copy would be.
  menu->RequestInfoUrl();
  // The total of 2 contains the first request. Had a second copy of that one gone out, the count
  // below would be 3.
  ASSERT_TRUE(answered(44001, "KVXOnInitRequestUrl", 2));
  EXPECT_EQ(sim.requestCount(28001), 1u);
  EXPECT_EQ(sim.requestCount(44001), 2u);
}

TEST_F(HomeDataTest, HomePageConfigurationAndPictures) {
  HomePictureServer pictures;
  sim.homeData().setPictureBase(pictures.base());
  // 375 x 667 points at scale 2 must be reported as 750 x 1334 pixels.
  dev::modifyFacts([](dev::DeviceFacts& f) {
    f.screenSize = {375, 667};
    f.screenScale = 2;
  });
  menu->RequestHomePageData();
  ASSERT_TRUE(answered(28001, "KVXOnInitDownloadHomePage", 1));
  auto req = sim.requests(28001).at(0);
  EXPECT_EQ(req.fields.get("Width").stringValue(), "750");
  EXPECT_EQ(req.fields.get("Height").stringValue(), "1334");
  EXPECT_EQ(req.fields.get("Crc").stringValue(), "");  // nothing stored yet
  auto stored = ns::readPlistFile(docs("/kvxHomePage/kvxHomePagePlist.plist"));
  ASSERT_TRUE(stored && stored->isDictionary());
  EXPECT_EQ(stored->dictionary().get("crc").stringValue(), kvxsim::kSimHomePageCrc);
  EXPECT_EQ(stored->dictionary().get("Bg_image").stringValue(), pictures.base() + "/bg.png");
  // The three rows are those whose pictures hq, jy and zx are awaited below; the background
  // picture is a separate field.
  EXPECT_EQ(stored->dictionary().get("Grid").array().size(), 3u);
  EXPECT_TRUE(stored->dictionary().get("Function").array().empty());
  // The step is posted when the answer is handled, so the files need a wait of their own. The
  // background arrives as bg.png but is stored as kvxHomePage.png.
  ASSERT_TRUE(until([&] {
    return fs::exists(docs("/kvxHomePage/kvxHomePage.png")) && fs::exists(docs("/kvxHomePage/hq.png")) &&
           fs::exists(docs("/kvxHomePage/jy.png")) && fs::exists(docs("/kvxHomePage/zx.png"));
  }));
  // The next request names the checksum the answer stored; the server then sends no rows,
  // and the folder stays.
  size_t sent = sim.requestCount(28001);
  menu->RequestHomePageData();
  ASSERT_TRUE(answered(28001, "KVXOnInitDownloadHomePage", sent + 1));
  EXPECT_EQ(sim.requests(28001).back().fields.get("Crc").stringValue(), kvxsim::kSimHomePageCrc);
  // Handling rows would have wiped the folder first, so a surviving file shows that the answer
  // without rows changed nothing.
  EXPECT_TRUE(fs::exists(docs("/kvxHomePage/hq.png")));
}

TEST_F(HomeDataTest, HomePageRowsNameFilesNotPaths) {
  HomePictureServer pictures;
  const std::string b = pictures.base();
  fs::create_directories(docs("/kvxHomePage"));
  // The first two names contain a slash, the third is empty, "local" has a file address and
  // "short" has too few cells. The last row is the one valid entry.
  sim.onFunction(28001, [b](const kvxsim::Request&) {
    return kvxsim::Answer::reply({{"Grid", "../escape|a|" + b + "/x\r\nsub/dir|b|" + b + "/y\r\n|c|" + b +
                                               "/z\r\nlocal|d|file:///etc/hostname\r\nshort|e\r\nok|f|" + b + "/ok"}});
  });
  menu->RequestHomePageData();
  ASSERT_TRUE(answered(28001, "KVXOnInitDownloadHomePage", 1));
  // The valid row comes last, so by the time its file exists the handler has already gone past the
  // bad ones.
  ASSERT_TRUE(until([&] { return fs::exists(docs("/kvxHomePage/ok.png")); }));
  EXPECT_FALSE(fs::exists(docs("/escape.png")));
  EXPECT_FALSE(fs::exists(docs("/kvxHomePage/sub")));
  EXPECT_FALSE(fs::exists(docs("/kvxHomePage/.png")));
  EXPECT_FALSE(fs::exists(docs("/kvxHomePage/local.png")));
  // Only the plain name's picture is fetched (once per answer; the channel may have sent the
  // request twice).
  {
    std::lock_guard<std::mutex> lock(pictures.mu);
    ASSERT_FALSE(pictures.paths.empty());
    // The server's record also catches a fetch that has not yet written a file, which the checks
    // on disk would miss.
    for (const auto& p : pictures.paths) EXPECT_EQ(p, "/ok.png");
  }
  // No "Crc" in the answer: the stored configuration has none, and the request sends none.
  size_t sent = sim.requestCount(28001);
  menu->RequestHomePageData();
  ASSERT_TRUE(answered(28001, "KVXOnInitDownloadHomePage", sent + 1));
  // The field must be missing altogether, unlike the very first request of a fresh installation,
  // which sends it empty.
  EXPECT_FALSE(sim.requests(28001).back().fields.contains("Crc"));
}

TEST_F(HomeDataTest, InformationPageShowsAgainForANewAddressOrDay) {
  // Reads the file again at each call; a missing file gives an empty dictionary, so the checks
  // fail on values instead of crashing.
  auto info = [&] { return kvxReadDictionaryFromDocuments("kvxInfoTest.plist").value_or(ns::Dictionary()); };
  auto ask = [&] {
    // Counting from the current total lets the same helper serve the first request and all the
    // cases below.
    size_t before = sim.requestCount(44001);
    menu->RequestInfoUrl();
    return answered(44001, "KVXOnInitRequestUrl", before + 1);
  };
  ASSERT_TRUE(ask());
  // Nothing was stored before this answer, so the page is due.
  EXPECT_EQ(info().get("crc").stringValue(), "1");
  EXPECT_EQ(info().get("kvxUrl").stringValue(), "http://127.0.0.1/info/notice.html");
  const std::string today = info().get("date").stringValue();
  EXPECT_EQ(today.size(), 8u);
  // A case is the record found on disk and the "crc" expected after the next answer. The stored
  // address "x" still counts as changed, because the length test looks at the new address and not
  // at the old one.
  struct Case {
    const char* stored;  // the stored "crc"
    std::string url, date;
    const char* after;
  } cases[] = {
      {"0", "http://127.0.0.1/info/notice.html", today, "0"},   // shown today: stays
      {"0", "http://127.0.0.1/info/notice.html", "20000101", "1"},  // an earlier day
      {"0", "http://127.0.0.1/info/old.html", today, "1"},      // a new address
      {"0", "x", today, "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url + " " + c.date);
    kvxWriteToDocuments(ns::Value(ns::Dictionary{{"kvxUrl", ns::Value(c.url)}, {"date", ns::Value(c.date)},
                                                 {"crc", ns::Value(c.stored)}}),
                        "kvxInfoTest.plist");
    // The file was replaced by hand, so cached resources are dropped to let the handler see this
    // case's record.
    kvxResetResourceCachesForTests();
    ASSERT_TRUE(ask());
    EXPECT_EQ(info().get("crc").stringValue(), c.after);
    // The date moves to today in all cases, including the one stored as 20000101, so the next
    // comparison starts from this answer.
    EXPECT_EQ(info().get("date").stringValue(), today);
  }
}

TEST_F(HomeDataTest, WatchListQuotesGoToTheHost) {
  // A count of 0 returns before the watch list is even read.
  menu->RequestUserBlockStock(0);
  menu->RequestUserBlockStock(3);  // no watch list, no default list
  // The count is remembered although nothing was sent.
  EXPECT_EQ(menu->nStockNum(), 3);
  kvxUserStock::SaveUserStockArray(ns::Array{ns::Value(stockEntry("600001", 0x1101)), ns::Value(stockEntry("000002", 0x1201))});
  menu->RequestUserBlockStock(5);
  ASSERT_TRUE(until([&] { return host->calls.size() == 1; }));
  // Just the third call reached the server; the two before it ended early.
  EXPECT_EQ(sim.requestCount(60), 1u);
  auto req = sim.requests(60).at(0);
  std::string expected;
  // Read without the argument, the list is in shown order, which is the order the request has to
  // follow. The separator goes in front of all entries but the first.
  for (const auto& e : kvxUserStock::GetUserStockArray())
    expected += (expected.empty() ? "" : ",") + e["Code"].stringValue() + "|" + e["StockType"].stringValue();
  EXPECT_EQ(req.fields.get("Grid").stringValue(), expected);
  // Five were asked for, but the list holds two.
  EXPECT_EQ(req.fields.get("MaxCount").stringValue(), "2");
  EXPECT_EQ(req.fields.get("NewMarketNo").stringValue(), "1");
  EXPECT_EQ(menu->nSearchStockType(), 1);
  const auto& call = host->calls[0];
  // The menu object passes itself as the sender, and the quotes follow in the second argument.
  EXPECT_EQ(call.at(0).object(), menu);
  auto rows = call.at(1)["USERSTOCK"].array();
  ASSERT_EQ(rows.size(), 2u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.array().size(), 5u);
    // Rows are recognised by code, so the check does not depend on their order. The kinds come
    // back as decimal text: 0x1101 is 4353 and 0x1201 is 4609.
    if (row.at(1) == ns::Value("600001")) {
      EXPECT_EQ(row.at(0), ns::Value("4353"));
      EXPECT_EQ(row.at(2), ns::Value("海岳银行"));  // the text after "."
    } else {
      EXPECT_EQ(row.at(1), ns::Value("000002"));
      EXPECT_EQ(row.at(0), ns::Value("4609"));
      EXPECT_EQ(row.at(2), ns::Value("万象地产"));
    }
    EXPECT_FALSE(row.at(3).stringValue().empty());
    EXPECT_NE(row.at(4).stringValue().find('%'), std::string::npos);
  }
  // The periodic refresh of a channel sends it again with the last count.
  kvxMoblieStockComm::getShareInstance(1)->OnRequestData(0, 0);
  ASSERT_TRUE(until([&] { return host->calls.size() == 2; }));
  // The remembered count is still 5 and is cut to the list's length again when the request is
  // rebuilt.
  EXPECT_EQ(sim.requests(60).at(1).fields.get("MaxCount").stringValue(), "2");
  // An answer without rows still reaches the host, with an empty list.
  sim.onFunction(60, [](const kvxsim::Request&) { return kvxsim::Answer::reply({{"Grid", "名称|代码|最新|幅度"}}); });
  menu->RequestUserBlockStock(1);
  ASSERT_TRUE(until([&] { return host->calls.size() >= 3; }));
  // The answer held just the header line, which is not a quote row.
  EXPECT_TRUE(host->calls.back().at(1)["USERSTOCK"].array().empty());
}

TEST_F(HomeDataTest, DefaultsCarryTheirKindsAndAnEmptiedWatchListStaysEmpty) {
  // The third default has no kind, to show that it is sent as 0.
  bundle.write("kvx.bundle/plist/kvxSystermSetting.plist",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>kvxDefaultUserStock</key>"
               "<array><string>1A0001|4352</string><string>600001|4353</string><string>000002</string></array>"
               "</dict></plist>");
  kvxResetResourceCachesForTests();
  // The order matters: the resource caches are emptied above, then the old configuration is
  // dropped, and the new one reads the file just written.
  KVXCSystermConfig::resetForTests();
  KVXCSystermConfig::initShareClass();
  // Never saved: the defaults are stored and asked for, each with its kind (none given: 0).
  ASSERT_FALSE(kvxUserStock::GetUserStockArray(true));
  menu->RequestUserBlockStock(5);
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 60));
  // The request follows the order of the setting, although the same call saves the list reversed.
  EXPECT_EQ(sim.requests(60).at(0).fields.get("Grid").stringValue(), "1A0001|4352,600001|4353,000002|0");
  ns::Array shown = kvxUserStock::GetUserStockArray();
  ASSERT_EQ(shown.size(), 3u);
  // The first default is shown first, so the reversal on saving and the one on reading cancel out.
  EXPECT_EQ(shown[0]["Code"].stringValue(), "1A0001");
  EXPECT_EQ(shown[0]["StockType"].stringValue(), "4352");
  EXPECT_EQ(shown[1]["StockType"].stringValue(), "4353");
  // Emptied by the user: it stays empty and nothing is asked.
  kvxUserStock::SaveUserStockArray(ns::Array{});
  menu->RequestUserBlockStock(5);
  EXPECT_TRUE(kvxUserStock::GetUserStockArray().empty());
  // With the argument true, an emptied list is present but empty, whereas a list not yet saved is
  // absent. The request method relies on that difference to decide about the defaults.
  ASSERT_TRUE(kvxUserStock::GetUserStockArray(true));
  menu->RequestUserBlockStock(1);
  EXPECT_TRUE(kvxUserStock::GetUserStockArray().empty());
  // Still the one request from the start: neither of the two calls on the empty list sent
  // anything.
  EXPECT_EQ(sim.requestCount(60), 1u);
}

TEST_F(HomeDataTest, LogVolumeKeepsOrResets) {
  EXPECT_FALSE(menu->RequestLogVolumeValid());  // no account: the step at once
  // The step comes without a server answer, because there is no account to ask about.
  EXPECT_EQ(steps, std::vector<std::string>{"KVXNotifi_RequestLogVolume"});
  kvxZJAccountInfo account;
  account.setNsAccount("880001");
  account.setNLogVolume(7);
  account.SaveAccountInfo();
  // The local object is saved and then loaded again, so the current account is the stored record
  // and not the variable above.
  kvxZJAccountInfo::ReadAccountInfo();
  kvxZJAccountInfo::setCurrentAccountIndex(0);
  auto current = kvxZJAccountInfo::GetCurAccount();
  ASSERT_TRUE(current);
  sim.homeData().setLogVolume("880001", 7);
  // The notice asks 0.2 s later; the server's volume matches: kept.
  ns::NotificationCenter::defaultCenter().postNotificationName("kvxCheckLogVolume");
  // Nothing may go out before the delay of 0.2 seconds has passed on the test's clock.
  EXPECT_EQ(sim.requestCount(41081), 0u);
  screen.driver.advance(0.25);
  // The second occurrence in total; the first came from the call without an account.
  ASSERT_TRUE(stepSeen("KVXNotifi_RequestLogVolume", 2));
  EXPECT_EQ(sim.requests(41081).at(0).fields.get("CheckKEY").stringValue(), "7");
  EXPECT_EQ(kvxZJAccountInfo::GetCurAccount()->nLogVolume(), 7);
  // Another volume on the server: the account's is reset and saved.
  sim.homeData().setLogVolume("880001", 9);
  EXPECT_TRUE(menu->RequestLogVolumeValid());
  ASSERT_TRUE(stepSeen("KVXNotifi_RequestLogVolume", 3));
  // The device sent 7 while the server holds 9, so the volume falls back to 0 instead of taking
  // over the server's number.
  EXPECT_EQ(kvxZJAccountInfo::GetCurAccount()->nLogVolume(), 0);
  kvxZJAccountInfo reread;
  // A fresh object reads the saved slot, which proves that the record was written and not just
  // changed in memory.
  reread.ReadLastSaveData(10, "kvxCustomerFile");
  EXPECT_EQ(reread.nsAccount(), "880001");
}

TEST_F(HomeDataTest, PositionsOfTheOrdinaryAccount) {
  auto login = std::make_shared<kvxJYLoginInfo>();
  login->setNsAccount(kvxsim::kSimDemoAccount);
  // Slot 0 is the one RequestTradeCCData takes the account number from.
  kvxJYLoginInfo::SetCurJYLoginInfo(0, login);
  menu->RequestTradeCCData();  // not logged in: nothing
  KVXUserInfoDeal::SetTradeLogState(1, 1);
  menu->RequestTradeCCData();
  ASSERT_TRUE(until([&] { return !login->ayTradeStockData().empty(); }));
  // The call made before the login sent nothing, so the total is 1.
  EXPECT_EQ(sim.requestCount(117), 1u);
  // The holdings appear in the login record set above, which is where the handler's list ends up.
  const auto& held = login->ayTradeStockData();
  ASSERT_EQ(held.size(), 3u);
  EXPECT_EQ(held[0]["Stock_Code"].stringValue(), "600001");
  EXPECT_EQ(held[0]["Stock_NowVolume"].stringValue(), "1000");
  EXPECT_FALSE(held[0]["Stock_NewPrice"].stringValue().empty());
  EXPECT_FALSE(held[0]["Stock_TransactionAmount"].stringValue().empty());
  EXPECT_EQ(held[1]["Stock_Code"].stringValue(), "000002");
}

TEST_F(HomeDataTest, CopyTradeRegistration) {
  auto store = kvxUserSaveDataObj::getShareInstance();
  kvxUserData::getShareClass()->setNsMobileCode(kvxsim::kSimDemoMobile);
  menu->RequestChaoGenInfo();
  // No flag is stored at first, so its mere presence shows that the answer was handled.
  ASSERT_TRUE(until([&] { return store->getUserDataValueForKey("kvxisChaogenRegist").has_value(); }));
  EXPECT_EQ(store->getUserDataValueForKey("kvxisChaogenRegist"), "1");
  EXPECT_EQ(store->getUserDataValueForKey("kvxIsOpenChaogenShare"), "1");
  kvxUserData::getShareClass()->setNsMobileCode("13900000000");
  menu->RequestChaoGenInfo();
  // The flag already exists with "1" from the first number, so this wait has to look for the
  // changed value.
  ASSERT_TRUE(until([&] { return store->getUserDataValueForKey("kvxisChaogenRegist") == "0"; }));
  // An unregistered number clears the sharing flag as well, which had been "1".
  EXPECT_EQ(store->getUserDataValueForKey("kvxIsOpenChaogenShare"), "0");
}

TEST_F(HomeDataTest, SecurityLookUpOpensTheStockPage) {
  menu->RequestStockForMarket("", "hk");  // no code: nothing
  menu->RequestStockForMarket("600001", "hk");
  ASSERT_TRUE(until([&] { return !routed.empty(); }));
  // The caller passed "hk"; index 0 also shows that the call with an empty code sent no request.
  EXPECT_EQ(sim.requests(32).at(0).fields.get("wtaccounttype").stringValue(), "HK");
  EXPECT_EQ(sim.requests(32).at(0).fields.get("StockCode").stringValue(), "600001");
  ASSERT_EQ(routed[0].msg, 12051);
  // The page receives a stock object built from the first code, name and type of the answer.
  auto stock = routed[0].w.objectAs<kvxStockInfo>();
  ASSERT_TRUE(stock);
  EXPECT_EQ(stock->stockCode(), "600001");
  EXPECT_EQ(stock->stockName(), "海岳银行");
  EXPECT_EQ(stock->stockType(), 0x1101);
  // An unknown code: no pairs, no page.
  menu->RequestStockForMarket("999999", "");
  ASSERT_TRUE(sim.waitForRequests(2, 10s, 32));
  ASSERT_TRUE(channelCaughtUp(kvxMoblieStockComm::getSharehqInstance()));  // its answer handled
  screen.driver.settle();
  // The one entry is from the known code; the answer for the unknown one opened no second page.
  EXPECT_EQ(routed.size(), 1u);
}

}  // namespace
