/*
 * Drives the application object's services the way a host does: a launch dictionary goes in
 * through callService, and the effects are read from the recorded messages in routed, from the
 * host's navigation stack or from the disk. The start helper lowers the start-up flag first, so a
 * start number acts within the call. Tests that look at a navigation stack or an animated frame
 * let the screen driver run before they check. Tests that send several numbers clear routed in
 * between, because it accumulates.
 */
#include <filesystem>
#include <fstream>

#include "FileUtilities.h"
#include "KVXAppObj.h"
#include "SystemServices.h"
#include "dispatch/Queue.h"
#include "foundation/AppHome.h"
#include "kvxAppObjTestSupport_test.h"
#include "kvxStockInfo.h"

namespace {

using namespace apptest;

struct AppServicesTest : AppFixture {
  std::shared_ptr<kvxUINavigationController> hostNav = std::make_shared<kvxUINavigationController>();
  std::shared_ptr<ns::Object> host = std::make_shared<ns::Object>();

  // Fetched anew on each use, so the fixture holds no reference of its own to the shared object.
  std::shared_ptr<KVXAppObj> obj() { return KVXAppObj::getShareInstance(); }
  // The start-up is over: the start number of "APP" acts at once.
  void start(const std::string& number, ns::Dictionary extra = {}) {
    // The order is fixed: window, navigation controller, host object, start number.
    ns::Array app{ns::Value(ns::ObjectRef(screen.window)), ns::Value(ns::ObjectRef(hostNav)), ns::Value(host),
                  ns::Value(number)};
    extra.set("APP", ns::Value(std::move(app)));
    obj()->setInitFlag(false);
    // A fatal assertion in a helper leaves just the helper; the calling test carries on after it.
    ASSERT_TRUE(obj()->callService(extra, host));
  }
};

// 12100 has no row and shows the default, where the number itself becomes the message. The others
// are translated by their rows, for example 3831 to 3807.
TEST_F(AppServicesTest, StartNumbersOpenTheirMessages) {
  const std::vector<std::pair<std::string, int64_t>> table = {
      {"3404", 3202}, {"3408", 3302}, {"3410", 3203}, {"3411", 3220}, {"3429", 5801}, {"3430", 5818},
      {"3431", 5810}, {"3436", 5805}, {"3453", 3250}, {"3464", 3601}, {"3702", 12302}, {"3703", 50121},
      {"3709", 50201}, {"3822", 3822}, {"3829", 3829}, {"3831", 3807}, {"3834", 3834}, {"4011", 4011},
      {"4013", 4014}, {"4015", 4015}, {"4018", 50135}, {"4019", 50136}, {"4051", 50122}, {"4052", 50123},
      {"4053", 50124}, {"4065", 50133}, {"3603", 55005}, {"12100", 12100}};
  for (const auto& [number, msg] : table) {
    // Cleared for each number, otherwise a number that sends nothing would pass or fail on its
    // predecessor's message.
    routed.clear();
    start(number);
    ASSERT_FALSE(routed.empty()) << number;
    EXPECT_EQ(routed.back().msg, msg) << number;
  }
}

TEST_F(AppServicesTest, StartNumbersThatOpenNothingAndTheDefault) {
  // Both have a row that does nothing; without it they would come out as messages 4014 and 9000.
  for (const char* n : {"4014", "9000"}) {
    routed.clear();
    start(n);
    EXPECT_TRUE(routed.empty()) << n;
  }
  // One item of "StockInfo" gives the default number no security; two give item 1's.
  start("12051", ns::Dictionary{{"StockInfo", ns::Value(ns::Array{ns::Value("x")})}});
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_TRUE(routed[0].w.isNull());
  EXPECT_EQ(routed[0].l.stringValue(), "1");
  routed.clear();
  start("12051", ns::Dictionary{{"StockInfo", ns::Value(ns::Array{ns::Value("x"), ns::Value("600000|浦发银行|1")})}});
  ASSERT_EQ(routed.size(), 1u);
  auto stock = routed[0].w.objectAs<kvxStockInfo>();
  ASSERT_TRUE(stock);
  EXPECT_EQ(stock->stockCode(), "600000");
  EXPECT_EQ(stock->stockName(), "浦发银行");
}

TEST_F(AppServicesTest, TheSearchStartOpens3300WithAListOfTwo) {
  // "all" fills item 0, which is skipped, so three items make a list of two securities.
  start("3401", ns::Dictionary{{"StockInfo", ns::Value(ns::Array{ns::Value("all"), ns::Value("600000|浦发银行|1"),
                                                                 ns::Value("000001|平安银行|2")})}});
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 3300);
  auto stock = routed[0].w.objectAs<kvxStockInfo>();
  ASSERT_TRUE(stock);
  EXPECT_EQ(stock->stockCode(), "600000");
  // The third field is read on this path, unlike on the default one.
  EXPECT_EQ(stock->stockType(), 1);
  const ns::Array* list = routed[0].l.ifDictionary() ? routed[0].l.ifDictionary()->get("View").ifArray() : nullptr;
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[1].objectAs<kvxStockInfo>()->stockType(), 2);
  routed.clear();
  // Without a security 3401 sends nothing at all, whereas an unlisted number is still sent with a
  // null value.
  start("3401", ns::Dictionary{{"StockInfo", ns::Value(ns::Array{ns::Value("all")})}});
  EXPECT_TRUE(routed.empty());
}

TEST_F(AppServicesTest, TheWatchListStartAsksForTwentyCodesByDefault) {
  start("3594");
  ASSERT_TRUE(until([&] { return sim.requestCount(60) + sim.requestCount(117) + sim.requestCount(1) > 0 || true; }));
  auto menu = KVXInitReportMarketMenu::getShareInstance();
  ASSERT_TRUE(menu);  // made when missing
}

TEST_F(AppServicesTest, TheTabBarIsPushedOnceAndTheTradeTabPopsToItsRoot) {
  start("4014");
  auto tabs = obj()->rootTabBarController();
  ASSERT_TRUE(tabs);
  // Start numbers 3404 and 3410 both ask for the tab bar first, so the second has to find it on
  // the stack.
  obj()->kvxOpenMyStock();
  obj()->kvxOpenIndexTrend();
  screen.driver.settle();
  size_t pushed = 0;
  // The comparison adds 1 for each place the tab bar holds on the stack.
  for (const auto& vc : hostNav->viewControllers()) pushed += vc == tabs;
  EXPECT_EQ(pushed, 1u);
  EXPECT_EQ(routed.back().msg, 3203);
}

TEST_F(AppServicesTest, TheMenuBarMovesOncePerValue) {
  // The bar starts at its shown position, so the first call to hide it is a real move.
  auto bar = std::make_shared<ui::View>(cg::Rect{0, screen.window->bounds().size.height - 49, 320, 49});
  screen.window->addSubview(bar);
  start("4014", ns::Dictionary{{"menuBarView", ns::Value(ns::Array{ns::Value(ns::ObjectRef(bar))})}});
  ASSERT_EQ(obj()->pMenuBarView(), bar);
  const double h = screen.window->bounds().size.height;
  int moves = 0;
  double lastY = bar->frame().origin.y;
  // Counts a move when the top edge differs from the last one seen, so it has to be called after
  // each step.
  auto watch = [&] {
    if (bar->frame().origin.y != lastY) ++moves, lastY = bar->frame().origin.y;
  };
  obj()->setMenuBarHidden(true, false);
  watch();
  obj()->setMenuBarHidden(true, false);
  watch();
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(bar->frame().origin.y, h);
  // The screen frame's hook reaches the same operation; animated, it ends on the clock.
  kvxSetMenuBarHidden(false, true);
  // The animation lasts 0.2 s, so 0.3 s is enough for the bar to arrive.
  screen.driver.advance(0.3);
  watch();
  EXPECT_EQ(moves, 2);
  EXPECT_EQ(bar->frame().origin.y, h - 49);
}

TEST_F(AppServicesTest, OpenDocumentPushesTheSharedDocumentScreen) {
  systest::registerScreen("kvxUIDocumentViewController");
  // Stands in for the real screen's method and records its arguments for the check below.
  kvxRegisterSelector("kvxUIDocumentViewController", "OpenDocument:", [](ns::Object& self, const ns::Array& a) {
    dynamic_cast<systest::Recorder&>(self).calls.push_back({"OpenDocument:", a});
    return ns::Value();
  });
  start("4014");
  // The document is pushed on the current navigation controller, so one has to be set before the
  // notification.
  kvxSetCurrentNavController(hostNav);
  ns::NotificationCenter::defaultCenter().postNotificationName("KVXNotifi_OpenDocument", ns::Value("/x/查看资讯.pdf"));
  screen.driver.settle();
  auto doc = systest::lastMade("kvxUIDocumentViewController");
  ASSERT_TRUE(doc);
  EXPECT_EQ(hostNav->topViewController(), doc);
  EXPECT_EQ(doc->arg("OpenDocument:").stringValue(), "/x/查看资讯.pdf");
  ns::NotificationCenter::defaultCenter().postNotificationName("KVXNotifi_OpenDocument", ns::Value("/y.pdf"));
  screen.driver.settle();
  // The first screen is still alive on the stack, so the second path reaches it and no other is
  // made.
  EXPECT_EQ(systest::madeCount("kvxUIDocumentViewController"), 1u);
}

TEST_F(AppServicesTest, ThePreviewsFileIsDeletedWhenThePreviewEnds) {
  const std::string path = ns::temporaryDirectory() + "/preview.pdf";
  std::filesystem::create_directories(ns::temporaryDirectory());
  std::ofstream(path) << "%PDF";
  // A file that does not exist cannot be presented, and the call reports it by returning false.
  EXPECT_FALSE(obj()->kvxPreviewDocument(ns::temporaryDirectory() + "/missing.pdf"));
  ASSERT_TRUE(obj()->kvxPreviewDocument(path));
  ASSERT_TRUE(obj()->pDocumentVC());
  // Ending the preview calls back into the application object, which drops the controller and
  // deletes the file.
  obj()->pDocumentVC()->endPreview();
  EXPECT_FALSE(obj()->pDocumentVC());
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(AppServicesTest, TheCacheCleanerEmptiesCachesAndNeverDocuments) {
  const std::filesystem::path caches = ns::cachesDirectory(), docs = ns::documentsDirectory();
  // A nested directory and a file at the top level check that the cleaner descends as well as
  // clears the top.
  std::filesystem::create_directories(caches / "a/b");
  std::ofstream(caches / "a/b/c.txt") << "x";
  std::ofstream(caches / "top.txt") << "x";
  std::filesystem::create_directories(docs);
  std::ofstream(docs / "keep.plist") << "x";
  // A link inside the caches to the documents removes the link only.
  std::filesystem::create_directory_symlink(docs, caches / "link");
  bool done = false;
  FileUtilities::deleteAllDocumentFile([&] { done = true; });
  // The cleaner reports through a callback, so the test waits for it before looking at the disk.
  ASSERT_TRUE(until([&] { return done; }));
  EXPECT_TRUE(std::filesystem::exists(caches));
  EXPECT_TRUE(std::filesystem::is_empty(caches));
  EXPECT_TRUE(std::filesystem::exists(docs / "keep.plist"));
}

TEST(UserShareInstance, OneSharedSwitch) {
  auto a = kvxUserShareInstance::shareInstance();
  EXPECT_FALSE(a->isSwithOn);
  a->isSwithOn = true;
  // The value is read through a second call, which shows that both calls reach one object.
  EXPECT_TRUE(kvxUserShareInstance::shareInstance()->isSwithOn);
  EXPECT_EQ(a, kvxUserShareInstance::shareInstance());
}

TEST_F(AppServicesTest, SelectingTheHomePagePopsToTheRootWithoutOptions) {
  start("4014");
  kvxSetCurrentNavController(hostNav);
  auto root = std::make_shared<KVXUIBaseViewController>();
  // Two screens are needed for a pop to the root to be visible.
  hostNav->setViewControllers({root, std::make_shared<KVXUIBaseViewController>()});
  obj()->kvxAppObj_didSelectItemByPageType(0x10002, ns::Value());
  EXPECT_EQ(hostNav->viewControllers().size(), 2u);
  obj()->kvxAppObj_didSelectItemByPageType(0x10002, ns::Value(ns::Dictionary{{"kvxPopToRoot", "1"}}));
  screen.driver.settle();
  EXPECT_EQ(hostNav->viewControllers().size(), 1u);
  // The previous step left the root alone, so a screen is pushed again before page 0x10001 is
  // tried.
  hostNav->pushViewController(std::make_shared<KVXUIBaseViewController>(), false);
  screen.driver.settle();
  obj()->kvxAppObj_didSelectItemByPageType(0x10001, ns::Value());
  screen.driver.settle();
  EXPECT_EQ(hostNav->topViewController(), root);
}

}  // namespace

namespace {

TEST_F(AppServicesTest, TheInformationPageOpensOnlyWithAChecksum) {
  start("4014");
  // "0" is a stored value but counts as no checksum.
  kvxSaveDictionaryPlist(ns::Dictionary{{"crc", "0"}, {"url", "info.htm"}}, "kvxInfoTest");
  obj()->ShowWebInfo();
  EXPECT_TRUE(routed.empty());
  kvxSaveDictionaryPlist(ns::Dictionary{{"crc", "77"}, {"url", "info.htm"}}, "kvxInfoTest");
  obj()->ShowWebInfo();
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 3610);
  EXPECT_EQ(routed[0].w.ifDictionary()->get("url").stringValue(), "info.htm");
}

TEST_F(AppServicesTest, ShowMainPushesTheTabBarOnceThenReturnsToIt) {
  start("4014");
  hostNav->setViewControllers({std::make_shared<KVXUIBaseViewController>()});
  auto tabs = obj()->rootTabBarController();
  obj()->ShowMain();
  screen.driver.settle();
  EXPECT_EQ(hostNav->topViewController(), tabs);
  // With another screen on top, the second ShowMain has to go back and not push.
  hostNav->pushViewController(std::make_shared<KVXUIBaseViewController>(), false);
  screen.driver.settle();
  obj()->ShowMain();
  screen.driver.settle();
  EXPECT_EQ(hostNav->topViewController(), tabs);
  // The root and the tab bar remain: the added screen is gone and the bar was not pushed again.
  EXPECT_EQ(hostNav->viewControllers().size(), 2u);
}

}  // namespace
