#pragma once
// The level-2 side of the demo servers.
//
// Rights on the information server: the rights query 41094 ("accountlist" "2|<mobile>"), the
// level-2 login 44800 (beside its "PID", for a request naming an "account"), the unique-id
// login 20250 ("ACCOUNTLIST", the accounts online elsewhere: empty in the demo), the online
// report 42004 and the receipt of a push message 20251. A granted right comes as a "grid2"
// of a title row and one row (account, code "level2", name, begin, end and update dates,
// type) with its column-index fields; every answer that went well carries a positive
// "ErrorNo" (1), because the client reads 0 as "no right". The kick-out push 20261 is sent
// by a test (Server::push with level2KickOut()).
//
// The order queue 20115 on the quote server: the 4202-byte queue record ("Grid", base64), the
// 160-byte ten levels ("Level2Bin"), the detail head ("BinData") and the price record
// ("WTAccount") of an exchange share; "ANSWERNO" "0" while the level-2 right is off.
//
//   kvxsim::Answer a = kvxsim::level2RightsAnswer(req);       // 41094, 20250, 42004, 20251
//   sim.push(20261, kvxsim::level2KickOut("请重新登录", "M1"));
#include <cstdint>
#include <string>

#include "SimMarket.h"
#include "foundation/Value.h"

namespace kvxsim {

struct Request;
struct Answer;

// The demo mobile number that holds the level-2 right.
inline constexpr const char* kSimLevel2Mobile = "13900000002";
inline constexpr size_t kSimOrderQueueSize = 4202;
inline constexpr size_t kSimPriceTenSize = 160;

bool isLevel2RightsFunction(int action);
// 41094 with "accountlist", 20250, 42004, 20251 (other requests: an error).
Answer level2RightsAnswer(const Request& req);
// The "grid2" and column-index fields of the right of a mobile number: a granting row for
// the demo number, the title row alone for any other.
ns::Dictionary level2RightFields(const std::string& mobile);
// The unsolicited kick-out: "MESSAGE" and "MESSAGEID" when not empty, "ErrorNo" 1.
Answer level2KickOut(const std::string& message, const std::string& messageId);

// The queue record of an instrument at the market's time: the best level of each side with
// its order count (up to 50 volumes summing to the level's volume), the queue times.
ns::Data orderQueueRecord(const Quote& q, int32_t hhmmss);
// The twenty levels, ask 10 .. ask 1, bid 1 .. bid 10.
ns::Data priceTenRecord(const Quote& q);
// 20115 of the market; right false: "ANSWERNO" "0" and no queue.
Answer orderQueueAnswer(const Market& market, const Request& req, bool right);

}  // namespace kvxsim
