// The layout blocks of the news cells, their heights against the built views, and the
// other ZCommon helpers.
#include "ZCommon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "KDWString.h"
#include "NewsTestSupport_test.h"
#include "graphics/Context.h"
#include "kits/WebImage.h"
#include "ui/Controls.h"
#include "ui/TestSupport_test.h"

namespace {

float zctWidth(const std::string& text, double height, double size) {
  return GetWidth_WithHeight(text, static_cast<float>(height), static_cast<float>(size));
}

std::vector<ui::Label*> zctLabels(ui::View& view) {
  std::vector<ui::Label*> out;
  for (const auto& v : view.subviews())
    if (auto* l = dynamic_cast<ui::Label*>(v.get())) out.push_back(l);
  return out;
}

ui::Label* zctLabelWithText(ui::View& view, const std::string& text) {
  for (auto* l : zctLabels(view))
    if (l->text() == text) return l;
  return nullptr;
}

ZNewsModelArray zctTopics(std::initializer_list<const char*> titles) {
  ZNewsModelArray out;
  for (const char* t : titles) {
    auto m = std::make_shared<ZNewsModel>();
    m->setTitle(std::string(t));
    out.push_back(m);
  }
  return out;
}

constexpr double kZctEps = 1e-6;

TEST(ZCommonBlock1, LayoutsAndHeights) {
  const double f = 14, s = 4;
  const std::string shortText = "短文本";
  const double tw = zctWidth(shortText, f + 2, f);
  const double aw = zctWidth("作者", f, f - 4) + 6;
  struct Case {
    std::string content, author;
    double width;
    double height;        // of the text block
    int labels;
    cg::Rect tag;         // the author tag's frame; width 0: none
  } cases[] = {
      // One line, the tag s(3) after the text.
      {shortText, "作者", 300, f, 2, {tw + 3, 0, aw, f + 0.5}},
      // No author: no tag, no gap; the one-line test is w >= tw.
      {shortText, "", std::ceil(tw), f, 1, {}},
      // The text fits but the tag does not: one wrapped line, the tag on a second one.
      {shortText, "作者", std::ceil(tw), (f + s) + f + 0.5, 2, {0, f + s, aw, f + 0.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content + "/" + c.author + "/" + std::to_string(c.width));
    double h = ZCommon::GetViewHeight_Content(c.content, c.author, c.width, f, s);
    EXPECT_NEAR(h, c.height, kZctEps);
    auto v = ZCommon::GetView_Content(c.content, c.author, c.width, f, s, cg::Color::black(), cg::Color::red());
    EXPECT_NEAR(v->frame().height(), h + 20, kZctEps);
    EXPECT_EQ(v->frame().width(), c.width);
    EXPECT_EQ(zctLabels(*v).size(), static_cast<size_t>(c.labels));
    if (c.tag.width() > 0) {
      ui::Label* tag = zctLabelWithText(*v, c.author);
      ASSERT_NE(tag, nullptr);
      EXPECT_PRED_FORMAT2(uitest::RectsNear, tag->frame(), c.tag);
      EXPECT_EQ(tag->layer()->borderWidth(), 0.5);
      EXPECT_EQ(tag->textAlignment(), cg::TextAlignment::Center);
    }
  }
}

TEST(ZCommonBlock1, WrappedTextAndWideCharacters) {
  const double f = 15, s = 5;
  const std::string text = "今日两市成交额再度突破万亿元，北向资金全天净流入";
  auto lines = ZCommon::WrapLines(text, 150, 150, static_cast<float>(f), static_cast<float>(f + 2));
  ASSERT_GE(lines.size(), 2u);
  size_t covered = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].begin, covered);
    covered = lines[i].end;
    EXPECT_LE(lines[i].width, 150.0);
    // The longest prefix: one more character would not fit.
    if (i + 1 < lines.size()) {
      std::string longer = text.substr(lines[i].begin, lines[i + 1].begin + 3 - lines[i].begin);
      EXPECT_GT(zctWidth(longer, f + 2, f), 150.0);
    }
  }
  EXPECT_EQ(covered, text.size());

  auto v = ZCommon::GetView_Content(text, "财经", 150, f, s, cg::Color::black(), cg::Color::red());
  double h = ZCommon::GetViewHeight_Content(text, "财经", 150, f, s);
  EXPECT_NEAR(v->frame().height(), h + 20, kZctEps);
  // Each content line is a label of the full width, one line apart.
  auto labels = zctLabels(*v);
  ASSERT_GE(labels.size(), lines.size() + 1);
  for (size_t k = 0; k < lines.size(); ++k) EXPECT_NEAR(labels[k]->frame().y(), k * (f + s), kZctEps);
  ui::Label* tag = zctLabelWithText(*v, "财经");
  ASSERT_NE(tag, nullptr);
  EXPECT_NEAR(h, tag->frame().y() + f + 0.5, kZctEps);

  // A character wider than the width still takes its own line, and the walk ends.
  auto narrow = ZCommon::WrapLines("宽字w", 3, 3, 14, 16);
  EXPECT_EQ(narrow.size(), 3u);
  EXPECT_NEAR(ZCommon::GetViewHeight_Content("宽字", "", 3, 14, 2), (14 + 2) + 14 + 0.5, kZctEps);
}

TEST(ZCommonBlock2, LayoutsAndHeights) {
  const double f = 14, s = 4, fs = f - 4;
  const double tagW = 6 + zctWidth("利好", f, fs);
  const double contentW = zctWidth("短讯", f, f);
  // One line: tag, gap, text, gap, author tags.
  auto one = ZCommon::GetView_Width(300, "利好", cg::Color::red(), "短讯", f, s, cg::Color::black(), {"甲", "i"},
                                    cg::Color::blue());
  EXPECT_NEAR(one->frame().height(), f, kZctEps);
  EXPECT_NEAR(ZCommon::GetViewHeight_Width(300, "利好", "短讯", f, s, {"甲", "i"}), f, kZctEps);
  ui::Label* tag = zctLabelWithText(*one, "利好");
  ASSERT_NE(tag, nullptr);
  EXPECT_NEAR(tag->frame().width(), tagW, kZctEps);
  EXPECT_EQ(tag->layer()->cornerRadius(), 1);
  ui::Label* content = zctLabelWithText(*one, "短讯");
  EXPECT_NEAR(content->frame().x(), tagW + 3, kZctEps);
  ui::Label* first = zctLabelWithText(*one, "甲");
  EXPECT_NEAR(first->frame().x(), tagW + 3 + contentW + 3, kZctEps);
  // An author narrower than the inner margin gets a square box.
  ui::Label* square = zctLabelWithText(*one, "i");
  ASSERT_NE(square, nullptr);
  EXPECT_NEAR(square->frame().width(), f, kZctEps);

  // No tag: the text starts at 0.
  auto bare = ZCommon::GetView_Width(300, "", cg::Color::red(), "短讯", f, s, cg::Color::black(), {},
                                     cg::Color::blue());
  EXPECT_EQ(zctLabels(*bare).size(), 1u);
  EXPECT_NEAR(zctLabelWithText(*bare, "短讯")->frame().x(), 0, kZctEps);

  // Wrapped: the first line after the tag, later ones from 0, authors after the last line,
  // one moving to a line of its own when it does not fit; the heights agree.
  const std::string text = "公司公告拟以自有资金回购股份用于员工持股计划";
  const std::vector<std::string> authors = {"研报", "机构调研", "公告"};
  for (double w : {120.0, 160.0, 200.0}) {
    SCOPED_TRACE(w);
    auto v = ZCommon::GetView_Width(w, "重磅", cg::Color::red(), text, f, s, cg::Color::black(), authors,
                                    cg::Color::blue());
    double h = ZCommon::GetViewHeight_Width(w, "重磅", text, f, s, authors);
    EXPECT_NEAR(v->frame().height(), h, kZctEps);
    auto labels = zctLabels(*v);
    double lowest = 0;
    for (auto* l : labels) {
      EXPECT_LE(l->frame().x() + l->frame().width(), w + 0.5) << l->text();
      lowest = std::max(lowest, l->frame().y());
    }
    EXPECT_NEAR(h, lowest + f + 0.5, kZctEps);
    EXPECT_NEAR(std::fmod(lowest, f + s), 0, kZctEps);
    // The second content line starts at 0.
    EXPECT_NEAR(labels[2]->frame().x(), 0, kZctEps);
  }
}

TEST(ZCommonBlock3, TopicRows) {
  const double rw = 375 - 30;
  struct Case {
    ZNewsModelArray topics;
    double height;
  } cases[] = {
      {{}, 21 + 15},
      {zctTopics({"新能源", "芯片"}), 21 + 15},
      {zctTopics({"新能源汽车产业链", "芯片国产化", "人工智能", "基因测序", "一带一路"}), -1},
  };
  for (const auto& c : cases) {
    auto v = ZCommon::GetView_SSZT_ZTArray(c.topics);
    double h = ZCommon::GetHeight_SSZT_ZTArray(c.topics);
    EXPECT_NEAR(v->frame().height(), h, kZctEps);
    EXPECT_NEAR(v->frame().width(), rw, kZctEps);
    if (c.height > 0) {
      EXPECT_NEAR(h, c.height, kZctEps);
    }
    auto* heading = dynamic_cast<ui::Label*>(v->viewWithTag(999));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), "所属主题:");
    EXPECT_PRED_FORMAT2(uitest::RectsNear, heading->frame(), cg::Rect(0, 0, 59, 21));
    // Tag 0 is every view's default tag: the chips are the labels after the heading.
    auto labels = zctLabels(*v);
    ASSERT_EQ(labels.size(), c.topics.size() + 1);
    double lastY = 0;
    for (size_t i = 0; i < c.topics.size(); ++i) {
      ui::Label* chip = labels[i + 1];
      EXPECT_EQ(chip->tag(), static_cast<int64_t>(i));
      EXPECT_EQ(chip->text(), *c.topics[i]->title());
      EXPECT_GE(chip->frame().x(), 59 - kZctEps);
      EXPECT_LE(chip->frame().maxX(), rw + kZctEps);
      EXPECT_NEAR(chip->frame().width(), zctWidth(chip->text(), 14, 12) + 10, kZctEps);
      lastY = chip->frame().y();
    }
    EXPECT_NEAR(h, 21 + lastY + 15, kZctEps);
  }
  // A tag wider than the rest of the row starts a new line at the heading's width, even
  // as the first one.
  auto wide = zctTopics({"一个很长很长很长很长很长很长很长很长很长很长的主题名称"});
  auto v = ZCommon::GetView_SSZT_ZTArray(wide);
  ui::View* chip = zctLabels(*v).at(1);
  EXPECT_NEAR(chip->frame().x(), 59, kZctEps);
  EXPECT_NEAR(chip->frame().y(), 21 + 6, kZctEps);
  EXPECT_NEAR(ZCommon::GetHeight_SSZT_ZTArray(wide), 21 + 27 + 15, kZctEps);
}

TEST(ZCommonBlock3, ScalesWithTheScreen) {
  dev::modifyFacts([](dev::DeviceFacts& f) { f.screenSize = {414, 736}; });
  ZFontSize::resetForTests();
  auto v = ZCommon::GetView_SSZT_ZTArray({});
  EXPECT_NEAR(v->frame().width(), 414 - 2 * 17, kZctEps);  // s(15) = 17
  EXPECT_NEAR(v->frame().height(), 23 + 17, kZctEps);      // s(21) + s(15)
}

TEST(ZCommonNames, CountriesAndIdentifiers) {
  struct Case {
    const char* key;
    const char* name;
  } cases[] = {{"indea", "印度"},   {"india", "未知国家"}, {"USA", "未知国家"}, {"usa", "美国"},
               {"taiwan", "台湾"},  {"new", "新西兰"},    {"", "未知国家"},     {"switzerland", "瑞士"}};
  for (const auto& c : cases) EXPECT_EQ(ZCommon::GetCountryForKey(c.key), c.name) << c.key;
  EXPECT_EQ(ZCommon::GetID_2_ID("T100", 41), "T100?type=41");
  EXPECT_EQ(ZCommon::GetID_2_ID("T100", -3), "T100?type=-3");
  EXPECT_EQ(ZCommon::GetID_1_ID("T100", "7"), "T100?type=7");
}

TEST(ZCommonImages, OrientationFix) {
  cg::BitmapContext ctx({2, 1}, 1, false);
  ctx.setFillColor(cg::Color::red());
  ctx.fillRect({0, 0, 1, 1});
  ctx.setFillColor(cg::Color::blue());
  ctx.fillRect({1, 0, 1, 1});
  auto stored = ctx.makeImage();
  EXPECT_EQ(ZCommon::fixOrientation(stored, 0), stored);  // upright already
  // Right: the picture turns a quarter clockwise, so its left column tops it.
  auto upright = ZCommon::fixOrientation(stored, 3);
  ASSERT_TRUE(upright);
  EXPECT_EQ(upright->size(), (cg::Size{1, 2}));
  EXPECT_GT(upright->pixelAt(0, 0).r, 200);
  EXPECT_GT(upright->pixelAt(0, 1).b, 200);
  auto turned = ZCommon::fixOrientation(stored, 1);  // down: half a turn
  EXPECT_GT(turned->pixelAt(0, 0).b, 200);
  EXPECT_GT(turned->pixelAt(1, 0).r, 200);
}

// The removal drops the picture of that key only.
TEST(ZCommonImages, RemovingACachedPicture) {
  kits::WebImage::resetForTesting();
  cg::BitmapContext ctx({1, 1}, 1, false);
  auto picture = ctx.makeImage();
  kits::WebImage::storeImage(picture, "http://img.example/a.png");
  kits::WebImage::storeImage(picture, "http://img.example/b.png");
  ZCommon::SDImageCache_removeImageForStr("http://img.example/a.png");
  EXPECT_FALSE(kits::WebImage::cachedImage("http://img.example/a.png"));
  EXPECT_EQ(kits::WebImage::cachedImage("http://img.example/b.png"), picture);
  ZCommon::SDImageCache_removeImageForStr("http://img.example/none.png");  // no such key: nothing
  ZCommon::SDImageCache_removeImageForStr("");
  EXPECT_EQ(kits::WebImage::cachedImage("http://img.example/b.png"), picture);
  kits::WebImage::resetForTesting();
}

TEST(ZCommonImages, ScreenshotOfEveryWindow) {
  uitest::Screen screen;
  auto red = std::make_shared<ui::View>(cg::Rect(100, 200, 50, 50));
  red->setBackgroundColor(cg::Color::red());
  screen.window->addSubview(red);
  auto png = ZCommon::dataWithScreenshotInPNGFormat();
  auto image = cg::Image::fromData(png);
  ASSERT_TRUE(image);
  // The screen's pixels (the picture of PNG bytes has scale 1).
  const double k = ui::Screen::mainScreen().scale();
  EXPECT_EQ(image->pixelWidth(), static_cast<int>(375 * k));
  EXPECT_EQ(image->pixelHeight(), static_cast<int>(667 * k));
  cg::Pixel p = image->pixelAt(static_cast<int>(125 * k), static_cast<int>(225 * k));
  EXPECT_GT(p.r, 200);
  EXPECT_LT(p.g, 50);
  cg::Pixel w = image->pixelAt(static_cast<int>(20 * k), static_cast<int>(20 * k));
  EXPECT_GT(w.g, 200);
  EXPECT_TRUE(ZCommon::imageWithScreenShot());
  // In landscape the picture's sides swap.
  ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
  auto side = cg::Image::fromData(ZCommon::dataWithScreenshotInPNGFormat());
  ASSERT_TRUE(side);
  EXPECT_EQ(side->pixelWidth(), static_cast<int>(667 * k));
  EXPECT_EQ(side->pixelHeight(), static_cast<int>(375 * k));
  ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
}

TEST(ZCommonGestures, RotatePinchAndPan) {
  uitest::Screen screen;
  auto card = std::make_shared<ui::View>(cg::Rect(100, 200, 150, 150));
  card->setBackgroundColor(cg::Color::red());
  screen.window->addSubview(card);
  ZCommon::addGestureRecognizerToView(*card);
  EXPECT_EQ(card->gestureRecognizers().size(), 3u);

  screen.driver.pan(card.get(), {30, 10});
  EXPECT_NEAR(card->center().x, 175 + 30, 1);
  EXPECT_NEAR(card->center().y, 275 + 10, 1);

  screen.driver.pinch(card.get(), 2);
  EXPECT_NEAR(card->transform().a, 2, 0.05);
  EXPECT_NEAR(card->transform().d, 2, 0.05);

  // A quarter turn of two fingers around the centre.
  card->setTransform(cg::AffineTransform());
  const cg::Point c = ui::TestDriver::screenCenter(card.get());
  auto a = screen.driver.touchDown({c.x - 40, c.y});
  auto b = screen.driver.touchDown({c.x + 40, c.y});
  for (int i = 1; i <= 10; ++i) {
    screen.driver.advance(0.03);
    const double t = std::numbers::pi / 2 * i / 10;
    screen.driver.touchesMove({{a, {c.x - 40 * std::cos(t), c.y - 40 * std::sin(t)}},
                               {b, {c.x + 40 * std::cos(t), c.y + 40 * std::sin(t)}}});
  }
  screen.driver.touchUp(a);
  screen.driver.touchUp(b);
  const auto m = card->transform();
  EXPECT_NEAR(std::atan2(m.b, m.a), std::numbers::pi / 2, 0.02);
}

}  // namespace
