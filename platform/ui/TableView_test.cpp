/*
 * Drives the table through a simulated screen, and checks what it shows, what it reports to its
 * data source and delegate, and how it treats its views across scrolls, reloads and updates. One
 * object serves as both data source and delegate, and holds the string model the tests edit by
 * hand. The table compares its own row counts with that model, so a test changes the model first
 * and only then tells the table. The fixture owns the model, because the table holds it weakly.
 * The last two tests need no table: they put a single cell in the window and count coloured pixels
 * in a rendered picture.
 */
#include "TableView.h"

#include <gtest/gtest.h>

#include "ScrollView.h"
#include "TestSupport_test.h"

namespace {

// Counts its trips through the reuse pool, and being a distinct class it also shows, by a dynamic
// cast, whether the pool hands back the registered type.
class MyCell : public ui::TableViewCell {
 public:
  using TableViewCell::TableViewCell;
  int reuses = 0;
  void prepareForReuse() override { ++reuses; }
};

// Sections of rows named "s/r"; records commits and moves.
struct Rows : ui::TableViewDataSource, ui::TableViewDelegate {
  std::vector<std::vector<std::string>> data;
  std::vector<ui::IndexPath> committed;
  std::vector<ui::IndexPath> selected;
  int asked = 0;
  int64_t numberOfSectionsInTableView(ui::TableView&) override { return static_cast<int64_t>(data.size()); }
  // Indexes the model with no bounds check, so it relies on the table asking only for sections
  // that numberOfSectionsInTableView has counted.
  int64_t numberOfRowsInSection(ui::TableView&, int64_t s) override { return static_cast<int64_t>(data[static_cast<size_t>(s)].size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override {
    ++asked;
    // The form that takes an index path makes a cell when none waits in the pool, so the result
    // can be used without a null check. The text is set on each call because a reused cell still
    // carries that of its former row.
    auto c = t.dequeueReusableCellWithIdentifier("row", ip);
    c->textLabel()->setText(data[static_cast<size_t>(ip.section)][static_cast<size_t>(ip.row)]);
    return c;
  }
  // Without this the table offers no swipe to delete, even though the commit below is overridden.
  bool implementsCommitEditingStyle() const override { return true; }
  void commitEditingStyle(ui::TableView& t, ui::TableViewCellEditingStyle, const ui::IndexPath& ip) override {
    committed.push_back(ip);
    auto& sec = data[static_cast<size_t>(ip.section)];
    // The row leaves the model before the table hears of it. The table checks the new count
    // against the model: 5 rows less 1 deleted must find 4 strings here, and the opposite order
    // would count as a mismatch and cause a reload.
    sec.erase(sec.begin() + ip.row);
    t.deleteRowsAtIndexPaths({ip});
  }
  std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    // The swipe test finds the button on the screen by this exact text.
    return "删除";
  }
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override { selected.push_back(ip); }
};

// Members are replaceable: a test may put a subclass of Rows in the pointer before calling make,
// which then fills that object.
struct TableFixture : ::testing::Test {
  uitest::Screen screen;
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
  std::shared_ptr<ui::TableView> table;
  // Appends to whatever the model already holds, so a second call on the same Rows would add
  // sections, not replace them. Row r of section s reads "s/r", which lets a test tell from the
  // text alone which original row a cell shows after deletions or scrolling.
  void make(size_t sections, size_t perSection) {
    for (size_t s = 0; s < sections; ++s) {
      rows->data.emplace_back();
      for (size_t r = 0; r < perSection; ++r) rows->data.back().push_back(std::to_string(s) + "/" + std::to_string(r));
    }
    table = std::make_shared<ui::TableView>(cg::Rect(0, 0, 375, 667));
    // Must come before setDataSource, which reloads at once: a cell asked for under an
    // unregistered identifier would be a plain TableViewCell, not a MyCell.
    table->registerClass<MyCell>("row");
    screen.window->addSubview(table);
    table->setDataSource(rows);
    table->setTableDelegate(rows);
    screen.driver.settle();
  }
};

TEST_F(TableFixture, TenThousandRowsMakeOnlyTheVisibleCellsAndReuseThem) {
  make(1, 10000);
  // 10,000 rows of the default 44 points. The exact total also shows that a section with neither a
  // title nor a delegate height adds no header or footer space.
  EXPECT_EQ(table->contentSize().height, 440000);
  size_t onScreen = table->visibleCells().size();
  // 667 / 44 is about 15.2, so 16 rows show at offset 0. A window that starts inside a row can
  // touch 17: from 43 to 710 it covers rows 0 to 16.
  EXPECT_GE(onScreen, 15u);
  EXPECT_LE(onScreen, 17u);
  // Each step of 100 points moves a little over two rows, so most cells stay while a few leave at
  // the top and are needed again at the bottom. The walk ends at offset 20,000.
  for (int step = 1; step <= 200; ++step) table->setContentOffset({0, step * 100.0});
  // The small allowance covers the extra partly visible rows during the scroll; without reuse the
  // walk would make several hundred cells.
  EXPECT_LE(table->cellsCreated(), onScreen + 3);
  auto vis = table->indexPathsForVisibleRows();
  ASSERT_FALSE(vis.empty());
  EXPECT_EQ(vis.front().row, 454);  // 20,000 / 44
  auto cell = std::dynamic_pointer_cast<MyCell>(table->cellForRowAtIndexPath(vis.front()));
  ASSERT_NE(cell, nullptr);  // cells keep their class through reuse
  EXPECT_GT(cell->reuses, 0);
  EXPECT_EQ(cell->textLabel()->text(), "0/454");
  // Bottom puts the end of the last row on the lower edge of the table, which is also the largest
  // offset: 440,000 - 667 = 439,333.
  table->scrollToRowAtIndexPath({0, 9999}, ui::TableViewScrollPosition::Bottom, false);
  EXPECT_EQ(table->indexPathsForVisibleRows().back().row, 9999);
  EXPECT_EQ(table->contentOffset().y, 440000 - 667);
}

TEST_F(TableFixture, ReloadOfOneSectionKeepsTheOthersCells) {
  make(2, 5);
  auto keep = table->cellForRowAtIndexPath({0, 1});
  auto other = table->cellForRowAtIndexPath({1, 1});
  ASSERT_TRUE(keep && other);
  rows->data[1][1] = "changed";
  table->reloadSections({1});
  // Compares pointers, not text: the very same cell object must still stand in the section that
  // was not reloaded.
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 1}), keep);
  EXPECT_EQ(table->cellForRowAtIndexPath({1, 1})->textLabel()->text(), "changed");
  EXPECT_TRUE(table->lastUpdateError().empty());
}

TEST_F(TableFixture, BatchInsertAndDeleteAgreeWithTheDataSource) {
  make(2, 5);
  // Section 0 goes from 0/0, 0/1, 0/2, 0/3, 0/4 to new, 0/0, 0/2, 0/3, 0/4, and section 1 gains a
  // sixth row.
  rows->data[0].erase(rows->data[0].begin() + 1);
  rows->data[0].insert(rows->data[0].begin(), "new");
  rows->data[1].push_back("tail");
  table->beginUpdates();
  // Deletions name rows as they were before the batch, insertions as they are after it. So {0, 1}
  // is the old 0/1, although "new" now stands first, and {1, 5} is the index of "tail" once it is
  // in place. The sums then agree: 5 - 1 + 1 = 5 and 5 + 1 = 6.
  table->deleteRowsAtIndexPaths({{0, 1}});
  table->insertRowsAtIndexPaths({{0, 0}, {1, 5}});
  table->endUpdates();
  EXPECT_TRUE(table->lastUpdateError().empty());
  EXPECT_EQ(table->numberOfRowsInSection(0), 5);
  EXPECT_EQ(table->numberOfRowsInSection(1), 6);
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->textLabel()->text(), "new");
}

TEST_F(TableFixture, MismatchedUpdateIsReportedAndTheTableReloads) {
  make(1, 5);
  struct Case { const char* what; std::function<void()> change; };
  // The cases run in turn on one table, so the first leaves 6 rows for the others. There the model
  // grows to 6 while the table is told of a deletion and expects 4. The second names a row that
  // does not exist; the third announces a section while the model still has one.
  std::vector<Case> cases = {
      {"rows", [&] { rows->data[0].push_back("x"); table->deleteRowsAtIndexPaths({{0, 0}}); }},
      {"row", [&] { table->deleteRowsAtIndexPaths({{0, 99}}); }},
      {"section", [&] { table->insertSections({3}); }},
  };
  size_t errors = 0;
  for (auto& c : cases) {
    c.change();
    EXPECT_FALSE(table->lastUpdateError().empty()) << c.what;
    // Exactly one more error per case: the reload that follows a mismatch must not itself be
    // counted as another.
    EXPECT_EQ(table->updateErrors(), ++errors) << c.what;
    // Falling back to a reload means the table ends up with the model's count, not with the one
    // the wrong update implied.
    EXPECT_EQ(table->numberOfRowsInSection(0), static_cast<int64_t>(rows->data[0].size())) << c.what;
  }
}

TEST_F(TableFixture, SwipeToDeleteCommitsTheRightRow) {
  make(1, 5);
  auto cell = table->cellForRowAtIndexPath({0, 2});
  screen.driver.swipe(cell.get(), ui::TestDriver::Direction::Left);
  // Stops here if the swipe opened nothing, since the steps after it need the button.
  ASSERT_EQ(table->swipedRow(), (ui::IndexPath{0, 2}));
  auto* del = screen.driver.findByText("删除");
  ASSERT_NE(del, nullptr);
  screen.driver.tap(del);
  ASSERT_EQ(rows->committed.size(), 1u);
  EXPECT_EQ(rows->committed[0], (ui::IndexPath{0, 2}));
  EXPECT_EQ(table->numberOfRowsInSection(0), 4);
  // With 0/2 gone, the old 0/3 has moved up into its place.
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 2})->textLabel()->text(), "0/3");
  // Neither the swipe nor the tap on the button may also count as a tap on the row beneath.
  EXPECT_TRUE(rows->selected.empty());
}

// A table of rows without swipe buttons as a page of a horizontal pager: a swipe to the
// left pages, over a row as over the empty area under the rows.
TEST_F(TableFixture, ALeftSwipeOverRowsWithoutButtonsPagesTheViewAround) {
  struct ReadOnlyRows : Rows {
    // Turns off the one condition that makes these rows swipeable; everything else is inherited.
    bool implementsCommitEditingStyle() const override { return false; }
  };
  rows = std::make_shared<ReadOnlyRows>();
  rows->data = {{"a", "b"}};
  auto pager = std::make_shared<ui::ScrollView>(cg::Rect(0, 0, 375, 667));
  pager->pagingEnabled = true;
  // Two pages of 375 points, the table filling the first, so a completed page turn leaves the
  // offset at 375.
  pager->setContentSize({750, 667});
  screen.window->addSubview(pager);
  table = std::make_shared<ui::TableView>(cg::Rect(0, 0, 375, 667));
  table->registerClass<MyCell>("row");
  pager->addSubview(table);
  table->setDataSource(rows);
  table->setTableDelegate(rows);
  screen.driver.settle();
  // Two rows of 44 points end at 88: y = 20 falls on the first row and y = 400 on the empty area.
  for (double y : {20.0, 400.0}) {
    // Each round must start from the first page, as the round before ended on the second.
    pager->setContentOffset({0, 0}, false);
    // A quick drag of 315 points to the left; the second that follows gives the paging time to
    // come to rest.
    screen.driver.drag({345, y}, {30, y}, 0.15);
    screen.driver.advance(1);
    EXPECT_EQ(pager->contentOffset().x, 375) << y;
    EXPECT_FALSE(table->swipedRow()) << y;
  }
}

TEST_F(TableFixture, TapSelectsTheRow) {
  make(1, 5);
  // Goes through touch handling, unlike a call to selectRowAtIndexPath, so it also covers the
  // delegate call, which must come exactly once.
  screen.driver.tap(table->cellForRowAtIndexPath({0, 3}).get());
  ASSERT_EQ(rows->selected.size(), 1u);
  EXPECT_EQ(rows->selected[0], (ui::IndexPath{0, 3}));
  EXPECT_EQ(table->indexPathForSelectedRow(), (ui::IndexPath{0, 3}));
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 3})->isSelected());
}

// Titled sections: every header stays on top of the rows it scrolls over.
struct TitledRows : Rows {
  std::vector<std::string> index;
  std::optional<std::string> titleForHeaderInSection(ui::TableView&, int64_t s) override {
    return "section " + std::to_string(s);
  }
  // Empty unless a test fills it, so the same class serves tables with and without an index.
  std::vector<std::string> sectionIndexTitlesForTableView(ui::TableView&) override { return index; }
};

// A layout pass that finds nothing to change schedules no other: a tap or a clock step
// must leave the main queue idle, whatever overlays the table keeps on top.
TEST_F(TableFixture, TapWithSeveralHeadersLeavesTheMainQueueIdle) {
  for (bool withIndex : {false, true}) {
    SCOPED_TRACE(withIndex ? "with a section index" : "headers only");
    auto titled = std::make_shared<TitledRows>();
    if (withIndex) titled->index = {"A", "B", "C"};
    rows = titled;
    rows->data.clear();
    // On the second pass the table of the first is still in the window and would lie on the screen
    // beside the new one.
    if (table) table->removeFromSuperview();
    make(3, 2);
    screen.driver.tap(table->cellForRowAtIndexPath({1, 1}).get());
    ASSERT_EQ(rows->selected.size(), 1u);
    EXPECT_EQ(rows->selected[0], (ui::IndexPath{1, 1}));
    // Must come before anything else touches the table, so that only work left over from the tap
    // could be found in the queue.
    EXPECT_EQ(gcd::drainMainQueue(), 0u);
    // The headers still lie above every row, in section order.
    auto subs = table->subviews();
    std::vector<size_t> headerAt;
    size_t lastCell = 0;
    for (size_t i = 0; i < subs.size(); ++i) {
      // Ends as the highest position held by a cell. Later subviews are drawn over earlier ones,
      // so a header lies above the rows only if its position is greater.
      if (dynamic_cast<ui::TableViewCell*>(subs[i].get())) lastCell = i;
      for (int64_t s = 0; s < 3; ++s)
        if (subs[i].get() == table->headerViewForSection(s)) headerAt.push_back(i);
    }
    // Stops the test when a header is missing, since front() on an empty vector is undefined.
    ASSERT_EQ(headerAt.size(), 3u);
    EXPECT_GT(headerAt.front(), lastCell);
    EXPECT_TRUE(std::is_sorted(headerAt.begin(), headerAt.end()));
  }
}

// The section views the table makes itself outlive a reload that keeps their titles (a table
// of quotes reloads every few seconds: made anew, each would be drawn again each time); a
// changed title gets a view of its own, and a section gone takes its view out of the table.
struct RetitledRows : Rows {
  std::vector<std::string> titles;
  std::optional<std::string> titleForHeaderInSection(ui::TableView&, int64_t s) override {
    return static_cast<size_t>(s) < titles.size() ? std::optional(titles[static_cast<size_t>(s)]) : std::nullopt;
  }
  // There are no footer titles, so this height is what gives the sections a footer view to compare
  // across reloads.
  std::optional<double> heightForFooterInSection(ui::TableView&, int64_t) override { return 8; }
};
TEST_F(TableFixture, AReloadKeepsTheSectionViewsItMadeWhileTheirTitlesStay) {
  auto titled = std::make_shared<RetitledRows>();
  titled->titles = {"A", "B", "C"};
  rows = titled;
  make(3, 2);
  auto headerText = [&](int64_t s) {
    auto* h = table->headerViewForSection(s);
    auto* l = h && !h->subviews().empty() ? dynamic_cast<ui::Label*>(h->subviews().front().get()) : nullptr;
    return l ? l->text() : std::string("-");
  };
  // Weak, so that a view the table let go reads as gone, never as the one made at its
  // freed address.
  auto held = [](ui::View* v) { return v ? v->weak_from_this() : std::weak_ptr<ns::Object>(); };
  auto same = [](ui::View* now, const std::weak_ptr<ns::Object>& was) {
    auto alive = was.lock();
    // The lock keeps the object alive while its address is compared.
    return alive && alive.get() == now;
  };
  const std::vector<std::weak_ptr<ns::Object>> before{
      held(table->headerViewForSection(0)), held(table->headerViewForSection(1)), held(table->headerViewForSection(2))};
  const auto footer = held(table->footerViewForSection(1));
  // Views that never existed would let the later check that the third header is gone pass without
  // testing anything.
  ASSERT_FALSE(before[2].expired() || footer.expired());
  table->reloadData();
  screen.driver.settle();
  for (int64_t s = 0; s < 3; ++s)
    EXPECT_TRUE(same(table->headerViewForSection(s), before[static_cast<size_t>(s)])) << s;
  EXPECT_TRUE(same(table->footerViewForSection(1), footer));
  titled->titles[1] = "B2";
  table->reloadData();
  screen.driver.settle();
  EXPECT_TRUE(same(table->headerViewForSection(0), before[0]));
  ASSERT_NE(table->headerViewForSection(1), nullptr);
  // The new title must come with a new view; the neighbours, whose titles stayed, keep theirs.
  EXPECT_FALSE(same(table->headerViewForSection(1), before[1]));
  EXPECT_EQ(headerText(1), "B2");
  EXPECT_EQ(headerText(2), "C");
  // Only the model shrinks; the title "C" stays in the list, so the header has to go because its
  // section did.
  rows->data.pop_back();
  table->reloadData();
  screen.driver.settle();
  EXPECT_EQ(table->headerViewForSection(2), nullptr);
  const auto& subs = table->subviews();
  // Asking the table for header 2 is not enough: a view dropped from its records could still hang
  // among the subviews and be drawn.
  EXPECT_EQ(std::count_if(subs.begin(), subs.end(), [&](auto& v) { return same(v.get(), before[2]); }), 0);
  // The headers kept still lie above every row.
  size_t lastCell = 0, firstHeader = subs.size();
  for (size_t i = 0; i < subs.size(); ++i) {
    if (dynamic_cast<ui::TableViewCell*>(subs[i].get())) lastCell = i;
    if (subs[i].get() == table->headerViewForSection(0) || subs[i].get() == table->headerViewForSection(1))
      firstHeader = std::min(firstHeader, i);
  }
  EXPECT_GT(firstHeader, lastCell);
}

// The index follows the data of every reload, in its colours; a touch on a row tells the
// delegate the row lit.
struct LitRows : TitledRows {
  std::vector<ui::IndexPath> lit;
  void didHighlightRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override { lit.push_back(ip); }
};
TEST_F(TableFixture, TheIndexFollowsEachReloadAndAHighlightIsReported) {
  auto titled = std::make_shared<LitRows>();
  titled->index = {"A", "B"};
  rows = titled;
  table = std::make_shared<ui::TableView>(cg::Rect(0, 0, 375, 667));
  // Both colours are set before setDataSource because the index is built on reload and takes them
  // then.
  table->sectionIndexColor = cg::Color::gray();
  table->sectionIndexBackgroundColor = cg::Color::clear();
  screen.window->addSubview(table);
  rows->data = {{"a"}, {"b"}};
  // No class was registered for "row" here, so the cells are plain ones, which is enough for this
  // test.
  table->setDataSource(rows);
  table->setTableDelegate(rows);
  screen.driver.settle();
  auto titles = [&] {
    std::vector<std::string> out;
    // Fetches the index view afresh on each call, since a reload may replace it, and skips
    // subviews that are not buttons.
    for (const auto& v : table->sectionIndexView()->subviews())
      if (auto* b = dynamic_cast<ui::Button*>(v.get())) out.push_back(b->titleForState(ui::ControlStateNormal).value_or(""));
    return out;
  };
  ASSERT_NE(table->sectionIndexView(), nullptr);
  EXPECT_EQ(titles(), (std::vector<std::string>{"A", "B"}));
  auto* first = dynamic_cast<ui::Button*>(table->sectionIndexView()->subviews().front().get());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->titleColorForState(ui::ControlStateNormal), std::optional<cg::Color>(cg::Color::gray()));
  EXPECT_EQ(table->sectionIndexView()->backgroundColor(), std::optional<cg::Color>(cg::Color::clear()));
  titled->index = {"A", "B", "C"};
  rows->data = {{"a"}, {"b"}, {"c"}};
  table->reloadData();
  // Read with no settle in between: the index must be up to date when reloadData returns.
  EXPECT_EQ(titles(), (std::vector<std::string>{"A", "B", "C"}));
  auto touch = screen.driver.touchDown(ui::TestDriver::screenCenter(table->cellForRowAtIndexPath({1, 0}).get()));
  // Checked while the finger is still down, because the highlight belongs to the touch and not to
  // the later selection.
  EXPECT_EQ(titled->lit, (std::vector<ui::IndexPath>{{1, 0}}));
  screen.driver.touchUp(touch);
}

// The cell draws its own arrow and tick, and draws them again when the type changes.
TEST(TableViewCellAccessory, ArrowAndTickAreDrawnAndFollowTheType) {
  uitest::Screen screen;
  auto cell = std::make_shared<ui::TableViewCell>();
  cell->setFrame(cg::Rect(0, 100, 375, 44));
  screen.window->addSubview(cell);
  // Ink in the accessory's place: the arrow is grey, the tick blue.
  auto ink = [&] {
    // At scale 1 one pixel is one point, so the loops can use the cell's frame directly: its rows
    // 100 to 143 and its last 35 columns.
    auto bmp = screen.driver.renderScreen(1);
    int grey = 0, blue = 0;
    for (int y = 100; y < 144; ++y)
      for (int x = 340; x < 375; ++x) {
        cg::Pixel p = bmp->pixelAt(x, y);
        // Equal channels mean grey, and the limit of 230 leaves out a white background. A blue
        // such as (0, 122, 255) fails here and passes the next test.
        if (p.r < 230 && p.r == p.g && p.g == p.b) ++grey;
        if (p.b > 200 && p.r < 150) ++blue;
      }
    return std::make_pair(grey, blue);
  };
  struct Case {
    ui::TableViewCellAccessoryType type;
    bool grey, blue;
  };
  const Case cases[] = {{ui::TableViewCellAccessoryType::None, false, false},
                        {ui::TableViewCellAccessoryType::DisclosureIndicator, true, false},
                        {ui::TableViewCellAccessoryType::Checkmark, false, true},
                        {ui::TableViewCellAccessoryType::None, false, false}};
  // One cell goes through all the cases, so the final None shows that the tick drawn before it is
  // erased.
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    cell->accessoryType = c.type;
    // The type is a plain field, so assigning it schedules nothing; the layout pass has to be
    // asked for.
    cell->setNeedsLayout();
    screen.driver.settle();
    auto [grey, blue] = ink();
    EXPECT_EQ(grey > 0, c.grey);
    EXPECT_EQ(blue > 0, c.blue);
  }
}

// A tick takes the tint of the cell (or of a view above it); none set, the system blue.
TEST(TableViewCellAccessory, CheckmarkIsDrawnInTheTint) {
  uitest::Screen screen;
  auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "c");
  cell->setFrame(cg::Rect(0, 100, 375, 44));
  cell->accessoryType = ui::TableViewCellAccessoryType::Checkmark;
  screen.window->addSubview(cell);
  auto red = [&] {
    auto bmp = screen.driver.renderScreen(1);
    int n = 0;
    for (int y = 100; y < 144; ++y)
      for (int x = 340; x < 375; ++x) {
        cg::Pixel p = bmp->pixelAt(x, y);
        // Strict enough to count only nearly solid red; pale edge pixels blended with white, such
        // as (255, 128, 128), are left out.
        if (p.r > 200 && p.g < 80 && p.b < 80) ++n;
      }
    return n;
  };
  screen.driver.settle();
  // A baseline with no tint set, so that red found later can only come from the tint.
  EXPECT_EQ(red(), 0);
  cell->setTintColor(cg::Color::red());
  cell->setNeedsDisplay();
  screen.driver.settle();
  EXPECT_GT(red(), 0);
}

}  // namespace
