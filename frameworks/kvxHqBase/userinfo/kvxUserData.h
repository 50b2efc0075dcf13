#pragma once
// The device user record: for now its token table, 11 token kinds by 11 slots, where the
// trade channel finds the session token of a request's slot and stores the refreshed one.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/Value.h"

class kvxUserData : public ns::Object {
 public:
  static constexpr uint64_t kMaxTokenIndex = 10;

  std::string className() const override { return "kvxUserData"; }
  static std::shared_ptr<kvxUserData> getShareClass();
  static void resetForTests();

  // The stored token; "" when kind or slot is above 10 or nothing is stored there.
  std::string getAccountTokenOfKind(uint64_t kind, uint64_t index) const;
  // Replaces the token when kind and slot are both at most 10; otherwise nothing.
  void setAccountToken(const std::string& token, uint64_t kind, uint64_t index);
  // A slot of the kind a new login may use: the first empty slot from 1 on, else 1.
  int64_t getCanUseTokenOfKind(uint64_t kind) const;

 private:
  mutable std::mutex mutex_;
  std::array<std::array<std::string, kMaxTokenIndex + 1>, kMaxTokenIndex + 1> tokens_;
};
