/*
 * Plays the responder in an SM2 key exchange on top of OpenSSL and packs the client's fixture keys
 * into an enciphered text. sm2Respond() decodes the keys, checks the initiator's points, makes its
 * own temporary point and derives the shared point V, from which the session key and both
 * confirmation hashes come. Numbers enter the hashes as 32-byte big-endian strings, so padding and
 * order of concatenation must match the client's exactly.
 */
#include "SimSm2.h"

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>

#include <memory>

#include "SimBodyCodec.h"

namespace kvxsim {

// Replace a side's private scalar and coordinates together. sm2Respond() computes with the
// server's scalar but hashes its coordinates, and does not compare the two; a mismatch would
// surface only as a key the client does not share.
Sm2Keys fixtureSm2Keys() {
  Sm2Keys k;
  k.keyIndex = "1";
  k.clientPrivate = "d3a424d897fc68f6a7dfd5bbd3577c98f3b46d38d0bb8a0b7dd3d1c982c3922c";
  k.clientX = "4d832e13d642aca359b2c338719203031fe898e431486fe9417d18133576650f";
  k.clientY = "7e77f421ba812b108db04d894db920778bff191d6fbafd8f65bc118453c35ae2";
  k.serverPrivate = "881b6923b59fca742ea143858a28ae09ded38ad446f2707110e70a6750ad6f70";
  k.serverX = "36e0ef16fafc19404e5b4077ecf7d2ed02e7be4a003934567220bf92c0778fbc";
  k.serverY = "86fe84107675c0d9be4bb6049716c6457c88947f61fee638762f0e2a983b77b5";
  k.iDA = "kvxclient@loopback";
  k.iDB = "kvxserver@loopback";
  return k;
}

std::string sm2SecretResource(const Sm2Keys& keys, const std::string& resourceKey) {
  std::string text;
  auto tag = [&](const char* name, const std::string& value) {
    text += std::string("<") + name + ">" + value + "</" + name + ">\n";
  };
  // The server contributes only its public coordinates; its private scalar stays out of the
  // client's text.
  tag("KeyIndex", keys.keyIndex);
  tag("Client_PrivateKey", keys.clientPrivate);
  tag("Client_Kx", keys.clientX);
  tag("Client_Ky", keys.clientY);
  tag("Server_Kx", keys.serverX);
  tag("Server_Ky", keys.serverY);
  tag("iDA", keys.iDA);
  tag("iDB", keys.iDB);
  // The key is a text: it ends at its first NUL, and an empty one is refused.
  std::string key = resourceKey.substr(0, resourceKey.find('\0'));
  if (key.empty()) return {};
  Bytes out = rc4Variant(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                         reinterpret_cast<const uint8_t*>(key.data()), key.size());
  return base64Text(out);
}

// Expected counts bytes, so 32 asks for exactly 64 digits. Either letter case is accepted; a
// prefix, a blank or any other character gives nullopt.
std::optional<Bytes> hexBytes(std::string_view hex, size_t expected) {
  if (hex.size() != expected * 2) return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  Bytes out(expected);
  for (size_t i = 0; i < expected; ++i) {
    int h = digit(hex[2 * i]), l = digit(hex[2 * i + 1]);
    if (h < 0 || l < 0) return std::nullopt;
    // The first digit is the high half: "4f" gives 4 << 4 | 15 = 79.
    out[i] = static_cast<uint8_t>(h << 4 | l);
  }
  return out;
}

std::string hexText(const Bytes& b) {
  static const char* d = "0123456789abcdef";
  std::string s;
  s.reserve(b.size() * 2);
  for (uint8_t c : b) {
    s += d[c >> 4];
    s += d[c & 15];
  }
  return s;
}

namespace {

struct BnFree {
  // Wipes the number before releasing it, since some of these hold private scalars or values
  // derived from them.
  void operator()(BIGNUM* b) const { BN_clear_free(b); }
};
struct PointFree {
  void operator()(EC_POINT* p) const { EC_POINT_clear_free(p); }
};
struct GroupFree {
  void operator()(EC_GROUP* g) const { EC_GROUP_free(g); }
};
struct SimSm2CtxFree {
  void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;
using Point = std::unique_ptr<EC_POINT, PointFree>;

Bn bn(const Bytes& b) { return Bn(BN_bin2bn(b.data(), static_cast<int>(b.size()), nullptr)); }
Bn bn() { return Bn(BN_new()); }

// Pads with leading zeros to the full width: 1 becomes 31 zero bytes and 01. Without the padding a
// small coordinate would shift everything after it in a hash. The value must be below 2^256.
Bytes bytes32(const BIGNUM* v) {
  Bytes out(32);
  BN_bn2binpad(v, out.data(), 32);
  return out;
}

Bytes sm3(const Bytes& in) {
  Bytes out(32);
  unsigned int len = 32;
  EVP_Digest(in.data(), in.size(), out.data(), &len, EVP_sm3(), nullptr);
  return out;
}

void append(Bytes& a, const Bytes& b) { a.insert(a.end(), b.begin(), b.end()); }

// Z = SM3(ENTL || ID || a || b || xG || yG || x || y).
Bytes userHash(const EC_GROUP* g, BN_CTX* ctx, const std::string& id, const Bytes& x,
               const Bytes& y) {
  Bn p = bn(), a = bn(), b = bn(), gx = bn(), gy = bn();
  EC_GROUP_get_curve(g, p.get(), a.get(), b.get(), ctx);
  EC_POINT_get_affine_coordinates(g, EC_GROUP_get0_generator(g), gx.get(), gy.get(), ctx);
  Bytes in;
  // The identifier's length goes in as bits, in two big-endian bytes: 18 characters make 144,
  // written 00 90. Identifiers must stay below 8192 bytes for the count to fit.
  uint16_t bits = static_cast<uint16_t>(id.size() * 8);
  in.push_back(static_cast<uint8_t>(bits >> 8));
  in.push_back(static_cast<uint8_t>(bits));
  in.insert(in.end(), id.begin(), id.end());
  append(in, bytes32(a.get()));
  append(in, bytes32(b.get()));
  append(in, bytes32(gx.get()));
  append(in, bytes32(gy.get()));
  append(in, x);
  append(in, y);
  return sm3(in);
}

// Hashes z with a counter that starts at 1 and joins the 32-byte digests until there are enough
// bytes, then cuts the excess. For kLen 48, two rounds give 64 bytes and the last 16 are dropped.
Bytes kdf(const Bytes& z, size_t kLen) {
  Bytes out;
  for (uint32_t ct = 1; out.size() < kLen; ++ct) {
    Bytes in = z;
    // Appends the counter as four big-endian bytes, so the first round ends in 00 00 00 01.
    for (int i = 3; i >= 0; --i) in.push_back(static_cast<uint8_t>(ct >> (8 * i)));
    append(out, sm3(in));
  }
  out.resize(kLen);
  return out;
}

// x̄ = 2^127 + (x mod 2^127).
Bn xbar(const Bytes& x) {
  // Keeps the low 16 of the 32 big-endian bytes, which is x mod 2^128.
  Bytes low(x.begin() + 16, x.end());
  // Setting the top bit both drops the old bit 127 and adds 2^127: a leading 05 becomes 85, and 85
  // stays 85.
  low[0] |= 0x80;
  return bn(low);
}

// Gives null unless the coordinates form a point on the curve, so callers must test the result
// before using it in arithmetic.
Point pointOf(const EC_GROUP* g, BN_CTX* ctx, const Bytes& x, const Bytes& y) {
  Point pt(EC_POINT_new(g));
  Bn bx = bn(x), by = bn(y);
  if (!pt || EC_POINT_set_affine_coordinates(g, pt.get(), bx.get(), by.get(), ctx) != 1 ||
      EC_POINT_is_on_curve(g, pt.get(), ctx) != 1)
    return nullptr;
  return pt;
}

}  // namespace

// Passing rB makes the answer repeatable; without it each call draws a new scalar. The length kLen
// is in bytes. On failure the result is nullopt and the reason goes to error, which may be null
// and is left untouched on success.
std::optional<Sm2Response> sm2Respond(const Sm2Keys& keys, const Bytes& x1, const Bytes& y1,
                                      const std::optional<Bytes>& rB, size_t kLen,
                                      std::string* error) {
  auto fail = [&](const char* why) -> std::optional<Sm2Response> {
    if (error) *error = why;
    return std::nullopt;
  };
  auto xA = hexBytes(keys.clientX, 32), yA = hexBytes(keys.clientY, 32);
  auto dB = hexBytes(keys.serverPrivate, 32);
  auto xB = hexBytes(keys.serverX, 32), yB = hexBytes(keys.serverY, 32);
  if (!xA || !yA || !dB || !xB || !yB) return fail("fixture keys are not 32-byte hexadecimal");
  if (x1.size() != 32 || y1.size() != 32) return fail("initiator key is not 32 + 32 bytes");
  if (kLen == 0 || kLen > 1024) return fail("key length out of range");

  std::unique_ptr<EC_GROUP, GroupFree> g(EC_GROUP_new_by_curve_name(NID_sm2));
  std::unique_ptr<BN_CTX, SimSm2CtxFree> ctx(BN_CTX_new());
  if (!g || !ctx) return fail("no SM2 group");
  const BIGNUM* n = EC_GROUP_get0_order(g.get());

  Point RA = pointOf(g.get(), ctx.get(), x1, y1);
  if (!RA) return fail("initiator temporary key is not on the curve");
  Point PA = pointOf(g.get(), ctx.get(), *xA, *yA);
  if (!PA) return fail("initiator static key is not on the curve");

  Bn r;
  if (rB) {
    if (rB->size() != 32) return fail("responder temporary key is not 32 bytes");
    r = bn(*rB);
  } else {
    r = bn();
    // The draw lies in 0 to n - 1, so zero is the one value that has to be drawn again.
    do {
      if (BN_priv_rand_range(r.get(), n) != 1) return fail("no random scalar");
    } while (BN_is_zero(r.get()));
  }
  // Matters for a scalar supplied by the caller, which may be zero or not below the group order.
  if (BN_is_zero(r.get()) || BN_cmp(r.get(), n) >= 0) return fail("responder scalar out of range");

  // B1-B3: RB = [rB]G, x̄2, tB = (dB + x̄2 rB) mod n.
  Point RB(EC_POINT_new(g.get()));
  Bn x2 = bn(), y2 = bn();
  // With a scalar in the generator's place and no other point, this computes [r]G. The call for T
  // below does the reverse: no generator scalar, and RA multiplied by x̄1.
  EC_POINT_mul(g.get(), RB.get(), r.get(), nullptr, nullptr, ctx.get());
  EC_POINT_get_affine_coordinates(g.get(), RB.get(), x2.get(), y2.get(), ctx.get());
  Sm2Response out;
  out.x2 = bytes32(x2.get());
  out.y2 = bytes32(y2.get());
  Bn tB = bn(), prod = bn();
  Bn x2bar = xbar(out.x2);
  BN_mod_mul(prod.get(), x2bar.get(), r.get(), n, ctx.get());
  Bn d = bn(*dB);
  BN_mod_add(tB.get(), d.get(), prod.get(), n, ctx.get());

  // B4-B5: V = [tB](PA + [x̄1]RA); h = 1.
  Bn x1bar = xbar(x1);
  Point T(EC_POINT_new(g.get())), V(EC_POINT_new(g.get()));
  EC_POINT_mul(g.get(), T.get(), nullptr, RA.get(), x1bar.get(), ctx.get());
  EC_POINT_add(g.get(), T.get(), T.get(), PA.get(), ctx.get());
  EC_POINT_mul(g.get(), V.get(), nullptr, T.get(), tB.get(), ctx.get());
  // Infinity has no affine coordinates, so this test must come before they are read.
  if (EC_POINT_is_at_infinity(g.get(), V.get())) return fail("V is the point at infinity");
  Bn vx = bn(), vy = bn();
  EC_POINT_get_affine_coordinates(g.get(), V.get(), vx.get(), vy.get(), ctx.get());
  Bytes xV = bytes32(vx.get()), yV = bytes32(vy.get());

  // B6-B9: K_B, S_B and S_2.
  Bytes za = userHash(g.get(), ctx.get(), keys.iDA, *xA, *yA);
  Bytes zb = userHash(g.get(), ctx.get(), keys.iDB, *xB, *yB);
  // The initiator's hash precedes the responder's on both sides; putting one's own first would
  // give the two parties different keys.
  Bytes z = xV;
  append(z, yV);
  append(z, za);
  append(z, zb);
  out.key = kdf(z, kLen);
  // Only xV goes into the inner hash; yV joins in the outer one, after the tag byte.
  Bytes inner = xV;
  append(inner, za);
  append(inner, zb);
  append(inner, x1);
  append(inner, y1);
  append(inner, out.x2);
  append(inner, out.y2);
  Bytes h = sm3(inner);
  Bytes outer{0x02};
  append(outer, yV);
  append(outer, h);
  out.sb = sm3(outer);
  // Both confirmations share yV and the inner hash and differ in the first byte alone: 02 for the
  // responder's own value, 03 for the one it expects from the initiator. The buffer can therefore
  // be reused once sb is taken.
  outer[0] = 0x03;
  out.s2 = sm3(outer);
  return out;
}

}  // namespace kvxsim
