/*
 * Checks the local side of the watch lists: adding, removing and matching entries, the default
 * list, damaged files, failed saves, the copy for an app group and the import of older formats.
 * Each test drives the static methods of kvxUserStock and then looks at the list, the files on
 * disk or the operations posted to observers. GetUserStockArray(true) gives the list as stored,
 * newest last, while the call without an argument gives the order shown, newest first. Expected
 * codes therefore run in opposite directions depending on the call.
 */
#include "kvxUserStock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "kvxResourcePath.h"
#include "kvxUserinfoEnv.h"

namespace {
// Without a name the code stands in for it, so tests that don't care about names can leave it out.
ns::Dictionary stockEntry(const std::string& code, int type, const std::string& name = "") {
  return ns::Dictionary{{"Name", name.empty() ? code : name}, {"Code", code}, {"StockType", std::to_string(type)}};
}

std::string codes(const ns::Array& list) {
  std::string out;
  for (const auto& v : list) out += (out.empty() ? "" : ",") + v.dictionary().get("Code").text();
  return out;
}

// Collects the kvxOperation of each notification posted under one name for as long as it lives.
// The callback holds this object's address, so the destructor has to unsubscribe and the object
// must stay where it was made.
struct Posts {
  std::vector<std::string> ops;
  explicit Posts(const char* name) {
    ns::NotificationCenter::defaultCenter().addObserver(this, [this](const ns::Notification& n) {
      ops.push_back(n.object.dictionary().get("kvxOperation").text());
    }, name);
  }
  ~Posts() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
};
}  // namespace

// Adding 600000 again moves it to the end of the stored list, which is the top of the shown one,
// and still posts "1" as any addition does. An entry without a code is refused and posts nothing.
TEST(kvxUserStock, AddMovesToTheTopWithoutDuplicatingAndPosts) {
  Posts posts(kvxUserStockNotification);
  ASSERT_TRUE(kvxUserStock::AddUserStock(stockEntry("600000", 1)));
  ASSERT_TRUE(kvxUserStock::AddUserStock(stockEntry("000001", 2)));
  ASSERT_TRUE(kvxUserStock::AddUserStock(stockEntry("600000", 1)));
  EXPECT_EQ(codes(*kvxUserStock::GetUserStockArray(true)), "000001,600000");
  EXPECT_EQ(codes(kvxUserStock::GetUserStockArray()), "600000,000001");
  EXPECT_EQ(posts.ops, (std::vector<std::string>{"1", "1", "1"}));
  EXPECT_FALSE(kvxUserStock::AddUserStock(stockEntry("", 1)));
  EXPECT_EQ(kvxUserStock::GetNSUserStock(), "600000|1,000001|2");
  EXPECT_EQ(kvxUserStock::GetNSUserStock(false), "600000,000001");
}

// Type 0 matches any type and blanks in a code don't count, so "60 0000" with type 0 is found as
// 600000 with type 7. Two non-zero types must be equal: code 1 is stored with types 3 and 4, so
// type 5 gives -1.
TEST(kvxUserStock, MatchingIgnoresBlanksAndTypeZeroAndKeepsOtherTypes) {
  kvxUserStock::SaveUserStockArray(ns::Array{ns::Value(stockEntry("60 0000", 0)), ns::Value(stockEntry("1", 3)),
                                             ns::Value(stockEntry("1", 4))});
  EXPECT_EQ(kvxUserStock::IndexUserStock(stockEntry("600000", 7)), 0);
  EXPECT_EQ(kvxUserStock::IndexUserStock(stockEntry("1", 4)), 2);
  EXPECT_EQ(kvxUserStock::IndexUserStock(stockEntry("1", 5)), -1);
  EXPECT_EQ(kvxUserStock::IndexUserStock(stockEntry("", 5)), -1);
  Posts posts(kvxUserStockNotification);
  ASSERT_TRUE(kvxUserStock::DelUserStock(stockEntry("1", 3)));
  // Removing type 3 leaves type 4 in place and moves it from index 2 to 1.
  EXPECT_EQ(kvxUserStock::IndexUserStock(stockEntry("1", 4)), 1);
  EXPECT_EQ(posts.ops, std::vector<std::string>{"2"});
}

// With kvxUserStockClearAll on, a list never saved stays missing. With it off, the first read
// stores the default list and posts nothing, since the user changed nothing.
TEST(kvxUserStock, DefaultListWhenEmptyUnlessClearAll) {
  std::map<std::string, std::string> settings;
  auto& env = kvxUserinfoEnvironment();
  env.systemSetting = [&](std::string_view k) -> std::optional<std::string> {
    auto it = settings.find(std::string(k));
    return it == settings.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  env.defaultUserStock = [] { return ns::Array{ns::Value(stockEntry("A", 1)), ns::Value(stockEntry("B", 2))}; };
  settings["kvxUserStockClearAll"] = "1";
  EXPECT_EQ(kvxUserStock::GetNSUserStock(), "");
  EXPECT_FALSE(kvxUserStock::GetUserStockArray(true));
  settings["kvxUserStockClearAll"] = "0";
  Posts posts(kvxUserStockNotification);
  EXPECT_EQ(kvxUserStock::GetNSUserStock(), "A|1,B|2");
  // The list is on file now, although the test has only read it.
  EXPECT_TRUE(kvxUserStock::GetUserStockArray(true));
  EXPECT_TRUE(posts.ops.empty());
  ns::Array shown = kvxUserStock::GetUserStockArray();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0]["Code"].stringValue(), "A");
  // Emptied by the user: it stays empty.
  kvxUserStock::SaveUserStockArray(ns::Array{});
  // A saved empty list is not the same as no list, so the default does not come back.
  EXPECT_EQ(kvxUserStock::GetNSUserStock(), "");
  EXPECT_TRUE(kvxUserStock::GetUserStockArray().empty());
}

// A damaged watch list, whatever the damage, is logged with its path and kept beside before
// the default list takes its place: the user's stocks stay on disk.
TEST(kvxUserStock, ADamagedListIsLoggedAndKeptBeside) {
  kvxUserinfoEnvironment().defaultUserStock = [] { return ns::Array{ns::Value(stockEntry("A", 1))}; };
  ASSERT_TRUE(kvxUserStock::SaveUserStockArray(
      ns::Array{ns::Value(stockEntry("600000", 1, "浦发银行")), ns::Value(stockEntry("000001", 2, "平安银行"))}));
  const std::string path = *kvxDocumentsPlistPath("kvxUserStock", false);
  std::ifstream in(path, std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), {});
  std::string badUtf8 = whole;
  // The character takes three bytes in UTF-8. Putting back only the first two leaves a sequence
  // cut short inside a file that is otherwise whole.
  badUtf8.replace(badUtf8.find("浦"), 3, "\xE6\xB5");
  struct Damage {
    const char* kind;
    std::string bytes;
  };
  const std::vector<Damage> damage = {
      {"cut in half", whole.substr(0, whole.size() / 2)},
      {"cut in its last tag", whole.substr(0, whole.size() - 4)},
      {"zeros", std::string(whole.size(), '\0')},
      {"text that is no UTF-8", badUtf8},
      {"a dictionary where the list belongs", "<?xml version=\"1.0\"?><plist><dict><key>a</key><true/></dict></plist>"},
      {"a binary header and nothing else", "bplist00"},
      {"another file's bytes", "\x89PNG\r\n\x1a\n...."},
      {"nothing (0 bytes)", ""}};
  std::vector<std::string> logged;
  ns::setLogSink([&](std::string_view line) { logged.emplace_back(line); });
  for (const auto& d : damage) {
    {
      // The inner block closes the stream, so the bytes are on disk before the list is read.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << d.bytes;
    }
    logged.clear();
    // This read sets off everything checked below: the log line, the copy put aside and the
    // default list.
    EXPECT_EQ(kvxUserStock::GetNSUserStock(), "A|1") << d.kind;
    size_t mentions = 0;
    // Adds 1 for a line that holds the path, so both silence and a second report of the same
    // damage fail the test.
    for (const auto& l : logged) mentions += l.find(path) != std::string::npos;
    EXPECT_EQ(mentions, 1u) << d.kind;
    std::vector<std::filesystem::path> aside;
    // rfind with position 0 tests for a prefix; the rest of the name after "corrupt-" is left
    // open.
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
      if (e.path().filename().string().rfind("kvxUserStock.plist.corrupt-", 0) == 0) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u) << d.kind;
    std::ifstream kept(aside[0], std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), d.bytes) << d.kind;
    // Cleared away so that the next kind of damage again finds exactly one copy.
    std::filesystem::remove(aside[0]);
  }
  // The sink writes to the local vector, so it is taken out before the vector goes.
  ns::setLogSink({});
}

// Only the securities list is copied to the group named by kvxTodayData. Adding an option
// afterwards must leave that copy at 600000.
TEST(kvxUserStock, AppGroupCopyWhenConfigured) {
  kvxUserinfoEnvironment().systemSetting = [](std::string_view k) -> std::optional<std::string> {
    if (k == "kvxTodayData") return std::string("group.test");
    return std::nullopt;
  };
  ASSERT_TRUE(kvxUserStock::AddUserStock(stockEntry("600000", 1)));
  auto copy = ns::UserDefaults::suite("group.test")->arrayForKey("kvxTodayUserStockData");
  ASSERT_TRUE(copy);
  EXPECT_EQ(codes(*copy), "600000");
  ASSERT_TRUE(kvxUserStock::AddGGQQUserStock(stockEntry("10000001", 9)));
  EXPECT_EQ(codes(*ns::UserDefaults::suite("group.test")->arrayForKey("kvxTodayUserStockData")), "600000");
}

TEST(kvxUserStock, FailedSaveIsReportedAndNotAnnounced) {
  // A folder where the list file belongs makes every write fail.
  for (const char* name : {"kvxUserStock", "kvxUserStockGGQQ"}) {
    auto p = *kvxDocumentsPlistPath(name, true);
    // An existing list file has to go first, because a folder can't be created under the name of a
    // file.
    std::filesystem::remove(p);
    std::filesystem::create_directories(p);
  }
  Posts posts(kvxUserStockNotification);
  Posts ggqq(kvxGGQQUserStockNotification);
  EXPECT_FALSE(kvxUserStock::AddUserStock(stockEntry("600000", 1)));
  EXPECT_FALSE(kvxUserStock::SaveUserStockArray(ns::Array{ns::Value(stockEntry("1", 1))}, true));
  EXPECT_FALSE(kvxUserStock::AddGGQQUserStock(stockEntry("1", 1)));
  EXPECT_TRUE(posts.ops.empty());
  EXPECT_TRUE(ggqq.ops.empty());
  // The text is that of the last failure, here the option list, not that of the two securities
  // saves before it.
  EXPECT_EQ(kvxUserStock::lastSaveError(), "本地保存个股期权自选股失败");
}

// The securities list must stay empty throughout, which shows that the two lists share no storage.
TEST(kvxUserStock, OptionListHasItsOwnFileAndNotification) {
  Posts posts(kvxGGQQUserStockNotification);
  ASSERT_TRUE(kvxUserStock::AddGGQQUserStock(stockEntry("10000001", 9)));
  ASSERT_TRUE(kvxUserStock::AddGGQQUserStock(stockEntry("10000002", 9)));
  EXPECT_EQ(kvxUserStock::GetNSGGQQUserStock(), "10000002|9,10000001|9");
  ASSERT_TRUE(kvxUserStock::DelGGQQUserStock(stockEntry("10000002", 9)));
  EXPECT_EQ(kvxUserStock::IndexGGQQUserStock(stockEntry("10000001", 9)), 0);
  EXPECT_EQ(posts.ops, (std::vector<std::string>{"1", "1", "2"}));
  EXPECT_TRUE(kvxUserStock::GetUserStockArray().empty());
}

// The old form is a plain array of codes. Reading it moves the entries over and removes the old
// file. They carry no type, so adding 000001 with type 2 replaces the untyped entry and puts it
// first, while 600000 still prints without one.
TEST(kvxUserStock, RecentListMigratesAndClears) {
  kvxSaveArrayPlist(ns::Array{ns::Value("600000"), ns::Value("000001")}, "kvxRecentStock");
  EXPECT_EQ(kvxUserStock::GetNSRecentStock(), "600000,000001");
  EXPECT_FALSE(kvxDocumentsPlistPath("kvxRecentStock", false));
  kvxUserStock::AddRecentStock(stockEntry("000001", 2));
  EXPECT_EQ(kvxUserStock::GetNSRecentStock(), "000001|2,600000");
  kvxUserStock::ClearRecentStock();
  EXPECT_EQ(kvxUserStock::GetNSRecentStock(), "");
}

// The old format has records of 56 bytes, and an incomplete one at the end is ignored: 120 bytes
// hold two records and 8 spare bytes, 56 hold one, 50 none. The old file is removed in all three
// cases, even when nothing could be read.
TEST(kvxUserStock, OldBinaryListImport) {
  struct Case {
    size_t bytes;
    size_t entries;
  } cases[] = {{120, 2}, {50, 0}, {56, 1}};
  for (const auto& c : cases) {
    // The list imported by the case before is deleted, so that the count below comes from this
    // import alone.
    std::filesystem::remove(*kvxDocumentsPlistPath("kvxUserStock", true));
    auto path = *kvxDocumentsPath("KvxData/Block/UserStock.blk", true);
    std::string data(c.bytes, '\0');
    for (size_t off = 0; off + 56 <= c.bytes; off += 56) {
      // The code fills bytes 2 to 7 of a record, so the name follows at 8 with no terminator
      // between them. Offset 0 gives 600000 and offset 56 gives 600001.
      data.replace(off + 2, 6, "60000" + std::to_string(off / 56));
      auto gb = ns::utf8ToGb18030("浦发").value();
      data.replace(off + 8, gb.size(), gb);
    }
    std::ofstream(path, std::ios::binary) << data;
    kvxUserStock::readOldVersionUserStock();
    auto list = kvxUserStock::GetUserStockArray(true);
    EXPECT_EQ(list ? list->size() : 0u, c.entries) << c.bytes;
    if (c.entries) {
      EXPECT_EQ((*list)[0].dictionary().get("Name").text(), "浦发");
    }
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}
