#pragma once
// The bank-securities transfer model of a trade login, as far as the login fills it: the
// fund accounts with their bank and currency, the banks (code, password flag), the
// currencies and which banks serve which currency. The transfer screens read it. The
// account password is held in memory only. Not thread-safe: the main queue fills and reads.
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"

class kvxNewMSParse;

class kvxCardBankTransform : public ns::Object {
 public:
  std::string className() const override { return "kvxCardBankTransform"; }

  struct Account {
    std::string fundAccount, bankName, moneyName;
  };
  struct Bank {
    std::string name, code;
    std::optional<std::string> passwordFlag;
  };
  struct Money {
    std::string name, code;
  };

  void RemoveAllInfo();
  void AddAccount(const std::string& fundAccount, const std::string& bankName, const std::string& moneyName);
  void AddBank(const std::string& bankName, const std::string& bankNo, const std::optional<std::string>& bankPW);
  void AddMoneyType(const std::string& moneyName, const std::string& moneyNo);
  void AddBankToMoney(const std::string& bank, const std::string& money);
  void AddMoneyToBank(const std::string& money, const std::string& bank);
  void ReceiveBankInfoSuc(bool ok) { bReceived = ok; }

  // Fills the model from an answer grid: rows after the title row with more than minValues
  // values, columns by the answer's index fields (defaults given). The fund account of a
  // row is its own column when fundIndexDefault is set, else the given account.
  void FillFromAnswer(const kvxNewMSParse& answer, const std::string& fundAccount,
                      std::optional<int> fundIndexDefault, int bankDefault, int bankNameDefault, int currencyCodeDefault,
                      int currencyDefault, std::optional<int> passwordFlagDefault, size_t minValues);

  std::string nsToken, nsFundAccount, nsAccount, nsPassword;
  std::vector<Account> ayAccount;
  std::vector<Bank> ayBank;
  std::vector<Money> ayMoney;
  std::vector<std::pair<std::string, std::string>> bankToMoney, moneyToBank;
  bool bReceived = false;
};
