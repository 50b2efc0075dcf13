#pragma once
// The quote requester of an order form: one quote request at a time on the quote channel
// with its own time-out, the answer or the failure handed to the form through the form's
// own receiver operations. A new request cancels the one before it (its sender leaves the
// channel and its time-out stops), so no late answer or time-out of an older request
// reaches the form. The account type of a request travels in its request number's URL
// path, so the form can tell which account a quote was for. Main queue only.
//
//   auto hq = kvxTradeHQObject::make();
//   hq->kvxDelegate = form;                                   // weak
//   hq->sendHQData("33", {{"Reqno", reqno}, {"StockCode", "600001"}, {"WTAccountType", "SHACCOUNT"}}, 15);
//   ...
//   hq->freeData();                                           // before the form goes
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "kvxHTTPSendData.h"

class kvxTradeHQObject : public ns::Object, public kvxHTTPSendDataDelegate {
 public:
  static std::shared_ptr<kvxTradeHQObject> make();
  ~kvxTradeHQObject() override;
  std::string className() const override { return "kvxTradeHQObject"; }

  void freeData();
  void onSetViewRequest(bool) {}
  // 0 when nothing was sent (an empty function number sends nothing).
  uint64_t sendHQData(const std::string& action, ns::Dictionary sendvalue, double timeout);

  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  std::optional<bool> onSenddataError(const ns::Dictionary& sendData, int32_t type) override;
  std::optional<uint64_t> OnRequestData(uint64_t wParam, uint64_t lParam) override;

  std::weak_ptr<kvxHTTPSendDataDelegate> kvxDelegate;
  const std::shared_ptr<kvxHTTPSendData>& httpSend() const { return httpSend_; }

 private:
  kvxTradeHQObject() = default;
  std::shared_ptr<kvxHTTPSendData> httpSend_;
};
