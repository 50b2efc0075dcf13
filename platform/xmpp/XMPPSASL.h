#pragma once
// The authentication pieces of the stream, kept apart from the socket so that each
// mechanism's bytes can be checked on their own: the choice of mechanism from what the
// server offers, the PLAIN payload (with the engine's login type in front of the user
// name), the SCRAM-SHA-1 client (RFC 5802), the DIGEST-MD5 response (RFC 2831) and the
// digest of the old non-SASL authentication (XEP-0078).
//
// Nothing here logs: every payload carries a password or a proof of one.
//
// The functions keep no state (any thread); a SCRAM client is used by one thread at a time.
//
//   auto m = xmpp::chooseAuthMechanism(offer, {.secure = socketIsSecure});
//   if (m == xmpp::AuthMechanism::Plain) send(base64(plainPayload(user, pass, loginType)));
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xmpp {

enum class AuthMechanism { None, ScramSha1, Plain, DigestMD5, LegacyDigest, LegacyPlain };

const char* authMechanismName(AuthMechanism m);

// What the server's features announce.
struct AuthOffer {
  std::vector<std::string> saslMechanisms;  // names of <mechanism/> in order
  bool legacyDigest = false;                // XEP-0078 fields offer "digest"
  bool legacyPassword = false;              // XEP-0078 fields offer "password"
};

struct AuthPolicy {
  // The stream runs under TLS.
  bool secure = false;
  // Mechanisms that hand the server the password itself (PLAIN, the non-SASL plain form)
  // are used on a stream without TLS only when this is set.
  bool allowPasswordInClear = false;
};

// First of SCRAM-SHA-1, PLAIN, DIGEST-MD5, non-SASL digest, non-SASL plain that the server
// offers and the policy allows; None when there is none (there is no further fall-back).
AuthMechanism chooseAuthMechanism(const AuthOffer& offer, const AuthPolicy& policy);

// NUL user NUL password, or NUL loginType NUL user NUL password when a login type is given
// and not empty. Bytes, not base64.
std::string plainPayload(std::string_view user, std::string_view password,
                         const std::optional<std::string>& loginType);

std::string base64Encode(std::string_view bytes);
// nullopt for text that is not base64 (blanks and line breaks are skipped).
std::optional<std::string> base64Decode(std::string_view text);

std::string sha1Hex(std::string_view bytes);
std::string md5Hex(std::string_view bytes);

// XEP-0078 digest: lower-case hex SHA-1 of the stream id followed by the password.
std::string legacyAuthDigest(std::string_view streamId, std::string_view password);

// SCRAM-SHA-1 without channel binding ("n,,").
class ScramSha1Client {
 public:
  // An empty nonce draws 24 random characters.
  ScramSha1Client(std::string user, std::string password, std::string clientNonce = {});
  std::string clientFirstMessage() const;
  // The client's final message for the server's first one; nullopt when that message is
  // malformed, its nonce does not extend ours or its iteration count is out of range.
  std::optional<std::string> clientFinalMessage(std::string_view serverFirst);
  // True when the server's final message carries the signature we expect.
  bool verifyServerFinal(std::string_view serverFinal) const;

 private:
  std::string user_, password_, nonce_;
  std::string clientFirstBare_;
  std::string expectedServerSignature_;
};

// DIGEST-MD5: the response to the server's first challenge; nullopt when the challenge
// has no nonce or offers no "auth" quality of protection.
std::optional<std::string> digestMD5Response(std::string_view challenge, std::string_view user,
                                             std::string_view password, std::string_view domain,
                                             std::string cnonce = {});
// The challenge's directives (key="value" or key=value, comma separated); repeated keys
// keep the first value.
std::vector<std::pair<std::string, std::string>> parseDigestChallenge(std::string_view challenge);

// Random printable characters for nonces.
std::string randomNonce(size_t length);

}  // namespace xmpp
