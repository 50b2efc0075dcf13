#pragma once
// The account-opening pages of the demo, on the simulator's HTTP routes:
//   /khweb/index.htm    the start page: one row for each native action link ("http://action:"
//                       10051 type 0 and 1, 10050 type 1 and 0 with a host address ending in
//                       "?", 20001, 20003, 3413, an unlisted number, links without "?" or
//                       "="), links to the title pages, and the page functions the app calls
//                       (getImage, getImageByOCR, kvxqrcodescanresult, functionNotFund,
//                       getAllFunctionNo, contactService), each showing what it got on the
//                       page and reporting it by a GET of
//                       "/khweb/call?fn=<name>&n=<argument count>&a0=...&len0=..." (texts
//                       over 64 characters cut there; lenN their whole length)
//   /khweb/title10.htm, /khweb/title11.htm   pages titled with 10 and 11 characters
//   /m/wx/              the reward page (whatever the fragment)
// That start page is the link test of the tests. The brokerage's own flow (what the demo
// serves, AccountOpeningSite::Brokerage) has at /khweb/index.htm the identity step instead,
// then /khweb/idcard.htm (both ID-card sides through 10051, the pictures and the read
// fields shown by getImage and getImageByOCR), /khweb/witness.htm (the video witness through
// 10050, its verdict by kvxqrcodescanresult) and /khweb/result.htm (the application sent;
// 20001 for the reward, 3413 to close); the same page functions, none printing its calls.
// Every request is in the routes' record. Thread-safe (nothing kept of its own).
//
//   kvxsim::Server sim;
//   kvxsim::AccountOpeningPages pages(sim);
//   sim.start();   // the client loads http://<sim.address()>/khweb/index.htm
//   sim.httpRoutes().requests(kvxsim::kSimKhCallPath)   // the page functions called
#include <string>

#include "SimHttpRoutes.h"
#include "SimServer.h"

namespace kvxsim {

inline constexpr const char* kSimKhIndexPath = "/khweb/index.htm";
inline constexpr const char* kSimKhCallPath = "/khweb/call";
inline constexpr const char* kSimKhTitle10 = "开户资料填写与确认页";   // 10 characters
inline constexpr const char* kSimKhTitle11 = "开户资料填写与确认页面";  // 11 characters
inline constexpr const char* kSimKhIndexTitle = "网上开户";
inline constexpr const char* kSimKhRewardTitle = "领取开户奖励";
inline constexpr const char* kSimKhIdCardPath = "/khweb/idcard.htm";
inline constexpr const char* kSimKhWitnessPath = "/khweb/witness.htm";
inline constexpr const char* kSimKhResultPath = "/khweb/result.htm";

enum class AccountOpeningSite { LinkTest, Brokerage };

class AccountOpeningPages {
 public:
  explicit AccountOpeningPages(Server& server, AccountOpeningSite site = AccountOpeningSite::LinkTest);
  // The page texts (for tests that load them as HTML).
  static std::string indexPage();
  static std::string titlePage(const std::string& title);
  static std::string rewardPage();
  // The brokerage's flow: its step pages by path ("" for another path).
  static std::string flowPage(const std::string& path);

 private:
  HttpRouteSet routes_;
};

}  // namespace kvxsim
