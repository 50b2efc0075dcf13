#include "SimPriceAlert.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/Plist.h"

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

// Whether the alert's values are what a save takes for the security.
bool alertFits(const SimAlert& a, const Instrument& i) {
  double up = 0, down = 0, rise = 0;
  return alertNumber(a.up, i.decimals, &up) && alertNumber(a.down, i.decimals, &down) &&
         alertNumber(a.rise, 2, &rise) && rise < 100 && !(up > 0 && down > 0 && down >= up);
}

}  // namespace

bool PriceAlerts::keepIn(const std::string& path) {
  ns::PlistFileRead r = ns::readKeptPlistFile(path, ns::Value::Type::Dictionary, true);
  std::lock_guard<std::mutex> l(mu_);
  file_ = path;
  if (r.state != ns::PlistFileState::Read) return r.state == ns::PlistFileState::Missing;
  for (const auto& [code, kept] : r.value->dictionary()) {
    const Instrument* i = market_.find(code);
    if (!i || !kept.isDictionary()) continue;
    auto text = [&kept](const char* key) {
      const ns::Value* v = kept.dictionary().find(key);
      return v && v->isText() ? v->text() : std::string();
    };
    SimAlert a{text("Up"), text("Down"), text("Rise")};
    if ((!a.up.empty() || !a.down.empty() || !a.rise.empty()) && alertFits(a, *i)) alerts_[code] = a;
  }
  return true;
}

void PriceAlerts::save() {
  if (file_.empty()) return;
  ns::Dictionary all;
  for (const auto& [code, a] : alerts_)
    all.set(code, ns::Value(ns::Dictionary{{"Up", a.up}, {"Down", a.down}, {"Rise", a.rise}}));
  if (!ns::writePlistFile(file_, ns::Value(std::move(all))))
    std::fprintf(stderr, "kvxsim: cannot write %s\n", file_.c_str());
}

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
    if (!alertFits(a, *i)) return Answer::error(-(kSimPriceAlert + 1), "提醒条件有误");
    std::lock_guard<std::mutex> l(mu_);
    if (a.up.empty() && a.down.empty() && a.rise.empty())
      alerts_.erase(code);
    else
      alerts_[code] = a;
    save();
  } else if (op == "clear") {
    std::lock_guard<std::mutex> l(mu_);
    if (alerts_.erase(code) > 0) save();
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
