#pragma once
// One row of a branch's investment history (the profile screen's second section): the
// record of an element of "queryHistoryByShop"'s "list" (ZRLInvestDeatilModel, mapped by
// property name) and its cell: date, stock, change, buy or sell, amount (万), "--" for a
// blank value. "买入" draws the class and the amount "e2666d"; "卖出" draws them "4a9a69"
// with the amount as "-%@"; any other class "66667a". The change is coloured by its sign
// ("e2666d", "4a9a69", "66667a" for 0, blank or no number). Main thread.
//
//   auto rows = ZRLRecordsWithArray<ZRLInvestDeatilModel>(data["list"]);
//   cell->setInvestDetailModel(rows[0]);
#include <memory>
#include <optional>
#include <string>

#include "ZRLRecordMapper.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class ZRLInvestDeatilModel : public ns::Object {
 public:
  std::string className() const override { return "ZRLInvestDeatilModel"; }
  static const ZRLRecordTable<ZRLInvestDeatilModel>& recordTable();

#define ZRLIDM_TEXT(name, setter)                                       \
 public:                                                                \
  const std::optional<std::string>& name() const { return name##_; }    \
  void setter(std::optional<std::string> v) { name##_ = std::move(v); } \
                                                                        \
 private:                                                               \
  std::optional<std::string> name##_;
  ZRLIDM_TEXT(date, setDate)
  ZRLIDM_TEXT(name, setName)
  ZRLIDM_TEXT(winCode, setWinCode)
  ZRLIDM_TEXT(zdf, setZdf)
  ZRLIDM_TEXT(buyOrSale, setBuyOrSale)
  ZRLIDM_TEXT(money, setMoney)
#undef ZRLIDM_TEXT
};

class ZRLInvestDetailCell : public ui::TableViewCell {
 public:
  ZRLInvestDetailCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  std::string className() const override { return "ZRLInvestDetailCell"; }

  const std::shared_ptr<ZRLInvestDeatilModel>& investDetailModel() const { return model_; }
  void setInvestDetailModel(std::shared_ptr<ZRLInvestDeatilModel> model);

  ui::Label* dateL() const { return dateL_.get(); }
  ui::Label* stockNameL() const { return stockNameL_.get(); }
  ui::Label* zdfL() const { return zdfL_.get(); }
  ui::Label* classesL() const { return classesL_.get(); }
  ui::Label* numL() const { return numL_.get(); }

 private:
  std::shared_ptr<ZRLInvestDeatilModel> model_;
  std::shared_ptr<ui::Label> dateL_, stockNameL_, zdfL_, classesL_, numL_;
};

// Blank: absent or empty.
bool ZRLInvestBlank(const std::optional<std::string>& text);
