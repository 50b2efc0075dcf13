#pragma once
// The video-witness queue service of the demo, on the simulator's HTTP routes, and the room
// server its room assignments name.
//   /witness/...;jsessionid=ID?funcNo=N&...   (any path under /witness/, the session id as a
//                                              path parameter, the query right after "?")
//   501301  line up / position: the next answer of the line-up script for that "user_id",
//           in turn (the last one repeats); rows carry "staff_exist", "queue_location" and,
//           at position 0, "server_roomNo" "127.0.0.1:<room port>:<room>"
//   501302  leave the queue: "flag" "true"; the user's script starts again at its first answer
//   501303  a step of the witness ("step_desc"): "flag" "true"
// Answers are JSON objects with "error_no" (text "0"), "error_info" and "results", unless a
// scripted answer says otherwise (error numbers as number or text, no "error_no", no rows,
// a body that is not JSON, HTTP 500). Every request is recorded with its function number,
// session id and decoded query.
// The room server is a TCP listener on loopback: it accepts the video kit's connections,
// records the lines they write ("LOGIN user10001", "ENTER 3012", ...) and can close them
// (a link lost). Thread-safe.
//
//   kvxsim::Server sim;
//   kvxsim::WitnessQueue queue(sim);
//   queue.setLineUpScript({kvxsim::WitnessReply::noStaff(), kvxsim::WitnessReply::position(3),
//                          kvxsim::WitnessReply::room("3012")});
//   sim.start();   // host "http://" + sim.address() + "/witness/queue;jsessionid=S1?"
//   queue.waitForRequests(3, 5s, "501301");
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "SimHttpRoutes.h"
#include "SimMarket.h"
#include "SimServer.h"

namespace kvxsim {

inline constexpr const char* kSimWitnessPath = "/witness/queue";
inline constexpr const char* kSimWitnessPrefix = "/witness/";
inline constexpr const char* kSimWitnessServiceHoursInfo =
    "当前不在视频见证服务时间（交易日 9:00-16:00），请在服务时间内再来";

// One scripted answer.
struct WitnessReply {
  enum class Kind {
    Row,           // "error_no" "0" and one row
    Error,         // "error_no" (number, or text when errorAsText) and "error_info"
    NoErrorNo,     // one row, no "error_no"
    EmptyResults,  // "error_no" 0 and an empty "results"
    NotJson,       // status 200, a body that is not JSON
    Status500,     // status 500 with a body that is JSON with a row
  };
  Kind kind = Kind::Row;
  std::string staffExist = "true";
  int64_t queueLocation = 0;
  // "server_roomNo": absent when neither is set; roomOnServer gives "127.0.0.1:<port>:<room>".
  std::optional<std::string> roomOnServer;
  std::optional<std::string> serverRoomNo;  // verbatim
  int64_t errorNo = 0;
  bool errorAsText = false;
  std::string errorInfo;
  std::string flag = "true";  // rows of 501302 and 501303
  std::string hold;  // the reply waits while a test holds this name (Server::hold)

  static WitnessReply noStaff();
  static WitnessReply position(int64_t n);
  static WitnessReply room(std::string roomNumber);       // on this room server
  static WitnessReply roomAt(std::string serverRoomNo);   // as written
  static WitnessReply turnWithoutRoom();                  // position 0, no "server_roomNo"
  static WitnessReply error(int64_t number, std::string info, bool asText = false);
  static WitnessReply of(Kind kind);
};

struct WitnessRequest {
  std::string funcNo;
  std::string jsessionid;  // the path parameter as written
  std::string path;        // up to ";"
  std::vector<std::pair<std::string, std::string>> query;
  std::string value(const std::string& name) const;
};

class WitnessQueue {
 public:
  explicit WitnessQueue(Server& server);
  ~WitnessQueue();
  WitnessQueue(const WitnessQueue&) = delete;
  WitnessQueue& operator=(const WitnessQueue&) = delete;

  // The demo's line-up: no agent for a moment, positions 3, 2 and 1, waiting for the agent,
  // then room 3012 on this room server.
  static std::vector<WitnessReply> demoScript();
  void setLineUpScript(std::vector<WitnessReply> script);
  void setCancelReply(WitnessReply reply);
  void setStepReply(WitnessReply reply);
  // Agents only within the service hours the account-opening page states (trading days
  // 9:00-16:00 on the market's clock): a line-up outside them is answered with kSimWitnessServiceHoursInfo.
  // Without it (tests' queues) agents are there at any hour.
  void keepServiceHours(const Market& market);
  static bool inServiceHours(const MarketTime& t);

  std::vector<WitnessRequest> requests(const std::string& funcNo = {}) const;
  bool waitForRequests(size_t n, std::chrono::milliseconds limit, const std::string& funcNo = {}) const;
  // The "step_desc" values of the 501303 requests, in order.
  std::vector<std::string> steps() const;
  void clearRecord();

  // The room server.
  uint16_t roomPort() const;
  std::string roomAddress(const std::string& room) const;
  std::vector<std::string> roomLines() const;
  bool waitForRoomLines(size_t n, std::chrono::milliseconds limit) const;
  size_t roomConnectionCount() const;
  // Closes every room connection (the kit sees its link closed).
  void closeRoomConnections();

 private:
  HttpReply answer(const HttpRequest& request);
  HttpReply render(const WitnessReply& r, bool lineUp) const;
  struct Room;
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::vector<WitnessReply> lineUp_;
  WitnessReply cancel_, step_;
  const Market* hours_ = nullptr;
  std::map<std::string, size_t> next_;  // per user_id
  std::vector<WitnessRequest> record_;
  std::unique_ptr<Room> room_;
  HttpRouteSet routes_;  // last: removed before the rest goes
};

}  // namespace kvxsim
