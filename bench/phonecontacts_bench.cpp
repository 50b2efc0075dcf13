// The phone contacts of the add-contact screen: 5,000 address-book people read into contacts
// (name, pinyin, index letter, the last details), their numbers normalised and tested for
// mobile ranges, and the contacts grouped in letter sections, beside the address book's read
// alone. Target: under 50 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "JQIMContact.h"
#include "kits/AddressBook.h"

namespace {

constexpr int kPeople = 5000;

void fillBook() {
  static const bool filled = [] {
    static const char* surnames[] = {"张", "王", "李", "赵", "陈", "刘", "杨", "黄", "周", "吴"};
    static const char* given[] = {"伟", "芳", "娜", "敏", "静", "强", "磊", "军", "洋", "勇", "艳", "杰"};
    std::vector<kits::AddressBookPerson> people;
    people.reserve(kPeople);
    for (int i = 0; i < kPeople; ++i) {
      kits::AddressBookPerson p;
      if (i % 17 == 0) {
        p.firstName = "Tom" + std::to_string(i);
      } else {
        p.lastName = surnames[i % 10];
        p.firstName = std::string(given[i % 12]) + given[(i / 12) % 12];
        p.compositeName = *p.lastName + *p.firstName;
      }
      p.phones = {"010-" + std::to_string(60000000 + i), "86-138-" + std::to_string(1000 + i % 9000) + "-" +
                                                             std::to_string(1000 + i % 9000)};
      p.emails = {"p" + std::to_string(i) + "@example.test"};
      people.push_back(std::move(p));
    }
    kits::AddressBook::setPeopleForTesting(std::move(people));
    kits::AddressBook::setAuthorizationStatusForTesting(kits::AddressBookAuthorization::Authorized);
    return true;
  }();
  (void)filled;
}

void BM_AddressBookReadAlone(benchmark::State& state) {
  fillBook();
  for (auto _ : state) benchmark::DoNotOptimize(kits::AddressBook::copyAllPeople());
}
BENCHMARK(BM_AddressBookReadAlone)->Unit(benchmark::kMillisecond);

void BM_PhoneContactsReadNormalisedGrouped(benchmark::State& state) {
  fillBook();
  for (auto _ : state) {
    auto contacts = JQIMAddressBookHelper::getAllContactsFromAddressBook();
    if (contacts.size() != static_cast<size_t>(kPeople)) {
      state.SkipWithError("the address book was not read whole");
      break;
    }
    std::vector<JQIMContactRef> mobiles;
    for (const auto& c : contacts) {
      c->tel = JQIMAddressBookHelper::normalisedPhone(c->tel);
      if (JQIMAddressBookHelper::isMobile(c->tel)) mobiles.push_back(c);
    }
    benchmark::DoNotOptimize(JQIMAddressBookHelper::sortGroupByFirstLetterWithAllContacts(mobiles));
  }
}
BENCHMARK(BM_PhoneContactsReadNormalisedGrouped)->Unit(benchmark::kMillisecond);

}  // namespace
