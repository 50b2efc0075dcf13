// The service channel's bubbles: the text card with its links and numbers, the
// short-message card by read state and with its check box, and the label that tells which
// marked link a tap hit.
#include "JQIMQXTxtMsgView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "JQIMAttributedLabel.h"
#include "JQIMChatTestSupport_test.h"
#include "JQIMColorHelper.h"

namespace {

using jqimct::textMessage;
using jqimsb::rectNear;

// Builds the messages for the service channel's cards; the tests below show them through the
// inherited screen fixture and check frames, colours and taps.
class JQIMServiceBubbleTest : public jqimct::BubbleScreen {
 protected:
  static std::shared_ptr<JQIMMessage> card(const std::string& text) {
    auto m = textMessage(text, false);
    m->setChannel(2);
    return m;
  }
  // Makes a short message with a single item. The id comes from the title, so two messages with
  // the same title share an id. State 0 is the one the tests expect in grey.
  static std::shared_ptr<JQIMSrvRichMessage> sms(const std::string& title, const std::string& text, int64_t state) {
    auto m = std::make_shared<JQIMSrvRichMessage>();
    m->setMessageId("sms-" + title);
    m->setChannel(2);
    m->setMsgType(14);
    m->setState(state);
    m->setTime(std::string("2026-12-17T09:30:00.000+0800"));
    auto item = std::make_shared<JQIMSrvRichItem>();
    item->title = title;
    item->contentDescription = text;
    m->setItems(std::make_shared<std::vector<JQIMSrvRichItemRef>>(std::vector<JQIMSrvRichItemRef>{item}));
    return m;
  }
  // The result is dereferenced unchecked, so h must be a string that the helper can parse.
  static cg::Color hex(const char* h) { return *JQIMColorHelper::stringToColor(std::string(h)); }
};

// Row and card follow different rules: the row is the raw text height plus 16, the card the
// rounded-up height plus 20. A text 17.4 high would give a row of 33.4 and a card of 38.
TEST_F(JQIMServiceBubbleTest, TheTextCardsHeights) {
  struct Case {
    std::string text;
  };
  const std::vector<Case> cases = {{""}, {"一行"}, {std::string(300, 'k')}, {"上\n下"}};
  for (const auto& c : cases) {
    auto msg = card(c.text);
    auto bubble = show<JQIMQXTxtMsgView>(msg);
    // Lays the text out again with the card's own helper and container, so the expected heights
    // follow the font instead of fixed numbers.
    auto built = JQIMRichTextHelper::shareInstance()->processCommentContent(c.text, std::nullopt);
    auto layout = kits::RichTextLayout::layoutWithContainer(JQIMQXTxtMsgView::textContainer(), *built);
    const double h = std::ceil(layout->textBoundingSize().height);
    EXPECT_DOUBLE_EQ(JQIMQXTxtMsgView::heightForRow(*msg), layout->textBoundingSize().height + 16) << c.text;
    // At 375 wide the card is 337.5 across and starts at 18.75; the label keeps 10 on each side,
    // which leaves 317.5.
    EXPECT_TRUE(rectNear(bubble->label()->frame(), cg::Rect(10, 10, 0.9 * 375 - 20, h))) << c.text;
    EXPECT_TRUE(rectNear(bubble->bgview()->frame(), cg::Rect(0.05 * 375, 0, 0.9 * 375, h + 20))) << c.text;
    EXPECT_TRUE(rectNear(bubble->frame(), cg::Rect(0, 0, 375, h + 20))) << c.text;
    // No head, name or send state on the card.
    EXPECT_FALSE(bubble->headImageView()->superview()) << c.text;
    EXPECT_FALSE(bubble->msgSateView()->superview()) << c.text;
    bubble->removeFromSuperview();
  }
  // The empty text: a card 20 high, a row of 16.
  auto empty = card("");
  EXPECT_DOUBLE_EQ(JQIMQXTxtMsgView::heightForRow(*empty), 16);
  EXPECT_EQ(show<JQIMQXTxtMsgView>(empty)->bgview()->frame().height(), 20);
}

TEST_F(JQIMServiceBubbleTest, LinksAndNumbersOnTheCardAreTappable) {
  auto bubble = show<JQIMQXTxtMsgView>(card("详情见 www.kvx.test 客服 13912345678 座机 010-12345678"), 60);
  auto& label = *bubble->label();
  const auto& text = label.textLayout()->text();
  // Position and length count UTF-16 units, so each Chinese character before the link counts as
  // one; a byte offset would land elsewhere.
  driver().tapAt(jqimct::centre(jqimct::screenRectOf(label, jqimct::utf16Find(text, "www.kvx.test"), 12)));
  driver().settle();
  // Asserted, not expected, because the next line reads events[0].
  ASSERT_EQ(host->names(), std::vector<std::string>{"JQIMLinkOnClick"});
  EXPECT_EQ(host->events[0].second.stringValue(), "www.kvx.test");
  driver().tapAt(jqimct::centre(jqimct::screenRectOf(label, jqimct::utf16Find(text, "13912345678"), 11)));
  driver().settle();
  // A mobile number opens a tel: address directly and sends the host no event, so the event count
  // stays at 1 below.
  EXPECT_EQ(opened(), std::vector<std::string>{"tel:13912345678"});
  // The fixed line is plain text.
  driver().tapAt(jqimct::centre(jqimct::screenRectOf(label, jqimct::utf16Find(text, "010-12345678"), 12)));
  driver().settle();
  EXPECT_EQ(opened().size(), 1u);
  EXPECT_EQ(host->events.size(), 1u);
  // Offset 4 is the first digit after the hyphen, so this would also catch a highlight that
  // covered the last eight digits alone.
  EXPECT_FALSE(kits::textHighlightAt(text, jqimct::utf16Find(text, "010-12345678") + 4));
  // No long press on the card.
  driver().longPress(bubble->bgview().get());
  driver().settle();
  EXPECT_EQ(host->events.size(), 1u);
}

TEST_F(JQIMServiceBubbleTest, ShortMessagesDarkUntilReadThenGrey) {
  struct Case {
    int64_t state;
    const char* title;
    const char* time;
    const char* description;
  };
  // One bubble takes these in turn. The closing 1 after the 0 shows that a reused bubble gets its
  // dark colours back after grey.
  const std::vector<Case> cases = {
      {1, "#333333", "#333333", "#666666"}, {2, "#333333", "#333333", "#666666"},
      {0, "#9A9A9A", "#9A9A9A", "#9A9A9A"}, {1, "#333333", "#333333", "#666666"},
  };
  auto bubble = show<JQIMQxSMSMsgView>(sms("开户提醒", "您的账户已开通。", 1), 20, 111);
  // The row is 20 less than the 111 passed to show.
  EXPECT_EQ(JQIMQxSMSMsgView::heightForRow(*sms("a", "b", 1)), 91);
  for (const auto& c : cases) {
    bubble->setMessage(sms("开户提醒", "您的账户已开通。", c.state));
    EXPECT_EQ(bubble->titleLabel()->text(), "开户提醒");
    EXPECT_EQ(bubble->contentDescription()->text(), "您的账户已开通。");
    EXPECT_EQ(bubble->titleLabel()->textColor(), hex(c.title)) << c.state;
    EXPECT_EQ(bubble->timeLabel()->textColor(), hex(c.time)) << c.state;
    EXPECT_EQ(bubble->contentDescription()->textColor(), hex(c.description)) << c.state;
  }
  EXPECT_FALSE(bubble->timeLabel()->text().empty());
}

TEST_F(JQIMServiceBubbleTest, TheCheckBoxOnThenOffRestoresEveryFrame) {
  auto bubble = show<JQIMQxSMSMsgView>(sms("通知", "内容", 1), 20, 111);
  std::vector<cg::Rect> before;
  // Kept in subview order, so the comparison by index at the end checks the order as well as the
  // frames.
  for (const auto& v : bubble->subviews()) before.push_back(v->frame());
  const size_t count = bubble->subviews().size();
  // The title is 233 wide and ends at 247; the time starts 14 later at 261 and ends at 361, 14
  // short of the edge. Both are centred on y = 17.5.
  EXPECT_TRUE(rectNear(bubble->titleLabel()->frame(), cg::Rect(14, 10, 375 - 142, 15)));
  EXPECT_TRUE(rectNear(bubble->timeLabel()->frame(), cg::Rect(14 + 375 - 142 + 14, 12.5, 100, 10)));
  EXPECT_TRUE(rectNear(bubble->splitLine()->frame(), cg::Rect(14, 35, 375 - 28, 1)));
  EXPECT_TRUE(rectNear(bubble->contentDescription()->frame(), cg::Rect(14, 46, 375 - 28, 35)));
  bubble->setIsShowSeleted(true);
  EXPECT_EQ(bubble->subviews().size(), count + 1);
  EXPECT_TRUE(rectNear(bubble->seleteImage()->frame(), cg::Rect(10, 10, 22, 22)));
  // Everything checked here moves right by 44 to make room for the box: 14 becomes 58, and the
  // time goes from 261 to 305.
  EXPECT_EQ(bubble->titleLabel()->frame().minX(), 58);
  EXPECT_EQ(bubble->timeLabel()->frame().minX(), 58 + 375 - 142 + 14);
  EXPECT_EQ(bubble->contentDescription()->frame().minX(), 58);
  EXPECT_EQ(bubble->seleteImage()->image(), cg::Image::named("icon_uncheck"));
  bubble->choseSeletedImageState(true);
  EXPECT_EQ(bubble->seleteImage()->image(), cg::Image::named("icon_checked"));
  driver().settle();
  jqimsb::writePng(driver(), "chat_sms_selecting");
  bubble->setIsShowSeleted(false);
  // Must hold before the loop, which indexes both lists up to count.
  ASSERT_EQ(bubble->subviews().size(), count);
  for (size_t i = 0; i < count; ++i) EXPECT_TRUE(rectNear(bubble->subviews()[i]->frame(), before[i])) << i;
  // The box is dropped, not hidden, so the tick set above does not come back with the next one.
  EXPECT_FALSE(bubble->hasSeleteImage());
  // A new box starts unticked.
  bubble->setIsShowSeleted(true);
  EXPECT_EQ(bubble->seleteImage()->image(), cg::Image::named("icon_uncheck"));
}

TEST_F(JQIMServiceBubbleTest, ServiceCardsOnScreen) {
  auto text = show<JQIMQXTxtMsgView>(card("【服务提醒】您关注的个股已到价，详情 www.kvx.test ，客服电话 13912345678 。"), 20);
  auto read = show<JQIMQxSMSMsgView>(sms("开户提醒", "您的证券账户已开通，可登录交易。", 0), text->frame().maxY() + 20, 111);
  auto unread = show<JQIMQxSMSMsgView>(sms("到价提醒", "贵州茅台已到达您设置的价格 1500.00 元，请留意。", 1),
                                       read->frame().maxY() + 20, 111);
  driver().advance(0.5);
  jqimsb::writePng(driver(), "chat_service_cards");
  // The card is white on the grey page, 0.05 W in from each side.
  const cg::Rect bg = text->bgview()->convertRectToView(text->bgview()->bounds(), nullptr);
  // Both samples lie 3 from the card's left edge, one on each side. The inner one is clear of the
  // text, which starts 10 in.
  const cg::Pixel inside = jqimsb::pixelAt(driver(), bg.minX() + 3, bg.maxY() - 3);
  const cg::Pixel beside = jqimsb::pixelAt(driver(), bg.minX() - 3, bg.maxY() - 3);
  // Pure white sums to 765, so the card must be nearly white and the page visibly darker.
  EXPECT_GT(inside.r + inside.g + inside.b, 760);
  EXPECT_LT(beside.r + beside.g + beside.b, 730);
  // Dark ink in the unread title, lighter ink in the read one.
  auto darkest = [&](const std::shared_ptr<ui::Label>& l) {
    const cg::Rect r = l->convertRectToView(l->bounds(), nullptr);
    auto bmp = driver().renderScreen(1);
    int best = 765;
    for (int x = static_cast<int>(r.minX()); x < static_cast<int>(r.maxX()); ++x)
      for (int y = static_cast<int>(r.minY()); y < static_cast<int>(r.maxY()); ++y) {
        const cg::Pixel p = bmp->pixelAt(x, y);
        best = std::min(best, p.r + p.g + p.b);
      }
    return best;
  };
  // The limits lie between the two inks: #333333 sums to 153, under 240, and #9A9A9A to 462, over
  // 384.
  EXPECT_LT(darkest(unread->titleLabel()), 3 * 0x50);
  EXPECT_GT(darkest(read->titleLabel()), 3 * 0x80);
}

// --- the label that finds marked links ---

class JQIMAttributedLabelTest : public jqimct::BubbleScreen {
 protected:
  // Links and numbers go to separate lists, so a number reported as a link would fail the test.
  class Delegate : public JQIMAttributedLabelDelegate {
   public:
    void clickedOnLink(const std::string& l) override { links.push_back(l); }
    void clickedOnPhoneNum(const std::string& n) override { numbers.push_back(n); }
    std::vector<std::string> links, numbers;
  };
  std::shared_ptr<JQIMAttributedLabel> label(const std::string& plain, bool detect) {
    cg::TextAttributes a;
    a.font = cg::Font::systemFont(15);
    cg::AttributedString text(plain, a);
    // Marks the text in place, so it has to run before the label receives the text. Without detect
    // the same words carry no marker.
    if (detect) JQIMAttributedLabelURL::detectLinks(text);
    auto l = std::make_shared<JQIMAttributedLabel>(cg::Rect(20, 100, 300, 120));
    l->setNumberOfLines(0);
    l->setAttributedText(text);
    l->setDelegate(delegate);
    host->addSubview(l);
    driver().settle();
    driver().renderScreen(1);  // the layout is made at the draw
    return l;
  }
  // The fixture owns the delegate for the whole test.
  std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
};

TEST_F(JQIMAttributedLabelTest, ATapHitsTheLinkOfItsLineAndNothingBeside) {
  auto l = label("请看 http://kvx.test/a 或致电 13812345678", true);
  ASSERT_TRUE(l->hasLayout());
  ASSERT_EQ(l->gestureRecognizers().size(), 1u);
  // The text is three lines now: each link opens a line of its own.
  cg::TextLayout layout(*l->attributedText(), l->font());
  layout.setWidth(300);
  layout.setHeight(120);
  auto lines = layout.lines();
  ASSERT_EQ(lines.size(), 3u);
  const cg::Rect second = lines[1].rect(), third = lines[2].rect();
  struct Case {
    cg::Point at;  // in the label
    std::vector<std::string> links, numbers;
  };
  // The last point is 2 above the label's lower edge, under all three lines, where there is no
  // text to hit.
  const std::vector<Case> cases = {
      {{second.minX() + 20, second.midY()}, {"http://kvx.test/a"}, {}},
      {{third.minX() + 20, third.midY()}, {}, {"13812345678"}},
      // Beside the line's glyphs, and on plain text.
      {{second.maxX() + 60, second.midY()}, {}, {}},
      {{lines[0].rect().minX() + 5, lines[0].rect().midY()}, {}, {}},
      {{150, 118}, {}, {}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // Cleared so that each case sees only its own tap.
    delegate->links.clear();
    delegate->numbers.clear();
    // The cases are in label coordinates, while the driver taps on the screen.
    driver().tapAt(l->convertPointToView(cases[i].at, nullptr));
    driver().settle();
    EXPECT_EQ(delegate->links, cases[i].links) << i;
    EXPECT_EQ(delegate->numbers, cases[i].numbers) << i;
  }
  // Another text keeps the one recogniser.
  cg::AttributedString again("http://kvx.test/b");
  JQIMAttributedLabelURL::detectLinks(again);
  l->setAttributedText(again);
  EXPECT_EQ(l->gestureRecognizers().size(), 1u);
}

// What counts is the marker, not the look of the text: an unmarked address gets no recogniser, and
// neither does an empty text that went through detection.
TEST_F(JQIMAttributedLabelTest, NoMarkerNoRecogniser) {
  auto plain = label("http://kvx.test/a", false);
  EXPECT_TRUE(plain->gestureRecognizers().empty());
  driver().tapAt(plain->convertPointToView(cg::Point(20, 10), nullptr));
  driver().settle();
  EXPECT_TRUE(delegate->links.empty());
  // Asks the lookup directly, because without a recogniser the tap above does not exercise it.
  EXPECT_FALSE(plain->urlForPoint(cg::Point(20, 10)));
  auto empty = label("", true);
  EXPECT_TRUE(empty->gestureRecognizers().empty());
}

}  // namespace
