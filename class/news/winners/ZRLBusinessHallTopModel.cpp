/*
 * Works out the height of the branch profile card from the record's fields. Comma-separated fields
 * are split and flowed into tag frames, the name and the battle text are measured as wrapped
 * paragraphs, and cellHeight() adds these up area by area, leaving two area frames behind. The
 * record table names the reply keys that fill the fields. Mapping has to come before the first
 * cellHeight(), because the result is kept.
 */
#include "ZRLBusinessHallTopModel.h"

#include "KDWView.h"
#include "NKDW.h"
#include "ZFontSize.h"
#include "ZRLWinnersSupport.h"

namespace {

double bhtS(double n) { return ZRLWinnersS(n); }
cg::Font bhtFont(double n) {
  return cg::Font::systemFont(ZFontSize::shareZFontSize()->getFontSize(static_cast<float>(n)));
}

}  // namespace

bool ZRLBusinessHallMissing(const std::optional<std::string>& text) { return !text || text->empty(); }

ZRLTagFlow ZRLBusinessHallTagFlow(const std::optional<std::string>& field, double rowWidth, const cg::Font& font,
                                  double extra, double height, double gap) {
  ZRLTagFlow flow;
  if (ZRLBusinessHallMissing(field)) return flow;
  const std::string& text = *field;
  // "甲,,乙," gives four parts: "甲", "", "乙" and the empty text after the last comma. A text without
  // a comma gives one part, itself.
  for (size_t from = 0;;) {
    const size_t comma = text.find(',', from);
    flow.parts.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  // The colour of the measure changes no size.
  const cg::Color measure = ColorWithHexString("#e2666d");
  double x = 0, y = 0;
  for (size_t i = 0; i < flow.parts.size(); ++i) {
    const double w = getText(flow.parts[i], font, rowWidth, measure, 0).width + extra;
    flow.frames.emplace_back(x, y, w, height);
    // The tag just placed stands for the next one: no tag is shortened or moved back.
    if (rowWidth - (x + w) < w && i + 1 < flow.parts.size()) {
      // With rowWidth 241, height 14 and gap 6, a tag 130 wide at x 0 leaves 111, less than 130,
      // so the next one starts at (0, 20) and growth becomes 20.
      y += height + gap;
      x = 0;
      flow.growth += height + gap;
    } else {
      x += w + gap;
    }
  }
  return flow;
}

ZRLTagFlow ZRLBusinessHallLeaderFlow(const std::optional<std::string>& leader) {
  return ZRLBusinessHallTagFlow(leader, ZRLWinnersScreenW() - bhtS(134), bhtFont(10), bhtS(4), bhtS(14), bhtS(6));
}

ZRLTagFlow ZRLBusinessHallThemeFlow(const std::optional<std::string>& hotTopic) {
  return ZRLBusinessHallTagFlow(hotTopic, ZRLWinnersScreenW() - bhtS(89), bhtFont(12), bhtS(6), bhtS(21), bhtS(6));
}

double ZRLBusinessHallNameHeight(const std::optional<std::string>& showName) {
  if (ZRLBusinessHallMissing(showName)) return 0;
  // On 375 points the width is 375 - 134 + 65 = 306, wider than the 241 of the leader tags.
  return getText(*showName, bhtFont(16), ZRLWinnersScreenW() - bhtS(134) + bhtS(65), ColorWithHexString("3b3a3e"),
                 bhtS(3))
      .height;
}

double ZRLBusinessHallBattleHeight(const std::optional<std::string>& greatBattle) {
  if (ZRLBusinessHallMissing(greatBattle)) return 0;
  return getText(*greatBattle, bhtFont(14), ZRLWinnersScreenW() - bhtS(89), ColorWithHexString("3b3a3e"), bhtS(3))
      .height;
}

const ZRLRecordTable<ZRLBusinessHallTopModel>& ZRLBusinessHallTopModel::recordTable() {
  using M = ZRLBusinessHallTopModel;
  static const ZRLRecordTable<M> table{{
      ZRLRecordText<M>("name", &M::setName),
      ZRLRecordText<M>("showName", &M::setShowName),
      ZRLRecordText<M>("leader", &M::setLeader),
      ZRLRecordText<M>("fundSize", &M::setFundSize),
      ZRLRecordText<M>("opRate", &M::setOpRate),
      ZRLRecordText<M>("normalMethod", &M::setNormalMethod),
      ZRLRecordText<M>("goodAtShape", &M::setGoodAtShape),
      ZRLRecordText<M>("hotTopic", &M::setHotTopic),
      ZRLRecordText<M>("greatBattle", &M::setGreatBattle),
      ZRLRecordInt32<M>("xtNum", &M::setXtNum),
  }};
  return table;
}

double ZRLBusinessHallTopModel::cellHeight() {
  // Zero stands for "not computed yet". A height set from outside therefore skips the computation
  // and leaves both frames as they are, while setCellHeight(0) makes the next call measure the
  // current fields again.
  if (cellHeight_ != 0) return cellHeight_;
  const double W = ZRLWinnersScreenW();
  // With all fields missing on 375, N is 35, T is 64 and M is 110, so the height is 64 + 0.5 + 110
  // + 0.5 + 38 + 10 = 223.
  double N = ZRLBusinessHallMissing(showName_) ? bhtS(35) : ZRLBusinessHallNameHeight(showName_) + bhtS(15);
  N += ZRLBusinessHallLeaderFlow(leader_).growth;
  const double T = N + bhtS(29);
  topViewF_ = cg::Rect(0, 0, W, T);
  double height = T + 0.5;
  double M = bhtS(110) + ZRLBusinessHallThemeFlow(hotTopic_).growth;
  // The s(110) already holds s(10) for this paragraph, so just the excess is added: a text 34 high
  // adds 24 on 375.
  if (!ZRLBusinessHallMissing(greatBattle_)) M += ZRLBusinessHallBattleHeight(greatBattle_) - bhtS(10);
  middleF_ = cg::Rect(0, T + 0.5, W, M);
  height += M + 0.5 + bhtS(38) + bhtS(10);
  cellHeight_ = height;
  return cellHeight_;
}
