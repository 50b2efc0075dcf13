// The phone contacts of the add-contact screen: 5,000 address-book people read into contacts
// (name, pinyin, index letter, the last details), their numbers normalised and tested for
// mobile ranges, and the contacts grouped in letter sections, beside the address book's read
// alone. Target: under 50 ms, the first opening in a process included (measured in the
// process and in fresh processes of this program).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

struct Opened {
  size_t contacts = 0, mobiles = 0, groups = 0;
};

// One opening of the screen's contacts: read, normalised, the mobiles grouped by letter.
Opened openContactsOnce() {
  auto contacts = JQIMAddressBookHelper::getAllContactsFromAddressBook();
  std::vector<JQIMContactRef> mobiles;
  for (const auto& c : contacts) {
    c->tel = JQIMAddressBookHelper::normalisedPhone(c->tel);
    if (JQIMAddressBookHelper::isMobile(c->tel)) mobiles.push_back(c);
  }
  auto groups = JQIMAddressBookHelper::sortGroupByFirstLetterWithAllContacts(mobiles);
  benchmark::DoNotOptimize(groups);
  return {contacts.size(), mobiles.size(), groups.size()};
}

bool openContacts(benchmark::State& state) {
  const Opened o = openContactsOnce();
  if (!kvxbench::check(state, o.contacts == static_cast<size_t>(kPeople), "the address book was not read whole"))
    return false;
  return kvxbench::check(state, o.mobiles > 0 && o.groups > 0, "no mobile contacts grouped");
}

// The program started again with this variable set: fills the book, opens the contacts
// once, prints "<milliseconds> <contacts> <mobiles> <groups>" and exits, before main.
constexpr const char* kFreshProcessVariable = "KVX_PHONECONTACTS_FIRST_OPENING";
const bool kFreshProcessChild = [] {
  if (!std::getenv(kFreshProcessVariable)) return false;
  fillBook();
  const auto t0 = std::chrono::steady_clock::now();
  const Opened o = openContactsOnce();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%.3f %zu %zu %zu\n", ms, o.contacts, o.mobiles, o.groups);
  std::fflush(stdout);
  std::_Exit(0);
}();

// The first opening in the process (what a user meets: the name-to-pinyin converter is made
// on the first call), registered first so that nothing before it made the converter.
void BM_PhoneContactsFirstOpening(benchmark::State& state) {
  fillBook();
  for (auto _ : state)
    if (!openContacts(state)) break;
}
BENCHMARK(BM_PhoneContactsFirstOpening)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AddressBookReadAlone)->Unit(benchmark::kMillisecond);

// The first opening in a fresh process of this program, each round a new one: nothing of
// the spelling, the heap or the libraries' data is warm. The time is the opening's in the
// child; process_ms is the child's whole life (start, the book filled, the opening, exit).
void BM_PhoneContactsFirstOpeningFreshProcess(benchmark::State& state) {
  (void)kFreshProcessChild;
  fillBook();
  const size_t mobilesHere = openContactsOnce().mobiles;
  double processMs = 0;
  for (auto _ : state) {
    int out[2];
    if (!kvxbench::check(state, pipe(out) == 0, "no pipe")) break;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.emplace_back(kFreshProcessVariable).append("=1");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string said;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = -1;
    if (spawned == 0) waitpid(pid, &status, 0);
    processMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    double ms = -1;
    size_t contacts = 0, mobiles = 0, groups = 0;
    const bool read = std::sscanf(said.c_str(), "%lf %zu %zu %zu", &ms, &contacts, &mobiles, &groups) == 4;
    if (!kvxbench::check(state, spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 && read,
                         [&] { return "the fresh process did not open the contacts: \"" + said + "\""; }) ||
        !kvxbench::check(state, contacts == static_cast<size_t>(kPeople) && mobiles == mobilesHere && groups > 0,
                         "the fresh process's contacts differ from this one's"))
      break;
    state.SetIterationTime(ms / 1000);
  }
  state.counters["process_ms"] = benchmark::Counter(processMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhoneContactsFirstOpeningFreshProcess)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kvxbench::rounds(5))
    ->UseManualTime();

// Opened again (warm): the converter is there.
void BM_PhoneContactsReadNormalisedGrouped(benchmark::State& state) {
  fillBook();
  for (auto _ : state)
    if (!openContacts(state)) break;
}
BENCHMARK(BM_PhoneContactsReadNormalisedGrouped)->Unit(benchmark::kMillisecond);

}  // namespace
