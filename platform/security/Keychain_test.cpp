/*
 * Exercises the keychain through real files in the app home's Library/Keychains folder, both with
 * Keychain objects built on that folder and through the shared store. Several tests go around the
 * API on purpose: they read raw bytes, flip bits or delete the key, then check which status the
 * next call gives. Others open two stores on one folder or write from several threads to check
 * that no change is missed or lost.
 */
#include "security/Keychain.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "foundation/AppHome.h"
#include "kvx_testing.h"

namespace {

namespace fs = std::filesystem;

// Runs during static initialization. The shared store is process-wide and would otherwise outlive
// the test that opened it.
const bool kKeychainReset = kvx::testing::registerReset("keychain", sec::Keychain::resetSharedForTests);

sec::Bytes bytesOf(const std::string& s) { return sec::Bytes(s.begin(), s.end()); }

// Leaves accessGroup absent, so a search with this query spans all groups while an add goes to the
// default one.
sec::KeychainQuery q(std::string service, std::string account) {
  sec::KeychainQuery query;
  query.service = std::move(service);
  query.account = std::move(account);
  return query;
}

// Worked out on each call, because the app home can differ between tests. It must name the same
// folder as Keychain::shared for tests that mix both.
fs::path folder() { return kvx::testing::appHome() / "Library" / "Keychains"; }

// Gives an empty string when the file cannot be opened.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What `strings` prints: every run of at least four printable characters.
std::vector<std::string> printableRuns(const std::string& bytes) {
  std::vector<std::string> runs;
  std::string cur;
  // The unsigned type matters: isprint is undefined for negative values, which a plain char above
  // 0x7f can become.
  for (unsigned char c : bytes) {
    if (std::isprint(c) || c == '\t') {
      cur.push_back(static_cast<char>(c));
    } else {
      if (cur.size() >= 4) runs.push_back(cur);
      cur.clear();
    }
  }
  // A run that reaches the end of the data has no terminating byte, so it is added here. The bytes
  // "abc", zero, "defg" give only "defg".
  if (cur.size() >= 4) runs.push_back(cur);
  return runs;
}

unsigned modeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  // The mask drops the file type bits: a regular file with mode 0100600 gives 0600.
  return st.st_mode & 07777;
}

}  // namespace

TEST(Keychain, AddCopyUpdateDeleteStatuses) {
  sec::Keychain kc(folder());
  sec::Bytes out;
  EXPECT_EQ(kc.copyMatching(q("svc", "acct"), &out), sec::errSecItemNotFound);
  EXPECT_EQ(kc.add(q("svc", "acct"), bytesOf("v1")), sec::errSecSuccess);
  // The refused add must leave the stored data alone, which the read of "v1" below confirms.
  EXPECT_EQ(kc.add(q("svc", "acct"), bytesOf("v2")), sec::errSecDuplicateItem);
  ASSERT_EQ(kc.copyMatching(q("svc", "acct"), &out), sec::errSecSuccess);
  EXPECT_EQ(out, bytesOf("v1"));
  EXPECT_EQ(kc.update(q("svc", "acct"), bytesOf("v3")), sec::errSecSuccess);
  ASSERT_EQ(kc.copyMatching(q("svc", "acct"), &out), sec::errSecSuccess);
  EXPECT_EQ(out, bytesOf("v3"));
  EXPECT_EQ(kc.update(q("svc", "other"), bytesOf("x")), sec::errSecItemNotFound);
  EXPECT_EQ(kc.remove(q("svc", "acct")), sec::errSecSuccess);
  EXPECT_EQ(kc.remove(q("svc", "acct")), sec::errSecItemNotFound);
  EXPECT_EQ(kc.copyMatching(q("svc", "acct"), &out), sec::errSecItemNotFound);
}

TEST(Keychain, ParameterErrors) {
  sec::Keychain kc(folder());
  sec::Bytes out;
  EXPECT_EQ(kc.add({}, bytesOf("v")), sec::errSecParam);
  EXPECT_EQ(kc.copyMatching({}, &out), sec::errSecParam);
  // The query is valid here, so the error comes from the null output pointer alone.
  EXPECT_EQ(kc.copyMatching(q("s", "a"), nullptr), sec::errSecParam);
  EXPECT_EQ(kc.update({}, bytesOf("v")), sec::errSecParam);
  EXPECT_EQ(kc.remove({}), sec::errSecParam);
}

TEST(Keychain, KeysAreExactAndGroupsSeparate) {
  sec::Keychain kc(folder());
  // The item names of the framework store: service and account both hold the name.
  ASSERT_EQ(kc.add(q("com.kvx.logmobile-app", "com.kvx.logmobile-app"), bytesOf("lower")), 0);
  // Differs from the item above only in letter case, so a case-insensitive comparison would report
  // a duplicate.
  ASSERT_EQ(kc.add(q("COM.kvx.logmobile-app", "COM.kvx.logmobile-app"), bytesOf("upper")), 0);
  sec::KeychainQuery grouped = q("svc", "acct");
  grouped.accessGroup = "group.a";
  ASSERT_EQ(kc.add(grouped, bytesOf("in a")), 0);
  // The same service and account as the grouped item, yet no duplicate, because the group is part
  // of what identifies an item.
  ASSERT_EQ(kc.add(q("svc", "acct"), bytesOf("default")), 0);

  sec::Bytes out;
  ASSERT_EQ(kc.copyMatching(q("COM.kvx.logmobile-app", "COM.kvx.logmobile-app"), &out), 0);
  EXPECT_EQ(out, bytesOf("upper"));
  ASSERT_EQ(kc.copyMatching(grouped, &out), 0);
  EXPECT_EQ(out, bytesOf("in a"));

  // Without a group the search spans every group; the first added comes first.
  std::vector<sec::KeychainItem> all;
  ASSERT_EQ(kc.copyAllMatching(q("svc", "acct"), &all), 0);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].accessGroup, "group.a");
  EXPECT_EQ(all[1].accessGroup, "");

  // A search by service alone finds items of any account.
  sec::KeychainQuery byService;
  byService.service = "svc";
  EXPECT_EQ(kc.copyAllMatching(byService, &all), 0);
  // all still held two items from the search before. A count of 2 rather than 4 shows that the
  // output is cleared first.
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(kc.remove(byService), 0);
  EXPECT_EQ(kc.copyAllMatching(byService, &all), sec::errSecItemNotFound);
  // Removing by service must leave items of other services in place.
  EXPECT_EQ(kc.copyMatching(q("com.kvx.logmobile-app", "com.kvx.logmobile-app"), &out), 0);
}

TEST(Keychain, ItemsSurviveARestartOfTheStore) {
  // Zero bytes at both ends and values above 0x7f would be lost or changed if data were handled as
  // terminated text.
  const sec::Bytes binary{0, 1, 2, 0xff, 0x80, 0};
  {
    // The first store is destroyed at the end of this block, so the second has only the files to
    // read from.
    sec::Keychain first(folder());
    ASSERT_EQ(first.add(q("com.kvx.uniqueid-app", "com.kvx.uniqueid-app"), bytesOf("ID-42"),
                        sec::Accessibility::AfterFirstUnlock),
              0);
    ASSERT_EQ(first.add(q("bin", "bin"), binary, sec::Accessibility::AlwaysThisDeviceOnly), 0);
  }
  sec::Keychain second(folder());
  sec::Bytes out;
  ASSERT_EQ(second.copyMatching(q("com.kvx.uniqueid-app", "com.kvx.uniqueid-app"), &out), 0);
  EXPECT_EQ(out, bytesOf("ID-42"));
  std::vector<sec::KeychainItem> items;
  ASSERT_EQ(second.copyAllMatching(q("bin", "bin"), &items), 0);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].data, binary);
  EXPECT_EQ(items[0].accessible, sec::Accessibility::AlwaysThisDeviceOnly);
  EXPECT_GT(items[0].created, 0);

  // The shared store of the app home reads the same file.
  sec::Keychain::resetSharedForTests();
  ASSERT_EQ(sec::itemCopyMatching(q("bin", "bin"), &out), 0);
  EXPECT_EQ(out, binary);
  EXPECT_EQ(sec::Keychain::shared()->storePath(), second.storePath());
}

TEST(Keychain, FilesAreOwnerOnly) {
  ASSERT_EQ(sec::itemAdd(q("s", "a"), bytesOf("v")), 0);
  auto kc = sec::Keychain::shared();
  EXPECT_EQ(kc->storePath().parent_path(), folder());
  EXPECT_EQ(modeOf(folder()), 0700u);
  EXPECT_EQ(modeOf(kc->storePath()), 0600u);
  EXPECT_EQ(modeOf(kc->keyPath()), 0600u);
  // Still 0600 after a rewrite, and no temporary file is left behind.
  ASSERT_EQ(sec::itemUpdate(q("s", "a"), bytesOf("w")), 0);
  EXPECT_EQ(modeOf(kc->storePath()), 0600u);
  // The walk covers the store, the key and the lock file, so a new file in this folder must be
  // 0600 too.
  for (const auto& e : fs::directory_iterator(folder())) {
    EXPECT_EQ(modeOf(e.path()), 0600u) << e.path();
    EXPECT_EQ(e.path().filename().string().find(".XXX"), std::string::npos);
  }
}

TEST(Keychain, NothingInTheClear) {
  const std::string service = "com.kvx.userinfo-secretservice";
  const std::string account = "account-13800138000";
  const std::string secret = "password=Tr0ub4dor&3-very-secret";
  ASSERT_EQ(sec::itemAdd(q(service, account), bytesOf(secret)), 0);
  // 200 equal letters would stand out as one long printable run if the data were stored as it is.
  ASSERT_EQ(sec::itemAdd(q("other", "other"), bytesOf(std::string(200, 'A'))), 0);
  for (const auto& e : fs::directory_iterator(folder())) {
    const std::string bytes = readFile(e.path());
    // Parts of the values are searched as well as the whole, so a fragment left in the clear is
    // also caught.
    for (const auto& needle : {service, account, secret, std::string("13800138000"),
                               std::string("secret"), std::string("AAAA")}) {
      EXPECT_EQ(bytes.find(needle), std::string::npos) << needle << " in " << e.path();
    }
    for (const auto& run : printableRuns(bytes)) {
      // Random bytes give a run of 20 printable characters about once in 10^8 files.
      EXPECT_LT(run.size(), 20u) << "long printable run in " << e.path() << ": " << run;
    }
  }
}

TEST(Keychain, DamagedStoreIsSetAsideNotDecrypted) {
  sec::Keychain kc(folder());
  ASSERT_EQ(kc.add(q("s", "a"), bytesOf("v")), 0);
  std::string bytes = readFile(kc.storePath());
  // Flips one bit near the end, far beyond the 8-byte magic. The header still matches, so it is
  // the decryption that has to refuse the file.
  bytes[bytes.size() - 3] ^= 0x40;
  {
    // The inner block closes the stream, so the damaged bytes are in the file before the next
    // read.
    std::ofstream out(kc.storePath(), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  sec::Bytes out;
  EXPECT_EQ(kc.copyMatching(q("s", "a"), &out), sec::errSecItemNotFound);
  // A write starts a new store and keeps the damaged file beside it.
  EXPECT_EQ(kc.add(q("s", "a"), bytesOf("new")), 0);
  ASSERT_EQ(kc.copyMatching(q("s", "a"), &out), 0);
  EXPECT_EQ(out, bytesOf("new"));
  int setAside = 0;
  for (const auto& e : fs::directory_iterator(folder())) {
    // rfind with position 0 tests for a prefix, since the rest of the name holds a time and a
    // random number.
    if (e.path().filename().string().rfind("keychain.db.unreadable-", 0) == 0) {
      ++setAside;
      EXPECT_EQ(readFile(e.path()), bytes);
    }
  }
  EXPECT_EQ(setAside, 1);
}

// Two stores on one folder stand for two processes: what one writes, the other reads at its
// next read, although it keeps what it read before.
TEST(Keychain, ReadsSeeEveryWriteOfAnotherStore) {
  // Each object has its own mutex and kept items, so the two share nothing but the files.
  sec::Keychain reader(folder());
  sec::Keychain writer(folder());
  ASSERT_EQ(writer.add(q("s", "a"), bytesOf("one")), 0);
  sec::Bytes out;
  ASSERT_EQ(reader.copyMatching(q("s", "a"), &out), 0);
  EXPECT_EQ(out, bytesOf("one"));
  ASSERT_EQ(reader.copyMatching(q("s", "a"), &out), 0);  // served from what it kept
  EXPECT_EQ(out, bytesOf("one"));

  // The reader still holds "one" here and must notice that the store file was replaced.
  ASSERT_EQ(writer.update(q("s", "a"), bytesOf("two")), 0);
  ASSERT_EQ(reader.copyMatching(q("s", "a"), &out), 0);
  EXPECT_EQ(out, bytesOf("two"));

  ASSERT_EQ(writer.add(q("s", "b"), bytesOf("three")), 0);
  std::vector<sec::KeychainItem> all;
  ASSERT_EQ(reader.copyAllMatching(q("s", "b"), &all), 0);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].data, bytesOf("three"));

  ASSERT_EQ(writer.remove(q("s", "a")), 0);
  EXPECT_EQ(reader.copyMatching(q("s", "a"), &out), sec::errSecItemNotFound);

  // A new key (as after a reinstall) makes the kept items unreadable too.
  ASSERT_EQ(reader.copyMatching(q("s", "b"), &out), 0);
  // Deletes the store and key files, so the add of "c" below makes a new key and starts from an
  // empty list. Item "b" therefore stays gone.
  writer.removeAllForTests();
  EXPECT_EQ(reader.copyMatching(q("s", "b"), &out), sec::errSecItemNotFound);
  ASSERT_EQ(writer.add(q("s", "c"), bytesOf("four")), 0);
  EXPECT_EQ(reader.copyMatching(q("s", "b"), &out), sec::errSecItemNotFound);
  ASSERT_EQ(reader.copyMatching(q("s", "c"), &out), 0);
  EXPECT_EQ(out, bytesOf("four"));
}

// A file changed in place, however soon after a read, is read again.
TEST(Keychain, AnEditInPlaceIsSeenAtOnce) {
  sec::Keychain kc(folder());
  ASSERT_EQ(kc.add(q("s", "a"), bytesOf("v")), 0);
  sec::Bytes out;
  ASSERT_EQ(kc.copyMatching(q("s", "a"), &out), 0);
  std::string bytes = readFile(kc.storePath());
  // One bit changes but the length does not, and the rewrite below goes into the same file.
  // Neither size nor file identity can give the edit away.
  bytes[bytes.size() - 1] ^= 0x01;
  {
    std::ofstream edit(kc.storePath(), std::ios::binary | std::ios::trunc);
    edit << bytes;
  }
  EXPECT_EQ(kc.copyMatching(q("s", "a"), &out), sec::errSecItemNotFound);
}

TEST(Keychain, LostKeyMeansItemsCannotBeRead) {
  sec::Keychain kc(folder());
  ASSERT_EQ(kc.add(q("s", "a"), bytesOf("v")), 0);
  // The add left the item in the kept copy and the store file is untouched, so only the watch on
  // the key file can make the next read drop it.
  fs::remove(kc.keyPath());
  sec::Bytes out;
  EXPECT_EQ(kc.copyMatching(q("s", "a"), &out), sec::errSecItemNotFound);
  EXPECT_FALSE(fs::exists(kc.keyPath()));  // reading makes no key
}

TEST(Keychain, ResetRemovesEverything) {
  sec::Keychain kc(folder());
  ASSERT_EQ(kc.add(q("s", "a"), bytesOf("v")), 0);
  kc.removeAllForTests();
  sec::Bytes out;
  EXPECT_EQ(kc.copyMatching(q("s", "a"), &out), sec::errSecItemNotFound);
  // Success rather than errSecDuplicateItem shows that the old item is gone and that a store can
  // be started again from nothing.
  EXPECT_EQ(kc.add(q("s", "a"), bytesOf("v")), 0);
}

// Each add loads the list, appends and saves the whole of it. Without locking, two threads could
// load the same list and the later save would drop the other's item.
TEST(Keychain, ConcurrentWritersLoseNothing) {
  auto kc = sec::Keychain::shared();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 5; ++i) {
        // Names run from t0-0 to t3-4, which makes 20 distinct items, so no add should meet a
        // duplicate.
        const std::string name = "t" + std::to_string(t) + "-" + std::to_string(i);
        EXPECT_EQ(sec::itemAdd(q(name, name), bytesOf(name)), 0);
      }
    });
  }
  // The threads must be finished before the check, or an item not yet added would look lost.
  for (auto& th : threads) th.join();
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < 5; ++i) {
      const std::string name = "t" + std::to_string(t) + "-" + std::to_string(i);
      sec::Bytes out;
      ASSERT_EQ(kc->copyMatching(q(name, name), &out), 0) << name;
      EXPECT_EQ(out, bytesOf(name));
    }
  }
}
