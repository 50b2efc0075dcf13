/*
 * Checks the point arithmetic in three ways: by group laws on the SM2 curve, on a curve small
 * enough to follow by hand, and against OpenSSL with random scalars. The fixture opens an
 * instance, sets up the curve and the base point G, and owns the numbers and points a test makes.
 * Points are compared through str, as affine text, because the same point can have many projective
 * forms.
 */
#include "KvxEcPoint.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/obj_mac.h>
#include <openssl/rand.h>

#include <vector>

#include "KvxCryptoTestUtil.h"
#include "KvxMont.h"
#include "KvxSM2.h"
#include "KvxSM2Curve.h"

using kvxtest::hex;

namespace {

class KvxEcTest : public ::testing::Test {
 protected:
  void SetUp() override { setUpCurve(kKvxEcProjective); }
  // Base 16 has to be set before num reads the curve texts, and the curve before G is checked
  // against it. A test can call this again to switch the coordinate kind.
  void setUpCurve(int kind) {
    kvxBigInitInstance(20, 0);
    kvxBigSetIOBase(16);
    p = num(kvxSM2CurveHex[0]);
    a = num(kvxSM2CurveHex[1]);
    b = num(kvxSM2CurveHex[2]);
    n = num(kvxSM2CurveHex[3]);
    gx = num(kvxSM2CurveHex[4]);
    gy = num(kvxSM2CurveHex[5]);
    kvxEcInitCurve(a, b, p, kind);
    G = point();
    ASSERT_EQ(kvxEcPointSet(gx, gy, 0, G), 1);
  }
  // Points and numbers are freed while the instance is still open. Both lists end up empty, so a
  // test may call this itself and the framework's later call frees nothing twice.
  void TearDown() override {
    for (KvxEcPoint* P : points_) kvxEcPointFree(P);
    points_.clear();
    num.release();
    kvxBigCloseInstance();
  }
  KvxEcPoint* point() {
    KvxEcPoint* P = kvxEcPointNew();
    points_.push_back(P);
    return P;
  }
  // Affine coordinates as "x,y", or "inf".
  std::string str(KvxEcPoint* P) {
    if (kvxEcPointIsInfinity(P)) return "inf";
    KvxBig* x = num();
    KvxBig* y = num();
    kvxEcPointGet(P, x, y);
    return hex(x) + "," + hex(y);
  }
  KvxEcPoint* mul(const char* e, KvxEcPoint* P) {
    KvxEcPoint* R = point();
    kvxEcPointMultiply(num(e), P, R);
    return R;
  }

  kvxtest::Numbers num;
  KvxBig *p = nullptr, *a = nullptr, *b = nullptr, *n = nullptr, *gx = nullptr, *gy = nullptr;
  KvxEcPoint* G = nullptr;
  std::vector<KvxEcPoint*> points_;
};

// The coefficient a is p - 3, so it is recognised as -3 and doublings take the factored branch; b
// has no such small form and stays a residue.
TEST_F(KvxEcTest, CurveSizes) {
  EXPECT_EQ(kvxBigCurrentInstance()->Asize, -3);
  EXPECT_EQ(kvxBigCurrentInstance()->Bsize, kKvxBigTooBig);
}

TEST_F(KvxEcTest, SetChecksTheCurve) {
  KvxEcPoint* P = point();
  KvxBig* y1 = num();
  kvxBigAddInt(gy, 1, y1);
  EXPECT_EQ(kvxEcPointSet(gx, y1, 0, P), 0);
  EXPECT_TRUE(kvxEcPointIsInfinity(P));
  // A coordinate at or beyond p is refused even when it is congruent to a good one.
  KvxBig* gxp = num();
  kvxBigAdd(gx, p, gxp);
  EXPECT_EQ(kvxEcPointSet(gxp, gy, 0, P), 0);
  EXPECT_EQ(kvxEcPointSet(gx, num("-1"), 0, P), 0);
  EXPECT_EQ(kvxEcPointSet(nullptr, gy, 0, P), 1);
  EXPECT_TRUE(kvxEcPointIsInfinity(P));
  EXPECT_EQ(kvxBigErrorCode(), 0);
}

TEST_F(KvxEcTest, SetFromXAlone) {
  int bit = kvxBigRemainderInt(gy, 2);
  KvxEcPoint* P = point();
  KvxBig* x = num();
  kvxBigCopy(gx, x);
  ASSERT_EQ(kvxEcPointSet(x, x, bit, P), 1);
  EXPECT_EQ(str(P), str(G));
  // The roots y and p - y differ in parity as p is odd, so the flipped bit must give -G, and
  // negating that must return G.
  ASSERT_EQ(kvxEcPointSet(x, x, 1 - bit, P), 1);
  kvxEcPointNegate(P);
  EXPECT_EQ(str(P), str(G));
}

TEST_F(KvxEcTest, GroupOrderAndSmallMultiples) {
  EXPECT_EQ(str(mul(kvxSM2CurveHex[3], G)), "inf");
  KvxBig* nm1 = num();
  // n G is infinity, hence (n - 1) G = -G. The multipliers 0, 1 and -1 leave before the table is
  // built, so the count returned for them is 0.
  kvxBigSubtractInt(n, 1, nm1);
  KvxEcPoint* R = point();
  kvxEcPointMultiply(nm1, G, R);
  KvxEcPoint* negG = point();
  kvxEcPointCopy(G, negG);
  kvxEcPointNegate(negG);
  EXPECT_EQ(str(R), str(negG));
  KvxEcPoint* Z = point();
  EXPECT_EQ(kvxEcPointMultiply(num("0"), G, Z), 0);
  EXPECT_TRUE(kvxEcPointIsInfinity(Z));
  EXPECT_EQ(kvxEcPointMultiply(num("1"), G, Z), 0);
  EXPECT_EQ(str(Z), str(G));
  EXPECT_EQ(str(mul("-1", G)), str(negG));
  EXPECT_EQ(kvxBigErrorCode(), 0);
}

TEST_F(KvxEcTest, DoublingAgreesWithAdditionAndMultiplication) {
  KvxEcPoint* D = point();
  kvxEcPointCopy(G, D);
  kvxEcPointDouble(D);
  KvxEcPoint* S = point();
  kvxEcPointCopy(G, S);
  EXPECT_EQ(kvxEcPointAdd(G, S), 2);  // equal points: a doubling
  EXPECT_EQ(str(D), str(S));
  EXPECT_EQ(str(D), str(mul("2", G)));
  EXPECT_EQ(kvxEcPointAdd(S, S), 2);  // the same object
  EXPECT_EQ(str(S), str(mul("4", G)));
  EXPECT_EQ(kvxEcPointAdd(G, D), 1);  // 3G
  EXPECT_EQ(str(D), str(mul("3", G)));
  kvxEcPointSubtract(G, D);           // 2G
  EXPECT_EQ(str(D), str(mul("2", G)));
  // Starting at 2 keeps G and k G distinct, so the addition formula runs and not the doubling.
  // Beyond 15 the multiples no longer fit one table entry.
  for (int k = 2; k < 40; ++k) {
    char t[8];
    snprintf(t, sizeof t, "%x", k);
    KvxEcPoint* Q = mul(t, G);
    KvxEcPoint* Q2 = mul(t, G);
    kvxEcPointAdd(G, Q2);
    snprintf(t, sizeof t, "%x", k + 1);
    EXPECT_EQ(str(Q2), str(mul(t, G))) << k;
    (void)Q;
  }
  EXPECT_EQ(kvxBigErrorCode(), 0);
}

TEST_F(KvxEcTest, InverseAndInfinity) {
  KvxEcPoint* P = mul("1234567", G);
  KvxEcPoint* Q = point();
  kvxEcPointCopy(P, Q);
  kvxEcPointNegate(Q);
  EXPECT_EQ(kvxEcPointAdd(P, Q), 0);
  EXPECT_TRUE(kvxEcPointIsInfinity(Q));
  EXPECT_EQ(kvxEcPointAdd(Q, P), 1);  // P + infinity
  EXPECT_EQ(kvxEcPointAdd(P, Q), 1);  // infinity + P
  EXPECT_EQ(str(Q), str(P));
  EXPECT_EQ(kvxEcPointSubtract(Q, Q), 0);
  KvxBig* x = num("5");
  KvxBig* y = num("6");
  EXPECT_EQ(kvxEcPointGet(Q, x, y), 0);
  EXPECT_EQ(hex(x), "0");
  EXPECT_EQ(hex(y), "0");
}

TEST_F(KvxEcTest, ScalarMultiplicationIsLinear) {
  for (int i = 0; i < 10; ++i) {
    KvxBig* e1 = num();
    KvxBig* e2 = num();
    kvxBigRandomBelow(n, e1);
    kvxBigRandomBelow(n, e2);
    KvxBig* s = num();
    // The sum is not reduced modulo n and may exceed it; the point is the same, since n G is
    // infinity.
    kvxBigAdd(e1, e2, s);
    KvxEcPoint* A = point();
    KvxEcPoint* B = point();
    KvxEcPoint* C = point();
    kvxEcPointMultiply(e1, G, A);
    kvxEcPointMultiply(e2, G, B);
    kvxEcPointMultiply(s, G, C);
    kvxEcPointAdd(A, B);
    EXPECT_EQ(str(B), str(C));
    // e1 (e2 G) = e2 (e1 G)
    KvxEcPoint* X = point();
    KvxEcPoint* Y = point();
    kvxEcPointMultiply(e1, mul(hex(e2).c_str(), G), X);
    kvxEcPointMultiply(e2, mul(hex(e1).c_str(), G), Y);
    EXPECT_EQ(str(X), str(Y));
  }
  EXPECT_EQ(kvxBigErrorCode(), 0);
}

TEST_F(KvxEcTest, AdditionsPerScalarMultiplication) {
  KvxBig* e = num();
  kvxBigRandomBelow(n, e);
  KvxEcPoint* R = point();
  // Plain double-and-add would need about 128 additions for a random 256-bit scalar, so the upper
  // bound shows that the windows are at work.
  int adds = kvxEcPointMultiply(e, G, R);
  EXPECT_GT(adds, 20);
  EXPECT_LT(adds, 70);  // signed windows: about one per five bits
}

TEST_F(KvxEcTest, NormaliseManyPoints) {
  std::vector<KvxEcPoint*> ps;
  std::vector<KvxBig*> work;
  std::vector<std::string> expect;
  for (int i = 0; i < 65; ++i) {
    char t[8];
    snprintf(t, sizeof t, "%x", i + 2);
    // 2G ends in a doubling and arrives as a general point, while 3G is copied straight from the
    // normalised table with Z = 1. The batch therefore mixes both states.
    KvxEcPoint* P = mul(t, G);  // general points
    ps.push_back(P);
    work.push_back(num());
  }
  // One point above the limit is refused before any point is touched, which the state of ps[0]
  // confirms.
  EXPECT_EQ(kvxEcPointsNormalise(65, work.data(), ps.data()), 0);
  EXPECT_EQ(ps[0]->state, kKvxEcGeneral);
  for (int i = 0; i < 64; ++i) {
    KvxEcPoint* C = point();
    kvxEcPointCopy(ps[i], C);
    expect.push_back(str(C));
  }
  ASSERT_EQ(kvxEcPointsNormalise(64, work.data(), ps.data()), 1);
  KvxBigInstance* m = kvxBigCurrentInstance();
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(ps[i]->state, kKvxEcNormalised);
    EXPECT_EQ(hex(ps[i]->Z), hex(m->one));
    KvxBig* x = num();
    KvxBig* y = num();
    // Reading X and Y directly, without kvxEcPointGet, shows that the stored coordinates are
    // already the affine ones.
    kvxMontReduce(ps[i]->X, x);
    kvxMontReduce(ps[i]->Y, y);
    EXPECT_EQ(hex(x) + "," + hex(y), expect[i]);
  }
}

TEST_F(KvxEcTest, AffineCoordinatesGiveTheSameResults) {
  // The projective results are kept as text, because TearDown frees the points and closes the
  // instance they came from.
  std::string proj = str(mul("FEDCBA9876543210FEDCBA9876543210", G));
  std::string twice = str(mul("2", G));
  TearDown();
  setUpCurve(kKvxEcAffine);
  EXPECT_EQ(str(mul("FEDCBA9876543210FEDCBA9876543210", G)), proj);
  EXPECT_EQ(str(mul("2", G)), twice);
  EXPECT_EQ(str(mul(kvxSM2CurveHex[3], G)), "inf");
  EXPECT_EQ(kvxBigErrorCode(), 0);
}

TEST(KvxEcSmallCurve, DoublingAPointOfOrderTwo) {
  // y^2 = x^3 + x over F_23 holds (0, 0), whose double is the point at infinity.
  kvxBigInitInstance(20, 0);
  kvxtest::Numbers num;
  // The texts here are decimal, unlike in the fixture: read as hexadecimal, 23 would be 35 and (1,
  // 5) would fail the curve check.
  kvxEcInitCurve(num("1"), num("0"), num("23"), kKvxEcProjective);
  KvxEcPoint* P = kvxEcPointNew();
  // Two calls of num give two objects, so y = 0 is checked as given; a single object passed twice
  // would ask for a square root.
  ASSERT_EQ(kvxEcPointSet(num("0"), num("0"), 0, P), 1);
  kvxEcPointDouble(P);
  EXPECT_TRUE(kvxEcPointIsInfinity(P));
  // (1, 5): 1 + 1 = 2 and 5^2 = 25 = 2 mod 23.
  ASSERT_EQ(kvxEcPointSet(num("1"), num("5"), 0, P), 1);
  KvxEcPoint* R = kvxEcPointNew();
  // (1, 5) doubles to (0, 0) and that to infinity, so its order is 4, which divides 24.
  kvxEcPointMultiply(num("24"), P, R);  // the group of this curve has 24 points
  EXPECT_TRUE(kvxEcPointIsInfinity(R));
  kvxEcPointFree(P);
  kvxEcPointFree(R);
  num.release();
  kvxBigCloseInstance();
}

// Reference: OpenSSL's SM2 group, for random scalars and random base points.
TEST(KvxEcOpenSSL, ScalarMultiplicationAgreesWithOpenSSL) {
  EC_GROUP* group = EC_GROUP_new_by_curve_name(NID_sm2);
  ASSERT_NE(group, nullptr);
  BN_CTX* ctx = BN_CTX_new();
  BIGNUM* k = BN_new();
  BIGNUM* j = BN_new();
  BIGNUM* x = BN_new();
  BIGNUM* y = BN_new();
  EC_POINT* P = EC_POINT_new(group);
  EC_POINT* Q = EC_POINT_new(group);
  const BIGNUM* order = EC_GROUP_get0_order(group);
  kvxsm2::Curve curve = kvxsm2::sm2Curve();
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(BN_rand_range(k, order), 1);
    ASSERT_EQ(BN_rand_range(j, order), 1);
    if (BN_is_zero(k) || BN_is_zero(j)) continue;
    // P = [j]G, Q = [k]P
    ASSERT_EQ(EC_POINT_mul(group, P, j, nullptr, nullptr, ctx), 1);
    ASSERT_EQ(EC_POINT_mul(group, Q, nullptr, P, k, ctx), 1);
    uint8_t kb[32], jb[32], px[32], py[32], qx[32], qy[32];
    // Padding to 32 bytes keeps leading zeros, so a short value still lines up with the fixed-size
    // buffers compared below.
    BN_bn2binpad(k, kb, 32);
    BN_bn2binpad(j, jb, 32);
    EC_POINT_get_affine_coordinates(group, P, x, y, ctx);
    BN_bn2binpad(x, px, 32);
    BN_bn2binpad(y, py, 32);
    EC_POINT_get_affine_coordinates(group, Q, x, y, ctx);
    BN_bn2binpad(x, qx, 32);
    BN_bn2binpad(y, qy, 32);

    uint8_t ox[32], oy[32];
    ASSERT_TRUE(kvxsm2::multiply(curve, jb, nullptr, nullptr, ox, oy));
    EXPECT_EQ(kvxtest::tohex(ox, 32), kvxtest::tohex(px, 32));
    EXPECT_EQ(kvxtest::tohex(oy, 32), kvxtest::tohex(py, 32));
    ASSERT_TRUE(kvxsm2::multiply(curve, kb, px, py, ox, oy));
    EXPECT_EQ(kvxtest::tohex(ox, 32), kvxtest::tohex(qx, 32));
    EXPECT_EQ(kvxtest::tohex(oy, 32), kvxtest::tohex(qy, 32));
  }
  // The curve constants are OpenSSL's SM2 group.
  BIGNUM *bp = BN_new(), *ba = BN_new(), *bb = BN_new();
  EC_GROUP_get_curve(group, bp, ba, bb, ctx);
  char* hp = BN_bn2hex(bp);
  char* ha = BN_bn2hex(ba);
  char* hb = BN_bn2hex(bb);
  char* hn = BN_bn2hex(order);
  // BN_bn2hex writes uppercase digits and the comparison is by text, so the curve constants must
  // be spelled in uppercase as well.
  EXPECT_STREQ(hp, kvxSM2CurveHex[0]);
  EXPECT_STREQ(ha, kvxSM2CurveHex[1]);
  EXPECT_STREQ(hb, kvxSM2CurveHex[2]);
  EXPECT_STREQ(hn, kvxSM2CurveHex[3]);
  OPENSSL_free(hp);
  OPENSSL_free(ha);
  OPENSSL_free(hb);
  OPENSSL_free(hn);
  BN_free(bp);
  BN_free(ba);
  BN_free(bb);
  EC_POINT_free(P);
  EC_POINT_free(Q);
  BN_free(k);
  BN_free(j);
  BN_free(x);
  BN_free(y);
  BN_CTX_free(ctx);
  EC_GROUP_free(group);
}

}  // namespace
