#pragma once
// The dragon-tiger profile screens' records filled from reply objects by property name (the
// JSON-to-model mapping of the platform package they were written against). C++ has no
// run-time list of a class's properties, so each record class keeps one table of its mapped
// properties: the reply key (the property's name) and the setter. Filling walks the table:
// - a key the reply lacks, or a JSON null, leaves the property empty (as a new record has it);
// - a text property takes a text as it is and a number as its decimal text ("%@": 12, 12.5;
//   true and false as 1 and 0); an array or an object leaves it empty;
// - an integer property takes a number's integer part or a text's leading integer (the
//   platform's intValue), anything else leaves it as it is;
// - an array property takes the array as it comes (its elements unmapped), anything else
//   leaves it empty.
// Keys the table does not name are ignored. Pure functions; any thread.
//
//   const ZRLRecordTable<Row>& Row::recordTable() {
//     static const ZRLRecordTable<Row> table{{ZRLRecordText<Row>("name", &Row::setName),
//                                             ZRLRecordInt32<Row>("times", &Row::setTimes)}};
//     return table;
//   }
//   std::shared_ptr<Row> row = ZRLRecordWithDictionary<Row>(reply["data"]);   // nullptr: no object
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Value.h"

template <class Record>
struct ZRLRecordField {
  std::string key;
  std::function<void(Record&, const ns::Value&)> set;  // called only with a value that is not null
};

template <class Record>
struct ZRLRecordTable {
  std::vector<ZRLRecordField<Record>> fields;
};

// The value's text as a text property takes it; nullopt when it is none.
std::optional<std::string> ZRLRecordTextOf(const ns::Value& value);

template <class Record>
ZRLRecordField<Record> ZRLRecordText(std::string key, void (Record::*setter)(std::optional<std::string>)) {
  return {std::move(key), [setter](Record& r, const ns::Value& v) {
            if (auto text = ZRLRecordTextOf(v)) (r.*setter)(std::move(text));
          }};
}

template <class Record>
ZRLRecordField<Record> ZRLRecordInt32(std::string key, void (Record::*setter)(int32_t)) {
  return {std::move(key), [setter](Record& r, const ns::Value& v) {
            if (v.isNumber() || v.isText()) (r.*setter)(v.intValue());
          }};
}

template <class Record>
ZRLRecordField<Record> ZRLRecordArray(std::string key, void (Record::*setter)(std::optional<ns::Array>)) {
  return {std::move(key), [setter](Record& r, const ns::Value& v) {
            if (v.isArray()) (r.*setter)(v.array());
          }};
}

template <class Record>
void ZRLRecordFill(Record& record, const ns::Dictionary& reply) {
  for (const auto& field : Record::recordTable().fields) {
    const ns::Value* v = reply.find(field.key);
    if (v && !v->isNull()) field.set(record, *v);
  }
}

// A new record filled from the value; nullptr when the value is no dictionary.
template <class Record>
std::shared_ptr<Record> ZRLRecordWithDictionary(const ns::Value& value) {
  if (!value.isDictionary()) return nullptr;
  auto record = std::make_shared<Record>();
  ZRLRecordFill(*record, value.dictionary());
  return record;
}

// One record per dictionary element of an array, in order; other elements are skipped.
// Nothing for a value that is no array.
template <class Record>
std::vector<std::shared_ptr<Record>> ZRLRecordsWithArray(const ns::Value& value) {
  std::vector<std::shared_ptr<Record>> out;
  if (!value.isArray()) return out;
  for (const auto& element : value.array())
    if (auto record = ZRLRecordWithDictionary<Record>(element)) out.push_back(std::move(record));
  return out;
}
