// The chat table: one will/did pair per turn of reloads, rows that do not exist refused,
// and taps handed to the list view behind it as well.
#include "JQIMTableView.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JQIMChatTestSupport_test.h"

namespace {

// The list view the table lies on, counting the touches it is handed.
class TvListView : public ui::View {
 public:
  std::string className() const override { return "TvListView"; }
  void touchesBegan(const ui::TouchSet&, const ui::Event&) override { ++began; }
  void touchesEnded(const ui::TouchSet&, const ui::Event&) override { ++ended; }
  int began = 0, ended = 0;
};

// Delegate and data source in one, recording the calls in order. The constructor arguments choose
// which of the two reload calls it claims to answer, so a call that arrives without being claimed
// shows up in the record.
class TvRows : public JQIMTableViewDelegate, public ui::TableViewDataSource {
 public:
  TvRows(bool will, bool did) : will_(will), did_(did) {}
  bool answersTableViewWillReloadData() const override { return will_; }
  bool answersTableViewDidReloadData() const override { return did_; }
  void tableViewWillReloadData(JQIMTableView&) override { calls.push_back("will"); }
  void tableViewDidReloadData(JQIMTableView& t) override {
    calls.push_back("did");
    // By now the table has laid its rows out.
    laidOut = t.visibleCells().size();
  }
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return rows; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override {
    auto cell = t.dequeueReusableCellWithIdentifier("row");
    // No class is registered for "row", so the first cells have to be made by hand.
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "row");
    cell->textLabel()->setText("第" + std::to_string(ip.row) + "行");
    return cell;
  }
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 60; }
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override { selected.push_back(ip.row); }
  std::vector<std::string> calls;
  std::vector<int64_t> selected;
  size_t laidOut = 0;
  int64_t rows = 5;

 private:
  bool will_, did_;
};

class JQIMTableViewTest : public jqimct::BubbleScreen {
 protected:
  // Builds a fresh list view, table and delegate for each call, so a test can run it once per
  // case. The fixture has to keep rows alive, because the table holds its delegate weakly.
  void make(bool will, bool did) {
    list = std::make_shared<TvListView>();
    list->setFrame(cg::Rect(0, 64, 375, 603));
    root->view()->addSubview(list);
    table = std::make_shared<JQIMTableView>(list->bounds());
    list->addSubview(table);
    rows = std::make_shared<TvRows>(will, did);
    table->setDataSource(rows);
    table->setDelegate(rows);
    driver().settle();
    // Drops whatever calls the set-up itself caused, so that a test sees only those of its own
    // reloads.
    rows->calls.clear();
  }
  std::shared_ptr<TvListView> list;
  std::shared_ptr<JQIMTableView> table;
  std::shared_ptr<TvRows> rows;
};

// Each case reads the calls twice: right after the reloads, while the main queue has not yet run,
// and again once the screen has settled. Three reloads in a row must still give just "will" and
// then "did".
TEST_F(JQIMTableViewTest, ReloadsInOneTurnGiveOnePair) {
  struct Case {
    bool will, did;
    int reloads;
    std::vector<std::string> now, later;
  };
  const std::vector<Case> cases = {
      {true, true, 1, {"will"}, {"will", "did"}},
      {true, true, 2, {"will"}, {"will", "did"}},
      {true, true, 3, {"will"}, {"will", "did"}},
      {false, true, 2, {}, {"did"}},
      {true, false, 2, {"will"}, {"will"}},
      {false, false, 2, {}, {}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    make(c.will, c.did);
    for (int n = 0; n < c.reloads; ++n) table->reloadData();
    EXPECT_EQ(rows->calls, c.now) << i;
    // The pending mark is set even when the delegate answers neither call, since the flag does not
    // depend on the answers.
    EXPECT_TRUE(table->reloadPending()) << i;
    driver().settle();
    EXPECT_EQ(rows->calls, c.later) << i;
    EXPECT_FALSE(table->reloadPending()) << i;
    // Five rows of 60 take 300 of the table's 603 points, so all five cells are visible.
    if (c.did) { EXPECT_EQ(rows->laidOut, 5u) << i; }
    // The next turn's reload is a pair of its own.
    rows->calls.clear();
    table->reloadData();
    driver().settle();
    // The expected count is the sum of the two answers: 2 for both, 1 for either, 0 for none.
    EXPECT_EQ(rows->calls.size(), static_cast<size_t>(c.will) + static_cast<size_t>(c.did)) << i;
    // The next case puts its own list view on the same root view, so this one has to go first.
    list->removeFromSuperview();
  }
}

// Tries both edges of the valid range: with 20 rows, 0 and 19 are accepted, while -1 and 20 are
// refused with a log line and an unmoved table.
TEST_F(JQIMTableViewTest, RowsThatDoNotExistAreRefused) {
  make(true, true);
  rows->rows = 20;
  table->reloadData();
  driver().settle();
  struct Case {
    int64_t row;
    bool scrolls;
    std::string line;
  };
  const std::vector<Case> cases = {
      {19, true, ""},
      {20, false, "scrollToRowAtIndexPath===========20====19"},
      {-1, false, "scrollToRowAtIndexPath===========-1====19"},
      {0, true, ""},
  };
  for (const auto& c : cases) {
    // Made anew in each round, so that the counts cover this one scroll only.
    jqimct::LogLines log;
    const double before = table->contentOffset().y;
    table->scrollToRowAtIndexPath(ui::IndexPath{0, c.row}, ui::TableViewScrollPosition::Bottom, false);
    if (!c.line.empty()) {
      EXPECT_EQ(log.count(c.line), 1) << c.row;
      EXPECT_EQ(table->contentOffset().y, before) << c.row;
    } else {
      EXPECT_EQ(log.count("scrollToRowAtIndexPath"), 0) << c.row;
    }
  }
  // Five rows: the sixth is refused with the last row's index.
  rows->rows = 5;
  table->reloadData();
  driver().settle();
  jqimct::LogLines log;
  table->scrollToRowAtIndexPath(ui::IndexPath{0, 5}, ui::TableViewScrollPosition::Bottom, false);
  EXPECT_EQ(log.count("scrollToRowAtIndexPath===========5====4"), 1);
}

// Compares the two kinds of touch: a tap has to reach the list view from start to end and select
// its row, while a drag must scroll without selecting anything.
TEST_F(JQIMTableViewTest, TapsReachTheListViewAndStillSelectDragsDoNot) {
  make(true, true);
  // The table starts at y = 64, so this point lies 90 into it: within row 1, which spans 60 to
  // 120.
  driver().tapAt(cg::Point(100, 64 + 90));
  driver().settle();
  EXPECT_EQ(list->began, 1);
  EXPECT_EQ(list->ended, 1);
  EXPECT_EQ(rows->selected, std::vector<int64_t>{1});
  // A drag: the list view is told of the touch going down, not of its end.
  rows->rows = 30;
  table->reloadData();
  driver().settle();
  list->began = list->ended = 0;
  // Thirty rows are 1800 high in a table of 603, which leaves ample room for this upward drag of
  // 300 points.
  driver().drag(cg::Point(100, 500), cg::Point(100, 200), 0.3, 10);
  driver().settle();
  EXPECT_EQ(list->began, 1);
  EXPECT_EQ(list->ended, 0);
  // Still the one selection from the tap earlier; the drag added none.
  EXPECT_EQ(rows->selected.size(), 1u);
  EXPECT_GT(table->contentOffset().y, 100);
}

}  // namespace
