/*
 * Keeps the banks, currencies, fund accounts and amounts of a login and turns them, with the typed
 * form input, into the fields of transfer requests. The Add operations, called singly or by
 * FillFromAnswer, load the lists and the maps with upper-cased keys. SetBank and SetMoneyType then
 * copy the code and flag of the chosen name into the current fields, so they have to run after the
 * filling. The builders read these current fields, and the account class of nQuestType picks the
 * function number in most of them. RemoveAllInfo empties lists, maps and current fields together.
 */
#include "kvxCardBankTransform.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "foundation/Text.h"
#include "kvxAccountKind.h"
#include "kvxNewMSParse.h"

namespace {

bool cardOneOf(int64_t t, std::initializer_list<int64_t> list) {
  return std::find(list.begin(), list.end(), t) != list.end();
}

std::optional<std::string> cardFind(const std::map<std::string, std::string>& m, const std::string& key) {
  auto it = m.find(key);
  if (it == m.end()) return std::nullopt;
  return it->second;
}

// Writers and readers of both amount tables build their key here, so they meet whatever the letter
// case: "F1+abc Bank" with "rmb" becomes "F1+ABC BANK|RMB". Without a currency the key stands
// alone, without the bar.
std::string cardAmountKey(const std::string& key, const std::string& money) {
  return kvxCardBankTransform::Upper(money.empty() ? key : key + "|" + money);
}

bool cardAddAmount(std::map<std::string, std::string>& table, const std::string& key, const std::string& money,
                   const std::string& amount) {
  if (key.empty() || amount.empty()) return false;
  std::string& slot = table[cardAmountKey(key, money)];
  // The first amount under a key wins. A later one is dropped until the table is cleared, and the
  // answer is still true because an entry is present.
  if (slot.empty()) slot = amount;
  return true;
}

}  // namespace

kvxCardBankTransform::AccountClass kvxCardBankTransform::AccountClassOf(int64_t t) {
  switch (kvxAccountKindOf(t)) {
    case kvxAccountKind::Credit: return AccountClass::Credit;
    case kvxAccountKind::MultiBank: return AccountClass::MultiBank;
    case kvxAccountKind::Option: return AccountClass::Option;
    case kvxAccountKind::Ordinary: break;
  }
  return AccountClass::Ordinary;
}

// Matches exact numbers, where AccountClassOf works by ranges, so the two answers are independent:
// 12510 is MultiBank and BankToDealer, 15100 is Credit and BankToDealer. No number of the option
// ranges is listed, so those are Other, as is 3845.
kvxCardBankTransform::Kind kvxCardBankTransform::KindOf(int64_t t) {
  if (cardOneOf(t, {3808, 3847, 3950, 12330, 12510, 15100})) return Kind::BankToDealer;
  if (cardOneOf(t, {3809, 3848, 3951, 12331, 12511, 15101})) return Kind::DealerToBank;
  if (cardOneOf(t, {3811, 3850, 3953, 12332, 12512, 15102})) return Kind::Balance;
  return Kind::Other;
}

std::string kvxCardBankTransform::Upper(const std::string& s) {
  std::string out = s;
  // The cast matters for names in UTF-8: their bytes can be negative as plain char, and toupper is
  // undefined for negative values other than EOF.
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// --- filling -------------------------------------------------------------------------------

bool kvxCardBankTransform::AddBank(const std::string& name, const std::string& no, const std::string& pwFlag) {
  if (name.empty()) return false;
  std::string key = Upper(name);
  auto code = cardFind(mapBankNameToNo, key);
  // A bank counts as known only with a non-empty code; it then keeps its first spelling, code and
  // flag. One stored without a code passes this test again, so the later call appends a second
  // list entry and replaces the code.
  if (code && !code->empty()) return true;
  saBankList.push_back(name);
  mapBankNameToNo[key] = no;
  // An empty flag is not stored, because the password rules treat a bank without a flag
  // differently from one whose flag lacks a digit.
  if (!pwFlag.empty()) mapBankNameToPWFlag[key] = pwFlag;
  return true;
}

bool kvxCardBankTransform::AddMoneyType(const std::string& name, const std::string& no) {
  if (name.empty()) return false;
  std::string key = Upper(name);
  auto code = cardFind(mapMoneyTypeToNo, key);
  // Same rule as in AddBank: only a currency with a non-empty code blocks a second entry.
  if (code && !code->empty()) return true;
  saMoneyType.push_back(name);
  mapMoneyTypeToNo[key] = no;
  return true;
}

bool kvxCardBankTransform::AddAccount(const std::string& account, const std::string& bank, const std::string& money) {
  if (account.empty() || bank.empty() || money.empty()) return false;
  // Duplicates are judged by account, bank and currency together. One account at two banks
  // therefore stands twice in saAccountList, and GetAccountCount counts entries, not distinct
  // accounts.
  std::string triple = Upper(account + "+" + bank + "+" + money);
  auto present = cardFind(mapAccountToBank, triple);
  if (present && !present->empty()) return true;
  saAccountList.push_back(account);
  mapAccountToBank[triple] = bank;
  mapAccountToMoney[Upper(bank + "+" + money)] = money;
  return true;
}

void kvxCardBankTransform::AddBankToMoney(const std::string& bank, const std::string& money) {
  if (bank.empty() || money.empty()) return;
  // Appends without looking for duplicates, so a pair added twice is listed twice; the order of
  // the calls is the order of the list.
  mapBankToMoney[Upper(bank)].push_back(money);
}

void kvxCardBankTransform::AddMoneyToBank(const std::string& money, const std::string& bank) {
  if (bank.empty() || money.empty()) return;
  // The mirror of AddBankToMoney; neither fills the other's map, so a caller who wants both
  // directions calls both, as FillFromAnswer does.
  mapMoneyToBank[Upper(money)].push_back(bank);
}

bool kvxCardBankTransform::AddAvailableVolume(const std::string& key, const std::string& money,
                                              const std::string& amount) {
  return cardAddAmount(mapAccountToAvailableVolume, key, money, amount);
}

bool kvxCardBankTransform::AddUseVolume(const std::string& key, const std::string& money, const std::string& amount) {
  return cardAddAmount(mapAccountToUseVolume, key, money, amount);
}

void kvxCardBankTransform::FillFromAnswer(const kvxNewMSParse& answer, std::optional<int> fundIndexDefault,
                                          int bankDefault, int bankNameDefault, int currencyCodeDefault,
                                          int currencyDefault, std::optional<int> passwordFlagDefault,
                                          size_t minValues) {
  // Turns an index field of the answer into a column number. A field that is missing or empty
  // gives the default, which may itself be nullopt for a column that does not exist.
  auto index = [&](const char* name, std::optional<int> def) -> std::optional<int> {
    std::string v = answer.GetByName(name).value_or("");
    if (v.empty()) return def;
    return static_cast<int>(ns::textIntValue(v));
  };
  auto fundIndex = index("fundaccountIndex", fundIndexDefault);
  auto bank = index("bankIndex", bankDefault), bankName = index("banknameIndex", bankNameDefault);
  auto code = index("CurrencyCodeIndex", currencyCodeDefault), currency = index("CurrencyIndex", currencyDefault);
  auto pw = index("PasswordIdentifyIndex", passwordFlagDefault);
  auto rows = answer.GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{});
  auto cell = [](const std::vector<std::string>& row, std::optional<int> i) -> std::string {
    // Gives an empty string for a column that is unset, negative or beyond this row. A row of four
    // cells with the flag column at 4 thus yields an empty flag, and AddBank stores none.
    return i && *i >= 0 && static_cast<size_t>(*i) < row.size() ? row[static_cast<size_t>(*i)] : std::string();
  };
  bool first = true;
  // Row 0 holds the column titles. With no grid or only titles the loop does not run and the model
  // stays as it was.
  for (size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    // The row needs more than minValues cells: with 3, a row of three is skipped and one of four
    // is taken.
    if (row.size() <= minValues) continue;
    // The default decides here, not the resolved index: without a default the model's own fund
    // account is used even if the answer carries a fundaccountIndex. In that case sFundAccount has
    // to be set before filling, or AddAccount rejects the rows for their empty account.
    std::string account = fundIndexDefault ? cell(row, fundIndex) : sFundAccount;
    std::string bn = cell(row, bankName), bc = cell(row, bank), mn = cell(row, currency), mc = cell(row, code);
    // The Add operations drop empty names themselves, so an incomplete row still contributes what
    // it has: a row with a currency but no bank name adds just the currency.
    AddAccount(account, bn, mn);
    AddBank(bn, bc, cell(row, pw));
    AddMoneyType(mn, mc);
    AddBankToMoney(bn, mn);
    AddMoneyToBank(mn, bn);
    // The first row that passes the length check settles the success flag, by whether its first
    // cell has text. If no row passes, the flag keeps its earlier value.
    if (first) ReceiveBankInfoSuc(!row.empty() && !row[0].empty());
    first = false;
  }
}

// --- selection -----------------------------------------------------------------------------

void kvxCardBankTransform::SetBank(const std::string& name) {
  // Cleared before the lookup so that nothing of the previous bank survives. An unknown name is
  // kept as the current name but with an empty code and flag, and an empty name leaves no
  // selection.
  sBankName.clear();
  sBankNo.clear();
  strBankPWFlag.clear();
  if (name.empty()) return;
  sBankName = name;
  sBankNo = cardFind(mapBankNameToNo, Upper(name)).value_or("");
  if (auto flag = cardFind(mapBankNameToPWFlag, Upper(name))) strBankPWFlag = *flag;
}

void kvxCardBankTransform::SetMoneyType(const std::string& name) {
  sMoneyTypeName.clear();
  sMoneyTypeNo.clear();
  if (name.empty()) return;
  sMoneyTypeName = name;
  // The code is copied at this moment; one that AddMoneyType stores later reaches the requests
  // only after the currency is set again.
  sMoneyTypeNo = cardFind(mapMoneyTypeToNo, Upper(name)).value_or("");
}

void kvxCardBankTransform::SetInFundAccount(const std::string& v) { sInFundAccount = v; }
void kvxCardBankTransform::SetOutFundAccount(const std::string& v) { sOutFundAccount = v; }

// --- queries -------------------------------------------------------------------------------

std::optional<std::vector<std::string>> kvxCardBankTransform::GetBankListByMoney(const std::string& money) const {
  if (money.empty()) return std::nullopt;
  auto it = mapMoneyToBank.find(Upper(money));
  // An unknown currency gives nullopt, not an empty list. A known one gives a copy, which later
  // filling does not change.
  if (it == mapMoneyToBank.end()) return std::nullopt;
  return it->second;
}

std::optional<std::vector<std::string>> kvxCardBankTransform::GetMoneyListByBank(const std::string& bank) const {
  if (bank.empty()) return std::nullopt;
  auto it = mapBankToMoney.find(Upper(bank));
  if (it == mapBankToMoney.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> kvxCardBankTransform::getAccountByBank(const std::string& bank,
                                                                  const std::string& money) const {
  if (bank.empty() || money.empty()) return std::nullopt;
  // Goes through the accounts in the order they were added and returns the first one held with
  // this bank and currency. If F1 and F2 both have the pair and F1 came first, F1 is the answer.
  for (const auto& account : saAccountList) {
    auto b = cardFind(mapAccountToBank, Upper(account + "+" + bank + "+" + money));
    if (b && !b->empty()) return account;
  }
  return std::nullopt;
}

std::optional<std::string> kvxCardBankTransform::getAvailableVolumeByAccount(const std::string& key,
                                                                             const std::string& money) const {
  auto v = cardFind(mapAccountToAvailableVolume, cardAmountKey(key, money));
  if (!v || v->empty()) return std::nullopt;
  return v;
}

std::optional<std::string> kvxCardBankTransform::getUseVolumeByAccount(const std::string& key,
                                                                       const std::string& money) const {
  auto v = cardFind(mapAccountToUseVolume, cardAmountKey(key, money));
  if (!v || v->empty()) return std::nullopt;
  return v;
}

namespace {
std::optional<std::string> cardAt(const std::vector<std::string>& list, int64_t i) {
  // The index is compared as a signed number before the cast, since -1 as size_t would become a
  // huge position.
  if (i < 0 || i >= static_cast<int64_t>(list.size())) return std::nullopt;
  return list[static_cast<size_t>(i)];
}
}  // namespace

std::optional<std::string> kvxCardBankTransform::GetBankName(int64_t i) const { return cardAt(saBankList, i); }
std::optional<std::string> kvxCardBankTransform::GetMoneyType(int64_t i) const { return cardAt(saMoneyType, i); }
std::optional<std::string> kvxCardBankTransform::GetAccount(int64_t i) const { return cardAt(saAccountList, i); }

// Nullopt means that no flag was stored for the bank; the callers choose a different rule for that
// case.
std::optional<std::string> kvxCardBankTransform::flagOf(const std::string& bank) const {
  return cardFind(mapBankNameToPWFlag, Upper(bank));
}

// Works by one of two rules. With bOldDFCGPWShow the flag is read as a number that is zero or not;
// otherwise it is a set of digits, each switching on one password for one operation. The flag "35"
// shows the bank password to securities by its 3 and for the balance by its 5, but not towards the
// bank, which needs a 1.
bool kvxCardBankTransform::IsShowBankPW(const std::string& bank, int64_t type) const {
  if (bank.empty()) return false;
  auto flag = flagOf(bank);
  Kind kind = KindOf(type);
  if (bOldDFCGPWShow) {
    if (!flag) return true;
    // Under the old rule just these types look at the number. Type 3809 is not among them, so its
    // row is shown even for the flag "0".
    if (cardOneOf(type, {3808, 3847, 3850, 3950, 12330, 12510, 12511, 12512, 15100}))
      return ns::textIntValue(*flag) != 0;
    return true;
  }
  // Without a flag the bank password goes with transfers to securities and with the balance;
  // IsShowFundPW takes the remaining direction, so exactly one of the two shows for these three
  // kinds. For Other neither shows.
  if (!flag) return kind == Kind::BankToDealer || kind == Kind::Balance;
  switch (kind) {
    case Kind::BankToDealer: return flag->find('3') != std::string::npos;
    case Kind::DealerToBank: return flag->find('1') != std::string::npos;
    case Kind::Balance: return flag->find('5') != std::string::npos;
    case Kind::Other: return true;
  }
  return true;
}

bool kvxCardBankTransform::IsShowFundPW(const std::string& bank, int64_t type) const {
  Kind kind = KindOf(type);
  // Tested before the bank, because the old rule depends on the direction alone and holds with no
  // bank chosen.
  if (bOldDFCGPWShow) return kind == Kind::DealerToBank;
  // The opposite of the bank password: with no bank chosen the fund password row is shown and the
  // other hidden.
  if (bank.empty()) return true;
  auto flag = flagOf(bank);
  if (!flag) return kind == Kind::DealerToBank;
  switch (kind) {
    // The fund password has its own digits in the same flag: 4 to securities, 2 to the bank, 6 for
    // the balance. A flag "3245" therefore shows both passwords for a transfer to securities.
    case Kind::BankToDealer: return flag->find('4') != std::string::npos;
    case Kind::DealerToBank: return flag->find('2') != std::string::npos;
    case Kind::Balance: return flag->find('6') != std::string::npos;
    case Kind::Other: return true;
  }
  return true;
}

bool kvxCardBankTransform::IsShowBankPW(const std::string& bank) const {
  if (bank.empty()) return true;
  auto flag = flagOf(bank);
  // Compares the text, not the number, so a bank without a flag and every flag other than exactly
  // "0" answer true.
  return !flag || *flag != "0";
}

namespace {
// The request builders differ only in which fields they write and in what order (the peer
// reads them in order); every listed field is written, an unset one as the empty string.
void setCardBankFields(ns::Dictionary* d,
                       std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
  // The views point at literals and at members of the model, so each value is copied into a string
  // of its own before it is stored.
  for (const auto& [key, value] : fields) d->set(key, std::string(value));
}
}  // namespace

// --- requests ------------------------------------------------------------------------------

std::optional<std::string> kvxCardBankTransform::bankFunction(ns::Dictionary* d, const char* credit,
                                                              const char* multi, const char* option,
                                                              const char* ordinary, bool transfer,
                                                              const char* optionTransType) const {
  // Has two results: the function number, and fields written ahead of the common ones. For the
  // option class it writes the complete request and returns nullopt, which tells the builder to
  // stop there.
  switch (AccountClassOf(nQuestType)) {
    case AccountClass::Credit: return std::string(credit);
    case AccountClass::MultiBank:
      // Written only when set, unlike the option fields below, which go in even when empty.
      if (!sFundAccount.empty()) d->set("FUNDACCOUNT", sFundAccount);
      return std::string(multi);
    case AccountClass::Option:
      d->set("fundaccount", sFundAccount);
      d->set("Bank_Code", sBankNo);
      d->set("Currency", sMoneyTypeNo);
      d->set("Trans_Type", optionTransType);
      d->set("Encrypt_Type", "0");
      // The balance query passes false, as it moves no money.
      if (transfer) d->set("TRANS_AMT", sTranseVolume);
      return std::nullopt;  // the caller returns the option number without the common fields
    case AccountClass::Ordinary: return std::string(ordinary);
  }
  (void)option;
  return std::string(ordinary);
}

std::optional<std::string> kvxCardBankTransform::MakeStrBankToDealer(ns::Dictionary* d) const {
  if (!d) return std::nullopt;
  // Has to come before setCardBankFields, so that the fund account of the multi-bank class
  // precedes the common fields.
  auto f = bankFunction(d, "425", "345", "5431", "126", true, "1");
  if (!f) return std::string("5431");
  // Both directions share their function numbers, so the request itself names the direction:
  // BANKDIRECTION is 0 here and 1 in MakeStrDealerToBank. Towards securities the bank password and
  // the bank's flag go along too.
  setCardBankFields(d, {{"Direction", "B"},
                        {"ACCOUNTYPE", "ZJACCOUNT"},
                        {"ACCOUNT", sAccount},
                        {"ENCRYPT", "1"},
                        {"PASSWORD", sAccountPW},
                        {"BANKDIRECTION", "0"},
                        {"BANKPASSWORD", sBankPW},
                        {"FETCHPASSWORD", sDealerPW},
                        {"BANKVOLUME", sTranseVolume},
                        {"BANKINDENT", sBankNo},
                        {"MONEYTYPE", sMoneyTypeNo},
                        {"BANKPWDFLAG", strBankPWFlag}});
  return f;
}

std::optional<std::string> kvxCardBankTransform::MakeStrDealerToBank(ns::Dictionary* d) const {
  if (!d) return std::nullopt;
  // The option class has one number for both directions as well; there Trans_Type tells them
  // apart, 2 here and 1 towards securities.
  auto f = bankFunction(d, "425", "345", "5431", "126", true, "2");
  if (!f) return std::string("5431");
  setCardBankFields(d, {{"Direction", "B"},
                        {"ACCOUNTTYPE", "ZJACCOUNT"},
                        {"ACCOUNT", sAccount},
                        {"ENCRYPT", "1"},
                        {"PASSWORD", sAccountPW},
                        {"BANKDIRECTION", "1"},
                        {"FETCHPASSWORD", sDealerPW},
                        {"BANKVOLUME", sTranseVolume},
                        {"BANKINDENT", sBankNo},
                        {"MONEYTYPE", sMoneyTypeNo}});
  return f;
}

std::optional<std::string> kvxCardBankTransform::MakeStrQueryBalance(ns::Dictionary* d) const {
  if (!d) return std::nullopt;
  auto f = bankFunction(d, "427", "346", "5440", "128", false, "1");
  if (!f) return std::string("5440");
  // Neither an account nor an amount is sent, and the bank password goes without the fund
  // password.
  setCardBankFields(d, {{"Direction", "B"},
                        {"ENCRYPT", "1"},
                        {"PASSWORD", sAccountPW},
                        {"BANKPASSWORD", sBankPW},
                        {"BANKINDENT", sBankNo},
                        {"MONEYTYPE", sMoneyTypeNo}});
  return f;
}

std::optional<std::string> kvxCardBankTransform::MakeStrZiJinNeiZhuan(ns::Dictionary* d) const {
  if (!d) return std::nullopt;
  // Does not go through bankFunction: the transfer type has no influence, the number is 344 for
  // each account class, and the two fund accounts stand in place of a bank code.
  setCardBankFields(d, {{"DIRECTION", "B"},
                        {"ACCOUNTTYPE", "ZJACCOUNT"},
                        {"ACCOUNT", sAccount},
                        {"ENCRYPT", "1"},
                        {"PASSWORD", sAccountPW},
                        {"BANKDIRECTION", "1"},
                        {"FETCHPASSWORD", sDealerPW},
                        {"BANKVOLUME", sTranseVolume},
                        {"MONEYTYPE", sMoneyTypeNo},
                        {"OUTFUNDACCOUNT", sOutFundAccount},
                        {"INFUNDACCOUNT", sInFundAccount}});
  return std::string("344");
}

std::optional<std::string> kvxCardBankTransform::MakeStrQueryHistroy(bool flag, const std::string& no,
                                                                     ns::Dictionary* d) const {
  if (!d) return std::nullopt;
  AccountClass cls = AccountClassOf(nQuestType);
  std::string function;
  if (flag) {
    // With the flag set, the classes other than Credit share 182, and no fund account is added,
    // not even for MultiBank.
    function = cls == AccountClass::Credit ? "427" : "182";
    if (!no.empty()) d->set("errorno", no);
  } else if (cls == AccountClass::Credit) {
    function = "426";
  } else if (cls == AccountClass::MultiBank) {
    function = "341";
    if (!sFundAccount.empty()) d->set("FUNDACCOUNT", sFundAccount);
  } else {
    // Serves the ordinary and the option class alike; the option fields of bankFunction are not
    // used for history.
    function = "127";
  }
  d->set("Diretction", "B");
  d->set("ACCOUNTTYPE", "ZJACCOUNT");
  if (nQuestType != 3810 && nQuestType != 12363) d->set("ACCOUNT", sAccount);
  d->set("ENCRYPT", "1");
  d->set("PASSWORD", sAccountPW);
  d->set("BANKPASSWORD", sDealerPW);
  d->set("BANKBEGINDATE", sStartDate);
  d->set("BANKENDDATE", sEndDate);
  d->set("BANKINDENT", sBankNo);
  d->set("MONEYTYPE", sMoneyTypeNo);
  return function;
}

std::optional<std::string> kvxCardBankTransform::MakeStrGetBankList(ns::Dictionary* d) const {
  if (!d) return std::nullopt;
  // The result is an empty string inside a filled optional. Callers have to test the optional for
  // failure, since the text is empty on success too.
  d->set("Maxcount", "10");
  return std::string();
}

// --- life ----------------------------------------------------------------------------------

void kvxCardBankTransform::clearCurrent() {
  for (std::string* s : {&sAccount, &sAccountPW, &sFundAccount, &sBankPW, &sDealerPW, &sTranseVolume, &sBankName,
                         &sBankNo, &strBankPWFlag, &sMoneyTypeName, &sMoneyTypeNo, &sToken, &sStartDate, &sEndDate,
                         &sInFundAccount, &sOutFundAccount}) {
    // Overwrite before letting go: the passwords live in these buffers.
    std::fill(s->begin(), s->end(), '\0');
    // Has to follow the fill: on a cleared string begin equals end, and nothing would be
    // overwritten.
    s->clear();
  }
}

// Leaves nQuestType, nKey and bOldDFCGPWShow as they are, so a model that is filled again keeps
// its transfer type and the form's setting.
void kvxCardBankTransform::RemoveAllInfo() {
  saBankList.clear();
  saMoneyType.clear();
  saAccountList.clear();
  for (auto* m : {&mapBankNameToNo, &mapBankNameToPWFlag, &mapMoneyTypeToNo, &mapAccountToBank, &mapAccountToMoney,
                  &mapAccountToAvailableVolume, &mapAccountToUseVolume})
    m->clear();
  // These two hold lists as values, so they do not fit the pointer loop above.
  mapBankToMoney.clear();
  mapMoneyToBank.clear();
  bGetBankInfoSuc = false;
  clearCurrent();
}

void kvxCardBankTransform::CardBankTransform_() { RemoveAllInfo(); }

// The destructor runs this, so the current fields are overwritten even when a model goes away
// without RemoveAllInfo having been called.
void kvxCardBankTransform::CardBankTransform__() {
  RemoveAllInfo();
  nQuestType = 0;
  nKey = 0;
}
