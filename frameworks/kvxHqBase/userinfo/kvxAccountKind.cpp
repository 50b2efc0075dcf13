/*
 * Finds the account kind of a number by scanning one fixed table of ranges, and maps a kind on to
 * its login type, so a number in no range ends as Ordinary with login type 0.
 */
#include "kvxAccountKind.h"

const char* kvxAccountKindName(kvxAccountKind kind) {
  switch (kind) {
    case kvxAccountKind::Ordinary: return "ordinary";
    case kvxAccountKind::Credit: return "credit";
    case kvxAccountKind::MultiBank: return "multi-bank";
    case kvxAccountKind::Option: return "option";
  }
  return "?";
}

const std::vector<kvxAccountKindRange>& kvxAccountKindRanges() {
  using K = kvxAccountKind;
  // Built on the first call and shared by reference afterwards; C++ guarantees that this
  // initialisation runs once even with several threads.
  static const std::vector<kvxAccountKindRange> ranges = {
      {3843, 3860, K::MultiBank},   {3920, 3999, K::Credit},   {10110, 10115, K::Option},
      {10120, 10120, K::Option},    {10407, 10407, K::Credit}, {12030, 12035, K::Option},
      {12501, 12599, K::MultiBank}, {15000, 15499, K::Credit}, {17601, 17998, K::Option},
  };
  return ranges;
}

kvxAccountKind kvxAccountKindOf(int64_t n) {
  // Both ends belong to a range: 3860 is still MultiBank, 3861 matches no row.
  for (const kvxAccountKindRange& r : kvxAccountKindRanges())
    if (n >= r.first && n <= r.last) return r.kind;
  return kvxAccountKind::Ordinary;
}

int64_t kvxAccountKindLoginType(kvxAccountKind kind) {
  switch (kind) {
    case kvxAccountKind::Credit: return 1;
    case kvxAccountKind::Option: return 8;
    case kvxAccountKind::Ordinary:
    case kvxAccountKind::MultiBank: return 0;
  }
  return 0;
}
