// The demo ledger kept in a file (TradeAccounts::keepIn): a property list of the customers'
// funds, holdings, orders, fills, transfers, repo orders and contracts, and the parts the
// other trade servers keep. What identifies a customer (account, password, names,
// shareholder accounts) is the seeds', never the file's: a password is never written.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "SimTradeAccounts.h"
#include "foundation/Plist.h"

namespace kvxsim {
namespace {

// keepIn sets aside a file whose "Version" is not this number, so raising it makes the ledgers
// already kept start from the seeds. A field that may be missing needs no raise: the readers below
// give an empty text, a zero or an empty list for it.
constexpr int kLedgerVersion = 1;
// The credit account once started with this much of its balance held back by no order; a
// ledger kept from then (without "CreditHoldFreed") loses it from its balance at its next
// read, as the account starts now.
constexpr double kLedgerCreditSeedHold = 200000;

// A number is taken in its text form too, so a field written either way reads the same; an absent
// key or another type gives an empty text.
std::string ledgerText(const ns::Value& d, const char* key) {
  const ns::Value& v = d[key];
  return v.isText() ? v.text() : v.isNumber() ? v.stringValue() : std::string();
}

// Only a number counts: a text such as "12" gives 0, as an absent key does.
double ledgerNumber(const ns::Value& d, const char* key) {
  const ns::Value& v = d[key];
  return v.isNumber() ? v.doubleValue() : 0;
}

// Each dictionary of an array (anything else in it is passed over).
template <class Fn>
void ledgerEach(const ns::Value& list, Fn fn) {
  // A missing list is no array either, so the caller's list, cleared just before, stays empty.
  if (!list.isArray()) return;
  for (const auto& one : list.array())
    if (one.isDictionary()) fn(one);
}

// Serves orders and fills alike, and ledgerOrderFrom reads the same keys back. The keys set after
// the first ten are left out when they would say nothing, so their absence has to read as the
// default.
ns::Value ledgerOrder(const SimOrder& o) {
  ns::Dictionary d{{"Id", o.id},
                   {"Code", o.code},
                   {"Side", o.side},
                   {"Price", o.price},
                   {"Amount", o.amount},
                   {"Status", o.status},
                   {"Shareholder", o.shareholder},
                   {"Day", o.day},
                   {"Session", o.session},
                   {"CloseMinute", o.closeMinute}};
  // An order waiting for its market: the minute it meets it (yyyymmdd, minute of day).
  if (o.entry) {
    // The two keys go together: the reader makes an entry only when it finds both.
    d.set("EntryDate", o.entry->date);
    d.set("EntryMinute", o.entry->minuteOfDay());
  }
  if (o.marketPrice) d.set("MarketPrice", true);
  if (!o.creditType.empty()) d.set("CreditType", o.creditType);
  if (!o.contract.empty()) d.set("Contract", o.contract);
  return d;
}

SimOrder ledgerOrderFrom(const ns::Value& d) {
  // The eight texts go in by position, in the order SimOrder takes them. As they are all texts, a
  // reordering there would still compile and put values in the wrong fields.
  SimOrder o{ledgerText(d, "Id"),     ledgerText(d, "Code"),   ledgerText(d, "Side"),        ledgerText(d, "Price"),
             ledgerText(d, "Amount"), ledgerText(d, "Status"), ledgerText(d, "Shareholder"), ledgerText(d, "Day")};
  o.session = static_cast<int32_t>(ledgerNumber(d, "Session"));
  // Without the key the member keeps SimOrder's own default, where ledgerNumber would have put a
  // 0.
  if (d["CloseMinute"].isNumber()) o.closeMinute = d["CloseMinute"].intValue();
  if (d["EntryDate"].isNumber() && d["EntryMinute"].isNumber()) {
    // The minute of the day is split again: 571 gives 571 / 60 = 9 and 571 % 60 = 31, so 09:31.
    const int minute = static_cast<int>(d["EntryMinute"].intValue());
    o.entry = MarketTime{static_cast<int32_t>(d["EntryDate"].intValue()), minute / 60, minute % 60};
  }
  o.marketPrice = d["MarketPrice"].boolValue();
  o.creditType = ledgerText(d, "CreditType");
  o.contract = ledgerText(d, "Contract");
  return o;
}

// The counterpart of ledgerIntoCustomer: a field kept here needs its line there under the same
// key, or it is lost at the next start.
ns::Value ledgerOfCustomer(const SimCustomer& c) {
  ns::Array holdings, orders, fills, transfers, repo, loans, contracts;
  for (const auto& h : c.holdings)
    holdings.push_back(ns::Dictionary{{"Market", h.market},
                                      {"Shareholder", h.shareholder},
                                      {"Code", h.code},
                                      {"Quantity", h.quantity},
                                      {"Cost", h.cost}});
  for (const auto& o : c.orders) orders.push_back(ledgerOrder(o));
  for (const auto& f : c.fills) fills.push_back(ledgerOrder(f));
  for (const auto& t : c.transfers)
    transfers.push_back(ns::Dictionary{{"Serial", t.serial},
                                       {"Bank", t.bank},
                                       {"Direction", t.direction},
                                       {"Amount", t.amount},
                                       {"Date", t.date},
                                       {"Time", t.time}});
  for (const auto& r : c.repoOrders)
    repo.push_back(ns::Dictionary{{"Id", r.id},
                                  {"Date", r.date},
                                  {"Code", r.code},
                                  {"Name", r.name},
                                  {"Amount", r.amount},
                                  {"Rate", r.rate},
                                  {"Days", r.days},
                                  {"Status", r.status}});
  for (const auto& l : c.repoLoans)
    loans.push_back(ns::Dictionary{{"Id", l.id},
                                   {"Code", l.code},
                                   {"Shareholder", l.shareholder},
                                   {"Day", l.day},
                                   {"Due", l.due},
                                   {"Amount", l.amount},
                                   {"Interest", l.interest},
                                   {"Fee", l.fee},
                                   {"Returned", l.returned}});
  for (const auto& k : c.contracts)
    contracts.push_back(ns::Dictionary{
        {"Id", k.id}, {"Code", k.code}, {"Shareholder", k.shareholder}, {"Financing", k.financing}, {"Owed", k.owed}});
  ns::Dictionary times;
  for (const auto& [id, t] : c.orderTimes) times.set(id, t);
  return ns::Dictionary{
      {"Balance", c.balance},          {"Available", c.available},          {"Holdings", std::move(holdings)},
      {"Orders", std::move(orders)},   {"Fills", std::move(fills)},         {"Transfers", std::move(transfers)},
      {"RepoOrders", std::move(repo)}, {"Contracts", std::move(contracts)}, {"OrderTimes", std::move(times)},
      {"RepoLoans", std::move(loans)}, {"CreditFund", c.creditFund}};
}

// Puts what the file kept over a seeded customer. Each list is cleared first, or the seeds'
// entries would stand beside the kept ones; a list the file lacks therefore ends empty, not
// seeded. Members not touched here keep the seeds' values.
void ledgerIntoCustomer(const ns::Value& d, SimCustomer& c) {
  c.balance = ledgerNumber(d, "Balance");
  c.available = ledgerNumber(d, "Available");
  // Only a true boolean sets it; a number or a text in its place reads as false.
  c.creditFund = d["CreditFund"].isBool() && d["CreditFund"].boolValue();
  c.holdings.clear();
  ledgerEach(d["Holdings"], [&c](const ns::Value& h) {
    // A quantity that is no number becomes 0, and a holding of 0 or less is dropped, so each one
    // taken over has at least one unit.
    const int quantity = h["Quantity"].isNumber() ? h["Quantity"].intValue() : 0;
    if (quantity > 0)
      c.holdings.push_back({ledgerText(h, "Market"), ledgerText(h, "Shareholder"), ledgerText(h, "Code"), quantity,
                            ledgerNumber(h, "Cost")});
  });
  c.orders.clear();
  ledgerEach(d["Orders"], [&c](const ns::Value& o) { c.orders.push_back(ledgerOrderFrom(o)); });
  c.fills.clear();
  ledgerEach(d["Fills"], [&c](const ns::Value& f) { c.fills.push_back(ledgerOrderFrom(f)); });
  c.transfers.clear();
  ledgerEach(d["Transfers"], [&c](const ns::Value& t) {
    c.transfers.push_back({ledgerText(t, "Serial"), ledgerText(t, "Bank"), ledgerText(t, "Direction"),
                           ledgerText(t, "Amount"), ledgerText(t, "Date"), ledgerText(t, "Time")});
  });
  c.repoOrders.clear();
  ledgerEach(d["RepoOrders"], [&c](const ns::Value& r) {
    c.repoOrders.push_back({ledgerText(r, "Id"), ledgerText(r, "Date"), ledgerText(r, "Code"), ledgerText(r, "Name"),
                            ledgerText(r, "Amount"), ledgerText(r, "Rate"), ledgerText(r, "Days"),
                            ledgerText(r, "Status")});
  });
  c.repoLoans.clear();
  ledgerEach(d["RepoLoans"], [&c](const ns::Value& l) {
    // The five texts go in by position, the sums and the flag by name after them.
    SimCustomer::RepoLoan loan{ledgerText(l, "Id"), ledgerText(l, "Code"), ledgerText(l, "Shareholder"),
                               ledgerText(l, "Day"), ledgerText(l, "Due")};
    loan.amount = ledgerNumber(l, "Amount");
    loan.interest = ledgerNumber(l, "Interest");
    loan.fee = ledgerNumber(l, "Fee");
    loan.returned = l["Returned"].isBool() && l["Returned"].boolValue();
    c.repoLoans.push_back(std::move(loan));
  });
  c.contracts.clear();
  ledgerEach(d["Contracts"], [&c](const ns::Value& k) {
    c.contracts.push_back({ledgerText(k, "Id"), ledgerText(k, "Code"), ledgerText(k, "Shareholder"),
                           k["Financing"].isBool() && k["Financing"].boolValue(), ledgerNumber(k, "Owed")});
  });
  c.orderTimes.clear();
  // A time that is no text is passed over, and its order is left without one.
  if (const ns::Dictionary* times = d["OrderTimes"].ifDictionary())
    for (const auto& [id, t] : *times)
      if (t.isText()) c.orderTimes[id] = t.text();
}

// Sets a file that is no ledger aside beside it, as a damaged property list is.
std::string ledgerSetAside(const std::string& path) {
  // The first free name is taken (".unread", then ".unread-1", ".unread-2"), so a file set aside
  // earlier is not overwritten. An empty result means the rename failed.
  std::string aside = path + ".unread";
  for (int i = 1; std::filesystem::exists(aside); ++i) aside = path + ".unread-" + std::to_string(i);
  std::error_code ec;
  std::filesystem::rename(path, aside, ec);
  return ec ? std::string() : aside;
}

}  // namespace

// Call it once the customers are seeded and the other servers have added their parts: only funds
// and parts known by then are looked up in the file. Returns false when the file was damaged or is
// no ledger of this version; a missing file is no failure, the seeds just stay.
bool TradeAccounts::keepIn(const std::string& path) {
  ns::PlistFileRead r = ns::readKeptPlistFile(path, ns::Value::Type::Dictionary, true, true);
  std::lock_guard<std::mutex> l(mu_);
  ledgerFile_ = path;
  // Forgets the text last written, so the save at the end writes the new path even if the ledger
  // is the same.
  ledgerWritten_.clear();
  bool sound = r.state != ns::PlistFileState::Damaged;
  if (!sound) {
    std::fprintf(stderr,
                 "kvxsim: the trade ledger %s does not read (%s); set aside as %s, the demo ledger starts afresh\n",
                 path.c_str(), r.error.c_str(), r.keptAs.empty() ? "(not moved)" : r.keptAs.c_str());
  } else if (r.state == ns::PlistFileState::Read) {
    const ns::Value& top = *r.value;
    // A well-formed property list can still be something else, so both the customers and the
    // version are checked before anything is taken from it.
    if (!top["Customers"].isDictionary() || top["Version"].intValue() != kLedgerVersion) {
      const std::string aside = ledgerSetAside(path);
      std::fprintf(stderr,
                   "kvxsim: %s is no trade ledger of this version; set aside as %s, the demo ledger starts afresh\n",
                   path.c_str(), aside.empty() ? "(not moved)" : aside.c_str());
      sound = false;
    } else {
      for (auto& [fund, c] : customers_)
        if (const ns::Value* kept = top["Customers"].dictionary().find(fund); kept && kept->isDictionary()) {
          ledgerIntoCustomer(*kept, c);
          // Compares the numbers just read, so it has to follow ledgerIntoCustomer. With 500,000
          // balance and 299,000 available, 201,000 is held back: the balance drops to 300,000 and
          // the 1,000 of a real order stays held. The 0.005 allows for rounding. Each save writes
          // the mark, so a later read does not take the sum off again.
          if (fund == kSimCreditAccount && !top["CreditHoldFreed"].boolValue() &&
              c.balance - c.available >= kLedgerCreditSeedHold - 0.005)
            c.balance -= kLedgerCreditSeedHold;
        }
      const ns::Value& next = top["NextOrder"];
      // The counter only goes up: a kept number at or below the present one is ignored, so that
      // numbers already given out, by the seeds too, do not come again.
      if (next.isInteger() && next.integerValue() > static_cast<int64_t>(nextOrder_))
        nextOrder_ = static_cast<uint64_t>(next.integerValue());
      // Taken while mu_ is held, the same order as in saveLedgerLocked; taking them the other way
      // round could deadlock. A part's load must not lock either of them. The lock ends with this
      // block because the save below takes it again.
      std::lock_guard<std::mutex> parts(parts_->mu);
      for (auto& [key, part] : parts_->parts)
        if (const ns::Value* kept = top["Parts"].isDictionary() ? top["Parts"].dictionary().find(key) : nullptr)
          part.load(*kept);
    }
  }
  // Rolled to the clock's day: the sessions closed since lapse their open orders, the
  // contracts expired since settle.
  settleOptionsLocked();
  // Done for customers left at their seeds as well as for those read from the file.
  for (auto& [fund, c] : customers_) {
    stampNew(c);
    endDayOrders(c);
    simReturnRepoLoans(c);
  }
  // Saves the rolled state at once; after a rejected file this puts a fresh ledger in its place.
  saveLedgerLocked();
  return sound;
}

// The caller holds mu_. Until keepIn has named a file nothing is saved, and the accounts live in
// memory only.
void TradeAccounts::saveLedgerLocked() {
  if (ledgerFile_.empty()) return;
  ns::Dictionary customers, parts;
  for (const auto& [fund, c] : customers_) customers.set(fund, ledgerOfCustomer(c));
  {
    // Each part's save runs under both locks, so it must not take either itself.
    std::lock_guard<std::mutex> l(parts_->mu);
    for (const auto& [key, part] : parts_->parts) parts.set(key, part.save());
  }
  ns::Value all(ns::Dictionary{{"Version", kLedgerVersion},
                               {"CreditHoldFreed", true},
                               {"NextOrder", static_cast<long long>(nextOrder_)},
                               {"Customers", std::move(customers)},
                               {"Parts", std::move(parts)}});
  // The whole ledger is built each time, but the disk is touched only when its text differs from
  // the last one written. If no text can be made, the file stays as it is.
  auto text = ns::plistToXml(all);
  if (!text || *text == ledgerWritten_) return;
  if (!ns::writePlistFile(ledgerFile_, all)) {
    std::fprintf(stderr, "kvxsim: cannot write %s\n", ledgerFile_.c_str());
    return;
  }
  // Remembered only after a successful write, so after a failed one the next save tries again even
  // if nothing changed in between.
  ledgerWritten_ = std::move(*text);
}

}  // namespace kvxsim
