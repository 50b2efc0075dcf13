#pragma once
// The demo customers' bank-securities transfers, password changes and the credit withdraws,
// over TradeAccounts' sessions:
//   126 / 425 / 345 / 5431  a transfer ("BANKDIRECTION" 0 bank to securities, 1 back; the
//                           option form's "Trans_Type" 1/2) moves money between the bank and
//                           the fund account, checking the trade password and the bank or fund
//                           password the bank's flag asks ("3"/"4" in, "1"/"2" out);
//   128 / 427 / 346 / 5440  the bank balance as the answer's message ("5"/"6" passwords);
//   344                     an internal transfer between two fund accounts;
//   194                     the funds per fund account, bank and currency ("AVAILABLEINDEX",
//                           "FUNDACCOUNTINDEX", "CURRENCYINDEX", "BANKNAMEINDEX");
//   406                     the credit account's available funds ("ZJKYINDEX");
//   112 / 432               a password change ("PASSWORDTYPE" 2 trade, 1 fund, 0 communication);
//                           the old password then fails;
//   404 / 413               the credit account's orders / collateral transfers ("ContactIndex",
//                           "AccountIndex"); 401 / 431 withdraws one of "CommBatchEntrustInfo".
// Demo bank password kSimBankPassword, fund password the trade password until changed.
// Thread-safe: everything runs under TradeAccounts' customer lock or this object's own.
//
//   kvxsim::TradeAccounts accounts(sim);
//   kvxsim::TradeQueries queries(sim, accounts);
//   kvxsim::TradeBank bank(sim, accounts);   // after the queries: it answers 194 itself
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "SimServer.h"
#include "SimTradeAccounts.h"

namespace kvxsim {

inline constexpr const char* kSimBankPassword = "123456";

struct SimBank {
  std::string code, name, currencyCode, currency, flag;
};

class TradeBank {
 public:
  TradeBank(Server& server, TradeAccounts& accounts);

  static const char* kHelp;
  // The banks of the login answers' grid, in its order.
  static const std::vector<SimBank>& banks();
  // The bank grid of a login answer (bank code, name, currency code, currency, flag).
  static std::string LoginGrid();
  // An open order and an open collateral transfer of the credit account, to withdraw; the
  // order a day order of that session (as the ordinary account's seeded ones).
  static void seedCreditOrders(TradeAccounts& accounts, int32_t session = simLastSession());

  // The money a fund account holds at a bank (in hundredths).
  long long bankBalance(const std::string& fundAccount, const std::string& bankCode) const;
  Answer answer(const Request& req);

 private:
  Answer transfer(const Request& req, SimCustomer& c);
  Answer balance(const Request& req, SimCustomer& c);
  Answer changePassword(const Request& req, SimCustomer& c);
  Answer withdraw(const Request& req, SimCustomer& c);
  ns::Value ledger() const;
  void load(const ns::Value& kept);

  struct Transfer {
    std::string id, shareholder, code, amount, status;
  };
  TradeAccounts& accounts_;
  mutable std::mutex mu_;
  std::map<std::string, std::map<std::string, long long>> bankMoney_;  // fund -> bank code -> cents
  std::map<std::string, std::string> fundPasswords_, commPasswords_;
  std::map<std::string, std::vector<Transfer>> transfers_;
  unsigned long long nextSerial_ = 5001;
  LedgerParts ledger_{accounts_};
  HandlerSet handlers_;
};

}  // namespace kvxsim
