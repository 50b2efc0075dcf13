/*
 * Checks the page store's path, file, text and link functions with literal case tables, real files
 * on disk and a JSON fixture of expected URL codings. Paths are compared as strings below the home
 * folder, while the file tests create, read and delete real entries there or in the temporary
 * folder. The encryption test changes state shared by the whole process (the bundle folder, the
 * cipher settings, the RSA object), so it sets these up in a fixed order and a reset registered at
 * the top drops the last two.
 */
#include "kvxHttpPrivate.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "foundation/AppHome.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Json.h"
#include "foundation/Text.h"
#include "kvxBase64.h"
#include "kvxChannelNumber.h"
#include "kvxCipherSettings.h"
#include "kvxRSASecurity.h"
#include "kvx_testing.h"

namespace {

// The initializer exists for its side effect: it hands over the lambda when the program's statics
// are set up. Both shared objects are dropped together, so neither an RSA object nor settings left
// by a test here, such as RSA switched off, is carried past a reset.
const bool kHttpPrivateReset = kvx::testing::registerReset("kvxHttpPrivate", [] {
  kvxRSASecurity::resetShareInstance();
  kvxResetCipherSettings();
});

std::string httpPrivateFixture(const std::string& name) { return KVX_TEST_DATA_DIR + "/" + name; }

// A missing file is parsed as empty text, and text that does not parse becomes a default Value, so
// failure shows up only in the callers' own checks.
ns::Value expected() {
  auto text = ns::readFileText(httpPrivateFixture("expected.json"));
  auto json = ns::parseJson(text.value_or(""));
  return json.value.value_or(ns::Value());
}

TEST(kvxHttpPrivate, StorePaths) {
  std::string key = kvxSessionKey(4);
  std::string site = ns::homeDirectory() + "/Library/Documents/HttpServer/kvxSite/";
  EXPECT_EQ(kvxHttpfilepath("a/b.htm", key), kvxHttpfilepath("/a/b.htm", key));
  EXPECT_EQ(kvxHttpfilepath("/a/b.htm", key), site + "kvxsession_4/a/b.htm");
  EXPECT_EQ(kvxHttpfilepathRSA("/x.js", key), site + "kvxsession_4/x.js.d");
  EXPECT_EQ(kvxHttpfilepathRSA("/x.js.d", key), site + "kvxsession_4/x.js.d");
  EXPECT_EQ(kvxHttpfilepathRSA("x.js"), site + "kvxsession_4/x.js.d");
  // The expected folder is derived from channel index -1, as the overload without a key stands for
  // the default channel, which need not be bit 4.
  EXPECT_EQ(kvxHttpfilepath("p.html"), site + kvxSessionKey(kvxChannelBitOfIndex(-1)) + "/p.html");
  EXPECT_EQ(kvxHttpfilePathSite("/s.txt"), kvxHttpfilePathSite("s.txt"));
  EXPECT_EQ(kvxHttpfilePathSite("s.txt"), site + "s.txt");
  // The CRC list lies in "HttpServer/kvxsession_4", beside "kvxSite" and not in it, so no page
  // path of the channel names it.
  EXPECT_EQ(kvxhttpcrcPath(key), ns::homeDirectory() + "/Library/Documents/HttpServer/kvxsession_4/kvxhttpfile.plist");
  EXPECT_EQ(kvxhttpcrcPath(), kvxhttpcrcPath(key));
  // Below the folder the channel's path gives, the same names.
  for (const char* path : {"/x.js", "x.js", "/x.js.d", "/a/b/c.png", "", "/"})
    EXPECT_EQ(kvxHttpfilepathRSAIn(kvxHttpfilepath("", key), path), kvxHttpfilepathRSA(path, key)) << path;
}

// A file below a folder is read only through names that are no links, the folder's own
// included; the time it reports is the file's.
TEST(kvxHttpPrivate, FilesBelowAFolderReadWithoutLinks) {
  namespace fs = std::filesystem;
  // Cleared before use as well as at the end: a failed ASSERT leaves the test early, and
  // create_symlink throws when a link of that name is left over.
  const std::string base = ns::temporaryDirectory() + "/readbelow";
  fs::remove_all(base);
  const std::string folder = base + "/store", outside = base + "/outside";
  fs::create_directories(folder + "/a/b");
  fs::create_directories(outside + "/b");
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // next step. It does not create folders, hence the create_directories calls first.
  auto put = [](const std::string& path, const std::string& text) { std::ofstream(path) << text; };
  put(folder + "/a/b/page.d", "inside");
  // The outside files hold a different text, so a read that followed a link would show "outside"
  // and not merely succeed.
  put(outside + "/b/page.d", "outside");
  put(outside + "/page.d", "outside");
  // The first argument is the target, the second the link that is created.
  fs::create_symlink(outside + "/page.d", folder + "/a/link.d");
  fs::create_directory_symlink(outside + "/b", folder + "/a/linked");
  // One link serves two rules: given as the folder itself it is refused, but as a piece above the
  // folder ("storelink/a") it is allowed, since only the folder and what lies below it are
  // examined.
  fs::create_directory_symlink(folder, base + "/storelink");
  // A folder with a stored file's ending: the name fits, but it is no regular file.
  fs::create_directories(folder + "/dir.d");
  struct Case {
    std::string folder, file;
    std::optional<std::string> text;
    bool climbsOut = false;  // a ".." out of the folder: refused, where the two steps read it
  } cases[] = {
      {folder, folder + "/a/b/page.d", "inside"},
      {folder + "/", folder + "/a/b/page.d", "inside"},
      {folder, folder + "/a//b/page.d", "inside"},
      {folder, folder + "/a/link.d", std::nullopt},                         // the file a link
      {folder, folder + "/a/linked/page.d", std::nullopt},                  // a folder on the way a link
      {base + "/storelink", base + "/storelink/a/b/page.d", std::nullopt},  // the folder itself
      {base + "/storelink/a", base + "/storelink/a/b/page.d", "inside"},    // a link above the folder
      {base + "/storelink/a", base + "/storelink/a/linked/page.d", std::nullopt},
      {folder, folder + "/a/../a/b/page.d", "inside"},
      {folder + "/a", folder + "/a/../../outside/page.d", std::nullopt, true},
      {folder, folder + "/a/missing.d", std::nullopt},
      {folder, folder + "/missing/page.d", std::nullopt},
      {folder, folder + "/dir.d", std::nullopt},    // no regular file
      {folder, outside + "/page.d", std::nullopt},  // not below the folder
      {folder, folder, std::nullopt},
      {base + "/none", base + "/none/a/b/page.d", std::nullopt},
  };
  for (const Case& c : cases) {
    double modified = 0;
    auto data = kvxHttpReadBelow(c.folder, c.file, &modified);
    EXPECT_EQ(data ? std::optional<std::string>(std::string(data->begin(), data->end())) : std::nullopt, c.text)
        << c.file;
    // The one-call read must agree with the check and read done separately. For "a/link.d" both
    // sides are false: no data, and the walk finds a link. For "a/../../outside/page.d" the flag
    // makes the left side true, so the two steps must succeed there although the one-call read
    // refuses.
    EXPECT_EQ(data.has_value() || c.climbsOut,
              !kvxHttpPathHasLink(c.folder, c.file) && kvxHttpReadNoFollow(c.file).has_value())
        << c.file;
    if (data) {
      struct stat st {};
      ASSERT_EQ(::stat(c.file.c_str(), &st), 0);
      // The comparison is exact, so the arithmetic matters: whole nanoseconds as a 64-bit integer,
      // then one division. That integer exceeds what a double holds exactly, and adding seconds
      // and a fraction separately could round to another last bit.
      EXPECT_EQ(modified,
                static_cast<double>(static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec) / 1e9);
    }
  }
  fs::remove_all(base);
}

// The NUL case passes its length 3, because a plain literal would end at the NUL and become the
// acceptable "a". "/" is refused like the empty path: dropping its empty pieces leaves no name.
TEST(kvxHttpPrivate, SafePagePathsStayInTheirFolder) {
  struct Case {
    std::string path;
    std::optional<std::string> safe;
  } cases[] = {
      {"/a/b.js.d", "/a/b.js.d"},
      {"a//b.png", "/a/b.png"},
      {"img/a.png", "/img/a.png"},
      {"../x", std::nullopt},
      {"/a/../../b", std::nullopt},
      {"/a/./b", std::nullopt},
      {"..", std::nullopt},
      {"//etc/passwd", std::nullopt},
      {"~/x", std::nullopt},
      {"a\\..\\b", std::nullopt},
      {std::string("a\0b", 3), std::nullopt},
      {"", std::nullopt},
      {"/", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(kvxHttpSafePagePath(c.path), c.safe) << c.path;
  EXPECT_EQ(kvxHttpSitePath("x/y.png", kvxSessionKey(4)), kvxHttpfilepath("/x/y.png", kvxSessionKey(4)));
  EXPECT_FALSE(kvxHttpSitePath("../../Documents/kvxKeyChainFile", kvxSessionKey(4)));
}

// "PAGE.HTML" parts the two functions: the MIME lookup lowers the name, the enciphering check does
// not. "d.xhtml" ends in "html" but not in ".html", so the dot has to be part of the match.
TEST(kvxHttpPrivate, KindsAndMimeTypes) {
  struct Case {
    const char* path;
    const char* mime;
    bool enc;
  } cases[] = {
      {"PAGE.HTML", "text/html", false}, {"a.htm", "text/html", true},     {"a.html", "text/html", true},
      {"clip.mp4", "application/x-mpegURL", false},                        {"data.bin", "application/binary", false},
      {"s.css", "text/css", true},       {"s.js", "text/javascript", true}, {"i.JPEG", "image/jpeg", false},
      {"d.xhtml", "application/xhtml+xml", false},                         {"x.png", "image/png", false},
      {"t.tiff", "image/tiff", false},   {"n.txt", "text/plain", false},    {"noext", "application/binary", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kvxhttpfileExptype(c.path), c.mime) << c.path;
    EXPECT_EQ(kvxhttpfileIsEnc(c.path), c.enc) << c.path;
  }
}

TEST(kvxHttpPrivate, DeleteSizeAndDeleteAll) {
  // Needs a home without a store folder, so earlier tests must not leave one behind.
  EXPECT_EQ(getHTTPRootFloderSize(), 0.0);
  kvxHttpFileDeleteAll();  // no folder: nothing happens
  std::string a = kvxHttpfilepath("/x/a.png.d", kvxSessionKey(4));
  std::string b = kvxHttpfilePathSite("b.txt");
  // Creating the channel's folder also creates "kvxSite" on the way, which is where b is written.
  ns::FileManager::createDirectory(ns::deletingLastPathComponent(a), true);
  ns::writeFile(a, std::string(1048576, 'a'));
  ns::writeFile(b, std::string(524288, 'b'));
  // 1048576 + 524288 bytes are 1.5 MiB; once the first file is deleted, 0.5 remains.
  EXPECT_DOUBLE_EQ(getHTTPRootFloderSize(), 1.5);
  EXPECT_EQ(fileSizeAtPath(b), 524288u);
  EXPECT_EQ(fileSizeAtPath(b + "-missing"), 0u);
  EXPECT_TRUE(kvxhttpfiledel("/x/a.png.d", 4));
  // The same call again finds nothing to remove, so it reports false.
  EXPECT_FALSE(kvxhttpfiledel("/x/a.png.d", 4));
  EXPECT_DOUBLE_EQ(getHTTPRootFloderSize(), 0.5);
  ns::writeFile(kvxhttpcrcPath(), std::string("x"));
  kvxHttpFileDeleteAll();
  EXPECT_TRUE(ns::FileManager::isDirectory(kvxHttpRootFolder()));
  EXPECT_EQ(ns::FileManager::contentsOfDirectory(kvxHttpRootFolder())->size(), 0u);
  EXPECT_EQ(getHTTPRootFloderSize(), 0.0);
}

TEST(kvxHttpPrivate, CrcOfAListEntry) {
  // Asked before the list exists and again after the copy: the answer must change from 0 to 7, so
  // a missing list must not be remembered.
  EXPECT_EQ(kvxhttpfilecrc("/a/b.js.d", 4), 0);  // no list file
  std::string list = kvxhttpcrcPath(kvxSessionKey(4));
  ns::FileManager::createDirectory(ns::deletingLastPathComponent(list), true);
  ASSERT_TRUE(ns::FileManager::copyItem(httpPrivateFixture("crclist.plist"), list));
  EXPECT_EQ(kvxhttpfilecrc("/a/b.js.d", 4), 7);
  // Negative entries keep their sign; 0 alone cannot tell a missing list from a missing entry.
  EXPECT_EQ(kvxhttpfilecrc("/skin02/c.css.d", 4), -1);
  EXPECT_EQ(kvxhttpfilecrc("/missing.d", 4), 0);
  // Each channel reads its own list, and channel 2 has none.
  EXPECT_EQ(kvxhttpfilecrc("/a/b.js.d", 2), 0);
}

TEST(kvxHttpPrivate, KeyValueTexts) {
  // The third argument turns on percent decoding. A piece without "=" gets an empty value here,
  // whereas getURLParameters gives it its own name.
  ns::Dictionary d = kvxNSMutableDictionarySeparatedByString("a=1&&b=x%20y&&c", "&&", true);
  EXPECT_EQ(d, (ns::Dictionary{{"a", "1"}, {"b", "x y"}, {"c", ""}}));
  EXPECT_EQ(kvxNSMutableDictionarySeparatedByString("a=x%20y&&c", "&&"),
            (ns::Dictionary{{"a", "x%20y"}, {"c", ""}}));

  // Five keys take the first five pieces; "extra" has none and survives only in "kvxiconinit".
  auto p = kvxPropertySeparatedByString("icon|标题|100|child|v|extra", "|");
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, (ns::Dictionary{{"kvxiconname", "icon"},
                                {"kvxicontitle", "标题"},
                                {"kvxiconmsgtype", "100"},
                                {"kvxiconchild", "child"},
                                {"kvxiconvalue", "v"},
                                {"kvxiconinit", "icon|标题|100|child|v|extra"}}));
  // One piece gives "kvxiconname" and "kvxiconinit"; keys without a piece are left out.
  EXPECT_EQ(kvxPropertySeparatedByString("icon", "|")->size(), 2u);
  EXPECT_FALSE(kvxPropertySeparatedByString("", "|"));
  EXPECT_FALSE(kvxPropertySeparatedByString(";icon|t", "|"));

  std::string key, value;
  kvxhttpKeyValue("name=a=b", &key, &value, "=");
  EXPECT_EQ(key, "name");
  EXPECT_EQ(value, "a=b");
  // The variables still hold the previous result, so this also shows that value is overwritten
  // with "" and not left at "a=b".
  kvxhttpKeyValue("flag", &key, &value, "=");
  EXPECT_EQ(key, "flag");
  EXPECT_EQ(value, "");

  ns::Dictionary values{{"Code", "600000"}, {"n", ns::Value(int64_t{5})}};
  // "($x)" has no key in the dictionary and stays as written; the integer 5 is put in as its
  // decimal text.
  EXPECT_EQ(kvxReplaceWithDictionary("($code) ($Code) ($n)($x)", values, ns::kCaseInsensitiveSearch),
            "600000 600000 5($x)");
  EXPECT_EQ(kvxReplaceWithDictionary("($code) ($Code)", values, 0), "($code) 600000");
  EXPECT_EQ(kvxReplaceAllIgnoringCase("aXbxX", "x", "--"), "a--b----");
}

TEST(kvxHttpPrivate, UrlCodersAgreeWithPython) {
  ns::Value e = expected();
  // A reference into e, which therefore has to stay alive through the loop.
  const ns::Array& texts = e["texts"].array();
  ASSERT_EQ(texts.size(), 6u);
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string& t = texts[i].text();
    EXPECT_EQ(kvxencodeURLString(t), e["encode"].at(i).text()) << t;
    EXPECT_EQ(kvxencodeURLStringEx(t), e["encodeEx"].at(i).text()) << t;
    if (i == 2) {
      // "%#[" is no escape: Python keeps it as written, the platform's decoder answers nil.
      EXPECT_FALSE(kvxdecodeURLString(t)) << t;
    } else {
      EXPECT_EQ(kvxdecodeURLString(t), e["decode"].at(i).text()) << t;
    }
  }
  // This decoder turns "+" into a space and "%2B" into "+"; getURLParameters below leaves "+"
  // alone.
  EXPECT_EQ(kvxdecodeURLString("a+b%2Bc"), "a b+c");
}

TEST(kvxHttpPrivate, UrlParameters) {
  ns::Value e = expected();
  auto params = getURLParameters(e["query"].text());
  ASSERT_TRUE(params);
  EXPECT_EQ(params->get("id"), ns::Value(e["queryParsed"]["id"].array()));
  EXPECT_EQ(params->get("name"), e["queryParsed"]["name"].at(0));
  EXPECT_EQ(params->get("flag"), ns::Value("flag"));

  struct Case {
    const char* url;
    std::optional<ns::Dictionary> params;
  } cases[] = {
      {"http://h/p", std::nullopt},
      {"http://h/p?flag", std::nullopt},
      {"http://h/p?a=1", ns::Dictionary{{"a", "1"}}},
      {"http://h/p?a=1=2", ns::Dictionary{{"a", "2"}}},
      {"http://h/p?flag&x=1", ns::Dictionary{{"flag", "flag"}, {"x", "1"}}},
      {"http://h/p?a=%zz", std::nullopt},
      {"http://h/p?a=%zz&b=2", ns::Dictionary{{"b", "2"}}},
      {"http://h/p?a=x+y%20z", ns::Dictionary{{"a", "x+y z"}}},
  };
  // With "a=1=2" the last part wins, so the value is "2". "a=%zz" does not decode: as the only
  // pair it makes the whole result nullopt, beside "b=2" it is just skipped.
  for (const Case& c : cases) EXPECT_EQ(getURLParameters(c.url), c.params) << c.url;

  // The text before "action:" is dropped, and "/?" ends the action, so "action:10061" is left and
  // loses its prefix.
  EXPECT_EQ(actionStr("http://action:10061/?url=x"), "10061");
  EXPECT_EQ(actionStr("action:3100"), "3100");
  EXPECT_FALSE(actionStr("http://h/?a=1"));
}

// What the page gets from "onWebdataEncrypt" opens with the bundle's private key.
TEST(kvxHttpPrivate, EncryptDataOpensWithOpenssl) {
  std::string resources = KVX_SOURCE_DIR + "/resources";
  // Set before the resets, so that whatever is built again afterwards finds this folder.
  setenv("KVX_BUNDLE_DIR", resources.c_str(), 1);
  ns::Bundle::resetForTests();
  kvxResetCipherSettings();
  kvxRSASecurity::resetShareInstance();
  // With RSA off kvxEncryptData answers nullopt, so the test stops here if the setup did not take.
  ASSERT_TRUE(kvxRSASecurity::getShareInstance()->bSecurity());

  auto sealed = kvxEncryptData("fund=123&&中文");
  ASSERT_TRUE(sealed);
  // openssl reads raw cipher bytes, not Base64.
  auto bytes = kvxdataFromBase64String(*sealed);
  ASSERT_TRUE(bytes);
  std::string dir = ns::temporaryDirectory();
  ns::FileManager::createDirectory(dir, true);
  ASSERT_TRUE(ns::writeFile(dir + "/sealed.bin", *bytes));
  // The first command extracts the key and the second decrypts with it; "&&" makes the exit status
  // 0 only when both succeed.
  std::string cmd = "openssl pkcs12 -in '" + resources + "/kvx.p12' -nocerts -nodes -passin pass:kvx@2013 -out '" +
                    dir + "/key.pem' 2>/dev/null && openssl pkeyutl -decrypt -inkey '" + dir + "/key.pem' -in '" +
                    dir + "/sealed.bin' -out '" + dir + "/plain.txt'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string plain = ns::readFileText(dir + "/plain.txt").value_or("");
  // The leading seconds differ on every run, so only digits are required there; regex_match must
  // cover the whole text, which rules out stray bytes at either end.
  EXPECT_TRUE(std::regex_match(plain, std::regex("[0-9]+KVXWebSendContentfund=123&&中文"))) << plain;

  // Comes last because it changes the shared object that the encryption above depends on.
  kvxRSASecurity::getShareInstance()->setBSecurity(false);
  EXPECT_FALSE(kvxEncryptData("x"));
}

}  // namespace
