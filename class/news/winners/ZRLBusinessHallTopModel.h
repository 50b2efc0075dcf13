#pragma once
// One brokerage branch as the news service profiles it (the "data" of "queryRecordByShop"),
// and the height of the card that shows it (ZRLBusinessHallTopCell): the top area (name
// block, "代表人物:" tag row), the middle area (four figures, "热衷题材:" tag row, "经典战役:"
// paragraph), the bottom strip s(38) and a grey gap s(10), with half a point under each area.
//
// A text field is missing when it is absent or empty. cellHeight() computes the height, and
// the frames of the top and middle areas, on its first call and keeps them: later changes of
// the fields change neither. Both tag rows follow ZRLBusinessHallTagFlow, the rule the card
// draws with. Main thread (it measures text).
//
//   auto model = ZRLRecordWithDictionary<ZRLBusinessHallTopModel>(reply.get("data"));
//   double rowHeight = model->cellHeight();   // before the cell lays the card out
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ZRLRecordMapper.h"
#include "foundation/Value.h"
#include "graphics/Font.h"
#include "graphics/Geometry.h"

// The tags of a comma-separated field laid out in a row of the given width, from (0, 0):
// each tag as wide as its text (measured in the font) plus `extra`, `height` high, `gap`
// apart. After a tag is placed, the row turns to a new line (height + gap lower) when the
// room left to its right is less than that tag's own width, unless it was the last tag.
// Empty parts make tags; a missing field makes none.
struct ZRLTagFlow {
  std::vector<std::string> parts;
  std::vector<cg::Rect> frames;
  double growth = 0;  // the lines added below the first
};
ZRLTagFlow ZRLBusinessHallTagFlow(const std::optional<std::string>& field, double rowWidth, const cg::Font& font,
                                  double extra, double height, double gap);
// The leader and the theme rows of the card.
ZRLTagFlow ZRLBusinessHallLeaderFlow(const std::optional<std::string>& leader);
ZRLTagFlow ZRLBusinessHallThemeFlow(const std::optional<std::string>& hotTopic);
// Heights of the name block's text (font 16) and the battle paragraph (font 14), wrapped as
// the card wraps them; 0 for a missing text.
double ZRLBusinessHallNameHeight(const std::optional<std::string>& showName);
double ZRLBusinessHallBattleHeight(const std::optional<std::string>& greatBattle);
bool ZRLBusinessHallMissing(const std::optional<std::string>& text);

class ZRLBusinessHallTopModel : public ns::Object {
 public:
  std::string className() const override { return "ZRLBusinessHallTopModel"; }
  static const ZRLRecordTable<ZRLBusinessHallTopModel>& recordTable();

#define ZRLBHT_TEXT(name, setter)                                       \
 public:                                                                \
  const std::optional<std::string>& name() const { return name##_; }    \
  void setter(std::optional<std::string> v) { name##_ = std::move(v); } \
                                                                        \
 private:                                                               \
  std::optional<std::string> name##_;
  ZRLBHT_TEXT(name, setName)
  ZRLBHT_TEXT(showName, setShowName)
  ZRLBHT_TEXT(leader, setLeader)
  ZRLBHT_TEXT(fundSize, setFundSize)
  ZRLBHT_TEXT(opRate, setOpRate)
  ZRLBHT_TEXT(normalMethod, setNormalMethod)
  ZRLBHT_TEXT(goodAtShape, setGoodAtShape)
  ZRLBHT_TEXT(hotTopic, setHotTopic)
  ZRLBHT_TEXT(greatBattle, setGreatBattle)
#undef ZRLBHT_TEXT

 public:
  int32_t xtNum() const { return xtNum_; }
  void setXtNum(int32_t v) { xtNum_ = v; }

  // The card's height: computed on the first call (filling the two frames), then kept.
  double cellHeight();
  void setCellHeight(double v) { cellHeight_ = v; }
  const cg::Rect& topViewF() const { return topViewF_; }
  void setTopViewF(const cg::Rect& r) { topViewF_ = r; }
  const cg::Rect& middleF() const { return middleF_; }
  void setMiddleF(const cg::Rect& r) { middleF_ = r; }

 private:
  int32_t xtNum_ = 0;
  double cellHeight_ = 0;
  cg::Rect topViewF_, middleF_;
};
