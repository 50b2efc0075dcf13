// kvxsim: the loopback server of the demo run, with fixed demo data.
//   kvxsim [port] [--files DIR] [--site DIR] [--state DIR] [--no-sm2] [--ciphers FILE]   (port 0: any free port,
//   printed) [--listen-fd N]
// --listen-fd: serve the listening socket at descriptor N (made by the parent, which knows its
// address before this program runs) instead of binding the port.
// --site: the hybrid page site delivered as page-store entries (function 255, in place of
// the plain files of --files); its "banner" folder holds the home's banner pictures.
// --ciphers: a property list of key material (see SimBodyCodec.h); the deployed clients'
// values otherwise.
// --idle-timeout, --http-idle-timeout, --partial-timeout S: seconds before a silent frame
// connection (180), an HTTP connection between requests (60) or a request half sent (30)
// is closed; --max-request BYTES: the longest request frame or POST body read (1 MiB).
// KVXSIM_AFTER_ORDER=stop|end (environment; a test rig's, no screen sets it): right after
// the first request that records an order, its change kept, the server stops itself
// (SIGSTOP, woken by SIGCONT) or ends as if killed, before it answers. Once a run: a server
// started again with it fires again at its first order.
#include "dispatch/Clock.h"
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "SimAppServices.h"
#include "SimBrokerageData.h"
#include "SimStockSearch.h"
#include "SimFollowTrade.h"
#include "SimSettings.h"
#include "SimKLine.h"
#include "SimMarket.h"
#include "SimMoneyFlow.h"
#include "SimNews.h"
#include "SimNewsData.h"
#include "SimNewsPages.h"
#include "SimWinnersData.h"
#include "SimPageSite.h"
#include "SimPriceAlert.h"
#include "SimPricePanel.h"
#include "SimQuoteViews.h"
#include "SimRanking.h"
#include "SimServer.h"
#include "SimTradeAccounts.h"
#include "SimTradeBank.h"
#include "SimTradeHK.h"
#include "SimTradeRepo.h"
#include "SimTradeMargin.h"
#include "SimTradeSpecial.h"
#include "SimTradeSuitability.h"
#include "SimTradeQueries.h"
#include "SimTrend.h"
#include "SimWitnessQueue.h"
#include "SimAccountOpening.h"

namespace {

void usage() {
  std::fprintf(
      stderr,
      "usage: kvxsim [port] [--files DIR] [--site DIR] [--state DIR] [--no-sm2] [--ciphers FILE] [--listen-fd "
      "N]\n              [--idle-timeout S] [--http-idle-timeout S] [--partial-timeout S] [--max-request BYTES]\n"
      "  KVXSIM_AFTER_ORDER=stop|end (test rigs): after the first order it records, the server stops "
      "itself (SIGSTOP) or ends as if killed, before it answers\n"
      "  %s\n  %s\n  %s\n",
      kvxsim::TradeAccounts::kHelp, kvxsim::TradeBank::kHelp, kvxsim::TradeHK::kHelp);
}

// Seconds (fractions allowed) as a time-out; nullopt for anything else.
std::optional<std::chrono::milliseconds> timeoutArg(const char* text) {
  char* end = nullptr;
  const double s = std::strtod(text, &end);
  if (!end || *end || !(s > 0) || s > 86400) return std::nullopt;
  return std::chrono::milliseconds(static_cast<int64_t>(s * 1000));
}

}  // namespace

int main(int argc, char** argv) {
  gcd::setClockFromEnvironment();  // KVX_CLOCK, before any thread reads it
  kvxsim::Options options;
  options.port = 8899;
  std::string siteFolder, stateFolder;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--files" && i + 1 < argc) {
      options.fileFolder = argv[++i];
    } else if (a == "--site" && i + 1 < argc) {
      siteFolder = argv[++i];
    } else if (a == "--state" && i + 1 < argc) {
      stateFolder = argv[++i];
    } else if (a == "--ciphers" && i + 1 < argc) {
      std::string error;
      auto c = kvxsim::readCipherConfig(argv[++i], &error);
      if (!c) {
        std::fprintf(stderr, "kvxsim: %s\n", error.c_str());
        return 2;
      }
      options.ciphers = std::move(*c);
    } else if (a == "--listen-fd" && i + 1 < argc) {
      options.listenFd = std::atoi(argv[++i]);
    } else if ((a == "--idle-timeout" || a == "--http-idle-timeout" || a == "--partial-timeout") && i + 1 < argc) {
      auto t = timeoutArg(argv[++i]);
      if (!t) {
        usage();
        return 2;
      }
      (a == "--idle-timeout"        ? options.idleTimeout
       : a == "--http-idle-timeout" ? options.httpIdleTimeout
                                    : options.partialTimeout) = *t;
    } else if (a == "--max-request" && i + 1 < argc) {
      const std::string n = argv[++i];
      if (n.empty() || n.size() > 9 || n.find_first_not_of("0123456789") != std::string::npos || std::stoul(n) < 64) {
        usage();
        return 2;
      }
      options.maxRequest = std::stoul(n);
    } else if (a == "--no-sm2") {
      options.sm2 = false;
    } else if (a == "-h" || a == "--help") {
      usage();
      return 0;
    } else if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos && a.size() <= 5 &&
               std::stoi(a) >= 0 && std::stoi(a) < 65536) {  // 0: any free port
      options.port = static_cast<uint16_t>(std::stoi(a));
    } else {
      usage();
      return 2;
    }
  }

  std::optional<kvxsim::TradeAccounts::AfterOrder> afterOrder;
  if (const char* fault = std::getenv("KVXSIM_AFTER_ORDER"); fault && *fault) {
    const std::string f = fault;
    if (f == "stop") afterOrder = kvxsim::TradeAccounts::AfterOrder::Stop;
    else if (f == "end") afterOrder = kvxsim::TradeAccounts::AfterOrder::End;
    else {
      std::fprintf(stderr, "kvxsim: KVXSIM_AFTER_ORDER is \"stop\" or \"end\", not \"%s\"\n", fault);
      return 2;
    }
  }

  // Signals are taken by sigwait below, not by a handler.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);

  // The demo market runs on Beijing time.
  kvxsim::Market::demoOnTheWallClock();
  kvxsim::Market::demo();
  kvxsim::Server server(options);
  // A demo that runs for days keeps no record of its requests (tests read it in-process).
  server.setRecording(false);
  kvxsim::QuoteViews quoteViews(server, kvxsim::Market::demo());
  kvxsim::PricePanel pricePanel(server, kvxsim::Market::demo());
  kvxsim::AppServices appServices(server);
  kvxsim::Settings settings(server);
  kvxsim::KLine kline(server, kvxsim::Market::demo());
  kvxsim::FollowTrade followTrade(server, kvxsim::Market::demo(), kline);
  kvxsim::Rankings rankings(server, kvxsim::Market::demo());
  kvxsim::MoneyFlow moneyFlow(server, kvxsim::Market::demo());
  kvxsim::Trend trend(server, kvxsim::Market::demo());
  kvxsim::TradeAccounts tradeAccounts(server);
  tradeAccounts.priceFrom(&kvxsim::Market::demo());  // the order forms quote what the quote screens do
  if (afterOrder) tradeAccounts.afterNextOrder(*afterOrder);
  kvxsim::TradeQueries tradeQueries(server, tradeAccounts);
  kvxsim::TradeQueries::seedOpenOrders(tradeAccounts);
  kvxsim::TradeQueries::seedCreditHoldings(tradeAccounts);
  kvxsim::TradeBank tradeBank(server, tradeAccounts);
  kvxsim::TradeBank::seedCreditOrders(tradeAccounts);
  kvxsim::TradeHK tradeHK(server, tradeAccounts, kvxsim::Market::demo());
  kvxsim::TradeHK::seedHoldings(tradeAccounts);
  kvxsim::TradeRepo::seedOrders(tradeAccounts);
  kvxsim::TradeRepo tradeRepo(server, tradeAccounts);
  kvxsim::TradeMargin tradeMargin(server, tradeAccounts);
  kvxsim::TradeSpecial tradeSpecial(server, tradeAccounts);
  kvxsim::TradeSuitability tradeSuitability(server, tradeAccounts);
  // The trade ledger over the seeds, once every server that keeps a part of it is there.
  if (!stateFolder.empty()) tradeAccounts.keepIn(stateFolder + "/trade-ledger.plist");
  kvxsim::StockSearch stockSearch(server);
  kvxsim::News news(server);
  kvxsim::NewsData newsData(server, kvxsim::Market::demo());
  // What users change that a deployment keeps across its restarts.
  if (!stateFolder.empty()) newsData.keepSubscriptionsIn(stateFolder + "/news-subscriptions.plist");
  kvxsim::BrokerageData brokerageData(server, kvxsim::Market::demo());
  if (!siteFolder.empty()) brokerageData.setPictureFolder(siteFolder + "/banner");  // the home's banners
  kvxsim::WinnersData winnersData(server, kvxsim::Market::demo());
  winnersData.priceFrom(&kline);  // the dragon-tiger list quotes what the quote screens do
  brokerageData.setNewcomerTopics({"101", "102"});  // the home's news before any subscription
  kvxsim::PriceAlerts priceAlerts(server, kvxsim::Market::demo());
  if (!stateFolder.empty()) priceAlerts.keepIn(stateFolder + "/price-alerts.plist");
  kvxsim::NewsPages newsPages(server, &newsData);  // the brokerage's own pages, not the test page
  kvxsim::WitnessQueue witnessQueue(server);
  witnessQueue.keepServiceHours(kvxsim::Market::demo());
  kvxsim::AccountOpeningPages accountOpeningPages(server, kvxsim::AccountOpeningSite::Brokerage);
  if (!siteFolder.empty()) {
    server.onFunction(255, kvxsim::pageSiteHandler(siteFolder));
    server.onFunction(3010, kvxsim::siteCheckHandler(siteFolder));
  }
  if (!server.start()) {
    std::fprintf(stderr, "kvxsim: %s\n", server.lastError().c_str());
    return 1;
  }
  // Every channel and the load-balancing servers point back here.
  kvxsim::LoadBalancing lb;
  lb.server = server.address();
  lb.serverName = "Demo";
  lb.serverMr = server.address();
  lb.beginDate = "20161208";
  lb.updateSign = "0";
  server.setLoadBalancing(lb);

  // The subscribed screens hear of each minute the demo market trades.
  quoteViews.pushEachMinute();
  std::printf("kvxsim listening on %s\n", server.address().c_str());
  std::fflush(stdout);
  int sig = 0;
  sigwait(&set, &sig);
  server.stop();
  return 0;
}
