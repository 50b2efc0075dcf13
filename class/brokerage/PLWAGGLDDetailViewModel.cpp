/*
 * Asks the shared quote channel for a set of stocks and passes the rows, cut down to four fields,
 * to the block. The channel is given a Receiver, which forwards answers to the model while it
 * lives. Each request carries the receiver's key and a running number, and OnCommNotify takes only
 * answers that match both, so an answer to an older request is ignored once a newer one is out.
 */
#include "PLWAGGLDDetailViewModel.h"

#include <algorithm>

#include "PLWASettings.h"
#include "kvxHqBaseView.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxPrivate.h"
#include "kvxUserStock.h"

// What the channel holds: answers go to the model while it lives.
class PLWAGGLDDetailViewModel::Receiver : public ns::Object, public kvxSocketDataDelegate {
 public:
  std::string className() const override { return "PLWAGGLDDetailViewModelReceiver"; }
  // The locked pointer keeps the model alive until the call returns, even if the block drops the
  // last other reference.
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override {
    auto model = model_.lock();
    if (!model) return 0;
    return model->OnCommNotify(answer, lParam);
  }
  // Weak because the model owns the receiver; a strong pointer would form a cycle and the
  // destructor would never run.
  std::weak_ptr<PLWAGGLDDetailViewModel> model_;
};

std::shared_ptr<PLWAGGLDDetailViewModel> PLWAGGLDDetailViewModel::initWithDataBlock(DataBlock block) {
  std::shared_ptr<PLWAGGLDDetailViewModel> model(new PLWAGGLDDetailViewModel());
  model->stockDataRespond_ = std::move(block);
  model->receiver_ = std::make_shared<Receiver>();
  // Linked before addObj, so the receiver can already reach the model when the channel first
  // learns of it.
  model->receiver_->model_ = model;
  kvxMoblieStockComm::getSharehqInstance()->addObj(model->receiver_);
  return model;
}

PLWAGGLDDetailViewModel::~PLWAGGLDDetailViewModel() {
  if (receiver_) kvxMoblieStockComm::getSharehqInstance()->removeObj(receiver_);
}

int64_t PLWAGGLDDetailViewModel::receiverKey() const { return receiver_ ? receiver_->kvxReceiverKey() : 0; }

void PLWAGGLDDetailViewModel::requestStockCodeWithCodes(std::vector<std::string> codes) {
  codeArray_ = std::move(codes);
  requestStockCode();
}

// Walks the user's own stocks, so their order decides the result and codes outside that list are
// left out. Codes {A, B} with a list of B kind 2, then A kind 1 give "B|2,A|1". If nothing
// matches, the configured default grid is used.
std::string PLWAGGLDDetailViewModel::gridForCodes(const std::vector<std::string>& codes) {
  std::string grid;
  for (const auto& entry : kvxUserStock::GetUserStockArray(true).value_or(ns::Array())) {
    const auto* d = entry.ifDictionary();
    if (!d || d->empty()) continue;
    const ns::Value* code = kvxObjectForKey(*d, "Code");
    if (!code) continue;
    const std::string text = code->description();
    if (std::find(codes.begin(), codes.end(), text) == codes.end()) continue;
    const ns::Value* kind = kvxObjectForKey(*d, "StockType");
    if (!grid.empty()) grid += ",";
    grid += text + "|" + (kind ? kind->description() : std::string());
  }
  return grid.empty() ? PLWASettings::stringValue(kPLWARadarDefaultGrid) : grid;
}

void PLWAGGLDDetailViewModel::requestStockCode() {
  // After 65534 comes 1, so counting up never yields 65535 or wraps to 0. The new number is stored
  // before sending because OnCommNotify compares answers with it.
  nkvxHqReq_ = nkvxHqReq_ == 65534 ? 1 : static_cast<uint16_t>(nkvxHqReq_ + 1);
  ns::Dictionary request;
  setKvxObject(request, ns::Value("0"), "DeviceType");
  setKvxObject(request, ns::Value("1"), "Lead");
  setKvxObject(request, ns::Value("1"), "StockIndex");
  setKvxObject(request, ns::Value("1"), "NewMarketNo");
  setKvxObject(request, ns::Value(kvxMakeReqno(receiverKey(), nkvxHqReq_)), "Reqno");
  setKvxObject(request, ns::Value(std::to_string(15)), "MaxCount");
  setKvxObject(request, ns::Value(gridForCodes(codeArray_)), "Grid");
  kvxMoblieStockComm::getSharehqInstance()->onSendDataAction("60", request, false);
}

uint64_t PLWAGGLDDetailViewModel::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer) return 0;
  if (!answer->IsIphoneKey(receiverKey(), nkvxHqReq_)) return 0;
  // The answer matched the key and number, so it returns 1 although the block is not called.
  if (!answer->IsAction("60")) return 1;
  ns::Array rows;
  std::vector<std::string> types;
  GetHQRecevData(*answer, &rows, &types);
  ns::Array quotes;
  for (const auto& row : rows) {
    auto value = [&](const char* key) { return row[key]["value"].stringValue(); };
    quotes.push_back(ns::Value(ns::Dictionary{{"code", ns::Value(value("Code"))},
                                              {"name", ns::Value(value("Name"))},
                                              {"zdf", ns::Value(value("Range"))},
                                              {"StockType", ns::Value(row["StockType"].stringValue())}}));
  }
  // An answer without rows still reaches the block, as an empty array.
  if (stockDataRespond_) stockDataRespond_(quotes);
  return 1;
}

// The leading :: in the body picks the free function of the same name; without it this method
// would call itself.
void PLWAGGLDDetailViewModel::GetHQRecevData(const kvxNewMSParse& answer, ns::Array* stocks,
                                             std::vector<std::string>* types) {
  ::GetHQRecevData(answer, stocks, types);
}
