/*
 * Runs the signed multi-precision arithmetic on operands given as text and compares the results,
 * read back as lowercase hexadecimal, with fixed values, with identities such as q*y + r == x, and
 * with OpenSSL's BIGNUM. The fixture opens the process-wide instance before each of its tests and
 * closes it afterwards, so these tests cannot run in parallel threads. A stored error turns later
 * operations into no-ops, so after provoking one a test can only read values and the code or open
 * a new instance. For the same reason a single check for code 0 at the end covers every operation
 * before it. The last two suites do without the fixture and manage the instance themselves.
 */
#include "KvxBig.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/rand.h>

#include <string>
#include <vector>

#include "KvxBigInternal.h"
#include "KvxCryptoTestUtil.h"
#include "KvxMont.h"

namespace {

using kvxtest::hex;

// The SM2 settings: 20 full words (21-word limit), hexadecimal text.
class KvxBigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(kvxBigInitInstance(20, 0), nullptr);
    kvxBigSetIOBase(16);
  }
  void TearDown() override {
    // Numbers are given back while their instance still exists, the same order as in the usage
    // example of KvxBig.h.
    num.release();
    kvxBigCloseInstance();
  }
  kvxtest::Numbers num;
};

TEST_F(KvxBigTest, InstanceSizesAndBadBase) {
  EXPECT_EQ(kvxBigCurrentInstance()->nib, 21u);
  EXPECT_EQ(kvxBigCurrentInstance()->base, 0u);
  kvxBigCloseInstance();
  EXPECT_EQ(kvxBigCurrentInstance(), nullptr);

  // A rejected base still yields an instance to read the error from, but an inactive one, so
  // kvxBigNew gives null.
  KvxBigInstance* m = kvxBigInitInstance(20, 1);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->error, kKvxBigErrBadBase);
  EXPECT_FALSE(m->active);
  EXPECT_EQ(kvxBigNew(0), nullptr);

  // 10^9 is the largest power of ten that fits in a 32-bit word, hence nine decimal digits per
  // word. Initialising again also clears the error left by the rejected base.
  m = kvxBigInitInstance(20, 10);
  EXPECT_EQ(m->base, 1000000000u);
  EXPECT_EQ(m->pack, 9u);
  EXPECT_EQ(m->nib, 4u);  // ceil(20 / 9) + 1
  // A negative size counts bytes instead of digits.
  m = kvxBigInitInstance(-32, 0);
  EXPECT_EQ(m->nib, 9u);  // 32 bytes: 8 words + 1
  m = kvxBigInitInstance(40000, 0);
  EXPECT_EQ(m->error, kKvxBigErrTooBig);
  kvxBigCloseInstance();
  // Restores the fixture's usual instance, so that TearDown runs in the state it expects.
  SetUp();
}

// One row of operands and expected results, all in hexadecimal. Division truncates towards zero
// and the remainder takes the sign of x, so -7 / 2 gives -3 and -1, while 7 / -2 gives -3 and 1. A
// null quot marks a row whose y is zero, for which division is skipped.
struct ArithCase {
  const char* x;
  const char* y;
  const char* sum;
  const char* diff;
  const char* prod;
  const char* quot;
  const char* rem;
};

// Zero, carries and borrows across words, signs, division by a larger number.
const ArithCase kArith[] = {
    {"0", "0", "0", "0", "0", nullptr, nullptr},
    {"0", "5", "5", "-5", "0", "0", "0"},
    {"FFFFFFFF", "1", "100000000", "fffffffe", "ffffffff", "ffffffff", "0"},
    {"FFFFFFFFFFFFFFFF", "1", "10000000000000000", "fffffffffffffffe", "ffffffffffffffff", "ffffffffffffffff", "0"},
    {"100000000", "1", "100000001", "ffffffff", "100000000", "100000000", "0"},
    {"10000000000000000", "FFFFFFFF", "100000000ffffffff", "ffffffff00000001", "ffffffff0000000000000000", "100000001", "1"},
    {"5", "7", "c", "-2", "23", "0", "5"},
    {"-7", "2", "-5", "-9", "-e", "-3", "-1"},
    {"7", "-2", "5", "9", "-e", "-3", "1"},
    {"-1A", "-1A", "-34", "0", "2a4", "1", "0"},
    {"123456789ABCDEF0123456789", "FEDCBA987654321", "123456789bbbbbaaaaaaaaaaa", "1234567899be023579be02468", "121fa00ad77d7422358d290922e59bccce1833a9", "1249249249", "24689bded787120"},
    {"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "10000000000000000fffffffffffffffe", "ffffffffffffffff0000000000000000", "fffffffffffffffeffffffffffffffff0000000000000001", "10000000000000001", "0"},
};

TEST_F(KvxBigTest, ArithmeticTable) {
  for (const auto& c : kArith) {
    SCOPED_TRACE(std::string(c.x) + " " + c.y);
    KvxBig* x = num(c.x);
    KvxBig* y = num(c.y);
    KvxBig* z = num();
    kvxBigAdd(x, y, z);
    EXPECT_EQ(hex(z), c.sum);
    kvxBigSubtract(x, y, z);
    EXPECT_EQ(hex(z), c.diff);
    kvxBigMultiply(x, y, z);
    EXPECT_EQ(hex(z), c.prod);
    if (c.quot) {
      KvxBig* r = num();
      // kvxBigDivide replaces its first argument with the remainder, so it works on a copy; x is
      // needed again below.
      kvxBigCopy(x, r);
      kvxBigDivide(r, y, z);
      EXPECT_EQ(hex(z), c.quot);
      EXPECT_EQ(hex(r), c.rem);
    }
    // Outputs that are inputs.
    KvxBig* a = num();
    kvxBigCopy(x, a);
    kvxBigAdd(a, y, a);
    EXPECT_EQ(hex(a), c.sum);
    // For the difference the output is the second operand, the harder case: y must not be
    // overwritten before it has been subtracted.
    kvxBigCopy(y, a);
    kvxBigSubtract(x, a, a);
    EXPECT_EQ(hex(a), c.diff);
    EXPECT_EQ(kvxBigErrorCode(), 0);
  }
}

TEST_F(KvxBigTest, DivisionAliasing) {
  // y and z the same object: only the remainder, y unchanged.
  KvxBig* x = num("1234567890ABCDEF1234");
  KvxBig* y = num("ABCDEF");
  kvxBigDivide(x, y, y);
  EXPECT_EQ(hex(y), "abcdef");
  EXPECT_EQ(hex(x), "9ce34d");
  // x and z the same object: only the quotient, into x.
  KvxBig* q = num("1234567890ABCDEF1234");
  kvxBigDivide(q, y, q);
  EXPECT_EQ(hex(q), "1b20366ba8a689");
  // x and y the same object is error 7.
  kvxBigDivide(q, q, y);
  EXPECT_EQ(kvxBigErrorCode(), kKvxBigErrSameObject);
}

TEST_F(KvxBigTest, DivisionByZero) {
  KvxBig* x = num("5");
  KvxBig* y = num("0");
  // The output starts with a recognisable value, which shows that the failed division left it
  // untouched.
  KvxBig* z = num("77");
  kvxBigDivide(x, y, z);
  EXPECT_EQ(kvxBigErrorCode(), kKvxBigErrDivByZero);
  EXPECT_EQ(hex(z), "77");
}

TEST_F(KvxBigTest, LongDivisionCheckedByMultiplication) {
  // q*y + r == x and 0 <= r < y over divisors of several lengths (the add-back path included).
  const char* xs[] = {"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
                      "8000000000000000000000000000000000000000000000000000000000000000",
                      "7FFFFFFF800000010000000000000000FFFFFFFFFFFFFFFF0000000000000001"};
  // The divisors vary what the quotient estimate depends on: a top word with its high bit set or
  // clear, a low word of zero, three words, and a single small word.
  const char* ys[] = {"80000000FFFFFFFF", "FFFFFFFF00000001", "100000000",
                      "7FFFFFFF80000001", "FFFFFFFEFFFFFFFFFFFFFFFF", "3"};
  for (const char* xt : xs) {
    for (const char* yt : ys) {
      SCOPED_TRACE(std::string(xt) + " / " + yt);
      KvxBig* x = num(xt);
      KvxBig* y = num(yt);
      KvxBig* q = num();
      KvxBig* r = num();
      KvxBig* back = num();
      // Together, q*y + r == x and 0 <= r < y admit exactly one pair q and r, so no table of
      // expected quotients is needed.
      kvxBigCopy(x, r);
      kvxBigDivide(r, y, q);
      kvxBigMultiply(q, y, back);
      kvxBigAdd(back, r, back);
      EXPECT_EQ(kvxBigCompare(back, x), 0);
      EXPECT_LT(kvxBigCompare(r, y), 0);
      EXPECT_GE(kvxBigSign(r), 0);
    }
  }
  EXPECT_EQ(kvxBigErrorCode(), 0);
}

TEST_F(KvxBigTest, SmallOperands) {
  KvxBig* x = num("-7");
  KvxBig* z = num();
  // The return value is the remainder and z receives the quotient: -7 = -3 * 2 - 1.
  EXPECT_EQ(kvxBigDivideInt(x, 2, z), -1);
  EXPECT_EQ(hex(z), "-3");
  KvxBig* big = num("123456789ABCDEF1");
  EXPECT_EQ(kvxBigDivideInt(big, 2, z), 1);
  EXPECT_EQ(hex(z), "91a2b3c4d5e6f78");
  EXPECT_EQ(kvxBigRemainderInt(big, 8), 1);
  EXPECT_EQ(kvxBigRemainderInt(big, 1000), 0x123456789ABCDEF1ull % 1000);
  // The remainder is not brought into 0..7: it keeps the sign of x, so -7 stays -7 instead of
  // becoming 1.
  EXPECT_EQ(kvxBigRemainderInt(x, 8), -7);
  kvxBigMultiplyInt(big, -16, z);
  EXPECT_EQ(hex(z), "-123456789abcdef10");
  kvxBigMultiplyInt(big, 0, z);
  EXPECT_EQ(hex(z), "0");
  kvxBigAddInt(big, -2, z);
  EXPECT_EQ(hex(z), "123456789abcdeef");
  kvxBigSubtractInt(num("1"), 3, z);
  EXPECT_EQ(hex(z), "-2");
  // 2^30 - 1 is the largest magnitude returned as it is. From 2^30 on the result is the marker
  // kKvxBigTooBig, with the sign of the number.
  EXPECT_EQ(kvxBigToInt(num("3FFFFFFF")), 0x3FFFFFFF);
  EXPECT_EQ(kvxBigToInt(num("40000000")), kKvxBigTooBig);
  EXPECT_EQ(kvxBigToInt(num("-40000000")), -kKvxBigTooBig);
  EXPECT_EQ(kvxBigToInt(nullptr), 0);
  kvxBigDivideInt(x, 0, z);
  // As the first error is the one kept, code 2 here also shows that neither the too-big
  // conversions nor the null argument above stored an error.
  EXPECT_EQ(kvxBigErrorCode(), kKvxBigErrDivByZero);
}

TEST_F(KvxBigTest, ShiftsBitsAndPowers) {
  KvxBig* x = num("123456789ABCDEF0");
  KvxBig* w = num();
  kvxBigShiftWords(x, 0, w);
  EXPECT_EQ(hex(w), "123456789abcdef0");
  // A positive count moves towards the higher words, so 1 multiplies by 2^32. A negative count
  // drops low words: -1 leaves 12345678, and -2 drops both words and leaves zero.
  kvxBigShiftWords(x, 1, w);
  EXPECT_EQ(hex(w), "123456789abcdef000000000");
  kvxBigShiftWords(x, -1, w);
  EXPECT_EQ(hex(w), "12345678");
  kvxBigShiftWords(x, -2, w);
  EXPECT_EQ(hex(w), "0");
  kvxBigShiftWords(x, 20, w);  // 22 words: beyond the limit
  EXPECT_EQ(kvxBigErrorCode(), kKvxBigErrOverflow);
}

TEST_F(KvxBigTest, BitLengthAndTestBit) {
  struct {
    const char* x;
    // The sign does not count: -80000000000 has 12 bits in its upper word (800) and 32 below, 44
    // in all.
    int bits;
  } cases[] = {{"0", 0}, {"1", 1}, {"FFFFFFFF", 32}, {"100000000", 33}, {"-80000000000", 44}};
  for (auto& c : cases) EXPECT_EQ(kvxBigBitLength(num(c.x)), c.bits) << c.x;
  KvxBig* p = num();
  // The exponents lie on both sides of a word boundary: 2^31 fills the top bit of the first word,
  // and 2^32 is the lowest bit of the second.
  for (int n : {0, 1, 31, 32, 33, 64, 255}) {
    kvxBigPowerOfTwo(n, p);
    EXPECT_EQ(kvxBigBitLength(p), n + 1);
    EXPECT_EQ(kvxBigTestBit(p, n), 1);
    // For n = 0 there is no lower bit to test.
    if (n) {
      EXPECT_EQ(kvxBigTestBit(p, n - 1), 0);
    }
  }
  kvxBigPowerOfTwo(-1, p);
  EXPECT_EQ(kvxBigErrorCode(), kKvxBigErrNegativePower);
}

TEST_F(KvxBigTest, Bytes) {
  // Only out[0] becomes 0xEE, the rest is zero. That one byte is enough to show whether converting
  // zero wrote anything.
  uint8_t out[40] = {0xEE};
  KvxBig* x = num();
  uint8_t zeros[32] = {};
  kvxBigFromBytes(32, zeros, x);
  EXPECT_EQ(hex(x), "0");
  EXPECT_EQ(kvxBigToBytes(32, x, out, true), 0);  // zero writes nothing
  EXPECT_EQ(out[0], 0xEE);
  const uint8_t one[3] = {0, 0, 1};
  kvxBigFromBytes(3, one, x);
  EXPECT_EQ(hex(x), "1");
  // With justify set, the value is padded on the left to the full length, giving 00 00 00 01, and
  // the return value is that length.
  EXPECT_EQ(kvxBigToBytes(4, x, out, true), 4);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[3], 1);
  // Length 0 sets no limit and without justify only the significant bytes are written: 01 23 45
  // 67. The sign is lost.
  EXPECT_EQ(kvxBigToBytes(0, num("-1234567"), out, false), 4);
  EXPECT_EQ(out[0], 0x01);
  EXPECT_EQ(out[3], 0x67);
  // 33 significant bytes into 32: error 14.
  uint8_t b33[33];
  for (auto& b : b33) b = 0xAB;
  kvxBigFromBytes(33, b33, x);
  EXPECT_EQ(kvxBigToBytes(32, x, out, true), 0);
  EXPECT_EQ(kvxBigErrorCode(), kKvxBigErrTooBig);
}

TEST_F(KvxBigTest, BytesBeyondTheLimit) {
  // 84 bytes would exactly fill the 21 words allowed; the 85th needs one more.
  std::vector<uint8_t> b(85, 0x01);  // 22 words
  kvxBigFromBytes(85, b.data(), num());
  EXPECT_EQ(kvxBigErrorCode(), kKvxBigErrOverflow);
}

TEST_F(KvxBigTest, Text) {
  EXPECT_EQ(hex(num("ff")), "ff");
  EXPECT_EQ(hex(num("FF")), "ff");
  EXPECT_EQ(hex(num("  -1A")), "-1a");
  EXPECT_EQ(hex(num("+10")), "10");
  EXPECT_EQ(hex(num("10/")), "10");
  // The line end stops the reading, so the invalid digits after it are never reached and no error
  // is stored.
  EXPECT_EQ(kvxBigFromText(num(nullptr), "12\nzz"), 2);
  KvxBig* x = num(nullptr);
  EXPECT_EQ(kvxBigFromText(x, "12G"), 0);
  EXPECT_EQ(kvxBigErrorCode(), kKvxBigErrBadDigit);
}

TEST_F(KvxBigTest, TextTooLong) {
  // Eight hexadecimal digits fill one word, so this text needs 22 words, one above the limit.
  std::string t(8 * 22, 'F');
  EXPECT_EQ(kvxBigFromText(num(nullptr), t.c_str()), 0);
  EXPECT_EQ(kvxBigErrorCode(), kKvxBigErrOverflow);
}

TEST_F(KvxBigTest, TextInOtherBases) {
  kvxBigSetIOBase(10);
  EXPECT_EQ(hex(num("4294967296")), "100000000");
  EXPECT_EQ(hex(num("-123456789012345678901234567890")), "-18ee90ff6c373e0ee4e3f0ad2");
  kvxBigSetIOBase(2);
  EXPECT_EQ(hex(num("101")), "5");
  kvxBigSetIOBase(64);
  // The text is read as a number in base 64, 1 * 64 + 0, and the padding adds no digits. Ordinary
  // Base64 decoding would give the single byte 04 instead.
  EXPECT_EQ(hex(num("BA==")), "40");  // B = 1, A = 0
  kvxBigSetIOBase(0);
  EXPECT_EQ(kvxBigFromText(num(nullptr), "1"), 0);
  EXPECT_EQ(kvxBigErrorCode(), kKvxBigErrBadTextBase);
}

TEST_F(KvxBigTest, FractionsAreReadAndRejectedByArithmetic) {
  kvxBigSetIOBase(10);
  KvxBig* f = num("-3/4");
  KvxBig* n = num();
  KvxBig* d = num();
  kvxBigNumerator(f, n);
  kvxBigDenominator(f, d);
  EXPECT_EQ(hex(n), "-3");
  EXPECT_EQ(hex(d), "4");
  // A decimal point makes a fraction over a power of ten that is not reduced: 7d over 64 in
  // hexadecimal, not 5/4.
  KvxBig* g = num("1.25");  // 125/100
  kvxBigNumerator(g, n);
  kvxBigDenominator(g, d);
  EXPECT_EQ(hex(n), "7d");
  EXPECT_EQ(hex(d), "64");
  kvxBigMakeFraction(num("1"), num("7"), g);  // numerator 1 is stored with length 0
  // A numerator length of 0 therefore does not mean zero when a denominator is present;
  // kvxBigNumerator turns it back into 1.
  EXPECT_EQ(kvxbig::nlen(g), 0u);
  kvxBigNumerator(g, n);
  EXPECT_EQ(hex(n), "1");
  kvxBigMakeFraction(num("5"), num("1"), g);  // denominator 1 gives an integer
  EXPECT_EQ(hex(g), "5");
  EXPECT_EQ(kvxBigErrorCode(), 0);
  kvxBigAdd(f, n, d);
  EXPECT_EQ(kvxBigErrorCode(), kKvxBigErrFraction);
}

TEST_F(KvxBigTest, MultiplyAdd) {
  KvxBig* x = num("FFFFFFFFFFFFFFFF");
  KvxBig* y = num("FFFFFFFFFFFFFFFF");
  KvxBig* z = num("10");
  KvxBig* w = num("FFFFFFFB");
  KvxBig* q = num();
  KvxBig* r = num();
  kvxBigMultiplyAdd(x, y, z, w, q, r);
  // (2^64-1)^2 + 16 = q w + r
  KvxBig* back = num();
  kvxBigMultiply(q, w, back);
  kvxBigAdd(back, r, back);
  KvxBig* expect = num();
  kvxBigMultiply(x, y, expect);
  kvxBigAdd(expect, z, expect);
  EXPECT_EQ(kvxBigCompare(back, expect), 0);
  // z the same object as x is not added.
  KvxBig* a = num("10");
  // With z == x the result is 16 * 3 = 48, so 6 remainder 6. Had z been added, 64 / 7 would give 9
  // remainder 1.
  kvxBigMultiplyAdd(a, num("3"), a, num("7"), q, r);
  EXPECT_EQ(hex(q), "6");  // 48 / 7
  EXPECT_EQ(hex(r), "6");
  // w and q the same object: only r.
  KvxBig* n = num("7");
  // 5 * 3 + 1 = 16, and 16 / 7 gives 2 remainder 2. The modulus n is passed as q as well and must
  // come through unchanged.
  kvxBigMultiplyAdd(num("5"), num("3"), num("1"), n, n, r);
  EXPECT_EQ(hex(n), "7");
  EXPECT_EQ(hex(r), "2");
  // q and r the same object: only q.
  kvxBigMultiplyAdd(num("5"), num("3"), num("1"), num("7"), q, q);
  EXPECT_EQ(hex(q), "2");
  // Here w and r are the same object, the one combination of outputs and divisor that is refused.
  kvxBigMultiplyAdd(num("5"), num("3"), num("1"), r, q, r);
  EXPECT_EQ(kvxBigErrorCode(), kKvxBigErrSameObject);
}

TEST_F(KvxBigTest, ProductBeyondTheLimit) {
  std::string t11(8 * 11, 'F');
  KvxBig* x = num(t11.c_str());
  KvxBig* z = num("5");
  // Eleven full words squared need 22, so the product is refused and z keeps its old value.
  kvxBigMultiply(x, x, z);
  EXPECT_EQ(kvxBigErrorCode(), kKvxBigErrOverflow);
  EXPECT_EQ(hex(z), "5");
}

TEST_F(KvxBigTest, SquaringMatchesSchoolbook) {
  KvxBig* x = num("123456789ABCDEF0FEDCBA9876543210FFFFFFFF0000000180000000AAAAAAAA");
  KvxBig* c = num();
  // The copy has the same value but is another object, so the second product cannot take the
  // squaring path and serves as an independent check.
  kvxBigCopy(x, c);
  KvxBig* sq = num();
  KvxBig* prod = num();
  kvxBigMultiply(x, x, sq);  // same object, 8 words: the squaring path
  kvxBigMultiply(x, c, prod);
  EXPECT_EQ(kvxBigCompare(sq, prod), 0);
  EXPECT_EQ(kvxBigErrorCode(), 0);
}

TEST_F(KvxBigTest, AfterAnErrorEverythingIsANoOp) {
  KvxBig* x = num("5");
  KvxBig* z = num("9");
  kvxBigSetError(kKvxBigErrOverflow);
  EXPECT_EQ(kvxBigNew(1), nullptr);
  kvxBigAdd(x, x, z);
  kvxBigMultiply(x, x, z);
  kvxBigFromInt(3, z);
  EXPECT_EQ(hex(z), "9");
  EXPECT_EQ(kvxBigErrorCode(), kKvxBigErrOverflow);
}

TEST_F(KvxBigTest, OtherNumberBases) {
  kvxBigCloseInstance();
  // Words now hold nine decimal digits each, so carries and quotient digits work modulo 10^9
  // instead of 2^32.
  kvxBigInitInstance(50, 10);
  kvxBigSetIOBase(10);
  KvxBig* x = num("123456789012345678901234567890");
  KvxBig* y = num("987654321");
  KvxBig* z = num();
  kvxBigMultiply(x, y, z);
  KvxBig* expect = num("121932631124828532112482853211126352690");
  EXPECT_EQ(kvxBigCompare(z, expect), 0);
  // Dividing the product by y must bring back the original x; z is used up, as it receives the
  // remainder.
  kvxBigDivide(z, y, x);
  EXPECT_EQ(kvxBigCompare(x, num("123456789012345678901234567890")), 0);
  // Bit length and byte output stay binary whatever the word base: 1024 = 2^10 has 11 bits, and
  // 65536 is the three bytes 01 00 00.
  EXPECT_EQ(kvxBigBitLength(num("1024")), 11);
  uint8_t b[8];
  EXPECT_EQ(kvxBigToBytes(0, num("65536"), b, false), 3);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(kvxBigErrorCode(), 0);
}

TEST_F(KvxBigTest, RandomBelow) {
  KvxBig* one = num("1");
  KvxBig* x = num();
  for (int i = 0; i < 20; ++i) {
    // Zero is the only number below 1, so whatever is drawn must reduce to it.
    kvxBigRandomBelow(one, x);
    EXPECT_EQ(hex(x), "0");
  }
  KvxBig* n = num("FFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFF7203DF6B21C6052B53BBF40939D54123");
  bool differ = false;
  std::string first;
  for (int i = 0; i < 200; ++i) {
    kvxBigRandomBelow(n, x);
    EXPECT_LT(kvxBigCompare(x, n), 0);
    EXPECT_GE(kvxBigSign(x), 0);
    if (i == 0) {
      first = hex(x);
    } else if (hex(x) != first) {
      differ = true;
    }
  }
  EXPECT_TRUE(differ);
  KvxBig* small = num("3");
  int seen[3] = {};
  for (int i = 0; i < 300; ++i) {
    kvxBigRandomBelow(small, x);
    // The value serves as an index, so this relies on the result being 0, 1 or 2.
    seen[kvxBigToInt(x)]++;
  }
  // In 300 roughly even draws, the chance of missing one of three values is about 10^-52, so this
  // does not fail by bad luck.
  for (int s : seen) EXPECT_GT(s, 0);
  EXPECT_EQ(kvxBigErrorCode(), 0);
}

// Reference: OpenSSL's BIGNUM on random operands of 1 to 10 words, top words of every size.
TEST_F(KvxBigTest, RandomOperandsAgreeWithOpenSSL) {
  BN_CTX* ctx = BN_CTX_new();
  BIGNUM *a = BN_new(), *b = BN_new(), *r = BN_new(), *q = BN_new(), *g = BN_new();
  // Brings OpenSSL's output into the form hex() gives: lowercase and without leading zeros, as
  // BN_bn2hex writes whole bytes. For example, -0A becomes -a.
  auto bnHex = [](const BIGNUM* v) {
    char* h = BN_bn2hex(v);
    std::string s(h);
    OPENSSL_free(h);
    for (auto& c : s) c = static_cast<char>(tolower(c));
    if (s == "0") return s;
    size_t start = s[0] == '-' ? 1 : 0;
    while (s.size() > start + 1 && s[start] == '0') s.erase(start, 1);
    return s;
  };
  // Passes the value as hexadecimal text, so it depends on the input base 16 set in SetUp.
  auto toBig = [&](const BIGNUM* v) {
    std::string h = bnHex(v);
    return num(h.c_str());
  };
  for (int i = 0; i < 300; ++i) {
    uint8_t lens[2];
    RAND_bytes(lens, 2);
    // Ten words is the largest operand that works here: a product then has up to 20 words and fits
    // the limit of 21, whereas two operands of eleven could need 22.
    int la = 1 + lens[0] % 10, lb = 1 + lens[1] % 10;
    // Taking off up to 30 bits varies the size of the top word. A first random byte of 40 gives
    // one word and 32 - 9 = 23 bits.
    BN_rand(a, 32 * la - (lens[0] % 31), BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY);
    BN_rand(b, 32 * lb - (lens[1] % 29), BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY);
    // With few bits the value can come out as zero, which cannot be a divisor.
    if (BN_is_zero(b)) continue;
    // The two periods together give every mix of signs: i = 1 negates only a, i = 2 only b, and i
    // = 10 both.
    if (i % 3 == 1) BN_set_negative(a, 1);
    if (i % 4 == 2) BN_set_negative(b, 1);
    KvxBig* x = toBig(a);
    KvxBig* y = toBig(b);
    KvxBig* z = num();
    BN_mul(r, a, b, ctx);
    kvxBigMultiply(x, y, z);
    ASSERT_EQ(hex(z), bnHex(r)) << bnHex(a) << " * " << bnHex(b);
    BN_sub(r, a, b);
    kvxBigSubtract(x, y, z);
    ASSERT_EQ(hex(z), bnHex(r));
    BN_div(q, r, a, b, ctx);  // truncating, remainder with the sign of a
    KvxBig* rem = num();
    kvxBigCopy(x, rem);
    kvxBigDivide(rem, y, z);
    ASSERT_EQ(hex(z), bnHex(q)) << bnHex(a) << " / " << bnHex(b);
    ASSERT_EQ(hex(rem), bnHex(r)) << bnHex(a) << " % " << bnHex(b);
    // The gcd part uses magnitudes only, so the operands are converted again instead of reusing x
    // and y, which may be negative.
    BN_set_negative(a, 0);
    BN_set_negative(b, 0);
    BN_gcd(g, a, b, ctx);
    KvxBig* ax = toBig(a);
    KvxBig* by = toBig(b);
    KvxBig* gz = num();
    KvxBig* xd = num();
    KvxBig* yd = num();
    kvxBigExtendedGcd(ax, by, xd, yd, gz);
    ASSERT_EQ(hex(gz), bnHex(g));
    // x xd + y yd = gcd, with 0 <= xd < y
    KvxBig* s1 = num();
    KvxBig* s2 = num();
    kvxBigMultiply(ax, xd, s1);
    kvxBigMultiply(by, yd, s2);
    kvxBigAdd(s1, s2, s1);
    ASSERT_EQ(hex(s1), hex(gz)) << bnHex(a) << " " << bnHex(b);
    // Many pairs satisfy the identity, so the range is checked too. For 3 and 5, both 2 and -3 are
    // possible factors of 3; the required one is 2, with -1 for 5.
    ASSERT_GE(kvxBigSign(xd), 0);
    ASSERT_LT(kvxBigCompare(xd, by), 0);
  }
  EXPECT_EQ(kvxBigErrorCode(), 0);
  BN_free(a);
  BN_free(b);
  BN_free(r);
  BN_free(q);
  BN_free(g);
  BN_CTX_free(ctx);
}

TEST(KvxBigText, RandomTextNeverCrashes) {
  for (uint32_t base : {2u, 10u, 16u, 36u, 64u, 200u}) {
    for (int i = 0; i < 200; ++i) {
      // Each round needs a new instance, because bad text stores an error that would turn all
      // later rounds into no-ops. Odd rounds use full words, even ones decimal words.
      kvxBigInitInstance(20, i % 2 ? 0 : 10);
      kvxBigSetIOBase(base);
      uint8_t raw[40];
      RAND_bytes(raw, sizeof raw);
      std::string t;
      // Odd bytes pick from characters that mean something to the parser, even ones go in raw and
      // may include a zero that ends the text early. The 26 must match the length of the character
      // list.
      for (uint8_t c : raw) t += static_cast<char>(c % 2 ? ("0123456789abcdefXYZ/.-+ \n="[c % 26]) : c);
      KvxBig* x = kvxBigNew(0);
      // The result is ignored on purpose: random text may be valid or not, and only returning
      // normally matters.
      kvxBigFromText(x, t.c_str());
      kvxBigFree(x);
      kvxBigCloseInstance();
    }
  }
}

TEST(KvxBigNoInstance, OperationsWithoutAnInstanceDoNothing) {
  // Makes sure no instance is open, whatever ran before; closing when there is none is allowed.
  kvxBigCloseInstance();
  EXPECT_EQ(kvxBigNew(1), nullptr);
  EXPECT_EQ(kvxBigErrorCode(), kKvxBigErrNoInstance);
  // The null operands would crash an operation that used them before finding that there is no
  // instance.
  kvxBigAdd(nullptr, nullptr, nullptr);
  kvxBigFree(nullptr);
  EXPECT_NE(kvxBigRandomWord() + 1, 0u);  // the source works without an instance
}

}  // namespace
