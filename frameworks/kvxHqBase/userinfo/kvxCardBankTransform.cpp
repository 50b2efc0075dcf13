#include "kvxCardBankTransform.h"

#include "foundation/Text.h"
#include "kvxNewMSParse.h"

namespace {
template <class T, class Eq>
void addOnce(std::vector<T>& list, const T& item, Eq eq) {
  for (const auto& x : list)
    if (eq(x, item)) return;
  list.push_back(item);
}
}  // namespace

void kvxCardBankTransform::RemoveAllInfo() {
  nsToken.clear();
  nsFundAccount.clear();
  nsAccount.clear();
  nsPassword.clear();
  ayAccount.clear();
  ayBank.clear();
  ayMoney.clear();
  bankToMoney.clear();
  moneyToBank.clear();
  bReceived = false;
}

void kvxCardBankTransform::AddAccount(const std::string& fundAccount, const std::string& bankName,
                                      const std::string& moneyName) {
  ayAccount.push_back({fundAccount, bankName, moneyName});
}

void kvxCardBankTransform::AddBank(const std::string& bankName, const std::string& bankNo,
                                   const std::optional<std::string>& bankPW) {
  addOnce(ayBank, Bank{bankName, bankNo, bankPW}, [](const Bank& a, const Bank& b) { return a.name == b.name; });
}

void kvxCardBankTransform::AddMoneyType(const std::string& moneyName, const std::string& moneyNo) {
  addOnce(ayMoney, Money{moneyName, moneyNo}, [](const Money& a, const Money& b) { return a.name == b.name; });
}

void kvxCardBankTransform::AddBankToMoney(const std::string& bank, const std::string& money) {
  addOnce(bankToMoney, {bank, money}, [](const auto& a, const auto& b) { return a == b; });
}

void kvxCardBankTransform::AddMoneyToBank(const std::string& money, const std::string& bank) {
  addOnce(moneyToBank, {money, bank}, [](const auto& a, const auto& b) { return a == b; });
}

void kvxCardBankTransform::FillFromAnswer(const kvxNewMSParse& answer, const std::string& fundAccount,
                                          std::optional<int> fundIndexDefault, int bankDefault, int bankNameDefault,
                                          int currencyCodeDefault, int currencyDefault,
                                          std::optional<int> passwordFlagDefault, size_t minValues) {
  auto index = [&](const char* name, std::optional<int> def) -> std::optional<int> {
    std::string v = answer.GetByName(name).value_or("");
    if (v.empty()) return def;
    return static_cast<int>(ns::textIntValue(v));
  };
  auto fundIndex = index("fundaccountIndex", fundIndexDefault);
  int bank = *index("bankIndex", bankDefault), bankName = *index("banknameIndex", bankNameDefault);
  int code = *index("CurrencyCodeIndex", currencyCodeDefault), currency = *index("CurrencyIndex", currencyDefault);
  auto pw = index("PasswordIdentifyIndex", passwordFlagDefault);
  auto rows = answer.GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{});
  auto cell = [](const std::vector<std::string>& row, std::optional<int> i) -> std::string {
    return i && *i >= 0 && static_cast<size_t>(*i) < row.size() ? row[static_cast<size_t>(*i)] : std::string();
  };
  for (size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    if (row.size() <= minValues) continue;
    std::string account = fundIndex ? cell(row, fundIndex) : fundAccount;
    std::string bn = cell(row, bankName), bc = cell(row, bank), mn = cell(row, currency), mc = cell(row, code);
    AddAccount(account, bn, mn);
    std::optional<std::string> flag;
    if (pw && *pw >= 0 && static_cast<size_t>(*pw) < row.size()) flag = row[static_cast<size_t>(*pw)];
    AddBank(bn, bc, flag);
    AddMoneyType(mn, mc);
    AddBankToMoney(bn, mn);
    AddMoneyToBank(mn, bn);
    if (r == 1) ReceiveBankInfoSuc(!row.empty() && !row[0].empty());
  }
}
