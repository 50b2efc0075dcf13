#pragma once
// The account kind of a trade number: which trade account a number's screens, requests and
// logins belong to. The one table of it: the router's rows carry it, and the transfer model,
// the screen base, the trade forms and the stock detail ask it instead of keeping ranges of
// their own. Every number not in a range of the table is of the ordinary account.
//
// Promises: pure lookups over a fixed table; any thread.
//
//   if (kvxAccountKindOf(n) == kvxAccountKind::Credit) d.setKvxValue("1", "tokentype");
//   int64_t type = kvxAccountKindLoginType(kvxAccountKindOf(n));  // 0, 1 or 8
//   for (const kvxAccountKindRange& r : kvxAccountKindRanges()) ...;
#include <cstdint>
#include <vector>

enum class kvxAccountKind : int32_t {
  Ordinary,   // the ordinary account
  Credit,     // the credit (margin) account
  MultiBank,  // the multi-bank depository of the ordinary account
  Option,     // the stock options account
};
const char* kvxAccountKindName(kvxAccountKind kind);

struct kvxAccountKindRange {
  int64_t first = 0, last = 0;
  kvxAccountKind kind = kvxAccountKind::Ordinary;
};
// The ranges of the kinds other than the ordinary one, ascending, none overlapping.
const std::vector<kvxAccountKindRange>& kvxAccountKindRanges();

kvxAccountKind kvxAccountKindOf(int64_t n);
// The trade login type of the kind's account: 1 credit, 8 options, 0 the others.
int64_t kvxAccountKindLoginType(kvxAccountKind kind);
