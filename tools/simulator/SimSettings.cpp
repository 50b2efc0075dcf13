/*
 * Answers three request actions from state kept in memory: a window per device, a hold name and
 * the outcome set for recommendations. The handlers added by install() all lead to answer(), which
 * works out the device, then switches on the action. One non-recursive mutex guards the state, so
 * code that already holds it must not call window() or setWindow().
 */
#include "SimSettings.h"

#include <cctype>

namespace kvxsim {
namespace {

bool simIsFourDigitTime(const std::string& t) {
  if (t.size() != 4) return false;
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  // The digit check above keeps std::stoi from throwing. "0960" passes it but is refused here, as
  // 60 is not below 60; so is "2400".
  return std::stoi(t.substr(0, 2)) < 24 && std::stoi(t.substr(2)) < 60;
}

}  // namespace

Settings::Settings(Server& server, bool installNow) : server_(server) {
  if (installNow) install();
}

void Settings::install() {
  for (int action : {41037, 41034, 48}) handlers_.add(action, [this](const Request& r) { return answer(r); });
}

void Settings::setWindow(const std::string& device, std::string begin, std::string end) {
  std::lock_guard<std::mutex> l(mu_);
  windows_[device] = {std::move(begin), std::move(end)};
}

std::pair<std::string, std::string> Settings::window(const std::string& device) const {
  std::lock_guard<std::mutex> l(mu_);
  auto it = windows_.find(device);
  // The default is returned without being stored, so a read never adds a device to the map.
  if (it == windows_.end()) return {"0800", "2000"};
  return it->second;
}

void Settings::setQueryHold(std::string name) {
  std::lock_guard<std::mutex> l(mu_);
  queryHold_ = std::move(name);
}

void Settings::setRecommendAnswer(int errorNo, std::string message) {
  std::lock_guard<std::mutex> l(mu_);
  recommendErrorNo_ = errorNo;
  recommendMessage_ = std::move(message);
}

std::vector<std::string> Settings::recommendedNumbers() const {
  std::lock_guard<std::mutex> l(mu_);
  return numbers_;
}

std::string Settings::deviceOf(const Request& req) {
  std::string d = req.field("IMEI");
  return d.empty() ? req.field("uniqueid") : d;
}

Answer Settings::answer(const Request& req) {
  const std::string device = deviceOf(req);
  switch (req.action) {
    case 41037: {
      auto w = window(device);
      std::string hold;
      {
        // Taken only after window() has released the same mutex; locking around both would
        // deadlock.
        std::lock_guard<std::mutex> l(mu_);
        hold = queryHold_;
      }
      return Answer::reply({{"begindate", w.first}, {"enddate", w.second}}).heldBy(std::move(hold));
    }
    case 41034: {
      const std::string begin = req.field("begindate"), end = req.field("enddate");
      if (!simIsFourDigitTime(begin) || !simIsFourDigitTime(end)) return Answer::error(-1, "推送时间格式不正确");
      // Zero-padded texts of equal length sort as times do, so comparing strings is enough. Equal
      // times are refused, and so is a window across midnight such as "2200" to "0600".
      if (begin >= end) return Answer::error(-1, "开始时间须早于结束时间");
      setWindow(device, begin, end);
      return Answer::reply({{"ErrorNo", "0"}, {"ErrorMessage", "推送时间设置成功"}});
    }
    case 48: {
      std::lock_guard<std::mutex> l(mu_);
      // Recorded before the outcome is chosen, so refused numbers are listed too.
      numbers_.push_back(req.field("StockCode"));
      if (recommendErrorNo_ < 0) return Answer::error(recommendErrorNo_, recommendMessage_);
      return Answer::reply({{"ErrorNo", "0"}, {"ErrorMessage", recommendMessage_}});
    }
    default:
      return Answer::error(-1, "no answer");
  }
}

}  // namespace kvxsim
