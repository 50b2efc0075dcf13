#pragma once
// The news module's one general record: a news item of a topic feed, a topic of the
// subscription and hot-topic lists, a stock chip under a news item, a topic reference for a
// detail screen, and the rows and cards of the dragon-tiger screens. Each filling screen
// decides which answer keys go into which fields; the record only holds them and archives
// them with the keyed archiver (class name "ZNewsModel"), as the hot-topic list's cache
// file does.
//
// A new record has every text and `Arr` absent, the heights 0, `num` 0 and the flags false.
// The archive walks the fields in this order: "imageBGImage", "imageTitle", "imageTime";
// the heights as 32-bit floats (read back widened); "num" as a 32-bit integer; the 35
// texts from "order" to "tagContent"; the flags "isAdd", "isLong", "isTop", "select" (the
// flag whose getter is isSelect) and "isHuiCe"; then "subType". `imageImage` and `Arr` are
// never archived. A missing key, or one holding another type, reads as absent, 0 or false.
//
//   auto item = std::make_shared<ZNewsModel>();
//   item->setTitle(row["title"].stringValue());
//   item->setArr(std::make_shared<ZNewsModelArray>());
//   item->Arr()->push_back(chip);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JQKeyedArchiver.h"
#include "foundation/Value.h"

class ZNewsModel;
using ZNewsModelArray = std::vector<std::shared_ptr<ZNewsModel>>;

// The texts archived as objects, in archive order (declaration order too).
#define ZNEWSMODEL_TEXTS(TEXT)                                                                                  \
  TEXT(order, setOrder) TEXT(wuriValue, setWuriValue) TEXT(rise, setRise) TEXT(winRate, setWinRate)             \
  TEXT(ID, setID) TEXT(timestamp, setTimestamp) TEXT(plateID, setPlateID) TEXT(type, setType)                   \
  TEXT(title, setTitle) TEXT(content, setContent) TEXT(time, setTime) TEXT(date, setDate)                       \
  TEXT(contentType, setContentType) TEXT(profitLM, setProfitLM) TEXT(infoType, setInfoType)                     \
  TEXT(lihaoName, setLihaoName) TEXT(lihao, setLihao) TEXT(lihaoID, setLihaoID) TEXT(lihaoName2, setLihaoName2) \
  TEXT(lihao2, setLihao2) TEXT(lihaoID2, setLihaoID2) TEXT(stockCode1, setStockCode1)                           \
  TEXT(stockCode2, setStockCode2) TEXT(stockCode, setStockCode) TEXT(stockWindCode, setStockWindCode)           \
  TEXT(stockName, setStockName) TEXT(url, setUrl) TEXT(image, setImage) TEXT(image2, setImage2)                 \
  TEXT(image3, setImage3) TEXT(desc, setDesc) TEXT(origin_name, setOrigin_name) TEXT(tag, setTag)               \
  TEXT(tagID, setTagID) TEXT(tagContent, setTagContent)

class ZNewsModel : public JQCoding {
 public:
  std::string className() const override { return "ZNewsModel"; }
  void encodeWithCoder(ns::Dictionary& coder) const override;
  void initWithCoder(const ns::Dictionary& coder) override;
  // Makes the class readable from archives; idempotent.
  static bool registerArchiveClass();

#define ZNEWSMODEL_TEXT(name, setter)                                   \
 public:                                                                \
  const std::optional<std::string>& name() const { return name##_; }    \
  void setter(std::optional<std::string> v) { name##_ = std::move(v); } \
                                                                        \
 private:                                                               \
  std::optional<std::string> name##_;
#define ZNEWSMODEL_PLAIN(type, name, setter, init) \
 public:                                           \
  type name() const { return name##_; }            \
  void setter(type v) { name##_ = v; }             \
                                                   \
 private:                                          \
  type name##_ = init;

  ZNEWSMODEL_TEXT(imageBGImage, setImageBGImage)
  ZNEWSMODEL_TEXT(imageTitle, setImageTitle)
  ZNEWSMODEL_TEXT(imageTime, setImageTime)
  ZNEWSMODEL_TEXT(imageImage, setImageImage)
  ZNEWSMODEL_PLAIN(double, cell_H, setCell_H, 0)
  ZNEWSMODEL_PLAIN(double, title_H, setTitle_H, 0)
  ZNEWSMODEL_PLAIN(double, content_H, setContent_H, 0)
  ZNEWSMODEL_PLAIN(int32_t, num, setNum, 0)
  ZNEWSMODEL_TEXTS(ZNEWSMODEL_TEXT)
  ZNEWSMODEL_TEXT(subType, setSubType)
  ZNEWSMODEL_PLAIN(bool, isAdd, setIsAdd, false)
  ZNEWSMODEL_PLAIN(bool, isLong, setIsLong, false)
  ZNEWSMODEL_PLAIN(bool, isTop, setIsTop, false)
  ZNEWSMODEL_PLAIN(bool, isSelect, setSelect, false)
  ZNEWSMODEL_PLAIN(bool, isHuiCe, setIsHuiCe, false)
#undef ZNEWSMODEL_TEXT
#undef ZNEWSMODEL_PLAIN

 public:
  // The stock chips of a news item; the record holds the caller's array itself.
  const std::shared_ptr<ZNewsModelArray>& Arr() const { return Arr_; }
  void setArr(std::shared_ptr<ZNewsModelArray> v) { Arr_ = std::move(v); }

 private:
  std::shared_ptr<ZNewsModelArray> Arr_;
};
