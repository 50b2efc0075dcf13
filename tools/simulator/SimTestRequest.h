#pragma once
// Test helpers: a request as the server's frame decoder hands it to a service, and a field of
// the service's answer.
#include <string>
#include <utility>

#include "SimServer.h"
#include "SimTradeAccounts.h"
#include "foundation/Value.h"

namespace kvxsim {

inline Request simRequest(int action, ns::Dictionary fields = {}) {
  Request r;
  r.action = action;
  r.fields = std::move(fields);
  return r;
}

// A field of an answer as text; empty when it is missing.
inline std::string simField(const Answer& a, const char* name) {
  const ns::Value* v = a.fields.find(name);
  return v ? v->stringValue() : std::string();
}

// Logs the ordinary demo account in; its session token.
inline std::string simLogInDemo(TradeAccounts& accounts) {
  accounts.answer(simRequest(100, {{"account", kSimPtAccount}, {"password", kSimTradePassword}, {"accounttype", "ZJACCOUNT"}}));
  return accounts.tokenOf(kSimPtAccount);
}

}  // namespace kvxsim
