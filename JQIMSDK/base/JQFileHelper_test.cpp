#include "JQFileHelper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "kvx_testing.h"

namespace {

namespace fs = std::filesystem;

class JQFileHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = (kvx::testing::appHome() / "files").string();
    fs::create_directories(root);
    ns::setLogSink([this](std::string_view l) { log += std::string(l) + "\n"; });
  }
  void TearDown() override { ns::setLogSink({}); }
  std::string write(const std::string& rel, const std::string& text) {
    std::string p = root + "/" + rel;
    fs::create_directories(fs::path(p).parent_path());
    std::ofstream(p) << text;
    return p;
  }
  std::string read(const std::string& p) { return ns::readFileText(p).value_or("<none>"); }
  std::string root;
  std::string log;
};

TEST_F(JQFileHelperTest, CreateFileAndFolder) {
  EXPECT_TRUE(JQFileHelper::createFile(root, false));  // a folder is there: nothing to do
  EXPECT_FALSE(JQFileHelper::createFile(root + "/missing/f.txt", false));
  EXPECT_NE(log.find("创建文件[" + root + "/missing/f.txt]失败!"), std::string::npos);
  std::string f = write("plain", "x");
  EXPECT_FALSE(JQFileHelper::createFile(f, true));
  EXPECT_TRUE(JQFileHelper::createFile(root + "/a/b/c", true));
  EXPECT_TRUE(JQFileHelper::isDirectory(root + "/a/b/c"));
  EXPECT_FALSE(JQFileHelper::createFile("  ", true));
}

TEST_F(JQFileHelperTest, RemoveWriteRead) {
  EXPECT_TRUE(JQFileHelper::removeFile(root + "/nothing"));
  std::string p = root + "/w.txt";
  ns::Value a("ab"), b(42);
  EXPECT_TRUE(JQFileHelper::writeContent(&a, p, false));
  EXPECT_TRUE(JQFileHelper::writeContent(&b, p, true));
  EXPECT_EQ(read(p), "ab42");
  EXPECT_TRUE(JQFileHelper::writeContent(&b, p, false));
  EXPECT_EQ(read(p), "42");
  EXPECT_EQ(JQFileHelper::readContentOfFile(p), (ns::Data{'4', '2'}));
  EXPECT_FALSE(JQFileHelper::readContentOfFile(root + "/none"));
  EXPECT_NE(log.find("读取文件内容失败!源文件[" + root + "/none]不存在!"), std::string::npos);
  JQFileHelper::writeXml(std::string("<a/>"), p);
  EXPECT_EQ(read(p), "<a/>");
  EXPECT_TRUE(JQFileHelper::removeFile(root));
  EXPECT_FALSE(JQFileHelper::isFileExists(root));
}

TEST_F(JQFileHelperTest, CopyAndMoveReplaceAndMakeFolders) {
  std::string src = write("src.txt", "new");
  std::string dst = write("dst.txt", "old");
  EXPECT_TRUE(JQFileHelper::copyFile(src, dst));
  EXPECT_EQ(read(dst), "new");
  EXPECT_TRUE(JQFileHelper::copyFile(src, root + "/deep/er/copy.txt"));
  EXPECT_EQ(read(root + "/deep/er/copy.txt"), "new");
  EXPECT_TRUE(JQFileHelper::moveFile(src, root + "/moved/m.txt"));
  EXPECT_FALSE(JQFileHelper::isFileExists(src));
  EXPECT_FALSE(JQFileHelper::moveFile(src, dst));
  EXPECT_NE(log.find("源文件[" + src + "]不存在!"), std::string::npos);
}

TEST_F(JQFileHelperTest, FolderSize) {
  std::string empty = root + "/empty";
  fs::create_directories(empty);
  EXPECT_EQ(JQFileHelper::getFolderSizeAtPath(empty.c_str()), 0);
  fs::create_directories(root + "/one/sub");
  struct stat st;
  ::lstat((root + "/one/sub").c_str(), &st);
  EXPECT_EQ(JQFileHelper::getFolderSizeAtPath((root + "/one").c_str()), st.st_size);
  write("one/sub/f", "12345");
  EXPECT_EQ(JQFileHelper::getFolderSizeAtPath((root + "/one/").c_str()), st.st_size + 5);
  EXPECT_EQ(JQFileHelper::getFolderSizeAtPath((root + "/none").c_str()), 0);
}

TEST_F(JQFileHelperTest, FindByName) {
  write("images/Logo.png", "");
  write("x/logo.png.bak", "");
  EXPECT_EQ(JQFileHelper::getFilePathByName("logo", root), root + "/images/Logo.png");
  write("y/Logo.PNG", "");
  auto found = JQFileHelper::getFilePathByName("logo.png", root);
  ASSERT_TRUE(found);
  EXPECT_EQ(ns::lastPathComponent(*found).size(), 8u);
  EXPECT_EQ(found->find(".bak"), std::string::npos);
  EXPECT_FALSE(JQFileHelper::getFilePathByName("nothing", root));
}

TEST_F(JQFileHelperTest, SafePathComponents) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"alice", "alice"}, {"../../etc", ".._.._etc"}, {"..", "_"}, {".", "_"},
               {"", "_"},          {"a/b", "a_b"},            {"a\\b", "a_b"}};
  for (const auto& c : cases) EXPECT_EQ(JQFileHelper::safePathComponent(c.in), c.out) << c.in;
  EXPECT_EQ(JQFileHelper::safePathComponent(std::string(300, 'x')).size(), 255u);
  EXPECT_TRUE(JQFileHelper::isPathInside(root + "/a/b", root));
  EXPECT_FALSE(JQFileHelper::isPathInside(root + "/../x", root));
  EXPECT_FALSE(JQFileHelper::isPathInside(root, root));
  EXPECT_TRUE(JQFileHelper::isPathInside(root + "/", root, true));
  fs::create_symlink("/tmp", root + "/link");
  EXPECT_FALSE(JQFileHelper::isPathInside(root + "/link/x", root));
}

}  // namespace
