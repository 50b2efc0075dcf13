// The tick list against the simulator and with answers made by hand.
#include "kvxDetailView.h"

#include <gtest/gtest.h>

#include "SimQuoteEncode.h"
#include "kvxBase64.h"
#include "kvxThemeColor.h"
#include "kvxQuoteViewsTestSupport_test.h"

using namespace qvtest;

namespace {

struct TickRec {
  int hour, minute;
  int32_t price, volume;
  uint8_t flag;
};

// Packs each tick as the 11 bytes the view decodes: hour, minute, price and volume as four bytes
// each with the lowest byte first, then the flag. A price of 10000 (0x2710) becomes 10 27 00 00.
// The result is base64 text, ready to stand as a "Grid" field.
std::string grid(const std::vector<TickRec>& ticks) {
  ns::Data d;
  for (const auto& t : ticks) {
    d.push_back(static_cast<uint8_t>(t.hour));
    d.push_back(static_cast<uint8_t>(t.minute));
    for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(static_cast<uint32_t>(t.price) >> (8 * i)));
    for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(static_cast<uint32_t>(t.volume) >> (8 * i)));
    d.push_back(t.flag);
  }
  return kvxsim::simBase64(d);
}

// Joins the shown text of column k (0 time, 1 price, 2 volume) from the top row down, so one
// string checks both the cell texts and the row order.
std::string column(const kvxDetailView& v, size_t k) {
  std::string out;
  for (const auto& r : v.ayReortData()) out += (out.empty() ? "" : ",") + r[k]->text();
  return out;
}

// Counts the answers it took.
class TickProbe : public kvxDetailView {
 public:
  using kvxDetailView::kvxDetailView;
  int taken = 0;
  // Passes the answer on first and counts only what the view accepted as function 44. The null
  // check matters because one test hands in a null answer.
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& a, int64_t l) override {
    auto r = kvxDetailView::OnCommNotify(a, l);
    if (r == 1u && a && a->GetAction() == 44) ++taken;
    return r;
  }
};

class TickTest : public SimTest {
 protected:
  // With request false nothing is sent, so a test that feeds answers by hand must also call
  // setRequestNumber(1); reply() builds its numbers with counter 1.
  std::shared_ptr<TickProbe> ticks(const kvxStockInfoPtr& s, bool request = true) {
    auto v = show<TickProbe>(cg::Rect(0, 0, 320, 300));
    v->onSetViewRequest(true);
    v->setStockInfo(s, request);
    return v;
  }
  // An answer to the view's current request with the caller-defined number.
  std::shared_ptr<kvxNewMSParse> reply(const kvxDetailView& v, int reqdef, ns::Dictionary fields) {
    // Action and Reqno are set on the caller's copy of the fields. The receiver key ties the
    // answer to this view, and reqdef selects refresh (44), paging (45) or a number the view must
    // refuse.
    fields.set("Action", "44");
    fields.set("Reqno", kvxMakeReqnoWithToken(v.kvxReceiverKey(), 1, 0, 0, reqdef));
    return answer(fields);
  }
};

}  // namespace

TEST(kvxDetailView, SortsLatestFirstAndDropsDuplicates) {
  // The shown minute, its seconds when the answer had them, the volume.
  auto row = [](const char* minute, const char* sec, const char* vol) {
    auto t = std::make_shared<KVXGridData>(minute, cg::Color::white());
    t->setTextRev(sec);
    return KVXGridRow{t, std::make_shared<KVXGridData>("p", cg::Color::white()),
                      std::make_shared<KVXGridData>(vol, cg::Color::white())};
  };
  auto order = [](const KVXGridRows& rows) {
    std::string out;
    for (const auto& r : rows) out += r[0]->text() + "/" + r[0]->textRev() + "/" + r[2]->text() + " ";
    return out;
  };
  // The two equal rows with volume 5 are not neighbours on input. Sorting brings them together,
  // and only then can one be dropped: four rows become three.
  KVXGridRows rows{row("10:30", "10:30:05", "5"), row("10:31", "10:31:00", "1"), row("10:30", "10:30:05", "9"),
                   row("10:30", "10:30:05", "5")};
  kvxSortDetailRows(rows);
  EXPECT_EQ(order(rows), "10:31/10:31:00/1 10:30/10:30:05/9 10:30/10:30:05/5 ");
  // Without seconds the minutes order the list, not the volumes.
  KVXGridRows minutes{row("10:29", "", "70"), row("10:32", "", "7"), row("10:30", "", "9"), row("10:32", "", "7")};
  kvxSortDetailRows(minutes);
  EXPECT_EQ(order(minutes), "10:32//7 10:30//9 10:29//70 ");
}

TEST(kvxDetailView, SecondsOnlyWhenTheirCountMatches) {
  auto g = kvxdataFromBase64String(grid({{9, 31, 10000, 100, 1}, {9, 32, 10010, 200, 2}}));
  // The grid holds two ticks, so two second bytes fit and a single one does not. With the single
  // byte, both ticks fall back to the plain minute and an empty nstimeSec.
  ns::Data two = {5, 59}, one = {5};
  auto with = kvxDecodeDetailRecords(*g, &two, true);
  ASSERT_EQ(with.size(), 2u);
  EXPECT_EQ(with[1]->nstime, "09:32:59");
  EXPECT_EQ(with[1]->nstimeSec, "09:32:59");
  // Hiding the seconds changes only the shown time; nstimeSec still holds them, so the rows can be
  // ordered by second.
  auto hidden = kvxDecodeDetailRecords(*g, &two, false);
  EXPECT_EQ(hidden[0]->nstime, "09:31");
  EXPECT_EQ(hidden[0]->nstimeSec, "09:31:05");
  auto without = kvxDecodeDetailRecords(*g, &one, true);
  EXPECT_EQ(without[0]->nstime, "09:31");
  EXPECT_EQ(without[0]->nstimeSec, "");
  // Twelve bytes are one more than a record, and the whole grid is refused rather than its first
  // 11 bytes being decoded.
  ns::Data odd(12, 1);
  EXPECT_TRUE(kvxDecodeDetailRecords(odd, nullptr, true).empty());
}

TEST_F(TickTest, LevelKeysAndCallerNumbersOfTheRequests) {
  auto v = ticks(stock("600001", 0x1101));
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 44));
  auto r = sim.requests(44)[0];
  EXPECT_EQ(r.fields.get("Level").text(), "1");
  EXPECT_FALSE(r.fields.contains("level"));
  EXPECT_EQ(r.fields.get("StartPos").text(), "0");
  EXPECT_EQ(r.fields.get("MaxCount").text(), "50");
  EXPECT_EQ(r.fields.get("AccountIndex").text(), "1");
  EXPECT_EQ(r.fields.get("NewMarketNo").text(), std::to_string(0x1101));
  auto reqno = kvxNewReqno::reqnoWithString(r.reqno);
  // The counter stays 1 and the caller-defined number tells the requests apart: the first load
  // goes out as 45, the refresh tick below as 44.
  EXPECT_EQ(reqno->getReqno(), 1);
  EXPECT_EQ(reqno->getReqdefOne(), 45);
  v->onRefreshTick();
  ASSERT_TRUE(sim.waitForRequests(2, 10s, 44));
  EXPECT_EQ(kvxNewReqno::reqnoWithString(sim.requests(44)[1].reqno)->getReqdefOne(), 44);

  // The request counts waited for are cumulative, so the level-2 request is the third. It uses the
  // lower-case "level" key in place of "Level", never both.
  kvxLevel2RightObj::kvxChangeLevel2Rights("1");
  v->onRequestData(false);
  ASSERT_TRUE(sim.waitForRequests(3, 10s, 44));
  EXPECT_EQ(sim.requests(44)[2].fields.get("level").text(), "2");
  EXPECT_FALSE(sim.requests(44)[2].fields.contains("Level"));
}

TEST_F(TickTest, TicksOfTheDayNewestFirstWithSecondsAndTheTotal) {
  // The right is granted before the view exists, so that its very first request already asks for
  // level 2 and the answer brings seconds.
  kvxLevel2RightObj::kvxChangeLevel2Rights("1");
  auto v = ticks(stock("600001", 0x1101));
  ASSERT_TRUE(until([&] { return !v->ayReortData().empty(); }));
  const auto& rows = v->ayReortData();
  EXPECT_EQ(rows.size(), 50u);
  auto all = views.ticks(*market.find("600001"), market.now());
  EXPECT_EQ(v->valuecount, static_cast<int64_t>(all.size()));
  char want[16];
  std::snprintf(want, sizeof want, "%02d:%02d:%02d", all.back().hour, all.back().minute, all.back().second);
  EXPECT_EQ(rows[0][0]->text(), want);
  // Comparing text is enough here, since zero-padded HH:MM:SS strings sort in the same order as
  // the times they show.
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_GE(rows[i - 1][0]->textRev(), rows[i][0]->textRev());
  EXPECT_EQ(v->ayTitle()[2]->text(), "手");
  EXPECT_EQ(v->GetCurrentStock()->stockType(), 0x1101);
  writePng(screen.driver, "kvxDetailView_ticks");

  // The same first page again (a refresh) collapses onto the rows held; its total is not read.
  size_t held = rows.size();
  // The 7 is a marker that a refresh answer must leave alone. The row count was copied beforehand
  // because rows is a reference into the view and changes with it.
  v->valuecount = 7;
  v->onRefreshTick();
  // Two answers are expected, the first load and the refresh. Waiting on the row count would prove
  // nothing, as it is meant to stay the same.
  ASSERT_TRUE(until([&] { return v->taken == 2; }));
  EXPECT_EQ(v->ayReortData().size(), held);
  EXPECT_EQ(v->valuecount, 7);
}

TEST_F(TickTest, AnswersForAnotherSecurityOrKindAreRefused) {
  auto v = ticks(stock("600001", 0x1101), false);
  v->setRequestNumber(1);  // as a request would, without sending one
  auto good = reply(*v, 45, {{"stockcode", "600001"}, {"Grid", grid({{10, 0, 10000, 100, 1}})}, {"MaxCount", "9"}});
  EXPECT_EQ(v->OnCommNotify(good, 0), 1u);
  EXPECT_EQ(v->ayReortData().size(), 1u);
  EXPECT_EQ(v->valuecount, 9);
  // The refused answers carry a 10:01 tick with volume 100, and the accepted one below a 10:01
  // tick with volume 200. Had a refused tick slipped in, it would stand as a row of its own and
  // the final count would exceed 2.
  auto stale = reply(*v, 45, {{"stockcode", "000002"}, {"Grid", grid({{10, 1, 10000, 100, 1}})}});
  EXPECT_EQ(v->OnCommNotify(stale, 0), 0u);
  auto other = reply(*v, 46, {{"Grid", grid({{10, 1, 10000, 100, 1}})}});
  EXPECT_EQ(v->OnCommNotify(other, 0), 0u);
  // Number 44 is a refresh: its tick joins the rows, but its MaxCount of 99 must not replace the
  // total of 9 that the paging answer set.
  auto lower = reply(*v, 44, {{"stockcode", "600001"}, {"Grid", grid({{10, 1, 10000, 200, 1}})}, {"MaxCount", "99"}});
  EXPECT_EQ(v->OnCommNotify(lower, 0), 1u);
  EXPECT_EQ(v->valuecount, 9);
  EXPECT_EQ(v->ayReortData().size(), 2u);
  auto stranger = answer({{"Action", "44"}, {"Reqno", kvxMakeReqnoWithToken(v->kvxReceiverKey() + 1, 1, 0, 0, 44)}});
  EXPECT_EQ(v->OnCommNotify(stranger, 0), 0u);
  EXPECT_EQ(v->OnCommNotify(nullptr, 0), 0u);
}

TEST_F(TickTest, ShareCountedVolumesTakeKAndM) {
  auto v = ticks(stock("430001", 0x5F41), false);
  v->setRequestNumber(1);
  v->bShowArrow = true;
  // Flags 1, 2 and 0 give the up arrow, the down arrow and the minus sign. 25000 shows as 25k and
  // 20000000 as 20m, while 9999 is still written out.
  auto a = reply(*v, 45,
                 {{"Volume", "1"},
                  {"Grid", grid({{10, 0, 4500, 25000, 1}, {10, 1, 4500, 20000000, 2}, {10, 2, 4500, 9999, 0},
                                 {10, 3, 4500, 0, 1}})}});
  ASSERT_EQ(v->OnCommNotify(a, 0), 1u);
  // No seconds: ordered by the minutes, the latest first.
  EXPECT_EQ(column(*v, 2), "0↑,9999\u2212,20m↓,25k↑");
  EXPECT_EQ(v->ayTitle()[2]->text(), "量");
  // Answers are merged into the rows held, so without clearing, the four earlier ticks would show
  // up in the next column check. The request number stays usable after the clearing.
  v->onClearData();
  v->bShowArrow = false;
  ASSERT_EQ(v->OnCommNotify(reply(*v, 45, {{"Grid", grid({{10, 0, 4500, 25000, 2}})}}), 0), 1u);
  EXPECT_EQ(column(*v, 2), "25k");  // no "Volume", no hand size: shares
  EXPECT_EQ(v->ayReortData()[0][2]->textColor(), kvxThemeHQDownColor());
}

TEST_F(TickTest, HandCountedVolumesAndColoursAgainstTheHead) {
  auto v = ticks(stock("600001", 0x1101), false);
  v->setRequestNumber(1);  // as a request would, without sending one
  kvxsim::Quote q = market.quote(*market.find("600001"));
  int32_t prev = market.find("600001")->prevClose;
  // The prices lie 10 above, 10 below and exactly on the previous close carried by the head. In
  // hands of 100 the volumes 5000, 250 and 99 become 50, 2 and 0, as the division drops the
  // remainder.
  auto a = reply(*v, 45,
                 {{"BinData", kvxsim::detailHeadText(q)},
                  {"Grid", grid({{10, 0, prev + 10, 5000, 1}, {10, 1, prev - 10, 250, 2}, {10, 2, prev, 99, 0}})}});
  ASSERT_EQ(v->OnCommNotify(a, 0), 1u);
  EXPECT_EQ(column(*v, 2), "0,2,50");  // unit 100 without "Volume" and hand size; latest first
  // Rows are newest first, so index 2 is the 10:00 tick above the close and index 0 the 10:02 tick
  // on it.
  EXPECT_EQ(v->ayReortData()[2][1]->textColor(), kvxThemeHQUpColor());
  EXPECT_EQ(v->ayReortData()[1][1]->textColor(), kvxThemeHQDownColor());
  EXPECT_EQ(v->ayReortData()[0][1]->textColor(), kvxThemeHQBalanceColor());
  EXPECT_EQ(v->ayReortData()[0][2]->textColor(), kvxThemeHQAxisTextColor());
}

TEST_F(TickTest, PagingOnScrollEndBoundedByTheTotal) {
  auto v = ticks(stock("600001", 0x1101));
  ASSERT_TRUE(until([&] { return !v->ayReortData().empty(); }));
  // A total set by hand keeps the expected positions independent of how many ticks the simulated
  // day has.
  v->valuecount = 200;
  size_t before = sim.requestCount(44);
  auto& table = *v->tableView();
  table.setContentOffset(cg::Point(0, 0));
  v->scrollViewDidEndDecelerating(table);  // away from the bottom: no request
  EXPECT_EQ(v->nStartPos, 50);
  EXPECT_EQ(v->reqchange, 50);
  // A full step of 50 would lead to 190, where a page of 50 runs past the total of 200. The start
  // is held at 200 - 50 + 1 = 151.
  v->nStartPos = 140;
  table.setContentOffset(cg::Point(0, table.contentSize().height - table.bounds().size.height));
  v->scrollViewDidEndDecelerating(table);
  EXPECT_EQ(v->nStartPos, 151);
  ASSERT_TRUE(sim.waitForRequests(before + 1, 10s, 44));
  EXPECT_EQ(sim.requests(44).back().fields.get("StartPos").text(), "151");
  v->nStartPos = 0;
  // The same bound would give 10 - 50 + 1 = -39 here, which has to end as 0.
  v->valuecount = 10;
  v->scrollViewDidEndDecelerating(table);
  EXPECT_EQ(v->nStartPos, 0);  // never below 0
}

TEST_F(TickTest, EmptyRowsUpToTheTableHeight) {
  auto v = ticks(stock("600001", 0x1101), false);
  v->setRequestNumber(1);  // as a request would, without sending one
  ASSERT_EQ(v->OnCommNotify(reply(*v, 45, {{"Grid", grid({{10, 0, 10000, 100, 1}, {10, 1, 10000, 100, 1}})}}), 0), 1u);
  screen.driver.settle();
  // Ten rows of 30 fit into 300, and one more is added, so two ticks are followed by nine blank
  // rows.
  EXPECT_EQ(v->tableView()->numberOfRowsInSection(0), 300 / 30 + 1);
  writePng(screen.driver, "kvxDetailView_two_ticks");
}

TEST_F(TickTest, MalformedAnswersLeaveTheRowsHeld) {
  auto v = ticks(stock("600001", 0x1101), false);
  v->setRequestNumber(1);  // as a request would, without sending one
  ASSERT_EQ(v->OnCommNotify(reply(*v, 45, {{"Grid", grid({{10, 0, 10000, 100, 1}})}}), 0), 1u);
  // Twelve bytes are no whole number of records, and the MaxCount text exceeds every integer type.
  // The answer still counts as taken (1), but the held row stays and the total remains within
  // int32 range.
  ns::Data odd(12, 0x41);
  EXPECT_EQ(v->OnCommNotify(reply(*v, 45, {{"Grid", kvxsim::simBase64(odd)}, {"MaxCount", "99999999999999999999999"}}), 0),
            1u);
  EXPECT_EQ(v->ayReortData().size(), 1u);
  EXPECT_LE(v->valuecount, INT32_MAX);
  v->nStartPos = 0;
  v->scrollViewDidEndDecelerating(*v->tableView());
  EXPECT_GE(v->nStartPos, 0);
  // The grid has one tick, so only the length 1 matches, and its second is then 127, beyond any
  // clock value. The head and price record are malformed as well; the answer must still be taken
  // each time.
  for (size_t n : {0, 1, 3, 500}) {
    ns::Data seconds(n, 0x7F);
    EXPECT_EQ(v->OnCommNotify(reply(*v, 45, {{"Grid", grid({{10, 2, 10000, 100, 1}})},
                                             {"Level2Bin", kvxsim::simBase64(seconds)},
                                             {"BinData", "x"},
                                             {"WTAccount", "a|b|c"}}),
                              0),
              1u);
  }
  EXPECT_EQ(v->OnCommNotify(reply(*v, 45, {{"Grid", "!!!notbase64"}}), 0), 1u);
  // Clearing leaves the next tick as the only row, so at(0) is certain to be it. Dividing 20000000
  // by a unit of the greatest int64 gives 0.
  v->onClearData();
  EXPECT_EQ(v->OnCommNotify(reply(*v, 45, {{"Volume", "9223372036854775807"}, {"Grid", grid({{10, 3, 1, 20000000, 1}})}}), 0),
            1u);
  EXPECT_EQ(v->ayReortData().at(0)[2]->text(), "0");
}
