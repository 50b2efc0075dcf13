#pragma once
// Latin spelling of Chinese text (pinyin, without tone marks) and the initials made of it,
// as names are matched by what a user types on a Latin keyboard. One shared ICU
// transliterator, used under a lock: safe on any thread.
//
//   ns::latinSpelling("平安银行")   // "ping an yin xing"
//   ns::pinyinInitials("平安银行")  // "PAYX"
#include <string>
#include <string_view>

namespace ns {

// "Any-Latin; Latin-ASCII" of the text, apostrophes removed; the text unchanged when the
// transliterator is not available.
std::string latinSpelling(std::string_view text);
// The first letter or digit of each blank-separated word of latinSpelling, upper case.
std::string pinyinInitials(std::string_view text);

}  // namespace ns
