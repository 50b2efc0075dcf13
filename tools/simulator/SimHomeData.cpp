#include "SimHomeData.h"

#include <cmath>
#include <cstdio>

#include "SimMarket.h"
#include "SimServer.h"

namespace kvxsim {
namespace {

std::string homeUpper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

HomeData::HomeData()
    : infoUrl_("http://127.0.0.1/info/notice.html"),
      positions_{{"600001", 1000, 9.85}, {"000002", 500, 22.10}, {"300001", 200, 40.00}} {
  copyTrade_[kSimDemoMobile] = "1";
}

void HomeData::setPictureBase(std::string base) {
  std::lock_guard<std::mutex> l(mu_);
  pictureBase_ = std::move(base);
}

void HomeData::setInfoUrl(std::string url) {
  std::lock_guard<std::mutex> l(mu_);
  infoUrl_ = std::move(url);
}

void HomeData::setLogVolume(const std::string& account, int volume) {
  std::lock_guard<std::mutex> l(mu_);
  logVolumes_[account] = volume;
}

void HomeData::registerCopyTrade(const std::string& mobile, std::string share) {
  std::lock_guard<std::mutex> l(mu_);
  copyTrade_[mobile] = std::move(share);
}

std::vector<SimPosition> HomeData::positions() const {
  std::lock_guard<std::mutex> l(mu_);
  return positions_;
}

bool HomeData::handles(int action) const {
  return action == 28001 || action == 44001 || action == 41081 || action == 117 || action == 41323 || action == 32;
}

Answer HomeData::answer(const Request& req) {
  std::lock_guard<std::mutex> l(mu_);
  const Market& market = Market::demo();
  switch (req.action) {
    case 28001: {
      if (req.exactField("Width").empty() || req.exactField("Height").empty())
        return Answer::error(-1, "no screen size");
      ns::Dictionary f{{"Crc", ns::Value(kSimHomePageCrc)}};
      if (req.exactField("Crc") == kSimHomePageCrc) return Answer::reply(f);
      f.set("Bg_image", pictureBase_ + "/bg.png");
      f.set("Grid", "hq|行情|" + pictureBase_ + "/hq\r\njy|交易|" + pictureBase_ + "/jy\r\nzx|资讯|" + pictureBase_ +
                        "/zx");
      return Answer::reply(f);
    }
    case 44001:
      return Answer::reply({{"url", infoUrl_}});
    case 41081: {
      std::string account = req.exactField("Account");
      if (account.empty()) return Answer::error(-1, "no account");
      auto it = logVolumes_.find(account);
      int expected = it == logVolumes_.end() ? 0 : it->second;
      return Answer::reply({{"Volume", req.exactField("CheckKEY") == std::to_string(expected) ? "1" : "0"}});
    }
    case 117: {
      if (req.exactField("Account") != kSimDemoAccount) return Answer::error(-1, "no such account");
      std::string grid;
      for (const auto& p : positions_) {
        const Instrument* i = market.find(p.code);
        if (!i) continue;
        Quote q = market.quote(*i);
        int32_t last = q.last > 0 ? q.last : q.prevClose;
        char gain[48];
        std::snprintf(gain, sizeof gain, "%.2f", (double(last) / i->divisor - p.cost) * p.quantity);
        if (!grid.empty()) grid += "\r\n";
        // The "KeepIndex" column is the holding's cost price; the gain is at the last price.
        char cost[48];
        std::snprintf(cost, sizeof cost, "%.*f", i->decimals, p.cost);
        grid += i->code + "|" + i->name + "|" + std::to_string(p.quantity) + "|" + cost + "|" + gain;
      }
      return Answer::reply({{"Grid", grid}, {"STOCKINDEX", "0"}, {"StockNumIndex", "2"}, {"KeepIndex", "3"},
                            {"YKINDEX", "4"}});
    }
    case 41323: {
      auto it = copyTrade_.find(req.exactField("mobile_tel"));
      if (it == copyTrade_.end()) return Answer::error(-100, "该手机号未注册");
      return Answer::reply({{"BSHARE", it->second}});
    }
    case 32: {
      std::string code = req.exactField("StockCode");
      const Instrument* i = market.find(code);
      if (!i) i = market.find(homeUpper(code));
      if (!i) return Answer::reply({{"BinData", ""}, {"NewMarketNo", ""}});
      return Answer::reply({{"BinData", i->code + "|" + i->name}, {"NewMarketNo", std::to_string(i->kind)}});
    }
    default:
      return Answer::error(-1, "not a home-data function");
  }
}

}  // namespace kvxsim
