/*
 * Pins down the dictionary, property string and array helpers with small literal inputs. The first
 * group covers grammar, exact and case-blind look-up, removal, null handling and index limits. The
 * second group covers keys outside ASCII, where the look-up must leave its fast path and still
 * find the same entries.
 */
#include "kvxPrivate.h"

#include <gtest/gtest.h>

namespace {

// Starts from a dictionary that already holds "old", so each comparison also proves that the
// former content is dropped.
ns::Dictionary prop(std::string_view s) {
  ns::Dictionary d{{"old", "x"}};
  setkvxProperty(d, s);
  return d;
}

TEST(kvxProperty, Grammar) {
  EXPECT_EQ(prop("Tag=5|maxlen=10|"), (ns::Dictionary{{"tag", "5"}, {"maxlen", "10"}}));
  EXPECT_EQ(prop("a=b=c"), (ns::Dictionary{{"a", "b=c"}}));
  EXPECT_EQ(prop("a="), (ns::Dictionary{{"a", ""}}));
  // An empty key is accepted; only a piece without any "=" is skipped.
  EXPECT_EQ(prop("=x"), (ns::Dictionary{{"", "x"}}));
  EXPECT_TRUE(prop("abc").empty());
  EXPECT_TRUE(prop("||").empty());
  EXPECT_TRUE(prop("").empty());
  EXPECT_EQ(prop("K=1|k=2"), (ns::Dictionary{{"k", "2"}}));
  // Spaces are kept on both sides of the "=": nothing is trimmed.
  EXPECT_EQ(prop(" a = b "), (ns::Dictionary{{" a ", " b "}}));
}

TEST(kvxProperty, WritingSkipsNonTexts) {
  ns::Dictionary d{{"tag", "5"}, {"n", 3}, {"Max", "10"}};
  // The output follows the order of insertion, as sorting would put "Max" before "tag". The number
  // under "n" is left out, and "Max" keeps its capital because only reading lowers keys.
  EXPECT_EQ(getkvxProperty(d), "tag=5|Max=10|");
  EXPECT_EQ(getkvxProperty({}), "");
  EXPECT_EQ(prop(getkvxProperty(prop("a=1|b=2"))), prop("a=1|b=2"));
}

TEST(kvxObjectForKey, ExactFirstThenIgnoringCase) {
  ns::Dictionary d{{"ACTION", "5"}};
  ASSERT_TRUE(kvxObjectForKey(d, "Action"));
  EXPECT_EQ(kvxObjectForKey(d, "Action")->text(), "5");
  // From here both spellings exist. Each exact request finds its own entry, and "action", which
  // equals neither, gets the later one.
  d.set("Action", "6");
  EXPECT_EQ(kvxObjectForKey(d, "Action")->text(), "6");
  EXPECT_EQ(kvxObjectForKey(d, "ACTION")->text(), "5");
  EXPECT_EQ(kvxValueForKey(d, "action")->text(), "6");  // the last case match in key order
  EXPECT_EQ(kvxObjectForKey(d, "missing"), nullptr);
  EXPECT_EQ(kvxValuedefault(d, "dflt", "missing").text(), "dflt");
  EXPECT_EQ(kvxValuedefault(d, "dflt", "action").text(), "6");
  EXPECT_EQ(kvxStringForKey(ns::Dictionary{{"N", 7}}, "n"), "7");
}

TEST(kvxRemove, RemovesEveryCaseVariant) {
  // Two variants stand next to each other and neither is the exact key, so a removal that skipped
  // the neighbour of a removed entry would fail here. The next dictionary adds the case where the
  // exact key is present too.
  ns::Dictionary d{{"Reqno", "1"}, {"REQNO", "2"}, {"x", "3"}};
  removeKvxObjectForKey(d, "reqno");
  EXPECT_EQ(d, (ns::Dictionary{{"x", "3"}}));
  ns::Dictionary d2{{"x", "3"}, {"REQNO", "2"}, {"reqno", "1"}};
  removeKvxObjectForKey(d2, "reqno");
  EXPECT_EQ(d2, (ns::Dictionary{{"x", "3"}}));
  ns::Dictionary empty;
  removeKvxObjectForKey(empty, "a");
  EXPECT_TRUE(empty.empty());
}

TEST(kvxSetters, NilIsIgnored) {
  ns::Dictionary d;
  setKvxObject(d, "v", "Key");
  setKvxObject(d, ns::Value(), "Key");
  // The cast selects the C-string overload, so its own null test is the one that runs.
  setKvxObject(d, static_cast<const char*>(nullptr), "Key");
  setKvxValue(d, ns::Value(), "Key");
  EXPECT_EQ(d.get("Key").text(), "v");
  setKvxValue(d, std::string("w"), "Key");
  EXPECT_EQ(d.get("Key").text(), "w");
  // Empty text is a value and replaces "w", unlike null.
  setKvxValue(d, "", "Key");
  EXPECT_EQ(d.get("Key").text(), "");
  setObject_forUpperKey(d, "u", "token");
  setValue_forUpperKey(d, ns::Value(), "other");
  EXPECT_EQ(d.get("TOKEN").text(), "u");
  EXPECT_FALSE(d.contains("OTHER"));
}

ns::Array abc() { return {"a", "b", "c"}; }

TEST(kvxArray, MoveObject) {
  struct Case {
    size_t from, to;
    ns::Array want;
  };
  // Index 3 is already out of range for three elements, so it does not mean "move to the end".
  // Moving 0 to 1 takes out "a", leaving {b, c}, and puts it back at index 1: {b, a, c}.
  for (const Case& c : {Case{0, 2, {"b", "c", "a"}}, Case{2, 0, {"c", "a", "b"}}, Case{1, 3, abc()},
                        Case{1, 1, abc()}, Case{5, 0, abc()}, Case{0, 1, {"b", "a", "c"}}}) {
    ns::Array a = abc();
    moveObjectFromIndex(a, c.from, c.to);
    EXPECT_EQ(a, c.want) << c.from << "->" << c.to;
  }
}

TEST(kvxArray, AppendStrings) {
  ns::Array a{"y"};
  // Only one "x" is added: the empty text and the number are skipped, the second "x" is found in
  // the grown array, and "y" was there from the start.
  appendstrArray(a, {"x", "", "x", "y", 5});
  EXPECT_EQ(a, (ns::Array{"y", "x"}));
  appendstrArray(a, {});
  EXPECT_EQ(a.size(), 2u);
}

TEST(kvxCollections, IndexAndAt) {
  ns::Array a{"a", 1, "B"};
  EXPECT_EQ(kvxIndexOfString(a, "B"), 2);
  EXPECT_EQ(kvxIndexOfString(a, "b"), -1);
  EXPECT_EQ(kvxIndexOfString({}, "a"), -1);
  EXPECT_EQ(kvxArrayObjectAtIndex(a, -1), nullptr);
  EXPECT_EQ(kvxArrayObjectAtIndex(a, 3), nullptr);
  EXPECT_EQ(kvxArrayObjectAtIndex(a, 0)->text(), "a");
  EXPECT_EQ(kvxArrayObjectAtIndex({}, 0), nullptr);
}

TEST(kvxCollections, CompareByDateCount) {
  ns::Dictionary small{{"DateCount", "1.5"}}, big{{"DateCount", 2}}, none;
  // The text "1.5" and the number 2 are compared by value, so mixed types sort together.
  EXPECT_EQ(kvxCompareByDateCount(small, big), -1);
  EXPECT_EQ(kvxCompareByDateCount(big, small), 1);
  EXPECT_EQ(kvxCompareByDateCount(none, ns::Dictionary{{"DateCount", "0"}}), 0);
}

TEST(kvxDate, SecondsOfTodayInRange) {
  double t = timeIntervalSinceToday();
  EXPECT_GE(t, 0);
  EXPECT_LT(t, 86400);
}

}  // namespace

namespace {

TEST(kvxObjectForKey, NonAsciiKeysFoldFully) {
  ns::Dictionary d{{"STRASSE", "1"}, {"ÄPFEL", "2"}};
  // Full folding turns "ß" into "ss", so "straße" meets "STRASSE" although the letter counts
  // differ.
  EXPECT_EQ(kvxObjectForKey(d, "straße")->text(), "1");
  EXPECT_EQ(kvxObjectForKey(d, "äpfel")->text(), "2");
  EXPECT_EQ(kvxObjectForKey(d, "STRASS"), nullptr);
}

// Keys whose bytes differ in length may still match once folded (KELVIN SIGN is k, LONG S
// is s), and a non-ASCII byte anywhere in a key, also past its first eight, sends it to the
// full folding; two ASCII keys of different lengths never match.
TEST(kvxObjectForKey, FoldingByKeyLengthAndByteOfTheFirstNonAscii) {
  struct Case {
    std::string stored, asked;
    bool found;
  };
  std::vector<Case> cases = {
      {"\u212Avxtimeout", "kvxtimeout", true}, {"kvxtimeout", "\u212AVXTIMEOUT", true},
      {"\u017Ftate", "STATE", true},           {"KVXTIMEOUT", "kvxtime", false},
      {"kvxtime", "KVXTIMEOUT", false},         {"kvxIphoneReSend", "KVXIPHONERESEND", true},
  };
  // Seventeen letters, one of them replaced by a two-byte character, make 18 bytes: two full words
  // and a tail of two for the ASCII test. Moving the character through all places covers both
  // words and the tail.
  const std::string base = "abcdefghijklmnopq";
  for (size_t at = 0; at < base.size(); ++at) {
    std::string lower = base, upper = base;
    // Subtracting 32 is right only for lower-case ASCII, so the upper-case copy is made before the
    // two-byte character goes in.
    for (char& c : upper) c = static_cast<char>(c - 32);
    lower.replace(at, 1, "\u00E4");
    upper.replace(at, 1, "\u00C4");
    cases.push_back({upper, lower, true});
    cases.push_back({lower, upper, true});
  }
  for (const Case& c : cases) {
    // Entries before and after the stored one show that the scan neither stops early nor lets a
    // later key replace the hit.
    ns::Dictionary d{{"other", "0"}, {c.stored, "1"}, {"Action", "2"}};
    const ns::Value* v = kvxObjectForKey(d, c.asked);
    EXPECT_EQ(v != nullptr, c.found) << c.stored << " / " << c.asked;
    // EXPECT_EQ does not end the test, so a missing entry must be ruled out before it is read.
    if (v && c.found) {
      EXPECT_EQ(v->text(), "1") << c.stored;
    }
  }
}

}  // namespace
