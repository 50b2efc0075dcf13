/*
 * Lays out one row as five labels side by side and fills them from a record. The constructor
 * builds the labels once on a white strip; setInvestDetailModel then rewrites their texts and
 * colours for each record it is given, so one cell can serve row after row. The record gets its
 * values through its table, which pairs reply keys with setters.
 */
#include "ZRLInvestDetailCell.h"

#include "KORDWEN.h"
#include "ZFontSize.h"
#include "ZRLWinnersSupport.h"

namespace {

double idS(double n) { return ZRLWinnersS(n); }

std::string idShown(const std::optional<std::string>& t) { return ZRLInvestBlank(t) ? "--" : *t; }

}  // namespace

bool ZRLInvestBlank(const std::optional<std::string>& text) { return !text || text->empty(); }

const ZRLRecordTable<ZRLInvestDeatilModel>& ZRLInvestDeatilModel::recordTable() {
  using M = ZRLInvestDeatilModel;
  static const ZRLRecordTable<M> table{{ZRLRecordText<M>("date", &M::setDate), ZRLRecordText<M>("name", &M::setName),
                                        ZRLRecordText<M>("winCode", &M::setWinCode), ZRLRecordText<M>("zdf", &M::setZdf),
                                        ZRLRecordText<M>("buyOrSale", &M::setBuyOrSale),
                                        ZRLRecordText<M>("money", &M::setMoney)}};
  return table;
}

ZRLInvestDetailCell::ZRLInvestDetailCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double SW = ZRLWinnersScreenW();
  // Two columns of a quarter and three of a sixth add up to the content width: for a CW of 345, 2
  // * 86.25 + 3 * 57.5 = 345. Widening one column means narrowing another.
  const double CW = SW - 2 * idS(15), Q = CW / 4, S = CW / 6;
  const double font = ZFontSize::shareZFontSize()->getFontSize(14);
  auto back = KORDWEN::GetUIView_X(0, 0, SW, idS(34), cg::Color::white(), 0);
  addSubview(back);
  auto label = [&](double x, double w, int64_t alignment) {
    auto l = KORDWEN::GetUILabel_X(x, 0, w, idS(14), font, ZRLWinnersHex("3b3a3e"), alignment, cg::Color::clear(), 0, 1);
    back->addSubview(l);
    return l;
  };
  double x = idS(15);
  dateL_ = label(x, Q, 0);
  x += Q;
  stockNameL_ = label(x, Q, 1);
  x += Q;
  zdfL_ = label(x, S, 1);
  x += S;
  classesL_ = label(x, S, 1);
  x += S;
  numL_ = label(x, S, 2);
}

void ZRLInvestDetailCell::setInvestDetailModel(std::shared_ptr<ZRLInvestDeatilModel> model) {
  model_ = std::move(model);
  // A null model is stored, but the labels keep the previous row's texts and colours.
  if (!model_) return;
  const ZRLInvestDeatilModel& m = *model_;
  dateL_->setText(idShown(m.date()));
  stockNameL_->setText(idShown(m.name()));
  zdfL_->setText(idShown(m.zdf()));
  classesL_->setText(idShown(m.buyOrSale()));
  numL_->setText(idShown(m.money()));
  const std::string kind = m.buyOrSale().value_or("");
  const char* hex = kind == "买入" ? "e2666d" : kind == "卖出" ? "4a9a69" : "66667a";
  // Replaces the plain amount set above, so it has to come after it: "12.5" becomes "-12.5". A
  // blank amount keeps its "--".
  if (kind == "卖出" && !ZRLInvestBlank(m.money())) numL_->setText("-" + *m.money());
  classesL_->setTextColor(ZRLWinnersHex(hex));
  numL_->setTextColor(ZRLWinnersHex(hex));
  const float zdf = ZRLWinnersFloatValue(m.zdf().value_or(""));
  zdfL_->setTextColor(ZRLWinnersHex(zdf > 0 ? "e2666d" : zdf < 0 ? "4a9a69" : "66667a"));
}
