#pragma once
// Reads every page of one of the trade lists (today's orders, the withdrawable orders) on the
// trade channel: the first page from start 0 with the header row, each further one from the
// record after the last one read, until the list's count of records (the answer's
// "MaxCount") is read; without a count, until a page comes back short. A list that changes
// while it is read (its count moves between pages) is read again from the start, at most
// kReadsAtMost times. One that will not hold still, a page that brings no record before
// the count is reached, or more than kPagesAtMost pages, ends incomplete: a caller deciding
// on what the list holds must then not decide.
//
// Main queue only. The trade channel holds the reader while it reads (it is registered
// there); cancel() stops it and drops its callback, which is otherwise called once.
//
//   reader_ = kvxTradeListReader::read("113", fields, [](kvxTradeListReader::Result r) {
//     if (r.error == 0 && r.listing.complete) use(r.listing);
//   });
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "kvxSocketDataDelegate.h"

class kvxNewMSParse;

struct kvxTradeListing {
  using Row = std::vector<std::string>;
  Row header;
  std::vector<Row> rows;                 // the records, header left out
  std::shared_ptr<kvxNewMSParse> first;  // the first page: its index fields
  bool complete = false;
  // The cell of a column named by the answer's index field, or, failing that, by its header.
  std::string column(const Row& row, const char* indexField, const char* headerText) const;
};

class kvxTradeListReader : public ns::Object, public kvxSocketDataDelegate {
 public:
  struct Result {
    int32_t error = 0;     // 0: read (see listing.complete); else the failing page's error
    std::string message;   // the failing page's message
    bool notSent = false;  // the failing page never left the device
    kvxTradeListing listing;
  };
  static constexpr int kPageRows = 100;
  static constexpr int kPagesAtMost = 100;
  static constexpr int kReadsAtMost = 3;

  static std::shared_ptr<kvxTradeListReader> read(std::string function, ns::Dictionary fields,
                                                  std::function<void(Result)> done);
  ~kvxTradeListReader() override;
  std::string className() const override { return "kvxTradeListReader"; }
  void cancel();
  bool reading() const { return static_cast<bool>(done_); }

  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;

 private:
  kvxTradeListReader() = default;
  void restart();
  void askPage();
  void end(Result r);

  std::string function_;
  ns::Dictionary fields_;
  std::function<void(Result)> done_;
  kvxTradeListing listing_;
  int64_t total_ = -1;  // the list's count as the first page told it; -1 none
  int pages_ = 0;
  int reads_ = 0;
  int32_t reqNo_ = 0;
  bool registered_ = false;
};
