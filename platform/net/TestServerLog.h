#pragma once
// Empties the request log of a loopback test server (tools/imsim/imhttp.py's "/log/clear")
// at a moment it holds every request sent before. The request goes through the shared
// client, whose worker has dropped the transfers cancelled before it (nothing more of theirs
// goes out) by the time it sends it; the server answers once each request that reached it is
// in the log. A case that counts its requests never counts a late one of the case before.
//
// From the test thread; it blocks without turning the main queue (the answer comes on a
// global one).
//
//   net::testing::clearServerLog(server.base());  // false: the server did not answer
#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "HttpClient.h"
#include "dispatch/Queue.h"

namespace net::testing {

inline bool clearServerLog(const std::string& base) {
  constexpr double kSeconds = 30;
  HttpClientRequest r;
  r.url = base + "/log/clear";
  r.timeoutSeconds = kSeconds;
  r.useCookies = false;
  auto answer = std::make_shared<std::promise<bool>>();
  std::future<bool> cleared = answer->get_future();
  HttpCallbacks cbs;
  cbs.onComplete = [answer](const HttpResult& res) { answer->set_value(res.ok() && res.response.status == 200); };
  HttpClient::shared().start(std::move(r), std::move(cbs), gcd::globalQueue());
  return cleared.wait_for(std::chrono::duration<double>(kSeconds + 5)) == std::future_status::ready && cleared.get();
}

}  // namespace net::testing
