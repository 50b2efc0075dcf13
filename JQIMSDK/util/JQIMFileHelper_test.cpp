/*
 * Checks the file service against the real documents folder, a loopback HTTP server and the test
 * settings of the media and photo library kits. Tests put files below the documents folder, call
 * the helper, then look at the disk as well as at the returned value. The cache tests store a
 * login name first, since the cache folder is derived from it, and the first of them starts by
 * expecting that none is stored. Calls that answer by callback are followed by a run of the main
 * loop or a drain of the queues, because the callbacks write to locals of the test.
 */
#include "JQIMFileHelper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "JQIMCacheHelper.h"
#include "foundation/AppHome.h"
#include "foundation/FileManager.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "kits/Photos.h"
#include "net/TestServers.h"

namespace {

// Runs every queue dry: the test clock's advance returns once no block of any queue is
// pending or running and the main queue is empty, so a callback that has not come by then
// was never queued.
void fileHelperDrainQueues() {
  gcd::TestClockScope clock;
  clock.advance(std::chrono::seconds(0));
}

namespace fs = std::filesystem;

std::string docs() { return ns::documentsDirectory(); }
// The stream is a temporary, so the text is on disk when the call returns. Opening truncates, so a
// second put on the same path replaces the content; the move and remote size tests rely on that.
void put(const std::string& p, const std::string& text) {
  fs::create_directories(fs::path(p).parent_path());
  std::ofstream(p) << text;
}

TEST(JQIMFileHelper, DocumentSubfolders) {
  EXPECT_EQ(JQIMFileHelper::documentDirectorySubpath(""), docs());
  auto im = JQIMFileHelper::documentDirectorySubpath("/im");
  ASSERT_TRUE(im);
  EXPECT_TRUE(fs::is_directory(*im));
  // A plain file already holds the name, so no folder can be made there and the answer is nullopt.
  put(docs() + "/plain", "x");
  EXPECT_EQ(JQIMFileHelper::documentDirectorySubpath("plain"), std::nullopt);
  // The leading slash does not make the path absolute; ".." would still climb above the documents
  // folder. The next check proves that the refusal comes before anything is created.
  EXPECT_EQ(JQIMFileHelper::documentDirectorySubpath("/../outside"), std::nullopt);
  EXPECT_FALSE(fs::exists(fs::path(docs()).parent_path() / "outside"));
}

TEST(JQIMFileHelper, CreatDir) {
  std::string base = docs() + "/x";
  // The last component counts as a file name: "y" is made, "z.txt" is not.
  EXPECT_TRUE(JQIMFileHelper::creatDir(base + "/y/z.txt"));
  EXPECT_TRUE(fs::is_directory(base + "/y"));
  EXPECT_FALSE(fs::exists(base + "/y/z.txt"));
  // With a trailing slash the file name is empty, so "w" itself is the folder to make.
  EXPECT_TRUE(JQIMFileHelper::creatDir(base + "/w/"));
  EXPECT_TRUE(fs::is_directory(base + "/w"));
  // A bare name has no folder part, which is a failure, unlike the absent path below.
  EXPECT_FALSE(JQIMFileHelper::creatDir(std::string("z.txt")));
  EXPECT_TRUE(JQIMFileHelper::creatDir(std::nullopt));
}

TEST(JQIMFileHelper, ExistenceAndSizes) {
  std::string missing = docs() + "/m/n/file.bin";
  // The false answer has a side effect that callers use: the folder is ready, so creatFile can
  // write there straight away.
  EXPECT_FALSE(JQIMFileHelper::fileIsExist(missing));
  EXPECT_TRUE(fs::is_directory(docs() + "/m/n"));
  ASSERT_TRUE(JQIMFileHelper::creatFile(missing, ns::Data(100, 'a')));
  EXPECT_TRUE(JQIMFileHelper::fileIsExist(missing, 100));
  EXPECT_FALSE(JQIMFileHelper::fileIsExist(missing, 101));
  EXPECT_EQ(JQIMFileHelper::localFileSize(missing), 100);
  // A missing file reports 0, the same as an empty one, so the size alone does not tell them
  // apart.
  EXPECT_EQ(JQIMFileHelper::localFileSize(docs() + "/none"), 0);
}

// Units step by 1024 and the magnitude picks the unit while the sign stays: 1023 is still bytes,
// 1536 / 1024 gives 1.50KB, -2048 gives -2.00KB. TB is the last unit, so 1024 TB does not roll
// over.
TEST(JQIMFileHelper, SizeTexts) {
  struct Case {
    double n;
    const char* text;
  } cases[] = {{0, "0.00Bytes"},         {1023, "1023.00Bytes"}, {1536, "1.50KB"},
               {-2048, "-2.00KB"},       {1048576, "1.00MB"},    {1099511627776.0 * 1024, "1024.00TB"}};
  for (const auto& c : cases) EXPECT_EQ(JQIMFileHelper::sizeformat(c.n), c.text) << c.n;
}

TEST(JQIMFileHelper, CacheFolderOfTheLoginUserIsOneSafeComponent) {
  EXPECT_EQ(JQIMFileHelper::imCacheFolder(), std::nullopt);
  // Each "/" becomes "_", so "../../evil" turns into the single component ".._.._evil" and the
  // folder stays directly below "im".
  JQIMCacheHelper::setValue("../../evil", kJQIMUserNameKey);
  auto folder = JQIMFileHelper::imCacheFolder();
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, docs() + "/im/.._.._evil");
  JQIMCacheHelper::setValue("alice", kJQIMUserNameKey);
  EXPECT_EQ(JQIMFileHelper::imCacheFolder(), docs() + "/im/alice");
  EXPECT_EQ(JQIMFileHelper::cacheFilePath("images", "../../x.jpg"), docs() + "/im/alice/images/.._.._x.jpg");
  EXPECT_EQ(JQIMFileHelper::getCacheFileUrl("JQIMUserDataBase.sqlite"), docs() + "/im/alice/JQIMUserDataBase.sqlite");
  // A relative path is not rewritten like a peer's file name, it is checked: this one resolves to
  // "im/bob", outside alice's folder, and is refused.
  EXPECT_EQ(JQIMFileHelper::getCacheFileUrl("../bob/JQIMUserDataBase.sqlite"), std::nullopt);
}

TEST(JQIMFileHelper, MoveIntoTheCache) {
  JQIMCacheHelper::setValue("alice", kJQIMUserNameKey);
  std::string src = docs() + "/picked.mp4";
  put(src, "video");
  // The name may hold a sub-folder here; "video" is kept as a folder and not folded into the file
  // name.
  auto dest = JQIMFileHelper::moveFile(src, "video/video1.mp4");
  ASSERT_TRUE(dest);
  EXPECT_EQ(*dest, docs() + "/im/alice/video/video1.mp4");
  EXPECT_FALSE(fs::exists(src));
  // The first move took the source away, so it is written again. The second move meets the file
  // already at the destination and must leave this source for the caller.
  put(src, "again");
  EXPECT_EQ(JQIMFileHelper::moveFile(src, "video/video1.mp4"), std::nullopt);
  EXPECT_TRUE(fs::exists(src));
  // From "im/alice" three steps up lead past "im" and the documents folder itself, so the target
  // would lie beside the documents folder.
  EXPECT_EQ(JQIMFileHelper::moveFile(src, "../../../escaped.mp4"), std::nullopt);
  EXPECT_TRUE(fs::exists(src));
}

TEST(JQIMFileHelper, CopyKeepsAnExistingDestination) {
  std::string a = docs() + "/a.txt", b = docs() + "/b.txt";
  put(a, "new");
  put(b, "old");
  // True means that the destination exists, not that it holds the source's content: "b.txt" still
  // reads "old".
  EXPECT_TRUE(JQIMFileHelper::copyFile(a, b));
  EXPECT_EQ(ns::readFileText(b), "old");
  EXPECT_TRUE(JQIMFileHelper::copyFile(a, docs() + "/c.txt"));
  EXPECT_EQ(ns::readFileText(docs() + "/c.txt"), "new");
  EXPECT_FALSE(JQIMFileHelper::copyFile(docs() + "/none", docs() + "/d.txt"));
}

TEST(JQIMFileHelper, ExcludeFromBackup) {
  auto im = JQIMFileHelper::documentDirectorySubpath("/im");
  ASSERT_TRUE(im);
  EXPECT_TRUE(JQIMFileHelper::addSkipBackupAttributeToItemAtURL(*im));
  EXPECT_FALSE(JQIMFileHelper::addSkipBackupAttributeToItemAtURL(docs() + "/none"));
}

}  // namespace

namespace {

// A loopback HTTP server that answers every request with the given head.
std::unique_ptr<net::testing::LoopbackServer> headServer(std::string head) {
  // The returned object must be kept for as long as requests are made. The head is captured by
  // value, so the caller's string may go.
  return std::make_unique<net::testing::LoopbackServer>([head](int fd) mutable {
    std::string req;
    char buf[4096];
    // A request can arrive in several pieces, so reading goes on until the blank line that ends
    // the headers.
    while (req.find("\r\n\r\n") == std::string::npos && net::testing::waitReadable(fd, 5000)) {
      ssize_t k = ::recv(fd, buf, sizeof buf, 0);
      if (k <= 0) return;
      req.append(buf, static_cast<size_t>(k));
    }
    // Any method but HEAD gets a 405 with length 0, so a size query that sent GET could not yield
    // the expected 1234.
    if (req.rfind("HEAD ", 0) != 0) head = "HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n";
    net::testing::sendAll(fd, head);
  });
}

}  // namespace

TEST(JQIMFileHelper, RemoteSizeFromAHeadRequest) {
  auto server = headServer("HTTP/1.1 200 OK\r\nContent-Length: 1234\r\nConnection: close\r\n\r\n");
  std::string url = "http://127.0.0.1:" + std::to_string(server->port()) + "/f.bin";
  EXPECT_EQ(JQIMFileHelper::fileSizeWithURL(url), 1234);

  std::optional<int64_t> async;
  JQIMFileHelper::fileSizeWithURL(url, [&](int64_t n) {
    EXPECT_TRUE(gcd::isMainThread());
    async = n;
  });
  // The callback is queued on the main queue, which this thread serves, so the loop has to run
  // here for the value to arrive.
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return async.has_value(); }, std::chrono::seconds(10)));
  EXPECT_EQ(*async, 1234);

  std::string local = docs() + "/dl/f.bin";
  EXPECT_FALSE(JQIMFileHelper::fileIsExist(local, url));
  EXPECT_TRUE(fs::is_directory(docs() + "/dl"));
  // 1000 of the announced 1234 bytes count as not existing; at 1234 the local file is long enough.
  put(local, std::string(1000, 'x'));
  EXPECT_FALSE(JQIMFileHelper::fileIsExist(local, url));  // a partial download
  put(local, std::string(1234, 'x'));
  EXPECT_TRUE(JQIMFileHelper::fileIsExist(local, url));
}

TEST(JQIMFileHelper, RemoteSizeWithoutLengthOrServer) {
  auto server = headServer("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(JQIMFileHelper::fileSizeWithURL("http://127.0.0.1:" + std::to_string(server->port()) + "/"), -1);
  // Listening and closing again yields a port number on which a connection should be refused. That
  // gives 0, while an answer without a length gives -1.
  uint16_t port = 0;
  int fd = net::testing::listenLoopback(1, &port);
  ::close(fd);  // nobody listens there now
  EXPECT_EQ(JQIMFileHelper::fileSizeWithURL("http://127.0.0.1:" + std::to_string(port) + "/"), 0);
  EXPECT_EQ(JQIMFileHelper::fileSizeWithURL("not a url"), 0);
}

TEST(JQIMFileHelper, Mp4ExportPassesTheFileOnlyWhenItCompleted) {
  std::string src = docs() + "/picked.mov";
  put(src, "movie");
  struct Case {
    kits::ExportStatus outcome;
    std::optional<std::vector<std::string>> presets;
    // The last case sets a completed outcome but offers just the medium quality preset, and still
    // expects no file: the available presets alone can stop an export.
    bool passes;
  } cases[] = {{kits::ExportStatus::Completed, std::nullopt, true},
               {kits::ExportStatus::Failed, std::nullopt, false},
               {kits::ExportStatus::Cancelled, std::nullopt, false},
               {kits::ExportStatus::Completed, std::vector<std::string>{kits::kExportPresetMediumQuality}, false}};
  for (const auto& c : cases) {
    // Clears the output of the case before, so each export starts without a file at its
    // destination. Removing a missing file is no error, which the first pass needs.
    fs::remove(docs() + "/picked.mp4");
    kits::MediaAsset::setExportOutcomeForTesting(c.outcome);
    kits::MediaAsset::setExportPresetsForTesting(c.presets);
    bool called = false;
    std::optional<std::string> out;
    JQIMFileHelper::convert2Mp4(src, [&](std::optional<std::string> o) {
      EXPECT_TRUE(gcd::isMainThread());
      called = true;
      out = o;
    });
    ASSERT_TRUE(gcd::runMainLoopUntil([&] { return called; }, std::chrono::seconds(5)));
    EXPECT_EQ(out.has_value(), c.passes) << int(c.outcome);
    if (out) {
      EXPECT_EQ(*out, docs() + "/picked.mp4");
    }
    EXPECT_TRUE(fs::exists(src));
  }
}

TEST(JQIMFileHelper, SavePhotoLibraryAssets) {
  kits::PhotoLibrary::addAssetForTesting("assets-library://pic", {1, 2, 3});
  // 3145733 bytes: three whole MiB and 5 more, so a copy made in MiB pieces would also have to
  // deliver a short tail.
  ns::Data big(3 * 1048576 + 5, 7);
  kits::PhotoLibrary::addAssetForTesting("assets-library://vid", big);
  std::optional<std::string> path, error;
  int calls = 0;
  // Shared by all saves below. The waits compare the running count (1, 2, 3), and path and error
  // hold the latest answer.
  auto done = [&](std::optional<std::string> p, std::optional<std::string> e) {
    ++calls;
    path = p;
    error = e;
  };
  JQIMFileHelper::saveImageWithUrl("assets-library://pic", "pics/a.jpg", done);
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return calls == 1; }, std::chrono::seconds(5)));
  EXPECT_EQ(path, docs() + "/pics/a.jpg");
  EXPECT_EQ(ns::FileManager::contentsAtPath(*path), (ns::Data{1, 2, 3}));

  JQIMFileHelper::saveVideoWithUrl("assets-library://vid", "v.mp4", done);
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return calls == 2; }, std::chrono::seconds(5)));
  EXPECT_EQ(JQIMFileHelper::localFileSize(docs() + "/v.mp4"), static_cast<int64_t>(big.size()));

  JQIMFileHelper::saveImageWithUrl("assets-library://gone", "b.jpg", done);
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return calls == 3; }, std::chrono::seconds(5)));
  EXPECT_FALSE(path);
  EXPECT_TRUE(error);

  // An existing target, an absent address or a name leaving the documents: no callback.
  JQIMFileHelper::saveImageWithUrl("assets-library://pic", "pics/a.jpg", done);
  JQIMFileHelper::saveImageWithUrl(std::nullopt, "c.jpg", done);
  JQIMFileHelper::saveImageWithUrl("assets-library://pic", "../out.jpg", done);
  // An absent callback cannot be waited for, so the queues are run dry first; a stray one would
  // have raised the count above 3.
  fileHelperDrainQueues();
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(fs::exists(fs::path(docs()).parent_path() / "out.jpg"));
}
