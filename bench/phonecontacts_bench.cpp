// The phone contacts of the add-contact screen: 5,000 address-book people read into contacts
// (name, pinyin, index letter, the last details), their numbers normalised and tested for
// mobile ranges, and the contacts grouped in letter sections, beside the address book's read
// alone. Target: under 50 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kvxBenchCheck.h"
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
  for (auto _ : state) {
    auto people = kits::AddressBook::copyAllPeople();
    benchmark::DoNotOptimize(people);
    if (!kvxbench::check(state, people.size() == static_cast<size_t>(kPeople), "the address book was not read whole"))
      break;
  }
}

// One opening of the screen's contacts: read, normalised, the mobiles grouped by letter.
bool openContacts(benchmark::State& state) {
  auto contacts = JQIMAddressBookHelper::getAllContactsFromAddressBook();
  if (!kvxbench::check(state, contacts.size() == static_cast<size_t>(kPeople), "the address book was not read whole"))
    return false;
  std::vector<JQIMContactRef> mobiles;
  for (const auto& c : contacts) {
    c->tel = JQIMAddressBookHelper::normalisedPhone(c->tel);
    if (JQIMAddressBookHelper::isMobile(c->tel)) mobiles.push_back(c);
  }
  auto groups = JQIMAddressBookHelper::sortGroupByFirstLetterWithAllContacts(mobiles);
  benchmark::DoNotOptimize(groups);
  return kvxbench::check(state, !mobiles.empty() && !groups.empty(), "no mobile contacts grouped");
}

// The first opening in the process (what a user meets: the name-to-pinyin converter is made
// on the first call), registered first so that nothing before it made the converter.
void BM_PhoneContactsFirstOpening(benchmark::State& state) {
  fillBook();
  for (auto _ : state)
    if (!openContacts(state)) break;
}
BENCHMARK(BM_PhoneContactsFirstOpening)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AddressBookReadAlone)->Unit(benchmark::kMillisecond);

// Opened again (warm): the converter is there.
void BM_PhoneContactsReadNormalisedGrouped(benchmark::State& state) {
  fillBook();
  for (auto _ : state)
    if (!openContacts(state)) break;
}
BENCHMARK(BM_PhoneContactsReadNormalisedGrouped)->Unit(benchmark::kMillisecond);

}  // namespace
