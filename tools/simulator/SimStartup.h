#pragma once
// The functions the client's start-up asks for: the market menu (20190, SimMarketMenu.h),
// the analytics switch (48137), the device unique id (44802, "uniqueid"), and the rights
// and unique-login functions of the information server (41094 rights, 42020 unique-id login,
// 42004 online report), each an empty success for a request that carries what it needs.
// The server's record tells what was asked.
#include <string>

namespace kvxsim {

struct Request;
struct Answer;

// The unique id the server hands out.
inline constexpr const char* kSimUniqueId = "KVXSIMUID0000000001";

bool isStartupFunction(int action);
Answer startupAnswer(const Request& req);

}  // namespace kvxsim
