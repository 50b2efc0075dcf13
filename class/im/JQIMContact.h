#pragma once
// The phone's address book as the messaging client reads it: one JQIMContact a person (name,
// its pinyin and index letter, the last phone, e-mail and address), letter sections
// (JQIMContactsGroup) for the indexed list, the mainland mobile-number test, and the access
// check, which never holds the main thread: it answers on the main queue, showing the
// refusal alert itself. Reading and grouping touch no shared state and run on any thread.
//
//   JQIMAddressBookHelper::addressBookIsAuthorized([](bool ok) { if (ok) push(addScreen); });
//   gcd::async(gcd::globalQueue(), [] {
//     auto groups = JQIMAddressBookHelper::getAllContactsGroupFromAddressBook();
//   });
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JQIMTextSearchHelper.h"
#include "foundation/Value.h"
#include "graphics/Image.h"
#include "kits/AddressBook.h"

class JQIMContact : public ns::Object, public JQIMTextSearchHelperProtocol {
 public:
  std::string className() const override { return "JQIMContact"; }
  std::string description() const;

  cg::ImagePtr image;
  int64_t sectionNumber = 0;
  int64_t recordID = 0;
  std::string name, nickname, email, tel, address, firstLetter, pinyinName;
  // 1 already a friend, 2 a registered user who can be added; 0 until the server says.
  int64_t role = 0;

  std::string searchName() const override { return name; }
  std::string searchPinYinName() const override { return pinyinName; }
};
using JQIMContactRef = std::shared_ptr<JQIMContact>;

class JQIMContactsGroup : public ns::Object {
 public:
  std::string className() const override { return "JQIMContactsGroup"; }
  std::string description() const;
  std::string groupLetter;
  std::vector<JQIMContactRef> contactsArr;
};
using JQIMContactsGroupRef = std::shared_ptr<JQIMContactsGroup>;

class JQIMAddressBookHelper {
 public:
  // Authorised: true. Refused or restricted: the alert "暂无权限访问…" and false. Not yet
  // asked: the system is asked and the answer follows. Always on the main queue, later.
  static void addressBookIsAuthorized(std::function<void(bool)> completion);
  static std::vector<JQIMContactRef> getAllContactsFromAddressBook();
  // One person as a contact (the reading steps without the book).
  static JQIMContactRef contactOfPerson(const kits::AddressBookPerson& person);
  // Stable by letter; "#" last.
  static std::vector<JQIMContactsGroupRef> sortGroupByFirstLetterWithAllContacts(
      const std::vector<JQIMContactRef>& contacts);
  static std::vector<JQIMContactsGroupRef> getAllContactsGroupFromAddressBook();
  static bool isMobile(const std::string& text);
  // The names' spellings as a read makes them (together) or one by one.
  static std::vector<std::string> pinyinOfNamesForTesting(const std::vector<std::string>& names, bool together);
  // The add screen's normal form: "-" removed, a leading "86" dropped.
  static std::string normalisedPhone(const std::string& tel);
};
