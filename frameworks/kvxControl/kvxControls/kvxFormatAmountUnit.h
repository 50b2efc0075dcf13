#pragma once
// Large amounts shortened with the units 万 (ten thousand) and 亿 (hundred million) for
// list columns without room for every digit. The division is exact decimal: the text's
// digits are shifted, never passed through a binary floating-point value.
//
// No state: any thread.
//
//   kvxFormatAmountUnit("234567", 2);     // "23.45万" (cut, not rounded)
//   kvxFormatAmountUnit("-250000000", 1); // "-2.5亿"
//   kvxFormatAmountUnit("100000", 2);     // "100000", unchanged
#include <cstdint>
#include <optional>
#include <string>

// The amount text cut (not rounded) to the given decimal places with its unit; amounts of
// 100000 or less in size, zero and texts without a number come back unchanged. A negative
// amount is formatted by its size and keeps its sign. nullopt gives "".
std::string kvxFormatAmountUnit(const std::optional<std::string>& amount, int64_t nDecimal);
