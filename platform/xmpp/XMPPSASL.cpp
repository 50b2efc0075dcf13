/*
 * Builds and checks the byte strings of the login mechanisms; sending them is left to the caller.
 * chooseAuthMechanism picks one from the server's offer, and then the matching payload function or
 * ScramSha1Client produces the text. The SCRAM client is the one part with state: first message,
 * final message and check of the server's signature must come in that order, each relying on what
 * the step before stored. Digests travel between the helpers as raw bytes in std::string and
 * become hex or base64 only where the protocol asks for text.
 */
#include "XMPPSASL.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>

namespace xmpp {
namespace {

bool offers(const AuthOffer& o, std::string_view name) {
  return std::find(o.saslMechanisms.begin(), o.saslMechanisms.end(), name) != o.saslMechanisms.end();
}

// Lower case matters: DIGEST-MD5 hashes these hex strings again, so other letters would give
// another response.
std::string hex(const unsigned char* p, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    out.push_back(d[p[i] >> 4]);
    out.push_back(d[p[i] & 15]);
  }
  return out;
}

// Raw bytes, 20 for SHA-1 and 16 for MD5. They may contain NUL, so the string is built with an
// explicit length.
std::string digest(const EVP_MD* md, std::string_view bytes) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), out, &n, md, nullptr);
  return std::string(reinterpret_cast<char*>(out), n);
}

std::string hmacSha1(std::string_view key, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
       data.size(), out, &n);
  return std::string(reinterpret_cast<char*>(out), n);
}

// Stops at the shorter input; in SCRAM both sides are 20-byte SHA-1 results.
std::string xorBytes(std::string a, std::string_view b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) a[i] = static_cast<char>(a[i] ^ b[i]);
  return a;
}

// SCRAM's saslname: "=" and "," escaped.
std::string saslName(std::string_view user) {
  // One pass over the input, so the "=" of an escape is not escaped again: "a=b,c" becomes
  // "a=3Db=2Cc".
  std::string out;
  for (char c : user) {
    if (c == '=') out += "=3D";
    else if (c == ',') out += "=2C";
    else out.push_back(c);
  }
  return out;
}

// Finds one attribute in a comma-separated message. In "r=abc,s=QQ==,i=4096" the key 's' gives
// "QQ==": only the first "=" separates, so base64 padding survives. The first match wins, and "s="
// gives an empty string, not nullopt.
std::optional<std::string> scramAttr(std::string_view msg, char key) {
  size_t pos = 0;
  while (pos <= msg.size()) {
    size_t end = msg.find(',', pos);
    if (end == std::string_view::npos) end = msg.size();
    std::string_view part = msg.substr(pos, end - pos);
    if (part.size() >= 2 && part[0] == key && part[1] == '=') return std::string(part.substr(2));
    pos = end + 1;
  }
  return std::nullopt;
}

std::string trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
  return std::string(s.substr(b, e - b));
}

}  // namespace

const char* authMechanismName(AuthMechanism m) {
  switch (m) {
    case AuthMechanism::ScramSha1: return "SCRAM-SHA-1";
    case AuthMechanism::Plain: return "PLAIN";
    case AuthMechanism::DigestMD5: return "DIGEST-MD5";
    case AuthMechanism::LegacyDigest: return "jabber:iq:auth digest";
    case AuthMechanism::LegacyPlain: return "jabber:iq:auth password";
    case AuthMechanism::None: break;
  }
  return "none";
}

// PLAIN ranks above DIGEST-MD5 only where the password may be shown. For an offer of PLAIN and
// DIGEST-MD5 the result is Plain under TLS, but DigestMD5 on a clear stream without
// allowPasswordInClear.
AuthMechanism chooseAuthMechanism(const AuthOffer& offer, const AuthPolicy& policy) {
  const bool passwordOk = policy.secure || policy.allowPasswordInClear;
  if (offers(offer, "SCRAM-SHA-1")) return AuthMechanism::ScramSha1;
  if (offers(offer, "PLAIN") && passwordOk) return AuthMechanism::Plain;
  if (offers(offer, "DIGEST-MD5")) return AuthMechanism::DigestMD5;
  if (offer.legacyDigest) return AuthMechanism::LegacyDigest;
  if (offer.legacyPassword && passwordOk) return AuthMechanism::LegacyPlain;
  return AuthMechanism::None;
}

std::string plainPayload(std::string_view user, std::string_view password, const std::optional<std::string>& loginType) {
  std::string out;
  // Pushed as a character, because appending the literal "\0" would be read as an empty C string
  // and add nothing. User "bob" with password "pw" gives 7 bytes.
  out.push_back('\0');
  if (loginType && !loginType->empty()) {
    out += *loginType;
    out.push_back('\0');
  }
  out += user;
  out.push_back('\0');
  out += password;
  return out;
}

std::string base64Encode(std::string_view bytes) {
  // Four characters for every started group of three bytes: 4 bytes give 4 * (6 / 3) = 8.
  // EVP_EncodeBlock also writes a closing NUL, which lands on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  std::string clean;
  for (char c : text)
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') clean.push_back(c);
  // SASL in XMPP writes empty data as a single "=", which the length check below would refuse.
  if (clean.empty() || clean == "=") return std::string();
  if (clean.size() % 4 != 0) return std::nullopt;
  size_t firstPad = clean.find('=');
  // Padding is at most two "=" at the very end: "QQ==" passes (2 + 2 is not below 4), "Q===" does
  // not (1 + 2 is).
  if (firstPad != std::string::npos && (firstPad + 2 < clean.size() || clean.find_first_not_of('=', firstPad) != std::string::npos))
    return std::nullopt;
  for (char c : clean.substr(0, firstPad)) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    if (!ok) return std::nullopt;
  }
  std::string out(clean.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as zero bytes: "QQ==" reports 3, and taking off the two pads
  // leaves the single byte "A".
  size_t pad = 0;
  if (clean.back() == '=') ++pad;
  if (clean.size() >= 2 && clean[clean.size() - 2] == '=') ++pad;
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

std::string sha1Hex(std::string_view bytes) {
  std::string d = digest(EVP_sha1(), bytes);
  return hex(reinterpret_cast<const unsigned char*>(d.data()), d.size());
}

std::string md5Hex(std::string_view bytes) {
  std::string d = digest(EVP_md5(), bytes);
  return hex(reinterpret_cast<const unsigned char*>(d.data()), d.size());
}

// The stream id goes first and without a separator. It acts as a salt, so the same password gives
// another digest on a stream with another id.
std::string legacyAuthDigest(std::string_view streamId, std::string_view password) {
  std::string s(streamId);
  s += password;
  return sha1Hex(s);
}

std::string randomNonce(size_t length) {
  // 62 letters and digits, without comma, quote or "=": a nonce can be put into SCRAM attributes
  // and quoted DIGEST-MD5 values without escaping.
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::vector<unsigned char> raw(length);
  if (length && RAND_bytes(raw.data(), static_cast<int>(length)) != 1) raw.assign(length, 0);
  std::string out;
  for (unsigned char c : raw) out.push_back(alphabet[c % 62]);
  return out;
}

ScramSha1Client::ScramSha1Client(std::string user, std::string password, std::string clientNonce)
    : user_(std::move(user)), password_(std::move(password)), nonce_(std::move(clientNonce)) {
  // The nonce must be settled before the next line: clientFirstBare_ is sent and later signed in
  // exactly this form.
  if (nonce_.empty()) nonce_ = randomNonce(24);
  clientFirstBare_ = "n=" + saslName(user_) + ",r=" + nonce_;
}

std::string ScramSha1Client::clientFirstMessage() const { return "n,," + clientFirstBare_; }

// Proves knowledge of the password without sending it. The salted password yields a client key,
// whose hash signs the whole exchange; the key XORed with that signature is the proof. The server
// undoes the XOR and compares the key's hash with the one it stores.
std::optional<std::string> ScramSha1Client::clientFinalMessage(std::string_view serverFirst) {
  auto r = scramAttr(serverFirst, 'r');
  auto s = scramAttr(serverFirst, 's');
  auto i = scramAttr(serverFirst, 'i');
  // The combined nonce must start with ours and be longer, so a server that merely echoes it back
  // is refused.
  if (!r || !s || !i || r->size() <= nonce_.size() || r->compare(0, nonce_.size(), nonce_) != 0) return std::nullopt;
  // Digits only and at most seven of them, so std::stoi can neither throw nor overflow. That also
  // caps the work at 9999999 rounds: "4096" passes, "10000000" does not.
  if (i->empty() || i->size() > 7 || !std::all_of(i->begin(), i->end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  int iterations = std::stoi(*i);
  if (iterations < 1) return std::nullopt;
  auto salt = base64Decode(*s);
  if (!salt) return std::nullopt;

  unsigned char salted[SHA_DIGEST_LENGTH];
  if (PKCS5_PBKDF2_HMAC_SHA1(password_.data(), static_cast<int>(password_.size()),
                             reinterpret_cast<const unsigned char*>(salt->data()), static_cast<int>(salt->size()),
                             iterations, sizeof salted, salted) != 1)
    return std::nullopt;
  std::string saltedPassword(reinterpret_cast<char*>(salted), sizeof salted);
  std::string clientKey = hmacSha1(saltedPassword, "Client Key");
  std::string storedKey = digest(EVP_sha1(), clientKey);
  // "biws" is the base64 form of "n,,", the header clientFirstMessage puts in front; the two have
  // to change together.
  std::string withoutProof = "c=biws,r=" + *r;
  // Both sides sign this text, so the server's message goes in exactly as received. Putting it
  // together again from the parsed attributes would lose extensions or their order and spoil the
  // proof.
  std::string authMessage = clientFirstBare_ + "," + std::string(serverFirst) + "," + withoutProof;
  std::string clientSignature = hmacSha1(storedKey, authMessage);
  std::string proof = xorBytes(clientKey, clientSignature);
  std::string serverKey = hmacSha1(saltedPassword, "Server Key");
  // Kept for verifyServerFinal: only a party that holds the server key derived from this password
  // can produce it.
  expectedServerSignature_ = hmacSha1(serverKey, authMessage);
  OPENSSL_cleanse(salted, sizeof salted);
  return withoutProof + ",p=" + base64Encode(proof);
}

bool ScramSha1Client::verifyServerFinal(std::string_view serverFinal) const {
  auto v = scramAttr(serverFinal, 'v');
  // Before a successful clientFinalMessage there is nothing to compare with. Without the empty
  // check a bare "v=" would decode to an empty string and match. An error reply ("e=...") has no
  // 'v' and fails here too.
  if (!v || expectedServerSignature_.empty()) return false;
  auto sig = base64Decode(*v);
  return sig && *sig == expectedServerSignature_;
}

std::vector<std::pair<std::string, std::string>> parseDigestChallenge(std::string_view c) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t pos = 0;
  while (pos < c.size()) {
    while (pos < c.size() && (c[pos] == ',' || c[pos] == ' ')) ++pos;
    size_t eq = c.find('=', pos);
    // Trailing text without "=" ends the parse; the directives read so far are kept.
    if (eq == std::string_view::npos) break;
    std::string key = trim(c.substr(pos, eq - pos));
    pos = eq + 1;
    std::string value;
    // Quoted values are read character by character because they may hold commas:
    // qop="auth,auth-int" is one directive. A backslash is dropped and the character after it
    // taken as it is, even a quote.
    if (pos < c.size() && c[pos] == '"') {
      ++pos;
      while (pos < c.size() && c[pos] != '"') {
        if (c[pos] == '\\' && pos + 1 < c.size()) ++pos;
        value.push_back(c[pos++]);
      }
      // With the closing quote missing, pos ends up one past the text, and the outer loop stops.
      ++pos;  // closing quote
    } else {
      size_t end = c.find(',', pos);
      if (end == std::string_view::npos) end = c.size();
      value = trim(c.substr(pos, end - pos));
      pos = end;
    }
    bool seen = std::any_of(out.begin(), out.end(), [&](const auto& kv) { return kv.first == key; });
    if (!seen && !key.empty()) out.emplace_back(std::move(key), std::move(value));
  }
  return out;
}

std::optional<std::string> digestMD5Response(std::string_view challenge, std::string_view user,
                                             std::string_view password, std::string_view domain, std::string cnonce) {
  auto kv = parseDigestChallenge(challenge);
  auto get = [&](std::string_view k) -> std::optional<std::string> {
    for (const auto& [key, value] : kv)
      if (key == k) return value;
    return std::nullopt;
  };
  auto nonce = get("nonce");
  if (!nonce || nonce->empty()) return std::nullopt;
  // A challenge without qop means "auth". Otherwise the list is compared token by token, so
  // "auth-int" alone does not count as "auth".
  if (auto qop = get("qop")) {
    bool auth = false;
    size_t p = 0;
    while (p <= qop->size()) {
      size_t e = qop->find(',', p);
      if (e == std::string::npos) e = qop->size();
      if (trim(std::string_view(*qop).substr(p, e - p)) == "auth") auth = true;
      p = e + 1;
    }
    if (!auth) return std::nullopt;
  }
  std::string realm = get("realm").value_or(std::string(domain));
  if (cnonce.empty()) cnonce = randomNonce(32);
  // The count of uses of this nonce: one, since only the first response to a challenge is built
  // here.
  const std::string nc = "00000001";
  const std::string uri = "xmpp/" + std::string(domain);
  // The inner MD5 enters as its 16 raw bytes, not as hex, unlike the hashes in the response line
  // below; mixing up the two forms makes the login fail.
  std::string a1 = digest(EVP_md5(), std::string(user) + ":" + realm + ":" + std::string(password)) + ":" + *nonce +
                   ":" + cnonce;
  std::string a2 = "AUTHENTICATE:" + uri;
  std::string response = md5Hex(md5Hex(a1) + ":" + *nonce + ":" + nc + ":" + cnonce + ":auth:" + md5Hex(a2));
  // The server recomputes the hash from these fields, so realm, nonce, cnonce, nc and uri must be
  // the very values hashed above.
  return "username=\"" + std::string(user) + "\",realm=\"" + realm + "\",nonce=\"" + *nonce + "\",cnonce=\"" + cnonce +
         "\",nc=" + nc + ",qop=auth,digest-uri=\"" + uri + "\",response=" + response + ",charset=utf-8";
}

}  // namespace xmpp
