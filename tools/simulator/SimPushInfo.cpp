#include "SimPushInfo.h"

#include "SimServer.h"

namespace kvxsim {

Answer pushInfoAnswer(const Request& req) {
  const ns::Value* account = req.fields.find("Account");
  if (!account || account->stringValue().empty()) return Answer::error(-1, "no account");
  return Answer::reply({});
}

}  // namespace kvxsim
