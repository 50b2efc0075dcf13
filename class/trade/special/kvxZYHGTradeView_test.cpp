// The pledge repo form and queries against the simulator: the bond modes' refresh and the
// code into pledge, units by account type, the checks, the repo orders with the chosen
// account, and the query functions; a PNG.
#include <gtest/gtest.h>

#include "KVXUIMessageBox.h"
#include "SimTradeRepo.h"
#include "kvxTradeTestSupport_test.h"
#include "kvxUIDroplistView.h"
#include "kvxUITextField.h"
#include "kvxZJAccountInfo.h"
#include "kvxZYHGTradeView.h"

namespace {

const bool kPledgeResets = kvx::testing::registerReset("kvxTradePledgeRepo", [] {
  kvxZJAccountInfo::resetForTests();
  kvxMoblieStockComm::resetForTests();
});

TEST(PledgeRepoTables, UnitsModesAndQueries) {
  EXPECT_EQ(kvxZYHGUnit("SZACCOUNT"), "张");
  EXPECT_EQ(kvxZYHGUnit("szaccount"), "张");
  EXPECT_EQ(kvxZYHGUnit("SHACCOUNT"), "手");
  EXPECT_EQ(kvxZYHGUnit(""), "手");
  EXPECT_EQ(kvxZYHGTradeView::ModeOf(50045), kvxZYHGTradeView::Mode::Financing);
  EXPECT_EQ(kvxZYHGTradeView::DefaultTitle(13611), "质押债券出库");
  EXPECT_EQ(kvxZYHGSearchView::FunctionOf(50047), "605");
  EXPECT_EQ(kvxZYHGSearchView::FunctionOf(13664), "608");
  EXPECT_FALSE(kvxZYHGSearchView::FunctionOf(13663));
}

struct PledgeRepoTest : tradetest::TradeFixture {
  std::unique_ptr<kvxsim::TradeRepo> repo;
  std::shared_ptr<kvxZYHGTradeView> form;
  void SetUp() override {
    TradeFixture::SetUp();
    repo = std::make_unique<kvxsim::TradeRepo>(sim, *accounts);
    loginOrdinary();
  }
  void TearDown() override {
    if (form) form->removeFromSuperview();
    form.reset();
    sim.stop();
    repo.reset();
    TradeFixture::TearDown();
  }
  void open(int64_t msg) {
    form = kvxZYHGTradeView::make();
    form->setNMsgType(msg);
    screen.window->addSubview(form);
    form->setFrame(cg::Rect(0, 64, 375, 560));
    screen.driver.settle();
  }
  void type(const std::string& code) {
    auto* f = dynamic_cast<kvxUITextField*>(form->control(1000));
    f->setText(code);
    form->kvxUIBaseView_textchange(*f, code);
  }
};

TEST_F(PledgeRepoTest, BondIntoPledgeSendsTheCodeIntoPledge) {
  open(13610);
  type("101607");
  ASSERT_TRUE(until([&] { return !form->textOf(2002).empty(); }));
  EXPECT_EQ(sim.requestCount(607), 1u);
  EXPECT_EQ(form->textOf(2002), "131990");
  EXPECT_EQ(form->textOf(1001), "1");
  EXPECT_EQ(form->textOf(2100), "可入数量(张)");
  EXPECT_EQ(form->textOf(2101), "入库数量(张)");
  form->OnTrade(false);
  EXPECT_EQ(lastBox(), "请输入委数量!");
  closeBoxes();
  form->setTextOf(1002, "10");
  form->OnTrade(false);
  EXPECT_EQ(lastBox(), " 证券代码:101607\r\n 证券名称:国债1607\r\n 证券账号:0880001002\r\n 入库代码:131990\r\n 入库数量:10\r\n 确认委托？");
  screen.driver.advance(0.3);
  png("pledge_bond_in");
  closeBoxes();
  form->OnTrade(true);
  ASSERT_TRUE(until([&] { return sim.requestCount(600) >= 1u; }));
  EXPECT_EQ(sim.requests(600)[0].field("StockCode"), "131990");
  ASSERT_TRUE(until([&] { return form->textOf(1000).empty(); }));
  EXPECT_NE(lastBox().find("委托成功"), std::string::npos);
  // A Shanghai bond counts in hands; one character less clears all but the code.
  type("010107");
  ASSERT_TRUE(until([&] { return !form->textOf(2002).empty(); }));
  EXPECT_EQ(form->textOf(2100), "可入数量(手)");
  type("01010");
  EXPECT_TRUE(form->textOf(2002).empty());
  EXPECT_EQ(form->textOf(1000), "01010");
  EXPECT_EQ(sim.requestCount(607), 2u);
}

TEST_F(PledgeRepoTest, LendingRepoSendsTheChosenAccountAndChecksThePrice) {
  open(13613);
  type("204001");
  ASSERT_TRUE(until([&] { return !form->ayAccountInfo.empty(); }));
  EXPECT_EQ(form->textOf(2000), "GC001");
  EXPECT_EQ(form->textOf(2100), "可融数量(手)");
  form->setTextOf(1001, "0.005");
  form->setTextOf(1002, "10");
  form->OnTrade(false);
  EXPECT_EQ(lastBox(), "请输入委托价格!");
  closeBoxes();
  form->setTextOf(1001, "0.01");
  form->OnTrade(true);
  ASSERT_TRUE(until([&] { return sim.requestCount(603) >= 1u; }));
  auto o = sim.requests(603)[0];
  EXPECT_EQ(o.field("StockCode"), "204001");
  EXPECT_EQ(o.field("WTAccount"), form->ayAccountInfo.empty() ? "A880001001" : form->ayAccountInfo[0]["kvxAccount"]);
  EXPECT_EQ(o.field("WTAccountType"), "SHACCOUNT");
  EXPECT_TRUE(o.field("Direction").empty());
}

TEST_F(PledgeRepoTest, QueriesByMessageType) {
  struct Case {
    int64_t msg;
    int fn;
    bool accountFields;
  } cases[] = {{13661, 605, false}, {50047, 605, true}, {13664, 608, false}};
  // Each message type starts once the channel has caught up: what the one before sent is
  // then in the record it clears.
  for (const auto& c : cases) {
    ASSERT_TRUE(apptest::channelCaughtUp(kvxMoblieStockComm::getShareInstance()));
    sim.clearRecord();
    auto list = kvxZYHGSearchView::make();
    list->setNMsgType(c.msg);
    screen.window->addSubview(list);
    list->setFrame(cg::Rect(0, 64, 375, 500));
    list->OnRequestData();
    ASSERT_TRUE(sim.waitForRequests(1, std::chrono::seconds(5), c.fn)) << c.msg;
    auto r = sim.requests(c.fn)[0];
    EXPECT_EQ(!r.field("fundaccount").empty(), c.accountFields) << c.msg;
    list->removeFromSuperview();
  }
  ASSERT_TRUE(apptest::channelCaughtUp(kvxMoblieStockComm::getShareInstance()));
  sim.clearRecord();
  auto none = kvxZYHGSearchView::make();
  none->setNMsgType(13663);
  none->OnRequestData();
  // Any request of this search goes out on the trade channel before the probe that proves the
  // channel caught up, so once the probe is answered the server has seen only probes.
  ASSERT_TRUE(apptest::channelCaughtUp(kvxMoblieStockComm::getShareInstance()));
  EXPECT_EQ(sim.requestCount(), sim.requestCount(25026));
}

// A lost order answer: pledge moves and repo orders are listed in today's orders, which tell
// whether it stands, placed or not; an identical open one placed before it is not it.
struct PledgeLostCase {
  int64_t msg;
  const char* code;  // typed
  int function;
  const char* listed;  // the code the order goes with
  const char* side;
  bool applied;
};

class PledgeRepoLostTest : public PledgeRepoTest, public ::testing::WithParamInterface<PledgeLostCase> {};

TEST_P(PledgeRepoLostTest, ALostOrderIsLookedUpInTodaysOrders) {
  const auto p = GetParam();
  auto c = *accounts->customer(kvxsim::kSimPtAccount);
  c.orders.push_back({"6900", p.listed, p.side, p.function >= 602 ? "0.01" : "1", "10", "已报", "A880001001"});
  accounts->setCustomer(c);
  open(p.msg);
  type(p.code);
  ASSERT_TRUE(until([&] { return !form->textOf(2000).empty(); }));
  if (p.function >= 602) form->setTextOf(1001, "0.01");
  form->setTextOf(1002, "10");
  accounts->dropAfterReading(p.function, p.applied);
  form->OnTrade(true);
  ASSERT_TRUE(until([&] { return sim.requestCount(p.function) >= 1u; }));  // after today's orders
  const size_t asked = sim.requestCount(113);
  ASSERT_GE(asked, 1u);
  ASSERT_TRUE(until([&] { return boxShownContaining("委托结果未知"); }));
  ASSERT_TRUE(until(
      [&] {
        screen.driver.advance(1);
        return sim.requestCount(113) > asked && lastBox().rfind("当日委托中", 0) == 0;
      },
      std::chrono::seconds(20)));
  EXPECT_EQ(lastBox(),
            p.applied ? "当日委托中已有该笔委托（已报），请勿重复下单。" : "当日委托中未找到该笔委托，可以重新下单。");
  EXPECT_EQ(sim.requestCount(p.function), 1u);
  EXPECT_EQ(accounts->customer(kvxsim::kSimPtAccount)->orders.size(), p.applied ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(ModesAppliedOrNot, PledgeRepoLostTest,
                         ::testing::Values(PledgeLostCase{13610, "101607", 600, "131990", "B", true},
                                           PledgeLostCase{13610, "101607", 600, "131990", "B", false},
                                           PledgeLostCase{13613, "204001", 603, "204001", "S", true},
                                           PledgeLostCase{13613, "204001", 603, "204001", "S", false}));

}  // namespace
