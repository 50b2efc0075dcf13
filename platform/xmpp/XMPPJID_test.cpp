/*
 * Checks parsing, refusal and caching of addresses through the public calls only. A table compares
 * each prepared part and the joined form, a list holds texts that must give no address, and the
 * last case repeats calls until the cache of prepared parts has been emptied several times.
 */
#include "XMPPJID.h"

#include <gtest/gtest.h>

using xmpp::XMPPJID;

TEST(XMPPJID, ParsesAndPreparesParts) {
  // User and domain are folded to lower case while the resource keeps its case. The ß literal is
  // split in two because the e after it would be read as part of the hex escape.
  struct Case {
    const char* in;
    const char* user;
    const char* domain;
    const char* resource;
    const char* full;
  } cases[] = {
      {"alice@Example.COM/Phone", "alice", "example.com", "Phone", "alice@example.com/Phone"},
      {"ALICE@example.com", "alice", "example.com", "", "alice@example.com"},
      {"example.com.", "", "example.com", "", "example.com"},
      {"a@d/r/with/slash", "a", "d", "r/with/slash", "a@d/r/with/slash"},
      {"Stra\xC3\x9F" "e@d", "strasse", "d", "", "strasse@d"},
      {"u@conference.d", "u", "conference.d", "", "u@conference.d"},
  };
  for (const auto& c : cases) {
    auto j = XMPPJID::jidWithString(c.in);
    ASSERT_TRUE(j) << c.in;
    EXPECT_EQ(j->user(), c.user) << c.in;
    EXPECT_EQ(j->domain(), c.domain) << c.in;
    EXPECT_EQ(j->resource(), c.resource) << c.in;
    EXPECT_EQ(j->full(), c.full) << c.in;
  }
  auto j = XMPPJID::jidWithString("a@d/r");
  EXPECT_EQ(j->bare(), "a@d");
  EXPECT_TRUE(j->isFull());
  EXPECT_TRUE(j->bareJID().isBare());
  EXPECT_EQ(j->jidWithNewResource("x")->full(), "a@d/x");
  EXPECT_EQ(*XMPPJID::jidWithString("A@D"), *XMPPJID::jidWithString("a@d"));
}

TEST(XMPPJID, RejectsInvalidAddresses) {
  // The space and the angle brackets after the @ are stopped by the ASCII check in nameprep, not
  // by the profile itself.
  const char* bad[] = {"", "@d", "a@", "a@d/", "a\"b@d", "a<b@d", "a@b c", "a@d<x>", "a:b@d/", "/r"};
  for (const char* in : bad) EXPECT_FALSE(XMPPJID::jidWithString(in)) << in;
  EXPECT_FALSE(XMPPJID::jidWithString(std::string(1100, 'a').append("@d")));
  EXPECT_FALSE(XMPPJID::jidWithUser("a", "", "r"));
  // The explicit length keeps the NUL and what follows; without it the string would be just "a".
  EXPECT_FALSE(XMPPJID::jidWithString(std::string("a\0b@d", 5)));
}

// Prepared parts are kept per thread: the same text through each profile, asked again and
// past the cache's size, keeps the answer of its own profile, accepted or refused.
TEST(XMPPJID, PreparedPartsAreTheSameWhenAskedAgain) {
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(XMPPJID::nodeprep("Bob"), "bob");
    EXPECT_EQ(XMPPJID::resourceprep("Bob"), "Bob");
    EXPECT_EQ(XMPPJID::nameprep("Bob"), "bob");
    EXPECT_FALSE(XMPPJID::nodeprep("a b"));
    EXPECT_EQ(XMPPJID::resourceprep("a b"), "a b");
    EXPECT_FALSE(XMPPJID::nameprep("a<b"));
    EXPECT_EQ(XMPPJID::resourceprep("a<b"), "a<b");
    // 300 bytes is over the cache's text limit but under 1023, so this goes to the library each
    // time and still succeeds.
    EXPECT_EQ(XMPPJID::nodeprep(std::string(300, 'A')), std::string(300, 'a'));
    EXPECT_FALSE(XMPPJID::nodeprep(std::string(1100, 'a')));
    // 600 different users against 256 kept entries empty the node cache at least twice a round,
    // while the seven resources stay few enough to be answered from theirs.
    for (int i = 0; i < 600; ++i) {
      const std::string user = "User" + std::to_string(i);
      auto j = XMPPJID::jidWithString(user + "@D/R" + std::to_string(i % 7));
      ASSERT_TRUE(j) << user;
      EXPECT_EQ(j->full(), "user" + std::to_string(i) + "@d/R" + std::to_string(i % 7));
    }
  }
}
