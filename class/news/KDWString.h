#pragma once
// The news module's text helpers (the KDW category of the platform's string and array):
// tests for usable values from JSON answers, trimming and small transformations, URL query
// splitting, number formatting and text measurement for layout. Nothing keeps state; the
// measuring operations use the toolkit's text layout and belong on the main thread with
// the rest of the layout work.
//
// An "effective" text exists, is not empty and is neither "(null)" nor "<null>": the forms
// a missing value and a JSON null take when formatted with "%@".
//
//   if (isEffective(GetValueWithDict(row, "title"))) ...
//   auto rows = GetTextHeight_Width(width, 14, 4, 3);  // {shown height, full height, cut}
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"
#include "graphics/Font.h"

// The unconstrained side of a measuring box: the largest single-precision value.
inline constexpr double kKDWUnlimited = 3.4028234663852886e38;

// --- tests -----------------------------------------------------------------------------
bool isEffective(std::string_view text);
inline bool isEffective(const char* text) { return text && isEffective(std::string_view(text)); }
inline bool isEffective(const std::string& text) { return isEffective(std::string_view(text)); }
// An absent text is not effective.
bool isEffective(const std::optional<std::string>& text);
// Text: the text test; array: at least one element; anything else (null included): false.
bool isEffective(const ns::Value& value);
bool isInvalid(std::string_view text);
bool isBlank(std::string_view text);
bool isValid(std::string_view text);
// False for an empty needle, as the platform's search answers.
bool containsString(std::string_view text, std::string_view needle);
bool isBeginsWith(std::string_view text, std::string_view prefix);
bool isEndssWith(std::string_view text, std::string_view suffix);
bool isInThisarray(std::string_view text, const ns::Array& array);
bool containsOnlyLetters(std::string_view text);
bool containsOnlyNumbers(std::string_view text);
bool containsOnlyNumbersAndLetters(std::string_view text);
// A number scanner reads an integer (blanks and newlines before it skipped) and then
// stands at the end of the text, trailing blanks and newlines aside.
bool IsPureInt(std::string_view text);
bool isValidEmail(std::string_view text);
bool isVAlidPhoneNumber(std::string_view text);
// "http://" or "https://" and then only word characters, "-", "_", "|", "." and "/", one
// of "." "/" "|" at least. One pass over the text: linear in its length.
bool isValidUrl(std::string_view text);

// --- transformations -------------------------------------------------------------------
std::string removeWhiteSpacesFromString(std::string_view text);
std::string removeSpacesAndNewline(std::string_view text);
int64_t countNumberOfWords(std::string_view text);
std::string replaceCharcter(std::string_view text, std::string_view target, std::string_view replacement);
// UTF-16 indexes, clamped to the text.
std::string substringFrom(std::string_view text, int64_t from, int64_t to);
std::string addString(std::string_view text, const std::optional<std::string>& tail);
std::string removeSubString(std::string_view text, std::string_view part);
std::string StringFromArray(const ns::Array& array);
std::vector<std::string> GetArray(std::string_view text);
ns::Data convertToData(std::string_view text);
// Absent for bytes that are no UTF-8.
std::optional<std::string> StringFromData(const ns::Data& data);
// [{key: value}, ...] of the query after the last "?" (the whole text without one); parts
// without "=" skipped, a value cut at its own "=", repeated keys kept in order.
ns::Array separateToDictArray(std::string_view text);
// The text's leading number as a 32-bit real times the factor, in single precision.
std::string Multiply(std::string_view text, float factor);
std::string Multiply_Percent(std::string_view text, float factor);
// 0 to 6 decimals; any other count "%f".
std::string Multiply(std::string_view text, float factor, int64_t reserve);
std::string HundredToOne(std::string_view text);

// --- measurement (points; the system font of the size where a size is given) --------------
double getHeightWithFont(std::string_view text, const cg::Font& font, double width);
double getWidthtWithFont(std::string_view text, const cg::Font& font, double height);
double GetWidth_FontSize(std::string_view text, double fontSize);
float GetWidth_WithHeight(std::string_view text, float height, float fontSize);
float GetTextHeight_Width(std::string_view text, double width, double fontSize);
float GetTextHeight_Width(std::string_view text, double width, double fontSize, double lineSpace);
// The laid-out height plus the line spacing once per whole line ("我" as the line).
float GetHeight_WithWidth(std::string_view text, float width, float fontSize, float lineSpacing);
// {shown height, full height, cut index}: when the text needs maxRow rows or more, the
// height of maxRow rows and the UTF-16 index of the first character after the last full
// row (0 when the text ends first or is shorter than 2 characters); otherwise the full
// height twice and the text's length. A limit below 1 counts as 1.
std::vector<std::string> GetTextHeight_Width(std::string_view text, double width, double fontSize, double lineSpace,
                                             int32_t maxRow);

// --- arrays ----------------------------------------------------------------------------
inline bool isEffective(const ns::Array& array) { return !array.empty(); }
inline bool isInvalid(const ns::Array& array) { return array.empty(); }
