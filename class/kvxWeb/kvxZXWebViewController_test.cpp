// The information tab through the test driver on the test clock: the columns of the item
// file (or the built-in four), the tab widths, pages loaded when first shown and sent back
// to their start when shown again, and the column editor, with headless page views.
#include "kvxZXWebViewController.h"

#include "kvxWebScreenTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "foundation/FileManager.h"
#include "kvxAppRoutes.h"
#include "kvxBase64.h"
#include "kvxHttpPrivate.h"
#include "kvxMobileInitParams.h"
#include "kvxMineViewController.h"
#include "kvxResourcePath.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxTestBundle.h"
#include "kvxUINavigationController.h"
#include "kvx_test_queues.h"
#include "kvx_testing.h"
#include "kvxlocalHTTPServer.h"
#include "ui/TestSupport_test.h"

namespace {

const bool kZXResets = kvx::testing::registerReset("kvxZXWebViewController", [] {
  kvxUINavigationController::resetForTests();
  kvxResetAppRoutesForTests();
  kvxMobileInitParams::resetForTests();
});

struct ZXTest : kvxWebScreenTest {
  std::shared_ptr<kvxZXWebViewController> zx;

  void SetUp() override {
    kvxWebScreenTest::SetUp();
    kvxMobileInitParams::getShareInstance()->setG_bEncodeHttp(false);
  }
  static void writeItems(const std::string& text, bool encipher = false) {
    const std::string path = kvxHttpfilePathSite(kvxZXItemFileName);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ns::Data bytes(text.begin(), text.end());
    if (encipher) bytes = kvxEncryptData(bytes, kvxZXItemFileName);
    ASSERT_TRUE(ns::writeFile(path, bytes, true));
  }
  void show() {
    zx = std::make_shared<kvxZXWebViewController>();
    showScreen(zx);
  }
  // Another screen pushed over it and popped: it appears again.
  void showAgain() {
    nav->pushViewController(std::make_shared<KVXUIBaseViewController>(), false);
    screen.driver.advance(0.5);
    nav->popViewControllerAnimated(false);
    screen.driver.advance(0.5);
  }
  std::vector<std::string> titles() const {
    std::vector<std::string> out;
    for (const auto& item : zx->ayData) out.push_back(item.find("title") ? item.find("title")->stringValue() : "?");
    return out;
  }
  kvxWebView& view(size_t i) const { return *zx->ayWebView.at(i).web; }
  // No server gives the pages here (their loads fail): once the failure is in, told
  // loaded, as when one does.
  void served(size_t i) {
    ASSERT_TRUE(web::WebView::waitFor([&] {
      screen.driver.settle();
      const auto& note = zx->ayWebView.at(i).failedNote;
      return note && !note->isHidden();
    }));
    zx->kvxWebViewDidFinishLoad_fail(view(i), false);
  }
  // The page view of item i's web view; an empty one before its first load.
  const web::WebView& page(size_t i) const {
    static const auto none = std::make_shared<web::WebView>();
    auto top = view(i).getCurWebView();
    return top ? *top : *none;
  }
};

TEST_F(ZXTest, WithoutTheFileTheFourBuiltInColumnsLoadAsTheyAreShown) {
  show();
  EXPECT_EQ(titles(), (std::vector<std::string>{"今日头条", "实时滚动", "自选股资讯", "公司研究"}));
  EXPECT_EQ(zx->kvxTitleView()->nsTitle(), "资讯");
  ASSERT_EQ(zx->ayWebView.size(), 4u);
  EXPECT_EQ(zx->nCurrentIndex, 0);
  EXPECT_DOUBLE_EQ(zx->fItemWidth, 81.25);  // (375 - 50) / 4
  EXPECT_DOUBLE_EQ(zx->segView->frame().size.width, 325);
  EXPECT_DOUBLE_EQ(zx->btnAdd->frame().origin.x, 325);
  EXPECT_DOUBLE_EQ(zx->shadowView->frame().origin.x, 316);
  const double y0 = zx->kvxTitleView()->frame().maxY();
  EXPECT_DOUBLE_EQ(zx->scrollContentView->frame().origin.y, y0 + 35);
  EXPECT_DOUBLE_EQ(zx->scrollContentView->contentSize().width, 375 * 4);
  EXPECT_DOUBLE_EQ(view(2).frame().origin.x, 750);
  // Only the first page loaded, through the local server.
  EXPECT_TRUE(page(0).URL().find("/zx/zx_jrtt.html") != std::string::npos) << page(0).URL();
  EXPECT_EQ(page(0).URL().rfind("http://localhost:", 0), 0u);
  for (size_t i = 1; i < 4; ++i) EXPECT_TRUE(page(i).URL().empty()) << i;
  png("information_four_tabs");

  // A tab tapped: its page loads and the paged area moves to it.
  zx->kvxSegmentView_didSelectAtIndex(*zx->segView, 2);
  screen.driver.advance(1);
  EXPECT_EQ(zx->nCurrentIndex, 2);
  EXPECT_TRUE(page(2).URL().find("/zx/zx_zxg.html") != std::string::npos);
  EXPECT_DOUBLE_EQ(zx->scrollContentView->contentOffset().x, 750);
  EXPECT_TRUE(page(2).evaluatedScripts().empty());
  // Back to the first: loaded already, so it goes back to its start.
  served(0);
  zx->kvxSegmentView_didSelectAtIndex(*zx->segView, 0);
  EXPECT_EQ(page(0).evaluatedScripts(), std::vector<std::string>{"GoBackOnLoad();"});
  // The same tab again changes nothing.
  zx->kvxChangeWebView(0);
  EXPECT_EQ(page(0).evaluatedScripts().size(), 1u);

  // A swipe that comes to rest on the second page selects it.
  zx->scrollContentView->setContentOffset(cg::Point(375, 0), false);
  zx->scrollViewDidEndDecelerating(*zx->scrollContentView);
  EXPECT_EQ(zx->nCurrentIndex, 1);
  EXPECT_EQ(zx->segView->getCurrentIndex(), 1);
  EXPECT_TRUE(page(1).URL().find("/zx/zx_ssgd.html") != std::string::npos);
  // The tab strip's own scrolling is no swipe of the pages.
  zx->scrollViewDidEndDecelerating(*zx->scrollView);
  EXPECT_EQ(zx->nCurrentIndex, 1);

  // Shown again without a change of the file: the current page goes back to its start.
  served(1);
  showAgain();
  EXPECT_EQ(page(1).evaluatedScripts(), std::vector<std::string>{"GoBackOnLoad();"});
  EXPECT_FALSE(zx->bNeedRefresh);
}

// The column's page not given (no server answers for it here, as when the demo server is
// dead or silent): the column says so with a tap to retry instead of a white page, asks
// again by itself while it is on screen, and stops once the page has loaded.
TEST_F(ZXTest, APageNotGivenSaysSoAndIsAskedAgainWhileShownUntilItLoads) {
  show();
  ASSERT_TRUE(web::WebView::waitFor([&] {
    screen.driver.settle();
    return zx->failedNoteShown() != nullptr;
  }));
  auto note = zx->failedNoteShown();
  EXPECT_EQ(note->titleForState(ui::ControlStateNormal).value_or(""),
            std::string(kvxZXWebViewController::kLoadFailedText));
  EXPECT_TRUE(screen.driver.findByText(kvxZXWebViewController::kLoadFailedText));
  png("information_page_failed");
  auto failures = [&] { return zx->ayWebView[0].failures; };
  // By itself after the pause: asked again, failed again, told again.
  uint64_t before = failures();
  screen.driver.advance(kvxZXWebViewController::kRetrySeconds - 1);
  EXPECT_EQ(failures(), before);
  screen.driver.advance(1.5);
  ASSERT_TRUE(web::WebView::waitFor([&] {
    screen.driver.settle();
    return failures() >= before + 2 && zx->failedNoteShown();
  }));
  // A tap asks at once.
  before = failures();
  screen.driver.tap(screen.driver.findByText(kvxZXWebViewController::kLoadFailedText));
  ASSERT_TRUE(web::WebView::waitFor([&] {
    screen.driver.settle();
    return failures() >= before + 2;
  }));
  // Another column chosen: the first one no longer asks.
  zx->kvxSegmentView_didSelectAtIndex(*zx->segView, 1);
  screen.driver.advance(1);
  const uint64_t first = failures();
  screen.driver.advance(3 * kvxZXWebViewController::kRetrySeconds);
  EXPECT_EQ(failures(), first);
  // Loaded: the note goes, the column chosen again goes back to its start, and nothing
  // asks any more.
  served(0);
  zx->kvxSegmentView_didSelectAtIndex(*zx->segView, 0);
  EXPECT_FALSE(zx->failedNoteShown());
  EXPECT_EQ(page(0).evaluatedScripts().back(), "GoBackOnLoad();");
  const uint64_t done = failures();
  screen.driver.advance(3 * kvxZXWebViewController::kRetrySeconds);
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  EXPECT_EQ(failures(), done);
}

TEST_F(ZXTest, TheItemFileDecidesTheColumns) {
  writeItems("title=A&&url=/a.html||title=B&&url=/b.html&&x||");
  show();
  // Consecutive separators make no empty tab; a pair without "=" is a key without value.
  EXPECT_EQ(titles(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(zx->ayData[1].find("x")->stringValue(), "");
  EXPECT_DOUBLE_EQ(zx->fItemWidth, 162.5);
  zx->kvxSegmentView_didSelectAtIndex(*zx->segView, 1);
  auto first = zx->ayWebView[0].web;

  // Only letter case changed: no rebuild, the pages stay.
  writeItems("TITLE=a&&URL=/A.HTML||title=b&&url=/B.html&&X||");
  showAgain();
  EXPECT_FALSE(zx->bNeedRefresh);
  EXPECT_EQ(zx->ayWebView[0].web, first);
  EXPECT_EQ(titles(), (std::vector<std::string>{"A", "B"}));

  // An emptied file keeps the columns last applied.
  writeItems("");
  showAgain();
  EXPECT_FALSE(zx->bNeedRefresh);
  EXPECT_EQ(titles(), (std::vector<std::string>{"A", "B"}));

  // Six columns, decoded once: 80 points each, the strip scrolls; the second stays selected.
  writeItems("title=%E4%B8%80+1&&url=/1.html%3Fa%3D1|title=2|title=3|title=4|title=5|title=6");
  showAgain();
  EXPECT_TRUE(zx->bNeedRefresh);
  EXPECT_EQ(titles(), (std::vector<std::string>{"一 1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(zx->ayData[0].find("url")->stringValue(), "/1.html?a=1");
  EXPECT_DOUBLE_EQ(zx->fItemWidth, 80);
  EXPECT_DOUBLE_EQ(zx->scrollView->contentSize().width, 480);
  EXPECT_EQ(zx->nCurrentIndex, 1);
  ASSERT_EQ(zx->ayWebView.size(), 6u);
  EXPECT_NE(zx->ayWebView[0].web, first);
  EXPECT_EQ(first->superview(), nullptr);  // the old pages left the paged area
  EXPECT_EQ(zx->segView->ayItems.size(), 6u);
  zx->kvxSegmentView_didSelectAtIndex(*zx->segView, 5);
  EXPECT_EQ(zx->nCurrentIndex, 5);

  // Fewer columns than the selected index: the first is selected again and loads.
  writeItems("title=X&&url=/x.html");
  showAgain();
  EXPECT_EQ(zx->nCurrentIndex, 0);
  EXPECT_EQ(zx->segView->getCurrentIndex(), 0);
  EXPECT_DOUBLE_EQ(zx->scrollContentView->contentOffset().x, 0);
  EXPECT_TRUE(page(0).URL().find("/x.html") != std::string::npos);

  // A file that does not decode changes nothing.
  writeItems("title=%ZZ");
  showAgain();
  EXPECT_EQ(titles(), (std::vector<std::string>{"X"}));
}

TEST_F(ZXTest, AnEncipheredFileIsDecipheredWithItsName) {
  kvxMobileInitParams::getShareInstance()->setG_bEncodeHttp(true);
  writeItems("title=密&&url=/m.html|title=文&&url=/w.html", true);
  show();
  EXPECT_EQ(titles(), (std::vector<std::string>{"密", "文"}));
}

TEST_F(ZXTest, TheAddButtonOpensTheColumnEditor) {
  show();
  zx->kvxSegmentView_didSelectAtIndex(*zx->segView, 3);
  screen.driver.tap(zx->btnAdd.get());
  screen.driver.advance(0.5);
  EXPECT_EQ(routed, std::vector<std::string>{"3100:10061/?secondtype=9&&fullscreen=1&&url=/zx/zx_edit.html?index=3&&"
                                             "firsttype=99&&firsttext=完成&&firstjsfuncname=toEdit()"});
}

// Left for another tab, the columns give up their pages; back, the shown column's come back
// as they were (its pages, their addresses and history), another column's when it is chosen.
TEST_F(ZXTest, LeftForAnotherTabTheColumnsComeBackAsTheyWereWhenShown) {
  zx = std::make_shared<kvxZXWebViewController>();
  nav = kvxUINavigationController::make(zx);
  nav->setNavigationBarHidden(true, false);
  auto other = kvxUINavigationController::make(std::make_shared<KVXUIBaseViewController>());
  auto tabs = std::make_shared<ui::TabBarController>();
  tabs->setViewControllers({nav, other});
  ui::setRootViewController(*screen.window, tabs);
  screen.driver.settle();
  screen.driver.advance(0.5);
  ASSERT_EQ(zx->ayWebView.size(), 4u);
  zx->kvxSegmentView_didSelectAtIndex(*zx->segView, 2);
  screen.driver.advance(1);
  const std::string inside = kvxlocalHTTPServer::getLocalHttpUrl("/zx/zx_ssgd.html");
  view(2).getCurWebView()->followLink(inside);
  auto settled = [&](size_t i) {
    return web::WebView::waitFor([&] {
      screen.driver.settle();
      return view(i).getCurWebView() && !view(i).getCurWebView()->isLoading();
    });
  };
  ASSERT_TRUE(settled(2));
  struct Shown {
    size_t pages;
    std::string url;
    bool back;
  };
  auto shown = [&](size_t i) { return Shown{view(i).GetAyWebViews().size(), page(i).URL(), page(i).canGoBack()}; };
  const Shown left = shown(2), first = shown(0);
  ASSERT_NE(left.url.find("/zx/zx_ssgd.html"), std::string::npos) << left.url;
  ASSERT_EQ(left.pages, 2u) << "the local link opens its page over the column's";

  tabs->setSelectedIndex(1);
  screen.driver.settle();
  for (size_t i = 0; i < 4; ++i) EXPECT_FALSE(view(i).IsHaveWebView()) << i;

  tabs->setSelectedIndex(0);
  screen.driver.settle();
  ASSERT_TRUE(settled(2));
  const Shown back = shown(2);
  EXPECT_EQ(back.pages, left.pages);
  EXPECT_EQ(back.url, left.url);
  EXPECT_EQ(back.back, left.back);
  EXPECT_FALSE(view(0).IsHaveWebView()) << "a column not shown waits until it is chosen";
  zx->kvxSegmentView_didSelectAtIndex(*zx->segView, 0);
  ASSERT_TRUE(settled(0));
  EXPECT_EQ(shown(0).url, first.url);
  ui::setRootViewController(*screen.window, nullptr);
}

TEST_F(ZXTest, ReachedByName) {
  kvxRegisterWebScreens();
  auto made = kvxMakeScreen("kvxZXWebViewController");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->className(), "kvxZXWebViewController");
}

}  // namespace
