#pragma once
// The messaging engine's flat key/value configuration file: each child of the root carries
// the attributes "key" and "value".
// Keeps no state: any thread.
// Example:
//   ns::Dictionary conf = JQIMXmlHelper::parseXmlToDictionary(configPath);
//   std::string domain = conf.get("xmppDomain").stringValue();
#include <optional>
#include <string>

#include "foundation/Value.h"

class JQIMXmlHelper {
 public:
  // Empty on any failure (one log line); an empty path touches nothing.
  static ns::Dictionary parseXmlToDictionary(const std::optional<std::string>& path);
};
