// The folder photo library: albums in order with their photos, filters, posters and
// pictures, refusal, saving as scripted, addresses, the bundle's demo albums; and the map
// view's plain drawing of its region, pins and the user's dot.
#include "AssetsLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Location.h"
#include "Photos.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "foundation/Bundle.h"
#include "graphics/Context.h"
#include "kvx_testing.h"
#include "ui/ImagePickerController.h"
#include "kvx_test_png.h"

namespace fs = std::filesystem;

namespace {

// A picture file of a colour and size in an album of the library folder.
void putPhoto(const std::string& album, const std::string& file, const cg::Color& colour, int w, int h) {
  const fs::path dir = fs::path(kits::AssetsLibrary::libraryFolder()) / album;
  fs::create_directories(dir);
  // At scale 1 a size of w by h gives that many pixels, which the picture sizes expected by the
  // tests are worked out from.
  cg::BitmapContext ctx(cg::Size(w, h), 1, true);
  ctx.setFillColor(colour);
  ctx.fillRect(cg::Rect(0, 0, w, h));
  // ASSERT_TRUE returns from this helper only: a failed write marks the test as failed but does
  // not stop it. The macro also needs the helper to stay void.
  ASSERT_TRUE(ctx.writePNG((dir / file).string()));
}

void putFile(const std::string& album, const std::string& file, const std::string& bytes) {
  const fs::path dir = fs::path(kits::AssetsLibrary::libraryFolder()) / album;
  fs::create_directories(dir);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the caller lists the library.
  std::ofstream(dir / file, std::ios::binary) << bytes;
}

// What one enumeration reported. The end and the error are kept apart, so a test can tell an empty
// library (ended, no groups) from a refused one (error, not ended), and both from a wait that ran
// out (neither).
struct Listing {
  std::vector<kits::AssetsGroupPtr> groups;
  bool ended = false;
  std::optional<kits::AssetError> error;
};

// Turns the asynchronous enumeration into a plain call. The blocks share ownership of the listing,
// so one that runs after the wait has given up still writes to live memory.
Listing enumerate(uint32_t types = kits::AssetsGroupAll) {
  auto library = std::make_shared<kits::AssetsLibrary>();
  auto out = std::make_shared<Listing>();
  library->enumerateGroupsWithTypes(
      types,
      [out](const kits::AssetsGroupPtr& g) {
        // The null group is the end marker and must stay out of the list, since the tests
        // dereference each group they find there.
        if (g)
          out->groups.push_back(g);
        else
          out->ended = true;
      },
      [out](const kits::AssetError& e) { out->error = e; });
  // The blocks arrive on the main queue, so the test has to run that queue while it waits; merely
  // sleeping here would let nothing arrive.
  gcd::runMainLoopUntil([&] { return out->ended || out->error; }, std::chrono::seconds(5));
  return *out;
}

// Points the bundle at an empty folder inside the test's home, so the albums a test sees are the
// ones it wrote itself. Tests that want demo albums add them under the fixture folder before the
// first enumeration.
class KitsAssetsLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    // No demo albums from a bundle unless a test gives one.
    fixture = kvx::testing::appHome() / "NoDemo.app";
    fs::create_directories(fixture);
    ::setenv("KVX_BUNDLE_DIR", fixture.c_str(), 1);
    // The reset follows the change of the variable, so that the bundle used from here on is the
    // fixture's; TearDown keeps the same order.
    ns::Bundle::resetForTests();
  }
  void TearDown() override {
    ::unsetenv("KVX_BUNDLE_DIR");
    ns::Bundle::resetForTests();
  }
  fs::path fixture;
};

// The files are written out of order on purpose: the order asserted below can then come only from
// the library's sorting, not from the order of creation.
TEST_F(KitsAssetsLibrary, AlbumsComeSavedPhotosFirstWithTheirAssetsInNameOrder) {
  putPhoto("旅行", "b.png", cg::Color::green(), 40, 30);
  putPhoto("旅行", "a.jpg.png", cg::Color::blue(), 40, 30);
  putPhoto(kits::kSavedPhotosAlbumName, "002.png", cg::Color::red(), 80, 40);
  putPhoto(kits::kSavedPhotosAlbumName, "001.png", cg::Color::blue(), 30, 60);
  // The bytes are no film, yet the file counts as a video: listing goes by the extension and does
  // not look inside.
  putFile(kits::kSavedPhotosAlbumName, "003.mp4", "not really a film");
  putFile(kits::kSavedPhotosAlbumName, "notes.txt", "no asset");
  // This one has a photo's extension, so it is the leading dot that keeps it out of the three
  // assets expected below.
  putFile(kits::kSavedPhotosAlbumName, ".hidden.png", "no asset");
  putPhoto("截屏", "x.png", cg::Color::white(), 10, 10);
  auto listing = enumerate();
  ASSERT_TRUE(listing.ended);
  ASSERT_EQ(listing.groups.size(), 3u);
  EXPECT_EQ(listing.groups[0]->name(), kits::kSavedPhotosAlbumName);
  EXPECT_EQ(listing.groups[1]->valueForProperty(kits::kAssetsGroupPropertyName).stringValue(), "截屏");
  EXPECT_EQ(listing.groups[2]->name(), "旅行");
  // The kind: the saved photos, then albums.
  EXPECT_EQ(listing.groups[0]->valueForProperty("ALAssetsGroupPropertyType").integerValue(), kits::AssetsGroupSavedPhotos);
  EXPECT_EQ(listing.groups[2]->type(), kits::AssetsGroupAlbum);
  EXPECT_TRUE(listing.groups[0]->valueForProperty("ALAssetsGroupPropertyOther").isNull());

  auto roll = listing.groups[0];
  auto all = roll->assets();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]->fileName(), "001.png");
  EXPECT_EQ(all[2]->type(), kits::kAssetTypeVideo);
  EXPECT_EQ(all[0]->type(), kits::kAssetTypePhoto);
  // The album's name stands in the address as it is, without percent escapes.
  EXPECT_EQ(all[0]->url(), std::string("assets-library://asset/") + kits::kSavedPhotosAlbumName + "/001.png");
  // Of the three assets two are photos and one is a video, so the counts under the two filters add
  // up to the whole. Each call replaces the filter set before.
  roll->setAssetsFilter(kits::AssetsFilter::AllPhotos);
  EXPECT_EQ(roll->numberOfAssets(), 2);
  roll->setAssetsFilter(kits::AssetsFilter::AllVideos);
  EXPECT_EQ(roll->numberOfAssets(), 1);
  roll->setAssetsFilter(kits::AssetsFilter::AllPhotos);
  // The poster is the newest photo's middle square.
  auto poster = roll->posterImage();
  ASSERT_TRUE(poster);
  EXPECT_EQ(poster->pixelWidth(), 120);
  EXPECT_EQ(poster->pixelHeight(), 120);
  // With the photo filter back on, the newest asset is 002.png, not the film. It is red and
  // 001.png is blue, so a strong red in the middle shows that the last photo was taken and not the
  // first.
  EXPECT_GT(poster->pixelAt(60, 60).r, 200);
}

TEST_F(KitsAssetsLibrary, EnumerationTakesTheGroupsOfTheKindsAsked) {
  putPhoto("旅行", "b.png", cg::Color::green(), 40, 30);
  putPhoto(kits::kSavedPhotosAlbumName, "001.png", cg::Color::blue(), 30, 60);
  struct Case {
    uint32_t types;
    std::vector<std::string> names;
  };
  // The types are a mask: album and event together (2 | 4 = 6) still find the one album, though
  // there is no event. A kind without groups, such as faces, gives an empty list.
  const std::vector<Case> cases = {
      {kits::AssetsGroupAll, {kits::kSavedPhotosAlbumName, "旅行"}},
      {kits::AssetsGroupSavedPhotos, {kits::kSavedPhotosAlbumName}},
      {kits::AssetsGroupAlbum | kits::AssetsGroupEvent, {"旅行"}},
      {kits::AssetsGroupFaces, {}},
  };
  for (const auto& c : cases) {
    auto listing = enumerate(c.types);
    // The end is reported even when no group matched, so callers can rely on it to finish their
    // work.
    EXPECT_TRUE(listing.ended) << c.types;
    std::vector<std::string> names;
    for (const auto& g : listing.groups) names.push_back(g->name());
    EXPECT_EQ(names, c.names) << c.types;
  }
}

TEST_F(KitsAssetsLibrary, TheSystemPickersLibraryListsThePhotosOfEveryAlbum) {
  putPhoto("旅行", "b.png", cg::Color::green(), 40, 30);
  putPhoto(kits::kSavedPhotosAlbumName, "001.png", cg::Color::blue(), 30, 60);
  putFile(kits::kSavedPhotosAlbumName, "002.mp4", "film");
  auto root = std::make_shared<ui::ViewController>();
  auto picker = std::make_shared<ui::ImagePickerController>();
  picker->sourceType = ui::ImagePickerSourceType::PhotoLibrary;
  picker->view();
  // Three assets were written but only two are offered: the film is left out.
  ASSERT_EQ(picker->photoButtons().size(), 2u);
  const int before = kits::PhotoAsset::decodeCountForTesting();
  // Button 1 is the second photo in library order, b.png of the second album, since the saved
  // photos come first.
  picker->pickLibraryPhoto(1);
  // The counter runs over all assets, so only the difference tells anything: picking decodes the
  // chosen file once, and no other.
  EXPECT_EQ(kits::PhotoAsset::decodeCountForTesting(), before + 1);
  // Refused: the picker says so and lists nothing.
  kits::PhotoLibrary::setAuthorizationStatusForTesting(kits::PhotoAuthorizationStatus::Denied);
  auto refused = std::make_shared<ui::ImagePickerController>();
  refused->view();
  EXPECT_TRUE(refused->photoButtons().empty());
  EXPECT_EQ(refused->noticeLabel()->text(), "此应用没有权限访问您的照片");
  // The status is static and outlives this test's objects, so it is put back for whatever runs
  // next.
  kits::PhotoLibrary::setAuthorizationStatusForTesting(kits::PhotoAuthorizationStatus::Authorized);
}

// The wide picture is scaled by 240 / 1000 = 0.24, which gives 240 x 120. The small one, 60 x 90,
// already fits in both limits and keeps its size.
TEST_F(KitsAssetsLibrary, PicturesKeepTheirRatioAndAreNeverEnlarged) {
  putPhoto("a", "wide.png", cg::Color::red(), 1000, 500);
  putPhoto("a", "small.png", cg::Color::red(), 60, 90);
  // The listing is a temporary that ends with this statement; the assets live on because assets()
  // returns its own vector of shared pointers. An empty library makes at(0) throw instead of
  // reading past the end.
  auto assets = enumerate().groups.at(0)->assets();
  ASSERT_EQ(assets.size(), 2u);
  // Name order puts small.png before wide.png, the reverse of the order they were written in.
  auto small = assets[0], wide = assets[1];
  auto thumb = wide->aspectRatioThumbnail();
  ASSERT_TRUE(thumb);
  EXPECT_EQ(thumb->pixelWidth(), 240);
  EXPECT_EQ(thumb->pixelHeight(), 120);
  auto full = wide->fullScreenImage();
  ASSERT_TRUE(full);
  // The screen's size is not fixed here, so only the 2:1 ratio is checked, with room for rounding
  // to whole pixels, and that the width does not exceed the file's 1000.
  EXPECT_NEAR(double(full->pixelWidth()) / full->pixelHeight(), 2.0, 0.01);
  EXPECT_LE(full->pixelWidth(), 1000);
  EXPECT_EQ(small->aspectRatioThumbnail()->pixelWidth(), 60);
  EXPECT_EQ(small->fullScreenImage()->pixelHeight(), 90);
}

TEST_F(KitsAssetsLibrary, BadFilesGiveNoPictureAndAVideoGetsAFrameOrAPlaceholder) {
  // The hex escape ends at the P, which is no hex digit, so the file begins like a PNG and then
  // fails to decode.
  putFile("a", "broken.png", "\x89PNG not at all");
  putFile("a", "clip.mov", "film");
  auto assets = enumerate().groups.at(0)->assets();
  // The broken file is still listed as an asset; that it holds no picture shows only when one is
  // asked for.
  ASSERT_EQ(assets.size(), 2u);
  EXPECT_FALSE(assets[0]->aspectRatioThumbnail());
  EXPECT_FALSE(assets[0]->fullScreenImage());
  auto placeholder = assets[1]->aspectRatioThumbnail();
  ASSERT_TRUE(placeholder);
  EXPECT_LT(placeholder->pixelAt(5, 5).r, 60);
  // The frame is set for the path after the placeholder was already drawn, and the same asset then
  // shows it: the earlier picture is not kept. At 64 x 48 the frame fits in the thumbnail's limit
  // and stays 64 wide.
  kits::MediaAsset::setFrameForTesting(assets[1]->path(), cg::Image::withColor(cg::Color::green(), {64, 48}));
  auto frame = assets[1]->aspectRatioThumbnail();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->pixelWidth(), 64);
  EXPECT_GT(frame->pixelAt(5, 5).g, 200);
}

TEST_F(KitsAssetsLibrary, ARefusedLibraryFailsInsteadOfListingNothing) {
  putPhoto("a", "p.png", cg::Color::red(), 4, 4);
  for (auto status : {kits::PhotoAuthorizationStatus::Denied, kits::PhotoAuthorizationStatus::Restricted}) {
    kits::PhotoLibrary::setAuthorizationStatusForTesting(status);
    auto listing = enumerate();
    // A refusal must not look like an empty library, so neither the end nor a group may arrive
    // beside the error.
    EXPECT_FALSE(listing.ended);
    EXPECT_TRUE(listing.groups.empty());
    ASSERT_TRUE(listing.error);
    EXPECT_EQ(listing.error->code, -3311);
  }
  kits::PhotoLibrary::setAuthorizationStatusForTesting(kits::PhotoAuthorizationStatus::Authorized);
  // The photo written at the start is found again, so the refusals hid it and did not remove it.
  EXPECT_EQ(enumerate().groups.size(), 1u);
  // No library folder at all: an empty library, not a failure.
  fs::remove_all(kits::AssetsLibrary::libraryFolder());
  auto empty = enumerate();
  EXPECT_TRUE(empty.ended);
  EXPECT_TRUE(empty.groups.empty());
}

// Each case differs from the successful first one in a single condition, so a failed save can be
// put down to that condition.
TEST_F(KitsAssetsLibrary, SavingWritesIntoTheSavedPhotosAlbumOrFailsAsScripted) {
  struct Case {
    const char* what;
    std::optional<kits::AssetError> scripted;
    kits::PhotoAuthorizationStatus status;
    bool picture;
    bool saved;
  };
  const Case cases[] = {
      {"saved", std::nullopt, kits::PhotoAuthorizationStatus::Authorized, true, true},
      {"scripted failure", kits::AssetError{-3301, "disk full"}, kits::PhotoAuthorizationStatus::Authorized, true, false},
      {"refused", std::nullopt, kits::PhotoAuthorizationStatus::Denied, true, false},
      {"no picture", std::nullopt, kits::PhotoAuthorizationStatus::Authorized, false, false},
  };
  for (const auto& c : cases) {
    // Starts the count of saved pictures at zero for each case, which is why 1 or 0 is expected
    // below and not a running total.
    kits::AssetsLibrary::resetForTesting();
    kits::AssetsLibrary::setSaveFailureForTesting(c.scripted);
    kits::PhotoLibrary::setAuthorizationStatusForTesting(c.status);
    bool done = false;
    std::string url;
    std::optional<kits::AssetError> error;
    // The library object is a temporary and is gone before the answer arrives, so saving must not
    // depend on the caller keeping it. The callback writes to locals of this round, and the loop
    // goes on only once it has run.
    std::make_shared<kits::AssetsLibrary>()->writeImageToSavedPhotosAlbum(
        c.picture ? cg::Image::withColor(cg::Color::red(), {8, 8}) : nullptr,
        [&](const std::string& u, const std::optional<kits::AssetError>& e) {
          done = true;
          url = u;
          error = e;
        });
    EXPECT_FALSE(done) << c.what << ": reported on the main queue, later";
    ASSERT_TRUE(gcd::runMainLoopUntil([&] { return done; }, std::chrono::seconds(5))) << c.what;
    EXPECT_EQ(!error, c.saved) << c.what;
    EXPECT_EQ(kits::AssetsLibrary::savedCountForTesting(), c.saved ? 1 : 0) << c.what;
    if (!c.saved) continue;
    auto path = kits::AssetsLibrary::pathForURL(url);
    ASSERT_TRUE(path) << url;
    auto back = cg::Image::fromFile(*path);
    ASSERT_TRUE(back);
    // PNG keeps colours exactly, so the red comes back at nearly full strength.
    EXPECT_GT(back->pixelAt(1, 1).r, 250);
    // The saved picture is an asset of the library now, found by its address too.
    EXPECT_TRUE(kits::PhotoLibrary::assetForURL(url));
  }
  kits::PhotoLibrary::setAuthorizationStatusForTesting(kits::PhotoAuthorizationStatus::Authorized);
  kits::AssetsLibrary::setSaveFailureForTesting(std::nullopt);
  // The older call reports only the error.
  std::optional<std::optional<kits::AssetError>> answer;
  kits::writeImageToSavedPhotosAlbum(cg::Image::withColor(cg::Color::blue(), {4, 4}),
                                     [&](const std::optional<kits::AssetError>& e) { answer = e; });
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return answer.has_value(); }, std::chrono::seconds(5)));
  // Two optionals are nested: the outer one tells that the callback ran, the inner one holds its
  // error. Success is an outer value with nothing inside.
  EXPECT_FALSE(*answer);
}

TEST_F(KitsAssetsLibrary, AddressesThatLeaveTheLibraryFindNothing) {
  putPhoto("a", "p.png", cg::Color::red(), 4, 4);
  // The good address comes first, to show that the album and file can be found and that the ones
  // below fail for their own form.
  EXPECT_TRUE(kits::AssetsLibrary::pathForURL("assets-library://asset/a/p.png"));
  // Covers steps upwards from inside an album and in place of one, an address without a file, a
  // file that is not there, another scheme and a name with a leading dot.
  for (const char* bad : {"assets-library://asset/a/../../x", "assets-library://asset/../a/p.png", "assets-library://asset/a",
                          "assets-library://asset/a/missing.png", "file:///etc/passwd", "assets-library://asset/a/.p.png"})
    EXPECT_FALSE(kits::AssetsLibrary::pathForURL(bad)) << bad;
  kits::AssetError e;
  // The lookup through PhotoLibrary refuses the same address, and fills in the error as well.
  EXPECT_FALSE(kits::PhotoLibrary::assetForURL("assets-library://asset/a/../../x", &e));
  EXPECT_EQ(e.code, -3304);
}

TEST_F(KitsAssetsLibrary, TheBundlesDemoAlbumsSeedALibraryThatWasNeverMade) {
  // The demo folder has to be in place before the first enumeration, because it is copied only
  // when the library folder does not exist yet.
  fs::create_directories(fixture / "DemoPhotos" / "相机胶卷");
  cg::BitmapContext ctx(cg::Size(8, 8), 1, true);
  ASSERT_TRUE(ctx.writePNG((fixture / "DemoPhotos" / "相机胶卷" / "1.png").string()));
  auto listing = enumerate();
  ASSERT_EQ(listing.groups.size(), 1u);
  EXPECT_EQ(listing.groups[0]->numberOfAssets(), 1);
  // A library that exists, even empty, is left as the user has it.
  fs::remove_all(kits::AssetsLibrary::libraryFolder() + "/相机胶卷");
  // Only the album was removed, so the library folder is still there and the demo pictures, still
  // in the bundle, are not copied again.
  EXPECT_TRUE(enumerate().groups.empty());
}

// ---- the map view's drawing ----

class PinAt : public kits::Annotation {
 public:
  PinAt(kits::Coordinate c, std::string t) : c_(c), t_(std::move(t)) {}
  kits::Coordinate coordinate() const override { return c_; }
  std::optional<std::string> title() const override { return t_; }

 private:
  kits::Coordinate c_;
  std::string t_;
};

TEST(KitsMapView, DrawsItsGroundAPinAtTheCentreOfTheRegionAndTheSelectedTitle) {
  auto map = std::make_shared<kits::MapView>(cg::Rect(0, 0, 300, 400));
  const kits::Coordinate here{31.2304, 121.4737};
  // Without a region there is nothing to project onto, so the answer is empty rather than a point
  // at the origin.
  EXPECT_FALSE(map->pointForCoordinate(here));
  map->setRegion({here, 250, 250}, false);
  auto p = map->pointForCoordinate(here);
  ASSERT_TRUE(p);
  // The region is centred on the place, so it falls on the middle of the 300 x 400 view.
  EXPECT_EQ(*p, cg::Point(150, 200));
  // North is up: a place further north lies higher.
  EXPECT_LT(map->pointForCoordinate({here.latitude + 0.0005, here.longitude})->y, 200);
  auto pin = std::make_shared<PinAt>(here, "人民广场");
  map->addAnnotation(pin);
  auto bmp = map->renderToBitmap(1);
  // Rendered at scale 1, pixels match the view's points. The pin's tip is at (150, 200), so this
  // looks 24 pixels above it, into the red head.
  const cg::Pixel head = bmp->pixelAt(150, 176);
  EXPECT_GT(head.r, 200);
  EXPECT_LT(head.g, 90);
  // No title box before the pin is selected; white under it once it is.
  EXPECT_LT(bmp->pixelAt(140, 134).b, 250);
  map->selectAnnotation(pin, false);
  // A bitmap is a snapshot, so the selection shows only in a new one.
  bmp = map->renderToBitmap(1);
  EXPECT_EQ(bmp->pixelAt(140, 134), (cg::Pixel{255, 255, 255, 255}));
  if (auto pngFile = kvx::testing::pngPath("kits_map_pin")) bmp->writePNG(*pngFile);
}

TEST(KitsMapView, TheUserDotShowsWhileTheUserLocationIsShown) {
  gcd::TestClockScope clock;
  auto map = std::make_shared<kits::MapView>(cg::Rect(0, 0, 200, 200));
  const kits::Coordinate here{30, 120};
  map->setRegion({here, 250, 250}, false);
  map->setShowsUserLocation(true);
  map->deliverUserLocationForTesting(here);
  // Runs what the delivery has put on the main queue before the map is drawn.
  gcd::drainMainQueue();
  // The user stands at the centre of the region, so the blue dot is looked for in the middle of
  // the 200 x 200 view.
  cg::Pixel dot = map->renderToBitmap(1)->pixelAt(100, 100);
  EXPECT_GT(dot.b, 200);
  EXPECT_LT(dot.r, 80);
  map->setShowsUserLocation(false);
  EXPECT_LT(map->renderToBitmap(1)->pixelAt(100, 100).b, 240);
}

}  // namespace
