// The side panel's price-volume grid against the simulator and with answers made by hand.
#include "kvxFenJiaViewNew.h"

#include <gtest/gtest.h>

#include "kvxQorbTestSupport_test.h"
#include "kvxThemeColor.h"

using namespace qorbtest;

namespace {

// Lays the grid out at a fixed 310 by 160, which the expected positions rely on: half columns of
// 50 points and rows of 30.
class QorbDistTest : public SimTest {
 protected:
  std::shared_ptr<kvxFenJiaViewNew> grid(const kvxStockInfoPtr& s, bool request = true) {
    auto v = show<kvxFenJiaViewNew>(cg::Rect(20, 100, 310, 160));
    // The frame is set again before any answer arrives, so fenjiaView_ already has its final
    // bounds when cells are placed.
    v->setFrame(cg::Rect(20, 100, 310, 160));
    v->setKvxdelegate(probe);
    // The request switch has to be on before setStockInfo, since onRequestData sends nothing while
    // bRequest is false.
    v->onSetViewRequest(true);
    v->setStockInfo(s, request);
    return v;
  }
  // The price and volume texts of the grid's slots, in slot order, after the header.
  static std::vector<std::string> slots(kvxFenJiaViewNew& v) {
    std::vector<std::string> out;
    auto labels = labelsOf(*v.fenjiaView());
    // The first two labels are the header; after them each slot adds a price and then a volume.
    // The separators are plain views, which labelsOf leaves out.
    for (size_t i = 2; i + 1 < labels.size(); i += 2) out.push_back(labels[i]->text() + "/" + labels[i + 1]->text());
    return out;
  }
  std::shared_ptr<PaneProbe> probe = std::make_shared<PaneProbe>();
};

}  // namespace

TEST_F(QorbDistTest, WholeDistributionFromTheSimulator) {
  auto v = grid(stock("600001", 0x1101));
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 35));
  auto r = sim.requests(35)[0];
  EXPECT_EQ(r.fields.get("StockCode").text(), "600001");
  EXPECT_EQ(r.fields.get("StartPos").text(), "0");
  EXPECT_EQ(r.fields.get("MaxCount").text(), "2000");
  EXPECT_EQ(r.fields.get("AccountIndex").text(), "2");
  EXPECT_EQ(r.fields.get("NewMarketNo").text(), std::to_string(0x1101));
  EXPECT_FALSE(r.fields.contains("level"));
  ASSERT_TRUE(until([&] { return !v->fenjiaArray().empty(); }));
  // The array keeps every level of the answer; the limit of fourteen applies to the drawn slots
  // only.
  EXPECT_EQ(v->fenjiaArray().size(), v->ayData().size());
  EXPECT_EQ(probe->fenjiaArrays, 1);
  auto labels = labelsOf(*v->fenjiaView());
  ASSERT_GE(labels.size(), 4u);
  EXPECT_EQ(labels[0]->text(), "价");
  EXPECT_EQ(labels[1]->text(), "量");
  screen.window->layoutIfNeeded();
  writePng(screen.driver, "kvxFenJiaViewNew_grid");

  // Level 2 for a level-2 kind with the right, and for Hong Kong always.
  kvxLevel2RightObj::kvxChangeLevel2Rights("1");
  v->onRefreshTick();
  ASSERT_TRUE(sim.waitForRequests(2, 10s, 35));
  EXPECT_EQ(sim.requests(35)[1].fields.get("level").text(), "2");
  kvxLevel2RightObj::kvxChangeLevel2Rights("0");
  // The right has just been taken away, so the level 2 in this request can come only from the
  // security being a Hong Kong one.
  v->setStockInfo(stock("00801", 0x2101), true);
  ASSERT_TRUE(sim.waitForRequests(3, 10s, 35));
  EXPECT_EQ(sim.requests(35)[2].fields.get("level").text(), "2");
}

TEST_F(QorbDistTest, FourteenLargestVolumesInTheirSlots) {
  auto v = grid(stock("600001", 0x1101), false);
  v->setRequestNumber(2);
  std::vector<std::pair<uint32_t, uint32_t>> levels;
  for (uint32_t i = 0; i < 30; ++i) levels.emplace_back(9900 + i * 10, (i + 1) * 10000);
  // Level 3, at 9930, is lifted from 40000 to 30000000 so that rank and price order differ and the
  // top slot falls below the previous close.
  levels[3].second = 30000000;
  ASSERT_EQ(v->OnCommNotify(replyTo(*v, 35, {{"BinData", handHead("600001", 10000)}, {"Grid", handLevelGrid(levels)}}), 0), 1u);
  ASSERT_EQ(v->fenjiaArray().size(), 30u);
  EXPECT_EQ(v->fenjiaArray()[0][0]->text(), "10.19");  // reverse of the answer's order
  auto s = slots(*v);
  ASSERT_EQ(s.size(), 14u);
  EXPECT_EQ(s[0], "9.93/30.00万");  // 300000 lots
  // The last level is 9900 + 29 * 10 = 10190 with 30 * 10000 = 300000 shares, which makes 3000
  // lots.
  EXPECT_EQ(s[1], "10.19/3000");
  // Slot 0 went to level 3, so slots 1 to 13 hold levels 29 down to 17. Level 17 is 9900 + 170 =
  // 10070 with 180000 shares, or 1800 lots.
  EXPECT_EQ(s[13], "10.07/1800");
  // Slot geometry: column 1 under the header, then five rows in columns 2 and 3.
  auto labels = labelsOf(*v->fenjiaView());
  double u = (310.0 - 10) / 6, rh = (160.0 - 10) / 5;
  EXPECT_EQ(labels[2]->frame(), cg::Rect(5, rh + 3, u - 5, rh));
  EXPECT_EQ(labels[3]->frame(), cg::Rect(u, rh + 3, u - 5, rh));
  // Slot 4 is the first of the second column and sits level with the header, at x = 2 * 50 + 5 =
  // 105.
  EXPECT_EQ(labels[2 + 2 * 4]->frame().origin, cg::Point(2 * u + 5, 3));
  // The added 1 picks the volume label of slot 9, which starts at the sixth half column, x = 250.
  EXPECT_EQ(labels[2 + 2 * 9 + 1]->frame().origin, cg::Point(5 * u, 3));
  // 9930 lies below the previous close of 10000 and 10190 above it. The volume label keeps one
  // neutral colour whatever the price does.
  EXPECT_EQ(labels[2]->textColor(), kvxThemeHQDownColor());
  EXPECT_EQ(labels[4]->textColor(), kvxThemeHQUpColor());
  EXPECT_EQ(labels[3]->textColor(), kvxThemeHQBalanceColor());
}

TEST_F(QorbDistTest, LotSizesRepoKindsAndFewLevels) {
  auto v = grid(stock("600001", 0x1101), false);
  v->setRequestNumber(1);
  // Every answer carries the same head, so the previous close and the two decimals hold for all
  // the cases here.
  auto levels = [&](ns::Dictionary f) {
    f.set("BinData", handHead("600001", 10000));
    return replyTo(*v, 35, std::move(f));
  };
  // No price record comes with this answer, so the lot falls back to 100: 30000000 becomes 300000
  // lots and 470000 becomes 4700.
  ASSERT_EQ(v->OnCommNotify(levels({{"Grid", handLevelGrid({{10000, 470000}, {10010, 30000000}, {10020, 0}})}}), 0), 1u);
  auto s = slots(*v);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0], "10.01/30.00万");
  EXPECT_EQ(s[1], "10.00/4700");
  EXPECT_EQ(s[2], "10.02/0");  // "--" reads as no volume
  // Three levels fill column 1 only.
  for (size_t i = 2; i < labelsOf(*v->fenjiaView()).size(); ++i) EXPECT_LT(labelsOf(*v->fenjiaView())[i]->frame().origin.x, 2 * (310.0 - 10) / 6);

  // Exchange repo: volumes undivided; the kind of the answer is taken.
  ASSERT_EQ(v->OnCommNotify(levels({{"NewMarketNo", std::to_string(0x1203)}, {"Grid", handLevelGrid({{1500, 4700}})}}), 0), 1u);
  // A lot of 100 would have shown 47 here. The new kind therefore has to be in force before the
  // rows of the same answer are built.
  EXPECT_EQ(slots(*v)[0], "1.50/4700");
  EXPECT_EQ(v->GetCurrentStock()->stockType(), 0x1203);
  // An answer without a kind leaves it (it used to become 0 for every view of the security).
  ASSERT_EQ(v->OnCommNotify(levels({{"Grid", handLevelGrid({{1500, 4700}})}}), 0), 1u);
  EXPECT_EQ(v->GetCurrentStock()->stockType(), 0x1203);
  // The kind is also taken from "stocktype" when "NewMarketNo" is absent.
  ASSERT_EQ(v->OnCommNotify(levels({{"stocktype", std::to_string(0x1101)}, {"Grid", handLevelGrid({{1500, 4700}})}}), 0), 1u);
  EXPECT_EQ(v->GetCurrentStock()->stockType(), 0x1101);
}

TEST_F(QorbDistTest, MalformedOrForeignAnswersKeepTheGridAndHongKongWithoutRightsEmptiesIt) {
  // The Hong Kong code starts with kind 0x1101, so that the first answers fill the grid without
  // the quote right coming into play.
  auto v = grid(stock("00803", 0x1101), false);
  v->setRequestNumber(1);
  ASSERT_EQ(v->OnCommNotify(replyTo(*v, 35, {{"Grid", handLevelGrid({{10000, 470000}, {10010, 300}})}}), 0), 1u);
  ASSERT_EQ(slots(*v).size(), 2u);
  // A price level takes 8 bytes, price and volume of 4 each, so neither 12 nor 7 bytes hold whole
  // records; the first text is not base64 at all.
  const std::string bad[] = {"***", kvxsim::simBase64(ns::Data(12, 1)), kvxsim::simBase64(ns::Data(7, 1))};
  for (const auto& g : bad) {
    // A malformed grid still belongs to this view and returns 1, unlike the foreign and failed
    // answers below, which return 0.
    EXPECT_EQ(v->OnCommNotify(replyTo(*v, 35, {{"Grid", g}}), 0), 1u);
    EXPECT_EQ(slots(*v).size(), 2u) << g;
  }
  auto stranger = answer({{"Action", "35"}, {"Reqno", kvxMakeReqno(v->kvxReceiverKey() + 1, 1)}, {"Grid", handLevelGrid({{1, 1}})}});
  EXPECT_EQ(v->OnCommNotify(stranger, 0), 0u);
  EXPECT_EQ(v->OnCommNotify(replyTo(*v, 35, {{"ErrorNo", "-2"}, {"Grid", handLevelGrid({{1, 1}})}}), 0), 0u);
  EXPECT_EQ(slots(*v).size(), 2u);

  std::string wt = kvxsim::wtAccountText(market.quote(*market.find("00803")));
  int before = probe->updates;
  // The kind turns to Hong Kong in the same answer that brings the price record, so it must be
  // stored before the right is checked. The grid sent along is well formed, yet it must not be
  // drawn.
  EXPECT_EQ(v->OnCommNotify(replyTo(*v, 35, {{"NewMarketNo", std::to_string(0x2101)}, {"WTAccount", wt}, {"Grid", handLevelGrid({{1, 1}})}}), 0), 1u);
  EXPECT_TRUE(slots(*v).empty());
  EXPECT_EQ(labelsOf(*v->fenjiaView()).size(), 2u);  // the header alone
  // Emptying the grid tells the host once, not a second time for the price record.
  EXPECT_EQ(probe->updates, before + 1);
}
