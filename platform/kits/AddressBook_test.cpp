#include "AddressBook.h"

#include <gtest/gtest.h>

#include "dispatch/Queue.h"

using kits::AddressBook;
using kits::AddressBookAuthorization;

TEST(KitsAddressBook, NobodyIsListedUntilAccessIsGranted) {
  AddressBook::setPeopleForTesting({{"三", "张", {"138-0000-0000"}}});
  EXPECT_EQ(AddressBook::authorizationStatus(), AddressBookAuthorization::NotDetermined);
  EXPECT_TRUE(AddressBook::copyAllPeople().empty());

  std::optional<bool> granted;
  AddressBook::requestAccess([&](bool g) { granted = g; });
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return granted.has_value(); }, std::chrono::seconds(5)));
  EXPECT_FALSE(*granted);  // denied unless a test says otherwise
  EXPECT_EQ(AddressBook::authorizationStatus(), AddressBookAuthorization::Denied);
  EXPECT_EQ(AddressBook::accessRequestCount(), 1);

  AddressBook::setAuthorizationStatusForTesting(AddressBookAuthorization::Authorized);
  ASSERT_EQ(AddressBook::copyAllPeople().size(), 1u);
  EXPECT_EQ(AddressBook::copyAllPeople()[0].phones[0], "138-0000-0000");
}

TEST(KitsAddressBook, AGrantedRequestAuthorises) {
  AddressBook::setAccessAnswerForTesting(AddressBookAuthorization::Authorized);
  std::optional<bool> granted;
  AddressBook::requestAccess([&](bool g) { granted = g; });
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return granted.has_value(); }, std::chrono::seconds(5)));
  EXPECT_TRUE(*granted);
  EXPECT_EQ(AddressBook::authorizationStatus(), AddressBookAuthorization::Authorized);
}
