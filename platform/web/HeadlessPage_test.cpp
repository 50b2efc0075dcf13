/*
 * Checks the block parser and the view that paints its result. The first tests compare whole block
 * lists for given markup, then feed broken and random input to show that parsing returns. The view
 * tests render to a bitmap and count dark pixels, which ties the frames reported by blockFrames to
 * where the text was really drawn.
 */
#include "HeadlessPage.h"

#include <gtest/gtest.h>

#include <random>

#include "graphics/Context.h"

namespace {

using Kind = web::HeadlessBlock::Kind;
using Blocks = std::vector<web::HeadlessBlock>;

TEST(HeadlessPage, BlocksOfTheText) {
  struct Case {
    std::string html;
    Blocks blocks;
  } cases[] = {
      {"<p>a  \n b</p><p>c</p>", {{Kind::Paragraph, "a b", ""}, {Kind::Paragraph, "c", ""}}},
      {"<h1>标题</h1><ul><li><a href=\"/x?a=1&amp;b=2\">持仓</a></li><li>委托</li></ul>",
       {{Kind::Heading, "标题", ""}, {Kind::Item, "持仓", "/x?a=1&b=2"}, {Kind::Item, "委托", ""}}},
      // Head, scripts, styles, frames and hidden elements show nothing.
      {"<html><head><title>T</title><style>p{}</style><script>var a='<p>no</p>';</script></head>"
       "<body><iframe name=f>x</iframe><div hidden><div>no</div>no</div><span aria-hidden=\"true\">no</span>yes</body>",
       {{Kind::Paragraph, "yes", ""}}},
      {"<P CLASS=x>Up<BR>case</P>", {{Kind::Paragraph, "Up", ""}, {Kind::Paragraph, "case", ""}}},
      {"a &lt;b&gt; &#36;&#x4e2d; &bogus; &amp", {{Kind::Paragraph, "a <b> $中 &bogus; &amp", ""}}},
      {"<!-- <p>no</p> --><p>x</p><!doctype html>", {{Kind::Paragraph, "x", ""}}},
      {"<div>outer <span>in</span> text<p>inner</p>tail</div>",
       {{Kind::Paragraph, "outer in text", ""}, {Kind::Paragraph, "inner", ""}, {Kind::Paragraph, "tail", ""}}},
      {"1 < 2 and 3 > 2", {{Kind::Paragraph, "1 < 2 and 3 > 2", ""}}},
      {"", {}},
  };
  // Compares kind, text and href of every block in order; the markup is printed when a case fails.
  for (const auto& c : cases) EXPECT_EQ(web::headlessBlocks(c.html), c.blocks) << c.html;
  EXPECT_EQ(web::headlessTitle("<head><TITLE> 设置 &amp; 关于 </TITLE></head>"), "设置 & 关于");
  EXPECT_EQ(web::headlessTitle("<p>none</p>"), "");
}

TEST(HeadlessPage, BrokenMarkupGivesWhatTextItCan) {
  const char* broken[] = {"<p", "<p class=\"x", "<!-- open", "<script>never closed", "<div hidden><p>x",
                          "&#99999999999;", "&#x;", "</>", "<<<>>>", "<a href=>", "<a href='x>y</a>"};
  // The results are dropped: what counts is that each call returns.
  for (const char* html : broken) (void)web::headlessBlocks(html);
  // The ';' is 13 bytes past the '&', over the decoder's limit of 10, so the reference stays as
  // written.
  EXPECT_EQ(web::headlessBlocks("&#99999999999;x").at(0).text, "&#99999999999;x");
  // Random bytes: never stalls, never reads past the end.
  std::mt19937 gen(7);
  for (int n = 0; n < 200; ++n) {
    std::string s;
    // Bytes that steer the parser, plus the first two of a three-byte UTF-8 character, so the text
    // is often invalid UTF-8 as well.
    static constexpr char kAlphabet[] = "<>/=\"' &#;ap!-x\n\xe4\xb8";
    // The - 1 leaves out the literal's terminating NUL.
    for (int i = 0; i < 300; ++i) s += kAlphabet[gen() % (sizeof kAlphabet - 1)];
    (void)web::headlessBlocks(s);
    (void)web::headlessTitle(s);
  }
}

TEST(HeadlessPage, TheViewDrawsEachBlockInItsRow) {
  auto view = std::make_shared<web::HeadlessPageView>(cg::Rect(0, 0, 375, 400));
  view->setBackgroundColor(cg::Color::white());
  view->setHTML("<title>我的</title><ul><li><a href=\"/a\">持仓</a></li><li>委托</li></ul><p>说明</p>");
  // The title, two items and a paragraph.
  ASSERT_EQ(view->blocks().size(), 4u);
  EXPECT_EQ(view->blocks()[0], (web::HeadlessBlock{Kind::Heading, "我的", ""}));  // the title leads
  // Rendering comes before blockFrames is read, because the frames are made while drawing.
  auto bmp = view->renderToBitmap(1);
  ASSERT_EQ(view->blockFrames().size(), 4u);
  // Counts pixels in the first 200 columns with red below 128. Text in 34 or 90 passes; the rule
  // (226), the arrow (179) and link-coloured text (214) do not, so a row counts as drawn by its
  // words alone.
  auto darkIn = [&](const cg::Rect& r) {
    int dark = 0;
    for (int y = static_cast<int>(r.minY()); y < static_cast<int>(r.maxY()); ++y)
      for (int x = 0; x < 200; ++x)
        if (bmp->pixelAt(x, y).r < 128) ++dark;
    return dark;
  };
  double previous = 0;
  for (const auto& f : view->blockFrames()) {
    EXPECT_GE(f.minY(), previous);
    EXPECT_GT(darkIn(f), 10) << f.minY();
    previous = f.maxY();
  }
  // Nothing dark may appear under the last row.
  EXPECT_EQ(darkIn(cg::Rect(0, previous + 1, 375, 400 - previous - 1)), 0);
  // A title the page opens with is not repeated.
  view->setHTML("<title>今日头条</title><h1>今日头条</h1><p>x</p>");
  EXPECT_EQ(view->blocks().size(), 2u);
}

TEST(HeadlessPage, TextStartsBelowWhatCoversTheTop) {
  // A screen's title bar floats over the page's top 64 points: the text starts under it.
  auto view = std::make_shared<web::HeadlessPageView>(cg::Rect(0, 0, 375, 400));
  view->setHTML("<h1>交易账户</h1><ul><li>持仓</li></ul>");
  // Set after the markup on purpose of order: either call discards the layout. The first frame
  // then starts at 64 + 8 = 72.
  view->setTopInset(64);
  auto bmp = view->renderToBitmap(1);
  ASSERT_EQ(view->blockFrames().size(), 2u);
  EXPECT_GE(view->blockFrames()[0].minY(), 64);
  int dark = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 375; ++x)
      if (bmp->pixelAt(x, y).r < 128) ++dark;
  EXPECT_EQ(dark, 0);
}

}  // namespace
