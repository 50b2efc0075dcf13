/*
 * Keeps one shared list of subscribed topics and merges local edits with server answers that may
 * be older than those edits. A toggle goes through AddDelDY, which records a Change, sends it and
 * edits the list; the answer settles the Change or drops it and starts a repair. List and id
 * requests take numbers from one counter, and comparing a Change's settledAt with a request's
 * number decides whether overlay or overlayIDs reapplies it to the answer. Each request must
 * therefore be numbered before it is sent, overlaid before it is reported done, and reported done
 * on failure too.
 */
#include "ZRLModel.h"

#include <algorithm>

#include "KORDWEN.h"
#include "dispatch/Queue.h"
#include "foundation/Text.h"

namespace {

std::shared_ptr<ZRLModel> g_zrlShared;

// "%@" of an entry's value: "(null)" for a missing key.
std::string zrlFormat(const ns::Value& entry, std::string_view key) {
  if (!entry.isDictionary()) return "(null)";
  const ns::Value* v = entry.dictionary().find(key);
  return v ? v->description() : "(null)";
}

// Two items that both lack an ID are not the same, so an item without one never matches a listed
// item.
bool zrlSameID(const ZNewsModel& a, const ZNewsModel& b) { return a.ID() && b.ID() && *a.ID() == *b.ID(); }

// The query of a subscription call: user, key, then the given fields.
std::string zrlURL(std::string_view path, const std::string& userId, const std::string& extra) {
  ZNetworkSettings s = ZNetwork::settings();
  // extra is appended as it stands, so it must begin with "&" and its values must already be
  // encoded.
  return s.baseURL + "zrlnews/v1/mwrp/hotTopic/" + std::string(path) + "?user=" + ZNetwork::EncodeQueryValue(s.user) +
         "&key=" + ZNetwork::EncodeQueryValue(s.key) + "&userId=" + ZNetwork::EncodeQueryValue(userId) + extra;
}

void zrlNoUser(const ZNetFailureBlock& failue) {
  // Queued although the failure is known at once, so the block runs after the caller's own call
  // has returned.
  gcd::async(gcd::mainQueue(), [failue] {
    if (failue) failue(false, "no user");
  });
}

}  // namespace

std::shared_ptr<ZRLModel> ZRLModel::shareZRLModel() {
  if (!g_zrlShared) {
    g_zrlShared = std::make_shared<ZRLModel>();
    // The refresh needs shared_from_this(), so it starts here, once a shared_ptr owns the model,
    // and not in a constructor. Its answer comes later: the first caller gets an empty list.
    g_zrlShared->updateDYArray_succ(nullptr, nullptr);
  }
  return g_zrlShared;
}

void ZRLModel::resetForTests() { g_zrlShared.reset(); }

std::string ZRLModel::StoredUserID() { return KORDWEN::NSUserDefaults_GetObject_ForKey("ZK_SaveUIDKey").description(); }

std::shared_ptr<ZNewsModel> ZRLModel::TopicFromEntry(const ns::Dictionary& entry) {
  const ns::Value e(entry);
  auto item = std::make_shared<ZNewsModel>();
  // The number is read through integerValue(), so the text "22" selects the strategy keys just as
  // the number 22 does.
  const bool strategy = e["businessType"].integerValue() == 22;
  item->setID(zrlFormat(e, strategy ? "strategyId" : "topicId"));
  item->setTitle(zrlFormat(e, strategy ? "strategyName" : "topicName"));
  item->setWuriValue(zrlFormat(e, "avgRiseTotal"));
  item->setWinRate(zrlFormat(e, "winPercent"));
  item->setRise(zrlFormat(e, "ranking"));
  item->setInfoType(zrlFormat(e, "businessType"));
  item->setIsAdd(true);
  const ns::Value& stocks = e["hotStock"];
  if (stocks.isArray()) {
    const ns::Array& list = stocks.array();
    // The first stock fills the first set of fields and each later one overwrites the second set,
    // so three stocks leave the first and the third. With one stock the second set stays unset.
    // The "0" ratios stand until FillRatios writes real ones.
    for (size_t i = 0; i < list.size(); ++i) {
      if (i == 0) {
        item->setLihaoName(zrlFormat(list[i], "stockCnName"));
        item->setLihaoID(zrlFormat(list[i], "windStockCode"));
        item->setLihao("0");
      } else {
        item->setLihaoName2(zrlFormat(list[i], "stockCnName"));
        item->setLihaoID2(zrlFormat(list[i], "windStockCode"));
        item->setLihao2("0");
      }
    }
  }
  return item;
}

void ZRLModel::FillRatios(const ZNewsModelArray& items, std::function<void()> done) {
  // Without items nothing is requested and done is not called.
  if (items.empty()) return;
  std::string codes;
  for (const auto& item : items)
    codes = codes + "," + item->lihaoID().value_or("(null)") + "," + item->lihaoID2().value_or("(null)");
  // Each code was added with a comma before it: ",A,B" becomes "A,B".
  codes.erase(0, 1);
  ZNetwork::GetPCR_CodeStr(
      codes,
      [items, done = std::move(done)](bool, const ns::Dictionary& reply) {
        const ns::Value* data = reply.find("data");
        if (data && KORDWEN::IsNSArray(*data)) {
          for (const ns::Value& entry : data->array()) {
            if (!KORDWEN::IsNSDictionary(entry)) continue;
            const std::string code = zrlFormat(entry, "code");
            const std::string ratio = zrlFormat(entry, "zdf");
            // The search goes on after a match, because several topics can share a leading stock.
            for (const auto& item : items) {
              if (item->lihaoID() && *item->lihaoID() == code) item->setLihao(ratio);
              else if (item->lihaoID2() && *item->lihaoID2() == code) item->setLihao2(ratio);
            }
          }
        }
        if (done) done();
      },
      nullptr);
}

void ZRLModel::refresh(bool authoritative, ZNetSuccessBlock succ, ZNetFailureBlock failue) {
  const std::string userId = StoredUserID();
  if (userId.empty()) {
    zrlNoUser(failue);
    return;
  }
  std::weak_ptr<ZRLModel> weak = std::static_pointer_cast<ZRLModel>(shared_from_this());
  const uint64_t number = listRequestSent();
  ZNetwork::GetDataWithURL(
      zrlURL("querySubscription", userId, ""),
      [weak, authoritative, succ, number](bool, const ns::Dictionary& reply) {
        if (auto self = weak.lock()) {
          const ns::Value* data = reply.find("data");
          // An ordinary refresh ignores an empty array; an authoritative one accepts it and
          // empties the list.
          if (data && data->isArray() && (authoritative || !data->array().empty())) {
            auto list = std::make_shared<ZNewsModelArray>();
            for (const ns::Value& entry : data->array())
              if (KORDWEN::IsNSDictionary(entry)) list->push_back(TopicFromEntry(entry.dictionary()));
            // Must come before listRequestDone, whose pruning may drop the very changes this
            // answer lacks.
            self->overlay(*list, number);
            self->DYArray_ = std::move(list);
          }
          self->listRequestDone(number);
        }
        if (succ) succ(true, reply);
      },
      [weak, failue, number](bool, const std::string& message) {
        // A failed request must be forgotten too, or its number would keep later settled changes
        // from being pruned.
        if (auto self = weak.lock()) self->listRequestDone(number);
        if (failue) failue(false, message);
      });
}

uint64_t ZRLModel::noteChange(const std::shared_ptr<ZNewsModel>& item, bool isAdd) {
  changes_.push_back(Change{++changeCount_, item, isAdd, kUnsettled});
  return changeCount_;
}

void ZRLModel::settleChange(uint64_t id, bool stored) {
  auto it = std::find_if(changes_.begin(), changes_.end(), [&](const Change& c) { return c.id == id; });
  if (it == changes_.end()) return;
  // One the server did not store is nothing a list answer lacks.
  if (stored) it->settledAt = listRequests_;
  else changes_.erase(it);
  // With no list request out, a change just stored is dropped here at once.
  pruneChanges();
}

uint64_t ZRLModel::listRequestSent() {
  listRequestsOut_.push_back(++listRequests_);
  return listRequests_;
}

void ZRLModel::listRequestDone(uint64_t number) {
  std::erase(listRequestsOut_, number);
  pruneChanges();
}

// An unsettled change holds the largest value and so passes for any number. If a change settles
// when 5 requests have been sent, the answer to request 5 gets it and the answer to request 6 does
// not. The pointers go into changes_, so use them before anything is added or pruned.
std::vector<const ZRLModel::Change*> ZRLModel::changesAfter(uint64_t number) const {
  std::vector<const Change*> out;
  for (const Change& c : changes_)
    if (c.settledAt >= number) out.push_back(&c);
  return out;
}

void ZRLModel::overlay(ZNewsModelArray& list, uint64_t number) const {
  // Applied in the order made, so subscribing and then unsubscribing the same topic ends with it
  // absent.
  for (const Change* c : changesAfter(number)) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& listed) { return zrlSameID(*listed, *c->item); });
    if (c->isAdd && it == list.end()) {
      c->item->setIsAdd(true);
      list.insert(list.begin(), c->item);
    } else if (!c->isAdd && it != list.end()) {
      list.erase(it);
    }
  }
}

std::string ZRLModel::overlayIDs(const std::string& ids, uint64_t number) const {
  const auto changes = changesAfter(number);
  if (changes.empty()) return ids;
  std::vector<std::string> list = ns::componentsSeparatedByString(ids, ",");
  // Empty parts would leave stray commas, such as "2204," after adding 2204 to an empty list.
  std::erase(list, std::string());
  for (const Change* c : changes) {
    const std::string id = c->item->ID().value_or("");
    if (id.empty()) continue;
    auto it = std::find(list.begin(), list.end(), id);
    if (c->isAdd && it == list.end()) list.insert(list.begin(), id);
    else if (!c->isAdd && it != list.end()) list.erase(it);
  }
  std::string out;
  for (const auto& id : list) out += (out.empty() ? "" : ",") + id;
  return out;
}

void ZRLModel::pruneChanges() {
  // With requests 5 and 6 out, a change settled at 5 stays; once 5 is done the oldest is 6 and the
  // change goes. With none out, every settled change goes.
  const uint64_t oldestOut =
      listRequestsOut_.empty() ? kUnsettled : *std::min_element(listRequestsOut_.begin(), listRequestsOut_.end());
  std::erase_if(changes_, [&](const Change& c) { return c.settledAt != kUnsettled && c.settledAt < oldestOut; });
}

void ZRLModel::updateDYArray_succ(ZNetSuccessBlock succ, ZNetFailureBlock failue) {
  refresh(false, std::move(succ), std::move(failue));
}

std::string ZRLModel::getDYIDs() const {
  std::string out;
  for (size_t i = 0; i < DYArray_->size(); ++i) {
    // The comma depends on position, so an item without an ID leaves an empty place: "7,,3".
    if (i) out += ",";
    out += (*DYArray_)[i]->ID().value_or("");
  }
  return out;
}

bool ZRLModel::IsAdd(const std::shared_ptr<ZNewsModel>& item) {
  const auto& list = *shareZRLModel()->DYArray();
  bool found = std::any_of(list.begin(), list.end(), [&](const auto& listed) { return zrlSameID(*listed, *item); });
  item->setIsAdd(found);
  return found;
}

bool ZRLModel::AddDelDY(const std::shared_ptr<ZNewsModel>& item) {
  // Read before the local change flips it. The item's own flag picks the direction, not the list:
  // an item marked subscribed but not listed still sends an unsubscribe, and DelDY then returns
  // false. IsAdd brings the flag in line with the list.
  const bool subscribed = item->isAdd();
  AddDelDYWithServers(item, !subscribed);
  return subscribed ? DelDY(item) : AddDY(item);
}

bool ZRLModel::AddDY(const std::shared_ptr<ZNewsModel>& item) {
  auto model = shareZRLModel();
  auto& list = *model->DYArray();
  item->setIsAdd(true);
  if (std::none_of(list.begin(), list.end(), [&](const auto& listed) { return zrlSameID(*listed, *item); }))
    list.insert(list.begin(), item);
  return true;
}

bool ZRLModel::DelDY(const std::shared_ptr<ZNewsModel>& item) {
  auto model = shareZRLModel();
  auto& list = *model->DYArray();
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& listed) { return zrlSameID(*listed, *item); });
  if (it == list.end()) return false;
  // The caller's item and the listed one may be different objects with the same ID, so both are
  // marked.
  item->setIsAdd(false);
  (*it)->setIsAdd(false);
  list.erase(it);
  return true;
}

void ZRLModel::AddDelDYWithServers(const std::shared_ptr<ZNewsModel>& item, bool isAdd) {
  const std::string userId = StoredUserID();
  // Nothing is recorded either, so the local change stands only until a later refresh replaces the
  // list.
  if (userId.empty()) return;
  const std::string url = zrlURL(isAdd ? "addSubscription" : "delSubscription", userId,
                                 "&topicIds=" + ZNetwork::EncodeQueryValue(item->ID().value_or("")));
  auto model = shareZRLModel();
  std::weak_ptr<ZRLModel> weak = model;
  // Recorded before sending, so a list answer that arrives while the change is out already carries
  // it.
  const uint64_t change = model->noteChange(item, isAdd);
  ZNetwork::GetDataWithURL(
      url,
      [weak, change](bool, const ns::Dictionary&) {
        if (auto self = weak.lock()) self->settleChange(change, true);
      },
      [weak, change, item, isAdd](bool, const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        // The refused change must be dropped before the repair asks for the list, or overlay would
        // put it back into that answer.
        self->settleChange(change, false);
        self->repairAfterFailedChange(item, isAdd);
      });
}

void ZRLModel::repairAfterFailedChange(const std::shared_ptr<ZNewsModel>& item, bool isAdd) {
  std::weak_ptr<ZRLModel> weak = std::static_pointer_cast<ZRLModel>(shared_from_this());
  refresh(true, nullptr, [weak, item, isAdd](bool, const std::string&) {
    // The server cannot tell what it holds: take the change back.
    auto self = weak.lock();
    if (!self) return;
    auto& list = *self->DYArray_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& listed) { return zrlSameID(*listed, *item); });
    // Undone only if the list still shows the change, since another answer or toggle may have
    // reversed it already. A topic put back goes first, not to its old place: a failed unsubscribe
    // of 12 from "7,12,3" gives "12,7,3".
    if (isAdd && it != list.end()) {
      (*it)->setIsAdd(false);
      item->setIsAdd(false);
      list.erase(it);
    } else if (!isAdd && it == list.end() && item->ID()) {
      item->setIsAdd(true);
      list.insert(list.begin(), item);
    }
  });
}

void ZRLModel::GetTopicIDsFromNetwork_succ(ZNetSuccessBlock succ, ZNetFailureBlock failue) {
  // If this call also creates the model, creation starts a refresh of its own, so three requests
  // go out the first time and two after that.
  shareZRLModel()->updateDYArray_succ(nullptr, nullptr);
  const std::string userId = StoredUserID();
  if (userId.empty()) {
    zrlNoUser(failue);
    return;
  }
  auto model = shareZRLModel();
  std::weak_ptr<ZRLModel> weak = model;
  // The id request is numbered like a list request, so changes its answer may lack are kept until
  // it is done.
  const uint64_t number = model->listRequestSent();
  ZNetwork::GetDataWithURL(
      zrlURL("querySubscription", userId, "&needExistSub=true"),
      [weak, succ, number](bool, const ns::Dictionary& reply) {
        // The reply is const, so a copy takes the corrected "topicIds"; the other keys pass
        // through unchanged.
        ns::Dictionary answer = reply;
        if (auto self = weak.lock()) {
          if (const ns::Value* ids = reply.find("topicIds"); ids && ids->isText())
            answer.set("topicIds", ns::Value(self->overlayIDs(ids->text(), number)));
          self->listRequestDone(number);
        }
        if (succ) succ(true, answer);
      },
      [weak, failue, number](bool, const std::string& message) {
        if (auto self = weak.lock()) self->listRequestDone(number);
        if (failue) failue(false, message);
      });
}
