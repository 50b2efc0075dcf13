#pragma once
// The bank-securities transfer model of a trade login: the banks (code, password flag), the
// currencies, the fund accounts with their bank and currency and the available amounts the
// counter told the client, the user's choices on the transfer form, and the request
// dictionaries of the transfer operations (bank to securities, securities to bank, bank
// balance, internal transfer between two fund accounts; history and bank list shapes too).
// Names, currencies and accounts are keyed upper-cased: "abc" and "ABC" are one bank.
//
// Promises: main queue only, no locking. It sends nothing and never talks to a channel. The
// trade, bank and fund passwords are held in memory only and written nowhere but into the
// request dictionaries; the form empties the typed ones as soon as the request is built, and
// the login registry empties the whole model when the login ends.
//
//   kvxCardBankTransform m;
//   m.AddBank("海岳银行", "1001", "3245");
//   m.AddMoneyType("人民币", "0");
//   m.SetBank("海岳银行");
//   m.SetMoneyType("人民币");
//   m.SetTransferType(3808);
//   ns::Dictionary d;
//   auto function = m.MakeStrBankToDealer(&d);   // "126"
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"

class kvxNewMSParse;

class kvxCardBankTransform : public ns::Object {
 public:
  kvxCardBankTransform() { CardBankTransform_(); }
  ~kvxCardBankTransform() override { CardBankTransform__(); }
  std::string className() const override { return "kvxCardBankTransform"; }

  enum class AccountClass { Credit, MultiBank, Option, Ordinary };
  enum class Kind { BankToDealer, DealerToBank, Balance, Other };
  static AccountClass AccountClassOf(int64_t type);
  static Kind KindOf(int64_t type);
  static std::string Upper(const std::string& s);

  // Filling; the answering operations say whether the entry is present afterwards.
  bool AddBank(const std::string& name, const std::string& no, const std::string& pwFlag);
  bool AddBank(const std::string& name, const std::string& no) { return AddBank(name, no, std::string()); }
  bool AddMoneyType(const std::string& name, const std::string& no);
  bool AddAccount(const std::string& account, const std::string& bank, const std::string& money);
  void AddBankToMoney(const std::string& bank, const std::string& money);
  void AddMoneyToBank(const std::string& money, const std::string& bank);
  bool AddAvailableVolume(const std::string& key, const std::string& money, const std::string& amount);
  bool AddUseVolume(const std::string& key, const std::string& money, const std::string& amount);
  void ReceiveBankInfoSuc(bool ok) { bGetBankInfoSuc = ok; }
  bool HaveBankInfo() const { return bGetBankInfoSuc; }
  void SetToken(const std::string& v) { sToken = v; }
  void SetAccount(const std::string& v) { sAccount = v; }
  void SetAccountPassword(const std::string& v) { sAccountPW = v; }
  void setFundAccount(const std::string& v) { sFundAccount = v; }
  void setSFundAccount(const std::string& v) { sFundAccount = v; }

  // Fills from an answer grid: rows after the title row with more than minValues values,
  // columns by the answer's index fields (the defaults when missing). A row's account is its
  // own column when the fund-account index has a default, else the model's fund account.
  void FillFromAnswer(const kvxNewMSParse& answer, std::optional<int> fundIndexDefault, int bankDefault,
                      int bankNameDefault, int currencyCodeDefault, int currencyDefault,
                      std::optional<int> passwordFlagDefault, size_t minValues);

  // Selection and input.
  void SetBank(const std::string& name);
  void SetMoneyType(const std::string& name);
  void SetInFundAccount(const std::string& v);
  void SetOutFundAccount(const std::string& v);
  void SetBankPassword(const std::string& v) { sBankPW = v; }
  void SetDealerPassword(const std::string& v) { sDealerPW = v; }
  void SetTransferVolume(const std::string& v) { sTranseVolume = v; }
  void SetStartDate(const std::string& v) { sStartDate = v; }
  void SetEndDate(const std::string& v) { sEndDate = v; }
  void SetTransferType(int64_t t) { nQuestType = t; }
  void SetKey(int64_t k) { nKey = k; }

  // Queries.
  const std::string& GetBankName() const { return sBankName; }
  const std::string& GetMoneyTypeName() const { return sMoneyTypeName; }
  const std::string& GetFundAccount() const { return sFundAccount; }
  const std::string& GetInFundAccount() const { return sInFundAccount; }
  const std::string& GetOutFundAccount() const { return sOutFundAccount; }
  const std::string& GetMoneyType() const { return sMoneyTypeNo; }
  std::optional<std::vector<std::string>> GetBankListByMoney(const std::string& money) const;
  std::optional<std::vector<std::string>> GetMoneyListByBank(const std::string& bank) const;
  std::optional<std::string> getAccountByBank(const std::string& bank, const std::string& money) const;
  std::optional<std::string> getAvailableVolumeByAccount(const std::string& key, const std::string& money) const;
  std::optional<std::string> getUseVolumeByAccount(const std::string& key, const std::string& money) const;
  size_t GetBankCount() const { return saBankList.size(); }
  size_t GetMoneyTypeCount() const { return saMoneyType.size(); }
  size_t GetAccountCount() const { return saAccountList.size(); }
  std::optional<std::string> GetBankName(int64_t index) const;
  std::optional<std::string> GetMoneyType(int64_t index) const;
  std::optional<std::string> GetAccount(int64_t index) const;
  void GetBankList(std::vector<std::string>& out) const { out.insert(out.end(), saBankList.begin(), saBankList.end()); }
  void GetMoneyList(std::vector<std::string>& out) const { out.insert(out.end(), saMoneyType.begin(), saMoneyType.end()); }
  // Password rows; oldDFCGPWShow is the system setting "OldDFCGPWShow".
  bool IsShowBankPW(const std::string& bank, int64_t type) const;
  bool IsShowFundPW(const std::string& bank, int64_t type) const;
  // Whether a bank password is sent at all (NO only for the flag "0").
  bool IsShowBankPW(const std::string& bank) const;

  // Request builders: the function number, nullopt without a dictionary.
  std::optional<std::string> MakeStrBankToDealer(ns::Dictionary* d) const;
  std::optional<std::string> MakeStrDealerToBank(ns::Dictionary* d) const;
  std::optional<std::string> MakeStrQueryBalance(ns::Dictionary* d) const;
  std::optional<std::string> MakeStrZiJinNeiZhuan(ns::Dictionary* d) const;
  std::optional<std::string> MakeStrQueryHistroy(bool flag, const std::string& no, ns::Dictionary* d) const;
  std::optional<std::string> MakeStrGetBankList(ns::Dictionary* d) const;

  void RemoveAllInfo();
  void ClearAvailableVolumeData() { mapAccountToAvailableVolume.clear(); }
  void ClearUseVolumeData() { mapAccountToUseVolume.clear(); }
  void CardBankTransform_();
  void CardBankTransform__();

  std::vector<std::string> saBankList, saMoneyType, saAccountList;
  std::map<std::string, std::string> mapBankNameToNo, mapBankNameToPWFlag, mapMoneyTypeToNo, mapAccountToBank,
      mapAccountToMoney, mapAccountToAvailableVolume, mapAccountToUseVolume;
  std::map<std::string, std::vector<std::string>> mapBankToMoney, mapMoneyToBank;
  bool bGetBankInfoSuc = false;
  // The system setting "OldDFCGPWShow", given by the form (this layer reads no settings).
  bool bOldDFCGPWShow = false;

  std::string sAccount, sAccountPW, sFundAccount, sBankPW, sDealerPW, sTranseVolume, sBankName, sBankNo,
      strBankPWFlag, sMoneyTypeName, sMoneyTypeNo, sToken, sStartDate, sEndDate, sInFundAccount, sOutFundAccount;
  int64_t nQuestType = 0, nKey = 0;

 private:
  void clearCurrent();
  std::optional<std::string> flagOf(const std::string& bank) const;
  std::optional<std::string> bankFunction(ns::Dictionary* d, const char* credit, const char* multi,
                                          const char* option, const char* ordinary, bool transfer,
                                          const char* optionTransType) const;
};
