#pragma once
// The information server's trade sign-out (function 44801), sent when an account leaves
// trading or the device's unique id logs out: an empty success for a request that names its
// "Account" or its "uniqueid", an error otherwise.
// The server's record of requests tells which accounts signed out.
namespace kvxsim {

struct Request;
struct Answer;

inline bool isPushInfoFunction(int action) { return action == 44801; }
Answer pushInfoAnswer(const Request& req);

}  // namespace kvxsim
