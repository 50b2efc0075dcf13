/*
 * Checks the Montgomery routines against known values, against plain KvxBig arithmetic or by
 * undoing the operation, and compares most results as hex text. The fixture opens an arithmetic
 * instance, reads the SM2 prime and prepares it as the modulus; tests turn operands into residues,
 * run the operation and bring the result back. Modulus and error code belong to that shared
 * instance, so a test that provokes an error does so last or rebuilds the instance.
 */
#include "KvxMont.h"

#include <gtest/gtest.h>

#include "KvxCryptoTestUtil.h"
#include "KvxSM2Curve.h"

using kvxtest::hex;

namespace {

const char* kP25519 = "7FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFED";  // 1 mod 4

class KvxMontTest : public ::testing::Test {
 protected:
  // The order matters: numbers need an open instance, and the I/O base must be 16 before the curve
  // text is parsed.
  void SetUp() override {
    kvxBigInitInstance(20, 0);
    kvxBigSetIOBase(16);
    p = num(kvxSM2CurveHex[0]);
    ASSERT_NE(kvxMontPrepare(p), 0u);
  }
  void TearDown() override {
    num.release();
    kvxBigCloseInstance();
  }
  KvxBig* res(const char* text) {
    KvxBig* x = num(text);
    kvxMontToResidue(x, x);
    return x;
  }
  std::string plain(const KvxBig* r) {
    KvxBig* t = num();
    kvxMontReduce(r, t);
    return hex(t);
  }
  // (a op b) mod p computed with plain arithmetic.
  std::string modp(KvxBig* v) {
    // Works on a copy because the division leaves the remainder in its first argument. p also
    // stands in the quotient's place, yet keeps its value for later calls.
    KvxBig* t = num();
    kvxBigCopy(v, t);
    kvxBigDivide(t, p, p);
    // The remainder takes the sign of the dividend, so a negative one needs p added once: with 7
    // as modulus, -10 leaves -3 and becomes 4.
    if (kvxBigSign(t) < 0) kvxBigAdd(t, p, t);
    return hex(t);
  }
  kvxtest::Numbers num;
  KvxBig* p = nullptr;
};

TEST_F(KvxMontTest, PrepareRejectsBadModuli) {
  KvxBig* even = num("100");
  EXPECT_EQ(kvxMontPrepare(even), 0u);
  EXPECT_EQ(kvxBigErrorCode(), kKvxBigErrBadModulus);
  // A new instance starts with no error, so the next check can't pass on the code left by the
  // previous one.
  kvxBigCloseInstance();
  kvxBigInitInstance(20, 0);
  kvxBigSetIOBase(16);
  num.release();
  EXPECT_EQ(kvxMontPrepare(num("2")), 0u);
  EXPECT_EQ(kvxBigErrorCode(), kKvxBigErrBadModulus);
  kvxBigCloseInstance();
  kvxBigInitInstance(20, 0);
  num.release();
  kvxMontToResidue(num("5"), num());
  EXPECT_EQ(kvxBigErrorCode(), kKvxBigErrNoModulus);
  SetUp();
}

TEST_F(KvxMontTest, PrepareTwiceIsFreeAndNDashIsTheNegatedInverse) {
  uint32_t nd = kvxMontPrepare(p);
  EXPECT_EQ(kvxMontPrepare(p), nd);
  // Only the lowest word of p counts modulo 2^32. With n = 7, n' would be 0x49249249, and 7 times
  // that is 0x1FFFFFFFF, whose low word is all ones.
  EXPECT_EQ(static_cast<uint32_t>(nd * p->w[0]), 0xFFFFFFFFu);  // n' n = -1 mod 2^32
}

TEST_F(KvxMontTest, ResidueRoundTrip) {
  KvxBig* pm1 = num();
  kvxBigSubtractInt(p, 1, pm1);
  // Covers both ends of the range and both sides of the word boundary: FFFFFFFF fills one 32-bit
  // word, 100000000 needs a second.
  std::vector<KvxBig*> xs = {num("0"), num("1"), num("2"), pm1, num("FFFFFFFF"),
                             num("100000000")};
  for (int i = 0; i < 50; ++i) {
    KvxBig* r = num();
    kvxBigRandomBelow(p, r);
    xs.push_back(r);
  }
  for (KvxBig* x : xs) {
    KvxBig* r = num();
    kvxMontToResidue(x, r);
    EXPECT_LT(kvxBigCompare(r, p), 0);
    EXPECT_EQ(plain(r), hex(x));
  }
  // A negative number comes in as its value mod p.
  KvxBig* r = num();
  kvxMontToResidue(num("-1"), r);
  EXPECT_EQ(plain(r), hex(pm1));
  EXPECT_EQ(kvxBigErrorCode(), 0);
}

TEST_F(KvxMontTest, OperationsAgreeWithPlainArithmetic) {
  for (int i = 0; i < 40; ++i) {
    KvxBig* a = num();
    KvxBig* b = num();
    kvxBigRandomBelow(p, a);
    kvxBigRandomBelow(p, b);
    if (i == 0) kvxBigSubtractInt(p, 1, a);
    KvxBig* ra = num();
    KvxBig* rb = num();
    kvxMontToResidue(a, ra);
    kvxMontToResidue(b, rb);
    KvxBig* w = num();
    KvxBig* t = num();

    kvxMontMultiply(ra, rb, w);
    kvxBigMultiply(a, b, t);
    EXPECT_EQ(plain(w), modp(t));
    kvxMontAdd(ra, rb, w);
    kvxBigAdd(a, b, t);
    EXPECT_EQ(plain(w), modp(t));
    kvxMontSubtract(ra, rb, w);
    kvxBigSubtract(a, b, t);
    EXPECT_EQ(plain(w), modp(t));
    kvxMontNegate(ra, w);
    kvxBigNegate(a, t);
    EXPECT_EQ(plain(w), modp(t));
    for (int k : {-7, -3, 0, 1, 2, 3, 4, 5, 6, 7, 1000}) {
      kvxMontMultiplyInt(ra, k, w);
      kvxBigMultiplyInt(a, k, t);
      EXPECT_EQ(plain(w), modp(t)) << k;
    }
    // Halving is checked by doubling the result again. Modulo 7, 3 halves to (3 + 7) / 2 = 5, and
    // 5 + 5 = 10 gives 3 back.
    kvxMontHalve(ra, w);
    kvxMontAdd(w, w, w);
    EXPECT_EQ(plain(w), hex(a));
    // Aliased outputs.
    kvxBigCopy(ra, w);
    kvxMontMultiply(w, w, w);
    kvxBigMultiply(a, a, t);
    EXPECT_EQ(plain(w), modp(t));
  }
  EXPECT_EQ(kvxBigErrorCode(), 0);
}

TEST_F(KvxMontTest, DivisionAndInverses) {
  KvxBig* x = res("1234567");
  KvxBig* y = res("ABCDEF0123");
  KvxBig* w = num();
  EXPECT_EQ(kvxMontDivide(x, y, w), 1);
  kvxMontMultiply(w, y, w);
  EXPECT_EQ(hex(w), hex(x));
  // By zero: the gcd is p itself, read as the too-big marker, and w = 0.
  KvxBig* zero = num("0");
  // The 5 makes sure that the zero found below was written by the division.
  kvxBigFromInt(5, w);
  EXPECT_EQ(kvxMontDivide(x, zero, w), kKvxBigTooBig);
  EXPECT_EQ(hex(w), "0");
  kvxMontDivide(x, x, w);
  EXPECT_EQ(kvxBigErrorCode(), kKvxBigErrSameObject);
}

TEST_F(KvxMontTest, ExtendedGcdTable) {
  // Values are hex: F0 and 2E are 240 and 46, and 240 * -9 + 46 * 47 = 2. The g of the last row
  // isn't compared, since the gcd of 2^64 - 1 and 2^32 - 1 is 2^32 - 1, which comes back as the
  // too-big marker.
  struct {
    const char* x;
    const char* y;
    int g;
  } cases[] = {{"F0", "2E", 2}, {"11", "7", 1}, {"-11", "7", 1}, {"0", "7", 7},
               {"7", "0", 7},   {"C", "12", 6}, {"FFFFFFFFFFFFFFFF", "FFFFFFFF", 0xFFFFFFFF & 0x3FFFFFFF}};
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.x) + " " + c.y);
    KvxBig* x = num(c.x);
    KvxBig* y = num(c.y);
    KvxBig* xd = num();
    KvxBig* yd = num();
    KvxBig* z = num();
    int32_t g = kvxBigExtendedGcd(x, y, xd, yd, z);
    if (std::string(c.x) == "FFFFFFFFFFFFFFFF") {
      EXPECT_EQ(g, kKvxBigTooBig);  // 2^32 - 1 reads as the marker
      EXPECT_EQ(hex(z), "ffffffff");
    } else {
      EXPECT_EQ(g, c.g);
    }
    // x xd + y yd = z
    KvxBig* s = num();
    KvxBig* t = num();
    // The identity is checked instead of fixed factors, because many pairs xd, yd satisfy it.
    kvxBigMultiply(x, xd, s);
    kvxBigMultiply(y, yd, t);
    kvxBigAdd(s, t, s);
    EXPECT_EQ(hex(s), hex(z));
  }
  EXPECT_EQ(kvxBigErrorCode(), 0);
}

TEST_F(KvxMontTest, InverseModOfLargeNumbers) {
  KvxBig* n = num(kvxSM2CurveHex[3]);
  for (int i = 0; i < 20; ++i) {
    KvxBig* x = num();
    kvxBigRandomBelow(n, x);
    // Zero has no inverse; n is prime, so every other x below it has one.
    if (kvxBigBitLength(x) == 0) continue;
    KvxBig* inv = num();
    ASSERT_EQ(kvxBigInverseMod(x, n, inv), 1);
    KvxBig* t = num();
    KvxBig* q = num();
    kvxBigMultiplyAdd(x, inv, num("0"), n, q, t);
    EXPECT_EQ(hex(t), "1");
    EXPECT_LT(kvxBigCompare(inv, n), 0);
  }
  EXPECT_EQ(kvxBigErrorCode(), 0);
}

TEST_F(KvxMontTest, JacobiTable) {
  // In decimal, F, 15 and 21 are 15, 21 and 33. A shared factor gives 0, as do the even modulus 8
  // and the negative one; 5 over 33 is (5/3)(5/11) = -1 * 1 = -1.
  struct {
    const char* a;
    const char* n;
    int j;
  } cases[] = {{"0", "7", 0},  {"2", "7", 1},  {"3", "7", -1}, {"2", "8", 0}, {"-1", "7", -1},
               {"5", "F", 0},  {"5", "15", 1}, {"5", "21", -1}, {"1", "1", 1},  {"4", "-7", 0}};
  for (auto& c : cases) {
    EXPECT_EQ(kvxBigJacobi(num(c.a), num(c.n)), c.j) << c.a << "/" << c.n;
  }
}

TEST_F(KvxMontTest, SquareRoots) {
  KvxBig* w = num();
  EXPECT_EQ(kvxMontSqrt(res("4"), w), 1);
  EXPECT_EQ(plain(w), "2");
  EXPECT_EQ(kvxMontSqrt(res("1"), w), 1);
  EXPECT_EQ(plain(w), "1");
  EXPECT_EQ(kvxMontSqrt(num("0"), w), 1);
  EXPECT_EQ(hex(w), "0");
  // p - 1 is not a square modulo a prime of the form 4k + 3.
  KvxBig* pm1 = num();
  kvxBigSubtractInt(p, 1, pm1);
  kvxMontToResidue(pm1, pm1);
  kvxBigFromInt(9, w);
  EXPECT_EQ(kvxMontSqrt(pm1, w), 0);
  EXPECT_EQ(hex(w), "0");
  EXPECT_EQ(kvxBigErrorCode(), 0);
}

TEST_F(KvxMontTest, SquareRootsOfRandomSquaresForBothPrimeForms) {
  // The SM2 prime is 3 mod 4, where a root is the single power x^((p+1)/4); a prime that is 1 mod
  // 4 needs another method. Preparing q replaces the fixture's modulus.
  for (const char* prime : {kvxSM2CurveHex[0], kP25519}) {
    SCOPED_TRACE(prime);
    KvxBig* q = num(prime);
    ASSERT_NE(kvxMontPrepare(q), 0u);
    for (int i = 0; i < 10; ++i) {
      KvxBig* x = num();
      kvxBigRandomBelow(q, x);
      kvxMontToResidue(x, x);
      KvxBig* sq = num();
      kvxMontMultiply(x, x, sq);
      KvxBig* r = num();
      ASSERT_EQ(kvxMontSqrt(sq, r), 1);
      // Squares the root instead of comparing it with x, since -x is an equally valid answer.
      KvxBig* back = num();
      kvxMontMultiply(r, r, back);
      EXPECT_EQ(hex(back), hex(sq));
    }
  }
  EXPECT_EQ(kvxBigErrorCode(), 0);
}

TEST_F(KvxMontTest, LucasSequence) {
  // V_0 = 2, V_1 = 3, V_2 = 7, V_3 = 18, V_10 = 15127 for P = 3, Q = 1.
  KvxBig* P = res("3");
  KvxBig* v = num();
  KvxBig* vp = num();
  struct {
    const char* r;
    const char* v;
    const char* vp;
  } cases[] = {{"0", "2", "0"}, {"1", "3", "2"}, {"2", "7", "3"}, {"3", "12", "7"}, {"A", "3b17", "1692"}};
  for (auto& c : cases) {
    kvxMontLucas(P, num(c.r), vp, v);
    EXPECT_EQ(plain(v), c.v) << c.r;
    EXPECT_EQ(plain(vp), c.vp) << c.r;
  }
}

TEST_F(KvxMontTest, SimultaneousInversion) {
  KvxBig* xs[5];
  KvxBig* ws[5];
  for (int i = 0; i < 5; ++i) {
    KvxBig* x = num();
    kvxBigRandomBelow(p, x);
    kvxMontToResidue(x, x);
    xs[i] = x;
    ws[i] = num();
  }
  ASSERT_EQ(kvxMontMultiInverse(5, xs, ws), 1);
  KvxBigInstance* m = kvxBigCurrentInstance();
  for (int i = 0; i < 5; ++i) {
    KvxBig* t = num();
    kvxMontMultiply(xs[i], ws[i], t);
    // A residue times its inverse gives the residue of 1, which is R mod p and not the number 1.
    EXPECT_EQ(hex(t), hex(m->one));
  }
  EXPECT_EQ(kvxMontMultiInverse(0, xs, ws), 1);
  EXPECT_EQ(kvxMontMultiInverse(-1, xs, ws), 0);
  // m = 1 with a zero residue: no inverse, reported as a failure.
  KvxBig* zero[1] = {num("0")};
  KvxBig* w1[1] = {num("5")};
  EXPECT_EQ(kvxMontMultiInverse(1, zero, w1), 0);
  EXPECT_EQ(hex(w1[0]), "0");
  EXPECT_EQ(kvxBigErrorCode(), 0);
  // One zero among several: error 2.
  kvxBigZero(xs[2]);
  // The batch shares one inversion, so a single zero makes the whole call fail.
  EXPECT_EQ(kvxMontMultiInverse(5, xs, ws), 0);
  EXPECT_EQ(kvxBigErrorCode(), kKvxBigErrDivByZero);
}

}  // namespace
