// The account kinds of the trade numbers: the edges of every range, and the table's shape
// (ascending, no number in two kinds) that lookups and the router's rows rely on.
#include "kvxAccountKind.h"

#include <gtest/gtest.h>

namespace {

TEST(kvxAccountKind, EdgesOfEveryKind) {
  using K = kvxAccountKind;
  // Each range is probed at both of its ends and at the numbers just outside them, so a bound
  // moved by one fails here. The single-number ranges 10120 and 10407 get three probes each. Zero
  // and -3950 show that the sign counts: 3950 itself would be Credit.
  const std::pair<int64_t, K> cases[] = {
      {3842, K::Ordinary},   {3843, K::MultiBank}, {3860, K::MultiBank}, {3861, K::Ordinary},  {3919, K::Ordinary},
      {3920, K::Credit},     {3921, K::Credit},    {3999, K::Credit},    {4000, K::Ordinary},  {10109, K::Ordinary},
      {10110, K::Option},    {10115, K::Option},   {10116, K::Ordinary}, {10119, K::Ordinary}, {10120, K::Option},
      {10121, K::Ordinary},  {10406, K::Ordinary}, {10407, K::Credit},   {10408, K::Ordinary}, {12029, K::Ordinary},
      {12030, K::Option},    {12035, K::Option},   {12036, K::Ordinary}, {12500, K::Ordinary}, {12501, K::MultiBank},
      {12599, K::MultiBank}, {12600, K::Ordinary}, {14999, K::Ordinary}, {15000, K::Credit},   {15499, K::Credit},
      {15500, K::Ordinary},  {17600, K::Ordinary}, {17601, K::Option},   {17998, K::Option},   {17999, K::Ordinary},
      {0, K::Ordinary},      {-3950, K::Ordinary},
  };
  for (const auto& [n, kind] : cases) EXPECT_EQ(kvxAccountKindOf(n), kind) << n;
}

TEST(kvxAccountKind, RangesAscendWithoutOverlapAndLoginTypesFollowTheKind) {
  const auto& ranges = kvxAccountKindRanges();
  // Stops the test here, since the loop below would pass without checking a thing on an empty
  // table.
  ASSERT_FALSE(ranges.empty());
  for (size_t i = 0; i < ranges.size(); ++i) {
    EXPECT_LE(ranges[i].first, ranges[i].last) << i;
    EXPECT_NE(ranges[i].kind, kvxAccountKind::Ordinary) << i;
    if (i) {
      // Strictly less, because both ends are inclusive: with equal ends one number would lie in
      // two rows and the lookup would answer with the first.
      EXPECT_LT(ranges[i - 1].last, ranges[i].first) << i;
    }
  }
  EXPECT_EQ(kvxAccountKindLoginType(kvxAccountKind::Ordinary), 0);
  EXPECT_EQ(kvxAccountKindLoginType(kvxAccountKind::MultiBank), 0);
  EXPECT_EQ(kvxAccountKindLoginType(kvxAccountKind::Credit), 1);
  EXPECT_EQ(kvxAccountKindLoginType(kvxAccountKind::Option), 8);
}

}  // namespace
