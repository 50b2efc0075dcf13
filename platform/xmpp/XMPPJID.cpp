/*
 * Cuts address text into its parts, prepares each through libidn and makes a value only when all
 * of them pass. jidWithString does the cutting and jidWithUser the preparing, so both ways in
 * apply the same profiles. The preparing goes through prep, which answers short texts from a cache
 * of its thread and sends longer ones straight to the library. Stored parts are already prepared,
 * so copying and joining them needs no further check.
 */
#include "XMPPJID.h"

#include <stringprep.h>

#include <cctype>
#include <cstdlib>
#include <unordered_map>

namespace xmpp {

namespace {

constexpr size_t kMaxPart = 1023;

std::optional<std::string> prepUncached(const std::string& in, const char* profile) {
  char* out = nullptr;
  // The flag makes the library refuse code points that the profile leaves unassigned. On success
  // it allocates out, which has to be released with free.
  int rc = stringprep_profile(in.c_str(), &out, profile, STRINGPREP_NO_UNASSIGNED);
  if (rc != STRINGPREP_OK || !out) {
    std::free(out);
    return std::nullopt;
  }
  std::string result(out);
  std::free(out);
  // The limit is on the prepared bytes, as a profile can change the length: ß becomes ss.
  if (result.size() > kMaxPart) return std::nullopt;
  return result;
}

// Every stanza's addresses are prepared, and a stream sees the same few again and again:
// the profiles are pure functions of the text, so each thread keeps what it prepared.
enum PrepProfile { kNode, kName, kResource, kProfiles };
constexpr const char* kProfileNames[kProfiles] = {"Nodeprep", "Nameprep", "Resourceprep"};
constexpr size_t kPrepKept = 256;
constexpr size_t kPrepKeptLength = 256;  // longer texts are rare, and would make the cache large

std::optional<std::string> prep(std::string_view text, PrepProfile profile) {
  if (text.empty()) return std::string();
  // The library reads a C string: "a\0b" would be prepared as "a" and accepted.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  std::string in(text);
  if (in.size() > kPrepKeptLength) return prepUncached(in, kProfileNames[profile]);
  thread_local std::unordered_map<std::string, std::optional<std::string>> kept[kProfiles];
  auto& cache = kept[profile];
  // Refusals are kept as well, as an empty optional, so a bad text isn't prepared again either.
  if (auto it = cache.find(in); it != cache.end()) return it->second;
  auto result = prepUncached(in, kProfileNames[profile]);
  // A full cache is emptied as a whole: the 257th different text drops the 256 before it.
  if (cache.size() >= kPrepKept) cache.clear();
  cache.emplace(std::move(in), result);
  return result;
}

}  // namespace

std::optional<std::string> XMPPJID::nodeprep(std::string_view text) { return prep(text, kNode); }
std::optional<std::string> XMPPJID::resourceprep(std::string_view text) { return prep(text, kResource); }

std::optional<std::string> XMPPJID::nameprep(std::string_view text) {
  auto r = prep(text, kName);
  if (!r) return r;
  // A domain is a host name or an address literal: no characters that would let it
  // be read as something else.
  for (char c : *r) {
    // isalnum needs a value in the unsigned char range. Bytes from 0x80 up belong to UTF-8
    // sequences and pass.
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x80 && !(std::isalnum(u) || c == '-' || c == '.' || c == ':' || c == '[' || c == ']' || c == '_'))
      return std::nullopt;
  }
  return r;
}

std::optional<XMPPJID> XMPPJID::jidWithUser(std::string_view user, std::string_view domain,
                                            std::string_view resource) {
  // One final dot goes, so "example.com." equals "example.com"; a lone "." becomes empty and is
  // refused below.
  if (!domain.empty() && domain.back() == '.') domain.remove_suffix(1);
  auto u = nodeprep(user);
  auto d = nameprep(domain);
  auto r = resourceprep(resource);
  if (!u || !d || !r || d->empty()) return std::nullopt;
  XMPPJID j;
  j.user_ = std::move(*u);
  j.domain_ = std::move(*d);
  j.resource_ = std::move(*r);
  return j;
}

std::optional<XMPPJID> XMPPJID::jidWithString(std::string_view text) {
  std::string_view rest = text, resource;
  // The slash is looked for before the at sign, because a resource may hold both: "d/a@b" is
  // domain d with resource a@b.
  auto slash = rest.find('/');
  if (slash != std::string_view::npos) {
    resource = rest.substr(slash + 1);
    rest = rest.substr(0, slash);
    // Refused here, since jidWithUser takes an empty resource as a bare address and couldn't tell
    // "a@d/" from "a@d".
    if (resource.empty()) return std::nullopt;
  }
  std::string_view user;
  auto at = rest.find('@');
  if (at != std::string_view::npos) {
    user = rest.substr(0, at);
    rest = rest.substr(at + 1);
    if (user.empty()) return std::nullopt;
  }
  return jidWithUser(user, rest, resource);
}

std::string XMPPJID::bare() const { return user_.empty() ? domain_ : user_ + "@" + domain_; }

std::string XMPPJID::full() const { return resource_.empty() ? bare() : bare() + "/" + resource_; }

XMPPJID XMPPJID::bareJID() const {
  XMPPJID j = *this;
  j.resource_.clear();
  return j;
}

std::optional<XMPPJID> XMPPJID::jidWithNewResource(std::string_view resource) const {
  auto r = resourceprep(resource);
  if (!r) return std::nullopt;
  XMPPJID j = *this;
  j.resource_ = std::move(*r);
  return j;
}

}  // namespace xmpp
