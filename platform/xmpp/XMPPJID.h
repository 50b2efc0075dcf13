#pragma once
// XMPP addresses: node@domain/resource, each part prepared with its stringprep profile
// (nodeprep, nameprep, resourceprep) so that equal addresses compare equal as text.
//
// Plain values: any thread.
//
//   auto jid = xmpp::XMPPJID::jidWithString("Zhang@IM.kvx/phone");  // nullopt when invalid
//   std::string bare = jid->bare();  // "zhang@im.kvx"
//   auto other = jid->jidWithNewResource("pad");
#include <optional>
#include <string>
#include <string_view>

namespace xmpp {

class XMPPJID {
 public:
  // nullopt when the text is no valid address (empty domain, a part that fails its
  // profile or is longer than 1023 bytes).
  static std::optional<XMPPJID> jidWithString(std::string_view text);
  static std::optional<XMPPJID> jidWithUser(std::string_view user, std::string_view domain, std::string_view resource);

  const std::string& user() const { return user_; }
  const std::string& domain() const { return domain_; }
  const std::string& resource() const { return resource_; }

  std::string bare() const;  // user@domain, or domain
  std::string full() const;  // bare/resource when there is a resource
  XMPPJID bareJID() const;
  std::optional<XMPPJID> jidWithNewResource(std::string_view resource) const;
  bool isBare() const { return resource_.empty(); }
  bool isFull() const { return !resource_.empty(); }

  friend bool operator==(const XMPPJID&, const XMPPJID&) = default;

  // The profiles on their own; nullopt when the text is prohibited by the profile.
  static std::optional<std::string> nodeprep(std::string_view text);
  static std::optional<std::string> nameprep(std::string_view text);
  static std::optional<std::string> resourceprep(std::string_view text);

 private:
  std::string user_, domain_, resource_;
};

}  // namespace xmpp
