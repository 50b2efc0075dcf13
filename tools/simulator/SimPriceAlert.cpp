#include "SimPriceAlert.h"

#include <cstdio>
#include <cstdlib>

namespace kvxsim {
namespace {

std::string alertFixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// A positive number with at most that many decimals ("" is no value, and fits); the value
// in *out.
bool alertNumber(const std::string& text, int decimals, double* out) {
  *out = 0;
  if (text.empty()) return true;
  size_t dot = text.find('.');
  int digits = 0, after = 0;
  for (size_t k = 0; k < text.size(); ++k) {
    char c = text[k];
    if (k == dot) continue;
    if (c < '0' || c > '9') return false;
    ++digits;
    if (dot != std::string::npos && k > dot) ++after;
  }
  if (digits == 0 || after > decimals || text.size() > 12) return false;
  *out = std::strtod(text.c_str(), nullptr);
  return *out > 0;
}

}  // namespace

PriceAlerts::PriceAlerts(Server& server, const Market& market) : market_(market), handlers_(server) {
  handlers_.add(kSimPriceAlert, [this](const Request& r) { return answer(r); });
}

SimAlert PriceAlerts::alertOf(const std::string& code) const {
  std::lock_guard<std::mutex> l(mu_);
  auto it = alerts_.find(code);
  return it == alerts_.end() ? SimAlert{} : it->second;
}

Answer PriceAlerts::answer(const Request& req) {
  const std::string code = req.field("code");
  const Instrument* i = code.empty() ? nullptr : market_.find(code);
  if (!i) return Answer::error(-kSimPriceAlert, "没有这个证券: " + code);
  const std::string op = req.field("op");
  if (op == "save") {
    SimAlert a{req.field("up"), req.field("down"), req.field("rise")};
    double up = 0, down = 0, rise = 0;
    if (!alertNumber(a.up, i->decimals, &up) || !alertNumber(a.down, i->decimals, &down) ||
        !alertNumber(a.rise, 2, &rise) || rise >= 100 || (up > 0 && down > 0 && down >= up))
      return Answer::error(-(kSimPriceAlert + 1), "提醒条件有误");
    std::lock_guard<std::mutex> l(mu_);
    if (a.up.empty() && a.down.empty() && a.rise.empty())
      alerts_.erase(code);
    else
      alerts_[code] = a;
  } else if (op == "clear") {
    std::lock_guard<std::mutex> l(mu_);
    alerts_.erase(code);
  }
  Quote q = market_.quote(*i);
  const double div = i->divisor;
  const int32_t last = q.trading && q.last > 0 ? q.last : q.prevClose;
  const int32_t change = q.change();
  const double ratio = q.prevClose > 0 ? 100.0 * change / q.prevClose : 0;
  ns::Dictionary f{{"Code", code},
                   {"Name", i->name},
                   {"NewPrice", alertFixed(last / div, i->decimals)},
                   {"PreClose", alertFixed(q.prevClose / div, i->decimals)},
                   {"UpDown", alertFixed(change / div, i->decimals)},
                   {"Range", alertFixed(ratio, 2) + "%"},
                   {"Decimals", std::to_string(i->decimals)}};
  SimAlert kept;
  bool saved = false;
  {
    std::lock_guard<std::mutex> l(mu_);
    if (auto it = alerts_.find(code); it != alerts_.end()) kept = it->second, saved = true;
  }
  f.set("Up", kept.up);
  f.set("Down", kept.down);
  f.set("Rise", kept.rise);
  f.set("Saved", saved ? "1" : "0");
  return Answer::reply(std::move(f));
}

}  // namespace kvxsim
