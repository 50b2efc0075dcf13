#pragma once
// The dragon-tiger screens' second HTTP client: the three requests about one brokerage
// branch, its profile ("queryRecordByShop"), a page of its history for a period
// ("queryHistoryByShop") and its synergy branches ("queryXtShop"). Unlike ZNetwork it adds
// no device or account fields (only "user" and "key" of the news settings, ZNetwork::settings),
// gives every request 10 s, and reads another envelope: a top-level "code" (0 is success:
// a number's integer part, a text's leading integer, a missing or null "code" 0) with "m",
// the message of a refusal, beside the payload.
//
// Promises:
// - The call returns at once; exactly one block runs, once, on the main queue, straight from
//   the HTTP client's completion (no further hop).
// - Success gets the whole reply object. Failure gets "m" (empty when absent) for a "code"
//   other than 0, and "errStr:" with the reason for a transport failure, the time-out, an
//   HTTP status outside 200-299, a body that is no JSON object and a "code" that is a
//   container.
// - The branch name goes into the query as a value (UTF-8 percent-encoded; an "&" or "=" in
//   it stays part of the name); the rest of the URL is used as formed. The API key reaches
//   no log in the clear.
// - No state between requests: no queue, no retry, no cancellation. Call on the main thread.
//
//   LNetWork::shareLNetWork()->getXTBussinessHallDetailTopWithTitleName(
//       name, [](bool, const ns::Dictionary& reply) { ... reply.get("data") ... },
//       [](bool, const std::string& message) { ... });
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ZNetwork.h"
#include "foundation/Value.h"
#include "net/HttpClient.h"

// How a branch reply body reads.
struct LNetReply {
  bool success = false;
  ns::Dictionary reply;  // the whole object on success
  std::string message;   // on failure
};

class LNetWork : public ns::Object {
 public:
  std::string className() const override { return "LNetWork"; }

  static std::shared_ptr<LNetWork> shareLNetWork();
  // Tests: the next shareLNetWork() makes a new instance; the time-out goes back to 10 s.
  static void resetForTests();
  // Tests: a shorter time-out, so that a silent peer is seen in well under a second.
  static void setTimeoutForTests(double seconds);

  // Adds nothing.
  static std::string JoinDeviceInfo_URL(std::string_view url) { return std::string(url); }

  void getXTBussinessHallDetailTopWithTitleName(std::string_view name, ZNetSuccessBlock succ,
                                                ZNetFailureBlock failue) const;
  void getXTBussinessHallDetailInvestDetailWithTitleName(std::string_view name, int64_t pageNo, int32_t pageSize,
                                                         int32_t dateType, ZNetSuccessBlock succ,
                                                         ZNetFailureBlock failue) const;
  void getXTBussinessDetailWithTitleName(std::string_view name, ZNetSuccessBlock succ, ZNetFailureBlock failue) const;

  // --- the pieces, for tests ---
  // The URLs of the three requests with the settings in force.
  static std::string TopURL(std::string_view name);
  static std::string InvestDetailURL(std::string_view name, int64_t pageNo, int32_t pageSize, int32_t dateType);
  static std::string XtURL(std::string_view name);
  // The GET of a URL as it is sent: no header, the time-out.
  static net::HttpClientRequest RequestFor(std::string url);
  static LNetReply ReadReply(const ns::Data& body);
};
