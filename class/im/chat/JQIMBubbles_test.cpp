// The bubble base and the text bubble on a window at 375 x 667 on the test clock: the
// layout of the worked example and its mirror, padding, send-state marks, the system
// message style, the text bubble's row and taps; the progress view and the pill label.
#include "JQIMBaseMsgView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "JQIMChatTestSupport_test.h"
#include "JQIMLabel.h"
#include "JQIMProgressView.h"
#include "JQIMSDKConfig.h"
#include "JQIMSourceHelper.h"
#include "JQIMTxtMsgView.h"
#include "JQViewTheme.h"
#include "kits/WebImage.h"

namespace {

using jqimct::textMessage;
using jqimsb::rectNear;

class JQIMBubbleTest : public jqimct::BubbleScreen {};

TEST_F(JQIMBubbleTest, TheWorkedExampleAndItsMirror) {
  struct Case {
    bool own;
    cg::Rect view, bubble, head, content;
  };
  const std::vector<Case> cases = {
      // Content 100 x 20 → bubble 140 x 40 under the 5-point name strip; the row 191 x 61.
      {true, {184, 20, 191, 61}, {0, 5, 140, 40}, {143, 0, 45, 45}, {17, 10, 100, 20}},
      {false, {0, 20, 191, 61}, {51, 5, 140, 40}, {3, 0, 45, 45}, {23, 10, 100, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.own ? "own" : "received");
    auto msg = textMessage("x", c.own);
    auto bubble = show<JQIMBaseMsgView>(msg);
    const cg::Rect content = bubble->getMsgFrame(msg, cg::Size(100, 20));
    EXPECT_TRUE(rectNear(content, c.content));
    EXPECT_TRUE(rectNear(bubble->frame(), c.view));
    EXPECT_TRUE(rectNear(bubble->backgroundImageView()->frame(), c.bubble));
    EXPECT_TRUE(rectNear(bubble->headImageView()->frame(), c.head));
    EXPECT_EQ(msg->size(), cg::Size(191, 61));
    // The name stays hidden; the bubble picture is the sender's side's.
    EXPECT_TRUE(bubble->userNameLabel()->isHidden());
    ASSERT_TRUE(bubble->backgroundImage());
    bubble->removeFromSuperview();
  }
}

// In a group or a room the others' bubbles have their sender's name above them, in its own
// band; one's own bubbles there, and every bubble of a one-to-one chat, keep the name hidden
// and the 5-point gap.
TEST_F(JQIMBubbleTest, GroupBubblesOfOthersNameTheirSender) {
  auto config = JQIMSDKConfig::shareInstance();
  ASSERT_TRUE(config);
  struct Case {
    const char* what;
    int64_t kind;
    bool own, named;
  };
  const Case cases[] = {
      {"a group member's", config->getUserType("group"), false, true},
      {"a room member's", config->getUserType("room"), false, true},
      {"one's own in a group", config->getUserType("group"), true, false},
      {"a friend's", config->getUserType("default"), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto msg = textMessage("大家好", c.own);
    msg->setChatUserType(c.kind);
    msg->setSenderName(std::string("张三"));
    auto bubble = show<JQIMBaseMsgView>(msg);
    bubble->getMsgFrame(msg, cg::Size(100, 20));
    const double band = c.named ? JQIMBaseMsgView::kSenderNameHeight : 5;
    EXPECT_EQ(bubble->userNameLabel()->isHidden(), !c.named);
    EXPECT_EQ(bubble->userNameLabel()->text(), "张三");
    EXPECT_DOUBLE_EQ(bubble->backgroundImageView()->frame().minY(), band);
    EXPECT_DOUBLE_EQ(bubble->userNameLabel()->frame().height(), band);
    // The row grows by the band: the name never lies over the bubble above.
    EXPECT_EQ(msg->size(), cg::Size(191, 56 + band));
    bubble->removeFromSuperview();
  }
}

TEST_F(JQIMBubbleTest, PaddingByType) {
  struct Case {
    int64_t type;
    cg::Size bubble;
  };
  const std::vector<Case> cases = {
      {JQIMMsgTypeTxt, {140, 40}},  {JQIMMsgTypeScore, {140, 40}}, {JQIMMsgTypeImg, {112, 26}},
      {JQIMMsgTypeVideo, {112, 26}}, {JQIMMsgTypeFile, {112, 26}},  {JQIMMsgTypeAudio, {112, 26}},
  };
  auto bubble = show<JQIMBaseMsgView>(textMessage("x", true));
  for (const auto& c : cases) {
    auto msg = textMessage("x", true);
    msg->setType(c.type);
    bubble->setMessage(msg);
    const cg::Rect content = bubble->getMsgFrame(msg, cg::Size(100, 20));
    EXPECT_EQ(bubble->backgroundImageView()->frame().size, c.bubble) << c.type;
    // Own content sits 3 points left of the centre.
    EXPECT_EQ(content.minX(), (c.bubble.width - 100) / 2 - 3) << c.type;
    EXPECT_EQ(msg->size(), cg::Size(c.bubble.width + 51, c.bubble.height + 21)) << c.type;
  }
}

TEST_F(JQIMBubbleTest, TheSendStateMarkOfOwnMessagesOnly) {
  struct Case {
    bool own;
    int64_t state;
    bool animating, failed;
  };
  const std::vector<Case> cases = {
      {true, JQIMMsgStateSending, true, false}, {true, JQIMMsgStateFailed, false, true},
      {true, JQIMMsgStateAcked, false, false},  {true, JQIMMsgStateSent, false, false},
      {true, JQIMMsgStateSending, true, false}, {false, JQIMMsgStateSending, false, false},
      {false, JQIMMsgStateFailed, false, false}, {true, JQIMMsgStateFailed, false, true},
  };
  // One bubble given every message in turn, as a reused cell does.
  auto bubble = show<JQIMTxtMsgView>(textMessage("你好", true));
  auto fail = JQIMSourceHelper::getImage("im_icon_fail");
  ASSERT_TRUE(fail);
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    bubble->setMessage(textMessage("你好", c.own, c.state));
    driver().settle();
    auto& mark = bubble->msgSateView();
    EXPECT_EQ(mark->isAnimating(), c.animating) << i;
    if (c.animating) { EXPECT_EQ(mark->animationImages.size(), 4u) << i; }
    EXPECT_EQ(mark->image() == fail, c.failed) << i;
    if (!c.failed && !c.animating) { EXPECT_FALSE(mark->image()) << i; }
    // Left of an own bubble, vertically centred.
    const cg::Rect b = bubble->backgroundImageView()->frame();
    if (c.own) { EXPECT_TRUE(rectNear(mark->frame(), cg::Rect(-33, (b.height() - 30) / 2, 30, 30))) << i; }
  }
}

TEST_F(JQIMBubbleTest, ASystemMessageTakesTheStyleClassAndAReusedBubbleDropsIt) {
  auto sys = textMessage("通知", false);
  sys->setChatUserType(2);
  auto bubble = show<JQIMTxtMsgView>(sys);
  auto& head = bubble->headImageView();
  EXPECT_EQ(cssClassesOf(head), std::vector<std::string>{".IMIconSysMessage"});
  ASSERT_TRUE(head->image());
  EXPECT_NE(head->image(), JQIMSourceHelper::getImage("im_icon_userDefault"));
  auto person = textMessage("你好", false);
  person->setPhotoUrl(std::string("file:///etc/passwd"));
  bubble->setMessage(person);
  driver().advance(1);
  EXPECT_TRUE(cssClassesOf(head).empty());
  // Only http and https pictures are fetched: the placeholder stays.
  EXPECT_EQ(head->image(), JQIMSourceHelper::getImage("im_icon_userDefault"));
}

TEST_F(JQIMBubbleTest, TheTextRowIsTheTextHeightPlus44) {
  for (const std::string& text : std::vector<std::string>{"短", "一行[@emoji_1.gif]", std::string(200, 'w'), "第一行\n第二行\n第三行", ""}) {
    auto msg = textMessage(text, true);
    auto built = JQIMRichTextHelper::shareInstance()->processCommentContent(text, std::nullopt);
    const double h = kits::RichTextLayout::layoutWithContainer(JQIMTxtMsgView::textContainer(), *built)
                         ->textBoundingSize()
                         .height;
    EXPECT_DOUBLE_EQ(JQIMTxtMsgView::heightForRow(*msg), h + 44) << text;
  }
  // More lines, a taller row; the text never runs wider than 0.65 of the screen.
  EXPECT_GT(JQIMTxtMsgView::heightForRow(*textMessage(std::string(200, 'w'), true)),
            JQIMTxtMsgView::heightForRow(*textMessage("短", true)) + 40);
  auto wide = show<JQIMTxtMsgView>(textMessage(std::string(200, 'w'), false));
  EXPECT_LE(wide->label()->frame().width(), 0.65 * 375);
  EXPECT_EQ(wide->label()->textColor(), cg::Color::black());
}

TEST_F(JQIMBubbleTest, LinksRaiseTheirEventAndNumbersOfferACall) {
  for (bool own : {true, false}) {
    SCOPED_TRACE(own ? "own" : "received");
    host->events.clear();
    ui::URLOpener::resetForTests();
    auto bubble = show<JQIMTxtMsgView>(textMessage("看 www.kvx.test 或打 13812345678", own));
    auto& label = *bubble->label();
    const auto& text = label.textLayout()->text();
    const cg::Rect link = jqimct::screenRectOf(label, jqimct::utf16Find(text, "www.kvx.test"), 12);
    const cg::Rect number = jqimct::screenRectOf(label, jqimct::utf16Find(text, "13812345678"), 11);
    ASSERT_GT(link.width(), 20);
    ASSERT_GT(number.width(), 20);
    // The link in the link colour (blue ink over the bubble).
    bool blue = false;
    auto bmp = driver().renderScreen(1);
    for (int x = static_cast<int>(link.minX()); x < static_cast<int>(link.maxX()); ++x)
      for (int y = static_cast<int>(link.minY()); y < static_cast<int>(link.maxY()); ++y) {
        const cg::Pixel p = bmp->pixelAt(x, y);
        blue = blue || (p.b > 200 && p.r < 120 && p.g > 60 && p.g < 170);
      }
    EXPECT_TRUE(blue);
    driver().tapAt(jqimct::centre(link));
    driver().settle();
    ASSERT_EQ(host->names(), std::vector<std::string>{"JQIMLinkOnClick"});
    EXPECT_EQ(host->events[0].second.stringValue(), "www.kvx.test");
    driver().tapAt(jqimct::centre(number));
    driver().settle();
    EXPECT_EQ(opened(), std::vector<std::string>{"tel:13812345678"});
    // Nothing dials here: the user is told so.
    EXPECT_TRUE(driver().findByText("本机不能拨打电话：13812345678"));
    EXPECT_EQ(host->events.size(), 1u);
    // Plain text is no link.
    const cg::Rect plain = jqimct::screenRectOf(label, 0, 1);
    driver().tapAt(jqimct::centre(plain));
    driver().settle();
    EXPECT_EQ(host->events.size(), 1u);
    bubble->removeFromSuperview();
  }
}

TEST_F(JQIMBubbleTest, ALongPressAndAHeadTapClimbTheChain) {
  auto msg = textMessage("按住", false);
  auto bubble = show<JQIMTxtMsgView>(msg);
  driver().longPress(bubble->backgroundImageView().get());
  driver().settle();
  ASSERT_EQ(host->names(), std::vector<std::string>{"JQIMMsgLongPress"});
  const ns::Value& info = host->events[0].second;
  EXPECT_EQ(info["msg"].object(), msg);
  EXPECT_EQ(info["view"].object(), bubble->backgroundImageView());
  driver().tap(bubble->headImageView().get());
  driver().settle();
  ASSERT_EQ(host->names().size(), 2u);
  EXPECT_EQ(host->names()[1], "JQIMMsgHeadImageTapEvent");
  EXPECT_EQ(host->events[1].second.object(), msg);
}

TEST_F(JQIMBubbleTest, OwnAndReceivedTextsOnScreen) {
  auto received = textMessage("您好，行情请看 www.kvx.test [@emoji_1.gif][@emoji_7.gif] 电话 13812345678", false);
  auto own = textMessage("收到[@emoji_3.gif]，稍后联系 http://kvx.test/a", true);
  auto sending = textMessage("发送中的消息", true, JQIMMsgStateSending);
  auto failed = textMessage("没发出去", true, JQIMMsgStateFailed);
  auto r = show<JQIMTxtMsgView>(received, 20);
  auto o = show<JQIMTxtMsgView>(own, 20 + JQIMTxtMsgView::heightForRow(*received) + 20);
  auto s = show<JQIMTxtMsgView>(sending, o->frame().maxY() + 10);
  auto f = show<JQIMTxtMsgView>(failed, s->frame().maxY() + 10);
  driver().advance(0.5);
  jqimsb::writePng(driver(), "chat_text_bubbles");
  const cg::Rect rb = r->backgroundImageView()->convertRectToView(r->backgroundImageView()->bounds(), nullptr);
  const cg::Rect ob = o->backgroundImageView()->convertRectToView(o->backgroundImageView()->bounds(), nullptr);
  // Bubble edges: white inside the received bubble, the page beside it; orange inside the own one.
  const cg::Pixel in = jqimsb::pixelAt(driver(), rb.maxX() - 12, rb.maxY() - 6);
  const cg::Pixel out = jqimsb::pixelAt(driver(), rb.maxX() + 4, rb.maxY() - 6);
  EXPECT_GT(in.r + in.g + in.b, 740);
  EXPECT_LT(out.r + out.g + out.b, 730);
  const cg::Pixel orange = jqimsb::pixelAt(driver(), ob.minX() + 12, ob.maxY() - 6);
  EXPECT_GT(orange.r, 230);
  EXPECT_LT(orange.b, 120);
  EXPECT_EQ(o->frame().maxX(), 375);
  EXPECT_EQ(r->frame().minX(), 0);
  // The received emoji are drawn: a face's pixels differ from the white bubble.
  auto atts = r->label()->textLayout()->attachmentRects();
  ASSERT_EQ(atts.size(), 2u);
  auto bmp = driver().renderScreen(1);
  for (const auto& [at, rect] : atts) {
    cg::Rect onScreen = rect;
    onScreen.origin.x += r->label()->textOrigin().x;
    onScreen.origin.y += r->label()->textOrigin().y;
    onScreen = r->label()->convertRectToView(onScreen, nullptr);
    EXPECT_NEAR(onScreen.width(), 23, 0.5);
    int coloured = 0;
    for (int x = static_cast<int>(onScreen.minX()); x < static_cast<int>(onScreen.maxX()); ++x)
      for (int y = static_cast<int>(onScreen.minY()); y < static_cast<int>(onScreen.maxY()); ++y) {
        const cg::Pixel p = bmp->pixelAt(x, y);
        if (p.r + p.g + p.b < 700) ++coloured;
      }
    EXPECT_GT(coloured, 40) << at;
  }
  // Texts: dark ink in the received bubble, white ink on the orange one.
  EXPECT_FALSE(uitest::inkRows(driver(), rb).dark.empty());
  EXPECT_TRUE(s->msgSateView()->isAnimating());
  EXPECT_TRUE(f->msgSateView()->image());
}

// Right-to-left texts, own and received, one line and wrapped: every line lies inside the
// label the bubble gives it, and the white ink of the own bubble starts inside it.
TEST_F(JQIMBubbleTest, RightToLeftLinesStayInsideTheirBubble) {
  struct Case {
    const char* text;
    bool own;
  } cases[] = {
      {"مرحبا بكم في خدمة العملاء", true},
      {"שלום, מה שלומך היום? אני רוצה לשאול על החשבון שלי", true},
      {"مرحبا بكم في خدمة العملاء", false},
      {"abc שלום עולם def", true},
  };
  double top = 20;
  for (const auto& c : cases) {
    auto msg = textMessage(c.text, c.own);
    auto v = show<JQIMTxtMsgView>(msg, top);
    top = v->frame().maxY() + 10;
    driver().advance(0.5);
    const cg::Rect label = v->label()->bounds();
    auto layout = v->label()->textLayout();
    ASSERT_TRUE(layout) << c.text;
    for (const auto& line : layout->lines()) {
      const cg::Rect r = line.rect();
      EXPECT_GE(r.minX() + v->label()->textOrigin().x, label.minX() - 0.5) << c.text;
      EXPECT_LE(r.maxX() + v->label()->textOrigin().x, label.maxX() + 0.5) << c.text;
    }
    if (!c.own) continue;
    // White text on the orange bubble: none of it lies right of the label, where the
    // bubble's padding and arrow are.
    const cg::Rect lb = v->label()->convertRectToView(v->label()->bounds(), nullptr);
    const cg::Rect bb = v->backgroundImageView()->convertRectToView(v->backgroundImageView()->bounds(), nullptr);
    auto bmp = driver().renderScreen(1);
    int whiteRight = 0, whiteIn = 0;
    for (int y = static_cast<int>(lb.minY()); y < static_cast<int>(lb.maxY()); ++y) {
      for (int x = static_cast<int>(lb.maxX()) + 1; x < static_cast<int>(bb.maxX()); ++x) {
        const cg::Pixel p = bmp->pixelAt(x, y);
        if (p.r > 240 && p.g > 240 && p.b > 240) ++whiteRight;
      }
      for (int x = static_cast<int>(lb.minX()); x < static_cast<int>(lb.maxX()); ++x) {
        const cg::Pixel p = bmp->pixelAt(x, y);
        if (p.r > 240 && p.g > 240 && p.b > 240) ++whiteIn;
      }
    }
    EXPECT_GT(whiteIn, 20) << c.text;
    EXPECT_EQ(whiteRight, 0) << c.text;
  }
  jqimsb::writePng(driver(), "chat_text_bubbles_rtl");
}

TEST(JQIMProgressViewTest, ValuesClampAndTheLayerIsMadeOnce) {
  uitest::Screen screen;
  auto bar = std::make_shared<JQIMProgressView>(cg::Rect(10, 10, 200, 30));
  auto ring = std::make_shared<JQIMProgressView>(cg::Rect(10, 60, 50, 50));
  ring->setType(1);
  EXPECT_FALSE(bar->shapeLayer());
  struct Case {
    double in, shown;
  };
  const std::vector<Case> cases = {{0.05, 0}, {0.1, 0.1}, {0.5, 0.5}, {1, 1}, {1.7, 1}, {-3, 0}, {0.0999, 0}};
  for (const auto& c : cases) {
    bar->setProgress(c.in);
    EXPECT_DOUBLE_EQ(bar->progress(), c.shown) << c.in;
  }
  screen.window->addSubview(bar);
  screen.window->addSubview(ring);
  bar->setProgress(0.5);
  ring->setProgress(0.75);
  screen.driver.settle();
  screen.driver.renderScreen(1);  // the first draw
  auto layer = bar->shapeLayer();
  ASSERT_TRUE(layer);
  EXPECT_DOUBLE_EQ(layer->strokeEnd, 0.5);
  EXPECT_EQ(layer->frame(), cg::Rect(0, 0, 200, 30));
  EXPECT_EQ(layer->lineCap, cg::LineCap::Round);
  EXPECT_FALSE(layer->fillColor);
  ASSERT_TRUE(ring->shapeLayer());
  EXPECT_DOUBLE_EQ(ring->shapeLayer()->cornerRadius(), 25);
  bar->setProgress(1.7);
  EXPECT_DOUBLE_EQ(layer->strokeEnd, 1);
  // A later draw keeps the one layer.
  bar->setFrame(cg::Rect(10, 10, 300, 30));
  bar->setNeedsDisplay();
  screen.driver.settle();
  screen.driver.renderScreen(1);
  EXPECT_EQ(bar->shapeLayer(), layer);
  EXPECT_EQ(layer->frame().width(), 300);
  EXPECT_DOUBLE_EQ(layer->strokeEnd, 1);
}

TEST(JQIMLabelTest, OneOfFivePillColoursBehindTheText) {
  uitest::Screen screen;
  std::vector<cg::Color> allowed;
  for (const char* hex : JQIMLabel::kPillColors) {
    unsigned v = std::stoul(std::string(hex + 1), nullptr, 16);
    allowed.emplace_back(((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, 1.0);
  }
  auto label = std::make_shared<JQIMLabel>(cg::Rect(20, 20, 80, 24));
  label->setText("标签");
  label->setTextAlignment(cg::TextAlignment::Center);
  EXPECT_NE(std::find(allowed.begin(), allowed.end(), label->pillColor()), allowed.end());
  EXPECT_EQ(label->pillSize(), cg::Size(80, 24));
  screen.window->addSubview(label);
  screen.driver.settle();
  // The pill's colour at its middle-left, the page outside its rounded corner.
  const cg::Pixel p = jqimsb::pixelAt(screen.driver, 26, 32);
  EXPECT_NEAR(p.r, label->pillColor().r * 255, 3);
  EXPECT_NEAR(p.g, label->pillColor().g * 255, 3);
  const cg::Pixel corner = jqimsb::pixelAt(screen.driver, 20, 20);
  EXPECT_GT(corner.r + corner.g + corner.b, 740);
}

}  // namespace
