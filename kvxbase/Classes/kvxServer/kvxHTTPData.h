#pragma once
// The page value store of the hybrid pages: named local values that pages and the
// communication layer share. The answer object (kvxNewMSParse, in the channel layer below)
// keeps tokens here as "KVXTOKEN_<kind>" through the store this library installs in it.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

class kvxHTTPData : public ns::Object {
 public:
  std::string className() const override { return "kvxHTTPData"; }

  // The shared store, made on first use.
  static std::shared_ptr<kvxHTTPData> getShareInstance();
  // Drops the shared store (tests).
  static void resetForTests();

  // Stores the value under the name; a missing value removes the name.
  void setlocalValue(std::string_view name, const std::optional<std::string>& value);
  std::optional<std::string> getlocalValue(std::string_view name) const;
  ns::Dictionary localValues() const;

 private:
  mutable std::mutex mutex_;
  ns::Dictionary local_;
};
