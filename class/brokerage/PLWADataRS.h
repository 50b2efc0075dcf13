#pragma once
// A typed reader of the brokerage's answer envelope {"code", "message", "data"}: "code"
// 200 (number or text) is success, anything else or none an error; "data" is an array of
// row objects walked with a current row, or one text. Getters read a field of the current
// row and give the empty value of their type for anything missing; the reader never fails.
//
//   PLWADataRS rs(answer);
//   if (rs.isError()) return;
//   for (int64_t i = 0; rs.moveToIndex(i); ++i) names.push_back(rs.toStringWithField("name"));
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/Value.h"

class PLWADataRS {
 public:
  PLWADataRS() = default;
  // A dictionary is kept; data or text is decoded as JSON first.
  explicit PLWADataRS(const ns::Value& respond) { initWithRespond(respond); }
  void initWithRespond(const ns::Value& respond);

  bool isError() const;
  ns::Value errorMsg() const;
  // The rows of "data" when it is an array, else 1.
  int64_t rowCount() const;
  // Fields of the first row; 1 for a text "data"; 0 otherwise.
  int64_t fieldCount() const;
  // Makes the index the current row when it is one; false (current row kept) otherwise.
  bool moveToIndex(int64_t index);

  // The field of the current row as text ("" when missing); with a text "data", that text
  // for the field name "data".
  std::string toStringWithField(std::string_view field) const;
  double toFloatWithField(std::string_view field) const;  // single precision, widened
  double toDoubleWithField(std::string_view field) const;
  int64_t toIntWithField(std::string_view field) const;
  int64_t toLongLongWithField(std::string_view field) const;
  std::string toChineseDigitalValueWithField(std::string_view field, uint64_t unit) const;
  static std::string doubleToMoney(double value, uint64_t unit);
  // The field's array / dictionary in the current row (empty when it holds none).
  ns::Array toArrayWithField(std::string_view field) const;
  ns::Dictionary toDictionaryWithField(std::string_view field) const;

  // "结果集：" and the answer, while debugging, secrets masked.
  void plwaLogDataRS() const;

  const ns::Value& respondDict() const { return respond_; }
  void setRespondDict(ns::Value d) { respond_ = std::move(d); }

 private:
  // The field's value in the current row (or the text "data"); null when there is none.
  ns::Value valueOf(std::string_view field) const;
  int64_t rowIndex_ = 0;
  ns::Value respond_;
};
