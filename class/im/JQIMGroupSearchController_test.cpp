// The public group search against the HTTP test server (1003018): pages of fifteen pulled
// up one after another, the answer rules over answers the server fails or holds back, a
// search's generation keeping late answers of earlier ones out, the cancel button's first
// page without a request, and the fresh start on every appearance.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JQIMGroupInfoController.h"
#include "JQIMGroupSearchController.h"
#include "JQIMGroupTestSupport_test.h"
#include "JQIMRoomService.h"
#include "kvxSelector.h"

namespace {

using jqimgt::GroupScreenTest;

// A page of n groups named prefix1..prefixn (the groups are the "data" of the last row);
// kept back while the test holds "page" when held.
std::string page(const std::string& prefix, int n, bool held = false) {
  ns::Array data;
  for (int i = 1; i <= n; ++i)
    data.push_back(ns::Dictionary{{"id", prefix + "-" + std::to_string(i)},
                                  {"name", prefix + std::to_string(i)},
                                  {"owner", "bob"}});
  const std::string reply = jqimHttpReply(ns::Array{ns::Dictionary{{"data", data}}});
  return held ? jqimHttpHeld("page", reply) : reply;
}

std::string failure(const std::string& text) {
  return R"({"json": {"error_no": "-9", "error_info": ")" + text + R"(", "results": []}})";
}

std::string script(const std::vector<std::string>& replies) {
  std::string s = R"({"1003018": [)";
  for (size_t i = 0; i < replies.size(); ++i) s += (i ? "," : "") + replies[i];
  return s + "]}";
}

class JQIMGroupSearchTest : public GroupScreenTest {
 protected:
  void open(const std::vector<std::string>& replies) {
    sim->script(script(replies));
    search = std::dynamic_pointer_cast<JQIMGroupSearchController>(
        kvxCreateObjectAs<ui::ViewController>("JQIMGroupSearchController"));
    ASSERT_TRUE(search);
    push(search);
  }
  std::vector<JQIMHttpRecord> asked() { return calls("1003018"); }
  // Waits for n requests and the answers of all of them (the busy indicator gone, the
  // footer's load ended). The footer ends its load once its closing animation has run, on
  // the test clock, which stands while the loop is pumped: once no transfer is out (the
  // answer is in), the clock is moved on by that animation.
  bool answered(size_t n) {
    return waitFor([&] {
      if (asked().size() != n || search->layerutils()->isShowing()) return false;
      auto spinner = search->refreshFooter()->indicatorView();
      if (spinner->isAnimating() && net::HttpClient::shared().runningCount() == 0)
        driver().advance(JQIMRefreshFooterView::kEndDuration);
      return !spinner->isAnimating();
    });
  }
  std::vector<std::string> shown() {
    std::vector<std::string> out;
    for (const auto& r : search->dataSource()) out.push_back(r->roomName());
    return out;
  }
  void searchFor(const std::string& text) {
    search->searchBar()->setText(text);
    search->searchBarSearchButtonClicked(*search->searchBar());
  }
  std::shared_ptr<JQIMGroupSearchController> search;
};

TEST_F(JQIMGroupSearchTest, PagesOfFifteenPulledUpUntilAnEmptyPage) {
  loginAlice();
  open({page("群", 15), page("二页", 15), page("空", 0)});
  EXPECT_EQ(search->navigationItem()->title, "公开群");
  ASSERT_TRUE(answered(1));
  auto f = asked()[0].fields();
  EXPECT_EQ(f["keyword"], "");
  EXPECT_EQ(f["pageNo"], "1");
  EXPECT_EQ(f["pageSize"], "15");
  EXPECT_EQ(f["username"], "alice");
  ASSERT_EQ(search->dataSource().size(), 15u);
  EXPECT_EQ(search->firstPageData().size(), 15u);
  EXPECT_TRUE(showsText("群1"));
  writePng("group-search");

  pullUp(*search->resultTableView());
  ASSERT_TRUE(answered(2));
  EXPECT_EQ(asked()[1].fields()["pageNo"], "2");
  EXPECT_EQ(search->dataSource().size(), 30u);
  EXPECT_EQ(search->dataSource().back()->roomName(), "二页15");
  pullUp(*search->resultTableView());
  ASSERT_TRUE(answered(3));
  driver().advance(1);
  EXPECT_EQ(search->dataSource().size(), 30u);
  EXPECT_FALSE(search->refreshFooter()->haveMoreData());
  EXPECT_EQ(search->refreshFooter()->textLabel()->text(), "无更多数据");
  // No more requests after the empty page.
  pullUp(*search->resultTableView());
  driver().settle();
  EXPECT_EQ(asked().size(), 3u);
  EXPECT_EQ(search->page(), 3);
  search->resultTableView()->scrollToRowAtIndexPath(ui::IndexPath{0, 29}, ui::TableViewScrollPosition::Bottom, false);
  driver().advance(1);
  writePng("group-search-end");

  // A row opens the group's preview.
  search->resultTableView()->scrollToRowAtIndexPath(ui::IndexPath{0, 0}, ui::TableViewScrollPosition::Top, false);
  driver().advance(1);
  driver().tap(driver().findByText("群2"));
  driver().advance(1);
  auto preview = std::dynamic_pointer_cast<JQIMGroupInfoController>(nav->topViewController());
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->room()->roomId(), "群-2");
}

TEST_F(JQIMGroupSearchTest, TheAnswerRules) {
  loginAlice();
  struct Case {
    const char* name;
    std::vector<std::string> replies;
    std::function<void()> steps;
    std::vector<std::string> shown;
    int64_t page;
    const char* tip;  // nullptr: none
  };
  const std::vector<Case> cases = {
      {"a failed first page shows its text",
       {failure("服务繁忙")},
       [this] { ASSERT_TRUE(answered(1)); },
       {},
       1,
       "服务繁忙"},
      {"a later page after a new search only ends the footer",
       {page("甲", 15), page("乙", 15, true), page("丙", 2)},
       [this] {
         ASSERT_TRUE(answered(1));
         auto held = sim->hold("page");
         pullUp(*search->resultTableView());
         ASSERT_TRUE(waitFor([&] { return asked().size() == 2; }));
         searchFor("丙");
         ASSERT_TRUE(waitFor([&] { return shown().size() == 2; }));
         // The held page 2 of the unfiltered list comes now, and is dropped.
         held.release();
         ASSERT_TRUE(answered(3));
         ASSERT_TRUE(waitForAnswers());
       },
       {"丙1", "丙2"},
       1,
       nullptr},
      {"a failed third page leaves page 2 and the next pull asks for 3 again",
       {page("甲", 15), page("乙", 15), jqimHttpHeld("page", failure("网络错误")), page("丁", 1)},
       [this] {
         ASSERT_TRUE(answered(1));
         pullUp(*search->resultTableView());
         ASSERT_TRUE(answered(2));
         // The failure comes after the pull is over (as from a slow server): nothing new to
         // show, the footer closes over the rows it had.
         auto held = sim->hold("page");
         pullUp(*search->resultTableView());
         held.release();
         ASSERT_TRUE(answered(3));
         EXPECT_TRUE(showsText("网络错误"));
         EXPECT_EQ(search->page(), 2);
         EXPECT_TRUE(search->refreshFooter()->haveMoreData());
         pullUp(*search->resultTableView());
         ASSERT_TRUE(answered(4));
         EXPECT_EQ(asked()[3].fields()["pageNo"], "3");
       },
       {},
       3,
       nullptr},
      {"a late first page of an earlier keyword is dropped",
       {page("甲", 15), page("旧", 3, true), page("新", 2)},
       [this] {
         ASSERT_TRUE(answered(1));
         auto held = sim->hold("page");
         searchFor("旧");
         ASSERT_TRUE(waitFor([&] { return asked().size() == 2; }));
         searchFor("新");
         ASSERT_TRUE(answered(3));
         ASSERT_TRUE(waitFor([&] { return shown().size() == 2; }));
         EXPECT_EQ(asked()[2].fields()["keyword"], "新");
         // Until the held answer has come too.
         held.release();
         ASSERT_TRUE(waitFor([&] {
           auto svc = std::dynamic_pointer_cast<JQIMRoomService>(im->roomImpl()->roomService());
           return svc && svc->netHelper()->pendingCount() == 0;
         }));
       },
       {"新1", "新2"},
       1,
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim->clearLog();
    open(c.replies);
    c.steps();
    driver().settle();
    if (c.shown.empty() && std::string(c.name).find("third") != std::string::npos) {
      EXPECT_EQ(search->dataSource().size(), 31u);
    } else {
      EXPECT_EQ(shown(), c.shown);
    }
    EXPECT_EQ(search->page(), c.page);
    if (c.tip) {
      EXPECT_TRUE(showsText(c.tip));
    }
    EXPECT_FALSE(search->refreshFooter()->indicatorView()->isAnimating());
    nav->popToRootViewControllerAnimated(false);
    driver().advance(3);
    search.reset();
  }
}

TEST_F(JQIMGroupSearchTest, CancelShowsTheFirstPageWithoutARequestAndPullingGoesOnFromPage2) {
  loginAlice();
  open({page("甲", 15), page("搜", 4), page("乙", 15)});
  ASSERT_TRUE(answered(1));
  searchFor("搜");
  ASSERT_TRUE(answered(2));
  EXPECT_EQ(search->searchKeyWord(), "搜");
  EXPECT_EQ(shown().size(), 4u);
  // An empty keyword's page would have replaced the first page; this one did not.
  EXPECT_EQ(search->firstPageData().size(), 15u);
  writePng("group-search-keyword");
  search->searchBarCancelButtonClicked(*search->searchBar());
  driver().settle();
  EXPECT_EQ(asked().size(), 2u);
  EXPECT_EQ(search->searchBar()->text(), "");
  EXPECT_EQ(search->searchKeyWord(), "");
  EXPECT_EQ(shown().size(), 15u);
  EXPECT_EQ(shown()[0], "甲1");
  EXPECT_TRUE(search->refreshFooter()->haveMoreData());
  pullUp(*search->resultTableView());
  ASSERT_TRUE(answered(3));
  auto f = asked()[2].fields();
  EXPECT_EQ(f["keyword"], "");
  EXPECT_EQ(f["pageNo"], "2");
  EXPECT_EQ(shown().size(), 30u);
}

TEST_F(JQIMGroupSearchTest, EachAppearanceStartsUnfilteredWithAnEmptyBar) {
  loginAlice();
  open({page("甲", 15), page("搜", 15), page("甲", 15), page("乙", 15)});
  ASSERT_TRUE(answered(1));
  searchFor("搜");
  ASSERT_TRUE(answered(2));
  push(std::make_shared<ui::ViewController>());
  nav->popViewControllerAnimated(false);
  driver().advance(1);
  ASSERT_TRUE(answered(3));
  EXPECT_EQ(asked()[2].fields()["keyword"], "");
  EXPECT_EQ(asked()[2].fields()["pageNo"], "1");
  EXPECT_EQ(search->searchBar()->text(), "");
  EXPECT_EQ(search->searchKeyWord(), "");
  EXPECT_EQ(shown()[0], "甲1");
  // The next page goes on with the unfiltered list, not the earlier keyword.
  pullUp(*search->resultTableView());
  ASSERT_TRUE(answered(4));
  EXPECT_EQ(asked()[3].fields()["keyword"], "");
  EXPECT_EQ(asked()[3].fields()["pageNo"], "2");
}

}  // namespace
