#include "AddressBook.h"

#include <mutex>

#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"

namespace kits {
namespace {

struct AddressBookState {
  std::mutex mu;
  AddressBookAuthorization status = AddressBookAuthorization::NotDetermined;
  AddressBookAuthorization answer = AddressBookAuthorization::Denied;
  std::vector<AddressBookPerson> people;
  int64_t requests = 0;
};

AddressBookState& addressBookState() {
  static AddressBookState s;
  return s;
}

const bool kAddressBookReset = gcd::registerTestReset("kits address book", [] { AddressBook::resetForTests(); });

}  // namespace

AddressBookAuthorization AddressBook::authorizationStatus() {
  auto& s = addressBookState();
  std::lock_guard<std::mutex> l(s.mu);
  return s.status;
}

void AddressBook::requestAccess(std::function<void(bool granted)> completion) {
  auto& s = addressBookState();
  bool granted = false;
  {
    std::lock_guard<std::mutex> l(s.mu);
    ++s.requests;
    if (s.status == AddressBookAuthorization::NotDetermined) s.status = s.answer;
    granted = s.status == AddressBookAuthorization::Authorized;
  }
  if (completion) gcd::async(gcd::mainQueue(), [completion, granted] { completion(granted); });
}

int64_t AddressBook::accessRequestCount() {
  auto& s = addressBookState();
  std::lock_guard<std::mutex> l(s.mu);
  return s.requests;
}

std::vector<AddressBookPerson> AddressBook::copyAllPeople() {
  auto& s = addressBookState();
  std::lock_guard<std::mutex> l(s.mu);
  if (s.status != AddressBookAuthorization::Authorized) return {};
  return s.people;
}

void AddressBook::setAuthorizationStatusForTesting(AddressBookAuthorization status) {
  auto& s = addressBookState();
  std::lock_guard<std::mutex> l(s.mu);
  s.status = status;
}

void AddressBook::setAccessAnswerForTesting(AddressBookAuthorization status) {
  auto& s = addressBookState();
  std::lock_guard<std::mutex> l(s.mu);
  s.answer = status;
}

void AddressBook::setPeopleForTesting(std::vector<AddressBookPerson> people) {
  auto& s = addressBookState();
  std::lock_guard<std::mutex> l(s.mu);
  s.people = std::move(people);
}

void AddressBook::resetForTests() {
  auto& s = addressBookState();
  std::lock_guard<std::mutex> l(s.mu);
  s.status = AddressBookAuthorization::NotDetermined;
  s.answer = AddressBookAuthorization::Denied;
  s.people.clear();
  s.requests = 0;
}

}  // namespace kits
