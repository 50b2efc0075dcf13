#pragma once
// The quote server's security look-ups and the information server's mobile verification:
//   32     search: the demo securities whose code, name or pinyin initials contain
//          "StockCode" (Latin letters in any case), at most 50; "NewMarketNo" 24832 keeps
//          the stock options, anything else the rest. "BinData" code|name|..., the kinds in
//          "NewMarketNo", "StockProp" and "CommMode" one per result.
//   20191  hot stocks: a header row and ten rows "名称|代码|最新" (names as "S.name"),
//          their kinds in "NewMarketNo". With a "StockCode": the component list of
//          SimIndexComponents.h, as is 20192.
//   41059  the whole code table: "Grid" rows Market|Code|NAME|PYJC, "BinData" rows
//          Market|OrderID, "ENDDATE" the table's date.
//   41056  the changes dated after "BeginDate" (setChanges): "Grid" rows with a fifth
//          field, the flag (3: gone), "BinData" rows Market|OrderID|flag (2: gone).
//   44050  a text-message code for "MobileCode" (11 digits), the fixed demo code; the
//          answer carries no "checkkey": the code is checked here.
//   44051  verification: "MobileCode" and "Checkkey" must be the number a code went to
//          and that code; without "Checkkey" (the automatic login) a number verified
//          before is accepted, and so is any number unless setTrustUnknownNumbers(false).
// Thread-safe; the handlers go with the object.
//
//   kvxsim::Server sim;
//   kvxsim::StockSearch search(sim);
//   search.setChanges({{"20170401", {"4353|600999|新股|XG|1"}, {}}});
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "SimServer.h"

namespace kvxsim {

inline constexpr const char* kSimCodeTableDate = "20170322";
inline constexpr const char* kSimDemoSmsCode = "123456";
// The change of the code table that gave the growth board and the ETFs their own kinds (they
// had the B shares' and the small and medium board's) and added the B shares: a table kept
// from before takes it at its next start.
inline constexpr const char* kSimBoardKindsDate = "20261231";

struct CodeTableChange {
  std::string date;                      // yyyymmdd
  std::vector<std::string> codeRows;     // Market|Code|NAME|PYJC|flag
  std::vector<std::string> marketRows;   // Market|OrderID|flag
};

class StockSearch {
 public:
  explicit StockSearch(Server& server);

  // The rows of the full table (Market|Code|NAME|PYJC) and markets (Market|OrderID).
  static std::vector<std::string> codeTableRows();
  static std::vector<std::string> marketTableRows();
  // The changes a kept table gets by default (the growth board's kind, the B shares).
  static std::vector<CodeTableChange> demoChanges();

  void setChanges(std::vector<CodeTableChange> changes);
  // 41059 answers these fields instead of the demo table (nullopt: the demo table).
  void setFullAnswer(std::optional<ns::Dictionary> fields);
  // 44050 and 44051 answer this error (nullopt: none).
  void setCodeError(std::optional<std::pair<int, std::string>> e);
  void setVerifyError(std::optional<std::pair<int, std::string>> e);
  void setTrustUnknownNumbers(bool on);
  // The number the last code was sent to ("" when none).
  std::string lastCodeNumber() const;

  Answer answer(const Request& req);

 private:
  Answer search(const Request& req) const;
  Answer hotStocks() const;
  Answer fullTable() const;
  Answer changes(const Request& req) const;
  Answer sendCode(const Request& req);
  Answer verify(const Request& req);

  mutable std::mutex mu_;
  std::vector<CodeTableChange> changes_;
  std::optional<ns::Dictionary> fullAnswer_;
  std::optional<std::pair<int, std::string>> codeError_, verifyError_;
  bool trustUnknown_ = true;
  std::string lastCodeNumber_;
  std::set<std::string> codesSent_, verified_;
  HandlerSet handlers_;  // last: removed before the rest goes
};

}  // namespace kvxsim
