// The trade form base (error numbers, logout by kind, the counter, the order forms' answer
// filter, the detail tool list) and the form quote requester against the simulator.
#include <gtest/gtest.h>

#include <atomic>

#include "KVXGridData.h"
#include "KVXUIReportGridView.h"
#include "kvxAppObjTestSupport_test.h"
#include "kvxBaseTradeView.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxTradeHQObject.h"
#include "kvx_test_queues.h"

namespace {

using namespace apptest;

const bool kTradeBaseResets = kvx::testing::registerReset("kvxTradeBase", [] { kvxMoblieStockComm::resetForTests(); });

// Overrides nothing but the class name, so the tests below run the base's own counter, filter,
// session-end and row-detail code.
class ProbeTradeView : public kvxBaseTradeView {
 public:
  std::string className() const override { return "ProbeTradeView"; }
};

// Builds a parsed answer straight from fields, without network bytes. Names are stored in
// capitals, so "Reqno" becomes "REQNO", and two names that differ only in case would end up as one
// key.
std::shared_ptr<kvxNewMSParse> answerWith(ns::Dictionary fields) {
  auto a = std::make_shared<kvxNewMSParse>();
  ns::Dictionary upper;
  for (const auto& [k, v] : fields) {
    std::string key = k;
    for (auto& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    upper.set(key, v);
  }
  a->setDictvalue(std::move(upper));
  return a;
}

// Walks the eleven numbers from -204010 to -204000, so the gaps between the three exit errors are
// checked as well as the errors themselves. -207001 is the fourth, with its neighbour -207000 and
// 0 as negatives.
TEST(TradeFormBase, ExitErrorsAreTheFourNumbersOnly) {
  for (int32_t n = -204010; n <= -204000; ++n) {
    bool expected = n == -204009 || n == -204007 || n == -204001;
    EXPECT_EQ(kvxBaseTradeView::IsExitError(n), expected) << n;
  }
  EXPECT_TRUE(kvxBaseTradeView::IsExitError(-207001));
  EXPECT_FALSE(kvxBaseTradeView::IsExitError(-207000));
  EXPECT_FALSE(kvxBaseTradeView::IsExitError(0));
}

// Several rows sit on both sides of a boundary: 10115 clears 64 but 10116 clears 1, 3999 clears 8
// and 32 but 4000 clears 1, and 15499 and 15500 split the same way. The vectors are compared
// element by element, so 8 must come before 32.
TEST(TradeFormBase, LogoutBitsByMessageNumber) {
  struct Case {
    int64_t msg;
    std::vector<int64_t> bits;
  } cases[] = {{10115, {64}}, {10116, {1}},     {10120, {64}},    {17998, {64}}, {17999, {1}},
               {3999, {8, 32}}, {4000, {1}},    {15499, {8, 32}}, {15500, {1}},  {10407, {8, 32}},
               {12030, {64}}, {12310, {1}},     {3920, {8, 32}}};
  for (const auto& c : cases) EXPECT_EQ(kvxBaseTradeView::LogoutBitsForMsgType(c.msg), c.bits) << c.msg;
}

// A new view starts at 0, so its first number is 1. The wrap also goes to 1 and not to 0, which
// matters because FilterOrderAnswer accepts request number 0 whatever the counter is.
TEST(TradeFormBase, CounterWraps) {
  ProbeTradeView v;
  EXPECT_EQ(v.nextReqNo(), 1);
  v.nkvxReqNo = 65533;
  EXPECT_EQ(v.nextReqNo(), 65534);
  EXPECT_EQ(v.nextReqNo(), 1);
  v.nkvxReqNo = 65534;
  EXPECT_EQ(v.nextReqNo(true), 65535);
  EXPECT_EQ(v.nextReqNo(true), 1);
}

// The result starts with the previous and next row entries, the second of which the host did not
// offer, then keeps the host's remaining entries in their order. 6808 and 6802 are dropped, and
// the host's own 6809 at the end is not repeated. With the flag set 3822 goes too, which leaves
// four entries.
TEST(TradeFormBase, DetailToolList) {
  std::vector<std::string> host{"详细|6808", "撤单|6807", "刷新|6802", "资金|3822", "行情|3300", "上条|6809"};
  EXPECT_EQ(kvxBaseTradeView::DetailToolEntries(host, false),
            (std::vector<std::string>{"上条|6809", "下条|6810", "撤单|6807", "资金|3822", "行情|3300"}));
  EXPECT_EQ(kvxBaseTradeView::DetailToolEntries(host, true),
            (std::vector<std::string>{"上条|6809", "下条|6810", "撤单|6807", "行情|3300"}));
}

// GoogleTest wants one fixture class per suite, so the tests that need the application fixture
// have a suite name apart from the plain TEST cases above.
struct TradeBaseScreenTest : AppFixture {};

TEST_F(TradeBaseScreenTest, SessionEndClearsTheKindLogsOutAndReturnsAfterEightTenths) {
  // Every account is logged out after the kind's bits (LogoutBitsForMsgType) are cleared.
  struct Case {
    int64_t msg;
    int64_t cleared;
  } cases[] = {{15000, 8 | 32}, {10110, 64}, {12310, 1}};
  for (const auto& c : cases) {
    // All four bits are set again for each case, since the case before logs out; without this the
    // check of the cleared bits would pass on leftovers.
    KVXUserInfoDeal::SetTradeLogState(1, 1 | 8 | 32 | 64);
    auto v = std::make_shared<ProbeTradeView>();
    v->nMsgType = c.msg;
    routed.clear();
    v->OnNeedLoginOut();
    EXPECT_FALSE(KVXUserInfoDeal::IsHaveTradeLogin(c.cleared)) << c.msg;
    // The clock is driven by hand: at 0.7 s nothing may be routed yet, and the next 0.1 s reaches
    // the 0.8 s delay, after which the view's own number is opened again.
    screen.driver.advance(0.7);
    EXPECT_TRUE(routed.empty());
    screen.driver.advance(0.1);
    EXPECT_EQ(numbers(), (std::vector<int64_t>{c.msg}));
  }
}

// The calls share one view and one login, so their order matters: the session end that does log
// out comes last, because the check after request number 0 needs the login still in place.
TEST_F(TradeBaseScreenTest, OrderFormFilter) {
  auto v = std::make_shared<ProbeTradeView>();
  v->nMsgType = 12310;
  v->nkvxReqNo = 7;
  KVXUserInfoDeal::SetTradeLogState(1, 1);
  auto with = [&](int32_t reqno, int64_t key, int32_t error) {
    ns::Dictionary f{{"Reqno", kvxMakeReqno(key, reqno)}, {"ErrorNo", std::to_string(error)}};
    if (error < 0) f.set("ErrorMessage", "会话结束");
    return answerWith(f);
  };
  EXPECT_EQ(v->FilterOrderAnswer(*with(7, v->kvxReceiverKey(), 0), std::nullopt), kvxTradeAnswerVerdict::Dispatch);
  EXPECT_EQ(v->FilterOrderAnswer(*with(6, v->kvxReceiverKey(), 0), std::nullopt), kvxTradeAnswerVerdict::Drop);
  // Number 6 was dropped just before as stale against counter 7; passing 6 as the quote counter
  // makes the same answer acceptable.
  EXPECT_EQ(v->FilterOrderAnswer(*with(6, v->kvxReceiverKey(), 0), 6), kvxTradeAnswerVerdict::Dispatch);
  EXPECT_EQ(v->FilterOrderAnswer(*with(7, v->kvxReceiverKey() + 1000, 0), std::nullopt), kvxTradeAnswerVerdict::Drop);
  // Request number 0 is accepted, and its session end logs nobody out.
  EXPECT_EQ(v->FilterOrderAnswer(*with(0, v->kvxReceiverKey(), -204009), std::nullopt),
            kvxTradeAnswerVerdict::Dispatch);
  EXPECT_TRUE(KVXUserInfoDeal::IsTradeLogin(1));
  // While the view is sending, even the current number 7 is dropped, so the flag is cleared again
  // before the last case.
  v->bIsSending = true;
  EXPECT_EQ(v->FilterOrderAnswer(*with(7, v->kvxReceiverKey(), 0), std::nullopt), kvxTradeAnswerVerdict::Drop);
  v->bIsSending = false;
  EXPECT_EQ(v->FilterOrderAnswer(*with(7, v->kvxReceiverKey(), -204009), std::nullopt),
            kvxTradeAnswerVerdict::LoggedOut);
  EXPECT_FALSE(KVXUserInfoDeal::IsHaveTradeLogin(1));
  auto boxes = KVXUIMessageBox::shownBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back()->m_nsContent(), "会话结束");
}

TEST_F(TradeBaseScreenTest, DetailScreenKeysAndRowStepping) {
  auto v = std::make_shared<ProbeTradeView>();
  auto grid = KVXUIReportGridView::initWithFrame(cg::Rect(0, 0, 320, 400));
  KVXGridRows rows;
  for (const char* code : {"600001", "000002"})
    rows.push_back({std::make_shared<KVXGridData>(code, cg::Color::white()),
                    std::make_shared<KVXGridData>("100", cg::Color::white())});
  KVXGridRow titles{std::make_shared<KVXGridDataTitle>(), std::make_shared<KVXGridDataTitle>()};
  grid->CreatePageData(&rows, &titles, 0);
  ns::Array titleTexts{ns::Value("代码"), ns::Value("数量")};
  v->nMsgType = 10422;
  routed.clear();
  grid->setSelectRow(-1);
  v->OnDetail(*grid, titleTexts);
  EXPECT_TRUE(routed.empty());  // no selected row
  grid->setSelectRow(0);
  v->OnDetail(*grid, titleTexts, ns::Dictionary{{"a", "1"}});
  ASSERT_EQ(numbers(), (std::vector<int64_t>{6808}));
  const ns::Dictionary& d = routed[0].w.dictionary();
  for (const char* key : {"GridDATA", "TitleData", "CurIndex", "MaxColNum", "kvxMsgType", "kvxDictIndex"})
    EXPECT_TRUE(d.find(key)) << key;
  // The tool bar key depends on the message number: absent for 10422, present with two entries for
  // 12342 below. kvxDictIndex in turn appears only when the caller passes a dictionary.
  EXPECT_FALSE(d.find("kvxToolBarBtn"));
  EXPECT_EQ(d.find("CurIndex")->stringValue(), "0");
  EXPECT_EQ(d.find("kvxMsgType")->stringValue(), "10422");
  v->nMsgType = 12342;
  auto positions = v->DetailScreenParams(*grid, titleTexts, std::nullopt);
  ASSERT_TRUE(positions.find("kvxToolBarBtn"));
  EXPECT_EQ(positions.find("kvxToolBarBtn")->array().size(), 2u);
  EXPECT_FALSE(positions.find("kvxDictIndex"));

  // The grid is still on row 0, so a step back fails with the first-record message. One step
  // forward reaches row 1, the last of two; a further step fails and leaves the row at 1.
  EXPECT_FALSE(v->OnGridPreStock(*grid));
  EXPECT_EQ(KVXUIMessageBox::shownBoxes().back()->m_nsContent(), "当前页第一条记录!");
  EXPECT_TRUE(v->OnGridNextStock(*grid));
  EXPECT_EQ(grid->curIndexRow(), 1);
  EXPECT_FALSE(v->OnGridNextStock(*grid));
  EXPECT_EQ(KVXUIMessageBox::shownBoxes().back()->m_nsContent(), "当前页最后一条记录!");
  EXPECT_EQ(grid->curIndexRow(), 1);
}

// The order form as the quote requester's delegate.
class QuoteForm : public ns::Object, public kvxHTTPSendDataDelegate {
 public:
  std::string className() const override { return "QuoteForm"; }
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& a, int64_t) override {
    answers.push_back(a->GetByName("Name").value_or(""));
    reqnos.push_back(a->GetByName("Reqno").value_or(""));
    return 1;
  }
  std::optional<bool> onSenddataError(const ns::Dictionary& d, int32_t type) override {
    errors.push_back(type);
    errorReqnos.push_back(d.find("Reqno") ? d.find("Reqno")->stringValue() : "");
    return true;
  }
  std::vector<std::string> answers, reqnos, errorReqnos;
  std::vector<int32_t> errors;
};

// form is the owning reference to the delegate and hq holds it weakly, so the fixture must keep
// form alive as long as callbacks are expected.
struct TradeQuoteTest : AppFixture {
  std::shared_ptr<QuoteForm> form = std::make_shared<QuoteForm>();
  std::shared_ptr<kvxTradeHQObject> hq;
  void SetUp() override {
    AppFixture::SetUp();
    hq = kvxTradeHQObject::make();
    hq->kvxDelegate = form;
  }
  void TearDown() override {
    hq->freeData();
    sim.stop();
  }
  ns::Dictionary request(int32_t n, const std::string& code) {
    return ns::Dictionary{{"Reqno", kvxMakeReqno(42, n)}, {"StockCode", code}};
  }
};

TEST_F(TradeQuoteTest, AccountTypeTravelsInTheUrlPathAndOthersAreUntouched) {
  sim.onFunction(33, [](const kvxsim::Request& r) { return kvxsim::Answer::reply({{"Name", r.field("StockCode")}}); });
  auto req = request(1, "600001");
  req.set("WTAccountType", "SHACCOUNT");
  ASSERT_NE(hq->sendHQData("33", req, 15), 0u);
  // The answer is awaited before the next request goes out, because a new request on the same
  // requester replaces the one still pending.
  ASSERT_TRUE(until([&] { return form->answers.size() == 1; }));
  EXPECT_EQ(kvxNewReqno::reqnoWithString(form->reqnos[0])->getURLPath(), "SHACCOUNT");
  std::string plain = request(2, "600002")["Reqno"].stringValue();
  ASSERT_NE(hq->sendHQData("33", request(2, "600002"), 15), 0u);
  ASSERT_TRUE(until([&] { return form->answers.size() == 2; }));
  EXPECT_EQ(kvxNewReqno::reqnoWithString(form->reqnos[1])->getURLPath(), "");
  // Without WTAccountType the request number must reach the simulator exactly as built; it is read
  // from the request's fields when the simulator's own reqno is empty.
  EXPECT_EQ(sim.requests(33).at(1).reqno.empty() ? sim.requests(33).at(1).field("Reqno") : sim.requests(33).at(1).reqno,
            plain);
  EXPECT_EQ(hq->sendHQData("", request(3, "600003"), 15), 0u);
}

TEST_F(TradeQuoteTest, ASecondRequestReplacesTheFirstItsLateAnswerAndTimeOutNeverArrive) {
  std::atomic<int> n{0};
  auto late = sim.hold("first");
  sim.onFunction(33, [&](const kvxsim::Request& r) {
    if (n++ == 0) return kvxsim::Answer::reply({{"Name", "first"}}).heldBy("first");
    return kvxsim::Answer::reply({{"Name", r.field("StockCode")}});
  });
  ASSERT_NE(hq->sendHQData("33", request(1, "first"), 15), 0u);
  // The handler tells the requests apart by arrival, so the first must be held before the second
  // goes out; otherwise the second could take the held reply.
  ASSERT_TRUE(sim.waitForHeld("first", 1, 5s));
  ASSERT_NE(hq->sendHQData("33", request(2, "second"), 15), 0u);
  ASSERT_TRUE(until([&] { return !form->answers.empty(); }));
  // The first answer comes after the second's and reaches nobody.
  late.release();
  // That no answer arrived can be checked only after the released one has had its turn through the
  // channel, hence the wait before comparing.
  ASSERT_TRUE(apptest::channelCaughtUp(kvxMoblieStockComm::getSharehqInstance()));
  EXPECT_EQ(form->answers, (std::vector<std::string>{"second"}));
  // 16 s passes the 15 s limit of both requests, so a timer left over from the replaced one would
  // show up in errors.
  screen.driver.advance(16);
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  EXPECT_TRUE(form->errors.empty());
}

TEST_F(TradeQuoteTest, TimeOutIsTypeZeroAndAGoneDelegateIsNotCalled) {
  sim.onFunction(33, [](const kvxsim::Request&) { return kvxsim::Answer::ignore(); });
  ASSERT_NE(hq->sendHQData("33", request(5, "600001"), 15), 0u);
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 33));
  // 14.9 s is just inside the 15 s limit and 0.2 s more makes 15.1 s, which pins the time-out from
  // both sides.
  screen.driver.advance(14.9);
  EXPECT_TRUE(form->errors.empty());
  screen.driver.advance(0.2);
  ASSERT_TRUE(until([&] { return !form->errors.empty(); }));
  EXPECT_EQ(form->errors, (std::vector<int32_t>{0}));
  auto failed = kvxNewReqno::reqnoWithString(form->errorReqnos[0]);
  EXPECT_EQ(failed->getIphoneKey(), 42);
  EXPECT_EQ(failed->getReqno(), 5);

  form = nullptr;  // the requester holds its delegate weakly
  ASSERT_NE(hq->sendHQData("33", request(6, "600001"), 15), 0u);
  screen.driver.advance(16);
}

TEST_F(TradeQuoteTest, ConnectionFailureIsTypeOne) {
  sim.onFunction(33, [](const kvxsim::Request&) { return kvxsim::Answer::ignore(); });
  ASSERT_NE(hq->sendHQData("33", request(1, "600001"), 15), 0u);
  // The channel's connection-failed event, as the sender receives it.
  hq->httpSend()->OnRecvMessage(16, ns::Data());
  // The event is handed in directly and the error is expected at once, without a wait. The 16 s
  // after it show that the failed request does not also report a time-out.
  ASSERT_EQ(form->errors, (std::vector<int32_t>{1}));
  screen.driver.advance(16);
  EXPECT_EQ(form->errors.size(), 1u);
}

}  // namespace
