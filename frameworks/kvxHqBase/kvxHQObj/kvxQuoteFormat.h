#pragma once
// Display texts of quote numbers, with the magnitude units 万 (ten thousand) and 亿 (hundred
// million), and the names of chart cycles and technical indicators. Every price panel, list
// and chart formats through these, so the same number looks the same everywhere. No state;
// any thread.
//
//   kvxFormatPrice(12345, 2, 1000);  // "12.35"
//   kvxFormatVolume(234567);          // "23.46万"
//   kvxIndicatorName(1902);           // "MACD"
#include <cstdint>
#include <string>

// "--" for 0 and 0x7FFFFFFF (no value). With decimals below 1 the integer quotient (0 for
// divisor 0); otherwise value / divisor with that many decimals, rounded as printf rounds
// ("--" for divisor 0, which has no quotient).
std::string kvxFormatPrice(int64_t value, int decimals, int64_t divisor);
// From 100000001 "%.2f亿"; from 10000001 whole 万 (truncated); from 100001 "%.2f万"; below
// that the count itself. The signed form steps on the magnitude and keeps the sign.
std::string kvxFormatSignedVolume(int64_t count);
std::string kvxFormatVolume(uint64_t count);
// "--" for 0, else kvxFormatVolume.
std::string kvxFormatVolumeOrDash(uint64_t count);
// The same steps, for counts beyond 32 bits.
std::string kvxFormatLongVolume(uint64_t count);
// Above 100000000 "%.2f亿"; above 10000 "%.2f万"; otherwise "%.2f".
std::string kvxFormatAmount(float amount);
// 2 when b and c are both 0; otherwise the larger of |b - a| and |a - c|.
int64_t kvxTrueRangeOf3(int64_t a, int64_t b, int64_t c);

// The title of a K-line cycle: 0 day, 1 to 4 5/15/30/60 minutes, 5 week, 6 month, 7 and 8
// the custom cycles, 9 one minute, 200 rights adjustment, 201 the cycle study; "周期" else.
std::string kvxCycleName(int cycle);
// Short and long titles of the indicators 1900 to 1923; "" for any other number.
std::string kvxIndicatorName(int indicator);
std::string kvxIndicatorLongName(int indicator);
// A usage paragraph (lines joined by CR LF) for 1900 to 1918; the long title otherwise.
std::string kvxIndicatorHelpText(int indicator);
