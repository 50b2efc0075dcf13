#pragma once
// The single quote-push subscription of the process (function 20253 on the quote channel):
// the list of securities the server pushes notices for and the one view that receives them.
// A refusal ("ErrorNo" negative) turns every pushed view back to the refresh tick until an
// accepted answer; a reconnection of the quote channel subscribes the last list again.
//
// Main thread only: screens subscribe from there, and the channel delivers answers and
// connection events there. Nothing is sent while the quote-push switch is off.
//
//   auto push = kvxAutoPushObj::getShareInstance();
//   push->setAutoPushDataWithArray({ns::Value(stock)}, view);  // "4353|600000;"
//   ...                                                         // view->didReceiveAutoPushData
//   push->cancelAutoPush(view);                                 // when the screen leaves
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "kvxHqBaseView.h"
#include "kvxSocketDataDelegate.h"

class kvxAutoPushObj : public ns::Object, public kvxSocketDataDelegate {
 public:
  kvxAutoPushObj() = default;
  std::string className() const override { return "kvxAutoPushObj"; }

  // Created once and registered on the shared quote channel.
  static std::shared_ptr<kvxAutoPushObj> getShareInstance();
  static void freeInstance() {}
  // Tests: forgets the shared object (a new one registers again).
  static void resetForTests();

  // The list text, ";" appended once; an empty text cancels all pushing.
  void setAutoPushDataWithString(const std::optional<std::string>& list, std::weak_ptr<kvxAutoPushDelegate> delegate);
  // Securities give "mode|code" (the kind when the mode is below 1), dictionaries
  // "Market|Code", anything else nothing; entries joined by ",".
  void setAutoPushDataWithArray(const ns::Array& items, std::weak_ptr<kvxAutoPushDelegate> delegate);
  static std::string listText(const ns::Array& items);
  void cancelAutoPush(const std::weak_ptr<kvxAutoPushDelegate>& delegate);

  std::optional<uint64_t> OnRequestData(uint64_t, uint64_t) override { return 1; }
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  std::optional<uint64_t> OnRecvMessage_andSession(int64_t event, const ns::Data& data, int64_t session) override;

  const std::string& nsLastData() const { return nsLastData_; }
  std::shared_ptr<kvxAutoPushDelegate> delegate() const { return delegate_.lock(); }

 private:
  void send(const std::string& list);
  uint16_t nReqno_ = 1;
  std::weak_ptr<kvxAutoPushDelegate> delegate_;
  std::string nsLastData_;
};
