#pragma once
// The phone's address book. The desktop has no contacts: the book is empty and access is
// not determined until a test (or the demo) says otherwise. A request for access is
// recorded and answered on the main queue with what the test set; nobody is asked.
//
//   if (kits::AddressBook::authorizationStatus() != kits::AddressBookAuthorization::Authorized) {
//     kits::AddressBook::requestAccess([](bool granted) { ... });
//     return;
//   }
//   for (const auto& person : kits::AddressBook::copyAllPeople()) ... person.phones ...
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kits {

enum class AddressBookAuthorization : int64_t { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

struct AddressBookPerson {
  std::optional<std::string> firstName, lastName;
  std::vector<std::string> phones;  // as the user typed them, in order
};

class AddressBook {
 public:
  static AddressBookAuthorization authorizationStatus();
  // Recorded; the completion runs on the main queue with whether access is granted. A
  // request while the status is not determined moves it to what the test set for the
  // answer (denied unless set).
  static void requestAccess(std::function<void(bool granted)> completion);
  static int64_t accessRequestCount();
  // Everyone in the book, in its order; nobody without access.
  static std::vector<AddressBookPerson> copyAllPeople();

  static void setAuthorizationStatusForTesting(AddressBookAuthorization status);
  // The status a request for access leads to.
  static void setAccessAnswerForTesting(AddressBookAuthorization status);
  static void setPeopleForTesting(std::vector<AddressBookPerson> people);
  static void resetForTests();
};

}  // namespace kits
