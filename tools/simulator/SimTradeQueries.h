#pragma once
// The demo customers' query lists and the withdraw, over TradeAccounts' sessions:
//   113 / 152        today's orders less the withdrawn / the open ones: "ContactIndex",
//                    "DrawIndex", "AccountIndex", "MARKETINDEX", "StockCodeIndex" and the
//                    lost-order check's "DirectionIndex", "VolumeIndex";
//   114              today's trades (of the last session begun); 116 funds; 117 positions ("YKIndex");
//   115 / 121        past trades / the delivery list (with amounts and fees), 5018 / 389
//                    past orders, 125 the fund flow: the ledger's fills and unfilled orders
//                    of the sessions before the last begun, and before them the demo
//                    account's earlier trading days (each holding bought at its cost), within
//                    "BeginDate".."EndDate" (yyyyMMdd, China Standard Time), newest first;
//   122              shareholder accounts;
//   120              withdraws the order of "CommBatchEntrustInfo" (",account,order;"): its
//                    held-back money or shares come back;
//   402 / 403        the credit account's funds and positions ("YKIndex"; its orders,
//                    404, are TradeBank's);
//   387 / 385        the quoted repo orders ("ContactIndex", "DateIndex", "DrawIndex");
//                    385 with "Direction" 1 withdraws the open one of "ContactID" (its
//                    money comes back), with another direction it answers a plain message;
//   179 / 347        the transfer-system account's orders of today ("action_in" 1: the open
//                    ones) / its trades; 198 withdraws an open one of "ContactID";
//   other lists      (repo 388 and the rest) answer the header row only; 383 and 384
//                    answer a plain message.
// Lists come in windows: "StartPos" 0 (or 1) gives the header row and the first
// "MaxCount" records, a start S > 1 the records from S (1-based) without header; the answer's
// "MaxCount" is the number of records. Every request needs a live session.
//
//   kvxsim::TradeAccounts accounts(sim);
//   kvxsim::TradeQueries queries(sim, accounts);
#include <string>
#include <vector>

#include "SimServer.h"
#include "SimTradeAccounts.h"

namespace kvxsim {

// One window of a list (see above): the header row only on the first one, "MaxCount" the
// number of records.
ns::Dictionary simListWindow(const Request& req, const std::vector<std::string>& header,
                             const std::vector<std::vector<std::string>>& rows);

// yyyyMMdd (China Standard Time) of the n-th trading day before today (0: today; a negative
// n: after it), on the exchange's calendar (Market::isTradingDay): the day before the first
// one after a holiday is the last one before it. From another day (yyyyMMdd) when one is given.
std::string simTradingDayBack(int n, int32_t from = 0);

// The bank-securities transfers of a customer (127, the credit 411 and 426), newest first:
// the date and time each was made lead; a range ("BeginDate".."EndDate", or the bank history's
// "BANKBEGINDATE".."BANKENDDATE", yyyyMMdd) chooses the days.
ns::Dictionary simTransferFlow(const Request& req, const SimCustomer& c);

class TradeQueries {
 public:
  TradeQueries(Server& server, TradeAccounts& accounts);

  static const char* kHelp;
  // Two open demo orders of the ordinary account (a buy holding back its money, a sell
  // holding back its shares), so the withdraw list has something to show: day orders of the
  // session given (by default the last begun, so they have lapsed outside trading hours;
  // simOrderSession(): open until the coming session's close).
  static void seedOpenOrders(TradeAccounts& accounts, int32_t session = simLastSession());
  // Two holdings of the credit account, one in profit and one in loss, for its positions list.
  static void seedCreditHoldings(TradeAccounts& accounts);

  Answer answer(const Request& req);

 private:

  TradeAccounts& accounts_;
  HandlerSet handlers_;
};

}  // namespace kvxsim
