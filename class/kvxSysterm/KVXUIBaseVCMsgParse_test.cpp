// The router's parameter parsers and number sets.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include "KVXUIBaseVCMsg.h"
#include "kvxUIBaseVCOtherMsg.h"

namespace {

// A payload without "?" has no params at all, while one that ends in "?" has empty params. The
// optional keeps the two apart: "3200" gives nullopt and "3200/?" gives "".
struct PayloadCase {
  const char* payload;
  int64_t number;
  std::optional<std::string> params;
};

// The number is the text before the first "?" less its last character, which is normally a slash.
// "10055/?" gives 10055, but "12345?" loses its 5 and gives 1234.
TEST(kvxSplitLinkPayload, Cases) {
  const PayloadCase cases[] = {
      {"12345?x=1", 1234, "x=1"},          // the character before "?" is dropped
      {"10055/?contenttype=1&&image=a", 10055, "contenttype=1&&image=a"},
      {"3200", 3200, std::nullopt},         // a bare number
      {"3200/?", 3200, ""},                 // a "?" with nothing after it
      {"abc/?x=1", 0, "x=1"},               // not numeric
      {"", 0, std::nullopt},
      {"?x=1", 0, "x=1"},                   // no number before the "?": never cut out of range
      {"7?a?b", 0, "a?b"},                  // the first "?" splits; "7" less its last character is empty
      {"12/?url=http://a?b=c", 12, "url=http://a?b=c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    auto p = kvxSplitLinkPayload(c.payload);
    EXPECT_EQ(p.number, c.number);
    EXPECT_EQ(p.params, c.params);
  }
}

// An expected nullopt means there was no parameter text to read; an empty dictionary means there
// was text but no pair in it, as with "&&&&".
struct ParamCase {
  const char* text;
  bool decode;
  std::optional<ns::Dictionary> expected;
};

// A pair splits at its first "=", so a later "=" or a single "&" stays in the value. Decoding
// comes after the split and covers keys too: "k%3D=v" has the key "k=". It also turns "+" into a
// space.
TEST(GetDictFromParam, Cases) {
  const ParamCase cases[] = {
      {"", false, std::nullopt},
      {"page.htm?", false, std::nullopt},  // nothing after the "?"
      {"a=1&&b=2", false, ns::Dictionary{{"a", "1"}, {"b", "2"}}},
      {"x.htm?a=1&&b=2", false, ns::Dictionary{{"a", "1"}, {"b", "2"}}},
      // Only a text that gives no pair at "&&" splits at "&": one "&" stays inside a value.
      {"a=1&b=2", false, ns::Dictionary{{"a", "1&b=2"}}},
      {"&&&&", false, ns::Dictionary{}},
      {"a=1&x=2&&b=2", false, ns::Dictionary{{"a", "1&x=2"}, {"b", "2"}}},
      {"a=1=2&&flag&&&&a=3", false, ns::Dictionary{{"a", "3"}, {"flag", ""}}},  // later keys win
      {"url=a%2Fb&&t=%E4%B8%AD+x", true, ns::Dictionary{{"url", "a/b"}, {"t", "中 x"}}},
      {"url=a%2Fb", false, ns::Dictionary{{"url", "a%2Fb"}}},
      {"k%3D=v%ZZ", true, ns::Dictionary{{"k=", "v%ZZ"}}},  // a bad escape stays as it is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(GetDictFromParam(c.text, c.decode), c.expected);
  }
}

TEST(kvxReadPageLinkParams, FirstNonEmptyWinsAndAddressesAreEscaped) {
  // The empty "secondtype" makes the reader fall through to "type", which gives 3. No "fullscreen"
  // key is present, so the default 1 passed below is used.
  ns::Dictionary d{{"secondtype", ""}, {"type", "3"}, {"firstjsfuncname", "f(1)"}, {"secondurl", "a b.htm"}};
  auto p = kvxReadPageLinkParams(d, 1, "中.htm");
  EXPECT_EQ(p.nSecondType, 3);
  EXPECT_EQ(p.nFirstType, 0);
  EXPECT_EQ(p.nFullScreen, 1);
  EXPECT_EQ(p.nsSecondURL, "a%20b.htm");
  // A script name can stand where the first address would be, and it is kept without escaping.
  EXPECT_EQ(p.nsFirstURL, "f(1)");
  EXPECT_EQ(p.nsCurrenctURL, "%E4%B8%AD.htm");
  // The brokerage page's second kind when neither key exists; numbers that do not read are 0.
  auto q = kvxReadPageLinkParams(ns::Dictionary{{"fullscreen", "x"}}, 1, "", -1);
  EXPECT_EQ(q.nSecondType, -1);
  EXPECT_EQ(q.nFullScreen, 0);
  // An existing but empty "type" reads as 0. The fallback -1 is for a dictionary that has neither
  // key.
  EXPECT_EQ(kvxReadPageLinkParams(ns::Dictionary{{"type", ""}}, 0, "", -1).nSecondType, 0);
}

// Empty text passes isChinese, which asks about every character, and fails includeChinese, which
// asks for at least one.
TEST(KVXUIBaseVCMsg, ChineseTexts) {
  EXPECT_TRUE(KVXUIBaseVCMsg::isChinese(""));
  EXPECT_TRUE(KVXUIBaseVCMsg::isChinese("中文"));
  EXPECT_FALSE(KVXUIBaseVCMsg::isChinese("中a"));
  EXPECT_FALSE(KVXUIBaseVCMsg::isChinese("\xE4\xB8\x80"));  // U+4E00 lies just below the range
  EXPECT_FALSE(KVXUIBaseVCMsg::includeChinese(""));
  EXPECT_TRUE(KVXUIBaseVCMsg::includeChinese("ab中"));
  EXPECT_FALSE(KVXUIBaseVCMsg::includeChinese("abc"));
}

// --- number sets over 0..200000 against their tables ---

using Ranges = std::initializer_list<std::pair<int64_t, int64_t>>;
// Both ends of a range belong to it, so a single number is written as a pair such as {3228, 3228}.
bool in(int64_t n, Ranges ranges) {
  for (auto [a, b] : ranges)
    if (n >= a && n <= b) return true;
  return false;
}

// Compares a function with its expected table for each number from 0 to 200000. It goes on after a
// difference to show several of them, but stops at five so that a shifted range does not flood the
// report.
template <class F, class G>
void sweep(const char* what, F actual, G expected) {
  int failures = 0;
  for (int64_t n = 0; n <= 200000 && failures < 5; ++n)
    if (actual(n) != expected(n)) {
      ADD_FAILURE() << what << " differs at " << n;
      ++failures;
    }
}

TEST(RouterNumberSets, MobileLoginSet) {
  // Gaps matter as much as ranges: 3802 and 3307 lie between listed numbers and must answer false.
  sweep("mobile login", kvxIsMobileLoginNumber, [](int64_t n) {
    return in(n, {{12301, 20099}, {3800, 3801}, {3803, 4800}, {3209, 3211}, {3224, 3225}, {3228, 3228},
                  {3304, 3306}, {3308, 3308}, {3606, 3606}, {3701, 3701}, {5807, 5808}, {5817, 5817},
                  {10103, 10105}});
  });
}

// The credit and options types are the gates' (kvxRouterTable_test); the ordinary rest here.
TEST(RouterNumberSets, TradeActionLoginTypes) {
  // A number without a login type becomes -1, which keeps it apart from type 0, the ordinary
  // login.
  auto type = [](int64_t n) { return kvxTradeActionLoginType(n).value_or(-1); };
  sweep("trade action", type, [type](int64_t n) -> int64_t {
    // Types 1 and 8 are accepted as they come, so this sweep checks where type 0 applies and where
    // no login is asked.
    if (type(n) == 1 || type(n) == 8) return type(n);
    // These exceptions lie inside the wide ranges of the next test and must be ruled out first.
    if (in(n, {{3801, 3802}, {3818, 3818}, {3841, 3842}, {4000, 4000}, {4199, 4199}, {4799, 4799}})) return -1;
    if (in(n, {{12301, 20099}, {3800, 4800}})) return 0;
    return -1;
  });
}

TEST(RouterNumberSets, TradeLoginOfTheHook) {
  sweep("IsNeedJYLogin", kvxUIBaseVCOtherMsg::IsNeedJYLogin, [](int64_t n) {
    // This set is wider than the router's own: it runs from 12250 to 20100, not from 12301 to
    // 20099, and adds 50000 to 50220.
    return in(n, {{3800, 3801}, {3803, 4800}, {12250, 20100}, {50000, 50220}});
  });
}

// Most pairs here sit on the two sides of a boundary, such as 3920 with type 1 and 3921 with type
// 0.
TEST(RouterNumberSets, EdgesNamedByTheRouter) {
  EXPECT_FALSE(kvxIsMobileLoginNumber(3307));
  EXPECT_TRUE(kvxIsMobileLoginNumber(3308));
  EXPECT_FALSE(kvxIsMobileLoginNumber(5809));
  EXPECT_TRUE(kvxIsMobileLoginNumber(5817));
  EXPECT_FALSE(kvxIsOptionNumber(10116));
  EXPECT_TRUE(kvxIsOptionNumber(10120));
  EXPECT_EQ(kvxTradeActionLoginType(3921), 0);
  EXPECT_EQ(kvxTradeActionLoginType(3920), 1);
  EXPECT_EQ(kvxTradeActionLoginType(17601), 0);
  EXPECT_EQ(kvxTradeActionLoginType(17606), 8);
  EXPECT_EQ(kvxTradeActionLoginType(17998), 0);
  EXPECT_EQ(kvxTradeActionLoginType(3802), std::nullopt);
  EXPECT_FALSE(kvxUIBaseVCOtherMsg::IsNeedJYLogin(3802));
  EXPECT_FALSE(kvxUIBaseVCOtherMsg::IsNeedJYLogin(20101));
  EXPECT_FALSE(kvxUIBaseVCOtherMsg::IsNeedJYLogin(50221));
  EXPECT_TRUE(kvxUIBaseVCOtherMsg::IsNeedJYLogin(12250));
  EXPECT_TRUE(kvxUIBaseVCOtherMsg::IsNeedJYLogin(50000));
  // The two functions count types differently: 3921 is 1 here, although kvxTradeActionLoginType
  // gives it 0.
  EXPECT_EQ(kvxUIBaseVCOtherMsg::SysAndTradeLoginType(3921), 1);
  EXPECT_EQ(kvxUIBaseVCOtherMsg::SysAndTradeLoginType(15001), 1);
  EXPECT_EQ(kvxUIBaseVCOtherMsg::SysAndTradeLoginType(17601), 8);
}

}  // namespace
