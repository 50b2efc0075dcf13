#pragma once
// A trade login: its account and token slot. The current login of each login type is kept
// here; the login screens set it, the trade head of every request reads it.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Value.h"

class kvxJYLoginInfo : public ns::Object {
 public:
  static constexpr int64_t kLoginTypeCount = 11;

  std::string className() const override { return "kvxJYLoginInfo"; }

  // The current login of the type; nullptr for a negative or unknown type or none.
  static std::shared_ptr<kvxJYLoginInfo> GetCurJYLoginInfo(int64_t type);
  // Makes the login the current one of its type (nullptr: no login of that type).
  static void SetCurJYLoginInfo(int64_t type, std::shared_ptr<kvxJYLoginInfo> info);
  static void resetForTests();

  const std::string& nsAccount() const { return nsAccount_; }
  void setNsAccount(std::string a) { nsAccount_ = std::move(a); }
  int64_t nLoginType() const { return nLoginType_; }
  void setNLoginType(int64_t t) { nLoginType_ = t; }
  void setTokenIndex(int64_t i) { tokenIndex_ = i; }
  // The slot; a stored slot outside 1 to 10 is replaced by a usable slot of the login's
  // token kind from the user record.
  int64_t GetTokenIndex();

 private:
  std::string nsAccount_;
  int64_t nLoginType_ = 0;
  int64_t tokenIndex_ = 0;
};
