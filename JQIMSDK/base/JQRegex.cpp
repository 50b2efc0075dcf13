/*
 * Wraps ICU regular expressions for UTF-8 callers: pattern and text are converted to UTF-16,
 * matched there, and the results are converted back. findAll and replaceAll take their compiled
 * pattern from cached, which shares a bounded map between threads under a mutex and calls compile
 * on a miss. compiles and compileError go round that map and compile afresh on each call. ICU
 * reports failures through a status code, which becomes nullptr, nullopt or a message here.
 */
#include "JQRegex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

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

// Compiled patterns, kept: bubbles run the same few patterns over every text that comes into
// view. ICU patterns are immutable and may serve several threads' matchers at once. Bounded, as a
// pattern can be built from what a user typed.
std::shared_ptr<const icu::RegexPattern> cached(std::string_view pattern, bool caseInsensitive) {
  static std::mutex mu;
  static std::map<std::pair<std::string, bool>, std::shared_ptr<const icu::RegexPattern>> kept;
  constexpr size_t kMaxKept = 64;
  std::pair<std::string, bool> key(std::string(pattern), caseInsensitive);
  {
    std::lock_guard lock(mu);
    if (auto it = kept.find(key); it != kept.end()) return it->second;
  }
  // Compiled outside the lock, so a slow pattern does not hold up other threads. Two threads may
  // compile the same pattern at once; emplace then keeps the first entry and the second caller
  // still uses its own copy.
  std::shared_ptr<const icu::RegexPattern> p = compile(pattern, caseInsensitive);
  if (!p) return nullptr;
  std::lock_guard lock(mu);
  // At 64 entries the whole map is emptied before the next one goes in. Matchers running elsewhere
  // are unaffected, as their callers hold a shared_ptr to the pattern.
  if (kept.size() >= kMaxKept) kept.clear();
  kept.emplace(std::move(key), p);
  return p;
}

std::string toUtf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

}  // namespace

bool compiles(std::string_view pattern, bool caseInsensitive) { return compile(pattern, caseInsensitive) != nullptr; }

// Repeats the compile call because compile drops the status and the parse position that the
// message needs.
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
  auto p = cached(pattern, caseInsensitive);
  if (!p) return std::nullopt;
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size()));
  UErrorCode status = U_ZERO_ERROR;
  // The matcher refers to p and u without copying them, so both must outlive it; being declared
  // last, it is destroyed first.
  std::unique_ptr<icu::RegexMatcher> m(p->matcher(u, status));
  if (U_FAILURE(status)) return std::nullopt;
  std::vector<Match> out;
  while (m->find(status) && U_SUCCESS(status)) {
    int32_t s = m->start(status), e = m->end(status);
    if (U_FAILURE(status)) break;
    // The temporary substring only aliases u, and toUtf8 copies it out. For "600000,000001" and
    // \d{6} the matches are [0, 6) and [7, 13).
    out.push_back({static_cast<size_t>(s), static_cast<size_t>(e), toUtf8(u.tempSubStringBetween(s, e))});
  }
  return out;
}

std::optional<std::string> replaceAll(std::string_view text, std::string_view pattern, std::string_view replacement,
                                      bool caseInsensitive) {
  auto p = cached(pattern, caseInsensitive);
  if (!p) return std::nullopt;
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size()));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> m(p->matcher(u, status));
  if (U_FAILURE(status)) return std::nullopt;
  icu::UnicodeString r =
      m->replaceAll(icu::UnicodeString::fromUTF8(icu::StringPiece(replacement.data(), replacement.size())), status);
  // A template naming a group the pattern lacks fails here, not at compile time.
  if (U_FAILURE(status)) return std::nullopt;
  return toUtf8(r);
}

}  // namespace JQRegex
