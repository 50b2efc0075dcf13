/*
 * Keeps one process-wide address book in memory and answers authorization, access and people
 * queries from it. A mutex guards that shared state, and each entry point takes it for itself.
 * People come in either from a vCard text, which is unfolded, split into properties and gathered
 * card by card, or straight from a test. Reading them back depends on the status being Authorized,
 * which a loaded file sets at once and a request reaches only through the preset answer.
 */
#include "AddressBook.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <mutex>
#include <sstream>

#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/Bundle.h"

namespace kits {
namespace {

// One mutex covers all the fields, so a status and the people it opens are seen together. The
// answer is what a first request turns the status into.
struct AddressBookState {
  std::mutex mu;
  AddressBookAuthorization status = AddressBookAuthorization::NotDetermined;
  AddressBookAuthorization answer = AddressBookAuthorization::Denied;
  std::vector<AddressBookPerson> people;
  int64_t requests = 0;
};

AddressBookState& addressBookState() {
  // Built on first use, so the reset hook registered during static initialisation does not depend
  // on the order in which globals are constructed.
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
    // Only the first request can move the status. With the default answer, NotDetermined becomes
    // Denied, and later requests report Denied again even if the answer is changed afterwards.
    if (s.status == AddressBookAuthorization::NotDetermined) s.status = s.answer;
    granted = s.status == AddressBookAuthorization::Authorized;
  }
  // The queue is made once and shared by later requests, so answers come in the order they were
  // queued. The completion runs there after the lock is released, which lets it call back into the
  // address book without deadlocking.
  static const gcd::QueuePtr answers = gcd::createSerialQueue("com.kvx.addressbook.access");
  if (completion) gcd::async(answers, [completion, granted] { completion(granted); });
}

int64_t AddressBook::accessRequestCount() {
  auto& s = addressBookState();
  std::lock_guard<std::mutex> l(s.mu);
  return s.requests;
}

std::vector<AddressBookPerson> AddressBook::copyAllPeople() {
  auto& s = addressBookState();
  std::lock_guard<std::mutex> l(s.mu);
  // A refused caller gets the same empty list as one whose book is empty, so the status must be
  // checked to tell them apart.
  if (s.status != AddressBookAuthorization::Authorized) return {};
  std::vector<AddressBookPerson> out = s.people;
  // Ids are filled into the copy, and the stored people keep their 0. Stored ids 0, 10, 0 come out
  // as 1, 10, 11: after the first, next is 2, and the preset 10 lifts it to 11.
  int32_t next = 1;
  for (auto& p : out) {
    if (p.recordID == 0) p.recordID = next;
    next = std::max(next, p.recordID) + 1;
  }
  return out;
}

namespace {

std::string unescapeVCardValue(const std::string& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    // A backslash takes the following character with it: \n or \N gives a line break, and any
    // other character stands for itself. A lone backslash at the end is kept as it is.
    if (v[i] == '\\' && i + 1 < v.size()) {
      const char c = v[++i];
      out += (c == 'n' || c == 'N') ? '\n' : c;
    } else {
      out += v[i];
    }
  }
  return out;
}

// Splits at unescaped separators.
std::vector<std::string> splitVCardValue(const std::string& v, char sep) {
  // Starting with one empty part means the result is never empty, so callers may read parts[0]
  // without a check. An empty value gives one empty part.
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '\\' && i + 1 < v.size()) {
      // The escape pair is copied whole, still escaped, because the caller unescapes each part
      // later. Undoing it here would make a second pass eat real backslashes.
      parts.back() += v.substr(i, 2);
      ++i;
    } else if (v[i] == sep) {
      parts.emplace_back();
    } else {
      parts.back() += v[i];
    }
  }
  return parts;
}

std::vector<uint8_t> decodeBase64(const std::string& text) {
  std::vector<uint8_t> out;
  uint32_t acc = 0;
  int bits = 0;
  // Each character adds 6 bits, and a byte is taken off the top as soon as 8 are waiting. Eight
  // characters give 48 bits, so 6 bytes. Older bits shifted out of acc have already been written.
  for (unsigned char c : text) {
    int v = -1;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    // Padding, blanks and other characters outside the alphabet are skipped, not treated as
    // errors. Bits left over at the end that do not fill a byte are dropped.
    if (v < 0) continue;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>((acc >> bits) & 0xFF));
    }
  }
  return out;
}

std::optional<std::string> nonEmpty(std::string v) {
  if (v.empty()) return std::nullopt;
  return v;
}

}  // namespace

void AddressBook::loadDemoBook() {
  {
    auto& s = addressBookState();
    std::lock_guard<std::mutex> l(s.mu);
    if (!s.people.empty()) return;
  }
  auto bundle = ns::Bundle::mainBundle();
  if (!bundle) return;
  std::string error;
  loadVCardFile(bundle->resourcePath() + "/DemoContacts.vcf", &error);
}

std::vector<AddressBookPerson> AddressBook::parseVCards(const std::string& text) {
  // Unfold: a line that starts with a space or a tab continues the one before.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Lines are cut at \n, so a \r\n file leaves a \r that would otherwise end up in values and
    // stop BEGIN from matching "VCARD".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty())
      lines.back() += line.substr(1);
    else
      lines.push_back(line);
  }
  std::vector<AddressBookPerson> people;
  // Holds a value only between BEGIN and END. Properties outside a card are ignored, and a card
  // whose END never comes is not returned.
  std::optional<AddressBookPerson> card;
  for (const auto& line : lines) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string head = line.substr(0, colon), value = line.substr(colon + 1);
    // Parameters are cut off before the group prefix, so "TEL;TYPE=CELL" becomes TEL and
    // "item1.EMAIL" becomes EMAIL. Upper-casing then makes the property name match in any case.
    std::string name = head.substr(0, head.find(';'));
    if (const size_t dot = name.find('.'); dot != std::string::npos) name = name.substr(dot + 1);  // group prefix
    for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == "BEGIN" && value == "VCARD") {
      card = AddressBookPerson{};
    } else if (!card) {
      continue;
    } else if (name == "END") {
      people.push_back(std::move(*card));
      // A moved-from optional still holds a value, so without the reset the lines after END would
      // go on filling a spent card.
      card.reset();
    } else if (name == "FN") {
      card->compositeName = nonEmpty(unescapeVCardValue(value));
    } else if (name == "N") {
      // The split comes before unescaping, so an escaped semicolon stays inside its name.
      // "Lee;Tom\, Jr." gives last name "Lee" and first name "Tom, Jr.".
      auto parts = splitVCardValue(value, ';');
      card->lastName = nonEmpty(unescapeVCardValue(parts[0]));
      if (parts.size() > 1) card->firstName = nonEmpty(unescapeVCardValue(parts[1]));
    } else if (name == "NICKNAME") {
      card->nickname = nonEmpty(unescapeVCardValue(value));
    } else if (name == "TEL") {
      if (auto v = nonEmpty(unescapeVCardValue(value))) card->phones.push_back(*v);
    } else if (name == "EMAIL") {
      if (auto v = nonEmpty(unescapeVCardValue(value))) card->emails.push_back(*v);
    } else if (name == "ADR") {
      std::string joined;
      for (const auto& part : splitVCardValue(value, ';')) {
        const std::string p = unescapeVCardValue(part);
        // Empty components are skipped so that they leave no double blanks: ";;Road 1;City"
        // becomes "Road 1 City".
        if (p.empty()) continue;
        if (!joined.empty()) joined += ' ';
        joined += p;
      }
      if (!joined.empty()) card->addresses.push_back(joined);
    } else if (name == "PHOTO") {
      card->thumbnail = decodeBase64(value);
    }
  }
  return people;
}

bool AddressBook::loadVCardFile(const std::string& path, std::string* error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::ostringstream text;
  text << f.rdbuf();
  // Reading and parsing happen before the lock is taken, and both failures return before the state
  // is touched, so the old book and status survive them.
  auto people = parseVCards(text.str());
  if (people.empty()) {
    if (error) *error = path + " holds no vCard";
    return false;
  }
  auto& s = addressBookState();
  std::lock_guard<std::mutex> l(s.mu);
  s.people = std::move(people);
  s.status = AddressBookAuthorization::Authorized;
  return true;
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

// Puts back the same defaults the state is built with; a field added there needs its reset here
// too.
void AddressBook::resetForTests() {
  auto& s = addressBookState();
  std::lock_guard<std::mutex> l(s.mu);
  s.status = AddressBookAuthorization::NotDetermined;
  s.answer = AddressBookAuthorization::Denied;
  s.people.clear();
  s.requests = 0;
}

}  // namespace kits
