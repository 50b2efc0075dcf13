/*
 * Collects a list page by page into listing_, with one request out at a time. read() registers the
 * reader with the channel and asks for the first page; each answer comes to OnCommNotify, which
 * adds its rows and then asks for the next page, starts over or ends. A result leaves only through
 * end(), while cancel() stops without one.
 */
#include "kvxTradeListReader.h"

#include <utility>

#include "foundation/Text.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"

std::string kvxTradeListing::column(const Row& row, const char* indexField, const char* headerText) const {
  int64_t at = -1;
  if (first && indexField)
    if (auto v = first->GetByName(indexField); v && !v->empty()) at = ns::textIntegerValue(*v);
  if (at < 0 && headerText)
    for (size_t i = 0; i < header.size(); ++i)
      if (header[i] == headerText) at = static_cast<int64_t>(i);
  // A position past the row's end gives an empty string; an index field that is too large does not
  // fall back to the header.
  return at >= 0 && at < static_cast<int64_t>(row.size()) ? row[static_cast<size_t>(at)] : std::string();
}

std::shared_ptr<kvxTradeListReader> kvxTradeListReader::read(std::string function, ns::Dictionary fields,
                                                             std::function<void(Result)> done) {
  auto r = std::shared_ptr<kvxTradeListReader>(new kvxTradeListReader());
  r->function_ = std::move(function);
  r->fields_ = std::move(fields);
  r->done_ = std::move(done);
  if (auto trade = kvxMoblieStockComm::getShareInstance()) {
    trade->addObj(r);
    r->registered_ = true;
  }
  // Without a channel, done runs inside this call, before read() has returned the reader to its
  // caller.
  r->restart();
  return r;
}

kvxTradeListReader::~kvxTradeListReader() = default;

void kvxTradeListReader::cancel() {
  done_ = nullptr;
  if (!registered_) return;
  registered_ = false;
  if (auto trade = kvxMoblieStockComm::getInstance(2))
    trade->removeObj(std::static_pointer_cast<kvxTradeListReader>(shared_from_this()));
}

void kvxTradeListReader::restart() {
  ++reads_;
  listing_ = kvxTradeListing{};
  total_ = -1;
  pages_ = 0;
  askPage();
}

void kvxTradeListReader::askPage() {
  auto trade = kvxMoblieStockComm::getShareInstance();
  if (!trade) {
    end(Result{kvxErrorNetDown, "网络连接断开!", true, {}});
    return;
  }
  ++pages_;
  // Runs from 1 to 65534 and back to 1. restart() does not reset it, so a late answer of an
  // abandoned read fails the check on its number.
  reqNo_ = reqNo_ >= 65534 || reqNo_ < 0 ? 1 : reqNo_ + 1;
  ns::Dictionary d = fields_;
  d.set("Reqno", kvxMakeReqno(*this, reqNo_));
  // Records are counted from 1; start 0 is the first page with the header row.
  d.set("StartPos", listing_.first ? std::to_string(listing_.rows.size() + 1) : std::string("0"));
  d.set("MaxCount", std::to_string(kPageRows));
  // Not written: the channel answers at once, marked not sent.
  trade->onSendDataAction(function_, d, false);
}

void kvxTradeListReader::end(Result r) {
  // done is taken out first because cancel() clears done_, and it is called last, when the reader
  // is already unregistered and reading() is false.
  auto done = std::move(done_);
  cancel();
  if (done) done(std::move(r));
}

std::optional<uint64_t> kvxTradeListReader::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer) return 0;
  if (kvxNewReqno::reqnoWithString(answer->GetByName("Reqno"))->getIphoneKey() != kvxReceiverKey()) return 0;
  // Earlier pages' answers are ours too, and end here.
  if (!done_ || !answer->IsIphoneKey(kvxReceiverKey(), reqNo_)) return 1;
  auto self = std::static_pointer_cast<kvxTradeListReader>(shared_from_this());  // end() unregisters us
  if (int32_t error = answer->GetErrorNo(); error < 0) {
    end(Result{error, answer->GetErrorMessage(), error == kvxErrorNetDown && kvxAnswerNotSent(*answer), {}});
    return 1;
  }
  auto grid = answer->GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{});
  size_t from = 0;
  const bool firstPage = !listing_.first;
  if (firstPage) {
    listing_.first = answer;
    if (!grid.empty()) listing_.header = grid[0];
    // Row 0 of the first page is the header, so a grid of 101 rows holds 100 records.
    from = 1;
  }
  const size_t records = grid.size() > from ? grid.size() - from : 0;
  for (size_t i = from; i < grid.size(); ++i) listing_.rows.push_back(std::move(grid[i]));
  std::optional<int64_t> count;
  if (auto v = answer->GetByName("MaxCount"); v && !v->empty()) count = ns::textIntegerValue(*v);
  if (firstPage) total_ = count.value_or(-1);
  auto finished = [&](bool complete) {
    Result r;
    listing_.complete = complete;
    r.listing = std::move(listing_);
    end(std::move(r));
  };
  if (total_ >= 0 && count && *count != total_) {
    // Orders came or went between pages: rows may have moved across a page's edge.
    if (reads_ >= kReadsAtMost) finished(false);
    else restart();
    return 1;
  }
  const int64_t read = static_cast<int64_t>(listing_.rows.size());
  if (total_ >= 0) {
    // With a count of 250, full pages bring 100, 100 and 50 records, and the third ends the read.
    if (read == total_) finished(true);
    else if (read > total_ || records == 0 || pages_ >= kPagesAtMost) finished(false);
    else askPage();
  } else if (records < static_cast<size_t>(kPageRows)) {
    // Without a count, a list of exactly 200 records takes a third, empty page to show its end.
    finished(true);
  } else if (pages_ >= kPagesAtMost) {
    finished(false);
  } else {
    askPage();
  }
  return 1;
}
