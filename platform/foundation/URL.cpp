#include "foundation/URL.h"

#include <cctype>

#include "foundation/Text.h"

namespace ns {
namespace {

bool legalChar(unsigned char c) {
  if (c <= 0x20 || c >= 0x7F) return false;
  switch (c) {
    case '"': case '<': case '>': case '\\': case '^': case '`': case '{': case '|': case '}':
      return false;
    default:
      return true;
  }
}

bool escapesWellFormed(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') continue;
    if (i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(s[i + 2])))
      return false;
    i += 2;
  }
  return true;
}

bool validScheme(std::string_view s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  return true;
}

std::string decodeOrKeep(std::string_view s, bool plus) {
  auto d = percentDecode(s, plus);
  return d ? *d : std::string(s);
}

}  // namespace

std::optional<URL> URL::parse(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (!legalChar(static_cast<unsigned char>(c))) return std::nullopt;
  if (!escapesWellFormed(text)) return std::nullopt;

  URL u;
  std::string_view rest = text;
  if (auto hash = rest.find('#'); hash != std::string_view::npos) {
    u.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (auto q = rest.find('?'); q != std::string_view::npos) {
    u.query = std::string(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }
  // A scheme is letters... before the first ":" that comes before any "/".
  if (auto colon = rest.find(':'); colon != std::string_view::npos) {
    auto slash = rest.find('/');
    if (slash == std::string_view::npos || colon < slash) {
      if (!validScheme(rest.substr(0, colon))) return std::nullopt;
      u.scheme = std::string(rest.substr(0, colon));
      rest = rest.substr(colon + 1);
    }
  }
  if (rest.starts_with("//")) {
    u.hasAuthority = true;
    rest.remove_prefix(2);
    size_t end = rest.find('/');
    std::string_view authority = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
      std::string_view info = authority.substr(0, at);
      authority = authority.substr(at + 1);
      if (auto c = info.find(':'); c != std::string_view::npos) {
        u.user = std::string(info.substr(0, c));
        u.password = std::string(info.substr(c + 1));
      } else {
        u.user = std::string(info);
      }
    }
    std::string_view portText;
    if (authority.starts_with("[")) {
      auto close = authority.find(']');
      if (close == std::string_view::npos) return std::nullopt;
      u.host = std::string(authority.substr(1, close - 1));
      std::string_view after = authority.substr(close + 1);
      if (!after.empty()) {
        if (after[0] != ':') return std::nullopt;
        portText = after.substr(1);
      }
    } else {
      auto c = authority.rfind(':');
      if (c != std::string_view::npos) {
        portText = authority.substr(c + 1);
        authority = authority.substr(0, c);
      }
      if (authority.find('[') != std::string_view::npos || authority.find(']') != std::string_view::npos)
        return std::nullopt;
      u.host = std::string(authority);
    }
    if (!portText.empty()) {
      if (portText.size() > 5) return std::nullopt;
      int port = 0;
      for (char c : portText) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        port = port * 10 + (c - '0');
      }
      if (port > 65535) return std::nullopt;
      u.port = port;
    }
  }
  u.path = std::string(rest);
  return u;
}

URL URL::fileURLWithPath(std::string_view path) {
  URL u;
  u.scheme = "file";
  u.hasAuthority = true;
  u.path = percentEncode(path, "-._~!$&'()*+,;=:@/");
  if (u.path.empty() || u.path[0] != '/') u.path.insert(0, "/");
  return u;
}

std::string URL::absoluteString() const {
  std::string out;
  if (!scheme.empty()) out += scheme + ":";
  if (hasAuthority || !host.empty() || user || port) {
    out += "//";
    if (user) {
      out += *user;
      if (password) out += ":" + *password;
      out += "@";
    }
    out += host.find(':') != std::string::npos ? "[" + host + "]" : host;
    if (port) out += ":" + std::to_string(*port);
    if (!path.empty() && path[0] != '/') out += '/';
  }
  out += path;
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

std::string URL::decodedPath() const { return decodeOrKeep(path, false); }

std::vector<URLQueryItem> URL::queryItems() const {
  std::vector<URLQueryItem> items;
  if (!query || query->empty()) return items;
  for (const std::string& piece : componentsSeparatedByString(*query, "&")) {
    if (piece.empty()) continue;
    URLQueryItem item;
    auto eq = piece.find('=');
    if (eq == std::string::npos) {
      item.name = decodeOrKeep(piece, true);
    } else {
      item.name = decodeOrKeep(std::string_view(piece).substr(0, eq), true);
      item.value = decodeOrKeep(std::string_view(piece).substr(eq + 1), true);
    }
    items.push_back(std::move(item));
  }
  return items;
}

void URL::setQueryItems(const std::vector<URLQueryItem>& items) {
  // The query set minus the separators of items and "+" (read back as a blank).
  constexpr std::string_view allowed = "-._~!$'()*,;:@/?";
  if (items.empty()) {
    query.reset();
    return;
  }
  std::string q;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) q += '&';
    q += percentEncode(items[i].name, allowed);
    if (items[i].value) q += "=" + percentEncode(*items[i].value, allowed);
  }
  query = std::move(q);
}

std::optional<std::string> URL::queryValue(std::string_view name) const {
  for (const auto& item : queryItems())
    if (item.name == name) return item.value ? *item.value : std::string();
  return std::nullopt;
}

}  // namespace ns
