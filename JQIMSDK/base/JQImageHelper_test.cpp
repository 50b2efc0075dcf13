#include "JQImageHelper.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "JQFileHelper.h"
#include "JQTestBundle.h"
#include "JQUIHelper.h"
#include "device/Device.h"
#include "ui/Controls.h"
#include "ui/View.h"

namespace {

namespace fs = std::filesystem;

bool near(const cg::Pixel& p, int r, int g, int b) {
  return std::abs(p.r - r) < 8 && std::abs(p.g - g) < 8 && std::abs(p.b - b) < 8;
}

// A stored picture of 2 x 1 pixels: red on the left, blue on the right.
cg::ImagePtr redBlue() {
  cg::BitmapContext ctx({2, 1}, 1, false);
  ctx.setFillColor(cg::Color::red());
  ctx.fillRect({{0, 0}, {1, 1}});
  ctx.setFillColor(cg::Color::blue());
  ctx.fillRect({{1, 0}, {1, 1}});
  return ctx.makeImage();
}

TEST(JQImageHelper, UprightCopies) {
  auto img = redBlue();
  EXPECT_EQ(JQImageHelper::fixOrientation(img, JQImageOrientationUp), img);
  struct Case {
    int32_t o;
    int w, h;
    int firstX, firstY;  // where the red pixel lands
  } cases[] = {{JQImageOrientationDown, 2, 1, 1, 0},         {JQImageOrientationUpMirrored, 2, 1, 1, 0},
               {JQImageOrientationDownMirrored, 2, 1, 0, 0}, {JQImageOrientationRight, 1, 2, 0, 0},
               {JQImageOrientationLeft, 1, 2, 0, 1},         {JQImageOrientationRightMirrored, 1, 2, 0, 1},
               {JQImageOrientationLeftMirrored, 1, 2, 0, 0}};
  for (const auto& c : cases) {
    auto up = JQImageHelper::fixOrientation(img, c.o);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->pixelWidth(), c.w) << c.o;
    EXPECT_EQ(up->pixelHeight(), c.h) << c.o;
    EXPECT_TRUE(near(up->pixelAt(c.firstX, c.firstY), 255, 0, 0)) << c.o;
  }
}

TEST(JQImageHelper, FillKeepsProportionsOrStretches) {
  auto img = cg::Image::withColor(cg::Color::red(), {200, 100});
  auto kept = JQImageHelper::imageByImage(img, {50, 50}, true);
  EXPECT_EQ(kept->size().width, 50);
  EXPECT_EQ(kept->pixelAt(25, 5).a, 0);     // above the drawn band (y 12.5 to 37.5)
  EXPECT_TRUE(near(kept->pixelAt(25, 25), 255, 0, 0));
  auto stretched = JQImageHelper::imageByImage(img, {50, 50}, false);
  EXPECT_TRUE(near(stretched->pixelAt(25, 5), 255, 0, 0));
  EXPECT_FALSE(JQImageHelper::imageByImage(nullptr, {1, 1}));
}

TEST(JQImageHelper, GreyColourAndRoundedImages) {
  auto grey = JQImageHelper::grayImage(cg::Image::withColor(cg::Color::red(), {4, 4}));
  auto p = grey->pixelAt(1, 1);
  EXPECT_EQ(p.r, p.g);
  EXPECT_EQ(p.g, p.b);
  EXPECT_EQ(p.a, 255);
  auto round = JQImageHelper::roundRectImageByColor(cg::Color::green(), {20.7, 10.2});
  EXPECT_EQ(round->pixelWidth(), 20);
  EXPECT_LT(round->pixelAt(0, 0).a, 128);  // the corner is cut
  EXPECT_EQ(round->pixelAt(10, 5).a, 255);
  auto bits = JQImageHelper::bitmapFromImage(cg::Image::withColor(cg::Color::blue(), {3, 2}));
  ASSERT_TRUE(bits);
  EXPECT_EQ(bits->size(), 3u * 2 * 4);
  EXPECT_FALSE(JQImageHelper::bitmapFromImage(nullptr));
}

TEST(JQImageHelper, ImagesByNameInBundleFolders) {
  JQTestBundle testBundle;
  cg::Image::resetCache();
  std::string bundle = JQFileHelper::bundleFolder();
  ASSERT_EQ(fs::path(bundle), testBundle.dir);
  fs::create_directories(bundle + "/Extra.bundle/images");
  ASSERT_TRUE(cg::Image::withColor(cg::Color::red(), {3, 3})->writePNG(bundle + "/Extra.bundle/images/Logo@2x.png"));
  auto found = JQImageHelper::imageByName("Logo@2x");
  ASSERT_TRUE(found);
  EXPECT_TRUE(JQImageHelper::imageByName("Logo.png", bundle + "/Extra.bundle"));
  EXPECT_FALSE(JQImageHelper::imageByName("logo", bundle + "/Extra.bundle"));  // exact case
  EXPECT_FALSE(JQImageHelper::imageByName(""));
  EXPECT_FALSE(JQImageHelper::imageByName("none"));
  // The folder as written, with a trailing slash or a "." in it, and a link known by the
  // name of the file it leads to, not its own.
  fs::create_directories(bundle + "/Extra.bundle/links/deeper");
  ASSERT_TRUE(
      cg::Image::withColor(cg::Color::blue(), {2, 2})->writePNG(bundle + "/Extra.bundle/links/deeper/Deep.png"));
  fs::create_symlink("../images/Logo@2x.png", bundle + "/Extra.bundle/links/Alias.png");
  struct Case {
    const char* name;
    std::string folder;
    bool found;
  };
  const Case cases[] = {
      {"Deep", bundle + "/Extra.bundle", true},         {"Deep", bundle + "/Extra.bundle/", true},
      {"Deep.png", bundle + "/./Extra.bundle", true},   {"Deep", bundle + "/Extra.bundle/links/deeper", true},
      {"Alias", bundle + "/Extra.bundle/links", false}, {"Logo", bundle + "/Extra.bundle/links", true},
      {"deep", bundle + "/Extra.bundle", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JQImageHelper::imageByName(c.name, c.folder) != nullptr, c.found) << c.name << " in " << c.folder;
}

TEST(JQImageHelper, LaunchImageByScreen) {
  dev::modifyFacts([](dev::DeviceFacts& f) {
    f.screenSize = {375, 667};
    f.screenScale = 2;
  });
  EXPECT_EQ(JQImageHelper::launchImageSuffix(1), "-800-667h@2x.png");
  dev::modifyFacts([](dev::DeviceFacts& f) {
    f.screenSize = {414, 736};
    f.screenScale = 3;
  });
  EXPECT_EQ(JQImageHelper::launchImageSuffix(3), "-800-Landscape-736h@3x.png");
  EXPECT_EQ(JQImageHelper::launchImageSuffix(1), "-800-Portrait-736h@3x.png");
  dev::modifyFacts([](dev::DeviceFacts& f) { f.screenSize = {500, 500}; });
  EXPECT_EQ(JQImageHelper::launchImageSuffix(1), "");
}

TEST(JQImageHelper, SnapshotOfAView) {
  dev::modifyFacts([](dev::DeviceFacts& f) { f.systemVersion = "6.0"; });
  auto v = std::make_shared<ui::View>(cg::Rect{0, 0, 10, 10});
  v->setBackgroundColor(cg::Color::red());
  auto img = JQImageHelper::imageByView(v);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->size().width, 10);
  EXPECT_TRUE(near(img->pixelAt(img->pixelWidth() / 2, img->pixelHeight() / 2), 255, 0, 0));
}

TEST(JQUIHelper, HexColours) {
  auto orange = JQUIHelper::colorWithHexString(" #ff8800 ");
  EXPECT_EQ(std::lround(orange.r * 255), 255);
  EXPECT_EQ(std::lround(orange.g * 255), 136);
  EXPECT_EQ(orange.b, 0);
  EXPECT_EQ(orange.a, 1);
  EXPECT_EQ(JQUIHelper::colorWithHexString("#FFF"), cg::Color::clear());
  EXPECT_EQ(JQUIHelper::colorWithHexString("#80FF8800"), cg::Color::clear());
  auto odd = JQUIHelper::colorWithHexString("0x#12ZZ34");
  EXPECT_EQ(std::lround(odd.r * 255), 0x12);
  EXPECT_EQ(odd.g, 0);
  EXPECT_EQ(std::lround(odd.b * 255), 0x34);
  EXPECT_EQ(JQUIHelper::colorWithRed(255, 0, 51), cg::Color(1, 0, 0.2));
}

TEST(JQUIHelper, FittingAndDragging) {
  auto fit = JQUIHelper::fitSouceSize({200, 100}, {50, 50});
  EXPECT_EQ(fit.width, 50);
  EXPECT_EQ(fit.height, 25);
  auto parent = std::make_shared<ui::View>(cg::Rect{0, 0, 100, 100});
  auto child = std::make_shared<ui::View>(cg::Rect{40, 40, 20, 20});
  parent->addSubview(child);
  JQUIHelper::moveView(*child, {0, 0}, {500, -10});
  EXPECT_EQ(child->center().x, 90);
  EXPECT_EQ(child->center().y, 40);
  JQUIHelper::moveView(*child, {0, 0}, {-1000, -1000});
  EXPECT_EQ(child->frame().origin.x, 0);
  EXPECT_EQ(child->frame().origin.y, 0);
}

TEST(JQUIHelper, Looks) {
  JQUIHelper::setAllUISegmentControlAppearance(cg::Color::red(), cg::Color::white(), cg::Color::white(),
                                               cg::Color::black());
  const auto& look = JQUIHelper::segmentControlLook();
  ASSERT_TRUE(look.selectedBackground);
  EXPECT_EQ(look.selectedBackground->size().height, 29);
  EXPECT_EQ(look.normalTitle->foregroundColor, cg::Color::black());
  JQUIHelper::resetAllUISegmentControlAppearance();
  EXPECT_FALSE(JQUIHelper::segmentControlLook().selectedBackground);
  auto seg = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"a", "b"});
  JQUIHelper::setUISegmentControlAppearance(*seg, cg::Color::red(), cg::Color::white(), cg::Color::white(),
                                            cg::Color::black());
  EXPECT_TRUE(JQUIHelper::segmentControlLook(*seg));
  dev::modifyFacts([](dev::DeviceFacts& f) { f.systemVersion = "10.0"; });
  JQUIHelper::setUINavigationBarAppearance(cg::Color::blue(), 18);
  EXPECT_EQ(JQUIHelper::navigationBarLook().background->size().height, 50);
  EXPECT_EQ(JQUIHelper::navigationBarLook().titleText.font->pointSize(), 18);
}

}  // namespace
