#pragma once
// The demo ordinary customer's transfer-system trading, over TradeAccounts' sessions: two
// transfer-system securities (market "SB", account type "SBACCOUNT": 430001 priced by
// market makers, 830001 by auction) that 5061, 33 and 150/151 then know, the customer's
// transfer-system shareholder account and holding, and
//   5124  the transfer type of a code ("TransTypeIndex"; one row per type record);
//   199   the demo quote intentions ("YXMMLB" OB/OS/HB/HS, "StockCode"; empty: all);
//   178   a priced order ("PriceType" "a" limit, "b" fixed price, "c" agreed trade answering
//         the demo offer of 430001 (agreement kSimSbOfferNo, seat kSimSbOfferSeat), "d"
//         mutual confirmation with "oppclientno", "CONFERNO" and "OPPOSEATNO"; others
//         refused) that fills at once at its price: funds, holdings and the day's fills change; what
//         was bought today sells from the next trading day (simSellable). Outside the sessions
//         it stays open (已报) with its money or shares held back, withdrawable (198), and
//         fills at its price at the next minute of trading; unfilled at the close it lapses.
// Thread-safe under TradeAccounts' customer lock.
//
//   kvxsim::TradeAccounts accounts(sim);
//   kvxsim::TradeSpecial special(sim, accounts);
#include <string>

#include "SimServer.h"
#include "SimTradeAccounts.h"

namespace kvxsim {

inline constexpr const char* kSimSbOfferNo = "2024001";
inline constexpr const char* kSimSbOfferSeat = "0023";

class TradeSpecial {
 public:
  TradeSpecial(Server& server, TradeAccounts& accounts);
  static const char* kHelp;
  Answer answer(const Request& req);

 private:
  Answer order(const Request& req, SimCustomer& c);
  Answer intentions(const Request& req) const;
  // Books an order filled at its price on the day: funds, the holding and the day's fill.
  static void book(SimCustomer& c, const SimOrder& o, std::string day);
  // Fills the orders that rested until a minute now come.
  void openResting(SimCustomer& c);
  TradeAccounts& accounts_;
  int nextOrder_ = 5001;
  LedgerParts ledger_{accounts_};
  RestingOpener opener_{accounts_, "Special", [this](SimCustomer& c) { openResting(c); }};
  HandlerSet handlers_;
};

}  // namespace kvxsim
