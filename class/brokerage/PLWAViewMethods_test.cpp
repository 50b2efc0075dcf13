/*
 * Runs the view helpers on real views and checks the transforms, layers, pixels and cells that
 * result. The wobble is followed by advancing the screen driver's time in steps, so the order and
 * size of those steps decide which stage is seen. The dashed line is checked twice, by its layer's
 * settings and by the pixels it draws. The table check counts how many cells the data source is
 * asked for.
 */
#include "PLWAViewMethods.h"

#include <gtest/gtest.h>

#include <cmath>

#include "PLWATestSupport_test.h"
#include "graphics/Context.h"
#include "ui/Controls.h"
#include "ui/Layer.h"
#include "ui/TableView.h"

namespace {

// Compares all four matrix entries with those of a pure rotation, so a scale or skew would fail
// too. `what` names the stage in the failure text.
void expectRotation(const cg::AffineTransform& t, double angle, const char* what) {
  EXPECT_NEAR(t.a, std::cos(angle), 1e-9) << what;
  EXPECT_NEAR(t.b, std::sin(angle), 1e-9) << what;
  EXPECT_NEAR(t.c, -std::sin(angle), 1e-9) << what;
  EXPECT_NEAR(t.d, std::cos(angle), 1e-9) << what;
}

TEST(PLWAViewMethods, TheWobbleEndsAtTheIdentity) {
  plwatest::Screen screen;
  auto field = ui::View::make(cg::Rect(20, 20, 100, 30));
  screen.window->addSubview(field);
  PLWAViewShakeMe(*field);
  // transform() already gives the end value of the swing, +5 degrees, though the animation has
  // just begun.
  expectRotation(field->transform(), M_PI / 36, "swinging to +5 degrees");
  screen.driver.advance(0.35);
  expectRotation(field->transform(), M_PI / 36, "three swings take 0.6 seconds");
  // 0.35 + 0.3 is 0.65 seconds, just past the 0.6 the wobble takes.
  screen.driver.advance(0.3);
  EXPECT_TRUE(field->transform().isIdentity());

  // A wobble that does not finish keeps the last transform.
  PLWAViewWobbleEnded("wobble", false, field.get());
  EXPECT_TRUE(field->transform().isIdentity());
  PLWAViewShakeMe(*field);
  screen.driver.advance(0.05);
  field->layer()->removeAllAnimations();  // stopped before its end
  // Goes well past the wobble's normal end, so a late straightening would be noticed.
  screen.driver.advance(1);
  expectRotation(field->transform(), M_PI / 36, "a stopped wobble is not straightened");
}

TEST(PLWAViewMethods, TheDashedLineFillsTheView) {
  plwatest::Screen screen;
  auto rule = ui::View::make(cg::Rect(0, 0, 60, 2));
  PLWAViewDrawDashLine(*rule, 4, 2, cg::Color::red());
  ASSERT_EQ(rule->layer()->sublayers().size(), 1u);
  auto shape = std::dynamic_pointer_cast<ui::ShapeLayer>(rule->layer()->sublayers()[0]);
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->bounds(), cg::Rect(0, 0, 60, 2));
  // x is half the width, y is the full height and not half of it.
  EXPECT_EQ(shape->position(), cg::Point(30, 2));
  EXPECT_DOUBLE_EQ(shape->lineWidth, 2);
  EXPECT_EQ(shape->lineDashPattern, (std::vector<double>{4, 2}));
  EXPECT_EQ(shape->lineJoin, cg::LineJoin::Round);
  EXPECT_EQ(*shape->fillColor, cg::Color::clear());
  // At scale 1 a pixel is a point. Dash and gap repeat every 4 + 2 = 6, so dashes cover 0 to 4, 6
  // to 10 and 12 to 16, and pixels 5 and 11 fall in gaps.
  auto bmp = rule->renderToBitmap(1);
  for (int x : {1, 7, 13}) EXPECT_GT(bmp->pixelAt(x, 0).r, 200) << x;  // dashes, top row too
  for (int x : {1, 7, 13}) EXPECT_GT(bmp->pixelAt(x, 1).r, 200) << x;
  for (int x : {5, 11}) EXPECT_EQ(bmp->pixelAt(x, 1).a, 0) << x;       // gaps
}

TEST(PLWAViewMethods, SubviewsCellsCornersTitlesAndSections) {
  plwatest::Screen screen;
  auto holder = ui::View::make(cg::Rect(0, 0, 100, 100));
  // Holds the views after the holder lets go of them, so their superview can still be asked for.
  std::vector<std::shared_ptr<ui::View>> kids;
  for (int i = 0; i < 3; ++i) {
    kids.push_back(ui::View::make());
    holder->addSubview(kids.back());
  }
  PLWAViewRemoveSubviews(*holder);
  EXPECT_TRUE(holder->subviews().empty());
  for (auto& k : kids) EXPECT_FALSE(k->superview());

  auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "row");
  auto button = std::make_shared<ui::Button>();
  // The button sits in the content view, so the search has to climb more than one level to reach
  // the cell.
  cell->contentView()->addSubview(button);
  EXPECT_EQ(PLWAViewGetTableViewCellWithView(button.get()), cell.get());
  EXPECT_EQ(PLWAViewGetTableViewCellWithView(cell.get()), cell.get());
  EXPECT_EQ(PLWAViewGetTableViewCellWithView(holder.get()), nullptr);
  EXPECT_EQ(PLWAViewGetTableViewCellWithView(nullptr), nullptr);

  PLWAViewCornerWithRadius(*holder, 6, 0, std::nullopt);
  EXPECT_TRUE(holder->clipsToBounds());
  EXPECT_DOUBLE_EQ(holder->layer()->cornerRadius(), 6);
  EXPECT_DOUBLE_EQ(holder->layer()->borderWidth(), 0);
  // Called again on the same view: the new radius, width and colour replace what the first call
  // left.
  PLWAViewCornerWithRadius(*holder, 4, 1, cg::Color::red());
  EXPECT_DOUBLE_EQ(holder->layer()->borderWidth(), 1);
  EXPECT_EQ(holder->layer()->borderColor(), cg::Color::red());

  ui::Button b;
  PLWAButtonSetNormalTitle(b, "买入", cg::Color::red());
  PLWAButtonSetSelectedTitle(b, "已选", std::nullopt);
  EXPECT_EQ(b.titleForState(ui::ControlStateNormal), "买入");
  EXPECT_EQ(b.titleColorForState(ui::ControlStateNormal), cg::Color::red());
  EXPECT_EQ(b.titleForState(ui::ControlStateSelected), "已选");

  // Makes a new cell for each request and reuses none, so `made` is the exact number of requests.
  struct Rows : ui::TableViewDataSource {
    int64_t numberOfSectionsInTableView(ui::TableView&) override { return 2; }
    int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
      ++made;
      return std::make_shared<ui::TableViewCell>();
    }
    int made = 0;
  };
  auto rows = std::make_shared<Rows>();
  auto table = std::make_shared<ui::TableView>(cg::Rect(0, 0, 320, 300));
  table->setDataSource(rows);
  screen.window->addSubview(table);
  table->reloadData();
  screen.driver.settle();
  // Taken after the first layout has settled, so the rows made for the initial load are not
  // counted as reloaded.
  const int before = rows->made;
  PLWATableReloadSectionWithSection(*table, 1);
  // Gives the fade time to run before the count is compared.
  screen.driver.advance(0.5);
  EXPECT_EQ(rows->made, before + 1);  // only the one section's row is made again
}

}  // namespace
