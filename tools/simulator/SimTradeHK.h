#pragma once
// The demo customers' Hong Kong connect trading, over TradeAccounts' sessions:
//   5100 / 5101  stock and account information of a buy / sell: "MaxQty", the exchange
//                rate ("BuyRate"/"SellRate"), the trading unit ("BuyUnit"/"SellUnit"; 1 for
//                odd shares, "ENTRUSTTYPE" 1), "fundtitle"/"usable", "currentTime" (the
//                market clock) and the exchange's price bands in "Grid" ("pricestepindex",
//                "uppriceindex", "downpriceindex");
//   5112         the buy maximum at "Price";
//   5106         the connect holdings, held and usable ("StockCodeIndex", "StockNameIndex");
//   5102         an order ("answerno"): a marketable one (a buy at the best ask or above, a
//                sell at the best bid or below) trades at once at that price and changes
//                funds (at the buy or sell rate) and holdings; any other stays open with its
//                money or shares held back. Outside the connect's sessions (9:30-12:00,
//                13:00-16:00 of the trading days) every order stays open so and meets the
//                market at its next minute of trading, as the exchange shares' do.
// The price bands are the demo market's tick table, on which its Hong Kong books lie.
// The connect accounts: "HKACCOUNT" is the customer's HK shareholder account, "HKSZACCOUNT"
// the same number with "S" for its first letter. Thread-safe (TradeAccounts' lock).
//
//   kvxsim::TradeAccounts accounts(sim);
//   kvxsim::TradeHK hk(sim, accounts, kvxsim::Market::demo());
#include <string>
#include <vector>

#include "SimMarket.h"
#include "SimServer.h"
#include "SimTradeAccounts.h"

namespace kvxsim {

// One price band of the exchange: lower bound, upper bound, tick (texts in currency units).
struct SimHKBand {
  const char* from;
  const char* to;
  const char* tick;
};

class TradeHK {
 public:
  TradeHK(Server& server, TradeAccounts& accounts, Market& market);
  ~TradeHK();
  TradeHK(const TradeHK&) = delete;
  TradeHK& operator=(const TradeHK&) = delete;

  static const char* kHelp;
  static const std::vector<SimHKBand>& bands();
  // The exchange rate of buys and of sells (renminbi per Hong Kong dollar).
  static constexpr const char* kBuyRate = "0.8800";
  static constexpr const char* kSellRate = "0.8600";
  // Connect orders are day orders of a session that closes at 16:00.
  static constexpr int kCloseMinute = 16 * 60;
  // The connect accounts of a customer: type and account, "" when it has none.
  static std::string accountOf(const SimCustomer& c, const std::string& type);
  // The login's "AccountList" lines of the connect accounts.
  static std::string accountListLines(const SimCustomer& c);
  // Connect holdings of the ordinary demo account (1000 and an odd 150 of 00801, 500 of 00802).
  static void seedHoldings(TradeAccounts& accounts);

  Answer answer(const Request& req);

 private:
  Answer info(const Request& req, SimCustomer& c);
  Answer order(const Request& req, SimCustomer& c);
  Answer holdings(const Request& req, SimCustomer& c);
  // Shares of a code the connect holdings can still sell: held less what open sells hold back.
  static long long sellable(const SimCustomer& c, const std::string& code);
  long long buyMaximum(const SimCustomer& c, const Instrument& i, double price, bool oddShares) const;
  // Books a fill of the order at the price on the day: the fill, the holding and the money.
  static void book(SimCustomer& c, const SimOrder& o, double deal, int decimals, std::string day);
  // Meets the market with the connect orders that rested until a minute now come.
  void openResting(SimCustomer& c);

  TradeAccounts& accounts_;
  Market& market_;
  int nextOrder_ = 7001;
  LedgerParts ledger_{accounts_};
  RestingOpener opener_{accounts_, "HK", [this](SimCustomer& c) { openResting(c); }};
  HandlerSet handlers_;  // last: removed before the rest goes
};

}  // namespace kvxsim
