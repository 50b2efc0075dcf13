#pragma once
// The phone's address book. The desktop has no contacts: the book is empty and access is
// not determined until a test (or the demo, from a vCard file) says otherwise. A request for
// access is recorded and answered on a queue of its own (never the main queue, as the
// platform answers its prompt from another thread) with what the test set; nobody is asked.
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
#include <utility>
#include <vector>

namespace kits {

enum class AddressBookAuthorization : int64_t { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

struct AddressBookPerson {
  AddressBookPerson() = default;
  AddressBookPerson(std::optional<std::string> first, std::optional<std::string> last, std::vector<std::string> phoneList)
      : firstName(std::move(first)), lastName(std::move(last)), phones(std::move(phoneList)) {}
  std::optional<std::string> firstName, lastName;
  std::vector<std::string> phones;  // as the user typed them, in order
  // The name the book composes for display (a vCard's FN); none when the person has none.
  std::optional<std::string> compositeName;
  std::optional<std::string> nickname;
  std::vector<uint8_t> thumbnail;  // PNG or JPEG bytes; empty without a picture
  // Given by the book in its order (1, 2, ...) unless the maker set one.
  int32_t recordID = 0;
  std::vector<std::string> emails, addresses;  // in order; an address as one line of text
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

  // The demo's book: the people of a vCard file (FN, N, NICKNAME, TEL, EMAIL, ADR, PHOTO as
  // base64), access granted. False with a reason when the file cannot be read or holds no
  // card; the book is left as it was then.
  static bool loadVCardFile(const std::string& path, std::string* error);
  // The demo's book: the bundle's "DemoContacts.vcf", when the book is still empty.
  static void loadDemoBook();
  // The cards of a vCard text, in order (folded lines joined, escapes undone).
  static std::vector<AddressBookPerson> parseVCards(const std::string& text);

  static void setAuthorizationStatusForTesting(AddressBookAuthorization status);
  // The status a request for access leads to.
  static void setAccessAnswerForTesting(AddressBookAuthorization status);
  static void setPeopleForTesting(std::vector<AddressBookPerson> people);
  static void resetForTests();
};

}  // namespace kits
