#include <cstring>

#include "KvxBig.h"
#include "KvxBigInternal.h"
#include "security/SecRandom.h"

using namespace kvxbig;

uint32_t kvxBigRandomWord() {
  uint8_t b[4];
  if (!sec::randomBytes(b, sizeof b)) {
    // No secure word to give: a key drawn from anything else would be guessable.
    kvxBigSetError(kKvxBigErrNoRandom);
    return 0;
  }
  uint32_t w;
  std::memcpy(&w, b, sizeof w);
  return w;
}

void kvxBigRandomBelow(const KvxBig* w, KvxBig* x) {
  KvxBigInstance* m = live();
  if (!m || !w || !x) return;
  if (isFrac(w)) {
    kvxBigSetError(kKvxBigErrFraction);
    return;
  }
  if (isZero(w) || isNeg(w)) {
    // Only a positive bound has numbers below it.
    kvxBigSetError(kKvxBigErrDivByZero);
    return;
  }
  KvxBig* t = m->s[kRand];
  kvxBigZero(t);
  const uint32_t lw = nlen(w);
  for (uint32_t i = 0; i < t->cap && !m->error; ++i) {
    uint32_t word = kvxBigRandomWord();
    if (m->base != 0) word %= m->base;
    t->w[i] = word;
    t->len = i + 1;
    // More words than w counts as larger even with a zero top word.
    if (i + 1 > lw || magCompare(t->w, i + 1, w->w, lw) >= 0) break;
  }
  if (m->error) {
    kvxBigZero(t);
    return;
  }
  t->len = 0;
  setInt(t, nlen(w) + 1 > t->cap ? t->cap : nlen(w) + 1, false, t->cap);
  kvxBigDivide(t, w, const_cast<KvxBig*>(w));
  kvxBigCopy(t, x);
  kvxBigZero(t);
}
