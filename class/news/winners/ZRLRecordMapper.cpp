/*
 * Decides which reply values count as text for the record tables.
 */
#include "ZRLRecordMapper.h"

std::optional<std::string> ZRLRecordTextOf(const ns::Value& value) {
  if (value.isText() || value.isNumber()) return value.description();
  return std::nullopt;
}
