// The customer-service rating control against the HTTP test server's satisfaction service
// (1102242, accepting, and refusing for an ended session), and the score card: level words,
// stars, who may tap, sending, and read-only cards.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JQIMBubbleTestSupport_test.h"
#include "JQIMColorHelper.h"
#include "JQIMEvaluateView.h"
#include "JQIMKeFuEvaluateView.h"
#include "dispatch/Clock.h"

namespace {

using jqimsb::rectNear;

// Runs each test with a fresh collapsed control on the served screen; record stores what the block
// is told, and spread plays the owner's part.
class JQIMEvaluateViewTest : public jqimbt::ServedBubbleScreen {
 protected:
  void SetUp() override {
    jqimbt::ServedBubbleScreen::SetUp();
    // A skip in the base SetUp does not end this function by itself, and the host may not be ready
    // then.
    if (IsSkipped()) return;
    control = std::make_shared<JQIMEvaluateView>();
    control->setFrame(cg::Rect(375 - 15 - 44, 500, 44, 44));
    host->addSubview(control);
    driver().settle();
  }
  struct Call {
    int64_t tag;
    ui::Button* button;
    int64_t result;
  };
  // Installs the block. Tests that need the behaviour without a block tap before calling it.
  void record() {
    control->setBlock([this](int64_t tag, ui::Button& b, int64_t result) { calls.push_back({tag, &b, result}); });
  }
  // Opens or closes the control as an owner would. The right edge stays at 360 in both states: 316
  // + 44 closed, 143 + 217 open.
  void spread(bool on) {
    control->setIsSpred(on);
    control->setFrame(on ? cg::Rect(375 - 15 - 217, 500, 217, 44) : cg::Rect(375 - 15 - 44, 500, 44, 44));
    driver().settle();
  }
  std::shared_ptr<JQIMEvaluateView> control;
  std::vector<Call> calls;
};

TEST_F(JQIMEvaluateViewTest, CollapsedAndSpread) {
  EXPECT_TRUE(control->cotentView()->isHidden());
  EXPECT_EQ(control->evaluateBtn()->frame(), cg::Rect(0, 0, 44, 44));
  EXPECT_EQ(control->evaluateBtn()->currentTitle(), "服务\n评价");
  EXPECT_EQ(control->evaluateBtn()->tag(), 103);
  spread(true);
  EXPECT_FALSE(control->cotentView()->isHidden());
  EXPECT_EQ(control->cotentView()->frame(), cg::Rect(0, 0, 168, 44));
  EXPECT_EQ(control->satisfiedEvaluateBtn()->frame(), cg::Rect(0, 0, 83, 44));
  EXPECT_EQ(control->line()->frame(), cg::Rect(83, 0, 1, 44));
  EXPECT_EQ(control->noSatisfiedEvaluateBtn()->frame(), cg::Rect(84, 0, 83, 44));
  // The box ends at 168 and the gap is 10, hence 178.
  EXPECT_EQ(control->evaluateBtn()->frame(), cg::Rect(178, 0, 44, 44));
  EXPECT_EQ(control->satisfiedEvaluateBtn()->tag(), 101);
  EXPECT_EQ(control->noSatisfiedEvaluateBtn()->tag(), 102);
  jqimsb::writePng(driver(), "chat_evaluate_control");
  spread(false);
  EXPECT_TRUE(control->cotentView()->isHidden());
  EXPECT_EQ(control->evaluateBtn()->frame(), cg::Rect(0, 0, 44, 44));
}

TEST_F(JQIMEvaluateViewTest, WithoutASessionOrOnTheButtonTheBlockHearsMinusOneAtOnce) {
  // No block: nothing at all.
  driver().tap(control->evaluateBtn().get());
  spread(true);
  record();
  driver().tap(control->evaluateBtn().get());
  driver().tap(control->satisfiedEvaluateBtn().get());
  driver().tap(control->noSatisfiedEvaluateBtn().get());
  // The tap made before record leaves no entry, so exactly three calls are expected, in tap order.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].tag, 103);
  EXPECT_EQ(calls[0].button, control->evaluateBtn().get());
  EXPECT_EQ(calls[1].tag, 101);
  EXPECT_EQ(calls[2].tag, 102);
  for (const auto& c : calls) EXPECT_EQ(c.result, -1);
  // Pending work gets a chance to run before the server log is checked for the absence of a
  // request.
  driver().settle();
  EXPECT_TRUE(server->functions("1102242").empty());
  // With a session the evaluate button still sends nothing.
  openKeFuSession();
  driver().tap(control->evaluateBtn().get());
  ASSERT_EQ(calls.size(), 4u);
  // The evaluate button is not a choice, so it reports -1 whether or not a session exists.
  EXPECT_EQ(calls[3].result, -1);
  EXPECT_TRUE(server->functions("1102242").empty());
}

TEST_F(JQIMEvaluateViewTest, AChoiceIsSentAndTheReplyTippedAndHandedOn) {
  struct Case {
    std::string session;
    bool satisfied;
    std::string score, describe;
    int64_t result;
    std::string tip;
  };
  // Each row gives the session, the choice, the fields expected on the wire and the expected
  // reply. The session closed-7 is refused with -3, which shows that the block gets the server's
  // number and not a fixed value.
  const std::vector<Case> cases = {
      {"S-100", true, "5", "满意", 0, "评价成功"},
      {"S-101", false, "0", "不满意", 0, "评价成功"},
      {"closed-7", true, "5", "满意", -3, "会话已结束，评价失败"},
  };
  spread(true);
  record();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.session);
    // The log and the recorded calls are emptied for each case, so the single request and calls[0]
    // below belong to this one.
    server->clearLog();
    calls.clear();
    openKeFuSession(c.session);
    auto& button = c.satisfied ? control->satisfiedEvaluateBtn() : control->noSatisfiedEvaluateBtn();
    driver().tap(button.get());
    // The block comes with the reply (its result is the server's); the loopback reply may
    // already be in when the tap's settle ends, so nothing is asserted in between.
    ASSERT_TRUE(waitFor([&] { return !calls.empty(); }));
    EXPECT_EQ(calls[0].tag, c.satisfied ? 101 : 102);
    EXPECT_EQ(calls[0].button, button.get());
    EXPECT_EQ(calls[0].result, c.result);
    // Gives the tip time to appear before its text is looked for.
    driver().advance(0.3);
    EXPECT_TRUE(showsText(c.tip));
    if (c.result != 0) jqimsb::writePng(driver(), "chat_evaluate_refused");
    auto sent = server->functions("1102242");
    // One tap must give exactly one request.
    ASSERT_EQ(sent.size(), 1u);
    auto f = sent[0].fields();
    EXPECT_EQ(f["sessionid"], c.session);
    EXPECT_EQ(f["sid"], "SID-7");
    EXPECT_EQ(f["cid"], "CID-9");
    EXPECT_EQ(f["score"], c.score);
    EXPECT_EQ(f["describe"], c.describe);
    EXPECT_EQ(f["spuid"], "P-agent");
    EXPECT_EQ(f["cpuid"], "P-me");
    EXPECT_EQ(f["msgId"], "");
    // The tip lasts 2 seconds; waiting 3 removes it, so the next case cannot pass on the old text,
    // which is the same in the first two.
    driver().advance(3);
  }
}

// --- the score card ---

class JQIMKeFuEvaluateViewTest : public jqimbt::ServedBubbleScreen {
 protected:
  // Builds a score card for the given message data and puts it on the host. The message is kept in
  // msg, so a test can read what sending wrote into it.
  std::shared_ptr<JQIMKeFuEvaluateView> card(ns::Dictionary ext) {
    msg = std::make_shared<JQIMMessage>();
    msg->setMessageId("score-card");
    msg->setType(JQIMMsgTypeScore);
    msg->setExt(ext);
    auto v = JQIMKeFuEvaluateView::JQIMKeFuEvaluateViewInstance();
    v->setFrame(cg::Rect(60, 100, 200, 160));
    v->setBackgroundColor(cg::Color::white());
    host->addSubview(v);
    // The dictionary goes in before the message, the same order the redraw step of a later test
    // uses.
    v->setDict(msg->ext());
    v->setMessage(msg);
    driver().settle();
    return v;
  }
  // Counts the stars that show the filled picture, which is the level as the user sees it.
  static int64_t fullStars(const JQIMKeFuEvaluateView& v) {
    int64_t n = 0;
    for (const auto& s : v.stars()) n += s->image() == cg::Image::named("score_img1") ? 1 : 0;
    return n;
  }
  std::shared_ptr<JQIMMessage> msg;
};

TEST(JQIMScoreWords, LevelWordsAndLevels) {
  struct Case {
    int64_t level;
    std::string word;
  };
  // Levels 1 to 5 have their own words; -1, 0 and 6 lie outside that range and fall back to the
  // lowest word.
  const std::vector<Case> cases = {{-1, "非常不满意"}, {0, "非常不满意"}, {1, "非常不满意"}, {2, "不满意"},
                                   {3, "满意"},         {4, "很满意"},     {5, "非常满意"},   {6, "非常不满意"}};
  for (const auto& c : cases) EXPECT_EQ(JQIMScoreLevelWord(c.level), c.word) << c.level;
  struct Read {
    ns::Value value;
    int64_t level;
  };
  // The level may be text or a number. Blanks around the digits are ignored, while empty text,
  // text without a number and a null value read as 0, as does a missing key.
  const std::vector<Read> reads = {{ns::Value("4"), 4}, {ns::Value(""), 0}, {ns::Value(" 3 "), 3}, {ns::Value("x"), 0},
                                   {ns::Value(int64_t{5}), 5}, {ns::Value(), 0}};
  for (const auto& r : reads) EXPECT_EQ(JQIMScoreLevel(ns::Dictionary{{"scoreLevel", r.value}}), r.level) << r.value.description();
  EXPECT_EQ(JQIMScoreLevel(ns::Dictionary{}), 0);
}

TEST_F(JQIMKeFuEvaluateViewTest, TheCardsParts) {
  auto v = card({});
  ASSERT_EQ(v->stars().size(), 5u);
  // Stars are numbered from 1, and the tag of each equals the level it stands for.
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(v->img(i)->tag(), i);
    EXPECT_TRUE(v->img(i)->isUserInteractionEnabled());
    EXPECT_EQ(v->img(i)->gestureRecognizers().size(), 1u);
  }
  // The send button's tag carries the chosen level; 0 means that no star has been chosen.
  EXPECT_EQ(v->sendEvaluateBtn()->tag(), 0);
  EXPECT_EQ(v->sendEvaluateBtn()->layer()->cornerRadius(), 5);
  EXPECT_EQ(v->sendEvaluateBtn()->backgroundColor(), JQIMColorHelper::stringToColor(std::string("#2678bf")));
  EXPECT_EQ(v->titleLab()->text(), "请对本次服务进行评价");
  // Empty level: five empty stars.
  EXPECT_EQ(fullStars(*v), 0);
}

TEST_F(JQIMKeFuEvaluateViewTest, WithASessionAStarChoosesAndSendRecordsAndRaises) {
  openKeFuSession();
  // With a session open, a scoreTime of -1 leaves the card open for rating, and the empty level
  // starts it without stars.
  auto v = card({{"scoreTime", "-1"}, {"scoreLevel", ""}});
  EXPECT_FALSE(v->sendEvaluateBtn()->isHidden());
  EXPECT_TRUE(v->sendEvaluateBtn()->isEnabled());
  EXPECT_EQ(v->subtitleLab()->text(), "轻点星型来评分");
  EXPECT_EQ(v->subtitleLab()->textColor(), cg::Color::lightGray());
  // Send without a level: nothing.
  driver().tap(v->sendEvaluateBtn().get());
  // With the tag still 0, sending neither raises an event nor marks the message as rated.
  EXPECT_TRUE(host->events.empty());
  EXPECT_FALSE(msg->ext().find("scoreStatus"));
  // The third star, then the first... then the fourth.
  driver().tap(v->img(3).get());
  // A tap fills all stars up to the tapped one, and a later tap on a lower star takes the count
  // down again: 3, then 1, then 4.
  EXPECT_EQ(fullStars(*v), 3);
  driver().tap(v->img(1).get());
  EXPECT_EQ(fullStars(*v), 1);
  driver().tap(v->img(4).get());
  EXPECT_EQ(fullStars(*v), 4);
  EXPECT_EQ(v->sendEvaluateBtn()->tag(), 4);
  // A layout pass keeps the chosen stars.
  v->setNeedsLayout();
  driver().settle();
  EXPECT_EQ(fullStars(*v), 4);
  jqimsb::writePng(driver(), "chat_score_card_chosen");
  driver().tap(v->sendEvaluateBtn().get());
  ASSERT_EQ(host->names(), std::vector<std::string>{"JQIMToScoreEvent"});
  // The event carries the card itself, from which its receiver can reach the rating.
  EXPECT_EQ(host->events[0].second.objectAs<JQIMKeFuEvaluateView>(), v);
  // Sending writes the level and the rated mark into the message, and the level into the card's
  // own dictionary too.
  EXPECT_EQ(msg->extValue("scoreLevel").stringValue(), "4");
  EXPECT_EQ(msg->extValue("scoreStatus").stringValue(), "1");
  EXPECT_EQ(v->dict().get("scoreLevel").stringValue(), "4");
  // Redrawn by the list: the word, no button, no more taps.
  v->setDict(msg->ext());
  v->setMessage(msg);
  driver().settle();
  EXPECT_EQ(v->subtitleLab()->text(), "很满意");
  EXPECT_EQ(v->subtitleLab()->textColor(), JQIMColorHelper::stringToColor(std::string("#2678bf")));
  EXPECT_TRUE(v->sendEvaluateBtn()->isHidden());
  // The tap on the first star must leave the four stars as they are.
  driver().tap(v->img(1).get());
  EXPECT_EQ(fullStars(*v), 4);
}

TEST_F(JQIMKeFuEvaluateViewTest, ReadOnlyCards) {
  struct Case {
    std::string what;
    bool session;
    ns::Dictionary ext;
    int64_t stars;
    std::string subtitle;
  };
  // A card is read-only without a session, once rated, or after its scoreTime has passed. The last
  // row uses a time 1 ms before now. The level word needs scoreStatus "1": the first row has level
  // 2 and still shows the hint.
  const std::vector<Case> cases = {
      {"no session", false, {{"scoreLevel", "2"}}, 2, "轻点星型来评分"},
      {"no session, rated", false, {{"scoreLevel", "2"}, {"scoreStatus", "1"}}, 2, "不满意"},
      {"rated", true, {{"scoreLevel", "5"}, {"scoreStatus", "1"}}, 5, "非常满意"},
      {"rated at level 1", true, {{"scoreLevel", "1"}, {"scoreStatus", "1"}}, 1, "非常不满意"},
      {"rated at level 0", true, {{"scoreLevel", "0"}, {"scoreStatus", "1"}}, 0, "非常不满意"},
      {"invitation ended", true, {{"scoreTime", std::to_string(static_cast<int64_t>(gcd::now() * 1000) - 1)}}, 0,
       "轻点星型来评分"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the session left by the previous row, since rows without one would otherwise still
    // find it.
    JQIMInterfaceHelper::resetForTests();
    if (c.session) openKeFuSession();
    host->events.clear();
    auto v = card(c.ext);
    EXPECT_TRUE(v->sendEvaluateBtn()->isHidden());
    EXPECT_EQ(fullStars(*v), c.stars);
    EXPECT_EQ(v->subtitleLab()->text(), c.subtitle);
    EXPECT_FALSE(v->isEvaluable());
    driver().tap(v->img(3).get());
    // The tap on the third star changes neither the picture nor the tag, so no level gets stored
    // for a later send.
    EXPECT_EQ(fullStars(*v), c.stars);
    EXPECT_EQ(v->sendEvaluateBtn()->tag(), 0);
    // Even a send pressed in code does nothing.
    v->sendEvaluateBtn()->setTag(3);
    // The tag 3 set by hand is a valid level, so only the read-only state can stop this send.
    v->sendEvaluate(*v->sendEvaluateBtn());
    EXPECT_TRUE(host->events.empty());
    // Removes the card so that the next one does not share its place on the host.
    v->removeFromSuperview();
  }
}

TEST_F(JQIMKeFuEvaluateViewTest, AnOpenInvitationEndsWhenItsTimeComes) {
  openKeFuSession();
  // The end time is in milliseconds, here 30 seconds ahead; advancing the clock by 31 seconds
  // passes it.
  const int64_t end = static_cast<int64_t>(gcd::now() * 1000) + 30000;
  auto v = card({{"scoreTime", std::to_string(end)}});
  EXPECT_TRUE(v->isEvaluable());
  EXPECT_FALSE(v->sendEvaluateBtn()->isHidden());
  driver().advance(31);
  // Asks for a fresh layout after the time has passed, before the hidden state of the button is
  // checked.
  v->setNeedsLayout();
  driver().settle();
  EXPECT_FALSE(v->isEvaluable());
  EXPECT_TRUE(v->sendEvaluateBtn()->isHidden());
}

}  // namespace
