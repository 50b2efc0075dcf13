#include "SimTradeBank.h"

#include "SimTradeQueries.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kvxsim {
namespace {

std::string bankMoneyText(long long cents) {
  char b[40];
  std::snprintf(b, sizeof b, "%s%lld.%02lld", cents < 0 ? "-" : "", std::llabs(cents) / 100, std::llabs(cents) % 100);
  return b;
}

// An amount text as hundredths; -1 for no positive number.
long long bankCents(const std::string& text) {
  if (text.empty()) return -1;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (!end || *end != '\0' || !(v > 0) || v > 1e12) return -1;
  return static_cast<long long>(v * 100 + 0.5);
}

std::string bankJoin(const std::vector<std::string>& cells) {
  std::string out;
  for (size_t i = 0; i < cells.size(); ++i) out += (i ? "|" : "") + cells[i];
  return out + "\r\n";
}

// The multi-bank rows (340) carry no flags: those functions ask what the client shows for a
// bank without one (the bank password in and for the balance, the fund password out).
bool bankFlagHas(const SimBank* b, char digit, int action) {
  if (!b) return false;
  const std::string& flag = action == 345 || action == 346 ? std::string("352") : b->flag;
  return flag.find(digit) != std::string::npos;
}

const SimBank* bankByCode(const std::string& code, const std::string& currencyCode) {
  const SimBank* any = nullptr;
  for (const auto& b : TradeBank::banks()) {
    if (b.code != code) continue;
    if (b.currencyCode == currencyCode) return &b;
    if (!any) any = &b;
  }
  return any;
}

// The fund account a multi-bank request names, else the customer's own.
std::string bankFundOf(const Request& req, const SimCustomer& c) {
  std::string f = req.exactField("FUNDACCOUNT");
  if (f.empty()) f = req.exactField("fundaccount");
  return f.empty() ? c.fundAccount : f;
}

}  // namespace

const char* TradeBank::kHelp =
    "bank: 126/425/345/5431 transfers, 128/427/346/5440 bank balance, 344 internal transfer, 194 funds, "
    "406 credit funds, 112/432 password change, 404/413 credit orders and transfers, 401/431 withdraw "
    "(bank password 123456)";

const std::vector<SimBank>& TradeBank::banks() {
  // 海岳银行 asks the bank and fund passwords to securities, the fund password back and the
  // bank password for the balance; 青川银行 asks none.
  static const std::vector<SimBank> list = {{"1001", "海岳银行", "0", "人民币", "3245"},
                                            {"1002", "青川银行", "0", "人民币", "0"},
                                            {"1001", "海岳银行", "1", "美元", "3245"}};
  return list;
}

std::string TradeBank::LoginGrid() {
  std::string grid = "银行代码|银行名称|币种代码|币种|密码标志\r\n";
  for (const auto& b : banks()) grid += bankJoin({b.code, b.name, b.currencyCode, b.currency, b.flag});
  return grid;
}

void TradeBank::seedCreditOrders(TradeAccounts& accounts, int32_t session) {
  auto c = accounts.customer(kSimCreditAccount);
  if (!c) return;
  c->orders.push_back({"C901", "600000", "B", "9.80", "100", "已报", c->shareholders["SH"]});
  c->orders.back().session = session;
  c->available -= 980;
  accounts.setCustomer(std::move(*c));
}

TradeBank::TradeBank(Server& server, TradeAccounts& accounts) : accounts_(accounts), handlers_(server) {
  for (const char* fund : {kSimPtAccount, kSimCreditAccount, kSimOptionAccount}) {
    bankMoney_[fund] = {{"1001", 5000000}, {"1002", 3000000}};
    fundPasswords_[fund] = kSimTradePassword;
    commPasswords_[fund] = kSimTradePassword;
  }
  bankMoney_[std::string(kSimPtAccount) + "2"] = {{"1002", 1000000}};
  transfers_[kSimCreditAccount] = {{"H301", "E880101001", "600001", "500", "已报"}};
  // The money at the banks and the collateral transfers are the ledger's too (the passwords
  // are not: a restart gives the demo's back).
  ledger_.number("BankNextSerial", nextSerial_);
  ledger_.add(
      "Bank", [this] { return ledger(); }, [this](const ns::Value& v) { load(v); });
  for (int action : {126, 425, 345, 5431, 128, 427, 346, 5440, 344, 194, 406, 112, 432, 404, 413, 401, 431})
    handlers_.add(action, [this](const Request& r) { return answer(r); });
}

long long TradeBank::bankBalance(const std::string& fundAccount, const std::string& bankCode) const {
  std::lock_guard<std::mutex> l(mu_);
  auto f = bankMoney_.find(fundAccount);
  if (f == bankMoney_.end()) return 0;
  auto b = f->second.find(bankCode);
  return b == f->second.end() ? 0 : b->second;
}

Answer TradeBank::answer(const Request& req) {
  return accounts_.withCustomer(req, [&](SimCustomer& c) -> Answer {
    std::lock_guard<std::mutex> l(mu_);
    switch (req.action) {
      case 126: case 425: case 345: case 5431: case 344:
        return transfer(req, c);
      case 128: case 427: case 346: case 5440:
        return balance(req, c);
      case 112: case 432:
        return changePassword(req, c);
      case 401: case 431:
        return withdraw(req, c);
      case 194: {
        std::string grid = bankJoin({"资金账号", "银行名称", "币种", "可用资金", "可取资金"});
        for (const auto& b : banks()) {
          long long cents = b.currency == "人民币" ? static_cast<long long>(c.available * 100 + 0.5) : 0;
          grid += bankJoin({c.fundAccount, b.name, b.currency, bankMoneyText(cents), bankMoneyText(cents)});
        }
        if (c.fundAccount == kSimPtAccount) {
          auto& m = bankMoney_[c.fundAccount + "2"];
          grid += bankJoin({c.fundAccount + "2", "青川银行", "人民币", bankMoneyText(m["1002"] / 10), "0.00"});
        }
        return Answer::reply({{"Grid", grid},
                              {"FUNDACCOUNTINDEX", "0"},
                              {"BANKNAMEINDEX", "1"},
                              {"CURRENCYINDEX", "2"},
                              {"AVAILABLEINDEX", "3"},
                              {"USABLEINDEX", "4"}});
      }
      case 406: {
        std::string amount = bankMoneyText(static_cast<long long>(c.available * 100 + 0.5));
        return Answer::reply({{"Grid", bankJoin({"币种", "资金余额", "可转资金"}) +
                                           bankJoin({"人民币", bankMoneyText(static_cast<long long>(c.balance * 100)), amount})},
                              {"ZJKYINDEX", "2"}});
      }
      case 404: {
        // The side in words; its code follows, hidden. "Direction" "1" asks for the orders
        // still open (the withdraw list): a filled order cannot be withdrawn.
        // In the request's window, as the other lists.
        const bool openOnly = req.field("Direction") == "1";
        std::vector<std::vector<std::string>> rows;
        for (const auto& o : c.orders)
          if (simOrderOfToday(o) && (!openOnly || simWithdrawable(o)))
            rows.push_back({o.id, o.code, simSideText(o.side, accounts_.securities(o.code)), o.price, o.amount,
                            o.status, o.shareholder, o.side});
        ns::Dictionary f = simListWindow(
            req, {"合同号", "证券代码", "买卖", "委托价格", "委托数量", "状态", "股东账号", "买卖标志"}, rows);
        for (auto [k, v] : {std::pair{"ContactIndex", "0"},
                            {"StockCodeIndex", "1"},
                            {"AccountIndex", "6"},
                            {"DirectionIndex", "7"},
                            {"VolumeIndex", "4"},
                            {"HideSegmentIndex", "7"}})
          f.set(k, v);
        return Answer::reply(std::move(f));
      }
      case 413: {
        std::string grid = bankJoin({"委托编号", "股东账号", "证券代码", "划转数量", "状态"});
        const bool openOnly = req.field("Direction") == "1";
        for (const auto& t : transfers_[c.fundAccount])
          if (t.status != "已撤" && (!openOnly || t.status == "已报"))
            grid += bankJoin({t.id, t.shareholder, t.code, t.amount, t.status});
        return Answer::reply({{"Grid", grid}, {"ContactIndex", "0"}, {"AccountIndex", "1"}, {"StockCodeIndex", "2"},
                              {"MaxCount", "10"}});
      }
      default:
        return Answer::ignore();
    }
  });
}

Answer TradeBank::transfer(const Request& req, SimCustomer& c) {
  bool option = req.action == 5431;
  if (!option && req.field("PASSWORD") != c.password) return Answer::error(-1, "交易密码错误");
  long long cents = bankCents(option ? req.field("TRANS_AMT") : req.field("BANKVOLUME"));
  if (cents <= 0) return Answer::error(-1, "转账金额无效");
  if (req.action == 344) {
    std::string out = req.field("OUTFUNDACCOUNT"), in = req.field("INFUNDACCOUNT");
    if (out.empty() || in.empty() || out == in) return Answer::error(-1, "转出转入账号有误");
    if (req.field("FETCHPASSWORD") != fundPasswords_[c.fundAccount]) return Answer::error(-1, "资金密码错误");
    return Answer::reply({{"ErrorMessage", "资金内转成功"}, {"answerno", std::to_string(nextSerial_++)}});
  }
  bool in = option ? req.field("Trans_Type") == "1" : req.field("BANKDIRECTION") == "0";
  const SimBank* bank = bankByCode(option ? req.field("Bank_Code") : req.field("BANKINDENT"),
                                   option ? req.field("Currency") : req.field("MONEYTYPE"));
  if (!bank) return Answer::error(-1, "银行不存在");
  if (!option) {
    if (bankFlagHas(bank, in ? '3' : '1', req.action) && req.field("BANKPASSWORD") != kSimBankPassword)
      return Answer::error(-1, "银行密码错误");
    if (bankFlagHas(bank, in ? '4' : '2', req.action) && req.field("FETCHPASSWORD") != fundPasswords_[c.fundAccount])
      return Answer::error(-1, "资金密码错误");
  }
  long long& atBank = bankMoney_[bankFundOf(req, c)][bank->code];
  long long available = static_cast<long long>(c.available * 100 + 0.5);
  if (in && cents > atBank) return Answer::error(-1, "银行余额不足");
  if (!in && cents > available) return Answer::error(-1, "可用资金不足");
  double amount = static_cast<double>(cents) / 100.0;
  atBank += in ? -cents : cents;
  c.balance += in ? amount : -amount;
  c.available += in ? amount : -amount;
  std::string serial = std::to_string(nextSerial_++);
  c.transfers.push_back(
      {serial, bank->name, in ? "银行转证券" : "证券转银行", bankMoneyText(cents), simTradeDay(), simTimeOfDay()});
  return Answer::reply({{"ErrorMessage", std::string(in ? "银行转证券" : "证券转银行") + "成功, 金额" + bankMoneyText(cents)},
                        {"answerno", serial}});
}

Answer TradeBank::balance(const Request& req, SimCustomer& c) {
  bool option = req.action == 5440;
  if (!option && req.field("PASSWORD") != c.password) return Answer::error(-1, "交易密码错误");
  const SimBank* bank = bankByCode(option ? req.field("Bank_Code") : req.field("BANKINDENT"),
                                   option ? req.field("Currency") : req.field("MONEYTYPE"));
  if (!bank) return Answer::error(-1, "银行不存在");
  if (!option && bankFlagHas(bank, '5', req.action) && req.field("BANKPASSWORD") != kSimBankPassword)
    return Answer::error(-1, "银行密码错误");
  long long cents = bankMoney_[bankFundOf(req, c)][bank->code];
  return Answer::reply({{"ErrorMessage", bank->name + "余额: " + bankMoneyText(cents)}, {"BANKBALANCE", bankMoneyText(cents)}});
}

Answer TradeBank::changePassword(const Request& req, SimCustomer& c) {
  std::string type = req.field("PASSWORDTYPE"), old = req.exactField("password"), fresh = req.field("NewPassword");
  if (old.empty()) old = req.field("password");
  std::string* slot = type == "2" ? &c.password : type == "1" ? &fundPasswords_[c.fundAccount]
                                                 : type == "0" ? &commPasswords_[c.fundAccount] : nullptr;
  if (!slot) return Answer::error(-1, "密码类型有误");
  if (old != *slot) return Answer::error(-1, "原密码错误");
  if (fresh.empty()) return Answer::error(-1, "新密码不能为空");
  *slot = fresh;
  return Answer::reply({{"ErrorMessage", "密码修改成功"}});
}

ns::Value TradeBank::ledger() const {
  std::lock_guard<std::mutex> l(mu_);
  ns::Dictionary money, transfers;
  for (const auto& [fund, banks] : bankMoney_) {
    ns::Dictionary at;
    for (const auto& [bank, cents] : banks) at.set(bank, ns::Value(cents));
    money.set(fund, std::move(at));
  }
  for (const auto& [fund, list] : transfers_) {
    ns::Array rows;
    for (const auto& t : list)
      rows.push_back(ns::Dictionary{
          {"Id", t.id}, {"Shareholder", t.shareholder}, {"Code", t.code}, {"Amount", t.amount}, {"Status", t.status}});
    transfers.set(fund, std::move(rows));
  }
  return ns::Dictionary{{"Money", std::move(money)}, {"Transfers", std::move(transfers)}};
}

void TradeBank::load(const ns::Value& kept) {
  std::lock_guard<std::mutex> l(mu_);
  // Only the seeds' accounts and banks: a file names no new ones.
  if (kept["Money"].isDictionary())
    for (auto& [fund, banks] : bankMoney_)
      for (auto& [bank, cents] : banks)
        if (const ns::Value& v = kept["Money"][fund][bank]; v.isInteger()) cents = v.integerValue();
  if (kept["Transfers"].isDictionary())
    for (auto& [fund, list] : transfers_) {
      const ns::Value& rows = kept["Transfers"][fund];
      if (!rows.isArray()) continue;
      list.clear();
      for (const auto& t : rows.array())
        if (t.isDictionary())
          list.push_back({t["Id"].stringValue(), t["Shareholder"].stringValue(), t["Code"].stringValue(),
                          t["Amount"].stringValue(), t["Status"].stringValue()});
    }
}

Answer TradeBank::withdraw(const Request& req, SimCustomer& c) {
  std::string batch = req.field("CommBatchEntrustInfo");
  if (batch.size() < 4 || batch.front() != ',' || batch.back() != ';') return Answer::error(-1, "撤单信息有误");
  std::string body = batch.substr(1, batch.size() - 2);
  size_t comma = body.find(',');
  if (comma == std::string::npos) return Answer::error(-1, "撤单信息有误");
  std::string account = body.substr(0, comma), id = body.substr(comma + 1);
  if (req.field("contactid") != id || req.field("wtaccount") != account) return Answer::error(-1, "撤单信息不一致");
  if (req.action == 431) {
    for (auto& t : transfers_[c.fundAccount])
      if (t.id == id && t.shareholder == account && t.status == "已报") {
        t.status = "已撤";
        return Answer::reply({{"ErrorMessage", "划转撤单成功,编号:" + id}});
      }
    return Answer::error(-1, "划转委托不存在");
  }
  auto o = std::find_if(c.orders.begin(), c.orders.end(),
                        [&](const SimOrder& x) { return x.id == id && x.shareholder == account; });
  if (o == c.orders.end() || !simWithdrawable(*o)) return Answer::error(-1, "委托不存在或不可撤");
  o->status = "已撤";
  c.available += accounts_.heldBy(c, *o);
  return Answer::reply({{"ErrorMessage", "撤单成功,合同号:" + id}});
}

}  // namespace kvxsim
