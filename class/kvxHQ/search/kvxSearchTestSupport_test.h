#pragma once
// Shared by the stock search tests: the application fixture with the simulator's search
// functions and the quote channel connected, and the sqlite3 command line on a file.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "SimStockSearch.h"
#include "kvxAppObjTestSupport_test.h"
#include "kvxAppRoutes.h"
#include "kvxMoblieStockComm.h"
#include "kvxQuoteViewsTestSupport_test.h"

namespace srtest {

// What the sqlite3 command line prints for the statement on the file ("" when it fails).
inline std::string sqliteCli(const std::string& path, const std::string& sql) {
  std::string cmd = "sqlite3 -batch '" + path + "' \"" + sql + "\" 2>/dev/null";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

struct SearchFixture : apptest::AppFixture {
  std::unique_ptr<kvxsim::StockSearch> search;
  void SetUp() override {
    AppFixture::SetUp();
    search = std::make_unique<kvxsim::StockSearch>(sim);
    kvxSetRouterHandler([this](int64_t m, const ns::Value& w, const ns::Value& l) { routed.push_back({m, w, l}); });
  }
  void TearDown() override {
    kvxSetRouterHandler(nullptr);
    search.reset();
    sim.stop();
    AppFixture::TearDown();
  }
  void connect(int bit = 1) {
    auto ch = kvxMoblieStockComm::getShareInstance(bit);
    auto probe = std::make_shared<qvtest::ConnectProbe>();
    ch->addObj(probe);
    ch->onInitGCDDataSocket();
    ASSERT_TRUE(until([&] { return probe->connects > 0; }));
    ch->removeObj(probe);
  }
};

}  // namespace srtest
