// The investor-suitability check against the simulator's demo ordinary account over
// loopback: the customer data (stored with the login, the tips view), the product match and
// the rules' boxes and pages; missing flags fail closed. PNG of the warning.
#include <gtest/gtest.h>

#include "KVXUIMessageBox.h"
#include "SimTradeSuitability.h"
#include "kvxJYLoginInfo.h"
#include "kvxMoblieStockComm.h"
#include "kvxSuitableManage.h"
#include "kvxTradeTestSupport_test.h"
#include "kvxZJAccountInfo.h"
#include "foundation/Text.h"
#include "ui/Controls.h"

namespace {

// Registering happens in this constant's initialiser, so the hook exists before a test runs. The
// manager, the account data and the trade channel are reset by one hook, which leaves no state of
// one for another to meet.
const bool kSuitableResets = kvx::testing::registerReset("kvxSuitable", [] {
  kvxSuitableManage::resetForTests();
  kvxZJAccountInfo::resetForTests();
  kvxMoblieStockComm::resetForTests();
});

// Logs the ordinary account in and then takes a new manager. The member s is a strong reference
// beside the one behind getShareInstance, so both have to go before the manager can be freed.
struct SuitableTest : tradetest::TradeFixture {
  std::unique_ptr<kvxsim::TradeSuitability> suit;
  std::shared_ptr<kvxSuitableManage> s;
  void SetUp() override {
    TradeFixture::SetUp();
    suit = std::make_unique<kvxsim::TradeSuitability>(sim, *accounts);
    loginOrdinary();
    // The login came first, so state it may have left in the manager is dropped before the test
    // takes its own instance.
    kvxSuitableManage::resetForTests();
    s = kvxSuitableManage::getShareInstance();
  }
  // The manager goes while the simulator still stands, and suit goes before the base fixture,
  // since it was built over the base's sim and accounts.
  void TearDown() override {
    kvxSuitableManage::resetForTests();
    suit.reset();
    TradeFixture::TearDown();
  }
  // A field that is absent gives "<missing>", which a test can tell from a field stored as empty
  // text.
  std::string info(const char* k) {
    // The channel hands field names over in capitals: the record is read without case.
    for (const auto& [key, v] : loginInfo())
      if (ns::equalsIgnoreCase(key, k)) return v.stringValue();
    return "<missing>";
  }
  // This is a reference into the stored login record, so set and remove in a test change what the
  // manager reads. The current login is dereferenced unchecked: type 0 must be logged in.
  ns::Dictionary& loginInfo() { return kvxJYLoginInfo::GetCurJYLoginInfo(0)->dictLoginInfo(); }
  ns::Dictionary product(const std::string& code) {
    return ns::Dictionary{{"stockcode", code}, {"wtaccounttype", "SZACCOUNT"}, {"tokentype", "0"}, {"stocktype", "1"}};
  }
  KVXUIMessageBoxPtr lastBoxPtr() {
    auto boxes = KVXUIMessageBox::shownBoxes();
    return boxes.empty() ? nullptr : boxes.back();
  }
  // A tap is imitated by a bare button whose tag carries the index; with no box shown nothing
  // happens.
  void press(int64_t index) {
    ui::Button b;
    b.setTag(index);
    if (auto box = lastBoxPtr()) box->OnButtonClick(&b);
  }
};

TEST_F(SuitableTest, CustomerDataIsStoredAndTheTipsViewShownOnlyWithTips) {
  suit->setCustomerField("IsRiskEvaluationCompleted", "0");
  // The 0x02 byte stands for a line break: "稳健\x02型" goes out from the simulator and is read back
  // from the login record as "稳健\r\n型".
  suit->setCustomerField("RiskLevelName", std::string("稳健\x02型"));
  s->onUpdateSuitableInfoLoginType(0, false);
  // The mark is awaited because the answer comes later than the call; the record can be read once
  // it is set.
  ASSERT_TRUE(until([&] { return s->bCheckUserStatus; }));
  EXPECT_EQ(info("IsRiskEvaluationCompleted"), "0") << ::testing::PrintToString(loginInfo().keys());
  EXPECT_EQ(info("RiskLevelName"), "稳健\r\n型");
  // The answer's own status field is not copied into the login record with the customer data.
  EXPECT_EQ(info("ErrorNo"), "<missing>");
  EXPECT_FALSE(s->pSuitableTipsView);  // tips off
  EXPECT_EQ(sim.requests(6796).at(0).field("tokentype"), "0");

  s->onUpdateSuitableInfoLoginType(0, true);
  ASSERT_TRUE(until([&] { return s->pSuitableTipsView != nullptr; }));
  EXPECT_EQ(s->pSuitableTipsView->window(), screen.window.get());
  EXPECT_NE(s->pSuitableTipsView->nsURL().find("/c_modules/nodeControl/nodeIndex.htm"), std::string::npos);
  EXPECT_TRUE(screen.driver.findByText("基本信息校验"));
  // OK asks again without tips and closes the view.
  size_t asked = sim.requestCount(6796);
  // The count was read before this press, so asked + 1 is reached only by a request sent after it.
  s->pSuitableTipsView->OnBtnOK(2000);
  EXPECT_FALSE(s->pSuitableTipsView);
  ASSERT_TRUE(sim.waitForRequests(asked + 1, std::chrono::seconds(5), 6796));
}

// A request still waiting holds the manager and its channel, which holds the request: the
// reset ends it, so a dropped manager is freed rather than kept in that ring.
TEST_F(SuitableTest, ResetEndsTheWaitingRequestSoTheManagerIsFreed) {
  // A weak pointer watches the manager without keeping it alive.
  std::weak_ptr<kvxSuitableManage> weak = s;
  size_t asked = sim.requestCount(6796);
  s->onUpdateSuitableInfoLoginType(0, false);
  // The request must have reached the simulator before the reset, otherwise nothing would be
  // waiting and the ring would not be put to the test.
  ASSERT_TRUE(sim.waitForRequests(asked + 1, std::chrono::seconds(5), 6796));
  kvxSuitableManage::resetForTests();
  // The shared instance was dropped by the reset, and this drops the fixture's reference. If the
  // channel's request still held the manager, weak would not expire.
  s.reset();
  EXPECT_TRUE(weak.expired());
}

TEST_F(SuitableTest, ProductMismatchListsItsReasonsInRedAndOpensThePages) {
  // The agreement rule comes before the product rules, so an unsigned login would get the
  // agreement box instead of the mismatch reasons.
  loginInfo().set("IsElectronicSignatureSigned", "1");
  s->pDictStockInfo = product("000002");
  s->onRequestSuitableInfo(product("000002"));
  ASSERT_TRUE(until([&] { return lastBoxPtr() != nullptr; }));
  auto box = lastBoxPtr();
  EXPECT_EQ(box->m_nsTitle(), "适当性风险警示");
  std::string text = box->m_nsContent();
  // Positions are kept rather than plain yes or no, so the order of the two reasons can be
  // compared. Both are checked against npos first, since a missing text would make the comparison
  // meaningless.
  auto risk = text.find("该产品的风险等级高于您的风险承受能力等级"), profit = text.find("该产品的期望收益与您的期望收益不一致");
  ASSERT_NE(risk, std::string::npos);
  ASSERT_NE(profit, std::string::npos);
  EXPECT_LT(risk, profit);
  // This product differs in risk and profit but not in term, so a term that matches must add no
  // reason.
  EXPECT_EQ(text.find("投资期限"), std::string::npos);
  auto r = sim.requests(6797).at(0);
  EXPECT_EQ(r.field("fundcode"), "000002");
  EXPECT_EQ(r.field("wtaccounttype"), "SZACCOUNT");
  screen.driver.advance(0.5);
  png("trade_suitability_warning");
  press(0);  // opens the unsuitability warning page
  // Either no box is left or a different one is on top. Holding box keeps its address from being
  // reused by a new box, so the comparison is sound.
  EXPECT_TRUE(KVXUIMessageBox::shownBoxes().empty() || KVXUIMessageBox::shownBoxes().back() != box);
}

// The cases show the order of the rules: agreement, then the four matches, then the confirmation,
// then the risk disclosure. A professional investor passes from the agreement straight to the
// disclosure, even with the match flags missing.
TEST_F(SuitableTest, RulesInOrderMissingFlagsFailClosed) {
  const std::string electron = "个人投资者，未签署电子约定书", confirm = "您需要签署适当性结果评估书",
                    warning = "适当性风险警示", disclosure = "未签署风险揭示书";
  ns::Dictionary all{{"IsRiskMatch", "1"}, {"IsTermMatch", "1"}, {"IsInvestKindMatch", "1"}, {"IsProfitMatch", "1"}};
  // An empty signedFlag means the field is absent, not empty. With matches false the four flags
  // are left out of the product, and missingFlags asks for the reasons to be looked for as well.
  struct Case {
    const char* name;
    std::string signedFlag, professional;
    bool matches, missingFlags;
    std::string sginCode, riskCode;
    std::string expectText;  // "" : no box
  } cases[] = {
      {"agreement unsigned", "0", "0", true, false, "", "", electron},
      {"agreement flag missing", "", "0", true, false, "", "", electron},
      {"full match, not confirmed", "1", "0", true, false, "", "", confirm},
      {"confirmed in another case", "1", "0", true, false, "sz000002", "", disclosure},
      {"disclosure signed too", "1", "0", true, false, "SZ000002", "sZ000002", ""},
      {"match flags missing", "1", "0", false, true, "", "", "该产品的所属投资品种与您的拟投资品种不一致"},
      {"professional signed", "1", "1", false, true, "", "", disclosure},
      {"professional unsigned", "", "1", true, false, "", "", "专业投资者，未签署电子约定书"},
  };
  for (const auto& c : cases) {
    // A box left from the case before would be taken by lastBox() for this one's result.
    closeBoxes();
    // The record outlives a case, so the flag is removed first; otherwise a case that wants it
    // missing would inherit an earlier value.
    loginInfo().remove("IsElectronicSignatureSigned");
    if (!c.signedFlag.empty()) loginInfo().set("IsElectronicSignatureSigned", c.signedFlag);
    loginInfo().set("IsProfessionalInvestor", c.professional);
    // These codes are compared without case: "sz000002" counts as the confirmation of "SZ000002"
    // and moves the box on to the disclosure, and "sZ000002" as the risk code then leaves no box.
    s->pSuitableSginCode = c.sginCode;
    s->pStockRiskJSSginCode = c.riskCode;
    ns::Dictionary d = product("SZ000002");
    if (c.matches)
      for (const auto& [k, v] : all) d.set(k, v);
    s->onCheckSuitable("SZ000002", d);
    std::string shown = lastBox();
    if (c.expectText.empty()) {
      EXPECT_TRUE(shown.empty()) << c.name << ": " << shown;
    } else {
      EXPECT_NE(shown.find(c.expectText), std::string::npos) << c.name << ": " << shown;
    }
    // The professional case lacks the flags too, but it gets the disclosure box, which lists no
    // reasons.
    if (c.missingFlags && c.professional == "0") {
      for (const char* reason : {"风险等级", "投资期限", "所属投资品种", "期望收益"}) {
        EXPECT_NE(shown.find(reason), std::string::npos) << reason;
      }
    }
  }
  // Nothing without a code, a dictionary or a login type.
  closeBoxes();
  s->onCheckSuitable("", product("000002"));
  // This dictionary has a code but no "tokentype", so the check has no login type to work with and
  // stays silent.
  s->onCheckSuitable("000002", ns::Dictionary{{"stockcode", "000002"}});
  EXPECT_TRUE(lastBox().empty());
  s->onClearDataWithStockCode();
  EXPECT_TRUE(s->pSuitableSginCode.empty());
  EXPECT_EQ(s->pDictStockInfo.size(), 0u);
}

TEST_F(SuitableTest, PageLinksWithAndWithoutTheLoginType) {
  // Account type 1 becomes "tokentype=1" when the second argument is true, and is left out when it
  // is false. The fields are joined with "&", so the page constants must already carry a query.
  s->nsAccountType = 1;
  EXPECT_EQ(s->pageLink(kvxSuitablePageRiskEva, true, "000002", "SZACCOUNT"),
            std::string(kvxSuitablePageRiskEva) + "&stockcode=000002&wtaccounttype=SZACCOUNT&tokentype=1");
  EXPECT_EQ(s->pageLink(kvxSuitablePageAptness, false, "000002", "SZACCOUNT"),
            std::string(kvxSuitablePageAptness) + "&stockcode=000002&wtaccounttype=SZACCOUNT");
}

}  // namespace
