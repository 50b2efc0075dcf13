/*
 * Turns address-book records into contacts and groups them into letter sections. A full read
 * collects the names, has them spelled in one batch and passes each spelling to fillContact; a
 * single person goes through the same function and is spelled there. The index letter set at that
 * point is the key the grouping sorts by. The phone helpers keep no state, and a number has to be
 * normalised before isMobile can accept it.
 */
#include "JQIMContact.h"

#include <algorithm>

#include "JQIMStringHelper.h"
#include "dispatch/Queue.h"
#include "foundation/Pinyin.h"
#include "ui/Alert.h"

std::string JQIMContact::description() const { return "name:" + name + ",phone: " + tel; }

// Gives the contacts as "(first, second)"; a null entry is written as "(null)" and an empty group
// as "()".
std::string JQIMContactsGroup::description() const {
  std::string out = "(";
  for (size_t i = 0; i < contactsArr.size(); ++i)
    out += (i ? ", " : "") + (contactsArr[i] ? contactsArr[i]->description() : std::string("(null)"));
  return out + ")";
}

// Call this on the main thread, as the refused case shows its alert directly. A null completion is
// allowed.
void JQIMAddressBookHelper::addressBookIsAuthorized(std::function<void(bool)> completion) {
  using kits::AddressBook;
  using kits::AddressBookAuthorization;
  // Posting to the main queue even when the status is already known means a caller on that queue
  // gets its answer only after this function has returned.
  auto answer = [completion](bool ok) {
    gcd::async(gcd::mainQueue(), [completion, ok] {
      if (completion) completion(ok);
    });
  };
  switch (AddressBook::authorizationStatus()) {
    case AddressBookAuthorization::Authorized:
      answer(true);
      return;
    case AddressBookAuthorization::Restricted:
    case AddressBookAuthorization::Denied: {
      auto alert = std::make_shared<ui::AlertView>("", "暂无权限访问您的通讯录，请在手机系统设置中允许访问通讯录",
                                                   std::weak_ptr<ui::AlertViewDelegate>(), "知道了~");
      alert->show();
      answer(false);
      return;
    }
    case AddressBookAuthorization::NotDetermined:
      // The prompt answers on another thread; the caller hears it on the main queue.
      AddressBook::requestAccess(answer);
      return;
  }
}

namespace {

// Every name of a read spelled at once, as each would be alone (empty names stay empty).
std::vector<std::string> spellAll(const std::vector<std::string>& names) {
  // Relies on one spelling per name in the same order, as getAllContactsFromAddressBook pairs them
  // with people by index.
  std::vector<std::string> out = ns::latinSpellings(names);
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i].empty()) out[i].clear();
  return out;
}

// The composite name wins if it has text. Otherwise first and last name are joined without a
// space, "Ada" and "Lee" giving "AdaLee"; with neither the result is empty. The batch read and
// fillContact both use this function, so a spelling belongs to the name it is stored with.
std::string nameOf(const kits::AddressBookPerson& person) {
  if (person.compositeName && !person.compositeName->empty()) return *person.compositeName;
  return person.firstName.value_or("") + person.lastName.value_or("");
}

// spelled: the name's spelling when the caller made it already.
void fillContact(JQIMContact& c, const kits::AddressBookPerson& person, const std::string* spelled) {
  c.name = nameOf(person);
  if (!person.thumbnail.empty()) c.image = cg::Image::fromData(person.thumbnail);
  c.recordID = person.recordID;
  c.nickname = person.nickname.value_or("");
  if (!c.name.empty()) {
    c.pinyinName = spelled ? *spelled : JQIMStringHelper::parseCnToEn(ns::Value(c.name));
    // The cast to unsigned char is needed because std::toupper is undefined for negative values,
    // which bytes of non-ASCII text can be where char is signed.
    for (auto& ch : c.pinyinName) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const char first = c.pinyinName.empty() ? '\0' : c.pinyinName[0];
    // A spelling "zhang" has become "ZHANG" and files under "Z"; "3rd floor" starts with a digit
    // and goes under "#", as do an empty spelling and an empty name.
    c.firstLetter = (first >= 'A' && first <= 'Z') ? std::string(1, first) : "#";
  } else {
    c.firstLetter = "#";
  }
  // A person without phones keeps an empty tel, which the add screen passes over.
  if (!person.phones.empty()) c.tel = person.phones.back();
  if (!person.emails.empty()) c.email = person.emails.back();
  if (!person.addresses.empty()) c.address = person.addresses.back();
}

}  // namespace

// With together false each name is spelled by its own call, the way contactOfPerson does it. Both
// routes return one entry per name in the same order, so they can be compared directly.
std::vector<std::string> JQIMAddressBookHelper::pinyinOfNamesForTesting(const std::vector<std::string>& names,
                                                                        bool together) {
  if (together) return spellAll(names);
  std::vector<std::string> out;
  for (const auto& n : names) out.push_back(n.empty() ? std::string() : JQIMStringHelper::parseCnToEn(ns::Value(n)));
  return out;
}

JQIMContactRef JQIMAddressBookHelper::contactOfPerson(const kits::AddressBookPerson& person) {
  auto c = std::make_shared<JQIMContact>();
  fillContact(*c, person, nullptr);
  return c;
}

std::vector<JQIMContactRef> JQIMAddressBookHelper::getAllContactsFromAddressBook() {
  const auto people = kits::AddressBook::copyAllPeople();
  std::vector<std::string> names;
  names.reserve(people.size());
  // A separate first pass, so that all the names can be spelled in one call before any contact is
  // filled.
  for (const auto& person : people) names.push_back(nameOf(person));
  const std::vector<std::string> spelled = spellAll(names);
  std::vector<JQIMContactRef> out;
  out.reserve(people.size());
  for (size_t i = 0; i < people.size(); ++i) {
    auto c = std::make_shared<JQIMContact>();
    fillContact(*c, people[i], &spelled[i]);
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<JQIMContactsGroupRef> JQIMAddressBookHelper::sortGroupByFirstLetterWithAllContacts(
    const std::vector<JQIMContactRef>& contacts) {
  // Null entries are left out here because the comparison below dereferences both sides.
  std::vector<JQIMContactRef> sorted;
  for (const auto& c : contacts)
    if (c) sorted.push_back(c);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const JQIMContactRef& a, const JQIMContactRef& b) { return a->firstLetter < b->firstLetter; });
  std::vector<JQIMContactsGroupRef> groups;
  for (const auto& c : sorted) {
    // Comparing with the last group only is enough because the list is sorted, which puts equal
    // letters next to each other.
    if (groups.empty() || groups.back()->groupLetter != c->firstLetter) {
      groups.push_back(std::make_shared<JQIMContactsGroup>());
      groups.back()->groupLetter = c->firstLetter;
    }
    groups.back()->contactsArr.push_back(c);
  }
  // "#" sorts before "A" in ASCII, so its group is first when there is one, and the rotation moves
  // it to the end. Letters B, #, A, B sort to #, A, B, B, form the groups #, A, B and come out as
  // A, B, #. A lone "#" group stays as it is.
  if (!groups.empty() && groups.front()->groupLetter == "#")
    std::rotate(groups.begin(), groups.begin() + 1, groups.end());
  return groups;
}

std::vector<JQIMContactsGroupRef> JQIMAddressBookHelper::getAllContactsGroupFromAddressBook() {
  return sortGroupByFirstLetterWithAllContacts(getAllContactsFromAddressBook());
}

bool JQIMAddressBookHelper::isMobile(const std::string& text) {
  // The union of the four ranges "^1(3[0-9]|5[0-35-9]|8[025-9])\d{8}$",
  // "^1(34[0-8]|(3[5-9]|5[017-9]|8[2378])\d)\d{7}$", "^1(3[0-2]|5[256]|8[56])\d{8}$" and
  // "^1((33|53|8[019])[0-9]|349)\d{7}$": eleven digits, 13x, 15x but 154, 18x but 184.
  // Tested against the patterns themselves; matched by hand because a book is read whole.
  if (text.size() != 11 || text[0] != '1') return false;
  // Has to cover the whole text, since the return below looks at the second and third characters
  // only. "13900000000" passes, while "15400000000" and "17000000000" don't.
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  const char second = text[1], third = text[2];
  return second == '3' || ((second == '5' || second == '8') && third != '4');
}

std::string JQIMAddressBookHelper::normalisedPhone(const std::string& tel) {
  std::string out;
  for (char c : tel)
    if (c != '-') out += c;
  // rfind with position 0 tests the start only, so an "86" further in is kept. "86-139-0000-0000"
  // is "8613900000000" here and ends as "13900000000"; a number already starting with 1 is not
  // cut.
  if (out.rfind("86", 0) == 0) out.erase(0, 2);
  return out;
}
