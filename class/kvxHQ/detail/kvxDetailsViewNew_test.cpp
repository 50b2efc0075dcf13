// The detail screen's tick pane against the simulator and with answers made by hand.
#include "kvxDetailsViewNew.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "SimQuoteEncode.h"
#include "kvxQuoteFormat.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxThemeColor.h"
#include "kvx_testing.h"
#include "ui/Controls.h"

using namespace qvtest;

namespace {

// Builds a Grid field of 11-byte ticks: hour, minute, four bytes of price, four of volume and a
// direction flag. Times start at 09:30, and a minute past 59 carries into the hour, so tick 30 at
// step 1 is 10:00. A step of 0 puts the ticks all in the same minute.
std::string detailsPaneTicks(int n, uint8_t minuteStep = 1) {
  ns::Data d;
  auto put = [&](uint32_t v) {
    // Low byte first: 10000, which is 0x2710, goes out as 10 27 00 00.
    for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  for (int i = 0; i < n; ++i) {
    int m = 30 + i * minuteStep;
    d.push_back(static_cast<uint8_t>(9 + m / 60));
    d.push_back(static_cast<uint8_t>(m % 60));
    put(10000);
    put(4700);
    // Flags run 0, 1, 2 and start again, so three ticks cover the three directions.
    d.push_back(static_cast<uint8_t>(i % 3));
  }
  return kvxsim::simBase64(d);
}

// The cast leaves out subviews that are not labels, such as the divider. Labels come in subview
// order, three to a tick: time, price, volume.
std::vector<ui::Label*> detailsPaneLabels(ui::View& v) {
  std::vector<ui::Label*> out;
  for (const auto& s : v.subviews())
    if (auto* l = dynamic_cast<ui::Label*>(s.get())) out.push_back(l);
  return out;
}

struct DetailsPaneProbe : kvxHqBaseViewDelegate {
  int updates = 0, arrays = 0;
  std::optional<bool> UpdateData(ui::View&) override {
    ++updates;
    return true;
  }
  std::optional<bool> updateDetailArray(ui::View&, const KVXGridRows&) override {
    ++arrays;
    return true;
  }
};

class DetailsPaneTest : public SimTest {
 protected:
  // The delegate is attached before the security is set, so that reports caused by setting it are
  // counted too.
  std::shared_ptr<kvxDetailsViewNew> pane(const kvxStockInfoPtr& s, bool request, double h = 200) {
    auto v = show<kvxDetailsViewNew>(cg::Rect(20, 100, 300, h));
    v->setKvxdelegate(probe);
    v->onSetViewRequest(true);
    v->setStockInfo(s, request);
    return v;
  }
  // Carries the view's own key and current request number, which is what makes OnCommNotify take
  // the answer as its own.
  std::shared_ptr<kvxNewMSParse> replyTo(const kvxHqBaseView& v, ns::Dictionary f) {
    f.set("Action", "44");
    f.set("Reqno", kvxMakeReqno(v, v.requestNumber()));
    return answer(f);
  }
  std::shared_ptr<DetailsPaneProbe> probe = std::make_shared<DetailsPaneProbe>();
};

}  // namespace

TEST_F(DetailsPaneTest, TwentyTicksInLotsFromTheSimulator) {
  for (const char* name : {"arrow_red.png", "arrow_green.png", "arrow_banlance.png"}) {
    std::ifstream in(kvx::testing::sourceDir() / "resources/kvx.bundle/image" / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    bundle.write(std::string("kvx.bundle/image/") + name, bytes.str());
  }
  // Reset after the images are written and before the pane is made, so that no earlier lookup
  // result stands in for them.
  kvxResetResourceCachesForTests();
  auto v = pane(stock("600001", 0x1101), true);
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 44));
  auto r = sim.requests(44)[0];
  EXPECT_EQ(r.fields.get("StartPos").text(), "0");
  EXPECT_EQ(r.fields.get("MaxCount").text(), "20");
  EXPECT_EQ(r.fields.get("Level").text(), "1");
  EXPECT_EQ(r.fields.get("AccountIndex").text(), "2");
  EXPECT_EQ(r.fields.get("NewMarketNo").text(), std::to_string(0x1101));
  ASSERT_TRUE(until([&] { return v->detailArray().size() == 20; }));
  EXPECT_EQ(probe->arrays, 1);
  EXPECT_GE(probe->updates, 1);
  const auto* inst = market.find("600001");
  auto all = views.ticks(*inst, market.now());
  // A record without a lot size counts as lots of 100.
  int lot = v->GetNewPriceData().lHandSize > 0 ? v->GetNewPriceData().lHandSize : 100;
  // Row 0 is the newest tick, while the market's list ends with it.
  EXPECT_EQ(v->detailArray()[0][2]->text(), kvxFormatPrice(all.back().volume, 0, lot));
  char hm[8];
  std::snprintf(hm, sizeof hm, "%02d:%02d", all.back().hour, all.back().minute);
  EXPECT_EQ(v->detailArray()[0][0]->text(), hm);  // no seconds in this pane
  EXPECT_EQ(detailsPaneLabels(*v).size(), 60u);   // all twenty at 200 points
  screen.window->layoutIfNeeded();
  writePng(screen.driver, "kvxDetailsViewNew_ticks");
}

TEST_F(DetailsPaneTest, HongKongAccountFieldsWheneverAnAccountExists) {
  kvxZJAccountInfo acc;
  acc.setNsAccount("HK001");
  ASSERT_TRUE(kvxJYLoginInfo::SetLoginInAccount(*answer({{"FundAccount", "F0"}}), "", &acc, 0));
  ASSERT_TRUE(kvxCurrentLoginAccount());
  // The log volume is put at 0 to show that the account's existence alone decides whether its
  // fields are sent.
  kvxCurrentLoginAccount()->setNLogVolume(0);
  auto v = pane(stock("00801", 0x2101), true);
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 44));
  EXPECT_EQ(sim.requests(44)[0].fields.get("Account").text(), "HK001");
  // The login state is shared by the whole process and would otherwise reach the tests that run
  // later.
  kvxJYLoginInfo::SetLoginAllOut();
}

TEST_F(DetailsPaneTest, RowsByPaneHeight) {
  struct Case {
    double h;
    int ticks;
    size_t labels;
    double rowHeight;
    bool rightColumn;
  };
  // A single tick of a tall pane goes to the left column (its row count per column is 5).
  const Case cases[] = {{120, 20, 30, (120.0 - 10) / 5, true}, {200, 20, 60, (200.0 - 10) / 10, true},
                        {200, 1, 3, (200.0 - 10) / 5, false}};
  for (const auto& c : cases) {
    auto v = pane(stock("600001", 0x1101), false, c.h);
    // No request was sent, so the number the answer must match is set by hand.
    v->setRequestNumber(1);
    ASSERT_EQ(v->OnCommNotify(replyTo(*v, {{"Grid", detailsPaneTicks(c.ticks)}}), 0), 1u);
    auto labels = detailsPaneLabels(*v);
    ASSERT_EQ(labels.size(), c.labels) << c.h << "/" << c.ticks;
    EXPECT_DOUBLE_EQ(labels[0]->frame().size.height, c.rowHeight) << c.h << "/" << c.ticks;
    // 150 is the middle of the 300-point pane, so the last label's x tells which column it is in.
    EXPECT_EQ(labels.back()->frame().origin.x >= 150, c.rightColumn) << c.h << "/" << c.ticks;
    v->removeFromSuperview();
  }
}

TEST_F(DetailsPaneTest, RepeatedMinutesErrorsAndForeignAnswers) {
  auto v = pane(stock("600001", 0x1101), false);
  v->setRequestNumber(3);
  ASSERT_EQ(v->OnCommNotify(replyTo(*v, {{"Grid", detailsPaneTicks(3, 0)}}), 0), 1u);
  auto labels = detailsPaneLabels(*v);
  ASSERT_EQ(labels.size(), 9u);
  EXPECT_FALSE(labels[0]->isHidden());
  // Labels 0, 3 and 6 are the times. All three ticks are at 09:30, so just the first one shows it.
  EXPECT_TRUE(labels[3]->isHidden());
  EXPECT_TRUE(labels[6]->isHidden());
  // 4700 shares in lots of 100.
  EXPECT_EQ(labels[2]->text(), "47");
  EXPECT_EQ(labels[2]->textColor(), kvxThemeHQBalanceColor());  // flag 0
  EXPECT_EQ(labels[5]->textColor(), kvxThemeHQUpColor());

  // The request number is right but the receiver key is one off, so the answer belongs to another
  // view.
  auto stranger = answer({{"Action", "44"}, {"Reqno", kvxMakeReqno(v->kvxReceiverKey() + 1, 3)}, {"Grid", detailsPaneTicks(5)}});
  EXPECT_EQ(v->OnCommNotify(stranger, 0), 0u);
  EXPECT_EQ(v->OnCommNotify(replyTo(*v, {{"ErrorNo", "-1"}, {"Grid", detailsPaneTicks(5)}}), 0), 0u);
  // Ten bytes are one short of a tick. The answer is still taken, with result 1, but the three
  // earlier rows stay.
  EXPECT_EQ(v->OnCommNotify(replyTo(*v, {{"Grid", kvxsim::simBase64(ns::Data(10, 1))}}), 0), 1u);
  EXPECT_EQ(v->detailArray().size(), 3u);
  auto other = answer({{"Action", "35"}});
  EXPECT_EQ(v->OnCommNotify(other, 0), 1u);
}

TEST_F(DetailsPaneTest, HongKongWithoutRightsEmptiesThePaneUnlessMarked) {
  auto v = pane(stock("00803", 0x2101), false);
  v->setRequestNumber(1);
  // The record of 00801 is fed to the pane of 00803 on purpose: what decides here is the mark in
  // the record, not the pane's code.
  std::string connect = kvxsim::wtAccountText(market.quote(*market.find("00801")));
  ASSERT_EQ(v->OnCommNotify(replyTo(*v, {{"WTAccount", connect}, {"Grid", detailsPaneTicks(4)}}), 0), 1u);
  EXPECT_EQ(v->detailArray().size(), 4u);  // '1' at byte 238: shown without the right
  std::string outside = kvxsim::wtAccountText(market.quote(*market.find("00803")));
  int before = probe->updates;
  ASSERT_EQ(v->OnCommNotify(replyTo(*v, {{"WTAccount", outside}, {"Grid", detailsPaneTicks(4)}}), 0), 1u);
  EXPECT_TRUE(v->detailArray().empty());
  EXPECT_TRUE(detailsPaneLabels(*v).empty());
  EXPECT_EQ(v->subviews().size(), 1u);  // the divider
  // The emptied pane reports exactly once, and no rows are reported for the blocked answer.
  EXPECT_EQ(probe->updates, before + 1);
}
