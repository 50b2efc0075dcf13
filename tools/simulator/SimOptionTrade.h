#pragma once
// The options trade functions of the demo options account (requests carry "tokentype" "8"
// and the options session's "Token"; TradeAccounts checks the session and hands the customer):
//   5402  contract information: "type" 1 the underlyings ("Grid2", "STOCKNAMEINDEX",
//         "STOCKCODEINDEX"); 2 the expiry dates of "StockCode" ("Grid" with the underlying's
//         name at "StockNameIndex", "Grid2" dates yyyymmdd); 3 the strikes of "StockCode",
//         "ExerciseDate" and "optiontype" ("Grid2"); 4 the contract of a strike ("Grid" with
//         "OPTIONCODEINDEX", "OPTIONNAMEINDEX", "WTAccountTypeIndex", "LastPriceIndex",
//         "OPTIONUNITINDEX", "REMINDMSGINDEX", "outofpriceIndex", "StockNameIndex"); no type:
//         the contract of "optionCode" (the lookup columns, with its underlying, type, strike,
//         expiry, account type and the underlying's latest price at "UnderlyingPriceIndex");
//         strikes have four decimals, as prices;
//   5406  the usable quantity ("ANSWERNO") from the account's funds for a buy to open, a
//         fixed margin allowance for a sell to open, the held quantity for a close ("octype"
//         "C") or an exercise ("X");
//   5404  an order: it fills at once at its price, a limit across the book (and a market
//         type) at the book's best price, and changes the account's funds, option holdings,
//         orders and fills; outside the sessions (the demo market's clock) it stays open
//         (已报) with a buy's money and a close's position held back and fills so at the next
//         minute of trading, at that minute's book; unfilled at the close it lapses; an
//         exercise ("octype" "X") is taken on the contract's exercise day (its expiry, 09:15
//         to 15:30; refused with the day at any other moment) as an open request ("已报")
//         that holds the long position (and a call's strike money) back and settles at the
//         strike once that trading day is over; refusals for an unknown contract, no
//         quantity, a limit price of 0 or outside the contract's limits, too little money or
//         position;
//   5411 / 5410  option holdings by "optionside" ("0" long, "1" short, "2" covered; none:
//         every side): "Grid" with the side, held and usable quantities, cost, last price,
//         profit, kind (认购/认沽) and exchange (沪市/深市) in words, then, past
//         "HideSegmentIndex", the codes "OPTIONTYPEINDEX" ("C"/"P") and "wtaccounttype";
//         "OPTIONCODEINDEX", "OPTIONNAMEINDEX";
//   5456  exercisable positions (the long ones), the same columns;
//   5412 / 5413  today's options orders / fills ("octype" "X": exercises only), oldest first, in windows ("StartPos",
//         "MaxCount"): contract name, what it did (买入开仓, 卖出平仓, 备兑开仓, 行权 ...),
//         price (four decimals), quantity, status or value, time, order number, contract
//         code, account;
//   33    (with "NewMarketNo" 24832 or a chain code) a contract's quote: "Title", "Volume"
//         (price decimals), "Price", "ContactID" (the best price on the other side), "buysell";
//         the book is the demo market's quote of the contract, as the detail screen's.
#include <cstdint>
#include <string>

#include "SimServer.h"

namespace kvxsim {

struct SimCustomer;
struct SimOrder;

// The exchange account type of an underlying's contracts ("SHACCOUNT", "SZACCOUNT").
std::string simOptionAccountType(const std::string& underlying);
bool simIsOptionQuote(const Request& req);
Answer simOptionQuote(const Request& req);
Answer simOptionInfo(const Request& req);
Answer simOptionUsable(const Request& req, SimCustomer& c);
Answer simOptionHoldings(const Request& req, SimCustomer& c);
Answer simOptionExercisable(const Request& req, SimCustomer& c);
// The demo options account's starting positions (a long call, a short put, a covered call)
// and the day's orders so far: the long call's filled opening buy and a withdrawn order.
void simSeedOptionHoldings(SimCustomer& c);
Answer simOptionTodayOrders(const Request& req, SimCustomer& c);
Answer simOptionTodayFills(const Request& req, SimCustomer& c);
Answer simOptionOrder(const Request& req, SimCustomer& c, uint64_t& nextOrder);
// What an open options order holds back of the money: an opening or closing buy its price's
// worth; nothing for a sell or an exercise.
double simOptionHeld(const SimOrder& o);
// Meets the market with the options orders that rested until a minute of the demo market's
// clock now come: each fills there as one placed then would.
void simOptionOpenResting(SimCustomer& c);
// Settles the contracts whose exercise day is over (their exercises at the strike, every
// other lot lapsed): the money in the options account, a call's underlying in the securities
// account it is opened on (linked; none: in the options account itself).
void simSettleOptionExpiries(SimCustomer& c, SimCustomer* linked);
// What an options fill moved of the money: a buy's premium paid, a sell's taken; nothing
// for an exercise (its underlying's side carries the strike).
double simOptionDealMoney(const std::string& side, const std::string& price, const std::string& amount);
// The name a contract had on a day (yyyymmdd), its expiry included; "" for no contract.
std::string simOptionName(const std::string& code, int32_t day);
// What an options order or fill did, in words (买入开仓, 卖出平仓, 行权 ...).
std::string simOptionDealText(const std::string& side);

}  // namespace kvxsim
