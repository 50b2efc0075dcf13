// The record mapper: one table per record, the reply key the property's name, missing keys
// and nulls leaving the property empty, texts and numbers as texts, integers read as the
// platform reads them, arrays as they come; and the profile record's own table.
#include "ZRLRecordMapper.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "ZRLBusinessHallTopModel.h"
#include "foundation/Json.h"

namespace {

struct MapRow {
  std::optional<std::string> name, times;
  int32_t count = -1;
  std::optional<ns::Array> stock;
  void setName(std::optional<std::string> v) { name = std::move(v); }
  void setTimes(std::optional<std::string> v) { times = std::move(v); }
  void setCount(int32_t v) { count = v; }
  void setStock(std::optional<ns::Array> v) { stock = std::move(v); }
  static const ZRLRecordTable<MapRow>& recordTable() {
    static const ZRLRecordTable<MapRow> table{
        {ZRLRecordText<MapRow>("name", &MapRow::setName), ZRLRecordText<MapRow>("times", &MapRow::setTimes),
         ZRLRecordInt32<MapRow>("count", &MapRow::setCount), ZRLRecordArray<MapRow>("stock", &MapRow::setStock)}};
    return table;
  }
};

ns::Value mapJson(const std::string& text) {
  auto v = ns::parseJson(ns::Data(text.begin(), text.end()));
  return v ? *v.value : ns::Value();
}

TEST(ZRLRecordMapper, EachPropertyFromTheKeyOfItsName) {
  struct Case {
    const char* json;
    std::optional<std::string> name, times;
    int32_t count;
    bool stock;
  };
  const Case cases[] = {
      {R"({"name":"甲","times":"7","count":3,"stock":[{"name":"x"}]})", "甲", "7", 3, true},
      {R"({})", std::nullopt, std::nullopt, -1, false},  // nothing: all empty
      {R"({"name":null,"times":null,"count":null,"stock":null})", std::nullopt, std::nullopt, -1, false},
      {R"({"name":"","times":12})", "", "12", -1, false},  // a number as its decimal text
      {R"({"times":12.5,"name":true})", "1", "12.5", -1, false},
      {R"({"name":["a"],"times":{"a":1}})", std::nullopt, std::nullopt, -1, false},
      {R"({"count":"42abc"})", std::nullopt, std::nullopt, 42, false},
      {R"({"count":7.9})", std::nullopt, std::nullopt, 7, false},
      {R"({"count":[1]})", std::nullopt, std::nullopt, -1, false},
      {R"({"stock":"a,b"})", std::nullopt, std::nullopt, -1, false},
      {R"({"stock":[],"other":1})", std::nullopt, std::nullopt, -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto row = ZRLRecordWithDictionary<MapRow>(mapJson(c.json));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name, c.name);
    EXPECT_EQ(row->times, c.times);
    EXPECT_EQ(row->count, c.count);
    EXPECT_EQ(row->stock.has_value(), c.stock);
  }
  // The array as it came: elements unmapped, in order.
  auto row = ZRLRecordWithDictionary<MapRow>(mapJson(R"({"stock":[{"name":"a"},3,"b"]})"));
  ASSERT_TRUE(row && row->stock);
  ASSERT_EQ(row->stock->size(), 3u);
  EXPECT_EQ((*row->stock)[0]["name"].stringValue(), "a");
  EXPECT_EQ((*row->stock)[1].integerValue(), 3);
  // No object, no record; an array makes one per object.
  EXPECT_FALSE(ZRLRecordWithDictionary<MapRow>(mapJson("[1]")));
  EXPECT_FALSE(ZRLRecordWithDictionary<MapRow>(ns::Value()));
  auto rows = ZRLRecordsWithArray<MapRow>(mapJson(R"([{"name":"a"},7,{"name":"b"},null])"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1]->name, "b");
  EXPECT_TRUE(ZRLRecordsWithArray<MapRow>(mapJson(R"({"name":"a"})")).empty());
}

TEST(ZRLRecordMapper, TheProfileRecord) {
  auto m = ZRLRecordWithDictionary<ZRLBusinessHallTopModel>(mapJson(
      R"({"name":"甲营业部","showName":"甲","leader":"a,b","fundSize":"亿元级","opRate":"高频","normalMethod":"打板",)"
      R"("goodAtShape":"首板","hotTopic":"5G,芯片","greatBattle":"一战","xtNum":"3","cellHeight":99,"extra":1})"));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->name(), "甲营业部");
  EXPECT_EQ(m->showName(), "甲");
  EXPECT_EQ(m->leader(), "a,b");
  EXPECT_EQ(m->fundSize(), "亿元级");
  EXPECT_EQ(m->opRate(), "高频");
  EXPECT_EQ(m->normalMethod(), "打板");
  EXPECT_EQ(m->goodAtShape(), "首板");
  EXPECT_EQ(m->hotTopic(), "5G,芯片");
  EXPECT_EQ(m->greatBattle(), "一战");
  EXPECT_EQ(m->xtNum(), 3);
  // The height is the card's own, never the reply's.
  auto empty = ZRLRecordWithDictionary<ZRLBusinessHallTopModel>(mapJson(R"({"cellHeight":99})"));
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->showName());
  EXPECT_EQ(empty->xtNum(), 0);
  EXPECT_NE(empty->cellHeight(), 99);
}

}  // namespace
