#pragma once
// Reading the option forms' answers and start values.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Value.h"

class kvxNewMSParse;

// The column named by an index field; -1 for an absent or empty one.
int64_t kvxOptionColumn(kvxNewMSParse& a, const char* name);
// The column named by `name`, else by `fallback`.
int64_t kvxOptionColumn(kvxNewMSParse& a, const char* name, const char* fallback);
// A row's cell; empty outside the row.
std::string kvxOptionCell(const std::vector<std::string>& row, int64_t col);
// A dictionary value as text; empty where absent.
std::string kvxOptionText(const ns::Dictionary& d, const char* key);
// A start value of the host, looked up ignoring case.
std::string kvxOptionStartValue(const ns::Dictionary& d, const std::string& key);
