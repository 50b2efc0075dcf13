#include <sys/xattr.h>

#include <filesystem>
#include <fstream>

#include "KVXAppObj.h"
#include "foundation/AppHome.h"
#include "foundation/Plist.h"
#include "kvxHttpPrivate.h"
#include "kvxTestBundle.h"
#include "kvx_testing.h"

namespace {

namespace fs = std::filesystem;

void writeBytes(const fs::path& p, std::initializer_list<unsigned char> bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  for (unsigned char b : bytes) out.put(static_cast<char>(b));
}

bool excluded(const fs::path& p) {
  char v[4] = {};
  return ::lgetxattr(p.c_str(), KVXAppObj::kBackupExclusionAttribute, v, sizeof v) == 1 && v[0] == '1';
}

struct FilesTest : ::testing::Test {
  kvx::testing::TestBundle bundle;
  ns::Dictionary crcList() {
    auto v = ns::readPlistFile(kvxhttpcrcPath());
    return v && v->isDictionary() ? v->dictionary() : ns::Dictionary();
  }
};

TEST_F(FilesTest, APageFolderIsCopiedOnceWithItsCrcList) {
  const fs::path src = bundle.root() / "Pages.bundle" / "a";
  writeBytes(src / "js" / "b.js", {'x', 0x01, 0x02, 0x03, 0x04});    // 0x04030201
  writeBytes(src / "b" / "c", {0xFF, 0xFF, 0xFF, 0xFF});              // -1
  writeBytes(src / "short", {0x01, 0x02});                            // no last four bytes
  writeBytes(src / "neg", {0x00, 0x00, 0x00, 0x80});                  // INT32_MIN
  // An entry of another folder stays.
  fs::create_directories(fs::path(kvxhttpcrcPath()).parent_path());
  ns::writePlistFile(kvxhttpcrcPath(), ns::Value(ns::Dictionary{{"/other/x.js", "7"}}));

  KVXAppObj::kvxCopyAjaxDataFromBundle("Pages", "a");
  EXPECT_TRUE(fs::exists(kvxHttpfilepath("a/js/b.js")));
  ns::Dictionary crc = crcList();
  // Python's struct.unpack('<i') of the same bytes: 67305985, -1, -2147483648.
  EXPECT_EQ(crc.get("/a/js/b.js").stringValue(), "67305985");
  EXPECT_EQ(crc.get("/a/b/c").stringValue(), "-1");
  EXPECT_EQ(crc.get("/a/neg").stringValue(), "-2147483648");
  EXPECT_FALSE(crc.contains("/a/short"));
  EXPECT_EQ(crc.get("/other/x.js").stringValue(), "7");

  // A second call copies nothing and leaves the list as it is.
  writeBytes(src / "js" / "b.js", {0, 0, 0, 0});
  KVXAppObj::kvxCopyAjaxDataFromBundle("Pages", "a");
  EXPECT_EQ(crcList(), crc);
  KVXAppObj::kvxCopyAjaxDataFromBundle("Missing", "a");
  EXPECT_EQ(crcList(), crc);
}

TEST_F(FilesTest, ADataFileIsCopiedOnceAndTheBundleKeepsIt) {
  writeBytes(bundle.root() / "QPDT_iphone.bundle" / "kvxUserStock.plist", {'1'});
  KVXAppObj::kvxCopyDataBaseFromBundle("QPDT_iphone", "kvxUserStock.plist");
  const fs::path dest = fs::path(ns::documentsDirectory()) / "kvxUserStock.plist";
  EXPECT_EQ(fs::file_size(dest), 1u);
  EXPECT_TRUE(fs::exists(bundle.root() / "QPDT_iphone.bundle" / "kvxUserStock.plist"));
  writeBytes(bundle.root() / "QPDT_iphone.bundle" / "kvxUserStock.plist", {'2', '2'});
  KVXAppObj::kvxCopyDataBaseFromBundle("QPDT_iphone", "kvxUserStock.plist");
  EXPECT_EQ(fs::file_size(dest), 1u);  // never overwritten
}

TEST_F(FilesTest, BackupExclusionByName) {
  const fs::path docs = ns::documentsDirectory();
  writeBytes(docs / "deep" / "kvxData" / "inner" / "Trend" / "f", {1});
  writeBytes(docs / "deep" / "kvxData" / "plain", {1});
  writeBytes(docs / "trend" / "x", {1});
  writeBytes(docs / "HttpServer" / "kvxPage.htm", {1});
  writeBytes(docs / "Tech", {1});
  KVXAppObj::fileList(docs.string());
  EXPECT_TRUE(excluded(docs / "deep" / "kvxData"));
  EXPECT_TRUE(excluded(docs / "deep" / "kvxData" / "inner" / "Trend"));
  EXPECT_FALSE(excluded(docs / "deep" / "kvxData" / "plain"));
  EXPECT_FALSE(excluded(docs / "trend"));
  EXPECT_TRUE(excluded(docs / "HttpServer"));
  EXPECT_TRUE(excluded(docs / "HttpServer" / "kvxPage.htm"));
  EXPECT_TRUE(excluded(docs / "Tech"));
  EXPECT_FALSE(KVXAppObj::addSkipBackupAttributeToItemAtPath((docs / "missing").string()));
}

}  // namespace
