/*
 * Pins the login helpers to known answers and checks that they refuse bad input. The client
 * nonces, which would differ from login to login, are passed in, so whole messages can be compared
 * byte for byte. The cases go from the SCRAM exchange and the choice of mechanism through base64
 * to the DIGEST-MD5 and stream-id digests.
 */
#include "XMPPSASL.h"

#include <gtest/gtest.h>

namespace xmpp {
namespace {

using namespace std::string_literals;

TEST(XMPPSASL, ScramSha1FollowsTheWorkedExample) {
  ScramSha1Client c("user", "pencil", "fyko+d2lbbFgONRv9qkxdawL");
  EXPECT_EQ(c.clientFirstMessage(), "n,,n=user,r=fyko+d2lbbFgONRv9qkxdawL");
  // The server's nonce must begin with ours and add to it; s is the salt in base64 and i the
  // iteration count. The c=biws in the answer is base64 for "n,,", the header that opened the
  // first message.
  auto final = c.clientFinalMessage("r=fyko+d2lbbFgONRv9qkxdawL3rfcNHYJY1ZVvWVs7j,s=QSXCR+Q6sek8bf92,i=4096");
  ASSERT_TRUE(final);
  EXPECT_EQ(*final, "c=biws,r=fyko+d2lbbFgONRv9qkxdawL3rfcNHYJY1ZVvWVs7j,p=v0X8v3Bz2T0CJGbJQyF0X+HI4Ts=");
  EXPECT_TRUE(c.verifyServerFinal("v=rmF9pqV8S7suAoZWja4dJRkFsKQ="));
  // The same client and a signature that differs in its first characters, so it is the comparison
  // that refuses it.
  EXPECT_FALSE(c.verifyServerFinal("v=AAAApqV8S7suAoZWja4dJRkFsKQ="));
}

TEST(XMPPSASL, ScramRefusesServerMessagesThatDoNotFit) {
  for (const char* first : {"r=other,s=QSXCR+Q6sek8bf92,i=4096",          // not our nonce
                            "r=abc,s=QSXCR+Q6sek8bf92,i=4096",            // nothing added to it
                            "r=abcdef,s=QSXCR+Q6sek8bf92,i=0",            // no iterations
                            "r=abcdef,s=QSXCR+Q6sek8bf92,i=99999999999",  // absurd count
                            "r=abcdef,s=!!!,i=4096", "r=abcdef,i=4096", ""}) {
    ScramSha1Client c("u", "p", "abc");
    EXPECT_FALSE(c.clientFinalMessage(first)) << first;
    // With no accepted server message there is no signature to expect, so a well-formed one must
    // fail too.
    EXPECT_FALSE(c.verifyServerFinal("v=rmF9pqV8S7suAoZWja4dJRkFsKQ="));
  }
  ScramSha1Client escaped("a=b,c", "p", "n");
  // A comma separates SCRAM fields and = starts an escape, so a=b,c is sent as a=3Db=2Cc.
  EXPECT_EQ(escaped.clientFirstMessage(), "n,,n=a=3Db=2Cc,r=n");
}

TEST(XMPPSASL, MechanismOrderAndPayloadByOfferAndLoginType) {
  struct Case {
    std::vector<std::string> sasl;
    bool digest, password, secure;
    std::optional<std::string> loginType;
    AuthMechanism expected;
    std::string payload;  // PLAIN only
  };
  const std::optional<std::string> none;
  // The literals are split after \0 because "\02" would be read as one octal escape. An empty and
  // an absent login type give the same payload, with nothing before the first zero byte.
  const std::vector<Case> cases = {
      {{"PLAIN", "SCRAM-SHA-1"}, true, true, true, "2", AuthMechanism::ScramSha1, ""},
      {{"DIGEST-MD5", "PLAIN"}, true, true, true, "2", AuthMechanism::Plain, "\0"s "2\0"s "alice\0"s "pw"},
      {{"PLAIN"}, false, false, true, ""s, AuthMechanism::Plain, "\0"s "alice\0"s "pw"},
      {{"PLAIN"}, false, false, true, none, AuthMechanism::Plain, "\0"s "alice\0"s "pw"},
      {{"DIGEST-MD5"}, true, true, true, "2", AuthMechanism::DigestMD5, ""},
      {{}, true, true, true, "2", AuthMechanism::LegacyDigest, ""},
      {{}, false, true, true, "2", AuthMechanism::LegacyPlain, ""},
      {{"X-OTHER"}, false, false, true, none, AuthMechanism::None, ""},
      // Without TLS the password itself is never handed over.
      {{"PLAIN"}, false, true, false, "2", AuthMechanism::None, ""},
      {{"PLAIN", "DIGEST-MD5"}, false, false, false, "2", AuthMechanism::DigestMD5, ""},
  };
  for (const auto& c : cases) {
    AuthOffer offer{c.sasl, c.digest, c.password};
    AuthMechanism m = chooseAuthMechanism(offer, {.secure = c.secure});
    EXPECT_EQ(m, c.expected) << authMechanismName(c.expected);
    if (m == AuthMechanism::Plain) {
      EXPECT_EQ(plainPayload("alice", "pw", c.loginType), c.payload);
    }
  }
  EXPECT_EQ(chooseAuthMechanism({{"PLAIN"}, false, false}, {.secure = false, .allowPasswordInClear = true}),
            AuthMechanism::Plain);
}

TEST(XMPPSASL, Base64RoundTripAndRefusal) {
  EXPECT_EQ(base64Encode("\0"s "2\0"s "alice\0"s "pw"), "ADIAYWxpY2UAcHc=");
  EXPECT_EQ(base64Decode("ADIAYWxp\r\nY2UAcHc="), "\0"s "2\0"s "alice\0"s "pw");
  // A lone = is how SASL writes data that is present but empty.
  EXPECT_EQ(base64Decode("="), "");
  // The length is no multiple of four; the next two have a character after the padding and one
  // outside the alphabet.
  EXPECT_FALSE(base64Decode("abc"));
  EXPECT_FALSE(base64Decode("ab=c"));
  EXPECT_FALSE(base64Decode("a$cd"));
}

TEST(XMPPSASL, DigestMD5AnswersTheChallenge) {
  // The worked example of the DIGEST-MD5 document, with its IMAP service replaced by xmpp.
  std::string challenge = R"(realm="elwood.innosoft.com",nonce="OA6MG9tEQGm2hh",qop="auth",algorithm=md5-sess,charset=utf-8)";
  auto r = digestMD5Response(challenge, "chris", "secret", "elwood.innosoft.com", "OA6MHXh6VqTrRk");
  ASSERT_TRUE(r);
  // The document's IMAP example gives d388dad9...; the same inputs for xmpp give:
  EXPECT_EQ(*r, "username=\"chris\",realm=\"elwood.innosoft.com\",nonce=\"OA6MG9tEQGm2hh\",cnonce=\"OA6MHXh6VqTrRk\","
                "nc=00000001,qop=auth,digest-uri=\"xmpp/elwood.innosoft.com\",response=bd65b7e1e271da8472d909dbb269654f,"
                "charset=utf-8");
  EXPECT_FALSE(digestMD5Response(R"(realm="x",qop="auth-int")", "u", "p", "d"));
  // The nonce is present here, so the refusal comes from a qop that does not offer auth.
  EXPECT_FALSE(digestMD5Response(R"(realm="x",nonce="n",qop="auth-int")", "u", "p", "d"));
  // A quoted comma stays in its value, spaces around a pair are dropped, and a repeated key keeps
  // its first value, hence two entries.
  auto kv = parseDigestChallenge(R"(a="1,2", b=3 ,a=4)");
  ASSERT_EQ(kv.size(), 2u);
  EXPECT_EQ(kv[0].second, "1,2");
  EXPECT_EQ(kv[1].second, "3");
}

TEST(XMPPSASL, LegacyDigestIsSha1OfStreamIdAndPassword) {
  EXPECT_EQ(legacyAuthDigest("3EE948B0", "Calli0pe"), "48fc78be9ec8f86d8ce1c39c320c97c21d62334d");
}

}  // namespace
}  // namespace xmpp
