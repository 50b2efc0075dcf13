#pragma once
// The brokerage layer's small stateless helpers: bundle and document files, synchronous
// and asynchronous picture downloads, JSON text, text measurement, money text with the units 万 and 亿,
// market codes, coloured and spaced text, SHA-1 and MD5 in hexadecimal, date-time text and
// a daily time window, number and Chinese-character tests, cutting a marked span out of a
// text; the validating patterns of PLWARegularExpression; and the one-button alert.
// All are class operations; only the asynchronous downloads keep state (the fetches in
// flight, main queue only). Times are read from the dispatch clock in the device time zone,
// so tests set the hour on the test clock. The synchronous downloads block the calling
// thread until the fetch ends (at most 60 seconds): screens use the asynchronous ones.
//
//   PLWAUtils::doubleToMoney(123456789, 2);                                   // "1.23亿"
//   PLWAUtils::checkCurrentTimeIn_OutSetTimeWithStartTime("08:58:00", "15:05:00");
//   auto config = PLWAUtils::jsonToObject(*ns::FileManager::contentsAtPath(path));
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Geometry.h"
#include "graphics/Image.h"
#include "graphics/Text.h"

namespace ui {
class TextView;
}

class PLWAUtils {
 public:
  // "name.type" to the path of that resource of the main bundle (parts after the second
  // ignored); nullopt without a "." or when there is no such resource.
  static std::optional<std::string> getBundleFileWithFilePath(std::string_view fileName);
  static std::string getDocumentFilePath(std::string_view fileName);
  // Removes that file of the documents folder; false when there is none or it stays.
  static bool deleteDocumentFileWithFileName(std::string_view fileName);

  // Fetches the address (http, https or file) and makes a picture of the bytes.
  static cg::ImagePtr getImgFromWebURL(std::string_view url);
  // The same, writing the fetched bytes atomically to that file of the documents folder
  // first. A name with "/", "..", a zero byte, or an empty name fetches and writes nothing.
  static cg::ImagePtr getImgFromWebURL(std::string_view url, std::string_view pictureName);
  // The bytes of the address, nullopt when the fetch fails (a transport error or an HTTP
  // status of 400 or above).
  static std::optional<ns::Data> dataWithContentsOfURL(std::string_view url);
  // The picture of the address fetched without waiting: done runs later on the main queue
  // with it, or with nullptr when the fetch fails or the bytes are no picture (an address
  // that is not http, https or file fails so too). The id stops the fetch: after
  // cancelImgFetch nothing is delivered.
  static uint64_t getImgFromWebURLAsync(std::string_view url, std::function<void(cg::ImagePtr)> done);
  // The same, writing the fetched bytes atomically to that file of the documents folder
  // before done runs; a name refused as for getImgFromWebURL fetches nothing and fails.
  static uint64_t getImgFromWebURLAsync(std::string_view url, std::string_view pictureName,
                                        std::function<void(cg::ImagePtr)> done);
  static void cancelImgFetch(uint64_t fetchId);

  // Pretty-printed JSON of a dictionary or array; nullopt for anything without a JSON form.
  static std::optional<std::string> objectToJson(const ns::Value& object);
  // The decoded value (top-level fragments allowed; null when the bytes are no JSON). A
  // result that is no dictionary or array is logged (the bytes only while debugging).
  static ns::Value jsonToObject(const ns::Data& data);
  static ns::Value jsonToObject(std::string_view text);

  static cg::Size getSizeWithString(const std::string& text, const cg::Font& font);
  // One-line height × ⌈one-line width ÷ width⌉.
  static double calculateHeightWithString(const std::string& text, const cg::Font& font, double width);
  static double getTextViewHeightWithUITextView(const ui::TextView& textView, double width);

  // Money text: 亿 from 10^8, 万 from 10^4, in single precision; unit 3 three decimals
  // (".000" dropped), any other two (".00" dropped); "-" in front of a negative value.
  static std::string doubleToMoney(double value, uint64_t unit);
  // "SZ" → "4609", "SH" → "4353", anything else "".
  static std::string changeMarkrtWithString(std::string_view market);

  // The text in the normal colour, and the characters between the first frontLength and
  // the last afterLength (UTF-16 units) in the rich colour; with no such span, all normal.
  static cg::AttributedString attributeAbleBuyLabelWithString(const std::string& text, int64_t frontLength,
                                                              int64_t afterLength, const cg::Color& normalColor,
                                                              const cg::Color& richColor);
  static cg::AttributedString attributedStringWithString(const std::string& text, double lineSpacing,
                                                         double firstLineIndentValue, const cg::Color& color,
                                                         const cg::Font& font);

  // Lower-case hexadecimal digests of all the text's UTF-8 bytes.
  static std::string sha1(std::string_view text);
  static std::string md5HexDigest(std::string_view text);

  // "yyyy-MM-dd HH:mm:ss" in the device time zone, and back (nullopt when it does not parse).
  static std::optional<ns::Date> fomatterDateTime(std::string_view text);
  static std::string currentDateToString();
  // True when now lies strictly between today's start and end ("HH:mm:ss").
  static bool checkCurrentTimeIn_OutSetTimeWithStartTime(std::string_view startTime, std::string_view endTime);

  // A signed number with an optional decimal part: "^(\-|\+)?[0-9]+(\.\d*)?$".
  static bool checkNumberWithString(std::string_view text);
  // The text without every copy of the span from the first start marker to the end of the
  // first end marker; unchanged when either is missing or the end comes first.
  static std::string cutOutStringWithString(std::string_view text, std::string_view startString,
                                            std::string_view endString);
  // Chinese characters are U+4E01 to U+9FFE; isChinese of "" is true.
  static bool isChinese(std::string_view text);
  static bool includeChinese(std::string_view text);
};

// Whole-text pattern tests (ICU syntax).
class PLWARegularExpression {
 public:
  static bool checkNumber_Line(std::string_view text);  // a letter first
  static bool checkNumber_Dot(std::string_view text);   // signed decimal number
  static bool checkUserName(std::string_view text);     // 4 to 18 letters, digits, "_"
  static bool checkPassword(std::string_view text);     // 6 to 16 of letters, digits and marks
  static bool checkMoney(std::string_view text);        // digits with an optional decimal part
  static bool checkInteger(std::string_view text);      // no leading zero
  static bool isMobile(std::string_view text);
  // Whether the whole text matches the pattern; false for a pattern that does not compile.
  static bool matches(std::string_view text, std::string_view pattern);
};

// An alert with the title ("温馨提示" when empty), the message and the one button "确定".
void PLWAShowAlert(const std::string& title, const std::string& message);
