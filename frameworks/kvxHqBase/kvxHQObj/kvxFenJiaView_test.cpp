// The price-volume distribution against the simulator and with answers made by hand.
#include "kvxFenJiaView.h"

#include <gtest/gtest.h>

#include "SimQuoteEncode.h"
#include "foundation/UserDefaults.h"
#include "kvxJYLoginInfo.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxQuoteFormat.h"
#include "kvxThemeColor.h"
#include "kvxZJAccountInfo.h"

using namespace qvtest;

namespace {

// Packs each pair as eight bytes, price first and then volume, both low byte first: a price of
// 9000 (0x2328) becomes 28 23 00 00. The base64 text of the whole goes into an answer's "Grid"
// field.
std::string records(const std::vector<std::pair<uint32_t, uint32_t>>& r) {
  ns::Data d;
  for (auto [p, v] : r) {
    for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(p >> (8 * i)));
    for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  return kvxsim::simBase64(d);
}

// Each row gets a price cell and a volume cell that is always "1". Rows keep the order given, so
// the caller must pass prices already sorted, as kvxFenJiaWindow expects.
KVXGridRows priceRows(const std::vector<double>& prices) {
  KVXGridRows rows;
  for (double p : prices) {
    char buf[32];
    // Two decimals remove the binary drift of sums such as 10.70 - 0.10 * 7, so the row meant as
    // 10.00 really reads "10.00".
    std::snprintf(buf, sizeof buf, "%.2f", p);
    rows.push_back({std::make_shared<KVXGridData>(buf, cg::Color::white()), std::make_shared<KVXGridData>("1", cg::Color::white())});
  }
  return rows;
}

// Joins the first cells with commas, so that one string comparison checks both the order and the
// number of rows. No rows give an empty string.
std::string texts(const KVXGridRows& rows) {
  std::string out;
  for (const auto& r : rows) out += (out.empty() ? "" : ",") + r[0]->text();
  return out;
}

class DistTest : public SimTest {
 protected:
  // Scrolling is on so that the whole distribution stays visible to the checks instead of the
  // window around the previous close. With request false the stock is only stored, for tests that
  // hand in answers themselves.
  std::shared_ptr<kvxFenJiaView> dist(const kvxStockInfoPtr& s, bool request = true) {
    auto v = show<kvxFenJiaView>(cg::Rect(0, 0, 320, 300));
    v->bScrollEnabled = true;
    v->onSetViewRequest(true);
    v->setStockInfo(s, request);
    return v;
  }
  // The request number is read when the reply is made, so call nextRequestNumber() first; a reply
  // made before it would belong to an earlier request.
  std::shared_ptr<kvxNewMSParse> reply(kvxFenJiaView& v, ns::Dictionary fields) {
    fields.set("Action", "35");
    fields.set("Reqno", kvxMakeReqno(v, v.requestNumber()));
    return answer(fields);
  }
};

}  // namespace

TEST(kvxFenJiaView, WindowAroundThePreviousClose) {
  // 20 rows high to low, the first 8 at or above 10.00: e = 7, rows 3..6 then 7..12.
  std::vector<double> prices;
  for (int i = 0; i < 20; ++i) prices.push_back(10.70 - 0.10 * i);
  KVXGridRows w = kvxFenJiaWindow(priceRows(prices), 10.0);
  // Row i holds 10.70 - 0.10 * i: row 3 is 10.40, row 7 is 10.00 and row 12 is 9.50. That gives
  // four rows above the close and six from it on.
  EXPECT_EQ(texts(w), "10.40,10.30,10.20,10.10,10.00,9.90,9.80,9.70,9.60,9.50");
  // Every row at or above: at most ten rows, from R[min(e, 9)] back to R[0].
  w = kvxFenJiaWindow(priceRows(prices), 0);
  // Here e = 19, so the walk starts at row min(19, 9) = 9, which is 9.80, and runs back to 10.70.
  // The result is in rising order, unlike the case above.
  EXPECT_EQ(texts(w), "9.80,9.90,10.00,10.10,10.20,10.30,10.40,10.50,10.60,10.70");
  EXPECT_EQ(texts(kvxFenJiaWindow(priceRows({5.0, 4.0}), 0)), "4.00,5.00");
  EXPECT_TRUE(kvxFenJiaWindow({}, 10).empty());
  // With no price at or above the close there is no e; the rows come out in the order they went
  // in.
  EXPECT_EQ(texts(kvxFenJiaWindow(priceRows({9.0, 8.0}), 10.0)), "9.00,8.00");
}

TEST(kvxFenJiaView, RecordsOfEightBytesOnly) {
  // Sixteen bytes are two whole records. One byte more spoils the lot: the two complete records
  // are not kept either.
  ns::Data d(16, 1);
  EXPECT_EQ(kvxDecodeFenJiaRecords(d).size(), 2u);
  d.push_back(0);
  EXPECT_TRUE(kvxDecodeFenJiaRecords(d).empty());
  EXPECT_TRUE(kvxDecodeFenJiaRecords({}).empty());
}

TEST_F(DistTest, TheDaysDistributionFromTheSimulator) {
  auto v = dist(stock("600001", 0x1101));
  ASSERT_TRUE(until([&] { return !v->ayReortData().empty(); }));
  auto r = sim.requests(35)[0];
  EXPECT_EQ(r.fields.get("StartPos").text(), "0");
  EXPECT_EQ(r.fields.get("MaxCount").text(), "2000");
  EXPECT_FALSE(r.fields.contains("level"));
  // Sums the volume of the ticks at each price. The map is ordered by price, so its size is the
  // expected row count and its last entry the expected first row.
  std::map<int32_t, uint64_t> want;
  for (const auto& t : views.ticks(*market.find("600001"), market.now())) want[t.price] += static_cast<uint64_t>(t.volume);
  ASSERT_EQ(v->ayReortData().size(), want.size());
  // Built from the last record (highest price) down; the unit is the hand.
  auto top = *want.rbegin();
  EXPECT_EQ(v->ayReortData()[0][0]->text(), kvxFormatPrice(top.first, 2, 1000));
  EXPECT_EQ(v->ayReortData()[0][1]->textRev(), std::to_string(top.second / 100));
  EXPECT_EQ(v->ayReortData()[0][1]->textColor(), cg::Color::orange());
  // The largest volume is taken after the division by 100, because dMaxAmout is in the unit shown
  // and not in shares.
  uint64_t most = 0;
  for (auto& [p, vol] : want) most = std::max(most, vol / 100);
  EXPECT_EQ(v->dMaxAmout, static_cast<double>(most));
  v->bShowPercent = true;
  // bShowPercent is a plain field without a setter, so the cells pick it up only when the table is
  // reloaded.
  v->getTableView()->reloadData();
  screen.driver.settle();
  writePng(screen.driver, "kvxFenJiaView_distribution");
}

TEST_F(DistTest, HongKongRequestsCarryTheTradeAccountAndLevel2) {
  // The login is shared by the whole process; logging out first makes sure that no account from
  // another test goes along with the request.
  kvxJYLoginInfo::SetLoginAllOut();
  auto v = dist(stock("H00801", 0), false);
  v->onRequestData(false);
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 35));
  auto r = sim.requests(35)[0];
  EXPECT_EQ(r.fields.get("level").text(), "2");
  EXPECT_FALSE(r.fields.contains("Account"));  // no trade login
  // With a trade login its account and connect rights go along.
  kvxZJAccountInfo acc;
  acc.setNsAccount("HK001");
  acc.setGgt_rights("3");
  acc.setGgt_rightsEndDate("20171231");
  ASSERT_TRUE(kvxJYLoginInfo::SetLoginInAccount(*answer({{"FundAccount", "F0"}}), "", &acc, 0));
  auto account = kvxCurrentLoginAccount();
  ASSERT_TRUE(account);
  v->setStockInfo(stock("00801", 0x2101), true);
  ASSERT_TRUE(sim.waitForRequests(2, 10s, 35));
  r = sim.requests(35)[1];
  EXPECT_EQ(r.fields.get("Account").text(), account->nsAccount());
  EXPECT_EQ(r.fields.get("Ggt_rights").text(), account->Ggt_rights());
  EXPECT_EQ(r.fields.get("Ggt_rightsEndDate").text(), account->Ggt_rightsEndDate());
  // The rights field is sent exactly when the account has rights; an empty value means no field
  // rather than an empty one.
  EXPECT_EQ(r.fields.contains("Ggt_rights"), !account->Ggt_rights().empty());
  kvxJYLoginInfo::SetLoginAllOut();

  kvxLevel2RightObj::kvxChangeLevel2Rights("1");
  v->setStockInfo(stock("600001", 0x1101), true);
  ASSERT_TRUE(sim.waitForRequests(3, 10s, 35));
  // The same stock went out without "level" in the simulator test above; the level 2 right set
  // just before makes the difference.
  EXPECT_EQ(sim.requests(35)[2].fields.get("level").text(), "2");
}

TEST_F(DistTest, UnitColoursAndReplacedRows) {
  auto v = dist(stock("00801", 0x2101), false);
  v->nextRequestNumber();  // as a request would, without sending one
  kvxsim::Quote q = market.quote(*market.find("00801"));
  uint32_t prev = static_cast<uint32_t>(market.find("00801")->prevClose);
  auto a = reply(*v, {{"BinData", kvxsim::detailHeadText(q)},
                      {"Volume", "100"},
                      {"Grid", records({{prev - 100, 500}, {prev, 1000}, {prev + 100, 250}})}});
  ASSERT_EQ(v->OnCommNotify(a, 0), 1u);
  ASSERT_EQ(v->ayReortData().size(), 3u);
  // Records come low to high and rows high to low, so row 0 is the last record. Its 250 shares in
  // units of 100 give 2, the remainder being dropped.
  EXPECT_EQ(v->ayReortData()[0][1]->textRev(), "2");
  EXPECT_EQ(v->ayReortData()[0][0]->textColor(), kvxThemeHQUpColor());
  EXPECT_EQ(v->ayReortData()[1][0]->textColor(), cg::Color::white());
  EXPECT_EQ(v->ayReortData()[2][0]->textColor(), kvxThemeHQDownColor());
  EXPECT_EQ(v->GetCurrentStock()->stockType(), 0);  // no kind in the answer
  // A unit of 1 counts shares; each answer replaces every row.
  ASSERT_EQ(v->OnCommNotify(reply(*v, {{"Volume", "1"}, {"NewMarketNo", "8449"}, {"Grid", records({{prev, 1234}})}}), 0), 1u);
  ASSERT_EQ(v->ayReortData().size(), 1u);
  EXPECT_EQ(v->ayReortData()[0][1]->textRev(), "1234");
  // 8449 is 0x2101 in decimal. The kind in the answer replaces the stock's own, which the previous
  // answer without one had left at 0.
  EXPECT_EQ(v->GetCurrentStock()->stockType(), 8449);
  // Nine bytes are not a whole number of records. The answer still counts as handled and returns
  // 1, but the rows of the previous one are gone.
  ns::Data odd(9, 0);
  ASSERT_EQ(v->OnCommNotify(reply(*v, {{"Grid", kvxsim::simBase64(odd)}}), 0), 1u);
  EXPECT_TRUE(v->ayReortData().empty());
  // An earlier request's answer is ignored.
  auto old = answer({{"Action", "35"}, {"Reqno", kvxMakeReqno(*v, v->requestNumber() - 1)}, {"Grid", records({{1, 1}})}});
  EXPECT_EQ(v->OnCommNotify(old, 0), 0u);
}

TEST_F(DistTest, TitleMarkersCycleAndSort) {
  auto v = dist(stock("600001", 0x1101), false);
  v->bSupportSort = true;
  v->nextRequestNumber();
  std::string head = kvxsim::detailHeadText(market.quote(*market.find("600001")));
  ASSERT_EQ(v->OnCommNotify(reply(*v, {{"Volume", "1"}, {"BinData", head}, {"Grid", records({{9000, 5}, {11000, 1}, {10000, 9}})}}), 0), 1u);
  // The records were out of order (9.00, 11.00, 10.00), yet the rows run high to low even with no
  // sort chosen.
  EXPECT_EQ(texts(v->ayReortData()), "11.00,10.00,9.00");
  EXPECT_EQ(v->priceTitle(), "价格⋮");
  screen.driver.settle();
  auto* priceButton = dynamic_cast<ui::Button*>(screen.driver.findByText("价格⋮"));
  ASSERT_TRUE(priceButton);
  screen.driver.tap(priceButton);
  EXPECT_EQ(v->priceTitle(), "价格↓");
  v->OnSortByPrice();
  EXPECT_EQ(v->priceTitle(), "价格↑");
  EXPECT_EQ(texts(v->ayReortData()), "9.00,10.00,11.00");
  // The price titles step from no sort to falling, rising and back. While sortType is 2, the
  // rising price sort, a call for the volume sort changes nothing.
  v->OnSortByAmount();  // a price sort stays
  EXPECT_EQ(v->sortType, 2);
  v->OnSortByPrice();
  EXPECT_EQ(v->priceTitle(), "价格⋮");
  v->OnSortByAmount();
  EXPECT_EQ(v->volumeTitle(), "数量 ↓");
  // Falling volumes 9, 5 and 1 belong to the prices 10.00, 9.00 and 11.00.
  EXPECT_EQ(texts(v->ayReortData()), "10.00,9.00,11.00");
  v->OnSortByAmount();
  EXPECT_EQ(v->volumeTitle(), "数量 ↑");
  v->OnSortByPrice();  // any volume sort goes back to 0
  EXPECT_EQ(v->sortType, 0);
  v->bSupportSort = false;
  EXPECT_EQ(v->priceTitle(), "价格");
  EXPECT_EQ(v->volumeTitle(), "数量 ");
}

TEST_F(DistTest, WithoutScrollingTheWindowUsesTheSavedPreviousClose) {
  auto v = dist(stock("600001", 0x1101), false);
  v->bScrollEnabled = false;
  v->nextRequestNumber();
  std::vector<std::pair<uint32_t, uint32_t>> recs;
  for (int i = 0; i < 20; ++i) recs.push_back({static_cast<uint32_t>(9800 + 100 * i), 1});  // low to high
  // The key is the code followed by the kind in decimal, here 600001 and 4353. The value must be
  // stored before the answer arrives, and the answer's NewMarketNo must name the same kind, or the
  // lookup would use another key.
  ns::UserDefaults::standardUserDefaults()->setObject(ns::Value("10.00"), "600001" + std::to_string(0x1101));
  std::string head = kvxsim::detailHeadText(market.quote(*market.find("600001")));
  ASSERT_EQ(v->OnCommNotify(reply(*v, {{"NewMarketNo", std::to_string(0x1101)}, {"BinData", head}, {"Grid", records(recs)}}), 0),
            1u);
  // Built high to low, 11.70 .. 9.80: the first 18 at or above 10.00, so e = 17 and the window
  // is rows 13 .. 16 (no rows follow, as e >= n - e).
  EXPECT_EQ(v->ayReortData().size(), 4u);
  // The table's row count follows from its height, 300 / 30 - 1 = 9, and not from the four rows in
  // the window.
  EXPECT_EQ(v->getTableView()->numberOfRowsInSection(0), 300 / 30 - 1);
}
