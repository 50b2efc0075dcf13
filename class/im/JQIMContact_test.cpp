// The phone contacts reader: names, letters, the last details, sections and mobile numbers.
#include "JQIMContact.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <regex>

#include "JQIMStringHelper.h"
#include "dispatch/Queue.h"
#include "kits/AddressBook.h"
#include "ui/Alert.h"

namespace {

// An absent name is nullopt, which is not the same as an empty string. compositeName is left
// alone, so a test that needs it sets it afterwards.
kits::AddressBookPerson person(std::optional<std::string> first, std::optional<std::string> last,
                               std::vector<std::string> phones = {}) {
  kits::AddressBookPerson p;
  p.firstName = std::move(first);
  p.lastName = std::move(last);
  p.phones = std::move(phones);
  return p;
}

// Fills only the letter and the name, which is all the grouping test looks at.
JQIMContactRef lettered(const std::string& letter, const std::string& name) {
  auto c = std::make_shared<JQIMContact>();
  c->firstLetter = letter;
  c->name = name;
  return c;
}

TEST(JQIMAddressBookHelper, NamesFallBackAndTakeTheirLetter) {
  auto composite = person("三", "张");
  // The composite name wins over the parts: joining first and last would give 三张, not 张三. Without
  // a composite name the parts are joined first then last with no space, so Tom and Lee become
  // TomLee.
  composite.compositeName = "张三";
  EXPECT_EQ(JQIMAddressBookHelper::contactOfPerson(composite)->name, "张三");
  EXPECT_EQ(JQIMAddressBookHelper::contactOfPerson(composite)->firstLetter, "Z");
  EXPECT_EQ(JQIMAddressBookHelper::contactOfPerson(person("Tom", "Lee"))->name, "TomLee");
  EXPECT_EQ(JQIMAddressBookHelper::contactOfPerson(person(std::nullopt, "Lee"))->name, "Lee");
  // With no name at all the phone number does not stand in for it: the name stays empty and the
  // letter falls back to "#".
  auto nameless = JQIMAddressBookHelper::contactOfPerson(person(std::nullopt, std::nullopt, {"1"}));
  EXPECT_EQ(nameless->name, "");
  EXPECT_EQ(nameless->firstLetter, "#");
  EXPECT_EQ(nameless->pinyinName, "");
  EXPECT_EQ(JQIMAddressBookHelper::contactOfPerson(person("9号", std::nullopt))->firstLetter, "#");
  auto zhang = JQIMAddressBookHelper::contactOfPerson(person("张", std::nullopt));
  // Only the first five characters are compared, so the test leaves open what follows the first
  // syllable.
  EXPECT_EQ(zhang->pinyinName.substr(0, 5), "ZHANG");
}

TEST(JQIMAddressBookHelper, TheLastPhoneMailAndAddressWin) {
  // Each list gets two values, so taking the first instead of the last would show in every field
  // checked below.
  auto p = person("a", std::nullopt, {"13800000001", "13800000002"});
  p.emails = {"a@x.test", "b@x.test"};
  p.addresses = {"一路", "二路"};
  p.nickname = "阿";
  p.recordID = 7;
  auto c = JQIMAddressBookHelper::contactOfPerson(p);
  EXPECT_EQ(c->tel, "13800000002");
  EXPECT_EQ(c->email, "b@x.test");
  EXPECT_EQ(c->address, "二路");
  EXPECT_EQ(c->nickname, "阿");
  EXPECT_EQ(c->recordID, 7);
  EXPECT_EQ(c->description(), "name:a,phone: 13800000002");
}

TEST(JQIMAddressBookHelper, SectionsRunByLetterWithHashLast) {
  // The letters arrive as B, A, #, A, B and must leave as A, B, #. In plain character order "#"
  // comes before "A", so it needs its own rule to end up last.
  auto groups = JQIMAddressBookHelper::sortGroupByFirstLetterWithAllContacts(
      {lettered("B", "b1"), lettered("A", "a1"), lettered("#", "h"), lettered("A", "a2"), lettered("B", "b2")});
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0]->groupLetter, "A");
  ASSERT_EQ(groups[0]->contactsArr.size(), 2u);
  EXPECT_EQ(groups[0]->contactsArr[0]->name, "a1");  // stable
  EXPECT_EQ(groups[1]->groupLetter, "B");
  EXPECT_EQ(groups[1]->contactsArr.size(), 2u);
  EXPECT_EQ(groups[2]->groupLetter, "#");
  EXPECT_EQ(groups[2]->contactsArr.size(), 1u);
  // The two edges of grouping: no contacts give no groups, not one empty group, and contacts that
  // share a letter give exactly one.
  EXPECT_TRUE(JQIMAddressBookHelper::sortGroupByFirstLetterWithAllContacts({}).empty());
  EXPECT_EQ(
      JQIMAddressBookHelper::sortGroupByFirstLetterWithAllContacts({lettered("C", "1"), lettered("C", "2")}).size(),
      1u);
}

TEST(JQIMAddressBookHelper, MobileNumbers) {
  // A mobile number here is eleven bare digits with an accepted prefix. A country code, dashes or
  // spaces make it fail, even around a number that passes alone.
  const struct {
    const char* text;
    bool mobile;
  } cases[] = {
      {"13812345678", true},
      {"15912345678", true},
      {"18912345678", true},
      {"13412345678", true},
      {"15412345678", false},
      {"1381234567", false},
      {"8613812345678", false},
      {"+8613812345678", false},
      {"138-1234-5678", false},
      {"138 1234 5678", false},
      {"", false},
      {"12345678901", false},
  };
  for (const auto& c : cases) EXPECT_EQ(JQIMAddressBookHelper::isMobile(c.text), c.mobile) << c.text;
  // Dashes and a leading 86 are removed, which leaves the eleven digits that isMobile accepts. A
  // text with a plus sign and a space comes back unchanged.
  EXPECT_EQ(JQIMAddressBookHelper::normalisedPhone("86-138-1234-5678"), "13812345678");
  EXPECT_EQ(JQIMAddressBookHelper::normalisedPhone("+86 138"), "+86 138");
}

TEST(JQIMAddressBookHelper, TheCheckAnswersOnTheMainQueueWithoutHoldingIt) {
  kits::AddressBook::resetForTests();
  kits::AddressBook::setAccessAnswerForTesting(kits::AddressBookAuthorization::Authorized);
  std::optional<bool> answer;
  std::atomic<bool> onMain{false};
  JQIMAddressBookHelper::addressBookIsAuthorized([&](bool ok) {
    onMain = gcd::isCurrent(gcd::mainQueue());
    answer = ok;
  });
  EXPECT_FALSE(answer.has_value());  // not inside the call
  // The answer is queued on the main queue, so it arrives only while the main loop runs. The
  // callback writes to locals by reference, which is why the test waits here.
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return answer.has_value(); }, std::chrono::seconds(5)));
  EXPECT_TRUE(*answer);
  EXPECT_TRUE(onMain);

  // Denied access still calls back, with false, and also puts up an alert. The alert is pressed
  // away and the address book reset at the end, so that neither reaches the next test.
  kits::AddressBook::setAuthorizationStatusForTesting(kits::AddressBookAuthorization::Denied);
  answer.reset();
  JQIMAddressBookHelper::addressBookIsAuthorized([&](bool ok) { answer = ok; });
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return answer.has_value(); }, std::chrono::seconds(5)));
  EXPECT_FALSE(*answer);
  auto alerts = ui::AlertView::visibleAlerts();
  ASSERT_FALSE(alerts.empty());
  EXPECT_EQ(alerts.back()->message, "暂无权限访问您的通讯录，请在手机系统设置中允许访问通讯录");
  EXPECT_EQ(alerts.back()->buttonTitleAtIndex(0), "知道了~");
  alerts.back()->pressButtonAtIndex(0);
  kits::AddressBook::resetForTests();
}

}  // namespace
namespace {

// A read spells every name as the transliterator spells it alone.
TEST(JQIMAddressBookHelper, OneReadSpellsNamesAsTheTransliteratorDoes) {
  std::vector<std::string> names = {"张三", "欧阳娜娜", "Tom李",   "李Tom", "9号",  "王 五",  "李-四", "Ana",
                                    "长城", "重庆",     "乐乐",    "音乐",  "银行", "单于",   "曾经",  "覃",
                                    "㐀",   "䷀",       "张三丰",  "ＡＢ",  "",     "李\n四", "Zoë",   "行长",
                                    " 张",  "O'Neil",   "Tom Lee", "a~b",   "藏文", "沈阳"};
  static const char* surnames[] = {"张", "王", "李", "赵", "陈", "刘", "杨", "黄", "周", "吴", "欧阳", "诸葛"};
  static const char* given[] = {"伟", "芳", "娜", "敏", "静", "强", "磊", "军", "洋", "勇", "艳", "杰", "行", "长"};
  // Index 15 gives surname 3, given name 1 and given name 1 again: 赵芳芳. The pattern repeats after
  // 588 names, so the last twelve equal the first twelve.
  for (int i = 0; i < 600; ++i) names.push_back(std::string(surnames[i % 12]) + given[i % 14] + given[(i / 14) % 14]);
  // The same names go through both settings of the flag, and the whole result lists must be equal,
  // order included.
  EXPECT_EQ(JQIMAddressBookHelper::pinyinOfNamesForTesting(names, true),
            JQIMAddressBookHelper::pinyinOfNamesForTesting(names, false));
}

// The hand-made test accepts exactly what the four patterns accept: they look at the first
// four digits and the length only, so every prefix is tried.
TEST(JQIMAddressBookHelper, TheMobileTestIsTheFourPatterns) {
  const std::regex patterns[] = {
      std::regex("^1(3[0-9]|5[0-35-9]|8[025-9])\\d{8}$"),
      std::regex("^1(34[0-8]|(3[5-9]|5[017-9]|8[2378])\\d)\\d{7}$"),
      std::regex("^1(3[0-2]|5[256]|8[56])\\d{8}$"),
      std::regex("^1((33|53|8[019])[0-9]|349)\\d{7}$"),
  };
  auto byPatterns = [&](const std::string& t) {
    // regex_match needs the whole text to fit, and one fitting pattern is enough.
    for (const auto& re : patterns)
      if (std::regex_match(t, re)) return true;
    return false;
  };
  int accepted = 0;
  for (int prefix = 0; prefix < 10000; ++prefix) {
    char head[5];
    // The prefix is padded to four digits, so 7 becomes "0007"; the fifth byte holds the
    // terminator.
    std::snprintf(head, sizeof head, "%04d", prefix);
    // Only the first tail makes eleven digits. The next two make ten and twelve, and the last two
    // have the right length but contain a dash or a letter.
    for (const std::string& tail : {std::string("5678901"), std::string("567890"), std::string("56789012"),
                                    std::string("56-8901"), std::string("567890a")}) {
      const std::string t = head + tail;
      const bool expected = byPatterns(t);
      ASSERT_EQ(JQIMAddressBookHelper::isMobile(t), expected) << t;
      accepted += expected;
    }
  }
  // Without this the loop would also pass if both sides refused every text.
  EXPECT_GT(accepted, 0);
}

}  // namespace
