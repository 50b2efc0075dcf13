// The photo-select helper on the folder photo library: albums with photos only, in the
// library's order, nullptr when refused; an album's photos on the main queue; and the photo
// record's pictures made once for every reader, on any queue.
#include "JQIMPhotoSelectHelper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "JQIMPhotoModel.h"
#include "dispatch/Queue.h"
#include "foundation/Bundle.h"
#include "graphics/Context.h"
#include "kits/AssetsLibrary.h"
#include "kits/Photos.h"
#include "kvx_testing.h"

namespace fs = std::filesystem;

namespace {

// Writes a plain red PNG into the folder that stands for the album. A failed ASSERT leaves only
// this helper, so the calling test carries on without the picture.
void putPhoto(const std::string& album, const std::string& file, int w = 40, int h = 30) {
  const fs::path dir = fs::path(kits::AssetsLibrary::libraryFolder()) / album;
  fs::create_directories(dir);
  cg::BitmapContext ctx(cg::Size(w, h), 1, true);
  ctx.setFillColor(cg::Color::red());
  ctx.fillRect(cg::Rect(0, 0, w, h));
  ASSERT_TRUE(ctx.writePNG((dir / file).string()));
}

// The content is a short text and no real film, so the file counts as a video by its extension
// alone.
void putVideo(const std::string& album, const std::string& file) {
  const fs::path dir = fs::path(kits::AssetsLibrary::libraryFolder()) / album;
  fs::create_directories(dir);
  std::ofstream(dir / file) << "film";
}

// Lets each test see only the albums it writes itself. The helper is a member, so the groups and
// assets it hands out stay usable until the test ends.
class JQIMPhotoSelectHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A bundle without demo albums.
    const fs::path app = kvx::testing::appHome() / "NoDemo.app";
    fs::create_directories(app);
    ::setenv("KVX_BUNDLE_DIR", app.c_str(), 1);
    // Comes after the variable is set, so that the next bundle lookup uses the new folder.
    ns::Bundle::resetForTests();
  }
  void TearDown() override {
    ::unsetenv("KVX_BUNDLE_DIR");
    ns::Bundle::resetForTests();
  }
  // The albums answer, once it came.
  std::shared_ptr<std::vector<JQIMAlbumModelRef>> albums(int* calls = nullptr) {
    bool done = false;
    std::shared_ptr<std::vector<JQIMAlbumModelRef>> out;
    int n = 0;
    helper.getAlbumGroups([&](const std::shared_ptr<std::vector<JQIMAlbumModelRef>>& a) {
      done = true;
      ++n;
      out = a;
    });
    EXPECT_TRUE(gcd::runMainLoopUntil([&] { return done; }, std::chrono::seconds(5)));
    // Runs whatever is still queued, so that a second, unwanted answer would show up in the count.
    gcd::drainMainQueue();
    if (calls) *calls = n;
    return out;
  }
  JQIMPhotoSelectHelper helper;
};

TEST_F(JQIMPhotoSelectHelperTest, AlbumsWithPhotosComeOnceInTheLibrarysOrder) {
  putPhoto("相机胶卷", "1.png");
  putPhoto("相机胶卷", "2.png", 20, 20);
  putVideo("相机胶卷", "3.mp4");
  // An album with only a video and, below, an empty folder: both have a photo count of 0 and must
  // be left out.
  putVideo("视频", "v.mov");
  fs::create_directories(fs::path(kits::AssetsLibrary::libraryFolder()) / "空");
  putPhoto("截屏", "s.png");
  int calls = 0;
  auto list = albums(&calls);
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0]->albumName(), "相机胶卷");
  // The album holds three files, but the video is not counted.
  EXPECT_EQ((*list)[0]->photoCount(), 2);
  ASSERT_TRUE((*list)[0]->thumbImage());
  EXPECT_EQ((*list)[0]->albumGroup()->name(), "相机胶卷");
  EXPECT_EQ((*list)[1]->albumName(), "截屏");
  EXPECT_EQ((*list)[1]->photoCount(), 1);
  // Groups of every kind: the saved photos and an album.
  EXPECT_EQ((*list)[0]->albumGroup()->valueForProperty(kits::kAssetsGroupPropertyType).integerValue(),
            kits::AssetsGroupSavedPhotos);
  EXPECT_EQ((*list)[1]->albumGroup()->valueForProperty(kits::kAssetsGroupPropertyType).integerValue(),
            kits::AssetsGroupAlbum);
  // Listing decodes the posters only.
  EXPECT_EQ(kits::PhotoAsset::decodeCountForTesting(), 2);
}

TEST_F(JQIMPhotoSelectHelperTest, ARefusedLibraryAnswersNothingRatherThanAnEmptyList) {
  putPhoto("相机胶卷", "1.png");
  kits::PhotoLibrary::setAuthorizationStatusForTesting(kits::PhotoAuthorizationStatus::Denied);
  int calls = 0;
  EXPECT_EQ(albums(&calls), nullptr);
  EXPECT_EQ(calls, 1);
  // Access is back and the folder goes next: no albums must give a list that is empty but not
  // null, unlike the refusal above.
  kits::PhotoLibrary::setAuthorizationStatusForTesting(kits::PhotoAuthorizationStatus::Authorized);
  fs::remove_all(kits::AssetsLibrary::libraryFolder());
  auto none = albums();
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST_F(JQIMPhotoSelectHelperTest, AnAlbumsPhotosComeOnTheMainQueueInOrderWithoutVideos) {
  // Written in reverse, so the a, b order expected below cannot come from the order of creation.
  putPhoto("相机胶卷", "b.png");
  putPhoto("相机胶卷", "a.png");
  putVideo("相机胶卷", "c.mp4");
  auto list = albums();
  ASSERT_TRUE(list && !list->empty());
  std::vector<JQIMPhotoModelRef> photos;
  bool done = false;
  helper.getAllPhotos(list->front(), [&](const std::vector<JQIMPhotoModelRef>& p) {
    EXPECT_TRUE(gcd::isMainThread());
    photos = p;
    done = true;
  });
  // The answer needs the main queue, which does not run before the loop below, so the callback
  // cannot have fired inside the call.
  EXPECT_FALSE(done);
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return done; }, std::chrono::seconds(5)));
  ASSERT_EQ(photos.size(), 2u);
  EXPECT_EQ(photos[0]->asset()->fileName(), "a.png");
  EXPECT_EQ(photos[1]->asset()->fileName(), "b.png");
  EXPECT_FALSE(photos[0]->isSelected());
  EXPECT_FALSE(photos[0]->isVideoType());

  // An empty album (or none) still answers, with an empty list, on the main queue.
  for (const auto& album : {std::make_shared<JQIMAlbumModel>(), JQIMAlbumModelRef()}) {
    // The first pass uses a record without a group, the second no record at all; the helper treats
    // both as a null group.
    done = false;
    // A leftover entry, so that the check for an empty list passes only if the callback really
    // replaced the vector.
    photos.push_back(nullptr);
    helper.getAllPhotos(album, [&](const std::vector<JQIMPhotoModelRef>& p) {
      photos = p;
      done = true;
    });
    ASSERT_TRUE(gcd::runMainLoopUntil([&] { return done; }, std::chrono::seconds(5)));
    EXPECT_TRUE(photos.empty());
  }
}

TEST_F(JQIMPhotoSelectHelperTest, APhotosPicturesAreMadeOnceForEveryReaderOnAnyQueue) {
  putPhoto("相机胶卷", "1.png", 800, 400);
  putVideo("相机胶卷", "2.mov");
  auto group = albums()->front()->albumGroup();
  // Replaces the photos-only filter that the listing left on this group; otherwise the video would
  // be missing from the assets.
  group->setAssetsFilter(kits::AssetsFilter::AllAssets);
  auto assets = group->assets();
  ASSERT_EQ(assets.size(), 2u);
  // A baseline, because listing the albums has already decoded the poster.
  const int before = kits::PhotoAsset::decodeCountForTesting();
  auto photo = std::make_shared<JQIMPhotoModel>(assets[0]);
  // The hand-over, a preview page and a grid cell may all read at once.
  std::vector<std::thread> readers;
  std::vector<cg::ImagePtr> thumbs(8), origins(8);
  // A starting gate: each thread adds itself and spins until all eight have arrived, which makes
  // the first reads overlap.
  std::atomic<int> go{0};
  for (size_t i = 0; i < 8; ++i)
    readers.emplace_back([&, i] {
      ++go;
      while (go.load() < 8) std::this_thread::yield();
      thumbs[i] = photo->thumbImage();
      origins[i] = photo->originImage();
    });
  for (auto& t : readers) t.join();
  ASSERT_TRUE(thumbs[0]);
  ASSERT_TRUE(origins[0]);
  for (size_t i = 1; i < 8; ++i) {
    // Compares pointers: every reader must get the same image object, not just an equal picture.
    EXPECT_EQ(thumbs[i], thumbs[0]);
    EXPECT_EQ(origins[i], origins[0]);
  }
  // One decode for the thumbnail and one for the full-screen picture; without the cache the eight
  // readers would cause sixteen.
  EXPECT_EQ(kits::PhotoAsset::decodeCountForTesting() - before, 2);
  // The source is 800 wide, so this shows that the thumbnail is a reduced picture.
  EXPECT_EQ(thumbs[0]->pixelWidth(), 240);
  // A picture set replaces the one made.
  auto mine = cg::Image::withColor(cg::Color::blue(), {3, 3});
  photo->setThumbImage(mine);
  EXPECT_EQ(photo->thumbImage(), mine);
  // The video flag comes from the asset.
  EXPECT_TRUE(JQIMPhotoModel(assets[1]).isVideoType());
  // Without an asset the photo is no video and has no thumbnail, and neither read may crash.
  EXPECT_FALSE(JQIMPhotoModel().isVideoType());
  EXPECT_FALSE(JQIMPhotoModel().thumbImage());
}

TEST(JQIMPhotoArrayTest, RemovesWhatAnotherListHoldsEvenItself) {
  auto a = std::make_shared<JQIMPhotoModel>(), b = std::make_shared<JQIMPhotoModel>(), c = std::make_shared<JQIMPhotoModel>();
  JQIMPhotoArray list;
  list.items = {a, b, c};
  JQIMPhotoArray gone;
  // In another order than in the list, which must not matter: only b is left.
  gone.items = {c, a};
  list.removeObjectsInArray(gone);
  EXPECT_EQ(list.items, (std::vector<JQIMPhotoModelRef>{b}));
  // The list is its own argument here. The method's copy keeps the search off the vector that is
  // being erased from.
  list.removeObjectsInArray(list);
  EXPECT_EQ(list.count(), 0u);
  auto shared = std::make_shared<JQIMPhotoArray>();
  EXPECT_EQ(JQIMPhotoArray::from(ns::Value(shared)), shared);
  EXPECT_EQ(JQIMPhotoArray::from(ns::Value("text")), nullptr);
}

}  // namespace
