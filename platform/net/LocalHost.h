#pragma once
// Which addresses name this machine, read as a browser reads them. A page's link text and
// the address the web engine loads can differ ("http://localhost:1\@127.0.0.1:2/" is host
// 127.0.0.1 to a strict URL parser but localhost to a browser), so checks that keep pages
// away from local servers decide on the browser's reading: tabs and newlines dropped, "\"
// as "/" in http(s), the last "@" of the authority ending the user info, the host
// percent-decoded and lower-cased, a trailing dot ignored, IPv4 in any of its numeric
// forms (2130706433, 0x7f.1, 0177.0.0.1), IPv6 in brackets.
//
// Names that resolve to this machine through DNS or the hosts file are not seen by the
// spelling checks; hostLocalityOf asks the resolver for them.
//
// The spelling checks have no state (any thread); hostLocalityOf keeps the resolver's
// answers under a lock (any thread, its callbacks on the main queue).
//
//   if (net::namesLocalHost("http://0x7f000001:8080/")) refuse();
#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace net {

// The host a browser takes from the URL (decoded, lower case, brackets of IPv6 kept off,
// trailing dots dropped); nullopt when the URL has no authority.
std::optional<std::string> browserHostOf(std::string_view url);
// "scheme://host:port" as a browser reads it (default ports filled in, IPv4 in dotted
// decimal); nullopt without a host. Two URLs of one origin give the same text.
std::optional<std::string> browserOriginOf(std::string_view url);
// "localhost" and names under it, the loopback names of the system's hosts file, 127/8,
// 0/8, ::1, :: and IPv4-mapped forms of those; IPv4 written in any numeric form.
bool isLocalHostName(std::string_view host);
// Whether the URL's host (as a browser reads it) is this machine, at any port and scheme.
bool namesLocalHost(std::string_view url);

}  // namespace net

namespace net {

// What the resolver says of a host name: one of this machine's addresses (loopback, the
// unspecified address or an address of one of its interfaces), another machine, or not
// known yet. A name that names this machine in its spelling is Local at once; an address
// literal is decided on the spot; any other name is resolved off the main thread and the
// answer kept a while (a failed resolution shortly), as browsers' private-network rules do.
enum class HostLocality { Local, Outside, Pending };
// The locality of the URL's host. For Pending, whenKnown runs on the main queue once the
// resolver answered (every caller's, each once).
HostLocality hostLocalityOf(std::string_view url, std::function<void()> whenKnown = {});
// Whether a socket address is one of this machine's (loopback, unspecified, an interface's).
bool isLocalAddress(const sockaddr* address);
// Whether an address literal (IPv4 in any numeric form, or IPv6) is one of this machine's.
bool isLocalAddressLiteral(std::string_view host);
// Forgets the answers kept (tests).
void forgetResolvedHosts();
// Tests: the answer kept for a name (a minute), as a resolver that said so would leave it;
// a rebinding name's first answer, say.
void setResolvedHostForTesting(const std::string& name, HostLocality locality);
// How many names were handed to the resolver so far (tests).
uint64_t resolverLookupCount();

}  // namespace net
