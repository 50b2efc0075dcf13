#include "LocalHost.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

struct HostCase {
  const char* url;
  const char* host;  // as a browser reads it; nullptr: none
  bool local;
};

TEST(LocalHost, ReadsTheHostAsABrowserDoes) {
  const HostCase cases[] = {
      {"http://localhost:8002/", "localhost", true},
      {"HTTP://LOCALHOST.:8002/", "localhost", true},
      {"http://app.localhost/", "app.localhost", true},
      {"http://localhost.evil.example/", "localhost.evil.example", false},
      // The user info ends at the authority's last "@"; a backslash ends the authority.
      {"http://localhost:8002\\@127.0.0.1:8004/hop2", "localhost", true},
      {"http://evil.example\\@localhost/", "evil.example", false},
      {"http://evil.example@localhost:1/", "localhost", true},
      {"http://a@b@127.0.0.1/", "127.0.0.1", true},
      {"http://localhost:1@evil.example/", "evil.example", false},
      // Tabs and newlines inside are dropped; slashes and backslashes after the scheme skipped.
      {"http://local\thost:8002/", "localhost", true},
      {"http://lo\ncal\rhost/", "localhost", true},
      {"http:\\\\localhost/", "localhost", true},
      {"http:/localhost/", "localhost", true},
      {"  http://localhost/  ", "localhost", true},
      // Percent-encoded and full-width hosts.
      {"http://%6c%6f%63%61%6c%68%6f%73%74/", "localhost", true},
      {"http://%31%32%37.0.0.1/", "127.0.0.1", true},
      {"http://\xef\xbc\x91\xef\xbc\x92\xef\xbc\x97\xe3\x80\x82\xef\xbc\x90.0.1/", "127.0.0.1", true},
      // IPv4 in its numeric forms.
      {"http://2130706433/", "2130706433", true},
      {"http://0x7f000001/", "0x7f000001", true},
      {"http://0x7f.1/", "0x7f.1", true},
      {"http://0177.0.0.1/", "0177.0.0.1", true},
      {"http://127.1/", "127.1", true},
      {"http://127.0.0.1./", "127.0.0.1", true},
      {"http://0/", "0", true},
      {"http://0.0.0.0:8002/", "0.0.0.0", true},
      {"http://128.0.0.1/", "128.0.0.1", false},
      {"http://0x80000001/", "0x80000001", false},
      {"http://127.0.0.1.evil.example/", "127.0.0.1.evil.example", false},
      {"http://1.2.3.4.5/", "1.2.3.4.5", false},
      // IPv6.
      {"http://[::1]:8002/", "::1", true},
      {"http://[0:0:0:0:0:0:0:1]/", "0:0:0:0:0:0:0:1", true},
      {"http://[::]/", "::", true},
      {"http://[::ffff:127.0.0.1]/", "::ffff:127.0.0.1", true},
      {"http://[::ffff:7f00:1]/", "::ffff:7f00:1", true},
      {"http://[2001:db8::1]/", "2001:db8::1", false},
      // Other schemes.
      {"ws://localhost/", "localhost", true},
      {"foo://localhost/", "localhost", true},
      {"foo:localhost", nullptr, false},
      {"file:///etc/passwd", "", false},
      {"mailto:a@localhost", nullptr, false},
      {"https://www.example.com/a?u=http://localhost/", "www.example.com", false},
      {"no scheme", nullptr, false},
  };
  for (const auto& c : cases) {
    auto host = net::browserHostOf(c.url);
    if (c.host) {
      ASSERT_TRUE(host.has_value()) << c.url;
      EXPECT_EQ(*host, c.host) << c.url;
    } else {
      EXPECT_FALSE(host.has_value()) << c.url;
    }
    EXPECT_EQ(net::namesLocalHost(c.url), c.local) << c.url;
  }
}

TEST(LocalHost, NamesOfThisMachineAndOrigins) {
  for (const char* n : {"localhost", "LocalHost", "ip6-localhost", "ip6-loopback", "[::1]", "127.255.255.254"})
    EXPECT_TRUE(net::isLocalHostName(n)) << n;
  for (const char* n : {"", "example.com", "10.0.0.1", "fe80::1", "localhostx"}) EXPECT_FALSE(net::isLocalHostName(n)) << n;
  char own[256] = {};
  ASSERT_EQ(gethostname(own, sizeof own - 1), 0);
  EXPECT_TRUE(net::isLocalHostName(own)) << own;

  EXPECT_EQ(net::browserOriginOf("http://0x7f.1/a"), "http://127.0.0.1:80");
  EXPECT_EQ(net::browserOriginOf("HTTP://u:p@LocalHost:08002/x?y"), "http://localhost:8002");
  EXPECT_EQ(net::browserOriginOf("https://[::1]/"), "https://[::1]:443");
  EXPECT_EQ(net::browserOriginOf("http://localhost:8002\\@127.0.0.1:8004/"), "http://localhost:8002");
  EXPECT_FALSE(net::browserOriginOf("about:blank").has_value());
}

}  // namespace
