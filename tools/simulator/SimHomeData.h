#pragma once
// The start-up data functions beside the market menu: the home-page configuration (28001,
// "Crc" with rows of id, title and picture address and a background picture; no rows when
// the client's "Crc" is the current one), the information page address (44001), the log
// volume check of a trade account (41081), the positions of the demo ordinary account (117),
// the copy-trade registration of a mobile number (41323: -100 for one not registered) and
// the security look-up by code over the demo market (32). Thread-safe.
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kvxsim {

struct Request;
struct Answer;

// The demo ordinary trade account and its positions.
inline constexpr const char* kSimDemoAccount = "880001";
inline constexpr const char* kSimDemoMobile = "13800000000";
inline constexpr const char* kSimHomePageCrc = "HP20170322";

struct SimPosition {
  std::string code;
  int quantity = 0;
  double cost = 0;
};

class HomeData {
 public:
  HomeData();
  // Where the home page's pictures are served ("http://127.0.0.1:port"); "" by default.
  void setPictureBase(std::string base);
  void setInfoUrl(std::string url);
  // The log volume the server expects of an account (0 when none is set).
  void setLogVolume(const std::string& account, int volume);
  // A mobile number registered for copy trading, with its "BSHARE".
  void registerCopyTrade(const std::string& mobile, std::string share);
  std::vector<SimPosition> positions() const;

  bool handles(int action) const;
  Answer answer(const Request& req);

 private:
  mutable std::mutex mu_;
  std::string pictureBase_, infoUrl_;
  std::map<std::string, int> logVolumes_;
  std::map<std::string, std::string> copyTrade_;
  std::vector<SimPosition> positions_;
};

}  // namespace kvxsim
