/*
 * Turns an answer into one value and reads fields out of its "data" row by row. initWithRespond()
 * stores the decoded answer and starts again at row 0, moveToIndex() picks the row, and the typed
 * getters go through valueOf(), which finds the field in that row for them to convert.
 */
#include "PLWADataRS.h"

#include "PLWASettings.h"
#include "PLWAUtils.h"

void PLWADataRS::initWithRespond(const ns::Value& respond) {
  rowIndex_ = 0;
  if (respond.isDictionary())
    respond_ = respond;
  else if (respond.isData())
    respond_ = PLWAUtils::jsonToObject(respond.data());
  else if (respond.isText())
    respond_ = PLWAUtils::jsonToObject(std::string_view(respond.text()));
  else
    respond_ = respond;
}

bool PLWADataRS::isError() const { return respond_["code"].intValue() != 200; }

ns::Value PLWADataRS::errorMsg() const { return respond_["message"]; }

int64_t PLWADataRS::rowCount() const {
  const ns::Value& data = respond_["data"];
  // Anything but an array counts as one row, so a moveToIndex() loop over a text "data" runs once:
  // index 0 is taken, index 1 refused.
  return data.isArray() ? static_cast<int64_t>(data.array().size()) : 1;
}

int64_t PLWADataRS::fieldCount() const {
  const ns::Value& data = respond_["data"];
  if (const auto* a = data.ifArray()) return a->empty() ? 0 : static_cast<int64_t>((*a)[0].dictionary().size());
  return data.isText() ? 1 : 0;
}

bool PLWADataRS::moveToIndex(int64_t index) {
  if (index < 0 || index >= rowCount()) return false;
  rowIndex_ = index;
  return true;
}

ns::Value PLWADataRS::valueOf(std::string_view field) const {
  const ns::Value& data = respond_["data"];
  if (const auto* a = data.ifArray()) {
    // Checked again here because an empty array has no row 0, and setRespondDict() can put in a
    // shorter answer while rowIndex_ stays as it was.
    if (rowIndex_ < 0 || static_cast<size_t>(rowIndex_) >= a->size()) return {};
    return (*a)[static_cast<size_t>(rowIndex_)][field];
  }
  if (data.isText() && field == "data") return data;
  return {};
}

std::string PLWADataRS::toStringWithField(std::string_view field) const {
  ns::Value v = valueOf(field);
  return v.isNull() ? std::string() : v.description();
}

double PLWADataRS::toFloatWithField(std::string_view field) const { return static_cast<double>(valueOf(field).floatValue()); }
double PLWADataRS::toDoubleWithField(std::string_view field) const { return valueOf(field).doubleValue(); }
int64_t PLWADataRS::toIntWithField(std::string_view field) const { return valueOf(field).integerValue(); }
int64_t PLWADataRS::toLongLongWithField(std::string_view field) const { return valueOf(field).longLongValue(); }

std::string PLWADataRS::toChineseDigitalValueWithField(std::string_view field, uint64_t unit) const {
  // The amount passes through double, so whole numbers beyond 2^53 may be rounded before they are
  // formatted.
  return doubleToMoney(toDoubleWithField(field), unit);
}

std::string PLWADataRS::doubleToMoney(double value, uint64_t unit) { return PLWAUtils::doubleToMoney(value, unit); }

ns::Array PLWADataRS::toArrayWithField(std::string_view field) const { return valueOf(field).array(); }

ns::Dictionary PLWADataRS::toDictionaryWithField(std::string_view field) const { return valueOf(field).dictionary(); }

// Masking comes before description(), so the text is built from the masked answer.
void PLWADataRS::plwaLogDataRS() const { PLWADebugLog("结果集：" + PLWAMaskedAnswer(respond_).description()); }
