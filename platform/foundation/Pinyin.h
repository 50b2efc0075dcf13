#pragma once
// Latin spelling of Chinese text (pinyin, without tone marks) and the initials made of it,
// as names are matched by what a user types on a Latin keyboard. One shared ICU
// transliterator, used under a lock: safe on any thread.
//
//   ns::latinSpelling("平安银行")   // "ping an yin xing"
//   ns::pinyinInitials("平安银行")  // "PAYX"
//   ns::pinyinInitialsReadings("平安银行")  // {"PAYH", "PAYX"}
#include <string>
#include <string_view>
#include <vector>

namespace ns {

// "Any-Latin; Latin-ASCII" of the text, apostrophes removed; the text unchanged when the
// transliterator is not available.
std::string latinSpelling(std::string_view text);
// latinSpelling of each text, the same as one by one but far cheaper for many names: a text
// made only of Chinese characters, ASCII letters, digits and blanks is put together from its
// characters' spellings (each asked once a call, spaced as the transliterator spaces them),
// unless one of them reads differently beside others in the transliterator's own rules; any
// other text is spelled whole. Each character's spelling is kept for the process once asked.
std::vector<std::string> latinSpellings(const std::vector<std::string>& texts);
// Makes the converters the spellings use (a fifth of a second, once a process), so that the
// first list spelled does not wait for them: any thread, e.g. in the background at launch.
void prepareLatinSpelling();
// The first letter or digit of each blank-separated word of latinSpelling, upper case.
std::string pinyinInitials(std::string_view text);
// The initials of each way a name may be read, without repeats: first its usual reading as a
// company's name (银行 háng, 重庆 chóng, 厦门 xià), then the other readings of its characters
// that read several ways (行 xíng), at most 16 in all. "海岳银行" gives {"HYYH", "HYYX"}.
std::vector<std::string> pinyinInitialsReadings(std::string_view text);

}  // namespace ns
