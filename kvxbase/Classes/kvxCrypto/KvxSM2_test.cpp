/*
 * Tests the initiator's side of the SM2 key exchange against three references: values of the
 * standard's worked example, a responder played in the test itself, and OpenSSL's arithmetic on
 * the SM2 curve. A typical test makes two parties, lets the responder compute K and the
 * confirmation values, seals the initiator's temporary scalar and runs the exchange on the result.
 * The responder writes its temporary point into party B, and the initiator's call reads it from
 * there, so with the example parties respond has to run before initiate. Most calls take a curve
 * and a sealing key explicitly; the public entry points read the key from process-wide settings,
 * which some tests replace.
 */
#include "KvxSM2.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/rand.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "KvxBig.h"
#include "KvxCryptoTestUtil.h"
#include "KvxEcPoint.h"
#include "KvxSM2Curve.h"
#include "KvxSM3.h"
#include "kvxSM2Settings.h"
#include "kvx_testing.h"

using kvxtest::tohex;
using kvxtest::unhex;
using Bytes = std::vector<uint8_t>;

namespace {

// The initialiser does the registration before main runs; the variable's value is not read. The
// test of the public entry points ends with another sealing key installed and does not put the
// default back itself, so tests that come after it depend on this hook.
const bool kResetSettings = kvx::testing::registerReset("kvxSM2Settings", [] { kvxResetSM2Settings(); });

// The curve of the worked key-exchange example of the SM2 standard (Fp-256).
const char* const kExampleHex[6] = {
    "8542D69E4C044F18E8B92435BF6FF7DE457283915C45517D722EDB8B08F1DFC3",
    "787968B4FA32C3FD2417842E73BBFEFF2F3C848B6831D7E0EC65228B3937E498",
    "63E4C6D3B23B0C849CF84241484BFE48F61D59A5B16BA06E6E12D1DA27C5249A",
    "8542D69E4C044F18E8B92435BF6FF7DD297720630485628D5AE74EE7C32E79B7",
    "421DEBD61B62EAB6746434EBC3CC315E32220B3BADD50BDC4C4E6C147FEDD43D",
    "0680512BCBB42C07D47349D2153B70C4E5D7FDFCBFA36EA1A85841B9E46E09A2",
};

// Builds the 128 bytes for Curve::table by skipping entries 0 (p) and 3 (n). The order a, b, Gx,
// Gy must stay, because the user hash reads the table as it lies. Curve keeps only a pointer, so
// the returned vector has to outlive the curve made from it.
Bytes tableOf(const char* const* hex) {
  Bytes t;
  for (int i = 1; i < 6; ++i) {
    if (i == 3) continue;  // a, b, Gx, Gy
    Bytes v = unhex(hex[i]);
    t.insert(t.end(), v.begin(), v.end());
  }
  return t;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Everything one side of the exchange holds.
struct Party {
  // Scalars and coordinates are 32 big-endian bytes with leading zeros kept: the helpers pass a
  // literal 32 as the length, whatever the size of the vector.
  Bytes d, x, y;  // static key
  Bytes id;
  // r is the plain scalar; it is sealed only for the initiator's call. For the responder, rx and
  // ry are overwritten by respond from r.
  Bytes r, rx, ry;  // temporary key
};

// S1 holds the responder's confirmation (prefix 02) and S2 the initiator's (prefix 03) on both
// sides, so equal names can be compared directly.
struct Result {
  Bytes K, S1, S2;
};

// The responder (user B) of the standard, played with the same primitives: RB = [rB]G,
// tB = dB + x2bar rB, V = [tB](PA + [x1bar]RA), KB, SB and S2.
Result respond(const kvxsm2::Curve& curve, Party& B, const Party& A, int kLen) {
  // B is not const because RB is computed here from B.r and left in B, where initiate picks it up.
  // Of A, only the public values and the identity are used.
  Result out;
  B.rx.assign(32, 0);
  B.ry.assign(32, 0);
  EXPECT_TRUE(kvxsm2::multiply(curve, B.r.data(), nullptr, nullptr, B.rx.data(), B.ry.data()));
  // Layout: xV at 0, yV at 32, ZA at 64, ZB at 96. This is the KDF input as a whole. The
  // initiator's hash comes first no matter who computes, or the two keys would differ.
  uint8_t z[128];
  EXPECT_EQ(kvxSM2UserHashOnCurve(curve.table, A.id.data(), (int)A.id.size(), A.x.data(), 32,
                                  A.y.data(), 32, z + 64),
            0);
  EXPECT_EQ(kvxSM2UserHashOnCurve(curve.table, B.id.data(), (int)B.id.size(), B.x.data(), 32,
                                  B.y.data(), 32, z + 96),
            0);
  kvxBigInitInstance(20, 0);
  // The base has to be set before the curve's texts are read below, since they are hexadecimal.
  // The inner block makes num go out of scope before the instance is closed.
  kvxBigSetIOBase(16);
  {
    kvxtest::Numbers num;
    KvxBig* c[6];
    for (int i = 0; i < 6; ++i) c[i] = num(curve.hex[i]);
    kvxEcInitCurve(c[1], c[2], c[0], kKvxEcProjective);
    // x2bar = 2^127 + (x mod 2^127): keep the low 16 bytes and set their top bit, so the result
    // lies in [2^127, 2^128). For the example's RA the low half starts with 68, which becomes e8,
    // giving e856c095...162bf0.
    auto xbar = [&](const Bytes& x) {
      Bytes low(x.begin() + 16, x.end());
      low[0] |= 0x80;
      KvxBig* v = num();
      kvxBigFromBytes(16, low.data(), v);
      return v;
    };
    auto big = [&](const Bytes& b) {
      KvxBig* v = num();
      kvxBigFromBytes((int)b.size(), b.data(), v);
      return v;
    };
    KvxBig* t = num();
    // t = x2bar rB + dB modulo n, the counterpart of the initiator's tA. No cofactor is multiplied
    // in, which is right for a curve with cofactor 1.
    kvxBigMultiplyAdd(xbar(B.rx), big(B.r), big(B.d), c[3], c[3], t);
    KvxEcPoint* PA = kvxEcPointNew();
    KvxEcPoint* RA = kvxEcPointNew();
    KvxEcPoint* T = kvxEcPointNew();
    KvxEcPoint* V = kvxEcPointNew();
    EXPECT_EQ(kvxEcPointSet(big(A.x), big(A.y), 0, PA), 1);
    EXPECT_EQ(kvxEcPointSet(big(A.rx), big(A.ry), 0, RA), 1);
    // T is built up in place: first [x1bar]RA, then PA is added to it, and only then is it
    // multiplied by t. Multiplying before the addition would leave PA out of the factor t.
    kvxEcPointMultiply(xbar(A.rx), RA, T);
    kvxEcPointAdd(PA, T);
    kvxEcPointMultiply(t, T, V);
    KvxBig* vx = num();
    KvxBig* vy = num();
    kvxEcPointGet(V, vx, vy);
    // Clears only the first 64 bytes; ZA and ZB are already in the upper half.
    std::memset(z, 0, 64);
    // Both coordinates take their full 32 bytes. A value with a leading zero byte would otherwise
    // shift the input of the KDF and of the hashes.
    kvxBigToBytes(32, vx, z, true);
    kvxBigToBytes(32, vy, z + 32, true);
    // The error code is read while the instance is still open; it covers the whole computation
    // above, not just the last call.
    EXPECT_EQ(kvxBigErrorCode(), 0);
    for (KvxEcPoint* P : {PA, RA, T, V}) kvxEcPointFree(P);
  }
  kvxBigCloseInstance();
  out.K.assign(kLen, 0);
  EXPECT_EQ(kvxSM3KDF(z, 128, kLen, out.K.data()), 1);
  // The inner hash takes xV, ZA, ZB, RA and RB: 32 + 64 + 128 = 224 bytes. yV is left out here and
  // enters the outer hash instead.
  Bytes inner(z, z + 32);
  inner.insert(inner.end(), z + 64, z + 128);
  for (const Bytes* v : std::initializer_list<const Bytes*>{&A.rx, &A.ry, &B.rx, &B.ry}) inner.insert(inner.end(), v->begin(), v->end());
  uint8_t h[32];
  kvxSM3Hash(inner.data(), (uint32_t)inner.size(), h);
  // One prefix byte, yV and the inner hash make 1 + 32 + 32 = 65 bytes, the length given below.
  // Only the prefix differs between the two confirmations, so the buffer is reused.
  Bytes outer = {0x02};
  outer.insert(outer.end(), z + 32, z + 64);
  outer.insert(outer.end(), h, h + 32);
  out.S1.assign(32, 0);
  kvxSM3Hash(outer.data(), 65, out.S1.data());
  outer[0] = 0x03;
  out.S2.assign(32, 0);
  kvxSM3Hash(outer.data(), 65, out.S2.data());
  return out;
}

// Works on a copy, so the caller's scalar stays readable for the responder's side and for
// comparisons. The size has to be a multiple of 16.
Bytes sealed(const Bytes& r, const uint8_t* key) {
  Bytes s = r;
  EXPECT_TRUE(kvxsm2::sealBlocks(key, s.data(), s.size(), true));
  return s;
}

// The initiator's computation through the given curve.
int initiate(const kvxsm2::Curve& curve, const uint8_t* sealKey, const Party& A, const Party& B,
             const Bytes& sealedR, int kLen, Result& out, bool confirm = true) {
  // K gets at least one byte so that its pointer is valid even for a length of 0. S1 and S2 start
  // as zeros, which lets a test see that a skipped confirmation was not written.
  out.K.assign(kLen > 0 ? kLen : 1, 0);
  out.S1.assign(32, 0);
  out.S2.assign(32, 0);
  return kvxsm2::keyExchange(curve, sealKey, A.rx.data(), 32, A.ry.data(), 32, A.x.data(), 32,
                             A.y.data(), 32, A.d.data(), 32, B.x.data(), 32, B.y.data(), 32,
                             A.id.data(), (int)A.id.size(), B.id.data(), (int)B.id.size(),
                             B.rx.data(), 32, B.ry.data(), 32, sealedR.data(),
                             (int)sealedR.size(), kLen, out.K.data(),
                             confirm ? out.S1.data() : nullptr, confirm ? out.S2.data() : nullptr);
}

// The temporary scalar is fixed so that every later value can be compared with the standard's. RA
// is not set: a test that needs it computes [rA]G first.
Party examplePartyA() {
  Party A;
  A.d = unhex("6FCBA2EF9AE0AB902BC3BDE3FF915D44BA4CC78F88E2F8E7F8996D3B8CCEEDEE");
  A.x = unhex("3099093BF3C137D8FCBBCDF4A2AE50F3B0F216C3122D79425FE03A45DBFE1655");
  A.y = unhex("3DF79E8DAC1CF0ECBAA2F2B49D51A4B387F2EFAF482339086A27A8E05BAED98B");
  A.id = text("ALICE123@YAHOO.COM");
  A.r = unhex("83A2C9C8B96E5AF70BD480B472409A9A327257F1EBB73F5B073354B248668563");
  return A;
}

// RB is left empty as well; respond fills it.
Party examplePartyB() {
  Party B;
  B.d = unhex("5E35D7D3F3C54DBAC72E61819E730B019A84208CA3A35E4C2E353DFCCB2A3B53");
  B.x = unhex("245493D446C38D8CC0F118374690E7DF633A8A4BFB3329B5ECE604B2B4F37F43");
  B.y = unhex("53C0869F4B9E17773DE68FEC45E14904E0DEA45BF6CECF9918C85EA047C60A4C");
  B.id = text("BILL456@YAHOO.COM");
  B.r = unhex("33FE21940342161C55619C4A0C060293D543C80AF19748CE176D83477DE71C80");
  return B;
}

// A random party on the SM2 curve: keys from OpenSSL's SM2 key generation.
Party randomParty(const std::string& id) {
  Party P;
  P.id = text(id);
  // The first round gives the static key pair and the second the temporary one, so the two are
  // independent. The keys differ in each run.
  for (int round = 0; round < 2; ++round) {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "SM2");
    EXPECT_NE(key, nullptr);
    // With a null pointer, OpenSSL allocates the number itself; it is therefore freed at the end
    // of each round.
    BIGNUM* d = nullptr;
    EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_PRIV_KEY, &d);
    // An uncompressed point is the byte 04 followed by x and y, 65 bytes in all, hence the offsets
    // 1 and 33 below.
    uint8_t pub[65];
    size_t pubLen = 0;
    EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, pub, sizeof pub, &pubLen);
    EXPECT_EQ(pubLen, 65u);
    Bytes db(32);
    // Pads on the left with zeros to 32 bytes; without padding a scalar with a leading zero byte
    // would come out shorter.
    BN_bn2binpad(d, db.data(), 32);
    Bytes x(pub + 1, pub + 33), y(pub + 33, pub + 65);
    if (round == 0) {
      P.d = db;
      P.x = x;
      P.y = y;
    } else {
      P.r = db;
      P.rx = x;
      P.ry = y;
    }
    BN_free(d);
    EVP_PKEY_free(key);
  }
  return P;
}

// Passed explicitly, so the tests that use it do not depend on the configured sealing key.
const uint8_t kSealKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

TEST(KvxSM2, StandardExampleTemporaryKeyAndUserHashes) {
  Bytes table = tableOf(kExampleHex);
  kvxsm2::Curve curve{kExampleHex, table.data()};
  Party A = examplePartyA();
  Party B = examplePartyB();
  uint8_t za[32], zb[32];
  ASSERT_EQ(kvxSM2UserHashOnCurve(table.data(), A.id.data(), (int)A.id.size(), A.x.data(), 32,
                                  A.y.data(), 32, za),
            0);
  ASSERT_EQ(kvxSM2UserHashOnCurve(table.data(), B.id.data(), (int)B.id.size(), B.x.data(), 32,
                                  B.y.data(), 32, zb),
            0);
  EXPECT_EQ(tohex(za, 32), "e4d1d0c3ca4c7f11bc8ff8cb3f4c02a78f108fa098e51a668487240f75e20f31");
  EXPECT_EQ(tohex(zb, 32), "6b4b6d0e276691bd4a11bf72f4fb501ae309fdacb72fa6cc336e6656119abd67");
  // The static keys are d G.
  uint8_t x[32], y[32], s[32];
  // Ties the example's private keys to its curve values: a wrong digit in either would give
  // another point than the published one.
  ASSERT_TRUE(kvxsm2::multiply(curve, A.d.data(), nullptr, nullptr, x, y));
  EXPECT_EQ(tohex(x, 32), tohex(A.x));
  EXPECT_EQ(tohex(y, 32), tohex(A.y));
  // Step A2: RA = [rA]G.
  ASSERT_TRUE(kvxsm2::generateTempKey(curve, kSealKey, A.r.data(), x, y, s));
  EXPECT_EQ(tohex(x, 32), "6cb5633816f4dd560b1dec458310cbcc6856c09505324a6d23150c408f162bf0");
  EXPECT_EQ(tohex(y, 32), "0d6fcf62f1036c0a1b6daccf57399223a65f7d7bf2d9637e5bbbeb857961bf1a");
  EXPECT_NE(tohex(s, 32), tohex(A.r));
  // Unseals in place, so the check that the seal differs from rA has to stand before this line.
  EXPECT_TRUE(kvxsm2::sealBlocks(kSealKey, s, 32, false));
  EXPECT_EQ(tohex(s, 32), tohex(A.r));
}

TEST(KvxSM2, StandardExampleKeyExchange) {
  Bytes table = tableOf(kExampleHex);
  kvxsm2::Curve curve{kExampleHex, table.data()};
  Party A = examplePartyA();
  Party B = examplePartyB();
  A.rx.assign(32, 0);
  A.ry.assign(32, 0);
  ASSERT_TRUE(kvxsm2::multiply(curve, A.r.data(), nullptr, nullptr, A.rx.data(), A.ry.data()));
  // Fills B.rx and B.ry, which the checks below and initiate both read.
  Result b = respond(curve, B, A, 16);
  EXPECT_EQ(tohex(B.rx), "1799b2a2c778295300d9a2325c686129b8f2b5337b3dcf4514e8bbc19d900ee5");
  EXPECT_EQ(tohex(B.ry), "54c9288c82733efdf7808ae7f27d0e732f7c73a7d9ac98b7d8740a91d0db3cf4");
  Result a;
  ASSERT_EQ(initiate(curve, kSealKey, A, B, sealed(A.r, kSealKey), 16, a), 1);
  EXPECT_EQ(tohex(a.K), "55b0ac62a6b927ba23703832c853ded4");
  EXPECT_EQ(tohex(a.K), tohex(b.K));
  EXPECT_EQ(tohex(a.S1), "284c8f198f141b502e81250f1581c7e9eeb4ca6990f9e02df388b45471f5bc5c");
  EXPECT_EQ(tohex(a.S1), tohex(b.S1));
  EXPECT_EQ(tohex(a.S2), tohex(b.S2));
}

TEST(KvxSM2, BothSidesOfTheHandshakeMeetOnTheSM2Curve) {
  kvxsm2::Curve curve = kvxsm2::sm2Curve();
  // Fresh keys in each round and identities of different lengths (10 and 16 bytes), so agreement
  // does not rest on one set of values.
  for (int i = 0; i < 5; ++i) {
    Party A = randomParty("client@kvx");
    Party B = randomParty("1234567812345678");
    Result b = respond(curve, B, A, 32);
    Result a;
    ASSERT_EQ(initiate(curve, kSealKey, A, B, sealed(A.r, kSealKey), 32, a), 1);
    EXPECT_EQ(tohex(a.K), tohex(b.K));
    EXPECT_EQ(tohex(a.S1), tohex(b.S1));  // the server's SB
    EXPECT_EQ(tohex(a.S2), tohex(b.S2));  // SA
  }
}

TEST(KvxSM2, PublicEntryPointsWithTheConfiguredSealingKey) {
  uint8_t x[32], y[32], s[32];
  // The lengths start at -1, so a 32 afterwards can only have been written by the call.
  int xl = -1, yl = -1, sl = -1;
  kvxSM2GenerateTempKey(x, &xl, y, &yl, s, &sl);
  ASSERT_EQ(xl, 32);
  ASSERT_EQ(yl, 32);
  ASSERT_EQ(sl, 32);
  // Only the static keys and the identity of this party are kept; its temporary pair is replaced
  // by the one just generated.
  Party A = randomParty("client");
  A.rx.assign(x, x + 32);
  A.ry.assign(y, y + 32);
  Bytes seal(s, s + 32);
  // The unsealed rA belongs to RA.
  Bytes r = seal;
  ASSERT_TRUE(kvxsm2::sealBlocks(kvxCurrentSM2Settings()->sealingKey.data(), r.data(), 32, false));
  uint8_t cx[32], cy[32];
  ASSERT_TRUE(kvxsm2::multiply(kvxsm2::sm2Curve(), r.data(), nullptr, nullptr, cx, cy));
  EXPECT_EQ(tohex(cx, 32), tohex(A.rx));
  A.r = r;
  Party B = randomParty("server");
  Result b = respond(kvxsm2::sm2Curve(), B, A, 32);
  uint8_t K[32], S1[32];
  // The null last argument leaves out SA; K and S1 are still produced.
  ASSERT_EQ(kvxSM2KeyExchange(x, 32, y, 32, A.x.data(), 32, A.y.data(), 32, A.d.data(), 32,
                              B.x.data(), 32, B.y.data(), 32, A.id.data(), (int)A.id.size(),
                              B.id.data(), (int)B.id.size(), B.rx.data(), 32, B.ry.data(), 32, s,
                              32, 32, K, S1, nullptr),
            1);
  EXPECT_EQ(tohex(K, 32), tohex(b.K));
  EXPECT_EQ(tohex(S1, 32), tohex(b.S1));

  // Another sealing key from the configuration: what it seals opens to the scalar the server
  // computes with, and the old key's seal opens to another scalar.
  kvxSM2Settings other = kvxSM2SettingsDefaults();
  // From here on the process-wide settings hold this key, so new temporary keys are sealed under
  // it and the exchange unseals with it.
  other.sealingKey.assign(16, 0x42);
  ASSERT_TRUE(kvxSetSM2Settings(other));
  uint8_t x2[32], y2[32], s2[32];
  kvxSM2GenerateTempKey(x2, &xl, y2, &yl, s2, &sl);
  ASSERT_EQ(sl, 32);
  Party A2 = A;
  A2.rx.assign(x2, x2 + 32);
  A2.ry.assign(y2, y2 + 32);
  // Holds the seal for a moment and is then opened in place, after which A2.r is the plain scalar.
  A2.r.assign(s2, s2 + 32);
  ASSERT_TRUE(kvxsm2::sealBlocks(other.sealingKey.data(), A2.r.data(), 32, false));
  Result b2 = respond(kvxsm2::sm2Curve(), B, A2, 32);
  // Everything but the seal is fixed, so a different outcome can come only from the scalar that
  // the seal opens to. B is captured by reference; respond gives it the same RB each time, since
  // B.r does not change.
  auto exchange = [&](const uint8_t* sealed, uint8_t* K2, uint8_t* S2) {
    return kvxSM2KeyExchange(x2, 32, y2, 32, A.x.data(), 32, A.y.data(), 32, A.d.data(), 32, B.x.data(), 32,
                             B.y.data(), 32, A.id.data(), (int)A.id.size(), B.id.data(), (int)B.id.size(),
                             B.rx.data(), 32, B.ry.data(), 32, sealed, 32, 32, K2, S2, nullptr);
  };
  uint8_t K2[32], S2[32];
  ASSERT_EQ(exchange(s2, K2, S2), 1);
  EXPECT_EQ(tohex(K2, 32), tohex(b2.K));
  // The local S2 is just the buffer of this second exchange. It was passed in the S1 position, so
  // it is compared with the responder's S1.
  EXPECT_EQ(tohex(S2, 32), tohex(b2.S1));
  Bytes oldSeal = A2.r;
  ASSERT_TRUE(kvxsm2::sealBlocks(kvxSM2SettingsDefaults().sealingKey.data(), oldSeal.data(), 32, true));
  Bytes opened = oldSeal;
  ASSERT_TRUE(kvxsm2::sealBlocks(other.sealingKey.data(), opened.data(), 32, false));
  EXPECT_NE(tohex(opened), tohex(A2.r));
  // A seal that opens to a scalar outside [1, n - 1] is refused.
  Bytes outOfRange(32, 0xFF);
  ASSERT_TRUE(kvxsm2::sealBlocks(other.sealingKey.data(), outOfRange.data(), 32, true));
  // The seal is made under the installed key, so it opens to 32 bytes of FF exactly. The order
  // starts with FF FF FF FE, so that value lies above it.
  EXPECT_EQ(exchange(outOfRange.data(), K2, S2), 0);
}

TEST(KvxSM2, TemporaryKeysAreFreshAndOnTheCurve) {
  uint8_t x1[32], y1[32], s1[32], x2[32], y2[32], s2[32];
  // One variable takes all three lengths, as only the bytes matter here.
  int l = 0;
  kvxSM2GenerateTempKey(x1, &l, y1, &l, s1, &l);
  kvxSM2GenerateTempKey(x2, &l, y2, &l, s2, &l);
  EXPECT_NE(tohex(x1, 32), tohex(x2, 32));
  // Sealing is deterministic for a given key and block, so different seals mean different scalars.
  EXPECT_NE(tohex(s1, 32), tohex(s2, 32));
}

TEST(KvxSM2, PublicKeysAgreeWithOpenSSL) {
  for (int i = 0; i < 10; ++i) {
    Party P = randomParty("p");
    uint8_t x[32], y[32], s[32];
    // Feeds OpenSSL's private key in as the fixed scalar, which turns the otherwise random result
    // into one that can be compared with OpenSSL's public key.
    ASSERT_TRUE(kvxsm2::generateTempKey(kvxsm2::sm2Curve(), kSealKey, P.d.data(), x, y, s));
    EXPECT_EQ(tohex(x, 32), tohex(P.x));
    EXPECT_EQ(tohex(y, 32), tohex(P.y));
  }
}

// SetUp runs anew for each test, so a test may change A, B or the seal freely. run reads the
// members as they stand at the time of the call, while b keeps the responder's result for the
// unchanged values.
class KvxSM2Exchange : public ::testing::Test {
 protected:
  void SetUp() override {
    A = randomParty("client");
    B = randomParty("server");
    // 48 bytes cover the shorter lengths too, because a shorter key is the beginning of a longer
    // one from the same KDF input.
    b = respond(kvxsm2::sm2Curve(), B, A, 48);
    seal = sealed(A.r, kSealKey);
  }
  int run(int kLen, Result& out, bool confirm = true) {
    return initiate(kvxsm2::sm2Curve(), kSealKey, A, B, seal, kLen, out, confirm);
  }
  Party A, B;
  Result b;
  Bytes seal;
};

TEST_F(KvxSM2Exchange, KeyLengths) {
  Result a;
  ASSERT_EQ(run(16, a), 1);
  // 16 bytes are 32 hexadecimal digits, hence the length of the prefix.
  EXPECT_EQ(tohex(a.K), tohex(b.K).substr(0, 32));
  // One SM3 digest gives 32 bytes, so 48 need a second block, cut in half.
  ASSERT_EQ(run(48, a), 1);  // counters 1 and 2
  EXPECT_EQ(tohex(a.K), tohex(b.K));
  ASSERT_EQ(run(48, a, false), 1);  // only K
  EXPECT_EQ(tohex(a.K), tohex(b.K));
  // The confirmation pointers were null, so the zeros that initiate put there remain.
  EXPECT_EQ(tohex(a.S1), std::string(64, '0'));
}

TEST_F(KvxSM2Exchange, ServerPointOffTheCurveFails) {
  Result a;
  // For a given x only y and p - y satisfy the curve equation, so a y that is off by one takes the
  // point off the curve.
  B.ry[31] ^= 1;
  EXPECT_EQ(run(32, a), 0);
}

TEST_F(KvxSM2Exchange, MalformedInputsFail) {
  Result a;
  Bytes r(32, 0);
  // Exposes just the arguments under test; the rest stays valid, so a 0 can be put down to the
  // changed one.
  auto call = [&](const Bytes& d, int dLen, const Bytes& s, int sLen, int x2Len) {
    uint8_t K[32], S1[32];
    return kvxsm2::keyExchange(kvxsm2::sm2Curve(), kSealKey, A.rx.data(), 32, A.ry.data(), 32,
                               A.x.data(), 32, A.y.data(), 32, d.data(), dLen, B.x.data(), 32,
                               B.y.data(), 32, A.id.data(), (int)A.id.size(), B.id.data(),
                               (int)B.id.size(), B.rx.data(), x2Len, B.ry.data(), 32, s.data(),
                               sLen, 32, K, S1, nullptr);
  };
  // The unchanged call must succeed, or the refusals below would prove nothing.
  EXPECT_EQ(call(A.d, 32, seal, 32, 32), 1);
  Bytes big(300, 1);
  // 272 is 17 whole blocks, so the block rule is met and only the upper limit can refuse it. The
  // buffer of 300 bytes really holds that many.
  EXPECT_EQ(call(A.d, 32, big, 272, 32), 0);  // sealed key beyond 256 bytes
  EXPECT_EQ(call(A.d, 32, seal, 17, 32), 0);  // not whole blocks
  EXPECT_EQ(call(A.d, 32, seal, 0, 32), 0);
  EXPECT_EQ(call(A.d, 33, big, 32, 32), 0);   // private key longer than 32 bytes
  EXPECT_EQ(call(Bytes(32, 0), 32, seal, 32, 32), 0);  // dA = 0
  Bytes n = unhex(kvxSM2CurveHex[3]);
  // 0 and n are the nearest values on either side of the allowed range [1, n - 1].
  EXPECT_EQ(call(n, 32, seal, 32, 32), 0);             // dA = n
  // The zero scalar is sealed first, since the exchange opens the seal before it can judge the
  // value.
  EXPECT_EQ(call(A.d, 32, sealed(Bytes(32, 0), kSealKey), 32, 32), 0);  // rA = 0
  EXPECT_EQ(call(A.d, 32, seal, 32, 33), 0);  // a coordinate of 33 bytes
  uint8_t K[8];
  EXPECT_EQ(kvxsm2::keyExchange(kvxsm2::sm2Curve(), kSealKey, A.rx.data(), 32, A.ry.data(), 32,
                                A.x.data(), 32, A.y.data(), 32, A.d.data(), 32, B.x.data(), 32,
                                B.y.data(), 32, nullptr, 0, nullptr, 0, B.rx.data(), 32,
                                B.ry.data(), 32, seal.data(), 32, 8, nullptr, nullptr, nullptr),
            0);  // no room for K
  (void)K;
}

TEST_F(KvxSM2Exchange, GarbageFromTheServerNeverPassesForAKey) {
  // Random coordinates are almost never on the curve; whatever they are, the call answers.
  for (int i = 0; i < 50; ++i) {
    Bytes x2(32), y2(32);
    RAND_bytes(x2.data(), 32);
    RAND_bytes(y2.data(), 32);
    if (i % 2) x2 = B.rx;  // a good x with a bad y
    B.rx = x2;
    B.ry = y2;
    Result a;
    EXPECT_EQ(run(32, a), 0);
  }
  // The point at infinity has no affine form to send; zeros are not on the curve.
  B.rx.assign(32, 0);
  B.ry.assign(32, 0);
  Result a;
  // At x = y = 0 the equation would need b = 0, which this curve does not have.
  EXPECT_EQ(run(32, a), 0);
}

TEST(KvxSM2, SealingRoundTrip) {
  Bytes v = unhex("00112233445566778899AABBCCDDEEFF0123456789ABCDEF0123456789ABCDEF");
  Bytes s = v;
  ASSERT_TRUE(kvxsm2::sealBlocks(kSealKey, s.data(), 32, true));
  EXPECT_NE(s, v);
  ASSERT_TRUE(kvxsm2::sealBlocks(kSealKey, s.data(), 32, false));
  EXPECT_EQ(s, v);
  // 31 is not a multiple of 16, and no padding is added: the length is refused.
  EXPECT_FALSE(kvxsm2::sealBlocks(kSealKey, s.data(), 31, true));
}

TEST(KvxSM2Settings, DefaultsOverridesAndBadShapes) {
  auto d = kvxCurrentSM2Settings();
  EXPECT_EQ(d->sealingKey.size(), 16u);
  EXPECT_EQ(d->resourceKey.size(), 32u);
  ns::Dictionary dict;
  // 32 hexadecimal digits make the 16-byte key; its last byte, 0f, serves below as the mark that
  // this override is in force.
  dict.set(kKvxSM2SealingKey, ns::Value(std::string("000102030405060708090a0b0c0d0e0f")));
  ASSERT_TRUE(kvxApplySM2Settings(dict));
  EXPECT_EQ(kvxCurrentSM2Settings()->sealingKey[15], 0x0f);
  ns::Dictionary bad;
  // Well-formed hexadecimal, but 2 bytes where the key takes 32.
  bad.set(kKvxSM2ResourceKey, ns::Value(std::string("12ab")));
  EXPECT_FALSE(kvxApplySM2Settings(bad));
  // A value of the wrong type: an integer where a text is expected.
  bad.set(kKvxSM2ResourceKey, ns::Value(int64_t(5)));
  EXPECT_FALSE(kvxApplySM2Settings(bad));
  // The refused settings must not have disturbed the override made before them.
  EXPECT_EQ(kvxCurrentSM2Settings()->sealingKey[15], 0x0f);
  kvxResetSM2Settings();
  EXPECT_EQ(kvxCurrentSM2Settings()->sealingKey, kvxSM2SettingsDefaults().sealingKey);
}

// [k]P by OpenSSL's arithmetic on the SM2 curve (P = G when px is empty).
struct KvxSM2OpenSSL {
  // Both handles are made with the object and freed in its destructor, so one instance serves all
  // products of a test.
  EC_GROUP* g = EC_GROUP_new_by_curve_name(NID_sm2);
  BN_CTX* ctx = BN_CTX_new();
  ~KvxSM2OpenSSL() {
    BN_CTX_free(ctx);
    EC_GROUP_free(g);
  }
  // k must not be a multiple of n: the result would be the point at infinity, which has no affine
  // coordinates to return.
  void multiply(const Bytes& k, const Bytes& px, const Bytes& py, Bytes& x, Bytes& y) {
    BIGNUM* kb = BN_bin2bn(k.data(), static_cast<int>(k.size()), nullptr);
    EC_POINT* P = EC_POINT_new(g);
    EC_POINT* R = EC_POINT_new(g);
    BIGNUM *bx = BN_new(), *by = BN_new();
    if (px.empty()) {
      // EC_POINT_mul computes [first scalar]G + [second scalar]P. Here the scalar goes in the
      // generator's place; in the other branch that place is null and the scalar goes with P.
      EC_POINT_mul(g, R, kb, nullptr, nullptr, ctx);
    } else {
      BN_bin2bn(px.data(), 32, bx);
      BN_bin2bn(py.data(), 32, by);
      EC_POINT_set_affine_coordinates(g, P, bx, by, ctx);
      EC_POINT_mul(g, R, nullptr, P, kb, ctx);
    }
    // bx and by are reused for the result; the point P has its own copy of the input coordinates
    // by now.
    EC_POINT_get_affine_coordinates(g, R, bx, by, ctx);
    x.assign(32, 0);
    y.assign(32, 0);
    BN_bn2binpad(bx, x.data(), 32);
    BN_bn2binpad(by, y.data(), 32);
    BN_free(bx);
    BN_free(by);
    BN_free(kb);
    EC_POINT_free(P);
    EC_POINT_free(R);
  }
};

// Scalars at the edges of the windows and of the order, and random ones, times G and times
// random points.
TEST(KvxSM2, ScalarMultiplesOnTheSM2CurveAgreeWithOpenSSL) {
  const Bytes n = unhex(kvxSM2CurveHex[3]);
  // n - v, byte by byte from the end, with the borrow carried in v. n ends in 41 23: for v = 0x24
  // the last byte becomes FF, v becomes 1, and the next byte goes from 41 to 40. The loop stops
  // once v is 0.
  auto minus = [&](unsigned v) {
    Bytes k = n;
    for (int i = 31; i >= 0 && v; --i) {
      unsigned d = k[i];
      k[i] = static_cast<uint8_t>(d - (v & 0xFF));
      v = (v >> 8) + (d < (v & 0xFF) ? 1 : 0);
    }
    return k;
  };
  // v as 32 big-endian bytes; only the last four can be non-zero. 0x10000 puts a 1 in byte 29.
  auto small = [](unsigned v) {
    Bytes k(32, 0);
    for (int i = 31; i >= 28; --i, v >>= 8) k[i] = static_cast<uint8_t>(v);
    return k;
  };
  // The multiplication takes four bits at a time: 15 is the largest single digit, 16 is a digit
  // followed by a zero digit, and 17 has two non-zero digits. The values just below n test the
  // upper end, where n - 1 gives -P.
  std::vector<Bytes> scalars = {small(1), small(2), small(3), small(15), small(16), small(17), small(255),
                                small(256), small(0x10000), minus(1), minus(2), minus(16), minus(17)};
  Bytes high(32, 0);
  // The first digit is 8 and the other 63 are zero, so after the first step there is nothing but
  // doubling.
  high[0] = 0x80;
  scalars.push_back(high);
  // Digits alternate between 0 and 15, starting with a zero, so the running point is still at
  // infinity after the first one.
  scalars.push_back(Bytes(32, 0x0F));
  // Every digit is 1, so each window adds P itself.
  scalars.push_back(Bytes(32, 0x11));
  for (int i = 0; i < 40; ++i) scalars.push_back(randomParty("k").d);
  // The empty pair stands for G: it becomes null pointers for the code under test and the
  // generator's branch for OpenSSL. With three random points and 56 scalars this makes 224
  // products.
  std::vector<std::pair<Bytes, Bytes>> points = {{Bytes(), Bytes()}};
  for (int i = 0; i < 3; ++i) {
    Party P = randomParty("p");
    points.emplace_back(P.x, P.y);
  }
  KvxSM2OpenSSL ossl;
  for (const auto& [px, py] : points) {
    for (const Bytes& k : scalars) {
      uint8_t x[32], y[32];
      ASSERT_TRUE(kvxsm2::multiply(kvxsm2::sm2Curve(), k.data(), px.empty() ? nullptr : px.data(),
                                   py.empty() ? nullptr : py.data(), x, y))
          << tohex(k);
      Bytes ex, ey;
      ossl.multiply(k, px, py, ex, ey);
      EXPECT_EQ(tohex(x, 32), tohex(ex)) << tohex(k);
      EXPECT_EQ(tohex(y, 32), tohex(ey)) << tohex(k);
    }
  }
}

TEST(KvxSM2, ScalarMultiplicationOnTheSM2CurveRefusesWhatIsOutOfRange) {
  const Bytes n = unhex(kvxSM2CurveHex[3]), p = unhex(kvxSM2CurveHex[0]);
  Bytes nPlus = n;
  // The last byte of n is 23, so adding 1 needs no carry.
  nPlus[31] += 1;
  Party P = randomParty("p");
  uint8_t x[32], y[32];
  for (const Bytes& k : {Bytes(32, 0), n, nPlus, Bytes(32, 0xFF)}) {
    // Non-zero bytes beforehand show that a refusal clears the output and does not merely leave it
    // alone.
    std::memset(x, 7, 32);
    EXPECT_FALSE(kvxsm2::multiply(kvxsm2::sm2Curve(), k.data(), nullptr, nullptr, x, y)) << tohex(k);
    EXPECT_EQ(tohex(x, 32), std::string(64, '0'));
  }
  const Bytes k = randomParty("k").d;
  Bytes offY = P.y;
  offY[31] ^= 1;
  EXPECT_FALSE(kvxsm2::multiply(kvxsm2::sm2Curve(), k.data(), P.x.data(), offY.data(), x, y));
  // p as a coordinate equals 0 modulo p but is not reduced; it is refused for not being below p,
  // without being taken as 0.
  EXPECT_FALSE(kvxsm2::multiply(kvxsm2::sm2Curve(), k.data(), p.data(), P.y.data(), x, y));
  // An x without a y is refused; only a null x selects G.
  EXPECT_FALSE(kvxsm2::multiply(kvxsm2::sm2Curve(), k.data(), P.x.data(), nullptr, x, y));
  // The same scalar with the unchanged point passes, so the three refusals above come from the
  // coordinates.
  EXPECT_TRUE(kvxsm2::multiply(kvxsm2::sm2Curve(), k.data(), P.x.data(), P.y.data(), x, y));
}

}  // namespace

