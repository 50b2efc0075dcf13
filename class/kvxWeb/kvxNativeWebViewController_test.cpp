// The bare site page screen with a headless page view: the file of the local site loaded
// once laid out, its one bridge function, and paths that would leave the site folder.
#include "kvxNativeWebViewController.h"

#include "kvxWebScreenSimSupport_test.h"

#include <gtest/gtest.h>

#include "foundation/FileManager.h"
#include "foundation/URL.h"
#include "kvxHttpPrivate.h"

namespace {

struct NativePageTest : kvxwebtest::ScreenOnSimTest {
  std::shared_ptr<kvxNativeWebViewController> native = std::make_shared<kvxNativeWebViewController>();
  bool nativeLoaded() {
    return until([&] { return native->webView && !native->webView->isLoading() && !native->webView->URL().empty(); });
  }
};

TEST_F(NativePageTest, ASiteFileLoadsOnceLaidOutWithTheBridgeFunction) {
  const std::string file = kvxHttpfilePathSite("native/a.htm");
  ns::FileManager::createDirectory(ns::deletingLastPathComponent(file), true);
  ASSERT_TRUE(ns::writeFile(file, std::string_view("<html><head><title>原生</title></head><body>n</body></html>"), true));
  native->nsURL = "native/a.htm";
  native->LoadWebURL("native/a.htm");  // as the router does, before the screen is shown
  EXPECT_FALSE(native->webView);
  showScreen(native, true);
  ASSERT_TRUE(nativeLoaded());
  EXPECT_EQ(native->webView->URL(), ns::URL::fileURLWithPath(file).absoluteString());
  EXPECT_DOUBLE_EQ(native->webView->frame().origin.y, native->kvxTitleView()->frame().maxY());
  ASSERT_TRUE(native->webView->scriptFunction("", "kvxCallNativeFuctionFromWeb"));
  EXPECT_FALSE(native->webView->scriptFunction("MyWebView", "kvxCallNativeFuctionFromWeb"));
  png("native_page");
}

TEST_F(NativePageTest, PathsOutsideTheSiteLoadNothing) {
  showScreen(native, true);
  ASSERT_TRUE(native->webView);
  for (const char* bad : {"../x.htm", "/etc/passwd", "a/../../x.htm", ""}) {
    native->LoadWebURL(bad);
    screen.driver.settle();
    EXPECT_TRUE(native->webView->URL().empty()) << bad;
  }
}

TEST(NativePageScreens, KnownByName) {
  kvxRegistryScope scope;
  kvxRegisterNativeWebViewController();
  EXPECT_TRUE(std::dynamic_pointer_cast<kvxNativeWebViewController>(kvxCreateObject("kvxNativeWebViewController")));
  EXPECT_TRUE(std::dynamic_pointer_cast<kvxUIChaoGenWebViewController>(kvxCreateObject("kvxUIChaoGenWebViewController")));
}

}  // namespace
