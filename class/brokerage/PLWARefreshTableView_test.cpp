// The refresh table driven by real drags on the test clock: the titles per state, a
// pull-down (1) and a pull-up (0) to the block, the time-out that ends an unanswered
// refresh once (15 seconds, or as set) and is not restarted by a second pull, the kept
// header and footer; and the left-image cell's frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PLWALeftImageCell.h"
#include "PLWARefreshTableView.h"
#include "PLWATestSupport_test.h"
#include "PLWATheme.h"
#include "dispatch/Clock.h"

namespace {

using plwatest::RectsNear;

class PLWARows : public ui::TableViewDataSource {
 public:
  int64_t rows = 20;
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return rows; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
    auto cell = std::make_shared<PLWALeftImageCell>(ui::TableViewCellStyle::Default, "PLWALeftImageCell");
    cell->setImageW_H(24);
    cell->setImageTitleInterval(10);
    static const char* icons[] = {"plwa_func_quote", "plwa_func_trade", "plwa_func_news", "plwa_func_setting"};
    cell->customImageView()->setImage(cg::Image::named(icons[ip.row % 4]));
    cell->customTextLabel()->setText("第 " + std::to_string(ip.row + 1) + " 行");
    return cell;
  }
};

struct PLWARefreshTableTest : ::testing::Test {
  std::unique_ptr<plwatest::Screen> screen;
  std::shared_ptr<PLWARows> rows = std::make_shared<PLWARows>();
  std::shared_ptr<PLWARefreshTableView> table;
  std::vector<int64_t> pulls;
  std::vector<double> pulledAt;

  void make(const plwatest::ScreenSize& size = plwatest::kScreenSizes[1]) {
    plwatest::useScreenSize(size);
    screen.reset();  // first: the old screen's clock scope, ending, would end the new one's test clock
    screen = std::make_unique<plwatest::Screen>();
    table = PLWARefreshTableView::initWithFrame(cg::Rect(0, 64, size.width, size.height - 64), [this](int64_t down) {
      pulls.push_back(down);
      pulledAt.push_back(gcd::monotonicNow());
    });
    table->setDataSource(rows);
    screen->window->addSubview(table);
    screen->driver.settle();
  }
  void drag(double dy) {
    const cg::Point c = ui::TestDriver::screenCenter(table.get());
    screen->driver.drag(c, cg::Point(c.x, c.y + dy), 0.5, 20);
    screen->driver.settle();
  }
  void toTheEnd() {
    const double end = table->contentSize().height - table->bounds().size.height;
    table->setContentOffset(cg::Point(0, end));
  }
  bool refreshing() const {
    return table->header()->isRefreshing() || (table->footer() && table->footer()->isRefreshing());
  }
};

TEST_F(PLWARefreshTableTest, AtCreationTheHeaderFadesWithThePullAndShowsNoTime) {
  make();
  EXPECT_EQ(table->separatorStyle, ui::TableViewCellSeparatorStyle::None);
  EXPECT_EQ(table->refreshTimeout(), 15);
  EXPECT_FALSE(table->isAllowPullDOWN());
  EXPECT_FALSE(table->isAllowPullUP());
  EXPECT_FALSE(table->footer());
  EXPECT_FALSE(ui::RefreshFooter::of(*table));
  ASSERT_TRUE(table->header());
  EXPECT_EQ(ui::RefreshHeader::of(*table), table->header());
  EXPECT_TRUE(table->header()->automaticallyChangeAlpha());
  EXPECT_TRUE(table->header()->isLastUpdatedTimeLabelHidden());
  EXPECT_EQ(table->header()->idleText, "下拉刷新数据");
  EXPECT_EQ(table->header()->pullingText, "释放刷新数据");
  EXPECT_EQ(table->header()->refreshingText, "服务器正在狂奔 ...");
  EXPECT_EQ(table->header()->stateLabel()->text(), "下拉刷新数据");
  EXPECT_FALSE(table->isTimeOutTimerRunning());
}

TEST_F(PLWARefreshTableTest, APullDownWithNoAnswerEndsByItselfFifteenSecondsLater) {
  make();
  // Held past the header's height: the pulling title.
  const cg::Point c = ui::TestDriver::screenCenter(table.get());
  auto touch = screen->driver.touchDown(c);
  for (int i = 1; i <= 20; ++i) {
    screen->driver.advance(0.02);
    screen->driver.touchMove(touch, cg::Point(c.x, c.y + 300.0 * i / 20));
  }
  EXPECT_EQ(table->header()->stateLabel()->text(), "释放刷新数据");
  EXPECT_TRUE(pulls.empty());
  screen->driver.touchUp(touch);
  screen->driver.settle();
  ASSERT_EQ(pulls, std::vector<int64_t>({1}));
  ASSERT_TRUE(table->header()->isRefreshing());
  EXPECT_EQ(table->header()->stateLabel()->text(), "服务器正在狂奔 ...");
  EXPECT_TRUE(table->isTimeOutTimerRunning());
  screen->driver.advance(15 - (gcd::monotonicNow() - pulledAt[0]) - 0.05);
  EXPECT_TRUE(table->header()->isRefreshing());
  screen->driver.advance(0.1);
  EXPECT_FALSE(table->header()->isRefreshing());
  EXPECT_FALSE(table->isTimeOutTimerRunning());
  EXPECT_EQ(table->header()->stateLabel()->text(), "下拉刷新数据");
  // It acted once: nothing more happens later.
  screen->driver.advance(40);
  EXPECT_EQ(pulls.size(), 1u);
}

TEST_F(PLWARefreshTableTest, ATimeOutOfFiveSecondsEndsItAfterFive) {
  make();
  table->setRefreshTimeout(5);
  drag(300);
  ASSERT_EQ(pulls.size(), 1u);
  ASSERT_TRUE(table->header()->isRefreshing());
  screen->driver.advance(5 - (gcd::monotonicNow() - pulledAt[0]) - 0.05);
  EXPECT_TRUE(table->header()->isRefreshing());
  screen->driver.advance(0.1);
  EXPECT_FALSE(table->header()->isRefreshing());
}

TEST_F(PLWARefreshTableTest, TheOwnersAnswerEndsTheRefreshAndTheTimeOut) {
  make();
  drag(300);
  ASSERT_TRUE(table->header()->isRefreshing());
  screen->driver.advance(2);
  table->endRefresh();
  EXPECT_FALSE(table->header()->isRefreshing());
  EXPECT_FALSE(table->isTimeOutTimerRunning());
  screen->driver.advance(30);
  EXPECT_EQ(pulls.size(), 1u);
  // The next pull gets a time-out of its own.
  drag(300);
  ASSERT_EQ(pulls.size(), 2u);
  EXPECT_TRUE(table->isTimeOutTimerRunning());
  table->endRefresh();
}

TEST_F(PLWARefreshTableTest, ASecondPullDuringATimeOutDoesNotRestartIt) {
  make();
  table->setIsAllowPullUP(true);
  drag(300);
  ASSERT_EQ(pulls, std::vector<int64_t>({1}));
  const double started = pulledAt[0];
  screen->driver.advance(5);
  // Pulled up past the end while the header still refreshes: the block hears 0.
  toTheEnd();
  drag(-300);
  ASSERT_EQ(pulls, std::vector<int64_t>({1, 0}));
  ASSERT_TRUE(table->footer()->isRefreshing());
  EXPECT_EQ(table->footer()->stateLabel()->text(), "服务器正在狂奔 ...");
  table->startTimer();  // no effect either
  screen->driver.advance(15 - (gcd::monotonicNow() - started) - 0.05);
  EXPECT_TRUE(refreshing());
  screen->driver.advance(0.1);
  EXPECT_FALSE(table->header()->isRefreshing());
  EXPECT_FALSE(table->footer()->isRefreshing());
  EXPECT_FALSE(table->isTimeOutTimerRunning());
  EXPECT_EQ(table->footer()->stateLabel()->text(), "上拉刷新数据");
}

TEST_F(PLWARefreshTableTest, APullUpCallsTheBlockWithZero) {
  make();
  drag(-300);  // at the top with pull-up not allowed: no footer, nothing
  screen->driver.advance(2);
  toTheEnd();
  drag(-300);
  EXPECT_TRUE(pulls.empty());
  table->setIsAllowPullUP(true);
  ASSERT_TRUE(table->footer());
  EXPECT_EQ(table->footer()->idleText, "上拉刷新数据");
  EXPECT_EQ(table->footer()->pullingText, "释放刷新数据");
  EXPECT_EQ(table->footer()->refreshingText, "服务器正在狂奔 ...");
  screen->driver.advance(2);
  toTheEnd();
  drag(-300);
  ASSERT_EQ(pulls, std::vector<int64_t>({0}));
  EXPECT_TRUE(table->isTimeOutTimerRunning());
  table->endRefresh();
  EXPECT_FALSE(table->footer()->isRefreshing());
}

TEST_F(PLWARefreshTableTest, TheSameHeaderAndTheOneFooterComeBack) {
  make();
  const auto header = table->header();
  table->setIsAllowPullDOWN(false);
  EXPECT_FALSE(table->isAllowPullDOWN());
  EXPECT_FALSE(ui::RefreshHeader::of(*table));
  drag(300);
  EXPECT_TRUE(pulls.empty());
  screen->driver.advance(2);
  table->setIsAllowPullDOWN(true);
  EXPECT_TRUE(table->isAllowPullDOWN());
  EXPECT_EQ(ui::RefreshHeader::of(*table), header);
  EXPECT_EQ(table->header(), header);
  EXPECT_EQ(header->idleText, "下拉刷新数据");
  EXPECT_EQ(header->stateLabel()->text(), "下拉刷新数据");
  EXPECT_TRUE(header->isLastUpdatedTimeLabelHidden());

  table->setIsAllowPullUP(true);
  const auto footer = table->footer();
  ASSERT_TRUE(footer);
  table->setIsAllowPullUP(true);
  EXPECT_EQ(table->footer(), footer);
  EXPECT_EQ(ui::RefreshFooter::of(*table), footer);
  int footers = 0;
  for (const auto& v : table->subviews()) footers += dynamic_cast<ui::RefreshFooter*>(v.get()) != nullptr;
  EXPECT_EQ(footers, 1);
  table->setIsAllowPullUP(false);
  EXPECT_FALSE(ui::RefreshFooter::of(*table));
  table->setIsAllowPullUP(true);
  EXPECT_EQ(ui::RefreshFooter::of(*table), footer);
  drag(300);
  ASSERT_EQ(pulls, std::vector<int64_t>({1}));
  table->endRefresh();
}

TEST_F(PLWARefreshTableTest, TheControlsHoldTheTableWeakly) {
  make();
  drag(300);
  ASSERT_TRUE(table->isTimeOutTimerRunning());
  std::weak_ptr<PLWARefreshTableView> weak = table;
  table->removeFromSuperview();
  rows.reset();
  table.reset();
  EXPECT_TRUE(weak.expired());
  screen->driver.advance(20);  // the time-out went with it
}

TEST_F(PLWARefreshTableTest, PulledOnEveryScreenSize) {
  for (const auto& size : plwatest::kScreenSizes) {
    make(size);
    PLWATheme::defaultTheme().setThemeStyle(1);
    table->setIsAllowPullUP(true);
    const cg::Point c = ui::TestDriver::screenCenter(table.get());
    auto touch = screen->driver.touchDown(c);
    for (int i = 1; i <= 20; ++i) {
      screen->driver.advance(0.02);
      screen->driver.touchMove(touch, cg::Point(c.x, c.y + 160.0 * i / 20));
    }
    EXPECT_EQ(table->header()->stateLabel()->text(), "释放刷新数据") << size.name;
    EXPECT_DOUBLE_EQ(table->header()->alpha(), 1) << size.name;
    screen->png(std::string("plwa_refresh_table_pulled_") + size.name);
    screen->driver.touchUp(touch);
    screen->driver.settle();
    screen->driver.advance(0.5);
    EXPECT_TRUE(table->header()->isRefreshing()) << size.name;
    screen->driver.advance(2);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, -ui::RefreshComponent::kHeaderHeight) << size.name;  // in view
    EXPECT_EQ(table->header()->stateLabel()->text(), "服务器正在狂奔 ...");
    screen->png(std::string("plwa_refresh_table_refreshing_") + size.name);
    table->endRefresh();
    screen->driver.advance(1);
    table.reset();
    screen.reset();
    pulls.clear();
    pulledAt.clear();
  }
}

TEST(PLWALeftImageCell, IconAndTextOnA375Screen) {
  plwatest::useScreenSize(plwatest::kScreenSizes[1]);
  plwatest::Screen screen;
  auto cell = std::make_shared<PLWALeftImageCell>(ui::TableViewCellStyle::Default, "PLWALeftImageCell");
  EXPECT_DOUBLE_EQ(cell->leftEdge(), 15);
  EXPECT_DOUBLE_EQ(cell->imageW_H(), 0);
  EXPECT_DOUBLE_EQ(cell->imageTitleInterval(), 0);
  EXPECT_FALSE(cell->leftImage());
  EXPECT_EQ(cell->customImageView()->superview().get(), cell->contentView());
  EXPECT_EQ(cell->customTextLabel()->superview().get(), cell->contentView());
  cell->setFrame(cg::Rect(0, 0, 375, 44));
  cell->layoutIfNeeded();
  // Before the owner sets sizes: an empty icon at the left edge, the text from there.
  EXPECT_PRED_FORMAT2(RectsNear, cell->customImageView()->frame(), cg::Rect(15, 22, 0, 0));
  EXPECT_DOUBLE_EQ(cell->customTextLabel()->frame().origin.x, 15);
  cell->setImageW_H(24);
  cell->setImageTitleInterval(10);
  cell->layoutIfNeeded();
  EXPECT_PRED_FORMAT2(RectsNear, cell->customImageView()->frame(), cg::Rect(15, 10, 24, 24));
  EXPECT_PRED_FORMAT2(RectsNear, cell->customTextLabel()->frame(), cg::Rect(49, 0, 148.5, 44));
  // The right edge: half the screen plus the gap.
  EXPECT_DOUBLE_EQ(cell->customTextLabel()->frame().maxX(), 375 / 2.0 + 10);
  // The kept image is the owner's: the icon view does not take it.
  cell->setLeftImage(cg::Image::named("plwa_func_news"));
  EXPECT_TRUE(cell->leftImage());
  EXPECT_FALSE(cell->customImageView()->image());
  // A taller row keeps both centred.
  cell->setFrame(cg::Rect(0, 0, 375, 60));
  cell->layoutIfNeeded();
  EXPECT_PRED_FORMAT2(RectsNear, cell->customImageView()->frame(), cg::Rect(15, 18, 24, 24));
  EXPECT_DOUBLE_EQ(cell->customTextLabel()->frame().size.height, 60);
}

TEST(PLWALeftImageCell, TheLeftEdgeFollowsTheScreenWidth) {
  for (const auto& size : plwatest::kScreenSizes) {
    plwatest::useScreenSize(size);
    plwatest::Screen screen;
    PLWALeftImageCell cell;
    EXPECT_DOUBLE_EQ(cell.leftEdge(), size.width * 0.04) << size.name;
    cell.setFrame(cg::Rect(0, 0, size.width, 44));
    cell.setImageW_H(24);
    cell.setImageTitleInterval(10);
    cell.layoutIfNeeded();
    EXPECT_DOUBLE_EQ(cell.customTextLabel()->frame().maxX(), size.width / 2 + 10) << size.name;
  }
}

}  // namespace
