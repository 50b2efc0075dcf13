// The rich-text label on a window driven by touches on the test clock: highlighted runs
// that run their action when tapped and show their pressed background while held, taps
// beside them that climb on, attachment views in their places, and layouts measured once.
#include "RichText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/Text.h"
#include "ui/Controls.h"
#include "ui/TestSupport_test.h"

namespace {

// A view under the label that counts the touches that climb to it.
class RtCatcher : public ui::View {
 public:
  int began = 0, ended = 0;
  void touchesBegan(const ui::TouchSet&, const ui::Event&) override { ++began; }
  void touchesEnded(const ui::TouchSet&, const ui::Event&) override { ++ended; }
};

struct RichTextLabelTest : ::testing::Test {
  uitest::Screen s;
  std::shared_ptr<RtCatcher> holder = std::make_shared<RtCatcher>();
  std::shared_ptr<kits::RichTextLabel> label = std::make_shared<kits::RichTextLabel>();
  std::vector<std::string> tapped;

  void SetUp() override {
    holder->setFrame({0, 100, 375, 200});
    s.window->addSubview(holder);
    holder->addSubview(label);
  }
  // "请看 www.kvx.test 或致电" with the address highlighted.
  kits::RichTextLayoutPtr show(const std::string& text, size_t at, size_t n) {
    cg::TextAttributes a;
    a.font = cg::Font::systemFont(15);
    a.foregroundColor = cg::Color::black();
    cg::AttributedString t(text, a);
    kits::setTextHighlight(t, at, n, cg::Color(0.093, 0.492, 1.0), cg::Color::white(0, 0.22),
                           [this](ui::View& v, const cg::AttributedString& all, size_t loc, size_t len, cg::Rect r) {
                             EXPECT_EQ(&v, label.get());
                             EXPECT_GT(r.width(), 0);
                             tapped.push_back(all.substring(loc, len));
                           });
    kits::RichTextContainer c;
    c.size = {240, 1e30};
    auto layout = kits::RichTextLayout::layoutWithContainer(c, t);
    label->setTextLayout(layout);
    label->setTextVerticalAlignment(cg::TextVerticalAlignment::Top);
    label->setFrame({10, 10, layout->textBoundingSize().width, layout->textBoundingSize().height});
    s.driver.settle();
    return layout;
  }
  cg::Point screenPointOf(const kits::RichTextLayoutPtr& layout, size_t at, size_t n) {
    cg::Rect r = layout->rectsForRange(at, n).front();
    return label->convertPointToView(cg::Point(r.midX(), r.midY()), nullptr);
  }
};

}  // namespace

TEST_F(RichTextLabelTest, ATapOnAHighlightedRunRunsItsActionAndOthersClimbOn) {
  const std::string text = "请看 www.kvx.test 或致电";
  const size_t at = 3, n = 12;
  auto layout = show(text, at, n);
  EXPECT_EQ(kits::textHighlightAt(layout->text(), at + 1) != nullptr, true);
  EXPECT_FALSE(kits::textHighlightAt(layout->text(), 0));
  s.driver.tapAt(screenPointOf(layout, at, n));
  ASSERT_EQ(tapped, std::vector<std::string>{"www.kvx.test"});
  EXPECT_EQ(holder->began, 0);
  // Plain text: no action, the touch reaches the view behind.
  s.driver.tapAt(screenPointOf(layout, 0, 1));
  EXPECT_EQ(tapped.size(), 1u);
  EXPECT_EQ(holder->began, 1);
  EXPECT_EQ(holder->ended, 1);
  // Beside the text (inside the label, past the line's end): nothing is hit either.
  label->setFrame({10, 10, 300, layout->textBoundingSize().height});
  s.driver.tapAt(label->convertPointToView(cg::Point(295, 5), nullptr));
  EXPECT_EQ(tapped.size(), 1u);
  EXPECT_EQ(holder->began, 2);
}

TEST_F(RichTextLabelTest, APressedRunShowsItsBackgroundUntilTheFingerLeavesIt) {
  auto layout = show("请看 www.kvx.test 或致电", 3, 12);
  const cg::Point on = screenPointOf(layout, 3, 12);
  auto finger = s.driver.touchDown(on);
  s.driver.settle();
  ASSERT_TRUE(label->pressedRange());
  EXPECT_EQ(*label->pressedRange(), std::make_pair(size_t{3}, size_t{12}));
  // The pressed background darkens the run between its glyphs.
  cg::Rect r = layout->rectsForRange(3, 12).front();
  cg::Point corner = label->convertPointToView(cg::Point(r.minX() + 1, r.minY() + 1), nullptr);
  cg::Pixel p = s.driver.renderScreen(1)->pixelAt(static_cast<int>(corner.x), static_cast<int>(corner.y));
  EXPECT_LT(p.r, 230);
  // Off the run: no longer pressed, and lifting there runs nothing.
  s.driver.touchMove(finger, label->convertPointToView(cg::Point(1, r.midY()), nullptr));
  EXPECT_FALSE(label->pressedRange());
  s.driver.touchUp(finger);
  EXPECT_TRUE(tapped.empty());
}

TEST_F(RichTextLabelTest, AttachmentViewsSitInTheirPlaces) {
  auto face = std::make_shared<ui::View>();
  face->setBackgroundColor(cg::Color::red());
  cg::TextAttributes a;
  a.font = cg::Font::systemFont(15);
  cg::AttributedString t("笑", a);
  t.append(kits::attachmentStringWithContent(face, ui::ContentMode::Center, {23, 23}, cg::Font::systemFont(16),
                                             cg::TextVerticalAlignment::Center));
  t.append("了", a);
  EXPECT_EQ(face->contentMode(), ui::ContentMode::Center);
  ASSERT_EQ(t.attachments().size(), 1u);
  EXPECT_EQ(kits::attachmentContentView(*t.attachments()[0].second), face);
  kits::RichTextContainer c;
  c.size = {200, 0};
  auto layout = kits::RichTextLayout::layoutWithContainer(c, t);
  label->setTextLayout(layout);
  label->setTextVerticalAlignment(cg::TextVerticalAlignment::Top);
  label->setFrame({10, 10, 200, 40});
  s.driver.settle();
  EXPECT_EQ(face->superview(), label);
  auto places = layout->attachmentRects();
  ASSERT_EQ(places.size(), 1u);
  EXPECT_PRED_FORMAT2(uitest::RectsNear, face->frame(), places[0].second);
  EXPECT_GE(layout->textBoundingSize().height, 23);
  // Another layout takes the view out again.
  label->setTextLayout(kits::RichTextLayout::layoutWithContainer(c, cg::AttributedString("无图", a)));
  EXPECT_FALSE(face->superview());
  // Centred vertically: the text moves down by half the free height.
  label->setTextVerticalAlignment(cg::TextVerticalAlignment::Center);
  EXPECT_NEAR(label->textOrigin().y, (40 - label->textLayout()->textBoundingSize().height) / 2, 1e-9);
}

TEST(RichTextLayout, ContainersInsetsRowsAndItsOwnText) {
  cg::TextAttributes a;
  a.font = cg::Font::systemFont(15);
  const std::string text = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十";
  kits::RichTextContainer wide;
  wide.size = {1000, 1e30};
  kits::RichTextContainer narrow;
  narrow.size = {100, 1e30};
  kits::RichTextContainer twoRows = narrow;
  twoRows.maximumNumberOfRows = 2;
  kits::RichTextContainer inset = narrow;
  inset.size.width += 20;
  inset.insets = {5, 10, 5, 10};
  cg::AttributedString t(text, a);
  auto one = kits::RichTextLayout::layoutWithContainer(wide, t);
  auto many = kits::RichTextLayout::layoutWithContainer(narrow, t);
  auto two = kits::RichTextLayout::layoutWithContainer(twoRows, t);
  auto padded = kits::RichTextLayout::layoutWithContainer(inset, t);
  EXPECT_EQ(one->lines().size(), 1u);
  EXPECT_GT(many->lines().size(), 2u);
  EXPECT_EQ(two->lines().size(), 2u);
  EXPECT_LE(many->textBoundingSize().width, 100 + 1e-6);
  EXPECT_NEAR(padded->textBoundingSize().height, many->textBoundingSize().height + 10, 1e-6);
  EXPECT_NEAR(padded->lines()[0].origin.x, 10, 1e-6);
  EXPECT_EQ(kits::RichTextLayout::layoutWithContainer(wide, cg::AttributedString())->textBoundingSize(), cg::Size(0, 0));
  // A label laid out with its own text and settings.
  kits::RichTextLabel label(cg::Rect(0, 0, 100, 200));
  label.setNumberOfLines(0);
  label.setFont(cg::Font::systemFont(15));
  label.setText(text);
  EXPECT_EQ(label.attributedText().string(), text);
  EXPECT_NEAR(label.sizeThatFits({100, 0}).height, std::ceil(many->textBoundingSize().height), 1);
}
