#include "kvxUIImagePrivate.h"

#include <gtest/gtest.h>

#include "foundation/AppHome.h"
#include "kvxTestBundle.h"

namespace {

struct ImageLookup : ::testing::Test {
  kvx::testing::TestBundle bundle;
  ImageLookup() { cg::Image::resetCache(); }
  ~ImageLookup() override { cg::Image::resetCache(); }
  // A PNG of one colour and size at root/relative.
  static void png(const std::filesystem::path& path, const cg::Color& c, double w = 2) {
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(cg::Image::withColor(c, {w, w})->writePNG(path.string()));
  }
  static cg::Pixel pixel(const cg::ImagePtr& img) { return img ? img->pixelAt(0, 0) : cg::Pixel{}; }
};

const cg::Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

TEST_F(ImageLookup, BundlesInOrderAndThemeVariants) {
  png(bundle.root() / "kvx.bundle/image/btn_back.png", cg::Color::red());
  EXPECT_EQ(pixel(imageKvxNamed("btn_back")), kRed);
  // The configured bundle of the app comes before the fall-back bundle...
  png(bundle.root() / "kvx_iphone.bundle/image/btn_back@2x.png", cg::Color::green());
  EXPECT_EQ(pixel(imageKvxNamed("btn_back")), kGreen);
  // ...and the copy in the documents folder before both.
  png(std::filesystem::path(ns::documentsDirectory()) / "kvx_iphone.bundle/image/btn_back.9.png",
      cg::Color::blue());
  EXPECT_EQ(pixel(imageKvxNamed("btn_back")), kBlue);

  // The white theme prefers its own variant, then the plain names.
  kvxSetThemeIndex(1);
  // Bundles come first: a theme variant in a later bundle loses to a plain name.
  png(bundle.root() / "kvx.bundle/image/btn_back_1.png", cg::Color::green());
  EXPECT_EQ(pixel(imageKvxNamed("btn_back")), kBlue);
  png(std::filesystem::path(ns::documentsDirectory()) / "kvx_iphone.bundle/image/btn_back_1@2x.png",
      cg::Color::red());
  EXPECT_EQ(pixel(imageKvxNamed("btn_back")), kRed);
  EXPECT_EQ(pixel(imageKvxNamed("btn", "_back")), kRed);  // the suffix joins the base
  kvxSetThemeIndex(0);
  // Dark theme: no "_0" variant exists to be tried, the plain names win.
  png(bundle.root() / "kvx.bundle/image/btn_back_0.png", cg::Color::red());
  EXPECT_EQ(pixel(imageKvxNamed("btn_back")), kBlue);
}

TEST_F(ImageLookup, ExtensionsAndOwnImages) {
  png(bundle.root() / "kvx.bundle/image/icon.jpg.png", cg::Color::red());
  png(bundle.root() / "kvx.bundle/image/icon@2x.jpg", cg::Color::green());  // a PNG named .jpg decodes by signature
  EXPECT_EQ(pixel(imageKvxNamed("icon.jpg")), kGreen);
  // Not in any bundle: the app bundle's own images.
  png(bundle.root() / "logo.png", cg::Color::blue());
  EXPECT_EQ(pixel(imageKvxNamed("logo")), kBlue);
  png(bundle.root() / "only.9.gif.png", cg::Color::red());
  EXPECT_EQ(imageKvxNamed("nowhere"), nullptr);
  EXPECT_EQ(imageKvxNamed(""), nullptr);
  // Only a full stop: an empty base of type png.
  png(bundle.root() / "kvx.bundle/image/.png", cg::Color::green());
  EXPECT_EQ(pixel(imageKvxNamed(".png")), kGreen);
}

TEST_F(ImageLookup, DamagedFileInABundleFallsThroughToOwnImages) {
  bundle.write("kvx.bundle/image/broken.png", "not a picture");
  png(bundle.root() / "broken.png", cg::Color::blue());
  EXPECT_EQ(pixel(imageKvxNamed("broken")), kBlue);
}

TEST_F(ImageLookup, KeptAnswersFollowTheFolders) {
  // None found, asked twice: then made in the app bundle's own images.
  EXPECT_EQ(imageKvxNamed("later"), nullptr);
  EXPECT_EQ(imageKvxNamed("later"), nullptr);
  png(bundle.root() / "image/later.png", cg::Color::blue());
  EXPECT_EQ(pixel(imageKvxNamed("later")), kBlue);
  // Made in a bundle, it wins from then on; removed, the next lookup goes on to the next.
  png(bundle.root() / "kvx.bundle/image/later@2x.png", cg::Color::red());
  EXPECT_EQ(pixel(imageKvxNamed("later")), kRed);
  png(bundle.root() / "kvx.bundle/image/twice.png", cg::Color::green());
  EXPECT_EQ(pixel(imageKvxNamed("twice")), kGreen);
  std::filesystem::remove(bundle.root() / "kvx.bundle/image/later@2x.png");
  EXPECT_EQ(pixel(imageKvxNamed("later")), kBlue);
  // A file written over in place is read afresh.
  png(bundle.root() / "kvx.bundle/image/twice.png", cg::Color::red());
  EXPECT_EQ(pixel(imageKvxNamed("twice")), kRed);
  // The whole bundle gone, and a documents copy made later.
  std::filesystem::remove_all(bundle.root() / "kvx.bundle");
  EXPECT_EQ(imageKvxNamed("twice"), nullptr);
  png(std::filesystem::path(ns::documentsDirectory()) / "kvx_iphone.bundle/image/twice.png", cg::Color::green());
  EXPECT_EQ(pixel(imageKvxNamed("twice")), kGreen);
  // Names reaching into sub-folders are looked up each time.
  png(bundle.root() / "kvx_iphone.bundle/image/sub/deep.png", cg::Color::blue());
  EXPECT_EQ(pixel(imageKvxNamed("sub/deep")), kBlue);
}

TEST(kvxUIImagePrivate, ImageOfAColour) {
  auto img = kvxCreateImageWithColor(cg::Color(1, 0, 0, 1));
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->pixelWidth(), 1);
  EXPECT_EQ(img->scale(), 1);
  EXPECT_EQ(img->pixelAt(0, 0), kRed);
}

}  // namespace

namespace {

TEST(kvxUIImagePrivate, ShippedPictures) {
  ::setenv("KVX_BUNDLE_DIR", (std::string(KVX_SOURCE_DIR) + "/resources").c_str(), 1);
  ns::Bundle::resetForTests();
  kvxResetResourceCachesForTests();
  auto start = imageKvxNamed("Default.png");
  auto home = imageKvxNamed("kvxHomePage.png");
  ::unsetenv("KVX_BUNDLE_DIR");
  ns::Bundle::resetForTests();
  kvxResetResourceCachesForTests();
  ASSERT_NE(start, nullptr);
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(start->size(), (cg::Size{320, 480}));  // the launch picture, full screen
  EXPECT_EQ(home->size(), (cg::Size{64, 32}));
}

}  // namespace
