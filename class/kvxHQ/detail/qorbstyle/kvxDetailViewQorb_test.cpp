// The side panel's tick list against the simulator and with answers made by hand.
#include "kvxDetailViewQorb.h"

#include <gtest/gtest.h>

#include "foundation/Log.h"
#include "kvxQorbTestSupport_test.h"
#include "kvxQuoteFormat.h"
#include "kvxThemeColor.h"

using namespace qorbtest;

namespace {

// Wires each view to one probe that serves as both the host delegate and the rows delegate. Both
// updateDetailArray overloads of the probe raise the same counter, so detailArrays == 1 also shows
// that the rows were told through one path only.
class QorbTicksTest : public SimTest {
 protected:
  // The delegates and the request switch are set before the security, because setStockInfo can
  // send at once. With request false the test sets the request number itself, and replyTo then
  // answers that number.
  std::shared_ptr<kvxDetailViewQorb> pane(const kvxStockInfoPtr& s, bool request = true, double h = 200) {
    auto v = show<kvxDetailViewQorb>(cg::Rect(20, 100, 300, h));
    v->setKvxdelegate(probe);
    v->setDelegate(probe);
    v->onSetViewRequest(true);
    v->setStockInfo(s, request);
    return v;
  }
  std::shared_ptr<PaneProbe> probe = std::make_shared<PaneProbe>();
};

}  // namespace

TEST_F(QorbTicksTest, TwentyTicksWithSecondsFromTheSimulator) {
  copyArrowImages(bundle);
  // Set before the view is made, so that its first request already asks for level 2.
  kvxLevel2RightObj::kvxChangeLevel2Rights("1");
  auto v = pane(stock("600001", 0x1101));
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 44));
  auto r = sim.requests(44)[0];
  EXPECT_EQ(r.fields.get("StockCode").text(), "600001");
  EXPECT_EQ(r.fields.get("StartPos").text(), "0");
  EXPECT_EQ(r.fields.get("MaxCount").text(), "20");
  EXPECT_EQ(r.fields.get("Level").text(), "2");
  EXPECT_EQ(r.fields.get("AccountIndex").text(), "2");
  EXPECT_EQ(r.fields.get("NewMarketNo").text(), std::to_string(0x1101));
  EXPECT_FALSE(r.fields.contains("Account"));
  ASSERT_TRUE(until([&] { return v->detailArray().size() == 20; }));
  EXPECT_EQ(probe->detailArrays, 1);
  EXPECT_EQ(probe->lastRows, 20u);
  EXPECT_GE(probe->updates, 1);

  // Newest first as the server sends them, with the seconds of "Level2Bin".
  auto all = views.ticks(*market.find("600001"), market.now());
  // The market's ticks run from oldest to newest and the view's rows the other way, so back() is
  // compared with row 0.
  const auto& newest = all.back();
  char want[16];
  std::snprintf(want, sizeof want, "%02d:%02d:%02d", newest.hour, newest.minute, newest.second);
  EXPECT_EQ(v->detailArray()[0][0]->text(), want);
  std::string vol = kvxFormatPrice(newest.volume, 0, 100);
  // rfind from position 0 tests for a prefix, as the cell can carry a direction mark after the
  // volume.
  EXPECT_EQ(v->detailArray()[0][2]->text().rfind(vol, 0), 0u) << v->detailArray()[0][2]->text();

  // Ten rows a column at 200 points: the eleventh tick heads the right column.
  auto labels = labelsOf(*v);
  // Each tick has three labels, so 20 ticks make 60, and the eleventh tick starts at index 10 * 3
  // = 30.
  ASSERT_EQ(labels.size(), 60u);
  EXPECT_EQ(labels[30]->text(), v->detailArray()[10][0]->text());
  EXPECT_DOUBLE_EQ(labels[30]->frame().origin.y, 3);
  // The right column starts at half of 300; its second cell begins a third of that 150 further on,
  // plus a 5 point inset.
  EXPECT_DOUBLE_EQ(labels[31]->frame().origin.x, 150 + 50 + 5);
  screen.window->layoutIfNeeded();
  writePng(screen.driver, "kvxDetailViewQorb_ticks");

  // A plain request asks for level 1 once the right is gone.
  kvxLevel2RightObj::kvxChangeLevel2Rights("0");
  v->onRefreshTick();
  ASSERT_TRUE(sim.waitForRequests(2, 10s, 44));
  EXPECT_EQ(sim.requests(44)[1].fields.get("Level").text(), "1");
}

TEST_F(QorbTicksTest, HongKongAccountFieldsOnlyWithALoginVolume) {
  kvxZJAccountInfo acc;
  acc.setNsAccount("HK001");
  acc.setGgt_rights("3");
  acc.setGgt_rightsEndDate("20171231");
  ASSERT_TRUE(kvxJYLoginInfo::SetLoginInAccount(*answer({{"FundAccount", "F0"}}), "", &acc, 0));
  auto account = kvxCurrentLoginAccount();
  ASSERT_TRUE(account);
  account->setNLogVolume(0);
  auto v = pane(stock("00801", 0x2101));
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 44));
  EXPECT_FALSE(sim.requests(44)[0].fields.contains("Account"));
  // View, account and security stay the same, so only the login volume can explain the account
  // fields in the second request.
  account->setNLogVolume(2);
  v->onRefreshTick();
  ASSERT_TRUE(sim.waitForRequests(2, 10s, 44));
  auto r = sim.requests(44)[1];
  EXPECT_EQ(r.fields.get("Account").text(), "HK001");
  EXPECT_EQ(r.fields.get("Ggt_rights").text(), "3");
  EXPECT_EQ(r.fields.get("Ggt_rightsEndDate").text(), "20171231");
  // The login outlives the view, so it is ended here to keep it from reaching later tests.
  kvxJYLoginInfo::SetLoginAllOut();
}

TEST_F(QorbTicksTest, OnlyItsOwnSoundAnswersChangeTheRows) {
  auto v = pane(stock("600001", 0x1101), false);
  v->setRequestNumber(7);
  std::string head = handHead("600001", 10000);
  ASSERT_EQ(v->OnCommNotify(replyTo(*v, 44, {{"BinData", head}, {"Grid", handTicks(3)}}), 0), 1u);
  ASSERT_EQ(v->detailArray().size(), 3u);
  EXPECT_EQ(probe->detailArrays, 1);

  std::vector<std::string> lines;
  ns::setLogSink([&](std::string_view l) { lines.emplace_back(l); });
  // Another view's answer, an old request of this one, an error, a malformed grid.
  auto stranger = answer({{"Action", "44"}, {"Reqno", kvxMakeReqno(v->kvxReceiverKey() + 1, 7)}, {"Grid", handTicks(5)}});
  // The request number is the current one; only the receiver key differs, and that alone must be
  // enough to refuse the answer.
  EXPECT_EQ(v->OnCommNotify(stranger, 0), 0u);
  auto old = answer({{"Action", "44"}, {"Reqno", kvxMakeReqno(*v, 6)}, {"Grid", handTicks(5)}});
  EXPECT_EQ(v->OnCommNotify(old, 0), 0u);
  EXPECT_EQ(v->OnCommNotify(replyTo(*v, 44, {{"ErrorNo", "-3"}, {"Grid", handTicks(5)}}), 0), 0u);
  EXPECT_EQ(v->OnCommNotify(replyTo(*v, 44, {{"Grid", "@@not base64@@"}}), 0), 1u);
  // A tick record takes 11 bytes (hour, minute, price, volume, flag), so 23 bytes are two records
  // and one byte over.
  EXPECT_EQ(v->OnCommNotify(replyTo(*v, 44, {{"Grid", kvxsim::simBase64(ns::Data(23, 1))}}), 0), 1u);
  EXPECT_EQ(v->OnCommNotify(replyTo(*v, 20, {{"Grid", handTicks(5)}}), 0), 1u);  // not a tick answer
  ns::setLogSink({});
  // Only the two malformed grids write a line; the refused answers and the one for function 20 are
  // passed over silently.
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_EQ(v->detailArray().size(), 3u);
  EXPECT_EQ(probe->detailArrays, 1);
  EXPECT_EQ(v->GetCurrentStock()->stockType(), 0x1101);
}

TEST_F(QorbTicksTest, HongKongWithoutTheRightKeepsTheRowsShown) {
  auto v = pane(stock("00803", 0x2101), false);
  v->setRequestNumber(1);
  // Without a WTAccount field the quote right is not checked, which is how the first four rows get
  // onto the pane.
  ASSERT_EQ(v->OnCommNotify(replyTo(*v, 44, {{"Grid", handTicks(4)}}), 0), 1u);
  ASSERT_EQ(v->detailArray().size(), 4u);
  // Outside the connect, no quote right: no new ticks, the host still told.
  std::string wt = kvxsim::wtAccountText(market.quote(*market.find("00803")));
  int before = probe->updates;
  EXPECT_EQ(v->OnCommNotify(replyTo(*v, 44, {{"WTAccount", wt}, {"Grid", handTicks(9)}}), 0), 1u);
  EXPECT_EQ(v->detailArray().size(), 4u);
  // The decoded ticks are dropped although the four rows built from the earlier answer remain.
  EXPECT_TRUE(v->ayDetailData().empty());
  EXPECT_EQ(probe->updates, before + 1);
  // A connect security ('1' at byte 238) shows its ticks without the right.
  std::string connect = kvxsim::wtAccountText(market.quote(*market.find("00801")));
  EXPECT_EQ(v->OnCommNotify(replyTo(*v, 44, {{"WTAccount", connect}, {"Grid", handTicks(9)}}), 0), 1u);
  EXPECT_EQ(v->detailArray().size(), 9u);
  EXPECT_EQ(v->detailArray()[0][2]->text(), "4700-");  // Hong Kong volumes in units
}

TEST_F(QorbTicksTest, FifteenTicksOnALowPaneShowTheFirstTen) {
  auto v = pane(stock("600001", 0x1101), false, 150);
  v->setRequestNumber(1);
  ASSERT_EQ(v->OnCommNotify(replyTo(*v, 44, {{"Grid", handTicks(15)}}), 0), 1u);
  auto labels = labelsOf(*v);
  // A row is (150 - 10) / 5 = 28 points high, which gives five rows in each of two columns: 10
  // ticks of three labels, with the last five ticks not laid out. Label 15 belongs to tick index
  // 5, five minutes after 09:30.
  ASSERT_EQ(labels.size(), 30u);
  EXPECT_EQ(labels[15]->text(), "09:35");  // the sixth tick heads the right column
  EXPECT_DOUBLE_EQ(labels[15]->frame().origin.y, 3);
  EXPECT_DOUBLE_EQ(labels[3]->frame().size.height, (150.0 - 10) / 5);
}
