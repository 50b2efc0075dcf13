// The branch row of the per-day trade details: the amount-and-share text, the defaults the
// fill writes into the row, the height rule, the sides' colours, the synergy tag's colour
// and the chips, on the reference screen.
#include "CJMXCell.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WinnersTestSupport_test.h"
#include "ZCommon.h"

namespace {

// Builds records and picks labels out of a filled cell for the tests below. The helpers are static
// and keep nothing between calls, so a test can change its record freely.
class BranchRow : public WinnersFixture {
 protected:
  // The first pair of figures, 856 and 4.20%, is the list's own side, the second pair the other
  // side. The height is taken last, from the finished record: a test that adds a tag, chips or a
  // longer name afterwards has to store it again.
  static std::shared_ptr<ZNewsModel> row(bool buySide, const std::string& name = "海岳证券上海世纪大道") {
    auto m = std::make_shared<ZNewsModel>();
    m->setIsTop(buySide);
    m->setTitle(name);
    m->setLihao("856");
    m->setLihaoID("4.20%");
    m->setLihao2("12.5");
    m->setLihaoID2("0.06%");
    m->setCell_H(CJMXCellHeight(*m));
    return m;
  }
  // The labels of the branch block with their texts.
  static std::vector<ui::Label*> blockLabels(CJMXCell& cell) {
    // Bare pointers into the cell's view tree, in the order the walk meets them. They are not
    // owned and must not be used after the cell is gone.
    std::vector<ui::Label*> out;
    ui::TestDriver d;
    d.forEachView(cell.authorView(), [&](ui::View* v) {
      if (auto* l = dynamic_cast<ui::Label*>(v)) out.push_back(l);
    });
    return out;
  }
  // Compares a label's whole text. A name that wraps is laid out as one label per line, so it is
  // found by its full text only when it fits on one.
  static ui::Label* blockLabel(CJMXCell& cell, const std::string& text) {
    for (auto* l : blockLabels(cell))
      if (l->text() == text) return l;
    return nullptr;
  }
};

TEST_F(BranchRow, AmountAndShareText) {
  ui::Label label(cg::Rect(0, 0, 100, 16));
  CJMXAmountText(label, "856", "4.20%", ColorWithHexString("e2666d"));
  EXPECT_EQ(label.text(), "856/4.20%");
  ASSERT_TRUE(label.attributedText());
  // "856/4.20%" has nine characters: 0 to 2 are the amount, 3 the slash and 4 to 8 the share.
  // Looking on both sides of the change catches a run that is one character off.
  EXPECT_EQ(label.attributedText()->attributesAt(0).font->pointSize(), 16);
  EXPECT_EQ(label.attributedText()->attributesAt(3).font->pointSize(), 16);  // the slash
  EXPECT_EQ(label.attributedText()->attributesAt(4).font->pointSize(), 12);
  EXPECT_EQ(label.attributedText()->attributesAt(8).font->pointSize(), 12);
  EXPECT_TRUE(wtSameColour(wtColourAt(label, 0), "e2666d"));
  EXPECT_TRUE(wtSameColour(wtColourAt(label, 8), "e2666d"));
  EXPECT_EQ(label.textAlignment(), cg::TextAlignment::Right);
}

TEST_F(BranchRow, EmptyAmountsBecomeZeroInTheRecord) {
  auto m = row(true);
  m->setLihao("");
  // An absent value and an empty text have to end as the same default.
  m->setLihaoID(std::nullopt);
  m->setLihao2("");
  m->setLihaoID2("");
  CJMXCell cell(ui::TableViewCellStyle::Default, "CJMXCell");
  cell.SetCellWithModel(m);
  EXPECT_EQ(cell.saleLabel1()->text(), "0/0.00%");
  EXPECT_EQ(cell.saleLabel2()->text(), "0/0.00%");
  EXPECT_EQ(m->lihao(), "0");
  EXPECT_EQ(m->lihaoID(), "0.00%");
  EXPECT_EQ(m->lihao2(), "0");
  EXPECT_EQ(m->lihaoID2(), "0.00%");
}

TEST_F(BranchRow, HeightRuleAndPanelHeight) {
  // A name on one line, no tag, no chips: s(35).
  auto shortRow = row(true, "机构专用");
  EXPECT_EQ(shortRow->cell_H(), 35);
  // A tag, a long name and chips wrap: the block's height + s(21).
  auto longRow = row(false, "海岳证券股份有限公司上海世纪大道证券营业部");
  longRow->setTag("协同");
  longRow->setOrigin_name("东湖居士");
  longRow->setImage3("T");
  const double h = ZCommon::GetViewHeight_Width(141, "协同", *longRow->title(), 14, 3, {"东湖居士", "T"});
  // Keeps the case honest: with a block no taller than this the check below would say nothing
  // about wrapping.
  ASSERT_GT(h, 16);
  // row() stored a height before the tag and the chips were set, so it is taken again here.
  longRow->setCell_H(CJMXCellHeight(*longRow));
  EXPECT_EQ(longRow->cell_H(), static_cast<float>(h + 21));
  CJMXCell cell(ui::TableViewCellStyle::Default, "CJMXCell");
  cell.SetCellWithModel(longRow);
  EXPECT_EQ(cell.supView()->frame(), cg::Rect(15, 5, 345, longRow->cell_H() - 5));
  EXPECT_EQ(cell.authorView()->frame().width(), 141);
  EXPECT_EQ(cell.authorView()->frame().height(), longRow->cell_H() - 1);
  // The two amount columns touch: 145 to 245, then 245 to 345, the panel's right edge.
  EXPECT_EQ(cell.saleLabel1()->frame(), cg::Rect(345 - 200, 0, 100, 16.5));
  EXPECT_EQ(cell.saleLabel2()->frame(), cg::Rect(345 - 100, 0, 100, 16.5));
}

TEST_F(BranchRow, TheListsOwnSideFirst) {
  struct Case {
    bool buySide;
    const char* first;
    const char* second;
  };
  // Red marks buying and green selling in both lists, so the colours swap with the side. The texts
  // do not, because the record already holds the list's own side first.
  for (const Case& c : {Case{true, "e2666d", "4a9a69"}, Case{false, "4a9a69", "e2666d"}}) {
    CJMXCell cell(ui::TableViewCellStyle::Default, "CJMXCell");
    cell.SetCellWithModel(row(c.buySide));
    EXPECT_EQ(cell.saleLabel1()->text(), "856/4.20%");
    EXPECT_EQ(cell.saleLabel2()->text(), "12.5/0.06%");
    EXPECT_TRUE(wtSameColour(wtColourAt(*cell.saleLabel1(), 0), c.first)) << c.buySide;
    EXPECT_TRUE(wtSameColour(wtColourAt(*cell.saleLabel2(), 0), c.second)) << c.buySide;
  }
}

TEST_F(BranchRow, SynergyTagColourAndChips) {
  struct Case {
    const char* url;
    const char* colour;
  };
  // Bare hex digits are taken in either letter case, while a leading # or an empty text falls back
  // to e2666d.
  const Case cases[] = {{"f29200", "f29200"}, {"#cfda4c", "e2666d"}, {"", "e2666d"}, {"77AA3C", "77aa3c"}};
  CJMXCell cell(ui::TableViewCellStyle::Default, "CJMXCell");  // reused for every case
  for (const auto& c : cases) {
    auto m = row(true, "东江证券深圳益田路");
    m->setTag("协同");
    m->setUrl(std::string(c.url));
    m->setOrigin_name("江南一叶");
    m->setImage3("T");
    m->setCell_H(CJMXCellHeight(*m));
    cell.SetCellWithModel(m);
    ui::Label* tag = blockLabel(cell, "协同");
    ASSERT_TRUE(tag) << c.url;
    ASSERT_TRUE(tag->backgroundColor()) << c.url;
    EXPECT_TRUE(wtSameColour(*tag->backgroundColor(), c.colour)) << c.url;
    // The chips in their order, red.
    std::vector<std::string> chips;
    for (auto* l : blockLabels(cell))
      if (l->text() == "江南一叶" || l->text() == "T") {
        chips.push_back(l->text());
        EXPECT_TRUE(wtSameColour(l->textColor(), "e2666d"));
      }
    EXPECT_EQ(chips, (std::vector<std::string>{"江南一叶", "T"})) << c.url;
    // The name wraps within the 141-point block; one fill leaves one block only.
    EXPECT_EQ(cell.authorView()->subviews().size(), 1u) << "one fill's block only";
    EXPECT_EQ(blockLabels(cell).size(), 5u) << "the tag, the name's two lines and the two chips";
  }
  // Without a tag the name starts at the block's left edge.
  auto plain = row(true, "南粤证券杭州庆春路");
  cell.SetCellWithModel(plain);
  // The cell last held a tagged row, so this also shows that a refill removes the old tag.
  EXPECT_EQ(blockLabel(cell, "协同"), nullptr);
  ui::Label* name = blockLabel(cell, "南粤证券杭州庆春路");
  ASSERT_TRUE(name);
  // The label may sit deeper than one level, so its edge is converted to the block's coordinates
  // before it is compared.
  EXPECT_EQ(name->convertRectToView(name->bounds(), cell.authorView()).minX(), 0);
}

}  // namespace
