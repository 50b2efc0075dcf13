/*
 * Keeps the security table in an SQLite file and serves text searches from a sorted copy in
 * memory. initdata opens the path: it makes the database object, registers for answers and sends
 * one of two requests, depending on the stored date. OnCommNotify picks out the answer to the
 * latest request and passes it to the serial queue, where storeAnswer chooses the full or the
 * incremental writer. A writer that reaches its statements ends in RebuildSearchIndex, which swaps
 * in a new index under indexMutex_. initdata must run before any method that uses kvxDB_, because
 * the constructor leaves that pointer null.
 */
#include "kvxInitStockCode.h"

#include <algorithm>
#include <cstdlib>

#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"

namespace {

// Each column gets a one-entry dictionary of its own, so the array keeps the column order: Market,
// OrderID gives [{Market: SHORT}, {OrderID: SHORT}].
ns::Array kvxInitStockColumns(std::initializer_list<std::pair<const char*, const char*>> cols) {
  ns::Array out;
  for (const auto& [name, type] : cols) out.push_back(ns::Value(ns::Dictionary{{name, ns::Value(type)}}));
  return out;
}

ns::Array kvxInitStockKeys(std::initializer_list<const char*> keys) {
  ns::Array out;
  for (const char* k : keys) out.push_back(ns::Value(k));
  return out;
}

// Latin letters folded to lower case, as LIKE compares them; every other byte as it is.
std::string kvxInitStockFold(std::string_view s) {
  std::string out(s);
  // Bytes of multi-byte UTF-8 characters lie above 'Z', so Chinese names pass through unchanged.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The text as a LIKE pattern that matches it anywhere: "%", "_" and the escape character
// itself stand for themselves.
std::string kvxInitStockPattern(std::string_view text) {
  // For example, 60%1 becomes %60\%1%, where only the outer percent signs are wildcards.
  std::string p = "%";
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') p += '\\';
    p += c;
  }
  return p + "%";
}

// Accepts the text only if the number reaches its end: "12" gives 12, while "" and "12a" return
// false and leave *out untouched. RebuildSearchIndex takes false as "this row has no market
// order".
bool kvxInitStockInteger(const std::string& s, int64_t* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (!end || *end != '\0') return false;
  *out = v;
  return true;
}

kvxDataBase::Rows kvxInitStockGrid(const kvxNewMSParse& answer, const char* name) {
  return answer.GetArrayByName(name).value_or(kvxDataBase::Rows{});
}

// ?1 appears three times, so one bound pattern serves all three columns, and the ESCAPE character
// must be the one kvxInitStockPattern inserts. SQLite sorts NULL first in ascending order, which
// puts rows without a market order on top. The comparator in RebuildSearchIndex and the limit in
// the in-memory search repeat this order and the 100.
constexpr const char* kvxInitStockSearchSQL =
    "SELECT Market, Code, NAME FROM kvxQueryView WHERE Code LIKE ?1 ESCAPE '\\' OR NAME LIKE ?1 ESCAPE '\\' "
    "OR PYJC LIKE ?1 ESCAPE '\\' ORDER BY OrderID ASC, Code ASC, Market ASC LIMIT 100";

}  // namespace

kvxInitStockCode::kvxInitStockCode() : downloadQueue_(gcd::createSerialQueue("downloadcode")) {}

kvxInitStockCode::~kvxInitStockCode() = default;

void kvxInitStockCode::Release() {
  // A store already running finishes with the objects it holds.
  if (registered_)
    if (auto ch = kvxMoblieStockComm::getSharehqInstance())
      ch->removeObj(std::static_pointer_cast<kvxInitStockCode>(shared_from_this()));
  // Cleared so that a second call does not unregister again.
  registered_ = false;
  kvxDB_->kvxCloseDataBase();
}

std::shared_ptr<kvxInitStockCode> kvxInitStockCode::create() {
  // initdata calls shared_from_this, which needs an owning shared_ptr, so it runs here and not in
  // the constructor.
  auto c = std::make_shared<kvxInitStockCode>();
  c->initdata();
  return c;
}

void kvxInitStockCode::initdata() {
  if (!kvxDB_) {
    kvxDB_ = std::make_shared<kvxDataBase>();
    kvxDB_->setNsDataBaseName(kvxInitStockDBName);
  }
  // Registration comes before the request, so that the receiver is in place when the answer
  // arrives.
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) {
    ch->addObj(std::static_pointer_cast<kvxInitStockCode>(shared_from_this()));
    registered_ = true;
  }
  RequestInitStockCode();
}

uint16_t kvxInitStockCode::nextRequestNumber() {
  // Numbers run from 1 to 65534 and then start again at 1; 0 is left for "nothing requested yet".
  nReqno_ = static_cast<uint16_t>(nReqno_ >= 65534 ? 1 : nReqno_ + 1);
  return nReqno_;
}

std::string kvxInitStockCode::StoredDate() {
  auto rows = kvxDB_->kvxSearchRecord("SELECT * FROM kvxUpDateTable");
  // A failed query, an empty table and a row without columns all count as "no date", which leads
  // to a full download.
  if (!rows || rows->empty() || rows->front().empty()) return std::string();
  return rows->front().front();
}

void kvxInitStockCode::RequestInitStockCode() {
  std::string date = StoredDate();
  kvxDB_->kvxCloseDataBase();
  if (!date.empty()) {
    RequestInitChanged(date);
    return;
  }
  ns::Dictionary d;
  d.set("Reqno", ns::Value(kvxMakeReqno(*this, nextRequestNumber())));
  d.set("kvxIphoneReSend", ns::Value("1"));
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("41059", d);
}

void kvxInitStockCode::RequestInitChanged(const std::string& date) {
  ns::Dictionary d;
  d.set("Reqno", ns::Value(kvxMakeReqno(*this, nextRequestNumber())));
  d.set("BeginDate", ns::Value(date));
  d.set("kvxIphoneReSend", ns::Value("1"));
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("41056", d);
}

std::optional<uint64_t> kvxInitStockCode::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  // Only the latest number matches, so a late answer to an earlier request is turned away with 0.
  if (!answer || !answer->IsIphoneKey(kvxReceiverKey(), nReqno_)) return 0;
  // Counted before the error check, so a refused request also shows up in answersSeen.
  ++answersSeen_;
  if (std::string m = answer->GetErrorMessage(); !m.empty()) kvxLogIf(kvxLogBitComm, m);
  if (answer->GetErrorNo() < 0) return 0;
  int32_t action = answer->GetAction();
  if (action != 41059 && action != 41056) return 1;
  auto self = std::static_pointer_cast<kvxInitStockCode>(shared_from_this());
  // The block holds both pointers, so the component and the answer outlive a Release that happens
  // before the store runs.
  gcd::async(downloadQueue_, [self, answer] { self->storeAnswer(answer); });
  return 1;
}

void kvxInitStockCode::storeAnswer(const std::shared_ptr<kvxNewMSParse>& answer) {
  Rows codes = kvxInitStockGrid(*answer, "Grid");
  // Without code rows the whole answer is dropped, market rows and date included.
  if (codes.empty()) return;
  Rows markets = kvxInitStockGrid(*answer, "BinData");
  std::string end = answer->GetByName("ENDDATE").value_or("");
  if (answer->GetAction() == 41059) {
    if (end.empty()) end = kvxInitStockDefaultDate;
    DealIniteStockInfo(end, codes, markets);
  } else {
    DealChangeStockInfo(end, codes, markets);
  }
}

bool kvxInitStockCode::ensureQueryView() {
  // The search reads the stock table with the display order of each row's market; a
  // security whose market has no row yet is still found (ordered first).
  return kvxDB_->kvxExecSQL(
      "CREATE VIEW IF NOT EXISTS kvxQueryView AS SELECT kvxStockTable.Market AS Market, kvxStockTable.Code AS Code, "
      "kvxStockTable.NAME AS NAME, kvxStockTable.PYJC AS PYJC, kvxMarketTable.OrderID AS OrderID FROM kvxStockTable "
      "LEFT JOIN kvxMarketTable ON kvxStockTable.Market = kvxMarketTable.Market");
}

bool kvxInitStockCode::DealIniteStockInfo(const std::string& endDate, const Rows& codes, const Rows& markets) {
  if (!kvxDB_->kvxOpenDataBase()) {
    kvxLogIf(kvxLogBitError, "数据库打开失败");
    return false;
  }
  // Creating a table that exists fails and changes nothing.
  kvxDB_->kvxCreateTable("kvxStockTable",
                         kvxInitStockColumns({{"Market", "SHORT"}, {"Code", "TEXT"}, {"NAME", "TEXT"}, {"PYJC", "TEXT"}}),
                         kvxInitStockKeys({"Market", "Code", "PYJC"}));
  // Only this result is returned: a later failure with the markets or the date still gives true.
  bool ok = kvxDB_->kvxInserRecord(codes,
                                   kvxInitStockColumns({{"Market", "SHORT"}, {"Code", "TEXT"}, {"NAME", "TEXT"}, {"PYJC", "TEXT"}}),
                                   "kvxStockTable");
  if (ok) {
    kvxDB_->kvxCreateTable("kvxMarketTable", kvxInitStockColumns({{"Market", "SHORT"}, {"OrderID", "SHORT"}}),
                           kvxInitStockKeys({"Market"}));
    ensureQueryView();
    bool marketsOk =
        kvxDB_->kvxInserRecord(markets, kvxInitStockColumns({{"Market", "SHORT"}, {"OrderID", "SHORT"}}), "kvxMarketTable");
    // The date goes in last, as the mark of a complete download. If the markets fail on a first
    // download, no date exists and the next start asks for the whole table again.
    if (marketsOk) {
      kvxDB_->kvxCreateTable("CREATE TABLE kvxUpDateTable (kvxDate TEXT)");
      // One date row: a second full download replaces the first one's date.
      bool dateOk = kvxDB_->kvxExecSQL("BEGIN TRANSACTION");
      // Delete and insert share a transaction, so a failed insert brings the old date back.
      dateOk = dateOk && kvxDB_->kvxExecSQL("DELETE FROM kvxUpDateTable");
      dateOk = dateOk && kvxDB_->kvxExecSQL("INSERT INTO kvxUpDateTable (kvxDate) VALUES (?)", {endDate});
      if (dateOk) dateOk = kvxDB_->kvxExecSQL("COMMIT");
      if (!dateOk) kvxDB_->kvxExecSQL("ROLLBACK");
    }
  }
  // Repeated for the case where the codes were not stored, since the index is read through this
  // view; IF NOT EXISTS makes a second call do nothing.
  ensureQueryView();
  RebuildSearchIndex();
  return ok;
}

bool kvxInitStockCode::DealChangeStockInfo(const std::string& endDate, const Rows& codes, const Rows& markets) {
  if (!kvxDB_->kvxOpenDataBase()) {
    kvxLogIf(kvxLogBitError, "数据库打开失败");
    return false;
  }
  if (!kvxDB_->kvxExecSQL("BEGIN TRANSACTION")) return false;
  bool ok = true;
  // Markets go before codes: flag "2" removes a market with all its securities, and code rows of
  // the same answer must be inserted after that. The row 4619|0|2 clears 4619 from both tables.
  for (const auto& m : markets) {
    if (!ok) break;
    if (m.size() < 3) continue;
    ok = kvxDB_->kvxExecSQL("DELETE FROM kvxMarketTable WHERE Market = ?", {m[0]});
    if (!ok) break;
    if (m[2] == "2") ok = kvxDB_->kvxExecSQL("DELETE FROM kvxStockTable WHERE Market = ?", {m[0]});
    else ok = kvxDB_->kvxExecSQL("INSERT INTO kvxMarketTable (Market, OrderID) VALUES (?, ?)", {m[0], m[1]});
  }
  for (const auto& c : codes) {
    if (!ok) break;
    if (c.size() < 5) continue;
    // Deleting first lets one path serve new and changed securities: for a new code the delete
    // finds nothing, for a renamed one it removes the old row. With flag "3" the delete is all
    // that happens.
    ok = kvxDB_->kvxExecSQL("DELETE FROM kvxStockTable WHERE Code = ? AND Market = ?", {c[1], c[0]});
    if (ok && c[4] != "3")
      ok = kvxDB_->kvxExecSQL("INSERT INTO kvxStockTable (Market, Code, NAME, PYJC) VALUES (?, ?, ?, ?)",
                              {c[0], c[1], c[2], c[3]});
  }
  // Without an end date the stored date stays: the next start asks again from it.
  if (ok && !endDate.empty()) ok = kvxDB_->kvxExecSQL("UPDATE kvxUpDateTable SET kvxDate = ?", {endDate});
  if (ok) ok = kvxDB_->kvxExecSQL("COMMIT");
  // A failed COMMIT also lands here and is rolled back.
  if (!ok) {
    kvxDB_->kvxExecSQL("ROLLBACK");
    kvxLogIf(kvxLogBitError, "股票代码增量更新失败");
  }
  RebuildSearchIndex();
  return ok;
}

// Builds the new index aside and takes the lock only to swap the pointer, so a running search
// keeps the index it started with. A failed read publishes an empty index, so index_ is not null
// afterwards.
void kvxInitStockCode::RebuildSearchIndex() {
  auto index = std::make_shared<Index>();
  if (auto rows = kvxDB_->kvxSearchRecord("SELECT Market, Code, NAME, PYJC, OrderID FROM kvxQueryView")) {
    index->reserve(rows->size());
    for (auto& r : *rows) {
      if (r.size() < 5) continue;
      IndexRow x;
      x.marketText = r[0];
      x.market = std::atoll(r[0].c_str());
      x.hasOrder = kvxInitStockInteger(r[4], &x.order);
      x.code = std::move(r[1]);
      x.name = std::move(r[2]);
      x.pyjc = std::move(r[3]);
      // Folded from x.code because r[1] has already been moved from.
      x.codeLower = kvxInitStockFold(x.code);
      x.nameLower = kvxInitStockFold(x.name);
      x.pyjcLower = kvxInitStockFold(x.pyjc);
      index->push_back(std::move(x));
    }
  }
  // The query's order: no market order first, then by order, code and market.
  std::stable_sort(index->begin(), index->end(), [](const IndexRow& a, const IndexRow& b) {
    // Rows without an order come first and all carry order 0, so code and then market decide among
    // them.
    if (a.hasOrder != b.hasOrder) return !a.hasOrder;
    if (a.order != b.order) return a.order < b.order;
    if (a.code != b.code) return a.code < b.code;
    return a.market < b.market;
  });
  std::lock_guard l(indexMutex_);
  index_ = std::move(index);
}

std::optional<kvxInitStockCode::Rows> kvxInitStockCode::SearchStockLocalRows(std::string_view text) {
  // nullopt means "no search text"; a database that does not open or a failed query gives an empty
  // list instead.
  if (text.empty()) return std::nullopt;
  if (!kvxDB_->kvxOpenDataBase()) return Rows{};
  return kvxDB_->kvxSearchRecord(kvxInitStockSearchSQL, {kvxInitStockPattern(text)}).value_or(Rows{});
}

std::optional<kvxInitStockCode::Rows> kvxInitStockCode::SearchStockLocalRowsInMemory(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::shared_ptr<const Index> index;
  {
    std::lock_guard l(indexMutex_);
    index = index_;
  }
  // No store has built the index yet, so it is read from the file. The lock is released by now, as
  // RebuildSearchIndex takes the same non-recursive mutex.
  if (!index) {
    RebuildSearchIndex();
    std::lock_guard l(indexMutex_);
    index = index_;
  }
  const std::string needle = kvxInitStockFold(text);
  Rows out;
  for (const auto& r : *index) {
    if (r.codeLower.find(needle) == std::string::npos && r.nameLower.find(needle) == std::string::npos &&
        r.pyjcLower.find(needle) == std::string::npos)
      continue;
    out.push_back({r.marketText, r.code, r.name});
    // The index is already in result order, so the first 100 hits are the ones the query's LIMIT
    // would keep.
    if (out.size() == 100) break;
  }
  return out;
}

std::optional<std::vector<kvxStockInfoPtr>> kvxInitStockCode::SearchStockLocal(std::string_view text) {
  auto rows = SearchStockLocalRowsInMemory(text);
  if (!rows) return std::nullopt;
  std::vector<kvxStockInfoPtr> out;
  for (const auto& r : *rows) {
    if (r.size() < 3) continue;
    auto s = std::make_shared<kvxStockInfo>();
    s->setStockCode(r[1]);
    s->setStockName(r[2]);
    // The market code serves as the stock type: "4353" becomes 4353, which is 0x1101.
    s->setStockType(static_cast<int32_t>(std::atoll(r[0].c_str())));
    out.push_back(std::move(s));
  }
  return out;
}

// The queue is serial, so the empty block runs only after the stores queued before it. Calling
// this from a block on that queue would wait for itself.
void kvxInitStockCode::WaitForStores() { gcd::sync(downloadQueue_, [] {}); }
