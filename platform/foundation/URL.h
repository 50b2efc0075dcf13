#pragma once
// URLs in the manner of the platform's URL and URL-components classes: parse a text into
// scheme, user, password, host, port, path, query and fragment (kept percent-encoded as
// written) and build one back; query items decoded and encoded.
//
// Values only: any thread.
//
//   auto u = ns::URL::parse("http://h/p?url=http%3A%2F%2Fx&name=a+b");
//   if (u) for (const auto& item : u->queryItems()) ...  // {"url", "http://x"}, {"name", "a b"}
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

struct URLQueryItem {
  std::string name;
  std::optional<std::string> value;  // nullopt: "name" without "="
  friend bool operator==(const URLQueryItem&, const URLQueryItem&) = default;
};

class URL {
 public:
  // URLWithString: nullopt for blanks, non-ASCII, characters that are never legal in a URL
  // ("\"<>\\^`{|}"), broken percent escapes, a bad scheme or a bad port.
  static std::optional<URL> parse(std::string_view text);
  // file:// URL of an absolute path, escaped as a path.
  static URL fileURLWithPath(std::string_view path);

  std::string scheme;  // lower-case as written is kept; compare with equalsIgnoreCase
  std::optional<std::string> user;
  std::optional<std::string> password;
  std::string host;  // IPv6 without its brackets
  std::optional<int> port;
  std::string path;  // percent-encoded, as written
  std::optional<std::string> query;
  std::optional<std::string> fragment;
  bool hasAuthority = false;  // "//" present

  std::string absoluteString() const;
  std::string decodedPath() const;  // path with escapes removed (as is when broken)
  // The query split at "&" and "=", with "+" and escapes decoded; empty without a query.
  std::vector<URLQueryItem> queryItems() const;
  // Replaces the query; names and values are escaped so "&", "=", "+" and "#" survive.
  void setQueryItems(const std::vector<URLQueryItem>& items);
  // The value of the first item of that name.
  std::optional<std::string> queryValue(std::string_view name) const;

  friend bool operator==(const URL&, const URL&) = default;
};

}  // namespace ns
