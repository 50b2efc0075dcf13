// The address book: defaults, the saved file (also corrupt or old), list strings and their
// maintenance, address choice and fail-over, test servers, and the load-balancing exchange
// against the simulator.
#include "KVXServerListDeal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "SimServer.h"
#include "foundation/AppHome.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Plist.h"
#include "kvxGCDDataSocket.h"
#include "kvxMobileInitParams.h"
#include "kvxMoblieStockComm.h"
#include "kvxResourcePath.h"
#include "kvxTestBundle.h"
#include "kvx_testing.h"
#include "net/TestServers.h"

using namespace std::chrono_literals;

namespace {

// Puts back the globals that tests below change: the load-balancing fixture sets g_nConnectMode to
// 1 and one test replaces the function number in kvxMobileInitParams. Without this, those settings
// would carry over into tests that expect the defaults.
const bool kServerListDealReset = kvx::testing::registerReset("KVXServerListDeal_test", [] {
  g_nConnectMode.store(0);
  g_bTestServerMode.store(false);
  kvxMobileInitParams::resetForTests();
});

// Builds the text array that address lists are compared with; the comparison covers order as well
// as content, so arguments must stand in the expected order.
ns::Array texts(std::initializer_list<const char*> l) {
  ns::Array a;
  for (const char* s : l) a.emplace_back(s);
  return a;
}

// With no path the result is an empty string, so callers check that the plist was read before they
// look into it.
std::string docPath(const std::string& name) { return kvxDocumentsPath(name, false).value_or(""); }

class BookTest : public ::testing::Test {
 protected:
  // Must run before the first getShareClass of a test, because the book takes its defaults when it
  // is created. The version 1.01.001 is the one that hand-written saved files have to carry to be
  // accepted. The extra text is pasted in as raw table lines, so each entry needs its own
  // semicolon.
  void table(const std::string& list, const std::string& extra = "") {
    bundle.table("kvxappserver", "\"kvxserver_maxnum\" = \"6\";\n\"kvxserver_list\" = \"" + list +
                                     "\";\n\"kvxver\" = \"1.01.001\";\n" + extra);
    // Strings already looked up may be cached; without this the book could still see the table of
    // an earlier test.
    kvxResetResourceCachesForTests();
  }
  // Observes the address notifications the book posts.
  void observe() {
    // The fixture itself is the observer key, so TearDown can remove the callback before the
    // object it captures is destroyed.
    ns::NotificationCenter::defaultCenter().addObserver(
        this, [this](const ns::Notification& n) { posted.push_back(n.object.stringValue()); },
        KVXNotifi_OnSetServerAddPort);
  }
  // Also removes the observers that test bodies register under the same key, whose lambdas refer
  // to local variables of those bodies.
  void TearDown() override { ns::NotificationCenter::defaultCenter().removeObserver(this); }

  kvx::testing::TestBundle bundle;
  // The channel mask of each address notification as text, in posting order; it stays empty unless
  // observe() was called.
  std::vector<std::string> posted;
};

// The number in a table key is the bit position of the channel: kvxserver_list_3 belongs to
// channel 8 (1 << 3) and kvxserver_port_1 to channel 2 (1 << 1).
TEST_F(BookTest, FirstLaunchTakesTheStringsTableAndSavesTheFile) {
  table("10.0.0.1:7001&10.0.0.2:7002", "\"kvxserver_list_3\" = \"10.0.0.9:9000\";\n\"kvxserver_port_1\" = \"8888\";\n");
  auto book = KVXServerListDeal::getShareClass();
  for (int32_t bit : {1, 2, 4, 16, 32}) {
    SCOPED_TRACE(bit);
    EXPECT_EQ(book->GetAddressList(bit), texts({"10.0.0.1:7001", "10.0.0.2:7002"}));
    EXPECT_EQ(book->GetAddressInfo(bit), "10.0.0.1:7001");
  }
  // Channel 8 does not fall back on the general list. Its table entry is held in kvxServerInfo,
  // yet its address list stays empty here.
  EXPECT_EQ(book->GetAddressList(8), ns::Array());
  EXPECT_EQ(book->kvxServerInfo().get("kvxserver_list_3").array(), texts({"10.0.0.9:9000"}));
  EXPECT_EQ(book->GetPortInfo(2), 8888);
  // Only channel 2 has a port in the table, so channel 1 gets the built-in 7778.
  EXPECT_EQ(book->GetPortInfo(1), 7778);
  // Nothing here asks for a save: creating the book has already written the file.
  auto saved = ns::readPlistFile(docPath("ipDkDataEx.plist"));
  ASSERT_TRUE(saved && saved->isDictionary());
  EXPECT_EQ(saved->dictionary().get("kvxver").text(), "1.01.001");
  EXPECT_EQ(saved->dictionary().get("SET_FORCE").text(), "0");
  EXPECT_TRUE(saved->dictionary().contains("ADD_LIST"));
  EXPECT_FALSE(saved->dictionary().contains("JHADD_LIST"));
}

TEST_F(BookTest, SavedFileIsTakenBackWithItsFixedAddresses) {
  table("10.0.0.1:7001&10.0.0.2:7002");
  {
    // The scope ends the test's own reference, so the later getShareClass has to build a second
    // book from the file that freeShareClass wrote.
    auto book = KVXServerListDeal::getShareClass();
    book->setBForce(true);
    book->SetAddressInfo(2, "10.0.0.2:7002");
    KVXServerListDeal::freeShareClass();
  }
  auto book = KVXServerListDeal::getShareClass();
  EXPECT_TRUE(book->bForce());
  EXPECT_EQ(book->GetAddressInfo(2), "10.0.0.2:7002");
  // Only channel 2 was moved; channel 1 comes back at the first address of its list.
  EXPECT_EQ(book->GetAddressInfo(1), "10.0.0.1:7001");
}

TEST_F(BookTest, CorruptOrOldOrOddlyTypedSavedFilesKeepTheDefaults) {
  table("10.0.0.1:7001&10.0.0.2:7002");
  std::string docs = kvxDocumentsPath("ipDkDataEx.plist", true).value();
  // Carries the accepted version, so it is not set aside for its age and each wrongly typed entry
  // has to be handled on its own.
  ns::Dictionary odd{{"kvxver", "1.01.001"},
                     {"ADD_LIST", "not a list"},
                     {"PORT_LIST", ns::Array{ns::Value(5), ns::Value("7001")}},
                     {"USERADD_LIST", texts({"x"})},
                     {"AddInfo", ns::Dictionary{{"kvxserver_list_0", "garbage"}, {"kvxserver_add_1", 42}}},
                     {"SET_FORCE", ns::Array()}};
  ns::Dictionary old{{"kvxver", "1.00.000"}, {"ADD_LIST", texts({"9.9.9.9:1"})}};
  const std::pair<const char*, std::string> files[] = {
      {"garbage", "\x01\x02not a property list\xff"},
      {"old", ns::plistToXml(ns::Value(old)).value_or("")},
      {"odd", ns::plistToXml(ns::Value(odd)).value_or("")}};
  for (const auto& [name, contents] : files) {
    SCOPED_TRACE(name);
    // The current book has to be forgotten first; otherwise getShareClass would return it and the
    // contents written next would never be read.
    KVXServerListDeal::resetForTests();
    // The temporary stream closes at the end of the statement, so the whole contents are in the
    // file before the book opens it. Binary mode keeps the garbage bytes unchanged.
    std::ofstream(docs, std::ios::binary | std::ios::trunc) << contents;
    auto book = KVXServerListDeal::getShareClass();
    EXPECT_EQ(book->GetAddressList(1), texts({"10.0.0.1:7001", "10.0.0.2:7002"}));
    EXPECT_EQ(book->GetAddressInfo(2), "10.0.0.1:7001");
    EXPECT_FALSE(book->bForce());
    // The odd file mixes the number 5 with the text "7001"; whatever is kept of it, the port list
    // may hold text values only.
    for (const auto& v : book->ayPortList()) EXPECT_TRUE(v.isText());
  }
  // The next save replaced the old file.
  auto saved = ns::readPlistFile(docs);
  ASSERT_TRUE(saved && saved->isDictionary());
  EXPECT_EQ(saved->dictionary().get("kvxver").text(), "1.01.001");
}

TEST_F(BookTest, FailOverRotatesAndStopsAtTheStartAddress) {
  table("a:1&b:2&c:3");
  auto book = KVXServerListDeal::getShareClass();
  observe();
  auto& center = ns::NotificationCenter::defaultCenter();
  // The notification's object is the channel mask as text, so "2" moves the trade channel alone
  // and channel 1 is still at a:1 afterwards.
  center.postNotificationName(KVXNotifi_OnGetServerAddPort, ns::Value("2"));
  EXPECT_EQ(book->GetAddressInfo(2), "b:2");
  center.postNotificationName(KVXNotifi_OnGetServerAddPort, ns::Value("2"));
  EXPECT_EQ(book->GetAddressInfo(2), "c:3");
  center.postNotificationName(KVXNotifi_OnGetServerAddPort, ns::Value("2"));
  EXPECT_EQ(book->GetAddressInfo(2), "a:1");
  // Three requests give two announcements: a to b and b to c are posted, while the third step
  // returns to the start address a:1 and is not. That silence is what ends a fail-over round.
  EXPECT_EQ(posted, (std::vector<std::string>{"2", "2"}));
  EXPECT_EQ(book->GetAddressInfo(1), "a:1");
  // 62 is 2+4+8+16+32, every channel except quotes. The finished round does not block a new one,
  // so channel 2 moves from a:1 to b:2 again.
  EXPECT_EQ(book->GetNextAddress(62, false), 1);
  EXPECT_EQ(book->GetAddressInfo(2), "b:2");
  book->SetAddressInfo(4, "typed:9");
  EXPECT_EQ(book->GetNextAddress(4, false), 0);
  book->SetServerOK();
  EXPECT_EQ(posted.back(), "62");
}

TEST_F(BookTest, ServerListStrings) {
  table("");
  auto book = KVXServerListDeal::getShareClass();
  ns::Dictionary parsed;
  // "||" separates groups, "&" separates entries, and the separator word divides a group's
  // addresses from its names. Names pair with addresses by position, so b:2 gets the second name;
  // group n is stored under SERVER_n and SERVER_NAME_n.
  EXPECT_TRUE(book->DealServerList("a:1&b:2kvxServerSepratorString甲&乙||c:3", &parsed));
  EXPECT_EQ(parsed.get("SERVER_0").array(), texts({"a:1", "b:2"}));
  EXPECT_EQ(parsed.get("SERVER_NAME_0").dictionary().get("b:2").text(), "乙");
  EXPECT_EQ(parsed.get("SERVER_1").array(), texts({"c:3"}));
  // An empty string is reported as false and also empties the dictionary, so results of the
  // previous parse cannot linger.
  EXPECT_FALSE(book->DealServerList("", &parsed));
  EXPECT_TRUE(parsed.empty());

  // The repeated x:1 is dropped and the first occurrence keeps its place, which leaves the two
  // names aligned with the two addresses.
  book->SetServerList("x:1&y:2&x:1kvxServerSepratorString名1&名2");
  EXPECT_EQ(book->ayAddList(), texts({"x:1", "y:2"}));
  EXPECT_EQ(book->GetAddressInfoName(2, "y:2"), "名2");
  EXPECT_EQ(book->GetAddressList(8), ns::Array());
  EXPECT_EQ(book->GetAddressInfo(16), "x:1");

  // With bForce on, a new list does not move the channel: it stays at x:1, and as the new list
  // lacks that address it is appended, giving n:1, m:2, x:1. Removing it is then refused.
  book->setBForce(true);
  book->SetServerList("n:1&m:2");
  EXPECT_EQ(book->GetAddressInfo(2), "x:1");
  EXPECT_EQ(book->ayAddList(), texts({"n:1", "m:2", "x:1"}));
  EXPECT_FALSE(book->RemoveAddressInfo(2, "x:1"));
  book->setBForce(false);
  book->SetServerList("n:1&m:2");
  // With bForce off the removal goes through, and the channel is left on the next address, m:2,
  // rather than on one that is gone.
  EXPECT_TRUE(book->RemoveAddressInfo(2, "n:1"));
  EXPECT_EQ(book->GetAddressInfo(2), "m:2");
  // The trade channel's own addition stays among the user additions of the list.
  EXPECT_EQ(book->GetAddressList(2), texts({"m:2", "x:1"}));
  // Channel 8 has its own list, so an address of the general list is not found there.
  EXPECT_FALSE(book->RemoveAddressInfo(8, "m:2"));

  book->SetKvxJHServer("j:1&k:2");
  EXPECT_EQ(book->GetAddressInfo(8), "j:1");
  // An empty list is ignored and does not clear the load-balancing servers.
  book->SetKvxJHServer("");
  EXPECT_EQ(book->ayJHAddList(), texts({"j:1", "k:2"}));
  EXPECT_EQ(book->AddressInfoCount(8), 2u);

  // A port that a channel is using cannot be removed; 9999 can, since it was only added to the
  // list.
  EXPECT_FALSE(book->RemovePort(book->GetPortInfo(2)));
  book->AddPort(9999);
  EXPECT_TRUE(book->RemovePort(9999));
  // Two replacements in a row: 8001 becomes nJYPort, here 0, and a port below 1 becomes the trade
  // channel's port.
  book->setNJYPort(0);
  book->SetHQPort(8001);
  EXPECT_EQ(book->GetPortInfo(1), book->GetPortInfo(2));
}

// The per-channel shortcuts are the general operations for one channel bit each.
TEST_F(BookTest, PerChannelShortcutsActOnTheirChannelOnly) {
  table("10.0.0.1:7001&10.0.0.2:7002");
  auto book = KVXServerListDeal::getShareClass();
  using Book = KVXServerListDeal;
  // Pairs each channel bit with its four shortcuts as member pointers, so one loop can check them
  // all and a shortcut wired to the wrong bit shows up.
  struct Case {
    int32_t bit;
    void (Book::*setAddress)(const std::string&);
    std::string (Book::*getAddress)();
    void (Book::*setPort)(int32_t);
    int32_t (Book::*getPort)();
  } cases[] = {
      {1, &Book::SetHQAddress, &Book::GetHQAddress, &Book::SetHQPort, &Book::GetHQPort},
      {2, &Book::SetJYAddress, &Book::GetJYAddress, &Book::SetJYPort, &Book::GetJyPort},
      {4, &Book::SetZXAddress, &Book::GetZXAddress, &Book::SetZXPort, &Book::GetZXPort},
      {8, &Book::SetJHAddress, &Book::GetJHAddress, &Book::SetJHPort, &Book::GetJHPort},
      {16, &Book::SetRZAddress, &Book::GetRZAddress, &Book::SetRZPort, &Book::GetRZPort},
      {32, &Book::SetKHAddress, &Book::GetKHAddress, &Book::SetKHPort, &Book::GetKHPort},
  };
  const int32_t bits[] = {1, 2, 4, 8, 16, 32};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bit);
    // Taken afresh for each case, because earlier cases leave their changes in the book. Only the
    // entry of the channel under test is then updated, so comparing all six also catches side
    // effects on the others.
    std::map<int32_t, std::string> addresses;
    std::map<int32_t, int32_t> ports;
    for (int32_t b : bits) {
      addresses[b] = book->GetAddressInfo(b);
      ports[b] = book->GetPortInfo(b);
    }
    std::string address = "10.9.0." + std::to_string(c.bit) + ":" + std::to_string(9000 + c.bit);
    ((*book).*c.setAddress)(address);
    ((*book).*c.setPort)(6000 + c.bit);
    addresses[c.bit] = address;
    ports[c.bit] = 6000 + c.bit;
    EXPECT_EQ(((*book).*c.getAddress)(), address);
    EXPECT_EQ(book->strAddCopy(c.bit), address);
    EXPECT_EQ(((*book).*c.getPort)(), 6000 + c.bit);
    for (int32_t b : bits) {
      SCOPED_TRACE(b);
      EXPECT_EQ(book->GetAddressInfo(b), addresses[b]);
      EXPECT_EQ(book->GetPortInfo(b), ports[b]);
    }
  }
  // An empty address changes nothing; a port below 1 takes the trade channel's.
  book->SetKHAddress("");
  EXPECT_EQ(book->GetKHAddress(), "10.9.0.32:9032");
  book->SetRZPort(0);
  EXPECT_EQ(book->GetRZPort(), book->GetJyPort());
}

TEST_F(BookTest, SessionOfAChannelWithoutAListMovesOnlyItsAddress) {
  // The empty table provides no addresses, so whatever the book holds comes from the file written
  // below, before the book is created.
  table("");
  // A saved book whose channels have no lists of their own.
  ns::Dictionary saved{{"kvxver", "1.01.001"}, {"ADD_LIST", texts({"g:1"})}, {"AddInfo", ns::Dictionary()}};
  ASSERT_TRUE(ns::writePlistFile(kvxDocumentsPath("ipDkDataEx.plist", true).value(), ns::Value(saved)));
  auto book = KVXServerListDeal::getShareClass();
  // Guards the premise: bit 4 is position 2, and that channel must have no list for the checks
  // below to mean anything.
  ASSERT_FALSE(book->kvxServerInfo().contains("kvxserver_list_2"));
  book->SetServerList("p:1&q:2", "", 4);
  EXPECT_EQ(book->GetAddressList(4), ns::Array());
  EXPECT_EQ(book->GetAddressInfo(4), "p:1");
}

TEST_F(BookTest, TestServers) {
  table("a:1");
  auto book = KVXServerListDeal::getShareClass();
  book->SetTestServerList("t1:1&t2:2", 2);
  // A second list is merged into the first: t2:2 is already there and is skipped, t3:3 is
  // appended, and the address in use stays t1:1.
  book->SetTestServerList("t2:2&t3:3", 2);
  EXPECT_EQ(book->GetTestServerList(2), texts({"t1:1", "t2:2", "t3:3"}));
  EXPECT_EQ(book->GetTestServer(2), "t1:1");
  // The test address in use cannot be removed, but another one can.
  EXPECT_FALSE(book->RemoveTestAddressInfo(2, "t1:1"));
  EXPECT_TRUE(book->RemoveTestAddressInfo(2, "t3:3"));
  std::vector<std::string> test;
  ns::NotificationCenter::defaultCenter().addObserver(
      this, [&](const ns::Notification& n) { test.push_back(n.object.stringValue()); },
      KVXNotifi_OnSetTestServerAddPort);
  // Unlike the ordinary fail-over, this one goes round without stopping: from t1:1 to t2:2, back
  // to t1:1 and on to t2:2, with a notification for each of the three steps.
  for (const char* expect : {"t2:2", "t1:1", "t2:2"}) {
    ns::NotificationCenter::defaultCenter().postNotificationName(KVXNotifi_OnGetTestServerAddPort, ns::Value("2"));
    EXPECT_EQ(book->GetTestServer(2), expect);
  }
  EXPECT_EQ(test.size(), 3u);
  // Adding to a channel that has no test list does nothing, whereas setting an address there does
  // take effect.
  book->AddTestAddressInfo(4, "z:1");
  EXPECT_EQ(book->GetTestServerList(4), ns::Array());
  book->SetTestAddressInfo(4, "z:1");
  EXPECT_EQ(book->GetTestServer(4), "z:1");
  EXPECT_TRUE(book->SaveLoadTestServerInfo(true));
  KVXServerListDeal::resetForTests();
  EXPECT_EQ(KVXServerListDeal::getShareClass()->GetTestServerList(2), texts({"t1:1", "t2:2"}));
}

// --- load balancing against the simulator ----------------------------------------------

class LoadBalancingTest : public BookTest {
 protected:
  // A simulator that fails to start ends the test here, before its body runs. The connect mode is
  // put back by the reset registered at the top.
  void SetUp() override {
    ASSERT_TRUE(sim.start()) << sim.lastError();
    g_nConnectMode.store(1);
  }
  // Both entries concern channel 8: its switch and its server list. The general list is left
  // empty, so addresses found later on other channels come from the answer.
  void jhTable(const std::string& jhList) {
    table("", "\"kvxserver_3\" = \"1\";\n\"kvxserver_list_3\" = \"" + jhList + "\";\n");
  }
  kvxsim::Server sim;
};

TEST_F(LoadBalancingTest, AnswerIsMergedSavedAndAnnounced) {
  jhTable(sim.address());
  kvxsim::LoadBalancing lb;
  lb.server = "1.2.3.4:1&5.6.7.8:2";
  lb.serverName = "甲&乙";
  lb.lists["ServerJY"] = {"9.9.9.9:9", ""};
  lb.serverMr = sim.address();
  lb.beginDate = "20161208";
  lb.updateSign = "1";
  lb.updateAddr = "http://update";
  lb.updateMessage = "新版本";
  lb.extra.set("HInt", "提示");
  sim.setLoadBalancing(lb);
  ns::Dictionary update;
  ns::NotificationCenter::defaultCenter().addObserver(
      this, [&](const ns::Notification& n) { update = n.object.dictionary(); }, kvxUpdate_notification);
  auto book = KVXServerListDeal::getShareClass();
  int blocks = 0;
  book->onSendJHAction([&] { ++blocks; });
  // The block has already run when onSendJHAction returns, so the results can be checked without
  // waiting.
  EXPECT_EQ(blocks, 1);
  EXPECT_FALSE(book->bJHLoop());
  // An assertion rather than an expectation, because the next line indexes the first request.
  ASSERT_EQ(sim.requestCount(2), 1u);
  EXPECT_EQ(sim.requests(2)[0].fields.get("type").text(), "1");
  EXPECT_EQ(book->GetAddressInfo(1), "1.2.3.4:1");
  EXPECT_EQ(book->GetAddressInfoName(1, "5.6.7.8:2"), "乙");
  EXPECT_EQ(book->GetAddressInfo(2), "9.9.9.9:9");
  EXPECT_EQ(KVXServerListDeal::GetJHSysDate(), 20161208);
  EXPECT_EQ(book->nUpdateSign(), 1);
  EXPECT_EQ(update.get("UpDateURL").text(), "http://update");
  EXPECT_EQ(update.get("UpDateTips").text(), "新版本");
  // The answer sent this field as HInt; it is looked up here in upper case.
  EXPECT_EQ(book->pDict().get("HINT").text(), "提示");
  EXPECT_FALSE(book->pDict().contains("SERVER"));
  EXPECT_FALSE(book->bOnlyOneLevel2());
  auto saved = ns::readPlistFile(docPath("kvxServerList.plist"));
  ASSERT_TRUE(saved && saved->isDictionary());
  std::string server = "1.2.3.4:1&5.6.7.8:2";
  // The list is stored as raw bytes, not as text, hence the comparison with ns::Data.
  EXPECT_EQ(saved->dictionary().get("SERVER").data(), ns::Data(server.begin(), server.end()));
  EXPECT_EQ(kvxMoblieStockComm::getjhInstance(), nullptr);
}

// A pinned address keeps every channel, the load balancing's own among them, whatever its
// answer lists; the answer is still kept, the pin is not saved and ends with the run.
TEST_F(LoadBalancingTest, APinnedAddressKeepsEveryChannelWhateverTheAnswerLists) {
  // The table names a server other than the simulator, so the request counted below can only have
  // got there through the pin.
  jhTable("1.1.1.1:1");
  kvxsim::LoadBalancing lb;
  lb.server = "1.2.3.4:1&5.6.7.8:2";
  lb.lists["ServerJY"] = {"9.9.9.9:9", ""};
  lb.lists["ServerHQ"] = {"8.8.8.8:8", ""};
  lb.serverMr = "7.7.7.7:7";
  sim.setLoadBalancing(lb);
  auto book = KVXServerListDeal::getShareClass();
  book->pinAddress(sim.address());
  int blocks = 0;
  book->onSendJHAction([&] { ++blocks; });
  EXPECT_EQ(blocks, 1);
  ASSERT_EQ(sim.requestCount(2), 1u);
  for (int32_t bit : {1, 2, 4, 8, 16, 32}) {
    EXPECT_EQ(book->GetAddressInfo(bit), sim.address()) << bit;
    // Fail-over has nowhere to go while an address is pinned, on any channel.
    EXPECT_EQ(book->GetNextServerAddress(bit, false), std::nullopt) << bit;
  }
  EXPECT_EQ(book->GetNextAddress(2, false), 0);
  EXPECT_EQ(book->GetAddressInfo(2), sim.address());
  EXPECT_FALSE(book->bForce());
  auto saved = ns::readPlistFile(docPath("kvxServerList.plist"));
  ASSERT_TRUE(saved && saved->isDictionary());
  std::string server = "1.2.3.4:1&5.6.7.8:2";
  EXPECT_EQ(saved->dictionary().get("SERVER").data(), ns::Data(server.begin(), server.end()));
  KVXServerListDeal::resetForTests();
  EXPECT_EQ(KVXServerListDeal::getShareClass()->GetAddressInfo(1), "8.8.8.8:8");
}

TEST_F(LoadBalancingTest, IgnoredTipsAndNoUpdateLeaveTheNoticeAlone) {
  jhTable(sim.address());
  kvxsim::LoadBalancing lb;
  lb.server = "1.2.3.4:1";
  lb.updateSign = "0";
  lb.lists["ServerHQL2"] = {"7.7.7.7:7", ""};
  sim.setLoadBalancing(lb);
  int notices = 0;
  ns::NotificationCenter::defaultCenter().addObserver(this, [&](const ns::Notification&) { ++notices; },
                                                      kvxUpdate_notification);
  auto book = KVXServerListDeal::getShareClass();
  book->onSendJHAction(nullptr);
  EXPECT_EQ(notices, 0);
  EXPECT_EQ(book->nUpdateSign(), 0);
  EXPECT_TRUE(book->bOnlyOneLevel2());
  EXPECT_FALSE(book->pDict().empty());

  // The sign now asks for a notice, but with tips ignored none is posted and nUpdateSign keeps its
  // earlier 0.
  lb.updateSign = "2";
  sim.setLoadBalancing(lb);
  book->setBIgnoreTipsMessage(true);
  book->onSendJHAction(nullptr);
  EXPECT_EQ(notices, 0);
  EXPECT_EQ(book->nUpdateSign(), 0);
}

TEST_F(LoadBalancingTest, RefusedServerMovesAtOnceToTheNext) {
  net::testing::RefusingPort dead;
  ASSERT_NE(dead.port(), 0);
  // The refusing address comes first, so the simulator is reached only by moving on; the count of
  // 2 is one attempt for each server.
  jhTable(dead.address() + "&" + sim.address());
  auto book = KVXServerListDeal::getShareClass();
  int blocks = 0;
  book->onSendJHAction([&] { ++blocks; });
  EXPECT_EQ(blocks, 1);
  EXPECT_EQ(book->nJHCount(), 2);
  EXPECT_EQ(sim.requestCount(2), 1u);
}

TEST_F(LoadBalancingTest, NoServerAnsweringEndsWhenTheFifthAttemptStarts) {
  std::string list;
  // With three servers, five attempts are possible only if servers are tried again.
  net::testing::RefusingPort dead[3];
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(dead[i].port(), 0);
    list += (i ? "&" : "") + dead[i].address();
  }
  jhTable(list);
  auto book = KVXServerListDeal::getShareClass();
  int blocks = 0;
  book->onSendJHAction([&] { ++blocks; });
  EXPECT_EQ(blocks, 1);
  EXPECT_GE(book->nJHCount(), 5);
  EXPECT_EQ(book->GetAddressList(1), ns::Array());
}

TEST_F(LoadBalancingTest, Function25026EndsWithoutChangingLists) {
  jhTable(sim.address());
  // The request goes out under this function number instead of 2, and its answer leaves both the
  // general list and the system date untouched.
  kvxMobileInitParams::getShareInstance()->setG_nsJhAction("25026");
  auto book = KVXServerListDeal::getShareClass();
  book->onSendJHAction(nullptr);
  EXPECT_EQ(sim.requestCount(25026), 1u);
  EXPECT_EQ(book->ayAddList(), ns::Array());
  EXPECT_EQ(KVXServerListDeal::GetJHSysDate(), 0);
}

TEST_F(LoadBalancingTest, NotInUseRunsTheBlockAtOnce) {
  // The simulator is reachable through the general list, but channel 8 is not switched on, so no
  // connection is made and the caller's block still runs.
  table(sim.address());
  int blocks = 0;
  KVXServerListDeal::getShareClass()->onSendJHAction([&] { ++blocks; });
  EXPECT_EQ(blocks, 1);
  EXPECT_EQ(sim.connectionCount(), 0u);
}

}  // namespace
