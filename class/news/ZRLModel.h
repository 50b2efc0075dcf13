#pragma once
// The user's topic subscriptions: one shared list of topic items (`DYArray`, newest local
// subscription first, otherwise the server's order) and the news data service's
// subscription calls. A subscribe or unsubscribe changes the list at once and tells the
// server in the background; when the server refuses it or cannot be reached, the list is
// refreshed from the server (and, when that fails too, the local change is undone), so it
// never keeps a change the server did not store. A list (or id list) the server answered
// to a request that may have reached it before the change did carries the change too:
// until the change's own answer came before the request went, the answer could predate it.
//
// The user is the text stored under "ZK_SaveUIDKey" (the module's screens store it when a
// host hands it in). Without one nothing is sent: the blocks get (false, "no user").
//
// Main thread only; every block runs on the main queue, never inside the call. The list
// object is replaced on every refresh that brings topics: read it through DYArray() again
// rather than keep it.
//
//   ZRLModel::GetTopicIDsFromNetwork_succ(
//       [](bool, const ns::Dictionary& reply) { ids = KORDWEN::GetValueWithDict(reply, "topicIds"); },
//       [](bool, const std::string&) { ids = ZRLModel::shareZRLModel()->getDYIDs(); });
//   bool nowSubscribed = ZRLModel::AddDelDY(topic) && topic->isAdd();
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZNetwork.h"
#include "ZNewsModel.h"

class ZRLModel : public ns::Object {
 public:
  std::string className() const override { return "ZRLModel"; }

  // The shared model; the first call makes it and starts a refresh.
  static std::shared_ptr<ZRLModel> shareZRLModel();
  // Tests: the next shareZRLModel() makes a new model.
  static void resetForTests();

  const std::shared_ptr<ZNewsModelArray>& DYArray() const { return DYArray_; }
  void setDYArray(std::shared_ptr<ZNewsModelArray> array) { DYArray_ = std::move(array); }

  // Replaces the list with the topics of a non-empty "data" array, then calls succ with
  // the whole reply; a reply without topics keeps the list.
  void updateDYArray_succ(ZNetSuccessBlock succ, ZNetFailureBlock failue);
  // The ids of the list in order, joined by ","; "" for an empty list.
  std::string getDYIDs() const;

  // Whether the shared list holds an item of the same ID; the item's isAdd becomes that.
  static bool IsAdd(const std::shared_ptr<ZNewsModel>& item);
  // Subscribes an unsubscribed item, unsubscribes a subscribed one (the server is told
  // first); the answer of the local change.
  static bool AddDelDY(const std::shared_ptr<ZNewsModel>& item);
  // Local subscribe: the item goes first unless its ID is listed; always true.
  static bool AddDY(const std::shared_ptr<ZNewsModel>& item);
  // Local unsubscribe: false, and nothing changed, when its ID is not listed.
  static bool DelDY(const std::shared_ptr<ZNewsModel>& item);
  // Tells the server; no answer is awaited.
  static void AddDelDYWithServers(const std::shared_ptr<ZNewsModel>& item, bool isAdd);
  // Refreshes the shared list and asks for the id list ("needExistSub=true"); the blocks
  // answer the id request, whose reply holds "topicIds".
  static void GetTopicIDsFromNetwork_succ(ZNetSuccessBlock succ, ZNetFailureBlock failue);

  // The leading stocks' change ratios of topic items, from the one source every topic row
  // and the feed read (the news data service's stock list): one request for all of them
  // (each item's two codes in list order, "(null)" for a missing one), the answer written
  // into the items, then done. A failure leaves the items and does not call done.
  static void FillRatios(const ZNewsModelArray& items, std::function<void()> done);
  // The topic item of one reply entry ("businessType" 22: a strategy).
  static std::shared_ptr<ZNewsModel> TopicFromEntry(const ns::Dictionary& entry);
  // The stored user id; "" when none.
  static std::string StoredUserID();

 private:
  // authoritative: an array "data" replaces the list even when empty (after a refused
  // change, the server's word is all that counts).
  void refresh(bool authoritative, ZNetSuccessBlock succ, ZNetFailureBlock failue);
  void repairAfterFailedChange(const std::shared_ptr<ZNewsModel>& item, bool isAdd);

  // A subscribe or unsubscribe told to the server. settledAt: the number of list requests
  // sent when its answer came (kUnsettled while it is out); a list request numbered above
  // it was sent after the server had it.
  static constexpr uint64_t kUnsettled = UINT64_MAX;
  struct Change {
    uint64_t id = 0;
    std::shared_ptr<ZNewsModel> item;
    bool isAdd = false;
    uint64_t settledAt = kUnsettled;
  };
  uint64_t noteChange(const std::shared_ptr<ZNewsModel>& item, bool isAdd);
  void settleChange(uint64_t id, bool stored);
  // A list request goes: its number; its answer came (or failed): forget it.
  uint64_t listRequestSent();
  void listRequestDone(uint64_t number);
  // The changes the answer to list request `number` may not hold, in the order made.
  std::vector<const Change*> changesAfter(uint64_t number) const;
  void overlay(ZNewsModelArray& list, uint64_t number) const;
  std::string overlayIDs(const std::string& ids, uint64_t number) const;
  // Drops the settled changes no list request still out could miss.
  void pruneChanges();

  std::shared_ptr<ZNewsModelArray> DYArray_ = std::make_shared<ZNewsModelArray>();
  std::vector<Change> changes_;
  std::vector<uint64_t> listRequestsOut_;
  uint64_t listRequests_ = 0;
  uint64_t changeCount_ = 0;
};
