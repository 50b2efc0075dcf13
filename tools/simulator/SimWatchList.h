#pragma once
// The server side of watch-list synchronisation: lists stored per account and list selector
// ("ErrorNo" 0 securities, 4 options), newest entry first. Function 55 adds ("Direction" 0),
// removes (1), replaces (2) or merges (3) with the "Grid" codes text ("code|type,..."); 56
// answers the stored list; 60 answers names and types of a codes text, and with "StockIndex"
// "1" the ranking rows of those codes (SimRanking), and with "MOBILECODE" and no codes the
// ranking rows of the list stored under that number (account) or of five demo shares.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Value.h"

namespace kvxsim {

struct Request;
struct Answer;

struct WatchEntry {
  std::string name, code, type;
  friend bool operator==(const WatchEntry&, const WatchEntry&) = default;
};

class WatchLists {
 public:
  // The stored list of an account ("" for requests without one) and selector.
  std::vector<WatchEntry> list(const std::string& account, const std::string& selector) const;
  void setList(const std::string& account, const std::string& selector, std::vector<WatchEntry> entries);
  // Name and type the server knows for a code (function 60 and new entries).
  void setSecurity(const std::string& code, const std::string& name, const std::string& type);
  void clear();

  bool handles(int action) const { return action == 55 || action == 56 || action == 60; }
  Answer answer(const Request& req);

 private:
  std::vector<WatchEntry> parseCodes(const std::string& codes) const;
  mutable std::mutex mu_;
  std::map<std::string, std::vector<WatchEntry>> lists_;
  std::map<std::string, std::pair<std::string, std::string>> securities_;
};

}  // namespace kvxsim
