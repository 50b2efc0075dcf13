// The router's whole table, the screen folders' rows registered as the app registers them:
// the listing of every registered number with its part, account kind, login, handler and the
// file that registered it (written as "router-table.txt" into KVX_PNG_DIR when it is set,
// with "router-walks.txt": what the walk of each stretch of numbers asks, in order, which
// tools/router-counts.sh compares before and after rows move), what a number's walk asks in
// which order, that a number is taken by one row, and each row's account kind and login.
#include "kvxScreenRoutes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>

#include "KVXUIBaseVCMsg.h"
#include "kvxRouterAllowList.h"
#include "kvxRouterTable.h"
#include "kvx_testing.h"

namespace {

struct kvxRouterTable : ::testing::Test {
  void SetUp() override { kvxRegisterScreenRoutes(); }
};

// The first entry with a handler that covers the number in the router's walk (the hook's
// by-name entry and login gates left out), else nullptr.
const kvxRoute* firstHandler(int64_t n, bool hookFirst = true) {
  const kvxRoute* found = nullptr;
  for (const kvxRoute* r : kvxRoutesFor(n)) {
    if (!r->run || r->part == "app") continue;
    if (r->part == kvxRouteHookPart && hookFirst) return r;
    if (!found && r->part != kvxRouteHookPart) found = r;
  }
  return found;
}

TEST_F(kvxRouterTable, EveryRegisteredNumberIsListedWithItsHandler) {
  const auto& routes = kvxRegisteredRoutes();
  ASSERT_GT(routes.size(), 150u);
  // Beside the sweeps' pictures when they are kept.
  const char* keep = std::getenv("KVX_PNG_DIR");
  std::ofstream out((keep && *keep ? std::filesystem::path(keep) : kvx::testing::appHome()) / "router-table.txt");
  std::set<std::string> parts;
  for (const kvxRoute& r : routes) {
    SCOPED_TRACE(std::to_string(r.first) + "-" + std::to_string(r.last) + " " + r.handler);
    EXPECT_LE(r.first, r.last);
    EXPECT_FALSE(r.part.empty());
    EXPECT_FALSE(r.handler.empty());
    // A gate asks a login; an entry without one does something, or says what pages may ask
    // of a number the page link's payload handles.
    EXPECT_TRUE(r.run || r.login != kvxRouteLogin::None || r.outside != kvxOutsideAccess::Dropped);
    parts.insert(r.part);
    EXPECT_FALSE(r.where.empty());
    out << r.first << (r.first == r.last ? "" : "-" + std::to_string(r.last)) << '\t' << r.part << '\t'
        << kvxAccountKindName(r.account) << '\t' << kvxRouteLoginName(r.login) << '\t'
        << (r.run ? r.handler : "(login only) " + r.handler) << '\t' << r.where << '\t'
        << kvxOutsideAccessName(r.outside) << '\n';
  }
  for (const kvxRoute& r : kvxRegisteredStartRoutes())
    out << "start " << r.first << '\t' << (r.opens ? "opens " + std::to_string(r.opens) : "") << '\t' << r.handler
        << '\n';
  for (const char* p : {"link", "hook", "login", "menu", "option", "online", "quote", "trade", "settings", "own"})
    EXPECT_TRUE(parts.count(p)) << p;
  // Entries are in the walk's order: by part, then as registered.
  for (size_t i = 1; i < routes.size(); ++i)
    EXPECT_TRUE(routes[i - 1].order < routes[i].order ||
                (routes[i - 1].order == routes[i].order && routes[i - 1].seq < routes[i].seq));
}

// The stretches of numbers over which the same rows cover every number: each starts at a
// row's first number or one past a row's last.
std::vector<std::pair<int64_t, int64_t>> routeStretches() {
  std::set<int64_t> edges;
  for (const kvxRoute& r : kvxRegisteredRoutes()) {
    edges.insert(r.first);
    if (r.last < std::numeric_limits<int64_t>::max()) edges.insert(r.last + 1);
  }
  std::vector<std::pair<int64_t, int64_t>> out;
  for (auto it = edges.begin(); it != edges.end(); ++it) {
    auto next = std::next(it);
    out.emplace_back(*it, next == edges.end() ? std::numeric_limits<int64_t>::max() : *next - 1);
  }
  return out;
}

TEST_F(kvxRouterTable, EveryNumberIsTakenByOneRow) {
  // What each stretch's walk asks, in order, whoever registered the rows: the hook's own
  // rows (walked by the hook), the router's, each a login and a handler.
  const char* keep = std::getenv("KVX_PNG_DIR");
  std::ofstream out((keep && *keep ? std::filesystem::path(keep) : kvx::testing::appHome()) / "router-walks.txt");
  size_t numbers = 0;
  // Neighbouring stretches that walk alike are written as one: how the rows are cut does not
  // show, only what each number's walk asks.
  struct Walked {
    int64_t first, last;
    std::string hook, walk;
  };
  std::vector<Walked> walked;
  for (auto [first, last] : routeStretches()) {
    std::string walk, hook;
    std::vector<const kvxRoute*> takers;
    for (const kvxRoute* r : kvxRoutesFor(first)) {
      std::string step = std::string(kvxRouteLoginName(r->login)) + ":" + (r->run ? r->handler : "-") + "; ";
      (r->part == kvxRouteHookPart ? hook : walk) += step;
      // The application's hook by name stands before every number; the hook's rows are
      // its walk of its own.
      if (r->run && r->part != "app" && r->part != kvxRouteHookPart) takers.push_back(r);
    }
    std::vector<const kvxRoute*> hookTakers;
    for (const kvxRoute* r : kvxRoutesFor(first))
      if (r->run && r->part == kvxRouteHookPart) hookTakers.push_back(r);
    if (!walked.empty() && walked.back().last + 1 == first && walked.back().hook == hook && walked.back().walk == walk)
      walked.back().last = last;
    else walked.push_back({first, last, hook, walk});
    // A range's "nothing" row is the fallback of the numbers in it without a row of their own.
    std::erase_if(takers, [](const kvxRoute* r) { return r->handler.rfind("nothing", 0) == 0; });
    if (takers.empty() && hookTakers.empty()) continue;
    ++numbers;
    SCOPED_TRACE(std::to_string(first) + "-" + std::to_string(last));
    // One row does what the number does; where the hook and the router both have one, the
    // hook's is asked first and the router's is what a part's own entry point runs. Hong Kong
    // connect's opening page asks for the right and leaves the number to the order forms.
    if (first == 16001 && last == 16499) {
      EXPECT_EQ(takers.size(), 2u);
      continue;
    }
    EXPECT_LE(takers.size(), 1u) << takers[0]->handler << " (" << takers[0]->where << ") / " << takers[1]->handler
                                 << " (" << takers[1]->where << ")";
    EXPECT_LE(hookTakers.size(), 1u);
  }
  EXPECT_GT(numbers, 100u);
  for (const Walked& w : walked) out << w.first << "-" << w.last << "\t" << w.hook << "\t" << w.walk << "\n";
}

TEST_F(kvxRouterTable, NumbersFindTheHandlerTheirPartRegistered) {
  struct Case {
    int64_t n;
    const char* part;
    const char* handlerStart;
  };
  const Case cases[] = {
      {3101, "menu", "功能中心"},
      {3100, "link", "a page-link"},
      {5813, "hook", "消息"},
      {10005, "hook", "资讯"},
      {4000, "hook", "功能列表"},
      {3303, "quote", "编辑自选"},
      {10100, "quote", "编辑自选"},
      {3230, "own", "网页"},
      {1193046, "quote", "排名列表"},
      {12051, "quote", "个股详情"},
      {12004, "quote", "行情菜单"},
      {12010, "", ""},
      {10319, "quote", "资讯页"},
      {10316, "online", "在线客服"},
      {10001, "menu", "首页"},
      {5812, "settings", "服务器地址"},
      {12310, "trade", "委托"},
      {12770, "trade", "分级基金"},
      {13848, "trade", "历史查询"},
      {13310, "", ""},
      {3930, "", ""},
      {3932, "trade", "信用查询"},
      {16005, "trade", "港股通交易"},
      {4352, "", ""},
      {17998, "option", "退出期权"},
      {17700, "option", "nothing"},
      {13655, "trade", "nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const kvxRoute* r = firstHandler(c.n);
    if (!*c.part) {
      EXPECT_EQ(r, nullptr) << r->part << " " << r->handler;
      continue;
    }
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->part, c.part);
    EXPECT_EQ(r->handler.rfind(c.handlerStart, 0), 0u) << r->handler;
  }
}

TEST_F(kvxRouterTable, AWalkAsksItsLoginsBeforeItsHandler) {
  // The order form: the hook's gate of both logins, the mobile gate, the ordinary trade
  // login, then the form.
  std::vector<std::string> steps;
  for (const kvxRoute* r : kvxRoutesFor(12310))
    if (r->part != "app") steps.push_back(r->part + ":" + kvxRouteLoginName(r->login) + (r->run ? "+run" : ""));
  EXPECT_EQ(steps, (std::vector<std::string>{"hook:mobile+trade", "login:mobile", "trade:trade", "trade:none+run"}));
  // A credit number: its own login, never the ordinary one.
  steps.clear();
  for (const kvxRoute* r : kvxRoutesFor(3932))
    if (r->part == "trade") steps.push_back(kvxRouteLoginName(r->login));
  EXPECT_EQ(steps, (std::vector<std::string>{"margin", "none"}));
}

TEST_F(kvxRouterTable, EveryRowIsOfOneAccountKindAndItsLoginIsTheKinds) {
  for (const kvxRoute& r : kvxRegisteredRoutes()) {
    SCOPED_TRACE(std::to_string(r.first) + "-" + std::to_string(r.last) + " " + r.part + " " + r.handler);
    for (const kvxAccountKindRange& k : kvxAccountKindRanges()) {
      if (k.last < r.first || k.first > r.last) continue;
      EXPECT_EQ(k.kind, r.account);
      EXPECT_TRUE(k.first <= r.first && r.last <= k.last) << "a kind's edge inside the row";
    }
    if (r.account != kvxAccountKind::Ordinary) {
      EXPECT_EQ(kvxAccountKindOf(r.first), r.account);
    }
    if (r.login == kvxRouteLogin::Margin) {
      EXPECT_EQ(r.account, kvxAccountKind::Credit);
    }
    if (r.login == kvxRouteLogin::Option) {
      EXPECT_EQ(r.account, kvxAccountKind::Option);
    }
    if (r.login == kvxRouteLogin::Trade) {
      EXPECT_EQ(kvxAccountKindLoginType(r.account), 0);
    }
  }
  // A registration across kinds is cut at their edges: the hook's gate of 3800-4800.
  auto hookRow = [](int64_t n) -> const kvxRoute* {
    for (const kvxRoute* r : kvxRoutesFor(n))
      if (r->part == kvxRouteHookPart && r->login == kvxRouteLogin::Both) return r;
    return nullptr;
  };
  for (auto [n, kind] : {std::pair{3801, kvxAccountKind::Ordinary},
                         {3850, kvxAccountKind::MultiBank},
                         {3950, kvxAccountKind::Credit},
                         {17700, kvxAccountKind::Option}}) {
    const kvxRoute* r = hookRow(n);
    ASSERT_NE(r, nullptr) << n;
    EXPECT_EQ(r->account, kind) << n;
  }
}

TEST_F(kvxRouterTable, APagesTradeActionAsksTheLoginOfTheNumbersGate) {
  for (int64_t n = 3000; n <= 21000; ++n) {
    bool margin = false, option = false;
    for (const kvxRoute* r : kvxRoutesFor(n)) {
      margin = margin || r->login == kvxRouteLogin::Margin;
      option = option || r->login == kvxRouteLogin::Option;
    }
    const std::optional<int64_t> type = kvxTradeActionLoginType(n);
    EXPECT_EQ(type == 1, margin) << n;
    EXPECT_EQ(type == 8, option) << n;
  }
}

// What a page, an app link, a push or a chat message may do with a number is its rows' word.
TEST_F(kvxRouterTable, WhatOutsideCallersMayDoIsSaidByTheNumbersRows) {
  using A = kvxOutsideAccess;
  const std::pair<int64_t, A> cases[] = {
      {3201, A::Screen},
      {12002, A::Screen},
      {12100, A::Screen},
      {3230, A::Screen},
      {3101, A::Screen},
      {12310, A::Screen},
      {3217, A::PageFunction},
      {3304, A::PageFunction},
      {10103, A::PageFunction},
      {3599, A::PageFunction},
      {10002, A::PageFunction},
      {10049, A::PageFunction},
      {10020, A::PageFunction},
      {10050, A::PageFunction},
      {10302, A::PageFunction},
      {3802, A::PageFunction},
      {10090, A::PageFunction},
      {10074, A::Confirm},
      {10073, A::Confirm},
      {5811, A::Confirm},
      {10314, A::Confirm},
      {8808, A::Confirm},
      {1901, A::Confirm},
      {10316, A::Screen},
      {10321, A::Screen},
      {5813, A::Screen},
      {10601, A::Screen},
      {10322, A::Screen},
      {0, A::Dropped},
      {3100, A::Dropped},
      {3102, A::Dropped},
      {6808, A::Dropped},
      {3606, A::Dropped},
      {3601, A::Dropped},
      {10005, A::Dropped},
      {99999, A::Dropped},
      {8814, A::Dropped},
      // Old page numbers lead where their translation leads.
      {1000, A::Screen},
      {1515, A::Confirm},
      {1064, A::Confirm},
      {1964, A::Screen},
      {3413, A::PageFunction},
      {1074, A::Dropped},
      {10084, A::Screen},
      {2608, A::Screen},
  };
  for (auto [n, a] : cases) EXPECT_EQ(kvxOutsideAccessOf(n), a) << n;
  // Each number's rows that say something say the same; a confirmed one says its box's text.
  for (const kvxRoute& row : kvxRegisteredRoutes()) {
    if (row.outside == A::Dropped || row.last - row.first > 100000) continue;
    for (int64_t n = row.first; n <= row.last; ++n) {
      for (const kvxRoute* r : kvxRoutesFor(n))
        if (r->outside != A::Dropped)
          EXPECT_EQ(r->outside, row.outside) << n << ": " << r->handler << " / " << row.handler;
    }
    if (row.outside == A::Confirm) {
      const ns::Value* text = row.settings.find("confirm");
      ASSERT_TRUE(text && text->isText()) << row.handler;
      EXPECT_EQ(kvxOutsideConfirmText(row.first), text->text());
    }
  }
  EXPECT_EQ(kvxOutsideConfirmText(10074), "页面请求清除本机保存的文件，确定继续？");
  EXPECT_EQ(kvxOutsideConfirmText(1064), kvxOutsideConfirmText(kvxPageLinkTarget(1064).value_or(0)));
}

}  // namespace
