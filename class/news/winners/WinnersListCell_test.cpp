// A listed stock's row of the list home: its layout, the colours by the sign of the change,
// the T mark after the name, the trader's tag cut at the net buying, and the topic tag
// ("--" on clear without a topic), on the reference screen.
#include "WinnersListCell.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KDWString.h"
#include "WinnersTestSupport_test.h"

namespace {

class ListRow : public WinnersFixture {
 protected:
  static std::shared_ptr<searchModel> row(const std::string& change, const std::string& topic = "人工智能",
                                          bool t = false) {
    auto m = std::make_shared<searchModel>();
    m->setName("海岳银行");
    m->setCode("600001.SH");
    m->setAverage("东湖居士");
    m->setZX_zhangdie(change);
    m->setZX_shizhi("1234.56");
    m->setRanking("3");
    m->setContent(topic);
    m->setIsUpdate(t);
    return m;
  }
};

TEST_F(ListRow, Layout) {
  WinnersListCell cell(ui::TableViewCellStyle::Default, "WinnersListCell");
  cell.SetCellWithModel(row("3.25%"));
  const double W = 375;
  EXPECT_EQ(cell.container()->frame(), cg::Rect(15, 15, 345, 30));
  EXPECT_EQ(cell.nameLabel()->frame(), cg::Rect(0, 0, 345, 14.5));
  EXPECT_EQ(cell.codeLabel()->frame(), cg::Rect(0, 30 - 12, 345, 12));  // s(12.5) is 12 on 375
  EXPECT_EQ(cell.zdfLabel()->frame(), cg::Rect(W / 3 - 15, 0, W / 4, 16.5));
  EXPECT_EQ(cell.buyLabel()->frame(), cg::Rect(W / 3 - 15, 30 - 12.5, W / 4, 12.5));
  EXPECT_EQ(cell.winNumLabel()->frame(), cg::Rect(7 * W / 12 - 15, 0, W / 4, 30));
  EXPECT_EQ(cell.winNumLabel()->text(), "3次");
  EXPECT_EQ(cell.codeLabel()->text(), "600001.SH");
  // The trader's tag after the code, as wide as its text + s(4).
  const double x = GetWidth_WithHeight("600001.SH", 12, 10) + 2;
  EXPECT_DOUBLE_EQ(cell.srcLabel()->frame().minX(), x);
  EXPECT_DOUBLE_EQ(cell.srcLabel()->frame().width(), GetWidth_WithHeight("东湖居士", 12, 9) + 4);
  EXPECT_EQ(cell.srcLabel()->text(), "东湖居士");
  // The topic at the right of the container.
  const double T = GetWidth_WithHeight("人工智能", 16, 14) + 16;
  EXPECT_DOUBLE_EQ(cell.topicLabel()->frame().maxX(), 345);
  EXPECT_DOUBLE_EQ(cell.topicLabel()->frame().width(), T);
  EXPECT_EQ(cell.topicLabel()->frame().minY(), 3);
  ASSERT_TRUE(cell.topicLabel()->backgroundColor());
  EXPECT_TRUE(wtSameColour(*cell.topicLabel()->backgroundColor(), "f4ce46"));
}

TEST_F(ListRow, ColoursBySignOfTheChange) {
  struct Case {
    const char* change;
    const char* colour;
  };
  const Case cases[] = {{"3.25%", "e2666d"}, {"-1.20%", "4a9a69"}, {"0.00%", "6a6a6a"}, {"--", "6a6a6a"}, {"", "6a6a6a"}};
  WinnersListCell cell(ui::TableViewCellStyle::Default, "WinnersListCell");
  for (const auto& c : cases) {
    cell.SetCellWithModel(row(c.change));
    EXPECT_EQ(cell.zdfLabel()->text(), c.change);
    EXPECT_TRUE(wtSameColour(cell.zdfLabel()->textColor(), c.colour)) << c.change;
    EXPECT_TRUE(wtSameColour(cell.buyLabel()->textColor(), c.colour)) << c.change;
  }
}

TEST_F(ListRow, TMarkEmptyTopicAndTagsThatGiveWay) {
  WinnersListCell cell(ui::TableViewCellStyle::Default, "WinnersListCell");
  cell.SetCellWithModel(row("1%", "", true));
  ASSERT_TRUE(cell.nameImage()->image());
  EXPECT_DOUBLE_EQ(cell.nameImage()->frame().minX(), GetWidth_FontSize("海岳银行", 14) + 2);  // s(2.5) is 2
  EXPECT_EQ(cell.topicLabel()->text(), "--");
  ASSERT_TRUE(cell.topicLabel()->backgroundColor());
  EXPECT_EQ(cell.topicLabel()->backgroundColor()->a, 0);
  EXPECT_DOUBLE_EQ(cell.topicLabel()->frame().width(), 16);
  // Reused for a row without the mark: no mark remains.
  cell.SetCellWithModel(row("1%"));
  EXPECT_FALSE(cell.nameImage()->image());
  EXPECT_EQ(cell.topicLabel()->text(), "人工智能");
  // A long topic starts where the count ends; a long tag ends where the net buying starts.
  auto m = row("1%", "连续三个交易日内涨幅偏离值累计达二十");
  m->setAverage("一个很长很长很长很长很长的游资昵称");
  cell.SetCellWithModel(m);
  const double E = cell.winNumLabel()->frame().minX() + GetWidth_WithHeight("3次", 20, 16) + 1;
  EXPECT_DOUBLE_EQ(cell.topicLabel()->frame().minX(), E);
  EXPECT_DOUBLE_EQ(cell.topicLabel()->frame().maxX(), 345);
  EXPECT_DOUBLE_EQ(cell.srcLabel()->frame().maxX(), 375.0 / 3 - 15);
  m->setAverage("");
  cell.SetCellWithModel(m);
  EXPECT_EQ(cell.srcLabel()->frame().width(), 0);
}

}  // namespace
