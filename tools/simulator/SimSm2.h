#pragma once
// The server's side (responder B) of the SM2 key exchange, computed with OpenSSL's curve
// arithmetic and SM3 rather than the client's own code, so that the two sides check each
// other. Also the fixture key material that tests install on the client.
#include <optional>
#include <string>

#include "SimFrame.h"

namespace kvxsim {

// Static keys and identities of both sides, as lowercase hexadecimal text.
struct Sm2Keys {
  std::string keyIndex = "1";
  std::string clientPrivate;  // dA: the client's resource holds it; the server never needs it
  std::string clientX, clientY;
  std::string serverPrivate;  // dB
  std::string serverX, serverY;
  std::string iDA, iDB;
};

// The fixture pair of the tests and the demo run (made once with an SM2 key generator).
Sm2Keys fixtureSm2Keys();

// The text of the client's "kvxSM2Secret" resource for these keys: the tagged values,
// enciphered with the framework stream cipher under resourceKey, in base64.
std::string sm2SecretResource(const Sm2Keys& keys, const std::string& resourceKey);

struct Sm2Response {
  Bytes x2, y2;    // RB
  Bytes sb;        // S_B, 32 bytes
  Bytes s2;        // S_2, what the client's SA must equal
  Bytes key;       // K_B, kLen bytes
};

// Steps B1 to B9 of the exchange for the initiator's temporary key (x1, y1), 32 bytes each.
// rB: the temporary private key (32 bytes), random when absent. nullopt with error for keys
// that are not on the curve or a computation that fails.
std::optional<Sm2Response> sm2Respond(const Sm2Keys& keys, const Bytes& x1, const Bytes& y1,
                                      const std::optional<Bytes>& rB, size_t kLen,
                                      std::string* error);

// Hexadecimal text to bytes: nullopt unless the text is exactly 2 * expected digits.
std::optional<Bytes> hexBytes(std::string_view hex, size_t expected);
std::string hexText(const Bytes& b);

}  // namespace kvxsim
