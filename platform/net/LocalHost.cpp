#include "LocalHost.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "dispatch/Queue.h"

namespace net {

namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lowerAscii(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string percentDecoded(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 && hexDigit(s[i + 2]) >= 0) {
      out += static_cast<char>(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The host's text as the browser's name mapping leaves it for the checks here: full-width
// forms of ASCII and the ideographic full stops become their ASCII letters and dots.
std::string narrowed(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c == 0xE3 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
        static_cast<unsigned char>(s[i + 2]) == 0x82) {  // U+3002
      out += '.';
      i += 3;
      continue;
    }
    if (c == 0xEF && i + 2 < s.size()) {
      unsigned cp = ((c & 0x0F) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3F) << 6) |
                    (static_cast<unsigned char>(s[i + 2]) & 0x3F);
      if (cp == 0xFF61) {
        out += '.';
        i += 3;
        continue;
      }
      if (cp >= 0xFF01 && cp <= 0xFF5E) {
        out += static_cast<char>(cp - 0xFEE0);
        i += 3;
        continue;
      }
    }
    out += lowerAscii(static_cast<char>(c));
    ++i;
  }
  return out;
}

bool specialScheme(const std::string& s) {
  return s == "http" || s == "https" || s == "ws" || s == "wss" || s == "ftp" || s == "file";
}

// The URL parser's IPv4 reading: one to four parts, each decimal, octal (leading 0) or hex
// (0x); the last fills the remaining bytes. nullopt: not an IPv4 address.
std::optional<uint32_t> ipv4Of(std::string_view host) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t dot = host.find('.', start);
    parts.push_back(host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  if (parts.empty() || parts.size() > 4) return std::nullopt;
  std::vector<uint64_t> values;
  for (std::string_view p : parts) {
    if (p.empty()) return std::nullopt;
    int base = 10;
    if (p.size() >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
      base = 16;
      p.remove_prefix(2);
    } else if (p.size() >= 2 && p[0] == '0') {
      base = 8;
      p.remove_prefix(1);
    }
    uint64_t v = 0;
    for (char c : p) {
      int d = hexDigit(c);
      if (d < 0 || d >= base) return std::nullopt;
      v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
      if (v > 0xFFFFFFFFull) return std::nullopt;
    }
    values.push_back(v);
  }
  uint64_t addr = 0;
  for (size_t i = 0; i + 1 < values.size(); ++i) {
    if (values[i] > 255) return std::nullopt;
    addr |= values[i] << (8 * (3 - i));
  }
  uint64_t last = values.back();
  if (last >= (1ull << (8 * (5 - values.size())))) return std::nullopt;
  return static_cast<uint32_t>(addr | last);
}

bool localIPv4(uint32_t a) { return (a >> 24) == 127 || (a >> 24) == 0; }

}  // namespace

namespace {
struct BrowserAuthority {
  std::string scheme, host, port;
};

std::optional<BrowserAuthority> browserAuthorityOf(std::string_view url) {
  std::string u;
  for (char c : url)
    if (c != '\t' && c != '\n' && c != '\r') u += c;
  size_t b = 0, e = u.size();
  while (b < e && static_cast<unsigned char>(u[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(u[e - 1]) <= 0x20) --e;
  std::string_view s(u.data() + b, e - b);
  size_t colon = s.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  BrowserAuthority out;
  for (size_t i = 0; i < colon; ++i) {
    char c = s[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok) return std::nullopt;
    out.scheme += lowerAscii(c);
  }
  std::string_view rest = s.substr(colon + 1);
  const bool special = specialScheme(out.scheme);
  if (special) {
    size_t i = 0;
    if (out.scheme == "file") {
      // "file:///path" has an empty host; "file://host/path" names one.
      if (rest.size() < 2 || (rest[0] != '/' && rest[0] != '\\') || (rest[1] != '/' && rest[1] != '\\'))
        return std::nullopt;
      i = 2;
    } else {
      while (i < rest.size() && (rest[i] == '/' || rest[i] == '\\')) ++i;
    }
    rest.remove_prefix(i);
  } else {
    if (rest.substr(0, 2) != "//") return std::nullopt;
    rest.remove_prefix(2);
  }
  size_t end = 0;
  while (end < rest.size() && rest[end] != '/' && rest[end] != '?' && rest[end] != '#' &&
         !(special && rest[end] == '\\'))
    ++end;
  std::string_view authority = rest.substr(0, end);
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view hostText = authority, portText;
  if (!hostText.empty() && hostText.front() == '[') {
    size_t close = hostText.find(']');
    if (close != std::string_view::npos && close + 1 < hostText.size() && hostText[close + 1] == ':')
      portText = hostText.substr(close + 2);
    hostText = hostText.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
    out.host = narrowed(percentDecoded(hostText));
  } else {
    if (size_t c = hostText.rfind(':'); c != std::string_view::npos) {
      portText = hostText.substr(c + 1);
      hostText = hostText.substr(0, c);
    }
    out.host = narrowed(percentDecoded(hostText));
    while (!out.host.empty() && out.host.back() == '.') out.host.pop_back();
  }
  while (portText.size() > 1 && portText.front() == '0') portText.remove_prefix(1);
  out.port = std::string(portText);
  if (out.port.empty()) {
    if (out.scheme == "http" || out.scheme == "ws") out.port = "80";
    else if (out.scheme == "https" || out.scheme == "wss") out.port = "443";
    else if (out.scheme == "ftp") out.port = "21";
  }
  return out;
}
}  // namespace

std::optional<std::string> browserHostOf(std::string_view url) {
  auto a = browserAuthorityOf(url);
  if (!a) return std::nullopt;
  return a->host;
}

std::optional<std::string> browserOriginOf(std::string_view url) {
  auto a = browserAuthorityOf(url);
  if (!a || a->host.empty()) return std::nullopt;
  std::string host = a->host.find(':') != std::string::npos ? "[" + a->host + "]" : a->host;
  if (auto v4 = ipv4Of(a->host)) {
    host = std::to_string(*v4 >> 24) + "." + std::to_string((*v4 >> 16) & 255) + "." + std::to_string((*v4 >> 8) & 255) +
           "." + std::to_string(*v4 & 255);
  }
  return a->scheme + "://" + host + ":" + a->port;
}

bool isLocalHostName(std::string_view hostIn) {
  std::string host = narrowed(std::string(hostIn));
  if (!host.empty() && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  while (!host.empty() && host.back() == '.') host.pop_back();
  if (host.empty()) return false;
  if (host.find(':') != std::string::npos) {
    std::string v6 = host.substr(0, host.find('%'));
    in6_addr a{};
    if (inet_pton(AF_INET6, v6.c_str(), &a) != 1) return false;
    static const uint8_t zero[16] = {};
    if (std::memcmp(a.s6_addr, zero, 15) == 0 && (a.s6_addr[15] == 0 || a.s6_addr[15] == 1)) return true;
    // IPv4-mapped (::ffff:a.b.c.d) and the old IPv4-compatible (::a.b.c.d) forms.
    const bool mapped = std::memcmp(a.s6_addr, zero, 10) == 0 && a.s6_addr[10] == 0xff && a.s6_addr[11] == 0xff;
    const bool compatible = std::memcmp(a.s6_addr, zero, 12) == 0;
    if (mapped || compatible) {
      uint32_t v4 = (uint32_t(a.s6_addr[12]) << 24) | (uint32_t(a.s6_addr[13]) << 16) | (uint32_t(a.s6_addr[14]) << 8) |
                    a.s6_addr[15];
      return localIPv4(v4);
    }
    return false;
  }
  if (auto v4 = ipv4Of(host)) return localIPv4(*v4);
  if (host == "localhost" || (host.size() > 10 && host.compare(host.size() - 10, 10, ".localhost") == 0)) return true;
  for (const char* n : {"localhost.localdomain", "localhost6", "localhost6.localdomain6", "ip6-localhost", "ip6-loopback"})
    if (host == n) return true;
  // The machine's own name maps to a loopback address in its hosts file.
  char own[256] = {};
  if (gethostname(own, sizeof own - 1) == 0 && own[0]) {
    std::string name = narrowed(own);
    if (host == name) return true;
  }
  return false;
}

bool namesLocalHost(std::string_view url) {
  auto host = browserHostOf(url);
  return host && isLocalHostName(*host);
}

}  // namespace net

// --- names the resolver decides ----------------------------------------------------------

namespace net {

namespace {

// The addresses of this machine's interfaces, read each time (they change with networks).
bool isInterfaceAddress(const sockaddr* sa) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != sa->sa_family) continue;
    if (sa->sa_family == AF_INET)
      found = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr ==
              reinterpret_cast<const sockaddr_in*>(sa)->sin_addr.s_addr;
    else if (sa->sa_family == AF_INET6)
      found = std::memcmp(&reinterpret_cast<const sockaddr_in6*>(i->ifa_addr)->sin6_addr,
                          &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, sizeof(in6_addr)) == 0;
  }
  freeifaddrs(list);
  return found;
}

bool isLocalSockaddr(const sockaddr* sa) {
  char text[INET6_ADDRSTRLEN] = {};
  if (sa->sa_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, text, sizeof text);
  else if (sa->sa_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, text, sizeof text);
  else return false;
  return isLocalHostName(std::string(sa->sa_family == AF_INET6 ? "[" : "") + text +
                         (sa->sa_family == AF_INET6 ? "]" : "")) ||
         isInterfaceAddress(sa);
}

struct Resolved {
  HostLocality locality = HostLocality::Pending;
  double until = 0;  // monotonic seconds
  std::vector<std::function<void()>> waiting;
};

std::mutex gResolvedMutex;
std::map<std::string, Resolved>& resolvedHosts() {
  static auto* m = new std::map<std::string, Resolved>();
  return *m;
}

double monotonicSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

constexpr double kKeptSeconds = 60;
constexpr double kFailureKeptSeconds = 5;

std::atomic<uint64_t> gLookups{0};

// Any of the name's addresses on this machine makes it Local: the engine may pick any.
HostLocality resolveNow(const std::string& host, bool* failed) {
  ++gLookups;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res) {
    *failed = true;
    return HostLocality::Outside;  // not reachable by the engine either
  }
  HostLocality out = HostLocality::Outside;
  for (addrinfo* a = res; a; a = a->ai_next)
    if (a->ai_addr && isLocalSockaddr(a->ai_addr)) out = HostLocality::Local;
  freeaddrinfo(res);
  return out;
}

std::optional<std::string> addressLiteral(const std::string& host) {
  std::string h = host;
  if (!h.empty() && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  in6_addr a6{};
  if (h.find(':') != std::string::npos) {
    if (inet_pton(AF_INET6, h.substr(0, h.find('%')).c_str(), &a6) == 1) return h;
    return std::nullopt;
  }
  if (auto v4 = ipv4Of(h)) {
    in_addr a{};
    a.s_addr = htonl(*v4);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, text, sizeof text);
    return std::string(text);
  }
  return std::nullopt;
}

}  // namespace

bool isLocalAddress(const sockaddr* address) { return address && isLocalSockaddr(address); }

bool isLocalAddressLiteral(std::string_view hostIn) {
  auto literal = addressLiteral(std::string(hostIn));
  if (!literal) return false;
  if (isLocalHostName(*literal)) return true;
  sockaddr_storage ss{};
  if (literal->find(':') != std::string::npos) {
    auto* s6 = reinterpret_cast<sockaddr_in6*>(&ss);
    s6->sin6_family = AF_INET6;
    if (inet_pton(AF_INET6, literal->substr(0, literal->find('%')).c_str(), &s6->sin6_addr) != 1) return false;
  } else {
    auto* s4 = reinterpret_cast<sockaddr_in*>(&ss);
    s4->sin_family = AF_INET;
    if (inet_pton(AF_INET, literal->c_str(), &s4->sin_addr) != 1) return false;
  }
  return isInterfaceAddress(reinterpret_cast<const sockaddr*>(&ss));
}

HostLocality hostLocalityOf(std::string_view url, std::function<void()> whenKnown) {
  auto host = browserHostOf(url);
  if (!host || host->empty()) return HostLocality::Outside;
  if (isLocalHostName(*host)) return HostLocality::Local;
  if (addressLiteral(*host)) return isLocalAddressLiteral(*host) ? HostLocality::Local : HostLocality::Outside;
  const std::string name = *host;
  {
    std::lock_guard<std::mutex> lock(gResolvedMutex);
    auto& r = resolvedHosts()[name];
    if (r.locality != HostLocality::Pending && monotonicSeconds() < r.until) return r.locality;
    const bool asked = r.locality == HostLocality::Pending && !r.waiting.empty();
    r.locality = HostLocality::Pending;
    r.waiting.push_back(whenKnown ? std::move(whenKnown) : std::function<void()>([] {}));
    if (asked) return HostLocality::Pending;
  }
  gcd::async(gcd::globalQueue(), [name] {
    bool failed = false;
    HostLocality l = resolveNow(name, &failed);
    std::vector<std::function<void()>> waiting;
    {
      std::lock_guard<std::mutex> lock(gResolvedMutex);
      auto& r = resolvedHosts()[name];
      r.locality = l;
      r.until = monotonicSeconds() + (failed ? kFailureKeptSeconds : kKeptSeconds);
      waiting.swap(r.waiting);
    }
    for (auto& w : waiting) gcd::async(gcd::mainQueue(), w);
  });
  return HostLocality::Pending;
}

void forgetResolvedHosts() {
  std::lock_guard<std::mutex> lock(gResolvedMutex);
  for (auto it = resolvedHosts().begin(); it != resolvedHosts().end();)
    it = it->second.locality == HostLocality::Pending ? std::next(it) : resolvedHosts().erase(it);
}

void setResolvedHostForTesting(const std::string& name, HostLocality locality) {
  std::lock_guard<std::mutex> lock(gResolvedMutex);
  auto& r = resolvedHosts()[name];
  r.locality = locality;
  r.until = monotonicSeconds() + kKeptSeconds;
}

uint64_t resolverLookupCount() { return gLookups.load(); }

}  // namespace net
