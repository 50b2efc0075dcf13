#include "JQIMFileHelper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "JQIMCacheHelper.h"
#include "foundation/AppHome.h"
#include "foundation/FileManager.h"

namespace {

namespace fs = std::filesystem;

std::string docs() { return ns::documentsDirectory(); }
void put(const std::string& p, const std::string& text) {
  fs::create_directories(fs::path(p).parent_path());
  std::ofstream(p) << text;
}

TEST(JQIMFileHelper, DocumentSubfolders) {
  EXPECT_EQ(JQIMFileHelper::documentDirectorySubpath(""), docs());
  auto im = JQIMFileHelper::documentDirectorySubpath("/im");
  ASSERT_TRUE(im);
  EXPECT_TRUE(fs::is_directory(*im));
  put(docs() + "/plain", "x");
  EXPECT_EQ(JQIMFileHelper::documentDirectorySubpath("plain"), std::nullopt);
  EXPECT_EQ(JQIMFileHelper::documentDirectorySubpath("/../outside"), std::nullopt);
  EXPECT_FALSE(fs::exists(fs::path(docs()).parent_path() / "outside"));
}

TEST(JQIMFileHelper, CreatDir) {
  std::string base = docs() + "/x";
  EXPECT_TRUE(JQIMFileHelper::creatDir(base + "/y/z.txt"));
  EXPECT_TRUE(fs::is_directory(base + "/y"));
  EXPECT_FALSE(fs::exists(base + "/y/z.txt"));
  EXPECT_TRUE(JQIMFileHelper::creatDir(base + "/w/"));
  EXPECT_TRUE(fs::is_directory(base + "/w"));
  EXPECT_FALSE(JQIMFileHelper::creatDir(std::string("z.txt")));
  EXPECT_TRUE(JQIMFileHelper::creatDir(std::nullopt));
}

TEST(JQIMFileHelper, ExistenceAndSizes) {
  std::string missing = docs() + "/m/n/file.bin";
  EXPECT_FALSE(JQIMFileHelper::fileIsExist(missing));
  EXPECT_TRUE(fs::is_directory(docs() + "/m/n"));
  ASSERT_TRUE(JQIMFileHelper::creatFile(missing, ns::Data(100, 'a')));
  EXPECT_TRUE(JQIMFileHelper::fileIsExist(missing, 100));
  EXPECT_FALSE(JQIMFileHelper::fileIsExist(missing, 101));
  EXPECT_EQ(JQIMFileHelper::localFileSize(missing), 100);
  EXPECT_EQ(JQIMFileHelper::localFileSize(docs() + "/none"), 0);
}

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
  JQIMCacheHelper::setValue("../../evil", kJQIMUserNameKey);
  auto folder = JQIMFileHelper::imCacheFolder();
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, docs() + "/im/.._.._evil");
  JQIMCacheHelper::setValue("alice", kJQIMUserNameKey);
  EXPECT_EQ(JQIMFileHelper::imCacheFolder(), docs() + "/im/alice");
  EXPECT_EQ(JQIMFileHelper::cacheFilePath("images", "../../x.jpg"), docs() + "/im/alice/images/.._.._x.jpg");
  EXPECT_EQ(JQIMFileHelper::getCacheFileUrl("JQIMUserDataBase.sqlite"), docs() + "/im/alice/JQIMUserDataBase.sqlite");
  EXPECT_EQ(JQIMFileHelper::getCacheFileUrl("../bob/JQIMUserDataBase.sqlite"), std::nullopt);
}

TEST(JQIMFileHelper, MoveIntoTheCache) {
  JQIMCacheHelper::setValue("alice", kJQIMUserNameKey);
  std::string src = docs() + "/picked.mp4";
  put(src, "video");
  auto dest = JQIMFileHelper::moveFile(src, "video/video1.mp4");
  ASSERT_TRUE(dest);
  EXPECT_EQ(*dest, docs() + "/im/alice/video/video1.mp4");
  EXPECT_FALSE(fs::exists(src));
  put(src, "again");
  EXPECT_EQ(JQIMFileHelper::moveFile(src, "video/video1.mp4"), std::nullopt);
  EXPECT_TRUE(fs::exists(src));
  EXPECT_EQ(JQIMFileHelper::moveFile(src, "../../../escaped.mp4"), std::nullopt);
  EXPECT_TRUE(fs::exists(src));
}

TEST(JQIMFileHelper, CopyKeepsAnExistingDestination) {
  std::string a = docs() + "/a.txt", b = docs() + "/b.txt";
  put(a, "new");
  put(b, "old");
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
