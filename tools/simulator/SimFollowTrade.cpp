#include "SimFollowTrade.h"

#include <cstdio>
#include <cstdlib>

namespace kvxsim {
namespace {

std::string followPrice(int32_t thousandths) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", thousandths / 1000.0);
  return b;
}

std::string followGrid(const std::vector<std::vector<std::string>>& rows) {
  std::string out;
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) out += (i ? "|" : "") + row[i];
    out += "\r\n";
  }
  return out;
}

}  // namespace

FollowTrade::FollowTrade(Server& server, Market& market, KLine& kline, bool installNow)
    : server_(server), market_(market), kline_(kline) {
  if (installNow) install();
}

void FollowTrade::install() {
  handlers_.add(41335, [this](const Request& r) { return answer(r); });
  handlers_.add(41327, [this](const Request& r) { return follow(r); });
  handlers_.add(41328, [this](const Request& r) { return unfollow(r); });
}

namespace {

bool followMobileOk(const std::string& m) {
  if (m.size() != 11) return false;
  for (char c : m)
    if (c < '0' || c > '9') return false;
  return true;
}

bool followPriceOk(const std::string& p) {
  if (p.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(p.c_str(), &end);
  return end && *end == '\0' && v > 0;
}

}  // namespace

Answer FollowTrade::follow(const Request& req) {
  const std::string code = req.exactField("STOCKCODE"), mobile = req.exactField("MOBILECODE"),
                    price = req.exactField("PRICE");
  if (!followMobileOk(mobile)) return Answer::error(-1, "关注失败: 手机号码无效");
  if (code.empty() || !market_.find(code)) return Answer::error(-1, "关注失败: 无此股票");
  if (!followPriceOk(price)) return Answer::error(-1, "关注失败: 关注价格无效");
  std::lock_guard<std::mutex> l(mu_);
  bool again = followed_.count({mobile, code}) > 0;
  followed_[{mobile, code}] = price;
  return Answer::reply({{"ErrorMessage", again ? "修改关注价成功" : "关注成功"}});
}

Answer FollowTrade::unfollow(const Request& req) {
  const std::string code = req.exactField("STOCKCODE"), mobile = req.exactField("MOBILECODE");
  std::lock_guard<std::mutex> l(mu_);
  if (followed_.erase({mobile, code}) == 0) return Answer::error(-1, "取消关注失败: 未关注该股票");
  return Answer::reply({{"ErrorMessage", "取消关注成功"}});
}

std::optional<std::string> FollowTrade::followedPrice(const std::string& mobile, const std::string& code) const {
  std::lock_guard<std::mutex> l(mu_);
  auto it = followed_.find({mobile, code});
  if (it == followed_.end()) return std::nullopt;
  return it->second;
}

void FollowTrade::setRecords(std::optional<std::vector<std::vector<std::string>>> rows) {
  std::lock_guard<std::mutex> l(mu_);
  scripted_ = std::move(rows);
}

std::vector<std::vector<std::string>> FollowTrade::records(const std::string& code, const std::string& begin,
                                                           const std::string& end) const {
  std::vector<std::vector<std::string>> out;
  const Instrument* i = market_.find(code);
  if (!i) return out;
  std::vector<KBar> bars = kline_.bars(*i, 0, 0, 0);
  long from = begin.empty() ? 0 : std::atol(begin.c_str()), to = end.empty() ? 99999999 : std::atol(end.c_str());
  std::vector<const KBar*> in;
  for (const auto& b : bars)
    if (b.date >= from && b.date <= to) in.push_back(&b);
  auto at = [&](size_t back) -> const KBar* { return back < in.size() ? in[in.size() - 1 - back] : nullptr; };
  auto mid = [](const KBar& b) { return followPrice((b.high + b.low) / 2 / 10 * 10); };
  auto add = [&](const KBar* b, const char* hhmm, const char* kind, const std::string& price, const char* account) {
    if (b) out.push_back({std::to_string(b->date) + hhmm, kind, price, account});
  };
  if (const KBar* b = at(3)) add(b, "1030", "1", mid(*b), "1");
  if (const KBar* b = at(1)) add(b, "1400", "2", followPrice(b->high), "1");
  if (const KBar* b = at(0)) {
    add(b, "0930", "1", mid(*b), "2");
    add(b, "1015", "3", followPrice(b->low), "2");
  }
  return out;
}

Answer FollowTrade::answer(const Request& req) {
  const std::string code = req.exactField("StockCode"), trader = req.exactField("MobileCode_BZ");
  if (code.empty()) return Answer::error(-1, "缺少股票代码");
  if (trader.empty()) return Answer::error(-1, "缺少炒跟人号码");
  std::vector<std::vector<std::string>> rows{{"委托时间", "委托类型", "委托价格", "账户类型"}};
  {
    std::lock_guard<std::mutex> l(mu_);
    if (scripted_) {
      rows.insert(rows.end(), scripted_->begin(), scripted_->end());
      return Answer::reply({{"Grid", followGrid(rows)}});
    }
  }
  auto demo = records(code, req.exactField("begindate"), req.exactField("enddate"));
  rows.insert(rows.end(), demo.begin(), demo.end());
  return Answer::reply({{"Grid", followGrid(rows)}});
}

}  // namespace kvxsim
