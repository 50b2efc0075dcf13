/*
 * Checks the path, property-list and string-table look-ups, above all which place answers first
 * and what a missing, empty or damaged file leads to. A test puts files into a bundle or the
 * documents folder, calls the loader and compares the path found or a marker text that tells which
 * file answered. The look-ups keep process-wide state, so a reset is registered with the test
 * support, and the test of the shipped tables also resets by hand before and after.
 */
#include "kvxResourcePath.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/AppHome.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Plist.h"
#include "kvxTestBundle.h"

namespace {

using kvx::testing::TestBundle;

// The documents path and the tables are cached per process; every test starts afresh.
const bool kResourcePathReset = kvx::testing::registerReset("kvxResourceCaches", kvxResetResourceCachesForTests);

// The text lives in one static string, so the pointer holds until the next call: use it at once,
// and no two results in one expression. Key and value go in without XML escaping.
const char* kPlist(const char* key, const char* value) {
  static std::string s;
  s = std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>)") + key + "</key><string>" + value + "</string></dict></plist>\n";
  return s.c_str();
}

TEST(kvxResourcePath, NamedBundleFirstThenFallback) {
  TestBundle b;
  b.write("kvx.bundle/only.txt", "x");
  b.write("kvx.bundle/both.txt", "fallback");
  b.write("kvx_iphone.bundle/both.txt", "named");
  auto both = kvxResourcePath("both", "txt");
  ASSERT_TRUE(both);
  EXPECT_NE(both->find("kvx_iphone.bundle"), std::string::npos);
  auto only = kvxResourcePath("only", "txt");
  ASSERT_TRUE(only);
  // "kvx_iphone.bundle" does not contain the text "kvx.bundle", so this match proves that the
  // fall-back bundle answered.
  EXPECT_NE(only->find("kvx.bundle"), std::string::npos);
  EXPECT_FALSE(kvxResourcePath("missing", "txt"));
}

TEST(kvxResourcePath, BundleNameIsASetting) {
  TestBundle b;
  b.write("QPDT_iphone.bundle/plist/a.plist", kPlist("k", "v"));
  kvxSetResourceBundleName("QPDT_iphone");
  auto p = kvxPlistResourcePath("a");
  ASSERT_TRUE(p);
  EXPECT_NE(p->find("QPDT_iphone.bundle/plist/a.plist"), std::string::npos);
}

TEST(kvxDocumentsPath, ExistsCreateAndRefuseClimbing) {
  TestBundle b;
  EXPECT_FALSE(kvxDocumentsPath("f.dat", false));
  auto p = kvxDocumentsPath("f.dat", true);
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, ns::documentsDirectory() + "/f.dat");
  EXPECT_EQ(std::filesystem::file_size(*p), 0u);
  EXPECT_EQ(kvxDocumentsPath("f.dat", false), p);
  EXPECT_FALSE(kvxDocumentsPath("../escape", true));
  // The first ".." merely undoes "a"; the second one leaves the documents folder. A check of the
  // leading part alone would let this name pass.
  EXPECT_FALSE(kvxDocumentsPath("a/../../escape", true));
  EXPECT_FALSE(std::filesystem::exists(kvx::testing::appHome() / "escape"));
  EXPECT_FALSE(kvxDocumentsPlistPath("", true));
}

TEST(kvxDocumentsPath, NamesWithFoldersGetTheirFolders) {
  TestBundle b;
  auto p = kvxDocumentsPath("/kvxHomePage/kvxHomePage.png", true);
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, ns::documentsDirectory() + "/kvxHomePage/kvxHomePage.png");
  EXPECT_TRUE(std::filesystem::is_regular_file(*p));
  EXPECT_EQ(kvxDocumentsPath("kvxHomePage/kvxHomePage.png", false), p);
  EXPECT_TRUE(kvxDocumentsPath("a/b/c/d.txt", true));
  // The folder itself is no file, so there is nothing to create or return.
  EXPECT_FALSE(kvxDocumentsPath("/", true));
  EXPECT_FALSE(kvxDocumentsPath("/../escape", true));
}

TEST(kvxSafeFileName, OutsideNamesBecomeOneFileName) {
  EXPECT_EQ(kvxSafeFileName("600036"), "600036");
  EXPECT_EQ(kvxSafeFileName("SH.600036.png"), "SH.600036.png");
  // Each ".." and each "/" gives one "_": the four in front come from "..", "/", "..", "/".
  EXPECT_EQ(kvxSafeFileName("../../etc/passwd"), "____etc_passwd");
  EXPECT_EQ(kvxSafeFileName(".."), "_");
  EXPECT_EQ(kvxSafeFileName("a\\b\nc"), "a_b_c");
  EXPECT_EQ(kvxSafeFileName(""), "_");
  // A lone dot would name the folder itself; single dots inside a name, as in "SH.600036.png",
  // stay.
  EXPECT_EQ(kvxSafeFileName("."), "_");
}

TEST(kvxPlist, SaveAndLoadRoundTrip) {
  TestBundle b;
  ns::Dictionary d{{"a", "1"}, {"n", 5}, {"list", ns::Array{"x", "y"}}};
  ASSERT_TRUE(kvxSaveDictionaryPlist(d, "settings"));
  EXPECT_TRUE(std::filesystem::exists(ns::documentsDirectory() + "/settings.plist"));
  auto back = kvxLoadDictionaryPlist("settings");
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, d);
  ASSERT_TRUE(kvxSaveArrayPlist(ns::Array{"p", 2}, "arr"));
  auto arr = kvxLoadArrayPlist("arr");
  ASSERT_TRUE(arr);
  EXPECT_EQ(arr->size(), 2u);
  // Asking for the other kind finds nothing anywhere.
  EXPECT_FALSE(kvxLoadDictionaryPlist("arr"));
}

TEST(kvxPlist, EmptyNameFailsEverywhere) {
  TestBundle b;
  EXPECT_FALSE(kvxSaveDictionaryPlist({}, ""));
  EXPECT_FALSE(kvxSaveArrayPlist({}, ""));
  EXPECT_FALSE(kvxLoadDictionaryPlist(""));
  EXPECT_FALSE(kvxLoadArrayPlist(""));
}

TEST(kvxPlist, DottedNameGetsTheExtensionTwice) {
  TestBundle b;
  ASSERT_TRUE(kvxSaveDictionaryPlist({{"k", "v"}}, ".kvxMobStats.plist"));
  // ".plist" is appended whatever the name ends in. Saving and loading do it alike, so such a name
  // still finds its own file.
  EXPECT_TRUE(std::filesystem::exists(ns::documentsDirectory() + "/.kvxMobStats.plist.plist"));
  EXPECT_TRUE(kvxLoadDictionaryPlist(".kvxMobStats.plist"));
}

TEST(kvxPlist, VersionedBundleDefaultWinsOverUnversionedUserFile) {
  TestBundle b;
  b.write("kvx.bundle/plist/conf_v2.plist", kPlist("from", "bundle-v2"));
  b.write("kvx.bundle/plist/conf.plist", kPlist("from", "bundle"));
  ASSERT_TRUE(kvxSaveDictionaryPlist({{"from", "user"}}, "conf"));
  EXPECT_EQ(kvxLoadDictionaryPlist("conf")->get("from").text(), "user");
  kvxSetVersionSuffix("v2");
  // "conf_v2" is tried in all three places before "conf" is tried at all, so the bundle's conf_v2
  // beats the user's own conf.
  EXPECT_EQ(kvxLoadDictionaryPlist("conf")->get("from").text(), "bundle-v2");
  // The array loader ignores the suffix.
  b.write("kvx.bundle/plist/list_v2.plist",
          "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>v2</string></array></plist>");
  EXPECT_FALSE(kvxLoadArrayPlist("list"));
}

TEST(kvxPlist, ZeroByteFileFallsThroughToBundle) {
  TestBundle b;
  b.write("kvx.bundle/plist/conf.plist", kPlist("from", "bundle"));
  // Creating the path leaves zero bytes, which hold no dictionary: the loader goes on to the
  // bundle, while the direct read at the end has no second place and answers nullopt.
  ASSERT_TRUE(kvxDocumentsPlistPath("conf", true));
  auto d = kvxLoadDictionaryPlist("conf");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->get("from").text(), "bundle");
  EXPECT_FALSE(kvxReadDictionaryFromDocuments("conf.plist"));
}

TEST(kvxPlist, NameAsPathIsTheLastStep) {
  TestBundle b;
  auto p = b.write("elsewhere/x.plist", kPlist("k", "v"));
  // Neither documents nor bundle has a file under this long name, so the text is opened as a path,
  // as given and without a second ".plist".
  auto d = kvxLoadDictionaryPlist(p.string());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->get("k").text(), "v");
}

TEST(kvxPlist, WrittenFileLoadsInPythonPlistlib) {
  TestBundle b;
  ns::Dictionary d{{"text", "中文"}, {"n", 42}, {"real", 1.5}, {"flag", true},
                   {"list", ns::Array{"a", ns::Dictionary{{"x", "y"}}}}};
  ASSERT_TRUE(kvxWriteToDocuments(ns::Value(d), "py.plist"));
  std::string path = ns::documentsDirectory() + "/py.plist";
  // An outside reader judges the file, so a mistake shared by the project's own writer and reader
  // would show. Python exits with 0 when the assert holds; the test needs python3 on the search
  // path.
  std::string cmd =
      "python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
      "assert d=={'text':'中文','n':42,'real':1.5,'flag':True,'list':['a',{'x':'y'}]}, d\" '" +
      path + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(*kvxReadDictionaryFromDocuments("py.plist"), d);
}

TEST(kvxTableString, LookupRules) {
  TestBundle b;
  b.table("kvxappsys",
          "\"kvxapp_strings\" = \"kvxappserver|kvxmore\";\n"
          "\"self\" = \"self\";\n\"num\" = \"12ab\";\n\"alpha\" = \"ab\";\n\"empty\" = \"\";\n"
          "\"neg\" = \" -7\";\n\"text\" = \"值\";\n");
  b.table("kvxmore", "\"m\" = \"more\";\n");
  EXPECT_EQ(kvxAppSysString("text", "d"), "值");
  EXPECT_EQ(kvxAppSysString("missing", "d"), "d");
  EXPECT_EQ(kvxAppSysString("missing", ""), "");
  // A value equal to its key counts as missing, whereas the empty text on the next line is a real
  // value and wins over the default.
  EXPECT_EQ(kvxAppSysString("self", "d"), "d");
  EXPECT_EQ(kvxAppSysString("empty", "d"), "");
  EXPECT_EQ(kvxTableString("kvxmore", "m", ""), "more");
  EXPECT_EQ(kvxTableString("nosuchtable", "m", "dflt"), "dflt");

  // Reading stops at the first character that is no digit: "12ab" gives 12. Text without leading
  // digits gives 0, not the default 5, and the blank before "-7" is skipped.
  EXPECT_EQ(kvxAppSysInt("num", 5), 12);
  EXPECT_EQ(kvxAppSysInt("alpha", 5), 0);
  EXPECT_EQ(kvxAppSysInt("empty", 5), 5);
  EXPECT_EQ(kvxAppSysInt("missing", 5), 5);
  EXPECT_EQ(kvxAppSysInt("neg", 5), -7);
}

TEST(kvxTableString, MissingTableIsLookedForAgain) {
  TestBundle b;
  EXPECT_EQ(kvxTableString("kvxapphttp", "k", "d"), "d");
  // Written after a miss: had the miss been remembered, the second look-up would still give "d".
  b.table("kvxapphttp", "\"k\" = \"v\";\n");
  EXPECT_EQ(kvxTableString("kvxapphttp", "k", "d"), "v");
}

TEST(kvxTableString, ShippedTablesAreReadable) {
  ::setenv("KVX_BUNDLE_DIR", (std::string(KVX_SOURCE_DIR) + "/resources").c_str(), 1);
  // Dropped after the variable is set, so that what an earlier test found is looked up anew in the
  // source tree's resources.
  ns::Bundle::resetForTests();
  kvxResetResourceCachesForTests();
  EXPECT_EQ(kvxTableInt("kvxappserver", "kvxserver_maxnum", 0), 6);
  EXPECT_EQ(kvxTableString("kvxapphttp", "kvxapp_httpsep", ""), "&&");
  EXPECT_EQ(kvxAppSysInt("kvxapp_protocol", 0), 2013);
  ::unsetenv("KVX_BUNDLE_DIR");
  // Dropped again once the variable is gone, or a later test could still be answered from the
  // shipped tables.
  ns::Bundle::resetForTests();
  kvxResetResourceCachesForTests();
}

// A damaged list of the user's (the watch list cut short, bytes that are no list) is logged
// and kept beside, then the shipped default is read; a damaged shipped file is logged and
// left in place.
TEST(kvxPlist, DamagedUserFileIsLoggedAndKeptBesideBeforeTheDefault) {
  TestBundle b;
  b.write("kvx.bundle/plist/kvxUserStock.plist",
          "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>default</string></array></plist>");
  ASSERT_TRUE(kvxSaveArrayPlist(ns::Array{ns::Dictionary{{"Code", "600000"}}, ns::Dictionary{{"Code", "000001"}}},
                                "kvxUserStock"));
  const std::string path = ns::documentsDirectory() + "/kvxUserStock.plist";
  const std::string whole = ns::readFileText(path).value();
  std::vector<std::string> logged;
  ns::setLogSink([&](std::string_view line) { logged.emplace_back(line); });
  // The length 9 is given because the second text begins with a zero byte; without it the string
  // would end there and be empty.
  for (const std::string& damaged : {whole.substr(0, whole.size() / 2), std::string("\x00\x01garbage", 9)}) {
    ASSERT_TRUE(ns::writeFile(path, damaged));
    logged.clear();
    auto list = kvxLoadArrayPlist("kvxUserStock");
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, ns::Array{"default"});
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(path), std::string::npos) << logged[0];
    std::vector<std::string> aside;
    for (const auto& e : std::filesystem::directory_iterator(ns::documentsDirectory()))
      if (e.path().filename().string().rfind("kvxUserStock.plist.corrupt-", 0) == 0) aside.push_back(e.path().string());
    // The damaged file must be kept exactly once with its bytes unchanged. It is removed after the
    // check, so the next round counts from none again.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ns::readFileText(aside[0]), damaged);
    std::filesystem::remove(aside[0]);
  }
  // The XML line takes 39 characters with its line break, so 60 end inside the DOCTYPE and no
  // plist element is there to read.
  auto shipped = b.write("kvx.bundle/plist/cut.plist", std::string(kPlist("k", "v")).substr(0, 60));
  logged.clear();
  EXPECT_FALSE(kvxLoadDictionaryPlist("cut"));
  ns::setLogSink({});
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find(shipped.string()), std::string::npos) << logged[0];
  EXPECT_TRUE(std::filesystem::exists(shipped));
}

// The login flag is a property list holding its text; the bare text of older versions reads.
TEST(kvxPlist, TextFlagIsAPlistAndTheOldTextStillReads) {
  TestBundle b;
  ASSERT_TRUE(kvxSaveTextPlist("0", "kvxLoginFlag"));
  const std::string path = ns::documentsDirectory() + "/kvxLoginFlag.plist";
  auto v = ns::readPlistFile(path);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->text(), "0");
  EXPECT_EQ(kvxReadTextPlist(path), "0");
  // The same path now holds one bare character, which is no XML property list, so the reader has
  // to fall back to the raw text.
  ASSERT_TRUE(ns::writeFile(path, std::string("1")));
  EXPECT_EQ(kvxReadTextPlist(path), "1");
  EXPECT_FALSE(kvxReadTextPlist(ns::documentsDirectory() + "/none.plist"));
}

}  // namespace
