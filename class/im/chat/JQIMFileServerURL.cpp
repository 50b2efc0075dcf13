#include "JQIMFileServerURL.h"

#include <optional>

#include "JQIMSDKConfig.h"
#include "foundation/Text.h"
#include "foundation/URL.h"

namespace {

std::optional<int> effectivePort(const ns::URL& u) {
  if (u.port) return u.port;
  if (ns::equalsIgnoreCase(u.scheme, "http")) return 80;
  if (ns::equalsIgnoreCase(u.scheme, "https")) return 443;
  return std::nullopt;
}

}  // namespace

bool JQIMIsFileServerURL(std::string_view url, std::string_view server) {
  auto u = ns::URL::parse(url);
  auto s = ns::URL::parse(server);
  if (!u || !s || u->host.empty() || s->host.empty()) return false;
  if (!ns::equalsIgnoreCase(u->scheme, "http") && !ns::equalsIgnoreCase(u->scheme, "https")) return false;
  if (u->user || u->password) return false;
  return ns::equalsIgnoreCase(u->scheme, s->scheme) && ns::equalsIgnoreCase(u->host, s->host) &&
         effectivePort(*u) == effectivePort(*s);
}

bool JQIMIsFileServerURL(std::string_view url) {
  const auto server = JQIMSDKConfig::shareInstance()->fileUpDownUrl();
  return server && JQIMIsFileServerURL(url, *server);
}

std::optional<std::string> JQIMFileServerPage(std::string_view path) {
  if (path.empty() || path.front() != '/') return std::nullopt;
  if (path.size() > 1 && (path[1] == '/' || path[1] == '\\')) return std::nullopt;
  std::string server = JQIMSDKConfig::shareInstance()->fileUpDownUrl().value_or("");
  while (!server.empty() && server.back() == '/') server.pop_back();
  const auto u = ns::URL::parse(server);
  if (!u || !(ns::equalsIgnoreCase(u->scheme, "http") || ns::equalsIgnoreCase(u->scheme, "https"))) return std::nullopt;
  return server + std::string(path);
}

std::string JQIMLoggableURL(std::string_view url) {
  // By hand rather than through the URL parser: an address that does not parse is masked too.
  // ASCII only, so offsets in the copy are offsets in the address.
  std::string lower(url);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::string out;
  size_t copied = 0;
  for (size_t at = lower.find("secret="); at != std::string::npos; at = lower.find("secret=", at + 7)) {
    const bool itemStart = at > 0 && (lower[at - 1] == '?' || lower[at - 1] == '&' || lower[at - 1] == ';');
    if (!itemStart) continue;
    const size_t value = at + 7;
    size_t end = lower.find_first_of("&#;", value);
    if (end == std::string::npos) end = lower.size();
    out.append(url.substr(copied, value - copied));
    out += "******";
    copied = end;
    at = end > 7 ? end - 7 : 0;
  }
  out.append(url.substr(copied));
  return out;
}
