#pragma once
// The stock radar's quote model: one price-list request (function 60) on the quote channel
// for the radar rows' stocks that are in the watch list ("Grid" "code|kind,..."; the
// default security setting when none is), its grid answer decoded by the quote views' list
// decoder, and one small quote per row handed to the data block: "code", "name", "zdf"
// (the change in percent as the server writes it) and "StockType".
//
// Promises: main queue only. The model answers only its latest request (its key and the
// current counter, which goes 1 .. 65534 and round again); older answers are dropped. The
// channel holds a small forwarder, not the model: when the model goes (its owner's end)
// the forwarder leaves the channel, so no answer reaches a model that is gone.
//
//   auto quotes = PLWAGGLDDetailViewModel::initWithDataBlock([weak](const ns::Array& list) {
//     if (auto s = weak.lock()) s->showQuotes(list);
//   });
//   quotes->requestStockCodeWithCodes({"600001", "000001"});
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "kvxSocketDataDelegate.h"

class kvxNewMSParse;

class PLWAGGLDDetailViewModel : public ns::Object {
 public:
  using DataBlock = std::function<void(const ns::Array& quotes)>;

  // Stores the block and registers on the shared quote channel.
  static std::shared_ptr<PLWAGGLDDetailViewModel> initWithDataBlock(DataBlock block);
  ~PLWAGGLDDetailViewModel() override;
  std::string className() const override { return "PLWAGGLDDetailViewModel"; }

  void requestStockCodeWithCodes(std::vector<std::string> codes);
  void requestStockCode();
  // 1 when the answer is this model's latest (and taken), 0 otherwise.
  uint64_t OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam);
  // The list decoder: row dictionaries {"Code": {"value", "color"}, ...} and the kinds.
  static void GetHQRecevData(const kvxNewMSParse& answer, ns::Array* stocks, std::vector<std::string>* types);
  // The "Grid" text of the codes over the watch list; the default security when none match.
  static std::string gridForCodes(const std::vector<std::string>& codes);

  uint16_t nkvxHqReq() const { return nkvxHqReq_; }
  void setNkvxHqReq(uint16_t n) { nkvxHqReq_ = n; }
  const DataBlock& stockDataRespond() const { return stockDataRespond_; }
  void setStockDataRespond(DataBlock b) { stockDataRespond_ = std::move(b); }
  const std::vector<std::string>& codeArray() const { return codeArray_; }
  void setCodeArray(std::vector<std::string> codes) { codeArray_ = std::move(codes); }
  // The key the request numbers carry (the forwarder's, which the channel knows).
  int64_t receiverKey() const;

 private:
  class Receiver;
  PLWAGGLDDetailViewModel() = default;

  uint16_t nkvxHqReq_ = 0;
  DataBlock stockDataRespond_;
  std::vector<std::string> codeArray_;
  std::shared_ptr<Receiver> receiver_;
};
using PLWAGGLDDetailViewModelPtr = std::shared_ptr<PLWAGGLDDetailViewModel>;
