#pragma once
// The local copy of the quote server's security table: every security's market code, code,
// name and pinyin initials and every market's display order, in the documents file
// "kvxInitStockInfo.db". Made once, it asks for the whole table (41059) when no download
// date is stored and for the changes since that date (41056) otherwise, stores the answer
// on the serial queue "downloadcode" and tells nobody when it is done.
//
// Threads: answers come on the main queue and are stored on "downloadcode", one at a time;
// each statement runs on the database wrapper's own queue. The search runs on the caller's
// thread over an in-memory copy of the searchable rows, rebuilt from the file after every
// stored download (the same rows in the same order as the plain query on the file).
//
//   auto codes = kvxInitStockCode::create();       // registers, sends 41059 or 41056
//   ...
//   auto found = codes->SearchStockLocal("600");   // kvxStockInfo records, at most 100
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dispatch/Queue.h"
#include "foundation/Value.h"
#include "kvxDataBase.h"
#include "kvxSocketDataDelegate.h"
#include "kvxStockInfo.h"

inline constexpr const char* kvxInitStockDBName = "kvxInitStockInfo.db";
// The end date of a full table that does not carry one.
inline constexpr const char* kvxInitStockDefaultDate = "20130829";

class kvxInitStockCode : public ns::Object, public kvxSocketDataDelegate {
 public:
  using Rows = kvxDataBase::Rows;

  kvxInitStockCode();
  ~kvxInitStockCode() override;
  std::string className() const override { return "kvxInitStockCode"; }
  // init: creates the component and runs initdata.
  static std::shared_ptr<kvxInitStockCode> create();

  void initdata();
  // Going away: unregisters from the quote channel (which holds it until then) and closes
  // the file.
  void Release();
  void RequestInitStockCode();
  void RequestInitChanged(const std::string& date);
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;

  // Both run on the caller's thread (the component calls them on "downloadcode").
  // The full table: stock rows, then market rows, then the date row, each only after the
  // step before succeeded. False when the codes were not stored.
  bool DealIniteStockInfo(const std::string& endDate, const Rows& codes, const Rows& markets);
  // The changes, in one transaction: all or nothing. An empty end date keeps the stored one.
  bool DealChangeStockInfo(const std::string& endDate, const Rows& codes, const Rows& markets);

  // Securities whose code, name or initials contain the text (Latin letters in any case),
  // by market order and code, at most 100; nullopt for an empty text.
  std::optional<std::vector<kvxStockInfoPtr>> SearchStockLocal(std::string_view text);
  // The same rows straight from the file (the plain LIKE query): the reference the
  // in-memory search is held to.
  std::optional<Rows> SearchStockLocalRows(std::string_view text);
  std::optional<Rows> SearchStockLocalRowsInMemory(std::string_view text);
  // Reads the searchable rows from the file again.
  void RebuildSearchIndex();

  // The stored download date ("" when none).
  std::string StoredDate();
  // Waits until the answers handed to "downloadcode" so far are stored (tests, benchmarks).
  void WaitForStores();

  const std::shared_ptr<kvxDataBase>& kvxDB() const { return kvxDB_; }
  uint16_t requestNumber() const { return nReqno_; }
  // Answers to the current request seen so far, taken or not.
  size_t answersSeen() const { return answersSeen_; }

 private:
  uint16_t nextRequestNumber();
  void storeAnswer(const std::shared_ptr<kvxNewMSParse>& answer);
  bool ensureQueryView();

  struct IndexRow {
    int64_t market = 0;
    bool hasOrder = false;
    int64_t order = 0;
    std::string code, name, pyjc;               // as stored
    std::string codeLower, nameLower, pyjcLower;  // Latin letters folded
    std::string marketText;
  };
  using Index = std::vector<IndexRow>;

  std::shared_ptr<kvxDataBase> kvxDB_;
  gcd::QueuePtr downloadQueue_;
  uint16_t nReqno_ = 0;
  size_t answersSeen_ = 0;
  bool registered_ = false;
  std::mutex indexMutex_;
  std::shared_ptr<const Index> index_;
};
