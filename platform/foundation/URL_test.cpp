#include "foundation/URL.h"

#include <gtest/gtest.h>

namespace {

struct URLParseCase {
  const char* text;
  const char* scheme;
  const char* user;  // nullptr: none
  const char* password;
  const char* host;
  int port;  // -1: none
  const char* path;
  const char* query;  // nullptr: none
  const char* fragment;
};

TEST(URL, ParseTable) {
  const URLParseCase cases[] = {
      {"http://example.com", "http", nullptr, nullptr, "example.com", -1, "", nullptr, nullptr},
      {"https://u:p%40ss@h.example:8443/a/b%20c?x=1&y=%E4%B8%AD#top", "https", "u", "p%40ss", "h.example", 8443,
       "/a/b%20c", "x=1&y=%E4%B8%AD", "top"},
      {"http://127.0.0.1:8080/index.html?", "http", nullptr, nullptr, "127.0.0.1", 8080, "/index.html", "", nullptr},
      {"http://[::1]:80/p", "http", nullptr, nullptr, "::1", 80, "/p", nullptr, nullptr},
      {"http://user@host/", "http", "user", nullptr, "host", -1, "/", nullptr, nullptr},
      {"http://host:/p", "http", nullptr, nullptr, "host", -1, "/p", nullptr, nullptr},
      {"file:///var/data/a.html", "file", nullptr, nullptr, "", -1, "/var/data/a.html", nullptr, nullptr},
      {"kvxmobstats://open?page=1", "kvxmobstats", nullptr, nullptr, "open", -1, "", "page=1", nullptr},
      {"mailto:a@b.c", "mailto", nullptr, nullptr, "", -1, "a@b.c", nullptr, nullptr},
      {"/relative/path?q=1", "", nullptr, nullptr, "", -1, "/relative/path", "q=1", nullptr},
      {"page.html#x", "", nullptr, nullptr, "", -1, "page.html", nullptr, "x"},
  };
  for (const auto& c : cases) {
    auto u = ns::URL::parse(c.text);
    ASSERT_TRUE(u) << c.text;
    EXPECT_EQ(u->scheme, c.scheme) << c.text;
    EXPECT_EQ(u->user, c.user ? std::optional<std::string>(c.user) : std::nullopt) << c.text;
    EXPECT_EQ(u->password, c.password ? std::optional<std::string>(c.password) : std::nullopt) << c.text;
    EXPECT_EQ(u->host, c.host) << c.text;
    EXPECT_EQ(u->port, c.port < 0 ? std::nullopt : std::optional<int>(c.port)) << c.text;
    EXPECT_EQ(u->path, c.path) << c.text;
    EXPECT_EQ(u->query, c.query ? std::optional<std::string>(c.query) : std::nullopt) << c.text;
    EXPECT_EQ(u->fragment, c.fragment ? std::optional<std::string>(c.fragment) : std::nullopt) << c.text;
    if (std::string(c.text) != "http://host:/p") {
      EXPECT_EQ(u->absoluteString(), c.text);
    }
  }
}

TEST(URL, InvalidTexts) {
  const char* cases[] = {"", "http://a b", "http://h/中文", "http://h/%zz", "http://h/%4", "http://h:99999/",
                         "http://h:8a/", "1http://h", "http://[::1/", "http://h/a|b", "http://h/\"q\""};
  for (const char* c : cases) EXPECT_FALSE(ns::URL::parse(c)) << c;
}

TEST(URL, QueryItemsAndBuilding) {
  auto u = ns::URL::parse("http://h/p?fullscreen=1&url=http%3A%2F%2Fx%2Fy%3Fa%3Db&name=a+b&flag&=v&bad=%zz");
  ASSERT_FALSE(u);  // a broken escape makes the whole text no URL
  u = ns::URL::parse("http://h/p?fullscreen=1&url=http%3A%2F%2Fx%2Fy%3Fa%3Db&name=a+b%2B&flag&&=v");
  ASSERT_TRUE(u);
  auto items = u->queryItems();
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0], (ns::URLQueryItem{"fullscreen", "1"}));
  EXPECT_EQ(items[1], (ns::URLQueryItem{"url", "http://x/y?a=b"}));
  EXPECT_EQ(items[2], (ns::URLQueryItem{"name", "a b+"}));
  EXPECT_EQ(items[3], (ns::URLQueryItem{"flag", std::nullopt}));
  EXPECT_EQ(items[4], (ns::URLQueryItem{"", "v"}));
  EXPECT_EQ(u->queryValue("url"), "http://x/y?a=b");
  EXPECT_EQ(u->queryValue("flag"), "");
  EXPECT_EQ(u->queryValue("nope"), std::nullopt);

  ns::URL b;
  b.scheme = "https";
  b.host = "api.example";
  b.port = 8080;
  b.path = "/v1/list";
  b.setQueryItems({{"q", "a&b=c d+中"}, {"empty", ""}, {"novalue", std::nullopt}});
  b.fragment = "f";
  EXPECT_EQ(b.absoluteString(), "https://api.example:8080/v1/list?q=a%26b%3Dc%20d%2B%E4%B8%AD&empty=&novalue#f");
  auto again = ns::URL::parse(b.absoluteString());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->queryItems(), b.queryItems());
  EXPECT_EQ(again->queryValue("q"), "a&b=c d+中");
  ns::URL v6;
  v6.scheme = "http";
  v6.host = "::1";
  v6.path = "x";
  EXPECT_EQ(v6.absoluteString(), "http://[::1]/x");
}

TEST(URL, FileURLs) {
  auto f = ns::URL::fileURLWithPath("/tmp/a b/行.html");
  EXPECT_EQ(f.absoluteString(), "file:///tmp/a%20b/%E8%A1%8C.html");
  EXPECT_EQ(f.decodedPath(), "/tmp/a b/行.html");
  auto parsed = ns::URL::parse(f.absoluteString());
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->decodedPath(), "/tmp/a b/行.html");
}

}  // namespace
