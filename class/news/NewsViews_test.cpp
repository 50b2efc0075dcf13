// The bar metrics, the spinner, the list tip views, the prompt on the test clock, the
// screen-capture and data helpers, and the pictures of the blocks, tips and prompt
// (written to KVX_PNG_DIR when it is set) probed for their colours and texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "KDWString.h"
#include "KDWView.h"
#include "KORDWEN.h"
#include "NewsTestSupport_test.h"
#include "ZCommon.h"
#include "ZLoad.h"
#include "ZPrompt.h"
#include "ZRLHeader.h"
#include "ZTipViews.h"
#include "graphics/Context.h"
#include "ui/TestSupport_test.h"
#include "kvx_test_png.h"

namespace {

// Makes the test device a screen of w x h points at the given scale. The facts are changed before
// ZFontSize is reset, so whatever it works out next comes from the new size. Nothing here puts the
// old facts back; newsResetAll, registered with the test harness, does that through
// dev::resetForTests.
void nvScreen(double w, double h, double scale = 2) {
  dev::modifyFacts([=](dev::DeviceFacts& f) {
    f.screenSize = {w, h};
    f.screenScale = scale;
  });
  ZFontSize::resetForTests();
}

// Reads in binary, so image bytes come through unchanged. A file that can't be opened gives an
// empty string and no error, and the failure shows later, where a test asks for the picture.
std::string nvFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A main bundle holding the module's image bundle.
struct NvBundle : NewsTestBundle {
  // The base constructor has already made the directory, pointed KVX_BUNDLE_DIR at it and dropped
  // the image cache, so the picture only has to be written before the first view asks for it. The
  // base destructor deletes the directory, so a test declares its bundle ahead of the views that
  // use it.
  NvBundle() {
    put("ZRLImageBundle.bundle/noBangData@2x.png",
        nvFile(kvx::testing::sourceDir() / "resources/ZRLImageBundle.bundle/noBangData@2x.png"));
  }
};

// Pixels of an area of the screen (points, rendered at scale 1) near a colour.
size_t nvNear(const cg::BitmapContext& bmp, const cg::Rect& area, const char* hex, int tolerance = 24) {
  // The colour's parts run from 0 to 1 and are brought to 0..255 to compare with pixels. The
  // tolerance holds for each channel by itself: "f4ce46" is 244, 206, 70, so with 24 a green of
  // 182 to 230 passes.
  const cg::Color c = ColorWithHexString(hex);
  const int r = static_cast<int>(std::lround(c.r * 255)), g = static_cast<int>(std::lround(c.g * 255)),
            b = static_cast<int>(std::lround(c.b * 255));
  size_t n = 0;
  // Edges are cut to whole pixels and the far edge is left out: an area from x 137.5 to 237.5
  // covers columns 137 to 236. Points serve directly as pixel indexes, so the bitmap must have
  // been rendered at scale 1.
  for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y)
    for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x) {
      cg::Pixel p = bmp.pixelAt(x, y);
      if (std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance) ++n;
    }
  return n;
}

// The result is in the coordinates nvNear reads, so the view has to be in the window and laid out
// by then. v must not be null.
cg::Rect nvOnScreen(const ui::View* v) { return v->convertRectToView(v->bounds(), nullptr); }

void nvPng(ui::TestDriver& driver, const std::string& name) {
  if (auto pngFile = kvx::testing::pngPath(name)) driver.writeScreenPNG(*pngFile);
}

TEST(ZRLHeader, TheTallModeAlone) {
  struct Case {
    double w, h, scale;
    float height, titleY;
  } cases[] = {
      {375, 812, 3, 88, 44},   // 1125 x 2436
      {375, 667, 2, 64, 20},   // 750 x 1334
      {414, 896, 3, 64, 20},   // 1242 x 2688
      {414, 896, 2, 64, 20},   // 828 x 1792
      {375, 812, 2, 64, 20},   // 750 x 1624
  };
  // 375 x 812 stands in the table twice because the size in points doesn't decide the mode: at
  // scale 3 it gives 88 and 44, at scale 2 it gives 64 and 20 like the other screens.
  for (const auto& c : cases) {
    // The two header functions take no arguments and go by the current screen, so it has to be set
    // before they are called.
    nvScreen(c.w, c.h, c.scale);
    EXPECT_EQ(ZRLHeader::GetNaviHeight(), c.height) << c.w << "x" << c.h << "@" << c.scale;
    EXPECT_EQ(ZRLHeader::GetNaviTitle_Y(), c.titleY) << c.w << "x" << c.h << "@" << c.scale;
  }
}

TEST(ZLoad, CentredInItsSuperviewAtTheTop) {
  uitest::Screen screen;
  // 64 + 603 = 667: the host fills the reference screen below a 64-point bar. As it doesn't start
  // at the window's origin, a frame worked out in window coordinates would show up in the checks
  // below.
  auto host = std::make_shared<ui::View>(cg::Rect(0, 64, 375, 603));
  screen.window->addSubview(host);
  auto load = ZLoad::loading_Top(120, host.get());
  ASSERT_TRUE(load);
  EXPECT_EQ(load->superview().get(), host.get());
  // x is (375 - 100) / 2 = 137.5. y is the 120 passed in, counted from the host's top, which is
  // 184 on the screen.
  EXPECT_PRED_FORMAT2(uitest::RectsNear, load->frame(), cg::Rect(137.5, 120, 100, 100));
  ASSERT_TRUE(load->loading());
  EXPECT_EQ(load->loading()->center(), (cg::Point{50, 50}));
  EXPECT_TRUE(load->loading()->isAnimating());
  EXPECT_EQ(load->loading()->style, ui::ActivityIndicatorStyle::Gray);
  EXPECT_EQ(*load->loading()->color, cg::Color::white(0, 1));
  EXPECT_FALSE(load->isHidden());
  EXPECT_EQ(*load->backgroundColor(), cg::Color::clear());
  auto spinner = load->loading();
  load->dismiss();
  EXPECT_TRUE(load->isHidden());
  load->show();
  EXPECT_FALSE(load->isHidden());
  // Showing again brings back the same spinner object; a second one must not be made.
  EXPECT_EQ(load->loading(), spinner);
  load->hidden();
  EXPECT_TRUE(load->isHidden());
  EXPECT_EQ(load->superview().get(), host.get());  // hidden, still in the tree
}

TEST(ZTipViews, GeometryOnA414PointScreen) {
  nvScreen(414, 736);
  const cg::Rect frame(0, 0, 414, 331);
  // The tip views of this test are read without a window or a layout pass, except for the box at
  // the end, which gets a plain host. Their frames must therefore be right as soon as they are
  // built or first asked for.
  TipNoDatasView none(frame);
  auto image = none.imgV();
  ASSERT_TRUE(image);
  // x is 118.5. The size agrees with a 160 x 105 picture enlarged by 414 / 375 = 1.104 and
  // rounded: 176.64 gives 177 and 115.92 gives 116.
  EXPECT_PRED_FORMAT2(uitest::RectsNear, image->frame(), cg::Rect((414 - 177) / 2.0, 110, 177, 116));
  auto text = none.textL();
  ASSERT_TRUE(text);
  EXPECT_PRED_FORMAT2(uitest::RectsNear, text->frame(), cg::Rect(0, 110 + 116 + 17, 414, 22));
  // 15 * 736 / 667 = 16.55, which rounds to 17.
  EXPECT_EQ(text->font().pointSize(), 17);  // 15 by the height factor
  EXPECT_EQ(text->textColor(), ColorWithHexString("f4ce46"));
  EXPECT_EQ(text->textAlignment(), cg::TextAlignment::Center);
  EXPECT_EQ(*none.backgroundColor(), cg::Color::white());

  RequestOverTimeView failed(frame);
  ui::TestDriver driver;
  // The second argument limits the search to this view, which belongs to no window. The cast gives
  // null both when the text isn't found and when it sits in something other than a label, so one
  // assertion covers both.
  auto* line = dynamic_cast<ui::Label*>(driver.findByText("加载失败,请稍后再尝试刷新", &failed));
  ASSERT_NE(line, nullptr);
  EXPECT_PRED_FORMAT2(uitest::RectsNear, line->frame(), cg::Rect(0, 110, 414, 22));
  EXPECT_EQ(line->textColor(), ColorWithHexString("66667a"));

  InfoNewsLoadingTipView loading(frame);
  auto* spinner = driver.find<ui::ActivityIndicatorView>(&loading);
  ASSERT_NE(spinner, nullptr);
  EXPECT_TRUE(spinner->isAnimating());
  EXPECT_EQ(*spinner->color, ColorWithHexString("3b3a3e"));
  // The spinner view takes the whole tip frame and is not a small box placed in the middle.
  EXPECT_EQ(spinner->frame(), frame);

  RequestOverTimeTipView shortFailure(cg::Rect(0, 0, 200, 40));
  auto* shortLine = dynamic_cast<ui::Label*>(driver.findByText("加载失败,请稍后刷新试试吧", &shortFailure));
  ASSERT_NE(shortLine, nullptr);
  // The line keeps the full width but is 18 high at the top of the 40-point frame; it is not
  // centred in the height.
  EXPECT_PRED_FORMAT2(uitest::RectsNear, shortLine->frame(), cg::Rect(0, 0, 200, 18));

  auto host = std::make_shared<ui::View>(cg::Rect(0, 0, 300, 300));
  auto box = std::make_shared<KLoadingTipView>(cg::Rect(20, 20, 200, 60));
  host->addSubview(box);
  auto* label = dynamic_cast<ui::Label*>(driver.findByText("数据加载中...", box.get()));
  ASSERT_NE(label, nullptr);
  // The label starts at 39: a margin of 11, 17 points kept free for what stands before the text,
  // and another 11. It ends at 39 + 99 = 138, inside the 200-point box.
  EXPECT_PRED_FORMAT2(uitest::RectsNear, label->frame(), cg::Rect(11 + 17 + 11, 11, 99, 17));
  // The box takes itself out of its host. The local pointer still owns it, so the view and its
  // label outlive the removal.
  box->removeTipView();
  EXPECT_TRUE(host->subviews().empty());
}

TEST(ZTipViews, TheFooterOfAnEmptySection) {
  NvBundle bundle;
  const cg::Rect frame(0, 0, 375, 300);
  // The first flag wins over the second: true, true gives the failure view here, and true, false
  // gives it in the pictures test. With the first flag false, the second chooses between the
  // spinner and the no-data view.
  EXPECT_EQ(ZListTipView(true, true, frame)->className(), "RequestOverTimeView");
  EXPECT_EQ(ZListTipView(false, false, frame)->className(), "InfoNewsLoadingTipView");
  auto none = std::dynamic_pointer_cast<TipNoDatasView>(ZListTipView(false, true, frame));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->textL()->text(), "暂无数据");
  // The picture comes from the file NvBundle wrote, so a missing resource fails here. On the
  // default screen its size is the 160 x 105 that the 414-point test sees enlarged.
  ASSERT_TRUE(none->imgV()->image());
  EXPECT_EQ(none->imgV()->image()->size(), (cg::Size{160, 105}));
}

TEST(ZPrompt, GeometryOfShortAndLongMessages) {
  uitest::Screen screen;
  struct Case {
    std::string message;
    bool wraps;
  } cases[] = {{"开始日期不能大于结束日期", false},
               {"网络连接失败，请检查网络设置后重新尝试刷新，或者稍后再来查看最新的资讯内容", true}};
  for (const auto& c : cases) {
    auto box = ZPrompt::showInfo(c.message);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->superview().get(), screen.window.get());
    // The last subview is the topmost. For the second message the first box is still in the
    // window, as no time has passed, so the new one has to lie above it.
    EXPECT_EQ(screen.window->subviews().back().get(), box.get());
    // The expected numbers are measured with the same helpers and not written down, so they follow
    // the font in use. This is the width of the message on a single line, at size 16.
    const float one = GetWidth_WithHeight(c.message, 20, 16);
    const float w = c.wraps ? 300.0f : one;
    // Guards the table itself: if the font changed so much that a message fell on the other side
    // of 300, the case would no longer test what it is meant to.
    EXPECT_EQ(one > 300, c.wraps);
    const float h = GetTextHeight_Width(c.message, w, 16, 6);
    // The text gets 25 points on each side and the box is centred on 375 x 667. A wrapped message
    // has w = 300, so the box is 350 wide and starts at x 12.5.
    EXPECT_PRED_FORMAT2(uitest::RectsNear, box->frame(),
                        cg::Rect((375 - (50 + w)) * 0.5, (667 - (50 + h)) * 0.5, 50 + w, 50 + h));
    auto* label = dynamic_cast<ui::Label*>(box->subviews().at(0).get());
    ASSERT_NE(label, nullptr);
    EXPECT_PRED_FORMAT2(uitest::RectsNear, label->frame(), cg::Rect(25, 25, w, h));
    EXPECT_EQ(label->text(), c.message);
    EXPECT_EQ(label->numberOfLines(), 0);
    EXPECT_EQ(label->font().pointSize(), 16);
    EXPECT_EQ(label->attributedText()->paragraphStyle().lineSpacing, 6);
    EXPECT_EQ(label->attributedText()->paragraphStyle().alignment, cg::TextAlignment::Justified);
    EXPECT_EQ(*box->backgroundColor(), ColorWithHexString("3b3a3e"));
    EXPECT_EQ(box->layer()->cornerRadius(), 8);
    if (c.wraps) {
      // More than one and a half times the height of a single character's line means that the text
      // really takes two lines or more.
      EXPECT_GT(h, GetTextHeight_Width("网", 300, 16, 6) * 1.5);
    }
  }
}

TEST(ZPrompt, LivesAboutOnePointTwoSecondsAndStacks) {
  uitest::Screen screen;
  auto first = ZPrompt::showInfo("第一条");
  // The first prompt appears at 0 s and the second at 0.5 s. The checks fall at 0.6, 1.1, 1.3 and
  // 1.9 s of the test clock, which puts the first one's end between 1.1 and 1.3 s.
  EXPECT_EQ(first->alpha(), 0.98);  // the model moves at once; the screen fades
  screen.driver.advance(0.5);
  auto second = ZPrompt::showInfo("第二条");
  screen.driver.advance(0.1);
  // Both on screen, the second on top.
  auto& subviews = screen.window->subviews();
  ASSERT_EQ(subviews.size(), 2u);
  EXPECT_EQ(subviews[0].get(), first.get());
  EXPECT_EQ(subviews[1].get(), second.get());
  screen.driver.advance(0.5);  // 1.1 s: the first still holds
  EXPECT_TRUE(first->superview());
  screen.driver.advance(0.2);  // 1.3 s: gone
  EXPECT_FALSE(first->superview());
  // The second is 0.8 s old here, so the end of the first neither removes it nor cuts its time
  // short.
  EXPECT_TRUE(second->superview());
  screen.driver.advance(0.6);  // 1.9 s: the second gone too
  EXPECT_FALSE(second->superview());
  EXPECT_TRUE(screen.window->subviews().empty());
}

TEST(ZPromptData, RoundTrips) {
  ns::Dictionary dict{{"title", "要闻"}, {"count", 3}, {"rate", 0.25}, {"tags", ns::Array{"a", "b"}}};
  // The form depends on the outer value: a dictionary becomes JSON and an array becomes a keyed
  // archive. The two readers are not interchangeable, as the checks at the end of this test show.
  auto bytes = NSDictionaryOrArrayToNSData(ns::Value(dict));
  ASSERT_TRUE(bytes);
  EXPECT_EQ((*bytes)[0], '{');  // JSON
  auto back = NSDataToNSDictionary(*bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, ns::Value(dict));

  // Strings, a number, a dictionary and a nested array side by side, so the archive has to keep
  // both the order and the type of mixed elements.
  ns::Array rows{ns::Dictionary{{"id", "1"}}, "text", 7, ns::Array{1, 2}};
  auto archived = NSDictionaryOrArrayToNSData(ns::Value(rows));
  ASSERT_TRUE(archived);
  EXPECT_NE((*archived)[0], '[');  // a keyed archive, not JSON
  auto restored = NSDataToNSArray(*archived);
  ASSERT_TRUE(restored);
  EXPECT_EQ(*restored, rows);

  // Neither a dictionary nor an array, and values without a JSON form: nothing.
  EXPECT_FALSE(NSDictionaryOrArrayToNSData(ns::Value(5)));
  EXPECT_FALSE(NSDictionaryOrArrayToNSData(ns::Value()));
  // Raw bytes have no JSON form, so the whole dictionary is refused; the entry is not dropped
  // silently.
  EXPECT_FALSE(NSDictionaryOrArrayToNSData(ns::Value(ns::Dictionary{{"blob", ns::Data{1, 2}}})));
  // Only an array comes out of an archive; other bytes give nothing.
  auto dictArchive = KORDWEN::Archiver_NSObjectToNSData_WithObject(ns::Value(dict));
  ASSERT_TRUE(dictArchive);
  // These bytes are a valid archive, but its root is a dictionary. The reader has to check the
  // type of what it decoded, not just that decoding worked.
  EXPECT_FALSE(NSDataToNSArray(*dictArchive));
  EXPECT_FALSE(NSDataToNSArray(ns::Data{'x', 'y'}));
  EXPECT_FALSE(NSDataToNSArray(*bytes));
  EXPECT_FALSE(NSDataToNSDictionary(ns::Data{'{', 'x'}));
}

TEST(ZPromptImages, CaptureAndCompose) {
  uitest::Screen screen;
  auto red = std::make_shared<ui::View>(cg::Rect(0, 0, 375, 100));
  red->setBackgroundColor(cg::Color::red());
  screen.window->addSubview(red);
  auto shot = captureScreen();
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->size(), (cg::Size{375, 667}));
  // pixelAt counts pixels while the test thinks in points, so every probe is multiplied by this
  // scale. The composed image below is probed with the same factor.
  const double k = shot->scale();
  EXPECT_GT(shot->pixelAt(static_cast<int>(10 * k), static_cast<int>(10 * k)).r, 200);
  // The point lies below the 100-point red strip. Green is what tells the window's ground from the
  // strip, as red alone would be high on white too.
  EXPECT_GT(shot->pixelAt(static_cast<int>(10 * k), static_cast<int>(300 * k)).g, 200);

  // The sources are tiny on purpose: the result must have the screen's size whatever theirs is, so
  // both get stretched.
  auto composed = addImage(cg::Image::withColor(cg::Color::red(), {10, 10}),
                           cg::Image::withColor(cg::Color::blue(), {9, 16}));
  ASSERT_TRUE(composed);
  EXPECT_EQ(composed->size(), (cg::Size{375, 667}));
  // The inset spans x 37.5 to 337.5 and y 25 to 558.5. The last two probes lie 5 points past its
  // right and bottom edges, at x 342.5 and y 563.5, where the background must show again.
  auto at = [&](double x, double y) { return composed->pixelAt(static_cast<int>(x * k), static_cast<int>(y * k)); };
  EXPECT_GT(at(10, 10).r, 200);                 // the background outside the inset
  EXPECT_GT(at(187, 300).b, 200);               // the inset
  EXPECT_GT(at(37.5 + 300 + 5, 300).r, 200);    // right of it
  EXPECT_GT(at(187, 25 + 533.5 + 5).r, 200);    // under it
}

// --- pictures ----------------------------------------------------------------------------

TEST(NewsPictures, TheThreeBlocks) {
  uitest::Screen screen;
  ZNewsModelArray topics;
  for (const char* t : {"新能源汽车", "芯片国产化", "人工智能", "基因测序", "一带一路倡议", "消费升级"}) {
    auto m = std::make_shared<ZNewsModel>();
    m->setTitle(std::string(t));
    topics.push_back(m);
  }
  auto block1 = ZCommon::GetView_Content("沪指午后震荡走高，券商板块集体拉升，两市成交额突破九千亿元", "证券时报",
                                         345, 15, 5, ColorWithHexString("2E2E37"), ColorWithHexString("de4332"));
  // The builders place a block at the origin, so the test moves it and keeps the size it came
  // with. The next block's place is worked out from this frame, so the order matters.
  block1->setFrame({15, 30, block1->frame().width(), block1->frame().height()});
  auto block2 = ZCommon::GetView_Width(345, "利好", ColorWithHexString("3b3a3e"),
                                       "公司发布年度业绩预告，预计净利润同比增长百分之六十至八十", 15, 5,
                                       ColorWithHexString("2E2E37"), {"公告", "研报"}, ColorWithHexString("46a32d"));
  block2->setFrame({15, block1->frame().maxY() + 10, 345, block2->frame().height()});
  auto block3 = ZCommon::GetView_SSZT_ZTArray(topics);
  block3->setFrame({15, block2->frame().maxY() + 20, block3->frame().width(), block3->frame().height()});
  for (const auto& b : {block1, block2, block3}) screen.window->addSubview(b);
  screen.driver.settle();
  auto bmp = screen.driver.renderScreen(1);

  // Block 3: the chips on "f4ce46", the heading in "6f6f6f".
  const ui::View* firstChip = screen.driver.findByText("新能源汽车");
  ASSERT_NE(firstChip, nullptr);
  // A flat fill allows a tolerance of 2. Text is blended with its ground at the edges, so the text
  // checks use 40 or 60 and ask for few pixels.
  EXPECT_GT(nvNear(*bmp, nvOnScreen(firstChip), "f4ce46", 2), 50u);
  const ui::View* heading = screen.driver.findByText("所属主题:");
  ASSERT_NE(heading, nullptr);
  EXPECT_GT(nvNear(*bmp, nvOnScreen(heading), "6f6f6f", 40), 5u);
  // Block 2: the tag on "3b3a3e" with white text.
  const ui::View* tag = screen.driver.findByText("利好");
  ASSERT_NE(tag, nullptr);
  EXPECT_GT(nvNear(*bmp, nvOnScreen(tag), "3b3a3e", 2), 20u);
  EXPECT_GT(nvNear(*bmp, nvOnScreen(tag), "ffffff", 40), 3u);
  // The author tags in their colours, text and outline.
  EXPECT_GT(nvNear(*bmp, nvOnScreen(screen.driver.findByText("证券时报")), "de4332", 60), 10u);
  EXPECT_GT(nvNear(*bmp, nvOnScreen(screen.driver.findByText("研报")), "46a32d", 60), 5u);
  // Content ink in every content line.
  for (const auto& v : block1->subviews()) {
    // The number of content lines depends on the font, so the labels are walked and not counted.
    // The author's label is left out because its ink has another colour.
    auto* l = dynamic_cast<ui::Label*>(v.get());
    if (l && l->text() != "证券时报") {
      EXPECT_GT(nvNear(*bmp, nvOnScreen(l), "2E2E37", 60), 5u) << l->text();
    }
  }
  nvPng(screen.driver, "news_blocks");
}

TEST(NewsPictures, TheTipViews) {
  NvBundle bundle;
  uitest::Screen screen;
  const double s300 = 300;
  struct Case {
    std::shared_ptr<ui::View> view;
    const char* text;   // nullptr: none
    const char* colour;
    int tolerance;
    const char* png;
  } cases[] = {
      {ZListTipView(false, true, {0, 0, 375, s300}), "暂无数据", "f4ce46", 40, "news_tip_nodata"},
      {ZListTipView(true, false, {0, 0, 375, s300}), "加载失败,请稍后再尝试刷新", "66667a", 40, "news_tip_failed"},
      {ZListTipView(false, false, {0, 0, 375, s300}), nullptr, "3b3a3e", 2, "news_tip_loading"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.png);
    auto host = std::make_shared<ui::View>(cg::Rect(0, 64, 375, s300));
    host->addSubview(c.view);
    screen.window->addSubview(host);
    screen.driver.settle();
    auto bmp = screen.driver.renderScreen(1);
    cg::Rect area = nvOnScreen(host.get());
    // With a text the probe is narrowed to its label, so the colour can't come from elsewhere. The
    // loading view has none, so the whole host is searched for the spinner's colour.
    if (c.text) {
      const ui::View* label = screen.driver.findByText(c.text);
      ASSERT_NE(label, nullptr);
      area = nvOnScreen(label);
    }
    EXPECT_GT(nvNear(*bmp, area, c.colour, c.tolerance), 20u);
    if (auto none = std::dynamic_pointer_cast<TipNoDatasView>(c.view)) {
      // The picture shows: its gold badge among the grey.
      EXPECT_GT(nvNear(*bmp, nvOnScreen(none->imgV().get()), "f4ce46", 10), 100u);
    }
    nvPng(screen.driver, c.png);
    // Takes the case off the screen once its picture is written; otherwise the next search and
    // render would still meet it.
    host->removeFromSuperview();
  }

  // The family's two others on a dark ground: the framed box and the short failure line.
  auto ground = std::make_shared<ui::View>(cg::Rect(0, 64, 375, 200));
  // The box's text is white and would not stand out from a white ground.
  ground->setBackgroundColor(ColorWithHexString("3b3a3e"));
  auto box = std::make_shared<KLoadingTipView>(cg::Rect(120, 40, 140, 40));
  auto line = std::make_shared<RequestOverTimeTipView>(cg::Rect(0, 120, 375, 30));
  ground->addSubview(box);
  ground->addSubview(line);
  screen.window->addSubview(ground);
  screen.driver.settle();
  auto bmp = screen.driver.renderScreen(1);
  // The box is at y 40 in a ground that starts at 64, hence 104 on the screen. The area stops
  // short of its right and bottom edges (130 x 36 of 140 x 40), so the left and top sides of the
  // frame supply the count.
  EXPECT_GT(nvNear(*bmp, cg::Rect(120, 104, 130, 36), "f4ce46", 30), 100u);  // the frame
  EXPECT_GT(nvNear(*bmp, nvOnScreen(screen.driver.findByText("数据加载中...")), "ffffff", 40), 10u);
  EXPECT_GT(nvNear(*bmp, nvOnScreen(screen.driver.findByText("加载失败,请稍后刷新试试吧")), "66667a", 40), 10u);
  nvPng(screen.driver, "news_tip_family");
}

TEST(NewsPictures, APrompt) {
  uitest::Screen screen;
  auto page = std::make_shared<ui::View>(cg::Rect(0, 0, 375, 667));
  page->setBackgroundColor(ColorWithHexString("f4f4f6"));
  screen.window->addSubview(page);
  auto box = ZPrompt::showInfo("开始日期不能大于结束日期");
  screen.driver.advance(0.3);  // faded in, holding
  auto bmp = screen.driver.renderScreen(1);
  const cg::Rect r = nvOnScreen(box.get());
  // The rest of the box's area is left for the text and for the corners, which are rounded and let
  // the page show.
  EXPECT_GT(nvNear(*bmp, r, "3b3a3e", 3), static_cast<size_t>(r.width() * r.height() * 0.6));
  EXPECT_GT(nvNear(*bmp, nvOnScreen(box->subviews().at(0).get()), "ffffff", 40), 30u);
  EXPECT_NE(screen.driver.findByText("开始日期不能大于结束日期"), nullptr);
  nvPng(screen.driver, "news_prompt");
}

}  // namespace
