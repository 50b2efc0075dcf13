/*
 * Holds the one quote subscription: a list text goes out as action 20253, and the answers come
 * back through OnCommNotify to a weakly held delegate. Subscribing, cancelling and resubscribing
 * after a reconnection share the path through setAutoPushDataWithString, which replaces the
 * delegate and remembers the list for the next reconnection. An empty list is the cancelling
 * message.
 */
#include "kvxAutoPushObj.h"

#include <mutex>

#include "dispatch/TestReset.h"
#include "foundation/Text.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxStockInfo.h"
#include "kvxTechSetting.h"

namespace {
std::mutex g_autoPushObjMutex;
std::shared_ptr<kvxAutoPushObj> g_autoPushObjShared;
const bool kAutoPushObjReset = gcd::registerTestReset("kvxAutoPushObj", [] {
  kvxAutoPushObj::resetForTests();
  kvxSetAutoPushFailedFlag(false);
});
}  // namespace

std::shared_ptr<kvxAutoPushObj> kvxAutoPushObj::getShareInstance() {
  std::shared_ptr<kvxAutoPushObj> made;
  {
    std::lock_guard<std::mutex> lock(g_autoPushObjMutex);
    if (g_autoPushObjShared) return g_autoPushObjShared;
    g_autoPushObjShared = made = std::make_shared<kvxAutoPushObj>();
  }
  // Registered after the lock is released, because the mutex is not recursive and a call back into
  // getShareInstance from here would block. Only the caller that created the object gets this far.
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->addObj(made);
  return made;
}

void kvxAutoPushObj::resetForTests() {
  std::lock_guard<std::mutex> lock(g_autoPushObjMutex);
  g_autoPushObjShared.reset();
}

void kvxAutoPushObj::send(const std::string& list) {
  nReqno_ = 1;
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*this, nReqno_)}, {"Grid", list}};
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("20253", d, false);
}

void kvxAutoPushObj::setAutoPushDataWithString(const std::optional<std::string>& list,
                                               std::weak_ptr<kvxAutoPushDelegate> delegate) {
  // With the switch off the earlier delegate and list stay as they were.
  if (kvxAutoPushSwitch.load() == 0) return;
  delegate_ = std::move(delegate);
  std::string text = list.value_or("");
  if (!text.empty() && text.back() != ';') text += ";";
  send(text);
  nsLastData_ = text;
}

std::string kvxAutoPushObj::listText(const ns::Array& items) {
  std::string out;
  bool firstItem = true;
  for (const auto& v : items) {
    std::string entry;
    if (auto s = v.objectAs<kvxStockInfo>()) {
      int32_t mode = s->stockCommMode() < 1 ? s->stockType() : s->stockCommMode();
      entry = std::to_string(mode) + "|" + s->stockCode();
    } else if (const ns::Dictionary* d = v.ifDictionary()) {
      entry = d->get("Market").description() + "|" + d->get("Code").description();
    } else {
      firstItem = false;
      continue;
    }
    if (!firstItem) out += ",";
    out += entry;
    firstItem = false;
  }
  return out;
}

void kvxAutoPushObj::setAutoPushDataWithArray(const ns::Array& items, std::weak_ptr<kvxAutoPushDelegate> delegate) {
  setAutoPushDataWithString(listText(items), std::move(delegate));
}

void kvxAutoPushObj::cancelAutoPush(const std::weak_ptr<kvxAutoPushDelegate>& delegate) {
  // The send comes first because it stores the delegate again; the reset below must have the last
  // word.
  if (kvxAutoPushSwitch.load() != 0) setAutoPushDataWithString(std::string(), delegate);
  nsLastData_.clear();
  delegate_.reset();
}

std::optional<uint64_t> kvxAutoPushObj::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer || !answer->IsIphoneKey(kvxReceiverKey(), 1)) return 0;
  if (answer->GetAction() != 20253) return 1;
  auto d = delegate_.lock();
  if (answer->GetErrorNo() < 0) {
    // A living delegate decides about the failed flag itself; without one it is set here.
    if (d) d->setAutoPushDataFailed();
    else kvxSetAutoPushFailedFlag(true);
    return 0;
  }
  kvxSetAutoPushFailedFlag(false);
  std::string grid = answer->GetByName("Grid").value_or("");
  // An accepted answer with an empty grid has already cleared the failed flag above, but gives no
  // notice.
  if (grid.empty()) return 0;
  if (d) d->didReceiveAutoPushData(ns::componentsSeparatedByString(grid, ";"));
  return 1;
}

std::optional<uint64_t> kvxAutoPushObj::OnRecvMessage_andSession(int64_t event, const ns::Data&, int64_t session) {
  // The list already ends in ";" or is empty, so it goes out unchanged.
  if (event == 2 && session == 1) setAutoPushDataWithString(nsLastData_, delegate_);
  return 1;
}
