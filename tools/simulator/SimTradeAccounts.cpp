#include "SimTradeAccounts.h"

#include <cstdio>

namespace kvxsim {
namespace {

std::string tradeUpper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Bank rows of a login answer: bank code, bank name, currency code, currency name, password flag.
std::string tradeBankGrid() {
  return "银行代码|银行名称|币种代码|币种|密码标志\r\n"
         "1001|海岳银行|0|人民币|1\r\n"
         "1002|青川银行|0|人民币|0\r\n";
}

}  // namespace

const char* TradeAccounts::kHelp =
    "trade: 100/104/105 logins (ordinary 880001, credit 880101, options 880801, password 111111), "
    "340 fund accounts, 48130 device binding, 200/201/208/209 account management; "
    "-204009 once a session ends";

TradeAccounts::TradeAccounts(Server& server, bool install) : server_(server) {
  auto add = [this](const char* fund, const char* branch, const char* name, int function,
                    std::map<std::string, std::string> shareholders, double balance, double available) {
    SimCustomer c;
    c.fundAccount = fund;
    c.password = kSimTradePassword;
    c.branch = branch;
    c.userCode = std::string("C") + fund;
    c.userName = name;
    c.loginFunction = function;
    c.shareholders = std::move(shareholders);
    c.balance = balance;
    c.available = available;
    return &(customers_[c.fundAccount] = std::move(c));
  };
  SimCustomer* pt = add(kSimPtAccount, kSimBranch, "演示客户", 100,
                        {{"SH", "A880001001"}, {"SZ", "0880001002"}, {"HK", "H880001003"}, {"NEEQ", "N880001004"}},
                        200000, 150000);
  pt->holdings = {{"SH", "A880001001", "600001", 1000, 9.85},
                  {"SZ", "0880001002", "000002", 500, 22.10},
                  {"SZ", "0880001002", "300001", 200, 40.00}};
  add(kSimCreditAccount, kSimCreditBranch, "演示信用客户", 104, {{"SH", "E880101001"}, {"SZ", "0880101002"}}, 500000,
      300000);
  add(kSimOptionAccount, kSimBranch, "演示期权客户", 105, {{"SH", "O880801001"}}, 100000, 100000);
  if (install) this->install();
}

void TradeAccounts::install() {
  for (int action : {100, 104, 105, 340, 48130, 200, 201, 208, 209})
    handlers_.add(action, [this](const Request& r) { return answer(r); });
}

std::optional<SimCustomer> TradeAccounts::customer(const std::string& fundAccount) const {
  std::lock_guard<std::mutex> l(mu_);
  auto it = customers_.find(fundAccount);
  if (it == customers_.end()) return std::nullopt;
  return it->second;
}

void TradeAccounts::setCustomer(SimCustomer c) {
  std::lock_guard<std::mutex> l(mu_);
  customers_[c.fundAccount] = std::move(c);
}

void TradeAccounts::setIdleLimit(std::chrono::seconds limit) {
  std::lock_guard<std::mutex> l(mu_);
  idle_ = limit;
}

void TradeAccounts::endSessions() {
  std::lock_guard<std::mutex> l(mu_);
  sessions_.clear();
}

void TradeAccounts::failLoginsWith(int function, std::string message) {
  std::lock_guard<std::mutex> l(mu_);
  if (message.empty()) failures_.erase(function);
  else failures_[function] = std::move(message);
}

std::string TradeAccounts::tokenOf(const std::string& fundAccount) const {
  std::lock_guard<std::mutex> l(mu_);
  for (const auto& [token, s] : sessions_)
    if (s.fundAccount == fundAccount) return token;
  return {};
}

bool TradeAccounts::sessionLive(const Request& req) {
  std::string token = req.field("Token");
  std::lock_guard<std::mutex> l(mu_);
  auto it = sessions_.find(token);
  if (token.empty() || it == sessions_.end()) return false;
  auto now = std::chrono::steady_clock::now();
  if (now - it->second.used > idle_) {
    sessions_.erase(it);
    return false;
  }
  it->second.used = now;
  return true;
}

Answer TradeAccounts::sessionEnded() const { return Answer::error(kSimSessionEnded, "交易会话已失效，请重新登录"); }

Answer TradeAccounts::login(const Request& req) {
  std::string account = req.field("account"), password = req.field("password");
  std::string type = tradeUpper(req.field("accounttype"));
  std::lock_guard<std::mutex> l(mu_);
  if (auto f = failures_.find(req.action); f != failures_.end()) return Answer::error(-100, f->second);
  auto it = customers_.find(account);
  if (account.empty() || password.empty()) return Answer::error(-1, "账号或密码不能为空");
  if (it == customers_.end() || it->second.password != password) return Answer::error(-1, "资金账号或密码错误");
  const SimCustomer& c = it->second;
  static const std::map<int, std::string> kinds = {{100, "ZJACCOUNT"}, {104, "RZRQZJACCOUNT"}, {105, "GGQQZJACCOUNT"}};
  if (c.loginFunction != req.action || kinds.at(req.action) != type)
    return Answer::error(-2, "该账号不能以此方式登录");
  char token[40];
  std::snprintf(token, sizeof token, "T%06llu%s", static_cast<unsigned long long>(nextToken_++), c.fundAccount.c_str());
  sessions_[token] = Session{c.fundAccount, std::chrono::steady_clock::now()};
  ns::Dictionary f{{"FundAccount", c.fundAccount},
                   {"Token", std::string(token)},
                   {"UserCode", c.userCode},
                   {"KHBranch", c.branch},
                   {"UserName", c.userName},
                   {"Grid", tradeBankGrid()},
                   {"bankIndex", "0"},
                   {"banknameIndex", "1"},
                   {"CurrencyCodeIndex", "2"},
                   {"CurrencyIndex", "3"},
                   {"PasswordIdentifyIndex", "4"},
                   {"creditfund", c.creditFund ? "1" : "0"},
                   {"ErrorMessage", "登录成功"}};
  if (req.action == 105) f.set("AccountList", c.shareholders.count("SH") ? c.shareholders.at("SH") + "|上海期权账户\r\n" : "");
  return Answer::reply(std::move(f));
}

Answer TradeAccounts::answer(const Request& req) {
  switch (req.action) {
    case 100:
    case 104:
    case 105:
      return login(req);
    default:
      break;
  }
  if (!sessionLive(req)) return sessionEnded();
  switch (req.action) {
    case 340: {
      std::string rows = "资金账号|银行代码|银行名称|币种代码|币种\r\n";
      rows += std::string(kSimPtAccount) + "|1001|海岳银行|0|人民币\r\n";
      rows += std::string(kSimPtAccount) + "2|1002|青川银行|0|人民币\r\n";
      return Answer::reply({{"Grid", rows}});
    }
    case 48130:
      return Answer::reply({});
    case 200:
      return Answer::reply({{"Grid", "代码|名称\r\n" + std::string(kSimBranch) + "|演示证券\r\n" +
                                         std::string(kSimCreditBranch) + "|演示证券信用\r\n"}});
    case 201: {
      std::string company = req.field("YybCode");
      if (company.empty()) return Answer::error(-1, "券商代码不能为空");
      bool credit = company == kSimCreditBranch;
      ns::Dictionary f{{"Grid", "代码|名称\r\n" + company + "01|" + (credit ? "信用营业部" : "城东营业部") + "\r\n"},
                       {"ComPassword", credit ? "1" : "0"},
                       {"accounttype", credit ? "RZRQZJACCOUNT|融资融券" : "ZJACCOUNT|资金账号|GGQQZJAccount|期权账号"}};
      return Answer::reply(std::move(f));
    }
    case 208:
      if (req.field("account").empty() || req.field("password").empty() || req.field("yybcode").empty())
        return Answer::error(-1, "添加账号信息不完整");
      return Answer::reply({{"ErrorMessage", "添加账号成功"}});
    case 209:
      return Answer::reply({{"ErrorMessage", "删除账号成功"}});
    default:
      return Answer::ignore();
  }
}

}  // namespace kvxsim
