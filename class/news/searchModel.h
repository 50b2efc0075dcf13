#pragma once
// The news module's general row record: named text slots and four flags, archivable with
// the keyed archiver (class name "searchModel"). The web detail page keeps the identity
// of the item it shows in one; the dragon-tiger list screens fill one per row, each screen
// choosing which of its answer's keys goes into which slot.
//
// A new record has every text absent and every flag false. The archive holds every field
// under its own name in declaration order: the 39 texts before the flags as texts (an
// absent one as null), the four flags as booleans, then the last six texts. Reading takes
// each key again; a missing key, or one holding another type, leaves the text absent and
// the flag false.
//
//   auto row = std::make_shared<searchModel>();
//   row->setID(item["id"].stringValue());
//   row->setIsAdd(true);
#include <optional>
#include <string>

#include "JQKeyedArchiver.h"
#include "foundation/Value.h"

// Every field in declaration order: TEXT(name, setter) or FLAG(name, setter).
#define SEARCHMODEL_FIELDS(TEXT, FLAG)                                                                          \
  TEXT(lishiCC, setLishiCC) TEXT(ID, setID) TEXT(name, setName) TEXT(code, setCode) TEXT(type, setType)          \
  TEXT(JP, setJP) TEXT(ZX_zuixin, setZX_zuixin) TEXT(ZX_zhangfu, setZX_zhangfu) TEXT(ZX_zhangdie, setZX_zhangdie) \
  TEXT(ZX_huanshou, setZX_huanshou) TEXT(ZX_shizhi, setZX_shizhi) TEXT(ZX_shiying, setZX_shiying)               \
  TEXT(ZX_shijing, setZX_shijing) TEXT(ZX_kaipan, setZX_kaipan) TEXT(ZX_zuoshou, setZX_zuoshou)                 \
  TEXT(ZX_zhengfu, setZX_zhengfu) TEXT(ZX_profit, setZX_profit) TEXT(status, setStatus)                         \
  TEXT(DY_zhangfu, setDY_zhangfu) TEXT(DY_gailve, setDY_gailve) TEXT(DY_stock, setDY_stock)                     \
  TEXT(DY_stock2, setDY_stock2) TEXT(DY_lihao, setDY_lihao) TEXT(DY_lihao2, setDY_lihao2)                       \
  TEXT(DY_zuixin, setDY_zuixin) TEXT(content, setContent) TEXT(contentID, setContentID) TEXT(average, setAverage) \
  TEXT(earnsChance, setEarnsChance) TEXT(ranking, setRanking) TEXT(nowRanking, setNowRanking)                   \
  TEXT(stockCode, setStockCode) TEXT(stockName, setStockName) TEXT(stockWindCode, setStockWindCode)             \
  TEXT(percent, setPercent) TEXT(stockCode2, setStockCode2) TEXT(stockName2, setStockName2)                     \
  TEXT(stockWindCode2, setStockWindCode2) TEXT(percent2, setPercent2) FLAG(isAdd, setIsAdd)                     \
  FLAG(isSelect, setIsSelect) FLAG(DY_isLongtou, setDY_isLongtou) FLAG(isUpdate, setIsUpdate)                   \
  TEXT(time, setTime) TEXT(time2, setTime2) TEXT(reason, setReason) TEXT(desc, setDesc) TEXT(number, setNumber) \
  TEXT(price, setPrice)

class searchModel : public JQCoding {
 public:
  std::string className() const override { return "searchModel"; }
  void encodeWithCoder(ns::Dictionary& coder) const override;
  void initWithCoder(const ns::Dictionary& coder) override;
  // Makes the class readable from archives; idempotent.
  static bool registerArchiveClass();

#define SEARCHMODEL_TEXT(name, setter)                                  \
 public:                                                                \
  const std::optional<std::string>& name() const { return name##_; }    \
  void setter(std::optional<std::string> v) { name##_ = std::move(v); } \
                                                                        \
 private:                                                               \
  std::optional<std::string> name##_;
#define SEARCHMODEL_FLAG(name, setter)    \
 public:                                  \
  bool name() const { return name##_; }   \
  void setter(bool v) { name##_ = v; }    \
                                          \
 private:                                 \
  bool name##_ = false;
  SEARCHMODEL_FIELDS(SEARCHMODEL_TEXT, SEARCHMODEL_FLAG)
#undef SEARCHMODEL_TEXT
#undef SEARCHMODEL_FLAG
};
