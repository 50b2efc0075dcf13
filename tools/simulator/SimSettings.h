#pragma once
// The settings screens' server functions:
//   41037  the push-time window of the device: "begindate" and "enddate" as four digits
//          (hours then minutes); "0800"/"2000" until the device saved one;
//   41034  saves the window of the device ("begindate", "enddate"); four digits each, a
//          start before its end, else an error; "ErrorMessage" says which;
//   48     recommends the app by text message to "StockCode": records the number and
//          answers "ErrorMessage" (success or failure alike).
// A device is told apart by "IMEI", else "uniqueid" (one shared window without either).
// The server's record of requests tells what the client sent. Thread-safe.
//
//   kvxsim::Server sim;
//   kvxsim::Settings settings(sim);            // installs the three functions
//   settings.setWindow("", "0930", "2100");    // what a 41037 answers
//   settings.setRecommendAnswer(-1, "...");    // what 48 answers next
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "SimServer.h"

namespace kvxsim {

inline constexpr const char* kSimRecommendSent = "推荐短信已发送";

class Settings {
 public:
  explicit Settings(Server& server, bool install = true);
  void install();

  // The window of a device ("" the shared one); an empty text is answered empty.
  void setWindow(const std::string& device, std::string begin, std::string end);
  std::pair<std::string, std::string> window(const std::string& device) const;
  // The 41037 answers are given under this hold name (Server::hold; "" answers at once).
  void setQueryHold(std::string name);
  // What 48 answers: an error number below 0 fails with the message.
  void setRecommendAnswer(int errorNo, std::string message);
  std::vector<std::string> recommendedNumbers() const;
  Answer answer(const Request& req);

 private:
  static std::string deviceOf(const Request& req);
  Server& server_;
  mutable std::mutex mu_;
  std::map<std::string, std::pair<std::string, std::string>> windows_;
  std::string queryHold_;
  int recommendErrorNo_ = 0;
  std::string recommendMessage_ = kSimRecommendSent;
  std::vector<std::string> numbers_;
  HandlerSet handlers_{server_};  // last: removed before the rest goes
};

}  // namespace kvxsim
