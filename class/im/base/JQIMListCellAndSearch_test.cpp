// The list cell's parts and separator styles (with a picture of the styles to
// $KVX_PNG_DIR), the search bar's field, return keys and cancel button, and the text search.
#include <gtest/gtest.h>

#include "JQIMScreenBaseTestSupport_test.h"
#include "JQIMSearchBar.h"
#include "JQIMTextSearchHelper.h"
#include "JQIMUITableViewCell.h"
#include "JQViewTheme.h"
#include "ui/TextInput.h"

namespace {

// A line as (x, width, shown).
struct LcLine {
  double x, width;
  bool shown;
  bool operator==(const LcLine&) const = default;
};
std::ostream& operator<<(std::ostream& o, const LcLine& l) {
  return o << "(" << l.x << ", " << l.width << (l.shown ? ", shown)" : ", hidden)");
}
LcLine lcLine(const std::shared_ptr<ui::View>& v) { return {v->frame().minX(), v->frame().width(), !v->isHidden()}; }

struct LcRecord : JQIMTextSearchHelperProtocol {
  std::string name, pinyin;
  LcRecord(std::string n, std::string p) : name(std::move(n)), pinyin(std::move(p)) {}
  std::string searchName() const override { return name; }
  std::string searchPinYinName() const override { return pinyin; }
};

struct LcCancelCounter : ui::SearchBarDelegate {
  int cancels = 0;
  void searchBarCancelButtonClicked(ui::SearchBar&) override { ++cancels; }
};

}  // namespace

TEST(JQIMUITableViewCell, PartsAtCreation) {
  jqimsb::Bundle bundle;
  auto cell = std::make_shared<JQIMUITableViewCell>(ui::TableViewCellStyle::Default, "friend");
  EXPECT_EQ(cell->backgroundColor(), std::optional<cg::Color>(cg::Color::white()));
  EXPECT_EQ(cell->topLineStyle(), JQIMLineStyleHidden);
  EXPECT_EQ(cell->bottomLineStyle(), JQIMLineStyleIndented);
  EXPECT_EQ(cell->leftFreeSpace(), 0.f);
  EXPECT_TRUE(jqimsb::rectNear(cell->headView()->frame(), cg::Rect(10, 0, 45, 45)));
  EXPECT_TRUE(cell->headView()->clipsToBounds());
  EXPECT_DOUBLE_EQ(cell->headView()->layer()->cornerRadius(), 22.5);
  const double screenW = ui::Screen::mainScreen().bounds().width();
  EXPECT_TRUE(jqimsb::rectNear(cell->title()->frame(), cg::Rect(65, 0, screenW - 140, 55)));
  EXPECT_DOUBLE_EQ(cell->title()->font().pointSize(), 16);
  EXPECT_EQ(cell->title()->textColor(), cg::Color::gray());
  for (ui::View* v : {static_cast<ui::View*>(cell->headView().get()), static_cast<ui::View*>(cell->title().get()),
                      cell->topLine().get(), cell->bottomLine().get()})
    EXPECT_EQ(v->superview().get(), cell->contentView());
  EXPECT_DOUBLE_EQ(cell->topLine()->frame().height(), 0.5);
  EXPECT_DOUBLE_EQ(cell->topLine()->alpha(), 0.4);
  EXPECT_DOUBLE_EQ(cell->bottomLine()->alpha(), 0.4);
  EXPECT_EQ(cssClassesOf(cell->bottomLine()), std::vector<std::string>{".IMListBottomLine"});
  EXPECT_TRUE(cell->topLine()->isHidden());
  EXPECT_FALSE(cell->bottomLine()->isHidden());
}

TEST(JQIMUITableViewCell, SeparatorStylesFollowTheWidthAfterEveryLayout) {
  jqimsb::Bundle bundle;
  struct Case {
    int64_t style;
    LcLine line;  // in a cell 375 wide with leftFreeSpace 15
  };
  const Case cases[] = {
      {JQIMLineStyleIndented, {15, 360, true}},
      {JQIMLineStyleFullWidth, {0, 375, true}},
      {JQIMLineStyleHidden, {0, 375, false}},  // the frame of the style before
      {3, {0, 375, false}},                    // kept, nothing changes
  };
  for (bool top : {false, true}) {
    SCOPED_TRACE(top ? "top" : "bottom");
    auto cell = std::make_shared<JQIMUITableViewCell>();
    cell->setFrame(cg::Rect(0, 0, 375, 60));
    cell->setLeftFreeSpace(15);
    const auto& line = top ? cell->topLine() : cell->bottomLine();
    for (const auto& c : cases) {
      SCOPED_TRACE(c.style);
      top ? cell->setTopLineStyle(c.style) : cell->setBottomLineStyle(c.style);
      EXPECT_EQ(top ? cell->topLineStyle() : cell->bottomLineStyle(), c.style);
      cell->setNeedsLayout();
      cell->layoutIfNeeded();
      EXPECT_EQ(lcLine(line), c.line);
    }
    // Style 3 after an indented line leaves it where it was, even when the cell narrows.
    top ? cell->setTopLineStyle(0) : cell->setBottomLineStyle(0);
    top ? cell->setTopLineStyle(3) : cell->setBottomLineStyle(3);
    cell->setFrame(cg::Rect(0, 0, 300, 60));
    cell->layoutIfNeeded();
    EXPECT_EQ(lcLine(line), (LcLine{15, 360, true}));
    // An indented line follows the new width after the next layout.
    top ? cell->setTopLineStyle(0) : cell->setBottomLineStyle(0);
    cell->setFrame(cg::Rect(0, 0, 320, 60));
    cell->layoutIfNeeded();
    EXPECT_EQ(lcLine(line), (LcLine{15, 305, true}));
    EXPECT_DOUBLE_EQ(line->frame().minY(), top ? 0 : 59.5);
  }
}

TEST(JQIMUITableViewCell, HeadCentredTitleAsHighAsTheCell) {
  auto cell = std::make_shared<JQIMUITableViewCell>();
  cell->setFrame(cg::Rect(0, 0, 375, 70));
  cell->layoutIfNeeded();
  EXPECT_TRUE(jqimsb::rectNear(cell->headView()->frame(), cg::Rect(10, 12.5, 45, 45)));
  EXPECT_DOUBLE_EQ(cell->title()->frame().height(), 70);
  EXPECT_DOUBLE_EQ(cell->title()->frame().minY(), 0);
}

// Rows with each style on white, lines darkened by a style class for the eye, to $KVX_PNG_DIR.
TEST(JQIMUITableViewCell, PictureOfTheLineStyles) {
  jqimsb::Bundle bundle;
  uitest::Screen s;
  struct Row {
    int64_t top, bottom;
    const char* text;
  };
  const Row rows[] = {{2, 0, "上 2 · 下 0 (缩进 15)"}, {1, 1, "上 1 · 下 1 (通栏)"}, {2, 2, "上 2 · 下 2 (无线)"},
                      {0, 3, "上 0 · 下 3 (保持)"}};
  std::vector<std::shared_ptr<JQIMUITableViewCell>> cells;
  double y = 40;
  for (const auto& r : rows) {
    auto cell = std::make_shared<JQIMUITableViewCell>();
    cell->setFrame(cg::Rect(0, y, 375, 60));
    cell->setLeftFreeSpace(15);
    cell->topLine()->setBackgroundColor(cg::Color::black());
    cell->bottomLine()->setBackgroundColor(cg::Color::black());
    cell->topLine()->setAlpha(1);
    cell->bottomLine()->setAlpha(1);
    removeCss(cell->bottomLine());  // the theme would give it its own colour back
    cell->setTopLineStyle(r.top);
    cell->setBottomLineStyle(r.bottom);
    cell->title()->setText(r.text);
    cell->headView()->setImage(JQIMSourceHelper::getImage("im_icon_userDefault"));
    s.window->addSubview(cell);
    cells.push_back(cell);
    y += 80;
  }
  s.driver.settle();
  jqimsb::writePng(s.driver, "im-list-cell-lines");
  auto bmp = s.driver.renderScreen(2);
  // Ink on the line's pixel row (scale 2: the 0.5-point line is one pixel) at x points.
  auto dark = [&](double x, double yPoint) { return bmp->pixelAt(static_cast<int>(x * 2), static_cast<int>(yPoint * 2)).r < 128; };
  struct Probe {
    size_t row;
    bool top;
    bool atLeft, atMiddle;  // ink at x 5 and at x 200
  };
  const Probe probes[] = {
      {0, true, false, false}, {0, false, false, true},  // indented: from x 15
      {1, true, true, true},   {1, false, true, true},   // full width
      {2, true, false, false}, {2, false, false, false},  // hidden
      {3, true, false, true},  {3, false, true, true},    // 0 on top; 3 keeps the line of creation, x 0 to 320
  };
  for (const auto& p : probes) {
    SCOPED_TRACE(std::to_string(p.row) + (p.top ? " top" : " bottom"));
    const double lineY = 40 + 80 * static_cast<double>(p.row) + (p.top ? 0.1 : 59.6);
    EXPECT_EQ(dark(5, lineY), p.atLeft);
    EXPECT_EQ(dark(200, lineY), p.atMiddle);
  }
}

TEST(JQIMSearchBar, AFlatFieldInsetByEightWithRoundedCorners) {
  uitest::Screen s;
  s.window->setBackgroundColor(cg::Color::rgb255(239, 239, 244));
  auto bar = std::make_shared<JQIMSearchBar>(cg::Rect(0, 100, 320, 44));
  bar->setPlaceholder("搜索");
  s.window->addSubview(bar);
  bar->setTextFieldBackgroudColor(cg::Color::white());
  EXPECT_EQ(bar->barBackgroundColor(), std::nullopt);
  ui::TextField* field = bar->textField();
  EXPECT_EQ(field->borderStyle, ui::TextBorderStyle::None);
  EXPECT_TRUE(jqimsb::rectNear(field->frame(), cg::Rect(8, 8, 304, 28)));
  EXPECT_DOUBLE_EQ(field->layer()->cornerRadius(), 6);
  EXPECT_TRUE(field->clipsToBounds());
  EXPECT_EQ(field->backgroundColor(), std::optional<cg::Color>(cg::Color::white()));
  s.driver.settle();
  EXPECT_TRUE(jqimsb::rectNear(field->frame(), cg::Rect(8, 8, 304, 28)));
  // The bar is clear: the screen's grey shows around the white field.
  auto around = jqimsb::pixelAt(s.driver, 3, 103);
  EXPECT_EQ(around.r, 239);
  EXPECT_EQ(around.b, 244);
  EXPECT_EQ(jqimsb::pixelAt(s.driver, 300, 112).r, 255);  // the field, beside its placeholder
  // The return key of every part that takes text.
  bar->setCancelReturnKeyType(ui::ReturnKeyType::Done);
  EXPECT_EQ(field->returnKeyType, ui::ReturnKeyType::Done);
}

TEST(JQIMSearchBar, CancelStillLabelledEnabledAndWorkingAfterTheKeyboardWent) {
  uitest::Screen s;
  auto bar = std::make_shared<JQIMSearchBar>(cg::Rect(0, 100, 375, 44));
  bar->showsCancelButton = true;
  auto counter = std::make_shared<LcCancelCounter>();
  bar->setDelegate(counter);
  s.window->addSubview(bar);
  s.driver.settle();
  auto* cancel = s.driver.find<ui::Button>(bar.get());
  ASSERT_TRUE(cancel);
  s.driver.type(bar->textField(), "zh");
  EXPECT_TRUE(bar->textField()->isFirstResponder());
  // As the platform leaves it when the keyboard goes.
  cancel->setEnabled(false);
  cancel->setTitle(std::string("Cancel"), ui::ControlStateNormal);
  EXPECT_TRUE(bar->resignFirstResponder());
  EXPECT_FALSE(bar->textField()->isFirstResponder());
  EXPECT_EQ(cancel->titleForState(ui::ControlStateNormal), std::optional<std::string>("取消"));
  EXPECT_TRUE(cancel->isEnabled());
  s.driver.tap(cancel);
  EXPECT_EQ(counter->cancels, 1);
  // However often the keyboard goes, one tap is one cancel.
  bar->resignFirstResponder();
  bar->resignFirstResponder();
  s.driver.tap(cancel);
  EXPECT_EQ(counter->cancels, 2);
  // Without a delegate the tap does nothing.
  counter.reset();
  s.driver.tap(cancel);
}

TEST(JQIMTextSearchHelper, ChineseByNameOtherwiseByCapitalPinyin) {
  auto zhang = std::make_shared<LcRecord>("张三", "ZHANGSAN");
  auto zhao = std::make_shared<LcRecord>("赵四", "ZHAOSI");
  auto li = std::make_shared<LcRecord>("李张", "LIZHANG");
  auto lower = std::make_shared<LcRecord>("王五", "wangwu");
  auto latin = std::make_shared<LcRecord>("Amy", "AMY");
  const std::vector<JQIMTextSearchHelper::Record> all = {zhang, zhao, li, lower, latin, zhang};
  using Names = std::vector<std::string>;
  struct Case {
    const char* query;
    std::optional<Names> found;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"张", Names{"张三", "李张"}},
      {"zh", Names{"张三", "赵四", "李张"}},
      {"ZH", Names{"张三", "赵四", "李张"}},
      {"zHaNg", Names{"张三", "李张"}},
      {"张a", Names{}},    // Chinese: the name only
      {"wang", Names{}},   // the record's pinyin is in small letters
      {"amy", Names{"Amy"}},
      {"Amy", Names{"Amy"}},
      {"xyz", Names{}},     // nothing: an empty list
      {" zh", Names{}},     // no trimming
      {"三", Names{"张三"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    auto found = JQIMTextSearchHelper::searchText(c.query, all);
    ASSERT_EQ(found.has_value(), c.found.has_value());
    if (!found) continue;
    Names names;
    for (const auto& r : *found) names.push_back(r->searchName());
    EXPECT_EQ(names, *c.found);  // source order, each record once
  }
  EXPECT_EQ(JQIMTextSearchHelper::searchText("zh", {}), std::nullopt);
  // The common ideographs only: U+4E00 … U+9FA5.
  EXPECT_TRUE(JQIMTextSearchHelper::containsChinese("a一"));
  EXPECT_TRUE(JQIMTextSearchHelper::containsChinese("龥"));
  EXPECT_FALSE(JQIMTextSearchHelper::containsChinese("〇ｚ😀"));
  EXPECT_FALSE(JQIMTextSearchHelper::containsChinese("abc"));
}
