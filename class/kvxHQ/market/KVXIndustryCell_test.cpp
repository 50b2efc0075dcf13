// Sector tiles of both generations: the rate's sign and colour, the leading stock's colour,
// the tile unit, bordered tiles against grid lines, partial content, taps, and the shipped
// tiles section of the sector page against the demo market.
#include "KVXIndustryCell.h"

#include <gtest/gtest.h>

#include <cmath>

#include "SimRanking.h"
#include "kvxAppRoutes.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxThemeColor.h"
#include "ui/TestSupport_test.h"

namespace {

using qvtest::until;

// Builds one row as setContentData takes it, with the shown fields wrapped as {"value": ...} and
// StockType as plain text. The code is derived from the name, so industryRow("S0", ...) carries
// "BKS0".
ns::Dictionary industryRow(const std::string& name, const std::string& ratio, const std::string& range,
                           const std::string& lead = "", const std::string& leadRange = "") {
  auto v = [](const std::string& t) { return ns::Value(ns::Dictionary{{"value", t}}); };
  ns::Dictionary d{{"Name", v(name)}, {"Code", v("BK" + name)}, {"NewPrice", v("1000.00")}, {"Ratio", v(ratio)},
                   {"Range", v(range)}, {"StockType", "18017"}};
  // An empty argument leaves the key out altogether, while an empty ratio or range is still sent
  // as an empty text. The last case of the colour test has both kinds in one row.
  if (!lead.empty()) d.set("LeadStockName", v(lead));
  if (!leadRange.empty()) d.set("LeadRange", v(leadRange));
  return d;
}

// Compares red, green and blue with a tolerance of 0.01 for rounding. Alpha is left out, so two
// colours that differ only in opacity count as the same.
bool industrySameColour(const cg::Color& a, const cg::Color& b) {
  return std::abs(a.r - b.r) < 0.01 && std::abs(a.g - b.g) < 0.01 && std::abs(a.b - b.b) < 0.01;
}

// Records what the tiles send to the router: the message number and second payload go into routed,
// and the stock from the first payload into lastStock, which keeps only the latest one.
struct IndustryTest : ::testing::Test {
  uitest::Screen screen;
  std::vector<std::pair<int64_t, ns::Value>> routed;
  void SetUp() override {
    kvxSetRouterHandler([this](int64_t m, const ns::Value& w, const ns::Value& l) {
      routed.push_back({m, l});
      lastStock = w.objectAs<kvxStockInfo>();
    });
  }
  // The handler set in SetUp captures this fixture, so the routes are reset before the fixture is
  // destroyed.
  void TearDown() override { kvxResetAppRoutesForTests(); }
  kvxStockInfoPtr lastStock;
};

TEST_F(IndustryTest, RateSignAndColoursFollowTheRatioAndTheLeadingRate) {
  enum Colour { Up, Down, Flat };
  // The field second picks the generation, shown is the exact rate text, and rate and lead are the
  // expected colours of the two rate labels. The ratio decides the rate's colour, while the
  // leading label follows its own text.
  const struct {
    bool second;
    std::string ratio, range, leadRange;
    std::string shown;
    Colour rate, lead;
  } cases[] = {
      {false, "12.30", "1.25%", "3.10%", "+1.25%", Up, Up},
      {false, "-5.00", "-0.40%", "-0.00%", "-0.40%", Down, Down},     // a minus sign even with zero digits
      {false, "--", "0.00%", "0.00%", "0.00%", Flat, Flat},
      {false, "-.-", "0.00%", "--", "0.00%", Flat, Flat},            // unchanged in the first generation
      {true, "-.-", "0.00%", "0.00%abc", "+0.00%", Up, Flat},        // a rise in the second
      {true, "-1.00", "-0.10%", "--", "-0.10%", Down, Flat},
      {true, "", "", "", "--", Flat, Up},                             // empty texts become "--"
  };
  auto colourOf = [](Colour c) {
    return c == Up ? kvxThemeHQUpColor() : c == Down ? kvxThemeHQDownColor() : kvxThemeHQBalanceColor();
  };
  for (const auto& c : cases) {
    // A fresh tile for each case keeps texts and colours of the case before from hiding a label
    // that was not updated.
    std::shared_ptr<KVXIndustryButton> tile = c.second ? std::make_shared<KVXIndustryButtonNew>() : std::make_shared<KVXIndustryButton>();
    auto row = industryRow("银行", c.ratio, c.range, "工商银行", c.leadRange);
    tile->setContent(&row);
    // Names the case by its inputs when a check fails, since the checks share the same lines.
    SCOPED_TRACE(c.ratio + " " + c.leadRange);
    EXPECT_EQ(tile->lbRate->text(), c.shown);
    EXPECT_TRUE(industrySameColour(tile->lbRate->textColor(), colourOf(c.rate)));
    EXPECT_TRUE(industrySameColour(tile->lbLeadRange->textColor(), colourOf(c.lead)));
    EXPECT_EQ(tile->lbName->text(), "工商银行");
  }
}

TEST_F(IndustryTest, TileUnitIs25AtHeight80InBothGenerationsAndTheLeadRowShowsOnlyWithTopStock) {
  // (80 - 5) / 3 is exactly 25.
  EXPECT_EQ(kvxIndustryTileUnit(80, true, false), 25);
  // (80 - 10) / 3 + 2 is 25.33, cut to 25, so both generations agree at this height although their
  // formulas differ.
  EXPECT_EQ(kvxIndustryTileUnit(80, true, true), 25);
  // Without the leading row the height is shared by two: 75 / 2 is 37.5, and the fraction is
  // dropped, not rounded up.
  EXPECT_EQ(kvxIndustryTileUnit(80, false, false), 37);
  KVXIndustryButton first;
  // Set before the frame because the unit, and so each label's place, depends on it.
  first.bHasTopStock = true;
  first.setFrame(cg::Rect(0, 0, 120, 80));
  // The first row is 30 high, the unit of 25 plus 5. With two more rows of 25 the labels fill the
  // 80 exactly.
  EXPECT_EQ(first.lbIndustry->frame(), cg::Rect(0, 0, 120, 30));
  EXPECT_EQ(first.lbRate->frame(), cg::Rect(0, 30, 120, 25));
  EXPECT_EQ(first.lbName->frame(), cg::Rect(10, 55, 55, 25));
  EXPECT_FALSE(first.lbName->isHidden());
  EXPECT_TRUE(first.lbDetail->isHidden());
  // bHasTopStock keeps its default of false here, so the height is divided by two and the leading
  // labels must be hidden.
  KVXIndustryButtonNew second;
  second.setFrame(cg::Rect(0, 0, 120, 80));
  EXPECT_EQ(second.lbIndustry->frame(), cg::Rect(0, 5, 120, 37));  // (80 - 10) / 2 + 2
  // The rate starts right under the sector name: 5 + 37 is 42.
  EXPECT_EQ(second.lbRate->frame(), cg::Rect(0, 42, 120, 16));
  EXPECT_TRUE(second.lbName->isHidden());
  EXPECT_TRUE(second.lbLeadRange->isHidden());
  // Empty and null frames are ignored.
  second.setFrame(cg::Rect());
  EXPECT_EQ(second.frame(), cg::Rect(0, 0, 120, 80));
}

TEST_F(IndustryTest, GridFlagGivesBorderedTilesOrGridLinesAndPartialContentKeepsTheRest) {
  for (bool grid : {true, false}) {
    auto cell = std::make_shared<KVXIndustryCell>(ui::TableViewCellStyle::Default, "id", 6, grid, true);
    cell->setFrame(cg::Rect(0, 0, 375, 170));
    cell->layoutIfNeeded();
    SCOPED_TRACE(grid);
    ASSERT_NE(cell->tile(5), nullptr);
    // With the flag on, each tile draws its own border. With it off, the border width is 0 and
    // separate line views in the content view do the separating.
    EXPECT_EQ(cell->tile(0)->layer()->borderWidth(), grid ? 1 : 0);
    // Placement order is column by column: the tile in column 0 row 1 is position 1.
    ui::View* top = cell->contentView()->viewWithTag(kvxIndustryTopLineTag + 0);
    // Position 1 is the tile in column 0, row 1, which is tile(3) by index. Lines count down the
    // columns while tiles count along the rows, so the two numbers must not be mixed.
    ui::View* vertical = cell->contentView()->viewWithTag(kvxIndustryVLineTag + 1);
    ui::View* rowLine = cell->contentView()->viewWithTag(kvxIndustryRowLineTag + 0);
    ui::View* bottom = cell->contentView()->viewWithTag(kvxIndustryBottomLineTag + 1);
    if (grid) {
      EXPECT_EQ(top, nullptr);
      EXPECT_EQ(vertical, nullptr);
      // The checks below measure line views, which bordered tiles do not have.
      continue;
    }
    ASSERT_NE(top, nullptr);
    ASSERT_NE(vertical, nullptr);
    ASSERT_NE(rowLine, nullptr);
    ASSERT_NE(bottom, nullptr);
    // The width is (375 - 8) / 3 = 122.33 and the height (170 - 2 - 8) / 2 = 80. Down the cell
    // that makes 4 + 80 + 2 + 80 + 4 = 170. The casts to float bring the expected sizes to single
    // precision before they are compared.
    const double tw = static_cast<float>((375.0 - 8) / 3), th = static_cast<float>((170.0 - 2 - 8) / 2);
    // tile(4) is column 1, row 1. Its left edge is 4 + 122.33, and its top is 4 + 80 + 2 = 86,
    // below the first row and the gap of 2.
    EXPECT_PRED_FORMAT2(uitest::RectsNear, cell->tile(4)->frame(), cg::Rect(4 + tw, 4 + th + 2, tw, th));
    EXPECT_PRED_FORMAT2(uitest::RectsNear, top->frame(), cg::Rect(0, 4, tw + 2, 0.5));
    EXPECT_PRED_FORMAT2(uitest::RectsNear, vertical->frame(), cg::Rect(tw, th + 4, 0.5, th + 2));
    EXPECT_TRUE(industrySameColour(vertical->backgroundColor().value_or(cg::Color::clear()), kvxThemeBorderColorGrid()));
    // The third column has no vertical line.
    EXPECT_EQ(cell->contentView()->viewWithTag(kvxIndustryVLineTag + 4), nullptr);
  }
  // This cell gets no frame and no layout pass, so its tiles must exist and take content before
  // either.
  auto cell = std::make_shared<KVXIndustryCell>(ui::TableViewCellStyle::Default, "id", 6, false, false);
  ns::Array six, four;
  for (int i = 0; i < 6; ++i) six.push_back(ns::Value(industryRow("S" + std::to_string(i), "1", "1.00%")));
  for (int i = 0; i < 4; ++i) four.push_back(ns::Value(industryRow("N" + std::to_string(i), "-1", "-1.00%")));
  cell->setContentData(&six);
  // The second array is shorter than the tile count. Tiles 0 to 3 take the new rows, while 4 and 5
  // have no row and keep the old ones.
  cell->setContentData(&four);
  EXPECT_EQ(cell->tile(3)->lbIndustry->text(), "N3");
  EXPECT_EQ(cell->tile(4)->lbIndustry->text(), "S4");
  EXPECT_EQ(cell->tile(5)->lbIndustry->text(), "S5");
  // A null array differs from a short one: it resets the tiles to "--" rather than leaving them as
  // they were.
  cell->setContentData(nullptr);
  EXPECT_EQ(cell->tile(5)->lbIndustry->text(), "--");
}

TEST_F(IndustryTest, TapOpensTheMembersEvenOnAnEmptyTile) {
  auto cell = std::make_shared<KVXIndustryCell>(ui::TableViewCellStyle::Default, "id", 6, false, true);
  cell->setFrame(cg::Rect(0, 0, 375, 170));
  screen.window->addSubview(cell);
  // The tile needs a place in the window before the driver can tap it.
  screen.window->layoutIfNeeded();
  // Null content still leaves the tile with a stock, whose code is "--". The tap therefore sends a
  // stock object and not an empty payload.
  cell->setContentData(nullptr);
  screen.driver.tap(cell->tile(2));
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].first, kvxHQMoreMessage);
  EXPECT_EQ(routed[0].second.dictionary().get("Action").stringValue(), "20199");
  ASSERT_TRUE(lastStock);
  EXPECT_EQ(lastStock->stockCode(), "--");
}

TEST_F(IndustryTest, SecondGenerationHasItsHeaderAndPassesOpenAndMoreOn) {
  struct Owner : KVXHSHeaderDelegate {
    int opens = 0, mores = 0;
    void open(KVXHSHeaderView&) override { ++opens; }
    void more(ui::Button&) override { ++mores; }
  };
  // kvxDelegate is a weak pointer, so this local is what keeps the owner alive until the taps
  // below.
  auto owner = std::make_shared<Owner>();
  auto view = std::make_shared<KVXIndustryCellNew>(6, true, true);
  // A separate call after make_shared, because no shared pointer to the view exists while its
  // constructor runs. The header and tiles used below come from it.
  view->initViews();
  view->kvxDelegate = owner;
  view->fSectionHeight = 30;
  view->fRowHeight = 170;
  view->setGropName("领涨板块", true, 105);
  // The height is the header's 30 plus the 170 of the tiles.
  view->setFrame(cg::Rect(0, 0, 375, 200));
  screen.window->addSubview(view);
  screen.window->layoutIfNeeded();
  EXPECT_EQ(view->headerView->btnMore->tag(), 105);
  EXPECT_TRUE(view->headerView->open());
  const double tw = (375.0 - 8) / 3, th = (170.0 - 2 - 8) / 2;
  // tile(3) starts the second row: 30 + 80 + 2 + 4 gives a top of 116, which is the header height
  // added to the first generation's kind of layout.
  EXPECT_EQ(view->tile(3)->frame(), cg::Rect(2, 30 + th + 2 + 4, tw, th));
  screen.driver.tap(view->headerView->btnMore.get());
  screen.driver.tap(view->headerView->btnTag.get());
  EXPECT_EQ(owner->mores, 1);
  EXPECT_EQ(owner->opens, 1);
  view->fSectionHeight = 0;
  // fSectionHeight is a plain field, so changing it does not ask for a layout. Without this call
  // layoutIfNeeded could have nothing to do.
  view->setNeedsLayout();
  view->layoutIfNeeded();
  EXPECT_TRUE(view->headerView->isHidden());
}

// The tiles as the demo market fills them, both generations, bordered and with grid lines.
class IndustrySimTest : public qvtest::SimTest {
 protected:
  // Built from sim and market of the base fixture, which C++ constructs before this member.
  kvxsim::Rankings rankings{sim, market};
};

TEST_F(IndustrySimTest, TilesOfTheDemoSectorsInBothGenerationsWithAndWithoutGrid) {
  kvxSetRouterHandler([](int64_t, const ns::Value&, const ns::Value&) {});
  connectQuoteChannel();
  // The sector section of the sector page asks 20196 and fills its tiles row.
  bundle.plist("kvxBlockTableConfig",
               ns::Value(ns::Array{ns::Value(ns::Dictionary{
                   {"Section", 0}, {"SectionName", "领涨板块"}, {"SectionType", "3"}, {"MemberCount", 1}, {"Open", true},
                   {"RowHeight", "170"}, {"SectionHeight", "30"}, {"IndexUseBackColor", "0"}, {"IndexUseArrow", "0"},
                   {"RequestData", ns::Value(ns::Dictionary{{"Action", "20196"}, {"Direction", "1"}, {"MaxCount", "6"},
                                                            {"StartPos", "1"}, {"Lead", "1"}})}})}));
  kvxResetResourceCachesForTests();
  // The section table makes its sector row by class name, so the name must be registered before
  // the page is created.
  kvxRegisterIndustryCells();
  auto page = kvxHqBaseView::create<KVXHSStockTableView>(cg::Rect(0, 0, 375, 260));
  page->setNkvxMarket(12013);
  page->setFrame(cg::Rect(0, 0, 375, 260));
  screen.window->addSubview(page);
  screen.window->layoutIfNeeded();
  page->onSetViewRequest(true);
  page->setStockCode("1", true);
  // The rows arrive by an answer to the page's request, so the test waits for them. The assertion
  // also guards the reads of this section below.
  ASSERT_TRUE(until([&] { return !page->tableConfig.ayData[0]->ayContent.empty(); }));
  screen.window->layoutIfNeeded();
  auto* cell = dynamic_cast<KVXIndustryCell*>(page->pIndustryView.get());
  ASSERT_NE(cell, nullptr);
  // A copy, since the same rows fill the stand-alone views after the page has been taken off the
  // screen.
  const ns::Array rows = page->tableConfig.ayData[0]->ayContent;
  // The demo has a sector for every tile: none is left at "--".
  ASSERT_EQ(rows.size(), 6u);
  for (size_t k = 0; k < 6; ++k) {
    const auto* tile = cell->tile(static_cast<int64_t>(k));
    EXPECT_EQ(tile->lbIndustry->text(), rows[k].dictionary().get("Name").dictionary().get("value").stringValue()) << k;
    EXPECT_NE(tile->lbRate->text(), "--") << k;
    EXPECT_FALSE(tile->lbName->text().empty()) << k;  // the leading stock from its column
    EXPECT_NE(tile->lbName->text(), "--") << k;
    // The sector's sign is its member shares' on average.
    const kvxsim::Instrument* sector = nullptr;
    for (const auto& i : market.instruments())
      if (i.cls == kvxsim::Class::Sector && i.name == tile->lbIndustry->text()) sector = &i;
    ASSERT_TRUE(sector) << k;
    // Adds each member share's relative change with equal weight. The sum has the same sign as the
    // average, so there is no need to count the shares.
    double sum = 0;
    for (const auto& i : market.instruments())
      if (i.cls == kvxsim::Class::Share && i.industryCode == sector->code)
        sum += static_cast<double>(market.quote(i).change()) / i.prevClose;
    // A sum of exactly zero gives no sign to compare.
    if (sum != 0) {
      // rfind with position 0 tests only the start of the text, so the left side is true just when
      // the rate begins with a minus sign.
      EXPECT_EQ(tile->lbRate->text().rfind('-', 0) == 0, sum < 0) << sector->code << " " << tile->lbRate->text();
    }
  }
  qvtest::writePng(screen.driver, "industry_tiles_first_grid_lines");
  page->removeFromSuperview();

  // The three remaining combinations. The first generation with grid lines is the picture already
  // written from the page.
  struct Shot {
    bool second, grid;
    const char* name;
  } shots[] = {{false, true, "industry_tiles_first_bordered"},
               {true, false, "industry_tiles_second_grid_lines"},
               {true, true, "industry_tiles_second_bordered"}};
  for (const auto& s : shots) {
    ui::ViewPtr view;
    if (s.second) {
      auto v = std::make_shared<KVXIndustryCellNew>(6, s.grid, true);
      // The tiles must be built before setContentData can fill them.
      v->initViews();
      v->fSectionHeight = 30;
      v->fRowHeight = 170;
      v->setGropName("领涨板块", true, 100);
      v->setContentData(&rows);
      view = v;
    } else {
      auto v = std::make_shared<KVXIndustryCell>(ui::TableViewCellStyle::Default, "id", 6, s.grid, true);
      v->setContentData(&rows);
      view = v;
    }
    view->setFrame(cg::Rect(0, 0, 375, s.second ? 200 : 170));
    screen.window->addSubview(view);
    screen.window->layoutIfNeeded();
    auto bmp = screen.driver.renderScreen(1);
    // A rising and a falling sector show in their colours.
    KVXIndustryButton* t0 = s.second ? static_cast<KVXIndustryCellNew&>(*view).tile(0) : static_cast<KVXIndustryCell&>(*view).tile(0);
    // The label's frame is relative to its tile while the bitmap covers the whole screen, so it is
    // converted to window coordinates before pixels are searched.
    const cg::Rect rate = t0->convertRectToView(t0->lbRate->frame(), screen.window.get());
    EXPECT_TRUE(qvtest::hasColour(*bmp, rate, t0->lbRate->textColor())) << s.name;
    qvtest::writePng(screen.driver, s.name);
    // The next view takes the same place, so this one must be gone before the next picture.
    view->removeFromSuperview();
  }
}

}  // namespace
