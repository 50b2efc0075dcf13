// The follow-a-stock panel and the mood header and strip against the simulator over
// loopback (41327/41328 on the trade channel): entry checks, the request and its answer,
// the request counter, stale answers, refusals, the result panel's buttons, the store and
// the change notices; the mood refresh by tiers, the smile notice, the login gate; PNGs.
#include "kvxAttentionView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "KVXCSystermConfig.h"
#include "KVXRateViewForAttention.h"
#include "KVXUIMessageBox.h"
#include "SimFollowTrade.h"
#include "SimKLine.h"
#include "SimMarket.h"
#include "foundation/Date.h"
#include "kvxAttentionStock.h"
#include "kvxDetailTestSupport_test.h"
#include "kvxGCDDataSocket.h"
#include "kvxKeyChain.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxSelector.h"
#include "kvxUINavigationController.h"
#include "kvxUITextField.h"
#include "device/Device.h"
#include "kvxUIImagePrivate.h"
#include "kvxUserData.h"
#include "kvx_testing.h"

namespace {

using detailtest::detailStock;
using detailtest::setQuote;

// Allows about 2.5 steps of 255 per channel and leaves alpha out.
bool attentionSameColour(const cg::Color& a, const cg::Color& b) {
  return std::fabs(a.r - b.r) < 0.01 && std::fabs(a.g - b.g) < 0.01 && std::fabs(a.b - b.b) < 0.01;
}

// The image shows the named picture of the bundle.
bool attentionShows(const cg::ImagePtr& shown, const std::string& name) {
  // Compares the encoded bytes, so two separately loaded copies of one picture match. A picture
  // missing on either side counts as a failure and not as two equal nulls.
  cg::ImagePtr want = imageKvxNamed(name);
  return shown && want && shown->pngData() == want->pngData();
}

// Counts event 2, which SetUp waits for before any test may send on the trade channel.
struct AttentionConnectProbe : ns::Object, kvxSocketDataDelegate {
  int connects = 0;
  std::optional<uint64_t> OnRecvMessage_andSession(int64_t event, const ns::Data&, int64_t) override {
    if (event == 2) ++connects;
    return 1;
  }
};

// The simulator parts are built in the order they are declared, and each takes the earlier ones,
// so that order must stay. A test may replace stock before it calls panel().
struct AttentionTest : detailtest::DetailFixture {
  kvxsim::Market market;
  kvxsim::KLine kline{sim, market};
  kvxsim::FollowTrade follow{sim, market, kline};
  kvxStockInfoPtr stock = detailStock("600001", 0x1101, "海岳银行");
  std::vector<ns::Notification> changes, smiles;
  static constexpr const char* kMobile = "13900000001";

  void SetUp() override {
    DetailFixture::SetUp();
    // The faces and panel images of the app's bundle.
    for (const auto& e : std::filesystem::directory_iterator(kvx::testing::sourceDir() / "resources/kvx.bundle/image")) {
      std::string name = e.path().filename().string();
      // rfind with position 0 tests for a prefix, so just the picture families named here are
      // copied into the test bundle.
      if (name.rfind("kvxSmile", 0) != 0 && name.rfind("kvxCry", 0) != 0 && name.rfind("kvxBtn", 0) != 0 &&
          name.rfind("kvxAttention", 0) != 0 && name.rfind("KVXStockdetail", 0) != 0 && name.rfind("KVXNav", 0) != 0)
        continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      bundle.write("kvx.bundle/image/" + name, bytes.str());
    }
    // Pictures or tables looked up before the copy may be cached, so the caches are emptied once
    // the files are in place.
    kvxResetResourceCachesForTests();
    // The shown boxes are shared state, and lastMessage would otherwise read one left by an
    // earlier test.
    KVXUIMessageBox::resetForTests();
    kvxUserData::getShareClass()->setNsMobileCode(kMobile);
    auto trade = kvxMoblieStockComm::getShareInstance();
    auto probe = std::make_shared<AttentionConnectProbe>();
    // The probe joins before the socket is opened, so the connect event cannot slip past it.
    trade->addObj(probe);
    trade->onInitGCDDataSocket();
    EXPECT_TRUE(until([&] { return probe->connects > 0; }));
    trade->removeObj(probe);
    auto& nc = ns::NotificationCenter::defaultCenter();
    // Both observers are keyed by this fixture, and TearDown removes them by the same key.
    nc.addObserver(this, [this](const ns::Notification& n) { changes.push_back(n); }, kvxNotifiAttentionChange);
    nc.addObserver(this, [this](const ns::Notification& n) { smiles.push_back(n); }, kvxNotifiSmileChange);
  }
  void TearDown() override {
    // The observers capture the fixture, so they go before anything else is taken down.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    // Iterates over a copy, because removing a view changes the window's own list.
    for (auto& v : std::vector<ui::ViewPtr>(screen.window->subviews()))
      if (dynamic_cast<kvxAttentionView*>(v.get())) v->removeFromSuperview();
    KVXUIMessageBox::resetForTests();
    DetailFixture::TearDown();
  }
  // Makes, adds and shows an overlay in the order the app uses. The fixture's stock is filled in
  // unless the caller supplied one; a negative index leads to the entry panel.
  std::shared_ptr<kvxAttentionView> panel(int64_t index, ns::Dictionary d) {
    auto v = kvxAttentionView::make(screen.window->bounds());
    screen.window->addSubview(v);
    if (!d.find("stockInfo")) d.set("stockInfo", ns::Value(std::static_pointer_cast<ns::Object>(stock)));
    v->kvxAttentionShowWithIsAttention(index, d);
    screen.driver.settle();
    return v;
  }
  std::string lastMessage() const {
    auto boxes = KVXUIMessageBox::shownBoxes();
    return boxes.empty() ? std::string() : boxes.back()->m_nsContent();
  }
  // The record of the stock in the store, or an empty dictionary.
  ns::Dictionary stored() const {
    // A stock that is not followed has a negative index, which must be caught before the cast to
    // size_t turns it into a huge one.
    int64_t i = kvxAttentionStock::IndexAttentionStock(*stock);
    auto list = kvxAttentionStock::GetAttentionStockArray(true);
    return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)].dictionary() : ns::Dictionary();
  }
  std::string storedText(const char* key) const {
    const ns::Dictionary record = stored();  // get() answers a reference into it
    const ns::Value& v = record.get(key);
    return v.isText() ? v.text() : std::string();
  }
  // Follows at the price through the entry panel and waits for the answer.
  void followAt(const std::string& price, const std::string& latest) {
    auto v = panel(-1, ns::Dictionary{{"newPrice", ns::Value(latest)}});
    v->pPriceField->setText(price);
    // Counting from here keeps an earlier follow in the same test from passing for this one.
    size_t before = sim.requests(41327).size();
    screen.driver.tap(screen.driver.findByText("确定", v.get()));
    ASSERT_TRUE(until([&] { return sim.requests(41327).size() > before; }));
    ASSERT_TRUE(until([&] { return !changes.empty(); }));
  }
};

TEST_F(AttentionTest, TheEntryPanelTakesTheLatestPriceAndTodayAndThePickerChangesTheDate) {
  auto v = panel(-1, ns::Dictionary{{"newPrice", ns::Value("10.50")}});
  ASSERT_TRUE(imageKvxNamed("kvxSmile2_small"));
  ASSERT_TRUE(imageKvxNamed("kvxBtnSubmit"));
  ASSERT_TRUE(v->setView && v->pPriceField && v->pDateButton);
  EXPECT_FALSE(v->isHidden());
  EXPECT_EQ(v->pPriceField->text(), "10.50");
  EXPECT_EQ(v->pDateButton->currentTitle(), ns::formatDate(ns::dateNow(), "yyyy/MM/dd", "Asia/Shanghai"));
  EXPECT_TRUE(screen.driver.findByText("股票代码 :", v.get()));
  EXPECT_TRUE(screen.driver.findByText("600001", v.get()));
  ASSERT_TRUE(v->kvxDatePicker);
  EXPECT_EQ(v->kvxDatePicker->locale, "zh_Hans_CN");
  EXPECT_EQ(v->kvxDatePicker->timeZone, "Asia/Shanghai");
  EXPECT_TRUE(v->kvxDatePicker->isHidden());
  png("attention_entry");

  // The date button opens the picker and, when the picker would cover the panel, lifts the
  // panel by 65 points.
  double y = v->setView->frame().origin.y;
  screen.driver.tap(v->pDateButton.get());
  EXPECT_FALSE(v->kvxDatePicker->isHidden());
  // As long as kEditDuration, so the lift has finished when the frame is read.
  screen.driver.advance(0.3);
  screen.driver.settle();
  // Whether the picker reaches the panel depends on the window's height, so the lift is checked
  // only where they would overlap.
  if (y + kvxAttentionView::kPanelHeight > v->kvxDatePicker->frame().minY()) {
    EXPECT_DOUBLE_EQ(v->setView->frame().origin.y, y - kvxAttentionView::kEditShift);
  }
  // 2017-03-22 12:00 in Shanghai.
  v->kvxDatePicker->userPickDate(1490155200);
  EXPECT_EQ(v->pDateButton->currentTitle(), "2017/03/22");

  // Shown again for a suspended stock: the field stays empty for "--".
  auto again = panel(-1, ns::Dictionary{{"newPrice", ns::Value("--")}});
  EXPECT_EQ(again->pPriceField->text(), "");
}

TEST_F(AttentionTest, APriceNotAboveZeroIsRefusedWithoutARequest) {
  // The texts cover each ground for refusal: zero in two spellings, no number at all, a negative
  // and a percentage.
  for (const char* price : {"0", "", "abc", "-1", "0.00", "5%"}) {
    SCOPED_TRACE(price);
    KVXUIMessageBox::resetForTests();
    auto v = panel(-1, ns::Dictionary{{"newPrice", ns::Value("10.00")}});
    v->pPriceField->setText(price);
    v->btnAttenClick(kvxAttentionView::kTagSure);
    EXPECT_EQ(lastMessage(), "请输入大于0的价格!");
    // A refusal leaves the panel open; the cancel after it is what closes the overlay.
    EXPECT_FALSE(v->setView->isHidden());
    v->btnAttenClick(kvxAttentionView::kTagCancel);
    EXPECT_TRUE(v->isHidden());
  }
  // Settling first gives a request sent by mistake the time to reach the simulator, so the empty
  // log means something for all six texts.
  screen.driver.settle();
  EXPECT_TRUE(sim.requests(41327).empty());
}

TEST_F(AttentionTest, FollowingSendsTheFieldsAndOnTheAnswerStoresAndAnnouncesTheRate) {
  // Both mood pieces exist before the follow, because they are to learn the rate from its notice
  // and not from a quote.
  auto header = show<KVXRateViewForAttention>(cg::Rect(0, 0, 375, 60));
  header->setPStockInfo(stock);
  auto strip = kvxAttentionViewForHeader::make(cg::Rect(300, 70, 60, 50));
  strip->setPStockInfo(stock);
  screen.window->addSubview(strip);
  // Followed at 10.00 with a latest price of 11.00, so the expected rate is 11.00 / 10.00 - 1 =
  // 10%.
  followAt("10.00", "11.00");
  auto req = sim.requests(41327).back();
  EXPECT_EQ(req.exactField("STOCKCODE"), "600001");
  EXPECT_EQ(req.exactField("STOCKNAME"), "海岳银行");
  EXPECT_EQ(req.exactField("PRICE"), "10.00");
  EXPECT_EQ(req.exactField("MOBILECODE"), kMobile);
  // The market number travels in decimal: 0x1101 is sent as "4353".
  EXPECT_EQ(req.exactField("NEWMARKETNO"), std::to_string(0x1101));
  EXPECT_EQ(req.exactField("ADDDATE"), ns::formatDate(ns::dateNow(), "yyyy/MM/dd", "Asia/Shanghai"));
  EXPECT_EQ(storedText("attenPrice"), "10.00");
  EXPECT_EQ(storedText("YingKuiL"), "10%");
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].userInfo.get("newnewYKL").stringValue(), "10%");
  EXPECT_EQ(changes[0].userInfo.get("newAttenPrice").stringValue(), "10.00");
  EXPECT_EQ(lastMessage(), "关注成功");
  // Both headers follow the notice.
  EXPECT_EQ(header->pBtnSmile->currentTitle(), "10%");
  // 10% is already the second smile; the tier test below shows 9.99% still on the first.
  EXPECT_TRUE(attentionShows(header->pBtnSmile->imageForState(ui::ControlStateNormal), "kvxSmile2_small"));
  EXPECT_EQ(strip->labelPrice->text(), "10%");
  EXPECT_TRUE(attentionShows(strip->imageView->image(), "kvxSmile2_small"));
}

TEST_F(AttentionTest, FollowingWithoutALatestPriceStoresAndAnnouncesNoRate) {
  followAt("10.00", "--");
  EXPECT_EQ(storedText("attenPrice"), "10.00");
  // The key itself must be absent: an empty or "--" rate in the record would fail here.
  EXPECT_FALSE(stored().find("YingKuiL"));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_FALSE(changes[0].userInfo.find("newnewYKL"));
}

TEST_F(AttentionTest, ARefusedFollowShowsTheMessageOnly) {
  // Replaced before the panel is made, so the request carries a code that the simulator refuses.
  stock = detailStock("999999", 0x1101, "无此股");
  auto v = panel(-1, ns::Dictionary{{"newPrice", ns::Value("11.00")}});
  v->pPriceField->setText("10.00");
  v->btnAttenClick(kvxAttentionView::kTagSure);
  // A refusal posts no change notice, so the message box is the sign that the answer has arrived.
  ASSERT_TRUE(until([&] { return !KVXUIMessageBox::shownBoxes().empty(); }));
  EXPECT_EQ(lastMessage(), "关注失败: 无此股票");
  EXPECT_TRUE(changes.empty());
  EXPECT_LT(kvxAttentionStock::IndexAttentionStock(*stock), 0);
}

TEST_F(AttentionTest, OnlyTheAnswerOfTheCurrentRequestCountsAndTheCounterWraps) {
  auto v = panel(-1, ns::Dictionary{{"newPrice", ns::Value("11.00")}});
  // The next number after 0xFFFE is 1, which the request below must carry and its answer must
  // match.
  v->nkvxReqno = 0xFFFE;
  v->pPriceField->setText("10.00");
  v->btnAttenClick(kvxAttentionView::kTagSure);
  EXPECT_EQ(v->nkvxReqno, 1);
  ASSERT_TRUE(until([&] { return !changes.empty(); }));
  changes.clear();
  // An answer carrying the previous number, and one of another receiver: ignored.
  for (auto [key, number] : {std::pair<int64_t, int32_t>{v->kvxReceiverKey(), 0xFFFE}, {v->kvxReceiverKey() + 1, 1}}) {
    auto a = std::make_shared<kvxNewMSParse>();
    // The action is the unfollow one: if either answer were accepted, the record checked below
    // would be gone.
    a->setDictvalue(ns::Dictionary{{"ACTION", ns::Value("41328")}, {"REQNO", ns::Value(kvxMakeReqno(key, number))}});
    EXPECT_EQ(v->OnCommNotify(a, 0), 0u);
  }
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(storedText("attenPrice"), "10.00");
}

TEST_F(AttentionTest, TheResultPanelShowsTheTierAndItsButtonsWork) {
  followAt("10.00", "11.00");
  // Drops the notice of the follow, so that the later wait can only end on the one for the
  // unfollow.
  changes.clear();
  // The stock is in the store now, so its index is not negative and the result panel opens.
  auto v = panel(kvxAttentionStock::IndexAttentionStock(*stock),
                 ns::Dictionary{{"newPrice", ns::Value("11.00")}, {"attenPrice", ns::Value("10.00")},
                                {"yingKuiL", ns::Value("10%")}, {"date", ns::Value("2017/03/22")}});
  ASSERT_TRUE(v->attenView);
  EXPECT_FALSE(v->setView);
  auto* face = dynamic_cast<ui::ImageView*>(v->attenView->viewWithTag(kvxAttentionView::kTagFace));
  ASSERT_TRUE(face);
  EXPECT_TRUE(attentionShows(face->image(), "kvxSmile2"));
  EXPECT_TRUE(screen.driver.findByText("目前您已盈利10%，做一个徘徊在牛A和牛C之间的人!", v.get()));
  png("attention_result");

  // "盈亏统计" opens the statistics link (an action link, 3100) through the router.
  bundle.table("kvxapphttp", "\"kvxurl_gsxq_yktj\" = \"10061/?url=/plwa/gsxq/yktj.html?name=%@&code=%@&type=%@\";\n");
  // The table was written after the caches were filled, and the link is read through them.
  kvxResetResourceCachesForTests();
  v->btnAttenClick(kvxAttentionView::kTagStatistics);
  ASSERT_FALSE(routed.empty());
  // The number before "/?" becomes the message and the rest its parameter.
  EXPECT_EQ(routed.back().msg, 10061);
  EXPECT_EQ(routed.back().w.description(),
            "url=/plwa/gsxq/yktj.html?name=%E6%B5%B7%E5%B2%B3%E9%93%B6%E8%A1%8C&code=600001&type=4353");
  EXPECT_TRUE(v->isHidden());

  // "关注价" replaces the result panel by the entry panel with the followed price and date.
  v->kvxAttentionShowWithIsAttention(0, ns::Dictionary{{"stockInfo", ns::Value(std::static_pointer_cast<ns::Object>(stock))},
                                                       {"attenPrice", ns::Value("10.00")},
                                                       {"date", ns::Value("2017/03/22")}});
  v->btnAttenClick(kvxAttentionView::kTagAttenPrice);
  EXPECT_FALSE(v->attenView);
  ASSERT_TRUE(v->setView);
  EXPECT_EQ(v->pPriceField->text(), "10.00");
  EXPECT_EQ(v->pDateButton->currentTitle(), "2017/03/22");

  // "取消关注" stops following: the store drops it and "--" is announced.
  auto u = panel(0, ns::Dictionary{{"yingKuiL", ns::Value("10%")}});
  u->btnAttenClick(kvxAttentionView::kTagUnfollow);
  // Hidden at once, before the answer is in; the overlay stays on the channel, and the wait below
  // depends on that.
  EXPECT_TRUE(u->isHidden());
  ASSERT_TRUE(until([&] { return !changes.empty(); }));
  EXPECT_EQ(changes.back().userInfo.get("newnewYKL").stringValue(), "--");
  EXPECT_LT(kvxAttentionStock::IndexAttentionStock(*stock), 0);
  EXPECT_EQ(sim.requests(41328).back().exactField("MOBILECODE"), kMobile);
}

TEST_F(AttentionTest, EditingLiftsTheEntryPanelAndLowersItAgain) {
  auto v = panel(-1, ns::Dictionary{{"newPrice", ns::Value("11.00")}});
  double y = v->setView->frame().origin.y;
  // The callbacks are called directly, so the test needs neither focus nor a keyboard. The lift
  // also needs a window high enough to keep the panel under the navigation bar.
  v->textFieldDidBeginEditing(*v->pPriceField);
  screen.driver.advance(0.3);
  screen.driver.settle();
  EXPECT_DOUBLE_EQ(v->setView->frame().origin.y, y - kvxAttentionView::kEditShift);
  v->textFieldDidEndEditing(*v->pPriceField);
  screen.driver.advance(0.3);
  screen.driver.settle();
  // Back at exactly the starting point: a lift and its lowering must cancel out.
  EXPECT_DOUBLE_EQ(v->setView->frame().origin.y, y);
}

// The second format swaps name and code and still gets the values in fixed order, so the name
// lands in code. It also shows "%%" shrinking to one percent sign. Two, four or no counted
// placeholders give no link, and "%s" and "%n" do not count.
TEST(AttentionLink, TheStatisticsLinkFillsExactlyThreePlaceholdersEncoded) {
  auto s = detailStock("600001", 4353, "海岳&银行");
  struct Case {
    const char* format;
    std::optional<std::string> link;
  } cases[] = {
      {"p?name=%@&code=%@&type=%@", std::string("p?name=%E6%B5%B7%E5%B2%B3%26%E9%93%B6%E8%A1%8C&code=600001&type=4353")},
      {"p?code=%@&type=%d&name=%@&r=100%%", std::string("p?code=%E6%B5%B7%E5%B2%B3%26%E9%93%B6%E8%A1%8C&type=600001&name=4353&r=100%")},
      {"p?name=%@&code=%@", std::nullopt},
      {"p?name=%@&code=%@&type=%@&x=%@", std::nullopt},
      {"p?name=%s%n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(kvxAttentionView::StatisticsLink(c.format, *s), c.link);
  }
}

// --- the mood pieces ---------------------------------------------------------------------

struct MoodTest : AttentionTest {
  std::shared_ptr<KVXRateViewForAttention> header;
  std::shared_ptr<kvxAttentionViewForHeader> strip;
  void SetUp() override {
    AttentionTest::SetUp();
    // Both pieces show the same stock, so each quote and each notice below must change them alike.
    header = show<KVXRateViewForAttention>(cg::Rect(0, 100, 375, 60));
    header->setPStockInfo(stock);
    strip = kvxAttentionViewForHeader::make(cg::Rect(300, 200, 60, 50));
    strip->setPStockInfo(stock);
    screen.window->addSubview(strip);
  }
  // Puts one quote into the shared display data and lets both pieces read it. The day's change and
  // range stay fixed, so a mood that moves with the price cannot come from them.
  void quote(const std::string& price, const std::string& code = "600001") {
    setQuote({{"Stock_Code", code}, {"Stock_NewPrice", price}, {"Stock_UpDown", "0.10"}, {"Stock_PriceRange", "1.00%"}});
    header->updateContent();
    strip->updateContent();
  }
  // Writes the store directly, without a request or a notice, so the pieces notice the record only
  // at their next quote.
  void followed(const std::string& price, const std::optional<std::string>& rate = std::nullopt) {
    kvxAttentionStock::AddAttentionStock(*stock, price, "2017/03/22", rate);
  }
};

TEST_F(MoodTest, WithoutAnElevenCharacterNumberThereIsNoMood) {
  followed("10.00");
  // Empty, ten and twelve characters: one short and one over the eleven that are required.
  for (const char* mobile : {"", "1390000000", "139000000012"}) {
    SCOPED_TRACE(mobile);
    kvxUserData::getShareClass()->setNsMobileCode(mobile);
    quote("11.00");
    EXPECT_EQ(header->pBtnSmile->currentTitle(), "--");
    EXPECT_EQ(strip->labelPrice->text(), "股市心情");
  }
  kvxUserData::getShareClass()->setNsMobileCode(kMobile);
  // Now the number is valid but the price is missing, so again no rate may be shown or stored.
  quote("--");
  EXPECT_EQ(header->pBtnSmile->currentTitle(), "--");
  EXPECT_FALSE(stored().find("YingKuiL"));
}

TEST_F(MoodTest, TheRateByTiersIsShownWithoutSignAndStored) {
  struct Case {
    const char *latest, *stored, *shown, *face;
    int sign;
  } cases[] = {
      {"9.00", "-10%", "10%", "kvxCry2_small", -1},
      {"10.9999", "9.99%", "9.99%", "kvxSmile1_small", 1},  // cut, not rounded to 10%
      {"10.999", "9.99%", "9.99%", "kvxSmile1_small", 1},   // exact decimals: not 9.98
      {"10.00", "0%", "0%", "kvxSmile1_small", 0},
      {"4.9999", "-50%", "50%", "kvxCry4_small", -1},
      {"20.00", "100%", "100%", "kvxSmile5_small", 1},
  };
  // One record serves all the cases: each quote overwrites the rate the one before it stored.
  followed("10.00");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.latest);
    quote(c.latest);
    // The store keeps the sign that the display drops. For 4.9999 the exact rate is -50.001%, cut
    // towards zero to "-50%" and shown as "50%".
    EXPECT_EQ(storedText("YingKuiL"), c.stored);
    EXPECT_EQ(header->pBtnSmile->currentTitle(), c.shown);
    EXPECT_TRUE(attentionShows(header->pBtnSmile->imageForState(ui::ControlStateNormal), c.face));
    EXPECT_EQ(strip->labelPrice->text(), c.shown);
    EXPECT_TRUE(attentionShows(strip->imageView->image(), c.face));
    // A rate of exactly zero takes neither the rise nor the fall colour.
    cg::Color want = c.sign > 0 ? kvxThemeHQUpColor() : c.sign < 0 ? kvxThemeHQDownColor() : kvxColorForYingKuiLv(0);
    EXPECT_TRUE(attentionSameColour(strip->labelPrice->textColor(), want));
    EXPECT_TRUE(attentionSameColour(header->pBtnSmile->currentTitleColor(), want));
  }
  quote("9.00");
  screen.driver.settle();
  png("attention_mood_fall");
}

TEST_F(MoodTest, TheSmileNoticeGoesOutOnlyWhenTheFaceChanges) {
  // The record starts at 9.99%, one tier below the next quote, so the change of face is certain.
  followed("10.00", std::string("9.99%"));
  quote("11.001");  // 10.01%: from Smile1 to Smile2
  ASSERT_EQ(smiles.size(), 1u);
  EXPECT_EQ(smiles[0].userInfo.get("yingKuiL").stringValue(), "10.01%");
  EXPECT_EQ(smiles[0].userInfo.get("stockCode").stringValue(), "600001");
  EXPECT_EQ(smiles[0].userInfo.get("attenPrice").stringValue(), "10.00");
  EXPECT_EQ(smiles[0].userInfo.get("date").stringValue(), "2017/03/22");
  smiles.clear();
  quote("11.999");  // 19.99%: still Smile2
  EXPECT_TRUE(smiles.empty());
}

TEST_F(MoodTest, MembershipAndRecordFollowOneRuleAndAMissWritesNothing) {
  // A record stored with blanks in its code is this stock's.
  auto spaced = detailStock(" 600001 ", 0x1101, "海岳银行");
  kvxAttentionStock::AddAttentionStock(*spaced, "10.00", "2017/03/22", std::nullopt);
  // The record went in under " 600001 " and is looked up by "600001", so blanks must not count in
  // the comparison.
  quote("11.00");
  EXPECT_EQ(header->mood.attenPrice, "10.00");
  EXPECT_EQ(header->pBtnSmile->currentTitle(), "10%");
  // Another security's quote leaves everything; a stock no longer followed clears the values
  // and stores nothing for it.
  quote("5.00", "600002");
  EXPECT_EQ(header->pBtnSmile->currentTitle(), "10%");
  // Deleting straight from the store sends no notice, so the pieces clear only at the quote that
  // follows.
  kvxAttentionStock::DelAttentionStock(*stock);
  quote("12.00");
  EXPECT_EQ(header->pBtnSmile->currentTitle(), "--");
  EXPECT_EQ(strip->labelPrice->text(), "股市心情");
  EXPECT_TRUE(header->mood.attenPrice.empty());
  EXPECT_LT(kvxAttentionStock::IndexAttentionStock(*stock), 0);
}

TEST_F(MoodTest, TheNoticeOfThePanelSetsOrResetsTheMood) {
  auto& nc = ns::NotificationCenter::defaultCenter();
  // Nothing is in the store here: the notice alone sets the mood, and the minus sign shows in the
  // crying face but not in the title.
  nc.postNotificationName(kvxNotifiAttentionChange, ns::Value(), ns::Dictionary{{"newnewYKL", ns::Value("-25.5%")}});
  EXPECT_EQ(header->pBtnSmile->currentTitle(), "25.5%");
  EXPECT_TRUE(attentionShows(strip->imageView->image(), "kvxCry3_small"));
  // A notice without a rate key leaves the mood as it is; the "--" below is what resets it.
  nc.postNotificationName(kvxNotifiAttentionChange, ns::Value(), ns::Dictionary{{"newAttenPrice", ns::Value("1")}});
  EXPECT_EQ(header->pBtnSmile->currentTitle(), "25.5%");
  nc.postNotificationName(kvxNotifiAttentionChange, ns::Value(), ns::Dictionary{{"newnewYKL", ns::Value("--")}});
  EXPECT_EQ(header->pBtnSmile->currentTitle(), "--");
  EXPECT_EQ(strip->labelPrice->text(), "股市心情");
}

TEST_F(MoodTest, TheLoginGateAndTheTapOpenThePanel) {
  // Carries the login screen's class name, because the checks below recognise the screen by
  // className.
  struct LoginStandIn : KVXUIBaseViewController {
    std::string className() const override { return "kvxUISysLoginViewController"; }
  };
  // Registered by name, so the gate creates this one when it asks for the login screen.
  kvxRegisterClass("kvxUISysLoginViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<LoginStandIn>(); });
  auto nav = kvxUINavigationController::make(std::make_shared<KVXUIBaseViewController>());
  ui::setRootViewController(*screen.window, nav);
  // The gate opens the login screen on the current navigation controller, so ours must be that
  // one.
  kvxSetCurrentNavController(nav);
  screen.driver.settle();
  auto config = KVXCSystermConfig::getShareClass();
  // With registration not required the gate passes without a saved number.
  config->setBNeedRegist(0);
  EXPECT_TRUE(kvxAttentionCheckSysLogin(true));

  config->setBNeedRegist(1);
  // A number of seven characters does not count as registered, so the gate refuses and pushes the
  // login screen.
  kvxKeyChain::save("com.kvx.logmobile", ns::Value("1390000"));
  EXPECT_FALSE(kvxAttentionCheckSysLogin(false));
  screen.driver.settle();
  EXPECT_EQ(nav->topViewController()->className(), "kvxUISysLoginViewController");
  EXPECT_TRUE(nav->topViewController()->hidesBottomBarWhenPushed);
  // Takes the pushed screen off again, so the tablet case starts from the root.
  nav->popToRootViewControllerAnimated(false);
  screen.driver.settle();

  // On a tablet the header's gate shows the login screen as a 500 x 500 pop-over.
  dev::DeviceFacts phone = dev::facts(), pad = phone;
  pad.idiom = dev::InterfaceIdiom::Pad;
  dev::setFacts(pad);
  EXPECT_FALSE(kvxAttentionCheckSysLogin(true));
  // The device facts are global and are put back before the assertions, which could leave the test
  // early.
  dev::setFacts(phone);
  auto pop = kvxAttentionLoginPopover();
  ASSERT_TRUE(pop);
  EXPECT_TRUE(pop->isPopoverVisible());
  EXPECT_EQ(pop->popoverContentSize, cg::Size(500, 500));
  EXPECT_EQ(pop->contentViewController()->className(), "kvxUISysLoginViewController");
  pop->dismissPopoverAnimated(false);
  screen.driver.settle();

  kvxKeyChain::save("com.kvx.logmobile", ns::Value("13900000009"));
  // The login bit starts cleared, so finding it set afterwards shows that the gate did it, along
  // with taking over the saved number.
  KVXUserInfoDeal::SetTradeLogState(0, KVXUserInfoDeal::kMobileLoginBit);
  EXPECT_TRUE(kvxAttentionCheckSysLogin(true));
  EXPECT_TRUE(KVXUserInfoDeal::IsHaveTradeLogin(KVXUserInfoDeal::kMobileLoginBit));
  EXPECT_EQ(kvxUserData::getShareClass()->nsMobileCode(), "13900000009");

  // With the gate passed, the strip's tap opens a panel on the key window.
  kvxUserData::getShareClass()->setNsMobileCode(kMobile);
  quote("11.00");
  // The navigation controller's view was installed after the strip and could take the tap instead.
  screen.window->bringSubviewToFront(strip.get());
  screen.driver.tap(strip->pBtnSmile.get());
  screen.driver.settle();
  ASSERT_TRUE(strip->lastPanel);
  EXPECT_FALSE(strip->lastPanel->isHidden());
  EXPECT_TRUE(strip->lastPanel->setView);
  EXPECT_EQ(strip->lastPanel->pPriceField->text(), "11.00");
  strip->lastPanel->btnAttenClick(kvxAttentionView::kTagCancel);
  // The panel opened by the strip serves one showing: closed with no request waiting, it leaves
  // the window.
  EXPECT_FALSE(strip->lastPanel->superview());
  // The configuration is shared, so the value is put back for the tests that follow.
  config->setBNeedRegist(0);
}

}  // namespace
