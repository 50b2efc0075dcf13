#pragma once
// Multi-precision signed integers over one process-wide arithmetic instance.
//
// Procedural on purpose: free functions over pointers, error codes stored in the
// instance. Once a code is stored every operation returns at once, so the first
// failure of a computation survives to its end and the caller judges by results.
// Outputs may be the same object as inputs unless an operation says otherwise.
// Nothing is locked: one computation at a time.
//
//   kvxBigInitInstance(20, 0);  // 20 words of full 32-bit digits
//   kvxBigSetIOBase(16);
//   KvxBig* x = kvxBigNew(0);
//   kvxBigFromText(x, "FFFFFFFF00000001");
//   kvxBigMultiplyInt(x, 3, x);
//   bool ok = kvxBigErrorCode() == 0;  // the first failure stays stored
//   kvxBigFree(x);
//   kvxBigCloseInstance();
#include <cstddef>
#include <cstdint>

// One number. len: bit 31 sign, bits 0-15 numerator words, bits 16-30 denominator
// words (0 for an integer). Words are least significant first; words at or above
// the used length are kept zero.
struct KvxBig {
  uint32_t len;
  uint32_t cap;  // words of room in w
  uint32_t* w;
};

inline constexpr int kKvxBigScratchSlots = 48;

struct KvxBigInstance {
  // Number base: 0 for full 32-bit words, else a power of the requested base.
  uint32_t base = 0;
  uint32_t pack = 1;     // digits of the requested base per word
  uint32_t base2 = 0;    // largest power of two not above the base (0: 2^32)
  uint32_t lg2b = 32;    // its exponent
  uint32_t ioBase = 10;  // text input base
  uint32_t nib = 0;      // word limit per number
  bool check = true;     // a result longer than nib is error 3
  int error = 0;
  bool errorOn = false;
  bool active = false;
  bool montForm = true;

  // Scratch numbers carved out of one block; slots below kDouble have double room.
  unsigned char* block = nullptr;
  size_t blockSize = 0;
  KvxBig* s[kKvxBigScratchSlots] = {};

  // Montgomery state.
  KvxBig* modulus = nullptr;  // 0 = none set
  KvxBig* one = nullptr;      // R mod n
  uint32_t ndash = 0;         // -n^-1 mod 2^32
  uint32_t nmod8 = 0;

  // Curve state.
  KvxBig* A = nullptr;
  KvxBig* B = nullptr;
  int32_t Asize = 0;
  int32_t Bsize = 0;
  int coord = 0;  // 0 projective, 1 affine
};

// Error codes stored in the instance.
enum : int {
  kKvxBigErrBadTextBase = 1,
  kKvxBigErrDivByZero = 2,
  kKvxBigErrOverflow = 3,
  kKvxBigErrNegativeResult = 4,
  kKvxBigErrBadDigit = 5,
  kKvxBigErrBadBase = 6,
  kKvxBigErrSameObject = 7,
  kKvxBigErrNoMemory = 8,
  kKvxBigErrNegativePower = 10,
  kKvxBigErrFraction = 12,
  kKvxBigErrBadFraction = 13,
  kKvxBigErrTooBig = 14,
  kKvxBigErrNoInstance = 18,
  kKvxBigErrBadModulus = 19,
  kKvxBigErrNoModulus = 20,
  kKvxBigErrCompositeModulus = 28,
  kKvxBigErrNoRandom = 29,  // the secure random source failed
};

inline constexpr int32_t kKvxBigTooBig = 1 << 30;

// Instance.
KvxBigInstance* kvxBigInitInstance(int digits, uint32_t base);
void kvxBigCloseInstance();
KvxBigInstance* kvxBigCurrentInstance();
void kvxBigSetError(int code);
void kvxBigSetBase(uint32_t base);
// The stored error code of the current instance, 18 when there is none.
int kvxBigErrorCode();
// Sets the text input base of the current instance.
void kvxBigSetIOBase(uint32_t base);

// Numbers.
KvxBig* kvxBigNew(int32_t n);
void kvxBigFree(KvxBig* x);
void kvxBigZero(KvxBig* x);
void kvxBigFromInt(int32_t n, KvxBig* x);
void kvxBigFromUnsigned(uint32_t n, KvxBig* x);
void kvxBigCopy(const KvxBig* x, KvxBig* y);
void kvxBigNegate(const KvxBig* x, KvxBig* y);
int32_t kvxBigToInt(const KvxBig* x);
int kvxBigCompare(const KvxBig* x, const KvxBig* y);
int kvxBigSign(const KvxBig* x);
void kvxBigSetSign(int s, KvxBig* x);
void kvxBigAdd(const KvxBig* x, const KvxBig* y, KvxBig* z);
void kvxBigSubtract(const KvxBig* x, const KvxBig* y, KvxBig* z);
void kvxBigAddInt(const KvxBig* x, int32_t n, KvxBig* z);
void kvxBigSubtractInt(const KvxBig* x, int32_t n, KvxBig* z);
void kvxBigMultiply(const KvxBig* x, const KvxBig* y, KvxBig* z);
void kvxBigMultiplyInt(const KvxBig* x, int32_t n, KvxBig* z);
// z = x / y, x = remainder (sign of x). y == z: remainder only; x == z: quotient only.
void kvxBigDivide(KvxBig* x, const KvxBig* y, KvxBig* z);
int32_t kvxBigDivideInt(const KvxBig* x, int32_t n, KvxBig* z);
int32_t kvxBigRemainderInt(const KvxBig* x, int32_t n);
// q = (x*y + z) / w, r = remainder.
void kvxBigMultiplyAdd(const KvxBig* x, const KvxBig* y, const KvxBig* z, const KvxBig* w,
                       KvxBig* q, KvxBig* r);
void kvxBigShiftWords(const KvxBig* x, int32_t n, KvxBig* w);
int kvxBigBitLength(const KvxBig* x);
void kvxBigPowerOfTwo(int32_t n, KvxBig* x);
int kvxBigTestBit(const KvxBig* x, int32_t n);
void kvxBigFromBytes(int len, const uint8_t* bytes, KvxBig* x);
int kvxBigToBytes(int len, const KvxBig* x, uint8_t* bytes, bool justify);
int kvxBigFromText(KvxBig* x, const char* text);
int kvxBigReadText(KvxBig* x, const char* text);
void kvxBigChangeBase(const KvxBig* x, uint32_t oldBase, KvxBig* y);
void kvxBigMakeFraction(const KvxBig* n, const KvxBig* d, KvxBig* f);
void kvxBigNumerator(const KvxBig* f, KvxBig* n);
void kvxBigDenominator(const KvxBig* f, KvxBig* d);

// Random numbers from the platform's secure source.
uint32_t kvxBigRandomWord();
void kvxBigRandomBelow(const KvxBig* w, KvxBig* x);
