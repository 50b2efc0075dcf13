/*
 * Checks the address book from both ends: access control through the status, the preset answer and
 * the request count, and content through record ids and vCard text. The tests share the one
 * process-wide book, so what a test sets stays until a reset. Completions arrive on another
 * thread, so results go through atomics while the main loop is run until they show up.
 */
#include "AddressBook.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "dispatch/Queue.h"

using kits::AddressBook;
using kits::AddressBookAuthorization;

TEST(KitsAddressBook, NobodyIsListedUntilAccessIsGranted) {
  // The person is stored before access exists, so the empty list below comes from the status and
  // not from an empty book.
  AddressBook::setPeopleForTesting({{"三", "张", {"138-0000-0000"}}});
  EXPECT_EQ(AddressBook::authorizationStatus(), AddressBookAuthorization::NotDetermined);
  EXPECT_TRUE(AddressBook::copyAllPeople().empty());

  // -1 means not answered yet, which keeps a refusal (0) apart from an answer that has not
  // arrived.
  std::atomic<int> granted{-1};
  AddressBook::requestAccess([&](bool g) { granted = g ? 1 : 0; });
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return granted != -1; }, std::chrono::seconds(5)));
  EXPECT_EQ(granted, 0);  // denied unless a test says otherwise
  EXPECT_EQ(AddressBook::authorizationStatus(), AddressBookAuthorization::Denied);
  // Holds only if the count starts at 0, so this test needs a freshly reset book.
  EXPECT_EQ(AddressBook::accessRequestCount(), 1);

  AddressBook::setAuthorizationStatusForTesting(AddressBookAuthorization::Authorized);
  ASSERT_EQ(AddressBook::copyAllPeople().size(), 1u);
  EXPECT_EQ(AddressBook::copyAllPeople()[0].phones[0], "138-0000-0000");
}

TEST(KitsAddressBook, AGrantedRequestAuthorises) {
  // Sets only what a request will lead to; the status itself stays NotDetermined until
  // requestAccess applies the answer.
  AddressBook::setAccessAnswerForTesting(AddressBookAuthorization::Authorized);
  std::atomic<int> granted{-1};
  std::atomic<bool> onMain{true};
  AddressBook::requestAccess([&](bool g) {
    // Stored before granted, because the wait below ends on granted; in the other order onMain
    // could be read before it was written.
    onMain = gcd::isCurrent(gcd::mainQueue());
    granted = g ? 1 : 0;
  });
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return granted != -1; }, std::chrono::seconds(5)));
  EXPECT_EQ(granted, 1);
  EXPECT_FALSE(onMain);  // the prompt answers on another thread
  EXPECT_EQ(AddressBook::authorizationStatus(), AddressBookAuthorization::Authorized);
}

TEST(KitsAddressBook, RecordIdsFollowTheBooksOrder) {
  kits::AddressBookPerson a, b, c;
  // A preset id in the middle shows both rules: it is kept as given, and the next person without
  // one continues from it at 11, not at 2 or 3.
  b.recordID = 10;
  AddressBook::setPeopleForTesting({a, b, c});
  AddressBook::setAuthorizationStatusForTesting(AddressBookAuthorization::Authorized);
  auto people = AddressBook::copyAllPeople();
  ASSERT_EQ(people.size(), 3u);
  EXPECT_EQ(people[0].recordID, 1);
  EXPECT_EQ(people[1].recordID, 10);
  EXPECT_EQ(people[2].recordID, 11);
  AddressBook::resetForTests();
}

TEST(KitsAddressBook, AVCardFileFillsTheBook) {
  // The first card uses \r\n, a folded phone number, parameters, a group prefix and empty address
  // parts. The second uses plain \n, an escaped comma and no FN.
  const std::string text =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:张三\r\nN:张;三;;;\r\nNICKNAME:阿三\r\n"
      "TEL;TYPE=CELL:138-1234-\r\n 5678\r\nTEL:010-1234\r\nitem1.EMAIL:a@x.test\r\n"
      "ADR;TYPE=HOME:;;一路 1号;上海;;200000;中国\r\nPHOTO;ENCODING=b;TYPE=PNG:iVBORw0K\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\nN:Lee;Tom\\, Jr.\nEND:VCARD\n";
  auto people = AddressBook::parseVCards(text);
  ASSERT_EQ(people.size(), 2u);
  EXPECT_EQ(people[0].compositeName.value_or(""), "张三");
  EXPECT_EQ(people[0].lastName.value_or(""), "张");
  EXPECT_EQ(people[0].firstName.value_or(""), "三");
  EXPECT_EQ(people[0].nickname.value_or(""), "阿三");
  EXPECT_EQ(people[0].phones, (std::vector<std::string>{"138-1234-5678", "010-1234"}));
  EXPECT_EQ(people[0].emails, (std::vector<std::string>{"a@x.test"}));
  EXPECT_EQ(people[0].addresses, (std::vector<std::string>{"一路 1号 上海 200000 中国"}));
  EXPECT_EQ(people[0].thumbnail.size(), 6u);
  // The first two photo characters, i (34) and V (21), give the byte 0x89 and four bits over; B
  // (1) completes 0x50, which is 'P'.
  EXPECT_EQ(people[0].thumbnail[1], 'P');
  EXPECT_FALSE(people[1].compositeName);
  EXPECT_EQ(people[1].firstName.value_or(""), "Tom, Jr.");

  const auto dir = std::filesystem::temp_directory_path();
  const auto file = dir / "kvx-addressbook-test.vcf";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // file is loaded.
  std::ofstream(file) << text;
  std::string error;
  ASSERT_TRUE(AddressBook::loadVCardFile(file.string(), &error)) << error;
  EXPECT_EQ(AddressBook::authorizationStatus(), AddressBookAuthorization::Authorized);
  EXPECT_EQ(AddressBook::copyAllPeople().size(), 2u);
  // Opening the file again truncates it, so it can be read but holds no card. That is a different
  // failure from the missing file tried below, and neither may empty the book.
  std::ofstream(file) << "no cards here";
  EXPECT_FALSE(AddressBook::loadVCardFile(file.string(), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(AddressBook::copyAllPeople().size(), 2u);  // left as it was
  EXPECT_FALSE(AddressBook::loadVCardFile((dir / "kvx-no-such.vcf").string(), &error));
  std::filesystem::remove(file);
  AddressBook::resetForTests();
}

TEST(KitsAddressBook, TheDemoBookParses) {
  std::ifstream f(kvx::testing::sourceDir() / "resources/DemoContacts.vcf");
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto people = AddressBook::parseVCards(text);
  // A file that cannot be opened gives an empty text and no people, so this stops the test before
  // people[1] is read.
  ASSERT_EQ(people.size(), 4u);
  EXPECT_EQ(people[1].compositeName.value_or(""), "张三");
  EXPECT_EQ(people[1].phones.back(), "86-138-1234-0001");
}
