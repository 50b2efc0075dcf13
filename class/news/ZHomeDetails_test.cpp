// The detail screen: the four class tests over the banner types, one page for fewer than
// two items (and the creator's own address for −1), three pages rotating on swipes with only
// the new far neighbour loaded, the first item shown again on the way back from the last
// of two, and the follow button for the centre page's subject, through the subscription
// model at the simulator. Real pages from the simulator in the web engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NewsDetailTestSupport_test.h"

TEST(ZHomeDetailsClassTests, OverTheBannerTypes) {
  for (int32_t type = -1; type <= 64; ++type) {
    const bool dark = type == 20 || type == 22 || type == 31 || type == 38 || type == 39 || type == 41 || type == 49;
    EXPECT_EQ(ZHomeDetailsController::IsBlackHead_Type(type), dark) << type;
    EXPECT_FALSE(ZHomeDetailsController::IsAddButton_Type(type)) << type;
    EXPECT_FALSE(ZHomeDetailsController::IsShareButton_Type(type)) << type;
    EXPECT_FALSE(ZHomeDetailsController::IsComment_Type(type)) << type;
  }
}

class HomeDetails : public NewsDetailFixture {
 protected:
  std::shared_ptr<ZHomeDetailsController> make(int32_t type, const std::vector<std::string>& ids, int32_t current) {
    auto d = ZHomeDetailsController::shareVCWithZRLDelegate(host);
    d->setBannerType(type);
    auto items = std::make_shared<ZNewsModelArray>();
    for (const auto& id : ids) {
      auto m = std::make_shared<ZNewsModel>();
      m->setID(id);
      m->setTitle("资讯 " + id);
      items->push_back(m);
    }
    d->setModelArray(items);
    d->setCurrentNum(current);
    d->setPageNum(static_cast<int32_t>(ids.size()));
    return d;
  }
  void push(const std::shared_ptr<ZHomeDetailsController>& d) {
    nav->pushViewController(d, false);
    driver->settle();
  }
  // Requests of a page path at the page server.
  size_t loads(const std::string& path) { return pageServer.httpRoutes().requestCount(path); }
  static std::string newsPath(const std::string& id) { return "/importantnews/appInside/1/" + id; }
  static std::string topicPath(const std::string& id) { return "/hotTuyere/appInside/" + id; }
  // Moves the pager one page with a finger and lets it come to rest.
  void swipe(ZHomeDetailsController& d, ui::TestDriver::Direction dir) {
    driver->swipe(d.ScrollView(), dir, 160, 0.15);
    driver->advance(1.5);
    driver->settle();
  }
  double W() const { return ui::Screen::mainScreen().bounds().width(); }
  // White pixels in a view's screen area.
  size_t whiteIn(ui::View& v) {
    auto bmp = driver->renderScreen(1);
    const cg::Rect r(v.convertPointToView({0, 0}, nullptr), v.bounds().size);
    return near(*bmp, r, "ffffff", 30);
  }
};

TEST_F(HomeDetails, OnePageForFewerThanTwoItemsWithTheFollowButton) {
  auto d = make(39, {"999"}, 0);
  d->setID("117");
  d->setTitleStr("人工智能");
  push(d);
  EXPECT_EQ(d->ScrollView(), nullptr);
  EXPECT_EQ(d->leftWeb(), nullptr);
  EXPECT_EQ(d->rightWeb(), nullptr);
  ASSERT_TRUE(d->centerWeb());
  EXPECT_EQ(d->centerWeb()->view()->frame(), ui::Screen::mainScreen().bounds());
  EXPECT_TRUE(d->addButton()->isHidden());  // until the page reports its subject
  ASSERT_TRUE(loaded(*d->centerWeb()));
  EXPECT_EQ(targets(pageServer, topicPath("117")),
            std::vector<std::string>{topicPath("117") + "?type=39?channel=1&from=singlemessage"});
  EXPECT_EQ(loads(topicPath("999")), 0u);  // the single item is not used
  ASSERT_TRUE(web::WebView::waitFor([&] { return !d->addButton()->isHidden(); }, 10));
  EXPECT_FALSE(d->addButton()->isSelected());
  EXPECT_EQ(d->addButton()->frame(), cg::Rect(W() - 49, 64 - 44, 49, 44));
  EXPECT_EQ(d->backButton()->frame(), cg::Rect(0, 64 - 44, 44, 44));

  driver->advance(0.2);  // the page's own header fades out
  ASSERT_TRUE(pageDrawn(*d->centerWeb()));
  png("news_detail_follow");
  const size_t ring = whiteIn(*d->addButton());
  EXPECT_GT(ring, 60u);  // "关注2": a white ring with a plus over the page's dark bar

  // The follow button follows the topic through the subscription model.
  driver->tap(d->addButton());
  ASSERT_TRUE(web::WebView::waitFor([&] { return news.subscriptions("u1") == std::vector<std::string>{"117"}; }, 10));
  driver->settle();
  EXPECT_TRUE(d->addButton()->isSelected());
  EXPECT_GT(whiteIn(*d->addButton()), ring + 100);  // "取消2": a filled white disc with a tick
  png("news_detail_followed");
  driver->tap(d->addButton());
  ASSERT_TRUE(web::WebView::waitFor([&] { return news.subscriptions("u1").empty(); }, 10));
  driver->settle();
  EXPECT_FALSE(d->addButton()->isSelected());

  // Back pops the screen.
  driver->tap(d->backButton());
  driver->advance(1);
  EXPECT_EQ(nav->viewControllers().back(), root);
}

TEST_F(HomeDetails, MinusOneLoadsTheCreatorsAddressExactly) {
  auto d = make(-1, {}, 0);
  d->setUrl(siteBase() + "v1.5.0/notice/appInside/77?x=1&y=%E4%B8%AD");
  push(d);
  ASSERT_TRUE(loaded(*d->centerWeb()));
  EXPECT_EQ(targets(site, "/v1.5.0/notice/appInside/77"),
            std::vector<std::string>{"/v1.5.0/notice/appInside/77?x=1&y=%E4%B8%AD"});
  EXPECT_TRUE(d->addButton()->isHidden());
}

TEST_F(HomeDetails, ThreePagesRotateOnSwipesLoadingOnlyTheNewFarNeighbour) {
  auto d = make(1, {"9001", "9002", "9003", "9004", "9005"}, 2);
  push(d);
  ASSERT_TRUE(d->ScrollView());
  EXPECT_EQ(d->ScrollView()->contentSize(), cg::Size(W() * 5, 0));
  EXPECT_EQ(d->ScrollView()->contentOffset(), cg::Point(W() * 2, 0));
  auto left = d->leftWeb(), center = d->centerWeb(), right = d->rightWeb();
  for (const auto& p : {left, center, right}) ASSERT_TRUE(loaded(*p));
  EXPECT_EQ(left->view()->frame().minX(), W());
  EXPECT_EQ(center->view()->frame().minX(), W() * 2);
  EXPECT_EQ(right->view()->frame().minX(), W() * 3);
  const std::vector<size_t> start = {0, 1, 1, 1, 0};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(loads(newsPath("900" + std::to_string(i + 1))), start[i]) << i;

  // A page reports by fetch, which a reload of its view cancels: each report has arrived
  // before the swipe that reloads the view.
  ASSERT_TRUE(reported(serverPages, "getOptionalCodes", 3));
  // On: the right page comes to the centre, the old left one is loaded with item 4.
  swipe(*d, ui::TestDriver::Direction::Left);
  ASSERT_EQ(d->currentNum(), 3);
  EXPECT_EQ(d->ID(), "9004");
  EXPECT_EQ(d->centerWeb(), right);
  EXPECT_EQ(d->leftWeb(), center);
  EXPECT_EQ(d->rightWeb(), left);
  ASSERT_TRUE(seen(pageServer, newsPath("9005")));
  ASSERT_TRUE(loaded(*left));
  EXPECT_EQ(left->view()->frame().minX(), W() * 4);
  EXPECT_EQ(left->ID(), "9005");
  const std::vector<size_t> on = {0, 1, 1, 1, 1};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(loads(newsPath("900" + std::to_string(i + 1))), on[i]) << i;
  ASSERT_TRUE(reported(serverPages, "getOptionalCodes", 4));

  // Back: the old left page comes to the centre, the old right one gets item 1 again.
  swipe(*d, ui::TestDriver::Direction::Right);
  ASSERT_EQ(d->currentNum(), 2);
  EXPECT_EQ(d->ID(), "9003");
  EXPECT_EQ(d->centerWeb(), center);
  EXPECT_EQ(d->leftWeb(), left);
  ASSERT_TRUE(seen(pageServer, newsPath("9002"), 2));
  ASSERT_TRUE(loaded(*left));
  EXPECT_EQ(left->view()->frame().minX(), W());
  const std::vector<size_t> back = {0, 2, 1, 1, 1};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(loads(newsPath("900" + std::to_string(i + 1))), back[i]) << i;

  // A drag that comes back to rest on the page shown changes nothing.
  // Every report of the five loads so far has come (they travel apart), so none lands
  // after the clear.
  for (const auto& fn : loadCalls(*center)) ASSERT_TRUE(reported(serverPages, fn, 5)) << fn;
  serverPages.clearCalls();
  auto scriptsOf = [&] {
    std::vector<size_t> n;
    for (const auto& p : {left, center, right}) n.push_back(p->WebView()->evaluatedScripts().size());
    return n;
  };
  const std::vector<size_t> asked = scriptsOf();
  driver->pan(d->ScrollView(), {-40, 0}, 0.8, 10);
  driver->advance(1.5);
  driver->settle();
  EXPECT_EQ(d->ScrollView()->contentOffset(), cg::Point(W() * 2, 0));
  EXPECT_EQ(d->currentNum(), 2);
  EXPECT_EQ(d->centerWeb(), center);
  // No page was asked anything, and none is loading: a load the drag started would be
  // loading still or, finished, have asked its page; so the servers can have seen nothing.
  EXPECT_EQ(scriptsOf(), asked);
  for (const auto& p : {left, center, right}) EXPECT_FALSE(p->WebView()->isLoading()) << p->ID();
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(loads(newsPath("900" + std::to_string(i + 1))), back[i]) << i;
  for (const auto& c : serverPages.calls()) ADD_FAILURE() << "the page was called: " << c.fn;
}

TEST_F(HomeDetails, TwoItemsFromTheLastShowTheFirstOnTheWayBack) {
  auto d = make(1, {"9001", "9002"}, 1);
  push(d);
  ASSERT_TRUE(loaded(*d->centerWeb()));
  ASSERT_TRUE(loaded(*d->leftWeb()));
  EXPECT_TRUE(d->rightWeb()->view()->isHidden());  // no item for it
  EXPECT_EQ(d->leftWeb()->ID(), "9001");
  swipe(*d, ui::TestDriver::Direction::Right);
  ASSERT_EQ(d->currentNum(), 0);
  EXPECT_EQ(d->centerWeb()->ID(), "9001");
  // What the user sees in the middle of the screen is item 0's page, not an empty one.
  const cg::Point middle(W() / 2, ui::Screen::mainScreen().bounds().height() / 2);
  ui::View* hit = window->hitTest(middle, nullptr);
  ASSERT_TRUE(hit);
  EXPECT_TRUE(hit->isDescendantOfView(d->centerWeb()->view().get())) << hit->className();
  EXPECT_TRUE(d->leftWeb()->view()->isHidden());
  EXPECT_EQ(loads(newsPath("9001")), 1u);
  EXPECT_EQ(loads(newsPath("9002")), 1u);
}

TEST_F(HomeDetails, TheFollowButtonOnlyForTheCentrePagesSubject) {
  news.setSubscriptions("u1", {"118"});
  bool refreshed = false;
  ZRLModel::shareZRLModel()->updateDYArray_succ([&](bool, const ns::Dictionary&) { refreshed = true; }, nullptr);
  ASSERT_TRUE(web::WebView::waitFor([&] { return refreshed; }, 10));
  auto d = make(39, {"117", "118", "104"}, 0);
  push(d);
  for (const auto& p : {d->centerWeb(), d->rightWeb()}) ASSERT_TRUE(loaded(*p));
  EXPECT_TRUE(d->leftWeb()->view()->isHidden());
  ASSERT_TRUE(web::WebView::waitFor([&] { return serverPages.calls("setAddBTN").size() >= 2; }, 10));
  driver->settle();
  ASSERT_TRUE(web::WebView::waitFor([&] { return !d->addButton()->isHidden(); }, 10));
  EXPECT_FALSE(d->addButton()->isSelected());  // 117 is not followed

  // A side page's subject leaves the button as it is; the centre's empty one hides it.
  auto side = std::make_shared<searchModel>();
  side->setID("118");
  side->setIsAdd(true);
  d->setAddButtonWith(side, *d->rightWeb());
  EXPECT_FALSE(d->addButton()->isHidden());
  EXPECT_FALSE(d->addButton()->isSelected());
  d->setAddButtonWith(std::make_shared<searchModel>(), *d->centerWeb());
  EXPECT_TRUE(d->addButton()->isHidden());

  // On to 118 (followed): the button shows selected, and stays when the far neighbour
  // (104) finishes loading after the centre answered.
  serverPages.clearCalls();
  swipe(*d, ui::TestDriver::Direction::Left);
  ASSERT_EQ(d->currentNum(), 1);
  ASSERT_TRUE(seen(pageServer, topicPath("104")));
  ASSERT_TRUE(loaded(*d->rightWeb()));
  ASSERT_TRUE(web::WebView::waitFor([&] { return serverPages.calls("setAddBTN").size() >= 2; }, 10));
  driver->settle();
  ASSERT_TRUE(web::WebView::waitFor([&] { return !d->addButton()->isHidden(); }, 10));
  EXPECT_TRUE(d->addButton()->isSelected());
  // Unfollowing from the button.
  driver->tap(d->addButton());
  ASSERT_TRUE(web::WebView::waitFor([&] { return news.subscriptions("u1").empty(); }, 10));
  driver->settle();
  EXPECT_FALSE(d->addButton()->isSelected());
  EXPECT_FALSE(d->addButton()->isHidden());
}
