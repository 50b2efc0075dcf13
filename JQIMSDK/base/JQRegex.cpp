#include "JQRegex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <memory>
#include <string>

namespace JQRegex {
namespace {

std::unique_ptr<icu::RegexPattern> compile(std::string_view pattern, bool caseInsensitive) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError pe;
  std::unique_ptr<icu::RegexPattern> p(
      icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), pattern.size())),
                                 caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, pe, status));
  if (U_FAILURE(status)) return nullptr;
  return p;
}

std::string toUtf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

}  // namespace

bool compiles(std::string_view pattern, bool caseInsensitive) { return compile(pattern, caseInsensitive) != nullptr; }

std::string compileError(std::string_view pattern, bool caseInsensitive) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError pe;
  std::unique_ptr<icu::RegexPattern> p(
      icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), pattern.size())),
                                 caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, pe, status));
  if (U_SUCCESS(status)) return {};
  return std::string(u_errorName(status)) + " at offset " + std::to_string(pe.offset);
}

std::optional<std::vector<Match>> findAll(std::string_view text, std::string_view pattern, bool caseInsensitive) {
  auto p = compile(pattern, caseInsensitive);
  if (!p) return std::nullopt;
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size()));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> m(p->matcher(u, status));
  if (U_FAILURE(status)) return std::nullopt;
  std::vector<Match> out;
  while (m->find(status) && U_SUCCESS(status)) {
    int32_t s = m->start(status), e = m->end(status);
    if (U_FAILURE(status)) break;
    out.push_back({static_cast<size_t>(s), static_cast<size_t>(e), toUtf8(u.tempSubStringBetween(s, e))});
  }
  return out;
}

std::optional<std::string> replaceAll(std::string_view text, std::string_view pattern, std::string_view replacement,
                                      bool caseInsensitive) {
  auto p = compile(pattern, caseInsensitive);
  if (!p) return std::nullopt;
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size()));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> m(p->matcher(u, status));
  if (U_FAILURE(status)) return std::nullopt;
  icu::UnicodeString r =
      m->replaceAll(icu::UnicodeString::fromUTF8(icu::StringPiece(replacement.data(), replacement.size())), status);
  if (U_FAILURE(status)) return std::nullopt;
  return toUtf8(r);
}

}  // namespace JQRegex
