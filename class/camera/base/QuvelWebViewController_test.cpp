#include "net/TestServers.h"
#include "QuvelWebViewController.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "CameraController.h"
#include "CardViewController.h"
#include "ISIDReaderResultViewController.h"
#include "kvxIDCardDemo.h"
#include "KVXCSystermConfig.h"
#include "LoadingGifManager.h"
#include "PLWAUIImagePicker.h"
#include "QXPhoneMessage.h"
#include "SimAccountOpening.h"
#include "SimServer.h"
#include "WebTestPages.h"
#include "device/Device.h"
#include "foundation/AppHome.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "kvxBase64.h"
#include "kvxCameraTestSupport_test.h"
#include "kvxSelector.h"
#include "ui/ApplicationDelegate.h"
#include "ui/Pasteboard.h"

namespace {

// --- parsing, addresses, titles ---

TEST(QuvelWebViewController, GetRequestPramSplitsEachPairAtItsFirstEquals) {
  struct Case {
    std::string text;
    std::vector<std::pair<std::string, std::string>> pairs;
  };
  const std::vector<Case> cases = {
      {"type=1&&val=upload/card.jpg", {{"type", "1"}, {"val", "upload/card.jpg"}}},
      {"image=QUJD==&&type=0", {{"image", "QUJD=="}, {"type", "0"}}},           // Base64 padding kept
      {"hostUrl=/w/q?a=1&b=2&&type=1", {{"hostUrl", "/w/q?a=1&b=2"}, {"type", "1"}}},  // a query kept
      {"type=0&&type=1", {{"type", "1"}}},                                       // a later key wins
      {"type&&=x&&a=", {{"", "x"}, {"a", ""}}},                                  // no "=": skipped
      {"", {}},
  };
  for (const auto& c : cases) {
    ns::Dictionary d = QuvelWebViewController::GetRequestPram(c.text);
    EXPECT_EQ(d.size(), c.pairs.size()) << c.text;
    for (const auto& [k, v] : c.pairs) EXPECT_EQ(d.get(k).stringValue(), v) << c.text << " " << k;
  }
  ns::Dictionary amp = QuvelWebViewController::GetRequestPram2("copyContent=a%26b&x=y=z");
  EXPECT_EQ(amp.get("copyContent").stringValue(), "a%26b");
  EXPECT_EQ(amp.get("x").stringValue(), "y=z");
}

TEST(QuvelWebViewController, ActionNumberIsTheDigitsOfTheLink) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"http://action:10051/?type=1", "10051"},
      {"http://action:3413/?", "3413"},
      {"http://action:10050?type=1", "10050"},
      {"http://action:10051", std::nullopt},      // no "/" or "?"
      {"http://action:/?", std::nullopt},
      {"http://action:1x051/?", std::nullopt},
      {"http://action:100510/?", std::nullopt},
      {"http://actionx:10051/?", std::nullopt},
      {"https://kh.example/http://action:10051/?", std::nullopt},
  };
  for (const auto& [link, number] : cases) EXPECT_EQ(QuvelWebViewController::actionNumber(link), number) << link;
}

TEST(QuvelWebViewController, StartAddressEscapesOnlyTheSuffix) {
  std::string a = QuvelWebViewController::startAddress("https://kh.example/a%20b.htm?x=1", "iPhone 7", "10.3",
                                                       "中国移动", "4G");
  EXPECT_EQ(a, "https://kh.example/a%20b.htm?x=1&ap=1&dd=iPhone%207%7C10.3%7C%E4%B8%AD%E5%9B%BD%E7%A7%BB%E5%8A%A84G&av=2.1.007");
  // Without a carrier the suffix keeps its shape.
  EXPECT_EQ(QuvelWebViewController::startAddress("http://h/p?", "m", "8", "", "Wifi"), "http://h/p?&ap=1&dd=m%7C8%7CWifi&av=2.1.007");
}

TEST(QuvelWebViewController, TitlesOverTenCharactersAreCut) {
  EXPECT_EQ(QuvelWebViewController::shortTitle(kvxsim::kSimKhTitle10), kvxsim::kSimKhTitle10);
  EXPECT_EQ(QuvelWebViewController::shortTitle(kvxsim::kSimKhTitle11), "开户资料填写与确认…");
  EXPECT_EQ(QuvelWebViewController::shortTitle(""), "");
}

struct SiteSettings {
  explicit SiteSettings(const std::string& site, const std::string& hosts = "", const std::string& reward = "") {
    auto config = KVXCSystermConfig::getShareClass();
    ns::Dictionary d = config->pDict() ? *config->pDict() : ns::Dictionary();
    d.set(kQuvelSiteURLKey, site);
    d.set(kQuvelHostsKey, hosts);
    d.set(kQuvelRewardSiteKey, reward);
    config->setPDict(d);
  }
};

TEST(QuvelWebViewController, OnlyTheAccountOpeningHostsUseActions) {
  SiteSettings settings("https://kh.kvx.example", "open.kvx.example;127.0.0.1:8080");
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://kh.kvx.example/khweb/index.htm", true},
      {"https://KH.kvx.example:443/x", true},   // a host named without a port: any port
      {"https://open.kvx.example:8443/x", true},
      {"https://open.kvx.example/x?y", true},
      {"http://open.kvx.example/x", false},     // plain http only on loopback
      {"http://127.0.0.1:8080/khweb/index.htm", true},
      {"http://127.0.0.1:9090/khweb/index.htm", false},
      {"https://evil.example/kh.kvx.example", false},
      {"https://kh.kvx.example@evil.example/", false},
      {"about:blank", false},
      {"", false},
  };
  for (const auto& [page, ok] : cases) EXPECT_EQ(QuvelWebViewController::pageMayUseActions(page), ok) << page;
}

TEST(QuvelWebViewController, AlbumPicturesAreRetaggedKeepingTheirPixels) {
  using O = cg::ImageOrientation;
  const std::vector<std::pair<O, O>> cases = {
      {O::Up, O::Up}, {O::Down, O::Left}, {O::Left, O::Up}, {O::Right, O::Up},
      {O::UpMirrored, O::LeftMirrored}, {O::DownMirrored, O::RightMirrored},
      {O::LeftMirrored, O::DownMirrored}, {O::RightMirrored, O::UpMirrored},
  };
  auto base = cg::Image::withColor(cg::Color::black(), {40, 30});
  for (const auto& [from, to] : cases) {
    auto fixed = QuvelWebViewController::fixOrientation(base->withOrientation(from, 2));
    EXPECT_EQ(fixed->imageOrientation(), to);
    EXPECT_EQ(fixed->scale(), 1);
  }
}

// --- the album and camera picker ---

TEST(PLWAUIImagePicker, TheJpegLadderStepsAtItsLimits) {
  const std::vector<std::pair<size_t, double>> cases = {
      {1000, 1.0}, {204800, 1.0}, {204801, 0.9}, {524288, 0.9}, {524289, 0.5}, {1048576, 0.5}, {1048577, 0.1}};
  for (const auto& [size, quality] : cases) {
    std::vector<double> asked;
    auto data = PLWAUIImagePicker::jpegLadder([&, size = size](double q) {
      asked.push_back(q);
      return std::vector<uint8_t>(q == 1.0 ? size : 7, 0);
    });
    EXPECT_EQ(asked.back(), quality) << size;
    EXPECT_EQ(data.size(), quality == 1.0 ? size : 7u) << size;
  }
}

struct ScreenTest : ::testing::Test {
  camtest::Bundle bundle;
  std::unique_ptr<camtest::Screen> screen;
  void SetUp() override {
    camtest::useScreenSize(375, 667);
    QuvelWebViewController::setHeadlessPagesForTesting(true);
    // Schemes registered and URLs opened by one test are not another's.
    ui::URLOpener::resetForTests();
    ui::Pasteboard::resetForTests();
    screen = std::make_unique<camtest::Screen>();
  }
  void TearDown() override {
    screen.reset();
    QuvelWebViewController::setHeadlessPagesForTesting(false);
    ui::URLOpener::resetForTests();
    ui::Pasteboard::resetForTests();
  }
};

using PickerTest = ScreenTest;

TEST_F(PickerTest, SheetBySystemVersionAndBase64WithoutABlock) {
  kvxRegistryScope scope;
  kvxRegisterAccountOpeningScreens();
  dev::modifyFacts([](dev::DeviceFacts& f) { f.systemVersion = "7.1"; });
  auto picker = kvxCreateObjectAs<PLWAUIImagePicker>("PLWAUIImagePicker");
  ASSERT_TRUE(picker);
  picker->openPhontoFuntionWithPresentVC(screen->nav);
  ASSERT_TRUE(picker->oldSheet());
  EXPECT_EQ(picker->oldSheet()->buttonTitleAtIndex(picker->oldSheet()->cancelButtonIndex()), "");
  picker->oldSheet()->dismissWithClickedButtonIndex(picker->oldSheet()->cancelButtonIndex(), false);
  EXPECT_FALSE(screen->nav->presentedViewController());

  dev::modifyFacts([](dev::DeviceFacts& f) { f.systemVersion = "10.3"; });
  picker->openPhontoFuntionWithPresentVC(screen->nav);
  screen->driver.advance(0.5);
  auto sheet = std::dynamic_pointer_cast<ui::AlertController>(screen->nav->presentedViewController());
  ASSERT_TRUE(sheet);
  std::vector<std::string> titles;
  for (auto& a : sheet->actions()) titles.push_back(a->title);
  EXPECT_EQ(titles, (std::vector<std::string>{"打开相机", "打开相册", "取消"}));
  screen->png("quvel-picker-sheet");
  sheet->pressAction(1);
  screen->driver.advance(0.6);
  EXPECT_EQ(screen->nav->presentedViewController(), picker->imagePicker());
  EXPECT_TRUE(picker->imagePicker()->allowsEditing);
  // Without a block the picture is still encoded and the picker dismissed.
  ui::ImagePickerMediaInfo info;
  info.mediaType = ui::kImagePickerMediaTypeImage;
  info.originalImage = info.editedImage = cg::Image::withColor(cg::Color::rgb255(200, 30, 30), {64, 48});
  picker->imagePicker()->finishPickingForTesting(info);
  screen->driver.advance(0.6);
  EXPECT_FALSE(screen->nav->presentedViewController());
  // With one: unbroken Base64 of a JPEG.
  std::string got;
  picker->setImageBase64([&](const std::string& b) { got = b; });
  picker->openPhotoLibraryWithPresentVC(screen->nav);
  screen->driver.advance(0.5);
  picker->imagePickerControllerDidFinishPickingMedia(*picker->imagePicker(), info);
  screen->driver.advance(0.6);
  EXPECT_FALSE(screen->nav->presentedViewController());
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.find_first_of("\r\n"), std::string::npos);
  auto jpeg = kvxdataFromBase64String(got);
  ASSERT_TRUE(jpeg);
  auto decoded = cg::Image::fromData(*jpeg);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->size().width, 64);
}

TEST(LoadingGifManager, SeventeenFramesOnceAndNothingShown) {
  camtest::Bundle bundle;
  kvxRegistryScope scope;
  kvxRegisterAccountOpeningScreens();
  auto a = LoadingGifManager::sharedManager();
  EXPECT_EQ(a, LoadingGifManager::sharedManager());
  EXPECT_EQ(a->gifImageView()->animationImages.size(), 17u);
  EXPECT_EQ(a->gifImageView()->animationDuration, 1);
  EXPECT_TRUE(a->gifImageView()->isAnimating());
  EXPECT_EQ(a->backgound()->bounds().size, cg::Size(42, 42));
  auto first = a->gifImageView()->animationImages[0];
  auto byName = kvxperformClassSelector("LoadingGifManager", "sharedManager");
  ASSERT_TRUE(byName);
  EXPECT_EQ(byName->objectAs<LoadingGifManager>(), a);
  EXPECT_TRUE(kvxperformSelector(byName->object(), ns::Value("show")));
  EXPECT_TRUE(kvxperformSelector(byName->object(), ns::Value("hide")));
  EXPECT_FALSE(a->backgound()->superview());
  EXPECT_EQ(a->gifImageView()->animationImages[0], first);
}

}  // namespace

namespace {

template <kvxsim::AccountOpeningSite Site>
struct ContainerOn : ScreenTest {
  kvxsim::Server sim;
  kvxsim::AccountOpeningPages pages{sim, Site};
  std::shared_ptr<QuvelWebViewController> page;
  std::shared_ptr<QuvelWebViewNavigationViewController> nav;
  std::optional<SiteSettings> settings;

  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_TRUE(sim.start()) << sim.lastError();
    settings.emplace(site(), "", site());
    camtest::useDemoCamera(true);
    QuvelWebViewController::forgetProgressForTesting();
  }
  void TearDown() override {
    // The call screen's notices have windows of their own.
    for (auto& a : ui::AlertView::visibleAlerts()) a->dismissWithClickedButtonIndex(-1, false);
    if (page && page->presentedViewController()) page->dismissViewControllerAnimated(false);
    if (nav && nav->presentedViewController()) nav->presentedViewController()->dismissViewControllerAnimated(false);
    if (nav && nav->presentingViewController()) nav->dismissViewControllerAnimated(false);
    UQChatControllerAC::drainTeardownsForTesting();
    page.reset();
    nav.reset();
    ScreenTest::TearDown();
  }
  std::string site() const { return "http://" + sim.address(); }
  // Met only by a failing case: the engine's first load took over 10 s on two cores that a
  // busy loop and a second engine program shared.
  bool until(const std::function<bool()>& pred, double seconds = 30) { return screen->until(pred, seconds); }
  bool loaded(const std::string& title) {
    return until([&] { return !page->webView()->isLoading() && page->webView()->title() == title; });
  }
  void open() {
    page = std::make_shared<QuvelWebViewController>();
    page->initWithUrl("/khweb/index.htm?channel=app");
    nav = std::make_shared<QuvelWebViewNavigationViewController>();
    nav->initWithRootViewController(page);
    screen->nav->presentViewController(nav, false);
    screen->driver.settle();
    ASSERT_TRUE(loaded(kvxsim::kSimKhIndexTitle));
  }
  // What the container's screens present (the navigation controller presents for its root).
  ui::ViewControllerPtr shown() {
    if (auto p = page->presentedViewController()) return p;
    return nav->presentedViewController();
  }
  const std::vector<std::string>& scripts() { return page->webView()->evaluatedScripts(); }
  std::string lastScript() { return scripts().empty() ? "" : scripts().back(); }
  void follow(const std::string& link) { page->webView()->followLink(link); screen->driver.settle(); }
};
using ContainerTest = ContainerOn<kvxsim::AccountOpeningSite::LinkTest>;
using OpeningFlowTest = ContainerOn<kvxsim::AccountOpeningSite::Brokerage>;

// The link of a page's element by its id, as a tap on it follows it.
std::string quvelHref(const std::string& html, const std::string& id) {
  size_t at = html.find("id=\"" + id + "\"");
  if (at == std::string::npos) return "";
  size_t open = html.rfind('<', at);
  size_t h = html.find("href=\"", open);
  if (h == std::string::npos) return "";
  h += 6;
  return html.substr(h, html.find('"', h) - h);
}

TEST_F(ContainerTest, StartAddressAgentAndRefreshAsTheServerSeesThem) {
  const uint64_t clearsBefore = ui::AppEvents::shared().urlCacheClears();
  open();
  auto seen = sim.httpRoutes().requests(kvxsim::kSimKhIndexPath);
  ASSERT_EQ(seen.size(), 1u);
  const std::string marker = "/PLWA/ZEDO/" + ns::Bundle::mainBundle()->shortVersionString();
  const std::string agent = seen[0].headers["user-agent"];
  ASSERT_GE(agent.size(), marker.size());
  EXPECT_EQ(agent.substr(agent.size() - marker.size()), marker);
  EXPECT_EQ(agent.find(marker), agent.size() - marker.size());  // once
  ASSERT_TRUE(seen[0].rawQuery);
  const std::string query = *seen[0].rawQuery;
  EXPECT_EQ(query.rfind("channel=app&ap=1&dd=", 0), 0u) << query;
  EXPECT_EQ(query.substr(query.size() - 11), "&av=2.1.007");
  EXPECT_EQ(seen[0].value("dd"), QXPhoneMessage::iphoneType() + "|" + dev::systemVersion() + "|" +
                                     QXPhoneMessage::getcarrierName().value_or("") + QXPhoneMessage::networktype());
  // The decision emptied the shared cache and left it without capacity.
  EXPECT_GT(ui::AppEvents::shared().urlCacheClears(), clearsBefore);
  EXPECT_EQ(ui::AppEvents::shared().sharedURLCache().memoryCapacity, 0);
  EXPECT_EQ(ui::AppEvents::shared().sharedURLCache().diskCapacity, 0);
  EXPECT_EQ(page->title(), kvxsim::kSimKhIndexTitle);
  screen->png("quvel-page");
  // The progress bar under the navigation bar, in its colour, once the page is in.
  auto shot = screen->driver.renderScreen(1);
  auto px = shot->pixelAtPoint(20, 65.5);
  EXPECT_NEAR(px.r, 24, 3);
  EXPECT_NEAR(px.g, 112, 3);
  EXPECT_NEAR(px.b, 210, 3);
  EXPECT_TRUE(screen->driver.findByText("返回"));
  EXPECT_TRUE(screen->driver.findByText("联系客服"));

  // Pull to refresh on the first page: the same start address 1.5 s later.
  page->refreshContr->beginRefreshing();
  screen->driver.advance(1.4);
  EXPECT_EQ(sim.httpRoutes().requestCount(kvxsim::kSimKhIndexPath), 1u);
  screen->driver.advance(0.2);
  ASSERT_TRUE(until([&] { return sim.httpRoutes().requestCount(kvxsim::kSimKhIndexPath) == 2; }));
  EXPECT_EQ(sim.httpRoutes().requests(kvxsim::kSimKhIndexPath)[1].rawQuery, seen[0].rawQuery);
  EXPECT_FALSE(page->refreshContr->isRefreshing());
  // A second container does not add the marker again.
  auto again = std::make_shared<QuvelWebViewController>();
  again->getNewAgent();
  std::string set = ns::UserDefaults::standardUserDefaults()->stringForKey(web::kUserAgentDefaultsKey).value_or("");
  EXPECT_EQ(set.find(marker), set.size() - marker.size());
}

TEST_F(ContainerTest, LinksAndTheirEffects) {
  open();
  const std::string index = page->webView()->URL();
  struct Case {
    std::string link;
    std::string script;  // the script the link makes run ("" for none)
  };
  const std::vector<Case> cases = {
      {"http://action:19999/?type=1", "functionNotFund('19999')"},
      {"http://action:20003/?", "getAllFunctionNo('3413;10050;10051;20001;20003')"},
      {"http://action:10051", "functionNotFund('10051')"},  // no "/" or "?": refused
      {"http://action:10050/?type=0&&hostUrl=/witness/queue?&&jsessionIdpram=S3413", ""},
      {"http://action:20001/?copyContent=KVX%E5%BC%80%E6%88%B7%26%E5%A5%96", ""},
  };
  for (const auto& c : cases) {
    const size_t before = scripts().size();
    follow(c.link);
    EXPECT_EQ(page->webView()->URL(), index) << c.link;
    if (c.script.empty()) EXPECT_EQ(scripts().size(), before) << c.link;
    else EXPECT_EQ(lastScript(), c.script) << c.link;
    EXPECT_FALSE(shown()) << c.link;
  }
  // 20001 without the chat app: copied, nothing opened.
  EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), "KVX开户&奖");
  EXPECT_TRUE(ui::URLOpener::shared().openedURLs().empty());

  // The video witness: the host without its "?", the session, the user type; the session's
  // "3413" does not close the screen.
  follow("http://action:10050/?type=1&&hostUrl=" + site() +
         "/witness/queue?&&jsessionIdpram=S3413&&userId=10001&&nickName=x&&orgId=0101&&userType=2");
  screen->driver.advance(0.6);
  auto call = std::dynamic_pointer_cast<UQChatControllerAC>(page->lastCall.lock());
  ASSERT_TRUE(call);
  EXPECT_EQ(call->hostUrl, site() + "/witness/queue;jsessionid=S3413?");
  EXPECT_EQ(call->userId, "10001");
  EXPECT_TRUE(nav->presentingViewController());
  if (auto by = call->presentingViewController()) by->dismissViewControllerAnimated(false);
  UQChatControllerAC::drainTeardownsForTesting();
  screen->driver.advance(0.5);

  // The capture sheet, then the automatic scan with the web view and the side.
  follow("http://action:10051/?type=1");
  screen->driver.advance(0.5);
  ASSERT_EQ(shown(), page->sheet) << (shown() ? shown()->className() : "none");
  std::vector<std::string> titles;
  for (auto& a : page->sheet->actions()) titles.push_back(a->title);
  EXPECT_EQ(titles, (std::vector<std::string>{"自动扫描(推荐)", "手动拍照", "从手机相册选择", "取消"}));
  screen->png("quvel-sheet");
  page->sheet->dismissViewControllerAnimated(false);
  screen->driver.advance(0.5);
  page->captureChoice(0);
  EXPECT_EQ(nav->topViewController(), page->autoVC);
  EXPECT_EQ(page->autoVC->positivePic(), "1");
  EXPECT_EQ(page->autoVC->webView(), page->webView());
  EXPECT_EQ(page->navigationItem()->backBarButtonItem->title, "返回");
  nav->popViewControllerAnimated(false);
  // Camera refused: the settings page, and the still shot all the same.
  kits::CaptureDevice::setAuthorizationForTesting(kits::CameraAuthorization::Denied);
  ui::URLOpener::shared().registerScheme("app-settings");
  page->captureChoice(1);
  EXPECT_EQ(nav->topViewController(), page->cameraVC);
  ASSERT_FALSE(ui::URLOpener::shared().openedURLs().empty());
  EXPECT_EQ(ui::URLOpener::shared().openedURLs().back(), "app-settings:");
  nav->popViewControllerAnimated(false);
  kits::CaptureDevice::setAuthorizationForTesting(kits::CameraAuthorization::Authorized);

  // 20001 with the chat app: opened, and the reward page loads.
  ui::URLOpener::shared().registerScheme("weixin");
  follow("http://action:20001/?copyContent=abc");
  EXPECT_EQ(ui::URLOpener::shared().openedURLs().back(), "weixin://");
  EXPECT_EQ(page->url, site() + kQuvelRewardPath);
  ASSERT_TRUE(loaded(kvxsim::kSimKhRewardTitle));

  // 3413 closes the screen.
  follow(site() + "/khweb/index.htm?channel=app");
  ASSERT_TRUE(loaded(kvxsim::kSimKhIndexTitle));
  follow("http://action:3413/?");
  screen->driver.advance(0.5);
  EXPECT_FALSE(nav->presentingViewController());
}

// The brokerage's own flow as the demo serves it: identity, both ID-card sides through the
// capture sheet, the video witness and its verdict, the result and 完成 closing the screen;
// no page of it is the link test.
TEST_F(OpeningFlowTest, TheStepsOfTheFlowCallTheNativeFunctions) {
  open();
  auto served = [&](const char* path) { return sim.httpRoutes().requestCount(path); };
  const std::string index = kvxsim::AccountOpeningPages::flowPage(kvxsim::kSimKhIndexPath);
  for (const std::string& path : {std::string(kvxsim::kSimKhIndexPath), std::string(kvxsim::kSimKhIdCardPath),
                                  std::string(kvxsim::kSimKhWitnessPath), std::string(kvxsim::kSimKhResultPath)}) {
    const std::string html = kvxsim::AccountOpeningPages::flowPage(path);
    for (const char* test : {"等待 App 的回调", "未列出的功能号", "khShow"}) EXPECT_EQ(html.find(test), std::string::npos) << path;
  }
  screen->png("quvel-flow-identity");
  follow(site() + quvelHref(index, "next"));
  ASSERT_TRUE(loaded("上传身份证"));
  EXPECT_EQ(served(kvxsim::kSimKhIdCardPath), 1u);
  const std::string idcard = kvxsim::AccountOpeningPages::flowPage(kvxsim::kSimKhIdCardPath);
  for (const char* side : {"front", "back"}) {
    follow(quvelHref(idcard, side));
    screen->driver.advance(0.5);
    ASSERT_EQ(shown(), page->sheet) << side;
    EXPECT_EQ(page->sheet->actions().front()->title, "自动扫描(推荐)");
    page->sheet->dismissViewControllerAnimated(false);
    screen->driver.advance(0.5);
  }
  follow(site() + quvelHref(idcard, "next"));
  ASSERT_TRUE(loaded("视频见证"));
  const std::string witness = kvxsim::AccountOpeningPages::flowPage(kvxsim::kSimKhWitnessPath);
  follow(quvelHref(witness, "witness"));
  screen->driver.advance(0.6);
  auto call = std::dynamic_pointer_cast<UQChatControllerAC>(page->lastCall.lock());
  ASSERT_TRUE(call);
  EXPECT_EQ(call->hostUrl, "/witness/queue;jsessionid=DEMO01?");
  EXPECT_EQ(call->userId, "10001");
  if (auto by = call->presentingViewController()) by->dismissViewControllerAnimated(false);
  UQChatControllerAC::drainTeardownsForTesting();
  screen->driver.advance(0.5);
  page->jqChatDelegateResult("SYS:0|见证通过|x", "10001", false, "-1");
  EXPECT_EQ(lastScript(), "kvxqrcodescanresult('SYS:0','见证通过')");
  follow(site() + quvelHref(witness, "next"));
  ASSERT_TRUE(loaded("提交结果"));
  const std::string result = kvxsim::AccountOpeningPages::flowPage(kvxsim::kSimKhResultPath);
  follow(quvelHref(result, "done"));
  screen->driver.advance(0.5);
  EXPECT_FALSE(nav->presentingViewController());
}

// The progress of the flow: 关闭 in the middle asks first (取消 stays); 返回 from the result
// gives the witness page its verdict again and the ID-card page both pictures and the read
// fields; opened again, the flow is at the step shown last, the results there given again;
// 完成 ends the flow, and it starts afresh.
TEST_F(OpeningFlowTest, TheFlowKeepsItsStepsThroughBackAndClose) {
  for (bool engine : {false, true}) {
    SCOPED_TRACE(engine ? "engine" : "headless");
    if (engine && !web::WebView::engineAvailable()) continue;
    QuvelWebViewController::setHeadlessPagesForTesting(!engine);
    QuvelWebViewController::forgetProgressForTesting();
    open();
    const std::string index = kvxsim::AccountOpeningPages::flowPage(kvxsim::kSimKhIndexPath);
    const std::string idcard = kvxsim::AccountOpeningPages::flowPage(kvxsim::kSimKhIdCardPath);
    const std::string witness = kvxsim::AccountOpeningPages::flowPage(kvxsim::kSimKhWitnessPath);
    follow(site() + quvelHref(index, "next"));
    ASSERT_TRUE(loaded("上传身份证"));
    // Pictures long enough for the page to show them.
    const std::string picture(120, 'A');
    const std::string front =
        "getImageByOCR(\"" + picture + "\",\"0\",\"{'custname':'张三','idno':'990101200001010011'}\")";
    const std::string back = "getImage('" + picture + "','1')";
    auto pageText = [&](const std::string& js) { return page->webView()->stringByEvaluatingJavaScriptFromString(js); };
    for (const auto& [side, script] : {std::pair<std::string, std::string>{"0", front}, {"1", back}}) {
      follow(quvelHref(idcard, side == "0" ? "front" : "back"));
      screen->driver.advance(0.5);
      ASSERT_EQ(shown(), page->sheet);
      page->sheet->pressAction(side == "0" ? 0 : 1);
      screen->driver.advance(0.5);
      page->ImageByOCR(script);  // as the capture screen answers
      nav->popViewControllerAnimated(false);
      screen->driver.settle();
    }
    follow(site() + quvelHref(idcard, "next"));
    ASSERT_TRUE(loaded("视频见证"));
    page->jqChatDelegateResult("SYS:0|见证通过", "10001", false, "-1");
    const std::string verdict = "kvxqrcodescanresult('SYS:0','见证通过')";
    follow(site() + quvelHref(witness, "next"));
    ASSERT_TRUE(loaded("提交结果"));
    auto ranSince = [&](size_t from, const std::string& script) {
      return std::find(scripts().begin() + static_cast<long>(from), scripts().end(), script) != scripts().end();
    };

    // 返回 from the result: the verdict again; 返回 once more: both pictures again.
    size_t before = scripts().size();
    page->customBackItemClicked();
    ASSERT_TRUE(loaded("视频见证"));
    EXPECT_TRUE(ranSince(before, verdict));
    EXPECT_FALSE(ranSince(before, back));
    before = scripts().size();
    page->customBackItemClicked();
    ASSERT_TRUE(loaded("上传身份证"));
    EXPECT_TRUE(ranSince(before, front));
    EXPECT_TRUE(ranSince(before, back));
    EXPECT_FALSE(ranSince(before, verdict));

    // 关闭 asks; 取消 keeps the screen, 确定 closes it.
    page->closeItemClicked();
    screen->driver.advance(0.5);
    ASSERT_TRUE(page->closeQuestion);
    ASSERT_EQ(shown(), page->closeQuestion);
    EXPECT_EQ(page->closeQuestion->message, kQuvelCloseQuestion);
    screen->png("quvel-flow-close-asks");
    page->closeQuestion->pressAction(0);
    screen->driver.advance(0.5);
    EXPECT_TRUE(nav->presentingViewController());
    page->closeItemClicked();
    screen->driver.advance(0.5);
    page->closeQuestion->pressAction(1);
    screen->driver.advance(0.5);
    EXPECT_FALSE(nav->presentingViewController());

    // Opened again after a new start of the app (what memory held is gone; the home keeps it,
    // the owner's alone): at the ID-card step with both pictures.
    page.reset();
    nav.reset();
    const std::string kept = ns::appendingPathComponent(ns::libraryDirectory(), "kvxAccountOpeningProgress.json");
    struct stat st {};
    ASSERT_EQ(::stat(kept.c_str(), &st), 0) << "the progress is not in the home";
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Kept without the site's origin: the demo site's port is new at the next start.
    EXPECT_EQ(ns::readFileText(kept).value_or("").find(site()), std::string::npos);
    QuvelWebViewController::reloadProgressForTesting();
    page = std::make_shared<QuvelWebViewController>();
    page->initWithUrl("/khweb/index.htm?channel=app");
    nav = std::make_shared<QuvelWebViewNavigationViewController>();
    nav->initWithRootViewController(page);
    screen->nav->presentViewController(nav, false);
    screen->driver.settle();
    ASSERT_TRUE(loaded("上传身份证"));
    EXPECT_TRUE(ranSince(0, front));
    EXPECT_TRUE(ranSince(0, back));
    if (engine) {
      EXPECT_TRUE(until([&] { return pageText("document.getElementById('name').textContent") == "张三"; }));
      EXPECT_EQ(pageText("document.getElementById('back').getAttribute('data-state')"), "taken");
      EXPECT_EQ(pageText("document.getElementById('next').className"), "btn");
      screen->png("quvel-flow-reopened-at-idcard");
    }
    // On to the end: the verdict is there for the witness step, and 完成 ends the flow.
    follow(site() + quvelHref(idcard, "next"));
    ASSERT_TRUE(loaded("视频见证"));
    EXPECT_EQ(lastScript(), verdict);
    follow(site() + kvxsim::kSimKhResultPath);
    ASSERT_TRUE(loaded("提交结果"));
    follow(quvelHref(kvxsim::AccountOpeningPages::flowPage(kvxsim::kSimKhResultPath), "done"));
    screen->driver.advance(0.5);
    EXPECT_FALSE(nav->presentingViewController());
    EXPECT_FALSE(ns::FileManager::fileExists(kept)) << "the pictures stay after the flow is done";
    page.reset();
    nav.reset();
    open();  // the start page, nothing given
    EXPECT_TRUE(scripts().empty());
    page->webView()->stopLoading();
    page.reset();
    nav.reset();
  }
}

// Kept progress the app cannot read (cut short by a full disk, say) is a fresh flow, not a
// failure; the next step taken writes a sound file again.
TEST_F(OpeningFlowTest, UnreadableKeptProgressStartsTheFlowAfresh) {
  QuvelWebViewController::setHeadlessPagesForTesting(true);
  const std::string kept = ns::appendingPathComponent(ns::libraryDirectory(), "kvxAccountOpeningProgress.json");
  for (const char* body : {"{\"http://x/khweb/index.htm\": {\"reached\": ", "[1, 2]", "{\"k\": {\"results\": 7}}"}) {
    SCOPED_TRACE(body);
    ASSERT_TRUE(ns::FileManager::createDirectory(ns::libraryDirectory()));
    ASSERT_TRUE(ns::writeFile(kept, std::string_view(body)));
    QuvelWebViewController::reloadProgressForTesting();
    open();
    ASSERT_TRUE(loaded(kvxsim::kSimKhIndexTitle));
    EXPECT_TRUE(scripts().empty());
    follow(site() + quvelHref(kvxsim::AccountOpeningPages::flowPage(kvxsim::kSimKhIndexPath), "next"));
    ASSERT_TRUE(loaded("上传身份证"));
    auto text = ns::readFileText(kept);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find(kvxsim::kSimKhIdCardPath), std::string::npos) << *text;
    page->webView()->stopLoading();
    page.reset();
    nav.reset();
    QuvelWebViewController::forgetProgressForTesting();
  }
}

// The ID-card step goes on only with both sides and the name and number read from them:
// 下一步 says what is missing and stays, as long as it is missing.
TEST_F(OpeningFlowTest, TheIdStepAsksForTheNameAndNumberBeforeGoingOn) {
  if (!web::WebView::engineAvailable()) GTEST_SKIP() << "no display: the engine does not run";
  QuvelWebViewController::setHeadlessPagesForTesting(false);
  QuvelWebViewController::forgetProgressForTesting();
  open();
  follow(site() + kvxsim::kSimKhIdCardPath);
  ASSERT_TRUE(loaded("上传身份证"));
  auto js = [&](const std::string& script) { return page->webView()->stringByEvaluatingJavaScriptFromString(script); };
  const std::string picture(120, 'A');
  struct Step {
    const char* name;
    std::string given;  // the script the app runs in the page first ("" none)
    const char* note;   // what 下一步 then says ("" it goes on)
  } steps[] = {
      {"nothing taken", "", "请拍摄身份证人像面和国徽面"},
      {"the emblem side alone", "getImage('" + picture + "','1')", "请拍摄身份证人像面和国徽面"},
      {"the portrait side without fields", "getImage('" + picture + "','0')",
       "未识别出姓名和证件号码，请重新拍摄人像面"},
      {"a name without a number", "getImageByOCR(\"" + picture + "\",\"0\",\"{'custname':'样例'}\")",
       "未识别出姓名和证件号码，请重新拍摄人像面"},
      {"the name and the number",
       "getImageByOCR(\"" + picture + "\",\"0\",\"{'custname':'样例','idno':'990101200001010011'}\")", ""},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    if (!step.given.empty()) js(step.given);
    js("document.getElementById('next').click()");
    if (*step.note) {
      EXPECT_TRUE(until([&] { return js("document.getElementById('note').textContent") == step.note; }))
          << js("document.getElementById('note').textContent");
      EXPECT_EQ(js("document.getElementById('next').className"), "btn wait");
      EXPECT_EQ(page->webView()->title(), "上传身份证");
    } else {
      EXPECT_TRUE(loaded("视频见证"));
    }
  }
}

// The same pages in the web engine: each step draws its own texts, the brokerage's look.
TEST_F(OpeningFlowTest, TheStepsDrawInTheEngine) {
  if (!web::WebView::engineAvailable()) GTEST_SKIP() << "no display: the engine does not run";
  QuvelWebViewController::setHeadlessPagesForTesting(false);
  open();
  auto text = [&] { return page->webView()->stringByEvaluatingJavaScriptFromString("document.body.innerText"); };
  const struct {
    const char* path;
    const char* title;
    const char* shows;
    const char* png;
  } steps[] = {
      {"", kvxsim::kSimKhIndexTitle, "欢迎在线开户", "quvel-flow-1-identity"},
      {kvxsim::kSimKhIdCardPath, "上传身份证", "拍摄人像面", "quvel-flow-2-idcard"},
      {kvxsim::kSimKhWitnessPath, "视频见证", "开始视频见证", "quvel-flow-3-witness"},
      {kvxsim::kSimKhResultPath, "提交结果", "开户申请已提交", "quvel-flow-4-result"},
  };
  for (const auto& st : steps) {
    if (*st.path) {
      follow(site() + st.path);
      ASSERT_TRUE(loaded(st.title)) << st.path;
    }
    ASSERT_TRUE(until([&] { return text().find(st.shows) != std::string::npos; })) << st.title;
    EXPECT_EQ(text().find("等待 App 的回调"), std::string::npos);
    screen->driver.advance(0.3);
    screen->png(st.png);
  }
}

// The account-opening site refused (nothing listens) or gone after the first page: the
// network notice in the app's words, headless and in the engine.
TEST_F(OpeningFlowTest, AnUnreachableSiteSaysSoInTheAppsWords) {
  for (bool engine : {false, true}) {
    SCOPED_TRACE(engine ? "engine" : "headless");
    if (engine && !web::WebView::engineAvailable()) continue;
    QuvelWebViewController::setHeadlessPagesForTesting(!engine);
    uint16_t port = 0;
    const int fd = net::testing::listenLoopback(1, &port);
    ::close(fd);
    page = std::make_shared<QuvelWebViewController>();
    page->initWithUrl("http://127.0.0.1:" + std::to_string(port) + "/khweb/index.htm?channel=app");
    nav = std::make_shared<QuvelWebViewNavigationViewController>();
    nav->initWithRootViewController(page);
    screen->nav->presentViewController(nav, false);
    ASSERT_TRUE(until([&] {
      screen->driver.settle();
      return screen->driver.findByText(kQuvelNetworkError) != nullptr;
    }));
    screen->png(engine ? "quvel-unreachable-engine" : "quvel-unreachable");
    // The notice fades; the page says it still, also after a tap on it asked again.
    screen->driver.advance(3);
    screen->driver.settle();
    ASSERT_TRUE(page->failedNote());
    EXPECT_FALSE(page->failedNote()->isHidden());
    EXPECT_EQ(page->failedNote()->titleForState(ui::ControlStateNormal).value_or(""), kQuvelLoadFailedNote);
    screen->driver.tap(page->failedNote().get());
    ASSERT_TRUE(until([&] {
      screen->driver.settle();
      return !page->failedNote()->isHidden();
    }));
    screen->nav->dismissViewControllerAnimated(false);
    screen->driver.advance(3);
    page.reset();
    nav.reset();
  }
}

// The site takes the next step's request and never answers: once it has not begun to answer
// in time (kQuvelAnswerTimeoutSeconds of the test clock) the network notice in the app's
// words, the page before stays, the answer sent after all is not shown, and the failure
// note's retry loads the step asked for; headless and in the engine.
TEST_F(OpeningFlowTest, ASilentSiteSaysSoAfterTheTimeOutAndItsLateAnswerIsIgnored) {
  for (bool engine : {false, true}) {
    SCOPED_TRACE(engine ? "engine" : "headless");
    if (engine && !web::WebView::engineAvailable()) continue;
    QuvelWebViewController::setHeadlessPagesForTesting(!engine);
    QuvelWebViewController::forgetProgressForTesting();  // the first run left the flow at its step
    open();
    const std::string index = kvxsim::AccountOpeningPages::flowPage(kvxsim::kSimKhIndexPath);
    // An address of its own, so the engine has no copy of the step from an earlier test.
    std::string next = site() + quvelHref(index, "next");
    next += std::string(next.find('?') == std::string::npos ? "?" : "&") + "silent=" + (engine ? "engine" : "headless");
    const size_t asked = sim.httpRoutes().requestCount(kvxsim::kSimKhIdCardPath);
    const size_t sentBefore = sim.httpRoutes().holds().sent(kvxsim::kSimKhIdCardPath);
    auto held = sim.httpRoutes().hold(kvxsim::kSimKhIdCardPath);
    follow(next);
    // The engine needs the main loop to get its request out: serve it while waiting, with the
    // test clock standing (the time-out counts from the load's start).
    ASSERT_TRUE(gcd::runMainLoopUntil([&] { return sim.httpRoutes().holds().held(kvxsim::kSimKhIdCardPath) >= 1; },
                                      std::chrono::seconds(10)));
    screen->driver.advance(kQuvelAnswerTimeoutSeconds - 1);
    EXPECT_FALSE(screen->driver.findByText(kQuvelNetworkError)) << "told before the time-out";
    screen->driver.advance(1.5);
    ASSERT_TRUE(until([&] { return screen->driver.findByText(kQuvelNetworkError) != nullptr; }));
    EXPECT_TRUE(until([&] { return !page->webView()->isLoading(); }));  // the engine stops on its own time
    screen->png(engine ? "quvel-silent-engine" : "quvel-silent");

    held.release();
    ASSERT_TRUE(sim.httpRoutes().holds().waitForSent(kvxsim::kSimKhIdCardPath, sentBefore + 1, std::chrono::seconds(10)));
    screen->driver.advance(3);  // the notice fades
    gcd::drainMainQueue();
    EXPECT_EQ(page->webView()->title(), kvxsim::kSimKhIndexTitle);
    EXPECT_FALSE(page->webView()->isLoading());

    // The note's retry asks for the step again, and it loads; 关闭 (once confirmed) leaves
    // the screen.
    auto* retry = screen->driver.findByText(kQuvelLoadFailedNote);
    ASSERT_TRUE(retry);
    screen->driver.tap(retry);
    ASSERT_TRUE(loaded("上传身份证"));
    EXPECT_EQ(sim.httpRoutes().requestCount(kvxsim::kSimKhIdCardPath), asked + 2);
    page->closeItemClicked();
    screen->driver.advance(0.5);
    ASSERT_TRUE(page->closeQuestion);
    page->closeQuestion->pressAction(1);
    screen->driver.advance(0.5);
    EXPECT_FALSE(nav->presentingViewController());
    page.reset();
    nav.reset();
  }
}

TEST_F(ContainerTest, PagesOfOtherHostsGetNoActions) {
  settings.emplace("https://kh.kvx.example", "", site());
  page = std::make_shared<QuvelWebViewController>();
  page->initWithUrl(site() + "/khweb/index.htm?channel=app");
  nav = std::make_shared<QuvelWebViewNavigationViewController>();
  nav->initWithRootViewController(page);
  screen->nav->presentViewController(nav, false);
  ASSERT_TRUE(loaded(kvxsim::kSimKhIndexTitle));
  follow("http://action:20003/?");
  follow("http://action:10051/?type=1");
  EXPECT_TRUE(scripts().empty());
  EXPECT_FALSE(shown());
}

// The account-opening pages never lead the container to another port of this machine,
// however they spell it (its cookie host among them).
TEST_F(ContainerTest, PagesLeadToNoOtherPortOfThisMachine) {
  web::testing::NoAppPagesScope noAppPages;
  web::testing::ConfiguredServersScope configured({site()});  // as the app's rule names the opening site
  std::atomic<int> reached{0};
  net::testing::LoopbackServer listener([&](int) { ++reached; });
  open();
  const std::string index = page->webView()->URL();
  for (const std::string& to : web::testing::localSpellings(std::to_string(listener.port()), "/kh.html")) {
    const uint64_t before = page->webView()->refusedNavigations();
    follow(to);
    EXPECT_EQ(page->webView()->refusedNavigations(), before + 1) << to;
    EXPECT_EQ(page->webView()->URL(), index) << to;
  }
  EXPECT_EQ(reached, 0);
}

// A frame of another site inside an account-opening page is not that page: its action
// links (a tap and a script) are refused, while the page's own link beside it still runs.
TEST_F(ContainerTest, AnOutsideFrameInAnOpeningPageGetsNoActions) {
  if (!web::WebView::engineAvailable()) GTEST_SKIP() << "no display: the engine does not run";
  QuvelWebViewController::setHeadlessPagesForTesting(false);
  std::mutex m;
  size_t refused = 0;
  ns::setLogSink([&](std::string_view line) {
    std::lock_guard<std::mutex> l(m);
    if (line.find("action link of a page or frame outside") != std::string_view::npos) ++refused;
  });
  struct SinkReset {
    ~SinkReset() { ns::setLogSink({}); }
  } sinkReset;
  web::testing::PageServer outside;
  outside.page("/tap.html", R"(<html><body><a id="e" href="http://action:20003/?">e</a><script>
document.getElementById('e').click();</script></body></html>)");
  outside.page("/script.html", "<html><body><script>location.href = 'http://action:20003/?';</script></body></html>");
  open();
  page->webView()->loadHTMLString("<html><head><title>framed</title></head><body><a id=\"own\" href=\"http://action:20003/?\">own</a>"
                                  "<iframe src=\"" + outside.url("/tap.html") + "\"></iframe><iframe src=\"" +
                                  outside.url("/script.html") + "\"></iframe></body></html>",
                                  site() + "/khweb/framed.htm");
  ASSERT_TRUE(loaded("framed"));
  ASSERT_TRUE(until([&] {
    std::lock_guard<std::mutex> l(m);
    return refused >= 2;
  })) << "the frames' action links never reached the container";
  for (const auto& sc : scripts()) EXPECT_EQ(sc.find("getAllFunctionNo"), std::string::npos) << sc;
  EXPECT_FALSE(shown());
  page->webView()->evaluateJavaScript("document.getElementById('own').click()");
  EXPECT_TRUE(until([&] { return lastScript().rfind("getAllFunctionNo(", 0) == 0; })) << lastScript();
}

TEST_F(ContainerTest, AlbumPictureVerdictsAndScriptsAsLiterals) {
  open();
  follow("http://action:10051/?type=1'");
  screen->driver.advance(0.5);
  ASSERT_EQ(shown(), page->sheet);
  page->sheet->pressAction(2);
  screen->driver.advance(0.6);
  ASSERT_EQ(shown(), page->imagePickerController);
  EXPECT_FALSE(page->imagePickerController->allowsEditing);
  // A photo that is no card (a portrait photo of the back camera: landscape pixels tagged
  // right) is told so and reaches the page in no form.
  camtest::DemoReader reader;
  ui::ImagePickerMediaInfo info;
  info.mediaType = ui::kImagePickerMediaTypeImage;
  info.originalImage = cg::Image::withColor(cg::Color::rgb255(10, 200, 10), {80, 60})->withOrientation(cg::ImageOrientation::Right, 1);
  const size_t before = scripts().size();
  page->imagePickerController->finishPickingForTesting(info);
  screen->driver.advance(0.6);
  ASSERT_TRUE(page->albumRefusal);
  EXPECT_EQ(shown(), page->albumRefusal);
  EXPECT_EQ(page->albumRefusal->message, kvxIDCardNotFoundText);
  EXPECT_EQ(scripts().size(), before);
  page->albumRefusal->pressAction(0);
  screen->driver.advance(0.6);
  // A photo of the card is read: the editor shows what it read, its 核对无误 sends the
  // picture with the fields, the side text inside its literal.
  page->sheet->pressAction(2);
  screen->driver.advance(0.6);
  // (The side text "1'" is no emblem side: the portrait side is asked for.)
  info.originalImage = kvxIDCardDemo::picture(false);
  ASSERT_TRUE(info.originalImage);
  page->imagePickerController->finishPickingForTesting(info);
  screen->driver.advance(0.6);
  auto editor =
      std::dynamic_pointer_cast<ISIDReaderResultViewController>(page->navigationController()->topViewController());
  ASSERT_TRUE(editor);
  screen->driver.advance(1);
  ASSERT_TRUE(editor->nameText);
  EXPECT_EQ(editor->nameText->text(), "样例");
  screen->driver.tap(editor->comfiBtn.get());
  screen->driver.advance(1);
  EXPECT_EQ(page->navigationController()->topViewController(), page);
  ASSERT_EQ(lastScript().rfind("getImageByOCR(\"", 0), 0u) << lastScript().substr(0, 40);
  EXPECT_NE(lastScript().find("," + kvxJSStringLiteral("1'", '"') + ","), std::string::npos);
  EXPECT_NE(lastScript().find("990101200001010011"), std::string::npos);
  std::string base64 = lastScript().substr(15, lastScript().find('"', 15) - 15);
  auto jpeg = kvxdataFromBase64String(base64);
  ASSERT_TRUE(jpeg);
  auto picture = cg::Image::fromData(*jpeg);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->size(), cg::Size(702, 540));

  const std::vector<std::pair<std::string, std::string>> verdicts = {
      {"SYS:0|见证通过|x", "kvxqrcodescanresult('SYS:0','见证通过')"},
      {"见证通过", "kvxqrcodescanresult('','见证通过')"},
      {"SYS:1|it's');alert(1);('", "kvxqrcodescanresult('SYS:1','it\\'s\\');alert(1);(\\'')"},
  };
  for (const auto& [result, script] : verdicts) {
    page->jqChatDelegateResult(result, "10001", false, "-1");
    EXPECT_EQ(lastScript(), script);
  }
  page->connectItemClicked();
  EXPECT_EQ(lastScript(), "contactService()");
  page->ImageByOCR("getImageByOCR('a','1','{}')");
  EXPECT_EQ(lastScript(), "getImageByOCR('a','1','{}')");
}

TEST_F(ContainerTest, TitlesFailuresBarItemsAndSnapshots) {
  open();
  ASSERT_EQ(page->snapShotsArray.size(), 1u);
  {
    // The status strip over the dark bar is dark too, no white band.
    auto bmp = screen->driver.renderScreen(1);
    const cg::Pixel strip = bmp->pixelAt(187, 5);
    EXPECT_LT(int(strip.r) + int(strip.g) + int(strip.b), 3 * 100);
  }
  EXPECT_EQ(page->navigationItem()->leftBarButtonItems.size(), 1u);
  follow(site() + "/khweb/title11.htm");
  ASSERT_TRUE(loaded(kvxsim::kSimKhTitle11));
  EXPECT_EQ(page->title(), "开户资料填写与确认…");
  // The bar shows the whole shortened title beside 返回, 关闭 and 联系客服; it cuts no more.
  screen->driver.settle();
  nav->navigationBar()->layoutSubviews();
  ASSERT_EQ(nav->navigationBar()->titleLabel()->text(), "开户资料填写与确认…");
  EXPECT_FALSE(nav->navigationBar()->titleLabel()->isTruncated());
  screen->png("quvel-long-title");
  EXPECT_EQ(page->snapShotsArray.size(), 2u);
  EXPECT_EQ(page->navigationItem()->leftBarButtonItems.size(), 3u);
  EXPECT_EQ(page->navigationItem()->leftBarButtonItems[0]->width, -6.5);
  EXPECT_FALSE(nav->interactivePopGestureRecognizer()->isEnabled());
  // The same address again, and about:blank, add no snapshot.
  page->pushCurrentSnapshotViewWithRequest(web::URLRequest(site() + "/khweb/title11.htm"));
  page->pushCurrentSnapshotViewWithRequest(web::URLRequest("about:blank"));
  EXPECT_EQ(page->snapShotsArray.size(), 2u);

  // A pan 51 points from the edge starts no swipe.
  auto* web = page->webView().get();
  const double y = 300;

  auto t = screen->driver.touchDown({51, y});
  for (double x = 61; x <= 200; x += 20) screen->driver.touchMove(t, {x, y});
  EXPECT_FALSE(page->isSwipingBack);
  screen->driver.touchUp(t);
  screen->driver.advance(0.3);
  // From the edge, held half-way: the dimming at (w - d) / w.
  const double w = page->view()->bounds().size.width;
  t = screen->driver.touchDown({20, y});
  for (double x = 40; x < 20 + w / 2; x += 20) screen->driver.touchMove(t, {x, y});
  screen->driver.touchMove(t, {20 + w / 2, y});
  ASSERT_TRUE(page->isSwipingBack);
  EXPECT_NEAR(page->swipingBackgoundView->alpha(), 0.5, 0.01);
  EXPECT_NEAR(page->currentSnapShotView->center().x, w, 0.01);
  EXPECT_NEAR(page->prevSnapShotView->center().x, w / 2 - 30, 0.01);
  screen->png("quvel-swipe-half");
  screen->driver.touchUp(t);
  screen->driver.advance(0.3);
  EXPECT_FALSE(page->isSwipingBack);
  ASSERT_TRUE(loaded(kvxsim::kSimKhIndexTitle));
  EXPECT_EQ(page->snapShotsArray.size(), 1u);
  EXPECT_FALSE(web->canGoBack());

  // A failed load shows the network notice; a cancelled one does not.
  const size_t toasts = screen->driver.findAllByClass("ToastView").size();
  page->didFailLoadWithError(*web, {web::kWebErrorCancelled, "cancelled", ""});
  EXPECT_EQ(screen->driver.findAllByClass("ToastView").size(), toasts);
  page->didFailLoadWithError(*web, {-1004, "refused", ""});
  EXPECT_TRUE(screen->driver.findByText(kQuvelNetworkError));
}

}  // namespace
