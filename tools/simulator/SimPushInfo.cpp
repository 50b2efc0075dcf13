#include "SimPushInfo.h"

#include "SimServer.h"

namespace kvxsim {

Answer pushInfoAnswer(const Request& req) {
  // The trade sign-out names the account; the unique-id logout its unique id.
  const ns::Value* account = req.fields.find("Account");
  const ns::Value* unique = req.fields.find("uniqueid");
  if ((!account || account->stringValue().empty()) && (!unique || unique->stringValue().empty()))
    return Answer::error(-1, "no account");
  return Answer::reply({});
}

}  // namespace kvxsim
